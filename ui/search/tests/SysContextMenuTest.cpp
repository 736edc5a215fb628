/*
 * Checks the file context menu, the dragging of a result item and the opening of paths, without
 * starting a program or waiting for a user. The fixture replaces two process-wide hooks: the
 * program starter records each command line and reports success, and the popup tracker records the
 * entries and answers with a command picked by the test. A test therefore makes its files, calls
 * Choose() and then Show(), and reads what was started, shown or put on the clipboard. Hooks refer
 * to objects of the test, so they are taken out again at its end.
 */
#include "search/SysContextMenu.h"

#include "search/BaseViewItem.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "gui/Screen.h"
#include "platform/DataTransfer.h"
#include "search/ShellOpen.h"
#include "vreltest/TempFolder.h"

namespace search {
namespace {

class SysContextMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gui::EnsureHeadlessApplication());
        m_folder = m_scratch.Path();
        SetProgramStarterForTesting([this](const std::vector<std::string>& argv) {
            m_started.push_back(argv);
            return true;
        });
    }
    void TearDown() override {
        // Both hooks capture this and would outlive the fixture object if they stayed in place.
        SetProgramStarterForTesting(nullptr);
        gui::SetPopupTrackerForTesting(nullptr);
    }
    // The stream is a temporary and closes at the end of its statement, so the file is on disk on
    // return. A name such as sub/b.txt needs its folder made first, because a stream creates no
    // folders.
    std::string MakeFile(const std::string& name) {
        const std::string path = m_folder + "/" + name;
        std::ofstream(path) << "x";
        return path;
    }
    // Answers for the user in each popup until it is called again. A command of 0 stands for
    // closing the menu without a choice.
    void Choose(std::int32_t command) {
        gui::SetPopupTrackerForTesting(
            [this, command](const std::vector<gui::TPopupEntry>& entries, gui::TPoint) {
                m_shown = entries;
                return command;
            });
    }
    vreltest::TempFolder m_scratch{"ctxmenu"};
    std::string m_folder;
    std::vector<std::vector<std::string>> m_started;
    std::vector<gui::TPopupEntry> m_shown;
};

TEST_F(SysContextMenuTest, OpenStartsXdgOpenWithThePathAsItsOneArgument) {
    // A legal name with quotes, a semicolon, a dollar sign and blanks reaches xdg-open unchanged.
    const std::string path = MakeFile("a \"b\"; $(rm -rf x) & 'c'.txt");
    Choose(TSysContextMenu::kCommandOpen);
    TSysContextMenu menu;
    ASSERT_TRUE(menu.Show(path, gui::TPoint{5, 6}));
    ASSERT_EQ(m_started.size(), 1u);
    EXPECT_EQ(m_started[0], (std::vector<std::string>{"xdg-open", path}));
    // The separator takes a place of its own, which puts the two copy commands at 3 and 4.
    ASSERT_EQ(m_shown.size(), 5u);
    EXPECT_EQ(m_shown[0].command, TSysContextMenu::kCommandOpen);
    EXPECT_EQ(m_shown[1].command, TSysContextMenu::kCommandOpenFolder);
    EXPECT_TRUE(m_shown[2].separator);
    EXPECT_EQ(m_shown[3].command, TSysContextMenu::kCommandCopy);
    EXPECT_EQ(m_shown[4].command, TSysContextMenu::kCommandCopyPath);
}

TEST_F(SysContextMenuTest, OpenFolderOpensTheLastFilesFolder) {
    const std::string a = MakeFile("a.txt");
    std::filesystem::create_directories(m_folder + "/sub");
    const std::string b = MakeFile("sub/b.txt");
    Choose(TSysContextMenu::kCommandOpenFolder);
    TSysContextMenu menu;
    // Paths come one to a line, ended by CRLF or LF alike, and the final newline adds no empty
    // last path. Two files are given but one folder opens, that of b.txt.
    ASSERT_TRUE(menu.Show(a + "\r\n" + b + "\n", gui::TPoint{}));
    ASSERT_EQ(m_started.size(), 1u);
    EXPECT_EQ(m_started[0], (std::vector<std::string>{"xdg-open", m_folder + "/sub"}));
}

TEST_F(SysContextMenuTest, CopyPutsTheExistingFilesAndCopyPathTheirPaths) {
    const std::string a = MakeFile("one two.txt");
    const std::string b = MakeFile("three.txt");
    const std::string missing = m_folder + "/gone.txt";
    TSysContextMenu menu;
    Choose(TSysContextMenu::kCommandCopy);
    // The missing file sits between two real ones and drops out without stopping the rest.
    ASSERT_TRUE(menu.Show(a + "\n" + missing + "\n" + b, gui::TPoint{}));
    std::string bytes;
    ASSERT_TRUE(platform::GetClipboardBytes("text/uri-list", bytes));
    // The blank becomes %20, and each entry ends in CRLF, the last one too. The expected text
    // takes m_folder as it stands, which works only while the scratch path has no character that
    // needs escaping.
    EXPECT_EQ(bytes,
              "file://" + m_folder + "/one%20two.txt\r\nfile://" + m_folder + "/three.txt\r\n");
    Choose(TSysContextMenu::kCommandCopyPath);
    ASSERT_TRUE(menu.Show(a + "\n" + missing + "\n" + b, gui::TPoint{}));
    ASSERT_TRUE(platform::GetClipboardBytes("text/plain", bytes));
    // Plain paths are joined by one LF, with none at the end. The new contents replace the old
    // ones, so the URI list from the first copy must be gone.
    EXPECT_EQ(bytes, a + "\n" + b);
    EXPECT_FALSE(platform::GetClipboardBytes("text/uri-list", bytes));
    EXPECT_TRUE(m_started.empty());
}

TEST_F(SysContextMenuTest, NothingExistsNoMenuButAnExistingFolderGetsItsOwn) {
    TSysContextMenu menu;
    Choose(TSysContextMenu::kCommandOpen);
    // Neither the file nor its folder exists here, and the next two paths are empty and relative.
    // In all three cases the tracker is not called, which is why m_shown stays empty.
    EXPECT_FALSE(menu.Show("/no/such/folder/file.txt", gui::TPoint{}));
    EXPECT_FALSE(menu.Show("", gui::TPoint{}));
    EXPECT_FALSE(menu.Show("relative/name.txt", gui::TPoint{}));
    EXPECT_TRUE(m_shown.empty());
    // The file is missing but its folder exists, so the menu acts on the folder and Open hands
    // m_folder to the starter.
    ASSERT_TRUE(menu.Show(m_folder + "/deleted-after-indexing.txt", gui::TPoint{}));
    ASSERT_EQ(m_started.size(), 1u);
    EXPECT_EQ(m_started[0][1], m_folder);
}

TEST_F(SysContextMenuTest, AddedEntriesRunTheirCallbackAndClosingRunsNothing) {
    const std::string a = MakeFile("a.txt");
    TSysContextMenu menu;
    int calls = 0;
    int payload = 42;
    // The pointer given last comes back to the callback as data. It points at a local here, so
    // that local must live as long as the entry can be chosen.
    menu.AddMenuItem(
        TSysContextMenu::kFirstAddedCommand, "Mine",
        [&](std::int32_t command, void* data) {
            EXPECT_EQ(command, TSysContextMenu::kFirstAddedCommand);
            EXPECT_EQ(*static_cast<int*>(data), 42);
            ++calls;
        },
        &payload);
    bool popupSeen = false;
    // Receives the entry list by reference, with the added entry already at its end.
    menu.OnPopup = [&](TSysContextMenu* sender, std::vector<gui::TPopupEntry>& entries) {
        EXPECT_EQ(sender, &menu);
        EXPECT_EQ(entries.back().caption, "Mine");
        popupSeen = true;
    };
    Choose(TSysContextMenu::kFirstAddedCommand);
    ASSERT_TRUE(menu.Show(a, gui::TPoint{}));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(popupSeen);
    // Show() still returns true: the menu was shown, even though nothing was chosen.
    Choose(0);
    ASSERT_TRUE(menu.Show(a, gui::TPoint{}));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(m_started.empty());
}

TEST_F(SysContextMenuTest, AnItemDragsItsFileAsAUriListWithCopyMoveAndLink) {
    const std::string path = MakeFile("drag me.txt");
    std::string dropped;
    std::uint32_t offered = 0;
    // The hook plays the drop target: it reads the data during the drag and answers with a move,
    // which StartDrag() reports as true.
    platform::SetDragLoopForTesting([&](platform::TransferData& data, std::uint32_t allowed) {
        offered = allowed;
        data.GetBytes("text/uri-list", dropped);
        return platform::kDropEffectMove;
    });
    TViewItem item;
    item.SetURL(path);
    EXPECT_TRUE(item.StartDrag());
    EXPECT_EQ(offered,
              platform::kDropEffectCopy | platform::kDropEffectMove | platform::kDropEffectLink);
    EXPECT_EQ(platform::FilesFromUriList(dropped), std::vector<std::string>{path});
    TViewItem gone;
    gone.SetURL(m_folder + "/gone.txt");
    // Emptied first, since the text of the first drag would otherwise still be there.
    dropped.clear();
    EXPECT_FALSE(gone.StartDrag());
    EXPECT_TRUE(dropped.empty());
    // TearDown() does not reset this hook, and it refers to locals, so the test takes it out
    // itself.
    platform::SetDragLoopForTesting(nullptr);
}

TEST(ShellOpenTest, OnlyAbsolutePathsAndUrlsAreOpened) {
    std::vector<std::vector<std::string>> started;
    SetProgramStarterForTesting([&](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return true;
    });
    // A name with a leading dash could be read as an option by the program that is started. The
    // same name behind an absolute path is accepted below, because the argument then begins with a
    // slash. The fourth input has the separator of a URL but no scheme before it.
    EXPECT_FALSE(ShellOpen("--help"));
    EXPECT_FALSE(ShellOpen("-x.txt"));
    EXPECT_FALSE(ShellOpen(""));
    EXPECT_FALSE(ShellOpen("://x"));
    EXPECT_TRUE(ShellOpen("/home/u/-x.txt"));
    EXPECT_TRUE(ShellOpen("https://example.org/?q=a b"));
    // Just the two accepted calls reached the starter, and the blank in the URL was neither
    // escaped nor split.
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1][1], "https://example.org/?q=a b");
    SetProgramStarterForTesting(nullptr);
    EXPECT_EQ(ContainingFolder("/a/b/c.txt"), "/a/b");
    // A file directly under the root keeps the slash as its folder, while a bare name has no
    // folder and gives an empty string.
    EXPECT_EQ(ContainingFolder("/c.txt"), "/");
    EXPECT_EQ(ContainingFolder("c.txt"), "");
}

}  // namespace
}  // namespace search
