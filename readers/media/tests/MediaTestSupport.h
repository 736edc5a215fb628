// Helpers of the media reader tests: fixtures read from testdata/media and readers run over
// bytes in memory.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "readers/media/MediaInfo.h"

namespace ZemMediaTest {

using Bytes = std::vector<std::uint8_t>;

inline std::string FixturePath(const std::string& name) {
    return std::string(VREL_TESTDATA_DIR) + "/media/" + name;
}

inline Bytes ReadFixture(const std::string& name) {
    std::ifstream in(FixturePath(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void Load(ZemMedia::MediaFileInfo& reader, const Bytes& bytes) {
    ZemMedia::MemorySource source(bytes.data(), bytes.size());
    ZemMedia::MediaStream stream(source);
    reader.LoadFromStream(stream, nullptr);
}

inline void Append(Bytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}

inline void AppendBE32(Bytes& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) {
        out.push_back(static_cast<std::uint8_t>(v >> s));
    }
}
inline void AppendLE32(Bytes& out, std::uint32_t v) {
    for (int s = 0; s < 32; s += 8) {
        out.push_back(static_cast<std::uint8_t>(v >> s));
    }
}
inline void AppendLE16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void AppendLE64(Bytes& out, std::uint64_t v) {
    AppendLE32(out, static_cast<std::uint32_t>(v));
    AppendLE32(out, static_cast<std::uint32_t>(v >> 32));
}

// Runs the reader over every prefix length in steps and over seeded random corruptions of the
// bytes; the reader may raise its own errors but nothing else, and must not crash (the
// sanitizer build checks the reads).
template <class Reader>
void ExpectSurvivesDamage(const Bytes& original, int corruptions = 300) {
    const std::size_t step = original.size() / 97 + 1;
    for (std::size_t n = 0; n <= original.size(); n += step) {
        Reader reader;
        try {
            Load(reader, Bytes(original.begin(), original.begin() + static_cast<long>(n)));
        } catch (const ZemMedia::EZemFileInfoError&) {
        }
    }
    std::mt19937 random(12345);
    for (int i = 0; i < corruptions; ++i) {
        Bytes bytes = original;
        const int flips = 1 + static_cast<int>(random() % 8);
        for (int f = 0; f < flips && !bytes.empty(); ++f) {
            const std::size_t at = random() % std::min<std::size_t>(bytes.size(), 4096);
            bytes[at] = static_cast<std::uint8_t>(random());
        }
        Reader reader;
        try {
            Load(reader, bytes);
        } catch (const ZemMedia::EZemFileInfoError&) {
        }
    }
}

}  // namespace ZemMediaTest
