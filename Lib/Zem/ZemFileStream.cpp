/*
 * Presents a disk file as a stream through one cached mapped view, or, with whole-file views on,
 * through reads and writes at a position while MapRegion still hands out views. The logical size
 * is what readers see; the size on disk may run ahead of it, so that growth needs fewer resizes.
 * ResizeDisk drops the view and the mapping before the file changes length. Flush ends a series of
 * writes: it unmaps, cuts the file to the logical size and syncs.
 */
#include "Zem/ZemFileStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Zem/ZemHelpers.h"
#include "platform/File.h"
#include "platform/FileEnv.h"
#include "platform/FileMapping.h"
#include "platform/SystemError.h"

#include <fcntl.h>
#include <unistd.h>

namespace Zem {

std::string TZemFileStream::LastErrorText() {
    return platform::SystemErrorText(platform::GetLastError());
}

TZemFileStream::TZemFileStream(platform::FileEnv& env, const std::string& fileName,
                               std::uint8_t access, std::uint8_t share, std::uint8_t creationMode,
                               std::int32_t growthStep)
    : m_env(env), m_access(access), m_share(share), m_granularity(GetAllocationGranularity()) {
    SetGrowthStep(growthStep);
    std::uint32_t desired = platform::GENERIC_READ;
    if (access == kAccessReadWrite) {
        desired |= platform::GENERIC_WRITE;
    }
    std::uint32_t shareMode = 0;
    if ((share & kShareRead) != 0) {
        shareMode |= platform::FILE_SHARE_READ;
    }
    if ((share & kShareWrite) != 0) {
        shareMode |= platform::FILE_SHARE_WRITE;
    }
    // The creation value passed to the open call is one above the stream's own mode.
    m_file = m_env.OpenFile(fileName.c_str(), desired, shareMode, creationMode + 1u,
                            platform::FILE_FLAG_WRITE_THROUGH | platform::FILE_ATTRIBUTE_NORMAL);
    if (m_file == platform::INVALID_HANDLE_VALUE) {
        throw EZemFileStreamFileCreateError(
            vcl::FormatText("Error while creating the file: %s", LastErrorText().c_str()));
    }
    std::uint64_t size = 0;
    if (!m_env.Size(m_file, &size)) {
        // Closing may replace the last error, so its text is taken first.
        std::string text = LastErrorText();
        m_env.Close(m_file);
        throw EZemFileStreamFileCreateError(
            vcl::FormatText("Error while getting initial file size: %s", text.c_str()));
    }
    m_size = m_diskSize = static_cast<std::int64_t>(size);
    // A file that was there with its bytes and is opened as it is was not changed by the
    // opening: a close with nothing written after it syncs nothing.
    m_unsynced = !(size > 0 && (creationMode == kOpenExisting || creationMode == kOpenAlways));
}

TZemFileStream::~TZemFileStream() {
    // A destructor must not throw. A failed last flush loses only what the owner did not commit
    // (the index commits through Flush and its own syncs, which do report errors), and a view
    // that cannot be unmapped is released with the process.
    try {
        Flush();
    } catch (...) {
    }
    // A separate attempt, so that the view and the mapping are still released when Flush failed
    // before getting to them.
    try {
        Unmap();
        CloseMapping();
    } catch (...) {
    }
    m_env.Close(m_file);
}

// -1 picks the allocation granularity; 0 or another negative step turns off rounding to a step in
// SetSize.
void TZemFileStream::SetGrowthStep(std::int32_t step) {
    m_growthStep = step == -1 ? m_granularity : step;
}

void TZemFileStream::SetWholeFileViews(bool on) {
    if (on != m_wholeFileViews) {
        Unmap();
        m_wholeFileViews = on;
    }
}

// The end is exclusive: a view of 65536 bytes from offset 65536 covers byte 131071 but not 131072.
bool TZemFileStream::ViewCovers(std::int64_t position, std::int64_t count) const {
    return m_view != nullptr && position >= m_viewOffset &&
           position + count <= m_viewOffset + m_viewSize;
}

void TZemFileStream::Unmap() {
    if (m_view != nullptr) {
        std::uint8_t* view = m_view;
        // Forgotten before the call, so a failed unmap is not tried again on the same address.
        m_view = nullptr;
        m_viewSize = 0;
        if (!m_env.Unmap(view)) {
            throw EZemFileStreamMapViewError(vcl::FormatText(
                "An error occurred while mapping a view on the file: %s", LastErrorText().c_str()));
        }
    }
}

void TZemFileStream::CloseMapping() {
    if (m_mapping != nullptr) {
        platform::HANDLE mapping = m_mapping;
        m_mapping = nullptr;
        if (!m_env.Close(mapping)) {
            throw EZemFileStreamMappingError(LastErrorText());
        }
    }
}

// Gives a pointer to position, valid until the view is dropped, for example by another mapping, a
// resize or a flush. The region has to lie within the size on disk.
void* TZemFileStream::MapRegion(std::int64_t count, std::int64_t position) {
    if (count <= 0) {
        return nullptr;
    }
    if (m_access == kAccessReadWrite) {
        m_unsynced = true;  // the caller may write through the view
    }
    // With a granularity of 65536, position 70000 and count 100 in a file of 200000 bytes, the
    // view spans 65536 to 131072 and the result is 4464 bytes into it.
    std::int64_t start = AlignInt64(position, m_granularity, false);
    std::int64_t end = AlignInt64(position + count, m_granularity, true);
    if (end > m_diskSize) {
        end = m_diskSize;
    }
    // A short piece at the end of the file takes in the block before it: position 135000 of 140000
    // gives a view from 65536 instead of 131072, which accesses just before it can use too.
    if (end - start < m_granularity && start >= m_granularity) {
        start -= m_granularity;
    }
    if (m_wholeFileViews && position + count <= m_diskSize) {
        start = 0;
        end = m_diskSize;
    }
    // A view of the same range is kept as it is. The mapping outlives single views and is made
    // again after CloseMapping.
    if (m_view == nullptr || m_viewOffset != start || m_viewSize != end - start) {
        Unmap();
        if (m_mapping == nullptr) {
            m_mapping = m_env.Map(
                m_file,
                m_access == kAccessReadWrite ? platform::PAGE_READWRITE : platform::PAGE_READONLY,
                0);
            if (m_mapping == nullptr) {
                throw EZemFileStreamMappingError(LastErrorText());
            }
        }
        void* view = m_env.MapView(
            m_mapping,
            m_access == kAccessReadWrite ? platform::FILE_MAP_WRITE | platform::FILE_MAP_READ
                                         : platform::FILE_MAP_READ,
            static_cast<std::uint64_t>(start), static_cast<std::size_t>(end - start));
        if (view == nullptr) {
            // Read once, since later calls may change it; lack of memory is told apart so that it
            // raises the usual exception type.
            std::uint32_t error = platform::GetLastError();
            if (error == platform::kErrorNotEnoughMemory || error == platform::kErrorOutOfMemory) {
                throw vcl::EOutOfMemory();
            }
            throw EZemFileStreamMapViewError(
                vcl::FormatText("An error occurred while mapping a view on the file: %s",
                                platform::SystemErrorText(error).c_str()));
        }
        m_view = static_cast<std::uint8_t*>(view);
        m_viewOffset = start;
        m_viewSize = end - start;
    }
    return m_view + (position - start);
}

std::int32_t TZemFileStream::Read(void* buffer, std::int32_t count) {
    if (count <= 0 || m_position < 0 || m_position >= m_size) {
        return 0;
    }
    // Reads stop at the logical end, which keeps the room grown on disk out of sight.
    std::int64_t n = std::min<std::int64_t>(count, m_size - m_position);
    if (m_wholeFileViews) {
        // Read from the file's pages without mapping them: what the view wrote is in the same
        // pages, and a read never makes the mapped part of the file resident in this process.
        std::size_t done = 0;
        if (!m_env.ReadAt(m_file, buffer, static_cast<std::size_t>(n),
                          static_cast<std::uint64_t>(m_position), &done)) {
            throw EZemFileStreamMapViewError(vcl::FormatText(
                "An error occurred while reading the file: %s", LastErrorText().c_str()));
        }
        // Past the end on disk, the logical size's bytes read as zeros.
        if (static_cast<std::int64_t>(done) < n) {
            std::memset(static_cast<std::uint8_t*>(buffer) + done, 0,
                        static_cast<std::size_t>(n) - done);
        }
        m_position += n;
        return static_cast<std::int32_t>(n);
    }
    // A view that covers the range is used directly, without aligning or mapping again. MapRegion
    // takes the count before the position.
    const void* source =
        ViewCovers(m_position, n) ? m_view + (m_position - m_viewOffset) : MapRegion(n, m_position);
    if (!platform::CopyFromView(buffer, source, static_cast<std::size_t>(n))) {
        // Another program cut the file short: what it held is gone.
        throw EZemFileStreamMapViewError(
            std::string("The file was made shorter while it was read."));
    }
    m_position += n;
    return static_cast<std::int32_t>(n);
}

std::int32_t TZemFileStream::Write(const void* buffer, std::int32_t count) {
    if (m_access != kAccessReadWrite) {
        throw EZemFileStreamWriteAccessError(
            std::string("File not create with write permissions."));
    }
    if (count < 0 || m_position < 0) {
        return 0;
    }
    if (count == 0) {
        return 0;
    }
    m_unsynced = true;
    // Growing comes before the view is checked, since a resize drops the view and MapRegion needs
    // the bytes to be on disk. A position past the end extends the file across the gap.
    if (m_position + count > m_size) {
        SetSize(m_position + count);
    }
    if (m_wholeFileViews) {
        WriteThroughPageCache(buffer, count);
        m_position += count;
        return count;
    }
    void* target = ViewCovers(m_position, count) ? m_view + (m_position - m_viewOffset)
                                                 : MapRegion(count, m_position);
    std::memcpy(target, buffer, static_cast<std::size_t>(count));
    m_position += count;
    return count;
}

// Writes at the position into the file's pages, without write-through: the data is made durable
// by Flush, as mapped writes are, and no page becomes resident in this process.
void TZemFileStream::WriteThroughPageCache(const void* buffer, std::int32_t count) {
    Unmap();  // nothing written here stays behind a view
    if (!m_env.WriteAt(m_file, buffer, static_cast<std::size_t>(count),
                       static_cast<std::uint64_t>(m_position))) {
        throw EZemFileStreamMapViewError(vcl::FormatText(
            "An error occurred while writing to the file: %s", LastErrorText().c_str()));
    }
}

// The position is not clamped. Past the end, Read gives 0 and a write extends the file; below
// zero, Read gives 0 and Write on a writable file does too.
std::int64_t TZemFileStream::Seek(std::int64_t offset, vcl::TSeekOrigin origin) {
    switch (origin) {
        case vcl::TSeekOrigin::soBeginning:
            m_position = offset;
            break;
        case vcl::TSeekOrigin::soCurrent:
            m_position += offset;
            break;
        case vcl::TSeekOrigin::soEnd:
            m_position = m_size + offset;
            break;
    }
    return m_position;
}

void TZemFileStream::ResizeDisk(std::int64_t size) {
    // The sharing test comes first, so a shared file refuses a new logical size even when its size
    // on disk would stay.
    if (m_share != 0) {
        throw EZemFileStreamChangeFileSizeNotExclusiveError(
            std::string("Cannot change the file size when file is shared."));
    }
    if (size == m_diskSize) {
        return;
    }
    Unmap();
    CloseMapping();
    m_unsynced = true;
    if (!m_env.Seek(m_file, size, nullptr, platform::FILE_BEGIN) || !m_env.Truncate(m_file)) {
        throw EZemFileStreamFileResizeError(LastErrorText());
    }
    // Recorded only after success, so the sizes still describe the old file when the resize
    // throws.
    m_diskSize = size;
}

void TZemFileStream::SetSize(std::int64_t newSize) {
    if (newSize == m_size) {
        return;
    }
    if (newSize < 0) {
        throw EZemFileStreamFileResizeError(std::string("Invalid file size"));
    }
    // With a step of 65536, a size of 70000 takes 131072 on disk.
    std::int64_t disk = m_growthStep > 0 ? AlignInt64(newSize, m_growthStep, true) : newSize;
    if (m_wholeFileViews && newSize > m_diskSize) {
        // Grows by at least half: 200000 bytes on disk become 327680, which is 300000 rounded up
        // to 65536, so many small appends cause few resizes.
        disk = std::max(disk, AlignInt64(m_diskSize + m_diskSize / 2, m_granularity, true));
    }
    if (m_wholeFileViews && newSize <= m_diskSize && newSize > m_size) {
        disk = m_diskSize;  // the room grown before is still there
    }
    ResizeDisk(disk);
    m_size = newSize;
}

void TZemFileStream::Flush() {
    if (m_access != kAccessReadWrite) {
        return;
    }
    // The view goes first so that the sync covers what was written through it; then the room
    // beyond the logical size is cut off.
    Unmap();
    CloseMapping();
    if (m_diskSize != m_size) {
        ResizeDisk(m_size);
    }
    if (!m_unsynced) {
        return;  // nothing written since the last sync that succeeded
    }
    if (!m_env.Sync(m_file)) {
        throw EZemFileStreamFlushError(LastErrorText());
    }
    // Stays set when the sync fails, so the next Flush tries again.
    m_unsynced = false;
}

}  // namespace Zem
