// The masters of a presentation: the main master (text styles and placeholders every slide
// inherits), the title master (the first slide's) and the notes master, with their header and
// footer boxes.
#include "powerpoint/PPTDocument.h"
#include "word/DOCStream.h"

namespace DudovOduvuzaruvNS {

namespace {

// The placeholder record that a field of a master's text box fills, or PLACEHOLDER_COUNT.
PPTDocument::PlaceholderIndex PlaceholderFor(PPTDocument::MasterKind kind,
                                             PPTDocument::FieldKind field) {
    using D = PPTDocument;
    // A field with no box in this kind of master gives PLACEHOLDER_COUNT, and ReadMasterShape then
    // files the shape by its text type instead. That covers FIELD_NONE and a header outside the
    // notes master.
    switch (field) {
        case D::FIELD_HEADER:
            return kind == D::NOTES_MASTER ? D::NOTES_HEADER : D::PLACEHOLDER_COUNT;
        case D::FIELD_FOOTER:
            return kind == D::TITLE_MASTER  ? D::TITLE_FOOTER
                   : kind == D::MAIN_MASTER ? D::SLIDE_FOOTER
                                            : D::NOTES_FOOTER;
        case D::FIELD_DATE:
            return kind == D::TITLE_MASTER  ? D::TITLE_DATE
                   : kind == D::MAIN_MASTER ? D::SLIDE_DATE
                                            : D::NOTES_DATE;
        case D::FIELD_NUMBER:
            return kind == D::TITLE_MASTER  ? D::TITLE_NUMBER
                   : kind == D::MAIN_MASTER ? D::SLIDE_NUMBER
                                            : D::NOTES_NUMBER;
        default:
            return D::PLACEHOLDER_COUNT;
    }
}

}  // namespace

// Each child's length is added to the walk here, not by NextChild; a child whose length is not
// added is entered instead of passed over, which ReadMasterDrawing makes use of.
void PPTDocument::ReadMainMaster(std::uint32_t base, std::uint32_t length) {
    PPTRecordHeader header;
    Walk walk = MakeWalk(base, length);
    while (NextChild(walk, header)) {
        if (header.type == 0x040C) {
            // May run for more than one drawing; a later shape of the same text type or field
            // replaces the earlier one.
            ReadMasterDrawing(header.Body(), header.length, MAIN_MASTER);
        } else if (header.type == 0x0FA3 && header.instance < kTextTypes) {
            // The record's instance is the text type. The bound keeps it to 0 to 8, the indexes
            // m_levels has.
            ReadMasterTextStyle(header.instance, header.Body(), header.length);
        }
        walk.consumed += header.length;
    }
    // Pairs of a text type and the type it falls back on: 5, 7 and 8 take the levels of 1, and 6
    // those of 0. This waits for the end of the walk, so that a type's own record, wherever it
    // stands, comes before the fallback. No source is itself a target, so the order of the pairs
    // does not matter.
    static const std::pair<unsigned, unsigned> kInherited[] = {{5, 1}, {6, 0}, {7, 1}, {8, 1}};
    for (const auto& [type, source] : kInherited) {
        if (!m_levels[type] || m_levels[type]->empty()) {
            // Makes a separate map, so a later change to one type's levels does not show in the
            // other's.
            m_levels[type] = std::make_shared<LevelMap>(LevelStyles(source));
        }
    }
}

void PPTDocument::ReadTitleMaster(std::uint32_t base, std::uint32_t length) {
    PPTRecordHeader header;
    Walk walk = MakeWalk(base, length);
    while (NextChild(walk, header)) {
        if (header.type == 0x040C) {
            ReadMasterDrawing(header.Body(), header.length, TITLE_MASTER);
            // Set only once a drawing is found; a title master without one leaves the flag as it
            // was.
            m_hasTitleMaster = true;
        }
        walk.consumed += header.length;
    }
}

// The first call indexes the notes containers by slide id, and later calls only look up. The
// persist table must therefore be complete before the first call.
void PPTDocument::ReadNotesMaster(std::uint32_t slideId) {
    const std::uint32_t size = m_stream->Size();
    if (!m_notesBySlideId) {
        // One pass over the persist table finds every notes container once.
        m_notesBySlideId = std::make_unique<std::map<std::uint32_t, std::uint32_t>>();
        for (const auto& [id, offset] : m_persist) {
            // 20 bytes are the container's header, the header of its first child and the 4 bytes
            // up to the slide id's end. Testing the offset against the size first keeps the
            // subtraction from wrapping.
            if (offset >= size || size - offset < 20) {
                continue;
            }
            m_stream->Seek(offset);
            const PPTRecordHeader header = ReadHeader();
            if (header.type != 0x03F0 || header.length < 12) {
                continue;
            }
            // Passes the header of the first child. For a container at 1000 the body starts at
            // 1008 and the id is read at 1016.
            m_stream->Seek(header.Body() + 8);
            // emplace keeps the entry already there, so of two containers with one slide id the
            // one with the lower persist id wins.
            m_notesBySlideId->emplace(m_stream->U32(), offset);
        }
    }
    const auto found = m_notesBySlideId->find(slideId);
    if (found == m_notesBySlideId->end()) {
        return;
    }
    m_stream->Seek(found->second);
    const PPTRecordHeader notes = ReadHeader();
    // The walk starts 16 bytes into the body, behind the first child; a container with nothing
    // after that has no drawing to read, and a shorter one would wrap the length below.
    if (notes.length < 17) {
        return;
    }
    PPTRecordHeader header;
    Walk walk = MakeWalk(notes.Body() + 16, notes.length - 16);
    while (NextChild(walk, header)) {
        if (header.type == 0x040C) {
            ReadMasterDrawing(header.Body(), header.length, NOTES_MASTER);
            // Only the first drawing counts here, unlike in the other two masters.
            return;
        }
        walk.consumed += header.length;
    }
}

void PPTDocument::ReadMasterDrawing(std::uint32_t base, std::uint32_t length, MasterKind kind) {
    PPTRecordHeader header;
    Walk walk = MakeWalk(base, length);
    while (NextChild(walk, header)) {
        if (header.type == 0xF002 || header.type == 0xF003) {
            // Leaving the length out of `consumed` makes the next child the first record inside
            // this container. Nested groups are thus read as one flat list without recursion.
            continue;  // entered
        }
        if (header.type == 0xF004) {
            ReadMasterShape(header.Body(), header.length, kind);
        }
        walk.consumed += header.length;
    }
    std::map<unsigned, ShapeProperties>& table = m_placeholderProperties[kind - TITLE_MASTER];
    // The same fallbacks as for the text styles, applied after all shapes of the drawing are read.
    // A type with its own shape keeps it, and one whose source is absent too stays absent.
    static const std::pair<unsigned, unsigned> kInherited[] = {{5, 1}, {6, 0}, {7, 1}, {8, 1}};
    for (const auto& [type, source] : kInherited) {
        const auto from = table.find(source);
        if (from != table.end() && table.find(type) == table.end()) {
            ShapeProperties copy = from->second;
            table.emplace(type, std::move(copy));
        }
    }
}

// Gathers the children into locals first and decides at the end where the shape belongs, because
// the field, the text and the style may come in any order.
void PPTDocument::ReadMasterShape(std::uint32_t base, std::uint32_t length, MasterKind kind) {
    Shape shape;
    std::uint32_t stylePosition = 0;
    FieldKind field = FIELD_NONE;
    std::uint32_t fieldPosition = 0;
    PPTRecordHeader header;
    Walk walk = MakeWalk(base, length);
    while (NextChild(walk, header)) {
        if (header.type == 0xF00F || header.type == 0xF010) {
            ReadAnchor(header, shape.left, shape.right, shape.top, shape.bottom);
        } else if (header.type == 0xF00B) {
            // The record's instance is the number of entries in the property table.
            ReadShapeProperties(header.Body(), header.instance, header.length, shape.properties);
        } else if (header.type == 0xF00D) {
            PPTRecordHeader child;
            Walk box = MakeWalk(header.Body(), header.length);
            while (NextChild(box, child)) {
                switch (child.type) {
                    case 0x0F9F:
                        if (child.length >= 4) {
                            // NextChild leaves the stream at the child's body, so the value can be
                            // read without a seek.
                            shape.textType = m_stream->U32();
                        }
                        break;
                    case 0x0FA0:
                    case 0x0FA8:
                        // The offset of the atom's header, not of its characters; 0 stands for no
                        // text.
                        shape.textPosition = child.offset;
                        shape.textLength = TextLength(child);
                        break;
                    case 0x0FA1:
                        // Only noted for now: reading the runs needs the text length, which a
                        // later child may give.
                        stylePosition = child.offset;
                        break;
                    case 0x0FF9:
                    case 0x0FFA:
                    case 0x0FF8:
                    case 0x0FD8:
                        // If a box holds several field records, the last decides the kind.
                        field = child.type == 0x0FF9   ? FIELD_HEADER
                                : child.type == 0x0FFA ? FIELD_FOOTER
                                : child.type == 0x0FF8 ? FIELD_DATE
                                                       : FIELD_NUMBER;
                        if (child.length >= 4) {
                            fieldPosition = m_stream->U32();
                        }
                        break;
                    default:
                        break;
                }
                // The place in the box is kept in the walk, so it does not matter how much of the
                // child was read.
                box.consumed += child.length;
            }
        }
        walk.consumed += header.length;
    }
    const PlaceholderIndex index = PlaceholderFor(kind, field);
    if (index != PLACEHOLDER_COUNT) {
        Placeholder& record = m_placeholders[index];
        record.left = shape.left;
        record.right = shape.right;
        record.top = shape.top;
        record.bottom = shape.bottom;
        record.textPosition = shape.textPosition;
        record.fieldPosition = fieldPosition;
        record.properties = shape.properties;
        // Another shape may have filled this record before; its runs must not mix with those of
        // this one.
        record.characterRuns.clear();
        record.paragraphRuns.clear();
        if (stylePosition != 0) {
            ReadTextStyle(stylePosition, record.characterRuns, record.paragraphRuns,
                          shape.textLength, 4);
        }
    } else if (shape.textType != 4) {
        m_placeholderProperties[kind - TITLE_MASTER][shape.textType] = shape.properties;
    }
}

}  // namespace DudovOduvuzaruvNS
