#include "services/reports/StreamScrambler.h"

#include <mutex>
#include <vector>

namespace Services::Reports {

namespace {

std::mutex& GeneratorMutex() {
    static std::mutex mutex;
    return mutex;
}

std::uint32_t g_seed = 0;

std::uint32_t Draw(std::uint32_t n) {
    g_seed = g_seed * 0x08088405u + 1u;
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(g_seed) * n) >> 32);
}

std::uint32_t SeedFor(std::size_t n) {
    return static_cast<std::uint32_t>(((n % 251) + 1) * 8388593u) & 0x7FFFFFFFu;
}

std::uint8_t RotateLeft8(std::uint8_t b, unsigned n) {
    n %= 8;
    return static_cast<std::uint8_t>((b << n) | (b >> ((8 - n) % 8)));
}

std::uint8_t RotateRight8(std::uint8_t b, unsigned n) {
    n %= 8;
    return static_cast<std::uint8_t>((b >> n) | (b << ((8 - n) % 8)));
}

// Saves the generator's seed and puts it back at the end, also when the work fails.
class TSeedScope {
public:
    explicit TSeedScope(std::size_t n) : m_lock(GeneratorMutex()), m_saved(g_seed) {
        g_seed = SeedFor(n);
    }
    ~TSeedScope() { g_seed = m_saved; }

private:
    std::lock_guard<std::mutex> m_lock;
    std::uint32_t m_saved;
};

std::size_t FreePosition(std::vector<bool>& used) {
    const auto n = static_cast<std::uint32_t>(used.size());
    std::uint32_t p = Draw(n);
    while (used[p]) {
        p = Draw(n);
    }
    used[p] = true;
    return p;
}

}  // namespace

std::string TIAEncryption::Encode(const std::string& source) const {
    const std::size_t n = source.size();
    TSeedScope scope(n);
    std::string output(n, '\0');
    std::vector<bool> used(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t p = FreePosition(used);
        const auto r = static_cast<std::uint8_t>(Draw(255));
        output[p] = static_cast<char>(static_cast<std::uint8_t>(
            (RotateRight8(static_cast<std::uint8_t>(source[i]), 5) ^ m_keyByte) - r));
    }
    return output;
}

std::string TIAEncryption::Decode(const std::string& source) const {
    const std::size_t n = source.size();
    TSeedScope scope(n);
    std::string output(n, '\0');
    std::vector<bool> used(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t p = FreePosition(used);
        const auto r = static_cast<std::uint8_t>(Draw(255));
        output[i] = static_cast<char>(RotateLeft8(
            static_cast<std::uint8_t>(
                static_cast<std::uint8_t>(static_cast<std::uint8_t>(source[p]) + r) ^ m_keyByte),
            5));
    }
    return output;
}

std::uint32_t TIAEncryption::GeneratorSeed() {
    std::lock_guard<std::mutex> lock(GeneratorMutex());
    return g_seed;
}

void TIAEncryption::SetGeneratorSeed(std::uint32_t seed) {
    std::lock_guard<std::mutex> lock(GeneratorMutex());
    g_seed = seed;
}

std::uint32_t TIAEncryption::Random(std::uint32_t n) {
    std::lock_guard<std::mutex> lock(GeneratorMutex());
    return Draw(n);
}

}  // namespace Services::Reports
