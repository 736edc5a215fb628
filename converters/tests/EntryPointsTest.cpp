// The flat exports, reached through the shared library loaded by name as the program loads it.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include "TestStreams.h"
#include "converters/DocFilters.h"
#include "platform/Utf16.h"
#include "vreltest/TempFolder.h"

namespace DudovOduvuzaruvNS::testing {
namespace {

using platform::HRESULT;

// Loads the library for the suite and keeps its two exports in static pointers that the tests
// share. Parameters set through s_set stay in force inside the library from one call to the next,
// so a test that changes one affects later tests unless it is put back.
class EntryPointsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // RTLD_NOW resolves the library's functions at load time, so an undefined symbol fails
        // here and not in the middle of a conversion.
        s_library = dlopen(DOCFILTERS_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(s_library, nullptr) << dlerror();
        s_convert = reinterpret_cast<docfilters::ConvertDocumentFunction>(
            dlsym(s_library, "ConvertDocument"));
        s_set = reinterpret_cast<docfilters::SetConversionParameterFunction>(
            dlsym(s_library, "SetConversionParameter"));
        ASSERT_NE(s_convert, nullptr);
        ASSERT_NE(s_set, nullptr);
    }

    // Zero lifts the output limits, and an empty VARIANT takes back the style sheet.
    // TemporaryDirectory is not reset here, so a test that changes it has to restore it itself.
    void TearDown() override {
        // Back to the defaults for the next test.
        SetUnsigned(u"TextMaximumOutputSize", 0);
        SetUnsigned(u"HtmlMaximumOutputSize", 0);
        platform::VARIANT empty;
        platform::VariantInit(&empty);
        s_set(u"HtmlExportStyleSheet", empty);
    }

    // Sends the number as a VT_I4 variant, the signed 32-bit type, and hands back the library's
    // result code. The name has to match in case.
    static HRESULT SetUnsigned(const char16_t* name, std::int32_t value) {
        platform::VARIANT variant;
        platform::VariantInit(&variant);
        variant.vt = platform::VT_I4;
        variant.lVal = value;
        return s_set(name, variant);
    }

    struct Result {
        HRESULT code = 0;
        std::string text;
        std::string html;
        // 7 marks a code page the library has not written. A finished conversion reports 1201 for
        // text and 65001 for XHTML, so a 7 after the call shows that the output was left alone.
        std::uint32_t textPage = 7;
        std::uint32_t htmlPage = 7;
        std::map<std::string, std::string> fields;  // values as text
        bool hasFields = false;
    };

    // Runs one conversion on memory streams and gathers all its outputs. Passing false for text or
    // html hands the library a null stream for that output, while the code page pointers are
    // passed either way, so a test can see whether an unrequested page was touched. The stop
    // pointer goes through unchanged and may be null.
    static Result Convert(const std::string& bytes, const char16_t* mime = u"application/msword",
                          bool text = true, bool html = true, bool* stop = nullptr) {
        MemoryStream input(bytes);
        MemoryStream textOut;
        MemoryStream htmlOut;
        Result result;
        platform::SAFEARRAY* fields = nullptr;
        result.code = s_convert(mime, &input, stop, text ? &textOut : nullptr, &result.textPage,
                                html ? &htmlOut : nullptr, &result.htmlPage, &fields);
        result.text = textOut.Data();
        result.html = htmlOut.Data();
        // The streams live on the stack, so a reference the library kept would dangle after this
        // function returns. A count of 1 shows that it released whatever it took, on failed calls
        // as well.
        EXPECT_EQ(input.References(), 1);
        EXPECT_EQ(textOut.References(), 1);
        EXPECT_EQ(htmlOut.References(), 1);
        if (fields != nullptr) {
            result.hasFields = true;
            // Starting at -1 makes the loop run zero times if the bound cannot be read. Dimensions
            // are counted from 1 here, so dimension 2 is the rows; the bound is the last valid
            // index, hence the <= below.
            std::int32_t rows = -1;
            platform::SafeArrayGetUBound(fields, 2, &rows);
            for (std::int32_t row = 0; row <= rows; ++row) {
                platform::VARIANT name;
                platform::VARIANT value;
                // The column comes first in the index pair: column 0 holds the name and column 1
                // the value of the same row.
                const std::int32_t at0[2] = {0, row};
                const std::int32_t at1[2] = {1, row};
                platform::SafeArrayGetElement(fields, at0, &name);
                platform::SafeArrayGetElement(fields, at1, &value);
                std::string shown;
                if (value.vt == platform::VT_BSTR) {
                    shown = Ascii(value.bstrVal);
                } else if (value.vt == platform::VT_BOOL) {
                    // A true VARIANT_BOOL is -1, not 1, so the test is against zero.
                    shown = value.boolVal != 0 ? "true" : "false";
                } else if (value.vt == platform::VT_I4) {
                    shown = std::to_string(value.lVal);
                } else {
                    // Other types show up by their number, so a date (VT_DATE, 7) would read "vt7"
                    // and fail a text comparison visibly.
                    shown = "vt" + std::to_string(value.vt);
                }
                result.fields[Ascii(name.bstrVal)] = shown;
                // SafeArrayGetElement hands out copies, so each name and value is cleared here,
                // apart from the array, which is destroyed after the loop.
                platform::VariantClear(&name);
                platform::VariantClear(&value);
            }
            platform::SafeArrayDestroy(fields);
        }
        return result;
    }

    static std::string Fixture(const char* name) {
        return ReadFile(std::string(DOCFILTERS_TESTDATA "/docfilters/") + name);
    }

    static void* s_library;
    static docfilters::ConvertDocumentFunction s_convert;
    static docfilters::SetConversionParameterFunction s_set;
};

void* EntryPointsTest::s_library = nullptr;
docfilters::ConvertDocumentFunction EntryPointsTest::s_convert = nullptr;
docfilters::SetConversionParameterFunction EntryPointsTest::s_set = nullptr;

const char* const kStrictDtd =
    "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-xhtml1-20020801/xhtml1-strict.dtd";

// Splits at blanks, tabs, line ends and the byte-order mark. Runs of separators give no empty
// words, so two texts with different spacing or line breaks compare equal. Counting U+FEFF as a
// separator keeps a mark at the start of a reference file from sticking to its first word.
std::vector<std::u16string> Words(const std::u16string& text) {
    std::vector<std::u16string> words;
    std::u16string word;
    for (char16_t c : text) {
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xFEFF) {
            if (!word.empty()) {
                words.push_back(word);
            }
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) {
        words.push_back(word);
    }
    return words;
}

std::u16string FromUtf8(const std::string& bytes) {
    return platform::Utf8ToUtf16(bytes);
}

// The text of a LibreOffice Word file against the text LibreOffice itself exports from it
// (features.doc.lo.txt), word for word. The differences, each explained: LibreOffice's text
// puts list bullets before list items and the footnote and endnote numbers after their marks
// ("footnote1", "endnotei"), which the Word file holds as auto-numbered marks that this
// converter drops; and it leaves out the secondary stories, which this converter appends after
// the main text (headers and footers, notes, comments, text boxes).
TEST_F(EntryPointsTest, TextMatchesLibreOfficesOwnExportWordForWord) {
    const Result result = Convert(Fixture("features.doc"));
    ASSERT_EQ(result.code, platform::S_OK);
    EXPECT_EQ(result.textPage, 1201u);
    // UTF-16LE without a byte-order mark.
    ASSERT_GE(result.text.size(), 2u);
    EXPECT_NE(result.text.substr(0, 2), std::string("\xFF\xFE"));
    std::vector<std::u16string> ours = Words(Utf16Le(result.text));
    std::vector<std::u16string> theirs;
    // Each word is taken by value because the loop rewrites some of them. The replacements match
    // whole words, so "footnote1" becomes "footnote" while a word that merely contains it stays as
    // it is.
    for (std::u16string word : Words(FromUtf8(Fixture("features.doc.lo.txt")))) {
        if (word == u"\u2022" || word == u"\u25e6") {
            continue;  // the bullets
        }
        if (word == u"footnote1") {
            word = u"footnote";
        }
        if (word == u"endnotei") {
            word = u"endnote";
        }
        theirs.push_back(word);
    }
    // This has to be fatal: the iterator arithmetic below would run past the end of ours if it
    // held fewer words than theirs.
    ASSERT_GE(ours.size(), theirs.size());
    EXPECT_EQ(std::vector<std::u16string>(ours.begin(), ours.begin() + theirs.size()), theirs);
    const std::vector<std::u16string> rest(ours.begin() + theirs.size(), ours.end());
    // The order is part of the check: header, footer, footnote, endnote, comment, then text box.
    const std::vector<std::u16string> secondary = {
        u"Running", u"header", u"text",  u"Running", u"footer", u"text",  u"The", u"footnote",
        u"body",    u"text.",  u"The",   u"endnote", u"body",   u"text.", u"The", u"comment",
        u"body",    u"text.",  u"Words", u"inside",  u"a",      u"text",  u"box."};
    EXPECT_EQ(rest, secondary);
}

TEST_F(EntryPointsTest, ATableAtTheEndOfTheDocumentKeepsItsText) {
    const Result result = Convert(Fixture("endsintable.doc"));
    ASSERT_EQ(result.code, platform::S_OK);
    std::vector<std::u16string> theirs = Words(FromUtf8(Fixture("endsintable.doc.lo.txt")));
    // Then the page header and footer, which LibreOffice's text leaves out.
    for (const char16_t* word : {u"Running", u"header", u"text", u"Running", u"footer", u"text"}) {
        theirs.push_back(word);
    }
    EXPECT_EQ(Words(Utf16Le(result.text)), theirs);
}

// The fields against what python3-olefile reads of the file (features.doc.olefile.txt).
TEST_F(EntryPointsTest, FieldsMatchOlefile) {
    const Result result = Convert(Fixture("features.doc"));
    ASSERT_TRUE(result.hasFields);
    std::istringstream record(Fixture("features.doc.olefile.txt"));
    std::string line;
    // Each line of the record is a field name, a tab and the expected value, the latter in the
    // same text form that Convert gives to booleans and numbers.
    while (std::getline(record, line)) {
        const std::size_t tab = line.find('\t');
        const std::string name = line.substr(0, tab);
        const std::string value = line.substr(tab + 1);
        // The record holds this entry about the file itself. It has no counterpart among the
        // converted fields, so it is checked on its own and skipped.
        if (name == "Encrypted") {
            EXPECT_EQ(value, "0");
            continue;
        }
        // Fatal, and placed first, because at() throws for a name that is not in the map.
        ASSERT_TRUE(result.fields.count(name)) << name;
        EXPECT_EQ(result.fields.at(name), value) << name;
    }
    EXPECT_EQ(result.fields.at("Subject"), "Word converter fixtures");
    EXPECT_EQ(result.fields.count("Date"), 0u);
}

// Regression: an encrypted document must be reported as encrypted, never as damaged.
TEST_F(EntryPointsTest, EncryptedDocumentIsReportedAsEncrypted) {
    // Confirms from the record that the fixture really is encrypted, so the result code below is
    // tested on the right kind of file.
    EXPECT_NE(Fixture("encrypted.doc.olefile.txt").find("Encrypted\t1"), std::string::npos);
    const Result result = Convert(Fixture("encrypted.doc"));
    EXPECT_EQ(result.code, docfilters::kEncrypted);
    EXPECT_EQ(result.text, "");
    EXPECT_EQ(result.textPage, 7u);
    EXPECT_FALSE(result.hasFields);
}

// Validates with xmllint against the XHTML 1.0 Strict DTD of w3c-sgml-lib; false when either
// is missing (the caller skips), and under CI (CI=true), where both are installed, a failure.
bool XmllintAvailable() {
    // std::system returns the shell's status, 0 when the command is found. The DTD must be
    // readable too, as the validation names it by path.
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0 && access(kStrictDtd, R_OK) == 0) {
        return true;
    }
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::strcmp(ci, "true") == 0) {
        // ADD_FAILURE records the failure without leaving the function. The caller still gets
        // false and skips its validation, but the test counts as failed.
        ADD_FAILURE() << "xmllint or the XHTML 1.0 Strict DTD (w3c-sgml-lib) is missing under CI";
    }
    return false;
}

// Writes the document to a temporary file and returns the status of xmllint: 0 for a valid
// document, another value for an invalid one, and -1 if the file could not be written in full.
// Callers therefore compare with 0.
int ValidateXhtml(const std::string& html) {
    // A writable array and not a pointer to a literal, since mkstemp replaces the six X characters
    // in place with the name it chose.
    char path[] = "/tmp/docfilters-xhtml-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0 || write(fd, html.data(), html.size()) != static_cast<ssize_t>(html.size())) {
        return -1;
    }
    close(fd);
    // --dtdvalid checks against the local DTD whatever the document's own DOCTYPE points to, and
    // --nonet keeps xmllint from fetching anything, so the result does not depend on a network.
    const std::string command =
        std::string("xmllint --noout --nonet --dtdvalid ") + kStrictDtd + " " + path + " 2>&1";
    const int status = std::system(command.c_str());
    std::remove(path);
    return status;
}

TEST_F(EntryPointsTest, XhtmlIsUtf8WithAByteOrderMarkAndValidStrict) {
    const Result result = Convert(Fixture("features.doc"));
    ASSERT_EQ(result.code, platform::S_OK);
    EXPECT_EQ(result.htmlPage, 65001u);
    ASSERT_GE(result.html.size(), 3u);
    EXPECT_EQ(result.html.substr(0, 3), "\xEF\xBB\xBF");
    // The target of a script link has to go while the words of the link stay, which is what the
    // next check looks for.
    EXPECT_EQ(result.html.find("javascript"), std::string::npos);
    EXPECT_NE(result.html.find("this script link"), std::string::npos);
    // The skip comes after the checks that need no tool, because GTEST_SKIP leaves the test at
    // once.
    if (!XmllintAvailable()) {
        GTEST_SKIP() << "xmllint or the XHTML 1.0 Strict DTD (w3c-sgml-lib) is not installed";
    }
    for (const char* name : {"features.doc", "endsintable.doc", "long.doc"}) {
        EXPECT_EQ(ValidateXhtml(Convert(Fixture(name)).html), 0) << name;
    }
}

// Characters beyond U+FFFF (emoji) became blanks, and the XHTML would have held a reference
// to each half of their surrogate pairs, which is not XML.
TEST_F(EntryPointsTest, CharactersBeyondTheBmpKeepTheirWordsInTextAndXhtml) {
    const Result result = Convert(Fixture("emoji.doc"));
    ASSERT_EQ(result.code, platform::S_OK);
    const std::vector<std::u16string> theirs = Words(FromUtf8(Fixture("emoji.doc.lo.txt")));
    // Guards the comparison below: if the reference were empty or nearly so, agreement with it
    // would show little.
    ASSERT_GE(theirs.size(), 40u);
    EXPECT_EQ(Words(Utf16Le(result.text)), theirs);
    // The references are decimal code points. The pair D83D DE00 gives 0x10000 + 0x3D * 0x400 +
    // 0x200 = 0x1F600, which is 128512.
    for (const char* reference : {"<title>Emoji &#128512; words</title>", "cake &#127856; tonight",
                                  "&#128640;launch&#128640;", "ideograph &#134071; and",
                                  "&#128104;&zwj;&#128105;&zwj;&#128103;"}) {
        EXPECT_NE(result.html.find(reference), std::string::npos) << reference;
    }
    // Surrogates run from 55296 to 57343, so a reference to a lone half would begin with 55, 56 or
    // 57; D83D would be 55357. 65533 is the replacement character. ED A0 is how D83D would begin
    // if it were encoded in UTF-8 by itself.
    for (const char* surrogate : {"&#55", "&#56", "&#57", "&#65533;", "\xED\xA0", "\xED\xB0"}) {
        EXPECT_EQ(result.html.find(surrogate), std::string::npos) << surrogate;
    }
    if (!XmllintAvailable()) {
        GTEST_SKIP() << "xmllint or the XHTML 1.0 Strict DTD (w3c-sgml-lib) is not installed";
    }
    EXPECT_EQ(ValidateXhtml(result.html), 0);
}

// An XHTML output cut at its size limit is still a whole, valid document.
TEST_F(EntryPointsTest, PresentationsToTextAndValidXhtmlWithTheirFields) {
    const std::string ppt = ReadFile(std::string(DOCFILTERS_TESTDATA "/powerpoint/slides.ppt"));
    const Result result = Convert(ppt, u"application/vnd.ms-powerpoint");
    ASSERT_EQ(result.code, platform::S_OK);
    EXPECT_EQ(result.fields.at("Title"), "Quarterly review");
    EXPECT_EQ(result.fields.at("Author"), "Ada Tester");
    EXPECT_NE(Ascii(Utf16Le(result.text)).find("Costs fell by a tenth"), std::string::npos);
    EXPECT_NE(result.html.find("powerPointDocument"), std::string::npos);
    EXPECT_NE(result.html.find("Talvoren Testing confidential"), std::string::npos);
    const std::string encrypted =
        ReadFile(std::string(DOCFILTERS_TESTDATA "/powerpoint/encrypted.ppt"));
    EXPECT_EQ(Convert(encrypted, u"application/vnd.ms-powerpoint").code, docfilters::kEncrypted);
    // A Word file is a compound file as well, so it takes more than the container format to be
    // accepted as a presentation; the answer is damaged, not an unsupported version.
    EXPECT_EQ(Convert(Fixture("features.doc"), u"application/vnd.ms-powerpoint").code,
              docfilters::kCorrupted);
    if (!XmllintAvailable()) {
        GTEST_SKIP() << "xmllint or the XHTML 1.0 Strict DTD (w3c-sgml-lib) is not installed";
    }
    EXPECT_EQ(ValidateXhtml(result.html), 0);
    const std::string longer = ReadFile(std::string(DOCFILTERS_TESTDATA "/powerpoint/long.ppt"));
    EXPECT_EQ(ValidateXhtml(Convert(longer, u"application/vnd.ms-powerpoint").html), 0);
}

TEST_F(EntryPointsTest, XhtmlCutAtItsLimitIsStillValid) {
    ASSERT_EQ(SetUnsigned(u"HtmlMaximumOutputSize", 3000), platform::S_OK);
    const Result result = Convert(Fixture("long.doc"));
    ASSERT_EQ(result.code, platform::S_OK);
    // The limit is not an exact size: the output may pass 3000 because the open elements still
    // have to be closed. The bound of 12000 shows that the cut took place at all.
    EXPECT_LT(result.html.size(), 12000u);
    // "</html>" and the line feed are 8 characters, so nothing may follow the closing tag.
    EXPECT_EQ(result.html.substr(result.html.size() - 8), "</html>\n");
    // The text output has no limit and is complete.
    EXPECT_NE(Ascii(Utf16Le(result.text)).find("Paragraph 1499 "), std::string::npos);
    if (!XmllintAvailable()) {
        GTEST_SKIP() << "xmllint or the XHTML 1.0 Strict DTD (w3c-sgml-lib) is not installed";
    }
    EXPECT_EQ(ValidateXhtml(result.html), 0);
}

// Damaged documents that still convert give valid XHTML all the same.
TEST_F(EntryPointsTest, DamagedDocumentsThatConvertGiveValidXhtml) {
    if (!XmllintAvailable()) {
        GTEST_SKIP() << "xmllint or the XHTML 1.0 Strict DTD (w3c-sgml-lib) is not installed";
    }
    const std::string original = Fixture("features.doc");
    // The FIB starts with the bytes EC A5, and the first such pair in the file is taken as its
    // start. The offsets below count from there.
    const std::size_t fib = original.find(std::string("\xEC\xA5", 2));
    ASSERT_NE(fib, std::string::npos);
    int converted = 0;
    // The story lengths, the text and table positions of the FIB, set to values near and far.
    for (unsigned offset : {0x4Cu, 0x50u, 0x54u, 0xA2u, 0xFAu, 0x102u, 0x112u, 0x11Au, 0x1A2u}) {
        // Nine offsets with four values each give 36 damaged copies. Every copy starts from the
        // original, so one damaged field is tested at a time.
        for (std::uint32_t value : {0u, 1u, 7u, 0x100u}) {
            std::string damaged = original;
            std::memcpy(damaged.data() + fib + offset, &value, 4);
            const Result result = Convert(damaged);
            // A refused document is an acceptable outcome here. Validity is asked of those that
            // convert and produce XHTML.
            if (result.code == platform::S_OK && !result.html.empty()) {
                ++converted;
                EXPECT_EQ(ValidateXhtml(result.html), 0) << std::hex << offset << " " << value;
            }
        }
    }
    // Without this the test would pass even if every damaged copy were refused and nothing had
    // been validated.
    EXPECT_GT(converted, 10);
}

TEST_F(EntryPointsTest, MimeTypesWithoutAConverter) {
    const std::string doc = Fixture("features.doc");
    // The input is a Word file that converts under its proper type, so the result depends on the
    // type alone. Matching is exact: "Application/msword" with a capital A finds no converter.
    for (const char16_t* mime :
         {u"Application/msword", u"Application/pdf", u"text/html", u"text/text", u"text/xml",
          u"application/zip", u"message/rfc822", u"application/postscript",
          u"application/lotus-123", u"image/png", u""}) {
        EXPECT_EQ(Convert(doc, mime).code, docfilters::kNoConverter) << Ascii(mime);
    }
}

TEST_F(EntryPointsTest, ArgumentErrorsComeBeforeTheInputIsRead) {
    MemoryStream input("x");
    MemoryStream out;
    NotAStream other;
    // No output stream at all is a pointer error, just like the null MIME type in the next call.
    EXPECT_EQ(s_convert(u"application/msword", &input, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr),
              platform::E_POINTER);
    EXPECT_EQ(s_convert(nullptr, &input, nullptr, &out, nullptr, nullptr, nullptr, nullptr),
              platform::E_POINTER);
    // An object that is not a stream is an invalid argument, whether it is given as the input or,
    // in the next call, as an output.
    EXPECT_EQ(
        s_convert(u"application/msword", &other, nullptr, &out, nullptr, nullptr, nullptr, nullptr),
        platform::E_INVALIDARG);
    EXPECT_EQ(s_convert(u"application/msword", &input, nullptr, &other, nullptr, nullptr, nullptr,
                        nullptr),
              platform::E_INVALIDARG);
    // The failed calls above must not keep a reference to the input either.
    EXPECT_EQ(input.References(), 1);
    // Once the arguments are accepted, the content decides: no bytes at all and bytes that are not
    // a compound file have separate codes.
    EXPECT_EQ(Convert(std::string()).code, docfilters::kEmptyInput);
    EXPECT_EQ(Convert("not a compound file").code, docfilters::kUnsupportedVersion);
}

TEST_F(EntryPointsTest, OnlyOneOutput) {
    const Result html = Convert(Fixture("features.doc"), u"application/msword", false, true);
    EXPECT_EQ(html.code, platform::S_OK);
    // The address of textPage was passed, yet without a text stream it is not written.
    EXPECT_EQ(html.textPage, 7u);
    const Result text = Convert(Fixture("features.doc"), u"application/msword", true, false);
    EXPECT_EQ(text.code, platform::S_OK);
    EXPECT_TRUE(text.hasFields);
    EXPECT_EQ(text.htmlPage, 7u);
}

TEST_F(EntryPointsTest, AStopFlagSetBeforehandWritesNothing) {
    // The document itself converts, so S_FALSE and the empty outputs come from the flag alone.
    bool stop = true;
    const Result result =
        Convert(Fixture("features.doc"), u"application/msword", true, true, &stop);
    EXPECT_EQ(result.code, platform::S_FALSE);
    EXPECT_EQ(result.text, "");
    EXPECT_EQ(result.html, "");
    EXPECT_FALSE(result.hasFields);
}

// An input stream that sets the caller's stop flag while it is read: the conversion that
// follows stops, answers S_FALSE and writes nothing.
class StoppingStream : public MemoryStream {
public:
    // Keeps a reference to the caller's flag, so the flag has to outlive the stream.
    StoppingStream(std::string data, bool& stop) : MemoryStream(std::move(data)), m_stop(stop) {}
    platform::HRESULT Read(void* data, std::uint32_t size, std::uint32_t* read) override {
        // The flag is a plain bool in the interface, so the compiler's atomic built-in is used for
        // a store that another thread may observe.
        __atomic_store_n(&m_stop, true, __ATOMIC_RELEASE);
        // The data is still delivered in full, so the call ends because of the flag and not
        // because of a failed read.
        return MemoryStream::Read(data, size, read);
    }

private:
    bool& m_stop;
};

TEST_F(EntryPointsTest, AStopFlagSetDuringTheConversionWritesNothing) {
    // Starts out false, unlike in the test with a flag set beforehand, so the conversion gets as
    // far as reading its input.
    bool stop = false;
    StoppingStream input(Fixture("features.doc"), stop);
    MemoryStream text;
    MemoryStream html;
    std::uint32_t textPage = 7;
    platform::SAFEARRAY* fields = nullptr;
    EXPECT_EQ(
        s_convert(u"application/msword", &input, &stop, &text, &textPage, &html, nullptr, &fields),
        platform::S_FALSE);
    EXPECT_EQ(text.Data(), "");
    EXPECT_EQ(html.Data(), "");
    EXPECT_EQ(textPage, 7u);
    EXPECT_EQ(fields, nullptr);
}

// Regression: a stream that refused the output was reported as success.
TEST_F(EntryPointsTest, AnOutputStreamThatRefusesWritesFailsTheCall) {
    // The first round makes the stream refuse writes, the second makes it accept less than it was
    // given. Both count as a failed conversion, and the code page stays unwritten.
    for (bool shortWrites : {false, true}) {
        MemoryStream input(Fixture("features.doc"));
        MemoryStream text;
        text.RefuseWrites(!shortWrites);
        text.AcceptShortWrites(shortWrites);
        std::uint32_t page = 7;
        EXPECT_EQ(s_convert(u"application/msword", &input, nullptr, &text, &page, nullptr, nullptr,
                            nullptr),
                  docfilters::kFailure);
        EXPECT_EQ(page, 7u);
    }
}

TEST_F(EntryPointsTest, OutputLimitsTruncateWithSuccess) {
    ASSERT_EQ(SetUnsigned(u"TextMaximumOutputSize", 100), platform::S_OK);
    const Result limited = Convert(Fixture("long.doc"));
    ASSERT_EQ(limited.code, platform::S_OK);
    // The text may run somewhat past the limit of 100. The upper bound of 2000 bytes shows that
    // the rest was cut, and the result is still S_OK.
    EXPECT_GT(limited.text.size(), 100u);
    EXPECT_LT(limited.text.size(), 2000u);
    // The XHTML output has no limit and is complete.
    EXPECT_NE(limited.html.find("Paragraph 1499 "), std::string::npos);
    EXPECT_NE(limited.html.find("</html>"), std::string::npos);
}

TEST_F(EntryPointsTest, ConversionParameters) {
    platform::VARIANT variant;
    platform::VariantInit(&variant);
    EXPECT_EQ(s_set(nullptr, variant), platform::E_POINTER);
    // Parameter names are case-sensitive: the same name in lower case is unknown.
    EXPECT_EQ(s_set(u"textmaximumoutputsize", variant), docfilters::kUnknownParameter);
    variant.vt = platform::VT_BSTR;
    variant.bstrVal = platform::SysAllocString(u"/no/such/folder");
    EXPECT_EQ(s_set(u"TemporaryDirectory", variant), docfilters::kBadTemporaryFolder);
    platform::VariantClear(&variant);
    variant.vt = platform::VT_I4;
    variant.lVal = 3;
    EXPECT_EQ(s_set(u"HtmlExportStyleSheet", variant), docfilters::kBadParameterValue);
    variant.vt = platform::VT_UNKNOWN;
    variant.byref = nullptr;
    EXPECT_EQ(s_set(u"HtmlExportStyleSheet", variant), docfilters::kBadParameterValue);
    MemoryStream emptySheet;
    // The cast picks the IUnknown base before the pointer is stored as void*, since the library
    // reads it back as that type. No reference is added for the variant, so it is overwritten
    // later and not cleared; VariantClear would release one it does not own.
    variant.byref = static_cast<platform::IUnknown*>(&emptySheet);
    EXPECT_EQ(s_set(u"HtmlExportStyleSheet", variant), docfilters::kEmptyStyleSheet);
    EXPECT_EQ(emptySheet.References(), 1);

    MemoryStream sheet("td { color: red; }");
    // An array of interfaces is no stream; an interface by reference is.
    platform::IUnknown* sheetPointer = &sheet;
    variant.vt = platform::VT_UNKNOWN | platform::VT_ARRAY;
    variant.byref = nullptr;
    EXPECT_EQ(s_set(u"HtmlExportStyleSheet", variant), docfilters::kBadParameterValue);
    variant.vt = platform::VT_UNKNOWN | platform::VT_BYREF;
    variant.byref = &sheetPointer;
    EXPECT_EQ(s_set(u"HtmlExportStyleSheet", variant), platform::S_OK);
    // The library has let go of the stream by now, yet the conversion below embeds its text, so
    // the content was read while the parameter was being set.
    EXPECT_EQ(sheet.References(), 1);
    const Result embedded = Convert(Fixture("features.doc"));
    EXPECT_NE(embedded.html.find("<style type=\"text/css\">\ntd { color: red; }"),
              std::string::npos);
    EXPECT_EQ(embedded.html.find("Alignment"), std::string::npos);

    // A string is taken as the address of a sheet to link to, whereas a stream is embedded as a
    // style element.
    variant.vt = platform::VT_BSTR;
    variant.bstrVal = platform::SysAllocString(u"/styles/preview.css");
    EXPECT_EQ(s_set(u"HtmlExportStyleSheet", variant), platform::S_OK);
    platform::VariantClear(&variant);
    const Result linked = Convert(Fixture("features.doc"));
    EXPECT_NE(linked.html.find("<link rel=\"Stylesheet\" href=\"/styles/preview.css\" />"),
              std::string::npos);

    const vreltest::TempFolder scratch("docfilters-temp");
    // The conversions get a folder of their own inside the scratch folder, so that whatever is
    // found in it afterwards came from them.
    const std::string folder = scratch / "conversions";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    // Widening one byte at a time is right for an ASCII path.
    const std::u16string wide(folder.begin(), folder.end());
    variant.vt = platform::VT_BSTR;
    variant.bstrVal = platform::SysAllocString(wide.c_str());
    EXPECT_EQ(s_set(u"TemporaryDirectory", variant), platform::S_OK);
    platform::VariantClear(&variant);
    EXPECT_EQ(Convert(Fixture("long.doc")).code, platform::S_OK);
    // rmdir refuses a folder that is not empty, so success shows that the conversion cleaned up
    // after itself. It also removes the folder for the next check.
    EXPECT_EQ(rmdir(folder.c_str()), 0) << "a temporary file was left behind";
    // A folder that is gone: conversions fail cleanly rather than write elsewhere.
    EXPECT_NE(Convert(Fixture("long.doc")).code, platform::S_OK);
    // TearDown leaves this parameter alone, and the folder just removed would make the conversions
    // of later tests fail.
    variant.vt = platform::VT_BSTR;
    variant.bstrVal = platform::SysAllocString(u"/tmp");
    EXPECT_EQ(s_set(u"TemporaryDirectory", variant), platform::S_OK);
    platform::VariantClear(&variant);
}

// Settings change while conversions run on other threads: each conversion keeps the settings
// it started with, and every one succeeds.
TEST_F(EntryPointsTest, ConversionsOnSeveralThreadsWhileSettingsChange) {
    const std::string doc = Fixture("features.doc");
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        // The lambda captures by reference: doc is only read, each round has its own streams, and
        // failures is atomic because four threads may add to it.
        threads.emplace_back([&] {
            for (int i = 0; i < 10; ++i) {
                MemoryStream input(doc);
                MemoryStream text;
                if (s_convert(u"application/msword", &input, nullptr, &text, nullptr, nullptr,
                              nullptr, nullptr) != platform::S_OK) {
                    ++failures;
                }
            }
        });
    }
    // Changes the limit 50 times while the 40 conversions run. The last value stays set until
    // TearDown puts it back to 0.
    for (int i = 0; i < 50; ++i) {
        SetUnsigned(u"HtmlMaximumOutputSize", 1572864 + i);
    }
    // The threads use locals of this test, so they have to be joined before it returns, and before
    // the count is final.
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
}  // namespace DudovOduvuzaruvNS::testing

namespace DudovOduvuzaruvNS::testing {
namespace {

// The PDF, Excel and WordPerfect converters through the flat entry point: text, valid XHTML,
// fields and result codes.
class FormatEntryPointsTest : public EntryPointsTest {};

TEST_F(FormatEntryPointsTest, DocumentsOfEachFormat) {
    struct Case {
        const char* file;
        const char16_t* mime;
        const char* word;
        const char* fileType;
    };
    const Case cases[] = {
        {"report.pdf", u"application/pdf", "Rightcolumnend", "pdf"},
        {"sheets.xls", u"application/vnd.ms-excel", "Seedlings", "xls"},
        {"report.wpd", u"application/wordperfect", "lighthouse", "wp"},
        {"report.rtf", u"application/rtf", "Rightcolumnend", "rtf"},
    };
    for (const Case& c : cases) {
        const std::string bytes = ReadFile(std::string(DOCFILTERS_TESTDATA "/formats/") + c.file);
        const Result result = Convert(bytes, c.mime);
        // Fatal, because the fields looked up below with at() would not be there after a failed
        // conversion. It also ends the loop, so the formats after it are not tried.
        ASSERT_EQ(result.code, platform::S_OK) << c.file;
        EXPECT_NE(Ascii(Utf16Le(result.text)).find(c.word), std::string::npos) << c.file;
        EXPECT_NE(result.html.find(c.word), std::string::npos) << c.file;
        EXPECT_EQ(result.fields.at("IsCopyProtected"), "false") << c.file;
        // A condition and not a skip, so that without xmllint the other checks still run for the
        // remaining formats.
        if (XmllintAvailable()) {
            EXPECT_EQ(ValidateXhtml(result.html), 0) << c.file;
        }
    }
}

TEST_F(FormatEntryPointsTest, PdfProtectionAndDamage) {
    auto pdf = [](const char* name) {
        return ReadFile(std::string(DOCFILTERS_TESTDATA "/formats/") + name);
    };
    const Result report = Convert(pdf("report.pdf"), u"application/pdf");
    EXPECT_EQ(report.fields.at("Title"), "Quarterly orchard report");
    EXPECT_EQ(report.fields.at("Creator"), "Writer");
    // Copying forbidden: the text for the index, no XHTML.
    const Result nocopy = Convert(pdf("nocopy.pdf"), u"application/pdf");
    ASSERT_EQ(nocopy.code, platform::S_OK);
    EXPECT_EQ(nocopy.fields.at("IsCopyProtected"), "true");
    EXPECT_NE(Ascii(Utf16Le(nocopy.text)).find("closing summary"), std::string::npos);
    EXPECT_TRUE(nocopy.html.empty());
    // With XHTML as the sole output there is nothing the document allows to be delivered, so the
    // call fails, where the one above succeeded with its text.
    EXPECT_EQ(Convert(pdf("nocopy.pdf"), u"application/pdf", false, true).code,
              docfilters::kFailure);
    // A file that cannot be opened is reported as encrypted, unlike one that merely forbids
    // copying.
    EXPECT_EQ(Convert(pdf("locked.pdf"), u"application/pdf").code, docfilters::kEncrypted);
    EXPECT_EQ(Convert(Fixture("features.doc"), u"application/pdf").code, docfilters::kCorrupted);
    bool stop = true;
    EXPECT_EQ(Convert(pdf("report.pdf"), u"application/pdf", true, true, &stop).code,
              platform::S_FALSE);
}

}  // namespace
}  // namespace DudovOduvuzaruvNS::testing
