/*
 * Checks the translation of errno values into system error codes, the texts for those codes, and
 * the last-error value that each thread keeps for itself. Codes outside the mapping table are
 * covered as well.
 */
#include "platform/SystemError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

namespace {

TEST(SystemError, ErrnoValuesMapToTheCodesTheLibrariesTestFor) {
    struct Case {
        int errnoValue;
        std::uint32_t code;
    };
    const Case cases[] = {
        {0, platform::kErrorSuccess},
        {ENOENT, platform::kErrorFileNotFound},
        {ENOTDIR, platform::kErrorPathNotFound},
        {EACCES, platform::kErrorAccessDenied},
        {EPERM, platform::kErrorAccessDenied},
        {EBADF, platform::kErrorInvalidHandle},
        {ENOMEM, platform::kErrorNotEnoughMemory},
        {EEXIST, platform::kErrorFileExists},
        {ENOSPC, platform::kErrorDiskFull},
        {EWOULDBLOCK, platform::kErrorSharingViolation},
        {ENOTEMPTY, platform::kErrorDirNotEmpty},
        {ENAMETOOLONG, platform::kErrorFilenameExceedsRange},
    };
    for (const Case& c : cases) {
        // The errno value is printed so that a failure names its row.
        EXPECT_EQ(platform::ErrorFromErrno(c.errnoValue), c.code) << c.errnoValue;
    }
}

TEST(SystemError, UnmappedErrnoKeepsItsValueBehindTheErrnoBit) {
    const std::uint32_t code = platform::ErrorFromErrno(ECONNREFUSED);
    // ECONNREFUSED has no code in the table, so the number itself is kept with the marker bit set,
    // and a text can still be found for it.
    EXPECT_EQ(code, platform::kErrnoCodeBit | ECONNREFUSED);
    EXPECT_FALSE(platform::SystemErrorText(code).empty());
}

TEST(SystemError, TextsAreSingleLines) {
    EXPECT_EQ(platform::SystemErrorText(2), "The system cannot find the file specified.");
    for (std::uint32_t code = 0; code < 2000; ++code) {
        const std::string text = platform::SystemErrorText(code);
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << code;
    }
    // A code without a text gives an empty string, which the loop above accepts too.
    EXPECT_EQ(platform::SystemErrorText(0x12345u), "");
}

TEST(SystemError, LastErrorIsKeptPerThread) {
    platform::SetLastError(5);
    // Starts at 99 so that the 0 expected below must have been read by the other thread: a new
    // thread begins without an error.
    std::uint32_t seenByOther = 99;
    std::thread other([&] {
        seenByOther = platform::GetLastError();
        // Sets an error in the other thread only; the 5 set by the main thread must survive it.
        platform::SetLastErrorFromErrno(ENOENT);
    });
    other.join();
    EXPECT_EQ(seenByOther, 0u);
    EXPECT_EQ(platform::GetLastError(), 5u);
    // The mapped code is both stored and returned.
    EXPECT_EQ(platform::SetLastErrorFromErrno(ENOSPC), platform::kErrorDiskFull);
    EXPECT_EQ(platform::GetLastError(), platform::kErrorDiskFull);
}

}  // namespace
