/*
 * Exercises the list of file moves and deletions that wait for the next start: actions are queued,
 * read back, applied, and applied again after a kill. The fixture points the list at "pending" in
 * the scratch folder, and P and Write turn short names into paths there. The last test is separate
 * and checks global folder lookup and module file names against a registry store of its own.
 */
#include "Zem/PendingFileActions.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>

#include <fstream>
#include <sstream>

#include "ScratchFolder.h"
#include "Zem/FileHelpers.h"
#include "Zem/RegistryPaths.h"
#include "Zem/SystemHelpers.h"

namespace Zem {
namespace {

// A file that is missing gives an empty string, so tests use Exists where absence matters.
std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Exists(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a dangling symbolic link still counts as existing.
    return ::lstat(path.c_str(), &st) == 0;
}

class PendingFileActionsTest : public Zem::testing::RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        SetPendingFileActionsPathForTesting(m_folder.Path() + "pending");
    }
    void TearDown() override { SetPendingFileActionsPathForTesting(std::string()); }
    std::string P(const std::string& name) const { return m_folder.Path() + name; }
    void Write(const std::string& name, const std::string& text) const {
        // The stream is a temporary, so the text is written out and the file closed when the
        // statement ends.
        std::ofstream(P(name)) << text;
    }
};

TEST_F(PendingFileActionsTest, ReplacementsAndDeletionsWaitForTheNextStartInOrder) {
    Write("a.new", "new");
    Write("a", "old");
    Write("b", "gone");
    RenameFileOnReboot(P("a.new"), P("a"));
    DeleteFileOnReboot(P("b"));
    // Names with separators of the list's own format survive the round trip.
    Write("c\t%0A\nd", "x");
    // The name holds a tab, a line break and a literal "%0A". Written unescaped, the first two
    // would split the entry, and the third could come back as a line break.
    DeleteFileOnReboot(P("c\t%0A\nd"));
    ASSERT_EQ(ReadPendingFileActions().size(), 3u);
    EXPECT_EQ(ReadPendingFileActions()[2].source, P("c\t%0A\nd"));
    // Queueing alone changes no file; "a" is replaced only by the apply.
    EXPECT_EQ(Read(P("a")), "old");

    // The result counts the actions done. With all three done the list file itself is removed, not
    // left empty.
    EXPECT_EQ(ApplyPendingFileActions(), 3);
    EXPECT_EQ(Read(P("a")), "new");
    EXPECT_FALSE(Exists(P("a.new")));
    EXPECT_FALSE(Exists(P("b")));
    EXPECT_FALSE(Exists(P("c\t%0A\nd")));
    EXPECT_TRUE(ReadPendingFileActions().empty());
    EXPECT_FALSE(Exists(P("pending")));
}

TEST_F(PendingFileActionsTest, AFailingActionStaysPendingAndADamagedLineIsDropped) {
    Write("src", "x");
    ::mkdir(P("dir").c_str(), 0700);
    Write("dir/keep", "x");
    MoveFileOnReboot(P("src"), P("dir"));  // a file cannot replace a folder that holds files
    {
        std::ofstream out(P("pending"), std::ios::app);
        // Appends three damaged lines after the valid one: an unknown action letter, a move with
        // one path, and a bad percent escape. Reading skips them, so one action is left.
        out << "X\tjunk\nM\tonly-one-field\nD\t%zz\n";
    }
    EXPECT_EQ(ReadPendingFileActions().size(), 1u);
    // The move fails, so it is not counted and stays in the list for another try.
    EXPECT_EQ(ApplyPendingFileActions(), 0);
    ASSERT_EQ(ReadPendingFileActions().size(), 1u);
    EXPECT_TRUE(Exists(P("src")));
}

// A start with nothing pending leaves no file behind (no list, no lock file).
TEST_F(PendingFileActionsTest, NothingPendingMakesNoFile) {
    EXPECT_EQ(ApplyPendingFileActions(), 0);
    EXPECT_FALSE(std::filesystem::exists(P("pending")));
    EXPECT_FALSE(std::filesystem::exists(P("pending.lock")));
}

TEST_F(PendingFileActionsTest, DeleteNowOrOnRebootDeletesAtOnceWhenItCan) {
    Write("f", "x");
    ::chmod(P("f").c_str(), 0400);
    // Mode 0400 does not stop this: on POSIX, deleting a name needs write permission on its
    // folder, not on the file.
    EXPECT_TRUE(DeleteFileNowOrOnReboot(P("f")));
    EXPECT_FALSE(Exists(P("f")));
    EXPECT_TRUE(ReadPendingFileActions().empty());
    // A folder is no file: its deletion is put off.
    ::mkdir(P("d").c_str(), 0700);
    EXPECT_FALSE(DeleteFileNowOrOnReboot(P("d")));
    EXPECT_EQ(ReadPendingFileActions().size(), 1u);
}

TEST_F(PendingFileActionsTest, AnUnwritableListRaisesOnRebootError) {
    // The list's parent folder does not exist, so the action cannot be stored, and the caller must
    // hear of it.
    SetPendingFileActionsPathForTesting(P("no-such-folder/pending"));
    EXPECT_THROW(DeleteFileOnReboot(P("x")), EOnRebootError);
}

// A kill at any point of the apply leaves every action done exactly once or still pending.
TEST_F(PendingFileActionsTest, AKillDuringTheApplyLosesAndRepeatsNoAction) {
    constexpr int kActions = 4;
    // Runs five rounds, 0 to 4, because the extra move of t0 makes five actions with indexes 0 to
    // 4.
    for (int killAfter = 0; killAfter <= kActions; ++killAfter) {
        SCOPED_TRACE(killAfter);
        // Each action i moves "n<i>" (content "new<i>") over "t<i>"; a last one moves t0 on
        // to "u0", so an action done twice or out of order would be seen.
        for (int i = 0; i < kActions; ++i) {
            Write("n" + std::to_string(i), "new" + std::to_string(i));
            Write("t" + std::to_string(i), "old");
            RenameFileOnReboot(P("n" + std::to_string(i)), P("t" + std::to_string(i)));
        }
        // Must run after the move of n0 to t0. In order, u0 ends with "new0"; the other way round
        // it would get "old" and t0 would remain.
        RenameFileOnReboot(P("t0"), P("u0"));

        // The apply runs in a child process, so SIGKILL ends it without cleanup while the test
        // goes on with the files it left.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ApplyPendingFileActions([&](std::size_t index) {
                if (index == static_cast<std::size_t>(killAfter)) {
                    ::raise(SIGKILL);
                }
            });
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child that never reached the chosen index would exit normally and fail here, so each
        // round is known to have been cut short.
        ASSERT_TRUE(WIFSIGNALED(status));
        // Plays the next start: it must finish what the child left and not trip over what the
        // child had already done.
        ApplyPendingFileActions();
        EXPECT_TRUE(ReadPendingFileActions().empty());
        EXPECT_EQ(Read(P("u0")), "new0");
        EXPECT_FALSE(Exists(P("t0")));
        // Starts at 1 because t0 has moved on to u0.
        for (int i = 1; i < kActions; ++i) {
            EXPECT_EQ(Read(P("t" + std::to_string(i))), "new" + std::to_string(i));
            EXPECT_FALSE(Exists(P("n" + std::to_string(i))));
        }
        ::unlink(P("u0").c_str());
    }
}

TEST(CoreFolders, GlobalFoldersAndModuleFiles) {
    Zem::testing::ScratchFolder folder;
    platform::registry::SetStoreFolder(folder.Path() + "registry");
    std::string path;
    // No registry value is set yet, so this checks the fallback: a path that is not empty and ends
    // in a slash.
    GetGlobalFolderPath(0, path);
    EXPECT_FALSE(path.empty());
    EXPECT_EQ(path.back(), '/');
    {
        TZemRegistry registry(platform::registry::HKEY_LOCAL_MACHINE,
                              platform::registry::KEY_ALL_ACCESS);
        registry.OpenKey("Software\\Microsoft\\Windows\\CurrentVersion", true);
        // Stored without a final slash; the lookup adds it, giving "/opt/common/".
        registry.WriteString("CommonFilesDir", "/opt/common");
    }
    GetGlobalFolderPath(0, path);
    EXPECT_EQ(path, "/opt/common/");
    EXPECT_THROW(GetGlobalFolderPath(3, path), EGetGlobalFolderPathError);
    EXPECT_EQ(GetWindowsFolder().back(), '/');

    // The address of a function linked into the test program leads back to the program's own file.
    // A null address gives an empty name.
    EXPECT_EQ(ModuleFileName(reinterpret_cast<const void*>(&CheckFindFirst)), GetExeFileName());
    EXPECT_EQ(ModuleFileName(nullptr), "");
}

}  // namespace
}  // namespace Zem
