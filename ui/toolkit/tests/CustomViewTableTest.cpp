/*
 * Drives a table renderer that lays out and paints list rows from markup definitions. The fixture
 * joins a view, the renderer and a grouped list of fake results; Fill loads the results and lays
 * the view out, and only then are heights, cells and hit tests meaningful. The tests then send
 * mouse, wheel, key and paint calls to the view and read the outcome from the renderer: cached
 * items, row positions, hot row, selection, errors and tip. A definition that a test needs for
 * measuring has to be set before Fill, or be followed by another Relayout.
 */
#include "toolkit/render/CustomViewTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "FakeResults.h"
#include "RendererTestSupport.h"
#include "toolkit/render/PublishedTableBuilder.h"

namespace toolkit {
namespace {

using fakes::TFakeGroupDefinition;
using fakes::TFakeResult;
using fakes::TFakeRowBuilder;

// One list row takes two table rows here, with the check box cell spanning both. The horzgrid
// attribute matters to the height tests: it adds one pixel to the measured height of a row.
const char* const kItemTable =
    "<table alternatebg=Unread alternatebgcolor=\"$00E8E8E8\" horzgrid gridcolor=clSilver>"
    "<col width=20><col width=*><col width=150><col width=90>"
    "<tr>"
    "<td rowspan=2 valign=middle><property name=Checked checkbox>"
    "<td nowrap hottrack hotcolor=clRed hotstyle=[fsUnderline] Flaggedcolor=clMaroon>"
    "<property name=Title style=[fsBold]> <property name=Modified datetimeformat=yyyy-mm-dd "
    "emptytext=\"(no date)\" color=clGray>"
    "<td nowrap ellipsis=begin><property name=Path>"
    "<td valign=middle><property name=Progress progressbar dropshadow bgcolor=clNavy>"
    "<tr>"
    "<td colspan=2 maxlines=2 align=justify color=clGray>Size <property name=Size> bytes; this "
    "line is long enough "
    "to wrap and to show justified text, with an end ellipsis once it runs out of its two lines of "
    "room here"
    "<td nowrap ellipsis=middle><property name=Path>"
    "</table>";
// The second cell joins the caption and the count in parentheses, which gives the hint "Group 00
// (2)" for a group of two. This table has horzgrid too, so group rows also gain a pixel.
const char* const kGroupTable =
    "<table groupbgcolor=clSkyBlue horzgrid gridcolor=clGray><col width=18><col width=*>"
    "<tr><td valign=middle><property name=IsExpanded groupbutton>"
    "<td narrate style=[fsBold]><property name=Caption> (<property name=ItemCount>)</table>";
// The border of 2 counts on both sides, so the tip may be 4 pixels wider than the maximum tip
// width.
const char* const kTipTable =
    "<table border=2><col><tr><td><property name=Title style=[fsBold]><br><property "
    "name=Path></table>";

// HeadlessBase is a base class, so it is constructed before the view and the renderer below. SetUp
// would be too late for anything those constructors need, since it runs after the members exist.
class CustomViewTableTest : public ::testing::Test, protected testing::HeadlessBase {
protected:
    void SetUp() override {
        testing::RequireHeadless();
        // CurrentList is a pointer shared beyond this fixture, so TearDown sets it back to null
        // before the list it points to is destroyed.
        fakes::CurrentList() = &list;
        renderer.SetBuilderClass(TableBuilderClass<TFakeRowBuilder>(), &kItemTable);
        // The renderer learns from this callback whether a row index is a group heading or an
        // item.
        renderer.onFetchItemType = [this](TZemCustomViewTableRenderer&, std::int32_t index,
                                          bool& group) { group = list.IsGroup(index); };
        view.SetBounds(0, 0, 520, 420);
        view.SetFocusOverride(1);
    }
    void TearDown() override {
        // TearDown runs before the members are destroyed, so the view is still whole when the list
        // lets go of it.
        list.DetachView(&view);
        fakes::CurrentList() = nullptr;
    }
    // groupSize is the number of results per group. With grouped set, the headings become list
    // rows of their own: Fill(6, 2, true) gives 6 items and 3 headings, 9 rows in all. Relayout
    // comes last so that it measures the new contents.
    void Fill(std::int32_t count, std::int32_t groupSize, bool grouped) {
        results = fakes::MakeResults(count, groupSize);
        renderer.SetGrouped(grouped);
        list.SetGroupDefinition(grouped ? &groups : nullptr);
        fakes::ShowResults(list, view, renderer, results);
        view.Relayout();
    }
    // row and cell count within the table definition, not within the list. The same cell therefore
    // serves for different list items, whose own builders give the text for it. The table keeps
    // ownership of the returned cell.
    TZemTableCell* ItemCell(std::int32_t row, std::int32_t cell) {
        return renderer.TableItems()
            .itemTable.Rows()[static_cast<std::size_t>(row)]
            ->cells[static_cast<std::size_t>(cell)]
            .get();
    }

    TCustomView view;
    TZemCustomViewTableRenderer renderer;
    TCustomViewGroupedObjectList list;
    TFakeGroupDefinition groups;
    std::vector<std::unique_ptr<TFakeResult>> results;
};

TEST_F(CustomViewTableTest, TheCacheDropsTheFarEndWhenFull) {
    Fill(60, 0, false);
    TZemCustomViewTableItems& items = renderer.TableItems();
    items.SetCacheCapacity(50);
    // The layout in Fill may have cached rows already, so the cache is emptied to start from a
    // known state before rows 0 to 49 fill it exactly.
    items.ClearCache();
    for (std::int32_t i = 0; i < 50; ++i) {
        items.GetTableItem(i);
    }
    TZemCustomViewTableItem* five = items.GetTableItem(5);
    EXPECT_EQ(items.GetTableItem(5), five);  // the same object until dropped
    // Index 50 lies above the cached indexes 0 to 49, so the lowest, 0, makes room and 1 to 50
    // remain. Fetching 0 again then pushes out 50 at the other end, and the count stays at 50.
    items.GetTableItem(50);
    EXPECT_FALSE(items.IsCached(0));
    EXPECT_TRUE(items.IsCached(50));
    items.GetTableItem(0);
    EXPECT_TRUE(items.IsCached(0));
    EXPECT_FALSE(items.IsCached(50));  // an index below the highest drops the highest
    EXPECT_EQ(items.CachedCount(), 50);
}

TEST_F(CustomViewTableTest, AFetchDuringTheBuildOfTheSameIndexKeepsTheFirstItem) {
    Fill(10, 0, false);
    TZemCustomViewTableItems& items = renderer.TableItems();
    items.ClearCache();
    TZemCustomViewTableItem* inner = nullptr;
    items.onBuildingItem = [&](std::int32_t index) {
        items.onBuildingItem = nullptr;
        inner = items.GetTableItem(index);
    };
    // The nested fetch completes first and puts its item into the cache. The outer fetch has to
    // hand out that same item and not a second one, or the pointer held in inner would no longer
    // match the cache.
    TZemCustomViewTableItem* outer = items.GetTableItem(3);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(outer, inner);
    EXPECT_EQ(items.CachedCount(), 1);
}

TEST_F(CustomViewTableTest, RowHeightsComeFromTheMeasuringItemWithTheGridPixel) {
    renderer.SetTableDefinition(kItemTable);
    Fill(5, 0, false);
    const std::int32_t plain = renderer.TableItems().itemRowHeight;
    ASSERT_GT(plain, 0);
    EXPECT_EQ(renderer.MeasureItem(0), plain + 1);  // "horzgrid"
    // This definition has no horzgrid, so the row height equals the measured table height with no
    // extra pixel.
    renderer.SetTableDefinition("<table><col width=*><tr><td><property name=Title></table>");
    view.Relayout();
    EXPECT_EQ(renderer.MeasureItem(0), renderer.TableItems().itemRowHeight);
    // The odd start value makes it visible whether the call writes top. With rows of equal height,
    // a position below the last row returns -1 but still sets top to the start of row 4, the last
    // of five. The grouped metrics behave differently and leave top alone.
    std::int32_t top = -7;
    EXPECT_EQ(renderer.ItemAtPosition(10000, top), -1);
    EXPECT_EQ(top, 4 * renderer.MeasureItem(0));  // the last row's top
}

TEST_F(CustomViewTableTest, GroupedRowTopsSumGroupAndItemRows) {
    renderer.SetTableDefinition(kItemTable);
    renderer.SetGroupTableDefinition(kGroupTable);
    Fill(6, 2, true);
    ASSERT_EQ(list.GetCount(), 9);
    auto& metrics = dynamic_cast<TZemCustomViewGroupedTableMetrics&>(renderer.Metrics());
    const auto& tops = metrics.RowTops();
    // There is one more entry than there are rows, because the last one holds the end of the final
    // row, which is the total height.
    ASSERT_EQ(tops.size(), 10u);
    // Both definitions draw a horizontal grid line, so each of the two heights includes one extra
    // pixel.
    const std::int32_t g = renderer.TableItems().groupRowHeight + 1;
    const std::int32_t i = renderer.TableItems().itemRowHeight + 1;
    EXPECT_EQ(tops.back(), 3 * g + 6 * i);
    EXPECT_EQ(renderer.GetItemOffset(1), g);
    std::int32_t top = -7;
    EXPECT_EQ(renderer.ItemAtPosition(tops.back() + 5, top), -1);
    EXPECT_EQ(top, -7);  // unchanged below the last row
    // Row 0 is a heading of height g, so g + 1 is one pixel inside row 1, the first item.
    EXPECT_EQ(renderer.ItemAtPosition(g + 1, top), 1);
    EXPECT_EQ(top, g);
    EXPECT_EQ(renderer.GetItemHint(0), "Group 00 (2)");
}

TEST_F(CustomViewTableTest, PublishedPropertiesFillConditionsAndStyles) {
    // The expected texts show that text after a tag belongs to that tag until the next one: hiding
    // the b element drops "!" but not "|", and the missing property takes its "?" along. An
    // unknown name in a condition counts as true, so Size stays visible, while "not
    // NoSuchProperty" hides its element.
    renderer.SetTableDefinition(
        "<table><col width=*><tr><td>"
        "<property name=Title><b visible=\"not Unread\">!<x>|<property name=Missing>?"
        "<property name=Modified emptytext=none> <property name=Size visible=NoSuchProperty>#"
        "<i visible=\"not NoSuchProperty\">hidden</i>"
        "<property name=Title Unreadcolor=clRed Flaggedcolor=clBlue></table>");
    Fill(3, 0, false);
    auto text = [this](std::int32_t index) {
        return renderer.TableItems()
            .GetTableItem(index)
            ->Builder()
            .GetCellRenderer(ItemCell(0, 0))
            ->Text();
    };
    // Result 0000: unread, flagged, no date; Result 0001: neither, a date.
    EXPECT_EQ(text(0), "Result 0000|none 1000#Result 0000");
    EXPECT_EQ(text(1), "Result 0001!|7/7/2009 12:00:00 PM 1037#Result 0001");
    // Row 0 is unread and flagged at once, so red and blue compete for the same title. The canvas
    // state is looked up by the character position at which the chosen object starts.
    TGraphicalRenderer* r0 =
        renderer.TableItems().GetTableItem(0)->Builder().GetCellRenderer(ItemCell(0, 0));
    // Both Boolean styles apply, the alphabetically later ("Unread") last.
    const auto* last = static_cast<TCanvasState*>(r0->GetStates().FindObject(
        r0->GetGraphicalObjects().GetObject(r0->GetGraphicalObjects().GetCount() - 2)->Start()));
    EXPECT_EQ(last->font.color, gui::clRed);
}

TEST_F(CustomViewTableTest, MeasuringUsesSamplesAndAFillingCellCountsFiftyPixels) {
    // The columns have no width, so their sizes come from the measured contents of their cells.
    renderer.SetTableDefinition(
        "<table><col><col><col><tr><td><property name=Size><td><property name=Progress progressbar>"
        "<td><property name=Title lengthreference=WWW></table>");
    Fill(2, 0, false);
    auto& columns = renderer.TableItems().itemTable.Columns();
    TGraphicalRenderer probe("x");
    // A number is measured as 21 nines, whatever the results hold. The third column shows that
    // lengthreference replaces the sample, with WWW in place of the usual filler. The expected
    // widths are computed at run time because they depend on the font.
    EXPECT_EQ(columns[0]->size, testing::TextWidth(probe, std::u32string(21, U'9')));
    EXPECT_EQ(columns[1]->size, 50);
    EXPECT_EQ(columns[2]->size, testing::TextWidth(probe, U"WWW"));
}

TEST_F(CustomViewTableTest, TheMeasuringItemAppliesEveryBooleanStyleAndDefaultConditions) {
    renderer.SetTableDefinition(
        "<table><col width=*><tr><td><property name=Title Unreadstyle=[fsBold] Flaggedsize=20>"
        "<b visible=\"not Unread\">shown</table>");
    Fill(2, 0, false);
    TZemCustomViewTableItem& measuring = renderer.TableItems().MeasuringItem();
    // The measuring item built the group table last; its item table again.
    renderer.TableItems().BuildItemTable(measuring, renderer.TableItems().itemTable);
    TGraphicalRenderer* r = measuring.Builder().GetCellRenderer(ItemCell(0, 0));
    ASSERT_NE(r, nullptr);
    // The filler text of a string property, then the element that "not Unread" keeps in
    // measuring mode (conditions answer their default there).
    EXPECT_EQ(r->Chars().size(), 814u + 5u);
    // Position 1 lies in the title's filler. Bold comes from the Unread style and size 20 from the
    // Flagged one, so both are applied without a real result having to satisfy either condition.
    const auto* state = static_cast<TCanvasState*>(r->GetStates().FindObject(1));
    EXPECT_EQ(state->font.style & gui::fsBold, static_cast<gui::TFontStyles>(gui::fsBold));
    EXPECT_EQ(state->font.size, 20);
}

TEST_F(CustomViewTableTest, TheEmptyViewShowsItsTextAndALinkThatClicksOnce) {
    Fill(0, 0, false);
    renderer.SetEmptyText("Nothing found");
    renderer.SetEmptyTextLinkText("Search everywhere");
    int clicks = 0;
    renderer.onEmptyTextLinkTextClick = [&clicks](TZemCustomViewTableRenderer&) { ++clicks; };
    gui::TBitmap bitmap;
    view.PaintTo(bitmap);
    const gui::TRect link = renderer.EmptyTextLinkRect();
    EXPECT_EQ(link.left, 10);
    // The link has to start below the message: the top margin of 10 plus two text lines, with 2
    // pixels of tolerance.
    EXPECT_GT(link.top, 10 + 2 * bitmap.Canvas().TextHeight("|") - 2);
    EXPECT_GT(link.Width(), 0);
    view.DoMouseMove(0, link.left + 1, link.top + 1);
    EXPECT_EQ(gui::GetScreenCursor(), gui::TCursor::crHandPoint);
    // Five pixels past the right edge is off the link, so the hand cursor has to give way to the
    // default again.
    view.DoMouseMove(0, link.right + 5, link.top + 1);
    EXPECT_EQ(gui::GetScreenCursor(), gui::TCursor::crDefault);
    view.DoMouseDown(gui::TMouseButton::mbLeft, gui::ssLeft, link.left + 1, link.top + 1);
    // The second press lands beside the link on the same line, which is why the count stays at 1.
    view.DoMouseDown(gui::TMouseButton::mbLeft, gui::ssLeft, link.right + 5, link.top + 1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(CustomViewTableTest, SettingTheSameDefinitionKeepsTheCache) {
    renderer.SetTableDefinition(kItemTable);
    Fill(5, 0, false);
    renderer.TableItems().GetTableItem(1);
    ASSERT_TRUE(renderer.TableItems().IsCached(1));
    renderer.SetTableDefinition(kItemTable);
    EXPECT_TRUE(renderer.TableItems().IsCached(1));
    int changed = 0;
    // The handler is attached after the earlier assignments, so it counts just the change to a
    // different text.
    renderer.onTableDefinitionChanged = [&changed](TZemCustomViewTableRenderer&) { ++changed; };
    renderer.SetTableDefinition("<table><col><tr><td><property name=Title></table>");
    EXPECT_FALSE(renderer.TableItems().IsCached(1));
    EXPECT_EQ(changed, 1);
    // A malformed definition raises and keeps the one in use.
    EXPECT_THROW(renderer.SetTableDefinition("<table><tr><td"), EZemTableError);
    EXPECT_EQ(renderer.TableDefinition(), "<table><col><tr><td><property name=Title></table>");
}

TEST_F(CustomViewTableTest, CtrlSwitchesHotTrackingOffWithLeaveEventsOnly) {
    renderer.SetTableDefinition(kItemTable);
    Fill(5, 0, false);
    std::vector<std::string> events;
    renderer.onHotTrackEnterItem = [&](TZemCustomViewTableRenderer&, std::int32_t i, bool&) {
        events.push_back("enter " + std::to_string(i));
    };
    renderer.onHotTrackLeaveItem = [&](TZemCustomViewTableRenderer&, std::int32_t i, bool&) {
        events.push_back("leave " + std::to_string(i));
    };
    // A quarter of a row height is added to each position below, which keeps the pointer well
    // inside the intended row.
    const std::int32_t step = renderer.MeasureItem(0);
    view.DoMouseMove(0, 100, step / 4);
    view.DoMouseMove(0, 100, step + step / 4);
    // With Ctrl down, moving to row 2 leaves row 1 but enters nothing. The next move finds no hot
    // row to leave, so it adds no event.
    view.DoMouseMove(gui::ssCtrl, 100, 2 * step + step / 4);
    view.DoMouseMove(gui::ssCtrl, 100, 3 * step + step / 4);
    EXPECT_EQ(events, (std::vector<std::string>{"enter 0", "leave 0", "enter 1", "leave 1"}));
    EXPECT_EQ(renderer.HotItemIndex(), -1);
}

TEST_F(CustomViewTableTest, TheWheelScrollsThreeRowsAndHotTrackingFollows) {
    renderer.SetTableDefinition(kItemTable);
    Fill(200, 0, false);
    int scrolls = 0;
    renderer.onScroll = [&scrolls](TZemCustomViewTableRenderer&) { ++scrolls; };
    const std::int32_t step = renderer.MeasureItem(0);
    view.DoMouseMove(0, 100, step / 4);
    ASSERT_EQ(renderer.HotItemIndex(), 0);
    // A delta of -120 is one wheel notch towards the user, and it moves the view by three row
    // heights.
    view.DoMouseWheel(-120, 0);
    EXPECT_EQ(view.VertScrollPos(), 3 * step);
    EXPECT_EQ(view.TopIndex(), 3);
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(renderer.HotItemIndex(), 3);  // the row now under the resting mouse
    // Two notches back would end three rows above the start, so the position has to stop at 0.
    view.DoMouseWheel(240, 0);
    EXPECT_EQ(view.VertScrollPos(), 0);  // not above the first row
    // A thousand notches ask for 3000 rows where there are 200. The scroll stops where the last
    // row touches the lower edge of the view.
    view.DoMouseWheel(-120 * 1000, 0);
    EXPECT_EQ(view.VertScrollPos(), view.ContentHeight() - view.ClientHeight());
}

// A graphical object whose drawing fails, for the failure reporting.
class TFailingObject : public TGraphicalObject {
public:
    std::unique_ptr<TRangeObject> NewInstance() const override {
        return std::make_unique<TFailingObject>();
    }
    // Measuring succeeds with a fixed size, so the layout goes through and the failure first
    // appears while painting.
    void Measure(gui::TCanvas&, const TCanvasState&) override { SetSize(5, 5); }
    void Draw(gui::TCanvas&, const TCanvasState&, std::int32_t, std::int32_t) override {
        throw vcl::Exception("Invalid floating point operation");
    }
};

TEST_F(CustomViewTableTest, PaintFailuresAreReportedOncePerRowThroughTheEvent) {
    renderer.SetTableDefinition(
        "<table><col width=100><col width=100><tr><td>a<bad><td>b<bad></table>");
    // The definition uses a tag named bad, and this callback supplies the failing object for it.
    // It is set before Fill so that the tables built during layout already contain the object.
    renderer.onBuilderGetTagObject = [](TZemTableBuilder& b, TBuilderCallbackObject& c) {
        if (c.contentObject->tag == "bad") {
            b.GetBuilderGraphicalObject(c, GraphicalObjectClass<TFailingObject>());
        }
    };
    Fill(2, 0, false);
    std::vector<std::string> reports;
    renderer.onCanvasError = [&reports](TZemCustomViewTableRenderer&, TRendererItemType type,
                                        const std::string& m) {
        EXPECT_EQ(type, TRendererItemType::ritItem);
        reports.push_back(m);
    };
    gui::TBitmap bitmap;
    view.PaintTo(bitmap);
    // One report per row, the two cells' equal messages once.
    EXPECT_EQ(reports, (std::vector<std::string>{"Invalid floating point operation",
                                                 "Invalid floating point operation"}));
    // Without a handler the failure is dropped and painting goes on.
    renderer.onCanvasError = nullptr;
    view.PaintTo(bitmap);
    // Pixel 300 lies to the right of both 100 pixel columns, so it has to show the plain window
    // colour if the row was painted to its end despite the failure.
    EXPECT_EQ(bitmap.Pixel(300, 5), gui::ResolveSystemColor(gui::clWindow));
}

TEST_F(CustomViewTableTest, ExpansionKeysAndSpeedSearch) {
    renderer.SetTableDefinition(kItemTable);
    renderer.SetGroupTableDefinition(kGroupTable);
    Fill(6, 2, true);
    std::vector<std::string> events;
    renderer.onExpansionChangeBegin = [&](TZemCustomViewTableRenderer&) {
        events.push_back("begin");
    };
    renderer.onExpansionChangeEnd = [&](TZemCustomViewTableRenderer&) { events.push_back("end"); };
    // The renderer announces the collapse and this handler carries it out, which changes the row
    // numbers while the key is still being handled.
    renderer.onItemCollapse = [&](TZemCustomViewTableRenderer&, std::int32_t i) {
        events.push_back("collapse " + std::to_string(i));
        list.GetGroup(i)->SetExpanded(false);
    };
    // Rows 0 and 3 are headings and row 1 is an item. The item is part of the selection but raises
    // no collapse event.
    view.SelectItem(0, true);
    view.SelectItem(1, true);
    view.SelectItem(3, true);
    view.DoKeyDown(gui::VK_LEFT, 0);
    // The selection follows the entries: after the first group closed, the second selected
    // group is the entry at 1.
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "collapse 0", "collapse 1", "end"}));
    // Two closed groups hide two items apiece: 9 - 4 = 5 rows.
    EXPECT_EQ(list.GetCount(), 5);
    char32_t plus = U'+';
    // The key is passed by reference and comes back as 0, meaning that the renderer has used it
    // up.
    renderer.KeyPress(plus);
    EXPECT_EQ(plus, 0u);

    renderer.onFetchItemSpeedSearchText = [this](TZemCustomViewTableRenderer&, std::int32_t i,
                                                 std::string& text) {
        // Headings answer with an empty text, so the search can match items only.
        text = list.IsGroup(i) ? "" : static_cast<TFakeResult*>(list.GetItem(i))->title;
    };
    view.FocusItem(-1);
    // The search ignores case, as the title is "Result 0005". With the first two groups closed,
    // the rows are three headings followed by results 4 and 5, which puts the match at index 4.
    EXPECT_TRUE(renderer.SpeedSearchText("result 0005"));
    EXPECT_EQ(view.FocusedIndex(), 4);
    EXPECT_FALSE(renderer.SpeedSearchChar(U'x'));
}

TEST_F(CustomViewTableTest, ASingleSelectionViewKeepsOneRowWhateverTheInput) {
    renderer.SetTableDefinition(kItemTable);
    Fill(6, 0, false);
    const std::int32_t step = renderer.MeasureItem(0);
    // This asks each row for its state instead of reading one selected index, so a second row left
    // selected by mistake would show up.
    const auto selected = [this] {
        std::vector<std::int32_t> rows;
        for (std::int32_t i = 0; i < list.GetCount(); ++i) {
            if (view.GetSelected(i)) {
                rows.push_back(i);
            }
        }
        return rows;
    };
    // Ctrl adds rows while the view allows several.
    view.DoMouseDown(gui::TMouseButton::mbLeft, gui::ssLeft, 100, step / 2);
    // One pixel below the top of row 2 is enough to hit that row.
    view.DoMouseDown(gui::TMouseButton::mbLeft, gui::ssLeft | gui::ssCtrl, 100, 2 * step + 1);
    EXPECT_EQ(selected(), (std::vector<std::int32_t>{0, 2}));
    // Switching to one row keeps the focused one.
    view.SetMultiSelect(false);
    EXPECT_EQ(selected(), std::vector<std::int32_t>{2});
    struct TInput {
        const char* what;
        std::function<void()> run;
        std::int32_t row;
    };
    // The inputs run in this order on one view, and a step may start from the row the previous one
    // left. Ctrl+Down reaches row 5 because the click before it chose row 4. The last entry
    // selects the same row twice, which must not toggle it off.
    const TInput inputs[] = {
        {"ctrl click",
         [&] {
             view.DoMouseDown(gui::TMouseButton::mbLeft, gui::ssLeft | gui::ssCtrl, 100,
                              4 * step + 1);
         },
         4},
        {"ctrl down", [&] { view.DoKeyDown(gui::VK_DOWN, gui::ssCtrl); }, 5},
        {"ctrl home", [&] { view.DoKeyDown(gui::VK_HOME, gui::ssCtrl); }, 0},
        {"call", [&] { view.SelectItem(3, true); }, 3},
        {"same row again", [&] { view.SelectItem(3, true); }, 3},
    };
    for (const TInput& input : inputs) {
        input.run();
        EXPECT_EQ(selected(), std::vector<std::int32_t>{input.row}) << input.what;
    }
}

TEST_F(CustomViewTableTest, TheTipIsLaidOutForTheHotItemOnly) {
    renderer.SetTableDefinition(kItemTable);
    renderer.SetGroupTableDefinition(kGroupTable);
    renderer.SetTipTableDefinition(kTipTable);
    Fill(4, 2, true);
    gui::TRect rect;
    // The mouse has not moved over the view yet, so there is no hot item and no tip to lay out.
    EXPECT_FALSE(renderer.GetTipRect(rect));
    const std::int32_t groupHeight = renderer.MeasureItem(0);
    view.DoMouseMove(0, 60, groupHeight / 2);  // a group row has no tip
    EXPECT_FALSE(renderer.ItemHasTip(renderer.HotItemIndex()));
    // Three pixels below the heading lies row 1, the first item, which does have a tip.
    view.DoMouseMove(0, 60, groupHeight + 3);
    ASSERT_EQ(renderer.HotItemIndex(), 1);
    ASSERT_TRUE(renderer.GetTipRect(rect));
    EXPECT_EQ(rect.left, 0);
    EXPECT_GT(rect.right, 10);
    EXPECT_LE(rect.right, renderer.ToolTip().MaxTipWidth() + 2 * 2);  // the border on both sides
    // The bitmap is one pixel larger than the tip in both directions, so the probe at right - 1
    // and bottom - 1 is the last pixel inside the tip and must carry its background.
    gui::TBitmap tip(rect.right + 1, rect.bottom + 1);
    renderer.PaintTip(tip.Canvas(), rect);
    EXPECT_EQ(tip.Pixel(rect.right - 1, rect.bottom - 1), gui::ResolveSystemColor(gui::clInfoBk));

    // The tool tip waits for the mouse to rest, then shows at the owner's size with its drawing.
    TToolTip& toolTip = renderer.ToolTip();
    // The tool tip holds just a dot as text while the picture comes from the renderer. After the
    // mouse leaves, this text is empty again.
    EXPECT_EQ(toolTip.Text(), ".");
    ASSERT_TRUE(toolTip.ShowPending());
    toolTip.ShowNow();
    ASSERT_TRUE(toolTip.Visible());
    // The window is larger than the laid out table by 6 pixels across and 4 down.
    EXPECT_EQ(toolTip.TipRect().Width(), rect.Width() + 6);
    EXPECT_EQ(toolTip.TipRect().Height(), rect.Height() + 4);
    gui::TBitmap shown;
    toolTip.PaintTo(shown);
    std::int32_t ink = 0;
    for (std::int32_t x = 0; x < shown.Width(); ++x) {
        for (std::int32_t y = 0; y < shown.Height(); ++y) {
            // Pixels that differ from the tip background are counted. A lower bound is enough
            // here, since the exact number depends on how the font is drawn.
            ink += shown.Pixel(x, y) == gui::ResolveSystemColor(gui::clInfoBk) ? 0 : 1;
        }
    }
    EXPECT_GT(ink, 50);  // the title and the path were drawn
    // Leaving the view hides it.
    view.DoMouseLeave();
    EXPECT_FALSE(toolTip.Visible());
    EXPECT_EQ(toolTip.Text(), "");
}

}  // namespace
}  // namespace toolkit
