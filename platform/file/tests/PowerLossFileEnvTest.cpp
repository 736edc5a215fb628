// What the power-loss file system keeps when power is lost: synced data and synced folder
// entries survive, everything else is undone (dropped, or torn at a sector boundary).
#include "vreltest/PowerLossFileEnv.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include <gtest/gtest.h>

#include "platform/File.h"
#include "platform/FileMapping.h"
#include "platform/SystemError.h"
#include "vreltest/TempFolder.h"

namespace vreltest {
namespace {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;  // relative path to data ("/" for a folder)

// Creates the file, or empties an existing one, writes the data without syncing it and hands the
// open handle to the caller, who must close it. The state counts this as two calls, the open and
// the write, which is why the call string checked further down starts with "ww".
platform::HANDLE Create(platform::FileEnv& env, const std::string& path, const std::string& data) {
    const platform::HANDLE file =
        env.OpenFile(path.c_str(), platform::GENERIC_READ | platform::GENERIC_WRITE, 0,
                     platform::CREATE_ALWAYS, platform::FILE_ATTRIBUTE_NORMAL);
    EXPECT_NE(file, platform::INVALID_HANDLE_VALUE) << path;
    std::uint32_t done = 0;
    EXPECT_TRUE(env.Write(file, data.data(), static_cast<std::uint32_t>(data.size()), &done));
    return file;
}

// Reads the real folder through the standard library, not through the environment under test, so
// it shows what the power loss left on disk. Keys are paths relative to root, as in "sub/inner",
// and the map sorts them, so the order of the directory walk cannot affect a comparison.
Tree Contents(const std::string& root) {
    Tree tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).string();
        if (entry.is_directory()) {
            tree[name] = "/";
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            tree[name] =
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return tree;
}

// Has to stand above kCases, which copies it while this file's globals are initialised in the
// order of their definition.
const std::string kKept(1024, 'k');  // two sectors, durable before the test's calls
const std::string kFour(2048, 'x');  // four sectors

// One scenario: the calls run on a folder that starts with just "kept" in it. The trees are what
// must be on disk afterwards, dropped under kDrop and torn under kTear.
struct Case {
    const char* what;
    std::function<void(platform::FileEnv& env, const std::string& root)> calls;
    Tree dropped;
    Tree torn;
};

// Where a row's two trees are equal the mode makes no difference, because no unsynced data of at
// least a sector is left under a durable name.
const Case kCases[] = {
    {"a new file synced in a folder not synced is gone",
     [](platform::FileEnv& env, const std::string& root) {
         const platform::HANDLE file = Create(env, root + "/new", "data");
         env.Sync(file);
         env.Close(file);
     },
     {{"kept", kKept}},
     {{"kept", kKept}}},
    {"a new file synced, then its folder, survives",
     [](platform::FileEnv& env, const std::string& root) {
         const platform::HANDLE file = Create(env, root + "/new", "data");
         env.Sync(file);
         // The file's sync covers its bytes and the folder's sync covers its name; a new file
         // needs both to survive.
         env.SyncFolder(root.c_str());
         env.Close(file);
     },
     {{"kept", kKept}, {"new", "data"}},
     {{"kept", kKept}, {"new", "data"}}},
    {"a new name made durable without its data is empty, or holds a prefix of whole sectors",
     [](platform::FileEnv& env, const std::string& root) {
         const platform::HANDLE file = Create(env, root + "/new", kFour);
         // The name becomes durable while the 2048 bytes stay unsynced. Dropping leaves 0 bytes;
         // tearing keeps the first half, 1024 bytes, two of the four 512-byte sectors.
         env.SyncFolder(root.c_str());
         env.Close(file);
     },
     {{"kept", kKept}, {"new", ""}},
     {{"kept", kKept}, {"new", std::string(1024, 'x')}}},
    {"an unsynced overwrite is undone, or torn after its first half",
     [](platform::FileEnv& env, const std::string& root) {
         // Create empties "kept" and writes 2048 bytes, none of it synced. Dropping brings back
         // the old 1024 bytes of 'k'; tearing leaves the first 1024 new bytes and nothing of the
         // old ones.
         env.Close(Create(env, root + "/kept", kFour));
     },
     {{"kept", kKept}},
     {{"kept", std::string(1024, 'x')}}},
    {"a synced overwrite stays whole",
     [](platform::FileEnv& env, const std::string& root) {
         const platform::HANDLE file = Create(env, root + "/kept", kFour);
         // No folder sync is needed here, since the name "kept" was durable before the overwrite.
         env.Sync(file);
         env.Close(file);
     },
     {{"kept", kFour}},
     {{"kept", kFour}}},
    {"a rename whose folder was not synced is undone",
     [](platform::FileEnv& env, const std::string& root) {
         env.Rename((root + "/kept").c_str(), (root + "/moved").c_str());
     },
     {{"kept", kKept}},
     {{"kept", kKept}}},
    {"a rename whose folder was synced stays",
     [](platform::FileEnv& env, const std::string& root) {
         env.Rename((root + "/kept").c_str(), (root + "/moved").c_str());
         env.SyncFolder(root.c_str());
     },
     {{"moved", kKept}},
     {{"moved", kKept}}},
    {"a delete is undone until its folder is synced",
     [](platform::FileEnv& env, const std::string& root) {
         env.Delete((root + "/kept").c_str());
         env.Close(Create(env, root + "/other", "o"));
         // One sync settles both earlier changes to the folder: the removal of "kept" and the new
         // name "other".
         env.SyncFolder(root.c_str());
         // Comes after the last folder sync, so "other" returns. Its single byte was never synced
         // and fills no whole sector, so the file is empty in both modes.
         env.Delete((root + "/other").c_str());
     },
     {{"other", ""}},
     {{"other", ""}}},
    {"a new folder is gone with all it holds while its parent was not synced",
     [](platform::FileEnv& env, const std::string& root) {
         env.CreateFolder((root + "/sub").c_str());
         const platform::HANDLE file = Create(env, root + "/sub/inner", "i");
         env.Sync(file);
         // Makes "inner" durable inside "sub", but the entry "sub" belongs to root, which is not
         // synced, so the whole branch goes.
         env.SyncFolder((root + "/sub").c_str());
         env.Close(file);
     },
     {{"kept", kKept}},
     {{"kept", kKept}}},
    {"a renamed folder keeps its entries under the name its parent made durable",
     [](platform::FileEnv& env, const std::string& root) {
         env.CreateFolder((root + "/sub").c_str());
         const platform::HANDLE file = Create(env, root + "/sub/inner", "i");
         env.Sync(file);
         env.SyncFolder((root + "/sub").c_str());
         env.SyncFolder(root.c_str());
         env.Close(file);
         // No sync of root follows, so the folder is back under "sub", with "inner" still in it.
         env.Rename((root + "/sub").c_str(), (root + "/done").c_str());
     },
     {{"kept", kKept}, {"sub", "/"}, {"sub/inner", "i"}},
     {{"kept", kKept}, {"sub", "/"}, {"sub/inner", "i"}}},
    {"of a mapped file only the synced range of a view survives",
     [](platform::FileEnv& env, const std::string& root) {
         // Opened with OPEN_EXISTING because Create would empty the file and leave no old bytes to
         // tell from the new ones.
         const platform::HANDLE file = env.OpenFile(
             (root + "/kept").c_str(), platform::GENERIC_READ | platform::GENERIC_WRITE, 0,
             platform::OPEN_EXISTING, platform::FILE_ATTRIBUTE_NORMAL);
         const platform::HANDLE mapping = env.Map(file, platform::PAGE_READWRITE, 0);
         // The zero offset and size have to give a view of the whole file, since the fill below
         // touches all 1024 bytes.
         auto* view = static_cast<char*>(env.MapView(mapping, platform::FILE_MAP_WRITE, 0, 0));
         ASSERT_NE(view, nullptr);
         std::fill(view, view + 1024, 'm');
         // Syncs 512 of the 1024 changed bytes. Dropping must bring back 'k' in the second sector;
         // tearing is expected to keep that unsynced sector too, which gives 1024 bytes of 'm'.
         env.SyncView(view, 512);
         env.Unmap(view);
         env.Close(mapping);
         env.Close(file);
     },
     {{"kept", std::string(512, 'm') + std::string(512, 'k')}},
     {{"kept", std::string(1024, 'm')}}},
};

class PowerLossFileEnvTest : public ::testing::TestWithParam<PowerLossMode> {};

TEST_P(PowerLossFileEnvTest, KeepsWhatWasSyncedAndUndoesTheRest) {
    for (const Case& row : kCases) {
        TempFolder folder;
        { std::ofstream(folder / "kept", std::ios::binary) << kKept; }
        // Built once "kept" is written and its stream closed, because the rows count on that file
        // being durable from the start.
        PowerLossState state(folder.Path());
        PowerLossFileEnv env(platform::PosixFileEnv(), state);
        row.calls(env, folder.Path());
        // Changes the real folder, so the comparison below can read the result straight from disk.
        state.LosePower(GetParam());
        EXPECT_EQ(Contents(folder.Path()),
                  GetParam() == PowerLossMode::kDrop ? row.dropped : row.torn)
            << row.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, PowerLossFileEnvTest,
                         ::testing::Values(PowerLossMode::kDrop, PowerLossMode::kTear),
                         [](const auto& info) { return PowerLossModeName(info.param); });

// The cut comes at the chosen call, before the call is made; the calls after it never run.
TEST(PowerLossFileEnvCutTest, LosesPowerAtTheChosenCallBeforeItIsMade) {
    TempFolder folder;
    PowerLossState state(folder.Path());
    PowerLossFileEnv env(platform::PosixFileEnv(), state);
    int cuts = 0;
    // This callback just counts, so the test carries on after the cut, unlike the throwing
    // callback in the replacement test.
    state.OnCut([&] { ++cuts; });
    // Calls: create (1), write (2), sync (3), folder sync (4).
    state.CutAt(4, PowerLossMode::kDrop);
    const platform::HANDLE file = Create(env, folder / "a", "data");
    env.Sync(file);
    // Closing is not a counted call: it adds no letter between the "s" and the "f" expected below.
    env.Close(file);
    env.SyncFolder(folder.Path().c_str());
    EXPECT_EQ(cuts, 1);
    // The folder sync is recorded although power went before it was made. So "a", with its data
    // synced, is still gone: its name never became durable.
    EXPECT_EQ(state.Calls(), "wwsf");
    EXPECT_EQ(Contents(folder.Path()), Tree{});
}

TEST(PowerLossFileEnvCutTest, CutPointsAreEveryCallButWritesAndEveryNthWrite) {
    // Writes are at 1, 2, 3, 4, 5, 7, 8 and 10; with a step of 3 the first, fourth and seventh are
    // taken, which are calls 1, 4 and 8. The sync at 6, the rename at 9 and the delete at 11 are
    // added. The count of writes runs on across the other calls; restarting it after the sync
    // would pick 7 instead of 8.
    EXPECT_EQ(CutPoints("wwwwwswwrwd", 3), (std::vector<int>{1, 4, 6, 8, 9, 11}));
    EXPECT_EQ(CutPoints("wsf", 1), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(CutPoints("", 2), std::vector<int>{});
}

// An atomic replacement cut at any of its calls leaves the old file whole, and the new one once
// it returned; on a full disk it fails and leaves the old one.
TEST(PowerLossFileEnvCutTest, AReplacementCutAnywhereLeavesTheOldFileOrTheNew) {
    // Neither length is a multiple of 512 and the two differ, so a torn or mixed file cannot pass
    // for the old one.
    const std::string before(1500, 'o');
    const std::string after(2500, 'n');
    // Runs one replacement of "f" and returns the calls it made. A cutAt of 0 means no cut: power
    // is then lost after ReplaceFile has returned.
    auto replace = [&](const std::string& root, int cutAt, PowerLossMode mode) {
        PowerLossState state(root);
        PowerLossFileEnv env(platform::PosixFileEnv(), state);
        state.CutAt(cutAt, mode);
        // The calls after the cut never run.
        struct PowerLost {};
        // Throwing unwinds out of ReplaceFile, so none of its later steps, clean-up included, can
        // touch the folder after the loss.
        state.OnCut([] { throw PowerLost{}; });
        try {
            EXPECT_TRUE(env.ReplaceFile(root + "/f", root + "/f.tmp", after.data(), after.size()));
        } catch (const PowerLost&) {
            // An exception in a run without a cut would mean that power was lost unasked.
            EXPECT_NE(cutAt, 0);
        }
        const std::string calls = state.Calls();
        if (cutAt == 0) {
            // Once it returned, the new file is durable.
            state.LosePower(mode);
        }
        return calls;
    };
    std::string calls;
    {
        TempFolder folder;
        { std::ofstream(folder / "f", std::ios::binary) << before; }
        // The uncut run comes first because its call string supplies the cut points for the loop
        // below.
        calls = replace(folder.Path(), 0, PowerLossMode::kDrop);
        EXPECT_EQ(calls, "dwwsrf");
        EXPECT_EQ(Contents(folder.Path()), (Tree{{"f", after}}));
    }
    // Cut at a call, before it is made: up to the folder's sync the old file is what the disk
    // holds.
    for (const PowerLossMode mode : {PowerLossMode::kDrop, PowerLossMode::kTear}) {
        // With a step of 1 the six calls of "dwwsrf" give cuts 1 to 6, each tried in both modes on
        // a fresh folder.
        for (const int cutAt : CutPoints(calls, 1)) {
            TempFolder folder;
            { std::ofstream(folder / "f", std::ios::binary) << before; }
            replace(folder.Path(), cutAt, mode);
            const Tree tree = Contents(folder.Path());
            // Holds even for cut 6, where the rename was made but not its folder sync. Comparing
            // the whole tree also proves that no "f.tmp" is left.
            EXPECT_EQ(tree, (Tree{{"f", before}})) << PowerLossModeName(mode) << " at " << cutAt;
        }
    }
    TempFolder folder;
    { std::ofstream(folder / "f", std::ios::binary) << before; }
    PowerLossState state(folder.Path());
    PowerLossFileEnv env(platform::PosixFileEnv(), state);
    state.SetNoSpace(true);
    // Starts at 1 so that the 0 checked below must have been written by FreeSpace.
    std::uint64_t available = 1;
    EXPECT_TRUE(env.FreeSpace(folder.Path().c_str(), &available));
    EXPECT_EQ(available, 0u);
    EXPECT_FALSE(env.ReplaceFile(folder / "f", folder / "f.tmp", after.data(), after.size()));
    EXPECT_EQ(platform::GetLastError(), platform::kErrorDiskFull);
    // The failed replacement must leave no temporary file beside the old one.
    EXPECT_EQ(Contents(folder.Path()), (Tree{{"f", before}}));
}

}  // namespace
}  // namespace vreltest
