// A child process is killed at each flush of PreCommit and of Commit; the reopened tree shows
// the state before the transaction or the state after it, and validates.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "KillAtSync.h"
#include "TempFolder.h"
#include "TestTree.h"
#include "platform/FileMapping.h"
#include "platform/Utf16.h"

namespace btreetest {
namespace {

namespace fs = std::filesystem;

using Content = std::vector<std::pair<std::string, std::string>>;

void Fill(TestTree& tree, int first, int last, char fill) {
    for (int i = first; i < last; ++i) {
        tree.Put(Key(i), std::string(100 + i % 50, fill));
    }
}

// The transaction: new records, changed records and erased ones, over many pages.
void Change(TestTree& tree) {
    Fill(tree, 3000, 4500, 'n');
    for (int i = 0; i < 3000; i += 3) {
        tree.Set(Key(i), std::string(30, 'u'));
    }
    for (int i = 1; i < 3000; i += 3) {
        tree.Remove(Key(i));
    }
}

// Runs the transaction with the sync hook set; the number of syncs of PreCommit and Commit.
int RunTransaction(const std::string& path, int killAt) {
    TestTree tree(path);
    Change(tree);
    platformtest::KillAtSync::Arm(killAt);
    tree.PreCommit();
    tree.Commit();
    platformtest::KillAtSync::Disarm();
    return platformtest::KillAtSync::syncs;
}

TEST(BTreeCrashTest, EveryKilledCommitReopensBeforeOrAfter) {
    platformtest::TempFolder folder;
    const std::string pristine = folder / "pristine.bt";
    const std::string work = folder / "work.bt";
    Content before;
    Content after;
    {
        TestTree tree(pristine);
        Fill(tree, 0, 3000, 'o');
        tree.PreCommit();
        tree.Commit();
        before = tree.All();
    }
    fs::copy_file(pristine, work);
    int syncs = 0;
    try {
        syncs = RunTransaction(work, 0);
    } catch (const Vrel::BaseException& e) {
        FAIL() << platform::Utf16ToUtf8(e.What());
    }
    {
        TestTree tree(work);
        after = tree.All();
    }
    ASSERT_NE(before, after);
    ASSERT_GT(syncs, 4);
    for (int killAt = 1; killAt <= syncs; ++killAt) {
        fs::copy_file(pristine, work, fs::copy_options::overwrite_existing);
        const pid_t child = ::fork();
        if (child == 0) {
            RunTransaction(work, killAt);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << killAt;
        TestTree tree(work);
        try {
            tree.ValidateTree();
        } catch (const Vrel::BaseException& e) {
            FAIL() << "killed at sync " << killAt << ": " << platform::Utf16ToUtf8(e.What());
        }
        const Content seen = tree.All();
        ASSERT_TRUE(seen == before || seen == after) << "killed at sync " << killAt;
        // A transaction that was pre-committed waits for the decision; committing it now
        // gives the state after.
        tree.Commit();
        const Content decided = tree.All();
        ASSERT_TRUE(decided == before || decided == after) << killAt;
        tree.ValidateTree();
    }
}

}  // namespace
}  // namespace btreetest
