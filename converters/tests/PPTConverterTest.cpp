// The PowerPoint converter on presentations written by LibreOffice (tools/testdata/powerpoint)
// and on small ones built record by record (PPTTestFiles.h), through a device that records the
// events it receives and through the plain-text device.
#include "powerpoint/PPTConverter.h"

#include <gtest/gtest.h>

#include <sstream>

#include "ConverterExceptions.h"
#include "PPTTestFiles.h"
#include "TestStreams.h"
#include "TextOutputDevice.h"
#include "VrelFile/MemoryBuffer.h"
#include "powerpoint/PPTDocument.h"

namespace DudovOduvuzaruvNS {
namespace {

using namespace ppttest;

class RecordingDevice : public OutputDevice {
public:
    RecordingDevice() : OutputDevice(nullptr, "", 1, 0) {}
    VrelDetection::DocumentTypes GetOutputFileFormat() const override {
        return VrelDetection::DOCTYPE_UNKNOWN;
    }
    unsigned GetOutputTypes() const override { return 0; }

    void StartPage(const StartPageParams& params) override {
        m_log << "[page";
        if (params.width != kNotSet) {
            m_log << " w=" << params.width;
        }
        m_log << "]";
    }
    void EndPage() override { m_log << "[/page]"; }
    void StartAlignment(unsigned alignment) override { m_log << "[a" << alignment << "]"; }
    void EndAlignment() override { m_log << "[/a]"; }
    void StartTable(const StartTableParams& params) override {
        m_log << "[table";
        if (params.left != kNotSet) {
            m_log << " at=" << params.left << "," << params.top;
        }
        if (params.width != kNotSet) {
            m_log << " w=" << params.width;
        }
        m_log << "]";
    }
    void EndTable() override { m_log << "[/table]"; }
    void StartRow(const StartRowParams&) override { m_log << "[tr]"; }
    void EndRow() override { m_log << "[/tr]"; }
    void StartCell(const StartCellParams& params) override {
        m_log << "[td";
        if (params.width != kNotSet) {
            m_log << " w=" << params.width;
        }
        m_log << "]";
    }
    void EndCell() override { m_log << "[/td]"; }
    unsigned DefineFontName(const DefineFontNameParams& params) override {
        m_fonts.push_back(params.name);
        return static_cast<unsigned>(m_fonts.size() - 1);
    }
    unsigned DefineFont(const DefineFontParams& params) override {
        m_sizes.push_back(params.size);
        return static_cast<unsigned>(m_sizes.size() - 1);
    }
    void StartFont(unsigned id) override { m_log << "[f" << m_sizes.at(id) << "]"; }
    void EndFont() override { m_log << "[/f]"; }

    std::string Log() const { return m_log.str(); }
    const std::string& Text() const { return m_text; }
    const std::vector<std::string>& Fonts() const { return m_fonts; }
    const StartDocumentParams& Started() const { return m_started; }

protected:
    void vStartDocument(const StartDocumentParams& params) override {
        m_started = params;
        m_log << "[doc]";
    }
    void vEndDocument() override { m_log << "[/doc]"; }
    void vWriteString(ConverterString& run, const Vrel::WString&, const Vrel::WString&) override {
        std::string text = testing::Ascii(run.String());
        m_text += text;
        for (char& c : text) {
            c = c == '\r' ? '|' : c == '\n' ? '~' : c;
        }
        m_log << "{";
        const unsigned bits = run.StringAttributes();
        if (bits != 0) {
            m_log << std::hex << bits << std::dec << ":";
        }
        m_log << text << "}";
    }

private:
    std::ostringstream m_log;
    std::string m_text;
    std::vector<std::string> m_fonts;
    std::vector<unsigned> m_sizes;
    StartDocumentParams m_started;
};

std::string Convert(const std::string& bytes, unsigned option = 3,
                    Vrel::SmartPtr<RecordingDevice>* keep = nullptr,
                    const bool* stopFlag = nullptr) {
    VrelFile::StaticMemoryBuffer input(bytes.data(), static_cast<unsigned>(bytes.size()));
    Vrel::SmartPtr<RecordingDevice> device(new RecordingDevice());
    Vrel::SmartPtr<PPTConverter> converter(new PPTConverter(""));
    const Vrel::WString uri = u"file:///deck.ppt";
    bool stop = false;
    Vrel::SmartPtr<Vrel::LogEntryCallInterface> log;
    if (keep != nullptr) {
        *keep = device;
    }
    converter->Convert(BaseConverter::ConvertParams(
        uri, input, false, option, stopFlag != nullptr ? *stopFlag : stop, *device, log));
    return device->Log();
}

// The plain text the text device makes of a presentation.
std::string PlainText(const std::string& bytes, unsigned option = 3) {
    VrelFile::StaticMemoryBuffer input(bytes.data(), static_cast<unsigned>(bytes.size()));
    VrelFile::MemoryBuffer out(4096);
    Vrel::SmartPtr<TextOutputDevice> device(new TextOutputDevice(&out, "", 0, 0));
    Vrel::SmartPtr<PPTConverter> converter(new PPTConverter(""));
    const Vrel::WString uri = u"file:///deck.ppt";
    bool stop = false;
    Vrel::SmartPtr<Vrel::LogEntryCallInterface> log;
    converter->Convert(BaseConverter::ConvertParams(uri, input, false, option, stop, *device, log));
    const std::u16string text = testing::Utf16Le(testing::Contents(out));
    return testing::Utf8(text);
}

std::string Fixture(const char* name) {
    return testing::ReadFile(std::string(DOCFILTERS_TESTDATA "/powerpoint/") + name);
}

TEST(PPTConverterTest, LibreOfficePresentationGivesTheTextLibreOfficeReadsBack) {
    // The text device ends each page with CR LF; a slide's notes follow its "Notes:" line.
    const std::string text = PlainText(Fixture("slides.ppt"));
    std::vector<std::string> pages;
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos;
         at = end + 2) {
        pages.push_back(text.substr(at, end - at));
    }
    std::istringstream oracle(Fixture("slides.ppt.lo.txt"));
    std::string line;
    int slide = -1;
    bool inNotes = false;
    while (std::getline(oracle, line)) {
        if (line.rfind("== slide", 0) == 0) {
            ++slide;
            inNotes = false;
            ASSERT_LT(static_cast<std::size_t>(slide), pages.size()) << text;
            continue;
        }
        if (line == "-- notes") {
            inNotes = true;
            continue;
        }
        // Within a slide the shapes come by their place on it, which is not the oracle's order.
        const std::string& page = pages[static_cast<std::size_t>(slide)];
        const std::size_t notes = page.find("Notes:");
        const std::size_t found = page.find(line);
        ASSERT_NE(found, std::string::npos) << line << "\n" << page;
        EXPECT_EQ(inNotes, notes != std::string::npos && found > notes) << line << "\n" << page;
    }
    EXPECT_EQ(static_cast<std::size_t>(slide + 1), pages.size());
}

TEST(PPTConverterTest, LibreOfficePresentationEvents) {
    Vrel::SmartPtr<RecordingDevice> device;
    const std::string log = Convert(Fixture("slides.ppt"), 3, &device);
    EXPECT_TRUE(device->Started().positionedText);
    EXPECT_FLOAT_EQ(device->Started().xFactor, 0.167f);
    ASSERT_EQ(device->Started().classes.size(), 1u);
    EXPECT_EQ(device->Started().classes[0], "powerPointDocument");
    EXPECT_FALSE(device->Fonts().empty());
    std::size_t pages = 0;
    for (std::size_t at = log.find("[page"); at != std::string::npos;
         at = log.find("[page", at + 1)) {
        ++pages;
    }
    EXPECT_EQ(pages, 4u) << log;
    // The bold, italic and underlined words keep their attribute bits.
    EXPECT_NE(log.find("{1:every}"), std::string::npos) << log;
    EXPECT_NE(log.find("{2:steady}"), std::string::npos) << log;
    EXPECT_NE(log.find("{4:fell}"), std::string::npos) << log;
    // Bullets are U+2022 runs in a cell of their own.
    EXPECT_NE(log.find("{?}"), std::string::npos) << log;
    // The footer and the slide numbers of the master come with each slide, marked as such.
    EXPECT_NE(log.find("{20:Talvoren Testing confidential}"), std::string::npos) << log;
    EXPECT_NE(log.find("{20:3}"), std::string::npos) << log;
    EXPECT_NE(log.find("{~Notes:~~}"), std::string::npos) << log;
}

TEST(PPTConverterTest, EncryptedPresentationIsReportedAsEncrypted) {
    EXPECT_THROW(Convert(Fixture("encrypted.ppt")), EncryptedDocumentException);
    // Another token is a damaged Current User record.
    const Stream stream = MakeStream({Container(0x03E8, DocumentAtom(100, 50))}, {{1, 0}});
    EXPECT_THROW(Convert(Presentation(CurrentUser(stream.edit, 0x12345678u), stream.bytes)),
                 CorruptedDocumentException);
    EXPECT_THROW(Convert(Presentation(CurrentUser(stream.edit, 0xE391C05Fu, 0x0FF5), stream.bytes)),
                 CorruptedDocumentException);
    // The token tells an encrypted file even when the record type is damaged too.
    EXPECT_THROW(Convert(Presentation(CurrentUser(stream.edit, 0xF3D1C4DFu, 0x0FF5), stream.bytes)),
                 EncryptedDocumentException);
}

TEST(PPTConverterTest, InputsThatAreNoPresentation) {
    EXPECT_EQ(Convert(std::string()), "");
    EXPECT_THROW(Convert("plain text, no compound file"), UnsupportedVersionException);
    // A compound file without the presentation's streams.
    EXPECT_THROW(Convert(testing::ReadFile(DOCFILTERS_TESTDATA "/docfilters/features.doc")),
                 CorruptedDocumentException);
    const Stream stream = MakeStream({Container(0x03E8, DocumentAtom(100, 50))}, {{1, 0}});
    EXPECT_THROW(Convert(oletest::Build({{u"Root Entry", 5, oletest::kNone, oletest::kNone, 1},
                                         {u"PowerPoint Document", 2, oletest::kNone, oletest::kNone,
                                          oletest::kNone, stream.bytes}})),
                 CorruptedDocumentException);
    // A current edit offset past the stream, and one that is no user edit.
    EXPECT_THROW(Convert(Presentation(CurrentUser(0x7FFFFFF0u), stream.bytes)),
                 CorruptedDocumentException);
    EXPECT_THROW(Convert(Presentation(CurrentUser(0), stream.bytes)), CorruptedDocumentException);
}

// A presentation of two slides listed in the order 2, 1 with a notes page for the first.
std::vector<std::string> TwoSlides() {
    const std::string slideList = Container(0x0FF0, PersistAtom(3, 257) + PersistAtom(2, 256), 0) +
                                  Container(0x0FF0, PersistAtom(4, 300), 2);
    const std::string document = Container(0x03E8, DocumentAtom(5760, 4320) + slideList);
    const std::string first = Container(
        0x03EE, SlideAtom(300) + Drawing(TextShape(900, 100, 5000, 1500, 1, u"Body below") +
                                         TextShape(100, 100, 5000, 500, 0, u"Title on top")));
    const std::string second = Container(
        0x03EE, SlideAtom(0) + Drawing(TextShape(100, 100, 5000, 500, 0, u"Second slide")));
    const std::string notes = Container(
        0x03F0, NotesAtom(256) + Drawing(TextShape(100, 100, 5000, 500, 2, u"Speaker words")));
    return {document, first, second, notes};
}

TEST(PPTConverterTest, SlidesInListOrderShapesByPositionNotesByIds) {
    const Stream stream = MakeStream(TwoSlides(), {{1, 0}, {2, 1}, {3, 2}, {4, 3}});
    const std::string log = Convert(Presentation(stream));
    const std::size_t second = log.find("{Second slide}");
    const std::size_t title = log.find("{Title on top}");
    const std::size_t body = log.find("{Body below}");
    const std::size_t notes = log.find("{~Notes:~~}");
    const std::size_t words = log.find("{Speaker words}");
    ASSERT_NE(second, std::string::npos) << log;
    EXPECT_LT(second, title) << log;
    EXPECT_LT(title, body) << log;
    EXPECT_LT(body, notes) << log;
    EXPECT_LT(notes, words) << log;
    EXPECT_EQ(log.find("Notes:"), notes + 2) << log;  // the second slide has none
    EXPECT_NE(log.find("[page w=5760]"), std::string::npos) << log;
    EXPECT_NE(log.find("[table at=100,100 w=4900]"), std::string::npos) << log;
}

TEST(PPTConverterTest, OutlineTextsOfTheSlideList) {
    // The second text of the group has two text atoms (the last one counts); shapes name the
    // texts by their place in the group; a reference to a missing text is skipped.
    const std::string group = PersistAtom(2, 256) + Atom(0x0F9F, U32(0)) + Chars(u"Heading") +
                              Atom(0x0F9F, U32(1)) + Chars(u"first") + Chars(u"second");
    auto reference = [](std::uint32_t index, std::int16_t top) {
        return Container(0xF004,
                         Atom(0xF010, U16(static_cast<std::uint16_t>(top)) + U16(10) + U16(900) +
                                          U16(static_cast<std::uint16_t>(top + 100))) +
                             Container(0xF00D, Atom(0x0F9E, U32(index))));
    };
    // A document atom longer than its 40 bytes: the rest is read as records of the walk.
    std::string atom = DocumentAtom(5760, 4320);
    oletest::PutU32(atom, 4, 48);
    atom += std::string(8, '\0');
    const Stream stream = MakeStream(
        {Container(0x03E8, atom + Container(0x0FF0, group, 0)),
         Container(0x03EE, SlideAtom(0) +
                               Drawing(reference(1, 500) + reference(0, 100) + reference(7, 900)))},
        {{1, 0}, {2, 1}});
    const std::string log = Convert(Presentation(stream));
    const std::size_t heading = log.find("{Heading}");
    const std::size_t second = log.find("{second}");
    ASSERT_NE(heading, std::string::npos) << log;
    EXPECT_LT(heading, second) << log;
    EXPECT_EQ(log.find("first"), std::string::npos) << log;
    EXPECT_NE(log.find("[page w=5760]"), std::string::npos) << log;
}

TEST(PPTConverterTest, LaterEditsHideEarlierOnesAndChainsThatLoopEnd) {
    // The first edit names slide 2 as the first slide; a second edit replaces persist id 2.
    std::vector<std::string> records = TwoSlides();
    records.push_back(
        Container(0x03EE, SlideAtom(0) + Drawing(TextShape(1, 1, 9, 9, 0, u"Edited"))));
    const Stream older = MakeStream(records, {{1, 0}, {2, 1}, {3, 2}, {4, 3}});
    // The newer edit's directory follows the older edit; its previous edit is the older one.
    std::string bytes = older.bytes;
    const std::uint32_t directory = static_cast<std::uint32_t>(bytes.size());
    bytes += Atom(0x1772, U32((1u << 20) | 2) + U32(older.offsets[4]));
    const std::uint32_t edit = static_cast<std::uint32_t>(bytes.size());
    bytes +=
        Atom(0x0FF5, U32(0) + U32(0) + U32(older.edit) + U32(directory) + U32(0) + U32(0) + U32(0));
    std::string log = Convert(Presentation(CurrentUser(edit), bytes));
    EXPECT_NE(log.find("{Edited}"), std::string::npos) << log;
    EXPECT_EQ(log.find("Title on top"), std::string::npos) << log;
    // The older edit made to point back at the newer one: the chain ends where it loops.
    oletest::PutU32(bytes, older.edit + 8 + 8, edit);
    log = Convert(Presentation(CurrentUser(edit), bytes));
    EXPECT_NE(log.find("{Edited}"), std::string::npos) << log;
    // An edit that names itself as its previous edit: only its own directory is read (which
    // names no document container).
    oletest::PutU32(bytes, edit + 8 + 8, edit);
    EXPECT_EQ(Convert(Presentation(CurrentUser(edit), bytes)), "[doc][/doc]");
}

TEST(PPTConverterTest, WithoutADocumentContainerTheDocumentHasNoPages) {
    const Stream stream =
        MakeStream({Atom(0x0FBA, "ab"), Container(0x03EE, SlideAtom(0))}, {{1, 0}, {2, 1}});
    EXPECT_EQ(Convert(Presentation(stream)), "[doc][/doc]");
}

TEST(PPTConverterTest, PersistOffsetsAndLengthsPastTheStreamAreSkipped) {
    std::vector<std::string> records = TwoSlides();
    Stream stream = MakeStream(records, {{1, 0}, {2, 1}, {3, 2}, {4, 3}});
    // Persist id 3 (the second slide) points past the stream; the document container claims
    // more bytes than the stream has.
    const std::size_t directory = stream.edit - 8 - 4 * 8;
    oletest::PutU32(stream.bytes, directory + 8 + 2 * 8 + 4, 0xFFFFFF00u);
    oletest::PutU32(stream.bytes, 4, 0x7FFFFFFFu);
    const std::string log = Convert(Presentation(stream));
    EXPECT_EQ(log.find("Second slide"), std::string::npos) << log;
}

TEST(PPTConverterTest, StopFlagEndsTheConversion) {
    const Stream stream = MakeStream(TwoSlides(), {{1, 0}, {2, 1}, {3, 2}, {4, 3}});
    const bool stop = true;
    EXPECT_THROW(Convert(Presentation(stream), 3, nullptr, &stop), StopException);
}

TEST(PPTConverterTest, ParagraphsBulletsAndFonts) {
    // A font table with one face; a body shape whose text has a bulleted paragraph of 20-point
    // runs with an empty paragraph inside it.
    std::string face;
    for (char16_t c : std::u16string(u"Arial")) {
        face += U16(c);
    }
    face.resize(68, '\0');
    face[67] = 0x22;  // variable pitch, swiss family
    const std::string environment = Container(0x03F2, Container(0x07D5, Atom(0x0FB7, face)));
    const std::string style =
        Atom(0x0FA1, U32(13) + U16(0) + U32(0x0F) + U16(1) + U32(13) + U32(0x00020000) + U16(20));
    const std::string slideList = Container(0x0FF0, PersistAtom(2, 256), 0);
    const std::string document =
        Container(0x03E8, DocumentAtom(5760, 4320) + environment + slideList);
    const std::string slide = Container(
        0x03EE, SlideAtom(0) + Drawing(TextShape(10, 10, 500, 500, 1, u"Hello\r\rWorld", style)));
    Vrel::SmartPtr<RecordingDevice> device;
    const std::string log =
        Convert(Presentation(MakeStream({document, slide}, {{1, 0}, {2, 1}})), 3, &device);
    // The bullet is 12 x 20 / 100 = 2 points; bullet and text share a cell (no text indent);
    // the empty paragraph is the carriage return alone, with its run's font.
    EXPECT_NE(
        log.find("[a2][table][tr][td][f2]{?}[/f][f20]{Hello}[/f][/td][/tr][/table][f20]{|}[/f]"
                 "[table][tr][td][f2]{?}[/f][f20]{World}[/f][/td][/tr][/table][/a]"),
        std::string::npos)
        << log;
    ASSERT_EQ(device->Fonts().size(), 1u);
    EXPECT_EQ(device->Fonts()[0], "arial");
}

// A master shape: a text box with a field atom of `fieldType` at character `fieldAt`.
std::string FieldShape(std::int16_t left, const std::u16string& text, std::uint16_t fieldType,
                       std::uint32_t fieldAt, bool styled = true) {
    const std::uint32_t n = static_cast<std::uint32_t>(text.size()) + 1;
    const std::string style =
        styled ? Atom(0x0FA1, U32(n) + U16(0) + U32(0) + U32(n) + U32(0)) : std::string();
    const std::string anchor =
        Atom(0xF010, U16(4000) + U16(static_cast<std::uint16_t>(left)) +
                         U16(static_cast<std::uint16_t>(left + 900)) + U16(4300));
    return Container(0xF004, anchor + Container(0xF00D, Atom(0x0F9F, U32(4)) + Chars(text) + style +
                                                            Atom(fieldType, U32(fieldAt))));
}

std::string CString(const std::u16string& text, std::uint16_t instance) {
    std::string body;
    for (char16_t c : text) {
        body += U16(c);
    }
    return Atom(0x0FBA, body, instance);
}

// Two slides, a main master with footer and slide-number boxes (the footer without its text
// of its own), optionally a title master with a footer box, and the document's default footer.
std::string MasteredPresentation(bool titleMaster, bool omitTitlePlaceholders,
                                 bool styledFooter = true) {
    const std::string headersFooters =
        Container(0x0FD9, Atom(0x0FDA, U16(0) + U16(0x20 | 0x08)) + CString(u"Company", 2), 3);
    std::string masters = PersistAtom(5, 0x80000000u);
    if (titleMaster) {
        masters += PersistAtom(6, 0x80000001u);
    }
    const std::string document =
        Container(0x03E8, DocumentAtom(5760, 4320, omitTitlePlaceholders) + headersFooters +
                              Container(0x0FF0, masters, 1) +
                              Container(0x0FF0, PersistAtom(2, 256) + PersistAtom(3, 257), 0));
    const std::string main =
        Container(0x03F8, Atom(0x03EF, std::string(24, '\0')) +
                              Drawing(FieldShape(100, u"Foot: *", 0x0FFA, 6, styledFooter) +
                                      FieldShape(3000, u"Page *", 0x0FD8, 5)));
    const std::string title =
        Container(0x03EE, SlideAtom(0) + Drawing(FieldShape(100, u"Title foot *", 0x0FFA, 11)));
    const std::string first =
        Container(0x03EE, SlideAtom(0) + Drawing(TextShape(1, 1, 9, 9, 0, u"One")));
    const std::string second =
        Container(0x03EE, SlideAtom(0) + Drawing(TextShape(1, 1, 9, 9, 0, u"Two")));
    return Presentation(MakeStream({document, first, second, main, title},
                                   {{1, 0}, {2, 1}, {3, 2}, {5, 3}, {6, 4}}));
}

TEST(PPTConverterTest, MasterPlaceholdersGiveFootersAndSlideNumbers) {
    std::string log = Convert(MasteredPresentation(false, false));
    const std::size_t two = log.find("{Two}");
    ASSERT_NE(two, std::string::npos) << log;
    // Each slide: the footer with the document's default text at its field, then its number.
    EXPECT_NE(log.find("{20:Foot: Company}"), std::string::npos) << log;
    EXPECT_LT(log.find("{20:Page 1}"), two) << log;
    EXPECT_GT(log.find("{20:Page 2}"), two) << log;
    EXPECT_NE(log.find("[table at=100,4000 w=900]"), std::string::npos) << log;
    // A footer box without a style text property atom writes nothing.
    log = Convert(MasteredPresentation(false, false, false));
    EXPECT_EQ(log.find("Foot"), std::string::npos) << log;
    EXPECT_NE(log.find("{20:Page 2}"), std::string::npos) << log;
}

TEST(PPTConverterTest, TheTitleMasterServesTheFirstSlideOnly) {
    std::string log = Convert(MasteredPresentation(true, false));
    const std::size_t two = log.find("{Two}");
    const std::size_t titleFooter = log.find("{20:Title foot Company}");
    ASSERT_NE(titleFooter, std::string::npos) << log;
    EXPECT_LT(titleFooter, two);
    EXPECT_GT(log.find("{20:Foot: Company}"), two) << log;
    EXPECT_EQ(log.find("{20:Foot: Company}", two), log.rfind("{20:Foot: Company}"));
    // The document atom's flag leaves the first slide without its boxes.
    log = Convert(MasteredPresentation(true, true));
    EXPECT_EQ(log.find("Title foot"), std::string::npos) << log;
    EXPECT_EQ(log.find("{20:Page 1}"), std::string::npos) << log;
    EXPECT_NE(log.find("{20:Page 2}"), std::string::npos) << log;
}

TEST(PPTConverterTest, NotesPagesWithTheNotesMastersHeaderAndNumber) {
    const std::string headersFooters =
        Container(0x0FD9, Atom(0x0FDA, U16(0) + U16(0x10 | 0x08)) + CString(u"Notes head", 1), 4);
    const std::string document =
        Container(0x03E8, DocumentAtom(5760, 4320) + headersFooters +
                              Container(0x0FF0, PersistAtom(5, 0x80000000u), 1) +
                              Container(0x0FF0, PersistAtom(2, 256), 0) +
                              Container(0x0FF0, PersistAtom(3, 300), 2));
    const std::string main =
        Container(0x03F8, Atom(0x03EF, std::string(24, '\0')) + Drawing(std::string()));
    const std::string notesMaster =
        Container(0x03F0, NotesAtom(0x80000000u) + Drawing(FieldShape(100, u"Head *", 0x0FF9, 5) +
                                                           FieldShape(900, u"No. *", 0x0FD8, 4)));
    const std::string slide =
        Container(0x03EE, SlideAtom(300) + Drawing(TextShape(1, 1, 9, 9, 0, u"Slide")));
    const std::string notes = Container(
        0x03F0, NotesAtom(256) + Drawing(TextShape(100, 100, 5000, 500, 2, u"Speak") +
                                         TextShape(900, 100, 5000, 1500, 2, u"Then more")));
    const std::string log = Convert(Presentation(MakeStream(
        {document, slide, notes, main, notesMaster}, {{1, 0}, {2, 1}, {3, 2}, {5, 3}, {6, 4}})));
    const std::size_t heading = log.find(
        "{~Notes:~~}[table w=5000][tr][td][table w=5000][tr]"
        "[td w=2500][a2][table][tr][td]{20:Head Notes head}");
    ASSERT_NE(heading, std::string::npos) << log;
    const std::size_t speak = log.find("{~}[table][tr][td]{Speak}", heading);
    const std::size_t more = log.find("{~}[table][tr][td]{Then more}", speak);
    const std::size_t number = log.find("[a3][table][tr][td]{20:No. 1}", more);
    EXPECT_NE(speak, std::string::npos) << log;
    EXPECT_NE(more, std::string::npos) << log;
    EXPECT_NE(number, std::string::npos) << log;
}

// Work out of proportion to the file: a long master footer repeated on hundreds of empty
// slides, and one long text that a thousand shapes name.
TEST(PPTConverterTest, WorkOutOfProportionToTheFileIsRefused) {
    // (The compound files of the tests hold at most 63 KiB of streams.)
    const std::u16string footer(8000, u'x');
    const std::string headersFooters =
        Container(0x0FD9, Atom(0x0FDA, U16(0) + U16(0x20)) + CString(u"Company", 2), 3);
    std::string slides;
    std::vector<std::string> records = {std::string()};
    std::vector<std::pair<std::uint32_t, std::size_t>> persist = {{1, 0}};
    const std::string main =
        Container(0x03F8, Atom(0x03EF, std::string(24, '\0')) +
                              Drawing(FieldShape(100, footer + u"*", 0x0FFA, 8000)));
    records.push_back(main);
    persist.push_back({2, 1});
    for (std::uint32_t i = 0; i < 600; ++i) {
        slides += PersistAtom(10 + i, 256 + i);
        records.push_back(Container(0x03EE, SlideAtom(0)));
        persist.push_back({10 + i, records.size() - 1});
    }
    records[0] = Container(0x03E8, DocumentAtom(5760, 4320) + headersFooters +
                                       Container(0x0FF0, PersistAtom(2, 0x80000000u), 1) +
                                       Container(0x0FF0, slides, 0));
    EXPECT_THROW(Convert(Presentation(MakeStream(records, persist))), CorruptedDocumentException);

    // Outline text references: one 10,000-character text named by 1,500 shapes.
    std::string group =
        PersistAtom(2, 256) + Atom(0x0F9F, U32(1)) + Chars(std::u16string(10000, u'y'));
    std::string shapes;
    for (int i = 0; i < 1500; ++i) {
        shapes += Container(0xF004, Container(0xF00D, Atom(0x0F9E, U32(0))));
    }
    const Stream stream =
        MakeStream({Container(0x03E8, DocumentAtom(5760, 4320) + Container(0x0FF0, group, 0)),
                    Container(0x03EE, SlideAtom(0) + Drawing(shapes))},
                   {{1, 0}, {2, 1}});
    EXPECT_THROW(Convert(Presentation(stream)), CorruptedDocumentException);
}

TEST(PPTConverterTest, StructureListing) {
    // A document container holding a 3-byte atom and a 101-byte atom, and a slide.
    std::string atom101(101, 'x');
    const std::string document =
        Container(0x03E8, Atom(0x0FBA, std::string("ab\0", 3)) + Atom(0x0FBA, atom101));
    const Stream stream = MakeStream({document, Container(0x03EE, SlideAtom(0))}, {{1, 0}, {2, 1}});
    Vrel::SmartPtr<RecordingDevice> device;
    Convert(Presentation(stream), 0x13, &device);
    const std::string text = device->Text();
    EXPECT_NE(text.find("file:///deck.ppt\r\n\r\nReferences :\r\n      1:          0\r\n"
                        "      2:        "),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\r\nStructure :\r\n         0:        0: (15,0,1000,"), std::string::npos)
        << text;
    // The 3-byte atom: padded to 50, preview "ab." and 147 blanks and one, then the bytes.
    const std::string line = "         8:        8:  (0,0,4026,3)";
    const std::size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos) << text;
    const std::string expected =
        line + std::string(50 - line.size(), ' ') + "ab." + std::string(147, ' ') + " 61 62 00\r\n";
    EXPECT_EQ(text.substr(at, expected.size()), expected);
    // The 101-byte atom wraps after its 100th byte.
    EXPECT_NE(text.find(" 78 78.78 78 "), std::string::npos);
    EXPECT_NE(text.find("78\r\n" + std::string(200, ' ') + "_78\r\n"), std::string::npos) << text;
    // Records no persist entry names (the directory, the user edit) are left out.
    EXPECT_EQ(text.find("(0,0,6002,"), std::string::npos) << text;
    EXPECT_EQ(text.find("(0,0,4085,"), std::string::npos) << text;
}

TEST(PPTConverterTest, DeeplyNestedContainersDoNotExhaustTheStack) {
    std::string nested = Atom(0x0FBA, "ab");
    for (int i = 0; i < 5000; ++i) {
        nested = Container(0xF003, nested);
    }
    const Stream stream = MakeStream({Container(0x03E8, nested)}, {{1, 0}});
    EXPECT_EQ(Convert(Presentation(stream)), "[doc][/doc]");
    const std::string text = PlainText(Presentation(stream), 0x13);
    EXPECT_NE(text.find("Structure"), std::string::npos);
}

TEST(PPTConverterTest, FormatNumber) {
    struct Case {
        std::uint64_t value;
        bool decimal;
        unsigned width;
        char16_t fill;
        const char16_t* expected;
    };
    const Case cases[] = {
        {42, true, 7, u' ', u"     42"},       {255, false, 8, u' ', u"      ff"},
        {10, false, 2, u'0', u"0a"},           {123456, true, 3, u' ', u"123456"},
        {0xFFFFFFFFull, true, 0, u' ', u"-1"}, {0x1FFFFFFFFull, false, 0, u' ', u"ffffffff"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PPTDocument::FormatNumber(c.value, c.decimal, c.width, c.fill), c.expected);
    }
}

// Every cut of a real presentation and damaged bytes all over its document stream give one of
// the converter's own errors or a conversion, never a crash or a hang (under the sanitizers).
TEST(PPTConverterTest, DamagedPresentationsFailCleanly) {
    const Stream stream = MakeStream(TwoSlides(), {{1, 0}, {2, 1}, {3, 2}, {4, 3}});
    auto tryConvert = [](const std::string& bytes) {
        try {
            Convert(bytes);
        } catch (const Exception&) {
        } catch (const Vrel::BaseException&) {
        }
    };
    for (std::size_t at = 0; at < stream.bytes.size(); ++at) {
        for (char value : {'\xFF', '\x0F', '\x00', '\x80'}) {
            std::string damaged = stream.bytes;
            damaged[at] = value;
            tryConvert(Presentation(CurrentUser(stream.edit), damaged));
        }
    }
    const std::string original = Fixture("slides.ppt");
    for (std::size_t size = 0; size < original.size(); size += 7919) {
        tryConvert(original.substr(0, size));
    }
}

}  // namespace
}  // namespace DudovOduvuzaruvNS
