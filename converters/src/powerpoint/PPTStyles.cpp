// Text styles (master text style atoms and the style text property atoms of texts), the font
// table and the shape property tables of a presentation.
#include <algorithm>
#include <stdexcept>

#include "powerpoint/PPTDocument.h"
#include "word/DOCStream.h"

namespace DudovOduvuzaruvNS {

namespace {

// Text types beyond the nine of the format share the styles of "other" (4).
unsigned TypeIndex(unsigned type) {
    return type < PPTDocument::kTextTypes ? type : 4;
}

bool IsBooleanGroup(std::uint16_t id) {
    // True for ids whose low six bits are all set, such as 0x1BF; 0x181 is not one. The value of
    // such an entry packs many on/off bits: the upper 16 say which of the lower 16 are given.
    return (id & 0x3F) == 0x3F;
}

}  // namespace

// The character fields that one mask sets, read once and applied to every piece of a run.
struct PPTDocument::CharacterChange {
    // Marks the bits of fontStyle that this change decides; bits outside it keep what the
    // paragraph's level gave them.
    std::uint16_t styleMask = 0;
    std::uint16_t style = 0;
    bool hasFont = false, hasSize = false, hasColor = false;
    std::uint16_t font = 0, size = 0;
    std::uint32_t color = 0;

    // Replaces the masked style bits and leaves fields without a flag alone. With a fontStyle of
    // 5, a mask of 3 and a style of 2, the result is (5 & ~3) | 2 = 6.
    void Apply(PPTDocument::CharacterPart& part) const {
        part.fontStyle = static_cast<std::uint16_t>((part.fontStyle & ~styleMask) | style);
        if (hasFont) {
            part.fontIndex = font;
        }
        if (hasSize) {
            part.fontSize = size;
        }
        if (hasColor) {
            part.color = color;
        }
    }
};

// Creates the map and the level when they are missing, so the caller can read or assign without a
// check. Use LevelStyles where looking must not add anything.
PPTDocument::LevelStyle& PPTDocument::Level(unsigned type, std::uint16_t level) {
    std::shared_ptr<LevelMap>& map = m_levels[TypeIndex(type)];
    if (!map) {
        map = std::make_shared<LevelMap>();
    }
    return (*map)[level];
}

// Looks without creating: a type that has no styles yet gives a shared empty map, so the returned
// reference is valid either way.
const PPTDocument::LevelMap& PPTDocument::LevelStyles(unsigned type) const {
    static const LevelMap empty;
    const std::shared_ptr<LevelMap>& map = m_levels[TypeIndex(type)];
    return map ? *map : empty;
}

// The fields are stored in a fixed order that is not the order of their bits: flags, character,
// font, size, colour. The four lowest bits share one word. A mask of 0xA1 means flags, character
// and colour, 2 + 2 + 4 = 8 bytes. Master styles and text styles both use this part.
void PPTDocument::ReadBulletFields(std::uint32_t mask, ParagraphPart& part,
                                   std::uint64_t& consumed) {
    if ((mask & 0x0F) != 0) {
        part.bulletFlags = m_stream->U16();
        consumed += 2;
    }
    if ((mask & 0x80) != 0) {
        part.bulletChar = m_stream->U16();
        consumed += 2;
    }
    if ((mask & 0x10) != 0) {
        part.bulletFont = m_stream->U16();
        consumed += 2;
    }
    if ((mask & 0x40) != 0) {
        part.bulletSize = m_stream->U16();
        consumed += 2;
    }
    if ((mask & 0x20) != 0) {
        part.bulletColor = m_stream->U32();
        consumed += 4;
    }
}

// For fields that are present but not used. They still have to be stepped over, or the fields
// after them would be read from the wrong place, and counted, or the callers' length checks would
// fail.
void PPTDocument::SkipU16(std::uint64_t& consumed) {
    m_stream->Skip(2);
    consumed += 2;
}

// Reads the paragraph fields in one of two layouts, in which the same mask bits stand for
// different fields. The caller asks for the first layout for level 0 of types below 5 and for the
// second otherwise. `part` comes in holding inherited values, and fields missing from the mask
// keep them.
void PPTDocument::ReadParagraphMask(std::uint32_t mask, ParagraphPart& part, bool firstLayout,
                                    unsigned type, std::uint64_t& consumed) {
    ReadBulletFields(mask, part, consumed);
    // Counts the two bytes together with the read, so `consumed` stays in step with the stream.
    auto value = [&]() {
        consumed += 2;
        return m_stream->U16();
    };
    if (firstLayout) {
        if ((mask & 0x0F00) != 0) {
            part.alignment = value();
        }
        for (std::uint32_t bit : {0x1000u, 0x2000u, 0x4000u}) {
            if ((mask & bit) != 0) {
                SkipU16(consumed);
            }
        }
        if ((mask & 0x8000) != 0) {
            part.textIndent = value();
        }
        if ((mask & 0x10000) != 0) {
            part.bulletIndent = value();
        }
        if ((mask & 0x20000) != 0) {
            SkipU16(consumed);
        }
        if ((mask & 0x200000) != 0 && value() != 0) {
            m_stream->Skip(4);
            consumed += 4;
        }
        // The field of bit 21 is stored ahead of those of bits 18 to 20, so these loops cannot be
        // joined into one that runs through the bits in order.
        for (std::uint32_t bit : {0x40000u, 0x80000u, 0x100000u}) {
            if ((mask & bit) != 0) {
                SkipU16(consumed);
            }
        }
        for (unsigned bit = 22; bit < 32; ++bit) {
            if ((mask & (1u << bit)) != 0) {
                SkipU16(consumed);
            }
        }
        return;
    }
    // In this layout alignment hangs on bit 0x800 alone, and the two indents have moved to 0x100
    // and 0x400, which the first layout counts among its alignment bits.
    if ((mask & 0x800) != 0) {
        part.alignment = value();
    }
    for (std::uint32_t bit : {0x1000u, 0x2000u, 0x4000u, 0x8000u}) {
        if ((mask & bit) != 0) {
            SkipU16(consumed);
        }
    }
    if ((mask & 0x100) != 0) {
        part.textIndent = value();
    }
    if ((mask & 0x200) != 0) {
        SkipU16(consumed);
    }
    if ((mask & 0x400) != 0) {
        part.bulletIndent = value();
    }
    if ((mask & 0x10000) != 0) {
        SkipU16(consumed);
    }
    if (type < 5) {
        // Three bits share one word: it is skipped once, however many of them are set.
        if ((mask & 0xE0000) != 0) {
            SkipU16(consumed);
        }
        if ((mask & 0x200000) != 0) {
            SkipU16(consumed);
        }
        // Bit 21 is left out because its word has just been skipped, ahead of that of bit 20.
        for (unsigned bit = 20; bit < 32; ++bit) {
            if (bit != 21 && (mask & (1u << bit)) != 0) {
                SkipU16(consumed);
            }
        }
    } else if ((mask & 0x40000) != 0) {
        SkipU16(consumed);
    }
}

// Reads and applies in one go, for master styles, where a mask concerns a single level.
// ReadTextStyle takes the two steps apart, because one run of characters may be cut into several
// pieces.
void PPTDocument::ReadCharacterMask(std::uint32_t mask, CharacterPart& part, bool allInOrder,
                                    std::uint64_t& consumed) {
    CharacterChange change;
    ReadCharacterChange(mask, allInOrder, consumed, change);
    change.Apply(part);
}

void PPTDocument::ReadCharacterChange(std::uint32_t mask, bool allInOrder, std::uint64_t& consumed,
                                      CharacterChange& change) {
    // The low 16 bits of the mask stand for a single word of style bits, and are themselves the
    // list of the bits that this word decides.
    if ((mask & 0xFFFF) != 0) {
        change.styleMask = static_cast<std::uint16_t>(mask & 0xFFFF);
        change.style = m_stream->U16();
        consumed += 2;
    }
    // The order in which the fields lie in the stream. A mask of 0x00230000 has bits 16, 17 and
    // 21: this order reads font, a skipped word, size, while `allInOrder` reads font, size, a
    // skipped word. With the wrong order the size would come from the neighbouring field.
    static const unsigned kOrder[] = {16, 21, 22, 23, 17, 18, 19, 20,
                                      24, 25, 26, 27, 28, 29, 30, 31};
    for (unsigned i = 0; i < 16; ++i) {
        const unsigned bit = allInOrder ? 16 + i : kOrder[i];
        if ((mask & (1u << bit)) == 0) {
            continue;
        }
        if (bit == 16) {
            change.hasFont = true;
            change.font = m_stream->U16();
            consumed += 2;
        } else if (bit == 17) {
            change.hasSize = true;
            change.size = m_stream->U16();
            consumed += 2;
        } else if (bit == 18) {
            change.hasColor = true;
            change.color = m_stream->U32();
            consumed += 4;
        } else {
            SkipU16(consumed);
        }
    }
}

// Fills the levels of one text type from a master's style record. Fields that a level does not
// mention are inherited: types below 5 take them from the level before, types from 5 up from the
// same level of a parent type. A parent has to be read first, or the copy starts empty.
void PPTDocument::ReadMasterTextStyle(unsigned type, std::uint32_t bodyOffset,
                                      std::uint32_t length) {
    if (type >= kTextTypes) {
        return;
    }
    if (type >= 5) {
        // Type 6 builds on type 0, and 5, 7 and 8 build on type 1. The levels are copied, so later
        // changes to the child leave the parent as it is.
        const unsigned parent = type == 6 ? 0 : 1;
        m_levels[type] = std::make_shared<LevelMap>(LevelStyles(parent));
    }
    const Walk walk = MakeWalk(bodyOffset, length);
    if (walk.length < 2) {
        return;
    }
    m_stream->Seek(bodyOffset);
    try {
        const std::uint16_t count = m_stream->U16();
        std::uint64_t consumed = 2;
        for (std::uint16_t level = 0; level < count; ++level) {
            if (type < 5 && level > 0) {
                // Done before the level's own fields are read, so each level starts from the
                // finished one above it. If the record breaks off here, this copy is what stays.
                Level(type, level) = Level(type, static_cast<std::uint16_t>(level - 1));
            }
            if (type >= 5) {
                // For these types a word comes before each level. It is passed over, and levels
                // are numbered by their place in the record.
                SkipU16(consumed);
            }
            // Works on a copy that is stored after both masks have been read, so an early end of
            // the stream cannot leave a level half changed.
            LevelStyle style = Level(type, level);
            const std::uint32_t paragraphMask = m_stream->U32();
            consumed += 4;
            ReadParagraphMask(paragraphMask, style.paragraph, type < 5 && level == 0, type,
                              consumed);
            // Paragraph fields that ran past the record came from foreign bytes, so the level is
            // given up before it is stored.
            if (consumed > walk.length) {
                break;
            }
            const std::uint32_t characterMask = m_stream->U32();
            consumed += 4;
            ReadCharacterMask(characterMask, style.character, type >= 5, consumed);
            Level(type, level) = style;
            if (consumed > walk.length) {
                break;
            }
        }
    } catch (const Vrel::BinaryStreamGetEOFException&) {
        // The last record of the stream ends early: the levels read so far stay.
    }
}

// The record holds paragraph runs first, up to the length of the text, and character runs after
// them. Each run starts from the master's level style and changes what its mask names. `type` and
// `textLength` must be right beforehand: the first selects the level styles, the second decides
// where the paragraph runs end.
void PPTDocument::ReadTextStyle(std::uint32_t offset, std::vector<CharacterRun>& characters,
                                std::vector<ParagraphRun>& paragraphs, std::uint32_t textLength,
                                unsigned type) {
    characters.clear();
    paragraphs.clear();
    // Remembers for each paragraph run its length and the character style of its level, from which
    // the character runs in the second half start.
    struct Defaults {
        std::uint32_t count;
        CharacterPart part;
    };
    std::vector<Defaults> defaults;
    try {
        m_stream->Seek(offset);
        const PPTRecordHeader header = ReadHeader();
        // Measured from the start of the record, like `consumed`, so both include the 8 bytes of
        // the header.
        const std::uint64_t end = MakeWalk(header.Body(), header.length).length + 8;
        std::uint64_t consumed = 8;
        std::uint64_t covered = 0;
        // Runs are read until they cover more than the text itself: for a text of 10 characters a
        // single run of 11 ends the loop, while a run of exactly 10 is followed by another. The
        // condition also keeps textLength - covered below from wrapping.
        while (covered <= textLength) {
            const std::uint32_t count = m_stream->U32();
            const std::uint16_t level = m_stream->U16();
            const LevelStyle style = Level(type, level);
            const std::uint32_t mask = m_stream->U32();
            consumed += 10;
            ParagraphPart part = style.paragraph;
            ReadBulletFields(mask, part, consumed);
            if ((mask & 0x0F00) != 0) {
                if ((mask & 0x800) != 0) {
                    part.alignment = m_stream->U16();
                    consumed += 2;
                }
                for (std::uint32_t bit : {0x400u, 0x200u, 0x100u}) {
                    if ((mask & bit) != 0) {
                        SkipU16(consumed);
                    }
                }
            }
            for (std::uint32_t bit : {0x1000u, 0x2000u, 0x4000u, 0x8000u}) {
                if ((mask & bit) != 0) {
                    SkipU16(consumed);
                }
            }
            if ((mask & 0x100000) != 0) {  // tab stops: a count, then 4 bytes each
                const std::uint16_t stops = m_stream->U16();
                m_stream->Skip(4u * stops);
                consumed += 2 + 4u * stops;
            }
            if ((mask & 0x10000) != 0) {
                SkipU16(consumed);
            }
            if ((mask & 0xE0000) != 0) {
                SkipU16(consumed);
            }
            if ((mask & 0x200000) != 0) {
                SkipU16(consumed);
            }
            // Runs are cut to the text, so a run of 11 over 10 characters is kept as 10 and the
            // stored counts do not add up to more than textLength.
            const std::uint32_t cut =
                static_cast<std::uint32_t>(std::min<std::uint64_t>(count, textLength - covered));
            ParagraphRun run;
            run.count = cut;
            run.part = part;
            paragraphs.push_back(run);
            defaults.push_back({cut, style.character});
            covered += count;
            // Past the end of the record there can be no character runs either: the paragraph runs
            // are kept and `characters` stays empty.
            if (consumed > end) {
                return;
            }
        }
        covered = 0;
        std::size_t paragraph = 0;
        // How many characters of the current paragraph run have been given out; it carries over
        // from one character run to the next.
        std::uint32_t inParagraph = 0;
        // The second condition is needed for runs with a count of 0: they do not advance
        // `covered`, but they do use up bytes, so the loop still ends.
        while (covered <= textLength && consumed < end) {
            const std::uint32_t count = m_stream->U32() & 0xFFFF;
            consumed += 4;
            const std::uint32_t mask = m_stream->U32();
            consumed += 4;
            CharacterChange change;
            ReadCharacterChange(mask, false, consumed, change);
            std::uint32_t left = count;
            // Cuts a character run at paragraph borders, because each paragraph has its own base
            // style. With paragraph runs of 6 and 4, a character run of 8 gives pieces of 6 and 2,
            // and the next run starts 2 characters into the second paragraph. Characters beyond
            // the last paragraph run are dropped.
            while (left > 0 && paragraph < defaults.size()) {
                const std::uint32_t take = std::min(left, defaults[paragraph].count - inParagraph);
                if (take > 0) {
                    CharacterRun piece;
                    piece.count = take;
                    piece.part = defaults[paragraph].part;
                    change.Apply(piece.part);
                    characters.push_back(piece);
                }
                left -= take;
                inParagraph += take;
                // Also steps over paragraph runs of length 0, from which nothing can be taken;
                // without that the loop would stand still.
                if (inParagraph == defaults[paragraph].count) {
                    ++paragraph;
                    inParagraph = 0;
                }
            }
            covered += count;
        }
    } catch (const Vrel::BinaryStreamGetEOFException&) {
        // The style ends with the stream: the runs read so far stay.
    }
}

// For texts that have no style record: one character run and one paragraph run span the whole
// text, both in the style of level 0. Whatever the vectors held before is replaced.
void PPTDocument::DefaultRuns(unsigned type, std::uint32_t length,
                              std::vector<CharacterRun>& characters,
                              std::vector<ParagraphRun>& paragraphs) {
    const LevelStyle& style = Level(type, 0);
    CharacterRun character;
    character.count = length;
    character.part = style.character;
    characters.assign(1, character);
    ParagraphRun paragraph;
    paragraph.count = length;
    paragraph.part = style.paragraph;
    paragraphs.assign(1, paragraph);
}

// Keeps each font entry as its raw 68 bytes under the instance number of its record. A second
// entry with the same number replaces the first, and a short one at the end of the stream is
// filled up with zeros.
void PPTDocument::ReadFontCollection(std::uint32_t bodyOffset, std::uint32_t length) {
    PPTRecordHeader header;
    Walk walk = MakeWalk(bodyOffset, length);
    while (NextChild(walk, header)) {
        if (header.type == 0x0FB7) {
            std::array<std::uint8_t, 68> entity;
            m_stream->ReadUpTo(entity.data(), 68);
            m_fonts[header.instance] = entity;
            walk.consumed += 68;
            continue;
        }
        walk.consumed += header.length;
    }
}

// Needs the entries in id order, so neither this nor the lookups built on it may be used between
// Append and SortById.
PPTDocument::ShapeProperties::iterator PPTDocument::ShapeProperties::LowerBound(std::uint16_t id) {
    // Tables are read in the order of their ids: most entries go at the end.
    if (m_entries.empty() || m_entries.back().first < id) {
        return m_entries.end();
    }
    return std::lower_bound(
        m_entries.begin(), m_entries.end(), id,
        [](const value_type& entry, std::uint16_t key) { return entry.first < key; });
}

PPTDocument::ShapeProperties::iterator PPTDocument::ShapeProperties::find(std::uint16_t id) {
    const iterator found = LowerBound(id);
    return found != m_entries.end() && found->first == id ? found : m_entries.end();
}

PPTDocument::ShapeProperties::const_iterator PPTDocument::ShapeProperties::find(
    std::uint16_t id) const {
    // The search itself changes nothing, so the constness can be cast away to share one
    // implementation; the result is handed out as a const iterator again.
    return const_cast<ShapeProperties*>(this)->find(id);
}

const PPTDocument::ShapeProperty& PPTDocument::ShapeProperties::at(std::uint16_t id) const {
    const const_iterator found = find(id);
    if (found == end()) {
        throw std::out_of_range("no such shape property");
    }
    return found->second;
}

// Adds a default entry in its ordered place when the id is new. An insertion can move other
// entries, so references taken earlier must not be used after it.
PPTDocument::ShapeProperty& PPTDocument::ShapeProperties::operator[](std::uint16_t id) {
    iterator found = LowerBound(id);
    if (found == m_entries.end() || found->first != id) {
        found = m_entries.emplace(found, id, ShapeProperty());
    }
    return found->second;
}

// Unlike operator[] followed by an assignment, this leaves an existing entry untouched.
void PPTDocument::ShapeProperties::emplace(std::uint16_t id, const ShapeProperty& property) {
    const iterator found = LowerBound(id);
    if (found == m_entries.end() || found->first != id) {
        m_entries.emplace(found, id, property);
    }
}

// Adds at the end without regard to order and returns the index. ReadShapeProperties keeps indexes
// rather than references, because they stay valid while the table grows.
std::size_t PPTDocument::ShapeProperties::Append(std::uint16_t id) {
    m_entries.emplace_back(id, ShapeProperty());
    return m_entries.size() - 1;
}

// The first `ordered` entries must already be in id order. `scratch` is passed in so that its
// memory can be used again for the next shape.
void PPTDocument::ShapeProperties::SortById(std::size_t ordered, std::vector<value_type>& scratch) {
    const auto byId = [](const value_type& a, const value_type& b) { return a.first < b.first; };
    const auto middle = m_entries.begin() + static_cast<std::ptrdiff_t>(ordered);
    if (!std::is_sorted(middle, m_entries.end(), byId)) {
        std::sort(m_entries.begin(), m_entries.end(), byId);
        return;
    }
    // Most tables list their properties in id order: two ordered runs to merge.
    scratch.assign(m_entries.begin(), m_entries.end());
    const auto split = scratch.begin() + static_cast<std::ptrdiff_t>(ordered);
    // std::merge may not write over its own input, so the merge reads the copy and writes back
    // into the table.
    std::merge(scratch.begin(), split, split, scratch.end(), m_entries.begin(), byId);
}

void PPTDocument::ShapeProperties::Assign(const ShapeProperties& from, std::size_t more) {
    // Reserves for both the copied entries and those to come, so that the first `more` additions
    // need no new allocation.
    m_entries.reserve(from.size() + more);
    m_entries.assign(from.m_entries.begin(), from.m_entries.end());
}

// Gives a shape the values that hold when its own table is silent, and marks them with isDefault.
// A table that already has entries gets its values for these ids overwritten, so the defaults have
// to go in before the shape's own properties.
void PPTDocument::DefaultProperties(ShapeProperties& table) {
    static const std::pair<std::uint16_t, std::uint32_t> kDefaults[] = {
        {0x07F, 0},    {0x0BF, 0x10},     {0x0FF, 0},    {0x13F, 0},    {0x37F, 0x10},
        {0x17F, 0x39}, {0x181, 0xFFFFFF}, {0x1BF, 0x1C}, {0x1FF, 0x1E}, {0x3BF, 1},
        {0x27F, 0},    {0x2BF, 1},        {0x2FF, 0x16}, {0x33F, 0},    {0x23F, 0},
    };
    // The same table for every shape, made once.
    static const ShapeProperties kTable = [] {
        ShapeProperties made;
        // The list above is not in id order; operator[] puts each entry in its place, so the
        // finished table can be copied as it is.
        for (const auto& [id, value] : kDefaults) {
            ShapeProperty& property = made[id];
            property.value = value;
            property.present = true;
            property.isDefault = true;
        }
        return made;
    }();
    if (table.empty()) {
        table.Assign(kTable, 24);  // room for the entries of most shapes' own tables besides
        return;
    }
    for (const auto& [id, property] : kTable) {
        table[id] = property;
    }
}

// Treats an entry that is not marked present like a missing one and gives null for both. The
// pointer leads into the table and is good until the table changes.
const PPTDocument::ShapeProperty* PPTDocument::FindProperty(const ShapeProperties& table,
                                                            std::uint16_t id) {
    const auto found = table.find(id);
    return found != table.end() && found->second.present ? &found->second : nullptr;
}

// The record is an array of `count` entries of 6 bytes, a word with id and flags and a 32-bit
// value, followed by the data of complex properties in the order of their entries. The table
// starts from the defaults, and what the shape states replaces them.
void PPTDocument::ReadShapeProperties(std::uint32_t bodyOffset, unsigned count,
                                      std::uint32_t length, ShapeProperties& table) {
    table.clear();
    DefaultProperties(table);
    // Entries are found through their slots and added at the end; whatever ends the reading,
    // the slots are emptied again and the table put in id order.
    constexpr std::uint16_t kNoSlot = 0xFFFF;
    // The slots turn an id into an index at once, without a search. They are set up for the first
    // shape and kept for later ones, which is why each call must leave them empty.
    if (m_propertySlots.empty()) {
        m_propertySlots.assign(0x400, kNoSlot);
    }
    // The destructor does the clean-up, so it happens as well when a read throws at the end of the
    // stream. `table.size()` is taken before anything is appended and so tells where the ordered
    // defaults end.
    struct Finish {
        std::vector<std::uint16_t>& slots;
        std::vector<ShapeProperties::value_type>& scratch;
        ShapeProperties& table;
        std::size_t defaults;
        ~Finish() {
            for (const auto& entry : table) {
                slots[entry.first] = kNoSlot;
            }
            table.SortById(defaults, scratch);
        }
    } finish{m_propertySlots, m_propertyScratch, table, table.size()};
    for (std::size_t i = 0; i < table.size(); ++i) {
        m_propertySlots[table.EntryAt(i).first] = static_cast<std::uint16_t>(i);
    }
    const Walk walk = MakeWalk(bodyOffset, length);
    const std::uint64_t end = static_cast<std::uint64_t>(bodyOffset) + walk.length;
    // Complex data starts right behind the entries: with a body at 1000 and 10 entries, at 1060.
    // It is kept in 64 bits because neither the sum nor the sizes added later need fit 32.
    std::uint64_t complex = static_cast<std::uint64_t>(bodyOffset) + 6ull * count;
    for (unsigned i = 0; i < count && 6ull * (i + 1) <= walk.length; ++i) {
        // The position is set for each entry, since looking at the head of an array further down
        // moves the stream into the complex data.
        m_stream->Seek(bodyOffset + 6 * i);
        const std::uint16_t word = m_stream->U16();
        const std::uint32_t value = m_stream->U32();
        const std::uint16_t id = word & 0x3FFF;
        // The slot table has 0x400 places, so a larger id cannot be looked up; it ends the
        // reading, and the properties found before it stay.
        if (id > 0x3FF) {
            break;
        }
        std::uint16_t& slot = m_propertySlots[id];
        // An id that is already there, as a default or from an earlier entry, reuses its place, so
        // there are no duplicates and the last value counts.
        if (slot == kNoSlot) {
            slot = static_cast<std::uint16_t>(table.Append(id));
        }
        ShapeProperty& property = table.EntryAt(slot).second;
        if (IsBooleanGroup(id)) {
            // Bits named in the upper half replace the current ones, the others stay. With a
            // default of 0x10 and a value of 0x00180008, bit 0x10 is cleared and 0x08 set. The
            // upper half is kept, as MergeShapeProperties needs it to see which bits were given.
            property.value = (property.value & ~(value >> 16)) | value;
            property.complexPosition = ((value >> 16) & value) | 0xFFFF0000u;
            continue;
        }
        property.present = true;
        property.blip = (word & 0x4000) != 0;
        property.complexPosition = 0xFFFF0000u;
        if ((word & 0x8000) == 0) {
            property.complex = false;
            property.value = value;
            continue;
        }
        property.complex = true;
        std::uint64_t size = value;
        if (value != 0 && complex < end) {
            // These ids hold arrays whose data begins with three 16-bit numbers: elements in use,
            // elements allocated and the size of one. They are read to find the true length of the
            // data.
            if (id == 0x145 || id == 0x146 || id == 0x197 || id == 0x1CF || id == 0x383) {
                if (end - complex < 6) {
                    size = 0;
                } else {
                    m_stream->Seek(static_cast<std::uint32_t>(complex));
                    const std::int16_t elements = m_stream->I16();
                    const std::int16_t allocated = m_stream->I16();
                    std::int32_t elementSize = m_stream->I16();
                    if (allocated < elements) {
                        size = 0;
                    } else {
                        if (elementSize < 0) {
                            // A negative element size is stored in another form: -16 stands for 4
                            // bytes.
                            elementSize = (-elementSize) >> 2;
                        }
                        // The stated size sometimes covers the elements alone, without the 6 bytes
                        // in front. With 5 elements of 4 bytes, a value of 20 becomes 26, while a
                        // value of 26 is taken as it is. Without this, the data of the properties
                        // after it would be read 6 bytes too early.
                        if (static_cast<std::int64_t>(value) ==
                            static_cast<std::int64_t>(elementSize) * elements) {
                            size += 6;
                        }
                    }
                }
            }
        }
        // Complex data that would run past the record makes the property absent.
        if (size > end || complex > end - size) {
            size = 0;
        }
        if (size == 0) {
            property.present = false;
            property.value = 0;
            continue;
        }
        property.value = static_cast<std::uint32_t>(size);
        property.complexPosition = static_cast<std::uint32_t>(complex);
        // The next complex property's data follows directly. A property that was dropped above
        // does not get here and so takes up no room.
        complex += size;
    }
}

// Fills gaps in the first table from the second: an entry the first already has wins. Boolean
// groups are joined bit by bit instead, since one entry carries many settings.
void PPTDocument::MergeShapeProperties(ShapeProperties& master, const ShapeProperties& shape) {
    for (const auto& [id, property] : shape) {
        const auto found = master.find(id);
        if (!IsBooleanGroup(id)) {
            if (found == master.end()) {
                master.emplace(id, property);
            }
            continue;
        }
        const std::uint32_t explicitBits = (property.value >> 16) & 0xFFFF;
        if (found == master.end()) {
            ShapeProperty added;
            added.value = property.value & explicitBits;
            master.emplace(id, added);
            continue;
        }
        ShapeProperty& target = found->second;
        // Takes the bits that the second table gives and the first does not. With 0x00100010 in
        // the first and 0x00180008 in the second, bit 0x08 is taken and bit 0x10 stays, so the
        // lower half becomes 0x18.
        const std::uint32_t take = explicitBits & ~((target.value >> 16) & 0xFFFF);
        target.value = (target.value & ~take) | (property.value & take);
    }
}

}  // namespace DudovOduvuzaruvNS
