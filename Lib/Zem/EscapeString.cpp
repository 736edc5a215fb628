#include "Zem/EscapeString.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "Zem/WideLowerCase.h"
#include "platform/Utf16.h"
#include "vcl/Exception.h"

namespace Zem {

namespace {

// The output buffer keeps this much of its memory between runs.
constexpr std::size_t kKeptOutput = 1048576;

}  // namespace

std::string TEscapeString::Escape(const std::string& s) {
    ProcessBuffer(s.data(), static_cast<std::int32_t>(s.size()));
    return GetResult();
}

void TEscapeString::ProcessBuffer(const void* buffer, std::int32_t length) {
    BeginRun();
    m_output.clear();
    if (m_output.capacity() > kKeptOutput) {
        m_output.shrink_to_fit();
    }
    // Room for output as long as the input at once: a large buffer is not copied again and
    // again while its output doubles.
    if (length > 0) {
        m_output.reserve(static_cast<std::size_t>(length));
    }
    const auto* src = static_cast<const std::uint8_t*>(buffer);
    std::int32_t pos = 0;
    std::int32_t runStart = 0;
    std::int32_t runLength = 0;
    while (pos < length) {
        std::int32_t consumed = 1;
        std::int32_t outLen = 1;
        const std::uint8_t* out = nullptr;
        EscapeUnit(src + pos, length - pos, consumed, outLen, out);
        if (consumed < 1) {
            consumed = 1;
        }
        if (consumed > length - pos) {
            consumed = length - pos;
        }
        if (out == nullptr && consumed == outLen) {
            if (runLength == 0) {
                runStart = pos;
            }
            runLength += consumed;
        } else {
            m_output.append(reinterpret_cast<const char*>(src + runStart),
                            static_cast<std::size_t>(runLength));
            runLength = 0;
            const std::uint8_t* from = out != nullptr ? out : src + pos;
            if (out == nullptr && outLen > length - pos) {
                outLen = length - pos;
            }
            m_output.append(reinterpret_cast<const char*>(from), static_cast<std::size_t>(outLen));
        }
        pos += consumed;
    }
    m_output.append(reinterpret_cast<const char*>(src + runStart),
                    static_cast<std::size_t>(runLength));
}

std::string TEscapeString::GetResult() const {
    return m_output;
}

std::u16string TEscapeString::GetWideResult() const {
    std::u16string result(m_output.size() / 2, u'\0');
    for (std::size_t i = 0; i < result.size(); ++i) {
        result[i] = static_cast<char16_t>(static_cast<std::uint8_t>(m_output[2 * i]) |
                                          static_cast<std::uint8_t>(m_output[2 * i + 1]) << 8);
    }
    return result;
}

std::uint8_t* TEscapeString::GetBuffer(std::int32_t size) {
    if (m_scratch.size() < static_cast<std::size_t>(size)) {
        m_scratch.assign((static_cast<std::size_t>(size) + 63) / 64 * 64, 0);
    }
    return m_scratch.data();
}

namespace {

// Emits text through the escaper's scratch buffer.
void EmitText(TEscapeString& escaper, const char* text, std::size_t length, std::int32_t& outLen,
              const std::uint8_t*& out) {
    std::uint8_t* buffer = escaper.GetBuffer(static_cast<std::int32_t>(length));
    std::memcpy(buffer, text, length);
    outLen = static_cast<std::int32_t>(length);
    out = buffer;
}

}  // namespace

void TEscapeStringAnsiToIso::EscapeUnit(const std::uint8_t* src, std::int32_t, std::int32_t&,
                                        std::int32_t& outLen, const std::uint8_t*& out) {
    const std::uint8_t c = *src;
    switch (c) {
        case '&':
            EmitText(*this, "&amp;", 5, outLen, out);
            return;
        case '<':
            EmitText(*this, "&lt;", 4, outLen, out);
            return;
        case '>':
            EmitText(*this, "&gt;", 4, outLen, out);
            return;
        case '"':
            EmitText(*this, "&quot;", 6, outLen, out);
            return;
        default:
            break;
    }
    if (c >= 160) {
        char text[8];
        const int n = std::snprintf(text, sizeof text, "&#%d;", c);
        EmitText(*this, text, static_cast<std::size_t>(n), outLen, out);
    }
}

void TEscapeStringFolderAndFileName::EscapeUnit(const std::uint8_t* src, std::int32_t,
                                                std::int32_t&, std::int32_t& outLen,
                                                const std::uint8_t*& out) {
    const std::uint8_t c = *src;
    if (c < 32 || std::strchr("\"*/:<>?\\|", c) != nullptr) {
        EmitText(*this, " ", 1, outLen, out);
    }
}

void TEscapeStringURL::EscapeUnit(const std::uint8_t* src, std::int32_t, std::int32_t&,
                                  std::int32_t& outLen, const std::uint8_t*& out) {
    const std::uint8_t c = *src;
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (alnum || (c >= 32 && c < 127 && std::strchr("!$&'()*+,-./:;=?[]_@", c) != nullptr)) {
        return;
    }
    static const char kHex[] = "0123456789abcdef";
    const char text[3] = {'%', kHex[c >> 4], kHex[c & 15]};
    EmitText(*this, text, 3, outLen, out);
}

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at src (the platform's decoder): the code point and the bytes
// used, or U+FFFD with the length of the maximal bad prefix (at least 1 byte).
char32_t DecodeUtf8(const std::uint8_t* src, std::int32_t remaining, std::int32_t& used) {
    const platform::Utf8Sequence sequence =
        platform::DecodeUtf8Sequence(src, static_cast<std::size_t>(remaining));
    used = static_cast<std::int32_t>(sequence.length);
    return sequence.valid ? sequence.code : kReplacement;
}

void PutUnit(std::uint8_t* out, char16_t unit) {
    out[0] = static_cast<std::uint8_t>(unit & 0xFF);
    out[1] = static_cast<std::uint8_t>(unit >> 8);
}

}  // namespace

void TEscapeStringUTF8toUnicode::EscapeUnit(const std::uint8_t* src, std::int32_t remaining,
                                            std::int32_t& consumed, std::int32_t& outLen,
                                            const std::uint8_t*& out) {
    char32_t cp = DecodeUtf8(src, remaining, consumed);
    std::uint8_t* buffer = GetBuffer(4);
    if (cp >= 0x10000) {
        cp -= 0x10000;
        PutUnit(buffer, static_cast<char16_t>(0xD800 + (cp >> 10)));
        PutUnit(buffer + 2, static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        outLen = 4;
    } else {
        PutUnit(buffer, static_cast<char16_t>(cp));
        outLen = 2;
    }
    out = buffer;
}

void TEscapeStringUnicodeToUTF8::EscapeUnit(const std::uint8_t* src, std::int32_t remaining,
                                            std::int32_t& consumed, std::int32_t& outLen,
                                            const std::uint8_t*& out) {
    if (remaining < 2) {
        throw vcl::EConvertError(std::string("Malformed UCS-2 data detected"));
    }
    auto unitAt = [src](std::int32_t offset) {
        return static_cast<char16_t>(src[offset] | src[offset + 1] << 8);
    };
    char32_t cp = unitAt(0);
    consumed = 2;
    if (cp >= 0xD800 && cp <= 0xDBFF && remaining >= 4 && unitAt(2) >= 0xDC00 &&
        unitAt(2) <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (unitAt(2) - 0xDC00);
        consumed = 4;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
        cp = kReplacement;
    }
    std::uint8_t* b = GetBuffer(4);
    if (cp < 0x80) {
        b[0] = static_cast<std::uint8_t>(cp);
        outLen = 1;
    } else if (cp < 0x800) {
        b[0] = static_cast<std::uint8_t>(0xC0 | (cp >> 6));
        b[1] = static_cast<std::uint8_t>(0x80 | (cp & 0x3F));
        outLen = 2;
    } else if (cp < 0x10000) {
        b[0] = static_cast<std::uint8_t>(0xE0 | (cp >> 12));
        b[1] = static_cast<std::uint8_t>(0x80 | ((cp >> 6) & 0x3F));
        b[2] = static_cast<std::uint8_t>(0x80 | (cp & 0x3F));
        outLen = 3;
    } else {
        b[0] = static_cast<std::uint8_t>(0xF0 | (cp >> 18));
        b[1] = static_cast<std::uint8_t>(0x80 | ((cp >> 12) & 0x3F));
        b[2] = static_cast<std::uint8_t>(0x80 | ((cp >> 6) & 0x3F));
        b[3] = static_cast<std::uint8_t>(0x80 | (cp & 0x3F));
        outLen = 4;
    }
    out = b;
}

std::string WideToUtf8(const std::u16string& w) {
    return TEscapeStringUnicodeToUTF8::ConvertFromWide(w);
}

std::u16string Utf8ToWide(const std::string& s) {
    return TEscapeStringUTF8toUnicode::ConvertToWide(s);
}

namespace {

std::mutex g_foldMutex;
std::atomic<bool> g_foldReady{false};
std::array<char16_t, 65536> g_fold;

void Map(std::initializer_list<char16_t> codes, char16_t to) {
    for (char16_t c : codes) {
        g_fold[c] = to;
    }
}

void MapRange(char16_t first, char16_t last, char16_t to) {
    for (char32_t c = first; c <= last; ++c) {
        g_fold[c] = to;
    }
}

void BuildFoldTable() {
    for (std::size_t i = 0; i < g_fold.size(); ++i) {
        g_fold[i] = static_cast<char16_t>(i);
    }
    Map({0x060C}, u',');
    Map({0x2024, 0x2025, 0x2026}, u'.');
    Map({0x0060, 0x0091, 0x0092, 0x02B9, 0x02BC, 0x02C8, 0x02CB, 0x2018, 0x2019, 0x201A, 0x201B,
         0x2032, 0x2035},
        u'\'');
    Map({0x0093, 0x0094, 0x00AB, 0x00BB, 0x201C, 0x201D, 0x201E, 0x201F, 0x2033, 0x2036, 0x3003},
        u'"');
    Map({0x0096, 0x0097, 0x2010, 0x2011, 0x2012, 0x2013, 0x2014, 0x2015, 0x2212}, u'-');
    Map({0x2044}, u'/');
    MapRange(0x00C0, 0x00C6, u'A');
    Map({0x00C7}, u'C');
    MapRange(0x00C8, 0x00CB, u'E');
    MapRange(0x00CC, 0x00CF, u'I');
    Map({0x00D0}, u'D');
    Map({0x00D1}, u'N');
    MapRange(0x00D2, 0x00D6, u'O');
    Map({0x00D8}, u'O');
    MapRange(0x00D9, 0x00DC, u'U');
    Map({0x00DD}, u'Y');
    MapRange(0x00E0, 0x00E6, u'a');
    Map({0x00E7}, u'c');
    MapRange(0x00E8, 0x00EB, u'e');
    MapRange(0x00EC, 0x00EF, u'i');
    Map({0x00F0}, u'd');
    Map({0x00F1}, u'n');
    MapRange(0x00F2, 0x00F6, u'o');
    Map({0x00F8}, u'o');
    MapRange(0x00F9, 0x00FC, u'u');
    Map({0x00FD, 0x00FF}, u'y');
    for (char16_t& entry : g_fold) {
        WideCharToLower(entry);
    }
}

void EnsureFoldTable() {
    if (g_foldReady.load(std::memory_order_acquire)) {
        return;
    }
    std::lock_guard<std::mutex> hold(g_foldMutex);
    if (!g_foldReady.load(std::memory_order_relaxed)) {
        BuildFoldTable();
        g_foldReady.store(true, std::memory_order_release);
    }
}

}  // namespace

char16_t FoldWideChar(char16_t c) {
    EnsureFoldTable();
    return g_fold[c];
}

void FoldWideString(std::u16string& w) {
    EnsureFoldTable();
    for (char16_t& c : w) {
        c = g_fold[c];
    }
}

}  // namespace Zem
