// The PDF, WordPerfect and Excel converters on documents written by LibreOffice, qpdf and the
// fixture script (tools/testdata/formats), through the plain-text device, the XHTML device and
// a device that records the events it receives.
#include <gtest/gtest.h>

#include <sstream>

#include "ConverterExceptions.h"
#include "HTMLOutputDevice.h"
#include "MultipleOutputDevice.h"
#include "TestStreams.h"
#include "TextOutputDevice.h"
#include "VrelFile/MemoryBuffer.h"
#include "excel/XLSConverter.h"
#include "pdf/PDFConverter.h"
#include "rtf/RTFConverter.h"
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
              "Harvest\r"
              "Variety\tTrees\tWeight\t\r"
              "Braeburn\t120\t3.14159\t\r"
              "Γάλα\t7\t0.5\t2024-03-15\t\r"
              "Gala\t\t2.25e-07\t\r"
              "Costs\r"
              "Ladders\t1999\t\r"
              "Seedlings\t42.75\t\r");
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

// A sheet that declares all 65,536 rows and 256 columns in a workbook of a few kilobytes
// would make FreeXL hold millions of cells: it is refused before it is loaded.
TEST(XLSConverterTest, WorkbookDeclaringFarMoreCellsThanItsSizeIsRefused) {
    Vrel::SmartPtr<XLSConverter> converter(new XLSConverter("", 6));
    std::string book = Fixture("sheets.xls");
    const std::string dimensions("\x00\x02\x0e\x00", 4);
    const std::size_t at = book.find(dimensions);
    ASSERT_NE(at, std::string::npos);
    // Rows 0 to 65536 (last + 1) and columns 0 to 256.
    book.replace(at + 4, 12, std::string("\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x01", 12));
    Vrel::SmartPtr<EventDevice> device(new EventDevice());
    const bool stop = false;
    EXPECT_THROW(Convert(*converter, book, *device, stop), CorruptedDocumentException);
    EXPECT_EQ(device->Log(), "");
}

TEST(WPConverterTest, ParagraphsAttributesAndPages) {
    Vrel::SmartPtr<WPConverter> converter(new WPConverter(""));
    const std::string text = PlainText(*converter, Fixture("report.wpd"));
    ExpectInOrder(
        text, {"Perfectly written heading\r", "The first paragraph names the lighthouse keeper.\r",
               "quokka sightings.\r", "Page two holds the closing words.\r"});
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
    Vrel::SmartPtr<EventDevice> device(new EventDevice());
    const bool stop = false;
    Convert(*converter, Fixture("report.rtf"), *device, stop);
    EXPECT_NE(device->Log().find("[doc][p]{0:Orchard report heading\r\n}[/p][p]"),
              std::string::npos)
        << device->Log();
    const DocumentInfo& info = *device->GetDocumentInfo();
    EXPECT_EQ(info.FileType(), u"rtf");
    EXPECT_EQ(info.Title(), u"Quarterly orchard report");
    EXPECT_EQ(info.Author(), u"Ada Tester");
    EXPECT_EQ(info.Field(DocumentInfo::SUBJECT).AsWString(), u"Converter fixtures");
    EXPECT_EQ(info.Field(DocumentInfo::KEYWORDS).AsWString(), u"apples pears");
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
