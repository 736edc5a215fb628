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

#include "OffscreenWindowTest.h"
#include "appconfig/AppConfig.h"
#include "configtest/ConfigTestFolder.h"
#include "gui/Control.h"
#include "platform/Forms.h"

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
    // No access even for root: the destination would lie below a plain file.
    std::ofstream(m_root + "plain-file") << "not a folder";
    const std::string unreachable = m_root + "plain-file/ZoderizEderer/";
    struct Case {
        std::string destination;
        std::int64_t free;
        bool expectMove;
        const char* message;
    };
    for (const Case& c : {Case{m_new, 52428800, false, "not enough space"},
                          Case{m_new, -1, false, "not enough space"},
                          Case{unreachable, std::int64_t{1} << 40, false, "no access rights"},
                          Case{m_new, std::int64_t{1} << 40, true, ""}}) {
        User().SetString(UserKeys::NewUserDataFolder, c.destination);
        TIndexFolderMoveHooks hooks;
        hooks.freeSpace = [&c](const std::string&) { return c.free; };
        std::vector<std::string> errors;
        hooks.showError = [&](const std::string& message) { errors.push_back(message); };
        ApplyPendingIndexFolderMove(hooks);
        EXPECT_EQ(User().GetString(UserKeys::UserDataFolder) == c.destination, c.expectMove)
            << c.free << " " << c.destination;
        EXPECT_TRUE(User().GetString(UserKeys::NewUserDataFolder).empty());
        if (!c.expectMove) {
            // The folder the check made goes again; the old one stays in use, whole.
            EXPECT_FALSE(fs::exists(c.destination)) << c.free;
            EXPECT_EQ(User().GetString(UserKeys::UserDataFolder), m_old);
            EXPECT_EQ(ReadTree(m_old), m_original);
            ASSERT_EQ(errors.size(), 1u) << c.message;
            EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
        } else {
            EXPECT_TRUE(errors.empty());
        }
    }
}

// An index the destination already holds goes before the copy: nothing stale mixes with it.
// The user's other files there stay.
TEST_F(IndexFolderMoveTest, TheDestinationsOldIndexGoesBeforeTheCopy) {
    fs::create_directories(m_new + "Index/old");
    std::ofstream(m_new + "Index/stale.db") << "stale";
    std::ofstream(m_new + "Index/old/words.db") << "stale too";
    std::ofstream(m_new + "keep.txt") << "mine";
    User().SetString(UserKeys::NewUserDataFolder, m_new);
    std::vector<std::pair<std::int32_t, std::string>> progress;
    TIndexFolderMoveHooks hooks = m_hooks;
    hooks.progress = [&](std::int32_t percent, const std::string& file) {
        progress.emplace_back(percent, file);
    };
    ApplyPendingIndexFolderMove(hooks);
    ASSERT_EQ(User().GetString(UserKeys::UserDataFolder), m_new);
    TTree expected = m_original;
    expected["keep.txt"] = "mine";
    EXPECT_EQ(ReadTree(m_new), expected);
    // Every file once, the share growing to the whole.
    ASSERT_EQ(progress.size(), m_original.size());
    for (std::size_t i = 1; i < progress.size(); ++i) {
        EXPECT_GE(progress[i].first, progress[i - 1].first);
    }
    EXPECT_EQ(progress.back().first, 100);
}

// At the program's start the move runs in its window, which shows the copy going on and closes
// itself at the end.
TEST_F(IndexFolderMoveTest, TheMoveWindowShowsItsProgressAndClosesItself) {
    testing::StartOffscreenApplication();
    namespace forms = platform::forms;
    User().SetString(UserKeys::NewUserDataFolder, m_new);
    std::vector<std::int32_t> shown;
    int windows = 0;
    forms::SetModalDriver([&](forms::TForm& form) {
        ++windows;
        auto* window = dynamic_cast<TMoveIndexFolderFrm*>(&form);
        ASSERT_NE(window, nullptr);
        // The copy starts once the window shows, and ends it.
        while (window->ModalResult() == forms::mrNone) {
            forms::WaitForEvents();
        }
        EXPECT_EQ(window->ProgressBar.Position(), 100);
        EXPECT_TRUE(window->Moved());
        // The caption panel heads the window, the progress below it.
        EXPECT_EQ(window->CaptionPanel.Panel().Caption(), "Moving the index");
        const gui::TRect caption =
            gui::WidgetRectForTesting(window->NativeWidget(), window->CaptionPanel.NativeWidget());
        EXPECT_EQ(caption.top, 0);
        EXPECT_EQ(caption.Width(), 400);
        EXPECT_GE(window->ProgressLabel.Top(), caption.bottom);
        EXPECT_TRUE(window->SaveImage(::testing::TempDir() + "index-move.png"));
    });
    TIndexFolderMoveHooks hooks = m_hooks;
    hooks.window = true;
    hooks.progress = [&](std::int32_t percent, const std::string&) { shown.push_back(percent); };
    ApplyPendingIndexFolderMove(hooks);
    forms::SetModalDriver(nullptr);
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(shown.size(), m_original.size());
    EXPECT_EQ(User().GetString(UserKeys::UserDataFolder), m_new);
    EXPECT_EQ(ReadTree(m_new), m_original);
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

// The move removes the destination's Index folder before it copies. With the data moved to
// X/ZoderizEderer/Index/ZoderizEderer/ earlier, choosing X made that removal delete the live
// data; the copy then failed and the message said the index stayed in a folder that was gone.
// A link or ".." to the same places got round the check on the text of the paths.
TEST_F(IndexFolderMoveTest, ADestinationWhoseIndexHoldsTheCurrentDataIsRefused) {
    const std::string x = m_root + "x/";
    const std::string live = x + "ZoderizEderer/Index/ZoderizEderer/";
    fs::create_directories(live + "Index");
    std::ofstream(live + "Index/keywords.db") << "live";
    std::ofstream(live + "Operations.dat") << "live queue";
    User().SetString(UserKeys::UserDataFolder, live);
    ASSERT_EQ(GetUserDataFolder(), live);
    const TTree before = ReadTree(live);
    fs::create_directory_symlink(x, m_root + "alias-of-x");
    fs::create_directory_symlink(live + "Index", m_root + "alias-of-index");

    const struct {
        std::string chosen;
        const char* error;
    } cases[] = {
        {x, "Index folder"},
        {m_root + "alias-of-x", "Index folder"},
        {m_root + "alias-of-index", "sub-folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        User().SetString(UserKeys::NewUserDataFolder, std::string());
        std::string error;
        EXPECT_FALSE(ChangeIndexFolder(c.chosen, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_TRUE(User().GetString(UserKeys::NewUserDataFolder).empty());
    }
    // The current folder under another name: nothing is pending, nothing is an error.
    fs::create_directories(m_root + "alias");
    fs::create_directory_symlink(live, m_root + "alias/ZoderizEderer");
    User().SetString(UserKeys::NewUserDataFolder, m_new);
    std::string error;
    EXPECT_FALSE(ChangeIndexFolder(m_root + "alias", error));
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_TRUE(User().GetString(UserKeys::NewUserDataFolder).empty());

    // A pending folder stored before the check is refused at the start, and what the message
    // says is so: the index is still where it was, whole.
    for (const std::string& pending : {x + "ZoderizEderer/", m_root + "alias-of-x/ZoderizEderer/",
                                       m_root + "alias/ZoderizEderer/"}) {
        SCOPED_TRACE(pending);
        User().SetString(UserKeys::NewUserDataFolder, pending);
        std::vector<std::string> errors;
        TIndexFolderMoveHooks hooks = m_hooks;
        hooks.showError = [&](const std::string& message) { errors.push_back(message); };
        ApplyPendingIndexFolderMove(hooks);
        EXPECT_EQ(ReadTree(live), before);
        EXPECT_EQ(GetUserDataFolder(), live);
        EXPECT_TRUE(User().GetString(UserKeys::NewUserDataFolder).empty());
        if (pending != m_root + "alias/ZoderizEderer/") {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find("stays in " + live), std::string::npos) << errors[0];
        } else {
            EXPECT_TRUE(errors.empty());
        }
    }
}

}  // namespace
}  // namespace App
