// Buffers that add one concern to an inner buffer without copying its data: the wrapper
// forwards every operation, the interruptible buffer throws BinaryStreamOperationStopped once
// the caller's stop flag is set. The inner buffer is borrowed and must outlive the wrapper.
// The stop flag is normally set by another thread; it is read afresh at each checked operation.
#pragma once

#include "VrelBase/BinaryStreamBuf.h"

namespace Vrel {

class BinaryStreamBufWrapper : public BinaryStreamBuf {
public:
    ~BinaryStreamBufWrapper() override;

protected:
    // Takes over the inner buffer's flags, so it is seekable exactly when the inner one is.
    explicit BinaryStreamBufWrapper(BinaryStreamBuf& inner);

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
    unsigned vSize() const override;
    bool vEndOfFile() const override;
    unsigned vCopy(WString& destination, unsigned bytes) override;
    unsigned vCopy(std::string& destination, unsigned bytes) override;
    unsigned vCopy(BaseBinaryStreamBuf& destination, unsigned bytes) override;

    BinaryStreamBuf& Inner() const { return m_inner; }

private:
    BinaryStreamBuf& m_inner;
};

class BinaryStreamInterruptableBuf : public BinaryStreamBufWrapper {
public:
    BinaryStreamInterruptableBuf(BinaryStreamBuf& inner, const bool& stop);
    ~BinaryStreamInterruptableBuf() override;

protected:
    unsigned vPut(const void* data, unsigned size) override;
    unsigned vTellP() const override;
    unsigned vSeekP(unsigned offset, Origin origin, Direction direction) override;
    unsigned vGet(void* data, unsigned size) override;
    unsigned vTellG() const override;
    unsigned vSeekG(unsigned offset, Origin origin, Direction direction) override;

private:
    void CheckStop() const;

    const bool& m_stop;
};

}  // namespace Vrel
