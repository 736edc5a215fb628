/*
 * Runs the document and shortcut readers on real files and checks the text, properties, class
 * names and errors they give. A test asks a repository for a reader by extension, loads a file
 * into it, and takes the content stream back through ContentBytes. That stream holds 16-bit
 * little-endian units, so Utf8OfWideBytes turns it into UTF-8 before words are looked for. The
 * tests on DocumentFileInfoTest share a set-up that binds the conversion library's folder and
 * registers the readers; the others work on a repository or shortcut reader of their own. The
 * library folder, the error log and the shared watchdog belong to the whole process, so what one
 * test does to them can reach the next.
 */
#include "readers/extractors/DocumentFileInfo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ExtractorsTestSupport.h"
#include "readers/extractors/ConversionWatchdog.h"

namespace {

using ExtractorsTest::Fixture;
using ExtractorsTest::ReadFile;
using ExtractorsTest::Utf8OfWideBytes;
using Readers::TZemFileInfo;
using Readers::TZemFileInfoRepository;

std::string Docfilters(const std::string& name) {
    return std::string(VREL_TESTDATA_ROOT) + "/docfilters/" + name;
}

// The stream is a temporary that dies at the end of its statement, so the file is flushed and
// closed before the path is handed to a reader. Binary mode and the string's own length keep
// "\r\n" and NUL bytes exactly as given.
std::string WriteTemp(const std::string& name, const std::string& text) {
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Rewinds before reading, because the position after a load or an earlier call is not at the
// start. That lets a test call this twice on the same reader and compare sizes. The bytes come
// back raw, two for each UTF-16 unit of wide content.
std::string ContentBytes(TZemFileInfo& info) {
    vcl::TStream& content = info.GetContentStream();
    std::string bytes(static_cast<std::size_t>(content.GetSize()), '\0');
    content.SetPosition(0);
    content.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    return bytes;
}

class DocumentFileInfoTest : public ::testing::Test {
protected:
    // gtest builds a new fixture object for each test, so the registrations start from an empty
    // repository every time. The library folder is bound again as well, which keeps a test
    // independent of the ones that ran before it.
    void SetUp() override {
        ExtractorsTest::UseBuiltLibraries();
        Readers::RegisterDocumentExtractors(m_repository);
    }
    TZemFileInfoRepository m_repository;
};

// A PDF's words reach the file's content through the conversion library, as the crawler reads
// them (the converter reads the file in a child process of its own).
TEST_F(DocumentFileInfoTest, PdfFileGivesItsText) {
    auto info = m_repository.CreateFileInfo(".pdf");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->ClassName(), "TZemFileInfoDocumentPDF");
    // The second argument points to a cancel flag, as the cancelled-conversion test uses it; null
    // means that nobody will cancel this load.
    info->LoadFromFile(std::string(VREL_TESTDATA_ROOT) + "/formats/report.pdf", nullptr);
    const std::string text = Utf8OfWideBytes(ContentBytes(*info));
    EXPECT_NE(text.find("the harvest was larger than planned"), std::string::npos) << text;
}

TEST_F(DocumentFileInfoTest, WordFileGivesWideTextAndProperties) {
    // The extension is in capitals here and in small letters in the next test; both must find the
    // Word reader.
    auto info = m_repository.CreateFileInfo(".DOC");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->ClassName(), "TZemFileInfoDocumentWord");
    info->LoadFromFile(Docfilters("features.doc"), nullptr);
    EXPECT_EQ(info->FileName(), Docfilters("features.doc"));
    EXPECT_TRUE(info->ContentIsUnicode());
    const std::string text = Utf8OfWideBytes(ContentBytes(*info));
    EXPECT_NE(text.find("Plain words, then bold words"), std::string::npos);
    EXPECT_EQ(info->GetProperties().GetValue("Title"), "Feature tour");
    // The 8-bit text keeps the low byte of each unit: "café" stays, the euro sign does not.
    const std::string narrow = info->GetContentText();
    // The letter é is U+00E9, stored as the bytes E9 00, so its low byte is still é in Latin-1.
    // The euro sign, U+20AC, would be cut down to AC.
    EXPECT_NE(narrow.find("caf\xE9"), std::string::npos);
    // One byte is kept of each two-byte unit, so the 8-bit text is exactly half as long as the
    // stream. A character that needs a surrogate pair counts as two units.
    EXPECT_EQ(narrow.size(), ContentBytes(*info).size() / 2);
}

// The message has to carry the result code, the file name and the reason together, since it is
// what a user or a log gets to see. The reader stays usable after the throw: its LastFailure is
// asked for once the exception has been handled.
TEST_F(DocumentFileInfoTest, EncryptedWordFileIsABadFormatNamingTheCode) {
    auto info = m_repository.CreateFileInfo(".doc");
    try {
        info->LoadFromFile(Docfilters("encrypted.doc"), nullptr);
        // Reached only when the load did not throw. FAIL returns from the test, so the LastFailure
        // check below is not run on a load that succeeded.
        FAIL() << "no error";
    } catch (const Readers::EZemFileInfoBadFormatError& e) {
        EXPECT_NE(std::string(e.what()).find("87890204"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("encrypted.doc"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("is encrypted"), std::string::npos) << e.what();
    }
    // A static_cast checks nothing at run time, so this relies on the class registered for ".doc"
    // deriving from TZemFileInfoDocument.
    EXPECT_EQ(static_cast<Readers::TZemFileInfoDocument&>(*info).LastFailure(),
              Readers::TConversionFailure::kEncrypted);
}

// What a document's failure means, by the conversion library's codes.
TEST_F(DocumentFileInfoTest, ConversionResultsTellWhyADocumentHasNoText) {
    using Readers::TConversionFailure;
    // An HRESULT reports failure through its top bit, so 0 and 1 both count as success and give
    // kNone. The mapping goes by exact code, not by range: 0x87890200 sits right beside the codes
    // that have a meaning of their own and still gives kOther.
    const std::pair<std::uint32_t, TConversionFailure> rows[] = {
        {0x00000000u, TConversionFailure::kNone},
        {0x00000001u, TConversionFailure::kNone},
        {0x87890204u, TConversionFailure::kEncrypted},
        {0x87890205u, TConversionFailure::kDamaged},
        {0x87890201u, TConversionFailure::kDamaged},
        {0x87890202u, TConversionFailure::kUnsupported},
        {0x87890206u, TConversionFailure::kUnsupported},
        {0x87890207u, TConversionFailure::kUnsupported},
        {0x80004005u, TConversionFailure::kOther},
        {0x87890200u, TConversionFailure::kOther},
    };
    for (const auto& [code, failure] : rows) {
        EXPECT_EQ(Readers::ConversionFailureOf(static_cast<platform::HRESULT>(code)), failure)
            << std::hex << code;
    }
    // A truncated PDF (report.pdf cut off by the fixture script) is damaged, not encrypted.
    auto damaged = m_repository.CreateFileInfo(".pdf");
    EXPECT_THROW(
        damaged->LoadFromFile(std::string(VREL_TESTDATA_ROOT) + "/formats/damaged.pdf", nullptr),
        Readers::EZemFileInfoBadFormatError);
    // The reason is kept in the reader and not only in the exception, so a caller can tell damage
    // from encryption although both throw the same type.
    EXPECT_EQ(static_cast<Readers::TZemFileInfoDocument&>(*damaged).LastFailure(),
              TConversionFailure::kDamaged);
}

// An absent file throws a different type from a damaged one, so callers can tell the two apart.
// The shortcut reader behaves otherwise: it takes a missing file without any error.
TEST_F(DocumentFileInfoTest, MissingFileIsAnOpenError) {
    auto info = m_repository.CreateFileInfo(".txt");
    EXPECT_THROW(info->LoadFromFile(::testing::TempDir() + "absent.txt", nullptr),
                 Readers::EZemFileInfoOpenFileError);
}

TEST_F(DocumentFileInfoTest, TextFileInAnotherCharsetIsRead) {
    auto info = m_repository.CreateFileInfo(".txt");
    info->LoadFromFile(Fixture("russian.utf8"), nullptr);
    // Compared byte for byte after the way through UTF-16 and back, so an added byte order mark or
    // a changed line ending would fail here as well as a wrong letter.
    EXPECT_EQ(Utf8OfWideBytes(ContentBytes(*info)), ReadFile(Fixture("russian.utf8")));
}

// Cancelling is not an error: the load returns normally and leaves a shorter content. Only "less
// than the whole" is checked, because how much gets written before the flag is noticed is not
// fixed; an empty content would pass too.
TEST_F(DocumentFileInfoTest, CancelledConversionKeepsWhatWasWrittenWithoutError) {
    auto info = m_repository.CreateFileInfo(".doc");
    // The flag is set before the load begins, so the outcome does not hang on the timing of a
    // second thread.
    const std::int32_t cancel = 1;
    EXPECT_NO_THROW(info->LoadFromFile(Docfilters("long.doc"), &cancel));
    auto whole = m_repository.CreateFileInfo(".doc");
    whole->LoadFromFile(Docfilters("long.doc"), nullptr);
    EXPECT_LT(ContentBytes(*info).size(), ContentBytes(*whole).size());
}

TEST_F(DocumentFileInfoTest, RtfFileGivesTheReadersTextAndFields) {
    auto info = m_repository.CreateFileInfo(".rtf");
    ASSERT_NE(info, nullptr);
    const std::string file = std::string(VREL_TESTDATA_ROOT) + "/rtf/pandoc-notes.rtf";
    info->LoadFromFile(file, nullptr);
    const std::string text = Utf8OfWideBytes(ContentBytes(*info));
    // With a start position of 0, rfind can match only at the very beginning, so this is a "starts
    // with" check: any text in front of the title gives npos instead of 0.
    EXPECT_EQ(text.rfind("Field notes", 0), 0u);
    // The escapes become UTF-8 bytes in the literal, three for each of these syllables, which is
    // the form that Utf8OfWideBytes returns.
    EXPECT_NE(text.find("Korean \ud55c\uad6d\uc5b4."), std::string::npos);
    EXPECT_NE(text.find("A quoted line."), std::string::npos);
}

TEST_F(DocumentFileInfoTest, DamagedRtfFileIsABadFormatAndLogged) {
    auto info = m_repository.CreateFileInfo(".rtf");
    // The explicit length is needed because the text begins with NUL bytes; built from the bare
    // literal, the string would be empty. The hex escape ends at the "r", which is no hex digit,
    // so the third byte is 01 and the letters follow it.
    const std::string path = WriteTemp("damaged.rtf", std::string("\0\0\x01rtf1 {\\b x}", 13));
    EXPECT_THROW(info->LoadFromFile(path, nullptr), Readers::EZemFileInfoBadFormatError);
    // Only the newest log line is looked at, so this check must come before anything else that
    // could write to the log.
    EXPECT_NE(ExtractorsTest::LastLogLine().find("RTF text is damaged"), std::string::npos);
    EXPECT_EQ(ContentBytes(*info).size(), 0u);
    std::filesystem::remove(path);
}

// Pins the class and content type that belong to each extension. Two extensions may share a class,
// as ".pps" and ".ppt" do, and the case of the letters must not matter.
TEST_F(DocumentFileInfoTest, EveryClassHasItsExtensionsAndContentType) {
    struct Row {
        const char* extension;
        const char* className;
        const char* mimeType;
    };
    const Row rows[] = {
        {".htm", "TZemFileInfoDocumentHTML", "text/html"},
        {".HTML", "TZemFileInfoDocumentHTML", "text/html"},
        {".txt", "TZemFileInfoDocumentText", "text/text"},
        {".pdf", "TZemFileInfoDocumentPDF", "application/pdf"},
        {".xls", "TZemFileInfoDocumentExcel", "application/vnd.ms-excel"},
        {".pps", "TZemFileInfoDocumentPowerPoint", "application/vnd.ms-powerpoint"},
        {".ppt", "TZemFileInfoDocumentPowerPoint", "application/vnd.ms-powerpoint"},
        {".rtf", "TZemFileInfoDocumentRTF", "application/rtf"},
        {".wp", "TZemFileInfoDocumentWordPerfect", "application/wordperfect"},
        {".wpf", "TZemFileInfoDocumentWordPerfect", "application/wordperfect"},
    };
    for (const Row& row : rows) {
        auto info = m_repository.CreateFileInfo(row.extension);
        ASSERT_NE(info, nullptr) << row.extension;
        EXPECT_EQ(info->ClassName(), row.className);
        EXPECT_EQ(info->GetKind(), Readers::TZemFileInfoKind::fikDocument);
        // A cast to a reference throws std::bad_cast when the reader is not a document, so a wrong
        // base class fails the test instead of reading through a wrong type.
        EXPECT_EQ(dynamic_cast<Readers::TZemFileInfoDocument&>(*info).GetMimeType(), row.mimeType);
    }
    // An unknown extension gives null and no fallback reader. ".docx" also shows that the whole
    // extension is compared: beginning with ".doc" is not enough.
    EXPECT_EQ(m_repository.CreateFileInfo(".docx"), nullptr);
}

TEST(DocumentRegistrationTest, ExcludedClassesAreNotRegistered) {
    TZemFileInfoRepository repository;
    // The names are separated by a space and set before the registration, which is the step that
    // leaves the classes out. Their extensions then have no reader at all.
    repository.SetExcludedExtractorClasses("TZemFileInfoDocumentPDF TZemFileInfoURL");
    Readers::RegisterDocumentExtractors(repository);
    EXPECT_EQ(repository.CreateFileInfo(".pdf"), nullptr);
    EXPECT_EQ(repository.CreateFileInfo(".url"), nullptr);
    EXPECT_NE(repository.CreateFileInfo(".doc"), nullptr);
}

TEST(ShortcutFileInfoTest, UrlFileGivesNameAndUrl) {
    // The first section holds a decoy URL, so a reader that ignored section names would return
    // "wrong". The real address has a second "=" in its query: the value must run from the first
    // "=" to the end of the line, without the carriage return.
    const std::string path = WriteTemp(
        "News.URL",
        "[Other]\r\nURL=wrong\r\n[InternetShortcut]\r\nURL=https://news.example/today?a=1\r\n");
    TZemFileInfoRepository repository;
    Readers::RegisterDocumentExtractors(repository);
    auto info = repository.CreateFileInfo(".URL");  // the look-up ignores case
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetKind(), Readers::TZemFileInfoKind::fikURL);
    info->LoadFromFile(path, nullptr);
    EXPECT_EQ(info->FileName(), path);
    EXPECT_EQ(info->GetProperties().GetValue("Name"), "News");
    EXPECT_EQ(info->GetProperties().GetValue("URL"), "https://news.example/today?a=1");
    // The shortcut's own text does not count as content; what it has to give is in the properties.
    EXPECT_EQ(info->GetContentStream().GetSize(), 0);
}

// Tells two kinds of "nothing" apart. A file that was read but lacks the section has a URL
// property with an empty value; a file that could not be found sets no property and no file name,
// and does not throw.
TEST(ShortcutFileInfoTest, MissingSectionGivesAnEmptyUrlAndMissingFileNothing) {
    Readers::TZemFileInfoURL info;
    info.LoadFromFile(WriteTemp("Empty.url", "[Elsewhere]\nURL=x\n"), nullptr);
    // Starts from a value that no reader would give, so the check below proves that the call
    // really overwrote it with an empty string.
    std::string url = "unset";
    EXPECT_TRUE(info.GetProperties().TryGetValue("URL", url));
    EXPECT_EQ(url, "");
    Readers::TZemFileInfoURL missing;
    EXPECT_NO_THROW(missing.LoadFromFile(::testing::TempDir() + "Gone.url", nullptr));
    EXPECT_EQ(missing.FileName(), "");
    EXPECT_EQ(missing.GetProperties().Count(), 0);
}

// A desktop entry gives its URL only when its type is Link. The second file has a URL line too,
// but with type Application the result stays empty.
TEST(ShortcutFileInfoTest, DesktopLinkGivesItsUrlAndOtherEntriesNone) {
    Readers::TZemFileInfoURL link;
    link.LoadFromFile(
        WriteTemp("Docs.desktop",
                  "[Desktop Entry]\nType=Link\nName=Docs\nURL=https://docs.example/\n"),
        nullptr);
    EXPECT_EQ(link.URL(), "https://docs.example/");
    EXPECT_EQ(link.ShortcutName(), "Docs");
    Readers::TZemFileInfoURL application;
    application.LoadFromFile(
        WriteTemp("Editor.desktop", "[Desktop Entry]\nType=Application\nExec=editor\nURL=x\n"),
        nullptr);
    EXPECT_EQ(application.URL(), "");
}

// A stream has no file name to take a name from, so the Name property is absent, not empty, while
// the URL is parsed as it is from a file.
TEST(ShortcutFileInfoTest, StreamIsReadAsUrlText) {
    Readers::TZemFileInfoURL info;
    vcl::TMemoryStream stream;
    ExtractorsTest::Fill(stream, "[InternetShortcut]\nURL=file:///home/a/b.txt\n");
    info.LoadFromStream(stream, nullptr);
    EXPECT_EQ(info.URL(), "file:///home/a/b.txt");
    EXPECT_EQ(info.ShortcutName(), "");
    std::string name;
    EXPECT_FALSE(info.GetProperties().TryGetValue("Name", name));
}

}  // namespace

namespace {

// Feeds each file of the seed folder to the shortcut reader as a stream; whatever the bytes are,
// the reader must not throw. What it makes of them is not checked.
TEST(ShortcutFuzzSeedsTest, EverySeedReadsWithoutFault) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(VREL_SHORTCUT_SEEDS)) {
        Readers::TZemFileInfoURL info;
        vcl::TMemoryStream stream;
        ExtractorsTest::Fill(stream, ReadFile(entry.path().string()));
        EXPECT_NO_THROW(info.LoadFromStream(stream, nullptr)) << entry.path();
        ++count;
    }
    // Without this an empty seed folder would pass, as the loop would have checked nothing.
    EXPECT_GT(count, 0);
}

}  // namespace

namespace {

std::string Formats(const std::string& name) {
    return std::string(VREL_TESTDATA_ROOT) + "/formats/" + name;
}

// The extractors of PDF, spreadsheet, WordPerfect and RTF files give the words of their
// content and their properties, through the conversion library as the program loads it.
TEST_F(DocumentFileInfoTest, PdfSpreadsheetWordPerfectAndRtfFilesGiveTheirContent) {
    struct Case {
        const char* extension;
        const char* file;
        const char* className;
        const char* words;
    };
    // The cells of a spreadsheet row are joined by a tab, which the ".xls" row relies on.
    // nocopy.pdf must convert like any other file, while locked.pdf further down is refused. The
    // Russian words are compared as UTF-8, so this source must be saved in that encoding.
    const Case cases[] = {
        {".pdf", "report.pdf", "TZemFileInfoDocumentPDF", "Rightcolumnend"},
        {".PDF", "nocopy.pdf", "TZemFileInfoDocumentPDF", "closing summary"},
        {".xls", "sheets.xls", "TZemFileInfoDocumentExcel", "Seedlings\t42.75"},
        {".wpd", "report.wpd", "TZemFileInfoDocumentWordPerfect", "lighthouse keeper"},
        {".rtf", "report.rtf", "TZemFileInfoDocumentRTF", "здравствуй мир"},
    };
    for (const Case& c : cases) {
        auto info = m_repository.CreateFileInfo(c.extension);
        ASSERT_NE(info, nullptr) << c.extension;
        EXPECT_EQ(info->ClassName(), c.className);
        info->LoadFromFile(Formats(c.file), nullptr);
        EXPECT_NE(Utf8OfWideBytes(ContentBytes(*info)).find(c.words), std::string::npos) << c.file;
    }
    auto pdf = m_repository.CreateFileInfo(".pdf");
    pdf->LoadFromFile(Formats("report.pdf"), nullptr);
    EXPECT_EQ(pdf->GetProperties().GetValue("Title"), "Quarterly orchard report");
    EXPECT_EQ(pdf->GetProperties().GetValue("Author"), "Ada Tester");
    auto locked = m_repository.CreateFileInfo(".pdf");
    EXPECT_THROW(locked->LoadFromFile(Formats("locked.pdf"), nullptr),
                 Readers::EZemFileInfoBadFormatError);
    // The refused file must leave no partial text behind, unlike a cancelled conversion, which
    // keeps what it has written.
    EXPECT_EQ(ContentBytes(*locked).size(), 0u);
}

// A conversion past its time budget stops; the file is indexed without content and logged.
TEST_F(DocumentFileInfoTest, ConversionPastItsTimeBudgetGivesNoContentAndIsLogged) {
    // Every look at this clock is an hour later than the one before.
    auto now = std::chrono::steady_clock::time_point();
    // The clock moves on by an hour at each call, so two looks at it are at least 3600 seconds
    // apart, far over the 60 seconds named in the log line. The test thus passes the limit without
    // waiting. The lambda changes the local variable through a reference, so that variable must
    // live as long as the watchdog.
    Readers::TConversionWatchdog watchdog(false, [&now] { return now += std::chrono::hours(1); });
    Readers::TConversionWatchdog::SetSharedForTesting(&watchdog);
    auto info = m_repository.CreateFileInfo(".pdf");
    // Running out of time does not throw, unlike a damaged or locked file; an exception here would
    // fail the test.
    info->LoadFromFile(Formats("long.pdf"), nullptr);
    // The shared pointer refers to a local object, so it has to be cleared before the test ends.
    // It also takes the fast clock away from the second load, which must finish within its budget.
    Readers::TConversionWatchdog::SetSharedForTesting(nullptr);
    EXPECT_EQ(ContentBytes(*info).size(), 0u);
    EXPECT_NE(ExtractorsTest::LastLogLine().find("long.pdf took longer than 60 seconds"),
              std::string::npos)
        << ExtractorsTest::LastLogLine();
    // Within the budget the same file gives its content.
    auto again = m_repository.CreateFileInfo(".pdf");
    again->LoadFromFile(Formats("long.pdf"), nullptr);
    EXPECT_NE(Utf8OfWideBytes(ContentBytes(*again)).find("Paragraph 1499"), std::string::npos);
}

}  // namespace
