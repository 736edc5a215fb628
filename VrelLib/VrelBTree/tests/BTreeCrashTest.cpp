// Crash tests: a child process is killed (SIGKILL) at each flush of a commit, a rollback, the
// creation of a file and the recovery at open, and after each growth of the file. Every cut
// state is then opened again with a kill at each flush of that recovery too; the file finally
// opened shows a state the cut operation allows and validates.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/FileMapping.h"
#include "platform/Utf16.h"
#include "vrelbtreetest/TestTree.h"
#include "vreltest/KillAtSync.h"
#include "vreltest/TempFolder.h"

namespace btreetest {
namespace {

namespace fs = std::filesystem;

using Content = std::vector<std::pair<std::string, std::string>>;

constexpr int kFailed = 254;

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

// Runs `work` in a child process. `work` arms the sync hook itself (KillAtSync::Arm(killAt))
// where the counted part begins. Returns -1 when the child was killed, else the number of
// syncs it made after arming.
int InChild(int killAt, const std::function<void(int)>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        vreltest::KillAtSync::syncs = 0;
        try {
            work(killAt);
        } catch (...) {
            ::_exit(kFailed);
        }
        vreltest::KillAtSync::Disarm();
        ::_exit(std::min(vreltest::KillAtSync::syncs, 250));
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) {
        ADD_FAILURE() << "waitpid";
        return kFailed;
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
        return -1;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) == kFailed) {
        ADD_FAILURE() << "the child failed (status " << status << ")";
        return kFailed;
    }
    return WEXITSTATUS(status);
}

std::string Describe(const Vrel::BaseException& e) {
    return platform::Utf16ToUtf8(e.What());
}

struct Outcomes {
    std::vector<Content> allowed;
    bool Holds(const Content& seen) const {
        return std::find(allowed.begin(), allowed.end(), seen) != allowed.end();
    }
};

// Opens the file as it is, validates it and checks its content, then decides a waiting
// transaction (Commit) and checks again, also after reopening.
void ExpectSound(const std::string& path, const Outcomes& outcomes, const std::string& where) {
    SCOPED_TRACE(where);
    try {
        Content decided;
        {
            TestTree tree(path);
            tree.ValidateTree();
            ASSERT_TRUE(outcomes.Holds(tree.All()));
            tree.Commit();
            tree.ValidateTree();
            decided = tree.All();
            ASSERT_TRUE(outcomes.Holds(decided));
        }
        TestTree tree(path);
        tree.ValidateTree();
        ASSERT_EQ(tree.All(), decided);
    } catch (const Vrel::BaseException& e) {
        FAIL() << Describe(e);
    }
}

// The file `cut` was left by a killed child. Its recovery at open is killed at each of its
// flushes in turn; each state left is recovered again and checked.
void ExpectRecovers(const std::string& cut, const Outcomes& outcomes, const std::string& where) {
    const std::string work = cut + ".recovering";
    auto open = [&](int killAt) {
        vreltest::KillAtSync::Arm(killAt);
        TestTree tree(work);
    };
    fs::copy_file(cut, work, fs::copy_options::overwrite_existing);
    const int syncs = InChild(0, open);
    ASSERT_NE(syncs, kFailed) << where << ": the cut file does not open";
    for (int killAt = 1; killAt <= syncs; ++killAt) {
        fs::copy_file(cut, work, fs::copy_options::overwrite_existing);
        ASSERT_EQ(InChild(killAt, open), -1) << where;
        ExpectSound(work, outcomes, where + ", recovery killed at sync " + std::to_string(killAt));
    }
    fs::copy_file(cut, work, fs::copy_options::overwrite_existing);
    ExpectSound(work, outcomes, where + ", recovered");
}

// Kills `operation` at each of its syncs, run on a fresh copy of `pristine`; every cut state
// must recover (under kills too) to one of `outcomes`. Returns the number of syncs.
int KillAtEverySync(const std::string& pristine, const std::string& folder,
                    const std::function<void(const std::string&, int)>& operation,
                    const Outcomes& outcomes, const std::string& name) {
    const std::string work = folder + "/cut.bt";
    auto run = [&](int killAt) { operation(work, killAt); };
    if (pristine.empty()) {
        fs::remove(work);
    } else {
        fs::copy_file(pristine, work, fs::copy_options::overwrite_existing);
    }
    const int syncs = InChild(0, run);
    EXPECT_NE(syncs, kFailed) << name;
    for (int killAt = 1; killAt <= syncs; ++killAt) {
        if (pristine.empty()) {
            fs::remove(work);
        } else {
            fs::copy_file(pristine, work, fs::copy_options::overwrite_existing);
        }
        EXPECT_EQ(InChild(killAt, run), -1) << name << " " << killAt;
        ExpectRecovers(work, outcomes, name + " killed at sync " + std::to_string(killAt));
        if (::testing::Test::HasFatalFailure()) {
            break;
        }
    }
    return syncs;
}

class BTreeCrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        {
            TestTree tree(pristine);
            Fill(tree, 0, 3000, 'o');
            tree.PreCommit();
            tree.Commit();
            before = tree.All();
        }
        const std::string copy = folder / "after.bt";
        fs::copy_file(pristine, copy);
        TestTree tree(copy);
        Change(tree);
        tree.PreCommit();
        tree.Commit();
        after = tree.All();
        ASSERT_NE(before, after);
    }

    // A copy of the pristine file with the transaction pre-committed, waiting for a decision.
    std::string PreCommitted(const std::string& name) {
        const std::string path = folder / name;
        fs::copy_file(pristine, path);
        TestTree tree(path);
        Change(tree);
        tree.PreCommit();
        return path;
    }
    static void CommitKilledAt(const std::string& path, int killAt) {
        TestTree tree(path);
        vreltest::KillAtSync::Arm(killAt);
        tree.Commit();
    }

    vreltest::TempFolder folder;
    const std::string pristine = folder / "pristine.bt";
    Content before;
    Content after;
};

TEST_F(BTreeCrashTest, EveryKilledCommitRecoversBeforeOrAfter) {
    auto commit = [](const std::string& path, int killAt) {
        TestTree tree(path);
        Change(tree);
        vreltest::KillAtSync::Arm(killAt);
        tree.PreCommit();
        tree.Commit();
    };
    const int syncs = KillAtEverySync(pristine, folder.Path(), commit, {{before, after}}, "commit");
    // Two of the pre-commit (the new pages, flag 72), three of the commit (flag 73, the index,
    // the counts).
    EXPECT_GE(syncs, 5);
}

TEST_F(BTreeCrashTest, CommitOfATransactionPreCommittedBeforeAReopen) {
    const std::string waiting = PreCommitted("waiting.bt");
    const int syncs = KillAtEverySync(waiting, folder.Path(), &CommitKilledAt, {{before, after}},
                                      "commit after reopen");
    EXPECT_GE(syncs, 3);
}

// A roll forward that cleared the committing flag before the pre-committed one (as earlier
// versions did) and was killed between them left the block applied and flag 72 set: that file
// opens with the commit complete.
TEST_F(BTreeCrashTest, AnAppliedBlockLeftPreCommittedIsComplete) {
    const std::string path = PreCommitted("applied.bt");
    // Kills Commit at each flush until one leaves the block applied and both flags clear (at its
    // last flush); the committed block offset, cleared with them, is put back as that order
    // left it.
    const std::string pending = folder / "pending.bt";
    fs::copy_file(path, pending);
    char offset[8] = {};
    {
        std::ifstream file(pending, std::ios::binary);
        file.seekg(64);
        file.read(offset, 8);
    }
    bool found = false;
    for (int killAt = 1; killAt < 20 && !found; ++killAt) {
        fs::copy_file(pending, path, fs::copy_options::overwrite_existing);
        ASSERT_EQ(InChild(killAt, [&](int at) { CommitKilledAt(path, at); }), -1);
        std::ifstream file(path, std::ios::binary);
        unsigned char system[80] = {};
        file.read(reinterpret_cast<char*>(system), 80);
        found = system[72] == 0 && system[73] == 0;
    }
    ASSERT_TRUE(found);
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(64);
        file.write(offset, 8);
        file.seekp(72);
        file.put('\x01');
    }
    {
        // Read-only, the file is not changed: the tree already reads as committed.
        Options readOnly;
        readOnly.readOnly = true;
        TestTree tree(path, readOnly);
        tree.ValidateTree();
        EXPECT_EQ(tree.All(), after);
    }
    ExpectRecovers(path, {{after}}, "applied block, flag 72 set");
    TestTree tree(path);
    EXPECT_EQ(tree.All(), after);
    std::ifstream file(path, std::ios::binary);
    char flags[2] = {};
    file.seekg(72);
    file.read(flags, 2);
    EXPECT_EQ(flags[0], 0);
    EXPECT_EQ(flags[1], 0);
}

TEST_F(BTreeCrashTest, EveryKilledRollbackRecoversBefore) {
    auto rollback = [](const std::string& path, int killAt) {
        TestTree tree(path);
        Change(tree);
        tree.PreCommit();
        vreltest::KillAtSync::Arm(killAt);
        tree.Rollback();
    };
    const int syncs = KillAtEverySync(pristine, folder.Path(), rollback, {{before}}, "rollback");
    EXPECT_GE(syncs, 2);
}

TEST_F(BTreeCrashTest, EveryKilledCreationStartsAnEmptyTree) {
    auto create = [](const std::string& path, int killAt) {
        vreltest::KillAtSync::Arm(killAt);
        TestTree tree(path);
        tree.Put("a", "b");
        tree.PreCommit();
        tree.Commit();
    };
    const Content one = {{"a", "b"}};
    const int syncs = KillAtEverySync("", folder.Path(), create, {{Content(), one}}, "creation");
    EXPECT_GE(syncs, 4);
}

// A tree whose page numbers nearly fill its index block (the numbers above its pages are free
// ones) takes a second index block at its next operation, and flushes the system block that
// lists it: the operation is killed at that flush and at every flush of its commit.
TEST_F(BTreeCrashTest, KilledInsideAnOperationThatAddsAnIndexBlock) {
    const std::string full = folder / "full.bt";
    fs::copy_file(pristine, full);
    constexpr std::uint64_t kCount = 8192 - 20;
    {
        std::fstream file(full, std::ios::in | std::ios::out | std::ios::binary);
        unsigned char bytes[8] = {};
        file.seekg(24);
        file.read(reinterpret_cast<char*>(bytes), 8);
        const std::uint64_t used = bytes[0] | static_cast<std::uint64_t>(bytes[1]) << 8;
        const std::string none(8 * (kCount - used), '\xFF');
        file.seekp(static_cast<std::streamoff>(65536 + 8 * used));
        file.write(none.data(), static_cast<std::streamsize>(none.size()));
        std::uint64_t count = kCount;
        file.seekp(24);
        file.write(reinterpret_cast<const char*>(&count), 8);
    }
    {
        TestTree tree(full);
        tree.ValidateTree();
        ASSERT_EQ(tree.All(), before);
    }
    Content added = before;
    added.emplace_back(Key(99999), "added");
    auto operation = [](const std::string& path, int killAt) {
        TestTree tree(path);
        vreltest::KillAtSync::Arm(killAt);
        tree.Put(Key(99999), "added");
        tree.PreCommit();
        tree.Commit();
    };
    const int syncs =
        KillAtEverySync(full, folder.Path(), operation, {{before, added}}, "index block");
    // Those of the operation and its commit: the close after the commit syncs nothing.
    EXPECT_GE(syncs, 5);
    // The operation did take a second index block.
    const std::string whole = folder / "whole.bt";
    fs::copy_file(full, whole);
    ASSERT_GE(InChild(0, [&](int) { operation(whole, 0); }), 0);
    std::ifstream file(whole, std::ios::binary);
    file.seekg(56);
    unsigned char blocks = 0;
    file.read(reinterpret_cast<char*>(&blocks), 1);
    EXPECT_EQ(blocks, 2);
}

// The file grows while a transaction fills it; the child is killed right after each growth.
// Growth has no flush of its own: the sync hook cannot stop it, the file's size tells.
TEST_F(BTreeCrashTest, KilledAfterEachGrowthRecoversBefore) {
    auto grow = [](const std::string& path, int killAt) {
        TestTree tree(path);
        struct stat info = {};
        ::stat(path.c_str(), &info);
        off_t size = info.st_size;
        int growths = 0;
        for (int i = 0; i < 2000; ++i) {
            tree.Put(Key(10000 + i), std::string(1500, 'g'));
            ::stat(path.c_str(), &info);
            if (info.st_size != size) {
                size = info.st_size;
                if (++growths == killAt) {
                    ::raise(SIGKILL);
                }
            }
        }
        vreltest::KillAtSync::syncs = growths;
    };
    const std::string work = folder / "grown.bt";
    fs::copy_file(pristine, work);
    const int growths = InChild(0, [&](int at) { grow(work, at); });
    ASSERT_GE(growths, 2);
    for (int killAt = 1; killAt <= growths; ++killAt) {
        fs::copy_file(pristine, work, fs::copy_options::overwrite_existing);
        ASSERT_EQ(InChild(killAt, [&](int at) { grow(work, at); }), -1);
        ExpectRecovers(work, {{before}}, "killed after growth " + std::to_string(killAt));
    }
}

}  // namespace
}  // namespace btreetest
