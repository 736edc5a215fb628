/*
 * Converts WordPerfect documents by letting libwpd parse them and turning its callbacks into
 * output-device events. vConvert reads the input, rejects what libwpd does not fully recognise,
 * then parses with a Collector as the receiver. The Collector gathers text in m_text and writes it
 * as one run when a paragraph, span, table, cell, list or note opens or closes, so a run has a
 * single set of attributes. Output events pass through Call, which throws LeaveParser to get out
 * of the parser on a stop or a full device. vConvert then reads the collector's flags to choose
 * between returning, throwing and finishing the document.
 */
#include "wordperfect/WPConverter.h"

#include <librevenge-stream/librevenge-stream.h>
#include <librevenge/librevenge.h>
#include <libwpd/libwpd.h>

#include <cmath>
#include <map>
#include <vector>

#include "ConverterExceptions.h"
#include "HTMLStyleSheet.h"
#include "InputBytes.h"
#include "Vrel/Services.h"

namespace DudovOduvuzaruvNS {

namespace {

// Thrown from a callback to leave the parser: the stop flag was raised or a device is full.
struct LeaveParser {};

using librevenge::RVNGPropertyList;

// A missing property and an empty one both give an empty string, so callers need only one test.
std::string Str(const RVNGPropertyList& list, const char* name) {
    const librevenge::RVNGProperty* property = list[name];
    return property != nullptr ? std::string(property->getStr().cstr()) : std::string();
}

// A length of a property list in points, or 0.
double Points(const RVNGPropertyList& list, const char* name) {
    const librevenge::RVNGProperty* property = list[name];
    if (property == nullptr) {
        return 0;
    }
    const double value = property->getDouble();
    // One inch is 72 points and one point is 20 twips: 0.5 inch gives 36, and 240 twips give 12.
    // Other units, percentages among them, give 0, which FontId takes as "no size".
    switch (property->getUnit()) {
        case librevenge::RVNG_POINT:
            return value;
        case librevenge::RVNG_INCH:
            return value * 72.0;
        case librevenge::RVNG_TWIP:
            return value / 20.0;
        default:
            return 0;
    }
}

// Reads a positive count below 65536. A missing, zero, negative or larger value becomes kNotSet,
// so a damaged span count never reaches the device.
unsigned Count(const RVNGPropertyList& list, const char* name) {
    const librevenge::RVNGProperty* property = list[name];
    if (property == nullptr) {
        return kNotSet;
    }
    const int value = property->getInt();
    return value > 0 && value < 65536 ? static_cast<unsigned>(value) : kNotSet;
}

// Receives libwpd's callbacks for one conversion. Its stacks mirror the elements now open, and
// each closing callback tolerates an empty stack, since a damaged document may close more than it
// opened.
class Collector : public librevenge::RVNGTextInterface {
public:
    Collector(const BaseConverter::ConvertParams& params)
        : m_params(params), m_device(params.device) {}

    bool Full() const { return m_full; }
    bool Started() const { return m_started; }

    void setDocumentMetaData(const RVNGPropertyList& list) override {
        DocumentInfo& info = *m_device.GetDocumentInfo();
        // Empty values are skipped here and below, so they do not overwrite what the document info
        // already holds.
        const std::string title = Str(list, "dc:title");
        if (!title.empty()) {
            info.Title(Vrel::FromUtf8(title));
        }
        std::string author = Str(list, "dc:creator");
        // The first author stands in only when no current creator is given.
        if (author.empty()) {
            author = Str(list, "meta:initial-creator");
        }
        if (!author.empty()) {
            info.Author(Vrel::FromUtf8(author));
        }
        const std::pair<const char*, const std::string*> fields[] = {
            {"dc:subject", &DocumentInfo::SUBJECT},
            {"meta:keyword", &DocumentInfo::KEYWORDS},
            {"dc:description", &DocumentInfo::COMMENTS},
            {"dc:publisher", &DocumentInfo::COMPANY},
            {"librevenge:descriptive-name", &DocumentInfo::CATEGORY},
        };
        for (const auto& [key, name] : fields) {
            const std::string value = Str(list, key);
            if (!value.empty()) {
                info.Field(*name, Vrel::Variant(Vrel::FromUtf8(value)));
            }
        }
    }
    void startDocument(const RVNGPropertyList&) override {
        // A second start is ignored, so the device gets one document start. Finish relies on the
        // same flag to write the matching end.
        if (m_started) {
            return;
        }
        m_started = true;
        OutputDevice::StartDocumentParams start;
        // Takes the title known at this moment; metadata delivered after this callback no longer
        // affects the document start.
        start.title = m_device.GetDocumentInfo()->Title();
        start.classes.push_back(HTMLStyleSheet::CSS_WP_DOCUMENT);
        Call([&] { m_device.StartDocument(start); });
    }
    void endDocument() override {}
    void definePageStyle(const RVNGPropertyList&) override {}
    void defineEmbeddedFont(const RVNGPropertyList&) override {}
    void openPageSpan(const RVNGPropertyList&) override {}
    void closePageSpan() override {}
    void openHeader(const RVNGPropertyList&) override {
        m_attributes.push_back(ConverterString::kHeaderFooter | ConverterString::kNote);
    }
    void closeHeader() override { PopAttributes(); }
    void openFooter(const RVNGPropertyList&) override {
        m_attributes.push_back(ConverterString::kHeaderFooter | ConverterString::kNote);
    }
    void closeFooter() override { PopAttributes(); }
    void defineParagraphStyle(const RVNGPropertyList&) override {}
    void openParagraph(const RVNGPropertyList& list) override {
        FlushText();
        // Paragraphs in a cell get no closing '\r' (see closeParagraph), so each one after the
        // first begins with a blank instead: "a" and "b" come out as "a" and " b". The blank is
        // added after the flush and so falls into the new paragraph.
        if (m_cells > 0 && m_cellHasParagraph) {
            m_text += u' ';
        }
        m_cellHasParagraph = m_cells > 0;
        unsigned alignment = 0;
        const std::string align = Str(list, "fo:text-align");
        if (align == "end" || align == "right") {
            alignment = ALIGN_RIGHT;
        } else if (align == "center") {
            alignment = ALIGN_CENTER;
        } else if (align == "justify") {
            alignment = ALIGN_JUSTIFY;
        }
        OutputDevice::StartParagraphParams paragraph;
        Call([&] { m_device.StartParagraph(paragraph); });
        // Pushed even when it is 0, so that there is one entry per open paragraph and
        // closeParagraph knows whether an EndAlignment is due. A stack is needed because a note
        // can open paragraphs while the one around it is still open.
        m_alignments.push_back(alignment);
        if (alignment != 0) {
            Call([&] { m_device.StartAlignment(alignment); });
        }
    }
    void closeParagraph() override {
        // The mark is added before the flush so that it is written inside the paragraph; an empty
        // paragraph outside a table therefore still writes a run of "\r".
        if (m_cells == 0) {
            m_text += u'\r';
        }
        FlushText();
        // Closes in the reverse order of openParagraph: alignment first, then the paragraph.
        if (!m_alignments.empty()) {
            if (m_alignments.back() != 0) {
                Call([&] { m_device.EndAlignment(); });
            }
            m_alignments.pop_back();
        }
        Call([&] { m_device.EndParagraph(); });
    }
    void defineCharacterStyle(const RVNGPropertyList&) override {}
    void openSpan(const RVNGPropertyList& list) override {
        // Text gathered so far belongs to the outer spans and must be written before this span's
        // bits are added.
        FlushText();
        unsigned bits = 0;
        if (Str(list, "fo:font-weight") == "bold") {
            bits |= ConverterString::kBold;
        }
        if (Str(list, "fo:font-style") == "italic") {
            bits |= ConverterString::kItalic;
        }
        const std::string underline = Str(list, "style:text-underline-type");
        if (!underline.empty() && underline != "none") {
            bits |= ConverterString::kUnderline;
        }
        // Without both a usable name and size the font is kNotSet and no StartFont is sent. The
        // value is kept in the span so that closeSpan sends EndFont only for a font that was
        // started.
        const unsigned font = FontId(Str(list, "style:font-name"), Points(list, "fo:font-size"));
        m_spans.push_back({bits, font});
        if (font != kNotSet) {
            Call([&] { m_device.StartFont(font); });
        }
    }
    void closeSpan() override {
        // Must come before the pop, because FlushText takes the attributes from the spans still on
        // the stack.
        FlushText();
        if (m_spans.empty()) {
            return;
        }
        const bool font = m_spans.back().font != kNotSet;
        m_spans.pop_back();
        if (font) {
            Call([&] { m_device.EndFont(); });
        }
    }
    void openLink(const RVNGPropertyList&) override {}
    void closeLink() override {}
    void defineSectionStyle(const RVNGPropertyList&) override {}
    void openSection(const RVNGPropertyList&) override {}
    void closeSection() override {}
    void insertTab() override { Append(u"\t"); }
    void insertSpace() override { Append(u" "); }
    void insertText(const librevenge::RVNGString& text) override {
        Append(Vrel::FromUtf8(std::string(text.cstr(), text.size())));
    }
    void insertLineBreak() override { Append(u"\n"); }
    void insertField(const RVNGPropertyList&) override {}
    void openOrderedListLevel(const RVNGPropertyList&) override { OpenList(); }
    void openUnorderedListLevel(const RVNGPropertyList&) override { OpenList(); }
    void closeOrderedListLevel() override { CloseList(); }
    void closeUnorderedListLevel() override { CloseList(); }
    // A list element is handled as a paragraph, so alignment and the blank between paragraphs of a
    // cell work the same way there.
    void openListElement(const RVNGPropertyList& list) override { openParagraph(list); }
    void closeListElement() override { closeParagraph(); }
    void openFootnote(const RVNGPropertyList&) override { OpenNote(); }
    void closeFootnote() override { CloseNote(); }
    void openEndnote(const RVNGPropertyList&) override { OpenNote(); }
    void closeEndnote() override { CloseNote(); }
    void openComment(const RVNGPropertyList&) override { OpenNote(); }
    void closeComment() override { CloseNote(); }
    void openTextBox(const RVNGPropertyList&) override {}
    void closeTextBox() override {}
    void openTable(const RVNGPropertyList&) override {
        FlushText();
        OutputDevice::StartTableParams table;
        table.borderWidth = 1;
        Call([&] { m_device.StartTable(table); });
        // The outer table's count of open cells is put aside so that a nested table starts from 0.
        // For a table inside a cell, 1 is saved, the inner cells count from 0, and closeTable
        // brings the 1 back.
        m_tables.push_back(m_cells);
        m_cells = 0;
    }
    void openTableRow(const RVNGPropertyList&) override {
        Call([&] { m_device.StartRow(OutputDevice::DEFAULT_START_ROW_PARAMS); });
    }
    void closeTableRow() override {
        Call([&] { m_device.EndRow(); });
    }
    void openTableCell(const RVNGPropertyList& list) override {
        FlushText();
        OutputDevice::StartCellParams cell = OutputDevice::DEFAULT_START_CELL_PARAMS;
        cell.columnSpan = Count(list, "table:number-columns-spanned");
        cell.rowSpan = Count(list, "table:number-rows-spanned");
        Call([&] { m_device.StartCell(cell); });
        ++m_cells;
        // The first paragraph of the new cell gets no separating blank.
        m_cellHasParagraph = false;
    }
    void closeTableCell() override {
        FlushText();
        // m_cells is unsigned: an unmatched close at 0 would wrap to a huge count, and all
        // following paragraphs would lose their '\r' as if they stood in a cell.
        if (m_cells > 0) {
            --m_cells;
        }
        Call([&] { m_device.EndCell(); });
    }
    void insertCoveredTableCell(const RVNGPropertyList&) override {}
    void closeTable() override {
        FlushText();
        if (!m_tables.empty()) {
            m_cells = m_tables.back();
            m_tables.pop_back();
        }
        Call([&] { m_device.EndTable(); });
    }
    void openFrame(const RVNGPropertyList&) override {}
    void closeFrame() override {}
    void insertBinaryObject(const RVNGPropertyList&) override {}
    void insertEquation(const RVNGPropertyList&) override {}
    void openGroup(const RVNGPropertyList&) override {}
    void closeGroup() override {}
    void defineGraphicStyle(const RVNGPropertyList&) override {}
    void drawRectangle(const RVNGPropertyList&) override {}
    void drawEllipse(const RVNGPropertyList&) override {}
    void drawPolygon(const RVNGPropertyList&) override {}
    void drawPolyline(const RVNGPropertyList&) override {}
    void drawPath(const RVNGPropertyList&) override {}
    void drawConnector(const RVNGPropertyList&) override {}

    // Writes the remaining text and the document end. This is done here and not in endDocument, so
    // that a document whose parsing broke off after its start is closed too. It can throw
    // LeaveParser like any callback, so the caller has to catch it.
    void Finish() {
        FlushText();
        if (m_started) {
            Call([&] { m_device.EndDocument(); });
        }
    }

private:
    struct Span {
        unsigned bits;
        unsigned font;
    };

    // Runs one device call. The stop flag is tested before each, which bounds the work done after
    // a stop to the parsing up to the next event. An overflow is recorded in m_full before
    // leaving, since LeaveParser itself does not tell the two causes apart.
    template <class F>
    void Call(F call) {
        if (m_params.Stopped()) {
            throw LeaveParser();
        }
        try {
            call();
        } catch (const OverflowException&) {
            m_full = true;
            throw LeaveParser();
        }
    }

    void Append(const Vrel::WString& text) {
        m_text += text;
        // Keeps long stretches of text from piling up. The test follows the append, so one long
        // insertion is written whole and a run may exceed 4096 units.
        if (m_text.size() >= 4096) {
            FlushText();
        }
    }

    void FlushText() {
        if (m_text.empty()) {
            return;
        }
        // Only the top entry of m_attributes counts, as OpenNote already merges in the one below.
        // Spans are different: the bits of all open ones are combined, so italic inside bold gives
        // kBold | kItalic.
        unsigned bits = m_attributes.empty() ? 0 : m_attributes.back();
        for (const Span& span : m_spans) {
            bits |= span.bits;
        }
        ConverterString run(m_text);
        run.StringAttributes() = bits;
        // Cleared before the call, so that text whose writing throws is not written a second time
        // by a later flush.
        m_text.clear();
        Call([&] { m_device.WriteString(run, Vrel::WString(), Vrel::WString()); });
    }

    void PopAttributes() {
        // The pending text still belongs to the header, footer or note being closed, so it is
        // written before its attributes go.
        FlushText();
        if (!m_attributes.empty()) {
            m_attributes.pop_back();
        }
    }
    void OpenNote() {
        FlushText();
        // Inherits the surrounding attributes: a note inside a footer keeps kHeaderFooter, while
        // one in the body gets kNote alone.
        m_attributes.push_back((m_attributes.empty() ? 0 : m_attributes.back()) |
                               ConverterString::kNote);
    }
    void CloseNote() { PopAttributes(); }
    // Ordered and unordered levels both arrive here, so numbered lists are written as bullets.
    void OpenList() {
        FlushText();
        Call([&] { m_device.StartBullet(); });
    }
    void CloseList() {
        FlushText();
        Call([&] { m_device.EndBullet(); });
    }

    // Returns the device's id for a face and size, defining either on first use, or kNotSet when
    // the name is empty or the size is outside 0 to 1000 points.
    unsigned FontId(const std::string& name, double size) {
        // Written as !(size > 0) so that a NaN is refused as well.
        if (name.empty() || !(size > 0) || size > 1000) {
            return kNotSet;
        }
        std::string face = name;
        // Only ASCII letters are lowered; the bytes of other UTF-8 characters stay intact.
        // "Courier" and "COURIER" thus share one entry, and the searches below can use lower case.
        for (char& c : face) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        // Whole points are used: 11.5 becomes 12, and 0.3 would round to 0 but is raised to 1.
        const unsigned points = std::max(1u, static_cast<unsigned>(std::lround(size)));
        const auto key = std::make_pair(face, points);
        const auto found = m_fonts.find(key);
        if (found != m_fonts.end()) {
            return found->second;
        }
        // Names are cached apart from sizes: one face at 10 and 12 points takes one DefineFontName
        // and two DefineFont calls.
        auto named = m_names.find(face);
        if (named == m_names.end()) {
            OutputDevice::DefineFontNameParams params;
            params.name = face;
            params.fixedPitch =
                face.find("courier") != std::string::npos || face.find("mono") != std::string::npos;
            params.serif = face.find("times") != std::string::npos;
            unsigned id = kNotSet;
            Call([&] { id = m_device.DefineFontName(params); });
            named = m_names.emplace(face, id).first;
        }
        OutputDevice::DefineFontParams params;
        params.fontName = named->second;
        params.size = points;
        unsigned id = kNotSet;
        Call([&] { id = m_device.DefineFont(params); });
        m_fonts.emplace(key, id);
        return id;
    }

    // Held by reference, like the device, so the collector must not outlive the ConvertParams
    // given to it.
    const BaseConverter::ConvertParams& m_params;
    OutputDevice& m_device;
    bool m_started = false;
    bool m_full = false;
    Vrel::WString m_text;
    // One entry per open header, footer or note, each holding the complete bits for its text.
    std::vector<unsigned> m_attributes;
    std::vector<Span> m_spans;
    std::vector<unsigned> m_alignments;
    std::vector<unsigned> m_tables;
    // Open cells of the innermost table; 0 means that text is outside any cell of it.
    unsigned m_cells = 0;
    bool m_cellHasParagraph = false;
    std::map<std::string, unsigned> m_names;
    std::map<std::pair<std::string, unsigned>, unsigned> m_fonts;
};

}  // namespace

WPConverter::WPConverter(const std::string& temporaryFolder)
    : BaseConverter(CONVERTER_WP, u"wp", temporaryFolder,
                    {true, true, true, true, true, true, true}) {}

void WPConverter::vConvert(const ConvertParams& params) const {
    const std::string bytes = ReadWholeInput(params.input);
    // Empty input ends without an error and without any output.
    if (bytes.empty()) {
        return;
    }
    librevenge::RVNGStringStream stream(reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<unsigned>(bytes.size()));
    const libwpd::WPDConfidence confidence = libwpd::WPDocument::isFileFormatSupported(&stream);
    // Encryption is tested first, because the next test would report it as an unsupported version.
    // Even encryption that libwpd can handle is refused: no password is available, and parse below
    // gets nullptr for it.
    if (confidence == libwpd::WPD_CONFIDENCE_SUPPORTED_ENCRYPTION ||
        confidence == libwpd::WPD_CONFIDENCE_UNSUPPORTED_ENCRYPTION) {
        throw EncryptedDocumentException();
    }
    if (confidence != libwpd::WPD_CONFIDENCE_EXCELLENT) {
        throw UnsupportedVersionException();
    }
    // The format check has read from the stream, so parsing must go back to its start.
    stream.seek(0, librevenge::RVNG_SEEK_SET);
    Collector collector(params);
    libwpd::WPDResult result = libwpd::WPD_OK;
    bool left = false;
    try {
        result = libwpd::WPDocument::parse(&stream, &collector, nullptr);
    } catch (const LeaveParser&) {
        left = true;
    }
    // Asked of the collector and the stop flag rather than of the caught exception, so both
    // outcomes are found however the parser returned.
    if (collector.Full()) {
        throw OverflowException();
    }
    if (params.Stopped()) {
        return;
    }
    // A parse error is reported only if the document never started; after a start, the text
    // already written is worth keeping and the document is finished below.
    if (!left && result != libwpd::WPD_OK && !collector.Started()) {
        if (result == libwpd::WPD_UNSUPPORTED_ENCRYPTION_ERROR ||
            result == libwpd::WPD_PASSWORD_MISSMATCH_ERROR) {
            throw EncryptedDocumentException();
        }
        throw CorruptedDocumentException();
    }
    // What was read of a document damaged further on is kept.
    try {
        collector.Finish();
    } catch (const LeaveParser&) {
        // Stopped or full just now: the driver answers both.
    }
    // Tested again because Finish writes too, and its last text or the document end can be what
    // fills the device.
    if (collector.Full()) {
        throw OverflowException();
    }
}

}  // namespace DudovOduvuzaruvNS
