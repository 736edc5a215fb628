// A window [begin, end) of another byte-stream buffer, presented as a buffer of its own with
// positions counted from the window's start. Reads are bounded by the window, writes are not.
// The parent is borrowed and must outlive the window; one thread at a time.
#pragma once

#include "VrelBase/BinaryStreamBuf.h"

namespace VrelFile {

class SubBinaryStreamBuf : public Vrel::BinaryStreamBuf {
public:
    SubBinaryStreamBuf(const unsigned& begin, const unsigned& end, Vrel::BinaryStreamBuf& parent);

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
    unsigned vSize() const override { return m_end - m_begin; }
    bool vEndOfFile() const override;

private:
    // The parent offset that a seek of this window aims at; raises SeekOutOfRangeException.
    unsigned Target(unsigned offset, Origin origin, Direction direction, unsigned current) const;

    unsigned m_begin;
    unsigned m_end;
    Vrel::BinaryStreamBuf* m_parent;
};

}  // namespace VrelFile
