/*
 * Stores a stream of data behind a small header that makes changes of the data size commit in two
 * phases. The header has six 32-bit words: word 1 is the committed size, words 2 and 3 are the
 * flag and size of a pre-commit, and words 4 and 5 the flag and size of a commit in progress.
 * Writing sets m_state to 2, PreCommit records the new size and sets 1, and Commit or Rollback
 * ends at 0. Opening a file reads the same words to decide which size holds after an interruption.
 * Positions seen by callers start behind the header, and readers can share a memory-mapped view.
 */
#include "index/DataFile.h"

#include <sys/mman.h>

#include <limits>

#include "index/IndexErrors.h"
#include "index/IndexFileSystem.h"
#include "platform/FileMapping.h"
#include "platform/SystemError.h"

namespace IndexEngine {

namespace {

// Stores the low byte first whatever the byte order of the host, so the file reads the same
// everywhere. A flag of -1 becomes four bytes of 0xFF.
void PutWord(std::uint8_t* out, std::int32_t value) {
    std::uint32_t v = static_cast<std::uint32_t>(value);
    out[0] = static_cast<std::uint8_t>(v);
    out[1] = static_cast<std::uint8_t>(v >> 8);
    out[2] = static_cast<std::uint8_t>(v >> 16);
    out[3] = static_cast<std::uint8_t>(v >> 24);
}

std::int32_t GetWord(const std::uint8_t* in) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(in[0]) | (static_cast<std::uint32_t>(in[1]) << 8) |
        (static_cast<std::uint32_t>(in[2]) << 16) | (static_cast<std::uint32_t>(in[3]) << 24));
}

// Sizes are kept in signed 32-bit header words, so the data may not exceed 2147483647 bytes.
std::int32_t CheckedSize(std::int64_t size) {
    if (size < 0 || size > std::numeric_limits<std::int32_t>::max()) {
        throw vcl::EConvertError(std::string("Range check error"));
    }
    return static_cast<std::int32_t>(size);
}

}  // namespace

TDesktopIndexDataView::TDesktopIndexDataView(platform::FileEnv& env, const void* address,
                                             std::int64_t dataSize)
    : m_env(env), m_address(address), m_dataSize(dataSize) {}

// The view owns its mapped address. It is handed out as a shared pointer, so the unmapping waits
// for the last reader.
TDesktopIndexDataView::~TDesktopIndexDataView() {
    m_env.Unmap(m_address);
}

bool TDesktopIndexDataView::Read(void* buffer, std::int64_t position, std::int32_t count) const {
    // Compared by subtraction so that a huge position cannot overflow. With 100 bytes of data and
    // a count of 10, position 90 is accepted and 91 refused.
    if (position < 0 || count < 0 || position > m_dataSize - count) {
        return false;
    }
    return platform::CopyFromView(
        buffer, static_cast<const std::uint8_t*>(m_address) + kDataFileHeaderSize + position,
        static_cast<std::size_t>(count));
}

TDesktopIndexDataFile::TDesktopIndexDataFile(platform::FileEnv& env, const std::string& fileName,
                                             std::int32_t access, std::int32_t share,
                                             std::int32_t creation,
                                             TDesktopIndexStreamClass streamClass)
    : m_fileName(fileName) {
    // The folder has to exist before the stream can create a file in it.
    if (!IndexFiles::ForceFolders(env, IndexFiles::ParentFolder(fileName))) {
        throw EDesktopIndexFolderError(
            vcl::FormatText("Error: cannot create folder for data file \"%s\"", fileName.c_str()));
    }
    try {
        m_stream = streamClass(env, fileName, access, share, creation);
    } catch (const vcl::EStreamError& e) {
        throw EDesktopIndexFileError(e.Message());
    }
    OpenHeader();
}

// Works on m_stream directly and restores the position, so neither the caller's place in the data
// nor m_dataSize and m_state are affected.
void TDesktopIndexDataFile::WriteHeaderWord(std::int32_t offset, std::int32_t value) {
    std::uint8_t bytes[4];
    PutWord(bytes, value);
    std::int64_t position = m_stream->GetPosition();
    m_stream->SetPosition(offset);
    m_stream->WriteBuffer(bytes, 4);
    m_stream->SetPosition(position);
}

void TDesktopIndexDataFile::ReadHeader(std::int32_t words[6]) {
    std::uint8_t bytes[kDataFileHeaderSize];
    std::int64_t position = m_stream->GetPosition();
    m_stream->SetPosition(0);
    m_stream->ReadBuffer(bytes, kDataFileHeaderSize);
    m_stream->SetPosition(position);
    for (int i = 0; i < 6; ++i) {
        words[i] = GetWord(bytes + 4 * i);
    }
}

// Makes the file an empty one with a fresh header. The kept view is dropped first, since it
// describes the old data.
void TDesktopIndexDataFile::Initialize() {
    m_view.reset();
    m_stream->SetSize(0);
    m_stream->SetPosition(0);
    const std::int32_t words[6] = {1, 0, 0, 0, 0, 0};
    for (int i = 0; i < 6; ++i) {
        std::uint8_t bytes[4];
        PutWord(bytes, words[i]);
        m_stream->WriteBuffer(bytes, 4);
    }
    Flush();
    m_dataSize = 0;
    m_state = 0;
}

// Cuts the file, or extends it, to the header plus m_dataSize, so m_dataSize must be set before
// the call.
void TDesktopIndexDataFile::Truncate() {
    m_stream->SetSize(static_cast<std::int64_t>(m_dataSize) + kDataFileHeaderSize);
}

void TDesktopIndexDataFile::OpenHeader() {
    std::lock_guard lock(m_mutex);
    const std::int64_t fileSize = m_stream->GetSize();
    // Too short to hold a header, which includes a file just created, so it is started afresh.
    if (fileSize < kDataFileHeaderSize) {
        Initialize();
    } else {
        std::int32_t words[6];
        ReadHeader(words);
        const bool preCommitted = words[2] == -1;
        // Words {1, 100, -1, 150, 0, 0} mean a pre-commit that was not finished: the size is 150.
        // Words {1, 100, 0, 150, -1, 150} mean a commit that was interrupted after its decision:
        // again 150, from word 5. With both flags 0, word 1 holds and the size is 100.
        const std::int32_t size = preCommitted ? words[3] : (words[4] == -1 ? words[5] : words[1]);
        // A size that is negative or lies beyond the end of the file is damage, never data.
        if ((words[2] != 0 && words[2] != -1) || (words[4] != 0 && words[4] != -1) || size < 0 ||
            static_cast<std::int64_t>(size) > fileSize - kDataFileHeaderSize) {
            throw EDesktopIndexFileError(vcl::FormatText(
                "Error: damaged header in data file \"%s\" (data size %d, file size %lld)",
                m_fileName.c_str(), size, static_cast<long long>(fileSize)));
        }
        m_dataSize = size;
        if (preCommitted) {
            // The choice is left open: Commit can still finish this pre-commit, and Rollback can
            // still return to the committed size.
            m_state = 1;
        } else {
            m_state = 0;
            // A file that ends where its data does is left alone (opening it changes nothing).
            if (fileSize != static_cast<std::int64_t>(m_dataSize) + kDataFileHeaderSize) {
                Truncate();
            }
        }
    }
    m_stream->SetPosition(kDataFileHeaderSize);
}

// Ends at the data size: with 100 bytes of data, a read of 10 at position 95 asks for 5. At the
// end or beyond it the result is 0.
std::int32_t TDesktopIndexDataFile::Read(void* buffer, std::int32_t count) {
    std::int64_t position = m_stream->GetPosition() - kDataFileHeaderSize;
    std::int64_t left = m_dataSize - position;
    if (count <= 0 || left <= 0) {
        return 0;
    }
    return m_stream->Read(buffer, static_cast<std::int32_t>(std::min<std::int64_t>(count, left)));
}

std::int32_t TDesktopIndexDataFile::Write(const void* buffer, std::int32_t count) {
    if (count <= 0) {
        return 0;
    }
    std::int64_t position = m_stream->GetPosition() - kDataFileHeaderSize;
    std::int32_t written = m_stream->Write(buffer, count);
    // Size and state are updated before a short write is reported, so Rollback knows that there is
    // something to undo. After a pre-commit, state 2 also means that Commit does nothing until
    // PreCommit has run again.
    m_dataSize = CheckedSize(m_stream->GetSize() - kDataFileHeaderSize);
    m_state = 2;
    if (written != count) {
        throw EDesktopIndexWindowsError(vcl::FormatText(
            "Error: cannot write %d bytes to data file at position %lld (bytes written: %u)", count,
            static_cast<long long>(position), static_cast<unsigned>(written)));
    }
    return written;
}

// Only an offset from the beginning has to skip the header, as the other origins are relative to a
// place in the file already. The result is turned back into a data position in both cases.
std::int64_t TDesktopIndexDataFile::Seek(std::int64_t offset, vcl::TSeekOrigin origin) {
    std::int64_t result = origin == vcl::TSeekOrigin::soBeginning
                              ? m_stream->Seek(offset + kDataFileHeaderSize, origin)
                              : m_stream->Seek(offset, origin);
    return result - kDataFileHeaderSize;
}

void TDesktopIndexDataFile::SetSize(std::int64_t newSize) {
    std::lock_guard lock(m_mutex);
    m_dataSize = CheckedSize(newSize);
    // A view reaching past the new end must go before the file shrinks, because mapped pages
    // behind the end of a file cannot be read. When the data grows, the view stays until View sees
    // that the sizes differ.
    if (m_view && m_view->Size() > m_dataSize) {
        m_view.reset();
    }
    m_stream->SetSize(newSize + kDataFileHeaderSize);
    m_state = 2;
}

// The lock makes the seek and the read one step for other threads using these methods. The stream
// position is moved and not restored.
void TDesktopIndexDataFile::ReadAt(void* buffer, std::int64_t position, std::int32_t count) {
    std::lock_guard lock(m_mutex);
    if (position < 0 || count < 0 || position + count > m_dataSize) {
        throw vcl::EReadError(std::string("Stream read error"));
    }
    Seek(position, vcl::TSeekOrigin::soBeginning);
    ReadBuffer(buffer, count);
}

void TDesktopIndexDataFile::WriteAt(const void* buffer, std::int64_t position, std::int32_t count) {
    std::lock_guard lock(m_mutex);
    Seek(position, vcl::TSeekOrigin::soBeginning);
    WriteBuffer(buffer, count);
}

// Returns null when there is no data, when the stream has no file behind it or when mapping fails,
// so callers need another way to read. A view whose size still fits is reused as it is, whatever
// randomAccess says this time.
std::shared_ptr<const TDesktopIndexDataView> TDesktopIndexDataFile::View(bool randomAccess) {
    std::lock_guard lock(m_mutex);
    if (m_view && m_view->Size() == m_dataSize) {
        return m_view;
    }
    // Made again for the data as it is now; readers of the one before keep it until they let
    // it go.
    m_view.reset();
    platform::FileEnv* env = nullptr;
    platform::HANDLE file = nullptr;
    if (m_dataSize == 0 || !m_stream->GetFile(env, file)) {
        return nullptr;
    }
    // Maps from the start of the file, header included; the view's Read adds the header size to
    // each position.
    const std::uint64_t length = static_cast<std::uint64_t>(m_dataSize) + kDataFileHeaderSize;
    const platform::HANDLE mapping = env->Map(file, platform::PAGE_READONLY, length);
    if (mapping == nullptr) {
        return nullptr;
    }
    const void* address = env->MapView(mapping, platform::FILE_MAP_READ, 0, length);
    // The handle is closed whether or not the view was made; the view does not need it any more.
    env->Close(mapping);
    if (address == nullptr) {
        return nullptr;
    }
    if (randomAccess) {
        // Advice only: without it the view reads as any other.
        ::madvise(const_cast<void*>(address), static_cast<std::size_t>(length), MADV_RANDOM);
    }
    m_view = std::make_shared<const TDesktopIndexDataView>(*env, address, m_dataSize);
    return m_view;
}

// The first flush puts the data out before the header can refer to it, the second does the same
// for the header. PreCommitHeader locks m_mutex again, so the mutex has to be a recursive one.
void TDesktopIndexDataFile::PreCommit() {
    std::lock_guard lock(m_mutex);
    Flush();
    PreCommitHeader();
    Flush();
}

void TDesktopIndexDataFile::PreCommitHeader() {
    std::lock_guard lock(m_mutex);
    // A word that holds its value already is not written again.
    std::int32_t words[6];
    ReadHeader(words);
    // An old flag is cleared before the size changes, and the new flag is set after it. At no
    // point does the flag stand beside a size that is being replaced.
    if (words[2] != 0) {
        WriteHeaderWord(8, 0);
    }
    WriteHeaderWord(12, m_dataSize);
    WriteHeaderWord(8, -1);
    m_state = 1;
}

void TDesktopIndexDataFile::Commit() {
    std::lock_guard lock(m_mutex);
    if (m_state != 1) {
        return;
    }
    CommitHeader();
    Flush();
}

void TDesktopIndexDataFile::CommitHeader() {
    std::lock_guard lock(m_mutex);
    if (m_state != 1) {
        return;
    }
    std::int32_t words[6];
    ReadHeader(words);
    // The header no longer shows a pre-commit, so there is nothing to finish and just the state is
    // reset.
    if (words[2] != -1) {
        m_state = 0;
        return;
    }
    Truncate();
    if (words[4] != 0) {
        WriteHeaderWord(16, 0);
    }
    // The order lets OpenHeader find the new size after a stop at any step. Going from 100 to 150,
    // it first reads 150 from word 3 as word 2 is still -1, then from word 5 once word 2 is 0, and
    // finally from word 1 when word 4 is cleared. Clearing word 4 before word 1 is written would
    // bring back 100.
    WriteHeaderWord(20, words[3]);
    WriteHeaderWord(16, -1);
    WriteHeaderWord(8, 0);
    WriteHeaderWord(4, words[3]);
    WriteHeaderWord(16, 0);
    m_state = 0;
}

// Returns to the committed size, ignoring words 2 and 3. This takes back appended data; bytes
// overwritten below that size keep their new content.
void TDesktopIndexDataFile::Rollback() {
    std::lock_guard lock(m_mutex);
    if (m_state != 1 && m_state != 2) {
        return;
    }
    std::int32_t words[6];
    ReadHeader(words);
    m_dataSize = words[4] == -1 ? words[5] : words[1];
    if (m_view && m_view->Size() > m_dataSize) {
        m_view.reset();
    }
    m_state = 2;
    // A full commit of the old size rewrites the header and cuts the file. Commit acts only in
    // state 1, which PreCommit has just set.
    PreCommit();
    Commit();
    m_stream->SetPosition(kDataFileHeaderSize);
}

}  // namespace IndexEngine
