// A growable set of bits in 32-bit words with whole-set and, or, inversion and counting, and
// its stream form: the bit bytes from the stream's start ((Size - 1) div 8 + 1 bytes, bit i in
// byte i div 8 at bit i mod 8 from the least significant), then the 32-bit little-endian Size
// at the stream's end; an empty set writes nothing.
// Not thread-safe: belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "Zem/ZemException.h"
#include "vcl/Stream.h"

namespace Zem {

class TZemFastBits : public vcl::TObject {
public:
    std::int32_t Size() const { return m_size; }
    const std::vector<std::uint32_t>& Words() const { return m_words; }

    // False outside 0 ... Size - 1.
    bool GetBit(std::int32_t index) const;
    // Grows the set to index + 1 when needed; index must not be negative.
    void SetBit(std::int32_t index, bool value);
    void SetSize(std::int32_t size);
    void AndWith(const TZemFastBits& other);
    void OrWith(const TZemFastBits& other);
    void Invert();
    std::int32_t CountSetBits() const;
    void Assign(const TZemFastBits* other);

    std::int32_t WriteBitBytes(vcl::TStream& stream, bool skipBits) const;
    // Reads the bytes of a set of n bits; a count that the stream cannot hold raises
    // EReadError before anything is allocated.
    void ReadBitBytes(std::int32_t n, vcl::TStream& stream, bool skipBits);
    void SaveToStream(vcl::TStream& stream, bool skipBits) const;
    // A negative count or one that the stream's bytes cannot hold raises EReadError and
    // leaves the set unchanged.
    void LoadFromStream(vcl::TStream& stream, bool skipBits);

private:
    static std::int32_t ByteCount(std::int32_t size) { return size <= 0 ? 0 : (size - 1) / 8 + 1; }
    void ClearTail();

    std::int32_t m_size = 0;
    std::vector<std::uint32_t> m_words;
};

}  // namespace Zem
