// Moving the data folder at start-up: a kill before any file operation of the move leaves the
// old folder in use and intact or the new one in use and complete; a failed copy removes only
// what the move made; the checks of the chosen folder, of access and of space.
#include "app/options/IndexFolderMove.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "ConfigTestFolder.h"
#include "appconfig/AppConfig.h"

namespace App {
namespace {

namespace fs = std::filesystem;
using TTree = std::map<std::string, std::string>;

// Every file below the folder with its bytes, by relative path.
TTree ReadTree(const std::string& folder) {
    TTree tree;
    if (!fs::exists(folder)) {
        return tree;
    }
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            tree[fs::relative(entry.path(), folder).string()] = bytes.str();
        }
    }
    return tree;
}

class IndexFolderMoveTest : public testing::ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        m_old = GetUserDataFolder();
        fs::create_directories(m_old + "Index/sub");
        std::ofstream(m_old + "Index/keywords.db") << std::string(5000, 'k');
        std::ofstream(m_old + "Index/sub/chunk.db") << "chunk";
        std::ofstream(m_old + "Operations.dat") << "queue";
        m_original = ReadTree(m_old);
        m_new = m_root + "elsewhere/ZoderizEderer/";
        m_hooks.freeSpace = [](const std::string&) { return std::int64_t{1} << 40; };
    }
    static TAppConfigUserConfigSection& User() { return GetAppConfig().UserSection(); }
    std::string m_old;
    std::string m_new;
    TTree m_original;
    TIndexFolderMoveHooks m_hooks;
};

TEST_F(IndexFolderMoveTest, AKillAtAnyStepLeavesTheOldFolderInUseOrTheNewOneComplete) {
    for (int stopAt = 1;; ++stopAt) {
        User().SetString(UserKeys::NewUserDataFolder, m_new);
        FreeAppConfig();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int step = 0;
            TIndexFolderMoveHooks hooks = m_hooks;
            hooks.beforeStep = [&](const char*, const std::string&) {
                if (++step == stopAt) {
                    ::_exit(0);  // killed here
                }
            };
            ApplyPendingIndexFolderMove(hooks);
            ::_exit(1);  // ran to the end
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        FreeAppConfig();
        const std::string inUse = User().GetString(UserKeys::UserDataFolder);
        if (inUse == m_new) {
            EXPECT_EQ(ReadTree(m_new).count("Index/keywords.db"), 1u) << stopAt;
            TTree copy = ReadTree(m_new);
            copy.erase("IndexMove.lck");
            EXPECT_EQ(copy, m_original) << "step " << stopAt;
        } else {
            EXPECT_EQ(inUse, m_old) << stopAt;
            EXPECT_EQ(ReadTree(m_old), m_original) << "step " << stopAt;
        }
        if (WEXITSTATUS(status) == 1) {
            EXPECT_EQ(inUse, m_new);
            EXPECT_TRUE(User().GetString(UserKeys::NewUserDataFolder).empty());
            EXPECT_FALSE(fs::exists(m_old));
            EXPECT_FALSE(fs::exists(m_new + "IndexMove.lck"));
            break;
        }
        // The next start finishes what the killed one began (or finds it finished).
        if (inUse == m_new) {
            // Switched: the old folder may be left; the pending move is dropped at the next start.
            ApplyPendingIndexFolderMove(m_hooks);
            EXPECT_TRUE(User().GetString(UserKeys::NewUserDataFolder).empty());
        }
        // Start the next round from the old folder again.
        fs::remove_all(m_root + "elsewhere");
        fs::remove_all(m_old);
        for (const auto& [path, bytes] : m_original) {
            fs::create_directories(fs::path(m_old + path).parent_path());
            std::ofstream(m_old + path, std::ios::binary) << bytes;
        }
        User().SetString(UserKeys::UserDataFolder, m_old);
        ASSERT_LT(stopAt, 100);
    }
}

TEST_F(IndexFolderMoveTest, AFailedCopyRemovesOnlyWhatTheMoveMade) {
    // The destination holds the user's own files, and a folder where the queue file would go,
    // so that its copy fails.
    fs::create_directories(m_new + "Operations.dat/inner");
    std::ofstream(m_new + "keep.txt") << "mine";
    std::ofstream(m_new + "Operations.dat/inner/own.txt") << "mine too";
    const TTree before = ReadTree(m_new);
    User().SetString(UserKeys::NewUserDataFolder, m_new);
    std::vector<std::string> errors;
    TIndexFolderMoveHooks hooks = m_hooks;
    hooks.showError = [&](const std::string& message) { errors.push_back(message); };
    ApplyPendingIndexFolderMove(hooks);
    EXPECT_EQ(ReadTree(m_new), before);
    EXPECT_EQ(User().GetString(UserKeys::UserDataFolder), m_old);
    EXPECT_EQ(ReadTree(m_old), m_original);
    EXPECT_TRUE(User().GetString(UserKeys::NewUserDataFolder).empty());
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(IndexFolderMoveTest, NoSpaceOrNoAccessMovesNothing) {
    struct Case {
        std::int64_t free;
        bool expectMove;
    };
    for (const Case& c :
         {Case{52428800, false}, Case{-1, false}, Case{std::int64_t{1} << 40, true}}) {
        User().SetString(UserKeys::NewUserDataFolder, m_new);
        TIndexFolderMoveHooks hooks;
        hooks.freeSpace = [&c](const std::string&) { return c.free; };
        std::vector<std::string> errors;
        hooks.showError = [&](const std::string& message) { errors.push_back(message); };
        ApplyPendingIndexFolderMove(hooks);
        EXPECT_EQ(User().GetString(UserKeys::UserDataFolder) == m_new, c.expectMove) << c.free;
        EXPECT_TRUE(User().GetString(UserKeys::NewUserDataFolder).empty());
        if (!c.expectMove) {
            // The folder the check made goes again.
            EXPECT_FALSE(fs::exists(m_new)) << c.free;
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find("not enough space"), std::string::npos);
        }
    }
}

TEST_F(IndexFolderMoveTest, TheChosenFolderIsCheckedBeforeItIsStored) {
    struct Case {
        std::string chosen;
        bool stored;
        std::string pending;
        const char* error;
    };
    const Case cases[] = {
        {m_root + "other", true, m_root + "other/ZoderizEderer/", ""},
        {m_root + "other/zoderizederer/", true, m_root + "other/zoderizederer/", ""},
        {"relative/folder", false, "", "not valid"},
        {m_root + "a/../b", false, "", "not valid"},
        {m_old + "Index", false, "", "sub-folder"},
        {m_root + "quote\"d", true, m_root + "quote\"d/ZoderizEderer/", ""},
    };
    for (const Case& c : cases) {
        User().SetString(UserKeys::NewUserDataFolder, std::string());
        std::string error;
        EXPECT_EQ(ChangeIndexFolder(c.chosen, error), c.stored) << c.chosen;
        EXPECT_EQ(User().GetString(UserKeys::NewUserDataFolder), c.pending) << c.chosen;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.chosen << ": " << error;
    }
    // The current folder again clears a pending move.
    User().SetString(UserKeys::NewUserDataFolder, m_new);
    std::string error;
    EXPECT_FALSE(ChangeIndexFolder(m_old.substr(0, m_old.size() - 1), error));
    EXPECT_TRUE(error.empty());
    EXPECT_TRUE(User().GetString(UserKeys::NewUserDataFolder).empty());
}

}  // namespace
}  // namespace App
