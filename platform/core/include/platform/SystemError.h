// System error codes as the libraries test for them (the Windows numbering), the error of the
// last failed platform call of each thread, and the texts of the codes.
// Thread-safe: the last error is kept per thread.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

enum SystemErrorCode : std::uint32_t {
    kErrorSuccess = 0,
    kErrorInvalidFunction = 1,
    kErrorFileNotFound = 2,
    kErrorPathNotFound = 3,
    kErrorTooManyOpenFiles = 4,
    kErrorAccessDenied = 5,
    kErrorInvalidHandle = 6,
    kErrorNotEnoughMemory = 8,
    kErrorInvalidData = 13,
    kErrorOutOfMemory = 14,
    kErrorNotSameDevice = 17,
    kErrorNoMoreFiles = 18,
    kErrorWriteProtect = 19,
    kErrorNotReady = 21,
    kErrorCrc = 23,
    kErrorSeek = 25,
    kErrorWriteFault = 29,
    kErrorReadFault = 30,
    kErrorGenFailure = 31,
    kErrorSharingViolation = 32,
    kErrorLockViolation = 33,
    kErrorHandleEof = 38,
    kErrorHandleDiskFull = 39,
    kErrorNotSupported = 50,
    kErrorFileExists = 80,
    kErrorInvalidParameter = 87,
    kErrorBrokenPipe = 109,
    kErrorDiskFull = 112,
    kErrorCallNotImplemented = 120,
    kErrorInsufficientBuffer = 122,
    kErrorInvalidName = 123,
    kErrorDirNotEmpty = 145,
    kErrorBusy = 170,
    kErrorAlreadyExists = 183,
    kErrorFilenameExceedsRange = 206,
    kErrorMoreData = 234,
    kErrorWaitTimeout = 258,
    kErrorNoMoreItems = 259,
    kErrorDirectory = 267,
    kErrorNotLocked = 158,
    kErrorOperationAborted = 995,
    kErrorKeyDeleted = 1018,
    kErrorIoDevice = 1117,
    kErrorCantResolveFilename = 1921,
};

// Codes of errno values that have no Windows counterpart: this bit, then the errno value.
constexpr std::uint32_t kErrnoCodeBit = 0x20000000u;

// The code for an errno value (0 gives 0).
std::uint32_t ErrorFromErrno(int errnoValue);

// The error of the last failed platform call on this thread.
std::uint32_t GetLastError();
void SetLastError(std::uint32_t code);
// Sets the last error from errno and returns the code.
std::uint32_t SetLastErrorFromErrno();
std::uint32_t SetLastErrorFromErrno(int errnoValue);

// The system's text for a code, on one line and without a final line break; empty when the
// system has no text for it.
std::string SystemErrorText(std::uint32_t code);

}  // namespace platform
