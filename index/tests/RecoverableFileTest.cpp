/*
 * Checks files that are replaced in two steps, and the stream classes beneath them. PreCommit
 * writes the new content to a transit file, whose name ends in "!", and Commit puts it in the
 * place of the valid file; Rollback returns to the valid content. State() is 1 while a transit
 * file awaits that decision and 0 otherwise. The stream tests cover creation modes and sharing, on
 * disk and in memory, and the order of renames and folder syncs.
 */
#include "index/RecoverableFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "CallFileEnv.h"
#include "IndexTestFolder.h"
#include "index/IndexErrors.h"
#include "index/IndexFileSystem.h"
#include "vreltest/MemoryFileEnv.h"

namespace IndexEngine {
namespace {

using testing::Exists;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// A recoverable file holding one text.
class TTextFile : public TDesktopIndexRecoverableFile {
public:
    explicit TTextFile(const std::string& name) : TTextFile(platform::PosixFileEnv(), name) {}
    TTextFile(platform::FileEnv& env, const std::string& name)
        : TDesktopIndexRecoverableFile(env, name, kPlainStreamClass) {
        // Opened here and not in the base constructor, because only now do virtual calls reach the
        // overrides below and does text exist to be filled.
        Open();
    }
    // The whole stream is the text, with no header or length, so tests can compare the file's
    // bytes with text directly. An empty file gives an empty text.
    void LoadFromStream(vcl::TStream& stream) override {
        text.assign(static_cast<std::size_t>(stream.GetSize()), '\0');
        stream.ReadBuffer(text.data(), static_cast<std::int32_t>(text.size()));
    }
    void SaveToStream(vcl::TStream& stream) override {
        stream.WriteBuffer(text.data(), static_cast<std::int32_t>(text.size()));
    }
    void Clear() override {
        text.clear();
        TDesktopIndexRecoverableFile::Clear();
    }
    std::string text;
};

// The file exists on disk as soon as the object is made, before any commit.
TEST(RecoverableFileTest, NewNameCreatesAnEmptyValidFile) {
    TempFolder dir;
    TTextFile file(dir.File("a.dif"));
    EXPECT_EQ(file.State(), 0);
    EXPECT_TRUE(Exists(dir.File("a.dif")));
    EXPECT_EQ(file.text, "");
}

TEST(RecoverableFileTest, CommitReplacesTheValidFileAndRollbackRestoresIt) {
    TempFolder dir;
    TTextFile file(dir.File("a.dif"));
    file.text = "one";
    file.MarkChanged();
    file.PreCommit();
    EXPECT_EQ(file.State(), 1);
    EXPECT_EQ(ReadBytes(dir.File("a.dif!")), "one");
    file.Commit();
    EXPECT_EQ(file.State(), 0);
    EXPECT_EQ(ReadBytes(dir.File("a.dif")), "one");
    EXPECT_FALSE(Exists(dir.File("a.dif!")));

    // Nothing was pre-committed here, so the rollback only has to replace the changed text in
    // memory with the content of the valid file.
    file.text = "two";
    file.MarkChanged();
    file.Rollback();
    EXPECT_EQ(file.text, "one");
    // This time the rollback comes after PreCommit, so it must also leave no transit file behind.
    file.text = "three";
    file.PreCommit();
    file.Rollback();
    EXPECT_EQ(file.text, "one");
    EXPECT_FALSE(Exists(dir.File("a.dif!")));
}

// Each round sets up the files an interruption would leave and opens them anew. The inner blocks
// end one object's life before the next round writes a transit file or looks at the result.
TEST(RecoverableFileTest, OpeningFinishesOrLeavesAnInterruptedCommit) {
    TempFolder dir;
    // Valid file missing, transit present: the commit is finished.
    WriteBytes(dir.File("b.dif!"), "new");
    // A file ending in "~" is a leftover: opening removes it and takes its content from the "!"
    // file.
    WriteBytes(dir.File("b.dif~"), "half");
    {
        TTextFile file(dir.File("b.dif"));
        EXPECT_EQ(file.State(), 0);
        EXPECT_EQ(file.text, "new");
        EXPECT_FALSE(Exists(dir.File("b.dif~")));
        EXPECT_FALSE(Exists(dir.File("b.dif!")));
    }
    // Both present: state 1 with the old content; the owner decides.
    WriteBytes(dir.File("b.dif!"), "newer");
    {
        TTextFile file(dir.File("b.dif"));
        EXPECT_EQ(file.State(), 1);
        EXPECT_EQ(file.text, "new");
        file.Commit();
        // The commit of a file found pre-committed brings the new content into memory.
        EXPECT_EQ(file.text, "newer");
    }
    EXPECT_EQ(ReadBytes(dir.File("b.dif")), "newer");
    // The valid file now holds "newer", so a rollback has to discard "dropped" and keep that.
    WriteBytes(dir.File("b.dif!"), "dropped");
    {
        TTextFile file(dir.File("b.dif"));
        file.Rollback();
        EXPECT_EQ(file.text, "newer");
    }
    EXPECT_FALSE(Exists(dir.File("b.dif!")));
    TDesktopIndexRecoverableFile::DeleteFiles(platform::PosixFileEnv(), dir.File("b.dif"));
    EXPECT_FALSE(Exists(dir.File("b.dif")));
}

// On disk and in memory alike: the index's creation rules and share modes.
class IndexFileStreamOnBothTest : public ::testing::TestWithParam<bool> {};

TEST_P(IndexFileStreamOnBothTest, CreationModesRefuseWhatTheyMust) {
    TempFolder dir;
    vreltest::MemoryFileEnv memory;
    platform::FileEnv& env =
        GetParam() ? static_cast<platform::FileEnv&>(memory) : platform::PosixFileEnv();
    // The memory file system does not know the temporary folder made on disk, so the path has to
    // be created there too.
    ASSERT_TRUE(IndexFiles::ForceFolders(env, dir.Path()));
    const std::string name = dir.File("s.bin");
    // Caught by hand, unlike the cases below, because the message is checked as well as the type.
    // Creating a file with read access alone is refused.
    try {
        TDesktopIndexFileStream stream(env, name, kAccessRead, kShareRead, kCreateNew);
        FAIL();
    } catch (const vcl::EFCreateError& e) {
        EXPECT_NE(e.Message().find("(not possible with TDesktopIndexFileStream)"),
                  std::string::npos);
    }
    EXPECT_THROW(TDesktopIndexZemFileStream(env, name, kAccessRead, kShareRead, kCreateAlways),
                 vcl::EFCreateError);
    // These openings fail because the file is missing, which also shows that the refused creations
    // above left nothing behind. The two stream classes are checked for different exception types.
    EXPECT_THROW(TDesktopIndexZemFileStream(env, name, kAccessRead, kShareRead, kOpenExisting),
                 vcl::EStreamError);
    EXPECT_THROW(TDesktopIndexFileStream(env, name, kAccessRead, kShareRead, kOpenExisting),
                 vcl::EFOpenError);
    { TDesktopIndexFileStream created(env, name, kAccessReadWrite, kShareNone, kCreateNew); }
    // The stream that made the file is closed by now, so the refusal comes from the file's
    // existence and not from its share mode.
    EXPECT_THROW(TDesktopIndexFileStream(env, name, kAccessReadWrite, kShareNone, kCreateNew),
                 vcl::EFCreateError);
    // A second writer is refused while the first lets nobody write.
    TDesktopIndexFileStream writer(env, name, kAccessReadWrite, kShareRead, kOpenExisting);
    // The first writer shares reading only, and this opening asks to write as well.
    EXPECT_THROW(TDesktopIndexFileStream(env, name, kAccessReadWrite, kShareRead, kOpenExisting),
                 vcl::EFOpenError);
    // The names were paths in a real folder, so an empty folder proves that the memory run did not
    // touch the disk.
    if (GetParam()) {
        EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    }
}

INSTANTIATE_TEST_SUITE_P(FileSystems, IndexFileStreamOnBothTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Memory" : "Posix";
                         });

// A temporary file is created like kCreateAlways (truncated, refused read-only) but leaves the
// folder's sync to the rename that publishes it; a recoverable file's commit still syncs the
// folder after each rename, and what it wrote reads back.
TEST(IndexFileStreamTest, TemporaryFilesLeaveTheFolderSyncToTheirRename) {
    TempFolder dir;
    std::vector<std::string> events;
    std::string trimmed = dir.Path();
    while (trimmed.size() > 1 && trimmed.back() == '/') {
        trimmed.pop_back();
    }
    // Logs each reported call as its kind and the last part of its path: "r" for a rename, "f" for
    // a folder sync. Trailing slashes are cut so that a folder gets the same entry with or without
    // them.
    testing::CallFileEnv files(platform::PosixFileEnv(), [&](char kind, const std::string& path) {
        std::string name = path;
        while (name.size() > 1 && name.back() == '/') {
            name.pop_back();
        }
        events.push_back(std::string(1, kind) + " " + name.substr(name.rfind('/') + 1));
        return true;
    });
    EXPECT_THROW(TDesktopIndexFileStream(files, dir.File("r.bin"), kAccessRead, kShareRead,
                                         kCreateTemporary),
                 vcl::EFCreateError);
    EXPECT_THROW(TDesktopIndexZemFileStream(files, dir.File("r.bin"), kAccessRead, kShareRead,
                                            kCreateTemporary),
                 vcl::EFCreateError);
    // The old content is longer than the new, so a file that was not truncated would show a
    // remaining tail. The second stream class in turn has to truncate what the first one wrote.
    WriteBytes(dir.File("t.bin"), "old content");
    for (TDesktopIndexStreamClass streamClass : {kPlainStreamClass, kMappedStreamClass}) {
        auto stream =
            streamClass(files, dir.File("t.bin"), kAccessReadWrite, kShareNone, kCreateTemporary);
        EXPECT_EQ(stream->GetSize(), 0);
        stream->WriteBuffer("new", 3);
    }
    EXPECT_EQ(ReadBytes(dir.File("t.bin")), "new");
    const std::string folderSync = "f " + trimmed.substr(trimmed.rfind('/') + 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), folderSync), 0);
    // Starts the log afresh, so that what follows concerns the commit alone.
    events.clear();
    {
        TTextFile file(files, dir.File("c.dif"));
        file.text = "committed";
        file.MarkChanged();
        file.PreCommit();
        file.Commit();
    }
    // Each rename is followed by the sync of the folder.
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].rfind("r ", 0) == 0) {
            // Stops the test when a rename is the last entry, since reading the next one would go
            // past the end of the log.
            ASSERT_LT(i + 1, events.size());
            EXPECT_EQ(events[i + 1], folderSync) << events[i];
        }
    }
    TTextFile reopened(dir.File("c.dif"));
    EXPECT_EQ(reopened.text, "committed");
}

}  // namespace
}  // namespace IndexEngine
