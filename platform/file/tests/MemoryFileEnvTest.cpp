// The in-memory file system answers as the POSIX one does: each case runs on both, the POSIX one
// in a temporary folder, the in-memory one under the same path, which stays empty on disk.
#include "vreltest/MemoryFileEnv.h"

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "platform/File.h"
#include "platform/FileMapping.h"
#include "platform/SystemError.h"
#include "vreltest/TempFolder.h"

namespace vreltest {
namespace {

constexpr std::uint32_t kReadWrite = platform::GENERIC_READ | platform::GENERIC_WRITE;
constexpr std::uint32_t kShareAll = platform::FILE_SHARE_READ | platform::FILE_SHARE_WRITE;
const platform::HANDLE kInvalid = platform::INVALID_HANDLE_VALUE;

// The parameter picks the file system: true a MemoryFileEnv made new for the test, false the one
// PosixFileEnv() gives. Test bodies reach files through Env() and full paths from Path(), so one
// body runs on both. `m_dir` exists on disk in either run; for the memory run it only lends its
// path.
class FileEnvConformanceTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam()) {
            // The test's folder and those above it, in memory alone.
            m_memory = std::make_unique<MemoryFileEnv>();
            // A folder can be created only inside an existing one, so the path is built from the
            // top. For "/tmp/x" the search from index 1 skips the root slash and finds index 4,
            // which creates "/tmp"; the next search finds nothing, substr then takes the whole
            // path, "/tmp/x" is created and the loop ends.
            for (std::size_t slash = m_dir.Path().find('/', 1);;
                 slash = m_dir.Path().find('/', slash + 1)) {
                ASSERT_TRUE(m_memory->CreateFolder(m_dir.Path().substr(0, slash).c_str()));
                if (slash == std::string::npos) {
                    break;
                }
            }
        }
    }
    // Runs while `m_dir` still exists. An entry found there after a memory run would mean that a
    // call had reached the disk.
    void TearDown() override {
        if (GetParam()) {
            EXPECT_TRUE(std::filesystem::is_empty(m_dir.Path()));
        }
    }
    // `m_memory` is null in the POSIX run and may be dereferenced only when the parameter is true.
    platform::FileEnv& Env() {
        return GetParam() ? static_cast<platform::FileEnv&>(*m_memory) : platform::PosixFileEnv();
    }
    std::string Path(const std::string& name) { return m_dir / name; }
    // Returns kInvalid on failure with the reason left in the last error. The caller owns the
    // handle and closes it through Env(), the same file system that opened it.
    platform::HANDLE Open(const std::string& name, std::uint32_t access, std::uint32_t share,
                          std::uint32_t disposition) {
        return Env().OpenFile(Path(name).c_str(), access, share, disposition,
                              platform::FILE_ATTRIBUTE_NORMAL);
    }
    // Creates the file with the bytes and closes it.
    void Put(const std::string& name, const std::string& bytes) {
        // Shares nothing, so the file must not be open elsewhere when Put is called. Earlier
        // content is dropped by CREATE_ALWAYS.
        const platform::HANDLE file = Open(name, kReadWrite, 0, platform::CREATE_ALWAYS);
        // A failed assertion returns from Put only; the calling test goes on.
        ASSERT_NE(file, kInvalid) << name;
        std::uint32_t done = 0;
        EXPECT_TRUE(
            Env().Write(file, bytes.data(), static_cast<std::uint32_t>(bytes.size()), &done));
        EXPECT_TRUE(Env().Close(file));
    }
    // Reads up to `size` bytes at `offset` and shrinks the result to what was there. Tests ask for
    // more than they expect, so surplus bytes in the file would show as a longer string.
    std::string Get(platform::HANDLE file, std::size_t size, std::uint64_t offset = 0) {
        std::string bytes(size, '\0');
        std::size_t done = 0;
        EXPECT_TRUE(Env().ReadAt(file, bytes.data(), size, offset, &done));
        bytes.resize(done);
        return bytes;
    }

    TempFolder m_dir;
    std::unique_ptr<MemoryFileEnv> m_memory;
};

TEST_P(FileEnvConformanceTest, DispositionsCreateOpenAndTruncateAsTheySay) {
    // One row: whether the file exists beforehand with the three bytes "abc", whether the open
    // succeeds, and then either the error (checked only on failure) or the size (checked only on
    // success). Size 3 means the content was kept, 0 that the file is new or was emptied.
    struct Case {
        std::uint32_t disposition;
        bool exists;
        bool opens;
        std::uint32_t error;
        std::uint64_t size;  // after opening
    };
    const Case cases[] = {
        {platform::CREATE_NEW, false, true, 0, 0},
        {platform::CREATE_NEW, true, false, platform::kErrorFileExists, 0},
        {platform::CREATE_ALWAYS, true, true, 0, 0},
        {platform::OPEN_EXISTING, true, true, 0, 3},
        {platform::OPEN_EXISTING, false, false, platform::kErrorFileNotFound, 0},
        {platform::OPEN_ALWAYS, true, true, 0, 3},
        {platform::OPEN_ALWAYS, false, true, 0, 0},
        {platform::TRUNCATE_EXISTING, true, true, 0, 0},
        {platform::TRUNCATE_EXISTING, false, false, platform::kErrorFileNotFound, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A fresh name for each row, so the file left by one row cannot decide the result of the
        // next.
        const std::string name = "f" + std::to_string(n++);
        if (c.exists) {
            Put(name, "abc");
        }
        const platform::HANDLE file = Open(name, kReadWrite, 0, c.disposition);
        ASSERT_EQ(file != kInvalid, c.opens) << name;
        if (!c.opens) {
            EXPECT_EQ(platform::GetLastError(), c.error) << name;
            continue;
        }
        // No row expects 99, so a call that succeeds without storing a size is noticed.
        std::uint64_t size = 99;
        EXPECT_TRUE(Env().Size(file, &size));
        EXPECT_EQ(size, c.size) << name;
        EXPECT_TRUE(Env().Close(file));
    }
    // A file in a folder that is not there; a folder opened as a file.
    EXPECT_EQ(Open("none/f", kReadWrite, 0, platform::CREATE_ALWAYS), kInvalid);
    // A missing folder in the path of an open gives kErrorFileNotFound, the same error as a
    // missing file.
    EXPECT_EQ(platform::GetLastError(), platform::kErrorFileNotFound);
    ASSERT_TRUE(Env().CreateFolder(Path("sub").c_str()));
    EXPECT_EQ(Open("sub", platform::GENERIC_READ, kShareAll, platform::OPEN_EXISTING), kInvalid);
    EXPECT_EQ(platform::GetLastError(), platform::kErrorAccessDenied);
}

TEST_P(FileEnvConformanceTest, ShareModesRefuseWhatTheLocksRefuse) {
    Put("s", "x");
    // One row: the first handle stays open while the second open is tried on the same file, so the
    // result depends on both pairs of access and share mode.
    struct Case {
        std::uint32_t firstAccess, firstShare, secondAccess, secondShare;
        bool secondOpens;
    };
    // Offering FILE_SHARE_READ does not let a reader in beside a writer, as the second row shows.
    // A writer gets in beside a reader only when both share writing: the fourth row opens, the
    // last, where the second handle shares nothing, does not.
    const Case cases[] = {
        // A writer that shares nothing excludes everyone.
        {kReadWrite, 0, platform::GENERIC_READ, kShareAll, false},
        {kReadWrite, platform::FILE_SHARE_READ, platform::GENERIC_READ, kShareAll, false},
        // Readers share; a writer that shares all beside a reader.
        {platform::GENERIC_READ, kShareAll, platform::GENERIC_READ, platform::FILE_SHARE_READ,
         true},
        {platform::GENERIC_READ, kShareAll, kReadWrite, kShareAll, true},
        // A reader excludes a writer that does not share.
        {platform::GENERIC_READ, kShareAll, kReadWrite, 0, false},
    };
    for (const Case& c : cases) {
        const platform::HANDLE first =
            Open("s", c.firstAccess, c.firstShare, platform::OPEN_EXISTING);
        ASSERT_NE(first, kInvalid);
        const platform::HANDLE second =
            Open("s", c.secondAccess, c.secondShare, platform::OPEN_EXISTING);
        EXPECT_EQ(second != kInvalid, c.secondOpens) << c.firstShare << " " << c.secondShare;
        if (second != kInvalid) {
            Env().Close(second);
        } else {
            EXPECT_EQ(platform::GetLastError(), platform::kErrorSharingViolation);
        }
        // Both handles have to be closed before the next row, or they would take part in its
        // result.
        EXPECT_TRUE(Env().Close(first));
    }
    // Closed, the file opens for a lone writer again.
    const platform::HANDLE again = Open("s", kReadWrite, 0, platform::OPEN_EXISTING);
    EXPECT_NE(again, kInvalid);
    Env().Close(again);
}

TEST_P(FileEnvConformanceTest, ReadsWritesSeeksAndCutsAtTheirPlaces) {
    const platform::HANDLE file = Open("d", kReadWrite, 0, platform::CREATE_NEW);
    ASSERT_NE(file, kInvalid);
    std::uint32_t done = 0;
    ASSERT_TRUE(Env().Write(file, "hello world", 11, &done));
    EXPECT_EQ(done, 11u);
    // Offset 6 is the "w" of "world", which becomes a capital.
    EXPECT_TRUE(Env().WriteAt(file, "W", 1, 6));
    EXPECT_TRUE(Env().WriteAt(file, "!", 1, 14));  // past the end: a hole of zeros
    // Byte 14 is now the last, so the size is 15: eleven written bytes, three zeros for offsets 11
    // to 13 and the "!". Twenty are asked for and fifteen come back.
    EXPECT_EQ(Get(file, 20), std::string("hello World\0\0\0!", 15));
    std::uint64_t position = 0;
    // Ten back from the end of 15 is position 5, the space before "World".
    ASSERT_TRUE(Env().Seek(file, -10, &position, platform::FILE_END));
    EXPECT_EQ(position, 5u);
    char bytes[4] = {};
    ASSERT_TRUE(Env().Read(file, bytes, 4, &done));
    EXPECT_EQ(std::string(bytes, done), " Wor");
    // The read of four bytes moved the position from 5 to 9; two back is 7, and Truncate cuts
    // there, which leaves the 7 bytes checked below.
    ASSERT_TRUE(Env().Seek(file, -2, &position, platform::FILE_CURRENT));
    ASSERT_TRUE(Env().Truncate(file));
    std::uint64_t size = 0;
    EXPECT_TRUE(Env().Size(file, &size));
    EXPECT_EQ(size, 7u);
    EXPECT_FALSE(Env().Seek(file, -1, nullptr, platform::FILE_BEGIN));
    EXPECT_TRUE(Env().Sync(file));
    EXPECT_TRUE(Env().Close(file));
    // A closed handle is no longer known, so closing it again fails instead of passing unnoticed.
    EXPECT_FALSE(Env().Close(file));
}

TEST_P(FileEnvConformanceTest, ViewsAndFileShareTheirBytesAndAWritableMappingGrowsTheFile) {
    const std::uint32_t granule = platform::GetAllocationGranularity();
    const platform::HANDLE file = Open("m", kReadWrite, 0, platform::CREATE_NEW);
    ASSERT_NE(file, kInvalid);
    // Nothing to map in an empty file read-only; a writable mapping grows it.
    EXPECT_EQ(Env().Map(file, platform::PAGE_READONLY, 0), nullptr);
    // The `ull` makes the product 64 bits wide before it is passed as a size. The file grows at
    // once to two granules, as the size check shows, before a view exists.
    const platform::HANDLE mapping = Env().Map(file, platform::PAGE_READWRITE, 2ull * granule);
    ASSERT_NE(mapping, nullptr);
    std::uint64_t size = 0;
    EXPECT_TRUE(Env().Size(file, &size));
    EXPECT_EQ(size, 2ull * granule);
    EXPECT_EQ(Env().MapView(mapping, platform::FILE_MAP_WRITE, 1, 10), nullptr);
    EXPECT_EQ(platform::GetLastError(), platform::kErrorMappedAlignment);
    // The offset is aligned, but granule + 1 bytes from there would end one byte past the two
    // granules of the mapping.
    EXPECT_EQ(Env().MapView(mapping, platform::FILE_MAP_WRITE, granule, granule + 1), nullptr);
    // Size 0 maps the rest of the mapping, so view[0] is the file's byte at offset `granule`.
    auto* view = static_cast<char*>(Env().MapView(mapping, platform::FILE_MAP_WRITE, granule, 0));
    ASSERT_NE(view, nullptr);
    view[0] = 'v';
    // Checked in both directions and before SyncView: a byte stored in the view is read through
    // the file, and one written through the file appears in the view. SyncView is therefore not
    // needed for the two to agree.
    EXPECT_EQ(Get(file, 1, granule), "v");
    EXPECT_TRUE(Env().WriteAt(file, "f", 1, granule + 1));
    EXPECT_EQ(view[1], 'f');
    EXPECT_TRUE(Env().SyncView(view, 2));
    EXPECT_TRUE(Env().Unmap(view));
    // The first call released the view, so its address no longer names one.
    EXPECT_FALSE(Env().Unmap(view));
    EXPECT_TRUE(Env().Close(mapping));
    EXPECT_TRUE(Env().Close(file));
}

TEST_P(FileEnvConformanceTest, NamesAndFoldersAreRenamedAndDeletedAsOnDisk) {
    ASSERT_TRUE(Env().CreateFolder(Path("a").c_str()));
    EXPECT_FALSE(Env().CreateFolder(Path("a").c_str()));
    EXPECT_EQ(platform::GetLastError(), platform::kErrorFileExists);
    // Parents are not created on the way: "x" does not exist, so "x/y" fails.
    EXPECT_FALSE(Env().CreateFolder(Path("x/y").c_str()));
    Put("a/one", "1");
    Put("two", "2");
    // Only the directory bit is compared here; for the plain file below the whole value must be
    // FILE_ATTRIBUTE_NORMAL.
    EXPECT_EQ(Env().Attributes(Path("a").c_str()) & platform::FILE_ATTRIBUTE_DIRECTORY,
              platform::FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(Env().Attributes(Path("two").c_str()), platform::FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(Env().Attributes(Path("none").c_str()), 0xFFFFFFFFu);
    // A rename never replaces; a folder moves with what it holds.
    EXPECT_FALSE(Env().Rename(Path("two").c_str(), Path("a/one").c_str()));
    EXPECT_EQ(platform::GetLastError(), platform::kErrorAlreadyExists);
    EXPECT_FALSE(Env().Rename(Path("none").c_str(), Path("three").c_str()));
    ASSERT_TRUE(Env().Rename(Path("a").c_str(), Path("b").c_str()));
    // Moving the folder has to change the path of what it holds: "a/one" is gone and the same file
    // answers as "b/one".
    EXPECT_EQ(Env().Attributes(Path("a/one").c_str()), 0xFFFFFFFFu);
    EXPECT_EQ(Env().Attributes(Path("b/one").c_str()), platform::FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(Env().SyncFolder(Path("b").c_str()));
    // A folder that holds a file is not removed; a deleted file stays readable while open.
    EXPECT_FALSE(Env().RemoveFolder(Path("b").c_str()));
    EXPECT_EQ(platform::GetLastError(), platform::kErrorDirNotEmpty);
    // Opened before the deletion, because afterwards the content can be reached only through this
    // handle.
    const platform::HANDLE open =
        Env().OpenFile(Path("b/one").c_str(), platform::GENERIC_READ, kShareAll,
                       platform::OPEN_EXISTING, platform::FILE_ATTRIBUTE_NORMAL);
    ASSERT_NE(open, kInvalid);
    EXPECT_TRUE(Env().Delete(Path("b/one").c_str()));
    // The name disappears at the first Delete although a handle is still open, so the second finds
    // nothing.
    EXPECT_FALSE(Env().Delete(Path("b/one").c_str()));
    EXPECT_EQ(platform::GetLastError(), platform::kErrorFileNotFound);
    EXPECT_EQ(Get(open, 4), "1");
    EXPECT_TRUE(Env().Close(open));
    // The deleted file was the folder's only entry, so the removal refused above now succeeds.
    EXPECT_TRUE(Env().RemoveFolder(Path("b").c_str()));
    std::uint64_t available = 0;
    EXPECT_TRUE(Env().FreeSpace(m_dir.Path().c_str(), &available));
    EXPECT_GT(available, 0u);
}

// The atomic replacement: the new bytes under the old name, no temporary file left; a rename
// that replaces takes a file's place only; a replacement stopped before its rename, or one in a
// folder that is not there, leaves everything as it was.
TEST_P(FileEnvConformanceTest, AReplacementPutsTheNewBytesInPlaceOrChangesNothing) {
    Put("f", "old bytes");
    Put("g", "other");
    ASSERT_TRUE(Env().CreateFolder(Path("sub").c_str()));
    // "g" takes the place of "f", whose content is now "other"; the name "g" must be gone.
    EXPECT_TRUE(Env().RenameReplacing(Path("g").c_str(), Path("f").c_str()));
    EXPECT_EQ(Env().Attributes(Path("g").c_str()), 0xFFFFFFFFu);
    // A file cannot take the place of a folder. The refusal leaves "f" in being for the
    // replacements that follow.
    EXPECT_FALSE(Env().RenameReplacing(Path("f").c_str(), Path("sub").c_str()));
    // 70000 bytes are more than 64 KiB and far longer than what they replace, so a write cut short
    // would show in the comparison.
    const std::string bytes(70000, 'n');
    ASSERT_TRUE(Env().ReplaceFile(Path("f"), Path("f.tmp"), bytes.data(), bytes.size()));
    EXPECT_EQ(Env().Attributes(Path("f.tmp").c_str()), 0xFFFFFFFFu);
    // Opens "f" by name on each call, so it sees the file that bears the name at that moment.
    // Asking for 100000 bytes leaves room for surplus ones to show, and the handle is closed
    // before the next replacement.
    auto contents = [&] {
        const platform::HANDLE file =
            Open("f", platform::GENERIC_READ, kShareAll, platform::OPEN_EXISTING);
        EXPECT_NE(file, kInvalid);
        const std::string read = Get(file, 100000);
        Env().Close(file);
        return read;
    };
    EXPECT_EQ(contents(), bytes);
    // Stopped before the rename, with the stopper's error.
    bool asked = false;
    // The callback is asked before the rename, and false gives up the replacement. The temporary
    // file is removed after that, yet the error set by the callback must still be the last one
    // when ReplaceFile returns.
    EXPECT_FALSE(Env().ReplaceFile(Path("f"), Path("f.tmp"), "x", 1, [&] {
        asked = true;
        platform::SetLastError(platform::kErrorWriteFault);
        return false;
    }));
    EXPECT_TRUE(asked);
    EXPECT_EQ(platform::GetLastError(), platform::kErrorWriteFault);
    // The name still leads to the 70000 bytes and not to the "x" that was to replace them.
    EXPECT_EQ(contents(), bytes);
    EXPECT_EQ(Env().Attributes(Path("f.tmp").c_str()), 0xFFFFFFFFu);
    EXPECT_FALSE(Env().ReplaceFile(Path("none/f"), Path("none/f.tmp"), "x", 1));
    EXPECT_EQ(platform::GetLastError(), platform::kErrorFileNotFound);
}

// Runs the fixture's tests once for each value, false on the POSIX file system and true on the
// in-memory one. The generated suffix must differ between values and may hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(FileSystems, FileEnvConformanceTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Memory" : "Posix";
                         });

// Normal drops repeated slashes, "." parts and a trailing slash, lets ".." cancel the part before
// it and puts a missing root slash in front. Different spellings of a path thus lead to one entry,
// which the second half checks on an environment of its own.
TEST(MemoryFileEnvTest, PathsAreKeptInTheirNormalForm) {
    EXPECT_EQ(MemoryFileEnv::Normal("/a//b/./c/"), "/a/b/c");
    EXPECT_EQ(MemoryFileEnv::Normal("/a/../b"), "/b");
    EXPECT_EQ(MemoryFileEnv::Normal("/"), "/");
    EXPECT_EQ(MemoryFileEnv::Normal("a"), "/a");
    MemoryFileEnv env;
    // The folder has to exist first, since opening with CREATE_NEW does not create the folders
    // above the file.
    ASSERT_TRUE(env.CreateFolder("/x"));
    const platform::HANDLE file =
        env.OpenFile("/x//f", kReadWrite, 0, platform::CREATE_NEW, platform::FILE_ATTRIBUTE_NORMAL);
    ASSERT_NE(file, kInvalid);
    EXPECT_TRUE(env.WriteAt(file, "bytes", 5, 0));
    // Counts handles not yet closed: 1 here and 0 once the file is closed, so a test can use it to
    // find a handle that was left open.
    EXPECT_EQ(env.OpenHandles(), 1u);
    env.Close(file);
    // Folders and files are listed together without the root, and the file opened as "/x//f"
    // appears as "/x/f".
    EXPECT_EQ(env.Paths(), (std::vector<std::string>{"/x", "/x/f"}));
    // The path asked for is normalised as well, so "/x/./f" finds the same file, and the content
    // can be read although no handle is open.
    EXPECT_EQ(env.Contents("/x/./f"), "bytes");
    EXPECT_EQ(env.OpenHandles(), 0u);
}

}  // namespace
}  // namespace vreltest
