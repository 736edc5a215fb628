// Small presentations built record by record for the PowerPoint converter's tests: a record
// writer, a document stream with its user edit and persist directory, and the compound file
// around it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "vrelfiletest/CompoundFileBuilder.h"

namespace DudovOduvuzaruvNS::ppttest {

inline std::string U16(std::uint16_t v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

inline std::string U32(std::uint32_t v) {
    return U16(static_cast<std::uint16_t>(v & 0xFFFF)) + U16(static_cast<std::uint16_t>(v >> 16));
}

inline std::string Record(std::uint16_t version, std::uint16_t instance, std::uint16_t type,
                          const std::string& body) {
    return U16(static_cast<std::uint16_t>(version | (instance << 4))) + U16(type) +
           U32(static_cast<std::uint32_t>(body.size())) + body;
}

inline std::string Atom(std::uint16_t type, const std::string& body, std::uint16_t instance = 0) {
    return Record(0, instance, type, body);
}

inline std::string Container(std::uint16_t type, const std::string& children,
                             std::uint16_t instance = 0) {
    return Record(0xF, instance, type, children);
}

inline std::string Chars(const std::u16string& text) {
    std::string body;
    for (char16_t c : text) {
        body += U16(c);
    }
    return Atom(0x0FA0, body);
}

inline std::string DocumentAtom(std::int32_t width, std::int32_t height, bool omitTitle = false) {
    std::string body = U32(static_cast<std::uint32_t>(width)) +
                       U32(static_cast<std::uint32_t>(height)) + U32(5000) + U32(7000);
    body.resize(40, '\0');
    body[37] = omitTitle ? 1 : 0;
    return Atom(0x03E9, body);
}

inline std::string PersistAtom(std::uint32_t persistId, std::uint32_t slideId) {
    return Atom(0x03F3, U32(persistId) + U32(0) + U32(0) + U32(slideId) + U32(0));
}

inline std::string SlideAtom(std::uint32_t notesId) {
    return Atom(0x03EF, U32(0) + U32(0) + U32(0) + U32(0) + U32(notesId) + U32(0));
}

inline std::string NotesAtom(std::uint32_t slideId) {
    return Atom(0x03F1, U32(slideId) + U32(0));
}

// A shape with a client anchor (top, left, right, bottom) and a text box of its own.
inline std::string TextShape(std::int16_t top, std::int16_t left, std::int16_t right,
                             std::int16_t bottom, std::uint32_t textType,
                             const std::u16string& text, const std::string& style = {}) {
    const std::string anchor =
        Atom(0xF010, U16(static_cast<std::uint16_t>(top)) + U16(static_cast<std::uint16_t>(left)) +
                         U16(static_cast<std::uint16_t>(right)) +
                         U16(static_cast<std::uint16_t>(bottom)));
    return Container(0xF004,
                     anchor + Container(0xF00D, Atom(0x0F9F, U32(textType)) + Chars(text) + style));
}

inline std::string Drawing(const std::string& shapes) {
    return Container(0x040C, Container(0xF002, Container(0xF003, shapes)));
}

// A document stream: the records in order, then a user edit and a persist directory naming
// `persist` (id → index of a record in `records`). Returns the stream and the edit's offset.
struct Stream {
    std::string bytes;
    std::vector<std::uint32_t> offsets;  // of the records
    std::uint32_t edit = 0;
};

inline Stream MakeStream(const std::vector<std::string>& records,
                         const std::vector<std::pair<std::uint32_t, std::size_t>>& persist,
                         std::uint32_t previousEdit = 0) {
    Stream stream;
    for (const std::string& record : records) {
        stream.offsets.push_back(static_cast<std::uint32_t>(stream.bytes.size()));
        stream.bytes += record;
    }
    std::string directory;
    for (const auto& [id, index] : persist) {
        directory += U32((1u << 20) | id) + U32(stream.offsets[index]);
    }
    const std::uint32_t directoryOffset = static_cast<std::uint32_t>(stream.bytes.size());
    stream.bytes += Atom(0x1772, directory);
    stream.edit = static_cast<std::uint32_t>(stream.bytes.size());
    stream.bytes += Atom(0x0FF5, U32(0) + U32(0) + U32(previousEdit) + U32(directoryOffset) +
                                     U32(0) + U32(0) + U16(0) + std::string(2, '\0'));
    return stream;
}

inline std::string CurrentUser(std::uint32_t edit, std::uint32_t token = 0xE391C05Fu,
                               std::uint16_t type = 0x0FF6) {
    return Atom(
        type, U32(20) + U32(token) + U32(edit) + U16(0) + U16(0x03F4) + std::string("\x03\x00", 2),
        0);
}

inline std::string Presentation(const std::string& currentUser, const std::string& document) {
    return oletest::Build(
        {{u"Root Entry", 5, oletest::kNone, oletest::kNone, 1},
         {u"Current User", 2, oletest::kNone, 2, oletest::kNone, currentUser},
         {u"PowerPoint Document", 2, oletest::kNone, oletest::kNone, oletest::kNone, document}});
}

inline std::string Presentation(const Stream& stream) {
    return Presentation(CurrentUser(stream.edit), stream.bytes);
}

}  // namespace DudovOduvuzaruvNS::ppttest
