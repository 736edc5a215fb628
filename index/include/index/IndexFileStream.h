// The file streams through which every index file is opened, with the index's access, share
// and creation modes (share modes refuse a second opener that they exclude), and the stream
// class that index files are given to open their streams.
// Not thread-safe: a stream belongs to its owner, which serialises its use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Zem/ZemFileStream.h"
#include "platform/FileEnv.h"
#include "platform/KernelHandle.h"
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
    kTruncateExisting = 4,
    // kCreateAlways for a temporary file that a rename publishes: the rename syncs the folder,
    // the creation does not.
    kCreateTemporary = 5
};

// A stream on one file: reads, writes, seeks and size changes go to the inner file; Flush makes
// the written data durable (nothing in the base).
class TDesktopIndexBaseFileStream : public vcl::TStream {
public:
    virtual void Flush() {}
    const std::string& FileName() const { return m_fileName; }
    // The file system and open file under the stream, for read-only views of the file; false
    // for a stream without one.
    virtual bool GetFile(platform::FileEnv*& env, platform::HANDLE& file) {
        (void)env;
        (void)file;
        return false;
    }

protected:
    explicit TDesktopIndexBaseFileStream(std::string fileName) : m_fileName(std::move(fileName)) {}

private:
    std::string m_fileName;
};

// A stream over a file of the file system `env` (which outlives it), opened by the creation rules
// (EFCreateError or EFOpenError on failure); Flush syncs the file.
class TDesktopIndexFileStream : public TDesktopIndexBaseFileStream {
public:
    static constexpr char kClassName[] = "TDesktopIndexFileStream";
    TDesktopIndexFileStream(platform::FileEnv& env, const std::string& fileName,
                            std::int32_t access, std::int32_t share, std::int32_t creation);
    ~TDesktopIndexFileStream() override;

    std::int32_t Read(void* buffer, std::int32_t count) override;
    std::int32_t Write(const void* buffer, std::int32_t count) override;
    std::int64_t Seek(std::int64_t offset, vcl::TSeekOrigin origin) override;
    std::int64_t GetSize() override;
    void SetSize(std::int64_t newSize) override;
    void Flush() override;
    bool GetFile(platform::FileEnv*& env, platform::HANDLE& file) override {
        env = &m_env;
        file = m_file;
        return true;
    }

private:
    platform::FileEnv& m_env;
    platform::HANDLE m_file;
};

// The stream of the large data files: the core library's mapped file stream, opened
// write-through; Flush unmaps, sets the file's size and syncs it.
class TDesktopIndexZemFileStream : public TDesktopIndexBaseFileStream {
public:
    static constexpr char kClassName[] = "TDesktopIndexZemFileStream";
    TDesktopIndexZemFileStream(platform::FileEnv& env, const std::string& fileName,
                               std::int32_t access, std::int32_t share, std::int32_t creation);

    std::int32_t Read(void* buffer, std::int32_t count) override {
        return m_inner.Read(buffer, count);
    }
    std::int32_t Write(const void* buffer, std::int32_t count) override;
    std::int64_t Seek(std::int64_t offset, vcl::TSeekOrigin origin) override {
        return m_inner.Seek(offset, origin);
    }
    std::int64_t GetSize() override { return m_inner.GetSize(); }
    void SetSize(std::int64_t newSize) override;
    void Flush() override;
    bool GetFile(platform::FileEnv*& env, platform::HANDLE& file) override {
        env = &m_inner.Env();
        file = m_inner.Handle();
        return true;
    }

private:
    Zem::TZemFileStream m_inner;
};

// The syncs of one step of a commit, made together: every stream's write-back is started first,
// then each is flushed, so that their waits overlap instead of following one another.
class TIndexFileSyncs {
public:
    // A stream added twice is synced once; it must live until Wait.
    void Add(TDesktopIndexBaseFileStream& stream);
    // Flushes every stream added (the first failure travels on) and empties the list.
    void Wait();
    // As Wait, a failure raised as EDesktopIndexDiskWriteError with the message, the index's
    // integrity not kept; and the same for the sync of the folder that holds `path`.
    void WaitOrRaise(const char* message);
    static void SyncFolderOrRaise(platform::FileEnv& env, const std::string& path,
                                  const char* message);

private:
    std::vector<TDesktopIndexBaseFileStream*> m_streams;
};

// A class reference to one of the two stream classes; the stream opens its file on `env`.
using TDesktopIndexStreamClass = std::unique_ptr<TDesktopIndexBaseFileStream> (*)(
    platform::FileEnv& env, const std::string& fileName, std::int32_t access, std::int32_t share,
    std::int32_t creation);

template <typename Stream>
std::unique_ptr<TDesktopIndexBaseFileStream> MakeIndexStream(platform::FileEnv& env,
                                                             const std::string& fileName,
                                                             std::int32_t access,
                                                             std::int32_t share,
                                                             std::int32_t creation) {
    return std::make_unique<Stream>(env, fileName, access, share, creation);
}

constexpr TDesktopIndexStreamClass kPlainStreamClass = &MakeIndexStream<TDesktopIndexFileStream>;
constexpr TDesktopIndexStreamClass kMappedStreamClass =
    &MakeIndexStream<TDesktopIndexZemFileStream>;

}  // namespace IndexEngine
