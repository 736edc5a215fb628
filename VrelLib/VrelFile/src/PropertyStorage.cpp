// The property-set reader; the stream layout is described in PropertyStorage.h.
#include "VrelFile/PropertyStorage.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "ByteOrder.h"
#include "Vrel/DateTime.h"
#include "Vrel/VrelExceptions.h"
#include "VrelFile/FileException.h"
#include "platform/Time.h"

namespace VrelFile::OLE {
namespace {

using Buf = Vrel::BinaryStreamBuf;
using Property = PropertyStorage::PROPERTY_ENUM;

constexpr unsigned kHeaderSize = 28;
// A section entry is a 16-byte identifier followed by the 4-byte offset of the section.
constexpr unsigned kSectionEntrySize = 20;
constexpr std::uint32_t kMaxProperties = 65536;
constexpr std::uint32_t kMaxStringLength = 262144;
constexpr std::uint32_t kMaxVectorElements = 1024;
// Also sizes the byte buffer in GetPropertyNameDictionnary, which holds this many two-byte units;
// a name's length is cut to it before reading.
constexpr std::uint32_t kMaxNameLength = 128;
// Variants and vectors inside one another deeper than this are skipped: real property sets
// nest two levels (vectors of variants), and each level is one recursion.
constexpr unsigned kMaxNesting = 16;

// These three identifiers are handled apart from ordinary properties: the dictionary gives names
// to identifiers, the code page sets how narrow text is decoded, and the locale is skipped.
constexpr std::uint32_t kDictionaryId = 0;
constexpr std::uint32_t kCodePageId = 1;
constexpr std::uint32_t kLocaleId = 0x80000000u;

// One reading of a stream does at most this much work per byte of the stream (bytes read and
// entries visited; a real property set reads each byte about once) ...
constexpr std::uint64_t kWorkPerByte = 16;
// The allowance keeps tiny streams readable: 1000 bytes may cost 16 * 1000 + 65536 = 81536 units.
constexpr std::uint64_t kWorkAllowance = 65536;
// ... and files at most this much text (UTF-16 units) per byte, in all its values together.
constexpr std::uint64_t kTextPerByte = 2;
// For a stream of 1000 bytes the text limit is 2 * 1000 + 4096 = 6096 units.
constexpr std::uint64_t kTextAllowance = 4096;

// The type codes that are decoded. VT_VECTOR is a flag added to an element type: 0x101E is a
// vector of VT_LPSTR (30 is 0x1E).
enum VarType : std::uint32_t {
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_LPSTR = 30,
    VT_LPWSTR = 31,
    VT_FILETIME = 64,
    VT_VECTOR = 0x1000,
};

// PropertyName indexes this array with the enum's value, so the order here has to follow
// PROPERTY_ENUM; a name inserted in one place alone would shift those after it.
const char* const kNames[] = {"Title",
                              "Author",
                              "Application",
                              "Category",
                              "Comments",
                              "Company",
                              "Keywords",
                              "LastAuthor",
                              "Manager",
                              "PresentationTarget",
                              "Subject",
                              "TemplateDocument",
                              "TitleOfParts",
                              "NumberOfBytes",
                              "NumberOfCharacters",
                              "DocumentSecurity",
                              "NumberOfHiddenSlides",
                              "NumberOfLines",
                              "NumberOfMultimediaClips",
                              "NumberOfNotes",
                              "NumberOfPages",
                              "NumberOfParagraphs",
                              "RevisionNumber",
                              "NumberOfSlides",
                              "NumberOfWords",
                              "CreationDate",
                              "LastPrintedDate",
                              "ModificationDate"};

// Ties an identifier found in the stream to a property. The same identifier means different things
// in different sets (2 is the title in one, the category in the other), hence one table for each
// kind.
struct Numbering {
    std::uint32_t id;
    Property property;
};

// The numbered properties of the summary set ...
const Numbering kSummary[] = {
    {2, PropertyStorage::Title},
    {3, PropertyStorage::Subject},
    {4, PropertyStorage::Author},
    {5, PropertyStorage::Keywords},
    {6, PropertyStorage::Comments},
    {7, PropertyStorage::TemplateDocument},
    {8, PropertyStorage::LastAuthor},
    {9, PropertyStorage::RevisionNumber},
    {11, PropertyStorage::LastPrintedDate},
    {12, PropertyStorage::CreationDate},
    {13, PropertyStorage::ModificationDate},
    {14, PropertyStorage::NumberOfPages},
    {15, PropertyStorage::NumberOfWords},
    {16, PropertyStorage::NumberOfCharacters},
    {18, PropertyStorage::Application},
    {19, PropertyStorage::DocumentSecurity},
};

// ... and of the document-summary and user-defined sets.
const Numbering kDocumentSummary[] = {
    {2, PropertyStorage::Category},
    {3, PropertyStorage::PresentationTarget},
    {4, PropertyStorage::NumberOfBytes},
    {5, PropertyStorage::NumberOfLines},
    {6, PropertyStorage::NumberOfParagraphs},
    {7, PropertyStorage::NumberOfSlides},
    {8, PropertyStorage::NumberOfNotes},
    {9, PropertyStorage::NumberOfHiddenSlides},
    {10, PropertyStorage::NumberOfMultimediaClips},
    {13, PropertyStorage::TitleOfParts},
    {14, PropertyStorage::Manager},
    {15, PropertyStorage::Company},
};

// Only the first three fields depend on byte order; the last eight bytes are copied as they stand.
// The bytes 02 D5 CD D5 give data1 0xD5CDD502 when read little-endian, and D5 CD D5 02 give the
// same when read big-endian.
GUID DecodeGuid(const unsigned char* bytes, bool bigEndian) {
    GUID id{};
    if (bigEndian) {
        id.data1 = (static_cast<std::uint32_t>(bytes[0]) << 24) |
                   (static_cast<std::uint32_t>(bytes[1]) << 16) |
                   (static_cast<std::uint32_t>(bytes[2]) << 8) | bytes[3];
        id.data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
        id.data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    } else {
        id.data1 = ByteOrder::U32(bytes);
        id.data2 = ByteOrder::U16(bytes + 4);
        id.data3 = ByteOrder::U16(bytes + 6);
    }
    std::memcpy(id.data4, bytes + 8, 8);
    return id;
}

// Throws what a Read of `length` more bytes would, before anything is allocated for them.
void CheckAvailable(const Buf& source, std::uint64_t length) {
    // The position is compared first, because the unsigned subtraction after it would wrap if the
    // position lay past the end.
    if (source.TellG() > source.Size() || length > source.Size() - source.TellG()) {
        throw Vrel::BinaryStreamGetEOFException();
    }
}

// The length counts bytes, not characters, and the bytes need no terminating zero.
Vrel::WString ToWide(Vrel::CHARSET from, const unsigned char* bytes, std::uint32_t length) {
    Vrel::WString text;
    VrelCharset::Conv::ConvertString(from, Vrel::CHARSET_UCS2LE,
                                     std::string(reinterpret_cast<const char*>(bytes), length),
                                     text);
    return text;
}

// Joins byte pairs, low byte first, without any conversion, so surrogates and zeros pass through
// unchanged. The count is in units: the caller must supply 2 * count bytes.
Vrel::WString Units(const unsigned char* bytes, std::uint32_t count) {
    Vrel::WString text;
    text.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        text += static_cast<Vrel::WChar>(ByteOrder::U16(bytes + 2 * i));
    }
    return text;
}

}  // namespace

bool GUID::operator==(const GUID& other) const {
    return data1 == other.data1 && data2 == other.data2 && data3 == other.data3 &&
           std::memcmp(data4, other.data4, 8) == 0;
}

const GUID PropertyStorage::SUMMARY_INFORMATION_ID = {
    0xF29F85E0, 0x4FF9, 0x1068, {0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9}};
const GUID PropertyStorage::DOC_SUMMARY_INFORMATION_ID = {
    0xD5CDD502, 0x2E9C, 0x101B, {0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE}};
const GUID PropertyStorage::USER_DEFINED_PROPERTIES_ID = {
    0xD5CDD505, 0x2E9C, 0x101B, {0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE}};

const char* PropertyStorage::PropertyName(PROPERTY_ENUM property) {
    const auto index = static_cast<std::size_t>(property);
    // A value outside the table gives an empty string rather than a null pointer.
    return index < sizeof(kNames) / sizeof(kNames[0]) ? kNames[index] : "";
}

// Reads the header and the section list, and leaves the properties to later calls. The identifier
// of the first section alone is kept, and it selects the numbering table for the sections that
// follow too. A stream that ends early is reported as corrupted, while one that fails the header
// test is reported as not being a property storage.
PropertyStorage::PropertyStorage(Vrel::BinaryStreamBuf& source)
    : m_id{}, m_source(source), m_scratch{} {
    try {
        unsigned char header[kHeaderSize];
        m_source.Read(header, kHeaderSize);
        // The byte-order mark and the format version must match, and a section count of zero is
        // refused because the first entry is read unconditionally below.
        if (ByteOrder::U16(header) != 0xFFFE || ByteOrder::U16(header + 2) != 0 ||
            ByteOrder::U32(header + 24) == 0) {
            throw NotAPropertyStorageOLEException();
        }
        unsigned char entry[kSectionEntrySize];
        m_source.Read(entry, kSectionEntrySize);
        m_id = DecodeGuid(entry, false);
        // The identifier is normally little-endian. The big-endian reading replaces it only when
        // it equals one of the three known sets, so an unknown identifier keeps its little-endian
        // form.
        const GUID swapped = DecodeGuid(entry, true);
        for (const GUID* known :
             {&SUMMARY_INFORMATION_ID, &DOC_SUMMARY_INFORMATION_ID, &USER_DEFINED_PROPERTIES_ID}) {
            if (swapped == *known) {
                m_id = *known;
            }
        }
        // The list's length follows from the lowest offset seen, not from the count in the header.
        // With offsets 68 and 112 in a stream read from its start, the position is 48 after the
        // first entry; 48 + 20 fits below 68, so the second is read, and 68 + 20 then ends the
        // loop.
        std::uint32_t lowest = ByteOrder::U32(entry + 16);
        m_sectionOffsets.push_back(lowest);
        // The section list ends where the first section begins.
        while (static_cast<std::uint64_t>(m_source.TellG()) + kSectionEntrySize <= lowest) {
            m_source.Read(entry, kSectionEntrySize);
            const std::uint32_t offset = ByteOrder::U32(entry + 16);
            m_sectionOffsets.push_back(offset);
            // Sections need not be listed in the order they are stored. A lower offset shortens
            // the list at once, so that section data is not taken for entries.
            lowest = std::min(lowest, offset);
        }
    } catch (const Vrel::BinaryStreamGetEOFException&) {
        throw CorruptedPropertyStorageOLEException();
    }
}

void PropertyStorage::Properties(NumberedMap& numbered, NamedMap& named) const {
    ExtractPropertiesFromBuffer(numbered, named);
}

// Reads into two temporary maps first, so that the numbered properties can go into the result
// ahead of the named ones.
void PropertyStorage::Properties(MergedMap& merged) const {
    NumberedMap numbered;
    NamedMap named;
    ExtractPropertiesFromBuffer(numbered, named);
    MergePropertyMap(numbered, named, merged);
}

// Numbered properties enter under their PropertyName, before the named ones. The order matters
// where a user-defined name equals a built-in one such as "Title".
void PropertyStorage::MergePropertyMap(const NumberedMap& numbered, const NamedMap& named,
                                       MergedMap& merged) {
    for (const auto& [property, value] : numbered) {
        merged.emplace(PropertyName(property), value);
    }
    for (const auto& [name, value] : named) {
        merged.emplace(name, value);
    }
}

// Counts the work of the current reading. The exception passes through the handlers for single
// entries and sections, which catch other types, and is caught in ExtractPropertiesFromBuffer, so
// it ends the whole reading.
void PropertyStorage::Work(std::uint64_t units) const {
    m_work += units;
    if (m_work > m_workLimit) {
        throw WorkExhausted();
    }
}

// Strings count against the text limit of the reading; false when this one would pass it.
bool PropertyStorage::TakeText(std::uint64_t length) const {
    // m_text never passes the limit, so this subtraction cannot wrap, whereas adding first might
    // overflow. A refused string is not counted, so a shorter one met later can still fit.
    if (length > m_textLimit - m_text) {
        return false;
    }
    m_text += length;
    return true;
}

void PropertyStorage::ExtractPropertiesFromBuffer(NumberedMap& numbered, NamedMap& named) const {
    const std::uint64_t size = m_source.Size();
    // The caches and counters belong to one reading; a second call starts from zero and decodes
    // the stream anew.
    m_decoded.clear();
    m_dictionaries.clear();
    m_work = 0;
    m_workLimit = kWorkPerByte * size + kWorkAllowance;
    m_text = 0;
    m_cachedText = 0;
    m_textLimit = kTextPerByte * size + kTextAllowance;
    // A section listed twice would only file again what it filed the first time.
    std::set<std::uint32_t> done;
    try {
        for (const std::uint32_t offset : m_sectionOffsets) {
            if (!done.insert(offset).second) {
                continue;
            }
            // Reading past the end or seeking out of range costs the rest of this section at most;
            // the next section is still tried.
            try {
                ExtractPropertiesFromSection(offset, numbered, named);
            } catch (const Vrel::BinaryStreamGetEOFException&) {
            } catch (const SeekOutOfRangeException&) {
            }
        }
    } catch (const WorkExhausted&) {
        // A crafted stream: what was filed so far stays.
    }
    // Cleared again at the end so that the decoded values do not stay in memory between readings.
    m_decoded.clear();
    m_dictionaries.clear();
}

std::uint32_t PropertyStorage::ReadU32() const {
    unsigned char bytes[4];
    m_source.Read(bytes, 4);
    return ByteOrder::U32(bytes);
}

// A section holds its size, a count, and then pairs of identifier and offset, the offset being
// relative to the section's start. The pairs are handled in stored order, which matters because
// the code page and the dictionary affect the properties after them.
void PropertyStorage::ExtractPropertiesFromSection(std::uint32_t offset, NumberedMap& numbered,
                                                   NamedMap& named) const {
    m_source.SeekG(offset, Buf::Begin, Buf::Forward);
    ReadU32();  // the section's size
    const std::uint32_t count = std::min(ReadU32(), kMaxProperties);
    if (count == 0) {
        return;
    }
    // Checked before the vector is allocated: the largest count, 65536, asks for 524288 bytes,
    // which a short stream must not be able to claim.
    CheckAvailable(m_source, 8ull * count);
    Work(8ull * count);
    std::vector<unsigned char> pairs(8ull * count);
    m_source.Read(pairs.data(), static_cast<unsigned>(pairs.size()));

    // Applies until a code page entry is met, and starts afresh for each section. Properties
    // listed ahead of that entry are decoded with this default.
    auto codePage = Vrel::CHARSET_CP1252;
    // An empty dictionary lets the lookup below run without a null test while no names have been
    // read.
    static const Dictionary kNoNames;
    const Dictionary* dictionary = &kNoNames;
    bool dictionaryPending = false;
    std::uint64_t dictionaryAt = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t id = ByteOrder::U32(pairs.data() + 8 * i);
        // Added in 64 bits so that a sum past the 32-bit range is seen: 0xFFFFFFF0 + 0x20 gives
        // 0x100000010, which is refused below, where a 32-bit sum would wrap to 0x10 and read
        // unrelated bytes.
        const std::uint64_t at =
            static_cast<std::uint64_t>(offset) + ByteOrder::U32(pairs.data() + 8 * i + 4);
        Work(8);
        // Each entry has its own handler, so one bad offset loses that property and the loop goes
        // on with the next.
        try {
            if (at > 0xFFFFFFFFu) {
                throw SeekOutOfRangeException();
            }
            if (id == kDictionaryId) {
                // Only the position is noted here. Decoding the names needs the code page, whose
                // entry may come after the dictionary's, so the reading waits for the first
                // ordinary property.
                dictionaryAt = at;
                dictionaryPending = true;
            } else if (id == kCodePageId) {
                m_source.SeekG(static_cast<unsigned>(at), Buf::Begin, Buf::Forward);
                ReadU32();  // the type, not checked
                unsigned char bytes[2];
                m_source.Read(bytes, 2);
                // The number is taken as it comes; the code that decodes text asks IsImplemented
                // before using it.
                codePage = static_cast<Vrel::CHARSET>(ByteOrder::U16(bytes));
            } else if (id != kLocaleId) {
                if (dictionaryPending) {
                    // Read once per reading, however many sections point at it; a dictionary
                    // cut short keeps the names before the cut.
                    dictionaryPending = false;
                    // The code page is part of the key because the same bytes give different names
                    // under different code pages.
                    const auto key =
                        std::make_pair(dictionaryAt, static_cast<std::uint32_t>(codePage));
                    auto known = m_dictionaries.find(key);
                    if (known != m_dictionaries.end()) {
                        dictionary = &known->second;
                    } else {
                        // The entry is created before it is filled, and the pointer is set at
                        // once: if the reading throws, the names gathered so far remain in use for
                        // the following properties.
                        Dictionary& fresh = m_dictionaries[key];
                        dictionary = &fresh;
                        m_source.SeekG(static_cast<unsigned>(dictionaryAt), Buf::Begin,
                                       Buf::Forward);
                        if (VrelCharset::Conv::IsImplemented(codePage)) {
                            GetPropertyNameDictionnary(codePage, fresh);
                        }
                    }
                }
                // Several entries may point at one value. It is decoded once for each position and
                // code page, which keeps many references to a large value from multiplying the
                // work.
                const auto key = std::make_pair(at, static_cast<std::uint32_t>(codePage));
                Decoded fresh;
                const Decoded* decoded = nullptr;
                const auto cached = m_decoded.find(key);
                if (cached != m_decoded.end()) {
                    decoded = &cached->second;
                } else {
                    // A failure is caught here rather than further out so that the work is still
                    // charged and the failed result is cached too; later entries pointing at the
                    // same place then do not try again.
                    try {
                        m_source.SeekG(static_cast<unsigned>(at), Buf::Begin, Buf::Forward);
                        const std::uint32_t type = ReadU32();
                        fresh.filed = GetPropertyValueFromBuffer(codePage, type, fresh.value);
                        // Only strings count as text; numbers and dates leave the count as it was
                        // initialised.
                        if (fresh.filed && (fresh.value.GetType() == Vrel::DataType::WSTRING ||
                                            fresh.value.GetType() == Vrel::DataType::STRING)) {
                            fresh.text = fresh.value.AsWString().size();
                        }
                    } catch (const Vrel::BinaryStreamGetEOFException&) {
                    } catch (const SeekOutOfRangeException&) {
                    }
                    // Charges the distance the reading moved: a value at 1000 that leaves the
                    // position at 1040 costs 40 units. The minimum makes the charge zero when the
                    // position lies before the value, as it can after a failed seek, instead of
                    // letting it wrap.
                    Work(m_source.TellG() - std::min<std::uint64_t>(at, m_source.TellG()));
                    // The values kept for later entries hold no more text than one reading
                    // may file; past that a value is decoded again (as work) when met again.
                    if (fresh.text <= m_textLimit - m_cachedText) {
                        m_cachedText += fresh.text;
                        decoded = &m_decoded.emplace(key, std::move(fresh)).first->second;
                    } else {
                        // Too much text to keep: the local copy serves this entry alone.
                        decoded = &fresh;
                    }
                }
                // Text is charged on each filing, cached or not, since every filing may put
                // another copy in the maps. A string over the limit is dropped, while later
                // numbers and shorter strings can still be filed.
                if (decoded->filed && TakeText(decoded->text)) {
                    const auto name = dictionary->find(id);
                    AddPropertyToMap(id, name != dictionary->end() ? name->second : Vrel::WString(),
                                     decoded->value, numbered, named);
                }
            }
        } catch (const Vrel::BinaryStreamGetEOFException&) {
        } catch (const SeekOutOfRangeException&) {
        }
    }
}

// Reads pairs of identifier and name from the current position. The entry count is not capped, but
// each entry reads at least 8 bytes and is charged as work, so an absurd count ends by exception.
// Names already stored stay in the dictionary then.
void PropertyStorage::GetPropertyNameDictionnary(Vrel::CHARSET codePage,
                                                 Dictionary& dictionary) const {
    const std::uint32_t entries = ReadU32();
    const bool wide = VrelCharset::Conv::IsWCCS(codePage);
    unsigned char bytes[2 * kMaxNameLength];
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::uint32_t id = ReadU32();
        // The length includes the terminator, and counts two-byte units for a wide code page and
        // bytes otherwise.
        const std::uint32_t length = std::min(ReadU32(), kMaxNameLength);
        Work(8 + (wide ? 2 * length : length));
        if (length == 0) {
            continue;
        }
        Vrel::WString name;
        if (wide) {
            m_source.Read(bytes, 2 * length);
            // A length of 1 is the terminator alone, which leaves the name empty and the
            // identifier unnamed.
            if (length > 1) {
                name = Units(bytes, length - 1);
                const unsigned position = m_source.TellG();
                // Wide names are padded so that the next entry starts on a multiple of four in the
                // stream: from position 46 the reading moves to 48.
                if (position % 4 != 0) {
                    m_source.SeekG(position + (4 - position % 4), Buf::Begin, Buf::Forward);
                }
            }
        } else {
            m_source.Read(bytes, length);
            if (length > 1) {
                name = ToWide(codePage, bytes, length - 1);
            }
        }
        if (!name.empty()) {
            // If an identifier appears twice, the later name replaces the earlier one.
            dictionary[id] = name;
        }
    }
}

// Short blocks go into the member scratch buffer to spare an allocation, longer ones into the
// caller's vector. The pointer is therefore good only until the next ReadBlock and while that
// vector lives.
const unsigned char* PropertyStorage::ReadBlock(std::uint32_t length,
                                                std::vector<unsigned char>& large) const {
    // Must precede the resize, so that a false length throws before memory is claimed for it.
    CheckAvailable(m_source, length);
    unsigned char* block = m_scratch;
    if (length >= sizeof(m_scratch)) {
        large.resize(length);
        block = large.data();
    }
    m_source.Read(block, length);
    return block;
}

// The stored length is in bytes, whatever the code page. An unknown code page, a zero length or a
// string of nothing but zeros gives false, and the value is then left as it was.
bool PropertyStorage::ReadNarrowString(Vrel::CHARSET codePage, Vrel::Variant& value) const {
    if (!VrelCharset::Conv::IsImplemented(codePage)) {
        return false;
    }
    std::uint32_t length = ReadU32();
    if (length == 0) {
        return false;
    }
    length = std::min(length, kMaxStringLength);
    std::vector<unsigned char> large;
    const unsigned char* bytes = ReadBlock(length, large);
    Vrel::WString text;
    if (VrelCharset::Conv::IsWCCS(codePage)) {
        // Zeros are removed in pairs, since a single zero byte may be half of a character: 41 00
        // 00 00 shrinks to 41 00, the letter A, where removing single bytes would leave 41 alone.
        while (length >= 2 && bytes[length - 1] == 0 && bytes[length - 2] == 0) {
            length -= 2;
        }
        if (length == 0) {
            return false;
        }
        // Plain two-byte text is joined directly, and an odd last byte is dropped by the division;
        // other wide sets go through the converter.
        text = codePage == Vrel::CHARSET_UCS2 ? Units(bytes, length / 2)
                                              : ToWide(codePage, bytes, length);
    } else {
        while (length > 0 && bytes[length - 1] == 0) {
            --length;
        }
        if (length == 0) {
            return false;
        }
        text = ToWide(codePage, bytes, length);
    }
    value = Vrel::Variant(text, Vrel::AllocType::COPY);
    return true;
}

// Here the length counts two-byte units, so the capped length asks for at most 524288 bytes. The
// code page plays no part. Trailing zeros are removed, and a string left empty is not filed.
bool PropertyStorage::ReadWideString(Vrel::Variant& value) const {
    std::uint32_t length = ReadU32();
    if (length == 0) {
        return false;
    }
    length = std::min(length, kMaxStringLength);
    std::vector<unsigned char> large;
    const unsigned char* bytes = ReadBlock(2 * length, large);
    Vrel::WString text = Units(bytes, length);
    while (!text.empty() && text.back() == 0) {
        text.pop_back();
    }
    if (text.empty()) {
        return false;
    }
    value = Vrel::Variant(text, Vrel::AllocType::COPY);
    return true;
}

bool PropertyStorage::ReadFileTime(Vrel::Variant& value) const {
    unsigned char bytes[8];
    m_source.Read(bytes, 8);
    try {
        // The low half is stored first, then the high half.
        const platform::FILETIME time{ByteOrder::U32(bytes), ByteOrder::U32(bytes + 4)};
        // Times before 1970 (a zero time, a duration such as the editing time) have no local
        // time: skipped. They are told apart before the conversion, whose unsigned count of
        // seconds would wrap for them.
        if (platform::FileTimeTicks(time) < platform::kFileTimeUnixEpoch) {
            return false;
        }
        std::int32_t seconds = 0;
        Vrel::FileTimeToUnixTime(time, &seconds);
        // DateTime is built only from a count of zero or more.
        if (seconds < 0) {
            return false;
        }
        value = Vrel::Variant(Vrel::DateTime(seconds));
    } catch (const Vrel::DateTimeException&) {
        return false;
    }
    return true;
}

// Joins the elements into one text, separated by line breaks. The value argument serves as the
// working space for each element and then takes the result, so after a return of false it may
// still hold an element and must not be used.
bool PropertyStorage::ReadVector(Vrel::CHARSET codePage, std::uint32_t type, Vrel::Variant& value,
                                 unsigned depth) const {
    static const Vrel::WString kLineBreak = u"\r\n";
    // Strips the vector flag: 0x101E becomes 0x1E, VT_LPSTR, and 0x100C becomes VT_VARIANT, whose
    // elements each carry their own type.
    const std::uint32_t elementType = type & 0xFFF;
    // The joined text keeps at most two units per byte the vector took (its type included):
    // numbers written as text and line breaks would otherwise make it many times the stream.
    const std::uint64_t start = m_source.TellG() - std::min<std::uint64_t>(4, m_source.TellG());
    const std::uint32_t count = std::min(ReadU32(), kMaxVectorElements);
    Vrel::WString joined;
    for (std::uint32_t i = 0; i < count; ++i) {
        // An element of an unsupported type consumes no bytes, so the elements are charged by
        // number as well.
        Work(1);
        // Elements that cannot be decoded, or are empty strings, are left out without a line
        // break.
        if (!GetPropertyValueFromBuffer(codePage, elementType, value, depth + 1)) {
            continue;
        }
        if (!joined.empty()) {
            joined += kLineBreak;
        }
        try {
            joined += value.AsWString();
        } catch (const Vrel::Variant::VariantException&) {
        }
    }
    // Each element's text is at most a few units per byte it took, so the whole is too
    // before this cut.
    const std::uint64_t limit = 2 * (m_source.TellG() - start);
    // Ten VT_I2 numbers take 4 bytes of type, 4 of count and 20 of data, 28 in all, so their text
    // is cut after 56 units.
    if (joined.size() > limit) {
        joined.resize(static_cast<std::size_t>(limit));
    }
    if (joined.empty()) {
        return false;
    }
    value = Vrel::Variant(joined, Vrel::AllocType::COPY);
    return true;
}

// Decodes one value whose type has already been read, with the stream standing right behind the
// type. True means that the value was set. Vectors and variants come back here with the depth
// raised by one: depth 16 is still read, 17 is refused.
bool PropertyStorage::GetPropertyValueFromBuffer(Vrel::CHARSET codePage, std::uint32_t type,
                                                 Vrel::Variant& value, unsigned depth) const {
    if (depth > kMaxNesting) {
        return false;
    }
    // Tested before the switch, which compares the whole type and would not match an element type
    // with the flag added.
    if ((type & VT_VECTOR) != 0) {
        return ReadVector(codePage, type, value, depth);
    }
    unsigned char bytes[8];
    switch (type) {
        case VT_I2:
            m_source.Read(bytes, 2);
            value = Vrel::Variant(static_cast<std::int16_t>(ByteOrder::U16(bytes)));
            return true;
        case VT_I4:
        case VT_ERROR:
            value = Vrel::Variant(static_cast<std::int32_t>(ReadU32()));
            return true;
        case VT_R4: {
            const std::uint32_t bits = ReadU32();
            float number = 0;
            // Copying the bits gives the number without breaking the aliasing rules: 0x3F800000
            // becomes 1.0.
            std::memcpy(&number, &bits, 4);
            value = Vrel::Variant(number);
            return true;
        }
        case VT_R8: {
            m_source.Read(bytes, 8);
            const std::uint64_t bits = ByteOrder::U64(bytes);
            double number = 0;
            std::memcpy(&number, &bits, 8);
            value = Vrel::Variant(number);
            return true;
        }
        case VT_BOOL:
            m_source.Read(bytes, 2);
            // Any nonzero pattern counts as true, so 0xFFFF and 1 are the same.
            value = Vrel::Variant(ByteOrder::U16(bytes) != 0);
            return true;
        case VT_VARIANT:
            // A variant carries its own type in front of the value, so that type is read first and
            // the decoding starts over with it.
            return GetPropertyValueFromBuffer(codePage, ReadU32(), value, depth + 1);
        case VT_UI1:
            m_source.Read(bytes, 1);
            value = Vrel::Variant(static_cast<unsigned char>(bytes[0]));
            return true;
        case VT_UI2:
            m_source.Read(bytes, 2);
            value = Vrel::Variant(ByteOrder::U16(bytes));
            return true;
        case VT_UI4:
            value = Vrel::Variant(ReadU32());
            return true;
        case VT_LPSTR:
            return ReadNarrowString(codePage, value);
        case VT_LPWSTR:
            return ReadWideString(value);
        case VT_FILETIME:
            return ReadFileTime(value);
        // Nothing is consumed for an unsupported type; the property is simply not filed.
        default:
            return false;
    }
}

// A name from the dictionary takes precedence: the value goes to the named map in UTF-8, even if
// its identifier also stands in a numbering table. An unnamed property goes to the numbered map,
// or is dropped if the table lacks its identifier.
void PropertyStorage::AddPropertyToMap(const std::uint32_t& id, const Vrel::WString& name,
                                       const Vrel::Variant& value, NumberedMap& numbered,
                                       NamedMap& named) const {
    if (!name.empty()) {
        std::string utf8;
        VrelCharset::Conv::ConvertString(Vrel::CHARSET_UCS2LE, Vrel::CHARSET_UTF8, name, utf8);
        named.emplace(utf8, value);
        return;
    }
    // With an unknown set both pointers stay null, the loop below does not run, and unnamed
    // properties are dropped.
    const Numbering* first = nullptr;
    const Numbering* last = nullptr;
    if (m_id == SUMMARY_INFORMATION_ID) {
        first = std::begin(kSummary);
        last = std::end(kSummary);
    } else if (m_id == DOC_SUMMARY_INFORMATION_ID || m_id == USER_DEFINED_PROPERTIES_ID) {
        first = std::begin(kDocumentSummary);
        last = std::end(kDocumentSummary);
    }
    for (; first != last; ++first) {
        if (first->id == id) {
            numbered.emplace(first->property, value);
            return;
        }
    }
}

}  // namespace VrelFile::OLE
