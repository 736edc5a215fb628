// The file streams through which every index file is opened, with the index's access, share
// and creation modes, and the stream class that index files are given to open their streams.
// Not thread-safe: a stream belongs to its owner, which serialises its use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "vcl/Stream.h"

namespace IndexEngine {

enum TIndexFileAccess : std::int32_t { kAccessRead = 0, kAccessReadWrite = 1 };
// What other openers may do.
enum TIndexFileShare : std::int32_t {
    kShareNone = 0,
    kShareRead = 1,
    kShareWrite = 2,
    kShareReadWrite = 3
};
enum TIndexFileCreation : std::int32_t {
    kCreateNew = 0,
    kCreateAlways = 1,
    kOpenExisting = 2,
    kOpenAlways = 3,
    kTruncateExisting = 4
};

// A stream on one file; Flush makes its written data durable.
class TDesktopIndexBaseFileStream : public vcl::TStream {
public:
    ~TDesktopIndexBaseFileStream() override;
    std::int32_t Read(void* buffer, std::int32_t count) override;
    std::int32_t Write(const void* buffer, std::int32_t count) override;
    std::int64_t Seek(std::int64_t offset, vcl::TSeekOrigin origin) override;
    std::int64_t GetSize() override;
    void SetSize(std::int64_t newSize) override;
    virtual void Flush();
    const std::string& FileName() const { return m_fileName; }

protected:
    // Opens by the creation rules; raises EFCreateError or EFOpenError.
    TDesktopIndexBaseFileStream(const std::string& fileName, std::int32_t access,
                                std::int32_t share, std::int32_t creation, const char* className,
                                bool writeThrough);

private:
    std::string m_fileName;
    int m_fd = -1;
    std::int64_t m_position = 0;
};

// A plain stream; Flush syncs the file.
class TDesktopIndexFileStream : public TDesktopIndexBaseFileStream {
public:
    static constexpr char kClassName[] = "TDesktopIndexFileStream";
    TDesktopIndexFileStream(const std::string& fileName, std::int32_t access, std::int32_t share,
                            std::int32_t creation)
        : TDesktopIndexBaseFileStream(fileName, access, share, creation, kClassName, false) {}
};

// The stream of the large data files, opened write-through. Stand-in for the memory-mapped
// stream of the core class library: positioned reads and writes until that stream is committed.
class TDesktopIndexZemFileStream : public TDesktopIndexBaseFileStream {
public:
    static constexpr char kClassName[] = "TDesktopIndexZemFileStream";
    TDesktopIndexZemFileStream(const std::string& fileName, std::int32_t access, std::int32_t share,
                               std::int32_t creation)
        : TDesktopIndexBaseFileStream(fileName, access, share, creation, kClassName, true) {}
};

// A class reference to one of the two stream classes.
using TDesktopIndexStreamClass = std::unique_ptr<TDesktopIndexBaseFileStream> (*)(
    const std::string& fileName, std::int32_t access, std::int32_t share, std::int32_t creation);

template <typename Stream>
std::unique_ptr<TDesktopIndexBaseFileStream> MakeIndexStream(const std::string& fileName,
                                                             std::int32_t access,
                                                             std::int32_t share,
                                                             std::int32_t creation) {
    return std::make_unique<Stream>(fileName, access, share, creation);
}

constexpr TDesktopIndexStreamClass kPlainStreamClass = &MakeIndexStream<TDesktopIndexFileStream>;
constexpr TDesktopIndexStreamClass kMappedStreamClass =
    &MakeIndexStream<TDesktopIndexZemFileStream>;

}  // namespace IndexEngine
