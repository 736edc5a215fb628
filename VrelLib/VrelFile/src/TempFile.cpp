// Temporary files of disk buffers.
#include "TempFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace VrelFile {

std::unique_ptr<TempFile> TempFile::Create(const std::string& path) {
    // O_CREAT with O_EXCL makes the open fail with EEXIST for any existing name, a dangling link
    // included. Create tells that case apart with a null result, so a caller can try another name.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {
        return nullptr;
    }
    if (fd < 0) {
        platform::SetLastErrorFromErrno();
        Refuse(path);
    }
    // The name goes at once: the file lives only as long as the descriptor, so a process that
    // ends in any way leaves nothing behind.
    if (::unlink(path.c_str()) != 0) {
        // The error is recorded before close, which may itself change errno.
        platform::SetLastErrorFromErrno();
        ::close(fd);
        Refuse(path);
    }
    return std::unique_ptr<TempFile>(new TempFile(path, fd));
}

void TempFile::Refuse(const std::string& path) {
    // This object exists only to give Throw the path. Its descriptor is -1, which the destructor
    // leaves unclosed.
    const TempFile failed(path, -1);
    failed.Throw(OPEN_WRITE);
}

TempFile::~TempFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

unsigned TempFile::Write(const void* data, unsigned size, unsigned count) {
    // Widening before the multiplication keeps the product from wrapping: 65536 items of 65536
    // bytes give 4294967296, not 0, and the check below refuses them.
    const std::uint64_t total = static_cast<std::uint64_t>(size) * count;
    if (total + m_position > 0xFFFFFFFFu) {
        platform::SetLastError(platform::kErrorInvalidParameter);
        Throw(WRITE);
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::uint64_t done = 0;
    while (done < total) {
        // pwrite may take only part of the data, so the loop goes on from `done`. m_position moves
        // only after the loop: a failure leaves it where it was, although some bytes may already
        // be in the file.
        const ssize_t put =
            ::pwrite(m_fd, bytes + done, total - done, static_cast<off_t>(m_position + done));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            platform::SetLastErrorFromErrno();
            Throw(WRITE);
        }
        done += static_cast<std::uint64_t>(put);
    }
    m_position += static_cast<unsigned>(done);
    return static_cast<unsigned>(done);
}

unsigned TempFile::Read(void* data, unsigned size, unsigned count, bool exact) {
    const std::uint64_t total = static_cast<std::uint64_t>(size) * count;
    if (total + m_position > 0xFFFFFFFFu) {
        platform::SetLastError(platform::kErrorInvalidParameter);
        Throw(READ);
    }
    auto* bytes = static_cast<unsigned char*>(data);
    std::uint64_t done = 0;
    while (done < total) {
        const ssize_t got =
            ::pread(m_fd, bytes + done, total - done, static_cast<off_t>(m_position + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            platform::SetLastErrorFromErrno();
            Throw(READ);
        }
        // The end of the file is no error here. A caller that did not ask for an exact read gets
        // the shorter count.
        if (got == 0) {
            break;
        }
        done += static_cast<std::uint64_t>(got);
    }
    // This check comes before the position moves, so a failed exact read can be repeated from the
    // same place.
    if (exact && done != total) {
        platform::SetLastError(platform::kErrorHandleEof);
        Throw(READ);
    }
    m_position += static_cast<unsigned>(done);
    return static_cast<unsigned>(done);
}

void TempFile::SetSize(unsigned size) {
    if (::ftruncate(m_fd, static_cast<off_t>(size)) != 0) {
        platform::SetLastErrorFromErrno();
        Throw(SEEK);
    }
    m_position = size;
}

void TempFile::Flush() {
    if (::fsync(m_fd) != 0) {
        platform::SetLastErrorFromErrno();
        Throw(WRITE);
    }
}

}  // namespace VrelFile
