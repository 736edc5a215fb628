#include "index/IndexFileStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "index/IndexFileSystem.h"
#include "platform/SystemError.h"
#include "vcl/Exception.h"

namespace IndexEngine {

namespace {

[[noreturn]] void RaiseCreate(const std::string& message) {
    throw vcl::EFCreateError(message);
}

// Share modes by open-file-description locks: a stream that lets nobody else write holds a lock
// that refuses a second writer (and, when exclusive or writing itself, any other locker).
bool LockForShare(int fd, std::int32_t access, std::int32_t share) {
    if ((share & kShareWrite) != 0) {
        return true;
    }
    struct flock lock {};
    lock.l_type = (access == kAccessReadWrite || share == kShareNone) ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

}  // namespace

TDesktopIndexBaseFileStream::TDesktopIndexBaseFileStream(const std::string& fileName,
                                                         std::int32_t access, std::int32_t share,
                                                         std::int32_t creation,
                                                         const char* className, bool writeThrough)
    : m_fileName(fileName) {
    const bool readOnly = access == kAccessRead;
    int flags = O_CLOEXEC | (writeThrough ? O_DSYNC : 0);
    bool created = false;
    switch (creation) {
        case kCreateNew:
            if (readOnly) {
                RaiseCreate(vcl::FormatText(
                    "Error: cannot create new file \"%s\" for reading only (not possible with %s)",
                    fileName.c_str(), className));
            }
            if (::access(fileName.c_str(), F_OK) == 0) {
                RaiseCreate(vcl::FormatText(
                    "Error: cannot create new file \"%s\" because it already exists",
                    fileName.c_str()));
            }
            flags |= O_RDWR | O_CREAT | O_EXCL;
            created = true;
            break;
        case kCreateAlways:
            if (readOnly) {
                RaiseCreate(vcl::FormatText(
                    "Error: cannot always create file \"%s\" for reading only (not possible with "
                    "%s)",
                    fileName.c_str(), className));
            }
            flags |= O_RDWR | O_CREAT | O_TRUNC;
            created = true;
            break;
        case kOpenExisting:
            flags |= readOnly ? O_RDONLY : O_RDWR;
            break;
        case kOpenAlways:
            if (::access(fileName.c_str(), F_OK) != 0) {
                flags |= O_RDWR | O_CREAT;
                created = true;
            } else {
                flags |= readOnly ? O_RDONLY : O_RDWR;
            }
            break;
        case kTruncateExisting:
            if (readOnly) {
                RaiseCreate(
                    vcl::FormatText("Error: cannot truncate file \"%s\" without read/write access",
                                    fileName.c_str()));
            }
            flags |= O_RDWR;
            break;
        default:
            flags |= O_RDWR;
            break;
    }
    if (created) {
        NotifyIndexFileHook("write", fileName);
    }
    m_fd = ::open(fileName.c_str(), flags, 0600);
    if (m_fd < 0) {
        platform::SetLastErrorFromErrno();
        if (created) {
            RaiseCreate(
                vcl::FormatText("Cannot create file \"%s\". %s", fileName.c_str(),
                                platform::SystemErrorText(platform::GetLastError()).c_str()));
        }
        throw vcl::EFOpenError(
            vcl::FormatText("Cannot open file \"%s\". %s", fileName.c_str(),
                            platform::SystemErrorText(platform::GetLastError()).c_str()));
    }
    // A created file is opened without sharing, whatever the share value.
    if (!LockForShare(m_fd, created ? kAccessReadWrite : access, created ? kShareNone : share)) {
        ::close(m_fd);
        m_fd = -1;
        platform::SetLastError(kErrorSharingViolation);
        throw vcl::EFOpenError(
            vcl::FormatText("Cannot open file \"%s\". %s", fileName.c_str(),
                            platform::SystemErrorText(kErrorSharingViolation).c_str()));
    }
    if (creation == kTruncateExisting) {
        NotifyIndexFileHook("write", fileName);
        if (::ftruncate(m_fd, 0) != 0) {
            platform::SetLastErrorFromErrno();
            ::close(m_fd);
            m_fd = -1;
            throw vcl::EFOpenError(vcl::FormatText("Cannot open file \"%s\"", fileName.c_str()));
        }
    }
    if (created) {
        IndexFiles::SyncFolderOf(fileName);
    }
}

TDesktopIndexBaseFileStream::~TDesktopIndexBaseFileStream() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

std::int32_t TDesktopIndexBaseFileStream::Read(void* buffer, std::int32_t count) {
    if (count <= 0) {
        return 0;
    }
    std::int32_t done = 0;
    while (done < count) {
        ssize_t n = ::pread(m_fd, static_cast<char*>(buffer) + done, count - done, m_position);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n < 0) {
                platform::SetLastErrorFromErrno();
            }
            break;
        }
        done += static_cast<std::int32_t>(n);
        m_position += n;
    }
    return done;
}

std::int32_t TDesktopIndexBaseFileStream::Write(const void* buffer, std::int32_t count) {
    if (count <= 0) {
        return 0;
    }
    NotifyIndexFileHook("write", m_fileName);
    std::int32_t done = 0;
    while (done < count) {
        ssize_t n =
            ::pwrite(m_fd, static_cast<const char*>(buffer) + done, count - done, m_position);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            platform::SetLastErrorFromErrno();
            break;
        }
        done += static_cast<std::int32_t>(n);
        m_position += n;
    }
    return done;
}

std::int64_t TDesktopIndexBaseFileStream::Seek(std::int64_t offset, vcl::TSeekOrigin origin) {
    switch (origin) {
        case vcl::TSeekOrigin::soBeginning:
            m_position = offset;
            break;
        case vcl::TSeekOrigin::soCurrent:
            m_position += offset;
            break;
        case vcl::TSeekOrigin::soEnd:
            m_position = GetSize() + offset;
            break;
    }
    return m_position;
}

std::int64_t TDesktopIndexBaseFileStream::GetSize() {
    off_t end = ::lseek(m_fd, 0, SEEK_END);
    return end < 0 ? 0 : end;
}

void TDesktopIndexBaseFileStream::SetSize(std::int64_t newSize) {
    NotifyIndexFileHook("write", m_fileName);
    if (::ftruncate(m_fd, newSize) != 0) {
        platform::SetLastErrorFromErrno();
        throw vcl::EWriteError(std::string("Stream write error"));
    }
}

void TDesktopIndexBaseFileStream::Flush() {
    NotifyIndexFileHook("sync", m_fileName);
    if (::fsync(m_fd) != 0) {
        platform::SetLastErrorFromErrno();
        throw vcl::EWriteError(vcl::FormatText("Cannot flush file \"%s\"", m_fileName.c_str()));
    }
}

}  // namespace IndexEngine
