// A child process is killed at each flush of LexiconPreCommit and LexiconCommit. After the
// reopen, a kill in the pre-commit phase is rolled back and a kill in the commit phase is
// committed, as the index engine decides; every tree shows the state before or after and
// validates.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "KillAtSync.h"
#include "LexiconBinding.h"
#include "TempFolder.h"
#include "VrelBTree/BTreeMap.h"
#include "platform/FileMapping.h"

namespace lexicontest {
namespace {

namespace fs = std::filesystem;

const char* const kFiles[] = {"s.ksb", "i.kib", "d.kdb"};

LexiconHandle* Open(Lexicon& api, const platformtest::TempFolder& folder, const std::string& tag) {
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

void Validate(const platformtest::TempFolder& folder, const std::string& tag) {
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
    platformtest::KillAtSync::Arm(killAt);
    api.PreCommit(handle);
    const int preCommitSyncs = platformtest::KillAtSync::syncs;
    api.Commit(handle);
    platformtest::KillAtSync::Disarm();
    return {preCommitSyncs, platformtest::KillAtSync::syncs};
}

TEST(LexiconCrashTest, EveryKilledCommitIsDecidedBeforeOrAfter) {
    Lexicon api(LEXICON_LIBRARY);
    ASSERT_EQ(api.bound, 20);
    platformtest::TempFolder folder;
    LexiconHandle* handle = Open(api, folder, "p");
    AddAll(api, handle, 0, 1500);
    api.PreCommit(handle);
    api.Commit(handle);
    const std::vector<std::string> before = Enumerate(api, handle);
    api.Destroy(handle);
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

}  // namespace
}  // namespace lexicontest
