// TZemFileStream: a stream over a file read and written through one mapped view at a time.
// It keeps a logical size apart from the size on disk: the file grows in steps (one allocation
// granule by default) and is cut back to the logical size when flushed or closed.
// Not thread-safe: belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include "Zem/ZemException.h"
#include "platform/FileEnv.h"
#include "platform/KernelHandle.h"
#include "vcl/Stream.h"

namespace Zem {

class EZemFileStreamError : public ZemExceptionT<EZemFileStreamError, vcl::EStreamError> {
public:
    static constexpr char kClassName[] = "EZemFileStreamError";
    using ExceptionT::ExceptionT;
};

#define ZEM_FILE_STREAM_ERROR(Name)                                \
    class Name : public ZemExceptionT<Name, EZemFileStreamError> { \
    public:                                                        \
        static constexpr char kClassName[] = #Name;                \
        using ExceptionT::ExceptionT;                              \
    };
ZEM_FILE_STREAM_ERROR(EZemFileStreamFileCreateError)
ZEM_FILE_STREAM_ERROR(EZemFileStreamWriteAccessError)
ZEM_FILE_STREAM_ERROR(EZemFileStreamChangeFileSizeNotExclusiveError)
ZEM_FILE_STREAM_ERROR(EZemFileStreamMappingError)
ZEM_FILE_STREAM_ERROR(EZemFileStreamMapViewError)
ZEM_FILE_STREAM_ERROR(EZemFileStreamFlushError)
ZEM_FILE_STREAM_ERROR(EZemFileStreamFileResizeError)
#undef ZEM_FILE_STREAM_ERROR

class TZemFileStream : public vcl::TStream {
public:
    enum : std::uint8_t { kAccessRead = 0, kAccessReadWrite = 1 };
    enum : std::uint8_t { kShareRead = 1, kShareWrite = 2 };
    enum : std::uint8_t {
        kCreateNew = 0,
        kCreateAlways = 1,
        kOpenExisting = 2,
        kOpenAlways = 3,
        kTruncateExisting = 4
    };

    // growthStep -1: the allocation granularity; 0 or less: the file follows the logical size.
    // The file is opened on `env`, which outlives the stream.
    TZemFileStream(platform::FileEnv& env, const std::string& fileName, std::uint8_t access,
                   std::uint8_t share, std::uint8_t creationMode, std::int32_t growthStep = -1);
    // On the POSIX file system.
    TZemFileStream(const std::string& fileName, std::uint8_t access, std::uint8_t share,
                   std::uint8_t creationMode, std::int32_t growthStep = -1)
        : TZemFileStream(platform::PosixFileEnv(), fileName, access, share, creationMode,
                         growthStep) {}
    // Flushes, unmaps and closes; errors on the way are swallowed.
    ~TZemFileStream() override;

    std::int32_t Read(void* buffer, std::int32_t count) override;
    std::int32_t Write(const void* buffer, std::int32_t count) override;
    std::int64_t Seek(std::int64_t offset, vcl::TSeekOrigin origin) override;
    std::int64_t GetSize() override { return m_size; }
    void SetSize(std::int64_t newSize) override;
    void SetGrowthStep(std::int32_t step);
    // Whole-file mode, for files read and written at scattered places: reads and writes go to
    // the file's pages at their position (positioned reads, and writes through a second
    // descriptor without write-through, made durable by Flush), mapping nothing; a growing file
    // grows by half its size at least (cut back to the logical size when flushed).
    void SetWholeFileViews(bool on);
    // Unmaps, cuts the file to its logical size and syncs it; no sync when nothing was written
    // since the last one.
    void Flush();
    // The address of position in a view that covers count bytes; null for count <= 0.
    void* MapRegion(std::int64_t count, std::int64_t position);

    std::int64_t DiskSize() const { return m_diskSize; }
    // The file system and the open file under the stream.
    platform::FileEnv& Env() const { return m_env; }
    platform::HANDLE Handle() const { return m_file; }
    std::int64_t ViewOffset() const { return m_viewOffset; }
    std::int64_t ViewSize() const { return m_viewSize; }

private:
    bool ViewCovers(std::int64_t position, std::int64_t count) const;
    void Unmap();
    void CloseMapping();
    void ResizeDisk(std::int64_t size);
    static std::string LastErrorText();
    void WriteThroughPageCache(const void* buffer, std::int32_t count);

    // The file system that the stream was opened on.
    platform::FileEnv& m_env;
    std::uint8_t m_access;
    std::uint8_t m_share;
    platform::HANDLE m_file;
    platform::HANDLE m_mapping = nullptr;
    std::uint8_t* m_view = nullptr;
    std::int64_t m_viewOffset = 0;
    std::int64_t m_viewSize = 0;
    std::int64_t m_position = 0;
    std::int64_t m_size = 0;
    std::int64_t m_diskSize = 0;
    std::int64_t m_granularity;
    std::int64_t m_growthStep;
    bool m_wholeFileViews = false;
    // Something may have been written (a write, a size change, a view handed out) since the
    // last sync that succeeded; the first Flush syncs whatever the opening did (a file created
    // or cut to nothing; not a file that was there with its bytes, opened as it is).
    bool m_unsynced = true;
};

}  // namespace Zem
