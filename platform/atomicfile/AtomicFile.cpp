/*
 * Reads whole files, replaces a file through a temporary one, and holds an advisory lock for the
 * lifetime of an object. Reading and writing take no lock themselves; a caller who needs one must
 * hold a FileLock around them.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "platform/FileEnv.h"
#include "platform/SystemError.h"

namespace platform {

bool ReadWholeFile(const std::string& fileName, std::string& text) {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // Cleared only after the file has opened: a failed opening leaves the text as it was, a failed
    // read leaves a part of the content.
    text.clear();
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

bool WriteFileAtomically(const std::string& fileName, const std::string& text, unsigned mode) {
    // A temporary name of each writer's own: two processes may replace one file at once.
    static std::atomic<unsigned> writes{0};
    const std::string temporary =
        fileName + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(writes.fetch_add(1));
    return PosixFileEnv().ReplaceFile(fileName, temporary, text.data(), text.size(), [&] {
        // The file system object makes files for the user alone; this one may be for others.
        if (::chmod(temporary.c_str(), static_cast<mode_t>(mode)) != 0) {
            // Must come before any other call that could change errno.
            SetLastErrorFromErrno();
            return false;
        }
        return true;
    });
}

// Waits until the lock is granted. On failure m_fd stays negative and no lock is held.
FileLock::FileLock(const std::string& fileName, bool exclusive) {
    const std::string lockName = fileName + ".lock";
    m_fd = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
        return;
    }
    while (::flock(m_fd, exclusive ? LOCK_EX : LOCK_SH) != 0) {
        if (errno != EINTR) {
            ::close(m_fd);
            m_fd = -1;
            return;
        }
    }
}

// The lock file itself stays on disk.
FileLock::~FileLock() {
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
}

}  // namespace platform
