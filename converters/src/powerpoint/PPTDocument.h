// The reading state of one PowerPoint conversion: the document stream, the persist table, the
// pages with their shapes, the master text styles and placeholders, the fonts; and the steps
// that read the stream, write the pages to an output device or list the stream's records.
// Every offset the file gives is checked against the stream, every chain of offsets is
// followed once, and the work of one conversion is bounded by the stream's size. A document
// belongs to the one thread that converts it; only the caller's stop flag is read while
// another thread may set it.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "OutputDevice.h"
#include "Vrel/LogEntryCallInterface.h"
#include "VrelBase/BinaryStreamBuf.h"
#include "VrelBase/RefCount.h"
#include "VrelBase/WString.h"

namespace VrelFile::OLE {
class Storage;
}

namespace DudovOduvuzaruvNS {

// Positioned little-endian reads from the document stream. A read past the end throws the
// stream's end-of-data exception; so does a conversion that has read more than its budget.
// The stream is read from one block of memory where it is held in one (every stream of up to
// 16 MiB), otherwise through its buffer.
class PPTStream {
public:
    explicit PPTStream(Vrel::BinaryStreamBuf& buffer);
    // Over the `size` bytes at `data`, which outlive the stream.
    PPTStream(const std::uint8_t* data, std::uint32_t size);

    std::uint32_t Size() const { return m_size; }
    std::uint32_t Tell() const { return m_position; }
    void Seek(std::uint32_t position) { m_position = position; }
    void Skip(std::uint32_t count);
    void Read(void* out, std::uint32_t count) {
        if (count != 0) {
            std::memcpy(out, Take(count), count);
        }
    }
    // The next `count` bytes (at least one), valid until the next read; moves on past them.
    const std::uint8_t* Take(std::uint32_t count) {
        if (m_position > m_size || count > m_size - m_position) {
            ThrowPastEnd();
        }
        // A file whose records name the same bytes over and over again is refused once it made
        // the conversion read far more than the stream holds.
        Charge(count);
        const std::uint32_t at = m_position;
        m_position += count;
        return m_data != nullptr ? m_data + at : TakeFromBuffer(at, count);
    }
    // Counts work that reads nothing (text written again, tables copied) against the budget.
    void Charge(std::uint64_t units) {
        if (units > m_budget) {
            ThrowOverBudget();
        }
        m_budget -= units;
    }
    std::uint16_t U16() {
        const std::uint8_t* bytes = Take(2);
        return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    }
    std::uint32_t U32() {
        const std::uint8_t* bytes = Take(4);
        return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
               (static_cast<std::uint32_t>(bytes[2]) << 16) |
               (static_cast<std::uint32_t>(bytes[3]) << 24);
    }
    std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    // Reads what the stream still holds of `count` bytes; the rest of `out` is zero.
    std::uint32_t ReadUpTo(void* out, std::uint32_t count);

private:
    const std::uint8_t* TakeFromBuffer(std::uint32_t at, std::uint32_t count);
    [[noreturn]] static void ThrowOverBudget();
    [[noreturn]] static void ThrowPastEnd();

    Vrel::BinaryStreamBuf* m_buffer = nullptr;
    const std::uint8_t* m_data = nullptr;
    std::vector<std::uint8_t> m_scratch;  // what a read through the buffer returns
    std::uint32_t m_size;
    std::uint32_t m_position = 0;
    std::uint64_t m_budget;
};

struct PPTRecordHeader {
    std::uint32_t offset = 0;  // of the header in the stream
    std::uint16_t version = 0;
    std::uint16_t instance = 0;
    std::uint16_t type = 0;
    std::uint32_t length = 0;

    std::uint32_t Body() const { return offset + 8; }
    bool IsContainer() const { return version == 0xF; }
};

class PPTDocument {
public:
    static constexpr unsigned kTextTypes = 9;
    static constexpr unsigned kNoTextType = 9;

    struct CharacterPart {
        std::uint16_t fontStyle = 0;
        std::uint16_t fontIndex = 0xFFFF;
        std::uint16_t fontSize = 0;
        std::uint32_t color = 0;
    };
    struct ParagraphPart {
        std::uint16_t alignment = 4;
        std::uint16_t bulletFlags = 0;
        std::uint16_t bulletChar = 0;
        std::uint16_t bulletFont = 0xFFFF;
        std::uint16_t bulletSize = 0;
        std::uint32_t bulletColor = 0;
        std::uint16_t textIndent = 0;
        std::uint16_t bulletIndent = 0;
    };
    struct LevelStyle {
        CharacterPart character;
        ParagraphPart paragraph;
    };
    using LevelMap = std::map<std::uint16_t, LevelStyle>;
    struct CharacterRun {
        std::uint32_t count = 0;
        CharacterPart part;
    };
    struct ParagraphRun {
        std::uint32_t count = 0;
        ParagraphPart part;
    };
    struct ShapeProperty {
        std::uint32_t value = 0;
        bool present = false;
        bool complex = false;
        bool blip = false;
        bool isDefault = false;
        std::uint32_t complexPosition = 0xFFFF0000u;
    };
    // A shape's property table: its entries in the order of their ids.
    class ShapeProperties {
    public:
        using value_type = std::pair<std::uint16_t, ShapeProperty>;
        using const_iterator = std::vector<value_type>::const_iterator;
        using iterator = std::vector<value_type>::iterator;

        const_iterator begin() const { return m_entries.begin(); }
        const_iterator end() const { return m_entries.end(); }
        iterator begin() { return m_entries.begin(); }
        iterator end() { return m_entries.end(); }
        std::size_t size() const { return m_entries.size(); }
        bool empty() const { return m_entries.empty(); }
        void clear() { m_entries.clear(); }
        void reserve(std::size_t count) { m_entries.reserve(count); }
        const_iterator find(std::uint16_t id) const;
        iterator find(std::uint16_t id);
        std::size_t count(std::uint16_t id) const { return find(id) != end() ? 1 : 0; }
        const ShapeProperty& at(std::uint16_t id) const;
        // The entry of `id`, added empty when the table has none.
        ShapeProperty& operator[](std::uint16_t id);
        // Adds the entry unless the table has one of `id`.
        void emplace(std::uint16_t id, const ShapeProperty& property);
        // Filling a table out of order: entries added at the end, then put in id order.
        value_type& EntryAt(std::size_t index) { return m_entries[index]; }
        std::size_t Append(std::uint16_t id);
        // The first `ordered` entries are in id order already; `scratch` is working room.
        void SortById(std::size_t ordered, std::vector<value_type>& scratch);
        // The entries of `from`, with room for `more`.
        void Assign(const ShapeProperties& from, std::size_t more);

    private:
        iterator LowerBound(std::uint16_t id);
        std::vector<value_type> m_entries;
    };

    struct Shape {
        std::int32_t left = 0, right = 0, top = 0, bottom = 0;
        std::uint32_t textPosition = 0;
        std::uint32_t textLength = 0;
        unsigned textType = kNoTextType;
        bool hasText = false;
        bool hasStyle = false;
        std::vector<CharacterRun> characterRuns;
        std::vector<ParagraphRun> paragraphRuns;
        ShapeProperties properties;
    };
    struct Page {
        std::vector<std::shared_ptr<Shape>> shapes;
        std::uint32_t ownId = 0;
        std::uint32_t referencedId = 0;
        std::uint16_t formatId = 0;
        std::uint16_t flags = 0;
        // Slides: footer, user date; notes: header, footer, user date (CString offsets).
        std::uint32_t headerText = 0, footerText = 0, dateText = 0;
    };
    struct TextEntry {
        std::uint32_t textPosition = 0;
        unsigned textType = kNoTextType;
        bool hasStyle = false;
        std::uint32_t stylePosition = 0;
    };
    struct Placeholder {
        std::int32_t left = 0, right = 0, top = 0, bottom = 0;
        std::uint32_t textPosition = 0;
        std::uint32_t fieldPosition = 0;
        std::uint32_t defaultTextPosition = 0;
        std::vector<CharacterRun> characterRuns;
        std::vector<ParagraphRun> paragraphRuns;
        ShapeProperties properties;
    };
    enum MasterKind { TITLE_MASTER = 5, MAIN_MASTER = 6, NOTES_MASTER = 7 };
    // The ten placeholder records.
    enum PlaceholderIndex {
        TITLE_FOOTER,
        TITLE_DATE,
        TITLE_NUMBER,
        SLIDE_FOOTER,
        SLIDE_DATE,
        SLIDE_NUMBER,
        NOTES_HEADER,
        NOTES_FOOTER,
        NOTES_DATE,
        NOTES_NUMBER,
        PLACEHOLDER_COUNT
    };
    // Field kinds of a master text box.
    enum FieldKind {
        FIELD_NONE = 0,
        FIELD_HEADER = 1,
        FIELD_FOOTER = 2,
        FIELD_DATE = 3,
        FIELD_NUMBER = 4
    };

    struct Paragraph {
        Vrel::WString text;
        ParagraphPart part;
        std::vector<CharacterRun> runs;
    };
    struct HeaderFooterText {
        std::vector<Paragraph> paragraphs;
        std::size_t fieldParagraph = 0;
        std::uint32_t fieldPosition = 0;
        std::uint32_t insertedLength = 0;
    };

    PPTDocument() = default;
    PPTDocument(const PPTDocument&) = delete;
    PPTDocument& operator=(const PPTDocument&) = delete;
    ~PPTDocument();

    void Convert(const Vrel::WString& uri, const std::string& tempFolder,
                 Vrel::BinaryStreamBuf& input, unsigned option, const bool& stop,
                 OutputDevice& device, const Vrel::SmartPtr<Vrel::LogEntryCallInterface>& log);

    // For the tests.
    const std::vector<std::shared_ptr<Page>>& SlidePages() const { return m_slides; }
    const std::vector<std::shared_ptr<Page>>& NotesPages() const { return m_notes; }
    const std::map<std::uint32_t, std::uint32_t>& PersistTable() const { return m_persist; }
    const Placeholder& PlaceholderRecord(PlaceholderIndex i) const { return m_placeholders[i]; }
    bool HasTitleMaster() const { return m_hasTitleMaster; }
    const std::map<unsigned, ShapeProperties>& PlaceholderProperties(MasterKind kind) const {
        return m_placeholderProperties[kind - TITLE_MASTER];
    }
    const LevelMap& LevelStyles(unsigned type) const;

    // The 15 properties every shape property table starts with.
    static void DefaultProperties(ShapeProperties& table);
    // Present entries only.
    static const ShapeProperty* FindProperty(const ShapeProperties& table, std::uint16_t id);
    static void MergeShapeProperties(ShapeProperties& master, const ShapeProperties& shape);
    // The low 32 bits as a signed number, decimal or lower-case hexadecimal, filled on the left
    // up to `width`.
    static Vrel::WString FormatNumber(std::uint64_t value, bool decimal, unsigned width,
                                      char16_t fill);

    // Reading from the document stream, for the tests of the record readers.
    void AttachStream(Vrel::BinaryStreamBuf& buffer);
    void ReadMasterTextStyle(unsigned type, std::uint32_t bodyOffset, std::uint32_t length);
    void ReadTextStyle(std::uint32_t offset, std::vector<CharacterRun>& characters,
                       std::vector<ParagraphRun>& paragraphs, std::uint32_t textLength,
                       unsigned type);
    void ReadShapeProperties(std::uint32_t bodyOffset, unsigned count, std::uint32_t length,
                             ShapeProperties& table);
    void ReadFontCollection(std::uint32_t bodyOffset, std::uint32_t length);
    LevelStyle& Level(unsigned type, std::uint16_t level);

private:
    struct CharacterChange;
    // One walk over the children of a container.
    struct Walk {
        std::uint32_t base = 0;
        std::uint64_t length = 0;
        std::uint64_t consumed = 0;
    };
    // A walk over [base, base + length), cut at the stream's end.
    Walk MakeWalk(std::uint32_t base, std::uint64_t length) const;
    bool NextChild(Walk& walk, PPTRecordHeader& header);
    void ReadAnchor(const PPTRecordHeader& header, std::int32_t& left, std::int32_t& right,
                    std::int32_t& top, std::int32_t& bottom);
    void ReadMasterList(const PPTRecordHeader& list);
    PPTRecordHeader ReadHeader();
    bool Stopped() const;

    std::uint32_t ReadCurrentUser(const VrelFile::OLE::Storage& storage,
                                  const std::string& tempFolder);
    void ReadUserEdits(std::uint32_t offset);
    void ReadDocument(std::uint32_t base, std::uint32_t length,
                      const Vrel::SmartPtr<Vrel::LogEntryCallInterface>& progress);
    void ReadEnvironment(std::uint32_t base, std::uint32_t length);
    void ReadHeadersFooters(std::uint32_t base, std::uint32_t length, unsigned instance,
                            Page* slidePage, Page* notesPage);
    void ReadSlideList(const PPTRecordHeader& list);
    void ReadSlide(const std::uint8_t persistAtom[20], const std::map<unsigned, TextEntry>& texts);
    void ReadSlideContainer(std::uint32_t base, std::uint32_t length,
                            const std::uint8_t persistAtom[20],
                            const std::map<unsigned, TextEntry>& texts);
    void ReadShape(std::uint32_t base, std::uint32_t length, Page& page,
                   const std::map<unsigned, TextEntry>& texts);
    void DefaultRuns(unsigned type, std::uint32_t length, std::vector<CharacterRun>& characters,
                     std::vector<ParagraphRun>& paragraphs);
    std::uint32_t TextLength(const PPTRecordHeader& text) const;

    // Masters.
    void ReadMainMaster(std::uint32_t base, std::uint32_t length);
    void ReadTitleMaster(std::uint32_t base, std::uint32_t length);
    void ReadNotesMaster(std::uint32_t slideId);
    void ReadMasterDrawing(std::uint32_t base, std::uint32_t length, MasterKind kind);
    void ReadMasterShape(std::uint32_t base, std::uint32_t length, MasterKind kind);
    void ReadBulletFields(std::uint32_t mask, ParagraphPart& part, std::uint64_t& consumed);
    void SkipU16(std::uint64_t& consumed);
    void ReadParagraphMask(std::uint32_t mask, ParagraphPart& part, bool firstLayout, unsigned type,
                           std::uint64_t& consumed);
    void ReadCharacterMask(std::uint32_t mask, CharacterPart& part, bool allInOrder,
                           std::uint64_t& consumed);
    void ReadCharacterChange(std::uint32_t mask, bool allInOrder, std::uint64_t& consumed,
                             CharacterChange& change);

    // Writing.
    void WriteDocument(OutputDevice& device,
                       const Vrel::SmartPtr<Vrel::LogEntryCallInterface>& progress);
    void WriteShape(OutputDevice& device, const Shape& shape, const ShapeProperties& properties,
                    bool inline_, unsigned attributes);
    void WriteParagraph(OutputDevice& device, const Paragraph& paragraph, bool inline_,
                        unsigned attributes);
    void WriteRun(OutputDevice& device, Vrel::WString text, unsigned attributes,
                  std::uint16_t fontIndex, unsigned size);
    void PrepareHeaderFooter(const Placeholder& placeholder, HeaderFooterText& out);
    void WriteHeaderFooter(OutputDevice& device, const HeaderFooterText& text,
                           const Placeholder& placeholder, unsigned kind, std::uint32_t value,
                           bool inline_);
    void WritePlacedTable(OutputDevice& device, std::int32_t left, std::int32_t right,
                          std::int32_t top, std::int32_t bottom, unsigned border,
                          unsigned verticalAlignment);
    struct ResolvedFont {
        std::string face;
        unsigned size = 12;
        bool fixedPitch = false;
        bool serif = false;
    };
    ResolvedFont ResolveFont(std::uint16_t fontIndex, unsigned size);
    unsigned FontNameId(OutputDevice& device, const ResolvedFont& font);
    // Appends `count` characters (or bytes) of a text atom of `type` read at `position`, at
    // most up to `end`, and moves `position` on; returns the characters appended.
    std::uint32_t ReadText(std::uint32_t& position, std::uint32_t end, std::uint32_t count,
                           bool inCharacters, Vrel::WString& out, std::uint16_t type);
    // The body of a text atom: its type, where its characters start and end.
    bool OpenText(std::uint32_t offset, std::uint16_t& type, std::uint32_t& position,
                  std::uint32_t& end);
    void ReadParagraphs(std::uint32_t textPosition, const std::vector<CharacterRun>& characters,
                        const std::vector<ParagraphRun>& paragraphs, std::vector<Paragraph>& out);
    Vrel::WString ReadCString(std::uint32_t offset);
    Vrel::WString ReadComplexText(std::uint32_t position, std::uint32_t size);

    // The structure listing.
    void WriteDump(const Vrel::WString& uri, OutputDevice& device);
    void DumpRecords(OutputDevice& device, std::uint64_t length, unsigned depth,
                     std::uint64_t start, std::vector<std::uint8_t>& scratch);

    const bool* m_stop = nullptr;
    std::unique_ptr<std::uint8_t[]> m_bytes;  // the document stream, when it is held in memory
    std::unique_ptr<Vrel::BinaryStreamBuf> m_buffer;  // otherwise
    std::unique_ptr<PPTStream> m_stream;
    std::map<std::uint32_t, std::uint32_t> m_persist;
    std::vector<std::shared_ptr<Page>> m_slides;
    std::vector<std::shared_ptr<Page>> m_notes;
    std::array<std::shared_ptr<LevelMap>, kTextTypes> m_levels;
    std::uint16_t m_slideFormat = 0, m_slideFlags = 0, m_notesFormat = 0, m_notesFlags = 0;
    std::array<Placeholder, PLACEHOLDER_COUNT> m_placeholders;
    std::array<std::map<unsigned, ShapeProperties>, 3> m_placeholderProperties;
    bool m_hasTitleMaster = false;
    std::map<std::uint16_t, std::array<std::uint8_t, 68>> m_fonts;
    std::map<std::tuple<bool, bool, std::string>, unsigned> m_fontNames;
    std::map<std::uint16_t, std::string> m_faces;  // face names in code page 1252, by index
    std::array<std::uint8_t, 40> m_documentAtom = {};
    // Containers already read (a persist id may be named twice; a container is read once).
    std::set<std::uint32_t> m_readContainers;
    // Notes containers by the slide id of their notes atom, the first in persist order; made
    // on first use.
    std::unique_ptr<std::map<std::uint32_t, std::uint32_t>> m_notesBySlideId;
    // While a shape property table is read: the place of each property id's entry in it.
    std::vector<std::uint16_t> m_propertySlots;
    std::vector<ShapeProperties::value_type> m_propertyScratch;
    // The font name of each font index written so far (whether the index has a face, and the
    // device's id for it).
    std::map<std::uint16_t, std::pair<bool, unsigned>> m_fontNameIds;
};

}  // namespace DudovOduvuzaruvNS
