// Progress-reporting buffers.
#include "VrelFile/ProgressBuffer.h"

#include <algorithm>

namespace VrelFile {
namespace {

// Zero steps count as one, so the constructors can divide a total by the result.
unsigned StepsOf(unsigned steps) {
    return steps == 0 ? 1 : steps;
}

}  // namespace

ProgressBuffer::ProgressBuffer(Vrel::BinaryStreamBuf& buffer,
                               const Vrel::SmartPtr<Vrel::LogEntryCallInterface>& entry,
                               unsigned updateChunk)
    : BinaryStreamBufWrapper(buffer), m_entry(entry), m_updateChunk(0) {
    UpdateChunk(updateChunk);
}

// The default is a floor: a smaller chunk is raised to it, so small totals do not cause a report
// on nearly each call.
void ProgressBuffer::UpdateChunk(unsigned chunk) {
    m_updateChunk = std::max(chunk, ms_DefaultMaxProgressUpdate);
}

void ProgressBuffer::Report(double progress) const {
    if (m_entry) {
        m_entry->SetProgress(progress);
    }
}

OProgressBuffer::OProgressBuffer(Vrel::BinaryStreamBuf& target,
                                 const Vrel::SmartPtr<Vrel::LogEntryCallInterface>& entry,
                                 unsigned total, unsigned steps)
    : ProgressBuffer(target, entry, total / StepsOf(steps)),
      m_written(0),
      m_total(total),
      m_threshold(UpdateChunk()) {}

unsigned OProgressBuffer::vPut(const void* data, unsigned size) {
    const unsigned put = Inner().Put(data, size);
    m_written += size;
    if (m_written >= m_threshold) {
        Report(std::min(static_cast<double>(m_written) / m_total, 1.0));
        // The next threshold counts from what is written now, not from the old threshold, so one
        // large put gives one report however many chunks it spans.
        m_threshold = m_written + UpdateChunk();
    }
    return put;
}

IProgressBuffer::IProgressBuffer(Vrel::BinaryStreamBuf& source,
                                 const Vrel::SmartPtr<Vrel::LogEntryCallInterface>& entry,
                                 unsigned total, unsigned steps)
    : ProgressBuffer(source, entry, total / StepsOf(steps)),
      m_read(0),
      m_total(total),
      m_lastReported(0) {
    // Without a given total the source's size is taken, and the chunk, first computed from zero,
    // is set again from it.
    if (m_total == 0) {
        m_total = source.Size();
        UpdateChunk(m_total / StepsOf(steps));
    }
}

unsigned IProgressBuffer::vGet(void* data, unsigned size) {
    // Taken before the read, so a report covers what lay before this block.
    const unsigned position = Inner().TellG();
    const unsigned got = Inner().Get(data, size);
    m_read += size;
    // A report needs both a full chunk requested since the last one and a position beyond it;
    // after a seek back, progress therefore never runs backwards.
    if (m_read >= UpdateChunk() && position > m_lastReported) {
        Report(static_cast<double>(position) / m_total);
        m_read = 0;
        m_lastReported = position;
    }
    return got;
}

}  // namespace VrelFile
