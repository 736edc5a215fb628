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

TEST(TreeViewTest, KeysHandedOnMoveFoldAndFindAsTheViewsOwn) {
    ASSERT_TRUE(gui::EnsureHeadlessApplication());
    platform::TreeView tree;
    tree.SetBounds(0, 0, 200, 200);
    tree.Show();
    auto* root = tree.AddNode(nullptr, "Root");
    auto* alpha = tree.AddNode(root, "Alpha");
    auto* inner = tree.AddNode(alpha, "Inner");
    auto* beta = tree.AddNode(root, "Beta");
    tree.Expand(root);
    tree.Expand(alpha);
    tree.Select(root);
    using Key = platform::TreeView::Key;
    struct TStep {
        Key key;
        platform::TreeView::Node* selected;
        bool alphaOpen;
    };
    // Right: into an unfolded node, else unfold; Left: fold an unfolded node, else to the
    // parent; Down and Up over the nodes that show.
    const TStep steps[] = {
        {Key::right, alpha, true}, {Key::right, inner, true}, {Key::right, inner, true},
        {Key::left, alpha, true},  {Key::left, alpha, false}, {Key::down, beta, false},
        {Key::up, alpha, false},   {Key::right, alpha, true}, {Key::end, beta, true},
        {Key::home, root, true},
    };
    for (const TStep& step : steps) {
        tree.PressKey(step.key);
        EXPECT_EQ(tree.Selected(), step.selected) << static_cast<int>(step.key);
        EXPECT_EQ(tree.IsExpanded(alpha), step.alphaOpen) << static_cast<int>(step.key);
    }
    // A character goes to the owner first; one it lets through finds a node by its letter.
    std::u32string keys;
    tree.onKeyPress = [&](char32_t& key) {
        keys.push_back(key);
        if (key == U'x') {
            key = 0;
        }
    };
    char32_t typed = U'x';
    tree.TypeCharacter(typed);
    EXPECT_EQ(typed, 0u);
    EXPECT_EQ(tree.Selected(), root);
    typed = U'b';
    tree.TypeCharacter(typed);
    EXPECT_EQ(typed, U'b');
    EXPECT_EQ(tree.Selected(), beta);
    EXPECT_EQ(keys, U"xb");
}

}  // namespace
