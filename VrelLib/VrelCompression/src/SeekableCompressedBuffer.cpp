/*
 * Stores data as a run of separately compressed blocks, so that a position can be reached without
 * decoding everything before it. The writer collects bytes in a staging buffer, compresses each
 * full block into the target and notes its offset and length; CompressEnd then appends a trailer
 * with that index and fills in the distance to it at the front. The reader follows the distance,
 * checks the trailer and decodes blocks on demand through a least-recently-used cache. Offsets
 * count from where the stream starts, so it may sit behind other data. The writer expects
 * SetBuffer, then puts, then CompressEnd.
 */
#include "VrelCompression/SeekableCompressedBuffer.h"

#include <limits>
#include <stdexcept>

#include "CompressionErrors.h"
#include "VrelBase/BinaryStream.h"
#include "VrelCompression/ICompressedBuffer.h"
#include "VrelCompression/OCompressedBuffer.h"
#include "VrelFile/FileException.h"

namespace VrelCompression {

namespace {

// Stands in while no stream is attached, so that the division in vSeekG has a non-zero divisor.
constexpr std::uint32_t kEmptyBlockSize = 65536;
// Capacity of the empty buffer Reset installs, which lets vTellG and vSeekG work before a block
// has been decoded.
constexpr unsigned kEmptyBufferCapacity = 1024;
// The reader's codec blocks and block chunks never exceed this, whatever block size a
// (possibly damaged) trailer claims: memory grows only with the bytes that really decode.
constexpr unsigned kReaderBufferLimit = 65536;
// D, then the total, the block size and N of the trailer.
constexpr std::uint32_t kHeaderSize = 4;
constexpr std::uint32_t kTrailerFixedSize = 12;
constexpr std::uint32_t kIndexEntrySize = 8;

unsigned ReaderBufferSize(std::uint32_t blockSize) {
    return blockSize < kReaderBufferLimit ? blockSize : kReaderBufferLimit;
}

}  // namespace

// ---- Writer ----

OSeekableCompressedBuffer::OSeekableCompressedBuffer(Vrel::BinaryStreamBuf& target,
                                                     BaseCompression* codec, unsigned blockSize)
    : OSeekableCompressedBuffer(codec, blockSize) {
    SetBuffer(target);
}

OSeekableCompressedBuffer::OSeekableCompressedBuffer(BaseCompression* codec, unsigned blockSize)
    : Vrel::BinaryStreamBuf(0),
      m_target(nullptr),
      m_codec(codec),
      m_start(0),
      m_total(0),
      m_blockSize(blockSize),
      m_staging(blockSize) {
    // With a block size of 0 the loop in vPut would find no free space, take no bytes and never
    // end.
    if (blockSize == 0) {
        throw std::invalid_argument("OSeekableCompressedBuffer : Block size 0!");
    }
}

// Does not finish the stream: staged bytes and the trailer reach the target only through
// CompressEnd, which must be called first.
OSeekableCompressedBuffer::~OSeekableCompressedBuffer() = default;

// Starts a new stream at the target's current write position. Bytes still staged for an earlier
// target are dropped, not written. Only a pointer is kept, so the target must outlive the writing.
void OSeekableCompressedBuffer::SetBuffer(Vrel::BinaryStreamBuf& target) {
    m_target = &target;
    m_start = target.TellP();
    m_total = 0;
    m_index.clear();
    m_staging.Clear();
}

unsigned OSeekableCompressedBuffer::vPut(const void* data, unsigned size) {
    if (m_target == nullptr) {
        throw std::logic_error("OSeekableCompressedBuffer::Put : No buffer!");
    }
    // The total is a 32-bit count: bytes beyond it are refused, not wrapped.
    const unsigned room = std::numeric_limits<std::uint32_t>::max() - m_total;
    // The caller sees the refusal as a short count: with m_total at 4294967290, a put of 10 bytes
    // takes 5 and returns 5.
    if (size > room) {
        size = room;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    unsigned done = 0;
    while (done < size) {
        // Fills the block up to its limit and no further. With a block size of 100 and an empty
        // staging buffer, 250 bytes go in as 100, 100 and 50; two blocks are compressed and 50
        // bytes stay staged.
        const unsigned free = m_blockSize - m_staging.Size();
        const unsigned part = size - done < free ? size - done : free;
        m_staging.Write(bytes + done, part);
        done += part;
        if (m_staging.Size() == m_blockSize) {
            CompressBuffer();
        }
    }
    m_total += size;
    return size;
}

// Turns the staged bytes into one block of the target and adds its index entry. For a first block
// of 40 compressed bytes and a second of 30, the entries are (4, 40) and (44, 30).
void OSeekableCompressedBuffer::CompressBuffer() {
    m_staging.SeekG(0, Begin, Forward);
    // Still at the start means this is the first block. The four bytes reserved here receive the
    // distance in CompressEnd, when the size of the block area is known.
    if (m_target->TellP() == m_start) {
        const unsigned char placeholder[kHeaderSize] = {0, 0, 0, 0};
        m_target->Write(placeholder, kHeaderSize);
    }
    const std::uint32_t offset = m_target->TellP() - m_start;
    {
        // A fresh compressor and a flush per block make each block a complete stream of its own,
        // which is what lets the reader decode it without its predecessors. The flush must come
        // before the length is measured below.
        OCompressedBufferT<unsigned> block(*m_target, m_codec, m_blockSize);
        m_staging.Copy(static_cast<Vrel::BaseBinaryStreamBuf&>(block), m_staging.Size());
        block.Flush();
    }
    const std::uint32_t length = m_target->TellP() - m_start - offset;
    m_index.emplace_back(offset, length);
    m_staging.Clear();
}

// Writes the last, possibly short block, then the trailer, then the distance at the front. If
// nothing was put, the target stays untouched. A second call does nothing, because the first one
// detaches the target.
void OSeekableCompressedBuffer::CompressEnd() {
    if (m_target == nullptr) {
        return;
    }
    if (m_staging.Size() != 0) {
        CompressBuffer();
    }
    if (m_total != 0) {
        // The distance is the size of the block area alone. Blocks of 40 and 30 bytes end at
        // offset 74, and 74 - 4 gives 70.
        const std::uint32_t distance = m_target->TellP() - m_start - kHeaderSize;
        Vrel::BinaryStream stream(*m_target);
        stream << m_total << m_blockSize << static_cast<std::uint32_t>(m_index.size());
        for (const auto& [offset, length] : m_index) {
            stream << offset << length;
        }
        m_index.clear();
        const unsigned end = m_target->TellP();
        // Goes back to overwrite the placeholder, then returns to the end so that whatever is
        // written to the target next lands behind the trailer instead of over the first block.
        m_target->SeekP(m_start, Begin, Forward);
        stream << distance;
        m_target->Flush();
        m_target->SeekP(end, Begin, Forward);
    }
    // From here on vPut throws until SetBuffer attaches a target again.
    m_target = nullptr;
}

// Passes the flush to the target and leaves staged bytes where they are. Compressing them here
// would create a short block in the middle, and the reader finds blocks by dividing by the block
// size.
void OSeekableCompressedBuffer::vFlush() {
    if (m_target != nullptr) {
        m_target->Flush();
    }
}

// Drops everything written since SetBuffer and starts over at the same position. CompressEnd
// detaches the target, so the pointer and the start are saved beforehand.
void OSeekableCompressedBuffer::Discard() {
    Vrel::BinaryStreamBuf* target = m_target;
    if (target == nullptr) {
        return;
    }
    const std::uint32_t start = m_start;
    CompressEnd();
    target->SeekP(start, Begin, Forward);
    // A stream at position 0 owns the whole target; otherwise the data in front of it has to
    // survive, so only the part from the start on is cut off.
    if (start == 0) {
        target->Clear();
    } else {
        target->ClearEnd();
    }
    SetBuffer(*target);
}

void OSeekableCompressedBuffer::vClear() {
    Discard();
}

void OSeekableCompressedBuffer::vClearMemory() {
    Discard();
}

// The writer takes bytes strictly in order, so positioning and reading are refused from here on.
unsigned OSeekableCompressedBuffer::vTellP() const {
    throw std::logic_error("OSeekableCompressedBuffer::TellP : Not implemented!");
}
unsigned OSeekableCompressedBuffer::vSeekP(unsigned, Origin, Direction) {
    throw std::logic_error("OSeekableCompressedBuffer::SeekP : Not implemented!");
}
unsigned OSeekableCompressedBuffer::vGet(void*, unsigned) {
    throw std::logic_error("OSeekableCompressedBuffer::Get : Not implemented!");
}
unsigned OSeekableCompressedBuffer::vTellG() const {
    throw std::logic_error("OSeekableCompressedBuffer::TellG : Not implemented!");
}
unsigned OSeekableCompressedBuffer::vSeekG(unsigned, Origin, Direction) {
    throw std::logic_error("OSeekableCompressedBuffer::SeekG : Not implemented!");
}
void OSeekableCompressedBuffer::vClearEnd() {
    throw std::logic_error("OSeekableCompressedBuffer::ClearEnd : Not implemented!");
}
bool OSeekableCompressedBuffer::vEndOfFile() const {
    throw std::logic_error("OSeekableCompressedBuffer::EndOfFile : Not implemented!");
}

// ---- Reader ----

ISeekableCompressedBuffer::ISeekableCompressedBuffer(Vrel::BinaryStreamBuf& source,
                                                     BaseCompression* codec, unsigned cacheBlocks)
    : ISeekableCompressedBuffer(codec, cacheBlocks) {
    SetBuffer(source);
}

ISeekableCompressedBuffer::ISeekableCompressedBuffer(BaseCompression* codec, unsigned cacheBlocks)
    : Vrel::BinaryStreamBuf(kSeekableFlags),
      m_source(nullptr),
      m_codec(codec),
      m_start(0),
      m_total(0),
      m_blockSize(kEmptyBlockSize),
      m_currentBlock(0),
      m_cacheBlocks(cacheBlocks),
      m_useCounter(0) {
    if (cacheBlocks == 0) {
        throw std::invalid_argument("ISeekableCompressedBuffer : Cache of 0 blocks!");
    }
    Reset();
}

ISeekableCompressedBuffer::~ISeekableCompressedBuffer() = default;

// Returns to the state of an empty stream, including an empty current buffer, so that m_current
// can be used without a null check.
void ISeekableCompressedBuffer::Reset() {
    m_total = 0;
    m_blockSize = kEmptyBlockSize;
    m_index.clear();
    m_currentBlock = 0;
    m_cacheByBlock.clear();
    m_cacheByUse.clear();
    m_current = Block(new VrelFile::MemoryBuffer(kEmptyBufferCapacity));
}

void ISeekableCompressedBuffer::SetBuffer(Vrel::BinaryStreamBuf& source) {
    Reset();
    m_source = &source;
    m_start = source.TellG();
    // A source with nothing behind its read position counts as an empty stream, not as a damaged
    // one.
    if (source.Size() <= m_start) {
        return;
    }
    Vrel::BinaryStream stream(source);
    std::uint32_t distance = 0;
    stream >> distance;
    ReadTrailer(distance);
    if (!m_index.empty()) {
        // Block 0 is decoded at once, because vGet reads from m_current and calls Decompress only
        // when moving on to a later block.
        Decompress();
    }
}

// Checks the whole trailer and index before storing any of it, so a throw leaves the empty state
// set by Reset. Sums are formed in 64 bits, since damaged 32-bit fields could otherwise wrap and
// pass the checks.
void ISeekableCompressedBuffer::ReadTrailer(std::uint32_t distance) {
    // The trailer must lie inside the source before anything of it is trusted.
    const std::uint64_t size = m_source->Size();
    const std::uint64_t trailer = std::uint64_t{m_start} + kHeaderSize + distance;
    if (trailer + kTrailerFixedSize > size) {
        throw CompressionCorruptedStreamException();
    }
    // The source stands just behind the distance field, so skipping that many bytes lands on the
    // trailer.
    m_source->SeekG(distance, Current, Forward);
    Vrel::BinaryStream stream(*m_source);
    std::uint32_t total = 0;
    std::uint32_t blockSize = 0;
    std::uint32_t count = 0;
    stream >> total >> blockSize >> count;
    // Number of index entries that fit in the rest of the source. Bounding the count by it also
    // bounds the reserve below.
    const std::uint64_t entries = (size - trailer - kTrailerFixedSize) / kIndexEntrySize;
    // Every block but the last is full; the last holds 1 to block-size bytes.
    const bool consistent =
        count <= entries &&
        (count == 0 ? total == 0
                    : blockSize != 0 && std::uint64_t{count - 1} * blockSize < total &&
                          total <= std::uint64_t{count} * blockSize);
    // For a total of 250 and blocks of 100, a count of 3 passes because 200 < 250 <= 300; a count
    // of 2 fails because 250 exceeds 200.
    if (!consistent) {
        throw CompressionCorruptedStreamException();
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> index;
    index.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        stream >> offset >> length;
        // Each block is a non-empty stretch of the block area, from offset 4 to 4 + D.
        if (offset < kHeaderSize || length == 0 ||
            std::uint64_t{offset} + length > std::uint64_t{kHeaderSize} + distance) {
            throw CompressionCorruptedStreamException();
        }
        index.emplace_back(offset, length);
    }
    m_total = total;
    m_blockSize = blockSize;
    m_index = std::move(index);
}

// The last block holds the remainder: a total of 250 in 3 blocks of 100 leaves 250 - 2 * 100 = 50.
// The index must not be empty.
std::uint32_t ISeekableCompressedBuffer::BlockLength(std::uint32_t block) const {
    if (block + 1 < m_index.size()) {
        return m_blockSize;
    }
    return m_total - (static_cast<std::uint32_t>(m_index.size()) - 1) * m_blockSize;
}

// Files a block under its use number. Together with m_cacheByBlock, which stores that number, this
// lets either map find the matching entry in the other; both must change together.
void ISeekableCompressedBuffer::Remember(std::uint64_t use, std::uint32_t block,
                                         const Block& buffer) {
    auto& entry = m_cacheByUse[use];
    entry.first = block;
    entry.second = buffer;
}

// Makes m_currentBlock the block in m_current, positioned at its first byte, from the cache if
// possible. The caller sets m_currentBlock first, and it must be a valid index entry.
void ISeekableCompressedBuffer::Decompress() {
    const std::uint32_t b = m_currentBlock;
    auto cached = m_cacheByBlock.find(b);
    if (cached != m_cacheByBlock.end()) {
        // A hit gets a new use number, which moves the block to the young end of the eviction
        // order.
        m_cacheByUse.erase(cached->second.second);
        const std::uint64_t use = ++m_useCounter;
        cached->second.second = use;
        Remember(use, b, cached->second.first);
        m_current = cached->second.first;
        // The cached buffer still has the read position of its last use.
        m_current->SeekG(0, Begin, Forward);
        return;
    }
    Block buffer;
    if (m_cacheByBlock.size() >= m_cacheBlocks) {
        // Use numbers only grow, so the first entry is taken as the block unused for longest. Its
        // buffer is emptied and used again instead of allocating another.
        auto oldest = m_cacheByUse.begin();
        buffer = oldest->second.second;
        m_cacheByBlock.erase(oldest->second.first);
        m_cacheByUse.erase(oldest);
        buffer->Clear();
    } else {
        buffer = Block(new VrelFile::MemoryBuffer(ReaderBufferSize(m_blockSize)));
    }
    const std::uint64_t use = ++m_useCounter;
    auto& entry = m_cacheByBlock[b];
    entry.first = buffer;
    entry.second = use;
    Remember(use, b, buffer);
    m_current = buffer;

    const auto& [offset, length] = m_index[b];
    const std::uint32_t expected = BlockLength(b);
    // Decoding moves the read position of the source, so each block seeks afresh from the stream's
    // start. The stored length keeps the decoder out of the next block.
    m_source->SeekG(m_start + offset, Begin, Forward);
    ICompressedBufferT<unsigned> block(*m_source, length, m_codec, ReaderBufferSize(m_blockSize));
    block.Copy(static_cast<Vrel::BaseBinaryStreamBuf&>(*buffer), expected);
    if (buffer->Size() != expected) {
        // A block that decodes short would shift every position behind it.
        m_cacheByBlock.erase(b);
        m_cacheByUse.erase(use);
        throw CompressionCorruptedStreamException();
    }
    m_current->SeekG(0, Begin, Forward);
}

// Reads across block borders, moving to the next block only when more bytes are wanted. Returns a
// short count at the end of the stream.
unsigned ISeekableCompressedBuffer::vGet(void* data, unsigned size) {
    auto* bytes = static_cast<unsigned char*>(data);
    unsigned done = 0;
    while (done < size && !vEndOfFile()) {
        if (m_current->EndOfFile()) {
            if (m_currentBlock + 1 >= m_index.size()) {
                break;
            }
            ++m_currentBlock;
            Decompress();
        }
        const unsigned got = m_current->Get(bytes + done, size - done);
        // A block that yields nothing although it is not at its end would otherwise keep this loop
        // running forever.
        if (got == 0) {
            break;
        }
        done += got;
    }
    return done;
}

// After reading exactly the first 100 bytes of 100-byte blocks, this still computes 0 * 100 + 100,
// the same position as the start of block 1.
unsigned ISeekableCompressedBuffer::vTellG() const {
    return m_currentBlock * m_blockSize + m_current->TellG();
}

// Works out an absolute target and rejects a bad one before moving anything, so a refused seek
// leaves the position as it was.
unsigned ISeekableCompressedBuffer::vSeekG(unsigned offset, Origin origin, Direction direction) {
    const std::uint32_t position = vTellG();
    const std::uint32_t total = m_total;
    std::uint64_t target = position;
    if (origin == Begin) {
        if (direction == Backward) {
            throw VrelFile::SeekOutOfRangeException();
        }
        target = offset;
    } else if (origin == End) {
        if (direction == Forward) {
            // The range check further down lets this pass only for an offset of 0.
            target = std::uint64_t{total} + offset;
        } else if (offset > total) {
            throw VrelFile::SeekOutOfRangeException();
        } else {
            target = total - offset;
        }
    } else if (origin == Current) {
        if (direction == Forward) {
            if (offset > total - position) {
                throw VrelFile::SeekOutOfRangeException();
            }
            target = std::uint64_t{position} + offset;
        } else if (offset > position) {
            throw VrelFile::SeekOutOfRangeException();
        } else {
            target = position - offset;
        }
    }
    if (target > total) {
        throw VrelFile::SeekOutOfRangeException();
    }
    // With blocks of 100, position 120 is byte 20 of block 1.
    std::uint32_t block = static_cast<std::uint32_t>(target / m_blockSize);
    std::uint32_t within = static_cast<std::uint32_t>(target % m_blockSize);
    // The end of a stream of whole blocks is the end of its last block.
    if (target == total && total != 0 && within == 0) {
        // With a total of 200 in blocks of 100, position 200 would name block 2, which has no
        // index entry; it becomes byte 100 of block 1.
        --block;
        within = m_blockSize;
    }
    // A seek inside the current block needs no decoding and does not touch the cache order.
    if (block != m_currentBlock) {
        m_currentBlock = block;
        Decompress();
    }
    m_current->SeekG(within, Begin, Forward);
    return static_cast<unsigned>(target);
}

// The reader never changes its source, so the writing operations are refused from here on.
unsigned ISeekableCompressedBuffer::vPut(const void*, unsigned) {
    throw std::logic_error("ISeekableCompressedBuffer::Put : Not implemented!");
}
unsigned ISeekableCompressedBuffer::vTellP() const {
    throw std::logic_error("ISeekableCompressedBuffer::TellP : Not implemented!");
}
unsigned ISeekableCompressedBuffer::vSeekP(unsigned, Origin, Direction) {
    throw std::logic_error("ISeekableCompressedBuffer::SeekP : Not implemented!");
}
void ISeekableCompressedBuffer::vClear() {
    throw std::logic_error("ISeekableCompressedBuffer::Clear : Not implemented!");
}
void ISeekableCompressedBuffer::vClearMemory() {
    throw std::logic_error("ISeekableCompressedBuffer::ClearMemory : Not implemented!");
}
void ISeekableCompressedBuffer::vClearEnd() {
    throw std::logic_error("ISeekableCompressedBuffer::ClearEnd : Not implemented!");
}
void ISeekableCompressedBuffer::vFlush() {
    throw std::logic_error("ISeekableCompressedBuffer::Flush : Not implemented!");
}

}  // namespace VrelCompression
