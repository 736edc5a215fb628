/*
 * Tests file handles on real files: reading, writing, seeking, cutting, opening dispositions,
 * sharing between handles and deletion on close. Two helpers open files with opposite sharing: the
 * writer shares nothing, the reader shares everything, and the sharing tests are built from that
 * contrast. A handle keeps others out until it is closed, so the tests close one handle before
 * opening the next unless a conflict is what they check. Sizes and contents are also verified
 * through the standard library, independently of the handle.
 */
#include "platform/File.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/SystemError.h"
#include "vreltest/TempFolder.h"

namespace platform {
namespace {

// Share mode 0 makes this handle exclude other openers and makes it fail when the file is already
// open. The default OPEN_ALWAYS creates a missing file and keeps the content of an existing one.
HANDLE OpenForWriting(const std::string& path, std::uint32_t disposition = OPEN_ALWAYS) {
    return CreateFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, disposition, 0);
}

// Shares reading and writing, so when this open is refused the cause lies with the handle that is
// already open.
HANDLE OpenForReading(const std::string& path) {
    return CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                      0);
}

TEST(FileTest, WritesReadsSeeksAndCuts) {
    vreltest::TempFolder folder;
    const std::string path = folder / "a.bin";
    HANDLE file = OpenForWriting(path, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    std::uint32_t done = 0;
    ASSERT_TRUE(WriteFile(file, "0123456789", 10, &done));
    EXPECT_EQ(done, 10u);
    std::uint64_t position = 0;
    // Four back from the end of ten bytes is position 6. The read of ten bytes that follows gets
    // only the four that are left and still succeeds.
    ASSERT_TRUE(SetFilePointerEx(file, -4, &position, FILE_END));
    EXPECT_EQ(position, 6u);
    char buffer[10] = {};
    ASSERT_TRUE(ReadFile(file, buffer, 10, &done));
    EXPECT_EQ(std::string(buffer, done), "6789");
    ASSERT_TRUE(SetFilePointerEx(file, 3, nullptr, FILE_BEGIN));
    // Cuts at the current position, which the seek just set to 3, so the size becomes 3.
    ASSERT_TRUE(SetEndOfFile(file));
    std::uint64_t size = 0;
    ASSERT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(size, 3u);
    EXPECT_FALSE(SetFilePointerEx(file, -1, nullptr, FILE_BEGIN));
    EXPECT_EQ(GetLastError(), kErrorNegativeSeek);
    EXPECT_TRUE(StartFlushFileBuffers(file));
    EXPECT_TRUE(FlushFileBuffers(file));
    EXPECT_TRUE(CloseHandle(file));
    // The handle was closed above, so starting a flush on it must report failure.
    EXPECT_FALSE(StartFlushFileBuffers(file));
}

TEST(FileTest, PositionedReadsAndWritesLeaveThePositionAlone) {
    // On a plain file and on one opened write-through: a positioned write reaches the same file
    // either way and neither call moves the handle's position.
    for (const std::uint32_t flags : {0u, static_cast<std::uint32_t>(FILE_FLAG_WRITE_THROUGH)}) {
        vreltest::TempFolder folder;
        const std::string path = folder / "a.bin";
        HANDLE file =
            CreateFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, flags);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        std::uint32_t done = 0;
        ASSERT_TRUE(WriteFile(file, "0123456789", 10, &done));
        // Position 2 is the marker: the positioned calls below use offsets 4, 12, 0 and 100, and
        // the final seek by 0 from FILE_CURRENT must still report 2.
        ASSERT_TRUE(SetFilePointerEx(file, 2, nullptr, FILE_BEGIN));
        // The arguments are size, then offset: two bytes at offset 4 turn "45" into "ab".
        ASSERT_TRUE(WriteFileAt(file, "ab", 2, 4));
        ASSERT_TRUE(WriteFileAt(file, "XY", 2, 12));  // past the end: the gap reads as zeros
        char buffer[16] = {};
        std::size_t got = 0;
        // Sixteen bytes are asked for, but the file ends at 12 + 2 = 14, so `got` is 14. The
        // expected string needs its explicit length because it contains zero bytes.
        ASSERT_TRUE(ReadFileAt(file, buffer, sizeof buffer, 0, &got));
        EXPECT_EQ(std::string(buffer, got), std::string("0123ab6789\0\0XY", 14)) << flags;
        // Reading beyond the end is not an error; it succeeds with 0 bytes.
        ASSERT_TRUE(ReadFileAt(file, buffer, 4, 100, &got));
        EXPECT_EQ(got, 0u);
        std::uint64_t position = 0;
        ASSERT_TRUE(SetFilePointerEx(file, 0, &position, FILE_CURRENT));
        EXPECT_EQ(position, 2u);
        ASSERT_TRUE(FlushFileBuffers(file));
        ASSERT_TRUE(CloseHandle(file));
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
                  std::string("0123ab6789\0\0XY", 14));
    }
    std::size_t got = 0;
    char byte = 0;
    EXPECT_FALSE(ReadFileAt(INVALID_HANDLE_VALUE, &byte, 1, 0, &got));
    EXPECT_FALSE(WriteFileAt(INVALID_HANDLE_VALUE, &byte, 1, 0));
}

TEST(FileTest, DispositionsAndMissingFiles) {
    vreltest::TempFolder folder;
    const std::string path = folder / "d.bin";
    EXPECT_EQ(OpenForReading(path), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    HANDLE file = CreateFile(path.c_str(), GENERIC_WRITE, 0, CREATE_NEW, 0);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    std::uint32_t done = 0;
    ASSERT_TRUE(WriteFile(file, "abc", 3, &done));
    // Closed first, so the refusal that follows comes from CREATE_NEW meeting an existing file and
    // not from a sharing conflict.
    CloseHandle(file);
    EXPECT_EQ(CreateFile(path.c_str(), GENERIC_WRITE, 0, CREATE_NEW, 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), kErrorFileExists);
    file = OpenForWriting(path, OPEN_ALWAYS);
    std::uint64_t size = 0;
    ASSERT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(size, 3u);
    CloseHandle(file);
    // The same file, which held 3 bytes under OPEN_ALWAYS, is emptied by CREATE_ALWAYS.
    file = OpenForWriting(path, CREATE_ALWAYS);
    ASSERT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(size, 0u);
    CloseHandle(file);
    // A folder exists but cannot be opened as a file, so the error is access denied, not file not
    // found.
    EXPECT_EQ(OpenForReading(folder.Path()), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
}

TEST(FileTest, SecondWriterIsRefusedAndTheFileKeepsItsContent) {
    vreltest::TempFolder folder;
    const std::string path = folder / "s.bin";
    HANDLE writer = OpenForWriting(path);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    std::uint32_t done = 0;
    ASSERT_TRUE(WriteFile(writer, "keep", 4, &done));
    // CREATE_ALWAYS would empty the file, so the sharing check has to come before any truncation.
    // The size of 4 checked below proves that the refused call changed nothing.
    EXPECT_EQ(OpenForWriting(path, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), kErrorSharingViolation);
    EXPECT_EQ(OpenForReading(path), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), kErrorSharingViolation);
    EXPECT_EQ(std::filesystem::file_size(path), 4u);

    // Another process is refused as well.
    const pid_t child = ::fork();
    // The child reports through its exit status, 0 for the expected refusal. It leaves by _exit,
    // so it does not return into the test framework or run the exit handlers it inherited from the
    // parent.
    if (child == 0) {
        const HANDLE other = OpenForWriting(path);
        ::_exit(other == INVALID_HANDLE_VALUE && GetLastError() == kErrorSharingViolation ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    CloseHandle(writer);
    // Closing the first writer ends the exclusion, so the same open now succeeds.
    writer = OpenForWriting(path);
    EXPECT_NE(writer, INVALID_HANDLE_VALUE);
    CloseHandle(writer);
}

TEST(FileTest, ReadersShareButExcludeAWriter) {
    vreltest::TempFolder folder;
    const std::string path = folder / "r.bin";
    std::ofstream(path) << "x";
    HANDLE first = OpenForReading(path);
    HANDLE second = OpenForReading(path);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    ASSERT_NE(second, INVALID_HANDLE_VALUE);
    // Both readers would share writing, but this writer shares nothing itself, and that alone is
    // enough to refuse it.
    EXPECT_EQ(OpenForWriting(path), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), kErrorSharingViolation);
    CloseHandle(first);
    CloseHandle(second);
}

TEST(FileTest, DeleteOnCloseRemovesTheFile) {
    vreltest::TempFolder folder;
    const std::string path = folder / "t.tmp";
    HANDLE file = CreateFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS,
                             FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_WRITE_THROUGH);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The name stays visible while the handle is open and goes only when it is closed.
    EXPECT_TRUE(std::filesystem::exists(path));
    CloseHandle(file);
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace platform
