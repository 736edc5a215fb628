// Helpers of the detection tests: held-out samples and conversions into the charsets.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "VrelCharset/Charset.h"
#include "VrelFile/MemoryBuffer.h"

namespace detection_test {

// One UTF-8 sample per line of testdata/detection/heldout/<name>.txt.
inline std::vector<std::string> Samples(const std::string& name) {
    std::ifstream file(std::string(VREL_DETECTION_TESTDATA) + "/heldout/" + name + ".txt");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

inline std::string FromUtf8(const std::string& utf8, Vrel::CHARSET charset) {
    Vrel::WString wide;
    VrelCharset::Conv::ConvertString(Vrel::CHARSET_UTF8, Vrel::CHARSET_UCS2LE, utf8, wide);
    if (charset == Vrel::CHARSET_UCS2LE) {
        return VrelCharset::Conv::detail::WideBytes(wide);
    }
    if (charset == Vrel::CHARSET_UCS2BE) {
        std::string bytes = VrelCharset::Conv::detail::WideBytes(wide);
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            std::swap(bytes[i], bytes[i + 1]);
        }
        return bytes;
    }
    std::string out;
    VrelCharset::Conv::ConvertString(Vrel::CHARSET_UCS2LE, charset, wide, out);
    return out;
}

inline VrelFile::MemoryBuffer Buffer(const std::string& bytes) {
    return VrelFile::MemoryBuffer(bytes.data(), static_cast<unsigned>(bytes.size()), 65536);
}

}  // namespace detection_test
