// Writing the pages of a presentation to an output device: one page per slide laid out as a
// frame table whose cell holds each shape as a positioned table of paragraphs, the header and
// footer boxes of the slide, then the slide's notes.
#include <algorithm>
#include <utility>

#include "HTMLStyleSheet.h"
#include "VrelCharset/Charset.h"
#include "powerpoint/PPTDocument.h"
#include "word/DOCStream.h"

namespace DudovOduvuzaruvNS {

namespace {

// Turns parsed slides, text runs and shape properties into nested calls on an OutputDevice.
// WriteDocument drives it: it prepares the header and footer texts once, then for each slide sorts
// the shapes, merges master properties into them and hands them to WriteShape. Text is read on
// demand: OpenText finds a record's body, ReadText consumes it piece by piece, and ReadParagraphs
// cuts it into paragraphs with their character runs, which WriteParagraph and WriteRun send out.
// All reads share m_stream and its cursor, while the font maps keep face names and device ids from
// one call to the next. The device expects strict nesting, so each Start call needs its End call,
// even where the two sit in different methods.
constexpr char16_t kCarriageReturn = 0x0D;
constexpr char16_t kBullet = 0x2022;

// Turns a computed extent into a device size: zero and negative values become kNotSet, larger ones
// are capped at 0x7FFFFFFF. A shape with left 300 and right 100 gives -200 and so has no set
// width.
unsigned Positive(std::int64_t value) {
    return value > 0 ? static_cast<unsigned>(std::min<std::int64_t>(value, 0x7FFFFFFF)) : kNotSet;
}

// Three separate style bits lead to bold, so 0x11 sets bold just once, while 0x6 gives italic with
// underline. Bits not tested here are dropped.
unsigned StyleAttributes(std::uint16_t fontStyle) {
    unsigned attributes = 0;
    if ((fontStyle & (0x1 | 0x10 | 0x200)) != 0) {
        attributes |= ConverterString::kBold;
    }
    if ((fontStyle & 0x2) != 0) {
        attributes |= ConverterString::kItalic;
    }
    if ((fontStyle & 0x4) != 0) {
        attributes |= ConverterString::kUnderline;
    }
    return attributes;
}

// Values other than 1, 2 and 3 fall back to left, so an unknown alignment in the document still
// gives a valid constant.
unsigned Alignment(std::uint16_t alignment) {
    switch (alignment) {
        case 1:
            return ALIGN_CENTER;
        case 2:
            return ALIGN_RIGHT;
        case 3:
            return ALIGN_JUSTIFY;
        default:
            return ALIGN_LEFT;
    }
}

OutputDevice::StartCellParams Cell(unsigned width, unsigned verticalAlignment) {
    OutputDevice::StartCellParams cell;
    cell.width = width;
    cell.horizontalAlignment = 1;
    cell.verticalAlignment = verticalAlignment;
    return cell;
}

// Sends text without opening a font, so it takes whatever font is in force on the device. The
// attributes replace those of the new run rather than adding to them.
void Write(OutputDevice& device, Vrel::WString text, unsigned attributes) {
    ConverterString run(std::move(text));
    run.StringAttributes() = attributes;
    device.WriteString(run, Vrel::WString(), Vrel::WString());
}

// The page's shapes sorted by `order`.
template <class Order>
void SortedShapes(const std::vector<std::shared_ptr<PPTDocument::Shape>>& page, Order order,
                  std::vector<const PPTDocument::Shape*>& out) {
    // The caller passes the same vector for page after page, so old entries must go first. The
    // pointers are borrowed: the page has to stay alive while they are in use.
    out.clear();
    for (const std::shared_ptr<PPTDocument::Shape>& shape : page) {
        out.push_back(shape.get());
    }
    // The order must be a strict weak ordering, as std::sort requires. Shapes that compare equal
    // come out in no guaranteed order.
    std::sort(out.begin(), out.end(), order);
}

// The offset must leave four bytes inside the 40-byte atom, so 36 is the highest usable value. The
// cast restores the sign, which lets Positive recognise negative sizes.
std::int32_t AtomI32(const std::array<std::uint8_t, 40>& atom, unsigned at) {
    return static_cast<std::int32_t>(GetU32(atom.data() + at));
}

}  // namespace

// Reads the record header at offset and gives back the type and the limits of the body, leaving
// the text itself to ReadText. On false the output arguments are not set, so callers must test the
// result first.
bool PPTDocument::OpenText(std::uint32_t offset, std::uint16_t& type, std::uint32_t& position,
                           std::uint32_t& end) {
    const std::uint32_t size = m_stream->Size();
    // The first test has to come before the subtraction, which would otherwise wrap for an offset
    // past the end. Fewer than eight bytes cannot hold a record header.
    if (offset >= size || size - offset < 8) {
        return false;
    }
    m_stream->Seek(offset);
    const PPTRecordHeader header = ReadHeader();
    type = header.type;
    position = header.Body();
    // The declared length is cut to what the stream holds: a body at 900 with length 500 in a
    // stream of 1000 bytes ends at 1000.
    end = position + std::min(header.length, size - position);
    return true;
}

// Takes the next piece of a text body and moves position past it, so successive calls continue
// where the last one stopped. The count means characters when inCharacters is set and bytes
// otherwise. The result is how much out grew, which may be less than was asked for when the body
// is short; 0 also stands for a record type that holds no text.
std::uint32_t PPTDocument::ReadText(std::uint32_t& position, std::uint32_t end, std::uint32_t count,
                                    bool inCharacters, Vrel::WString& out, std::uint16_t type) {
    if (type != 0x0FA0 && type != 0x0FBA && type != 0x0FA8) {
        return 0;
    }
    const bool wide = type != 0x0FA8;
    // Two-byte text needs twice the count in bytes, worked out in 64 bits so that a huge count
    // cannot overflow.
    std::uint64_t bytes = wide && inCharacters ? 2ull * count : count;
    // Limits the piece to the rest of the body, treating a position at or past the end as nothing
    // left. Asking for 5 wide characters with 7 bytes left gives 10, then 7, then 6 bytes after
    // the rounding below, so 3 characters.
    bytes = std::min<std::uint64_t>(bytes, position < end ? end - position : 0);
    if (wide) {
        bytes &= ~1ull;
    }
    if (bytes == 0) {
        return 0;
    }
    // Seeks on every call, because position belongs to the caller and other reads may have moved
    // the shared cursor since the last piece.
    m_stream->Seek(position);
    const std::uint8_t* raw = m_stream->Take(static_cast<std::uint32_t>(bytes));
    position += static_cast<std::uint32_t>(bytes);
    const std::size_t before = out.size();
    if (wide) {
        out.resize(before + static_cast<std::size_t>(bytes / 2));
        char16_t* to = out.data() + before;
        for (std::size_t i = 0; i + 1 < bytes; i += 2) {
            *to++ = static_cast<char16_t>(GetU16(raw + i));
        }
    } else {
        VrelCharset::Conv::ConvertString(
            Vrel::CHARSET_CP1252, Vrel::CHARSET_UCS2LE,
            std::string(reinterpret_cast<const char*>(raw), static_cast<std::size_t>(bytes)), out);
    }
    return static_cast<std::uint32_t>(out.size() - before);
}

// Accepts only a record of type 0x0FBA; a bad offset or another type gives an empty string, which
// callers cannot tell from an empty record.
Vrel::WString PPTDocument::ReadCString(std::uint32_t offset) {
    Vrel::WString text;
    std::uint16_t type = 0;
    std::uint32_t position = 0, end = 0;
    if (OpenText(offset, type, position, end) && type == 0x0FBA) {
        ReadText(position, end, end - position, false, text, type);
    }
    return text;
}

// Reads property data that has no record header: position points straight at the characters and
// size is in bytes. Passing 0x0FA0 makes ReadText treat them as two-byte text.
Vrel::WString PPTDocument::ReadComplexText(std::uint32_t position, std::uint32_t size) {
    Vrel::WString text;
    const std::uint32_t streamSize = m_stream->Size();
    if (position >= streamSize) {
        return text;
    }
    // Taking the minimum before adding keeps position plus size from wrapping and the end inside
    // the stream.
    ReadText(position, position + std::min(size, streamSize - position), size, false, text, 0x0FA0);
    // Zero characters at the end are padding or a terminator and must not reach the output; this
    // may leave the text empty, which callers check for.
    while (!text.empty() && text.back() == 0) {
        text.pop_back();
    }
    return text;
}

// Finds the font entry for an index and derives face, pitch and serif from its 68 bytes. A size of
// 0 becomes 12. An unknown index uses the first entry of m_fonts, and with no fonts at all the
// face stays empty, which tells WriteRun to open no font.
PPTDocument::ResolvedFont PPTDocument::ResolveFont(std::uint16_t fontIndex, unsigned size) {
    ResolvedFont font;
    font.size = size != 0 ? size : 12;
    auto found = m_fonts.find(fontIndex);
    if (found == m_fonts.end()) {
        found = m_fonts.begin();
    }
    if (found == m_fonts.end()) {
        return font;
    }
    const std::array<std::uint8_t, 68>& entity = found->second;
    // Keyed by the index really used, not the one asked for, so all unknown indexes share the
    // cached face of the fallback entry.
    auto cached = m_faces.find(found->first);
    if (cached == m_faces.end()) {
        Vrel::WString face;
        // The name fills at most 32 two-byte units, the first 64 bytes of the entry. A name that
        // uses them all has no terminator, so the loop bound ends it.
        for (unsigned i = 0; i < 32; ++i) {
            const char16_t unit = static_cast<char16_t>(GetU16(entity.data() + 2 * i));
            if (unit == 0) {
                break;
            }
            face += unit;
        }
        std::string narrow;
        VrelCharset::Conv::ConvertString(Vrel::CHARSET_UCS2LE, Vrel::CHARSET_CP1252, face, narrow);
        cached = m_faces.emplace(found->first, std::move(narrow)).first;
    }
    font.face = cached->second;
    // The low four bits give the pitch and the high four the family. 0x31 yields fixed pitch and
    // serif; 0x22 yields neither.
    const std::uint8_t pitchAndFamily = entity[67];
    font.fixedPitch = (pitchAndFamily & 0x0F) < 2;
    const unsigned family = pitchAndFamily & 0xF0;
    font.serif = family == 0x10 || family == 0x30 || family == 0x40 || family == 0x50;
    return font;
}

// Defines a name on the device once for each mix of pitch, serif and face, and returns the stored
// id afterwards. Only A to Z are lowered, so "Arial" and "ARIAL" share an id when their pitch and
// serif flags agree.
unsigned PPTDocument::FontNameId(OutputDevice& device, const ResolvedFont& font) {
    std::string lowered = font.face;
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    const auto key = std::make_tuple(font.fixedPitch, font.serif, lowered);
    const auto found = m_fontNames.find(key);
    if (found != m_fontNames.end()) {
        return found->second;
    }
    OutputDevice::DefineFontNameParams params;
    params.name = lowered;
    params.fixedPitch = font.fixedPitch;
    params.serif = font.serif;
    const unsigned id = device.DefineFontName(params);
    m_fontNames.emplace(key, id);
    return id;
}

// Writes text in the font of an index, opening and closing that font around it. An index whose
// face is empty is written with the attributes alone.
void PPTDocument::WriteRun(OutputDevice& device, Vrel::WString text, unsigned attributes,
                           std::uint16_t fontIndex, unsigned size) {
    // The face of an index and its name's id stay the same through the conversion.
    auto known = m_fontNameIds.find(fontIndex);
    if (known == m_fontNameIds.end()) {
        const ResolvedFont font = ResolveFont(fontIndex, size);
        const bool hasFace = !font.face.empty();
        // The flag is stored beside the id so that an index without a face is remembered too; the
        // 0 kept for it is never passed to the device.
        known = m_fontNameIds
                    .emplace(fontIndex,
                             std::make_pair(hasFace, hasFace ? FontNameId(device, font) : 0u))
                    .first;
    }
    const bool withFont = known->second.first;
    if (withFont) {
        OutputDevice::DefineFontParams params;
        params.fontName = known->second.second;
        // The size is not part of the cached entry, since one font index may occur in many sizes.
        // Here 0 again means 12.
        params.size = std::max(1u, size != 0 ? size : 12u);
        device.StartFont(device.DefineFont(params));
    }
    Write(device, std::move(text), attributes);
    if (withFont) {
        device.EndFont();
    }
}

// Opens a table, a row and a cell at the given place and leaves all three open. The caller writes
// the content and must then call EndCell, EndRow and EndTable in that order.
void PPTDocument::WritePlacedTable(OutputDevice& device, std::int32_t left, std::int32_t right,
                                   std::int32_t top, std::int32_t bottom, unsigned border,
                                   unsigned verticalAlignment) {
    OutputDevice::StartTableParams table;
    // The difference is taken in 64 bits because two extreme 32-bit coordinates could overflow.
    table.width = Positive(static_cast<std::int64_t>(right) - left);
    table.borderWidth = border;
    table.borderColor = 0;
    // A negative position is moved to 0 but the width still comes from the raw coordinates: left
    // -50 and right 150 give a table 200 wide at 0.
    table.left = static_cast<unsigned>(std::max(left, 0));
    table.top = static_cast<unsigned>(std::max(top, 0));
    device.StartTable(table);
    OutputDevice::StartRowParams row;
    row.height = Positive(static_cast<std::int64_t>(bottom) - top);
    device.StartRow(row);
    device.StartCell(Cell(kNotSet, verticalAlignment));
}

// Walks two run lists that measure the same text independently, splitting character runs at
// paragraph ends. Paragraph runs of 5 and 5 with character runs of 3 and 7 give pieces of 3 and 2,
// then one of 5. If the text cannot be opened, out is left as it was.
void PPTDocument::ReadParagraphs(std::uint32_t textPosition,
                                 const std::vector<CharacterRun>& characters,
                                 const std::vector<ParagraphRun>& paragraphs,
                                 std::vector<Paragraph>& out) {
    std::uint16_t type = 0;
    std::uint32_t position = 0, end = 0;
    if (!OpenText(textPosition, type, position, end)) {
        return;
    }
    std::size_t run = 0;
    std::uint32_t usedOfRun = 0;
    for (const ParagraphRun& paragraphRun : paragraphs) {
        Paragraph paragraph;
        paragraph.part = paragraphRun.part;
        std::uint32_t left = paragraphRun.count;
        while (left > 0 && run < characters.size()) {
            // Takes up to the nearer boundary, the end of the paragraph or the end of the
            // character run. usedOfRun stays below the run's count between steps, except for an
            // empty run, where both are 0.
            const std::uint32_t take = std::min(left, characters[run].count - usedOfRun);
            CharacterRun piece;
            piece.part = characters[run].part;
            // The piece records what was really read, so its count matches the paragraph's text
            // even when the body ends early. The loop below still advances by take, keeping both
            // lists in step.
            piece.count = ReadText(position, end, take, true, paragraph.text, type);
            if (piece.count > 0) {
                paragraph.runs.push_back(piece);
            }
            left -= take;
            usedOfRun += take;
            // An empty run gives a take of 0 and is passed here, so it cannot hold up the loop.
            if (usedOfRun == characters[run].count) {
                ++run;
                usedOfRun = 0;
            }
        }
        // Characters that no run covers still belong to the paragraph; they get a default
        // character part.
        if (left > 0) {
            CharacterRun piece;
            piece.count = ReadText(position, end, left, true, paragraph.text, type);
            if (piece.count > 0) {
                paragraph.runs.push_back(piece);
            }
        }
        out.push_back(std::move(paragraph));
    }
}

// Writes one shape from the properties passed in, which may be the master's merged with its own,
// so shape.properties must not be used here. With inline_ set it opens no table and writes into
// the cell the caller already has open.
void PPTDocument::WriteShape(OutputDevice& device, const Shape& shape,
                             const ShapeProperties& properties, bool inline_, unsigned attributes) {
    const ShapeProperty* line = FindProperty(properties, 0x1FF);
    const unsigned border = line != nullptr && (line->value & 0x08) != 0 ? 1 : kNotSet;
    const ShapeProperty* wordArt = FindProperty(properties, 0xC0);
    // Must come before the table is opened, since returning later would leave it unclosed. A shape
    // with only a border passes the test, so its empty box is still drawn.
    if (shape.textPosition == 0 && wordArt == nullptr && border == kNotSet) {
        return;
    }
    if (!inline_) {
        unsigned verticalAlignment = VALIGN_MIDDLE;
        switch (shape.textType) {
            case 1:
            case 2:
            case 4:
            case 5:
            case 7:
            case 8:
                verticalAlignment = VALIGN_TOP;
                break;
            default:
                break;
        }
        WritePlacedTable(device, shape.left, shape.right, shape.top, shape.bottom, border,
                         verticalAlignment);
    }
    if (shape.textPosition == 0) {
        if (wordArt != nullptr && wordArt->complex) {
            // For a complex property, value is the length of the data in bytes and complexPosition
            // tells where it lies.
            const Vrel::WString text = ReadComplexText(wordArt->complexPosition, wordArt->value);
            if (!text.empty()) {
                unsigned bits = 0;
                if (const ShapeProperty* font = FindProperty(properties, 0x0FF)) {
                    bits |= (font->value & 0x60) != 0 ? ConverterString::kBold : 0;
                    bits |= (font->value & 0x10) != 0 ? ConverterString::kItalic : 0;
                    bits |= (font->value & 0x08) != 0 ? ConverterString::kUnderline : 0;
                }
                Write(device, text, bits);
            }
        }
        const ShapeProperty* description = FindProperty(properties, 0x381);
        if (description != nullptr && description->complex) {
            const Vrel::WString text =
                ReadComplexText(description->complexPosition, description->value);
            if (!text.empty()) {
                // The description goes out with the hidden attribute, and only for shapes that
                // have no text record.
                Write(device, text, ConverterString::kHidden);
            }
        }
    } else if (shape.paragraphRuns.empty()) {
        std::uint16_t type = 0;
        std::uint32_t position = 0, end = 0;
        Vrel::WString text;
        if (OpenText(shape.textPosition, type, position, end)) {
            // Without paragraph runs the whole body is read at once, so the count is in bytes. It
            // is then written with no font or alignment of its own.
            ReadText(position, end, end - position, false, text, type);
        }
        Write(device, std::move(text), attributes);
    } else {
        std::vector<Paragraph> paragraphs;
        ReadParagraphs(shape.textPosition, shape.characterRuns, shape.paragraphRuns, paragraphs);
        for (const Paragraph& paragraph : paragraphs) {
            WriteParagraph(device, paragraph, inline_, attributes);
        }
    }
    if (!inline_) {
        device.EndCell();
        device.EndRow();
        device.EndTable();
    }
}

// Cuts a paragraph at carriage returns and writes each stretch as its own table, with optional
// indent and bullet cells before the text. The return that ends a stretch is absorbed by the
// table's end, while further ones are written out. For "ab", two returns and "cd" the output is a
// table, one return and a second table. With inline_ set, fonts and alignment are left to the
// caller.
void PPTDocument::WriteParagraph(OutputDevice& device, const Paragraph& paragraph, bool inline_,
                                 unsigned attributes) {
    const Vrel::WString& text = paragraph.text;
    if (text.empty()) {
        return;
    }
    // Master boxes are written again on every slide: their text counts as read each time.
    m_stream->Charge(2 * static_cast<std::uint64_t>(text.size()));
    // The run that holds character i, or null past the runs.
    auto runAt = [&](std::size_t i) -> const CharacterRun* {
        std::size_t start = 0;
        for (const CharacterRun& run : paragraph.runs) {
            if (i < start + run.count) {
                return &run;
            }
            start += run.count;
        }
        return nullptr;
    };
    const ParagraphPart& part = paragraph.part;
    if (!inline_) {
        device.StartAlignment(Alignment(part.alignment));
    }
    std::size_t position = 0;
    while (position < text.size()) {
        if (text[position] == kCarriageReturn) {
            const CharacterRun* run = runAt(position);
            if (inline_ || run == nullptr) {
                Write(device, Vrel::WString(1, kCarriageReturn), attributes);
            } else {
                WriteRun(device, Vrel::WString(1, kCarriageReturn),
                         StyleAttributes(run->part.fontStyle) | attributes, run->part.fontIndex,
                         run->part.fontSize);
            }
            ++position;
            continue;
        }
        std::size_t stop = text.find(kCarriageReturn, position);
        if (stop == Vrel::WString::npos) {
            stop = text.size();
        }
        device.StartTable(OutputDevice::DEFAULT_START_TABLE_PARAMS);
        device.StartRow(OutputDevice::DEFAULT_START_ROW_PARAMS);
        // The stored indent is read as signed. Any nonzero value opens an empty spacer cell; a
        // negative one gives that cell no set width.
        const std::int16_t bulletIndent = static_cast<std::int16_t>(part.bulletIndent);
        if (bulletIndent != 0) {
            device.StartCell(Cell(Positive(bulletIndent), VALIGN_NONE));
            device.EndCell();
        }
        if ((part.bulletFlags & 0x1) != 0) {
            // The bullet's cell spans the gap between the two indents: a text indent of 300 and a
            // bullet indent of 100 give 200. When the gap is below 1, bullet and text share a
            // single cell, which is why the cell is closed and reopened only for a positive width.
            const std::int32_t width = static_cast<std::int32_t>(part.textIndent) -
                                       static_cast<std::int32_t>(bulletIndent);
            device.StartCell(width >= 1 ? Cell(static_cast<unsigned>(width), VALIGN_TOP)
                                        : OutputDevice::DEFAULT_START_CELL_PARAMS);
            if (inline_) {
                Write(device, Vrel::WString(1, kBullet), attributes);
            } else {
                const CharacterRun* first = paragraph.runs.empty() ? nullptr : &paragraph.runs[0];
                const unsigned runSize =
                    first != nullptr ? ResolveFont(first->part.fontIndex, first->part.fontSize).size
                                     : 12;
                const unsigned bulletSize = part.bulletSize != 0 ? part.bulletSize : 12;
                // The bullet size is a percentage of the first run's size: 50 on a run of size 24
                // gives 12. The floor of 1 matters because WriteRun would take 0 as 12.
                WriteRun(device, Vrel::WString(1, kBullet), attributes, part.bulletFont,
                         std::max(1u, bulletSize * runSize / 100));
            }
            if (width >= 1) {
                device.EndCell();
                device.StartCell(OutputDevice::DEFAULT_START_CELL_PARAMS);
            }
        } else {
            device.StartCell(OutputDevice::DEFAULT_START_CELL_PARAMS);
        }
        if (inline_) {
            Write(device, text.substr(position, stop - position), attributes);
        } else {
            std::size_t start = 0;
            for (const CharacterRun& run : paragraph.runs) {
                // Intersects the run with the current stretch. With runs of 3 and 7 and a stretch
                // from 5 to 8, the first run gives an empty range and the second gives characters
                // 5 to 8.
                const std::size_t from = std::max(start, position);
                const std::size_t to = std::min<std::size_t>(start + run.count, stop);
                if (from < to) {
                    WriteRun(device, text.substr(from, to - from),
                             StyleAttributes(run.part.fontStyle) | attributes, run.part.fontIndex,
                             run.part.fontSize);
                }
                start += run.count;
            }
            if (start < stop) {  // characters beyond the runs
                Write(device,
                      text.substr(std::max(start, position), stop - std::max(start, position)),
                      attributes);
            }
        }
        device.EndCell();
        device.EndRow();
        device.EndTable();
        // Steps over the carriage return that ended this stretch; at the end of the text there is
        // none to skip.
        position = stop < text.size() ? stop + 1 : stop;
    }
    if (!inline_) {
        device.EndAlignment();
    }
}

// Builds the paragraphs of a header or footer box once, with its default text in place of the
// field character, and records where that text lies so that WriteHeaderFooter can swap it for each
// slide. On an early return there are no paragraphs, and nothing is written for the box.
void PPTDocument::PrepareHeaderFooter(const Placeholder& placeholder, HeaderFooterText& out) {
    out = HeaderFooterText();
    if (placeholder.textPosition == 0) {
        return;
    }
    std::uint16_t type = 0;
    std::uint32_t position = 0, end = 0;
    if (!OpenText(placeholder.textPosition, type, position, end)) {
        return;
    }
    bool fieldFound = false;
    // Counted in the stored text, not in paragraph.text, because the inserted default text changes
    // the latter's length while fieldPosition refers to the former.
    std::uint64_t source = 0;  // characters of the text taken so far
    std::size_t run = 0;
    std::uint32_t usedOfRun = 0;
    const std::vector<CharacterRun>& characters = placeholder.characterRuns;
    for (const ParagraphRun& paragraphRun : placeholder.paragraphRuns) {
        Paragraph paragraph;
        paragraph.part = paragraphRun.part;
        std::uint32_t left = paragraphRun.count;
        while (left > 0) {
            const bool inRuns = run < characters.size();
            const std::uint32_t take =
                inRuns ? std::min(left, characters[run].count - usedOfRun) : left;
            CharacterRun piece;
            if (inRuns) {
                piece.part = characters[run].part;
            }
            const std::size_t before = paragraph.text.size();
            // The field lies in this piece if it falls between source and source + take. With
            // source 4, take 6 and fieldPosition 7, three characters are read, the field is
            // skipped, and the remaining 6 - 3 - 1 = 2 follow.
            if (!fieldFound && placeholder.fieldPosition >= source &&
                placeholder.fieldPosition < source + take) {
                const std::uint32_t head =
                    static_cast<std::uint32_t>(placeholder.fieldPosition - source);
                ReadText(position, end, head, true, paragraph.text, type);
                out.fieldParagraph = out.paragraphs.size();
                out.fieldPosition = static_cast<std::uint32_t>(paragraph.text.size());
                if (placeholder.defaultTextPosition != 0) {
                    // This read moves the stream's cursor, but position is kept apart and ReadText
                    // seeks to it again for the rest of the piece.
                    const Vrel::WString text = ReadCString(placeholder.defaultTextPosition);
                    paragraph.text += text;
                    out.insertedLength = static_cast<std::uint32_t>(text.size());
                }
                position += type == 0x0FA8 ? 1 : 2;  // the field character itself
                ReadText(position, end, take - head - 1, true, paragraph.text, type);
                fieldFound = true;
            } else {
                ReadText(position, end, take, true, paragraph.text, type);
            }
            // Measured from the growth of the text, so the run includes the inserted default and
            // the runs still cover the paragraph exactly.
            piece.count = static_cast<std::uint32_t>(paragraph.text.size() - before);
            paragraph.runs.push_back(piece);
            source += take;
            left -= take;
            if (inRuns) {
                usedOfRun += take;
                if (usedOfRun == characters[run].count) {
                    ++run;
                    usedOfRun = 0;
                }
            }
        }
        out.paragraphs.push_back(std::move(paragraph));
    }
    if (!fieldFound) {
        // An index past the last paragraph means no field, so the comparison in WriteHeaderFooter
        // never matches.
        out.fieldParagraph = out.paragraphs.size();
    }
}

// Writes a prepared box, replacing the field's text with this slide's value. For kind 0x08 the
// value is the number to print; for other kinds it is the stream offset of a string, and 0 keeps
// the default text.
void PPTDocument::WriteHeaderFooter(OutputDevice& device, const HeaderFooterText& text,
                                    const Placeholder& placeholder, unsigned kind,
                                    std::uint32_t value, bool inline_) {
    if (!inline_) {
        const ShapeProperty* line = FindProperty(placeholder.properties, 0x1FF);
        const unsigned border = line != nullptr && (line->value & 0x08) != 0 ? 1 : kNotSet;
        WritePlacedTable(device, placeholder.left, placeholder.right, placeholder.top,
                         placeholder.bottom, border, VALIGN_TOP);
    }
    for (std::size_t i = 0; i < text.paragraphs.size(); ++i) {
        const Paragraph& paragraph = text.paragraphs[i];
        if (i != text.fieldParagraph || (value == 0 && kind != 0x08)) {
            WriteParagraph(device, paragraph, inline_, ConverterString::kNote);
            continue;
        }
        // The prepared text is shared by all slides, so the replacement is made in a copy.
        Paragraph copy = paragraph;
        Vrel::WString inserted;
        if (kind == 0x08) {
            for (char c : std::to_string(value)) {
                inserted += static_cast<char16_t>(c);
            }
        } else {
            inserted = ReadCString(value);
        }
        const std::size_t at = std::min<std::size_t>(text.fieldPosition, copy.text.size());
        copy.text.replace(at, text.insertedLength, inserted);
        // The run lengths must follow the text, or later characters would take the wrong style.
        // Replacing one character with "12" is a change of 1, so a run of 6 becomes 7.
        const std::int64_t change = static_cast<std::int64_t>(inserted.size()) -
                                    static_cast<std::int64_t>(text.insertedLength);
        std::size_t start = 0;
        for (std::size_t r = 0; r < copy.runs.size(); ++r) {
            CharacterRun& run = copy.runs[r];
            // The first run that reaches past the insertion point takes the whole change; the last
            // run takes it if the field stands at the very end.
            if (at < start + run.count || r + 1 == copy.runs.size()) {
                run.count =
                    static_cast<std::uint32_t>(std::max<std::int64_t>(0, run.count + change));
                break;
            }
            start += run.count;
        }
        WriteParagraph(device, copy, inline_, ConverterString::kNote);
    }
    if (!inline_) {
        device.EndCell();
        device.EndRow();
        device.EndTable();
    }
}

void PPTDocument::WriteDocument(OutputDevice& device,
                                const Vrel::SmartPtr<Vrel::LogEntryCallInterface>& progress) {
    // Title boxes without default text borrow it from the matching slide boxes. This has to happen
    // before PrepareHeaderFooter, which builds that text into the paragraphs.
    if (m_hasTitleMaster) {
        static const std::pair<PlaceholderIndex, PlaceholderIndex> kPairs[] = {
            {TITLE_FOOTER, SLIDE_FOOTER}, {TITLE_DATE, SLIDE_DATE}, {TITLE_NUMBER, SLIDE_NUMBER}};
        for (const auto& [title, main] : kPairs) {
            if (m_placeholders[title].defaultTextPosition == 0) {
                m_placeholders[title].defaultTextPosition =
                    m_placeholders[main].defaultTextPosition;
            }
        }
    }
    std::array<HeaderFooterText, PLACEHOLDER_COUNT> texts;
    // Without a title master the loop starts at SLIDE_FOOTER, and the entries before it stay
    // empty.
    for (unsigned i = m_hasTitleMaster ? 0 : SLIDE_FOOTER; i < PLACEHOLDER_COUNT; ++i) {
        PrepareHeaderFooter(m_placeholders[i], texts[i]);
    }
    OutputDevice::StartDocumentParams start;
    start.title = Vrel::WString();
    start.positionedText = true;
    start.xFactor = 0.167f;
    start.yFactor = 0.167f;
    start.classes.push_back(HTMLStyleSheet::CSS_PPT_DOCUMENT);
    start.alwaysShowHeader = false;
    device.StartDocument(start);

    const unsigned slideWidth = Positive(AtomI32(m_documentAtom, 0));
    const unsigned slideHeight = Positive(AtomI32(m_documentAtom, 4));
    const unsigned notesWidth = Positive(AtomI32(m_documentAtom, 8));
    // kNotSet is a marker, so halving it would turn it into an ordinary width.
    const unsigned halfNotes = notesWidth == kNotSet ? kNotSet : notesWidth / 2;
    const bool omitTitlePlaceholders = m_documentAtom[37] != 0;
    // Orders shapes by the middle of their height, then by the middle of their width, giving a
    // reading order from top to bottom. Sums are taken in 64 bits so that large coordinates do not
    // overflow.
    auto byCentre = [](const Shape* a, const Shape* b) {
        const std::int64_t ay = (static_cast<std::int64_t>(a->top) + a->bottom) / 2;
        const std::int64_t by = (static_cast<std::int64_t>(b->top) + b->bottom) / 2;
        if (ay != by) {
            return ay < by;
        }
        return (static_cast<std::int64_t>(a->left) + a->right) / 2 <
               (static_cast<std::int64_t>(b->left) + b->right) / 2;
    };
    // A slide's notes page: the first whose own id is the slide's notes id and whose slide id
    // is the slide's own.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::shared_ptr<Page>> notesByIds;
    for (const std::shared_ptr<Page>& candidate : m_notes) {
        notesByIds.emplace(std::make_pair(candidate->ownId, candidate->referencedId), candidate);
    }
    // At most the first slide uses the title master, and only if the presentation has one; the
    // flag is cleared once that slide's boxes are written.
    bool titleSlide = m_hasTitleMaster;
    std::uint32_t number = 0;
    ShapeProperties merged;  // a master's properties with a shape's own, kept between shapes
    std::vector<const Shape*> shapes;  // a page's, in the order they are written
    for (const std::shared_ptr<Page>& page : m_slides) {
        ++number;
        OutputDevice::StartPageParams pageParams;
        pageParams.width = slideWidth;
        pageParams.pageNumber = true;
        device.StartPage(pageParams);
        OutputDevice::StartTableParams frame;
        frame.width = slideWidth;
        frame.borderWidth = 1;
        frame.borderColor = 0;
        device.StartTable(frame);
        OutputDevice::StartRowParams frameRow;
        frameRow.height = slideHeight;
        device.StartRow(frameRow);
        device.StartCell(OutputDevice::DEFAULT_START_CELL_PARAMS);

        SortedShapes(page->shapes, byCentre, shapes);
        const std::map<unsigned, ShapeProperties>& masterTable =
            m_placeholderProperties[(titleSlide ? TITLE_MASTER : MAIN_MASTER) - TITLE_MASTER];
        for (const Shape* shape : shapes) {
            const auto found = masterTable.find(shape->textType);
            if (found == masterTable.end()) {
                WriteShape(device, *shape, shape->properties, false, 0);
                continue;
            }
            m_stream->Charge(16 * static_cast<std::uint64_t>(found->second.size()));
            // The assignment replaces everything left from the previous shape, so it must come
            // before the shape's own properties are merged in.
            merged = found->second;
            MergeShapeProperties(merged, shape->properties);
            WriteShape(device, *shape, merged, false, 0);
        }
        // A nonzero byte 37 of the document atom suppresses the date, footer and number boxes on
        // the title slide only.
        if (!titleSlide || !omitTitlePlaceholders) {
            // The offsets rely on the enum keeping footer, date and number next to each other in
            // this order, for the title group as well as the slide group.
            const unsigned base = titleSlide ? TITLE_FOOTER : SLIDE_FOOTER;
            const PlaceholderIndex footer = static_cast<PlaceholderIndex>(base);
            const PlaceholderIndex date = static_cast<PlaceholderIndex>(base + 1);
            const PlaceholderIndex slideNumber = static_cast<PlaceholderIndex>(base + 2);
            // The date needs both bits, 0x01 and 0x04; either one alone writes nothing.
            if ((page->flags & 0x01) != 0 && (page->flags & 0x04) != 0) {
                WriteHeaderFooter(device, texts[date], m_placeholders[date], 0x04, page->dateText,
                                  false);
            }
            if ((page->flags & 0x20) != 0) {
                WriteHeaderFooter(device, texts[footer], m_placeholders[footer], 0x20,
                                  page->footerText, false);
            }
            if ((page->flags & 0x08) != 0) {
                WriteHeaderFooter(device, texts[slideNumber], m_placeholders[slideNumber], 0x08,
                                  number, false);
            }
        }
        titleSlide = false;
        device.EndCell();
        device.EndRow();
        device.EndTable();

        std::shared_ptr<Page> notes;
        // The key is the slide's pair swapped round, so both pages must name each other: a slide
        // with id 5 that refers to 9 matches only notes with id 9 that refer to 5.
        const auto matching = notesByIds.find({page->referencedId, page->ownId});
        if (matching != notesByIds.end()) {
            notes = matching->second;
        }
        // Notes without shapes are left out altogether, including their header and footer bands.
        if (notes && !notes->shapes.empty()) {
            Write(device, u"\nNotes:\n\n", 0);
            OutputDevice::StartTableParams outer;
            outer.width = notesWidth;
            outer.borderWidth = 1;
            outer.borderColor = 0;
            device.StartTable(outer);
            device.StartRow(OutputDevice::DEFAULT_START_ROW_PARAMS);
            device.StartCell(OutputDevice::DEFAULT_START_CELL_PARAMS);
            // Writes one row of two half-width cells for the top or bottom of the notes. Both
            // cells are opened even when a flag is missing, so the right box keeps its place. The
            // boxes are written inline, so alignment is set here around each of them.
            auto band = [&](PlaceholderIndex leftIndex, unsigned leftFlags, std::uint32_t leftValue,
                            unsigned leftKind, PlaceholderIndex rightIndex, unsigned rightFlags,
                            std::uint32_t rightValue, unsigned rightKind) {
                OutputDevice::StartTableParams inner;
                inner.width = notesWidth;
                device.StartTable(inner);
                device.StartRow(OutputDevice::DEFAULT_START_ROW_PARAMS);
                device.StartCell(Cell(halfNotes, VALIGN_TOP));
                // Every bit of the mask must be set: the date's mask of 0x01 | 0x04 is not met by
                // 0x01 alone.
                if ((notes->flags & leftFlags) == leftFlags) {
                    device.StartAlignment(ALIGN_LEFT);
                    WriteHeaderFooter(device, texts[leftIndex], m_placeholders[leftIndex], leftKind,
                                      leftValue, true);
                    device.EndAlignment();
                }
                device.EndCell();
                device.StartCell(Cell(halfNotes, VALIGN_TOP));
                if ((notes->flags & rightFlags) == rightFlags) {
                    device.StartAlignment(ALIGN_RIGHT);
                    WriteHeaderFooter(device, texts[rightIndex], m_placeholders[rightIndex],
                                      rightKind, rightValue, true);
                    device.EndAlignment();
                }
                device.EndCell();
                device.EndRow();
                device.EndTable();
            };
            band(NOTES_HEADER, 0x10, notes->headerText, 0x10, NOTES_DATE, 0x01 | 0x04,
                 notes->dateText, 0x04);
            // Reuses the slide's vector, which is free by now because the slide's own shapes have
            // been written.
            SortedShapes(notes->shapes, byCentre, shapes);
            for (const Shape* shape : shapes) {
                Write(device, u"\n", 0);
                // Notes shapes use their own properties without a master's, and flow one after
                // another instead of being placed.
                WriteShape(device, *shape, shape->properties, true, 0);
            }
            Write(device, u"\n", 0);
            band(NOTES_FOOTER, 0x20, notes->footerText, 0x20, NOTES_NUMBER, 0x08, number, 0x08);
            device.EndCell();
            device.EndRow();
            device.EndTable();
        }
        device.EndPage();
        if (!progress.IsNull()) {
            // The loop body runs only when there are slides, so the divisor is not zero. With four
            // slides the values are 0.25, 0.5, 0.75 and 1.
            progress->SetProgress(static_cast<double>(number) /
                                  static_cast<double>(m_slides.size()));
        }
    }
    device.EndDocument();
}

}  // namespace DudovOduvuzaruvNS
