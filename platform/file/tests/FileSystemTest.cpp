/*
 * Checks attributes, folder searches, copies, moves and free space against files that the standard
 * library creates in a temporary folder. Results are compared with std::filesystem where possible,
 * so the functions under test do not merely confirm one another. Failures are identified through
 * the last error, which has to be read before another platform call can replace it. Searches go
 * through List, which also checks how a search ends and closes.
 */
#include "platform/FileSystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "platform/File.h"
#include "platform/SystemError.h"
#include "vreltest/TempFolder.h"

namespace platform {
namespace {

// Collects the names a search yields, in the order it yields them. A search that does not open
// gives an empty vector, so callers that care about the error call FindFirstFile themselves.
std::vector<std::string> List(const std::string& pattern) {
    std::vector<std::string> names;
    FindData data;
    HANDLE search = FindFirstFile(pattern.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    // FindFirstFile has already filled `data` with the first entry, so the name is stored before
    // FindNextFile overwrites it.
    do {
        names.push_back(data.name);
    } while (FindNextFile(search, &data));
    // Read before the search is closed, since the failing CloseHandle below may set an error of
    // its own.
    EXPECT_EQ(GetLastError(), kErrorNoMoreFiles);
    EXPECT_FALSE(CloseHandle(search));  // a search closes with FindClose only
    EXPECT_TRUE(FindClose(search));
    return names;
}

TEST(FileSystemTest, AttributesOfFilesFoldersLinksAndHiddenNames) {
    vreltest::TempFolder folder;
    std::ofstream(folder / "f.txt") << "12345";
    std::ofstream(folder / ".hidden") << "";
    std::filesystem::create_directory(folder / "sub");
    std::filesystem::create_directory_symlink(folder / "sub", folder / "link");

    FileAttributeData data;
    ASSERT_TRUE(GetFileAttributesEx((folder / "f.txt").c_str(), &data));
    EXPECT_EQ(data.attributes, FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(data.size, 5u);
    // The time counts from the FILETIME epoch, so a file written now must lie beyond the constant
    // for the Unix epoch.
    EXPECT_GT(data.lastWriteTime, kFileTimeUnixEpoch);
    EXPECT_EQ(GetFileAttributes((folder / "sub").c_str()), FILE_ATTRIBUTE_DIRECTORY);
    // The directory bit comes from the link's target, the reparse bit from the link itself.
    EXPECT_EQ(GetFileAttributes((folder / "link").c_str()),
              FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(GetFileAttributes((folder / ".hidden").c_str()), FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(GetFileAttributes((folder / "missing").c_str()), 0xFFFFFFFFu);
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);

    // Root may write a file whatever its permission bits say, so the read-only bit would not show
    // up for that user.
    if (::geteuid() != 0) {
        ASSERT_TRUE(SetFileAttributes((folder / "f.txt").c_str(), FILE_ATTRIBUTE_READONLY));
        EXPECT_EQ(GetFileAttributes((folder / "f.txt").c_str()), FILE_ATTRIBUTE_READONLY);
    }
    ASSERT_TRUE(SetFileAttributes((folder / "f.txt").c_str(), 0));
    EXPECT_EQ(GetFileAttributes((folder / "f.txt").c_str()), FILE_ATTRIBUTE_NORMAL);
}

TEST(FileSystemTest, SearchesListMatchingEntriesInNameOrder) {
    vreltest::TempFolder folder;
    // Created out of order, so the sorted lists below cannot simply reflect the order of creation.
    for (const char* name : {"b.txt", "a.txt", "c.log"}) {
        std::ofstream(folder / name) << name;
    }
    EXPECT_EQ(List(folder / "*.*"),
              (std::vector<std::string>{".", "..", "a.txt", "b.txt", "c.log"}));
    EXPECT_EQ(List(folder / "*.txt"), (std::vector<std::string>{"a.txt", "b.txt"}));
    FindData data;
    EXPECT_EQ(FindFirstFile((folder / "*.doc").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    // The error tells the two empty cases apart: a folder without a match gives
    // kErrorFileNotFound, a folder that does not exist gives kErrorPathNotFound.
    EXPECT_EQ(FindFirstFile((folder / "none/*.*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), kErrorPathNotFound);
}

TEST(FileSystemTest, AReplacingMoveTakesTheTargetsPlace) {
    vreltest::TempFolder folder;
    std::ofstream(folder / "old") << "old contents";
    std::ofstream(folder / "new") << "new";
    ASSERT_TRUE(MoveFileReplacing((folder / "new").c_str(), (folder / "old").c_str()));
    EXPECT_FALSE(std::filesystem::exists(folder / "new"));
    // Three bytes are the length of "new"; the replaced content had twelve.
    EXPECT_EQ(std::filesystem::file_size(folder / "old"), 3u);
    // The memory file system is another one than the temporary folder's on most machines: the
    // move is then a copy and a delete.
    const std::filesystem::path other =
        std::filesystem::path("/dev/shm") / ("vrel-move-" + std::to_string(::getpid()));
    // The process id in the name keeps test runs going on at the same time from using the same
    // file.
    std::ofstream(other) << "from elsewhere";
    // The stream reports no failure by itself, so a machine where the file cannot be created stops
    // here and not in the move.
    ASSERT_TRUE(std::filesystem::exists(other));
    ASSERT_TRUE(MoveFileReplacing(other.c_str(), (folder / "old").c_str()));
    EXPECT_FALSE(std::filesystem::exists(other));
    EXPECT_EQ(std::filesystem::file_size(folder / "old"), 14u);
    // A missing source fails and leaves the target alone.
    EXPECT_FALSE(MoveFileReplacing((folder / "none").c_str(), (folder / "old").c_str()));
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    EXPECT_EQ(std::filesystem::file_size(folder / "old"), 14u);
}

TEST(FileSystemTest, CopyMoveAndFreeSpace) {
    vreltest::TempFolder folder;
    std::ofstream(folder / "a") << "data";
    EXPECT_TRUE(CopyFile((folder / "a").c_str(), (folder / "b").c_str(), true));
    // The first copy created "b", so the same call now meets an existing target and `failIfExists`
    // refuses it.
    EXPECT_FALSE(CopyFile((folder / "a").c_str(), (folder / "b").c_str(), true));
    EXPECT_EQ(GetLastError(), kErrorFileExists);
    EXPECT_EQ(std::filesystem::file_size(folder / "b"), 4u);
    // The refused move must leave "a" where it is, or the move to "c" on the next line would have
    // no source.
    EXPECT_FALSE(MoveFile((folder / "a").c_str(), (folder / "b").c_str()));
    EXPECT_TRUE(MoveFile((folder / "a").c_str(), (folder / "c").c_str()));
    EXPECT_TRUE(FlushFolder(folder.Path().c_str()));
    EXPECT_FALSE(std::filesystem::exists(folder / "a"));
    std::uint64_t available = 0;
    std::uint64_t total = 0;
    // Null is accepted for a figure the caller does not want: the free space here, the total as
    // well in the failing call below.
    ASSERT_TRUE(GetDiskFreeSpaceEx(folder.Path().c_str(), &available, &total, nullptr));
    EXPECT_GT(total, 0u);
    EXPECT_LE(available, total);
    EXPECT_FALSE(GetDiskFreeSpaceEx((folder / "none").c_str(), &available, nullptr, nullptr));
    std::string name;
    EXPECT_TRUE(GetComputerName(&name));
    EXPECT_FALSE(name.empty());
}

}  // namespace
}  // namespace platform
