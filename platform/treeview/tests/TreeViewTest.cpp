#include "platform/TreeView.h"

#include <gtest/gtest.h>

#include "gui/Screen.h"

namespace {

std::vector<std::uint32_t> Slot(const std::vector<std::uint32_t>& strip, int n) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            out.push_back(strip[static_cast<std::size_t>(y * 128 + 16 * n + x)]);
        }
    }
    return out;
}

TEST(TreeViewTest, ButtonPicturesShowEachStateDifferently) {
    ASSERT_TRUE(gui::EnsureHeadlessApplication());
    const auto strip = platform::DrawButtonPictures();
    ASSERT_EQ(strip.size(), 128u * 16u);
    const auto empty = Slot(strip, 0);
    EXPECT_TRUE(
        std::all_of(empty.begin(), empty.end(), [&](std::uint32_t p) { return p == empty[0]; }));
    for (int a = 1; a <= 7; ++a) {
        EXPECT_NE(Slot(strip, a), empty) << a;
        for (int b = a + 1; b <= 7; ++b) {
            EXPECT_NE(Slot(strip, a), Slot(strip, b)) << a << " " << b;
        }
    }
}

TEST(TreeViewTest, PressesAndKeysReachTheOwner) {
    ASSERT_TRUE(gui::EnsureHeadlessApplication());
    platform::TreeView tree;
    tree.SetBounds(0, 0, 200, 200);
    tree.Show();
    auto* root = tree.AddNode(nullptr, "Root");
    auto* child = tree.AddNode(root, "Child");
    tree.Expand(root);
    EXPECT_EQ(tree.ChildCount(nullptr), 1);
    EXPECT_EQ(tree.Child(root, 0), child);
    EXPECT_EQ(tree.NodeParent(child), root);
    std::vector<platform::TreeView::Node*> pressed;
    tree.onNodePressed = [&](platform::TreeView::Node* node) { pressed.push_back(node); };
    tree.PressForTesting(child);
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed[0], child);
    EXPECT_EQ(tree.Selected(), child);
    std::u32string keys;
    tree.onKeyPress = [&](char32_t& key) {
        keys.push_back(key);
        key = 0;
    };
    tree.TypeForTesting(U' ');
    EXPECT_EQ(keys, U" ");
    tree.SetNodeTextColor(child, 0x808080);
    EXPECT_EQ(tree.NodeTextColor(child), 0x808080);
    tree.SetNodeTextColor(child, -1);
    EXPECT_EQ(tree.NodeTextColor(child), -1);
    int changes = 0;
    auto watch = platform::WatchThemeChanges([&] { ++changes; });
    platform::SimulateThemeChangeForTesting();
    watch.reset();
    platform::SimulateThemeChangeForTesting();
    EXPECT_EQ(changes, 1);
}

}  // namespace
