// Files behind kernel handles: a descriptor with an open-file-description lock for its share
// mode.
#include "platform/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <string>

#include "platform/FileMapping.h"
#include "platform/SystemError.h"

namespace platform {
namespace {

// One open file, owning its descriptor. An m_fd of -1 marks it closed, and LookupFile turns such
// an object away.
class FileObject : public KernelObject {
public:
    FileObject(int fd, std::string path, bool deleteOnClose)
        : m_fd(fd), m_path(std::move(path)), m_deleteOnClose(deleteOnClose) {}
    ~FileObject() override { Close(); }

    // Can be called again, as the destructor does: a closed file returns true at once.
    bool Close() override {
        if (m_fd < 0) {
            return true;
        }
        if (m_deleteOnClose) {
            ::unlink(m_path.c_str());
        }
        // m_unsyncedFd may be m_fd itself, and closing the same number twice could hit a
        // descriptor another thread has just been given.
        if (m_unsyncedFd >= 0 && m_unsyncedFd != m_fd) {
            ::close(m_unsyncedFd);
        }
        m_unsyncedFd = -1;
        const int result = ::close(m_fd);
        // Cleared even if close failed, since Linux has released the descriptor by then and it
        // must not be closed again.
        m_fd = -1;
        if (result != 0) {
            SetLastErrorFromErrno();
            return false;
        }
        return true;
    }

    int Fd() const { return m_fd; }

    // A descriptor of the same file without write-through, for positioned writes: the file's own
    // when it was opened without it, else a second one opened through /proc (no share-mode lock
    // is taken on it: the handle's lock already stands for this process), made on first use.
    int UnsyncedFd() {
        // Threads writing at the same time must not open a second descriptor each.
        std::call_once(m_unsyncedOnce, [this] {
            const int flags = ::fcntl(m_fd, F_GETFL);
            if (flags >= 0 && (flags & (O_DSYNC | O_SYNC)) == 0) {
                m_unsyncedFd = m_fd;
                return;
            }
            // Opening through /proc gives a new open file description with its own flags, and
            // works after the path was renamed or removed. A dup would share the write-through
            // flag.
            const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
            m_unsyncedFd = ::open(self.c_str(), O_RDWR | O_CLOEXEC);
            if (m_unsyncedFd < 0) {
                // If the second open fails, writes go through the file's own descriptor: slower,
                // but still correct.
                m_unsyncedFd = m_fd;
            }
        });
        return m_unsyncedFd;
    }

private:
    int m_fd;
    int m_unsyncedFd = -1;
    std::once_flag m_unsyncedOnce;
    std::string m_path;
    bool m_deleteOnClose;
};

// Refuses a handle of another kind as well as a closed file. The shared pointer keeps the
// FileObject alive during the caller's operation.
std::shared_ptr<FileObject> LookupFile(HANDLE handle) {
    auto file = std::dynamic_pointer_cast<FileObject>(LookupHandle(handle));
    if (!file || file->Fd() < 0) {
        SetLastError(kErrorInvalidHandle);
        return nullptr;
    }
    return file;
}

// Takes the lock of the share mode on the whole file, without waiting.
bool LockForShareMode(int fd, bool exclusive) {
    // Zeroed because an open-file-description lock needs l_pid to be 0. Such a lock belongs to the
    // open and not to the process, so two opens in one process can conflict, and closing another
    // descriptor of the file does not drop it.
    struct flock lock = {};
    lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    // A length of 0 reaches to the end of the file, however far it grows.
    lock.l_len = 0;
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) {
        return true;
    }
    if (errno == EAGAIN || errno == EACCES) {
        SetLastError(kErrorSharingViolation);
    } else {
        SetLastErrorFromErrno();
    }
    return false;
}

}  // namespace

// Opens, refuses folders, takes the share-mode lock, truncates, and then registers the handle.
// Each failure after the open closes the descriptor and sets the last error.
HANDLE CreateFile(const char* path, std::uint32_t access, std::uint32_t share,
                  std::uint32_t disposition, std::uint32_t flags) {
    const bool reads = (access & GENERIC_READ) != 0;
    const bool writes = (access & GENERIC_WRITE) != 0;
    int openFlags = O_CLOEXEC;
    if (reads && writes) {
        openFlags |= O_RDWR;
    } else if (writes) {
        openFlags |= O_WRONLY;
    } else {
        openFlags |= O_RDONLY;
    }
    // Truncation waits until the lock is held. O_TRUNC would empty a file that another handle has
    // locked before the conflict could show.
    bool truncate = false;
    switch (disposition) {
        case CREATE_NEW:
            openFlags |= O_CREAT | O_EXCL;
            break;
        case CREATE_ALWAYS:
            openFlags |= O_CREAT;
            truncate = true;
            break;
        case OPEN_EXISTING:
            break;
        case OPEN_ALWAYS:
            openFlags |= O_CREAT;
            break;
        case TRUNCATE_EXISTING:
            truncate = true;
            break;
        default:
            SetLastError(kErrorInvalidParameter);
            return INVALID_HANDLE_VALUE;
    }
    if ((flags & FILE_FLAG_WRITE_THROUGH) != 0) {
        openFlags |= O_DSYNC;
    }
    // A created file is the user's alone (the index, the program's data), whatever the umask.
    const int fd = ::open(path, openFlags, 0600);
    if (fd < 0) {
        // Opening a folder for writing fails here, while opening one for reading succeeds and is
        // caught by the fstat check below; both give access denied.
        if (errno == EISDIR) {
            SetLastError(kErrorAccessDenied);
        } else {
            SetLastErrorFromErrno();
        }
        return INVALID_HANDLE_VALUE;
    }
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        SetLastError(kErrorAccessDenied);
        return INVALID_HANDLE_VALUE;
    }
    // A write lock needs a descriptor that writes, a read lock one that reads.
    const bool sharesAll = (share & FILE_SHARE_READ) != 0 && (share & FILE_SHARE_WRITE) != 0;
    // Reading and writing with both shares takes the shared lock, so two such opens coexist;
    // withholding a share makes it exclusive. Writing alone is exclusive even when all is shared,
    // as its descriptor cannot hold a read lock.
    const bool exclusive = writes && (!sharesAll || !reads);
    if (!LockForShareMode(fd, exclusive)) {
        ::close(fd);
        return INVALID_HANDLE_VALUE;
    }
    if (truncate && ::ftruncate(fd, 0) != 0) {
        SetLastErrorFromErrno();
        ::close(fd);
        return INVALID_HANDLE_VALUE;
    }
    if ((flags & FILE_FLAG_SEQUENTIAL_SCAN) != 0) {
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    } else if ((flags & FILE_FLAG_RANDOM_ACCESS) != 0) {
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    }
    const bool deleteOnClose = (flags & FILE_FLAG_DELETE_ON_CLOSE) != 0;
    SetLastError(kErrorSuccess);
    return RegisterHandle(std::make_shared<FileObject>(fd, path, deleteOnClose));
}

// Reads from the current position until size bytes are in or the file ends. The end is no error:
// asking for 10 bytes with 6 left gives true and a count of 6. After a failure the count tells how
// much had arrived.
bool ReadFile(HANDLE handle, void* data, std::uint32_t size, std::uint32_t* done) {
    *done = 0;
    auto file = LookupFile(handle);
    if (!file) {
        return false;
    }
    auto* bytes = static_cast<char*>(data);
    while (*done < size) {
        const ssize_t got = ::read(file->Fd(), bytes + *done, size - *done);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            SetLastErrorFromErrno();
            return false;
        }
        if (got == 0) {
            break;
        }
        *done += static_cast<std::uint32_t>(got);
    }
    return true;
}

// Goes on after a partial write, and after a failure the count tells how much was written.
bool WriteFile(HANDLE handle, const void* data, std::uint32_t size, std::uint32_t* done) {
    *done = 0;
    auto file = LookupFile(handle);
    if (!file) {
        return false;
    }
    const auto* bytes = static_cast<const char*>(data);
    while (*done < size) {
        const ssize_t put = ::write(file->Fd(), bytes + *done, size - *done);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            SetLastErrorFromErrno();
            return false;
        }
        *done += static_cast<std::uint32_t>(put);
    }
    return true;
}

// Works like ReadFile, but pread leaves the file position alone, so it does not disturb sequential
// reads on the same handle.
bool ReadFileAt(HANDLE handle, void* data, std::size_t size, std::uint64_t offset,
                std::size_t* done) {
    *done = 0;
    auto file = LookupFile(handle);
    if (!file) {
        return false;
    }
    auto* bytes = static_cast<char*>(data);
    while (*done < size) {
        const ssize_t got =
            ::pread(file->Fd(), bytes + *done, size - *done, static_cast<off_t>(offset + *done));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            SetLastErrorFromErrno();
            return false;
        }
        if (got == 0) {
            break;
        }
        *done += static_cast<std::size_t>(got);
    }
    return true;
}

// Leaves the file position alone and skips write-through even on a handle opened with it, so the
// data is durable only after FlushFileBuffers. That call covers these writes too, since fsync acts
// on the file and not on one descriptor. A failure may leave part of the data written.
bool WriteFileAt(HANDLE handle, const void* data, std::size_t size, std::uint64_t offset) {
    auto file = LookupFile(handle);
    if (!file) {
        return false;
    }
    const int fd = file->UnsyncedFd();
    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put =
            ::pwrite(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            SetLastErrorFromErrno();
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

bool SetFilePointerEx(HANDLE handle, std::int64_t distance, std::uint64_t* newPosition,
                      std::uint32_t method) {
    auto file = LookupFile(handle);
    if (!file) {
        return false;
    }
    int whence = SEEK_SET;
    if (method == FILE_CURRENT) {
        whence = SEEK_CUR;
    } else if (method == FILE_END) {
        whence = SEEK_END;
    } else if (method != FILE_BEGIN) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    const off_t result = ::lseek(file->Fd(), static_cast<off_t>(distance), whence);
    if (result < 0) {
        // whence is valid by now, so EINVAL means a position before the start: moving by -20 from
        // position 10, for example.
        if (errno == EINVAL) {
            SetLastError(kErrorNegativeSeek);
        } else {
            SetLastErrorFromErrno();
        }
        return false;
    }
    if (newPosition != nullptr) {
        *newPosition = static_cast<std::uint64_t>(result);
    }
    return true;
}

// Makes the current position the end of the file, so callers seek first. A position beyond the old
// end grows the file with zeros.
bool SetEndOfFile(HANDLE handle) {
    auto file = LookupFile(handle);
    if (!file) {
        return false;
    }
    const off_t position = ::lseek(file->Fd(), 0, SEEK_CUR);
    if (position < 0 || ::ftruncate(file->Fd(), position) != 0) {
        SetLastErrorFromErrno();
        return false;
    }
    return true;
}

bool FlushFileBuffers(HANDLE handle) {
    auto file = LookupFile(handle);
    if (!file) {
        return false;
    }
    // Runs before the fsync, so also when the fsync then fails.
    RunFileSyncHook();
    if (::fsync(file->Fd()) != 0) {
        SetLastErrorFromErrno();
        return false;
    }
    return true;
}

bool StartFlushFileBuffers(HANDLE handle) {
    auto file = LookupFile(handle);
    if (!file) {
        return false;
    }
    // Offset and length 0 cover the whole file. This starts writing dirty pages without waiting
    // for them or saving metadata, so it shortens a later FlushFileBuffers but cannot replace it.
    if (::sync_file_range(file->Fd(), 0, 0, SYNC_FILE_RANGE_WRITE) != 0) {
        SetLastErrorFromErrno();
        return false;
    }
    return true;
}

bool GetFileSizeEx(HANDLE handle, std::uint64_t* size) {
    auto file = LookupFile(handle);
    if (!file) {
        return false;
    }
    struct stat info = {};
    if (::fstat(file->Fd(), &info) != 0) {
        SetLastErrorFromErrno();
        return false;
    }
    *size = static_cast<std::uint64_t>(info.st_size);
    return true;
}

// Lends the descriptor: the FileObject still owns and closes it. The result is -1 for a closed
// file or a handle of another kind.
int FileDescriptor(HANDLE handle) {
    auto file = std::dynamic_pointer_cast<FileObject>(LookupHandle(handle));
    return file ? file->Fd() : -1;
}

}  // namespace platform
