// Byte-stream buffers over memory: MemoryBuffer grows in equal chunks taken from the memory pool
// and never moves written bytes; StaticMemoryBuffer is a fixed view on a caller's block,
// writable or read-only. Not synchronised: a buffer belongs to one thread at a time.
#pragma once

#include <string>

#include "VrelBase/BinaryStreamBuf.h"
#include "VrelBase/FastVector.h"

namespace VrelFile {

class MemoryBuffer : public Vrel::BinaryStreamBuf {
public:
    explicit MemoryBuffer(unsigned chunkSize = 1024);
    MemoryBuffer(const void* data, unsigned size, unsigned chunkSize);
    ~MemoryBuffer() override;

    void SetFromBuffer(const void* data, unsigned size);
    unsigned Capacity() const { return static_cast<unsigned>(m_chunks.Size()) * m_chunkSize; }

protected:
    unsigned vPut(const void* data, unsigned size) override;
    unsigned vTellP() const override { return m_putPosition; }
    unsigned vSeekP(unsigned offset, Origin origin, Direction direction) override;
    unsigned vGet(void* data, unsigned size) override;
    unsigned vTellG() const override { return m_getPosition; }
    unsigned vSeekG(unsigned offset, Origin origin, Direction direction) override;
    void vFlush() override {}
    void vClear() override;
    void vClearMemory() override;
    void vClearEnd() override;
    unsigned vSize() const override { return m_size; }
    bool vEndOfFile() const override { return m_getPosition >= m_size; }
    unsigned vCopy(Vrel::WString& destination, unsigned bytes) override;
    unsigned vCopy(std::string& destination, unsigned bytes) override;
    unsigned vCopy(Vrel::BaseBinaryStreamBuf& destination, unsigned bytes) override;

private:
    // Hands the bytes from the get position on to `sink` chunk piece by chunk piece.
    template <class Sink>
    unsigned Consume(unsigned bytes, Sink sink);
    void FreeChunks(std::size_t keep);

    Vrel::PointerVector<unsigned char> m_chunks;
    unsigned m_chunkSize;
    unsigned m_size;
    unsigned m_getPosition;
    unsigned m_putPosition;
};

class StaticMemoryBuffer : public Vrel::BinaryStreamBuf {
public:
    StaticMemoryBuffer(void* data, unsigned size);
    StaticMemoryBuffer(const void* data, unsigned size);

protected:
    unsigned vPut(const void* data, unsigned size) override;
    unsigned vTellP() const override;
    unsigned vSeekP(unsigned offset, Origin origin, Direction direction) override;
    unsigned vGet(void* data, unsigned size) override;
    unsigned vTellG() const override { return m_getPosition; }
    unsigned vSeekG(unsigned offset, Origin origin, Direction direction) override;
    void vFlush() override {}
    void vClear() override;
    void vClearMemory() override;
    void vClearEnd() override;
    unsigned vSize() const override { return m_size; }
    bool vEndOfFile() const override { return m_getPosition >= m_size; }
    unsigned vCopy(Vrel::WString& destination, unsigned bytes) override;
    unsigned vCopy(std::string& destination, unsigned bytes) override;
    // Hands the bytes on with the target's exact Write: a target that takes fewer raises
    // BinaryStreamPutEOFException, so no byte is dropped silently.
    unsigned vCopy(Vrel::BaseBinaryStreamBuf& destination, unsigned bytes) override;

private:
    unsigned m_size;
    unsigned m_getPosition;
    unsigned m_putPosition;
    unsigned char* m_data;
    bool m_isConst;
};

}  // namespace VrelFile
