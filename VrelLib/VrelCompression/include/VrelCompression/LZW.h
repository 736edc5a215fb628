// The LZW codec of TIFF and PDF streams: 8-bit literals, clear code 256, end code 257, codes
// from 9 bits up packed most significant bit first, with early change of the code width.
// Not synchronised: a codec belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "VrelCompression/BaseCompression.h"

namespace VrelCompression {

class LZW : public BaseCompression {
public:
    // Code counts; only powers of two make streams that this decoder reads back.
    enum TableSize : std::uint32_t {
        kTableSize4K = 4096,
        kTableSize8K = 8192,
        kTableSize16K = 16384,
        kTableSize32K = 32768,
        kTableSize64K = 65536
    };

    explicit LZW(TableSize tableSize = kTableSize4K);
    LZW(std::istream& in, std::ostream& out, TableSize tableSize = kTableSize4K);
    LZW(Vrel::BinaryStreamBufT<unsigned>& in, Vrel::BinaryStreamBufT<unsigned>& out,
        TableSize tableSize = kTableSize4K);
    ~LZW() override;

    // The decoder's table entries set back to zero so far: the work its clear codes cost.
    std::uint64_t TableEntriesReset() const { return m_entriesReset; }

protected:
    void vCompressInit(BuffersInfo& buffers) override;
    void vCompress(BuffersInfo& buffers) override;
    bool vCompressEnd(BuffersInfo& buffers) override;
    void vResetCompress(BuffersInfo& buffers) override;
    void vDecompressInit(BuffersInfo& buffers) override;
    bool vDecompress(BuffersInfo& buffers) override;
    bool vDecompressEnd(BuffersInfo& buffers) override;
    void vResetDecompress(BuffersInfo& buffers) override;

private:
    struct TableEntry {
        std::uint16_t prefix;
        std::uint8_t byte;
    };

    void SetTableSize(std::uint32_t tableSize);
    void ResetCompressionTable();
    void AddCompressionCode(std::uint32_t prefix, std::uint8_t byte);
    std::uint32_t FindCompressionCode(std::uint32_t prefix, std::uint8_t byte) const;
    void WriteCompressionCode(BuffersInfo& buffers, std::uint32_t code);
    bool ResetDecompressionTable(BuffersInfo& buffers);
    bool ReadCompressionCode(BuffersInfo& buffers, std::uint32_t& code);
    void EmitByte(BuffersInfo& buffers, std::uint8_t byte);

    // Constant after construction.
    std::uint32_t m_tableSize;
    std::uint32_t m_largestCode;
    std::uint32_t m_maxCodeWidth;

    // Strings of two bytes or more, by (prefix code << 8 | appended byte).
    std::map<std::uint32_t, std::uint16_t> m_dictionary;
    std::vector<TableEntry> m_table;
    std::uint32_t m_codeWidth;
    // Encoder: the next code at which the width grows. Decoder: the code count at which it does.
    std::uint32_t m_widthLimit;
    // Encoder: the pending prefix. Decoder: the previous code.
    std::uint32_t m_currentCode;
    std::uint32_t m_nextCode;
    // Encoder: the partial output byte. Decoder: the unused bits of the last input byte.
    std::uint32_t m_accumulator;
    std::uint32_t m_accumulatorBits;
    bool m_resetPending;
    bool m_tableInitialised;
    // A decoded string, last byte first; it never holds more bytes than the table has codes.
    std::vector<std::uint8_t> m_stack;
    std::uint32_t m_stackTop;
    std::uint8_t m_firstByte;
    std::uint64_t m_entriesReset = 0;
};

}  // namespace VrelCompression
