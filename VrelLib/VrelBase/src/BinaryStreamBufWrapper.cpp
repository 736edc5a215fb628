// The forwarding and the interruptible buffers.
#include "VrelBase/BinaryStreamBufWrapper.h"

namespace Vrel {

BinaryStreamBufWrapper::BinaryStreamBufWrapper(BinaryStreamBuf& inner)
    : BinaryStreamBuf(inner.Flags()), m_inner(inner) {}

BinaryStreamBufWrapper::~BinaryStreamBufWrapper() = default;

unsigned BinaryStreamBufWrapper::vPut(const void* data, unsigned size) {
    return m_inner.Put(data, size);
}
unsigned BinaryStreamBufWrapper::vTellP() const {
    return m_inner.vTellP();
}
unsigned BinaryStreamBufWrapper::vSeekP(unsigned offset, Origin origin, Direction direction) {
    return m_inner.vSeekP(offset, origin, direction);
}
unsigned BinaryStreamBufWrapper::vGet(void* data, unsigned size) {
    return m_inner.Get(data, size);
}
unsigned BinaryStreamBufWrapper::vTellG() const {
    return m_inner.TellG();
}
unsigned BinaryStreamBufWrapper::vSeekG(unsigned offset, Origin origin, Direction direction) {
    return m_inner.SeekG(offset, origin, direction);
}
void BinaryStreamBufWrapper::vFlush() {
    m_inner.Flush();
}
void BinaryStreamBufWrapper::vClear() {
    m_inner.Clear();
}
void BinaryStreamBufWrapper::vClearMemory() {
    m_inner.Clear();
}
void BinaryStreamBufWrapper::vClearEnd() {
    m_inner.vClearEnd();
}
unsigned BinaryStreamBufWrapper::vSize() const {
    return m_inner.vSize();
}
bool BinaryStreamBufWrapper::vEndOfFile() const {
    return m_inner.EndOfFile();
}
unsigned BinaryStreamBufWrapper::vCopy(WString& destination, unsigned bytes) {
    return m_inner.Copy(destination, bytes);
}
unsigned BinaryStreamBufWrapper::vCopy(std::string& destination, unsigned bytes) {
    return m_inner.Copy(destination, bytes);
}
unsigned BinaryStreamBufWrapper::vCopy(BaseBinaryStreamBuf& destination, unsigned bytes) {
    return m_inner.Copy(destination, bytes);
}

BinaryStreamInterruptableBuf::BinaryStreamInterruptableBuf(BinaryStreamBuf& inner, const bool& stop)
    : BinaryStreamBufWrapper(inner), m_stop(stop) {}

BinaryStreamInterruptableBuf::~BinaryStreamInterruptableBuf() = default;

void BinaryStreamInterruptableBuf::CheckStop() const {
    // The flag is the caller's plain bool, set by another thread: read it as an atomic load so
    // that the store is seen here.
    if (__atomic_load_n(&m_stop, __ATOMIC_ACQUIRE)) {
        throw BinaryStreamOperationStopped();
    }
}

unsigned BinaryStreamInterruptableBuf::vPut(const void* data, unsigned size) {
    CheckStop();
    return BinaryStreamBufWrapper::vPut(data, size);
}
unsigned BinaryStreamInterruptableBuf::vTellP() const {
    CheckStop();
    return BinaryStreamBufWrapper::vTellP();
}
unsigned BinaryStreamInterruptableBuf::vSeekP(unsigned offset, Origin origin, Direction direction) {
    CheckStop();
    return BinaryStreamBufWrapper::vSeekP(offset, origin, direction);
}
unsigned BinaryStreamInterruptableBuf::vGet(void* data, unsigned size) {
    CheckStop();
    return BinaryStreamBufWrapper::vGet(data, size);
}
unsigned BinaryStreamInterruptableBuf::vTellG() const {
    CheckStop();
    return BinaryStreamBufWrapper::vTellG();
}
unsigned BinaryStreamInterruptableBuf::vSeekG(unsigned offset, Origin origin, Direction direction) {
    CheckStop();
    return BinaryStreamBufWrapper::vSeekG(offset, origin, direction);
}

}  // namespace Vrel
