/*
 * Codes byte strings as numbers of growing width, packed high bit first. The encoder extends the
 * current string while the dictionary knows it, then writes its code and records that string plus
 * the next byte; the decoder rebuilds the same table one code later, from the codes alone. Both
 * sides must widen and clear at the same points, or the codes that follow are misread. The two
 * directions share the bit accumulator, the code width and the next free code, so an object can
 * run just one stream at a time, begun by an init or reset step.
 */
#include "VrelCompression/LZW.h"

#include <algorithm>

#include "CompressionErrors.h"

namespace VrelCompression {

namespace {

constexpr std::uint32_t kClearCode = 256;
constexpr std::uint32_t kEndCode = 257;
constexpr std::uint32_t kFirstFreeCode = 258;
constexpr std::uint32_t kFirstWidth = 9;
// Output room the encoder keeps: a code and a clear code take at most 4 bytes.
constexpr unsigned kEncoderRoom = 10;
// The end step writes two codes and the padded last byte.
constexpr unsigned kEndRoom = 5;

// Gives the widest code for a table size: 4,096 gives 12 bits and 65,536 gives 16.
std::uint32_t HighestBit(std::uint32_t value) {
    std::uint32_t bit = 0;
    while ((value >> (bit + 1)) != 0) {
        ++bit;
    }
    return bit;
}

std::uint32_t Key(std::uint32_t prefix, std::uint8_t byte) {
    // The byte fills the low 8 bits, so each pair has its own key: prefix 258 with byte 65 gives
    // 66,113.
    return (prefix << 8) | byte;
}

}  // namespace

LZW::LZW(TableSize tableSize) : BaseCompression(kBufferSize16K) {
    SetTableSize(tableSize);
}

LZW::LZW(std::istream& in, std::ostream& out, TableSize tableSize)
    : BaseCompression(in, out, kBufferSize16K) {
    SetTableSize(tableSize);
}

LZW::LZW(Vrel::BinaryStreamBufT<unsigned>& in, Vrel::BinaryStreamBufT<unsigned>& out,
         TableSize tableSize)
    : BaseCompression(in, out, kBufferSize16K) {
    SetTableSize(tableSize);
}

LZW::~LZW() = default;

void LZW::SetTableSize(std::uint32_t tableSize) {
    if (tableSize < kTableSize4K || tableSize > kTableSize64K) {
        throw CompressionInvalidTableSizeException();
    }
    m_tableSize = tableSize;
    m_largestCode = tableSize - 1;
    m_maxCodeWidth = HighestBit(tableSize);
    m_codeWidth = kFirstWidth;
    m_widthLimit = 0;
    m_currentCode = 0;
    m_nextCode = kFirstFreeCode;
    m_accumulator = 0;
    m_accumulatorBits = 0;
    m_resetPending = true;
    m_tableInitialised = false;
    // The decoder's stack is as long as the table, since a string gains one byte per entry and so
    // cannot outgrow it.
    m_stack.resize(tableSize);
    m_stackTop = 0;
    m_firstByte = 0;
}

// ---- Encoder ----

void LZW::ResetCompressionTable() {
    m_codeWidth = kFirstWidth;
    m_widthLimit = 1u << kFirstWidth;
    m_nextCode = kFirstFreeCode;
    m_dictionary.clear();
}

void LZW::AddCompressionCode(std::uint32_t prefix, std::uint8_t byte) {
    m_dictionary.emplace(Key(prefix, byte), static_cast<std::uint16_t>(m_nextCode));
    ++m_nextCode;
    // With 9 bits the largest code is 511, so once 512 is the next free code the width becomes 10.
    if (m_nextCode == m_widthLimit) {
        ++m_codeWidth;
        m_widthLimit = 1u << m_codeWidth;
    }
}

std::uint32_t LZW::FindCompressionCode(std::uint32_t prefix, std::uint8_t byte) const {
    const auto found = m_dictionary.find(Key(prefix, byte));
    // The end code doubles as "not found", as no string is ever given it.
    return found == m_dictionary.end() ? kEndCode : found->second;
}

void LZW::WriteCompressionCode(BuffersInfo& buffers, std::uint32_t code) {
    // Fewer than 8 bits wait between calls. From an empty accumulator, code 65 at 9 bits is
    // 001000001: the byte 32 goes out and a single 1 bit waits.
    m_accumulator = (m_accumulator << m_codeWidth) | code;
    m_accumulatorBits += m_codeWidth;
    while (m_accumulatorBits >= 8) {
        m_accumulatorBits -= 8;
        PutCaracter(buffers, static_cast<std::uint8_t>(m_accumulator >> m_accumulatorBits));
    }
    m_accumulator &= (1u << m_accumulatorBits) - 1;
}

void LZW::vCompressInit(BuffersInfo& buffers) {
    ResetCompressionTable();
    m_accumulator = 0;
    m_accumulatorBits = 0;
    unsigned char first = 0;
    if (!GetCaracter(buffers, first)) {
        throw CompressionEmptyInputStreamException();
    }
    m_currentCode = first;
}

void LZW::vCompress(BuffersInfo& buffers) {
    unsigned char c = 0;
    // Stops early when output room is short, leaving input unread for the next call; an output
    // block of 10 bytes or fewer would never advance.
    while (OutputRemaining(buffers) > kEncoderRoom && GetCaracter(buffers, c)) {
        const std::uint32_t code = FindCompressionCode(m_currentCode, c);
        if (code != kEndCode) {
            m_currentCode = code;
            continue;
        }
        WriteCompressionCode(buffers, m_currentCode);
        AddCompressionCode(m_currentCode, c);
        m_currentCode = c;
        if (m_nextCode >= m_largestCode) {
            // The clear code must go out before the reset returns to 9 bits, as the decoder still
            // reads at the old width. With a table of 4,096 this happens when the next free code
            // is 4,095, so the width never reaches 13.
            WriteCompressionCode(buffers, kClearCode);
            ResetCompressionTable();
        }
    }
}

bool LZW::vCompressEnd(BuffersInfo& buffers) {
    // Never write past the block: with too little room the caller drains and calls again.
    if (OutputRemaining(buffers) < kEndRoom) {
        return false;
    }
    WriteCompressionCode(buffers, m_currentCode);
    // The decoder adds an entry for the last code before it reads the end code.
    if (m_nextCode == (1u << m_codeWidth) - 1 && m_codeWidth < m_maxCodeWidth) {
        // If the next free code is 511 at 9 bits, the last code takes the decoder to 511 as well,
        // and it reads the end code with 10 bits.
        ++m_codeWidth;
    }
    WriteCompressionCode(buffers, kEndCode);
    if (m_accumulatorBits > 0) {
        PutCaracter(buffers, static_cast<std::uint8_t>(m_accumulator << (8 - m_accumulatorBits)));
        m_accumulator = 0;
        m_accumulatorBits = 0;
    }
    return true;
}

void LZW::vResetCompress(BuffersInfo& buffers) {
    vCompressInit(buffers);
}

// ---- Decoder ----

void LZW::EmitByte(BuffersInfo& buffers, std::uint8_t byte) {
    if (OutputRemaining(buffers) > 0) {
        PutCaracter(buffers, byte);
    } else {
        m_stack[m_stackTop++] = byte;
    }
}

bool LZW::ReadCompressionCode(BuffersInfo& buffers, std::uint32_t& code) {
    unsigned char c = 0;
    while (m_accumulatorBits < m_codeWidth) {
        if (!GetCaracter(buffers, c)) {
            // The bits read so far stay in the accumulator, so a code split between input blocks
            // is completed by a later call.
            return false;
        }
        m_accumulator = (m_accumulator << 8) | c;
        m_accumulatorBits += 8;
    }
    m_accumulatorBits -= m_codeWidth;
    code = (m_accumulator >> m_accumulatorBits) & ((1u << m_codeWidth) - 1);
    m_accumulator &= (1u << m_accumulatorBits) - 1;
    return true;
}

bool LZW::ResetDecompressionTable(BuffersInfo& buffers) {
    // The flag stays set until the first code is in, so a call repeated for lack of input goes on
    // reading without resetting the table again.
    if (!m_tableInitialised) {
        // Only the entries made since the last clear are cleared: a stream of clear codes
        // costs what it holds, not a whole table each.
        if (m_table.size() != m_tableSize) {
            m_table.assign(m_tableSize, TableEntry{0, 0});
            m_entriesReset += m_tableSize;
        } else if (m_nextCode > kFirstFreeCode) {
            const std::uint32_t used = std::min(m_nextCode, m_tableSize);
            std::fill(m_table.begin() + kFirstFreeCode, m_table.begin() + used, TableEntry{0, 0});
            m_entriesReset += used - kFirstFreeCode;
        }
        m_codeWidth = kFirstWidth;
        m_widthLimit = (1u << kFirstWidth) - 1;
        m_nextCode = kFirstFreeCode;
        m_tableInitialised = true;
    }
    std::uint32_t code = 0;
    do {
        if (!ReadCompressionCode(buffers, code)) {
            return false;
        }
    } while (code == kClearCode);
    if (code > kEndCode) {
        throw CompressionCorruptedStreamException();
    }
    if (code != kEndCode) {
        EmitByte(buffers, static_cast<std::uint8_t>(code));
        m_firstByte = static_cast<std::uint8_t>(code);
    }
    m_currentCode = code;
    m_tableInitialised = false;
    m_resetPending = false;
    return true;
}

void LZW::vDecompressInit(BuffersInfo& buffers) {
    m_accumulator = 0;
    m_accumulatorBits = 0;
    m_stackTop = 0;
    m_tableInitialised = false;
    m_resetPending = true;
    if (!ResetDecompressionTable(buffers)) {
        throw CompressionEmptyInputStreamException();
    }
}

bool LZW::vDecompress(BuffersInfo& buffers) {
    if (m_currentCode == kEndCode) {
        return true;
    }
    for (;;) {
        while (m_stackTop > 0 && OutputRemaining(buffers) > 0) {
            PutCaracter(buffers, m_stack[--m_stackTop]);
        }
        // The last string has to leave the stack before another code is read, as the next one is
        // laid down from an empty stack.
        if (OutputRemaining(buffers) == 0) {
            return false;
        }
        if (m_resetPending) {
            if (!ResetDecompressionTable(buffers)) {
                return false;
            }
            if (m_currentCode == kEndCode) {
                return true;
            }
            continue;
        }
        std::uint32_t code = 0;
        if (!ReadCompressionCode(buffers, code)) {
            return false;
        }
        if (code == kEndCode) {
            m_currentCode = kEndCode;
            return true;
        }
        if (code == kClearCode) {
            m_resetPending = true;
            continue;
        }
        if (code > m_nextCode) {
            throw CompressionEmptyInputStreamException();
        }
        // At full width the limit stays put: a table of 4,096 still takes entry 4,095, and after
        // that just a clear or end code is accepted, both handled above.
        if (m_nextCode > m_widthLimit) {
            throw CompressionCorruptedStreamException();
        }
        // Lay the string down last byte first; a code not yet in the table is the previous
        // string followed by its own first byte.
        std::uint32_t walk = code;
        if (code == m_nextCode) {
            m_stack[m_stackTop++] = m_firstByte;
            // For AAAA the encoder sends 65, 258, 65 and the end code. On reading 258 the decoder
            // has no such entry yet, so it takes the previous string, A, plus its first byte,
            // giving AA.
            walk = m_currentCode;
        }
        // Each entry's prefix is a lower code than its own, so the walk ends at a single byte.
        while (walk >= kFirstFreeCode) {
            if (m_stackTop == m_stack.size()) {
                throw CompressionCorruptedStreamException();
            }
            m_stack[m_stackTop++] = m_table[walk].byte;
            walk = m_table[walk].prefix;
        }
        if (m_stackTop == m_stack.size()) {
            throw CompressionCorruptedStreamException();
        }
        m_stack[m_stackTop++] = static_cast<std::uint8_t>(walk);
        m_firstByte = static_cast<std::uint8_t>(walk);

        m_table[m_nextCode] = TableEntry{static_cast<std::uint16_t>(m_currentCode), m_firstByte};
        ++m_nextCode;
        // The table here is one entry behind the encoder's, so the width grows at 511 where the
        // encoder grows at 512.
        if (m_nextCode == m_widthLimit && m_codeWidth < m_maxCodeWidth) {
            ++m_codeWidth;
            m_widthLimit = (1u << m_codeWidth) - 1;
        }
        m_currentCode = code;
    }
}

bool LZW::vDecompressEnd(BuffersInfo& buffers) {
    while (m_stackTop > 0 && OutputRemaining(buffers) > 0) {
        PutCaracter(buffers, m_stack[--m_stackTop]);
    }
    // Bytes that did not fit wait for the next call; none are dropped.
    return m_stackTop == 0;
}

void LZW::vResetDecompress(BuffersInfo& buffers) {
    // A reset before any input (a compressed buffer rewinding) leaves the first code to the
    // next start instead of failing on the empty block.
    if (InputRemaining(buffers) == 0) {
        m_accumulator = 0;
        m_accumulatorBits = 0;
        m_stackTop = 0;
        m_tableInitialised = false;
        m_resetPending = true;
        // An end code left from the last stream would make vDecompress report the end at once.
        m_currentCode = 0;
        return;
    }
    vDecompressInit(buffers);
}

}  // namespace VrelCompression
