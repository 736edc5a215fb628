// Charset identifiers and names, and the conversions between byte charsets and the internal
// wide form (1201: UTF-16 code units in memory order). Every conversion function has one
// signature, keeps no state between calls and may be called from any thread; a ConversionClass
// object writes its scratch buffer while it converts, so one object serves one thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include "VrelBase/BinaryStreamBuf.h"
#include "VrelBase/WString.h"

namespace Vrel {

// Charset identifiers; the values are code-page numbers.
enum CHARSET : std::int32_t {
    CHARSET_UNSUPPORTED = -1,
    CHARSET_UNSURE = 0,
    CHARSET_PDF_STANDARD = 1,
    CHARSET_PDF_DOC = 2,
    CHARSET_PDF_WINANSI = 3,
    CHARSET_IBM437 = 437,
    CHARSET_IBM850 = 850,
    CHARSET_UCS2 = 1200,
    CHARSET_UCS2LE = 1201,
    CHARSET_UCS2BE = 1210,
    CHARSET_UCS4 = 1211,
    CHARSET_CP1250 = 1250,
    CHARSET_CP1252 = 1252,
    CHARSET_MAC = 10000,
    CHARSET_US_ASCII = 20127,
    CHARSET_ISO_8859_1 = 28591,
    CHARSET_ISO_8859_2 = 28592,
    CHARSET_UTF8 = 65001,
    CHARSET_UTF16 = 65010,
};

}  // namespace Vrel

namespace VrelCharset::Conv {

// Converts a prefix of `in` into `out`. Both counts are set to 0 first and then report the
// bytes used and written (on the wide side too: two bytes per unit). An incomplete sequence at
// the end of the input is left unused for the next call.
using ConversionFunction = void (*)(const unsigned char* in, std::uint32_t inLength,
                                    std::uint32_t& inUsed, unsigned char* out,
                                    std::uint32_t outLength, std::uint32_t& outWritten,
                                    bool useCharacterMapping, bool singleCharacter);

// The canonical name of a charset; empty for a value without one.
const Vrel::WString& CharsetName(Vrel::CHARSET charset);
// The charset of a name, in any letter case; CHARSET_UNSUPPORTED for a name it does not know.
Vrel::CHARSET CharsetID(const Vrel::WString& name);

bool IsImplemented(Vrel::CHARSET charset);
// False for the byte charsets, true for the charsets of 16- and 32-bit units and for every value
// the library does not know.
bool IsWCCS(Vrel::CHARSET charset);

// Bytes of the charset to the wide form; the plain copy for a charset without a converter.
ConversionFunction MbToWcConversionFunction(Vrel::CHARSET charset);
// The wide form to bytes of the charset; the plain copy for a charset without a converter.
ConversionFunction WcToMbConversionFunction(Vrel::CHARSET charset);
// One function for the pair, or null when the pair needs a ConversionClass.
ConversionFunction FastConversionFunction(Vrel::CHARSET from, Vrel::CHARSET to);

// Any pair of charsets, through the wide form in chunks of at most 16 units.
class ConversionClass {
public:
    // Both members the plain copy, for a caller that fills them itself.
    ConversionClass();
    ConversionClass(Vrel::CHARSET from, Vrel::CHARSET to);

    void operator()(const unsigned char* in, std::uint32_t inLength, std::uint32_t& inUsed,
                    unsigned char* out, std::uint32_t outLength, std::uint32_t& outWritten,
                    bool useCharacterMapping, bool singleCharacter) const;

    ConversionFunction m_toWide;
    ConversionFunction m_fromWide;

private:
    static constexpr std::uint32_t kScratchBytes = 32;
    mutable unsigned char m_scratch[kScratchBytes];
};

// The UTF-16 (65010) writer starts the output of each call with a byte-order mark; a
// conversion made of several calls keeps the first call's mark only, and skips this many bytes
// at the start of every later call's output.
inline std::uint32_t RepeatedMarkBytes(Vrel::CHARSET to, const unsigned char* out,
                                       std::uint32_t written) {
    return to == Vrel::CHARSET_UTF16 && written >= 2 && out[0] == 0xFE && out[1] == 0xFF ? 2 : 0;
}

namespace detail {

constexpr std::uint32_t kStringRoundBytes = 4096;

// Runs the direct function of the pair, or a ConversionClass, over the whole source in rounds
// of at most 4,096 bytes of output, handing each round's output to `append`. Returns the bytes
// of the source used.
template <class Append>
std::uint32_t ConvertBytes(Vrel::CHARSET from, Vrel::CHARSET to, const unsigned char* source,
                           std::uint32_t length, bool useCharacterMapping, Append append) {
    const ConversionFunction direct = FastConversionFunction(from, to);
    const ConversionClass chain(from, to);
    unsigned char buffer[kStringRoundBytes];
    std::uint32_t used = 0;
    while (used < length) {
        std::uint32_t inUsed = 0;
        std::uint32_t written = 0;
        if (direct != nullptr) {
            direct(source + used, length - used, inUsed, buffer, kStringRoundBytes, written,
                   useCharacterMapping, false);
        } else {
            chain(source + used, length - used, inUsed, buffer, kStringRoundBytes, written,
                  useCharacterMapping, false);
        }
        const std::uint32_t skip = used == 0 ? 0 : RepeatedMarkBytes(to, buffer, written);
        append(buffer + skip, written - skip);
        if (inUsed == 0) {
            break;
        }
        used += inUsed;
    }
    return used;
}

inline void AppendWide(Vrel::WString& destination, const unsigned char* bytes,
                       std::uint32_t count) {
    const std::size_t start = destination.size();
    destination.resize(start + count / 2);
    for (std::uint32_t i = 0; i + 1 < count; i += 2) {
        destination[start + i / 2] = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    }
}

inline std::string WideBytes(const Vrel::WString& source) {
    std::string bytes(source.size() * 2, '\0');
    for (std::size_t i = 0; i < source.size(); ++i) {
        bytes[2 * i] = static_cast<char>(source[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(source[i] >> 8);
    }
    return bytes;
}

}  // namespace detail

namespace detail {

// A wide source; returns the units used.
template <class Append>
std::uint32_t ConvertWide(Vrel::CHARSET from, Vrel::CHARSET to, const Vrel::WString& source,
                          bool useCharacterMapping, Append append) {
    if (source.empty()) {
        return 0;
    }
    const std::string bytes = WideBytes(source);
    return ConvertBytes(from, to, reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<std::uint32_t>(bytes.size()), useCharacterMapping, append) /
           2;
}

}  // namespace detail

// Whole-string conversions; the destination is appended to. They return the source used: units
// of a wide source, bytes of a narrow one.
inline std::uint32_t ConvertString(Vrel::CHARSET from, Vrel::CHARSET to,
                                   const Vrel::WString& source, std::string& destination,
                                   bool useCharacterMapping = false) {
    destination.reserve(destination.size() + source.size());
    return detail::ConvertWide(from, to, source, useCharacterMapping,
                               [&](const unsigned char* out, std::uint32_t count) {
                                   destination.append(reinterpret_cast<const char*>(out), count);
                               });
}

inline std::uint32_t ConvertString(Vrel::CHARSET from, Vrel::CHARSET to,
                                   const Vrel::WString& source, Vrel::WString& destination,
                                   bool useCharacterMapping = false) {
    destination.reserve(destination.size() + source.size());
    return detail::ConvertWide(from, to, source, useCharacterMapping,
                               [&](const unsigned char* out, std::uint32_t count) {
                                   detail::AppendWide(destination, out, count);
                               });
}

inline std::uint32_t ConvertString(Vrel::CHARSET from, Vrel::CHARSET to,
                                   const Vrel::WString& source, Vrel::BinaryStreamBuf& destination,
                                   bool useCharacterMapping = false) {
    return detail::ConvertWide(
        from, to, source, useCharacterMapping,
        [&](const unsigned char* out, std::uint32_t count) { destination.Put(out, count); });
}

inline std::uint32_t ConvertString(Vrel::CHARSET from, Vrel::CHARSET to, const std::string& source,
                                   Vrel::WString& destination, bool useCharacterMapping = false) {
    destination.reserve(destination.size() + source.size());
    return detail::ConvertBytes(from, to, reinterpret_cast<const unsigned char*>(source.data()),
                                static_cast<std::uint32_t>(source.size()), useCharacterMapping,
                                [&](const unsigned char* out, std::uint32_t count) {
                                    detail::AppendWide(destination, out, count);
                                });
}

}  // namespace VrelCharset::Conv
