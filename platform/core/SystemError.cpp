// Error codes, the per-thread last error and the texts of the codes.
#include "platform/SystemError.h"

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// Keeps one last-error code per thread, translates errno values into such codes and turns codes
// into English texts. A failing system call's errno goes through ErrorFromErrno into the thread's
// slot, from which GetLastError reads it and SystemErrorText can describe it. An errno without a
// counterpart in the first table travels inside a marked code, so that its text can still be found
// later. Both tables are constant, and the slot belongs to its thread, so none of this needs a
// lock.
thread_local std::uint32_t t_lastError = kErrorSuccess;

struct ErrnoMapping {
    int errnoValue;
    std::uint32_t code;
};

// Several errno values share a code: ENOSPC, EFBIG and EDQUOT all become kErrorDiskFull. The
// original errno therefore cannot be recovered from a mapped code. Each code used here also has an
// entry in kErrorTexts; a new one needs its text added there, or its description comes out empty.
constexpr ErrnoMapping kErrnoMappings[] = {
    {EPERM, kErrorAccessDenied},
    {ENOENT, kErrorFileNotFound},
    {ESRCH, kErrorInvalidParameter},
    {EINTR, kErrorOperationAborted},
    {EIO, kErrorIoDevice},
    {ENXIO, kErrorFileNotFound},
    {E2BIG, kErrorInvalidParameter},
    {EBADF, kErrorInvalidHandle},
    {EAGAIN, kErrorSharingViolation},
    {ENOMEM, kErrorNotEnoughMemory},
    {EACCES, kErrorAccessDenied},
    {EFAULT, kErrorInvalidParameter},
    {EBUSY, kErrorBusy},
    {EEXIST, kErrorFileExists},
    {EXDEV, kErrorNotSameDevice},
    {ENODEV, kErrorFileNotFound},
    {ENOTDIR, kErrorPathNotFound},
    {EISDIR, kErrorAccessDenied},
    {EINVAL, kErrorInvalidParameter},
    {ENFILE, kErrorTooManyOpenFiles},
    {EMFILE, kErrorTooManyOpenFiles},
    {ETXTBSY, kErrorSharingViolation},
    {EFBIG, kErrorDiskFull},
    {ENOSPC, kErrorDiskFull},
    {ESPIPE, kErrorSeek},
    {EROFS, kErrorWriteProtect},
    {EPIPE, kErrorBrokenPipe},
    {ENAMETOOLONG, kErrorFilenameExceedsRange},
    {ENOSYS, kErrorCallNotImplemented},
    {ENOTEMPTY, kErrorDirNotEmpty},
    {ELOOP, kErrorCantResolveFilename},
    {ENOTSUP, kErrorNotSupported},
    {EDQUOT, kErrorDiskFull},
    {ETIMEDOUT, kErrorWaitTimeout},
    {ECANCELED, kErrorOperationAborted},
    {EOVERFLOW, kErrorInvalidParameter},
};

// The text points to a string literal, which lives as long as the process, so entries own nothing.
struct ErrorText {
    std::uint32_t code;
    const char* text;
};

// Searched from the top by code, so the order carries no meaning as long as no code appears twice.
// Each text ends with a full stop, which SystemErrorText also gives to the texts it takes from the
// C library.
constexpr ErrorText kErrorTexts[] = {
    {kErrorSuccess, "The operation completed successfully."},
    {kErrorInvalidFunction, "Incorrect function."},
    {kErrorFileNotFound, "The system cannot find the file specified."},
    {kErrorPathNotFound, "The system cannot find the path specified."},
    {kErrorTooManyOpenFiles, "The system cannot open the file."},
    {kErrorAccessDenied, "Access is denied."},
    {kErrorInvalidHandle, "The handle is invalid."},
    {kErrorNotEnoughMemory, "Not enough storage is available to process this command."},
    {kErrorInvalidData, "The data is invalid."},
    {kErrorOutOfMemory, "Not enough storage is available to complete this operation."},
    {kErrorNotSameDevice, "The system cannot move the file to a different disk drive."},
    {kErrorNoMoreFiles, "There are no more files."},
    {kErrorWriteProtect, "The media is write protected."},
    {kErrorNotReady, "The device is not ready."},
    {kErrorCrc, "Data error (cyclic redundancy check)."},
    {kErrorSeek, "The drive cannot locate a specific area or track on the disk."},
    {kErrorWriteFault, "The system cannot write to the specified device."},
    {kErrorReadFault, "The system cannot read from the specified device."},
    {kErrorGenFailure, "A device attached to the system is not functioning."},
    {kErrorSharingViolation,
     "The process cannot access the file because it is being used by another process."},
    {kErrorLockViolation,
     "The process cannot access the file because another process has locked a portion of the "
     "file."},
    {kErrorHandleEof, "Reached the end of the file."},
    {kErrorHandleDiskFull, "The disk is full."},
    {kErrorNotSupported, "The request is not supported."},
    {kErrorFileExists, "The file exists."},
    {kErrorInvalidParameter, "The parameter is incorrect."},
    {kErrorBrokenPipe, "The pipe has been ended."},
    {kErrorDiskFull, "There is not enough space on the disk."},
    {kErrorCallNotImplemented, "This function is not supported on this system."},
    {kErrorInsufficientBuffer, "The data area passed to a system call is too small."},
    {kErrorInvalidName, "The filename, directory name, or volume label syntax is incorrect."},
    {kErrorDirNotEmpty, "The directory is not empty."},
    {kErrorNotLocked, "The segment is already unlocked."},
    {kErrorBusy, "The requested resource is in use."},
    {kErrorAlreadyExists, "Cannot create a file when that file already exists."},
    {kErrorFilenameExceedsRange, "The filename or extension is too long."},
    {kErrorMoreData, "More data is available."},
    {kErrorWaitTimeout, "The wait operation timed out."},
    {kErrorNoMoreItems, "No more data is available."},
    {kErrorDirectory, "The directory name is invalid."},
    {kErrorOperationAborted,
     "The I/O operation has been aborted because of either a thread exit or an application "
     "request."},
    {kErrorKeyDeleted,
     "Illegal operation attempted on a registry key that has been marked for "
     "deletion."},
    {kErrorIoDevice, "The request could not be performed because of an I/O device error."},
    {kErrorCantResolveFilename, "The name of the file cannot be resolved by the system."},
};

}  // namespace

// Zero is answered first, because it is not in the table and would otherwise come out as the bare
// marker, an error code.
std::uint32_t ErrorFromErrno(int errnoValue) {
    if (errnoValue == 0) {
        return kErrorSuccess;
    }
    for (const ErrnoMapping& mapping : kErrnoMappings) {
        if (mapping.errnoValue == errnoValue) {
            return mapping.code;
        }
    }
    // Keeps the number of an unlisted errno in the low bits. ECHILD, 10 on Linux, becomes
    // kErrnoCodeBit | 10, and SystemErrorText masks the 10 out again. This works for numbers that
    // fit in 16 bits.
    return kErrnoCodeBit | static_cast<std::uint32_t>(errnoValue);
}

// Reading does not clear the code; it stays until this thread sets another.
std::uint32_t GetLastError() {
    return t_lastError;
}

void SetLastError(std::uint32_t code) {
    t_lastError = code;
}

// Call it straight after the failing call: any library call in between, even a successful one, may
// change errno.
std::uint32_t SetLastErrorFromErrno() {
    return SetLastErrorFromErrno(errno);
}

// For callers that saved errno before doing cleanup, or got the error number as a return value.
// Passing 0 resets the last error to kErrorSuccess. The code is returned as well, which spares a
// GetLastError call.
std::uint32_t SetLastErrorFromErrno(int errnoValue) {
    t_lastError = ErrorFromErrno(errnoValue);
    return t_lastError;
}

// Looks in the table first and then tries the code as a marked errno. It neither reads nor changes
// the thread's last error.
std::string SystemErrorText(std::uint32_t code) {
    for (const ErrorText& entry : kErrorTexts) {
        if (entry.code == code) {
            return entry.text;
        }
    }
    // The whole upper half must equal the marker, so a code with further high bits set is not
    // mistaken for an errno.
    if ((code & 0xFFFF0000u) == kErrnoCodeBit) {
        char buffer[256];
        // The GNU form returns the text, which may or may not be the buffer.
        const char* text = strerror_r(static_cast<int>(code & 0xFFFFu), buffer, sizeof buffer);
        // Copied at once, as the text may lie in the local buffer. The null check is needed
        // because building a string from a null pointer is undefined.
        std::string result = text != nullptr ? text : "";
        // Brings the library's wording into line with the table: "No child processes" becomes "No
        // child processes." The check for empty must come first, since back() on an empty string
        // is undefined.
        if (!result.empty() && result.back() != '.') {
            result += '.';
        }
        return result;
    }
    // An unknown code gives an empty text, not a placeholder, so a caller that shows messages has
    // to provide its own wording for that case.
    return std::string();
}

}  // namespace platform
