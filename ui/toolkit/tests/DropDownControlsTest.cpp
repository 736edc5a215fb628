/*
 * Covers a drop-down list box and the flat combo box that opens it. The list tests follow the row
 * count, the selected index and the first visible row through keys, wheel and dragging. The combo
 * tests check when a highlight in the open list becomes the combo's own selection and when the
 * owner hears of a change. Input arrives either by calling the control's methods or as synthetic
 * events sent to its window. Most tests keep one control through all their steps, so the order of
 * the steps and of several case tables matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/Bitmap.h"
#include "gui/Colors.h"
#include "gui/Screen.h"
#include "toolkit/controls/DropDownListBox.h"
#include "toolkit/controls/FlatComboBox.h"

namespace toolkit {
namespace {

class DropDownControlsTest : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp makes the framework skip the test body, so no control is created
    // without the headless application.
    void SetUp() override { ASSERT_TRUE(gui::EnsureHeadlessApplication()); }
    // The strings are written straight into the list's own storage, and SetItems(nullptr) follows
    // once they are complete.
    static void Fill(TDropDownListBox& list, std::int32_t count) {
        list.OwnItems().strings.clear();
        for (std::int32_t i = 0; i < count; ++i) {
            list.OwnItems().strings.push_back("entry " + std::to_string(i));
        }
        list.SetItems(nullptr);
    }
    static void Fill(TCustomFlatComboBox& combo, std::int32_t count) {
        combo.Items().Clear();
        for (std::int32_t i = 0; i < count; ++i) {
            combo.Items().Add("entry " + std::to_string(i));
        }
    }
    // Keys go to the combo's window even while its list is open. The combo has to pass them on to
    // the list, which the F4 test relies on.
    static void Key(TCustomFlatComboBox& combo, std::uint16_t key, gui::TShiftState shift = 0) {
        gui::SendKeyForTesting(combo.Control(), key, 0, shift);
    }
};

// ---- the drop-down list ----

TEST_F(DropDownControlsTest, TheListHasAsManyRowsAsItsEntriesAllowWithinItsBounds) {
    struct TCase {
        std::int32_t entries;
        std::int32_t rowCount;
        std::int32_t rows;
    };
    // The expected rows are the requested count held between 1 and 100, then cut to the number of
    // entries. A request of 0 gives 1, a request of 250 for 150 entries gives 100, and an empty
    // list shows none.
    const TCase cases[] = {
        {3, 7, 3}, {0, 7, 0}, {10, 0, 1}, {150, 250, 100}, {150, 100, 100}, {20, 7, 7},
    };
    TDropDownListBox list;
    for (const TCase& c : cases) {
        Fill(list, c.entries);
        list.SetRowCount(c.rowCount);
        EXPECT_EQ(list.RowCount(), c.rows) << c.entries << " " << c.rowCount;
        EXPECT_EQ(list.Height(), list.BorderHeight() + c.rows * list.RowHeight());
        // The last possible first row leaves the view full: 150 entries in 100 rows give 50. With
        // no more entries than rows there is nothing to scroll, hence 0.
        EXPECT_EQ(list.MaxTopIndex(), std::max(0, c.entries - c.rows));
    }
}

TEST_F(DropDownControlsTest, KeysMoveTheSelectionAndScrollItIntoView) {
    TDropDownListBox list;
    Fill(list, 30);
    list.SetRowCount(7);
    list.SetItemIndex(2);
    struct TCase {
        std::uint16_t key;
        std::int32_t index;
        std::int32_t top;
    };
    // A page is one row less than the seven shown. From 2, Page Down goes to 8 and scrolls until 8
    // is the bottom row, so the top is 8 - 6 = 2. Page Up from 14 finds 8 already visible and
    // leaves the top at 8. End puts the top at 30 - 7 = 23. Each case starts where the one before
    // it ended.
    const TCase cases[] = {
        {gui::VK_NEXT, 8, 2},  {gui::VK_NEXT, 14, 8},  {gui::VK_PRIOR, 8, 8},
        {gui::VK_END, 29, 23}, {gui::VK_DOWN, 29, 23}, {gui::VK_HOME, 0, 0},
        {gui::VK_UP, 0, 0},    {gui::VK_RIGHT, 1, 0},  {gui::VK_LEFT, 0, 0},
    };
    for (const TCase& c : cases) {
        // Through the window's own key handling.
        gui::SendKeyForTesting(list.Control(), c.key);
        EXPECT_EQ(list.ItemIndex(), c.index) << c.key;
        EXPECT_EQ(list.TopIndex(), c.top) << c.key;
    }
    // The wheel scrolls the rows, not the selection, and stops at the ends.
    list.MouseWheel(-120, 0);
    EXPECT_EQ(list.TopIndex(), TDropDownListBox::kWheelScrollLines);
    list.MouseWheel(-120 * 20, 0);
    EXPECT_EQ(list.TopIndex(), list.MaxTopIndex());
    // This turns back farther than the list reaches, so the top stops at 0. The selection was 0
    // before the wheel moved and still is.
    list.MouseWheel(120 * 30, 0);
    EXPECT_EQ(list.TopIndex(), 0);
    EXPECT_EQ(list.ItemIndex(), 0);
    // An index past the entries selects the last one.
    list.SetItemIndex(99);
    EXPECT_EQ(list.ItemIndex(), 29);
}

TEST_F(DropDownControlsTest, DraggingBelowOrAboveTheRowsScrollsFasterTheFartherThePointer) {
    TDropDownListBox list;
    Fill(list, 40);
    list.SetRowCount(7);
    list.SetItemIndex(3);
    // The press on the fourth row starts the tracking.
    list.MouseDown(gui::TMouseButton::mbLeft, gui::ssLeft, 10, list.RowHeight() * 3 + 1);
    ASSERT_TRUE(list.Tracking());
    // The first pixel below the rows is y = height, which counts as distance 1. So height + 9 is
    // distance 10 and height + 13 is distance 14. The wait shrinks by 15 ms per pixel from 200 and
    // stops at 0.
    const std::int32_t height = list.ClientHeight();
    struct TCase {
        std::int32_t y;
        std::int32_t interval;
        std::int32_t step;
    };
    // Distance 10 below: 200 - 150 = 50 ms; from distance 14 on: 0; above by 5: 125.
    const TCase cases[] = {
        {height + 9, 50, 1}, {height + 13, 0, 1}, {height + 30, 0, 1}, {-5, 125, -1}};
    for (const TCase& c : cases) {
        const std::int32_t before = list.ItemIndex();
        list.MouseMove(gui::ssLeft, 10, c.y);
        // Read after the move, because the move itself may already change the selection. The tick
        // must then shift it by exactly one row. The earlier value serves just the failure
        // message.
        const std::int32_t moved = list.ItemIndex();
        ASSERT_TRUE(list.AutoScrolling()) << c.y;
        EXPECT_EQ(list.AutoScrollInterval(), c.interval) << c.y;
        // The tick is fired by hand, so the test does not depend on the real timer or on the
        // interval being 0.
        list.AutoScrollTickForTesting();
        EXPECT_EQ(list.ItemIndex(), moved + c.step) << c.y << " from " << before;
        // With the button held outside, the selected row keeps only its focus rectangle.
        EXPECT_FALSE(list.ShowsSelectionHighlighted());
    }
    // Back inside the rows, the timer stops and the row under the pointer is selected.
    list.MouseMove(gui::ssLeft, 10, list.RowHeight() * 2 + 1);
    EXPECT_FALSE(list.AutoScrolling());
    // The pointer is in the third visible row, so the entry is counted from whatever row the
    // scrolling has left on top.
    EXPECT_EQ(list.ItemIndex(), list.TopIndex() + 2);
    EXPECT_TRUE(list.ShowsSelectionHighlighted());
    list.MouseUp(gui::TMouseButton::mbLeft, 0, 10, list.RowHeight() * 2 + 1);
    EXPECT_FALSE(list.Tracking());
}

TEST_F(DropDownControlsTest, ADoubleClickCountsOnlyOnTheSelectedEntry) {
    TDropDownListBox list;
    Fill(list, 20);
    list.SetRowCount(7);
    list.SetItemIndex(11);  // rows 5 to 11 show
    ASSERT_EQ(list.TopIndex(), 5);
    std::int32_t doubleClicks = 0;
    list.onDblClick = [&](TDropDownListBox&) { ++doubleClicks; };
    // Entry 11 is the seventh visible row when entry 5 is on top, so its first pixel lies six row
    // heights down.
    const std::int32_t selectedY = (11 - 5) * list.RowHeight() + 1;
    gui::SendMouseForTesting(list.Control(), gui::TSyntheticMouse::doubleClick,
                             gui::TMouseButton::mbLeft, gui::TPoint{5, selectedY});
    EXPECT_EQ(doubleClicks, 1);
    // This point is in the first visible row, entry 5, which is not the selected one, so the count
    // does not rise.
    gui::SendMouseForTesting(list.Control(), gui::TSyntheticMouse::doubleClick,
                             gui::TMouseButton::mbLeft, gui::TPoint{5, 1});
    EXPECT_EQ(doubleClicks, 1);
}

// ---- the flat combo box ----

TEST_F(DropDownControlsTest, SelectionMovesClampAndEveryMoveTellsTheOwner) {
    TCustomFlatComboBox combo;
    combo.SetListStyle(true);
    Fill(combo, 5);
    std::int32_t changes = 0;
    combo.onChange = [&](TCustomFlatComboBox&) { ++changes; };
    struct TCase {
        std::int32_t from;
        std::int32_t delta;
        std::int32_t index;
        std::int32_t changes;
    };
    // The last entry moved on stays and still reports a change; the first moved back does not.
    const TCase cases[] = {{4, 1, 4, 1}, {2, -5, 0, 1}, {0, -1, 0, 0}, {1, 2, 3, 1}};
    for (const TCase& c : cases) {
        combo.SetItemIndex(c.from);
        // Reset after the starting index is set, so that just the events of the move are counted.
        changes = 0;
        combo.MoveSelection(c.delta);
        EXPECT_EQ(combo.ItemIndex(), c.index) << c.from << " " << c.delta;
        EXPECT_EQ(combo.Text(), "entry " + std::to_string(c.index));
        EXPECT_EQ(changes, c.changes) << c.from << " " << c.delta;
    }
    combo.SetItemIndex(-1);
    EXPECT_EQ(combo.Text(), "");
    // An index past the end selects the last entry, here 4 of five.
    combo.SetItemIndex(17);
    EXPECT_EQ(combo.ItemIndex(), 4);
    // Home and End, arrows and pages through the window's keys (list style, closed).
    const std::pair<std::uint16_t, std::int32_t> keys[] = {
        {gui::VK_HOME, 0},  {gui::VK_END, 4},  {gui::VK_LEFT, 3}, {gui::VK_UP, 2},
        {gui::VK_PRIOR, 0}, {gui::VK_NEXT, 4}, {gui::VK_RIGHT, 4}};
    // The combo starts at entry 4 and carries its selection from key to key. Left and Up step back
    // by one to 3 and 2, a page reaches past either end of five entries and stops there, and Right
    // at the last entry stays.
    for (const auto& [key, index] : keys) {
        Key(combo, key);
        EXPECT_EQ(combo.ItemIndex(), index) << key;
    }
    // The wheel moves as the arrows do.
    combo.MouseWheel(120, 0);
    EXPECT_EQ(combo.ItemIndex(), 3);
}

TEST_F(DropDownControlsTest, TheSelectionFollowsItsEntryWhenEntriesComeAndGo) {
    TCustomFlatComboBox combo;
    Fill(combo, 4);
    combo.SetItemIndex(2);
    // Inserting above the selection moves its index from 2 to 3, while adding at the end leaves it
    // alone. Deleting position 1, above it again, brings it back to 2.
    combo.Items().Insert(0, "new first");
    EXPECT_EQ(combo.ItemIndex(), 3);
    combo.Items().Add("last");
    EXPECT_EQ(combo.ItemIndex(), 3);
    combo.Items().Delete(1);
    EXPECT_EQ(combo.ItemIndex(), 2);
    EXPECT_EQ(combo.Items().Get(combo.ItemIndex()), "entry 2");
    // This deletes the selected entry itself. No neighbour takes its place: the index becomes -1
    // and the text is cleared.
    combo.Items().Delete(2);
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_EQ(combo.Text(), "");
    // Virtual entries are counted and fetched; what is put into them is ignored.
    combo.SetVirtualItems(true);
    combo.onFetchItemText = [](TCustomFlatComboBox&, std::int32_t index, std::string& text) {
        text = "virtual " + std::to_string(index);
    };
    combo.Items().SetVirtualCount(3);
    combo.Items().Put(1, "ignored");
    EXPECT_EQ(combo.Items().Count(), 3);
    EXPECT_EQ(combo.Items().Get(1), "virtual 1");
}

TEST_F(DropDownControlsTest, F4OpensAndTakesTheHighlightedEntryEscapeCloses) {
    TCustomFlatComboBox combo;
    combo.SetListStyle(true);
    Fill(combo, 10);
    combo.SetItemIndex(1);
    std::int32_t changes = 0;
    combo.onChange = [&](TCustomFlatComboBox&) { ++changes; };
    Key(combo, gui::VK_F4);
    ASSERT_TRUE(combo.ListVisible());
    EXPECT_TRUE(combo.DroppedDown());
    EXPECT_TRUE(combo.BuiltInList().Visible());
    // The list opens with the combo's current entry highlighted, so the arrows continue from
    // there.
    EXPECT_EQ(combo.BuiltInList().ItemIndex(), 1);
    // Ten entries are available, but the list shows seven rows when no other count has been set.
    EXPECT_EQ(combo.BuiltInList().RowCount(), 7);
    // The open list takes the arrows; the combo's own selection waits for the choice.
    Key(combo, gui::VK_DOWN);
    Key(combo, gui::VK_DOWN);
    EXPECT_EQ(combo.BuiltInList().ItemIndex(), 3);
    EXPECT_EQ(combo.ItemIndex(), 1);
    // A second F4 takes the highlighted entry. The two arrow presses raised no change event, so
    // the count goes up once for the whole choice.
    Key(combo, gui::VK_F4);
    EXPECT_FALSE(combo.ListVisible());
    EXPECT_FALSE(combo.BuiltInList().Visible());
    EXPECT_EQ(combo.ItemIndex(), 3);
    EXPECT_EQ(combo.Text(), "entry 3");
    EXPECT_EQ(changes, 1);
    // Alt+Down opens, Escape closes without the choice; Enter takes it.
    Key(combo, gui::VK_DOWN, gui::ssAlt);
    ASSERT_TRUE(combo.ListVisible());
    Key(combo, gui::VK_DOWN);
    // The list stood at entry 4 here. Escape drops that highlight, and the combo stays at 3.
    Key(combo, gui::VK_ESCAPE);
    EXPECT_FALSE(combo.ListVisible());
    EXPECT_EQ(combo.ItemIndex(), 3);
    Key(combo, gui::VK_DOWN, gui::ssAlt);
    Key(combo, gui::VK_DOWN);
    Key(combo, gui::VK_RETURN);
    EXPECT_EQ(combo.ItemIndex(), 4);
    EXPECT_FALSE(combo.DroppedDown());
    // Of the three times the list was opened, two ended in a choice. The one closed by Escape
    // reported nothing.
    EXPECT_EQ(changes, 2);
}

TEST_F(DropDownControlsTest, PressingTheButtonDraggingIntoTheListAndReleasingChoosesTheRow) {
    TCustomFlatComboBox combo;
    combo.SetListStyle(true);
    Fill(combo, 10);
    combo.SetBounds(50, 60, 165, 21);
    combo.Control().Show();
    gui::TWinControl& face = combo.Control();
    // Points are relative to the combo, which is 165 wide and 21 high, so x = 150 hits the button
    // near its right edge.
    gui::SendMouseForTesting(face, gui::TSyntheticMouse::press, gui::TMouseButton::mbLeft,
                             gui::TPoint{150, 10});
    ASSERT_TRUE(combo.ListVisible());
    const gui::TRect listBounds = combo.BuiltInList().Popup().ScreenBounds();
    EXPECT_EQ(listBounds.top, 60 + 21);
    EXPECT_EQ(listBounds.left, 50);
    EXPECT_EQ(listBounds.Width(), 165);
    // The pointer, still held, goes down into the third row and is let go there.
    const std::int32_t rowY = 21 + 1 + combo.BuiltInList().RowHeight() * 2 + 2;
    // The move is still reported relative to the combo, so the row position starts below its
    // height of 21. One more pixel passes the list's border, two row heights lead to the third
    // row, and 2 pixels go inside it.
    gui::SendMouseForTesting(face, gui::TSyntheticMouse::move, gui::TMouseButton::mbLeft,
                             gui::TPoint{40, rowY}, gui::ssLeft);
    EXPECT_TRUE(combo.BuiltInList().Tracking());
    EXPECT_EQ(combo.BuiltInList().ItemIndex(), 2);
    gui::SendMouseForTesting(face, gui::TSyntheticMouse::release, gui::TMouseButton::mbLeft,
                             gui::TPoint{40, rowY});
    EXPECT_FALSE(combo.ListVisible());
    EXPECT_EQ(combo.ItemIndex(), 2);
    // Opened by a click and closed by a press in another window: nothing is chosen.
    gui::TTipWindow other([](gui::TCanvas&, const gui::TRect&) {});
    // The other window covers 600 to 650 across and 500 to 550 down, so the later press at 620,
    // 520 falls inside it.
    other.ShowAt(gui::Bounds(600, 500, 50, 50));
    gui::SendMouseForTesting(face, gui::TSyntheticMouse::press, gui::TMouseButton::mbLeft,
                             gui::TPoint{150, 10});
    // Letting go at the point of the press leaves the list open, unlike the release over a row
    // above.
    gui::SendMouseForTesting(face, gui::TSyntheticMouse::release, gui::TMouseButton::mbLeft,
                             gui::TPoint{150, 10});
    ASSERT_TRUE(combo.ListVisible());
    // This moves the highlight away from entry 2. If closing took the highlighted entry, the index
    // check below would notice it.
    Key(combo, gui::VK_DOWN);
    gui::PressScreenForTesting(gui::TPoint{620, 520});
    EXPECT_FALSE(combo.ListVisible());
    EXPECT_EQ(combo.ItemIndex(), 2);
    // A press on the list itself does not count as outside.
    Key(combo, gui::VK_F4);
    ASSERT_TRUE(combo.ListVisible());
    const gui::TRect shown = combo.BuiltInList().Popup().ScreenBounds();
    // Three pixels below the top edge lies the first row, so this press chooses entry 0 and closes
    // the list.
    gui::PressScreenForTesting(gui::TPoint{shown.left + 10, shown.top + 3});
    EXPECT_FALSE(combo.ListVisible());
    EXPECT_EQ(combo.ItemIndex(), 0);
    // The program losing the activation closes it too.
    Key(combo, gui::VK_F4);
    ASSERT_TRUE(combo.ListVisible());
    gui::DeactivateApplicationForTesting();
    EXPECT_FALSE(combo.ListVisible());
}

TEST_F(DropDownControlsTest, AComboNearTheBottomOfTheScreenOpensAbove) {
    TCustomFlatComboBox combo;
    combo.SetListStyle(true);
    Fill(combo, 10);
    // A combo 21 high that starts 30 pixels above the bottom leaves 9 pixels beneath it, too few
    // for the list. The list's bottom edge then has to meet the combo's top.
    const std::int32_t top = gui::ScreenHeight() - 30;
    combo.SetBounds(20, top, 165, 21);
    combo.Control().Show();
    Key(combo, gui::VK_F4);
    ASSERT_TRUE(combo.ListVisible());
    const gui::TRect bounds = combo.BuiltInList().Popup().ScreenBounds();
    EXPECT_EQ(bounds.bottom, top);
    combo.CloseUp(false);
}

// A combo whose type-ahead finds entries that start with the typed text.
class TPrefixCombo : public TCustomFlatComboBox {
public:
    bool SelectByPrefix(const std::string& prefix) override {
        for (std::int32_t i = 0; i < Items().Count(); ++i) {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // starts-with test. It is case-sensitive, and the first matching entry wins.
            if (Items().Get(i).rfind(prefix, 0) == 0) {
                SetItemIndex(i);
                return true;
            }
        }
        return false;
    }
};

TEST_F(DropDownControlsTest, TypeAheadKeepsOnlyWhatFoundSomethingAndForgetsItOnTheTimer) {
    TPrefixCombo combo;
    combo.SetListStyle(true);
    for (const char* name : {"inbox", "invoices", "outbox"}) {
        combo.Items().Add(name);
    }
    char32_t key = U'i';
    combo.KeyPress(key);
    // KeyPress takes the key by reference and sets it to 0 once it is used; a key it does not want
    // keeps its value.
    EXPECT_EQ(key, 0U);  // swallowed
    EXPECT_EQ(combo.TypedPrefix(), "i");
    EXPECT_TRUE(combo.TypeAheadTimerRunning());
    // The capital N ends up as a small one in the prefix, which the case-sensitive search needs.
    // "in" still fits inbox, and "inv" moves the selection on to invoices.
    for (char32_t c : {U'N', U'v'}) {
        key = c;
        combo.KeyPress(key);
    }
    EXPECT_EQ(combo.TypedPrefix(), "inv");
    EXPECT_EQ(combo.Text(), "invoices");
    // A letter that finds nothing is taken back and passes on.
    key = U'z';
    combo.KeyPress(key);
    EXPECT_EQ(key, U'z');
    EXPECT_EQ(combo.TypedPrefix(), "inv");
    // Fired by hand in place of waiting. After the tick, typing starts a new prefix.
    combo.TypeAheadTickForTesting();
    EXPECT_EQ(combo.TypedPrefix(), "");
    EXPECT_FALSE(combo.TypeAheadTimerRunning());
    // The base finds nothing: every key goes through and the prefix stays empty.
    TCustomFlatComboBox plain;
    plain.SetListStyle(true);
    key = U'a';
    plain.KeyPress(key);
    EXPECT_EQ(key, U'a');
    EXPECT_EQ(plain.TypedPrefix(), "");
}

TEST_F(DropDownControlsTest, TheFlatFaceShowsItsFrameOnlyWhileThePointerIsOver) {
    TCustomFlatComboBox combo;
    combo.SetListStyle(true);
    Fill(combo, 3);
    combo.SetItemIndex(1);
    gui::TBitmap picture;
    combo.Control().PaintTo(picture);
    const gui::TColor face = gui::ResolveSystemColor(gui::clBtnFace);
    const gui::TColor shadow = gui::ResolveSystemColor(gui::clBtnShadow);
    // If both system colours were the same, the pixel checks below could not tell a frame from
    // none.
    ASSERT_NE(face, shadow);
    // Column 0 is the left edge, where the frame is drawn. The mask compares the three colour
    // bytes and ignores the top one.
    EXPECT_EQ(picture.Pixel(0, 10) & 0xFFFFFF, face & 0xFFFFFF);
    combo.MouseMove(0, 10, 10);
    ASSERT_TRUE(combo.Hot());
    combo.Control().PaintTo(picture);
    EXPECT_EQ(picture.Pixel(0, 10) & 0xFFFFFF, shadow & 0xFFFFFF);
    combo.MouseLeave();
    EXPECT_FALSE(combo.Hot());
}

TEST_F(DropDownControlsTest, EnterInTheEditTakesTheTypedEntryAndEscapeRestoresTheSelection) {
    TCustomFlatComboBox combo;
    Fill(combo, 3);
    combo.SetItemIndex(0);
    std::int32_t changes = 0;
    combo.onChange = [&](TCustomFlatComboBox&) { ++changes; };
    ASSERT_NE(combo.Edit(), nullptr);
    // The capitals show that Enter finds the entry regardless of case. A combo that is not in list
    // style has the edit this needs.
    combo.Edit()->SetText("ENTRY 2");
    combo.Edit()->TypeForTesting(U'\r');
    EXPECT_EQ(combo.ItemIndex(), 2);
    EXPECT_EQ(changes, 1);
    combo.Edit()->SetText("no such entry");
    // Setting the text by program is not typing, so one real key follows to mark the text as typed
    // before Escape is tried.
    combo.Edit()->TypeForTesting(U'x');
    EXPECT_TRUE(combo.TextTyped());
    combo.Edit()->TypeForTesting(0x1B);
    EXPECT_EQ(combo.Text(), "entry 2");
    EXPECT_FALSE(combo.TextTyped());
    combo.Edit()->SetText("no such entry");
    // Text that matches no entry clears the selection on Enter, and this counts as a change. The
    // Escape before it did not, so the total is 2.
    combo.Edit()->TypeForTesting(U'\r');
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace toolkit
