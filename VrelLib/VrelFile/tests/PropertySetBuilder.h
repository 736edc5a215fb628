// Test helper: property-set streams built from sections of (id, typed value) pairs, with the
// value encoders the tests need. Values are placed after the pair list, each on a 4-byte
// boundary; the dictionary and code page are ordinary pairs.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "vrelfiletest/CompoundFileBuilder.h"

namespace proptest {

inline std::string U32(std::uint32_t value) {
    std::string bytes(4, '\0');
    oletest::PutU32(bytes, 0, value);
    return bytes;
}

inline std::string U16(std::uint16_t value) {
    std::string bytes(2, '\0');
    oletest::PutU16(bytes, 0, value);
    return bytes;
}

inline std::string Wide(const std::u16string& text) {
    std::string bytes;
    for (const char16_t unit : text) {
        bytes += U16(unit);
    }
    return bytes;
}

inline std::string I4(std::int32_t value) {
    return U32(3) + U32(static_cast<std::uint32_t>(value));
}
inline std::string CodePage(std::uint16_t page) {
    return U32(2) + U16(page) + U16(0);
}
// A narrow string with its terminator, as stored.
inline std::string LpStr(const std::string& bytes) {
    return U32(30) + U32(static_cast<std::uint32_t>(bytes.size() + 1)) + bytes + '\0';
}
inline std::string LpWStr(const std::u16string& text) {
    return U32(31) + U32(static_cast<std::uint32_t>(text.size() + 1)) + Wide(text) + U16(0);
}
inline std::string FileTime(std::uint64_t ticks) {
    return U32(64) + U32(static_cast<std::uint32_t>(ticks)) +
           U32(static_cast<std::uint32_t>(ticks >> 32));
}
// A vector of `type`; the elements are given without their type (VT_VARIANT elements carry
// their own).
inline std::string Vector(std::uint32_t type, const std::vector<std::string>& elements) {
    std::string bytes = U32(0x1000 | type) + U32(static_cast<std::uint32_t>(elements.size()));
    for (const auto& element : elements) {
        bytes += element;
    }
    return bytes;
}
// A narrow-name dictionary (names without their terminator).
inline std::string Dictionary(const std::vector<std::pair<std::uint32_t, std::string>>& names) {
    std::string bytes = U32(static_cast<std::uint32_t>(names.size()));
    for (const auto& [id, name] : names) {
        bytes += U32(id) + U32(static_cast<std::uint32_t>(name.size() + 1)) + name + '\0';
    }
    return bytes;
}

struct Property {
    std::uint32_t id;
    std::string value;
};

inline std::string Section(const std::vector<Property>& properties) {
    const std::size_t pairsEnd = 8 + 8 * properties.size();
    std::string pairs;
    std::string values;
    for (const auto& property : properties) {
        pairs += U32(property.id) + U32(static_cast<std::uint32_t>(pairsEnd + values.size()));
        values += property.value;
        values.resize((values.size() + 3) / 4 * 4, '\0');
    }
    return U32(static_cast<std::uint32_t>(pairsEnd + values.size())) +
           U32(static_cast<std::uint32_t>(properties.size())) + pairs + values;
}

// The standard format identifiers, as stored.
inline std::string SummaryId() {
    return std::string("\xE0\x85\x9F\xF2\xF9\x4F\x68\x10\xAB\x91\x08\x00\x2B\x27\xB3\xD9", 16);
}
inline std::string DocumentSummaryId() {
    return std::string("\x02\xD5\xCD\xD5\x9C\x2E\x1B\x10\x93\x97\x08\x00\x2B\x2C\xF9\xAE", 16);
}
inline std::string UserDefinedId() {
    return std::string("\x05\xD5\xCD\xD5\x9C\x2E\x1B\x10\x93\x97\x08\x00\x2B\x2C\xF9\xAE", 16);
}

inline std::string PropertySet(const std::vector<std::pair<std::string, std::string>>& sections,
                               std::uint16_t version = 0) {
    std::string bytes = U16(0xFFFE) + U16(version) + U32(0x00020006) + std::string(16, '\0') +
                        U32(static_cast<std::uint32_t>(sections.size()));
    std::size_t offset = 28 + 20 * sections.size();
    std::string body;
    for (const auto& [id, section] : sections) {
        bytes += id + U32(static_cast<std::uint32_t>(offset + body.size()));
        body += section;
    }
    return bytes + body;
}

}  // namespace proptest
