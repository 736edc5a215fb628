// Bit fields over a stream through a 1 KB buffer, most significant bit first, and the
// Elias-delta codes of single values and counted lists (plain, strictly increasing or
// non-decreasing) with which the index stores its lists of document ids.
// Code of N >= 1: L = bits of N, M = floor(log2 L): M zero bits, L in M + 1 bits, then the low
// L - 1 bits of N. A list is the count's code, one code per value, then zero bits to the byte.
// Not thread-safe: a reader/writer belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <functional>

#include "Zem/ZemException.h"
#include "vcl/Stream.h"

namespace Zem {

class EEliasDeltaCodesError : public ZemExceptionT<EEliasDeltaCodesError, EZemException> {
public:
    static constexpr char kClassName[] = "EEliasDeltaCodesError";
    EEliasDeltaCodesError()
        : ExceptionT(std::string("Invalid Elias Delta Codes-compressed data")) {}
};

class TBitsReaderWriter : public vcl::TObject {
public:
    static constexpr std::int32_t kBufferSize = 1024;

    TBitsReaderWriter(vcl::TStream* stream, bool ownsStream);
    ~TBitsReaderWriter() override;
    void SetStream(vcl::TStream* stream, bool ownsStream);

    void BeginWrite();
    // The low count bits of value (count 0 to 32).
    void WriteBits(std::uint32_t value, std::int32_t count);
    // Moves on by count bits, which read as 0.
    void SkipBits(std::int32_t count);
    void EndWrite();

    void BeginRead();
    std::uint32_t ReadBits(std::int32_t count);
    // The 0 bits before the next 1 bit, which is left unread.
    std::int32_t CountZeroBits();
    // Leaves the stream just after the last byte read from.
    void EndRead();

private:
    void NextWriteByte();
    void NextReadByte();
    void Refill();

    vcl::TStream* m_stream;
    bool m_ownsStream;
    std::uint8_t m_buffer[kBufferSize];
    std::int32_t m_current = 0;  // index of the current byte
    std::int32_t m_end = 0;      // valid bytes when reading
    std::int32_t m_bit = 0;      // 0 = the current byte's most significant bit is next
};

// The number of bits written; 0, which has no code, raises EEliasDeltaCodesError.
std::int32_t EliasDeltaEncode(std::uint32_t value, TBitsReaderWriter& writer);
// Raises EEliasDeltaCodesError for a length prefix above 32, EReadError past the stream's end.
std::uint32_t EliasDeltaDecode(TBitsReaderWriter& reader);

// Count at least 1. Gaps false: plain (V + 1); Gaps true: strictly increasing (first
// V - Base + 1, then V - previous), or non-decreasing with NonDecreasing (V - previous + 1,
// previous starting at Base). Returns the bits written, the count's code included.
std::int32_t EliasDeltaEncodeList(const std::uint32_t* values, std::int32_t count,
                                  TBitsReaderWriter& writer, std::uint32_t base, bool gaps,
                                  bool nonDecreasing);
using TEliasCountProc = std::function<void(std::uint32_t count)>;
using TEliasAddProc = std::function<void(std::uint32_t value)>;
std::uint32_t EliasDeltaDecodeList(TBitsReaderWriter& reader, std::uint32_t base, bool gaps,
                                   bool nonDecreasing, const TEliasCountProc& countProc,
                                   const TEliasAddProc& addProc);

}  // namespace Zem
