// One story of a Word document into device events: the walk over pieces and runs, paragraphs
// with their properties, lists as bullet events, fields cut out and put back as links or
// results, and table paragraphs gathered into rows and cells and written as tables.
#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "HTMLStyleSheet.h"
#include "VrelBase/StringUtil.h"
#include "word/DOCReaderState.h"

namespace DudovOduvuzaruvNS {

namespace {

constexpr char16_t kFieldStart = 0x13;
constexpr char16_t kFieldSeparator = 0x14;
constexpr char16_t kFieldEnd = 0x15;
constexpr char16_t kCellMark = 0x07;
// Word has nine list levels; a damaged level is held to that many bullet events.
constexpr unsigned kMaxListDepth = 9;

// One field cut out of the text. Until ParseField sets complete, WriteParagraph and WriteField
// pass over it, so a kind that is not handled leaves nothing in the output.
struct DOCField {
    int kind = 0;
    bool complete = false;
    Vrel::WString instruction;
    Vrel::WString target;
    Vrel::WString result;
};

struct DOCTextRun {
    DOCCharacterProperties chp;
    ConverterString text;
};

// Either run or field is set, not both. The order of entries is the order in which they are
// written.
struct DOCEntry {
    std::shared_ptr<DOCTextRun> run;
    std::shared_ptr<DOCField> field;
};

struct DOCParagraph {
    DOCParagraphProperties pap;
    std::vector<DOCEntry> entries;
};
using ParagraphPtr = std::shared_ptr<DOCParagraph>;

// A cell list is opened by the mark that ends the cell before it, so a closed row has one list
// more than it has real cells. Two cells give three lists; the third takes the row-end paragraph
// and is not written.
struct DOCTableRow {
    // Empty when the table ended before the row-end mark came; such a row is written without
    // widths or spans.
    std::optional<DOCTableRowProperties> tap;
    std::vector<std::vector<ParagraphPtr>> cells;
};

// What WriteTable works out for one cell. left is in the units of the row's edges and width is a
// tenth of that. A removed cell keeps its place, so that indexes still match the row's cell lists.
struct DOCCellLayout {
    std::uint16_t flags = 0;
    unsigned width = 0;
    unsigned columnSpan = 1;
    unsigned rowSpan = 1;
    std::int32_t left = 0;
    bool removed = false;
};

struct DOCTable {
    std::vector<DOCTableRow> rows;
    // Rows are opened by the first paragraph that needs one, so no empty row is left behind after
    // the last EndRow.
    bool rowOpen = false;

    DOCTableRow& CurrentRow() {
        if (!rowOpen) {
            rows.emplace_back();
            rowOpen = true;
        }
        return rows.back();
    }
    void AddParagraph(const ParagraphPtr& paragraph) {
        DOCTableRow& row = CurrentRow();
        if (row.cells.empty()) {
            row.cells.emplace_back();
        }
        row.cells.back().push_back(paragraph);
    }
    void NewCell() { CurrentRow().cells.emplace_back(); }
    void EndRow(const std::optional<DOCTableRowProperties>& tap) {
        CurrentRow().tap = tap;
        rowOpen = false;
    }
};

Vrel::WString Strip(const Vrel::WString& text) {
    Vrel::WString copy = text;
    Vrel::StripLeadingBlanks(copy);
    Vrel::StripTrailingBlanks(copy);
    return copy;
}

// t is the whole field, from start mark to end mark. The text after the first separator, less the
// end mark, is the result: for start, A, B, separator, C, D, end the size is 7 and the separator
// is at 3, so substr(4, 2) gives C and D. A field with no separator stays incomplete.
void ParseField(DOCField& field, const Vrel::WString& t) {
    if (t.size() < 3) {
        return;
    }
    const std::size_t x = t.find(kFieldSeparator);
    const int kind = field.kind;
    if (kind == 15 || kind == 31 || kind == 70 || kind == 89 || kind == 93 || kind == 94) {
        if (x != Vrel::WString::npos && t.size() - x >= 3) {
            field.result = t.substr(x + 1, t.size() - x - 2);
            field.complete = true;
        }
        return;
    }
    // Of the handled kinds, 88 is the one that also needs a target, taken from the instruction
    // before the separator.
    if (kind != 88 || x == Vrel::WString::npos) {
        return;
    }
    if (x > 2) {
        field.instruction = Strip(t.substr(1, x - 2));
    }
    if (t.size() - x >= 3) {
        field.result = t.substr(x + 1, t.size() - x - 2);
    }
    // The target stands between two quotes or, without a quote, between the first two blanks; the
    // character found serves as its own closing mark. From X "a b" c come the target a b and the
    // instruction X. With no closing mark the target runs to the end.
    std::size_t q = field.instruction.find(u'"');
    if (q == Vrel::WString::npos) {
        q = field.instruction.find(u' ');
    }
    if (q != Vrel::WString::npos) {
        const char16_t quote = field.instruction[q];
        const std::size_t close = field.instruction.find(quote, q + 1);
        field.target = Strip(field.instruction.substr(
            q + 1, close == Vrel::WString::npos ? Vrel::WString::npos : close - q - 1));
        field.instruction = Strip(field.instruction.substr(0, q));
    }
    // A result that opens with another field's start mark is refused, since its first characters
    // would be field code and not text to read.
    field.complete = !field.result.empty() && field.result.front() != kFieldStart;
}

// Turns one story into device events. Convert cuts the pieces into runs and NewParagraph opens
// paragraphs; outside tables a paragraph is written only when the next one begins or the story
// ends. Inside a table paragraphs are gathered and WriteTable sends them together, as spans depend
// on rows still to come. ConvertStory makes a new object for each story, so paragraph, table and
// bullet state starts fresh.
class StoryWriter {
public:
    StoryWriter(DOCReaderState& state, unsigned storyFlag)
        : m_state(state), m_device(state.Device()), m_flag(storyFlag) {}

    void Convert(std::uint32_t start, std::uint32_t end);

private:
    // lastByte and endPiece mean something only when ended is true, that is, when the matching end
    // mark was found. field can still be null then, if the field table has no entry for the start;
    // the field's text is cut out and nothing is put back.
    struct FieldRead {
        std::shared_ptr<DOCField> field;
        bool ended = false;
        std::uint32_t lastByte = 0;
        long endPiece = -1;
    };

    FieldRead ReadField(long pieceIndex, std::uint32_t s);
    bool FindParagraphEnd(long pieceIndex, std::uint32_t p, std::uint32_t& end) const;
    DOCParagraphProperties ParagraphAt(const DOCPropertyModifierGroup* group);
    void NewParagraph(const DOCParagraphProperties& pap);
    void WriteParagraph(const DOCParagraph& paragraph);
    void WriteRun(DOCTextRun& run);
    void WriteField(const DOCField& field);
    void WriteTable(DOCTable& table);
    void CheckProgress();

    DOCReaderState& m_state;
    OutputDevice& m_device;
    unsigned m_flag;
    // Null when the table is absent or has no loaded page, and then no page is loaded on demand in
    // this story either. Loading goes through m_state, because this pointer is const.
    const DOCFormattedPages* m_papx = nullptr;
    const DOCFormattedPages* m_chpx = nullptr;
    // Shared with a cell of the open table: entries added here after NewParagraph appear in the
    // table too.
    ParagraphPtr m_paragraph;
    std::unique_ptr<DOCTable> m_table;
    // A field met with no text before it in its run. It waits for the next text, since only then
    // is it known whether a new paragraph starts.
    std::shared_ptr<DOCField> m_pendingField;
    // The number of StartBullet calls not yet matched by EndBullet.
    unsigned m_depth = 0;
    // Set when the last text ended in 0x0C, 0x0D or a cell mark, so that the next text opens a
    // paragraph.
    bool m_startsParagraph = true;
    // The current paragraph closes a table row: its text is dropped and its cell mark ends the
    // row.
    bool m_rowEnd = false;
};

// Follows the field whose start mark is at file position s to its matching end mark, through as
// many pieces as it spans. text gathers everything on the way, nested fields and marks included.
// ended stays false when the pieces or the read budget run out, or a read gives nothing.
StoryWriter::FieldRead StoryWriter::ReadField(long pieceIndex, std::uint32_t s) {
    FieldRead read;
    const auto& pieces = m_state.pieces->Pieces();
    const DOCStream& doc = *m_state.document;
    long index = pieceIndex;
    const DOCPiece* piece = &pieces[index];
    const unsigned firstUnit = piece->encoding == -1 ? 2 : 1;
    // The start mark at s is already counted and scanning begins after it. A nested field takes
    // the depth to 2 and its end mark back to 1, so only the outer end mark stops the loop.
    int depth = 1;
    Vrel::WString text;
    std::uint32_t previous = s;
    std::uint32_t scan = s + firstUnit;
    while (depth > 0) {
        const unsigned unit = piece->encoding == -1 ? 2 : 1;
        const auto pieceEnd = static_cast<std::uint32_t>(std::min<std::uint64_t>(
            static_cast<std::uint64_t>(piece->fc) + piece->byteLength, doc.Size()));
        bool found = false;
        bool isStart = false;
        std::uint32_t hit = 0;
        std::uint8_t block[256];
        std::uint32_t at = scan;
        while (!found && at + unit <= pieceEnd) {
            const unsigned want = std::min<std::uint32_t>(sizeof block, pieceEnd - at);
            const unsigned got = doc.Read(at, block, want);
            const unsigned units = got / unit;
            if (units == 0 || !m_state.Spend(got)) {
                return read;
            }
            for (unsigned i = 0; i < units; ++i) {
                const std::uint16_t u = unit == 2 ? GetU16(block + 2 * i) : block[i];
                if (u == kFieldStart || u == kFieldEnd) {
                    found = true;
                    hit = at + unit * i;
                    isStart = u == kFieldStart;
                    break;
                }
            }
            at += units * unit;
        }
        if (found) {
            depth += isStart ? 1 : -1;
            ReadText(doc, previous, hit + unit - previous, piece->encoding, text);
            scan = hit + unit;
            previous = scan;
            continue;
        }
        // The rest of this piece belongs to the field too. It is copied before moving on, because
        // the next piece may have another encoding.
        if (pieceEnd > previous) {
            ReadText(doc, previous, pieceEnd - previous, piece->encoding, text);
        }
        // Pieces are followed in table order, whatever their file positions. One that starts at or
        // past the document's end has nothing to read.
        do {
            ++index;
        } while (index < static_cast<long>(pieces.size()) && pieces[index].fc >= doc.Size());
        if (index >= static_cast<long>(pieces.size())) {
            return read;  // the field has no end
        }
        piece = &pieces[index];
        previous = piece->fc;
        scan = piece->fc;
    }
    read.ended = true;
    read.lastByte = scan - 1;
    read.endPiece = index;
    const DOCPiece& first = pieces[pieceIndex];
    // The field table is keyed by character position, so the file position is turned back: with
    // first.cp = 40, first.fc = 1000, two-byte units and s = 1010, cp is 40 + 10 / 2 = 45.
    const std::uint32_t cp = first.cp + (s - first.fc) / firstUnit;
    const int kind = m_state.fields.KindAt(cp);
    if (kind >= 0) {
        read.field = std::make_shared<DOCField>();
        read.field->kind = kind;
        ParseField(*read.field, text);
    }
    return read;
}

// Looks for the first piece that holds the last byte of its own paragraph run. Say the piece
// covers 1000 to 1099 and the run ends at 1200: byte 1199 is outside, so the search goes on at the
// next piece's fc. If that is 3000 and the run there ends at 3050, the result is 3049. It gives up
// when no loaded page holds p.
bool StoryWriter::FindParagraphEnd(long pieceIndex, std::uint32_t p, std::uint32_t& end) const {
    if (m_papx == nullptr) {
        return false;
    }
    const auto& pieces = m_state.pieces->Pieces();
    long index = pieceIndex;
    while (index < static_cast<long>(pieces.size()) && m_papx->Contains(p)) {
        const std::uint32_t runEnd = m_papx->RunEnd(p);
        if (runEnd == 0) {
            return false;
        }
        const std::uint32_t last = runEnd - 1;
        if (pieces[index].HoldsFc(last)) {
            end = last;
            return true;
        }
        ++index;
        if (index >= static_cast<long>(pieces.size())) {
            return false;
        }
        p = pieces[index].fc;
    }
    return false;
}

// The style comes first and the group's own changes go over it, so direct formatting wins. A null
// group gives default properties, without a style.
DOCParagraphProperties StoryWriter::ParagraphAt(const DOCPropertyModifierGroup* group) {
    DOCParagraphProperties pap;
    if (group == nullptr) {
        return pap;
    }
    if (m_state.styles) {
        pap = m_state.styles->ParagraphProperties(group->istd, m_state.paragraphCounter);
    }
    pap.Apply(*group, m_state.data.get(), m_state.word97, m_state.paragraphCounter);
    return pap;
}

// The order of steps matters. The finished paragraph is written while its bullets are still open;
// then surplus bullets are closed, a table that has ended is written, and new bullets are opened
// last so that they enclose the new paragraph. Paragraphs in a table are not written here, as the
// table holds them.
void StoryWriter::NewParagraph(const DOCParagraphProperties& pap) {
    if (!m_table && m_paragraph) {
        WriteParagraph(*m_paragraph);
    }
    m_paragraph = std::make_shared<DOCParagraph>();
    m_paragraph->pap = pap;
    // Level 0 needs one open bullet, hence ilvl + 1; an ilvl of 255 would give 256 and is held to
    // 9. A paragraph outside a list needs none.
    const unsigned target = pap.ilfo > 0 ? std::min<unsigned>(pap.ilvl + 1u, kMaxListDepth) : 0;
    while (m_depth > target) {
        m_device.EndBullet();
        --m_depth;
    }
    if (m_table && pap.inTable == 0) {
        WriteTable(*m_table);
        m_table.reset();
    }
    if (!m_table && pap.inTable != 0) {
        m_table = std::make_unique<DOCTable>();
    }
    if (m_table) {
        m_table->AddParagraph(m_paragraph);
    }
    while (m_depth < target) {
        m_device.StartBullet();
        ++m_depth;
    }
    m_rowEnd = m_table && pap.ttp != 0;
}

void StoryWriter::CheckProgress() {
    ++m_state.runsConverted;
    const std::uint32_t count = m_state.runsConverted;
    // A run may be cut further at piece ends and fields, so the count can pass the total. Nothing
    // is reported then, which keeps the fraction at or below 1.
    if (m_state.totalRuns != 0 && count <= m_state.totalRuns &&
        count % m_state.reportInterval == 0 && !m_state.progress.IsNull()) {
        m_state.progress->SetProgress(static_cast<double>(count) /
                                      static_cast<double>(m_state.totalRuns));
    }
}

// Walks from the piece holding start to the one holding end. Each step takes the text from a to
// the next boundary, cuts out a field that starts in it, settles the paragraph and adds the run.
// The piece table and document stream must be set; the style sheet and both page tables may be
// absent.
void StoryWriter::Convert(std::uint32_t start, std::uint32_t end) {
    m_papx =
        m_state.paragraphs && !m_state.paragraphs->Empty() ? m_state.paragraphs.get() : nullptr;
    m_chpx =
        m_state.characters && !m_state.characters->Empty() ? m_state.characters.get() : nullptr;
    const auto& pieces = m_state.pieces->Pieces();
    const DOCStream& doc = *m_state.document;

    std::uint32_t pageWidth = 12240;
    // The section of the first piece sets the width for the whole story. Section positions must
    // have been turned into file positions by now, as they are compared with fc values here and in
    // cut.
    if (!m_state.sections.groups.empty() && !pieces.empty()) {
        const long section = m_state.sections.SectionOf(pieces.front().fc);
        if (section >= 0) {
            const std::uint16_t width = SectionPageWidth(*m_state.sections.groups[section]);
            if (width != 0) {
                pageWidth = width;
            }
        }
    }
    OutputDevice::StartSectionParams section;
    // Twentieths of a point become points: 12240 gives 612. A width below 20 gives 0 and is sent
    // as not set.
    const auto points = static_cast<std::uint16_t>(pageWidth / 20);
    section.width = points == 0 ? kNotSet : points;
    m_device.StartSection(section);

    const long startPiece = m_state.pieces->PieceOfFc(start);
    long endPiece = m_state.pieces->PieceOfFc(end);
    if (startPiece >= 0) {
        // When no piece holds end, the walk goes on to the last piece.
        if (endPiece < 0) {
            endPiece = static_cast<long>(pieces.size()) - 1;
        }
        bool ended = false;
        std::uint32_t resumeAt = 0;
        bool resume = false;
        for (long index = startPiece; index <= endPiece && !ended && !m_state.Stopped(); ++index) {
            const DOCPiece& piece = pieces[index];
            std::uint32_t from = piece.fc;
            if (index == startPiece && start > from) {
                from = start;
            }
            // A field begun in another piece ended in this one; the bytes before resumeAt were
            // already read as part of it.
            if (resume) {
                from = std::max(from, resumeAt);
                resume = false;
            }
            const std::uint64_t pieceEnd = static_cast<std::uint64_t>(piece.fc) + piece.byteLength;
            std::uint32_t to =
                static_cast<std::uint32_t>(std::min<std::uint64_t>(pieceEnd, 0xFFFFFFFFu));
            if (index == endPiece && end < to && end >= piece.fc) {
                to = end;
            }
            const std::int32_t encoding =
                m_state.word97 && piece.encoding == 256 ? 0 : piece.encoding;
            const unsigned unit = piece.encoding == -1 ? 2 : 1;

            std::set<std::uint32_t> boundaries;
            // Rebuilds the set of boundaries from a to the end of the piece. It runs again after a
            // page load, since the new page may bring run starts the set lacks; without them a run
            // could reach across a change of properties.
            auto cut = [&](std::uint32_t a) {
                boundaries.clear();
                for (std::uint32_t position : m_state.sections.positions) {
                    if (position > a && position < to) {
                        boundaries.insert(position);
                    }
                }
                if (m_papx != nullptr) {
                    m_papx->Boundaries(a, to, boundaries);
                }
                if (m_chpx != nullptr) {
                    m_chpx->Boundaries(a, to, boundaries);
                }
            };
            cut(from);
            std::uint32_t a = from;
            bool jumped = false;
            while (a < to && !m_state.Stopped()) {
                bool added = false;
                // At most one page of each kind is loaded per step. The call stands before added
                // in the expression, so that a true value cannot skip it.
                if (m_papx != nullptr && !m_papx->Contains(a)) {
                    added = m_state.paragraphs->LoadNextPage() || added;
                }
                if (m_chpx != nullptr && !m_chpx->Contains(a)) {
                    added = m_state.characters->LoadNextPage() || added;
                }
                if (added) {
                    cut(a);
                }
                // The set can contain a itself, so the search is for a position strictly after it.
                // That keeps b above a and the walk moving.
                auto next = boundaries.upper_bound(a);
                std::uint32_t b = next != boundaries.end() ? *next : to;
                // A UTF-16 run ends on a whole unit.
                if (unit == 2 && (b - a) % 2 != 0 && b < to) {
                    ++b;
                }
                // What has been gathered is still written, because the closing steps after the
                // loop run whatever ended the walk.
                if (!m_state.Spend(b - a)) {
                    ended = true;
                    break;
                }
                auto run = std::make_shared<DOCTextRun>();
                run->text.StringAttributes() = m_flag;
                Vrel::WString& text = run->text.String();
                if (a < doc.Size()) {
                    ReadText(doc, a, b - a, encoding, text);
                }
                std::uint32_t continueAt = b;
                std::shared_ptr<DOCField> fieldAfterRun;
                // The run keeps the text before the field, and the walk resumes after the field.
                // In one-byte text with a = 1000, k = 5 and an end mark at 1039, five characters
                // stay and the next run starts at 1040.
                const std::size_t k = text.find(kFieldStart);
                if (k != Vrel::WString::npos) {
                    const FieldRead field =
                        ReadField(index, a + static_cast<std::uint32_t>(k) * unit);
                    text.erase(k);
                    // Without an end mark the story stops here, though the text before the field
                    // is still added below.
                    if (!field.ended) {
                        ended = true;
                    } else if (field.endPiece != index) {
                        jumped = true;
                        resume = true;
                        resumeAt = field.lastByte + 1;
                        // The loop's ++index then arrives at the piece in which the field ended.
                        index = field.endPiece - 1;
                    } else {
                        continueAt = field.lastByte + 1;
                    }
                    if (field.field) {
                        if (text.empty()) {
                            m_pendingField = field.field;
                        } else {
                            fieldAfterRun = field.field;
                        }
                    }
                }
                if (!text.empty()) {
                    // Saved before the flag is updated from this run's last character, which
                    // concerns the next run.
                    const bool starts = m_startsParagraph;
                    const char16_t last = text.back();
                    m_startsParagraph = last == 0x0C || last == 0x0D;
                    DOCParagraphProperties piecePap;
                    std::uint32_t paragraphEnd = 0;
                    bool hasEnd = false;
                    // In a complex document the properties are taken at the paragraph's end, and
                    // the modifiers of the piece holding that end go on top. hasEnd can be true
                    // only when m_papx is set.
                    if (m_state.complex) {
                        hasEnd = FindParagraphEnd(index, a, paragraphEnd);
                        if (hasEnd) {
                            piecePap = ParagraphAt(m_papx->GroupAt(paragraphEnd));
                            const long endPieceIndex = m_state.pieces->PieceOfFc(paragraphEnd);
                            if (endPieceIndex >= 0 && pieces[endPieceIndex].modifiers) {
                                piecePap.Apply(*pieces[endPieceIndex].modifiers, m_state.data.get(),
                                               m_state.word97, m_state.paragraphCounter);
                            }
                        }
                    }
                    // A paragraph run that begins at a opens a new paragraph even if the text
                    // before it had no closing mark. The last test below makes sure m_paragraph is
                    // not null from there on.
                    const bool papxStart = m_papx != nullptr && m_papx->IsRunStart(a);
                    if (starts || papxStart || !m_paragraph) {
                        DOCParagraphProperties pap;
                        if (m_state.complex) {
                            pap = piecePap;
                        } else if (m_papx != nullptr && m_papx->Contains(a)) {
                            pap = ParagraphAt(m_papx->GroupAt(a));
                        }
                        NewParagraph(pap);
                    }
                    // Done after NewParagraph and ahead of this run, so the field lands in the
                    // right paragraph and in reading order.
                    if (m_pendingField) {
                        m_paragraph->entries.push_back({nullptr, m_pendingField});
                        m_pendingField.reset();
                    }
                    bool cellMark = false;
                    // 0x07 is a cell mark only inside a table; elsewhere it stays in the text and
                    // WriteRun changes it to 0x0D.
                    if (m_table) {
                        const std::size_t mark = text.find(kCellMark);
                        if (mark != Vrel::WString::npos) {
                            cellMark = true;
                            m_startsParagraph = true;
                            text.erase(mark);
                        }
                    }
                    if (!m_rowEnd) {
                        // Properties come in layers, later ones winning: the paragraph's style,
                        // the character run's group and, in a complex document, the modifiers of
                        // the piece that holds the paragraph's end.
                        DOCCharacterProperties chp;
                        if (m_state.styles) {
                            const std::uint16_t istd = m_state.complex
                                                           ? (hasEnd ? piecePap.istd : 0)
                                                           : m_paragraph->pap.istd;
                            chp =
                                m_state.styles->CharacterProperties(istd, m_state.characterCounter);
                        }
                        if (m_chpx != nullptr && m_chpx->Contains(a)) {
                            if (const DOCPropertyModifierGroup* group = m_chpx->GroupAt(a)) {
                                chp.Apply(*group, m_state.styles.get(), m_state.word97,
                                          m_state.characterCounter);
                            }
                        }
                        if (m_state.complex && hasEnd) {
                            const long endPieceIndex = m_state.pieces->PieceOfFc(paragraphEnd);
                            if (endPieceIndex >= 0 && pieces[endPieceIndex].modifiers) {
                                chp.Apply(*pieces[endPieceIndex].modifiers, m_state.styles.get(),
                                          m_state.word97, m_state.characterCounter);
                            }
                        }
                        run->chp = chp;
                        // A run left empty by a lone cell mark is stored too; WriteParagraph
                        // passes over it.
                        m_paragraph->entries.push_back({run, nullptr});
                    }
                    if (fieldAfterRun) {
                        m_paragraph->entries.push_back({nullptr, fieldAfterRun});
                    }
                    if (cellMark) {
                        // The same mark ends a cell or, in a row-end paragraph, the whole row,
                        // whose layout comes from that paragraph's properties.
                        if (m_rowEnd) {
                            m_table->EndRow(m_paragraph->pap.row);
                        } else {
                            m_table->NewCell();
                        }
                    }
                }
                CheckProgress();
                if (ended || jumped) {
                    break;
                }
                // Goes forward by at least one byte, so the walk cannot stand still.
                a = std::max(continueAt, a + 1);
            }
        }
    }
    while (m_depth > 0) {
        m_device.EndBullet();
        --m_depth;
    }
    // A table still being gathered holds the current paragraph: it is written whole.
    if (m_table) {
        // A field with no text after it has had no run to carry it, so it joins the last
        // paragraph, which the table shares.
        if (m_pendingField && m_paragraph) {
            m_paragraph->entries.push_back({nullptr, m_pendingField});
        }
        WriteTable(*m_table);
        m_table.reset();
    } else if (m_paragraph) {
        if (m_pendingField) {
            m_paragraph->entries.push_back({nullptr, m_pendingField});
        }
        WriteParagraph(*m_paragraph);
    }
    m_paragraph.reset();
    // Also reached after a stop or an early end, so the StartSection above is matched.
    m_device.EndSection();
}

void StoryWriter::WriteParagraph(const DOCParagraph& paragraph) {
    if (paragraph.entries.empty()) {
        return;
    }
    const DOCParagraphProperties& pap = paragraph.pap;
    // A paragraph of nothing but its mark gets no paragraph or alignment events, only the mark
    // itself. A list item is the exception, unless its ilvl is 255.
    const bool onlyMark = paragraph.entries.size() == 1 && paragraph.entries[0].run &&
                          paragraph.entries[0].run->text.String() == u"\r";
    const bool skipped = onlyMark && !(pap.ilfo > 0 && pap.ilvl != 255);
    if (!skipped) {
        auto indent = [](std::int32_t twips) -> unsigned {
            // Indents are sent as a tenth of the stored value: 720 gives 72. Zero, negative and
            // out-of-range values, and those below 10 that would round to 0, are sent as not set.
            if (twips <= 0 || twips >= 32767 || twips / 10 == 0) {
                return kNotSet;
            }
            return static_cast<unsigned>(twips / 10);
        };
        OutputDevice::StartParagraphParams params;
        const unsigned left = indent(pap.dxaLeft);
        const unsigned first = indent(pap.dxaLeft1);
        // The larger of the two, compared as unsigned (not set is the largest).
        params.firstLine = std::max(first, left);
        params.left = left;
        params.right = indent(pap.dxaRight);
        m_device.StartParagraph(params);
    }
    bool aligned = false;
    for (const DOCEntry& entry : paragraph.entries) {
        const bool handOn =
            entry.run ? !entry.run->text.String().empty() : entry.field && entry.field->complete;
        if (!handOn) {
            continue;
        }
        // Alignment is opened by the first entry that is handed on, so a paragraph with only empty
        // runs or incomplete fields gets none and must not end one.
        if (!aligned && !skipped) {
            static const unsigned kAlignments[4] = {ALIGN_LEFT, ALIGN_CENTER, ALIGN_RIGHT,
                                                    ALIGN_JUSTIFY};
            m_device.StartAlignment(pap.jc < 4 ? kAlignments[pap.jc] : ALIGN_LEFT);
            aligned = true;
        }
        if (entry.run) {
            // A paragraph is written once: its runs may be changed as they are written.
            WriteRun(*entry.run);
        } else {
            WriteField(*entry.field);
        }
    }
    if (!skipped) {
        if (aligned) {
            m_device.EndAlignment();
        }
        m_device.EndParagraph();
    }
}

// Changes the run in place: characters are replaced first, then font and attributes are worked out
// from chp. A second call on the same run would start from the changed text.
void StoryWriter::WriteRun(DOCTextRun& run) {
    const DOCCharacterProperties& chp = run.chp;
    Vrel::WString& text = run.text.String();
    const bool special = (chp.flags & DOCCharacterProperties::kSpecial) != 0;
    // In a special run an opening bracket is a placeholder for symbolChar; other special text is
    // emptied and so not written.
    if (special) {
        if (text == u"(") {
            text = Vrel::WString(1, static_cast<char16_t>(chp.symbolChar));
        } else {
            text.clear();
        }
    } else {
        // Replaced before the lone-mark test below, so a run of just 0x0C has become 0x0D by then
        // and is written as a lone mark too.
        for (char16_t& c : text) {
            switch (c) {
                case 0x07:
                case 0x0B:
                case 0x0C:
                case 0x0E:
                    c = 0x0D;
                    break;
                case 0x08:
                case 0x13:
                case 0x14:
                case 0x15:
                case 0xA0:
                    c = 0x20;
                    break;
                case 0x1E:
                case 0x1F:
                    c = 0x2D;
                    break;
                default:
                    break;
            }
        }
    }
    if (text.empty() || (chp.flags & DOCCharacterProperties::kDeleted) != 0) {
        return;
    }
    // A lone mark carries the story flag only, with no font and no attributes from chp.
    if (text == u"\r") {
        m_device.WriteString(run.text, Vrel::WString(), Vrel::WString());
        return;
    }
    bool font = false;
    unsigned fontName = 0;
    // When the font is not in the table, the text goes out without StartFont, and its size and
    // colour are not sent either. Size is half of hps: 24 gives 12, while 0 and 1 fall back to 10.
    if (m_state.fonts.Find(special ? chp.symbolFont : chp.ftc, fontName)) {
        OutputDevice::DefineFontParams params;
        params.fontName = fontName;
        params.size = chp.hps / 2 != 0 ? chp.hps / 2u : 10u;
        params.color = chp.colour == 0xFFFFFF ? 0 : chp.colour;
        const unsigned id = m_device.DefineFont(params);
        // EndFont may be called only for a font that was started, which is what the flag records.
        if (id != kNotSet) {
            m_device.StartFont(id);
            font = true;
        }
    }
    // Refers into run.text, which already carries the story flag; bits are added with |= so that
    // it is kept.
    unsigned& attributes = run.text.StringAttributes();
    using C = DOCCharacterProperties;
    // Embossed and engraved text is sent as bold and, below, struck-out text as underlined.
    if ((chp.flags & (C::kBold | C::kEmboss | C::kEngrave)) != 0) {
        attributes |= ConverterString::kBold;
    }
    if ((chp.flags & C::kItalic) != 0) {
        attributes |= ConverterString::kItalic;
    }
    if (chp.kul != 0 || (chp.flags & (C::kStrike | C::kDoubleStrike)) != 0) {
        attributes |= ConverterString::kUnderline;
    }
    if ((chp.flags & C::kHidden) != 0) {
        attributes |= ConverterString::kHidden;
    }
    if ((chp.flags & C::kSmallCaps) != 0) {
        Vrel::ToLowerInPlace(text);
    } else if ((chp.flags & C::kCaps) != 0) {
        Vrel::ToUpperInPlace(text);
    }
    m_device.WriteString(run.text, Vrel::WString(), Vrel::WString());
    if (font) {
        m_device.EndFont();
    }
}

// Writes the result with the story flag but without a font, since a field keeps no character
// properties. Kind 88 also passes its target and is left out when target or result is empty.
void StoryWriter::WriteField(const DOCField& field) {
    if (!field.complete) {
        return;
    }
    if (field.kind == 88) {
        if (!field.target.empty() && !field.result.empty()) {
            ConverterString run(field.result);
            run.StringAttributes() = m_flag;
            m_device.WriteString(run, field.target, Vrel::WString());
        }
        return;
    }
    if (!field.result.empty()) {
        ConverterString run(field.result);
        run.StringAttributes() = m_flag;
        m_device.WriteString(run, Vrel::WString(), Vrel::WString());
    }
}

// Works in three stages: a layout per row, from merge flags or from shared edges; then vertical
// merges, which move text into the top cell; then the device events. The first two change the
// rows, so a table can be written only once.
void StoryWriter::WriteTable(DOCTable& table) {
    if (table.rows.empty()) {
        return;
    }
    // Layout: one descriptor per written cell.
    std::vector<std::vector<DOCCellLayout>> layout(table.rows.size());
    // One horizontally merged cell in any row makes the whole table use the merge flags. Otherwise
    // column spans are worked out by comparing the rows' edges.
    bool merged = false;
    for (const DOCTableRow& row : table.rows) {
        if (row.tap) {
            for (int c = 0; c < row.tap->itcMac && c < 64; ++c) {
                if ((row.tap->cellFlags[c] & 3) != 0) {
                    merged = true;
                }
            }
        }
    }
    // Edges at 1000 and 3400 give 240. Edges out of order give 0, which is sent as not set.
    // Reading c + 1 means that n cells need n + 1 edges.
    auto cellWidth = [](const DOCTableRowProperties& tap, int c) {
        const int difference = tap.center[c + 1] - tap.center[c];
        return difference > 0 ? static_cast<unsigned>(difference / 10) : 0u;
    };
    if (merged) {
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            DOCTableRow& row = table.rows[r];
            if (!row.tap) {
                continue;
            }
            // Refers to *row.tap itself, so changes made through mutableTap below are seen by this
            // loop's own tests.
            const DOCTableRowProperties& tap = *row.tap;
            std::size_t c = 0;
            while (c < static_cast<std::size_t>(tap.itcMac) && c < row.cells.size() && c < 64) {
                DOCCellLayout cell;
                cell.flags = tap.cellFlags[c];
                cell.width = cellWidth(tap, static_cast<int>(c));
                cell.left = tap.center[c];
                // Bit 1 opens a merge, and the cells after it with bit 2 join it: flags 1, 2, 2, 0
                // give one cell of three columns and then a plain one. The paragraphs of joined
                // cells move along.
                if ((cell.flags & 1) != 0) {
                    std::size_t next = c + 1;
                    while (next < row.cells.size() && next < static_cast<std::size_t>(tap.itcMac) &&
                           (tap.cellFlags[next] & 2) != 0) {
                        ++cell.columnSpan;
                        cell.width += cellWidth(tap, static_cast<int>(next));
                        auto& into = row.cells[c];
                        into.insert(into.end(), row.cells[next].begin(), row.cells[next].end());
                        row.cells[next].clear();
                        ++next;
                    }
                    // The merged cells leave the row (their flags too).
                    row.cells.erase(row.cells.begin() + static_cast<std::ptrdiff_t>(c + 1),
                                    row.cells.begin() + static_cast<std::ptrdiff_t>(next));
                    DOCTableRowProperties& mutableTap = *row.tap;
                    // Flags and edges shift by as many places as cells were erased, so that c + 1
                    // means the same cell in all of them. With c = 1 and next = 4, two cells leave
                    // and itcMac drops by 2.
                    std::copy(mutableTap.cellFlags.begin() + static_cast<std::ptrdiff_t>(next),
                              mutableTap.cellFlags.end(),
                              mutableTap.cellFlags.begin() + static_cast<std::ptrdiff_t>(c + 1));
                    std::copy(mutableTap.center.begin() + static_cast<std::ptrdiff_t>(next),
                              mutableTap.center.end(),
                              mutableTap.center.begin() + static_cast<std::ptrdiff_t>(c + 1));
                    mutableTap.itcMac =
                        static_cast<std::int16_t>(mutableTap.itcMac - (next - c - 1));
                }
                layout[r].push_back(cell);
                ++c;
            }
        }
    } else {
        // The edges of all rows together form the column grid. If one row has edges 0, 1000, 2000
        // and another 0, 2000, the second row's cell starts at 0, meets 1000 and gets a span of 2;
        // 2000 closes it.
        std::set<std::int16_t> edges;
        for (const DOCTableRow& row : table.rows) {
            if (row.tap) {
                for (int i = 0; i <= row.tap->itcMac && i < 65; ++i) {
                    edges.insert(row.tap->center[i]);
                }
            }
        }
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            const DOCTableRow& row = table.rows[r];
            if (!row.tap) {
                continue;
            }
            const DOCTableRowProperties& tap = *row.tap;
            int nextCell = 0;
            bool havePrevious = false;
            std::int16_t previous = 0;
            for (std::int16_t edge : edges) {
                // Edges less than 3 apart count as one column line. The match with the row's own
                // edge below allows the same difference, so a cell is still found if its
                // neighbour's edge was the one kept.
                if (havePrevious && std::abs(edge - previous) < 3) {
                    continue;
                }
                havePrevious = true;
                previous = edge;
                // The row's last edge closes its last cell; past it nothing belongs to the row.
                if (tap.itcMac > 0 && nextCell >= tap.itcMac &&
                    edge >= tap.center[tap.itcMac] - 2) {
                    break;
                }
                if (nextCell < tap.itcMac && std::abs(edge - tap.center[nextCell]) < 3) {
                    DOCCellLayout cell;
                    cell.flags = tap.cellFlags[nextCell];
                    cell.width = cellWidth(tap, nextCell);
                    cell.left = tap.center[nextCell];
                    layout[r].push_back(cell);
                    ++nextCell;
                } else if (!layout[r].empty()) {
                    ++layout[r].back().columnSpan;
                }
            }
        }
    }
    // Vertical merges.
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        for (std::size_t c = 0; c < layout[r].size(); ++c) {
            DOCCellLayout& cell = layout[r][c];
            // Rows are taken from the top, so a cell already joined to one above does not start a
            // merge of its own.
            if (cell.removed || (cell.flags & 0x40) == 0) {
                continue;
            }
            for (std::size_t below = r + 1; below < table.rows.size(); ++below) {
                auto& cells = layout[below];
                std::size_t match = cells.size();
                // Finds the cell that covers this cell's left edge. With cells at 0, 1000 and 2000
                // and a left edge of 1000, the first fails because its neighbour starts at 1000,
                // and the second matches.
                for (std::size_t i = 0; i < cells.size(); ++i) {
                    if (cells[i].removed) {
                        continue;
                    }
                    const bool startsBefore = cells[i].left <= cell.left + 3;
                    std::size_t n = i + 1;
                    while (n < cells.size() && cells[n].removed) {
                        ++n;
                    }
                    const bool endsAfter = n >= cells.size() || cells[n].left > cell.left;
                    if (startsBefore && endsAfter) {
                        match = i;
                        break;
                    }
                }
                // The merge ends at the first row with no match or without bit 0x20 there; rows
                // further down are not joined to this cell even if they have the bit.
                if (match == cells.size() || (cells[match].flags & 0x20) == 0) {
                    break;
                }
                ++cell.rowSpan;
                // The layout follows the row's properties and the lists follow the cell marks, so
                // one can be longer than the other.
                if (c < table.rows[r].cells.size() && match < table.rows[below].cells.size()) {
                    auto& into = table.rows[r].cells[c];
                    auto& from = table.rows[below].cells[match];
                    into.insert(into.end(), from.begin(), from.end());
                    from.clear();
                }
                cells[match].removed = true;
            }
        }
    }
    OutputDevice::StartTableParams tableParams;
    tableParams.width = kNotSet;
    tableParams.borderWidth = 1;
    tableParams.borderColor = 0;
    m_device.StartTable(tableParams);
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        DOCTableRow& row = table.rows[r];
        // A row with fewer than two lists has no closed cell to write.
        if (row.cells.size() < 2) {
            continue;
        }
        OutputDevice::StartRowParams rowParams;
        if (row.tap) {
            // The sign is dropped: -480 and 480 both give 48.
            const unsigned height = static_cast<unsigned>(std::abs(row.tap->height) / 10);
            rowParams.height = height == 0 ? kNotSet : height;
        }
        m_device.StartRow(rowParams);
        // Follows the cells written and not the index, so the first cell left after vertical
        // merges gets the first-cell border.
        bool firstCell = true;
        for (std::size_t c = 0; c + 1 < row.cells.size(); ++c) {
            const DOCCellLayout* cell = c < layout[r].size() ? &layout[r][c] : nullptr;
            if (cell != nullptr && cell->removed) {
                continue;  // merged into the cell above
            }
            OutputDevice::StartCellParams cellParams;
            const std::string& border =
                HTMLStyleSheet::CSS_CellBorder(r == 0, true, firstCell, true);
            if (!border.empty()) {
                cellParams.classes.push_back(border);
            }
            if (cell != nullptr) {
                cellParams.width = cell->width == 0 ? kNotSet : cell->width;
                // Two bits give the alignment: flags of 0x80 give 1, middle, and 0x100 give 2,
                // bottom. 0 and 3 mean top.
                const unsigned v = (cell->flags >> 7) & 3;
                cellParams.verticalAlignment = v == 1   ? VALIGN_MIDDLE
                                               : v == 2 ? VALIGN_BOTTOM
                                                        : VALIGN_TOP;
                cellParams.columnSpan = cell->columnSpan;
                cellParams.rowSpan = cell->rowSpan;
            }
            m_device.StartCell(cellParams);
            for (const ParagraphPtr& paragraph : row.cells[c]) {
                WriteParagraph(*paragraph);
            }
            m_device.EndCell();
            firstCell = false;
        }
        m_device.EndRow();
    }
    m_device.EndTable();
}

}  // namespace

// n entries take n + 1 four-byte positions and n two-byte values: an lcb of 22 gives 18 / 6 = 3. A
// shorter table stays empty, and KindAt then answers -1.
DOCFieldTable DOCFieldTable::Read(const DOCStream& table, std::uint32_t fc, std::uint32_t lcb) {
    DOCFieldTable fields;
    if (lcb > 4 && (lcb - 4) / 6 != 0) {
        fields.fields = DOCArray::Read(table, fc, (lcb - 4) / 6, 2);
    }
    return fields;
}

// A binary search, so positions must ascend. Only the first Count() positions are searched,
// because the one after them has no entry.
int DOCFieldTable::KindAt(std::uint32_t cp) const {
    const auto& positions = fields.positions;
    const std::size_t count = fields.Count();
    auto it = std::lower_bound(positions.begin(),
                               positions.begin() + static_cast<std::ptrdiff_t>(count), cp);
    if (it == positions.begin() + static_cast<std::ptrdiff_t>(count) || *it != cp) {
        return -1;
    }
    return fields.entries[static_cast<std::size_t>(it - positions.begin())][1];
}

// The piece table and document stream in state must be set before this call, as the writer uses
// them without a test.
void ConvertStory(DOCReaderState& state, std::uint32_t start, std::uint32_t end,
                  unsigned storyFlag) {
    StoryWriter(state, storyFlag).Convert(start, end);
}

}  // namespace DudovOduvuzaruvNS
