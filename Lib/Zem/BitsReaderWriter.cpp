/*
 * Packs bits into a stream and reads them back, highest bit of each byte first, and builds Elias
 * delta codes on top. Writing and reading share one buffer and one position, so an object does one
 * at a time, between BeginWrite and EndWrite or between BeginRead and EndRead. m_bit may rest at
 * 8, meaning the byte is used up and the step to the next is still due. The list functions make
 * the begin and end calls themselves; the single-value functions leave them to the caller.
 */
#include "Zem/BitsReaderWriter.h"

#include <bit>

#include "Zem/ZemHelpers.h"
#include "vcl/Exception.h"

namespace Zem {

TBitsReaderWriter::TBitsReaderWriter(vcl::TStream* stream, bool ownsStream)
    : m_stream(stream), m_ownsStream(ownsStream) {}

TBitsReaderWriter::~TBitsReaderWriter() {
    if (m_ownsStream) {
        delete m_stream;
    }
}

// Buffered bits are not flushed here, so end writing or reading first. Passing the current stream
// again changes nothing, not even the ownership flag.
void TBitsReaderWriter::SetStream(vcl::TStream* stream, bool ownsStream) {
    if (stream == m_stream) {
        return;
    }
    if (m_ownsStream) {
        delete m_stream;
    }
    m_stream = stream;
    m_ownsStream = ownsStream;
}

void TBitsReaderWriter::BeginWrite() {
    m_current = 0;
    m_buffer[0] = 0;
    m_bit = 0;
}

// Each byte is cleared on entry, because WriteBits only ORs bits in and SkipBits relies on finding
// zeros.
void TBitsReaderWriter::NextWriteByte() {
    ++m_current;
    m_bit -= 8;
    if (m_current == kBufferSize) {
        m_stream->WriteBuffer(m_buffer, kBufferSize);
        m_current = 0;
    }
    m_buffer[m_current] = 0;
}

void TBitsReaderWriter::WriteBits(std::uint32_t value, std::int32_t count) {
    std::int32_t remaining = count;
    while (remaining > 0) {
        while (m_bit >= 8) {
            NextWriteByte();
        }
        // With m_bit at 6, writing 5 in 3 bits puts 10 into the last two bits and 1 at the top of
        // the next byte.
        std::int32_t free = 8 - m_bit;
        std::int32_t f = free < remaining ? free : remaining;
        // The top f of the remaining bits, left-aligned in the free part of the byte.
        std::uint32_t bits =
            (static_cast<std::uint64_t>(value) >> (remaining - f)) & ((1u << f) - 1);
        m_buffer[m_current] |= static_cast<std::uint8_t>(bits << (free - f));
        m_bit += f;
        remaining -= f;
    }
}

void TBitsReaderWriter::SkipBits(std::int32_t count) {
    m_bit += count;
    while (m_bit > 8) {
        NextWriteByte();
    }
}

void TBitsReaderWriter::EndWrite() {
    std::int32_t used = m_current + (m_bit > 0 ? 1 : 0);
    if (used > 0) {
        m_stream->WriteBuffer(m_buffer, used);
    }
    BeginWrite();
}

// Running out of bytes raises only here; BeginRead accepts an empty stream, and the error comes
// with the first bit asked for.
void TBitsReaderWriter::Refill() {
    m_end = m_stream->Read(m_buffer, kBufferSize);
    m_current = 0;
    if (m_end <= 0) {
        m_end = 0;
        throw vcl::EReadError(std::string("Out of bytes to read in bits reader/writer"));
    }
}

void TBitsReaderWriter::BeginRead() {
    m_bit = 0;
    m_current = 0;
    m_end = m_stream->Read(m_buffer, kBufferSize);
    if (m_end < 0) {
        m_end = 0;
    }
}

void TBitsReaderWriter::NextReadByte() {
    ++m_current;
    m_bit = 0;
}

std::uint32_t TBitsReaderWriter::ReadBits(std::int32_t count) {
    std::uint64_t result = 0;
    std::int32_t remaining = count;
    while (remaining > 0) {
        if (m_bit == 8) {
            NextReadByte();
        }
        if (m_current >= m_end) {
            Refill();
        }
        std::int32_t available = 8 - m_bit;
        std::int32_t f = available < remaining ? available : remaining;
        std::uint32_t bits = (m_buffer[m_current] >> (available - f)) & ((1u << f) - 1);
        result |= static_cast<std::uint64_t>(bits) << (remaining - f);
        m_bit += f;
        remaining -= f;
    }
    return static_cast<std::uint32_t>(result);
}

// Leaves the position on the first 1 bit without consuming it. Starting at m_bit 2 in the byte
// 00000100, it returns 3 and sets m_bit to 5.
std::int32_t TBitsReaderWriter::CountZeroBits() {
    std::int32_t zeros = 0;
    if (m_bit == 8) {
        NextReadByte();
    }
    if (m_current >= m_end) {
        Refill();
    }
    // The rest of the current byte: the bits below the position.
    std::uint32_t rest = m_buffer[m_current] & ((1u << (8 - m_bit)) - 1);
    if (rest != 0) {
        std::int32_t high = HighestBit(rest);
        zeros = (7 - high) - m_bit;
        m_bit = 7 - high;
        return zeros;
    }
    zeros = 8 - m_bit;
    for (;;) {
        NextReadByte();
        if (m_current >= m_end) {
            Refill();
        }
        std::uint8_t byte = m_buffer[m_current];
        if (byte != 0) {
            std::int32_t high = HighestBit(byte);
            m_bit = 7 - high;
            return zeros + m_bit;
        }
        zeros += 8;
    }
}

// Whole bytes read ahead are given back to the stream, so its next user starts after the last byte
// touched.
void TBitsReaderWriter::EndRead() {
    std::int32_t consumed = m_current + (m_bit > 0 ? 1 : 0);
    std::int32_t unread = m_end - consumed;
    if (unread > 0) {
        m_stream->Seek(-unread, vcl::TSeekOrigin::soCurrent);
    }
    m_current = 0;
    m_end = 0;
    m_bit = 0;
}

// Writes m zeros, the bit length l in m + 1 bits, then the value without its leading 1, which the
// mask in WriteBits drops. For 10, l is 4 and m is 2: 00 100 010, 8 bits.
std::int32_t EliasDeltaEncode(std::uint32_t value, TBitsReaderWriter& writer) {
    if (value == 0) {
        throw EEliasDeltaCodesError();  // 0 has no code
    }
    std::int32_t l = HighestBit(value) + 1;
    std::int32_t m = HighestBit(static_cast<std::uint32_t>(l));
    writer.SkipBits(m);
    writer.WriteBits(static_cast<std::uint32_t>(l), m + 1);
    writer.WriteBits(value, l - 1);
    return l + 2 * m;
}

std::uint32_t EliasDeltaDecode(TBitsReaderWriter& reader) {
    std::int32_t z = reader.CountZeroBits();
    // A 32-bit value has l of at most 32, which takes 6 bits and so 5 leading zeros. Five zeros
    // still allow l up to 63, hence the second check.
    if (z > 5) {
        throw EEliasDeltaCodesError();
    }
    std::uint32_t l = reader.ReadBits(z + 1);
    if (l > 32) {
        throw EEliasDeltaCodesError();
    }
    return reader.ReadBits(static_cast<std::int32_t>(l) - 1) + (std::uint32_t{1} << (l - 1));
}

// Writes the count, then one code per value; an empty list raises, as its count has no code. The
// result leaves out the padding of the last byte.
std::int32_t EliasDeltaEncodeList(const std::uint32_t* values, std::int32_t count,
                                  TBitsReaderWriter& writer, std::uint32_t base, bool gaps,
                                  bool nonDecreasing) {
    writer.BeginWrite();
    std::int32_t bits = EliasDeltaEncode(static_cast<std::uint32_t>(count), writer);
    std::uint32_t previous = base;
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint32_t v = values[i];
        std::uint32_t code;
        if (!gaps) {
            code = v + 1;
        } else if (nonDecreasing) {
            code = v - previous + 1;
        } else {
            // Strictly rising values need no + 1 after the first, which may equal the base: 3, 5,
            // 6 from base 0 become 4, 2, 1. A repeated value gives 0 and raises.
            code = i == 0 ? v - base + 1 : v - previous;
        }
        bits += EliasDeltaEncode(code, writer);
        previous = v;
    }
    writer.EndWrite();
    return bits;
}

// base, gaps and nonDecreasing are not stored in the stream, so they must match those used for
// encoding.
std::uint32_t EliasDeltaDecodeList(TBitsReaderWriter& reader, std::uint32_t base, bool gaps,
                                   bool nonDecreasing, const TEliasCountProc& countProc,
                                   const TEliasAddProc& addProc) {
    reader.BeginRead();
    std::uint32_t count = EliasDeltaDecode(reader);
    if (countProc) {
        countProc(count);
    }
    std::uint32_t previous = base;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t code = EliasDeltaDecode(reader);
        std::uint32_t v;
        if (!gaps) {
            v = code - 1;
        } else if (nonDecreasing) {
            v = previous + code - 1;
        } else {
            v = i == 0 ? base + code - 1 : previous + code;
        }
        if (addProc) {
            addProc(v);
        }
        previous = v;
    }
    reader.EndRead();
    return count;
}

}  // namespace Zem
