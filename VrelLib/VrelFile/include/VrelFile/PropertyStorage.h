// The reader of one property-set stream (the summary and document-summary information of
// compound documents): every section's properties as variants, filed under a fixed number for
// the known properties or under their dictionary names. Reads only. One object, with its
// source buffer, per thread at a time.
//
// Stream layout, little-endian:
//   0   2   byte-order mark 0xFFFE       2   2   version, 0
//   4   4   system identifier             8   16  class identifier
//   24  4   section count (not 0)         28  20  per section: format identifier, offset
// A section: size u32, property count u32, then (id u32, offset u32) pairs, offsets from the
// section's start; a value: type u32, then its bytes. Id 0 is the dictionary, 1 the code page,
// 0x80000000 the locale.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Vrel/Variant.h"
#include "VrelBase/BinaryStreamBuf.h"
#include "VrelBase/RefCount.h"
#include "VrelBase/StringCompare.h"
#include "VrelBase/WString.h"
#include "VrelCharset/Charset.h"
#include "VrelFile/StorageException.h"

namespace VrelFile::OLE {

struct GUID {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    unsigned char data4[8];

    bool operator==(const GUID& other) const;
};

class PropertyStorage : public Vrel::CountedObject<PropertyStorage> {
public:
    enum PROPERTY_ENUM {
        Title = 0,
        Author = 1,
        Application = 2,
        Category = 3,
        Comments = 4,
        Company = 5,
        Keywords = 6,
        LastAuthor = 7,
        Manager = 8,
        PresentationTarget = 9,
        Subject = 10,
        TemplateDocument = 11,
        TitleOfParts = 12,
        NumberOfBytes = 13,
        NumberOfCharacters = 14,
        DocumentSecurity = 15,
        NumberOfHiddenSlides = 16,
        NumberOfLines = 17,
        NumberOfMultimediaClips = 18,
        NumberOfNotes = 19,
        NumberOfPages = 20,
        NumberOfParagraphs = 21,
        RevisionNumber = 22,
        NumberOfSlides = 23,
        NumberOfWords = 24,
        CreationDate = 25,
        LastPrintedDate = 26,
        ModificationDate = 27,
    };
    using NumberedMap = std::map<PROPERTY_ENUM, Vrel::Variant>;
    using NamedMap = std::map<std::string, Vrel::Variant, Vrel::NoCase>;
    using MergedMap = std::multimap<std::string, Vrel::Variant, Vrel::NoCase>;

    static const GUID SUMMARY_INFORMATION_ID;      // F29F85E0-4FF9-1068-AB91-08002B27B3D9
    static const GUID DOC_SUMMARY_INFORMATION_ID;  // D5CDD502-2E9C-101B-9397-08002B2CF9AE
    static const GUID USER_DEFINED_PROPERTIES_ID;  // D5CDD505-2E9C-101B-9397-08002B2CF9AE
    static constexpr char NAME_PREFIX = 0x05;
    static constexpr Vrel::WChar W_NAME_PREFIX = 0x0005;

    // The name text of a numbered property ("Title", ...); empty outside the table.
    static const char* PropertyName(PROPERTY_ENUM property);

    // Reads the header and the section list from the source's current position, the stream's
    // start. NotAPropertyStorageOLEException for a wrong byte-order mark, a version other than
    // 0 or no section; CorruptedPropertyStorageOLEException when the stream ends in them.
    explicit PropertyStorage(Vrel::BinaryStreamBuf& source);
    PropertyStorage(const PropertyStorage&) = delete;
    PropertyStorage& operator=(const PropertyStorage&) = delete;

    const GUID& GetID() const { return m_id; }
    // Adds every section's properties; keys already present keep their values.
    void Properties(NumberedMap& numbered, NamedMap& named) const;
    void Properties(MergedMap& merged) const;
    // Both maps under names: the numbered ones first (by their name texts), then the named.
    static void MergePropertyMap(const NumberedMap& numbered, const NamedMap& named,
                                 MergedMap& merged);

private:
    friend class Vrel::CountedObject<PropertyStorage>;
    using Dictionary = std::map<std::uint32_t, Vrel::WString>;

    void ExtractPropertiesFromBuffer(NumberedMap& numbered, NamedMap& named) const;
    void ExtractPropertiesFromSection(std::uint32_t offset, NumberedMap& numbered,
                                      NamedMap& named) const;
    void GetPropertyNameDictionnary(Vrel::CHARSET codePage, Dictionary& dictionary) const;
    // False: the property is skipped. `depth` counts the enclosing variants and vectors.
    bool GetPropertyValueFromBuffer(Vrel::CHARSET codePage, std::uint32_t type,
                                    Vrel::Variant& value, unsigned depth = 0) const;
    void AddPropertyToMap(const std::uint32_t& id, const Vrel::WString& name,
                          const Vrel::Variant& value, NumberedMap& numbered, NamedMap& named) const;

    // Helpers of the value decoder.
    const unsigned char* ReadBlock(std::uint32_t length, std::vector<unsigned char>& large) const;
    bool ReadNarrowString(Vrel::CHARSET codePage, Vrel::Variant& value) const;
    bool ReadWideString(Vrel::Variant& value) const;
    bool ReadFileTime(Vrel::Variant& value) const;
    bool ReadVector(Vrel::CHARSET codePage, std::uint32_t type, Vrel::Variant& value,
                    unsigned depth) const;
    std::uint32_t ReadU32() const;

    // Bounds of one reading of the stream: the work (bytes read and entries visited) and the
    // text filed are limited by the stream's size, and each value is decoded once however many
    // entries of however many sections point at it.
    struct Decoded {
        bool filed = false;
        Vrel::Variant value;
        std::uint64_t text = 0;  // UTF-16 units of a string value
    };
    struct WorkExhausted {};
    void Work(std::uint64_t units) const;
    bool TakeText(std::uint64_t length) const;

    mutable Vrel::SPRefCounter m_refCount;
    GUID m_id;
    Vrel::BinaryStreamBuf& m_source;
    std::vector<std::uint32_t> m_sectionOffsets;
    mutable unsigned char m_scratch[512];
    // Per reading: values by (position, code page), work and text counts and their limits.
    mutable std::map<std::pair<std::uint64_t, std::uint32_t>, Decoded> m_decoded;
    mutable std::map<std::pair<std::uint64_t, std::uint32_t>, Dictionary> m_dictionaries;
    mutable std::uint64_t m_work = 0;
    mutable std::uint64_t m_workLimit = 0;
    mutable std::uint64_t m_text = 0;
    mutable std::uint64_t m_cachedText = 0;
    mutable std::uint64_t m_textLimit = 0;
};

}  // namespace VrelFile::OLE
