// UTF-8 and UTF-16 conversions.
#include "platform/Utf16.h"

#include <cstdint>

namespace platform {
namespace {

void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t code) {
    if (code < 0x10000) {
        out += static_cast<char16_t>(code);
    } else {
        code -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (code >> 10));
        out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    }
}

}  // namespace

Utf8Sequence DecodeUtf8Sequence(const unsigned char* bytes, std::size_t size) {
    const std::uint8_t lead = bytes[0];
    if (lead < 0x80) {
        return {lead, 1, true, true};
    }
    std::size_t length = 0;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return {kReplacementCharacter, 1, false, true};
    }
    // The second byte's range excludes overlong forms, surrogates and codes past U+10FFFF, so
    // that the prefix ends at the first byte that no well-formed sequence could have.
    std::uint8_t secondLow = 0x80;
    std::uint8_t secondHigh = 0xBF;
    if (lead == 0xE0) {
        secondLow = 0xA0;
    } else if (lead == 0xED) {
        secondHigh = 0x9F;
    } else if (lead == 0xF0) {
        secondLow = 0x90;
    } else if (lead == 0xF4) {
        secondHigh = 0x8F;
    }
    for (std::size_t consumed = 1; consumed < length; ++consumed) {
        if (consumed >= size) {
            return {kReplacementCharacter, consumed, false, false};
        }
        const auto next = static_cast<std::uint8_t>(bytes[consumed]);
        const std::uint8_t low = consumed == 1 ? secondLow : 0x80;
        const std::uint8_t high = consumed == 1 ? secondHigh : 0xBF;
        if (next < low || next > high) {
            return {kReplacementCharacter, consumed, false, true};
        }
        code = (code << 6) | (next & 0x3F);
    }
    return {code, length, true, true};
}

namespace {

constexpr char16_t kEscapedByteBase = 0xDC00;  // + byte, for the bytes 0x80 to 0xFF

// A bad sequence becomes one U+FFFD, or with escapedBytes each of its bytes U+DC80 + byte
// (bytes below 0x80 are always well-formed).
std::u16string DecodeUtf8(std::string_view text, bool escapedBytes) {
    std::u16string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        const Utf8Sequence sequence = DecodeUtf8Sequence(bytes + i, text.size() - i);
        if (sequence.valid) {
            AppendUtf16(out, sequence.code);
        } else if (escapedBytes) {
            for (std::size_t k = 0; k < sequence.length; ++k) {
                out += static_cast<char16_t>(kEscapedByteBase + bytes[i + k]);
            }
        } else {
            out += kReplacementCharacter;
        }
        i += sequence.length;
    }
    return out;
}

// A lone surrogate becomes U+FFFD, or with escapedBytes one of U+DC80..U+DCFF its byte.
std::string EncodeUtf8(std::u16string_view text, bool escapedBytes) {
    // A leading run of ASCII (often the whole text) is its own bytes, copied without a check
    // per byte of the string's room.
    std::size_t ascii = 0;
    while (ascii < text.size() && text[ascii] < 0x80) {
        ++ascii;
    }
    std::string out;
    if (ascii < text.size()) {
        out.reserve(text.size() + (text.size() - ascii) * 2);
    }
    out.resize(ascii);
    for (std::size_t i = 0; i < ascii; ++i) {
        out[i] = static_cast<char>(text[i]);
    }
    for (std::size_t i = ascii; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            const char32_t code =
                0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            AppendUtf8(out, code);
            ++i;
        } else if (escapedBytes && unit >= kEscapedByteBase + 0x80 &&
                   unit <= kEscapedByteBase + 0xFF) {
            out += static_cast<char>(unit - kEscapedByteBase);
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            AppendUtf8(out, kReplacementCharacter);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
    return DecodeUtf8(text, false);
}

std::string Utf16ToUtf8(std::u16string_view text) {
    return EncodeUtf8(text, false);
}

std::u16string PathToUtf16(std::string_view path) {
    return DecodeUtf8(path, true);
}

std::string Utf16ToPath(std::u16string_view text) {
    return EncodeUtf8(text, true);
}

}  // namespace platform
