// The Word converter on documents written by LibreOffice (tools/testdata/docfilters), through a
// device that records the events it receives.
#include "word/DOCConverter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "ConverterExceptions.h"
#include "TestStreams.h"
#include "VrelFile/MemoryBuffer.h"
#include "vrelfiletest/CompoundFileBuilder.h"

namespace DudovOduvuzaruvNS {
namespace {

class RecordingDevice : public OutputDevice {
public:
    RecordingDevice() : OutputDevice(nullptr, "", 1, 0) {}
    VrelDetection::DocumentTypes GetOutputFileFormat() const override {
        return VrelDetection::DOCTYPE_UNKNOWN;
    }
    unsigned GetOutputTypes() const override { return 0; }

    void StartSection(const StartSectionParams&) override { m_log << "[section]"; }
    void EndSection() override { m_log << "[/section]"; }
    void StartParagraph(const StartParagraphParams&) override { m_log << "[p]"; }
    void EndParagraph() override { m_log << "[/p]"; }
    void StartBullet() override { m_log << "[ul]"; }
    void EndBullet() override { m_log << "[/ul]"; }
    void StartTable(const StartTableParams&) override { m_log << "[table]"; }
    void EndTable() override { m_log << "[/table]"; }
    void StartRow(const StartRowParams&) override { m_log << "[tr]"; }
    void EndRow() override { m_log << "[/tr]"; }
    void StartCell(const StartCellParams& params) override {
        m_log << "[td";
        if (params.columnSpan != kNotSet && params.columnSpan != 1) {
            m_log << " span=" << params.columnSpan;
        }
        if (params.rowSpan != kNotSet && params.rowSpan != 1) {
            m_log << " rows=" << params.rowSpan;
        }
        m_log << "]";
    }
    void EndCell() override { m_log << "[/td]"; }
    unsigned DefineFontName(const DefineFontNameParams& params) override {
        m_fonts.push_back(params.name);
        return static_cast<unsigned>(m_fonts.size() - 1);
    }
    const std::string Log() const { return m_log.str(); }
    const std::vector<std::string>& Fonts() const { return m_fonts; }
    bool StartedBeforeFonts() const { return m_startedBeforeFonts; }

protected:
    void vStartDocument(const StartDocumentParams& params) override {
        m_startedBeforeFonts = m_fonts.empty();
        m_log << "[doc " << (params.classes.empty() ? "" : params.classes[0]) << "]";
    }
    void vEndDocument() override { m_log << "[/doc]"; }
    void vWriteString(ConverterString& run, const Vrel::WString& link,
                      const Vrel::WString&) override {
        std::string text = testing::Ascii(run.String());
        for (char& c : text) {
            if (c == '\r') {
                c = '|';
            }
        }
        m_log << "{";
        if ((run.StringAttributes() & ConverterString::kBold) != 0) {
            m_log << "b:";
        }
        if ((run.StringAttributes() & 0x130) != 0) {
            m_log << std::hex << (run.StringAttributes() & 0x130) << std::dec << ":";
        }
        if (!link.empty()) {
            m_log << "<" << testing::Ascii(link) << ">";
        }
        m_log << text << "}";
    }

private:
    std::ostringstream m_log;
    std::vector<std::string> m_fonts;
    bool m_startedBeforeFonts = false;
};

std::string Convert(const std::string& bytes, unsigned option = 3,
                    Vrel::SmartPtr<RecordingDevice>* keep = nullptr) {
    VrelFile::StaticMemoryBuffer input(bytes.data(), static_cast<unsigned>(bytes.size()));
    Vrel::SmartPtr<RecordingDevice> device(new RecordingDevice());
    Vrel::SmartPtr<DOCConverter> converter(new DOCConverter(""));
    const Vrel::WString uri = u"about:blank";
    bool stop = false;
    Vrel::SmartPtr<Vrel::LogEntryCallInterface> log;
    converter->Convert(BaseConverter::ConvertParams(uri, input, false, option, stop, *device, log));
    if (keep != nullptr) {
        *keep = device;
    }
    return device->Log();
}

std::string Fixture(const char* name) {
    return testing::ReadFile(std::string(DOCFILTERS_TESTDATA "/docfilters/") + name);
}

TEST(DOCConverterTest, MainStoryEvents) {
    Vrel::SmartPtr<RecordingDevice> device;
    const std::string log = Convert(Fixture("features.doc"), 0, &device);
    EXPECT_FALSE(device->StartedBeforeFonts());  // the fonts are defined first
    EXPECT_FALSE(device->Fonts().empty());
    EXPECT_EQ(log.substr(0, 17), "[doc wordDocument");
    EXPECT_NE(log.find("{b:bold words}"), std::string::npos) << log;
    // LibreOffice files its headings as outline-list paragraphs: a level-2 heading comes with
    // two bullet starts. The nested list item opens one more level and closes it again.
    EXPECT_NE(log.find("[ul][ul][p]{b:Lists and links|}[/p][/ul][p]{First bullet item|}[/p][ul][p]"
                       "{Nested bullet item|}[/p][/ul][p]{Second bullet item|}[/p][/ul]"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("{<https://example.org/page?a=1&b=2>the example site}"), std::string::npos)
        << log;
    EXPECT_NE(log.find("[table][tr][td]"), std::string::npos);
    EXPECT_NE(log.find("[td span=2][p]{Merged wide cell}"), std::string::npos) << log;
    // Option bit 0 clear: the main story alone.
    EXPECT_EQ(log.find("Running header text"), std::string::npos);
    EXPECT_EQ(log.find("footnote body"), std::string::npos);
    EXPECT_EQ(log.substr(log.size() - 16), "[/section][/doc]");
}

TEST(DOCConverterTest, SecondaryStoriesComeInTheirOrderWithTheirFlags) {
    const std::string log = Convert(Fixture("features.doc"), 1);
    const std::size_t header = log.find("{30:Running header text");
    const std::size_t footnote = log.find("footnote body text");
    const std::size_t endnote = log.find("endnote body text");
    const std::size_t comment = log.find("{100:The comment body text");
    const std::size_t box = log.find("{100:Words inside a text box");
    ASSERT_NE(header, std::string::npos) << log;
    ASSERT_NE(footnote, std::string::npos);
    ASSERT_NE(endnote, std::string::npos);
    ASSERT_NE(comment, std::string::npos);
    ASSERT_NE(box, std::string::npos);
    EXPECT_LT(header, footnote);
    EXPECT_LT(footnote, endnote);
    EXPECT_LT(endnote, comment);
    EXPECT_LT(comment, box);
    EXPECT_NE(log.find("{20:\tThe footnote body text."), std::string::npos) << log;
}

TEST(DOCConverterTest, AVerticallyMergedCellSpansItsRowsAndTakesTheirText) {
    const std::string log = Convert(Fixture("endsintable.doc"), 0);
    // The merged cell below leaves its own (empty) paragraph in the tall cell.
    EXPECT_NE(log.find("[table][tr][td rows=2][p]{Tall cell}[/p][p][/p][/td][td][p]{Upper right}"
                       "[/p][/td][/tr][tr][td][p]{Lower right}[/p][/td][/tr][/table]"),
              std::string::npos)
        << log;
}

// The file information block of a LibreOffice file: the WordDocument stream starts with the
// identifier A5EC at its first data sector.
std::size_t FibOffset(const std::string& bytes) {
    return bytes.find(std::string("\xEC\xA5", 2));
}

// Regression: a table still being gathered when a story ended was dropped with its text.
// Word files always close a table with a paragraph after it, so the main story is cut before
// that last paragraph mark (ccpText less one).
TEST(DOCConverterTest, ATableAtTheEndOfTheStoryIsWritten) {
    std::string bytes = Fixture("endsintable.doc");
    const std::size_t fib = FibOffset(bytes);
    ASSERT_NE(fib, std::string::npos);
    std::uint32_t ccpText = 0;
    std::memcpy(&ccpText, bytes.data() + fib + 0x4C, 4);
    --ccpText;
    std::memcpy(bytes.data() + fib + 0x4C, &ccpText, 4);
    const std::string log = Convert(bytes, 0);
    EXPECT_NE(log.find("[table][tr][td][p]{Last left}[/p][/td][td][p]{Last right}[/p][/td][/tr]"
                       "[/table][/section][/doc]"),
              std::string::npos)
        << log;
}

TEST(DOCConverterTest, EncryptedDocumentsAreRefusedAsEncrypted) {
    EXPECT_THROW(Convert(Fixture("encrypted.doc")), EncryptedDocumentException);
}

// A Word 6 document made by hand (LibreOffice writes none): the Word 6 file information block,
// no piece table (one 8-bit piece from fcMin to fcMac), and one character-property page that
// makes the second run bold through the Word 6 opcode 85.
std::string Word6Document(std::uint16_t flags) {
    const std::string text = "Hello Word six\r";
    std::string document(0xA00, '\0');
    oletest::PutU16(document, 0x00, 0xA5DC);
    oletest::PutU16(document, 0x02, 101);  // nFib
    oletest::PutU16(document, 0x0A, flags);
    oletest::PutU32(document, 0x18, 0x300);  // fcMin
    oletest::PutU32(document, 0x1C, 0x300 + static_cast<std::uint32_t>(text.size()));
    oletest::PutU32(document, 0x34, static_cast<std::uint32_t>(text.size()));  // ccpText
    document.replace(0x300, text.size(), text);
    // The character bin table (Word 6: fcPlcfbteChpx at 0xB8): one page, number 4.
    oletest::PutU32(document, 0xB8, 0x600);
    oletest::PutU32(document, 0xBC, 10);
    oletest::PutU32(document, 0x600, 0x300);
    oletest::PutU32(document, 0x604, 0x300 + static_cast<std::uint32_t>(text.size()));
    oletest::PutU16(document, 0x608, 4);
    // The page at 4 x 512: two runs, the second with the list {85, 1} at byte 0x1F0.
    const std::size_t page = 0x800;
    oletest::PutU32(document, page + 0, 0x300);
    oletest::PutU32(document, page + 4, 0x306);
    oletest::PutU32(document, page + 8, 0x300 + static_cast<std::uint32_t>(text.size()));
    document[page + 12] = 0;
    document[page + 13] = static_cast<char>(0xF8);
    document[page + 0x1F0] = 2;
    document[page + 0x1F1] = 85;
    document[page + 0x1F2] = 1;
    document[page + 511] = 2;  // crun
    return oletest::Build(
        {{u"Root Entry", 5, oletest::kNone, oletest::kNone, 1},
         {u"WordDocument", 2, oletest::kNone, oletest::kNone, oletest::kNone, document}});
}

TEST(DOCConverterTest, AWord6DocumentWithItsCharacterProperties) {
    const std::string log = Convert(Word6Document(0));
    EXPECT_NE(log.find("[p]{Hello }{b:Word six|}[/p]"), std::string::npos) << log;
}

TEST(DOCConverterTest, AnEncryptedWord6DocumentIsRefusedAsEncrypted) {
    EXPECT_THROW(Convert(Word6Document(0x0100)), EncryptedDocumentException);
}

TEST(DOCConverterTest, InputsThatAreNoWordDocument) {
    EXPECT_EQ(Convert(std::string()), "");
    EXPECT_THROW(Convert("plain text, no compound file"), UnsupportedVersionException);
    // A compound file without a "WordDocument" stream.
    EXPECT_THROW(Convert(testing::ReadFile(DOCFILTERS_TESTDATA "/office/properties.xls")),
                 CorruptedDocumentException);
}

// Every cut of a real document and every damaged byte of its FIB gives one of the converter's
// own errors or a conversion, never a crash (checked under the sanitizers).
TEST(DOCConverterTest, DamagedDocumentsFailCleanly) {
    const std::string original = Fixture("features.doc");
    auto tryConvert = [](const std::string& bytes) {
        try {
            Convert(bytes);
        } catch (const Exception&) {
        } catch (const Vrel::BaseException&) {
        }
    };
    for (std::size_t size = 0; size < original.size(); size += 509) {
        tryConvert(original.substr(0, size));
    }
    // Damage the FIB fields one after the other.
    const std::size_t fib = FibOffset(original);
    ASSERT_NE(fib, std::string::npos);
    for (std::size_t offset = 0; offset < 0x1AA; offset += 2) {
        for (const char* value : {"\xFF\xFF", "\x00\x00", "\x00\x80"}) {
            std::string damaged = original;
            damaged.replace(fib + offset, 2, value, 2);
            tryConvert(damaged);
        }
    }
}

}  // namespace
}  // namespace DudovOduvuzaruvNS
