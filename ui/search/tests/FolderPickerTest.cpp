// The e-mail tab's folder picker over the committed Thunderbird profile: the tree of every mail
// client, choosing by click and by key, and the size the user gives the tree.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gui/Screen.h"
#include "search/categories/email/OutlookFoldersComboBox.h"
#include "vreltest/TempFolder.h"

namespace search::email {
namespace {

using namespace toolkit;
namespace fs = std::filesystem;

class FolderPickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gui::EnsureHeadlessApplication());
        const char* home = std::getenv("HOME");
        m_savedHome = home != nullptr ? home : "";
        fs::copy(std::string(VREL_TESTDATA_DIR) + "/thunderbird", m_home / ".thunderbird",
                 fs::copy_options::recursive);
        ::setenv("HOME", m_home.Path().c_str(), 1);
    }
    void TearDown() override { ::setenv("HOME", m_savedHome.c_str(), 1); }
    static TTreeNode* Node(TZemOutlookFoldersComboBox& combo, const std::string& value) {
        return combo.TreeView().FindByValue(value);
    }

    vreltest::TempFolder m_home;
    std::string m_savedHome;
};

TEST_F(FolderPickerTest, TheTreeListsEveryClientWithTheThunderbirdFoldersOfTheProfile) {
    TZemOutlookFoldersComboBox combo;
    TZemOutlookFoldersCheckBoxTreeView& tree = combo.TreeView();
    EXPECT_FALSE(tree.Loaded());
    tree.EnsureLoaded();
    ASSERT_EQ(tree.Tree().Count(), 1);
    TTreeNode& root = tree.Tree().Root(0);
    EXPECT_EQ(root.text, kAnyFolderCaption);
    std::vector<std::string> clients;
    for (const auto& child : root.children) {
        clients.push_back(child->text);
    }
    EXPECT_EQ(clients, (std::vector<std::string>{kOutlookCaption, kOutlookExpressCaption,
                                                 kThunderbirdCaption}));
    // The clients that are not set up here show the disabled check box and nothing below.
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(root.children[i]->stateIndex, kStateUncheckedDisabled) << clients[i];
        EXPECT_TRUE(root.children[i]->children.empty()) << clients[i];
    }
    std::vector<std::string> values;
    for (TTreeNode* node : tree.DataNodes()) {
        values.push_back(tree.DataOf(*node)->value);
    }
    for (const char* folder : {"Local Folders", "Local Folders\\Inbox", "Local Folders\\Work",
                               "Local Folders\\Work\\Projects"}) {
        EXPECT_NE(std::find(values.begin(), values.end(), folder), values.end()) << folder;
    }
    const TTreeNode* projects = Node(combo, "Local Folders\\Work\\Projects");
    ASSERT_NE(projects, nullptr);
    EXPECT_EQ(projects->parent->text, "Work");
    const TFolderNodeData* data = tree.DataOf(*projects);
    EXPECT_EQ(data->displayPath, "thunderbird:Local Folders\\Work\\Projects");
    EXPECT_EQ(data->location, "thunderbird:Local Folders/Work/Projects/");
    // The root is selected first.
    EXPECT_EQ(tree.Tree().Selected(), &root);
}

TEST_F(FolderPickerTest, ASingleClickChoosesAndClosesOnlyWhenDoubleClicksDoNotChoose) {
    for (const bool byDoubleClick : {false, true}) {
        TZemOutlookFoldersComboBox combo;
        combo.chooseByDblClick = byDoubleClick;
        std::int32_t changes = 0;
        combo.onChange = [&](TCustomFlatComboBox&) { ++changes; };
        gui::SendKeyForTesting(combo.Control(), gui::VK_F4);
        ASSERT_TRUE(combo.ListVisible());
        ASSERT_TRUE(combo.TreeView().Popup().Visible());
        TTreeNode* inbox = Node(combo, "Local Folders\\Inbox");
        ASSERT_NE(inbox, nullptr);
        combo.TreeView().Tree().View().PressForTesting(inbox->view);
        EXPECT_EQ(combo.Text(), "Local Folders\\Inbox") << byDoubleClick;
        EXPECT_EQ(combo.FolderPath(), "thunderbird:Local Folders\\Inbox");
        EXPECT_EQ(combo.IdentityName(), "");
        EXPECT_EQ(combo.FolderLocation(), "thunderbird:Local Folders/Inbox/");
        EXPECT_GT(changes, 0);
        EXPECT_EQ(combo.ListVisible(), byDoubleClick) << byDoubleClick;
        if (byDoubleClick) {
            TTreeNode* work = Node(combo, "Local Folders\\Work");
            combo.TreeView().Tree().View().DoubleClickForTesting(work->view);
            EXPECT_FALSE(combo.ListVisible());
            EXPECT_EQ(combo.Text(), "Local Folders\\Work");
        }
    }
}

TEST_F(FolderPickerTest, KeysStepThroughTheFoldersAndSpaceOrEnterCloses) {
    TZemOutlookFoldersComboBox combo;
    combo.SetSelectedFolder(kAnyFolderCaption);
    // An arrow on the closed combo chooses the next folder and opens the tree.
    gui::SendKeyForTesting(combo.Control(), gui::VK_DOWN);
    EXPECT_EQ(combo.Text(), kOutlookCaption);
    EXPECT_TRUE(combo.ListVisible());
    // While open the tree takes the arrows; Space chooses and closes.
    gui::SendKeyForTesting(combo.Control(), gui::VK_DOWN);
    gui::SendKeyForTesting(combo.Control(), gui::VK_DOWN);
    EXPECT_EQ(combo.Text(), kThunderbirdCaption);
    gui::SendKeyForTesting(combo.Control(), gui::VK_SPACE, U' ');
    EXPECT_FALSE(combo.ListVisible());
    EXPECT_EQ(combo.Text(), kThunderbirdCaption);
    EXPECT_EQ(combo.FolderPath(), kThunderbirdCaption);
    // The wheel moves on the closed combo as the arrows do.
    combo.MouseWheel(-120, 0);
    EXPECT_EQ(combo.Text(), "Local Folders");
    EXPECT_TRUE(combo.ListVisible());
    gui::SendKeyForTesting(combo.Control(), gui::VK_ESCAPE);
    EXPECT_FALSE(combo.ListVisible());
    // Home and End choose the first and the last node.
    gui::SendKeyForTesting(combo.Control(), gui::VK_END);
    const std::vector<TTreeNode*> nodes = combo.TreeView().DataNodes();
    EXPECT_EQ(combo.SelectedFolder(), combo.TreeView().DataOf(*nodes.back())->value);
    gui::SendKeyForTesting(combo.Control(), gui::VK_HOME);
    EXPECT_EQ(combo.Text(), kAnyFolderCaption);
    // Reset: any folder, closed, the root selected.
    gui::SendKeyForTesting(combo.Control(), gui::VK_F4);
    combo.TreeView().Tree().Select(*Node(combo, "Local Folders\\Work"));
    combo.ResetToAny();
    EXPECT_EQ(combo.Text(), kAnyFolderCaption);
    EXPECT_FALSE(combo.ListVisible());
    EXPECT_FALSE(combo.DroppedDown());
    EXPECT_FALSE(combo.TreeView().Popup().Visible());
    EXPECT_EQ(combo.TreeView().Tree().Selected(), &combo.TreeView().Tree().Root(0));
    EXPECT_EQ(combo.FolderLocation(), "");
}

// Fault: while the tree showed, the combo raised its own key-press event for the characters
// and fed its type-ahead, Left, Right and the page keys never reached the tree, and the
// character of Space, Enter or Escape leaked into the combo after the tree had closed.
TEST_F(FolderPickerTest, WhileTheTreeShowsEveryKeyAndCharacterIsTheTrees) {
    TZemOutlookFoldersComboBox combo;
    combo.SetSelectedFolder(kAnyFolderCaption);
    std::vector<char32_t> typed;
    combo.onKeyPress = [&](TCustomFlatComboBox&, char32_t& key) { typed.push_back(key); };
    TZemOutlookFoldersCheckBoxTreeView& tree = combo.TreeView();
    gui::SendKeyForTesting(combo.Control(), gui::VK_F4);
    ASSERT_TRUE(combo.ListVisible());
    TTreeNode* work = Node(combo, "Local Folders\\Work");
    TTreeNode* projects = Node(combo, "Local Folders\\Work\\Projects");
    ASSERT_NE(work, nullptr);
    ASSERT_NE(projects, nullptr);
    tree.Tree().Select(*work);
    EXPECT_EQ(combo.SelectedFolder(), "Local Folders\\Work");
    // Right goes into the unfolded node, Left back to the parent, then folds it.
    gui::SendKeyForTesting(combo.Control(), gui::VK_RIGHT);
    EXPECT_EQ(tree.Tree().Selected(), projects);
    EXPECT_EQ(combo.SelectedFolder(), "Local Folders\\Work\\Projects");
    gui::SendKeyForTesting(combo.Control(), gui::VK_LEFT);
    EXPECT_EQ(tree.Tree().Selected(), work);
    gui::SendKeyForTesting(combo.Control(), gui::VK_LEFT);
    EXPECT_EQ(tree.Tree().Selected(), work);
    EXPECT_FALSE(tree.Tree().View().IsExpanded(work->view));
    EXPECT_TRUE(combo.ListVisible());
    // The page keys and End and Home move in the tree, which stays open.
    const std::vector<TTreeNode*> shown = tree.VisibleDataNodes();
    EXPECT_EQ(std::find(shown.begin(), shown.end(), projects), shown.end());
    gui::SendKeyForTesting(combo.Control(), gui::VK_HOME);
    EXPECT_EQ(combo.SelectedFolder(), kAnyFolderCaption);
    gui::SendKeyForTesting(combo.Control(), gui::VK_NEXT);
    EXPECT_NE(combo.SelectedFolder(), kAnyFolderCaption);
    gui::SendKeyForTesting(combo.Control(), gui::VK_PRIOR);
    EXPECT_EQ(combo.SelectedFolder(), kAnyFolderCaption);
    // The root is never folded.
    gui::SendKeyForTesting(combo.Control(), gui::VK_LEFT);
    EXPECT_TRUE(tree.Tree().View().IsExpanded(tree.Tree().Root(0).view));
    gui::SendKeyForTesting(combo.Control(), gui::VK_END);
    EXPECT_EQ(tree.Tree().Selected(), shown.back());
    // A letter finds the node that begins with it, in the tree, not in the combo.
    gui::SendKeyForTesting(combo.Control(), 'I', U'i');
    EXPECT_EQ(combo.SelectedFolder(), "Local Folders\\Inbox");
    EXPECT_TRUE(combo.ListVisible());
    EXPECT_EQ(combo.TypedPrefix(), "");
    // Space chooses and closes; its character is the tree's.
    gui::SendKeyForTesting(combo.Control(), gui::VK_SPACE, U' ');
    EXPECT_FALSE(combo.ListVisible());
    EXPECT_EQ(combo.Text(), "Local Folders\\Inbox");
    EXPECT_EQ(combo.FolderPath(), "thunderbird:Local Folders\\Inbox");
    // Enter and Escape close and type nothing.
    for (const char32_t close : {U'\r', char32_t{0x1B}}) {
        gui::SendKeyForTesting(combo.Control(), gui::VK_F4);
        ASSERT_TRUE(combo.ListVisible());
        gui::SendKeyForTesting(combo.Control(), close == U'\r' ? gui::VK_RETURN : gui::VK_ESCAPE,
                               close);
        EXPECT_FALSE(combo.ListVisible());
    }
    EXPECT_TRUE(typed.empty()) << typed.size();
    // On the closed combo an arrow passes over the folded node's folders (Work is the last
    // node shown: the move ends there), and characters are the combo's again.
    tree.Tree().Select(*work);
    gui::SendKeyForTesting(combo.Control(), gui::VK_ESCAPE);
    ASSERT_EQ(tree.VisibleDataNodes().back(), work);
    ASSERT_EQ(tree.DataNodes().back(), projects);
    gui::SendKeyForTesting(combo.Control(), gui::VK_DOWN);
    EXPECT_EQ(tree.Tree().Selected(), work);
    EXPECT_EQ(combo.SelectedFolder(), "Local Folders\\Work");
    gui::SendKeyForTesting(combo.Control(), gui::VK_UP);
    EXPECT_EQ(tree.Tree().Selected(), tree.VisibleDataNodes().rbegin()[1]);
    EXPECT_TRUE(combo.ListVisible());
    gui::SendKeyForTesting(combo.Control(), gui::VK_ESCAPE);
    gui::SendKeyForTesting(combo.Control(), 'X', U'x');
    EXPECT_EQ(typed, (std::vector<char32_t>{U'x'}));
}

TEST_F(FolderPickerTest, AnIdentitysFolderReadsLikeAnOutlookPath) {
    TZemOutlookFoldersComboBox combo;
    combo.SetSelectedFolder("@Ann\\Inbox");
    combo.SetDisplayPath(combo.SelectedFolder());
    EXPECT_EQ(combo.Text(), "\\\\Ann\\Inbox");
    EXPECT_EQ(combo.IdentityName(), "Ann");
    EXPECT_EQ(combo.FolderPath(), "Inbox");
    // Only the first "@" becomes the two backslashes.
    combo.SetSelectedFolder("@Bob\\a@b");
    EXPECT_EQ(combo.Text(), "\\\\Bob\\a@b");
}

TEST_F(FolderPickerTest, TheTreeKeepsTheSizeTheUserDraggedItTo) {
    TZemOutlookFoldersComboBox combo;
    combo.treeViewWidth = 260;
    combo.treeViewHeight = 280;
    combo.SetBounds(10, 20, 165, 21);
    combo.Control().Show();
    gui::SendKeyForTesting(combo.Control(), gui::VK_F4);
    gui::TPopupWindow& popup = combo.TreeView().Popup();
    ASSERT_TRUE(popup.Visible());
    EXPECT_TRUE(popup.HasSizeGrip());
    EXPECT_EQ(popup.ScreenBounds(), gui::Bounds(10, 41, 260, 280));
    popup.ResizeForTesting(400, 250);
    gui::SendKeyForTesting(combo.Control(), gui::VK_ESCAPE);
    EXPECT_EQ(combo.treeViewWidth, 400);
    EXPECT_EQ(combo.treeViewHeight, 250);
    gui::SendKeyForTesting(combo.Control(), gui::VK_F4);
    EXPECT_EQ(popup.ScreenBounds(), gui::Bounds(10, 41, 400, 250));
    // Not smaller than 100 x 100.
    popup.ResizeForTesting(20, 30);
    gui::SendKeyForTesting(combo.Control(), gui::VK_ESCAPE);
    EXPECT_EQ(combo.treeViewWidth, 100);
    EXPECT_EQ(combo.treeViewHeight, 100);
}

}  // namespace
}  // namespace search::email
