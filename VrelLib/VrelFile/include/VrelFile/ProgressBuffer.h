// Buffers that pass every write (OProgressBuffer) or every read (IProgressBuffer) through to
// the buffer they wrap and report the progress of a long transfer to a log entry, at most once
// per update chunk. The wrapped buffer is borrowed and must outlive the adapter; one thread at
// a time, and the entry's calls are made on that thread.
#pragma once

#include "Vrel/LogEntryCallInterface.h"
#include "VrelBase/BinaryStreamBufWrapper.h"
#include "VrelBase/RefCount.h"

namespace VrelFile {

class ProgressBuffer : public Vrel::BinaryStreamBufWrapper {
public:
    static constexpr unsigned ms_DefaultMaxProgressUpdate = 4096;

    unsigned UpdateChunk() const { return m_updateChunk; }

protected:
    ProgressBuffer(Vrel::BinaryStreamBuf& buffer,
                   const Vrel::SmartPtr<Vrel::LogEntryCallInterface>& entry, unsigned updateChunk);
    // Never below ms_DefaultMaxProgressUpdate.
    void UpdateChunk(unsigned chunk);
    void Report(double progress) const;

private:
    Vrel::SmartPtr<Vrel::LogEntryCallInterface> m_entry;
    unsigned m_updateChunk;
};

class OProgressBuffer : public ProgressBuffer {
public:
    // Reports written / total every total / steps bytes (a steps of 0 counts as 1).
    OProgressBuffer(Vrel::BinaryStreamBuf& target,
                    const Vrel::SmartPtr<Vrel::LogEntryCallInterface>& entry, unsigned total,
                    unsigned steps);

protected:
    unsigned vPut(const void* data, unsigned size) override;

private:
    unsigned m_written;
    unsigned m_total;
    unsigned m_threshold;
};

class IProgressBuffer : public ProgressBuffer {
public:
    // Reports the read position / total; a total of 0 means the source's size.
    IProgressBuffer(Vrel::BinaryStreamBuf& source,
                    const Vrel::SmartPtr<Vrel::LogEntryCallInterface>& entry, unsigned total,
                    unsigned steps);

protected:
    unsigned vGet(void* data, unsigned size) override;

private:
    unsigned m_read;
    unsigned m_total;
    unsigned m_lastReported;
};

}  // namespace VrelFile
