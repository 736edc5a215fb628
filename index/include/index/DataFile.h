// The large append-only index files (".did", ".dfd", ".dsd", ".kdl", ".kpf"): a stream whose
// position 0 is the first byte after a 24-byte header that records the committed data size so
// that an interruption at any header write leaves a consistent size; a rollback or the next
// opening cuts the file back to it.
//
// Header, six 32-bit little-endian words:
//   offset 0  header word, 1 (never read)
//   offset 4  committed data size
//   offset 8  pre-commit flag: 0, or -1 when word 12 holds a pre-committed size
//   offset 12 pre-committed data size
//   offset 16 commit flag: 0, or -1 while the size in word 20 is being committed
//   offset 20 size being committed (copy of word 12)
// Every header write is followed by a sync. States: 0 committed, 2 changed, 1 pre-committed.
// Threading: ReadAt, WriteAt and the owners' reserve steps are serialised by the file's mutex
// (Lock/Unlock); commits run under the owner's write lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "index/IndexFileStream.h"

namespace IndexEngine {

constexpr std::int32_t kDataFileHeaderSize = 24;

// A read-only view of a data file's data as far as it reached when the view was made. Reads
// copy out of it through the platform's guarded copy, so that a file cut short by another
// program fails the read instead of ending the process.
// Thread-safe: it does not change once made.
class TDesktopIndexDataView {
public:
    TDesktopIndexDataView(platform::FileEnv& env, const void* address, std::int64_t dataSize);
    ~TDesktopIndexDataView();
    TDesktopIndexDataView(const TDesktopIndexDataView&) = delete;
    TDesktopIndexDataView& operator=(const TDesktopIndexDataView&) = delete;

    // The data bytes it covers.
    std::int64_t Size() const { return m_dataSize; }
    // Exactly count bytes at a data position; false where the view does not hold them.
    bool Read(void* buffer, std::int64_t position, std::int32_t count) const;
    // Asks the processor to fetch the bytes at a data position ahead of a read (nothing happens
    // for a position outside the view; a fetch never faults).
    void Prefetch(std::int64_t position) const {
        if (position >= 0 && position < m_dataSize) {
            __builtin_prefetch(static_cast<const char*>(m_address) + kDataFileHeaderSize +
                               position);
        }
    }

private:
    platform::FileEnv& m_env;
    const void* m_address;
    std::int64_t m_dataSize;
};

class TDesktopIndexDataFile : public vcl::TStream {
public:
    // Opens the stream through the stream class on `env` (creating the file's folder) and the
    // header.
    TDesktopIndexDataFile(platform::FileEnv& env, const std::string& fileName, std::int32_t access,
                          std::int32_t share, std::int32_t creation,
                          TDesktopIndexStreamClass streamClass);

    std::int32_t Read(void* buffer, std::int32_t count) override;
    std::int32_t Write(const void* buffer, std::int32_t count) override;
    std::int64_t Seek(std::int64_t offset, vcl::TSeekOrigin origin) override;
    std::int64_t GetSize() override { return m_dataSize; }
    void SetSize(std::int64_t newSize) override;

    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }
    // Exactly count bytes at a data position (EReadError / a write error otherwise).
    void ReadAt(void* buffer, std::int64_t position, std::int32_t count);
    void WriteAt(const void* buffer, std::int64_t position, std::int32_t count);
    // A view of the data as it is now, for readers that read many small pieces all over the
    // file: one view is kept and shared between them until the data grows past it or is cut
    // back, so that a read touches only the pages it copies and maps each of them once. Null
    // where the file's stream cannot be mapped (ReadAt reads it then). The owner's read hold
    // keeps the data a reader was told of inside the view it got. randomAccess: the readers
    // read small pieces here and there, and a page that is not in memory yet is read alone, not
    // with its neighbours (the first reader to make the view decides).
    std::shared_ptr<const TDesktopIndexDataView> View(bool randomAccess = false);

    // Each syncs the file: the data before the pre-commit header, the header after it; the commit
    // header once written.
    void PreCommit();
    void Commit();
    void Rollback();
    // The same in steps, for an owner that syncs several files at once (TIndexFileSyncs): the
    // data synced by the owner, the pre-commit header is written; after the owner's commit point,
    // the commit header. Neither syncs: the owner syncs the stream (GetStream) before the step that
    // depends on it. The header's words are written one by one, in the order that leaves a
    // readable size after any of them; its 24 bytes lie in one sector of the disk.
    void PreCommitHeader();
    void CommitHeader();

    std::int32_t State() const { return m_state; }
    std::int32_t DataSize() const { return m_dataSize; }
    const std::string& FileName() const { return m_fileName; }
    TDesktopIndexBaseFileStream& GetStream() { return *m_stream; }

private:
    void OpenHeader();
    void Initialize();
    void Flush() { m_stream->Flush(); }
    void Truncate();
    void WriteHeaderWord(std::int32_t offset, std::int32_t value);
    void ReadHeader(std::int32_t words[6]);

    std::string m_fileName;
    std::unique_ptr<TDesktopIndexBaseFileStream> m_stream;
    std::recursive_mutex m_mutex;
    std::int32_t m_dataSize = 0;
    std::int32_t m_state = 0;
    std::shared_ptr<const TDesktopIndexDataView> m_view;  // guarded by m_mutex
};

// Opened for reading and writing, without sharing, open always.
class TOpenAlwaysFileDesktopIndexDataFile : public TDesktopIndexDataFile {
public:
    TOpenAlwaysFileDesktopIndexDataFile(platform::FileEnv& env, const std::string& fileName,
                                        TDesktopIndexStreamClass streamClass)
        : TDesktopIndexDataFile(env, fileName, kAccessReadWrite, kShareNone, kOpenAlways,
                                streamClass) {}
};

}  // namespace IndexEngine
