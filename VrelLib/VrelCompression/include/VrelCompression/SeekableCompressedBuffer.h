// A byte stream stored as independently compressed blocks of a fixed size followed by an index,
// so that a reader decompresses only the blocks it reads, keeping the recent ones in a cache.
// Not synchronised: a writer or reader, its codec and its buffer belong to one thread at a time.
//
// Stream format, from S (the target's put position when the writer was attached); every number
// is an unsigned 32-bit little-endian integer:
//   offset      size   content
//   0           4      D: the distance from offset 4 to the trailer
//   4           c0     block 0, one complete compressed stream of the first block-size bytes
//   4 + c0      c1     block 1, and so on, without gaps (D is the sum of the lengths)
//   4 + D       4      total: the number of uncompressed bytes
//   8 + D       4      block size: every block but the last holds exactly this many bytes
//   12 + D      4      N: the number of blocks
//   16 + D      8 N    per block: its offset from S, then its compressed length
// A stream into which nothing was written is empty: not even D is written. The codec is not
// recorded; writer and reader must use the same kind.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "VrelBase/BinaryStreamBuf.h"
#include "VrelBase/RefCount.h"
#include "VrelCompression/BaseCompression.h"
#include "VrelFile/MemoryBuffer.h"

namespace VrelCompression {

class OSeekableCompressedBuffer : public Vrel::BinaryStreamBuf {
public:
    OSeekableCompressedBuffer(Vrel::BinaryStreamBuf& target, BaseCompression* codec,
                              unsigned blockSize);
    // Detached: SetBuffer must follow before anything is put.
    OSeekableCompressedBuffer(BaseCompression* codec, unsigned blockSize);
    // Does not end the stream: without CompressEnd it has no trailer.
    ~OSeekableCompressedBuffer() override;

    void SetBuffer(Vrel::BinaryStreamBuf& target);
    // Compresses the last block, writes the trailer and D, and detaches.
    void CompressEnd();

protected:
    unsigned vPut(const void* data, unsigned size) override;
    unsigned vTellP() const override;
    unsigned vSeekP(unsigned offset, Origin origin, Direction direction) override;
    unsigned vGet(void* data, unsigned size) override;
    unsigned vTellG() const override;
    unsigned vSeekG(unsigned offset, Origin origin, Direction direction) override;
    void vFlush() override;
    void vClear() override;
    void vClearMemory() override;
    void vClearEnd() override;
    unsigned vSize() const override { return m_total; }
    bool vEndOfFile() const override;

private:
    void CompressBuffer();
    void Discard();

    Vrel::BinaryStreamBuf* m_target;
    BaseCompression* m_codec;
    std::uint32_t m_start;
    std::uint32_t m_total;
    std::uint32_t m_blockSize;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_index;
    VrelFile::MemoryBuffer m_staging;
};

class ISeekableCompressedBuffer : public Vrel::BinaryStreamBuf {
public:
    // cacheBlocks: how many decompressed blocks are kept, at least 1.
    ISeekableCompressedBuffer(Vrel::BinaryStreamBuf& source, BaseCompression* codec,
                              unsigned cacheBlocks);
    // Detached: SetBuffer must follow before any read.
    ISeekableCompressedBuffer(BaseCompression* codec, unsigned cacheBlocks);
    ~ISeekableCompressedBuffer() override;

    // Reads the trailer of the stream that starts at the source's read position.
    void SetBuffer(Vrel::BinaryStreamBuf& source);

protected:
    unsigned vPut(const void* data, unsigned size) override;
    unsigned vTellP() const override;
    unsigned vSeekP(unsigned offset, Origin origin, Direction direction) override;
    unsigned vGet(void* data, unsigned size) override;
    unsigned vTellG() const override;
    unsigned vSeekG(unsigned offset, Origin origin, Direction direction) override;
    void vFlush() override;
    void vClear() override;
    void vClearMemory() override;
    void vClearEnd() override;
    unsigned vSize() const override { return m_total; }
    bool vEndOfFile() const override { return vTellG() == m_total; }

private:
    using Block = Vrel::RefCount<VrelFile::MemoryBuffer>;

    void Reset();
    void ReadTrailer(std::uint32_t distance);
    // Makes block m_currentBlock current, from the cache or by decompressing it.
    void Decompress();
    void Remember(std::uint64_t use, std::uint32_t block, const Block& buffer);
    std::uint32_t BlockLength(std::uint32_t block) const;

    Vrel::BinaryStreamBuf* m_source;
    BaseCompression* m_codec;
    std::uint32_t m_start;
    std::uint32_t m_total;
    std::uint32_t m_blockSize;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_index;
    std::uint32_t m_currentBlock;
    Block m_current;
    // The cache: block number to (buffer, last use), and last use to (block number, buffer),
    // whose first entry is the least recently used block.
    unsigned m_cacheBlocks;
    std::uint64_t m_useCounter;
    std::map<std::uint32_t, std::pair<Block, std::uint64_t>> m_cacheByBlock;
    std::map<std::uint64_t, std::pair<std::uint32_t, Block>> m_cacheByUse;
};

}  // namespace VrelCompression
