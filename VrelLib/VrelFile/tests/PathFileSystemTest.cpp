/*
 * Runs the path operations against real files in a temporary folder: listing, creating, deleting,
 * copying and moving. Most failures must raise the exception of their operation, but some cases
 * are quiet by design, such as listing a missing folder or asking for its free space. Each test
 * makes its own folder, so none depends on another.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "VrelFile/FileException.h"
#include "VrelFile/Path.h"
#include "vreltest/TempFolder.h"

namespace VrelFile {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const std::vector<Path>& paths) {
    std::vector<std::string> names;
    for (const auto& p : paths) {
        names.push_back(p.FileName());
    }
    return names;
}

TEST(PathFileSystemTest, ListingsCarryTheFactsOfTheirEntries) {
    vreltest::TempFolder folder;
    std::ofstream(folder / "b.txt") << "12";
    std::ofstream(folder / "a.log") << "1";
    fs::create_directory(folder / "sub");
    std::vector<Path> out;
    Path(folder.Path()).GetFileList(out);
    // The entries come sorted by name, not in the order they were made, and the folder is listed
    // among the files.
    EXPECT_EQ(Names(out), (std::vector<std::string>{"a.log", "b.txt", "sub"}));
    EXPECT_EQ(out[1].Size(), 2u);
    EXPECT_TRUE(out[2].IsDirectory());
    out.clear();
    Path(folder.Path()).GetFileList(out, "*.txt");
    EXPECT_EQ(Names(out), (std::vector<std::string>{"b.txt"}));
    out.clear();
    const bool stop = true;
    // The flag is set before the call, so the listing may stop at once; one entry is still
    // accepted.
    Path(folder.Path()).GetFileListInterruptable(out, stop);
    EXPECT_LE(out.size(), 1u);
    std::vector<Vrel::SmartPtr<Path>> shared;
    Path(folder.Path()).GetFileListSP(shared);
    EXPECT_EQ(shared.size(), 3u);
    out.clear();
    // Listing a plain file or a missing path adds nothing and raises nothing.
    Path(folder / "b.txt").GetFileList(out);
    Path(folder / "missing").GetFileList(out);
    EXPECT_TRUE(out.empty());
}

TEST(PathFileSystemTest, CreateDirAndCreateFile) {
    vreltest::TempFolder folder;
    Path deep(folder / "a/b/c");
    deep.CreateDir();
    EXPECT_TRUE(fs::is_directory(folder / "a/b/c"));
    std::ofstream(folder / "a/f") << "";
    Path blocked(folder / "a/f/g");
    try {
        // "a/f" is a file, so no folder can be made below it. The message must name the part that
        // blocked the way.
        blocked.CreateDir();
        FAIL();
    } catch (const FileCannotCreateException& e) {
        EXPECT_NE(e.What().find(u"/a/f/"), Vrel::WString::npos);
    }
    Path file(folder / "n/new.txt");
    // The missing parent "n" is created as well. A second call fails, because an existing file is
    // never taken over.
    file.CreateFileA();
    EXPECT_TRUE(fs::is_regular_file(folder / "n/new.txt"));
    EXPECT_THROW(file.CreateFileA(), FileCannotCreateException);
}

TEST(PathFileSystemTest, DeleteRespectsReadOnlyUnlessForced) {
    vreltest::TempFolder folder;
    std::ofstream(folder / "ro") << "x";
    fs::permissions(folder / "ro", fs::perms::owner_read, fs::perm_options::replace);
    Path readOnly(folder / "ro");
    // Root passes the permission checks, so these lines would prove nothing when run as root.
    if (::geteuid() != 0) {
        EXPECT_TRUE(readOnly.IsReadOnly());
        // Without force a read-only file is left alone and nothing is raised, so a caller has to
        // check whether the file is gone.
        readOnly.Delete(false);
        EXPECT_TRUE(fs::exists(folder / "ro"));
    }
    readOnly.Delete(true);
    EXPECT_FALSE(fs::exists(folder / "ro"));
    fs::create_directories(folder / "full/inner");
    std::ofstream(folder / "full/inner/x") << "x";
    Path full(folder / "full");
    // Only RecursiveDelete removes a folder that still has content.
    EXPECT_THROW(full.Delete(false), FileCannotDeleteException);
    full.RecursiveDelete(false);
    EXPECT_FALSE(fs::exists(folder / "full"));
}

// A recursive delete used to follow a link to a folder and empty the folder it points to.
TEST(PathFileSystemTest, RecursiveDeleteRemovesLinksWithoutFollowingThem) {
    vreltest::TempFolder folder;
    fs::create_directories(folder / "keep");
    std::ofstream(folder / "keep/precious") << "x";
    fs::create_directories(folder / "tree");
    fs::create_directory_symlink(folder / "keep", folder / "tree/link");
    // exists() is false for a link without a target, so a delete that asked it first would leave
    // this link behind and could not remove "tree".
    fs::create_symlink(folder / "gone", folder / "tree/dangling");
    Path(folder / "tree").RecursiveDelete(true);
    EXPECT_FALSE(fs::exists(folder / "tree"));
    EXPECT_TRUE(fs::exists(folder / "keep/precious"));
}

TEST(PathFileSystemTest, CopyMoveRenameAndDiskSpace) {
    vreltest::TempFolder folder;
    std::ofstream(folder / "a") << "data";
    Path a(folder / "a");
    a.Copy(folder / "b", false);
    // The flag decides about an existing target: false raises, true replaces it.
    EXPECT_THROW(a.Copy(folder / "b", false), FileCannotCopyException);
    a.Copy(folder / "b", true);
    Path moving(folder / "a");
    EXPECT_THROW(moving.Move(folder / "b"), FileCannotMoveException);
    // A failed move leaves the object on its old path; only a successful one changes it.
    EXPECT_EQ(moving.FullPath(), folder / "a");
    moving.Move(folder / "c");
    EXPECT_EQ(moving.FullPath(), folder / "c");
    moving.Rename(folder / "d");
    EXPECT_TRUE(fs::exists(folder / "d"));
    EXPECT_THROW(Path::Rename(folder / "none", folder / "e"), FileCannotMoveException);
    EXPECT_GT(Path(folder / "d").GetAvailableDiskSpace(), 0u);
    // A missing folder gives 0 instead of an exception, the same answer as a full disk.
    EXPECT_EQ(Path("/no/such/folder/x").GetAvailableDiskSpace(), 0u);
}

}  // namespace
}  // namespace VrelFile
