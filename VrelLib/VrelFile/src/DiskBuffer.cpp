// Disk buffers: a memory window over a temporary file.
//
// Invariants: the window caches [m_windowStart, m_windowStart + m_memoryBufferSize) of the
// content; every byte of [0, m_size) outside that range is in the file; inside it, the window
// holds the bytes whenever m_dirty is set, and the file holds them otherwise.
#include "VrelFile/DiskBuffer.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "TempFile.h"
#include "VrelFile/FileException.h"
#include "platform/ProgramFolders.h"

namespace VrelFile {
namespace {

constexpr unsigned kTransferPiece = 32768;
// Names already taken in the folder (left behind by a crash, or made by someone else) are
// passed over; this many in a row end the attempt with the open error.
constexpr int kNameAttempts = 64;

std::atomic<std::uint32_t> g_nameCounter{0};

const std::string& DefaultFolder() {
    static std::once_flag once;
    static std::string folder;
    std::call_once(once, [] { folder = platform::PrivateTempFolder(); });
    return folder;
}

// The seek rules of the memory buffers, against the content's size.
unsigned SeekTarget(unsigned offset, Vrel::BinaryStreamBuf::Origin origin,
                    Vrel::BinaryStreamBuf::Direction direction, unsigned current, unsigned size) {
    const bool backward = direction == Vrel::BinaryStreamBuf::Backward;
    std::uint64_t base = 0;
    if (origin == Vrel::BinaryStreamBuf::End) {
        base = size;
    } else if (origin == Vrel::BinaryStreamBuf::Current) {
        base = current;
    } else if (backward) {
        throw SeekOutOfRangeException();
    }
    if (backward && offset > base) {
        throw SeekOutOfRangeException();
    }
    const std::uint64_t target = backward ? base - offset : base + offset;
    if (target > size) {
        throw SeekOutOfRangeException();
    }
    return static_cast<unsigned>(target);
}

}  // namespace

const std::string DiskBuffer::DEFAULT_NAME_TEMPLATE = "VrelDiskBuffer-";
const std::string DiskBuffer::DEFAULT_NAME_EXT = "tmp";

DiskBuffer::DiskBuffer(const std::string& folder, unsigned blockSize, unsigned memoryBufferSize)
    : BinaryStreamBufT(kSeekableFlags),
      m_window(blockSize),
      m_windowStart(0),
      m_memoryBufferSize(memoryBufferSize),
      m_dirty(false),
      m_folder(folder),
      m_filePosition(0),
      m_getPosition(0),
      m_putPosition(0),
      m_size(0) {}

DiskBuffer::~DiskBuffer() = default;

std::string DiskBuffer::GetTempFileNameA(const std::string& folder, const std::string& nameTemplate,
                                         const std::string& extension) {
    std::string name = folder.empty() ? DefaultFolder() : folder;
    if (name.empty() || name.back() != '/') {
        name += '/';
    }
    name += nameTemplate + std::to_string(::getpid()) + "-";
    name += std::to_string(g_nameCounter.fetch_add(1) + 1);
    if (!extension.empty()) {
        name += "." + extension;
    }
    return name;
}

void DiskBuffer::OpenAndSeek(unsigned offset) {
    if (!m_file) {
        std::string name;
        for (int attempt = 0; !m_file && attempt < kNameAttempts; ++attempt) {
            name = GetTempFileNameA(m_folder, DEFAULT_NAME_TEMPLATE, DEFAULT_NAME_EXT);
            m_file = TempFile::Create(name);
        }
        if (!m_file) {
            platform::SetLastError(platform::kErrorFileExists);
            TempFile::Refuse(name);
        }
        m_filePosition = 0;
    }
    SeekFile(offset);
}

void DiskBuffer::SeekFile(unsigned offset) {
    if (m_filePosition != offset) {
        m_file->Seek(offset);
        m_filePosition = offset;
    }
}

unsigned DiskBuffer::WriteBlock(unsigned offset, const unsigned char* data, unsigned size) {
    OpenAndSeek(offset);
    const unsigned done = m_file->Write(data, 1, size);
    m_filePosition = offset + done;
    return done;
}

unsigned DiskBuffer::WriteFromWindow(unsigned offset, unsigned size) {
    OpenAndSeek(offset);
    unsigned char piece[kTransferPiece];
    unsigned done = 0;
    while (done < size) {
        const unsigned got = m_window.Get(piece, std::min(size - done, kTransferPiece));
        if (got == 0) {
            break;
        }
        m_file->Write(piece, 1, got);
        done += got;
        m_filePosition = offset + done;
    }
    return done;
}

unsigned DiskBuffer::ReadBlock(unsigned offset, unsigned char* data, unsigned size) {
    if (!m_file) {
        return 0;
    }
    SeekFile(offset);
    const unsigned done = m_file->Read(data, 1, size, true);
    m_filePosition = offset + done;
    return done;
}

unsigned DiskBuffer::ReadIntoWindow(unsigned offset, unsigned size) {
    if (!m_file) {
        return 0;
    }
    SeekFile(offset);
    unsigned char piece[kTransferPiece];
    unsigned done = 0;
    while (done < size) {
        const unsigned got = m_file->Read(piece, 1, std::min(size - done, kTransferPiece), false);
        if (got == 0) {
            break;
        }
        m_window.Write(piece, got);
        done += got;
        m_filePosition = offset + done;
    }
    return done;
}

void DiskBuffer::EnsureOffsetInCache(unsigned offset) {
    if (m_memoryBufferSize == 0 ||
        (offset >= m_windowStart && offset - m_windowStart < m_memoryBufferSize)) {
        return;
    }
    if (m_dirty) {
        m_window.SeekG(0, Begin, Forward);
        WriteFromWindow(m_windowStart, std::min(m_size - m_windowStart, m_memoryBufferSize));
        m_dirty = false;
    }
    m_windowStart = offset;
    m_window.Clear();
    ReadIntoWindow(offset, std::min(m_size - offset, m_memoryBufferSize));
}

unsigned DiskBuffer::vPut(const void* data, unsigned size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    const std::uint64_t windowEnd = static_cast<std::uint64_t>(m_windowStart) + m_memoryBufferSize;
    unsigned position = m_putPosition;
    unsigned remaining = size;
    while (remaining > 0) {
        unsigned moved = 0;
        unsigned wanted = remaining;
        if (position < m_windowStart) {
            wanted = std::min(m_windowStart - position, remaining);
            moved = WriteBlock(position, bytes, wanted);
        } else if (position < windowEnd) {
            wanted =
                static_cast<unsigned>(std::min<std::uint64_t>(windowEnd - position, remaining));
            m_window.SeekP(position - m_windowStart, Begin, Forward);
            moved = m_window.Put(bytes, wanted);
            m_dirty = true;
        } else {
            moved = WriteBlock(position, bytes, remaining);
        }
        position += moved;
        bytes += moved;
        remaining -= moved;
        if (moved < wanted) {
            break;
        }
    }
    m_putPosition = position;
    m_size = std::max(m_size, position);
    EnsureOffsetInCache(position);
    return size - remaining;
}

unsigned DiskBuffer::vGet(void* data, unsigned size) {
    auto* bytes = static_cast<unsigned char*>(data);
    const std::uint64_t windowEnd = static_cast<std::uint64_t>(m_windowStart) + m_memoryBufferSize;
    unsigned remaining = std::min(size, m_size - m_getPosition);
    const unsigned total = remaining;
    unsigned position = m_getPosition;
    while (remaining > 0) {
        unsigned moved = 0;
        if (position < m_windowStart) {
            moved = ReadBlock(position, bytes, std::min(m_windowStart - position, remaining));
        } else if (position < windowEnd) {
            m_window.SeekG(position - m_windowStart, Begin, Forward);
            moved = m_window.Get(bytes, static_cast<unsigned>(std::min<std::uint64_t>(
                                            windowEnd - position, remaining)));
        } else {
            moved = ReadBlock(position, bytes, remaining);
        }
        if (moved == 0) {
            break;
        }
        position += moved;
        bytes += moved;
        remaining -= moved;
    }
    m_getPosition = position;
    EnsureOffsetInCache(position);
    return total - remaining;
}

unsigned DiskBuffer::vSeekP(unsigned offset, Origin origin, Direction direction) {
    m_putPosition = SeekTarget(offset, origin, direction, m_putPosition, m_size);
    return m_putPosition;
}

unsigned DiskBuffer::vSeekG(unsigned offset, Origin origin, Direction direction) {
    m_getPosition = SeekTarget(offset, origin, direction, m_getPosition, m_size);
    return m_getPosition;
}

void DiskBuffer::vFlush() {
    if (m_file) {
        m_file->Flush();
    }
}

void DiskBuffer::vClear() {
    m_getPosition = 0;
    m_putPosition = 0;
    vClearEnd();
    m_windowStart = 0;
    m_dirty = false;
    m_file.reset();
    m_filePosition = 0;
}

void DiskBuffer::vClearMemory() {
    m_window.ClearMemory();
}

void DiskBuffer::vClearEnd() {
    // The window is cut where the content now ends; a window wholly past the end is dropped.
    if (m_putPosition < m_windowStart) {
        m_window.Clear();
        m_windowStart = m_putPosition;
        m_dirty = false;
    } else if (m_putPosition - m_windowStart <= m_window.Size()) {
        m_window.SeekP(m_putPosition - m_windowStart, Begin, Forward);
        m_window.ClearEnd();
    }
    m_size = m_putPosition;
    m_getPosition = std::min(m_getPosition, m_size);
    if (m_file) {
        m_file->SetSize(m_size);
        m_filePosition = m_file->Tell();
    }
}

}  // namespace VrelFile
