#include <gtest/gtest.h>

#include <filesystem>

#include "RendererTestSupport.h"
#include "gui/Colors.h"
#include "toolkit/controls/BrowseFolder.h"
#include "toolkit/controls/CheckboxTree.h"
#include "toolkit/controls/ShellLink.h"
#include "vreltest/TempFolder.h"

namespace toolkit {
namespace {

TEST(CheckboxTreeTest, NodeStatesByStateIndex) {
    struct Case {
        std::int32_t state;
        bool checked, partly, enabled;
    };
    const Case cases[] = {
        {0, false, false, true}, {1, false, false, true},  {2, true, false, true},
        {3, false, true, true},  {4, false, false, false}, {5, false, false, true},
        {6, true, false, true},  {7, true, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsTreeNodeChecked(c.state), c.checked) << c.state;
        EXPECT_EQ(IsTreeNodePartlyChecked(c.state), c.partly) << c.state;
        EXPECT_EQ(IsTreeNodeCheckEnabled(c.state), c.enabled) << c.state;
    }
}

TEST(BrowseFolderTest, ShortenPathKeepsTheFirstAndTheLastParts) {
    struct Case {
        const char* path;
        std::int32_t maximum;
        const char* shown;
    };
    const Case cases[] = {
        {"/home/user/docs", 35, "/home/user/docs"},
        {"/home/user/documents/projects/2024/final", 35, "/.../documents/projects/2024/final"},
        {"/home/user/documents/projects/2024/final", 20, "/.../2024/final"},
        {"/home/averyveryveryverylongfoldername", 10, "/.../averyveryveryverylongfoldername"},
        {"home/averyveryveryverylongfoldername", 10, "home/averyveryveryverylongfoldername"},
        {"/a/bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", 10,
         "/.../bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"},
        {"C:\\Program Files\\Vendor\\Product\\bin", 20, "C:\\...\\Product\\bin"},
    };
    for (const Case& c : cases) {
        const char sep = std::string(c.path).find('\\') != std::string::npos ? '\\' : '/';
        EXPECT_EQ(ShortenPath(c.path, sep, "...", c.maximum), c.shown) << c.path;
    }
    TBrowseFolder browse;
    browse.SetCustomButtonWidth(0);
    EXPECT_EQ(browse.CustomButtonWidth(), 75);
    browse.SetCustomButtonWidth(-3);
    EXPECT_EQ(browse.CustomButtonWidth(), 75);
    EXPECT_EQ(browse.flags, bfFileSysDirsOnly | bfStatusText);
}

TEST(ShellLinkTest, AMissingFileHasNoTarget) {
    vreltest::TempFolder folder;
    EXPECT_EQ(GetShellLinkTarget(folder / "missing.lnk"), "");
    std::filesystem::create_symlink("/usr/share", folder / "share");
    EXPECT_EQ(GetShellLinkTarget(folder / "share"), "/usr/share");
}

class CheckboxTreeViewTest : public testing::HeadlessBase, public ::testing::Test {
protected:
    void SetUp() override {
        testing::RequireHeadless();
        m_tree.View().SetBounds(0, 0, 200, 200);
        m_tree.View().Show();
    }
    TCheckboxTreeView m_tree;
};

TEST_F(CheckboxTreeViewTest, ClicksAndSpaceRaiseTheStateImageClick) {
    TTreeNode& inbox = m_tree.AddNode(nullptr, "Inbox", kStateChecked);
    TTreeNode& sub = m_tree.AddNode(&inbox, "Sub", kStateUnchecked);
    m_tree.View().Expand(inbox.view);
    std::vector<std::string> clicked;
    m_tree.onStateImageClick = [&](TCheckboxTreeView& sender, TTreeNode& node) {
        clicked.push_back(node.text);
        sender.SetStateIndex(node,
                             IsTreeNodeChecked(node.stateIndex) ? kStateUnchecked : kStateChecked);
    };
    std::u32string otherKeys;
    m_tree.onKeyPress = [&](TCheckboxTreeView&, char32_t& key) { otherKeys.push_back(key); };
    m_tree.Select(sub);
    m_tree.View().TypeForTesting(U' ');
    m_tree.View().TypeForTesting(U'x');
    EXPECT_EQ(clicked, std::vector<std::string>{"Sub"});
    EXPECT_EQ(sub.stateIndex, kStateChecked);
    EXPECT_EQ(otherKeys, U"x");
    m_tree.View().PressForTesting(inbox.view);
    EXPECT_EQ(clicked, (std::vector<std::string>{"Sub", "Inbox"}));
    EXPECT_EQ(inbox.stateIndex, kStateUnchecked);
}

TEST_F(CheckboxTreeViewTest, DisabledAndCutNodesAreGreyedUnlessSelected) {
    TTreeNode& enabled = m_tree.AddNode(nullptr, "Enabled", kStateChecked);
    TTreeNode& disabled = m_tree.AddNode(nullptr, "Disabled", kStateCheckedDisabled);
    TTreeNode& cut = m_tree.AddNode(nullptr, "Cut", kStateUnchecked);
    m_tree.SetCut(cut, true);
    const std::int32_t grey = gui::ResolveSystemColor(gui::clGrayText) & 0xFFFFFF;
    EXPECT_EQ(m_tree.NodeTextColor(enabled), -1);
    EXPECT_EQ(m_tree.NodeTextColor(disabled), grey);
    EXPECT_EQ(m_tree.NodeTextColor(cut), grey);
    EXPECT_NE(m_tree.View().NodeTextColor(disabled.view), -1);
    m_tree.Select(disabled);
    EXPECT_EQ(m_tree.NodeTextColor(disabled), -1);
    EXPECT_EQ(m_tree.View().NodeTextColor(disabled.view), -1);
}

TEST_F(CheckboxTreeViewTest, ACutNodesImageIsDrawnHalfWithTheWindowColour) {
    gui::SetSystemColorOverride(5, gui::RGB(255, 255, 255));
    TIconList images(16, 16);
    gui::TBitmap blue(16, 16);
    blue.Canvas().brush.color = gui::RGB(0, 0, 200);
    blue.Canvas().FillRect(gui::Bounds(0, 0, 16, 16));
    gui::TIcon icon;
    icon.FromBitmap(blue);
    images.Add(icon);
    m_tree.SetImages(&images);
    TTreeNode& folder = m_tree.AddNode(nullptr, "Folder", kStateChecked);
    m_tree.SetImageIndex(folder, 0);
    std::int32_t width = 0;
    std::vector<std::uint32_t> picture = m_tree.NodePicture(folder, width);
    ASSERT_EQ(width, 32);
    EXPECT_EQ(picture[8 * 32 + 24], 0xFF0000C8u);
    EXPECT_EQ(std::vector<std::uint32_t>(picture.begin(), picture.begin() + 16),
              std::vector<std::uint32_t>(
                  TButtonImageList::Instance().Picture(kStateChecked).begin(),
                  TButtonImageList::Instance().Picture(kStateChecked).begin() + 16));
    m_tree.SetCut(folder, true);
    picture = m_tree.NodePicture(folder, width);
    EXPECT_EQ(picture[8 * 32 + 24], 0xFF7F7FE3u);
    TTreeNode& plain = m_tree.AddNode(nullptr, "Plain", kStateUnchecked);
    picture = m_tree.NodePicture(plain, width);
    EXPECT_EQ(width, 16);
    gui::SetSystemColorOverride(5, -1);
}

TEST_F(CheckboxTreeViewTest, AThemeChangeRedrawsThePictures) {
    TButtonImageList& images = TButtonImageList::Instance();
    const std::uint32_t before = images.Generation();
    EXPECT_EQ(images.Picture(kStateChecked).size(), 256u);
    EXPECT_NE(images.Picture(kStateChecked), images.Picture(kStateUnchecked));
    EXPECT_TRUE(images.Picture(8).empty());
    platform::SimulateThemeChangeForTesting();
    EXPECT_EQ(images.Generation(), before + 1);
}

class BrowseFolderDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::RequireHeadless();
        std::filesystem::create_directories(m_folder / "a-long-folder-name/another-long-one/last");
    }
    void TearDown() override { platform::SetFolderDialogTestHook({}); }
    vreltest::TempFolder m_folder;
};

TEST_F(BrowseFolderDialogTest, TheChosenFolderAndTheCheckBoxAreKept) {
    TBrowseFolder browse;
    browse.directory = m_folder.Path();
    browse.showPathInStatusArea = true;
    browse.customButtonVisible = true;
    browse.customButtonType = TCustomButtonType::btCheckBox;
    browse.SetCustomButtonCaption("Sub-folders");
    const std::string target = m_folder / "a-long-folder-name/another-long-one/last";
    int initialized = 0;
    std::string status;
    browse.onInitialized = [&](TBrowseFolder& sender, void* dialog) {
        ++initialized;
        EXPECT_NE(dialog, nullptr);
        EXPECT_NE(sender.OpenDialog(), nullptr);
    };
    platform::SetFolderDialogTestHook([&](platform::FolderDialog& open) {
        open.ClickCustomButtonForTesting();
        open.SelectForTesting(target);
        status = open.StatusText();
        open.AcceptForTesting();
    });
    ASSERT_TRUE(browse.Execute());
    EXPECT_EQ(browse.directory, target);
    EXPECT_EQ(initialized, 1);
    EXPECT_TRUE(browse.customButtonChecked);
    EXPECT_EQ(status, ShortenPath(target, '/', "...", 35));
    EXPECT_LT(status.size(), target.size());
    EXPECT_EQ(browse.OpenDialog(), nullptr);

    platform::SetFolderDialogTestHook(
        [](platform::FolderDialog& open) { open.RejectForTesting(); });
    browse.directory = "/no/such/folder";
    EXPECT_FALSE(browse.Execute());
    EXPECT_EQ(browse.directory, "/no/such/folder");
}

}  // namespace
}  // namespace toolkit
