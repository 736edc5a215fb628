// The main window's shortcut keys, offscreen: a key with Ctrl or Alt reaches the window's events
// before the control with the focus, but for a text field's own editing keys.
#include "platform/ShellWindow.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "OffscreenTest.h"
#include "platform/ShellNotices.h"

namespace platform::shell {
namespace {

class TKeyEvents : public TMainWindowEvents {
public:
    void CategoryChanged(std::int32_t) override {}
    void SearchRequested(std::int32_t, const std::string&) override {}
    void CloseRequested() override {}
    bool ShortcutPressed(std::uint16_t virtualKey, bool shift, bool ctrl, bool alt) override {
        std::string seen =
            std::string(ctrl ? "Ctrl+" : "") + (alt ? "Alt+" : "") + (shift ? "Shift+" : "");
        if (virtualKey >= 0x70 && virtualKey <= 0x7B) {
            seen += "F" + std::to_string(virtualKey - 0x6F);
        } else if (virtualKey == 0x2E) {
            seen += "Delete";
        } else {
            seen += static_cast<char>(virtualKey);
        }
        keys.push_back(seen);
        return take;
    }
    std::vector<std::string> keys;
    bool take = true;
};

class ShellWindowKeysTest : public OffscreenTest {};

TEST_F(ShellWindowKeysTest, ShortcutsReachTheWindowAndEditingKeysStayTheFields) {
    TKeyEvents events;
    TShellMainWindow window(events);
    const std::int32_t files = window.AddCategory("Files");
    const struct {
        std::uint16_t key;
        bool shift, ctrl, alt;
        const char* seen;  // nullptr: the query line keeps the key
    } rows[] = {
        {'R', false, true, false, "Ctrl+R"},
        {'F', false, true, false, "Ctrl+F"},
        {'S', false, false, true, "Alt+S"},
        {'1', true, true, false, "Ctrl+Shift+1"},
        {0x74, false, false, false, "F5"},
        {'C', false, true, false, nullptr},  // copy, paste, cut, select all, undo, redo
        {'V', false, true, false, nullptr},
        {'A', false, true, false, nullptr},
        {'Z', false, true, false, nullptr},
        {0x2E, false, false, false, nullptr},
        {'R', false, true, true, nullptr},  // AltGr
        {'R', false, false, false, nullptr},
        {'R', true, false, false, nullptr},
    };
    for (const auto& row : rows) {
        events.keys.clear();
        window.PressQueryKey(files, row.key, row.shift, row.ctrl, row.alt);
        const std::vector<std::string> expected =
            row.seen != nullptr ? std::vector<std::string>{row.seen} : std::vector<std::string>{};
        EXPECT_EQ(events.keys, expected) << static_cast<char>(row.key) << row.ctrl << row.alt;
    }
}

// A key the category does not take goes on to the control with the focus.
TEST_F(ShellWindowKeysTest, AKeyNotTakenReachesTheQueryLine) {
    TKeyEvents events;
    events.take = false;
    TShellMainWindow window(events);
    const std::int32_t files = window.AddCategory("Files");
    window.PressQueryKey(files, 'W', false, false, false);
    window.PressQueryKey(files, 'K', false, true,
                         false);  // the line's kill-to-end key: empties nothing
    EXPECT_EQ(events.keys, std::vector<std::string>{"Ctrl+K"});
    EXPECT_EQ(window.Query(files), "w");
}

}  // namespace
}  // namespace platform::shell
