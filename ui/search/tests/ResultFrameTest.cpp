/*
 * Drives a headless TResultFrm and checks what its list shows, what gets opened and where the
 * selection goes. The fixture owns the items and hands the list bare pointers, so the frame has to
 * go before they do. Rows are read back as plain strings, which lets a test compare sorting,
 * grouping and folding in one go. Two tests call the frame's handlers or list methods directly;
 * two others send synthetic mouse and key events to the view's widget, so the wiring between
 * widget, view and frame is covered too. The last one checks row text and when highlight terms are
 * asked for.
 */
#include "search/ResultFrame.h"

#include <gtest/gtest.h>

#include "SearchTestSettings.h"
#include "gui/Bitmap.h"
#include "gui/Control.h"
#include "gui/Screen.h"

namespace search {
namespace {

// A result that counts how often it was opened and can refuse through its commander. The flag and
// the counter are separate so that a test can tell whether the frame asked first.
class TOpenableItem : public TViewItem {
public:
    class TCommander : public TViewItemCommander {
    public:
        using TViewItemCommander::TViewItemCommander;
        // Depends on the item's flag as it is at the time of the call, so a test may change
        // openable after adding the item.
        bool CanExecute(std::int32_t id, const TActionArgs&) override {
            return id == kActionOpen && static_cast<TOpenableItem&>(Item()).openable;
        }
        // Does not look at openable: an open that went ahead without asking this commander still
        // raises the count. Other action ids add 0.
        void Execute(std::int32_t id, TActionResult&, const TActionArgs&) override {
            static_cast<TOpenableItem&>(Item()).opened += id == kActionOpen ? 1 : 0;
        }
    };
    std::unique_ptr<TViewItemCommander> CreateCommander() override {
        return std::make_unique<TCommander>(*this);
    }
    void GetTitle(std::string& text) override { text = title; }
    std::string title;
    bool openable = true;
    int opened = 0;
};

const char kRow[] =
    "<table><col width=20><col width=*><tr><td><itemicon><td narrate><property name=Title></table>";
// The button that folds the group sits in the first column, 20 wide, and the text in the second.
// Mouse tests aim at x 60 to stay clear of the button.
const char kGroupRow[] =
    "<table><col width=20><col width=*><tr><td><property name=Expanded groupbutton>"
    "<td narrate><property name=GroupIdentifier> (<property name=SubGroupCount>)</table>";

class ResultFrameTest : public testing::SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        // A fatal failure here leaves SetUp before the frame is made; TearDown still runs, and
        // resetting a null frame does nothing.
        ASSERT_TRUE(gui::EnsureHeadlessApplication());
        frame = std::make_unique<TResultFrm>();
        frame->SetTableDefinition(kRow);
        frame->SetGroupTableDefinition(kGroupRow);
        // The scroll bar test relies on this size: 60 rows have to be taller than the view, and
        // the client width is compared with 400.
        frame->CustomView().SetBounds(0, 0, 400, 300);
    }
    void TearDown() override {
        // Members are destroyed in reverse order of declaration, so items would go before frame.
        // Resetting the frame here ends the list while the items it points to still exist.
        frame.reset();
        SettingsTest::TearDown();
    }
    // Group, sort number and title are set before the list receives the item. The returned
    // reference stays valid over later calls, because a growing vector moves the unique_ptrs and
    // not the items they own.
    TOpenableItem& Add(const std::string& group, std::int32_t sortInt, const std::string& title) {
        auto item = std::make_unique<TOpenableItem>();
        item->SetGroupIdentifier(group);
        item->sortedFieldInt = sortInt;
        item->title = title;
        items.push_back(std::move(item));
        frame->List().Add(items.back().get());
        return *items.back();
    }
    // Lists the rows as they stand, headers in brackets. Items of a folded group are not among the
    // list's rows, so they are missing here too. The unchecked cast of the other rows holds
    // because Add is what fills the list.
    std::vector<std::string> Shown() {
        std::vector<std::string> out;
        for (std::int32_t i = 0; i < frame->List().GetCount(); ++i) {
            if (frame->List().IsGroup(i)) {
                out.push_back(
                    "[" +
                    static_cast<TViewGroupItem*>(frame->List().GetItem(i))->GetGroupIdentifier() +
                    "]");
            } else {
                out.push_back(static_cast<TOpenableItem*>(frame->List().GetItem(i))->title);
            }
        }
        return out;
    }
    std::unique_ptr<TResultFrm> frame;
    // Keeps items alive after ClearList as well, so references held by a test do not dangle.
    std::vector<std::unique_ptr<TOpenableItem>> items;
};

TEST_F(ResultFrameTest, ItemsSortByIntDescendingThenTextThenInt2AndGroupWhenGrouped) {
    // The numbers 7 and 5 come first, then the two items with 1, where "Alpha" puts b2 before b1.
    // The groups "B" and "b" differ in case alone and are expected to become one.
    Add("B", 1, "b1").sortedFieldText = "zeta";
    Add("A", 5, "a5");
    Add("b", 1, "b2").sortedFieldText = "Alpha";
    Add("A", 7, "a7");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"a7", "a5", "b2", "b1"}));
    frame->SetGrouped(true);
    // Regrouping goes through the items in their order: b2 makes group "b".
    EXPECT_EQ(Shown(), (std::vector<std::string>{"[A]", "a7", "a5", "[b]", "b2", "b1"}));
    frame->SetAllExpanded(false);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"[A]", "[b]"}));
    std::uint16_t plus = gui::VK_ADD;
    frame->CustomViewKeyDown(plus, 0);
    // Two headers and four results: the plus key unfolded both groups.
    EXPECT_EQ(Shown().size(), 6u);
    // Suspended: no groups and the order of adding.
    frame->SuspendGrouping(true);
    frame->ClearList();
    Add("X", 1, "first");
    Add("Y", 9, "second");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"first", "second"}));
    // Resuming brings grouping and sorting back for items added meanwhile: 9 goes before 1, so
    // group Y leads although X was added first. The grouped setting itself survived the
    // suspension.
    frame->SuspendGrouping(false);
    EXPECT_TRUE(frame->Grouped());
    EXPECT_EQ(Shown(), (std::vector<std::string>{"[Y]", "second", "[X]", "first"}));
}

TEST_F(ResultFrameTest, DoubleClickAndEnterOpenTogglesGroupsAndRespectTheCommander) {
    frame->SetGrouped(true);
    // With the header on row 0, the sort numbers put a on row 1 and b on row 2.
    TOpenableItem& a = Add("G", 2, "a");
    TOpenableItem& b = Add("G", 1, "b");
    b.openable = false;
    toolkit::TCustomView& view = frame->CustomView();
    // Double click on a result that cannot be opened does nothing; on one that can, opens it.
    view.SelectItem(2, true);
    frame->CustomViewDblClick();
    EXPECT_EQ(b.opened, 0);
    // SelectItem with true adds to the selection, so it has to be cleared first wherever a single
    // row is wanted.
    view.ClearSelection();
    view.SelectItem(1, true);
    frame->CustomViewDblClick();
    EXPECT_EQ(a.opened, 1);
    // Enter with several results selected opens each that the first allows.
    view.SelectItem(2, true);
    char32_t enter = U'\r';
    frame->CustomViewKeyPress(enter);
    EXPECT_EQ(a.opened, 2);
    // b was opened although its own commander would refuse, which shows that it was not asked.
    EXPECT_EQ(b.opened, 1);
    // Group header first and a result: nothing opens.
    view.ClearSelection();
    view.SelectItem(0, true);
    view.SelectItem(1, true);
    frame->CustomViewKeyPress(enter);
    EXPECT_EQ(a.opened, 2);
    // A double click on a lone group header toggles it.
    view.ClearSelection();
    view.SelectItem(0, true);
    frame->CustomViewDblClick();
    EXPECT_EQ(frame->List().GetCount(), 1);
    // The header is still selected after folding, so Enter acts on it and the rows go from 1 back
    // to 3.
    frame->CustomViewKeyPress(enter);
    EXPECT_EQ(frame->List().GetCount(), 3);
}

// The window's own events reach the frame: a double click, Enter, the +/- keys and the right
// button on the view's widget open, toggle and pop up as the frame's handlers do.
TEST_F(ResultFrameTest, TheWidgetsDoubleClickEnterKeysAndRightButtonReachTheFrame) {
    frame->SetGrouped(true);
    TOpenableItem& a = Add("G", 2, "a");
    TOpenableItem& b = Add("G", 1, "b");
    toolkit::TCustomView& view = frame->CustomView();
    std::vector<std::int32_t> popups;
    frame->onContextPopup = [&](TResultFrm& sender, gui::TPoint) {
        // Records the first selected row at the moment the menu is asked for, or -1 for none. A
        // recorded 1 therefore proves that the right click moved the selection from row 2 before
        // the callback ran.
        popups.push_back(sender.SelectedIndexes().empty() ? -1 : sender.SelectedIndexes()[0]);
    };
    gui::TBitmap bitmap;
    // Paints and then scans down at x 60 for the first pixel line belonging to the row; 2 is added
    // to land inside it and not on its edge. Positions are looked up anew for each event because
    // folding changes the rows. A row that is not found records a failure and yields 0.
    auto rowY = [&](std::int32_t row) {
        view.PaintTo(bitmap);
        for (std::int32_t y = 0; y < view.ClientHeight(); ++y) {
            if (view.Renderer()->ItemAtPoint(gui::TPoint{60, y}) == row) {
                return y + 2;
            }
        }
        ADD_FAILURE() << "row " << row << " is not shown";
        return 0;
    };
    gui::TWinControl& widget = view.Control();
    // The pointer is moved to the spot before the button event, as a real mouse would be.
    auto send = [&](gui::TSyntheticMouse kind, gui::TMouseButton button, std::int32_t row) {
        const gui::TPoint point{60, rowY(row)};
        gui::SendMouseForTesting(widget, gui::TSyntheticMouse::move, button, point);
        gui::SendMouseForTesting(widget, kind, button, point);
    };
    // The second press of a double click arrives as the doubleClick event, so the sequence holds
    // one plain press and two releases.
    auto doubleClick = [&](std::int32_t row) {
        send(gui::TSyntheticMouse::press, gui::TMouseButton::mbLeft, row);
        send(gui::TSyntheticMouse::release, gui::TMouseButton::mbLeft, row);
        send(gui::TSyntheticMouse::doubleClick, gui::TMouseButton::mbLeft, row);
        send(gui::TSyntheticMouse::release, gui::TMouseButton::mbLeft, row);
    };
    // Rows: 0 the group, 1 "a", 2 "b".
    doubleClick(2);
    // Exactly one: the single click that begins the sequence must not open the result as well.
    EXPECT_EQ(b.opened, 1);
    EXPECT_EQ(a.opened, 0);
    EXPECT_EQ(frame->SelectedIndexes(), std::vector<std::int32_t>{2});
    gui::SendKeyForTesting(widget, gui::VK_RETURN, U'\r');
    EXPECT_EQ(b.opened, 2);
    // The right button on a result that is not selected selects it and asks for its menu.
    send(gui::TSyntheticMouse::press, gui::TMouseButton::mbRight, 1);
    send(gui::TSyntheticMouse::release, gui::TMouseButton::mbRight, 1);
    EXPECT_EQ(popups, std::vector<std::int32_t>{1});
    EXPECT_EQ(a.opened, 0);
    // The group header: a double click folds it, Enter unfolds it, - and + fold and unfold all.
    doubleClick(0);
    EXPECT_EQ(frame->List().GetCount(), 1);
    gui::SendKeyForTesting(widget, gui::VK_RETURN, U'\r');
    EXPECT_EQ(frame->List().GetCount(), 3);
    gui::SendKeyForTesting(widget, gui::VK_SUBTRACT, U'-');
    EXPECT_EQ(frame->List().GetCount(), 1);
    gui::SendKeyForTesting(widget, gui::VK_ADD, U'+');
    EXPECT_EQ(frame->List().GetCount(), 3);
    // Still the one menu from the right click; the later double click and keys asked for none.
    EXPECT_EQ(popups.size(), 1u);
}

// A list longer than the view gets a scroll bar, and the keys move the selection and the view.
TEST_F(ResultFrameTest, TheKeysMoveTheSelectionAndTheViewOverAScrollBar) {
    for (int i = 0; i < 60; ++i) {
        // Falling numbers, 100 down to 41, keep the order of adding under the descending sort.
        // Without grouping, row i is thus "row i".
        Add("G", 100 - i, "row " + std::to_string(i));
    }
    toolkit::TCustomView& view = frame->CustomView();
    gui::TWinControl& widget = view.Control();
    ASSERT_GT(view.ContentHeight(), view.ClientHeight());
    EXPECT_TRUE(widget.ScrollBarShown(true));
    EXPECT_FALSE(widget.ScrollBarShown(false));
    EXPECT_LT(view.ClientWidth(), 400) << "the bar takes its room from the client area";
    // The furthest scroll position, where the last row touches the lower edge: content of 1200 in
    // a client height of 300 would give 900.
    const std::int32_t bottom = view.ContentHeight() - view.ClientHeight();
    // Whole rows per page, taking row 0's height for all. The max keeps a height of 0 from
    // dividing by zero.
    const std::int32_t perPage = view.ClientHeight() / std::max(1, view.Renderer()->MeasureItem(0));
    struct TStep {
        std::uint16_t key;
        std::int32_t selected;  // -1: more than a page below the previous, -2: above
        std::int32_t scroll;    // -1: any
    };
    // The steps build on each other, so their order matters. The first Down goes from no selection
    // to row 0; Up on row 0 and Down on row 59 stay put instead of wrapping.
    const TStep steps[] = {
        {gui::VK_DOWN, 0, 0}, {gui::VK_DOWN, 1, 0},      {gui::VK_UP, 0, 0},
        {gui::VK_UP, 0, 0},   {gui::VK_END, 59, bottom}, {gui::VK_DOWN, 59, bottom},
        {gui::VK_HOME, 0, 0}, {gui::VK_NEXT, -1, -1},    {gui::VK_PRIOR, -2, -1},
    };
    std::int32_t previous = -1;
    int changes = 0;
    view.onSelectionChanged = [&](toolkit::TCustomView&) { ++changes; };
    for (const TStep& step : steps) {
        gui::SendKeyForTesting(widget, step.key);
        const std::vector<std::int32_t> selected = frame->SelectedIndexes();
        ASSERT_EQ(selected.size(), 1u) << step.key;
        if (step.selected == -1) {
            // A page may overlap the previous one by a row: with 15 rows per page, going down from
            // row 0 has to reach at least row 14.
            EXPECT_GE(selected[0], previous + perPage - 1) << "page down";
        } else if (step.selected == -2) {
            EXPECT_LE(selected[0], std::max(0, previous - perPage + 1)) << "page up";
        } else {
            EXPECT_EQ(selected[0], step.selected) << step.key;
        }
        if (step.scroll >= 0) {
            EXPECT_EQ(view.VertScrollPos(), step.scroll) << step.key;
        }
        // The selected row is in view.
        const std::int32_t top = view.Renderer()->GetItemOffset(selected[0]);
        EXPECT_GE(top, view.VertScrollPos()) << step.key;
        EXPECT_LE(top + view.Renderer()->MeasureItem(selected[0]),
                  view.VertScrollPos() + view.ClientHeight())
            << step.key;
        previous = selected[0];
    }
    // Of the nine steps, two end on the row they started from, which leaves seven real moves; the
    // bound tolerates one fewer.
    EXPECT_GE(changes, 6) << "each move tells the owner";
    // The user's drag of the bar scrolls the view.
    gui::DragScrollBarForTesting(widget, true, 50);
    EXPECT_EQ(view.VertScrollPos(), 50);
    // Emptied, the bar goes.
    frame->ClearList();
    EXPECT_FALSE(widget.ScrollBarShown(true));
}

TEST_F(ResultFrameTest, RowsAreBuiltFromThePublishedPropertiesOfItemsAndGroups) {
    frame->SetGrouped(true);
    // The two spellings share a group, whose header keeps the one from the first row and counts
    // both: "Documents (2)".
    Add("Documents", 2, "Quarterly report");
    Add("documents", 1, "Budget");
    int asked = 0;
    frame->OnGetHighlightTerms = [&](TResultFrm&, THighlightTerms& t) {
        ++asked;
        t.push_back({"report", false});
    };
    toolkit::TZemCustomViewTableRenderer& renderer = frame->TableRenderer();
    EXPECT_EQ(renderer.GetItemHint(0), "Documents (2)");
    EXPECT_EQ(renderer.GetItemHint(1), "Quarterly report");
    EXPECT_EQ(renderer.GetItemHint(2), "Budget");
    gui::TBitmap picture;
    frame->CustomView().PaintTo(picture);
    EXPECT_GT(asked, 0);
    // HighlightMode 0 (the program announces changed highlight settings): the terms are not
    // even asked for.
    User().SetInteger(App::UserKeys::HighlightMode, 0);
    Zem::SendNotificationNoArgs(nullptr, 71001);
    // Reset after the notification, so that terms asked for while it was handled do not count.
    asked = 0;
    // The rows are rebuilt before painting; otherwise a count of 0 might come merely from tables
    // left over from the first picture.
    renderer.InvalidateView();
    renderer.RefreshTables();
    frame->CustomView().PaintTo(picture);
    EXPECT_EQ(asked, 0);
}

}  // namespace
}  // namespace search
