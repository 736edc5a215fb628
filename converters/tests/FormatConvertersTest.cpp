// The PDF, WordPerfect and Excel converters on documents written by LibreOffice, qpdf and the
// fixture script (tools/testdata/formats), through the plain-text device, the XHTML device and
// a device that records the events it receives.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <atomic>

#include <cctype>
#include <chrono>
#include <fstream>
#include <set>
#include <sstream>

#include "ConverterExceptions.h"
#include "HTMLOutputDevice.h"
#include "MultipleOutputDevice.h"
#include "ReaderChild.h"
#include "TestStreams.h"
#include "TextOutputDevice.h"
#include "VrelFile/MemoryBuffer.h"
#include "excel/XLSConverter.h"
#include "pdf/PDFConverter.h"
#include "powerpoint/PPTConverter.h"
#include "rtf/RTFConverter.h"
#include "word/DOCConverter.h"
#include "wordperfect/WPConverter.h"

namespace DudovOduvuzaruvNS {
namespace {

using namespace testing;

std::string Fixture(const char* name) {
    return ReadFile(std::string(DOCFILTERS_TESTDATA "/formats/") + name);
}

// Records the structure events and the text, one letter per event kind.
class EventDevice : public OutputDevice {
public:
    EventDevice() : OutputDevice(nullptr, "", 1, 0) {}
    VrelDetection::DocumentTypes GetOutputFileFormat() const override {
        return VrelDetection::DOCTYPE_UNKNOWN;
    }
    unsigned GetOutputTypes() const override { return m_types; }
    void Types(unsigned types) { m_types = types; }

    // Logs the section events too, with the section's width.
    void LogSections() { m_sections = true; }
    void StartSection(const StartSectionParams& params) override {
        if (m_sections) {
            m_log << "[sect" << static_cast<int>(params.width) << "]";
        }
    }
    void EndSection() override {
        if (m_sections) {
            m_log << "[/sect]";
        }
    }
    void StartPage(const StartPageParams&) override { m_log << "[page]"; }
    void EndPage() override { m_log << "[/page]"; }
    void StartParagraph(const StartParagraphParams&) override { m_log << "[p]"; }
    void EndParagraph() override { m_log << "[/p]"; }
    void StartTable(const StartTableParams&) override { m_log << "[table]"; }
    void EndTable() override { m_log << "[/table]"; }
    void StartRow(const StartRowParams&) override { m_log << "[tr]"; }
    void EndRow() override { m_log << "[/tr]"; }
    void StartCell(const StartCellParams&) override { m_log << "[td]"; }
    void EndCell() override { m_log << "[/td]"; }
    unsigned DefineFont(const DefineFontParams& params) override {
        m_sizes.push_back(params.size);
        return static_cast<unsigned>(m_sizes.size() - 1);
    }
    unsigned DefineFontName(const DefineFontNameParams& params) override {
        m_fonts.push_back(params.name);
        return static_cast<unsigned>(m_fonts.size() - 1);
    }
    void StartFont(unsigned id) override { m_log << "[f" << m_sizes.at(id) << "]"; }
    void EndFont() override { m_log << "[/f]"; }

    std::string Log() const { return m_log.str(); }
    const std::vector<std::string>& Fonts() const { return m_fonts; }
    const StartDocumentParams& Started() const { return m_started; }
    const std::vector<ConverterString>& Runs() const { return m_runs; }

protected:
    void vStartDocument(const StartDocumentParams& params) override {
        m_started = params;
        m_log << "[doc]";
    }
    void vEndDocument() override { m_log << "[/doc]"; }
    void vWriteString(ConverterString& run, const Vrel::WString&, const Vrel::WString&) override {
        m_runs.push_back(run);
        m_log << "{" << std::hex << run.StringAttributes() << std::dec << ":" << Utf8(run.String())
              << "}";
    }

private:
    unsigned m_types = OUTPUT_TEXT | OUTPUT_HTML;
    bool m_sections = false;
    std::ostringstream m_log;
    std::vector<std::string> m_fonts;
    std::vector<unsigned> m_sizes;
    std::vector<ConverterString> m_runs;
    StartDocumentParams m_started;
};

void Convert(const BaseConverter& converter, const std::string& bytes, OutputDevice& device,
             const bool& stop) {
    VrelFile::StaticMemoryBuffer input(bytes.data(), static_cast<unsigned>(bytes.size()));
    const Vrel::WString uri = u"file:///document";
    Vrel::SmartPtr<Vrel::LogEntryCallInterface> log;
    converter.Convert(BaseConverter::ConvertParams(uri, input, false, 3, stop, device, log));
}

// The plain text of a document, as UTF-8.
std::string PlainText(const BaseConverter& converter, const std::string& bytes,
                      unsigned flags = 1) {
    VrelFile::MemoryBuffer out(4096);
    Vrel::SmartPtr<TextOutputDevice> device(new TextOutputDevice(&out, "", flags, 0));
    const bool stop = false;
    Convert(converter, bytes, *device, stop);
    return Utf8(Utf16Le(Contents(out)));
}

std::string Xhtml(const BaseConverter& converter, const std::string& bytes) {
    VrelFile::MemoryBuffer out(4096);
    Vrel::SmartPtr<HTMLStyleSheet> sheet(new HTMLStyleSheet());
    Vrel::SmartPtr<HTMLOutputDevice> device(
        new HTMLOutputDevice(&out, "", 0, Vrel::SmartPtrToConst<HTMLStyleSheet>(sheet.Get()),
                             ConvertersFactoryConfig::DEFAULT_HTML_DOC_TYPE, 0));
    const bool stop = false;
    Convert(converter, bytes, *device, stop);
    return Contents(out);
}

// Positions of the needles in the haystack, in the order given; npos where one is missing.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& needles) {
    std::size_t at = 0;
    for (const std::string& needle : needles) {
        const std::size_t found = text.find(needle, at);
        ASSERT_NE(found, std::string::npos) << "\"" << needle << "\" after " << at << " in\n"
                                            << text;
        at = found + needle.size();
    }
}

// The words of a text (runs of letters and digits, any script), each once, in order; a
// byte-order mark and the separators are none.
std::set<std::string> Words(const std::string& text) {
    std::set<std::string> words;
    std::string word;
    auto end = [&] {
        if (!word.empty()) {
            words.insert(word);
            word.clear();
        }
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (text.compare(i, 3, "\xEF\xBB\xBF") == 0) {
            end();
            i += 2;
        } else if (c >= 0x80 || std::isalnum(c)) {
            word += static_cast<char>(c);
        } else {
            end();
        }
    }
    end();
    return words;
}

TEST(PDFConverterTest, TextInReadingOrderPageByPage) {
    Vrel::SmartPtr<PDFConverter> converter(new PDFConverter(""));
    const std::string text = PlainText(*converter, Fixture("report.pdf"));
    ExpectInOrder(text, {"Orchard report heading", "First page words: the harvest was larger",
                         "καλημέρα κόσμε", "здравствуй мир", "Variety", "Braeburn", "120", "340",
                         "Second page words", "Leftcolumn", "Leftcolumnend", "Rightcolumn",
                         "Rightcolumnend", "Third page words: the closing summary."});
    // The text alone reads as pdftotext reads it, word for word and in its order.
    std::istringstream oracle(Fixture("report.pdf.pdftotext.txt"));
    std::istringstream ours(text);
    std::string word;
    std::string our;
    while (oracle >> word) {
        ASSERT_TRUE(ours >> our) << word;
        EXPECT_EQ(our, word);
    }
    EXPECT_FALSE(ours >> our) << our;
}

TEST(PDFConverterTest, PlacedRunsComeInReadingOrderFromTheTextDevice) {
    // With the XHTML form asked for too, the words are placed runs and the text device orders
    // them: the columns of the second page are read one after the other.
    Vrel::SmartPtr<PDFConverter> converter(new PDFConverter(""));
    VrelFile::MemoryBuffer textOut(4096);
    VrelFile::MemoryBuffer htmlOut(4096);
    Vrel::SmartPtr<HTMLStyleSheet> sheet(new HTMLStyleSheet());
    Vrel::SmartPtr<MultipleOutputDevice> device(new MultipleOutputDevice(""));
    device->AddOutputDevice(Vrel::SmartPtr<OutputDevice>(new TextOutputDevice(&textOut, "", 1, 0)));
    device->AddOutputDevice(Vrel::SmartPtr<OutputDevice>(
        new HTMLOutputDevice(&htmlOut, "", 0, Vrel::SmartPtrToConst<HTMLStyleSheet>(sheet.Get()),
                             ConvertersFactoryConfig::DEFAULT_HTML_DOC_TYPE, 0)));
    const bool stop = false;
    Convert(*converter, Fixture("report.pdf"), *device, stop);
    ExpectInOrder(
        Utf8(Utf16Le(Contents(textOut))),
        {"Orchard report heading", "First page words: the harvest was larger", "καλημέρα κόσμε",
         "здравствуй мир", "Braeburn", "Second page words", "Leftcolumn", "Leftcolumnend",
         "Rightcolumn", "Rightcolumnend", "Third page words: the closing summary."});
    EXPECT_NE(Contents(htmlOut).find("POSITION:absolute"), std::string::npos);
}

TEST(PDFConverterTest, EventsPropertiesAndFonts) {
    Vrel::SmartPtr<PDFConverter> converter(new PDFConverter(""));
    Vrel::SmartPtr<EventDevice> device(new EventDevice());
    const bool stop = false;
    Convert(*converter, Fixture("report.pdf"), *device, stop);
    EXPECT_TRUE(device->Started().positionedText);
    ASSERT_EQ(device->Started().classes.size(), 1u);
    EXPECT_EQ(device->Started().classes[0], "pdfDocument");
    const std::string log = device->Log();
    std::size_t pages = 0;
    for (std::size_t at = log.find("[page]"); at != std::string::npos;
         at = log.find("[page]", at + 1)) {
        ++pages;
    }
    EXPECT_EQ(pages, 3u);
    EXPECT_NE(log.find("[f18]"), std::string::npos) << log;  // the 18-point heading
    EXPECT_FALSE(device->Fonts().empty());
    for (const ConverterString& run : device->Runs()) {
        EXPECT_NE(run.X(), ConverterString::kNotPlaced);
        EXPECT_GT(run.FontSize(), 0.0f);
        EXPECT_GE(run.Length(), 0.0f);
    }
    const DocumentInfo& info = *device->GetDocumentInfo();
    EXPECT_EQ(info.FileType(), u"pdf");
    EXPECT_EQ(info.Title(), u"Quarterly orchard report");
    EXPECT_EQ(info.Author(), u"Ada Tester");
    EXPECT_EQ(info.Field(DocumentInfo::SUBJECT).AsWString(), u"Converter fixtures");
    EXPECT_EQ(info.Field(DocumentInfo::KEYWORDS).AsWString(), u"apples pears");
    EXPECT_EQ(info.Field(DocumentInfo::CREATOR).AsWString(), u"Writer");
    EXPECT_NE(info.Field(DocumentInfo::PRODUCER).AsWString().find(u"LibreOffice"),
              Vrel::WString::npos);
    EXPECT_TRUE(info.FieldExists(DocumentInfo::CREATION_DATE));
    EXPECT_EQ(info.Field(DocumentInfo::PAGE_COUNT).AsWString(), u"3");
    EXPECT_FALSE(info.DocumentCopyProtected());
}

TEST(PDFConverterTest, ProtectedEncryptedAndDamagedDocuments) {
    Vrel::SmartPtr<PDFConverter> converter(new PDFConverter(""));
    const bool stop = false;
    {
        // Opens without a password, forbids copying: the text is read for the index and the
        // document is marked; asked for the XHTML form alone it is refused.
        Vrel::SmartPtr<EventDevice> device(new EventDevice());
        Convert(*converter, Fixture("nocopy.pdf"), *device, stop);
        EXPECT_TRUE(device->GetDocumentInfo()->DocumentCopyProtected());
        EXPECT_NE(device->Log().find("Third page words"), std::string::npos);
        Vrel::SmartPtr<EventDevice> htmlOnly(new EventDevice());
        htmlOnly->Types(OUTPUT_HTML);
        EXPECT_THROW(Convert(*converter, Fixture("nocopy.pdf"), *htmlOnly, stop),
                     CopyProtectedDocumentException);
    }
    Vrel::SmartPtr<EventDevice> device(new EventDevice());
    EXPECT_THROW(Convert(*converter, Fixture("locked.pdf"), *device, stop),
                 EncryptedDocumentException);
    const std::string garbage = "%PDF-1.4\n" + std::string(3000, '\x01');
    for (const std::string& bytes : {garbage, Fixture("report.pdf").substr(0, 200)}) {
        Vrel::SmartPtr<EventDevice> other(new EventDevice());
        EXPECT_THROW(Convert(*converter, bytes, *other, stop), CorruptedDocumentException);
    }
    // Cut off after two thirds (no cross-reference table, no trailer) and overwritten in the
    // middle: nothing of it can be opened, so it is reported as damaged before any text.
    Vrel::SmartPtr<EventDevice> damaged(new EventDevice());
    EXPECT_THROW(Convert(*converter, Fixture("damaged.pdf"), *damaged, stop),
                 CorruptedDocumentException);
    EXPECT_EQ(damaged->Log().find("words"), std::string::npos) << damaged->Log();
}

TEST(PDFConverterTest, StopFlagEndsTheConversion) {
    Vrel::SmartPtr<PDFConverter> converter(new PDFConverter(""));
    Vrel::SmartPtr<EventDevice> device(new EventDevice());
    const bool stop = true;
    EXPECT_THROW(Convert(*converter, Fixture("long.pdf"), *device, stop), StopException);
    EXPECT_EQ(device->Log().find("[page]"), std::string::npos);
}

// One page whose content keeps poppler's text layout busy for many seconds (ten in a release
// build) inside one call that cannot be stopped: the stop flag raised as soon as the reader's
// child has sent the document's information (it reads the page next) ends the conversion at
// once, in both forms.
TEST(PDFConverterTest, StopFlagEndsAPageThatNeverEnds) {
    Vrel::SmartPtr<PDFConverter> converter(new PDFConverter(""));
    const std::string bytes = Fixture("bombs/endless-page.pdf");
    for (const unsigned types : {unsigned{OUTPUT_TEXT}, unsigned{OUTPUT_TEXT | OUTPUT_HTML}}) {
        Vrel::SmartPtr<EventDevice> device(new EventDevice());
        device->Types(types);
        bool stop = false;
        bool informed = false;
        SetReaderOutputHookForTests([&](const std::string& output) {
            informed = informed || (!output.empty() && output[0] == 'I');
            if (informed) {
                reinterpret_cast<std::atomic<bool>&>(stop).store(true);
            }
        });
        const auto started = std::chrono::steady_clock::now();
        EXPECT_THROW(Convert(*converter, bytes, *device, stop), StopException);
        SetReaderOutputHookForTests({});
        EXPECT_TRUE(informed);
        // Generous: the page alone would take many seconds more.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        EXPECT_EQ(device->Log().find("[page]"), std::string::npos);
    }
}

TEST(PDFConverterTest, XhtmlPlacesTheRunsOnTheirPages) {
    Vrel::SmartPtr<PDFConverter> converter(new PDFConverter(""));
    const std::string html = Xhtml(*converter, Fixture("report.pdf"));
    EXPECT_NE(html.find("pdfDocument"), std::string::npos);
    EXPECT_NE(html.find("POSITION:absolute"), std::string::npos);
    EXPECT_NE(html.find("Braeburn"), std::string::npos);
    EXPECT_NE(html.find("Greek: &kappa;&alpha;&lambda;&eta;&mu;&#941;&rho;&alpha;"),
              std::string::npos);
    EXPECT_NE(html.find("<title>Quarterly orchard report</title>"), std::string::npos);
}

TEST(XLSConverterTest, OnePagePerSheetOneRowPerLine) {
    Vrel::SmartPtr<XLSConverter> converter(new XLSConverter("", 6));
    const std::string text = PlainText(*converter, Fixture("sheets.xls"));
    EXPECT_EQ(text,
              "Harvest\r\n"
              "Variety\tTrees\tWeight\t\r\n"
              "Braeburn\t120\t3.14159\t\r\n"
              "Γάλα\t7\t0.5\t2024-03-15\t\r\n"
              "Gala\t\t2.25e-07\t\r\n"
              "Costs\r\n"
              "Ladders\t1999\t\r\n"
              "Seedlings\t42.75\t\r\n");
    Vrel::SmartPtr<XLSConverter> precise(new XLSConverter("", 12));
    EXPECT_NE(PlainText(*precise, Fixture("sheets.xls")).find("\t3.14159265359\t"),
              std::string::npos);
    Vrel::SmartPtr<EventDevice> device(new EventDevice());
    const bool stop = false;
    Convert(*converter, Fixture("sheets.xls"), *device, stop);
    EXPECT_EQ(device->Started().classes.at(0), "excelWorkBook");
    const std::string log = device->Log();
    EXPECT_NE(log.find("[page][p]{0:Harvest\r}[/p][table][tr][td]{0:Variety}[/td]"),
              std::string::npos)
        << log;
    EXPECT_EQ(device->GetDocumentInfo()->FileType(), u"xls");
}

TEST(XLSConverterTest, NumberFormats) {
    struct Case {
        double value;
        unsigned precision;
        const char16_t* expected;
    };
    const Case cases[] = {
        {42, 6, u"42"},
        {-7, 3, u"-7"},
        {1234567.0, 2, u"1234567"},
        {0.1 + 0.2, 6, u"0.3"},
        {0.1 + 0.2, 17, u"0.30000000000000004"},
        {2.5e-7, 6, u"2.5e-07"},
        {1e20, 6, u"1e+20"},
        {3.14159, 0, u"3"},
        {3.14159, 40, u"3.1415899999999999"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XLSConverter::FormatNumber(c.value, c.precision), c.expected)
            << c.value << " " << c.precision;
    }
}

TEST(XLSConverterTest, DamagedWorkbooks) {
    Vrel::SmartPtr<XLSConverter> converter(new XLSConverter("", 6));
    const std::string book = Fixture("sheets.xls");
    const bool stop = false;
    for (const std::string& bytes :
         {std::string("not a workbook at all"), book.substr(0, 1024), book.substr(0, 3000)}) {
        Vrel::SmartPtr<EventDevice> device(new EventDevice());
        EXPECT_THROW(Convert(*converter, bytes, *device, stop), CorruptedDocumentException);
    }
}

// Workbooks of a few kilobytes that declare far more than they hold: a sheet of all 65,536
// rows and 256 columns, 2^28 shared strings, an allocation table of 2^20 sectors. Each is
// refused as damaged before its cells are read.
TEST(XLSConverterTest, WorkbooksDeclaringFarMoreThanTheyHoldAreRefused) {
    const std::string book = Fixture("sheets.xls");
    ASSERT_TRUE(XLSConverter::DeclaredSizesFit(book, ""));
    struct Case {
        const char* what;
        std::string record;  // found in the file
        std::size_t offset;  // of the patch after the record's start
        std::string patch;
    };
    const Case cases[] = {
        // Rows 0 to 65536 (last + 1) and columns 0 to 256.
        {"dimensions", std::string("\x00\x02\x0e\x00", 4), 4,
         std::string("\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x01", 12)},
        {"shared strings", std::string("\xfc\x00\x56\x00", 4), 8,
         std::string("\x00\x00\x00\x10", 4)},
        {"sector table", std::string("\xd0\xcf\x11\xe0", 4), 0x2C,
         std::string("\x00\x00\x10\x00", 4)},
    };
    Vrel::SmartPtr<XLSConverter> converter(new XLSConverter("", 6));
    for (const Case& c : cases) {
        std::string patched = book;
        const std::size_t at = patched.find(c.record);
        ASSERT_NE(at, std::string::npos) << c.what;
        patched.replace(at + c.offset, c.patch.size(), c.patch);
        EXPECT_FALSE(XLSConverter::DeclaredSizesFit(patched, "")) << c.what;
        Vrel::SmartPtr<EventDevice> device(new EventDevice());
        const bool stop = false;
        EXPECT_THROW(Convert(*converter, patched, *device, stop), CorruptedDocumentException)
            << c.what;
        EXPECT_EQ(device->Log(), "") << c.what;
    }
}

TEST(WPConverterTest, ParagraphsAttributesAndPages) {
    Vrel::SmartPtr<WPConverter> converter(new WPConverter(""));
    const std::string text = PlainText(*converter, Fixture("report.wpd"));
    ExpectInOrder(text, {"Perfectly written heading\r\n",
                         "The first paragraph names the lighthouse keeper.\r\n",
                         "quokka sightings.\r\n", "Page two holds the closing words.\r\n"});
    Vrel::SmartPtr<EventDevice> device(new EventDevice());
    const bool stop = false;
    Convert(*converter, Fixture("report.wpd"), *device, stop);
    EXPECT_EQ(device->Started().classes.at(0), "wordPerfectDocument");
    EXPECT_NE(device->Log().find("{1:lighthouse}"), std::string::npos) << device->Log();
    EXPECT_EQ(device->GetDocumentInfo()->FileType(), u"wp");
    const std::string html = Xhtml(*converter, Fixture("report.wpd"));
    EXPECT_NE(html.find("wordPerfectDocument"), std::string::npos);
    EXPECT_NE(html.find("lighthouse"), std::string::npos);
}

TEST(WPConverterTest, NotWordPerfectEncryptedAndStopped) {
    Vrel::SmartPtr<WPConverter> converter(new WPConverter(""));
    const bool stop = false;
    Vrel::SmartPtr<EventDevice> device(new EventDevice());
    EXPECT_THROW(Convert(*converter, "plain words, no header", *device, stop),
                 UnsupportedVersionException);
    std::string encrypted = Fixture("report.wpd");
    encrypted[12] = 0x34;  // an encryption key in the header
    encrypted[13] = 0x12;
    Vrel::SmartPtr<EventDevice> other(new EventDevice());
    EXPECT_THROW(Convert(*converter, encrypted, *other, stop), EncryptedDocumentException);
    const bool stopped = true;
    Vrel::SmartPtr<EventDevice> third(new EventDevice());
    EXPECT_THROW(Convert(*converter, Fixture("report.wpd"), *third, stopped), StopException);
    EXPECT_EQ(third->Log().find("lighthouse"), std::string::npos);
}

TEST(RTFConverterTest, ParagraphsAndInformationOfALibreOfficeDocument) {
    Vrel::SmartPtr<RTFConverter> converter(new RTFConverter(""));
    const std::string text = PlainText(*converter, Fixture("report.rtf"));
    ExpectInOrder(text, {"Orchard report heading\r\n", "the harvest was larger than planned.",
                         "καλημέρα κόσμε", "здравствуй мир", "Braeburn", "Leftcolumnend",
                         "Rightcolumnend", "Third page words: the closing summary."});
    EXPECT_EQ(Words(text), Words(Fixture("report.rtf.lo.txt")));
    Vrel::SmartPtr<EventDevice> device(new EventDevice());
    const bool stop = false;
    Convert(*converter, Fixture("report.rtf"), *device, stop);
    // The heading is bold in 18 points; "harvest" alone is bold in its sentence.
    EXPECT_NE(device->Log().find("[doc][p][f18]{1:Orchard report heading}[/f][/p]{0:\r}[p]"),
              std::string::npos)
        << device->Log();
    EXPECT_NE(device->Log().find("{0:First page words: the }[/f][f12]{1:harvest}[/f][f12]{0: was"),
              std::string::npos)
        << device->Log();
    const DocumentInfo& info = *device->GetDocumentInfo();
    EXPECT_EQ(info.FileType(), u"rtf");
    EXPECT_EQ(info.Title(), u"Quarterly orchard report");
    EXPECT_EQ(info.Author(), u"Ada Tester");
    EXPECT_EQ(info.Field(DocumentInfo::SUBJECT).AsWString(), u"Converter fixtures");
    EXPECT_EQ(info.Field(DocumentInfo::KEYWORDS).AsWString(), u"apples pears");
}

// A picture's data (PNG and JPEG, each with its metafile copy) is no text: the words are those
// LibreOffice reads from the same file, and the text stays as small as they are.
TEST(RTFConverterTest, PicturesAreNotText) {
    Vrel::SmartPtr<RTFConverter> converter(new RTFConverter(""));
    const std::string text = PlainText(*converter, Fixture("pictures.rtf"));
    EXPECT_EQ(Words(text), Words(Fixture("pictures.rtf.lo.txt"))) << text;
    EXPECT_LT(text.size(), 400u) << text;
    ExpectInOrder(
        text, {"Before the picture: the orchard in spring.\r\n",
               "Between the pictures stands this sentence.\r\n", " After the second picture.\r\n",
               "The last words of the picture document.\r\n"});
    Vrel::SmartPtr<EventDevice> device(new EventDevice());
    const bool stop = false;
    Convert(*converter, Fixture("pictures.rtf"), *device, stop);
    const DocumentInfo& info = *device->GetDocumentInfo();
    EXPECT_EQ(info.Title(), u"Orchard pictures");
    EXPECT_EQ(info.Author(), u"Ada Tester");
    // The creation and revision times, local times of the document.
    EXPECT_EQ(info.Field(DocumentInfo::CREATION_DATE).AsDateTime().UTCTime(),
              Vrel::DateTime(2024, 2, 15, 10, 30, 0, false).UTCTime());
    EXPECT_EQ(info.Field(DocumentInfo::MODIFICATION_DATE).AsDateTime().UTCTime(),
              Vrel::DateTime(2024, 3, 2, 8, 15, 0, false).UTCTime());
}

// Each cell's words stay whole and apart, each row on its own line; the table, its rows and
// cells, the fonts and the bold and italic words reach the device as events.
TEST(RTFConverterTest, TablesAndCharacterFormatting) {
    Vrel::SmartPtr<RTFConverter> converter(new RTFConverter(""));
    const std::string text = PlainText(*converter, Fixture("tables.rtf"));
    EXPECT_EQ(Words(text), Words(Fixture("tables.rtf.lo.txt"))) << text;
    ExpectInOrder(text,
                  {"Words before the table: boldword and italicword and monoword.\r\n",
                   "left\tcenter\tright\t\r\n", "llll\tcccc\trrrr\t\r\n", "apple\tpear\tplum\t\r\n",
                   "text after the table.\r\n", "Second page words.\r\n"});
    Vrel::SmartPtr<EventDevice> device(new EventDevice());
    const bool stop = false;
    Convert(*converter, Fixture("tables.rtf"), *device, stop);
    const std::string log = device->Log();
    EXPECT_NE(log.find("[f12]{1:boldword}[/f]"), std::string::npos) << log;
    EXPECT_NE(log.find("[f12]{2:italicword}[/f]"), std::string::npos) << log;
    EXPECT_NE(log.find("[f14]{0:monoword}[/f]"), std::string::npos) << log;
    const std::vector<std::string>& fonts = device->Fonts();
    EXPECT_NE(std::find(fonts.begin(), fonts.end(), "Liberation Mono"), fonts.end());
    EXPECT_NE(log.find("[table][tr][td][p][f12]{0:left}[/f][/p][/td][td][p][f12]{0:center}"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("{0:plum}[/f][/p][/td][/tr][/table][p]"), std::string::npos) << log;
    const std::string html = Xhtml(*converter, Fixture("tables.rtf"));
    EXPECT_NE(html.find("wordDocument"), std::string::npos);
    EXPECT_NE(html.find(">center</"), std::string::npos) << html;
    EXPECT_NE(html.find("<td"), std::string::npos);
    EXPECT_NE(html.find("<b>boldword</b>"), std::string::npos) << html;
    EXPECT_NE(html.find("<title>Orchard tables</title>"), std::string::npos);
}

// Hand-made edge cases of the format: escapes, Unicode with its replacement characters,
// ignorable and binary destinations, and groups nested past the reader's bound.
TEST(RTFConverterTest, EscapesDestinationsAndBounds) {
    struct Case {
        std::string rtf;
        const char* text;
    };
    const Case cases[] = {
        {R"({\rtf1\ansi\ansicpg1252 caf\'e9 \u8364?uro{\*\unknown hidden} end\par})",
         "café €uro end\r\n"},
        {R"({\rtf1\uc2 a\u20320\'c4\'e3b\par})", "a你b\r\n"},
        {R"({\rtf1 x{\pict\bin4 }}}}}y\par})", "xy\r\n"},
        {R"({\rtf1 {\field{\*\fldinst HYPERLINK "http://x"}{\fldrslt shown}} words\par})",
         "shown words\r\n"},
        {R"({\rtf1 \b bold\b0  plain {\i it} \{brace\}\par})", "bold plain it {brace}\r\n"},
        // Headers and notes follow the body (the conversions here ask for them).
        {R"({\rtf1 {\header top}{\footnote note}body\par})", "body\r\ntop\r\nnote\r\n"},
        {R"({\rtf1\ansicpg1251 \'cf\'f0\'e8\'e2\'e5\'f2\par})", "Привет\r\n"},
        {R"({\rtf1{\fonttbl{\f0\fcharset161 Greek;}}\f0 \'e1\'e2\par})", "αβ\r\n"},
    };
    Vrel::SmartPtr<RTFConverter> converter(new RTFConverter(""));
    for (const Case& c : cases) {
        EXPECT_EQ(PlainText(*converter, c.rtf), c.text) << c.rtf;
    }
    // A font named in another script keeps its plain letters alone (the name goes into the
    // style sheet).
    Vrel::SmartPtr<EventDevice> device(new EventDevice());
    const bool stop = false;
    Convert(*converter,
            R"({\rtf1{\fonttbl{\f0\fcharset128 \'82\'6c\'82\'72 Mincho <x>;}}\f0 text\par})",
            *device, stop);
    EXPECT_EQ(device->Fonts(), std::vector<std::string>{"Mincho x"});
    // Groups nested far deeper than the bound: passed over, the text around them kept.
    const std::string deep =
        "{\\rtf1 before " + std::string(100000, '{') + "x" + std::string(100000, '}') + " after}";
    EXPECT_EQ(Words(PlainText(*converter, deep)), Words("before after"));
}

// As the Word converter sends a story: the body is one section of the first section's page
// width, page and section breaks end their paragraphs; headers and notes stand in a section of
// their own after the body's.
TEST(RTFConverterTest, SectionAndPageBreaks) {
    struct Case {
        std::string rtf;
        const char* log;
    };
    const Case cases[] = {
        {R"({\rtf1 one\par})", "[doc][sect612][p]{0:one}[/p]{0:\r}[/sect][/doc]"},
        {R"({\rtf1\paperw11906 one\page two\par})",
         "[doc][sect595][p]{0:one}[/p]{0:\r}[p]{0:two}[/p]{0:\r}[/sect][/doc]"},
        {R"({\rtf1\paperw11906 one\sect\sectd\pgwsxn16838 two\sect})",
         "[doc][sect595][p]{0:one}[/p]{0:\r}[p]{0:two}[/p]{0:\r}[/sect][/doc]"},
        {R"({\rtf1\paperw11906\sectd\pgwsxn16838 one\par})",
         "[doc][sect841][p]{0:one}[/p]{0:\r}[/sect][/doc]"},
        {R"({\rtf1 {\header top}body\par})",
         "[doc][sect612][p]{0:body}[/p]{0:\r}[/sect][sect612][p]{30:top}[/p]{0:\r}[/sect][/doc]"},
        {R"({\rtf1 })", "[doc][sect612][/sect][/doc]"},
    };
    Vrel::SmartPtr<RTFConverter> converter(new RTFConverter(""));
    const bool stop = false;
    for (const Case& c : cases) {
        Vrel::SmartPtr<EventDevice> device(new EventDevice());
        device->LogSections();
        Convert(*converter, c.rtf, *device, stop);
        std::string log = device->Log();
        // Fonts are not what this looks at.
        for (std::size_t at = log.find("[f"); at != std::string::npos; at = log.find("[f", at)) {
            log.erase(at, log.find(']', at) - at + 1);
        }
        for (std::size_t at = log.find("[/f]"); at != std::string::npos; at = log.find("[/f]")) {
            log.erase(at, 4);
        }
        EXPECT_EQ(log, c.log) << c.rtf;
    }
    // A document of LibreOffice's with two section breaks: one section of A4 width around all
    // of its text.
    Vrel::SmartPtr<EventDevice> device(new EventDevice());
    device->LogSections();
    Convert(*converter, Fixture("report.rtf"), *device, stop);
    const std::string log = device->Log();
    EXPECT_EQ(log.find("[doc][sect595]"), 0u) << log;
    EXPECT_EQ(log.find("[sect", 6), std::string::npos) << log;
    EXPECT_LT(log.find("Third page words"), log.find("[/sect]")) << log;
}

TEST(RTFConverterTest, NotRtfAndStopped) {
    Vrel::SmartPtr<RTFConverter> converter(new RTFConverter(""));
    const bool stop = false;
    Vrel::SmartPtr<EventDevice> device(new EventDevice());
    EXPECT_THROW(Convert(*converter, "plain words", *device, stop), CorruptedDocumentException);
    // Cut short: what was read stays.
    const std::string cut = Fixture("report.rtf").substr(0, 5000);
    Vrel::SmartPtr<EventDevice> partial(new EventDevice());
    Convert(*converter, cut, *partial, stop);
    EXPECT_NE(partial->Log().find("Orchard report heading"), std::string::npos);
    const bool stopped = true;
    Vrel::SmartPtr<EventDevice> third(new EventDevice());
    EXPECT_THROW(Convert(*converter, Fixture("long.rtf"), *third, stopped), StopException);
    EXPECT_EQ(third->Log().find("Paragraph"), std::string::npos);
}

// The text of every converter ends its lines with CR LF: no CR stands alone, and an LF alone
// is only the layout's mark of a change of font size within placed text (PowerPoint here).
TEST(FormatConvertersTest, EveryLineEndsWithCrLf) {
    struct Case {
        Vrel::SmartPtr<BaseConverter> converter;
        std::string bytes;
    };
    const Case cases[] = {
        {Vrel::SmartPtr<BaseConverter>(new PDFConverter("")), Fixture("report.pdf")},
        {Vrel::SmartPtr<BaseConverter>(new XLSConverter("", 6)), Fixture("sheets.xls")},
        {Vrel::SmartPtr<BaseConverter>(new RTFConverter("")), Fixture("tables.rtf")},
        {Vrel::SmartPtr<BaseConverter>(new WPConverter("")), Fixture("report.wpd")},
        {Vrel::SmartPtr<BaseConverter>(new DOCConverter("")),
         ReadFile(DOCFILTERS_TESTDATA "/docfilters/features.doc")},
        {Vrel::SmartPtr<BaseConverter>(new PPTConverter("")),
         ReadFile(DOCFILTERS_TESTDATA "/powerpoint/slides.ppt")},
    };
    for (const Case& c : cases) {
        const std::string text = PlainText(*c.converter, c.bytes);
        std::size_t lines = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r') {
                ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n')
                    << Utf8(c.converter->FileType()) << " at " << i << " in\n"
                    << text;
                ++lines;
            } else if (text[i] == '\n' && Utf8(c.converter->FileType()) != "ppt") {
                ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << " at " << i << " in\n" << text;
            }
        }
        EXPECT_GT(lines, 2u);
    }
}

// A CR at the end of one run and the LF at the start of the next stay one line end.
TEST(FormatConvertersTest, TextDeviceJoinsALineEndSplitAcrossRuns) {
    VrelFile::MemoryBuffer out(4096);
    Vrel::SmartPtr<TextOutputDevice> device(new TextOutputDevice(&out, "", 1, 0));
    device->StartDocument(OutputDevice::StartDocumentParams());
    for (const char16_t* text : {u"one\r", u"\ntwo\r", u"three\r\rfour\r", u"five\r"}) {
        ConverterString run{Vrel::WString(text)};
        device->WriteString(run, Vrel::WString(), Vrel::WString());
    }
    device->EndDocument();
    EXPECT_EQ(Utf8(Utf16Le(Contents(out))), "one\r\ntwo\r\nthree\r\n\r\nfour\r\nfive\r\n");
}

// A text output that reaches its maximum size ends the document there, for every converter.
TEST(FormatConvertersTest, FullOutputEndsTheDocument) {
    struct Case {
        Vrel::SmartPtr<BaseConverter> converter;
        const char* file;
    };
    const Case cases[] = {
        {Vrel::SmartPtr<BaseConverter>(new PDFConverter("")), "long.pdf"},
        {Vrel::SmartPtr<BaseConverter>(new XLSConverter("", 6)), "long.xls"},
        {Vrel::SmartPtr<BaseConverter>(new RTFConverter("")), "long.rtf"},
        {Vrel::SmartPtr<BaseConverter>(new WPConverter("")), "report.wpd"},
    };
    for (const Case& c : cases) {
        VrelFile::MemoryBuffer out(4096);
        Vrel::SmartPtr<TextOutputDevice> device(new TextOutputDevice(&out, "", 1, 64));
        const bool stop = false;
        EXPECT_NO_THROW(Convert(*c.converter, Fixture(c.file), *device, stop)) << c.file;
        EXPECT_TRUE(device->IsFull()) << c.file;
        EXPECT_TRUE(device->IsDocumentEnded()) << c.file;
        EXPECT_GE(out.Size(), 64u) << c.file;
        EXPECT_LT(out.Size(), 65536u) << c.file;
    }
}

}  // namespace
}  // namespace DudovOduvuzaruvNS
