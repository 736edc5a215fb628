// Helpers for the charset tests: run a conversion function over byte strings.
#pragma once

#include <cstdint>
#include <string>

#include "VrelCharset/Charset.h"

namespace VrelTest {

struct Converted {
    std::string bytes;
    std::uint32_t used;
};

template <class Function>
Converted Convert(Function function, const std::string& in, std::uint32_t room = 256,
                  bool mapping = false, bool single = false) {
    std::string out(room, '\0');
    std::uint32_t used = 99;
    std::uint32_t written = 99;
    function(reinterpret_cast<const unsigned char*>(in.data()),
             static_cast<std::uint32_t>(in.size()), used,
             reinterpret_cast<unsigned char*>(out.data()), room, written, mapping, single);
    out.resize(written);
    return {out, used};
}

// The bytes of wide units in the internal form.
inline std::string Wide(const std::u16string& units) {
    return VrelCharset::Conv::detail::WideBytes(units);
}

}  // namespace VrelTest
