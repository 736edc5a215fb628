// A child process is killed at each flush of LexiconPreCommit and LexiconCommit. After the
// reopen, a kill in the pre-commit phase is rolled back and a kill in the commit phase is
// committed, as the index engine decides; every tree shows the state before or after and
// validates.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "LexiconBinding.h"
#include "VrelBTree/BTreeMap.h"
#include "platform/FileMapping.h"
#include "vreltest/KillAtSync.h"
#include "vreltest/PowerLossFileEnv.h"
#include "vreltest/TempFolder.h"

namespace lexicontest {
namespace {

namespace fs = std::filesystem;

const char* const kFiles[] = {"s.ksb", "i.kib", "d.kdb"};

LexiconHandle* Open(Lexicon& api, const vreltest::TempFolder& folder, const std::string& tag) {
    return api.Create((folder / (tag + kFiles[0])).c_str(), (folder / (tag + kFiles[1])).c_str(),
                      (folder / (tag + kFiles[2])).c_str(), 2 * 65536, 2 * 65536, 8 * 65536);
}

void AddAll(Lexicon& api, LexiconHandle* handle, int first, int last) {
    for (int i = first; i < last; ++i) {
        const std::string text =
            "word" + std::to_string(i) + std::string(static_cast<std::size_t>(i % 90), 'x');
        const LexiconKeyValue s = StringKey(text.c_str());
        const LexiconKeyValue n = IntegerKey(i);
        const LexiconKeyValue d = DateKey(i * 0.5);
        const BTreeValue payload = Payload(i);
        api.Add(handle, i % 7, &s, &payload);
        api.Add(handle, i % 5, &n, &payload);
        api.Add(handle, i % 3, &d, &payload);
    }
}

void Validate(const vreltest::TempFolder& folder, const std::string& tag) {
    using Payload20 = VrelBTree::BTreeValue;
    VrelBTree::BTreeMap<std::pair<std::int32_t, std::string>, Payload20> strings(
        folder / (tag + kFiles[0]), false, true, 65536, 65536, false, false);
    VrelBTree::BTreeMap<std::pair<std::int32_t, std::int32_t>, Payload20> integers(
        folder / (tag + kFiles[1]), true, true, 65536, 65536, false, false);
    VrelBTree::BTreeMap<std::pair<std::int32_t, double>, Payload20> dates(
        folder / (tag + kFiles[2]), true, true, 65536, 65536, false, false);
    strings.ValidateTree();
    integers.ValidateTree();
    dates.ValidateTree();
}

// Adds the transaction's entries and commits with the hook; the syncs of each phase.
std::pair<int, int> RunTransaction(Lexicon& api, LexiconHandle* handle, int killAt) {
    AddAll(api, handle, 1500, 2500);
    vreltest::KillAtSync::Arm(killAt);
    api.PreCommit(handle);
    const int preCommitSyncs = vreltest::KillAtSync::syncs;
    api.Commit(handle);
    vreltest::KillAtSync::Disarm();
    return {preCommitSyncs, vreltest::KillAtSync::syncs};
}

// The lexicon before the crash tests' transaction: entries 0 to 1499, committed; its entries.
std::vector<std::string> CommitTheFirstEntries(Lexicon& api, const vreltest::TempFolder& folder,
                                               const std::string& tag) {
    LexiconHandle* handle = Open(api, folder, tag);
    AddAll(api, handle, 0, 1500);
    api.PreCommit(handle);
    api.Commit(handle);
    const std::vector<std::string> entries = Enumerate(api, handle);
    api.Destroy(handle);
    return entries;
}

TEST(LexiconCrashTest, EveryKilledCommitIsDecidedBeforeOrAfter) {
    Lexicon api(LEXICON_LIBRARY);
    ASSERT_EQ(api.bound, 20);
    vreltest::TempFolder folder;
    const std::vector<std::string> before = CommitTheFirstEntries(api, folder, "p");
    LexiconHandle* handle = nullptr;
    for (const char* file : kFiles) {
        fs::copy_file(folder / (std::string("p") + file), folder / (std::string("w") + file));
    }
    handle = Open(api, folder, "w");
    const auto [preCommitSyncs, syncs] = RunTransaction(api, handle, 0);
    const std::vector<std::string> after = Enumerate(api, handle);
    api.Destroy(handle);
    ASSERT_NE(before, after);
    ASSERT_GT(preCommitSyncs, 2);
    for (int killAt = 1; killAt <= syncs; ++killAt) {
        for (const char* file : kFiles) {
            fs::copy_file(folder / (std::string("p") + file), folder / (std::string("w") + file),
                          fs::copy_options::overwrite_existing);
        }
        const pid_t child = ::fork();
        if (child == 0) {
            LexiconHandle* work = Open(api, folder, "w");
            RunTransaction(api, work, killAt);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << killAt;
        handle = Open(api, folder, "w");
        ASSERT_NE(handle, nullptr) << killAt;
        const bool commitPhase = killAt > preCommitSyncs;
        ASSERT_EQ(commitPhase ? api.Commit(handle) : api.Rollback(handle), 1) << killAt;
        EXPECT_EQ(Enumerate(api, handle), commitPhase ? after : before) << "killed at " << killAt;
        api.Destroy(handle);
        Validate(folder, "w");
    }
}

// Power is lost at each file call of LexiconPreCommit and LexiconCommit: unlike after a kill,
// what was written but not synced is gone (or torn). After the reopen the lexicon is decided as
// after a kill: rolled back when power was lost in the pre-commit phase, committed after it;
// every tree shows the state before or after and validates.
class LexiconPowerLossTest : public ::testing::TestWithParam<vreltest::PowerLossMode> {};

TEST_P(LexiconPowerLossTest, EveryCommitCutByPowerLossIsDecidedBeforeOrAfter) {
    Lexicon api(LEXICON_LIBRARY);
    ASSERT_EQ(api.bound, 20);
    vreltest::TempFolder pristine;
    const std::vector<std::string> before = CommitTheFirstEntries(api, pristine, "w");
    vreltest::TempFolder work;
    auto restore = [&] {
        for (const char* file : kFiles) {
            fs::copy_file(pristine / (std::string("w") + file), work / (std::string("w") + file),
                          fs::copy_options::overwrite_existing);
        }
    };
    // Runs the transaction on the power-loss file system, losing power at call `cutAt`.
    auto transaction = [&](int cutAt, int* preCommitCalls) {
        vreltest::PowerLossState state(work.Path());
        vreltest::PowerLossFileEnv env(platform::PosixFileEnv(), state);
        platform::SetDefaultFileEnv(&env);
        LexiconHandle* lexicon = Open(api, work, "w");
        AddAll(api, lexicon, 1500, 2500);
        state.CutAt(cutAt, GetParam());
        api.PreCommit(lexicon);
        *preCommitCalls = state.Events();
        api.Commit(lexicon);
        const int calls = state.Events();
        api.Destroy(lexicon);
        platform::SetDefaultFileEnv(nullptr);
        return calls;
    };
    restore();
    int preCommitCalls = 0;
    const int calls = transaction(0, &preCommitCalls);
    LexiconHandle* handle = Open(api, work, "w");
    const std::vector<std::string> after = Enumerate(api, handle);
    api.Destroy(handle);
    ASSERT_NE(before, after);
    ASSERT_GT(preCommitCalls, 2);
    for (int cutAt = 1; cutAt <= calls; ++cutAt) {
        restore();
        const pid_t child = ::fork();
        if (child == 0) {
            int ignored = 0;
            transaction(cutAt, &ignored);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == vreltest::kPowerLostExitCode)
            << cutAt;
        handle = Open(api, work, "w");
        ASSERT_NE(handle, nullptr) << cutAt;
        const bool commitPhase = cutAt > preCommitCalls;
        ASSERT_EQ(commitPhase ? api.Commit(handle) : api.Rollback(handle), 1) << cutAt;
        EXPECT_EQ(Enumerate(api, handle), commitPhase ? after : before) << "cut at " << cutAt;
        api.Destroy(handle);
        Validate(work, "w");
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, LexiconPowerLossTest,
                         ::testing::Values(vreltest::PowerLossMode::kDrop,
                                           vreltest::PowerLossMode::kTear),
                         [](const auto& info) { return vreltest::PowerLossModeName(info.param); });

}  // namespace
}  // namespace lexicontest
