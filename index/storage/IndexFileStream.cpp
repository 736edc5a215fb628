/*
 * Opens the index's files under its own creation rules and makes their contents durable in groups.
 * CheckCreation refuses impossible requests before a file is touched, for the plain stream and for
 * the one built on m_inner alike. TIndexFileSyncs then collects streams, starts their syncs
 * together and flushes them one by one, turning a failure into a disk write error. It holds plain
 * pointers, so a stream must outlive the Wait that follows its Add.
 */
#include "index/IndexFileStream.h"

#include <algorithm>

#include "index/IndexErrors.h"
#include "index/IndexFileSystem.h"
#include "platform/File.h"
#include "platform/FileEnv.h"
#include "platform/SystemError.h"
#include "vcl/Exception.h"

namespace IndexEngine {

namespace {

[[noreturn]] void RaiseCreate(const std::string& message) {
    throw vcl::EFCreateError(message);
}

// The refusals that the index's creation rules make before any file is touched.
void CheckCreation(platform::FileEnv& env, const std::string& fileName, std::int32_t access,
                   std::int32_t creation, const char* className) {
    const bool readOnly = access == kAccessRead;
    if (creation == kCreateNew && readOnly) {
        RaiseCreate(vcl::FormatText(
            "Error: cannot create new file \"%s\" for reading only (not possible with %s)",
            fileName.c_str(), className));
    }
    // Checked here for a clear message; CREATE_NEW still makes the open fail if the file appears
    // after this test.
    if (creation == kCreateNew && IndexFiles::FileExists(env, fileName)) {
        RaiseCreate(vcl::FormatText(
            "Error: cannot create new file \"%s\" because it already exists", fileName.c_str()));
    }
    if ((creation == kCreateAlways || creation == kCreateTemporary) && readOnly) {
        RaiseCreate(vcl::FormatText(
            "Error: cannot always create file \"%s\" for reading only (not possible with %s)",
            fileName.c_str(), className));
    }
    if (creation == kTruncateExisting && readOnly) {
        RaiseCreate(vcl::FormatText("Error: cannot truncate file \"%s\" without read/write access",
                                    fileName.c_str()));
    }
}

}  // namespace

TDesktopIndexFileStream::TDesktopIndexFileStream(platform::FileEnv& env,
                                                 const std::string& fileName, std::int32_t access,
                                                 std::int32_t share, std::int32_t creation)
    : TDesktopIndexBaseFileStream(fileName), m_env(env) {
    CheckCreation(env, fileName, access, creation, kClassName);
    bool created =
        creation == kCreateNew || creation == kCreateAlways || creation == kCreateTemporary;
    std::uint32_t disposition = platform::OPEN_ALWAYS;
    switch (creation) {
        case kCreateNew:
            disposition = platform::CREATE_NEW;
            break;
        case kCreateAlways:
        case kCreateTemporary:
            disposition = platform::CREATE_ALWAYS;
            break;
        case kOpenExisting:
            disposition = platform::OPEN_EXISTING;
            break;
        case kOpenAlways:
            // Whether the open will create the file has to be found out beforehand, because it
            // decides access, sharing, the kind of error and the folder sync. A missing file
            // requested with kAccessRead is therefore opened for reading and writing with
            // kShareNone, while an existing one keeps the caller's access and share.
            created = !IndexFiles::FileExists(env, fileName);
            disposition = platform::OPEN_ALWAYS;
            break;
        case kTruncateExisting:
            disposition = platform::TRUNCATE_EXISTING;
            break;
        default:
            // An unlisted creation value opens or creates the file for reading and writing. It
            // does not count as created, so the caller's sharing stays and the folder is not
            // synced.
            access = kAccessReadWrite;
            break;
    }
    // A created file is opened for reading and writing without sharing.
    if (created || creation == kTruncateExisting) {
        access = kAccessReadWrite;
    }
    if (created) {
        share = kShareNone;
    }
    const std::uint32_t desired = access == kAccessRead
                                      ? platform::GENERIC_READ
                                      : platform::GENERIC_READ | platform::GENERIC_WRITE;
    m_file = m_env.OpenFile(fileName.c_str(), desired, static_cast<std::uint32_t>(share) & 3u,
                            disposition, platform::FILE_ATTRIBUTE_NORMAL);
    // The system error is fetched before any other call can replace it. Throwing from the
    // constructor means the destructor does not run, so the invalid handle is not passed to Close.
    if (m_file == platform::INVALID_HANDLE_VALUE) {
        const std::string text = platform::SystemErrorText(platform::GetLastError());
        if (created) {
            RaiseCreate(
                vcl::FormatText("Cannot create file \"%s\". %s", fileName.c_str(), text.c_str()));
        }
        throw vcl::EFOpenError(
            vcl::FormatText("Cannot open file \"%s\". %s", fileName.c_str(), text.c_str()));
    }
    // A new name is an entry in its folder, which has to be synced separately from the file's
    // contents. Temporary files skip that cost.
    if (created && creation != kCreateTemporary) {
        IndexFiles::SyncFolderOf(m_env, fileName);
    }
}

TDesktopIndexFileStream::~TDesktopIndexFileStream() {
    m_env.Close(m_file);
}

// A failed read returns 0, just as a read at the end of the file does. The test for count keeps a
// negative number from becoming a huge unsigned one.
std::int32_t TDesktopIndexFileStream::Read(void* buffer, std::int32_t count) {
    if (count <= 0) {
        return 0;
    }
    std::uint32_t done = 0;
    if (!m_env.Read(m_file, buffer, static_cast<std::uint32_t>(count), &done)) {
        return 0;
    }
    return static_cast<std::int32_t>(done);
}

// Failure is not thrown here: the result is the number of bytes written, and the caller has to
// compare it with count.
std::int32_t TDesktopIndexFileStream::Write(const void* buffer, std::int32_t count) {
    if (count <= 0) {
        return 0;
    }
    std::uint32_t done = 0;
    if (!m_env.Write(m_file, buffer, static_cast<std::uint32_t>(count), &done)) {
        return static_cast<std::int32_t>(done);
    }
    return static_cast<std::int32_t>(done);
}

std::int64_t TDesktopIndexFileStream::Seek(std::int64_t offset, vcl::TSeekOrigin origin) {
    const std::uint32_t method = origin == vcl::TSeekOrigin::soBeginning ? platform::FILE_BEGIN
                                 : origin == vcl::TSeekOrigin::soCurrent ? platform::FILE_CURRENT
                                                                         : platform::FILE_END;
    std::uint64_t position = 0;
    if (!m_env.Seek(m_file, offset, &position, method)) {
        throw vcl::EStreamError(vcl::FormatText("Cannot seek in file \"%s\"", FileName().c_str()));
    }
    return static_cast<std::int64_t>(position);
}

std::int64_t TDesktopIndexFileStream::GetSize() {
    std::uint64_t size = 0;
    if (!m_env.Size(m_file, &size)) {
        return 0;
    }
    return static_cast<std::int64_t>(size);
}

// Truncate cuts at the current position, so the position is moved to the new size and then put
// back. The result is kept in ok until that is done, so the old position is restored before the
// error is thrown. After shrinking to 50 bytes with the position at 80, the position is 80 again,
// beyond the end.
void TDesktopIndexFileStream::SetSize(std::int64_t newSize) {
    const std::int64_t position = Seek(0, vcl::TSeekOrigin::soCurrent);
    Seek(newSize, vcl::TSeekOrigin::soBeginning);
    const bool ok = m_env.Truncate(m_file);
    Seek(position, vcl::TSeekOrigin::soBeginning);
    if (!ok) {
        throw vcl::EWriteError(std::string("Stream write error"));
    }
}

void TDesktopIndexFileStream::Flush() {
    if (!m_env.Sync(m_file)) {
        throw vcl::EWriteError(vcl::FormatText("Cannot flush file \"%s\"", FileName().c_str()));
    }
}

TDesktopIndexZemFileStream::TDesktopIndexZemFileStream(platform::FileEnv& env,
                                                       const std::string& fileName,
                                                       std::int32_t access, std::int32_t share,
                                                       std::int32_t creation)
    : TDesktopIndexBaseFileStream(fileName),
      m_inner(env, (CheckCreation(env, fileName, access, creation, kClassName), fileName),
              static_cast<std::uint8_t>(access), static_cast<std::uint8_t>(share),
              static_cast<std::uint8_t>(creation == kCreateTemporary ? kCreateAlways : creation),
              -1) {
    m_inner.SetWholeFileViews(true);
}

std::int32_t TDesktopIndexZemFileStream::Write(const void* buffer, std::int32_t count) {
    if (count <= 0) {
        return 0;
    }
    return m_inner.Write(buffer, count);
}

void TDesktopIndexZemFileStream::SetSize(std::int64_t newSize) {
    m_inner.SetSize(newSize);
}

void TDesktopIndexZemFileStream::Flush() {
    m_inner.Flush();
}

// A stream added twice is flushed once per Wait. The search is linear, which suits the handful of
// files in a commit.
void TIndexFileSyncs::Add(TDesktopIndexBaseFileStream& stream) {
    if (std::find(m_streams.begin(), m_streams.end(), &stream) == m_streams.end()) {
        m_streams.push_back(&stream);
    }
}

void TIndexFileSyncs::Wait() {
    std::vector<TDesktopIndexBaseFileStream*> streams;
    // The set is emptied before any flush, so it can be reused for the next phase even if a flush
    // throws. In that case the streams after the failing one are not flushed.
    streams.swap(m_streams);
    for (TDesktopIndexBaseFileStream* stream : streams) {
        platform::FileEnv* env = nullptr;
        platform::HANDLE file = nullptr;
        // Only a head start: the flush below reports what fails.
        if (stream->GetFile(env, file)) {
            env->StartSync(file);
        }
    }
    for (TDesktopIndexBaseFileStream* stream : streams) {
        stream->Flush();
    }
}

void TIndexFileSyncs::WaitOrRaise(const char* message) {
    try {
        // Throwing from inside the handler keeps the original exception current while the new
        // error is built.
        Wait();
    } catch (const std::exception&) {
        throw EDesktopIndexDiskWriteError(std::string(message), false);
    }
}

void TIndexFileSyncs::SyncFolderOrRaise(platform::FileEnv& env, const std::string& path,
                                        const char* message) {
    if (!IndexFiles::SyncFolderOf(env, path)) {
        throw EDesktopIndexDiskWriteError(std::string(message), false);
    }
}

}  // namespace IndexEngine
