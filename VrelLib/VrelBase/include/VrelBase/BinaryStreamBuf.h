// The one byte-stream abstraction of the libraries: a buffer with a write position, a read
// position, a size and a look-ahead store that lets a reader peek at a source that cannot seek.
// Derived buffers supply the v* operations. Not synchronised: a buffer belongs to one thread.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "VrelBase/BaseException.h"
#include "VrelBase/WString.h"

namespace Vrel {

// Thrown by Write when Put accepts fewer bytes than it was given.
class BinaryStreamPutEOFException
    : public ExceptionPattern<BinaryStreamPutEOFException, BinaryStreamException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

// Thrown by Read when Get delivers fewer bytes than asked. Get itself reports the shortfall only
// through its return value.
class BinaryStreamGetEOFException
    : public ExceptionPattern<BinaryStreamGetEOFException, BinaryStreamException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

class BinaryStreamOperationStopped
    : public ExceptionPattern<BinaryStreamOperationStopped, BinaryStreamException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

// The untyped root, where a buffer of any offset type is accepted.
class BaseBinaryStreamBuf {
public:
    virtual ~BaseBinaryStreamBuf() = default;
};

// Declared ahead because Copy names it by reference; BinaryStream.h is included at the very end,
// once the buffer templates are complete.
template <class Offset>
class BinaryStreamT;
class BinaryStreamBufWrapper;

// The public reading operations serve peeked bytes first and then turn to the v* operations, which
// know nothing of the look-ahead store. Code that calls vGet or vCopy directly while peeked bytes
// are held therefore skips over them.
template <class Offset>
class BinaryStreamBufT : public BaseBinaryStreamBuf {
public:
    // The numbers differ from those of SEEK_CUR (1) and SEEK_END (2) in C, so a value must be
    // translated, not cast, before it reaches such an interface.
    enum Origin { Begin = 0, End = 1, Current = 2 };
    // An unsigned offset cannot carry a sign, so the direction of a seek travels as an argument of
    // its own.
    enum Direction { Backward = -1, Forward = -2 };

    // Bit 0: the buffer can seek, so a read can be repeated by seeking back. The seekable
    // buffers of the libraries are made with 3, the others with 0.
    static constexpr std::uint8_t kSeekable = 0x01;
    static constexpr std::uint8_t kSeekableFlags = 0x03;
    // An even size, so a full chunk never splits a UTF-16 unit. It is also the size of a local
    // array in CopyInChunks, so raising it costs stack.
    static constexpr unsigned kCopyChunkSize = 32768;

    explicit BinaryStreamBufT(std::uint8_t flags)
        : m_lookAhead(nullptr), m_lookAheadSize(0), m_lookAheadIndex(0), m_flags(flags) {}
    // The look-ahead block is owned through a raw pointer; a member-wise copy would delete it
    // twice.
    BinaryStreamBufT(const BinaryStreamBufT&) = delete;
    BinaryStreamBufT& operator=(const BinaryStreamBufT&) = delete;
    ~BinaryStreamBufT() override { ClearLookAhead(); }

    virtual Offset Put(const void* data, Offset size) { return vPut(data, size); }

    // May return less than `size` when the source runs short. With 8 bytes peeked and 3 of them
    // read since, a Get of 10 takes the 5 left in the store and asks vGet for the other 5.
    virtual Offset Get(void* data, Offset size) {
        if (size == 0) {
            return 0;
        }
        if (m_lookAheadSize == 0) {
            return vGet(data, size);
        }
        const Offset available = m_lookAheadSize - m_lookAheadIndex;
        if (size <= available) {
            std::memcpy(data, m_lookAhead + m_lookAheadIndex, size);
            m_lookAheadIndex += size;
            // The store is dropped with its last byte, since a size of 0 is what marks it as empty
            // for the other methods and for EndOfFile.
            if (m_lookAheadIndex == m_lookAheadSize) {
                ClearLookAhead();
            }
            return size;
        }
        std::memcpy(data, m_lookAhead + m_lookAheadIndex, available);
        ClearLookAhead();
        return available + vGet(static_cast<char*>(data) + available, size - available);
    }

    virtual Offset Write(const void* data, Offset size) {
        if (Put(data, size) < size) {
            throw BinaryStreamPutEOFException();
        }
        return size;
    }

    // When this throws, the bytes that were available have already been consumed and lie in
    // `data`.
    virtual Offset Read(void* data, Offset size) {
        if (Get(data, size) < size) {
            throw BinaryStreamGetEOFException();
        }
        return size;
    }

    // `bytes` and the result count bytes, not characters. With 5 peeked bytes left and 12 asked
    // for, 4 bytes give two units, the fifth joins one byte from the source as the third, and
    // vCopy fetches the remaining 6.
    virtual Offset Copy(WString& destination, Offset bytes) {
        if (bytes == 0) {
            return 0;
        }
        if (m_lookAheadSize == 0) {
            return vCopy(destination, bytes);
        }
        const Offset available = m_lookAheadSize - m_lookAheadIndex;
        const unsigned char* block = m_lookAhead + m_lookAheadIndex;
        if (bytes <= available) {
            AppendUnits(destination, block, bytes / 2);
            m_lookAheadIndex += bytes;
            if (m_lookAheadIndex == m_lookAheadSize) {
                ClearLookAhead();
            }
            return bytes;
        }
        AppendUnits(destination, block, available / 2);
        Offset taken = available;
        if (available % 2 == 0) {
            ClearLookAhead();
            return taken + vCopy(destination, bytes - taken);
        }
        // The block ends inside a unit: its last byte and one from the source make it whole.
        unsigned char pair[2] = {block[available - 1], 0};
        // The odd byte was saved in `pair` first, because this frees the memory `block` points
        // into.
        ClearLookAhead();
        // With the source at its end the lone byte counts as taken, but no unit is appended for
        // it.
        if (vGet(pair + 1, 1) != 1) {
            return taken;
        }
        ++taken;
        AppendUnits(destination, pair, 1);
        return taken + vCopy(destination, bytes - taken);
    }

    // The bytes are appended as they are, without any decoding.
    virtual Offset Copy(std::string& destination, Offset bytes) {
        if (bytes == 0) {
            return 0;
        }
        if (m_lookAheadSize == 0) {
            return vCopy(destination, bytes);
        }
        const Offset available = m_lookAheadSize - m_lookAheadIndex;
        const char* block = reinterpret_cast<const char*>(m_lookAhead + m_lookAheadIndex);
        if (bytes <= available) {
            destination.append(block, bytes);
            m_lookAheadIndex += bytes;
            if (m_lookAheadIndex == m_lookAheadSize) {
                ClearLookAhead();
            }
            return bytes;
        }
        destination.append(block, available);
        ClearLookAhead();
        return available + vCopy(destination, bytes - available);
    }

    // Copies into the typed stream's buffer.
    virtual Offset Copy(BinaryStreamT<Offset>& destination, Offset bytes);

    // The destination must be a BinaryStreamBufT<Offset>.
    virtual Offset Copy(BaseBinaryStreamBuf& destination, Offset bytes) {
        // The cast is unchecked: a buffer with another offset type would give undefined behaviour.
        auto& target = static_cast<BinaryStreamBufT&>(destination);
        if (bytes == 0) {
            return 0;
        }
        if (m_lookAheadSize == 0) {
            return vCopy(destination, bytes);
        }
        const Offset available = m_lookAheadSize - m_lookAheadIndex;
        const Offset part = bytes <= available ? bytes : available;
        // Write throws if the target takes too little; the index has not moved yet, so the peeked
        // bytes remain readable.
        target.Write(m_lookAhead + m_lookAheadIndex, part);
        m_lookAheadIndex += part;
        if (m_lookAheadIndex == m_lookAheadSize) {
            ClearLookAhead();
        }
        if (bytes <= available) {
            return bytes;
        }
        ClearLookAhead();
        return available + vCopy(destination, bytes - available);
    }

    virtual void Flush() { vFlush(); }
    virtual void Clear() {
        // Peeked bytes belong to the old content and would otherwise still be delivered after the
        // clear.
        ClearLookAhead();
        vClear();
    }
    virtual void ClearMemory() {
        Clear();
        vClearMemory();
    }

    Offset TellP() const { return vTellP(); }
    Offset SeekP(Offset offset, Origin origin, Direction direction) {
        return vSeekP(offset, origin, direction);
    }
    Offset Size() const { return vSize(); }
    void ClearEnd() { vClearEnd(); }
    // The read position, less the peeked bytes not yet read.
    Offset TellG() const { return vTellG() - (m_lookAheadSize - m_lookAheadIndex); }
    Offset SeekG(Offset offset, Origin origin, Direction direction) {
        // Going back to the start makes the peeked bytes stale, as the source will deliver its
        // first bytes again.
        if (offset == 0 && origin == Begin) {
            ClearLookAhead();
        }
        return vSeekG(offset, origin, direction);
    }
    // After a Peek the source may have reached its end while the reader still has peeked bytes to
    // come, so both must be exhausted.
    bool EndOfFile() const { return m_lookAheadSize == 0 && vEndOfFile(); }
    std::uint8_t Flags() const { return m_flags; }

    // Copies the next bytes without consuming them.
    Offset Peek(void* data, Offset size) {
        // A seekable source is read and then set back to where it was, so this path neither fills
        // nor consults the store.
        if ((m_flags & kSeekable) != 0) {
            const Offset position = vTellG();
            const Offset got = vGet(data, size);
            vSeekG(position, Begin, Forward);
            return got;
        }
        const Offset available = m_lookAheadSize - m_lookAheadIndex;
        const Offset taken = size < available ? size : available;
        // Enough is already held, so the source is not touched. A size of 0 ends here too.
        if (taken == size) {
            if (size != 0) {
                std::memcpy(data, m_lookAhead + m_lookAheadIndex, size);
            }
            return size;
        }
        // The unread bytes and the new ones go into one fresh block: with 3 unread and a Peek of
        // 8, vGet is asked for 5. The old store stays intact until vGet has succeeded, so an
        // exception loses no peeked bytes.
        auto* block = new unsigned char[size];
        if (taken != 0) {
            std::memcpy(block, m_lookAhead + m_lookAheadIndex, taken);
        }
        Offset got = 0;
        try {
            got = vGet(block + taken, size - taken);
        } catch (...) {
            delete[] block;
            throw;
        }
        ClearLookAhead();
        m_lookAhead = block;
        m_lookAheadIndex = 0;
        // Only the bytes obtained count; the block may be larger when the source ran short.
        m_lookAheadSize = taken + got;
        if (m_lookAheadSize == 0) {
            ClearLookAhead();
            return 0;
        }
        std::memcpy(data, m_lookAhead, m_lookAheadSize);
        return m_lookAheadSize;
    }

    void ClearLookAhead() {
        delete[] m_lookAhead;
        m_lookAhead = nullptr;
        m_lookAheadSize = 0;
        m_lookAheadIndex = 0;
    }

protected:
    virtual Offset vPut(const void* data, Offset size) = 0;
    virtual Offset vTellP() const = 0;
    virtual Offset vSeekP(Offset offset, Origin origin, Direction direction) = 0;
    // May deliver fewer bytes than asked; CopyInChunks takes a result of 0 as the end of the
    // source.
    virtual Offset vGet(void* data, Offset size) = 0;
    virtual Offset vTellG() const = 0;
    virtual Offset vSeekG(Offset offset, Origin origin, Direction direction) = 0;
    virtual void vFlush() = 0;
    virtual void vClear() = 0;
    virtual void vClearMemory() = 0;
    virtual void vClearEnd() = 0;
    virtual Offset vSize() const = 0;
    virtual bool vEndOfFile() const = 0;

    // The vCopy defaults go through vGet and a chunk on the stack; a derived buffer can override
    // them.
    virtual Offset vCopy(WString& destination, Offset bytes) {
        return CopyInChunks(bytes, [&](const unsigned char* chunk, Offset got) {
            AppendUnits(destination, chunk, got / 2);
        });
    }

    virtual Offset vCopy(std::string& destination, Offset bytes) {
        return CopyInChunks(bytes, [&](const unsigned char* chunk, Offset got) {
            destination.append(reinterpret_cast<const char*>(chunk), got);
        });
    }

    virtual Offset vCopy(BaseBinaryStreamBuf& destination, Offset bytes) {
        auto& target = static_cast<BinaryStreamBufT&>(destination);
        return CopyInChunks(
            bytes, [&](const unsigned char* chunk, Offset got) { target.Write(chunk, got); });
    }

    // Reads up to `bytes` through vGet, at most one chunk per call, and hands each chunk on.
    template <class Append>
    Offset CopyInChunks(Offset bytes, Append append) {
        unsigned char chunk[kCopyChunkSize];
        Offset copied = 0;
        while (copied < bytes) {
            // 70000 bytes, for example, are requested as 32768, 32768 and 4464 if each vGet
            // delivers in full.
            const Offset want = bytes - copied < kCopyChunkSize ? bytes - copied : kCopyChunkSize;
            const Offset got = vGet(chunk, want);
            if (got == 0) {
                break;
            }
            append(chunk, got);
            copied += got;
        }
        return copied;
    }

    // Appends `units` UTF-16 units stored little-endian at `bytes`.
    static void AppendUnits(WString& destination, const unsigned char* bytes, Offset units) {
        destination.reserve(destination.size() + units);
        for (Offset i = 0; i < units; ++i) {
            // Combining single bytes makes the result independent of the machine's byte order and
            // of alignment: 0xAC, 0x20 becomes 0x20AC.
            destination += static_cast<WChar>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        }
    }

    // Setting kSeekable while peeked bytes are held would make Peek pass over them, since its
    // seekable path does not look in the store.
    void SetFlags(std::uint8_t flags) { m_flags = flags; }

private:
    // Forwards to the protected operations of the buffer it wraps.
    friend class BinaryStreamBufWrapper;

    // Owned, allocated with new[]; null exactly when m_lookAheadSize is 0.
    unsigned char* m_lookAhead;
    Offset m_lookAheadSize;
    // The next unread byte of the store; between calls it is below m_lookAheadSize, or 0 when the
    // store is empty.
    Offset m_lookAheadIndex;
    std::uint8_t m_flags;
};

using BinaryStreamBuf = BinaryStreamBufT<unsigned>;

}  // namespace Vrel

#include "VrelBase/BinaryStream.h"
