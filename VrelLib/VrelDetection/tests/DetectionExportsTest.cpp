/*
 * Calls the exported functions the way an outside caller does, with in-memory streams for input
 * and output. Return codes, results and the streams' reference counts are checked, with streams
 * that refuse their interface, fail to give a size, read in small pieces or limit writes. Expected
 * values come partly from files under VREL_TESTDATA and partly from sample texts that FromUtf8
 * turns into other charsets. The last test loads the library itself and looks the functions up by
 * name.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <fstream>
#include <iterator>
#include <string>

#include "DetectionTestSupport.h"
#include "VrelDetection/DetectionExports.h"
#include "vreltest/MemoryStream.h"

namespace {

using detection_test::FromUtf8;
using detection_test::Samples;
using vreltest::MemoryStream;

// A missing file fails the expectation but does not end the test; the caller goes on with an empty
// string.
std::string Fixture(const std::string& name) {
    std::ifstream file(std::string(VREL_TESTDATA) + "/" + name, std::ios::binary);
    EXPECT_TRUE(file) << name;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The MIME type the export gives, "-" for S_FALSE.
std::string MimeOf(const std::string& bytes) {
    MemoryStream stream(bytes);
    platform::BSTR mime = nullptr;
    const platform::HRESULT result = DetectFileType(&stream, &mime);
    // Whatever references the export took on the stream must have been given back, whichever
    // result it returns.
    EXPECT_EQ(stream.References(), 1);
    if (result == platform::S_FALSE) {
        EXPECT_EQ(mime, nullptr);
        return "-";
    }
    EXPECT_EQ(result, platform::S_OK);
    std::string text;
    // Narrowing each unit is enough because the expected MIME types are plain ASCII.
    for (const char16_t* p = mime; p != nullptr && *p != 0; ++p) {
        text.push_back(static_cast<char>(*p));
    }
    // The string belongs to the caller once the export has returned it.
    platform::SysFreeString(mime);
    return text;
}

// Files made by ffmpeg, ImageMagick, LibreOffice and other tools, and pages of Debian's HTML
// documentation (tools/testdata/filetypes).
TEST(DetectionExportsTest, FileTypesOfRealFiles) {
    std::ifstream list(std::string(VREL_TESTDATA) + "/filetypes/expected.txt");
    ASSERT_TRUE(list);
    std::string name;
    std::string mime;
    int files = 0;
    // Each entry is a file name and its MIME type separated by blanks, so neither may contain a
    // blank.
    while (list >> name >> mime) {
        EXPECT_EQ(MimeOf(Fixture("filetypes/" + name)), mime) << name;
        ++files;
    }
    // The lower bound keeps a list that is empty or stops early from passing without having tested
    // much.
    EXPECT_GE(files, 20);
    // Office documents written by LibreOffice.
    EXPECT_EQ(MimeOf(Fixture("office/properties.doc")), "application/msword");
    EXPECT_EQ(MimeOf(Fixture("office/properties.xls")), "application/vnd.ms-excel");
    EXPECT_EQ(MimeOf(Fixture("office/properties.ppt")), "application/vnd.ms-powerpoint");
}

TEST(DetectionExportsTest, FileTypeEdgeCases) {
    // Several rows sit on either side of a limit: four mail headers make a message and three do
    // not; ten nested tags make XML, while six with open ones do so only when more data follows.
    // In the tar row the magic would start at offset 257, and the 260 bytes end after its first
    // three letters.
    const struct {
        const char* what;
        std::string bytes;
        const char* mime;
    } cases[] = {
        {"a 10-byte text", "Just text.", "text/text"},
        {"nothing", "", "-"},
        {"pdf at 300", std::string(300, ' ') + "%PDF-1.4 rest", "application/pdf"},
        {"<HTML at 1: from the text stage",
         " <HTML><HEAD><TITLE>x</TITLE></HEAD><BODY>y</BODY></HTML>", "text/html"},
        {"<HTML at 1 alone", " <HTML>", "text/text"},
        {"From at the start", "From someone\n", "message/rfc822"},
        {"four headers", "date: x\r\nfrom: a@b\r\nto: c@d\r\nsubject: s\r\n\r\nbody",
         "message/rfc822"},
        {"three headers", "date: x\nfrom: a@b\nsubject: s\n\nbody of the message", "text/text"},
        {"tar of 260 bytes", std::string(257, 'a') + "ust", "text/text"},
        {"utf-16 mark and ascii", FromUtf8("\xEF\xBB\xBFplain text", Vrel::CHARSET_UCS2LE),
         "text/text"},
        {"mark alone", "\xFF\xFE", "-"},
        {"ole signature not at 0, unreadable",
         std::string(100, 'x') + "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + std::string(1, '\0'), "-"},
        {"four-element fragment", "<p>a</p><b>c</b>", "text/text"},
        {"html", "<html><head><title>t</title></head><body><p>x</p></body></html>", "text/html"},
        {"xml of ten nested tags",
         "<r1><r2><r3><r4><r5><r6><r7><r8><r9><r10>v</r10></r9></r8></r7></r6></r5></r4></r3>"
         "</r2></r1>",
         "text/xml"},
        // Open tags remain, so no XML; the text test then finds plain text.
        {"six nested, four closed, whole file", "<r1><r2><r3><r4><r5><r6>v</r6></r5></r4></r3>",
         "text/text"},
        {"six nested, four closed, then more",
         "<r1><r2><r3><r4><r5><r6>v</r6></r5></r4></r3>" + std::string(20000, 'v'), "text/xml"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MimeOf(c.bytes), c.mime) << c.what;
    }
}

TEST(DetectionExportsTest, FileTypeArguments) {
    MemoryStream stream("x");
    EXPECT_EQ(DetectFileType(&stream, nullptr), platform::E_POINTER);
    // A pointer that is not null to begin with, so the last check shows that the export itself
    // cleared it on failure.
    platform::BSTR mime = reinterpret_cast<platform::BSTR>(&stream);
    EXPECT_EQ(DetectFileType(nullptr, &mime), platform::E_POINTER);
    // From here on the stream refuses the interface asked of it, which is reported as a bad
    // argument and not as a null pointer.
    stream.OfferInterface(false);
    EXPECT_EQ(DetectFileType(&stream, &mime), platform::E_INVALIDARG);
    EXPECT_EQ(mime, nullptr);
}

// The detection exports answer with numbers: 101 for a null argument, 102 when the stream's
// interface or size cannot be had, 103 when there is not enough data, and 0 for success.
TEST(DetectionExportsTest, ReadingTheStream) {
    Vrel::CHARSET charset = Vrel::CHARSET_UNSURE;
    Vrel::LANGUAGE language = Vrel::LANGUAGE_UNSURE;
    MemoryStream text("Some text");
    EXPECT_EQ(DetectCharset(&text, nullptr), 101);
    EXPECT_EQ(DetectCharset(nullptr, &charset), 101);
    EXPECT_EQ(DetectLanguageFromRawText(&text, Vrel::CHARSET_CP1252, nullptr), 101);
    EXPECT_EQ(DetectCharsetAndLanguageFromRawText(&text, &charset, nullptr), 101);
    MemoryStream noStream("x");
    noStream.OfferInterface(false);
    EXPECT_EQ(DetectCharset(&noStream, &charset), 102);
    MemoryStream noSize("x");
    noSize.FailStat(true);
    EXPECT_EQ(DetectCharset(&noSize, &charset), 102);
    // The reference must be given back on the failing path as well.
    EXPECT_EQ(noSize.References(), 1);

    MemoryStream empty;
    EXPECT_EQ(DetectCharset(&empty, &charset), 103);
    EXPECT_EQ(DetectLanguageFromRawText(&empty, Vrel::CHARSET_CP1252, &language), 103);
    EXPECT_EQ(DetectCharsetAndLanguageFromRawText(&empty, &charset, &language), 103);
    MemoryStream three("abc");
    EXPECT_EQ(DetectCharsetFromWebPage(&three, &charset), 103);
    EXPECT_EQ(DetectCharsetAndLanguageFromWebPage(&three, &charset, &language), 103);
    MemoryStream two("ab");
    EXPECT_EQ(DetectCharsetFromWebPage(&two, &charset), 0);
    EXPECT_EQ(charset, Vrel::CHARSET_CP1252);

    // A stream positioned in its middle is examined from its start, and only its first 64 KiB.
    std::string french;
    // Just over 60,000 bytes of French fill most of the examined 64 KiB, so accented letters are
    // certain to be seen when reading starts at the beginning.
    while (french.size() < 60000) {
        french += Samples("french").at(0) + " ";
    }
    MemoryStream middle(french + std::string(100000, 'a'));
    middle.SetPosition(50000);
    EXPECT_EQ(DetectCharset(&middle, &charset), 0);
    EXPECT_EQ(charset, Vrel::CHARSET_UTF8);
    // The 70,000 letters fill the 65,536 examined bytes completely. The French after them is never
    // seen, and pure ASCII is answered as Windows-1252.
    MemoryStream late(std::string(70000, 'a') + french);
    EXPECT_EQ(DetectCharset(&late, &charset), 0);
    EXPECT_EQ(charset, Vrel::CHARSET_CP1252);
}

// One text in UTF-8, Windows-1252 and UTF-16.
TEST(DetectionExportsTest, CharsetOfOneTextInThreeForms) {
    const std::string text = Samples("german").at(0) + " " + Samples("german").at(1);
    const struct {
        std::string bytes;
        Vrel::CHARSET charset;
    } cases[] = {
        {text, Vrel::CHARSET_UTF8},
        {FromUtf8(text, Vrel::CHARSET_CP1252), Vrel::CHARSET_CP1252},
        {"\xFF\xFE" + FromUtf8(text, Vrel::CHARSET_UCS2LE), Vrel::CHARSET_UCS2LE},
    };
    for (const auto& c : cases) {
        MemoryStream stream(c.bytes);
        Vrel::CHARSET charset = Vrel::CHARSET_UNSURE;
        Vrel::LANGUAGE language = Vrel::LANGUAGE_UNSURE;
        EXPECT_EQ(DetectCharset(&stream, &charset), 0);
        EXPECT_EQ(charset, c.charset);
        // The language is asked for the two byte forms; the UTF-16 row checks the charset alone.
        if (c.charset != Vrel::CHARSET_UCS2LE) {
            // The stream was already read by the call before. This works without resetting it
            // because detection starts at the beginning of the stream, not at its current
            // position.
            EXPECT_EQ(DetectCharsetAndLanguageFromRawText(&stream, &charset, &language), 0);
            EXPECT_EQ(language, Vrel::LANGUAGE_GERMAN);
        }
    }
}

// Runs one conversion with the expected result code and returns whatever reached the output, so
// that failing cases can check that nothing was written. Both streams must end with their single
// reference.
std::string Converted(Vrel::CHARSET from, Vrel::CHARSET to, const std::string& input,
                      platform::HRESULT expected = platform::S_OK) {
    MemoryStream in(input);
    MemoryStream out;
    EXPECT_EQ(ConvertCharsetFromStream(from, to, &in, &out), expected);
    EXPECT_EQ(in.References(), 1);
    EXPECT_EQ(out.References(), 1);
    return out.Data();
}

TEST(DetectionExportsTest, ConvertCharsetFromStream) {
    EXPECT_EQ(Converted(Vrel::CHARSET_CP1252, Vrel::CHARSET_UTF8, "\xE9"), "\xC3\xA9");
    // Empty input is no error: the result is S_FALSE and nothing is written.
    EXPECT_EQ(Converted(Vrel::CHARSET_CP1252, Vrel::CHARSET_UTF8, "", platform::S_FALSE), "");
    EXPECT_EQ(
        Converted(static_cast<Vrel::CHARSET>(932), Vrel::CHARSET_UTF8, "x", platform::E_INVALIDARG),
        "");
    MemoryStream in("x");
    EXPECT_EQ(ConvertCharsetFromStream(Vrel::CHARSET_CP1252, Vrel::CHARSET_UTF8, &in, nullptr),
              platform::E_POINTER);
    // An output stream without the interface is a bad argument, unlike the null output above,
    // which is a bad pointer.
    MemoryStream out;
    out.OfferInterface(false);
    EXPECT_EQ(ConvertCharsetFromStream(Vrel::CHARSET_CP1252, Vrel::CHARSET_UTF8, &in, &out),
              platform::E_INVALIDARG);
    // A UTF-8 sequence cut by the 4,096-byte blocks is carried into the next block.
    std::string utf8 = "a";
    // After the leading "a" the text repeats in groups of 5 bytes, so block ends fall at different
    // places in a group. Byte 8,192 is one byte into a euro sign and byte 12,288 two bytes into
    // one.
    while (utf8.size() < 20000) {
        utf8 += "\xE2\x82\xAC\xC3\xA9";
    }
    const std::string wide = Converted(Vrel::CHARSET_UTF8, Vrel::CHARSET_UCS2LE, utf8);
    EXPECT_EQ(wide, FromUtf8(utf8, Vrel::CHARSET_UCS2LE));
}

// The conversion reads its input a block at a time: short reads of odd sizes cut sequences
// anywhere, and the result is the whole input's.
TEST(DetectionExportsTest, ShortReadsGiveTheWholeConversion) {
    std::string utf8 = "a";
    while (utf8.size() < 30000) {
        utf8 += "\xF0\x9F\x98\x80 \xE2\x82\xAC\xC3\xA9x";
    }
    // Pieces of 1 and 3 bytes split the four-byte sequences, 1 byte splits every longer sequence,
    // and 4,095 and 4,097 lie on either side of the block size.
    for (const std::uint32_t piece : {1u, 3u, 1000u, 4095u, 4097u}) {
        MemoryStream in(utf8);
        in.LimitReads(piece);
        MemoryStream out;
        EXPECT_EQ(ConvertCharsetFromStream(Vrel::CHARSET_UTF8, Vrel::CHARSET_UCS2LE, &in, &out),
                  platform::S_OK);
        // The piece size names the failing case; the texts themselves are too long to be worth
        // printing.
        EXPECT_TRUE(out.Data() == FromUtf8(utf8, Vrel::CHARSET_UCS2LE)) << piece;
    }
}

// The same conversions by glibc's iconv (tools/testdata/conversion).
TEST(DetectionExportsTest, ConversionsAgreeWithIconv) {
    std::ifstream list(std::string(VREL_TESTDATA) + "/conversion/pairs.txt");
    ASSERT_TRUE(list);
    std::string input;
    int from = 0;
    int to = 0;
    std::string expected;
    int pairs = 0;
    // Each entry names the input file, the two charset ids as numbers and the file with the
    // expected output.
    while (list >> input >> from >> to >> expected) {
        const std::string result =
            Converted(static_cast<Vrel::CHARSET>(from), static_cast<Vrel::CHARSET>(to),
                      Fixture("conversion/" + input));
        const std::string wanted = Fixture("conversion/" + expected);
        // The sizes are compared separately because the next check does not show where or how the
        // bytes differ.
        EXPECT_EQ(result.size(), wanted.size()) << input << " " << from << " " << to;
        EXPECT_TRUE(result == wanted) << input << " " << from << " " << to;
        ++pairs;
    }
    // Reading stops at the first malformed entry, which the exact count brings to light. A new
    // pair in the list has to be counted here.
    EXPECT_EQ(pairs, 9);
}

// Regression: the UTF-16 writer put a byte-order mark before every block's output.
TEST(DetectionExportsTest, Utf16OutputHasOneByteOrderMark) {
    std::string text;
    // The text must span several 4,096-byte blocks, or a repeated mark would not show. It comes to
    // 9,000 bytes in UTF-8 and 8,400 in Windows-1252, three blocks either way.
    while (text.size() < 9000) {
        text += "Caf\xC3\xA9 au lait. ";
    }
    for (const Vrel::CHARSET from : {Vrel::CHARSET_CP1252, Vrel::CHARSET_UTF8}) {
        const std::string input = FromUtf8(text, from);
        const std::string bytes = Converted(from, Vrel::CHARSET_UTF16, input);
        ASSERT_GE(bytes.size(), 2u);
        // The mark FE FF announces big-endian order, which is why the rest is compared with the
        // UCS-2BE form.
        EXPECT_EQ(bytes.substr(0, 2), "\xFE\xFF");
        std::string expected = "\xFE\xFF" + FromUtf8(text, Vrel::CHARSET_UCS2BE);
        EXPECT_EQ(bytes.size(), expected.size()) << from;
        EXPECT_EQ(bytes == expected, true) << from;
    }
    // The whole-string conversion keeps one mark too.
    Vrel::WString wide;
    VrelCharset::Conv::ConvertString(Vrel::CHARSET_UTF8, Vrel::CHARSET_UCS2LE, text, wide);
    std::string utf16;
    VrelCharset::Conv::ConvertString(Vrel::CHARSET_UCS2LE, Vrel::CHARSET_UTF16, wide, utf16);
    // Two bytes for the mark and two for each unit; a second mark would make the result longer.
    EXPECT_EQ(utf16.size(), 2 + 2 * wide.size());
}

// Regression: a refused or short write was reported as success.
TEST(DetectionExportsTest, RefusedWritesFailTheConversion) {
    // Each 'x' stays one byte in UTF-8, so the output needs exactly 10,000 bytes. The limits
    // refuse the first write, cut a write short, stop after 4,096 bytes and fall a single byte
    // short of the end.
    const std::string input(10000, 'x');
    for (const std::uint64_t limit :
         {std::uint64_t{0}, std::uint64_t{100}, std::uint64_t{4096}, std::uint64_t{9999}}) {
        MemoryStream in(input);
        MemoryStream out;
        out.LimitWrites(limit);
        EXPECT_EQ(ConvertCharsetFromStream(Vrel::CHARSET_CP1252, Vrel::CHARSET_UTF8, &in, &out),
                  platform::E_FAIL)
            << limit;
    }
    MemoryStream in(input);
    MemoryStream out;
    // The exact size must still succeed, which shows that the failures above come from the limit.
    out.LimitWrites(10000);
    EXPECT_EQ(ConvertCharsetFromStream(Vrel::CHARSET_CP1252, Vrel::CHARSET_UTF8, &in, &out),
              platform::S_OK);
}

TEST(DetectionExportsTest, WebPages) {
    const std::string french = Samples("french").at(4) + " " + Samples("french").at(5);
    const std::string page =
        "<html><head><title>t</title></head><body><p>" + french + "</p></body></html>";
    MemoryStream cp1252(FromUtf8(page, Vrel::CHARSET_CP1252));
    Vrel::CHARSET charset = Vrel::CHARSET_UNSURE;
    Vrel::LANGUAGE language = Vrel::LANGUAGE_UNSURE;
    EXPECT_EQ(DetectCharsetAndLanguageFromWebPage(&cp1252, &charset, &language), 0);
    EXPECT_EQ(charset, Vrel::CHARSET_CP1252);
    EXPECT_EQ(language, Vrel::LANGUAGE_FRENCH);

    const std::string ascii =
        "<html><head><title>t</title></head><body><p>Plain words only "
        "here and there</p></body></html>";
    const std::string declared =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
        "</head><body><p>Plain words only here</p></body></html>";
    // Both words occur here, but "utf-8" stands in running text and "http-equiv" in a later tag,
    // so they do not count as a declaration.
    const std::string inBody =
        "<html><body><p>This page is in utf-8, it says.</p>"
        "<meta http-equiv=\"refresh\" content=\"5\"></body></html>";
    // The text of all three pages is plain ASCII, which classifies as Windows-1252; the
    // declaration inside one meta tag is what turns the second into UTF-8.
    for (const auto& [bytes, expected] :
         {std::pair{ascii, Vrel::CHARSET_CP1252}, std::pair{declared, Vrel::CHARSET_UTF8},
          std::pair{inBody, Vrel::CHARSET_CP1252}}) {
        MemoryStream stream(bytes);
        EXPECT_EQ(DetectCharsetFromWebPage(&stream, &charset), 0);
        EXPECT_EQ(charset, expected) << bytes;
    }

    // A UCS-2 page without a mark is told from its raw bytes.
    MemoryStream wide(FromUtf8(page, Vrel::CHARSET_UCS2LE));
    EXPECT_EQ(DetectCharsetAndLanguageFromWebPage(&wide, &charset, &language), 0);
    EXPECT_EQ(charset, Vrel::CHARSET_UCS2LE);
    EXPECT_EQ(language, Vrel::LANGUAGE_FRENCH);

    // Accented letters written as named entities are decoded before the language is told.
    std::string entities;
    // Walking over the Windows-1252 form gives one byte per letter. From 0xA0 upwards its value
    // equals the Unicode code point, so it can be written directly as a numeric reference: 0xE7
    // becomes "&#231;".
    for (const unsigned char c : FromUtf8(french, Vrel::CHARSET_CP1252)) {
        if (c == 0xE9) {
            entities += "&eacute;";
        } else if (c == 0xE8) {
            entities += "&egrave;";
        } else if (c >= 0x80) {
            entities += "&#" + std::to_string(c) + ";";
        } else {
            entities.push_back(static_cast<char>(c));
        }
    }
    MemoryStream named("<html><body><p>" + entities + "</p></body></html>");
    EXPECT_EQ(DetectCharsetAndLanguageFromWebPage(&named, &charset, &language), 0);
    EXPECT_EQ(language, Vrel::LANGUAGE_FRENCH);
}

// Russian in Windows-1251, which the charset model counts as "other": the junk filter keeps
// too little of it to tell a language.
TEST(DetectionExportsTest, PageInAnOtherCharsetHasNoLanguage) {
    const std::string russian =
        "\xDD\xF2\xEE \xEF\xF0\xEE\xF1\xF2\xEE\xE9 \xF2\xE5\xEA\xF1\xF2 \xED\xE0 "
        "\xF0\xF3\xF1\xF1\xEA\xEE\xEC \xFF\xE7\xFB\xEA\xE5, \xEA\xEE\xF2\xEE\xF0\xFB\xE9 "
        "\xE4\xEE\xEB\xE6\xE5\xED \xE1\xFB\xF2\xFC \xF0\xE0\xF1\xEF\xEE\xE7\xED\xE0\xED "
        "\xEA\xE0\xEA \xE4\xF0\xF3\xE3\xEE\xE9 \xED\xE0\xE1\xEE\xF0 "
        "\xF1\xE8\xEC\xE2\xEE\xEB\xEE\xE2. \xCC\xFB \xEF\xE8\xF8\xE5\xEC "
        "\xED\xE5\xF1\xEA\xEE\xEB\xFC\xEA\xEE \xEF\xF0\xE5\xE4\xEB\xEE\xE6\xE5\xED\xE8\xE9, "
        "\xF7\xF2\xEE\xE1\xFB \xE1\xFB\xEB\xEE \xE4\xEE\xF1\xF2\xE0\xF2\xEE\xF7\xED\xEE "
        "\xE4\xE0\xED\xED\xFB\xF5 \xE4\xEB\xFF \xEC\xEE\xE4\xE5\xEB\xE8.";
    MemoryStream page("<html><body><p>" + russian + "</p></body></html>");
    Vrel::CHARSET charset = Vrel::CHARSET_UNSURE;
    Vrel::LANGUAGE language = Vrel::LANGUAGE_UNSURE;
    EXPECT_EQ(DetectCharsetAndLanguageFromWebPage(&page, &charset, &language), 0);
    EXPECT_EQ(charset, Vrel::CHARSET_UNSUPPORTED);
    // Unsupported, not unsure: no more than 80% of the page's text survived the junk filter, so
    // the language classifier was not run.
    EXPECT_EQ(language, Vrel::LANGUAGE_UNSUPPORTED);
    MemoryStream text(russian);
    EXPECT_EQ(DetectCharsetAndLanguageFromRawText(&text, &charset, &language), 0);
    EXPECT_EQ(charset, Vrel::CHARSET_UNSUPPORTED);
}

// The program loads the library from bin/Vrel and binds the exports by name.
TEST(DetectionExportsTest, ExportsAreBoundByName) {
    // RTLD_NOW resolves the library's function references at once, so an unresolved one fails here
    // and not at a later call.
    void* library = dlopen(VREL_DETECTION_LIBRARY, RTLD_NOW);
    // The test must end here on failure: with glibc a null handle makes dlsym search the running
    // program, which could find the names there.
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name :
         {"DetectCharset", "DetectCharsetFromWebPage", "DetectLanguageFromRawText",
          "DetectCharsetAndLanguageFromRawText", "DetectCharsetAndLanguageFromWebPage",
          "DetectFileType", "ConvertCharsetFromStream"}) {
        // The look-up uses the plain names, so the exports need C linkage; a C++ mangled name
        // would not be found.
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    }
    dlclose(library);
}

}  // namespace
