/*
 * Turns the start and end calls of a conversion into XHTML tags while a stack records what is
 * open. A start method pushes an entry and writes its opening tags through the body writer; the
 * matching end method writes the closing tags and then pops, reading from the entry whatever it
 * must know, such as whether a wrapping table was opened. Widths and heights of tables, rows and
 * cells are scaled and exchanged for style ids, which the style manager collects. Those rules
 * belong in the head but are complete only after the last element, so vEndDocument writes the head
 * first and copies the buffered body behind it.
 */
#include "HTMLOutputDevice.h"

#include <cmath>

namespace DudovOduvuzaruvNS {

namespace {

// Keeps kNotSet as it is, so that an absent size never turns into a real one. The fraction is cut
// off: 3 at factor 0.5 gives 1.
unsigned Scale(unsigned value, float factor) {
    if (value == kNotSet) {
        return kNotSet;
    }
    const float scaled = static_cast<float>(value) * factor;
    // The negated test also catches NaN, which fails every comparison, so a NaN, zero or negative
    // product gives 0.
    if (!(scaled > 0.0f)) {
        return 0;
    }
    // 4294967040 is the largest float below 2^32; converting a float outside the unsigned range is
    // undefined in C++. Large products stop at kNotSet - 1 so that they cannot be read as not set.
    return scaled >= 4294967040.0f ? kNotSet - 1 : static_cast<unsigned>(scaled);
}

}  // namespace

// The writer keeps a pointer to the body buffer, so m_body must stay declared before m_writer:
// members are built in declaration order, whatever the order written here.
HTMLOutputDevice::HTMLOutputDevice(Vrel::BinaryStreamBuf* main, const std::string& tempFolder,
                                   unsigned outputFlags,
                                   const Vrel::SmartPtrToConst<HTMLStyleSheet>& styleSheet,
                                   const std::string& docType, unsigned maxOutputSize,
                                   const ExtraBuffers& extra)
    : OutputDevice(main, tempFolder, outputFlags, maxOutputSize, extra),
      m_styleSheet(styleSheet),
      m_docType(docType),
      m_body(std::make_unique<VrelFile::DiskBuffer>(tempFolder, 4096, 32768)),
      m_writer(std::make_unique<HTMLGenerator>(*m_body)),
      m_styles(new HTMLStyleManager()),
      m_emptyDocument(true),
      m_pageCount(0) {
    SetStyleManager(m_styles);
}

HTMLOutputDevice::~HTMLOutputDevice() {
    m_elements.clear();
    m_styleSheet.Reset();
    // The writer goes before the buffer it points to.
    m_writer.reset();
    m_body.reset();
}

unsigned HTMLOutputDevice::ScaleX(unsigned value) const {
    return Scale(value, DocumentParams().xFactor);
}

unsigned HTMLOutputDevice::ScaleY(unsigned value) const {
    return Scale(value, DocumentParams().yFactor);
}

// The meaning of the three values depends on the element; they are stored as the caller gave them,
// before scaling. Document and font entries alone leave the document counted as empty, so output
// is produced only once something else starts or text is written.
void HTMLOutputDevice::StartElement(ELEMENT element, unsigned first, unsigned second,
                                    unsigned third) {
    m_elements.push_back({element, first, second, third, false, false, false});
    if (element != DOCUMENT && element != FONT) {
        m_emptyDocument = false;
    }
}

// Pops the innermost entry whatever kind is passed, so starts and ends must be balanced. The
// content mark moves up to the parent: text in a cell also marks its row when the cell ends, then
// the table when the row ends.
void HTMLOutputDevice::EndElement(ELEMENT) {
    if (m_elements.empty()) {
        return;
    }
    const bool content = m_elements.back().content;
    m_elements.pop_back();
    if (content && !m_elements.empty()) {
        m_elements.back().content = true;
    }
}

// Searches from the innermost entry outwards, so a row of a nested table marks that table and not
// the one around it.
void HTMLOutputDevice::NoteChild(ELEMENT parent) {
    for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
        if (it->element == parent) {
            it->hasChild = true;
            return;
        }
    }
}

unsigned HTMLOutputDevice::GetElementCount(ELEMENT element) const {
    unsigned count = 0;
    for (const ElementInfo& info : m_elements) {
        if (info.element == element) {
            ++count;
        }
    }
    return count;
}

const HTMLOutputDevice::ElementInfo* HTMLOutputDevice::GetElement(ELEMENT element) const {
    for (const ElementInfo& info : m_elements) {
        if (info.element == element) {
            return &info;
        }
    }
    return nullptr;
}

void HTMLOutputDevice::vWriteString(ConverterString& run, const Vrel::WString& link,
                                    const Vrel::WString&) {
    // One coordinate is enough to make a run placed; only a run with neither goes into the normal
    // text flow.
    if (run.X() != ConverterString::kNotPlaced || run.Y() != ConverterString::kNotPlaced) {
        const ElementInfo* page = GetElement(PAGE);
        const unsigned height = page != nullptr ? page->first : kNotSet;
        // The page height is the unscaled one from the page entry and travels with both factors.
        // It is 0 when no page is open or the page has no height.
        m_writer->WritePlacedText(
            run, link, (run.StringAttributes() & ConverterString::kYFromTop) != 0,
            height == kNotSet ? 0 : height, DocumentParams().xFactor, DocumentParams().yFactor);
    } else {
        m_writer->WriteText(run, link, Vrel::WString());
    }
    m_emptyDocument = false;
    if (!m_elements.empty()) {
        m_elements.back().content = true;
    }
}

// Opens table, row and cell directly in the writer without stack entries. The caller must
// therefore remember that it did so and call CloseOneCellTable itself.
void HTMLOutputDevice::OpenOneCellTable(const CSSClassV& classes) {
    m_writer->StartTable(kNotSet, kNotSet, kNotSet, classes);
    m_writer->StartRow(kNotSet, EMPTY_CSS_CLASSV);
    m_writer->StartCell(kNotSet, EMPTY_CSS_CLASSV, kNotSet, 1, VALIGN_NONE, kNotSet, kNotSet);
}

void HTMLOutputDevice::CloseOneCellTable() {
    m_writer->WriteTag(HTMLGenerator::TD, HTMLGenerator::END_TAG, 0, 0);
    m_writer->WriteTag(HTMLGenerator::TR, HTMLGenerator::END_TAG, 0, 0);
    m_writer->WriteTag(HTMLGenerator::TABLE, HTMLGenerator::END_TAG, 0, 0);
    m_writer->Flush();
}

void HTMLOutputDevice::vStartDocument(const StartDocumentParams& params) {
    // The number of classes is kept in the entry as the sign that a wrapping table was opened:
    // with two classes first is 2 and vEndDocument closes the table, with none it is 0 and nothing
    // is closed.
    StartElement(DOCUMENT, static_cast<unsigned>(params.classes.size()));
    if (!params.classes.empty()) {
        OpenOneCellTable(params.classes);
    }
}

// Needs a non-empty stack. Every case must pop exactly one entry, since the loop in vEndDocument
// ends only when the stack shrinks.
void HTMLOutputDevice::EndInnermost() {
    switch (m_elements.back().element) {
        case SECTION:
            EndSection();
            break;
        case PAGE:
            EndPage();
            break;
        case PARAGRAPH:
            EndParagraph();
            break;
        case ALIGNMENT:
            EndAlignment();
            break;
        case BULLET:
            EndBullet();
            break;
        case TABLE:
            EndTable();
            break;
        case ROW:
            EndRow();
            break;
        case CELL:
            EndCell();
            break;
        case FONT:
            EndFont();
            break;
        case PREFORMATTED:
            EndPreformatted();
            break;
        case DOCUMENT:
            EndElement(DOCUMENT);
            break;
    }
}

void HTMLOutputDevice::vEndDocument() {
    // Closes what the caller left open, innermost first, so that the tags nest properly. The
    // bottom entry stays for the wrapping table check below.
    while (m_elements.size() > 1) {
        EndInnermost();
    }
    if (!m_elements.empty()) {
        if (m_elements.back().first != 0 && m_elements.back().first != kNotSet) {
            CloseOneCellTable();
        }
        EndElement(DOCUMENT);
    }
    // An empty document leaves the caller's buffer untouched, without even a byte-order mark.
    if (m_emptyDocument || MainBuffer() == nullptr) {
        return;
    }
    Vrel::BinaryStreamBuf& out = *MainBuffer();
    static const unsigned char kBom[3] = {0xEF, 0xBB, 0xBF};
    out.Write(kBom, 3);
    // A second writer works straight on the caller's buffer; the first one stays bound to the body
    // buffer.
    HTMLGenerator head(out);
    const bool merged = m_styleSheet.IsNull() || m_styleSheet->IsMerged();
    // A style sheet that is not merged is only linked by its file name. A merged one gets an empty
    // link here and its text is written into the head below.
    head.WriteHead(GenerateDocumentTitle(), merged ? std::string() : m_styleSheet->FileName(),
                   m_docType);
    if (!m_styleSheet.IsNull() && merged) {
        m_styleSheet->Output(head);
    }
    // WriteHead leaves the style and head elements open, so the rules land inside them and the two
    // end tags follow here. The rules can be written only now, when no further style can be
    // registered by an element.
    m_styles->WriteRules(head);
    head.WriteTag(HTMLGenerator::STYLE, HTMLGenerator::END_TAG, 2, 1);
    head.WriteTag(HTMLGenerator::HEAD, HTMLGenerator::END_TAG, 1, 1);
    head.WriteTag(HTMLGenerator::BODY, HTMLGenerator::START_TAG, 1, 1);
    // Copy writes to the buffer past this writer, so text still pending in it must go out first or
    // it would end up behind the body.
    head.Flush();
    // The body has been written up to its end, so reading must go back to the start.
    m_body->SeekG(0, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
    m_body->Copy(static_cast<Vrel::BaseBinaryStreamBuf&>(out), 0xFFFFFFFFu);
    head.WriteTag(HTMLGenerator::BODY, HTMLGenerator::END_TAG, 1, 1);
    head.WriteTag(HTMLGenerator::HTML, HTMLGenerator::END_TAG, 0, 1);
    head.Flush();
}

void HTMLOutputDevice::StartSection(const StartSectionParams& params) {
    StartElement(SECTION, params.width);
    // An unset width yields no style id, and the table is then written without a generated class.
    const unsigned style = m_styles->TableStyle(ScaleX(params.width), kNotSet, kNotSet, kNotSet);
    m_writer->StartTable(style, kNotSet, kNotSet, params.classes);
    m_writer->StartRow(kNotSet, EMPTY_CSS_CLASSV);
    // The cell stays open for the section's content until EndSection closes all three tags.
    m_writer->StartCell(kNotSet, EMPTY_CSS_CLASSV, kNotSet, 1, VALIGN_NONE, kNotSet, kNotSet);
}

void HTMLOutputDevice::EndSection() {
    CloseOneCellTable();
    EndElement(SECTION);
}

void HTMLOutputDevice::StartPage(const StartPageParams& params) {
    // Counted before use, so the first page has number 1. Its header appears only with
    // alwaysShowHeader; from page 2 on it is always requested.
    ++m_pageCount;
    // The unscaled height is stored because vWriteString hands it on together with the factors,
    // while the page frame gets scaled sizes.
    StartElement(PAGE, params.height, params.width);
    m_writer->StartPage(m_pageCount, ScaleY(params.height), ScaleX(params.width), params.header,
                        params.classes, DocumentParams().alwaysShowHeader || m_pageCount > 1,
                        params.pageNumber);
}

void HTMLOutputDevice::EndPage() {
    m_writer->EndPage();
    EndElement(PAGE);
}

void HTMLOutputDevice::StartParagraph(const StartParagraphParams& params) {
    // Counts all open bullets, so the count is the nesting depth.
    const unsigned bullets = GetElementCount(BULLET);
    StartElement(PARAGRAPH, params.firstLine, params.left, params.right);
    if (bullets > 0) {
        m_elements.back().wrapped = true;
        m_writer->StartTable(kNotSet, kNotSet, kNotSet, params.classes);
        m_writer->StartRow(kNotSet, EMPTY_CSS_CLASSV);
        HTMLStyleManager::CellKey key;
        key.fill(kNotSet);
        // The indent grows by 40 for each level and is not scaled: a paragraph inside two bullets
        // gets a first cell 80 wide.
        key[0] = 40 * bullets;
        m_writer->StartCell(m_styles->CellStyle(key), EMPTY_CSS_CLASSV, kNotSet, ALIGN_CENTER,
                            VALIGN_TOP, kNotSet, kNotSet);
        m_writer->WriteTag(HTMLGenerator::DIV, HTMLGenerator::START_TAG, 0, 0,
                           {{HTMLGenerator::CLASS, HTMLStyleSheet::CSS_ALIGN_RIGHT}});
        // Appended as ready markup, because the entities must not go through text escaping.
        m_writer->Pending() += "&bull;&nbsp;&nbsp;&nbsp;&nbsp;";
        m_writer->WriteTag(HTMLGenerator::DIV, HTMLGenerator::END_TAG, 0, 0);
        m_writer->WriteTag(HTMLGenerator::TD, HTMLGenerator::END_TAG, 0, 0);
        m_writer->Flush();
        // The second cell stays open for the text. One cell, row and table are then open, just as
        // after OpenOneCellTable, so EndParagraph can close both forms alike.
        m_writer->StartCell(kNotSet, EMPTY_CSS_CLASSV, kNotSet, 1, VALIGN_NONE, kNotSet, kNotSet);
    } else if (params.firstLine != kNotSet || params.left != kNotSet || params.right != kNotSet) {
        m_elements.back().wrapped = true;
        OpenOneCellTable(params.classes);
    }
}

void HTMLOutputDevice::EndParagraph() {
    // A paragraph without bullet or indents wrote no tags, so there is nothing to close and only
    // its entry is popped.
    if (!m_elements.empty() && m_elements.back().element == PARAGRAPH &&
        m_elements.back().wrapped) {
        CloseOneCellTable();
    }
    EndElement(PARAGRAPH);
}

void HTMLOutputDevice::StartAlignment(unsigned alignment) {
    StartElement(ALIGNMENT, alignment);
    m_writer->StartAlignment(alignment);
}

void HTMLOutputDevice::EndAlignment() {
    m_writer->EndAlignment();
    EndElement(ALIGNMENT);
}

// Writes nothing: the entry only raises the depth that StartParagraph reads, and the paragraph
// draws the sign.
void HTMLOutputDevice::StartBullet() {
    StartElement(BULLET);
}

void HTMLOutputDevice::EndBullet() {
    EndElement(BULLET);
}

void HTMLOutputDevice::StartTable(const StartTableParams& params) {
    StartElement(TABLE, params.width);
    // Only the width is scaled; the border width goes into the style as given. Tables with equal
    // values share one id.
    const unsigned style =
        m_styles->TableStyle(ScaleX(params.width), params.borderWidth, params.borderColor, kNotSet);
    m_writer->StartTable(style, ScaleX(params.left), ScaleY(params.top), params.classes);
}

void HTMLOutputDevice::EndTable() {
    // A table must hold a row to be valid XHTML.
    if (!m_elements.empty() && m_elements.back().element == TABLE && !m_elements.back().hasChild) {
        m_writer->WriteTag(HTMLGenerator::TR, HTMLGenerator::START_TAG, 0, 0);
        m_writer->WriteTag(HTMLGenerator::TD, HTMLGenerator::START_TAG, 0, 0);
        m_writer->WriteTag(HTMLGenerator::TD, HTMLGenerator::END_TAG, 0, 0);
        m_writer->WriteTag(HTMLGenerator::TR, HTMLGenerator::END_TAG, 0, 0);
    }
    m_writer->WriteTag(HTMLGenerator::TABLE, HTMLGenerator::END_TAG, 0, 0);
    m_writer->Flush();
    EndElement(TABLE);
}

void HTMLOutputDevice::StartRow(const StartRowParams& params) {
    // Marks the table before the row's own tags, which spares EndTable from adding a filler row.
    NoteChild(TABLE);
    StartElement(ROW, params.height);
    m_writer->StartRow(m_styles->RowStyle(ScaleY(params.height)), params.classes);
}

void HTMLOutputDevice::EndRow() {
    // A row must hold a cell to be valid XHTML.
    if (!m_elements.empty() && m_elements.back().element == ROW && !m_elements.back().hasChild) {
        m_writer->WriteTag(HTMLGenerator::TD, HTMLGenerator::START_TAG, 0, 0);
        m_writer->WriteTag(HTMLGenerator::TD, HTMLGenerator::END_TAG, 0, 0);
    }
    m_writer->WriteTag(HTMLGenerator::TR, HTMLGenerator::END_TAG, 0, 0);
    m_writer->Flush();
    EndElement(ROW);
}

void HTMLOutputDevice::StartCell(const StartCellParams& params) {
    NoteChild(ROW);
    StartElement(CELL, params.width);
    HTMLStyleManager::CellKey key;
    // Only the width slot is filled. Without a width every slot stays unset and CellStyle gives no
    // id.
    key.fill(kNotSet);
    key[0] = ScaleX(params.width);
    m_writer->StartCell(m_styles->CellStyle(key), params.classes, kNotSet,
                        params.horizontalAlignment, params.verticalAlignment, params.columnSpan,
                        params.rowSpan);
}

void HTMLOutputDevice::EndCell() {
    m_writer->WriteTag(HTMLGenerator::TD, HTMLGenerator::END_TAG, 0, 0);
    m_writer->Flush();
    EndElement(CELL);
}

unsigned HTMLOutputDevice::DefineFontName(const DefineFontNameParams& params) {
    return m_styles->DefineFontName(params.name, params.fixedPitch, params.serif);
}

unsigned HTMLOutputDevice::DefineFont(const DefineFontParams& params) {
    return m_styles->DefineFont(params.fontName, params.size, params.color);
}

void HTMLOutputDevice::StartFont(unsigned font) {
    StartElement(FONT, font);
    m_writer->StartFontSpan(font);
}

void HTMLOutputDevice::EndFont() {
    m_writer->WriteTag(HTMLGenerator::SPAN, HTMLGenerator::END_TAG, 0, 0);
    m_writer->Flush();
    EndElement(FONT);
}

// An anchor has no end call and no stack entry, and by itself it does not make the document count
// as non-empty.
void HTMLOutputDevice::AddAnchor(const Vrel::WString& name) {
    m_writer->WriteAnchor(name);
}

void HTMLOutputDevice::StartPreformatted() {
    StartElement(PREFORMATTED);
    m_writer->StartPreformatted();
}

void HTMLOutputDevice::EndPreformatted() {
    m_writer->EndPreformatted();
    EndElement(PREFORMATTED);
}

}  // namespace DudovOduvuzaruvNS
