// A deterministic scrambler of short data: every byte is moved to a position and changed by a
// value drawn from a pseudo-random generator seeded from the data's length, so the same input
// always gives the same output (scrambled names can be found again) and decoding replays the
// draws. Serves names and small settings values, not bulk data.
// Thread-safe: the generator is the module's own, guarded by a lock for a whole operation.
#pragma once

#include <cstdint>
#include <string>

namespace Services::Reports {

class TIAEncryption {
public:
    static constexpr std::uint8_t kDefaultKeyByte = 0x5A;

    std::string Encode(const std::string& source) const;
    std::string Decode(const std::string& source) const;

    void SetKeyByte(std::uint8_t key) { m_keyByte = key; }
    std::uint8_t KeyByte() const { return m_keyByte; }

    // The module's generator (tests: that a scramble leaves its seed as it was).
    static std::uint32_t GeneratorSeed();
    static void SetGeneratorSeed(std::uint32_t seed);
    // A number in 0 .. n-1 from the module's generator.
    static std::uint32_t Random(std::uint32_t n);

private:
    std::uint8_t m_keyByte = kDefaultKeyByte;
};

}  // namespace Services::Reports
