/*
 * Maps real files in a temporary folder and checks what reaches the disk, which views are refused
 * and how bytes are copied out of a view. The chain is a file handle, a mapping made from it and a
 * view made from the mapping. Releases run from view to file, except in the first test, which
 * closes the mapping while its view is still in use. Refusals are told apart by the last error
 * where a test reads it, so that read directly follows the failing call.
 */
#include "platform/FileMapping.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/File.h"
#include "platform/SystemError.h"
#include "vreltest/TempFolder.h"

namespace platform {
namespace {

TEST(FileMappingTest, WritableMappingGrowsTheFileAndWritesReachIt) {
    vreltest::TempFolder folder;
    const std::string path = folder / "m.bin";
    HANDLE file = CreateFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const std::uint32_t unit = GetAllocationGranularity();
    EXPECT_EQ(unit, 65536u);
    HANDLE mapping = CreateFileMapping(file, PAGE_READWRITE, 2 * unit);
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(std::filesystem::file_size(path), 2u * unit);
    // Offset `unit` with size 0 maps from the second unit to the end of the mapping, so `view +
    // 10` is byte 65546 of the file. The checks on `bytes` below rely on this shift.
    auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, unit, 0));
    ASSERT_NE(view, nullptr);
    std::memcpy(view + 10, "hello", 5);
    // The flushed range starts 10 bytes into the view, so the address passed need not be the start
    // of the view.
    EXPECT_TRUE(FlushViewOfFile(view + 10, 5));
    EXPECT_TRUE(CloseHandle(mapping));
    // The view outlives its mapping handle.
    std::memcpy(view + 20, "world", 5);
    // The count covers more than this test's view, so only the difference of one is checked.
    const std::size_t views = MappedViewCount();
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_EQ(MappedViewCount(), views - 1);
    EXPECT_FALSE(UnmapViewOfFile(view));
    CloseHandle(file);
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.substr(unit + 10, 5), "hello");
    EXPECT_EQ(bytes.substr(unit + 20, 5), "world");
}

TEST(FileMappingTest, ViewsAreAlignedAndStayInsideTheMapping) {
    vreltest::TempFolder folder;
    const std::string path = folder / "v.bin";
    HANDLE file = CreateFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0);
    HANDLE mapping = CreateFileMapping(file, PAGE_READWRITE, 65536);
    ASSERT_NE(mapping, nullptr);
    // A view offset must be a multiple of the 65536-byte granularity; 4096, although a common page
    // size, is refused.
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_WRITE, 4096, 0), nullptr);
    EXPECT_EQ(GetLastError(), kErrorMappedAlignment);
    // One byte more than the mapping holds: 0 + 65537 > 65536.
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 65537), nullptr);
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
    // The offset is aligned but equals the mapping's size, so "up to the end" would leave an empty
    // view.
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_WRITE, 65536, 0), nullptr);
    CloseHandle(mapping);
    CloseHandle(file);
}

TEST(FileMappingTest, ReadOnlyMappingNeverExceedsTheFile) {
    vreltest::TempFolder folder;
    const std::string path = folder / "short.bin";
    std::ofstream(path, std::ios::binary) << std::string(100, 'z');
    HANDLE file = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             OPEN_EXISTING, 0);
    // A read-only mapping cannot grow its file, so asking for 65536 bytes of a 100-byte file
    // fails.
    EXPECT_EQ(CreateFileMapping(file, PAGE_READONLY, 65536), nullptr);
    EXPECT_EQ(GetLastError(), kErrorFileInvalid);
    EXPECT_EQ(CreateFileMapping(file, PAGE_READWRITE, 65536), nullptr);
    // Size 0 takes the length of the file, here 100 bytes, which makes index 99 the last valid
    // one.
    HANDLE mapping = CreateFileMapping(file, PAGE_READONLY, 0);
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0), nullptr);
    const auto* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view[99], 'z');
    EXPECT_TRUE(UnmapViewOfFile(view));
    CloseHandle(mapping);
    CloseHandle(file);
    EXPECT_EQ(std::filesystem::file_size(path), 100u);
}

// A copy out of a view gives its bytes; an empty one (a document without locations, say, read
// into an empty vector) touches neither pointer.
TEST(FileMappingTest, CopiesOutOfAViewAndAnEmptyCopyNeedsNoBuffer) {
    vreltest::TempFolder folder;
    const std::string path = folder / "view.bin";
    std::ofstream(path, std::ios::binary) << "abcdef";
    HANDLE file = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0);
    HANDLE mapping = CreateFileMapping(file, PAGE_READONLY, 0);
    ASSERT_NE(mapping, nullptr);
    const auto* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0));
    ASSERT_NE(view, nullptr);
    // Three of the four zeroed bytes are overwritten; the last stays as the terminator that
    // EXPECT_STREQ needs.
    char copy[4] = {};
    EXPECT_TRUE(CopyFromView(copy, view + 2, 3));
    EXPECT_STREQ(copy, "cde");
    EXPECT_TRUE(CopyFromView(nullptr, view, 0));
    EXPECT_TRUE(CopyFromView(nullptr, nullptr, 0));
    EXPECT_TRUE(UnmapViewOfFile(view));
    CloseHandle(mapping);
    CloseHandle(file);
}

}  // namespace
}  // namespace platform
