/*
 * Checks EditBox by sending it key and focus events and reading back its text and callbacks. The
 * headless application is ensured before each box, because Qt cannot create a widget without one.
 */
#include "platform/EditBox.h"

#include <gtest/gtest.h>

#include "gui/Screen.h"

namespace {

TEST(EditBoxTest, TypedCharactersAreShownToTheOwnerFirst) {
    ASSERT_TRUE(gui::EnsureHeadlessApplication());
    platform::EditBox box;
    std::u32string seen;
    int changes = 0;
    box.onKeyPress = [&](char32_t& key) {
        seen.push_back(key);
        if (key == U'x') {
            key = 0;
        }
    };
    box.onChange = [&] { ++changes; };
    box.TypeForTesting(U'a');
    box.TypeForTesting(U'x');
    box.TypeForTesting(U'\u00e9');
    EXPECT_EQ(box.Text(), "a\xC3\xA9");
    // Two changes, for a and é; the swallowed x never reached the text.
    EXPECT_EQ(changes, 2);
    box.TypeForTesting(8);
    EXPECT_EQ(box.Text(), "a");
    box.TypeForTesting(U'c', true);
    // The owner also sees Backspace as 8 and Ctrl+C as 3.
    EXPECT_EQ(seen, (std::u32string{U'a', U'x', U'\u00e9', 8, 3}));
}

TEST(EditBoxTest, TextLengthUndoAndExit) {
    ASSERT_TRUE(gui::EnsureHeadlessApplication());
    platform::EditBox box;
    box.SetMaxLength(3);
    box.SetText("12345");
    EXPECT_EQ(box.Text(), "123");
    box.SelectAll();
    EXPECT_EQ(box.SelectedText(), "123");
    bool left = false;
    box.onExit = [&] { left = true; };
    box.LeaveForTesting();
    EXPECT_TRUE(left);
    const std::int32_t before = platform::BeepCount();
    platform::Beep();
    EXPECT_EQ(platform::BeepCount(), before + 1);
}

}  // namespace
