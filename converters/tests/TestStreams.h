// What the conversion library's tests share: the in-memory stream of the test helpers, an object
// that gives no IStream, and readers of outputs and files.
#pragma once

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "VrelBase/BinaryStreamBuf.h"
#include "platform/Com.h"
#include "vreltest/MemoryStream.h"

namespace DudovOduvuzaruvNS::testing {

using vreltest::MemoryStream;

// An object that answers no interface but IUnknown.
class NotAStream : public platform::IUnknown {
public:
    platform::HRESULT QueryInterface(const platform::IID&, void** object) override {
        *object = nullptr;
        return platform::E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
};

// Everything a byte buffer holds, read from its start.
inline std::string Contents(Vrel::BinaryStreamBuf& buffer) {
    std::string text(buffer.Size(), '\0');
    buffer.SeekG(0, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
    if (!text.empty()) {
        buffer.Get(text.data(), static_cast<unsigned>(text.size()));
    }
    return text;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The UTF-16LE bytes of a text output as a narrow string of its ASCII units (others as '?').
inline std::u16string Utf16Le(const std::string& bytes) {
    std::u16string text(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                        (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    return text;
}

// UTF-8 of text whose characters are all in the Basic Multilingual Plane.
inline std::string Utf8(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

inline std::string Ascii(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
}

}  // namespace DudovOduvuzaruvNS::testing
