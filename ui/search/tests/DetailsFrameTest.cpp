/*
 * Drives the strip of action links and the frames that show a result's details, with a headless
 * application and a fake clock. A strip test hands an item to SetItem, moves the clock past the
 * build delay of 200 and then reads the links, separators or pixels. The item lists its actions
 * while its commander decides which can run; both work on the item's own sets, so a test chooses
 * what is allowed and later reads what ran. The mouse position reaches the strip in two ways, by
 * the mouse event and by the cursorPos callback that the timed hover check asks. The tests of
 * detail texts and details frames call them directly and need no clock.
 */
#include "search/DetailsFrame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gui/Bitmap.h"
#include "gui/Screen.h"
#include "search/FileDetailCommanderOperationFrame.h"
#include "search/categories/files/FileDetailsFrame.h"
#include "toolkit/viewbase/Drawing.h"
#include "uisearchtest/FakeSearchEnvironment.h"

namespace search {
namespace {

using gui::TMouseButton;
using testing::TFakeClockEnvironment;

// An item with a fixed list of actions, of which its commander accepts some; what it ran is
// recorded.
class TStripItem : public TViewItem {
public:
    struct TAction {
        std::int32_t id;
        std::string caption;
    };
    // The parameter hides the member of the same name: in accepted(std::move(accepted)) the outer
    // name is the member and the inner one the parameter.
    TStripItem(std::vector<TAction> actions, std::set<std::int32_t> accepted)
        : m_actions(std::move(actions)), accepted(std::move(accepted)) {}
    // Defined after TStripCommander, which must be a complete type to be made.
    std::unique_ptr<TViewItemCommander> CreateCommander() override;
    // Lists the refused actions as well; leaving them out of view is the strip's work. The count
    // lets a test prove when, and for which item, a strip was built.
    void GetActions(TContextualCommanderOperationList& list) override {
        ++actionListsGiven;
        for (const TAction& action : m_actions) {
            AddContextualCommanderOperation(list, action.id, 15, action.caption);
        }
    }

    std::vector<TAction> m_actions;
    std::set<std::int32_t> accepted;
    // Action IDs in the order they ran.
    std::vector<std::int32_t> executed;
    // Optional; runs inside Execute, which lets a test change the strip in the middle of a click.
    std::function<void()> onExecute;
    int actionListsGiven = 0;
};

// Refers to the item without owning it, so it must not outlive the item.
class TStripCommander : public TViewItemCommander {
public:
    explicit TStripCommander(TStripItem& item) : TViewItemCommander(item), m_item(item) {}
    bool CanExecute(std::int32_t actionId, const TActionArgs&) override {
        return m_item.accepted.count(actionId) > 0;
    }
    void Execute(std::int32_t actionId, TActionResult&, const TActionArgs&) override {
        // Noted before the hook runs, so the record stands whatever the hook does to the strip.
        m_item.executed.push_back(actionId);
        // Calling an empty std::function would throw, and most tests set no hook.
        if (m_item.onExecute) {
            m_item.onExecute();
        }
    }

private:
    TStripItem& m_item;
};

std::unique_ptr<TViewItemCommander> TStripItem::CreateCommander() {
    return std::make_unique<TStripCommander>(*this);
}

// The same three actions each time, with only the accepted ones differing: ThreeActions({1, 3})
// still lists action 2, but its commander refuses it.
std::shared_ptr<TStripItem> ThreeActions(std::set<std::int32_t> accepted) {
    return std::make_shared<TStripItem>(
        std::vector<TStripItem::TAction>{{1, "Open"}, {2, "Open folder"}, {3, "Copy address"}},
        std::move(accepted));
}

class ActionStripTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gui::EnsureHeadlessApplication());
        strip = std::make_unique<TFileDetailCommanderOperationFrm>(environment);
        // The height of 24 matters: the expected panel top of 0 is worked out from it.
        strip->SetBounds(5, 0, 400, 24);
        // Replaces the real mouse position. The hover check then sees whatever the test last
        // stored in cursor.
        strip->cursorPos = [this] { return cursor; };
    }
    // Sets both sources of the position. With the event alone, the next hover check would still
    // read the old cursor and take the highlight away.
    void MoveTo(gui::TPoint p) {
        cursor = p;
        strip->MouseMove(0, p.x, p.y);
    }
    // Links of refused actions exist but are hidden, so LinkCount alone does not tell what the
    // user sees.
    std::vector<std::int32_t> VisibleActions() const {
        std::vector<std::int32_t> ids;
        for (std::int32_t i = 0; i < strip->LinkCount(); ++i) {
            if (strip->Link(i).Visible()) {
                ids.push_back(strip->Link(i).ActionId());
            }
        }
        return ids;
    }
    // Returns a list rather than one ID, so a highlight left behind on a second link would show
    // up.
    std::vector<std::int32_t> Highlighted() const {
        std::vector<std::int32_t> ids;
        for (std::int32_t i = 0; i < strip->LinkCount(); ++i) {
            if (strip->Link(i).HoverVisible()) {
                ids.push_back(strip->Link(i).ActionId());
            }
        }
        return ids;
    }
    gui::TPoint CentreOf(std::int32_t index) const {
        const gui::TRect& r = strip->Link(index).PanelRect();
        return gui::TPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    TFakeClockEnvironment environment;
    std::unique_ptr<TFileDetailCommanderOperationFrm> strip;
    // Starts well outside the strip, so no link is under the mouse until a test moves it.
    gui::TPoint cursor{-100, -100};
};

TEST_F(ActionStripTest, LinksOfTheAvailableActionsStandSideBySideWithSeparatorsBetween) {
    strip->SetItem(ThreeActions({1, 2, 3}));
    environment.Advance(200);
    ASSERT_EQ(strip->LinkCount(), 3);
    EXPECT_EQ(VisibleActions(), (std::vector<std::int32_t>{1, 2, 3}));
    // One separator fewer than there are visible links.
    ASSERT_EQ(strip->Separators().size(), 2u);

    // A bitmap of one pixel is enough here: it only measures text in the strip's font, so the
    // expected widths follow the font that is installed.
    gui::TBitmap measure(1, 1);
    measure.Canvas().font = strip->font;
    for (std::int32_t i = 0; i < 3; ++i) {
        const TCommanderOperation& link = strip->Link(i);
        // Icon at (2, 2), caption 3 pixels after it, the panel 2 pixels wider than the caption.
        EXPECT_EQ(link.IconRect(), gui::Bounds(2, 2, 16, 16));
        // The icon's left edge 2, its width 16 and the gap of 3 make 21. A caption 60 wide would
        // then give a panel of 21 + 60 + 2 = 83.
        EXPECT_EQ(link.CaptionRect().left, 21);
        EXPECT_EQ(link.CaptionRect().Width(), measure.Canvas().TextWidth(link.Caption()));
        EXPECT_EQ(link.PanelRect().Width(), 21 + link.CaptionRect().Width() + 2);
        // The icon's 16 pixels with 2 above and 2 below.
        EXPECT_EQ(link.PanelRect().Height(), 20);
        // (24 - 20) div 2 - 2.
        EXPECT_EQ(link.PanelRect().top, 0);
        EXPECT_EQ(link.Tag(), i);
    }
    EXPECT_EQ(strip->Link(0).PanelRect().left, 0);
    for (std::size_t s = 0; s < 2; ++s) {
        const gui::TRect& before = strip->Link(static_cast<std::int32_t>(s)).PanelRect();
        const gui::TRect& after = strip->Link(static_cast<std::int32_t>(s) + 1).PanelRect();
        const gui::TRect& separator = strip->Separators()[s];
        // The gap of 10 between two panels is 5 free pixels, the separator's 1 and 4 more. If a
        // panel ends at 83, the separator stands at 88 and the next panel begins at 93.
        EXPECT_EQ(separator.left, before.right + 5);
        EXPECT_EQ(separator.Width(), 1);
        EXPECT_EQ(separator.Height(), 12);
        // Centred on the panel: (20 - 12) / 2 puts it 4 pixels below the panel's top.
        EXPECT_EQ(separator.top, before.top + (before.Height() - 12) / 2);
        EXPECT_EQ(after.left, before.right + 10);
    }
}

TEST_F(ActionStripTest, AnUnavailableActionLeavesNoGapAndNoSeparator) {
    strip->SetItem(ThreeActions({1, 3}));
    environment.Advance(200);
    EXPECT_EQ(VisibleActions(), (std::vector<std::int32_t>{1, 3}));
    ASSERT_EQ(strip->Separators().size(), 1u);
    // The third link moves up to where the hidden second one would have stood, with the usual gap
    // of 10.
    EXPECT_EQ(strip->Link(2).PanelRect().left, strip->Link(0).PanelRect().right + 10);
    // The hidden link is not under the mouse.
    EXPECT_NE(strip->LinkAt(CentreOf(1)), 1);

    strip->SetItem(ThreeActions({}));
    environment.Advance(200);
    // All three links are made even when no action is accepted; they are just not visible.
    EXPECT_EQ(strip->LinkCount(), 3);
    EXPECT_TRUE(VisibleActions().empty());
    EXPECT_TRUE(strip->Separators().empty());
}

TEST_F(ActionStripTest, SelectionsWithinTheBuildDelayBuildTheStripOnceForTheLastItem) {
    auto first = ThreeActions({1, 2, 3});
    auto second = ThreeActions({2});
    strip->SetItem(first);
    environment.Advance(150);
    EXPECT_EQ(strip->LinkCount(), 0);
    strip->SetItem(second);
    // The clock is now 300 past the first selection but only 150 past the second, so this proves
    // that a new item starts the delay again. The 50 that follow complete the 200.
    environment.Advance(150);
    EXPECT_EQ(strip->LinkCount(), 0);
    environment.Advance(50);
    // The item passed over was never even asked for its actions.
    EXPECT_EQ(first->actionListsGiven, 0);
    EXPECT_EQ(second->actionListsGiven, 1);
    EXPECT_EQ(VisibleActions(), (std::vector<std::int32_t>{2}));
    // The timer stops after one build; otherwise the strip would be built again and again for the
    // same item.
    EXPECT_FALSE(strip->BuildTimer().Enabled());

    // A new item empties the strip at once.
    strip->SetItem(first);
    EXPECT_EQ(strip->LinkCount(), 0);
    EXPECT_TRUE(strip->Separators().empty());
    // Clear stops the delay and forgets the item.
    strip->Clear();
    // Far beyond the delay of 200, so a build that was still pending would have happened by now.
    environment.Advance(1000);
    EXPECT_EQ(strip->LinkCount(), 0);
    EXPECT_EQ(strip->Item(), nullptr);
    EXPECT_EQ(first->actionListsGiven, 0);
}

// The strip must not use an item freed by the result list during its build delay.
TEST_F(ActionStripTest, TheItemStaysAliveUntilTheStripIsBuilt) {
    auto item = ThreeActions({1, 2});
    std::weak_ptr<TStripItem> watch = item;
    // Moved in, so the strip holds the only strong reference. The weak pointer then shows exactly
    // when the strip lets the item go.
    strip->SetItem(std::move(item));
    environment.Advance(200);
    EXPECT_EQ(VisibleActions(), (std::vector<std::int32_t>{1, 2}));
    EXPECT_FALSE(watch.expired());
    strip->Clear();
    // Clear must drop the reference too, or a cleared strip would keep a result alive.
    EXPECT_TRUE(watch.expired());
}

TEST_F(ActionStripTest, TheHighlightFollowsTheMouseAndGoesWithinTheHoverIntervalAfterLeaving) {
    strip->SetItem(ThreeActions({1, 2, 3}));
    environment.Advance(200);
    MoveTo(CentreOf(0));
    EXPECT_EQ(Highlighted(), (std::vector<std::int32_t>{1}));
    EXPECT_TRUE(strip->HoverTimer().Enabled());
    // Straight to the next link.
    MoveTo(CentreOf(1));
    EXPECT_EQ(Highlighted(), (std::vector<std::int32_t>{2}));
    // Still inside: the check keeps the highlight and runs on.
    environment.Advance(50);
    EXPECT_EQ(Highlighted(), (std::vector<std::int32_t>{2}));
    EXPECT_TRUE(strip->HoverTimer().Enabled());
    // The panel's right and bottom edges count as inside.
    const gui::TRect panel = strip->Link(1).PanelRect();
    // Only the stored position changes, with no mouse event, so the result depends on the timed
    // check alone.
    cursor = gui::TPoint{panel.right, panel.bottom};
    environment.Advance(50);
    EXPECT_EQ(Highlighted(), (std::vector<std::int32_t>{2}));
    // Off the strip (no mouse move reaches it): gone at the next check, and the check stops.
    cursor = gui::TPoint{-10, 40};
    environment.Advance(50);
    EXPECT_TRUE(Highlighted().empty());
    // With nothing highlighted there is nothing left to watch, so the timer does not run on while
    // the mouse is elsewhere.
    EXPECT_FALSE(strip->HoverTimer().Enabled());
    // Moving over the gap between links changes nothing.
    MoveTo(gui::TPoint{strip->Link(0).PanelRect().right + 2, 10});
    EXPECT_TRUE(Highlighted().empty());
}

TEST_F(ActionStripTest, AClickLetsTheCommanderCarryOutTheLinksAction) {
    auto item = ThreeActions({1, 2, 3});
    // Stays valid to the end of the test, because the local item keeps its own reference even
    // after the strip has moved on to another item.
    TStripItem* raw = item.get();
    strip->SetItem(item);
    environment.Advance(200);
    const gui::TPoint second = CentreOf(1);
    MoveTo(second);
    strip->MouseDown(TMouseButton::mbLeft, 0, second.x, second.y);
    strip->MouseUp(TMouseButton::mbLeft, 0, second.x, second.y);
    EXPECT_EQ(raw->executed, (std::vector<std::int32_t>{2}));

    // Pressed on one link and released on another: nothing.
    const gui::TPoint third = CentreOf(2);
    // A click needs the press and the release on the same link, so a user can still back out by
    // moving away before letting go.
    strip->MouseDown(TMouseButton::mbLeft, 0, second.x, second.y);
    strip->MouseUp(TMouseButton::mbLeft, 0, third.x, third.y);
    // The right button does not click.
    strip->MouseDown(TMouseButton::mbRight, 0, third.x, third.y);
    strip->MouseUp(TMouseButton::mbRight, 0, third.x, third.y);
    EXPECT_EQ(raw->executed, (std::vector<std::int32_t>{2}));

    // An action that selects another result rebuilds the strip while the click runs.
    raw->onExecute = [this] { strip->SetItem(ThreeActions({1})); };
    // Clicks the first link directly, without the mouse. Its action calls SetItem, which removes
    // the links at once, so the strip may not rely on the clicked link after Execute returns.
    strip->OperationClick(0);
    EXPECT_EQ(raw->executed, (std::vector<std::int32_t>{2, 1}));
    // Empty until the new item's own delay has passed, just as after any other selection.
    EXPECT_EQ(strip->LinkCount(), 0);
    environment.Advance(200);
    EXPECT_EQ(VisibleActions(), (std::vector<std::int32_t>{1}));
}

TEST_F(ActionStripTest, TheHoverImageIsAGradientInAFrameOrASolidFill) {
    struct TCase {
        gui::TColor hover;
        gui::TColor hoverEnd;
    };
    const gui::TColor border = gui::RGB(10, 20, 30);
    // With clNone as the end colour there is no gradient, and the first colour fills the whole
    // image.
    for (const TCase& c : {TCase{gui::RGB(255, 255, 255), gui::RGB(0, 0, 255)},
                           TCase{gui::RGB(200, 100, 0), gui::clNone}}) {
        strip->HoverColor = c.hover;
        strip->HoverEndColor = c.hoverEnd;
        strip->BorderColor = border;
        // The item is set again after the colours, so the links and their hover images are built
        // anew with this case's values.
        strip->SetItem(ThreeActions({1}));
        environment.Advance(200);
        const gui::TBitmap& image = strip->Link(0).HoverImage();
        ASSERT_EQ(image.Width(), strip->Link(0).PanelRect().Width());
        ASSERT_EQ(image.Height(), 20);
        // The middle column keeps clear of the frame's left and right edges, so rows 0 and the
        // last show the frame and the rows between show the fill.
        const std::int32_t midX = image.Width() / 2;
        EXPECT_EQ(image.Pixel(0, 10), border);
        EXPECT_EQ(image.Pixel(image.Width() - 1, 10), border);
        EXPECT_EQ(image.Pixel(midX, 0), border);
        EXPECT_EQ(image.Pixel(midX, image.Height() - 1), border);
        if (c.hoverEnd == gui::clNone) {
            // Row 1 and the row before the last one are the outermost rows inside the frame, so an
            // equal colour in both means a solid fill.
            EXPECT_EQ(image.Pixel(midX, 1), c.hover);
            EXPECT_EQ(image.Pixel(midX, image.Height() - 2), c.hover);
        } else {
            // Light at the top, towards the end colour at the bottom.
            EXPECT_GT(gui::GetRValue(image.Pixel(midX, 1)), 200);
            // From white to blue only red and green fall, while blue stays at 255. Red drops from
            // 255 to 0 over the 18 inner rows, about 14 a row, and the limits of 200 and 40 leave
            // room for rounding.
            EXPECT_LT(gui::GetRValue(image.Pixel(midX, image.Height() - 2)), 40);
            EXPECT_GT(gui::GetBValue(image.Pixel(midX, image.Height() - 2)), 200);
        }
    }
}

TEST_F(ActionStripTest, PaintingShowsSeparatorsCaptionsAndTheHighlight) {
    strip->BorderColor = gui::RGB(0, 0, 128);
    strip->HoverColor = gui::RGB(220, 230, 255);
    strip->HoverEndColor = gui::RGB(150, 170, 230);
    strip->CaptionColor = gui::RGB(0, 0, 0);
    strip->SetItem(ThreeActions({1, 2, 3}));
    environment.Advance(200);
    MoveTo(CentreOf(1));
    gui::TBitmap picture(strip->Width(), strip->Height());
    strip->Paint(picture.Canvas(), gui::Bounds(0, 0, strip->Width(), strip->Height()));

    const gui::TRect separator = strip->Separators()[0];
    EXPECT_EQ(picture.Pixel(separator.left, separator.top + 6), strip->BorderColor);
    // Two pixels to the left lies within the 5 free pixels before the separator, so the background
    // must show there.
    EXPECT_EQ(picture.Pixel(separator.left - 2, separator.top + 6), gui::clWhite);
    // The highlighted link shows its frame; the others the strip's colour around their text.
    const gui::TRect hot = strip->Link(1).PanelRect();
    EXPECT_EQ(picture.Pixel(hot.left, hot.top + 10), strip->BorderColor);
    const gui::TRect cold = strip->Link(2).PanelRect();
    EXPECT_EQ(picture.Pixel(cold.left, cold.top + 10), gui::clWhite);
    // Caption text is drawn in the caption colour.
    bool dark = false;
    // The caption's rectangle counts from its panel, so it is moved by the panel's corner to reach
    // the strip's coordinates.
    const gui::TRect caption = gui::OffsetRect(strip->Link(2).CaptionRect(), cold.left, cold.top);
    for (std::int32_t x = caption.left; x < caption.right && !dark; ++x) {
        for (std::int32_t y = caption.top; y < caption.bottom && !dark; ++y) {
            // A limit rather than exact black, since the edges of drawn text may blend with the
            // background. One dark pixel is enough, and both loops stop at it.
            dark = gui::GetRValue(picture.Pixel(x, y)) < 80;
        }
    }
    EXPECT_TRUE(dark);

    const std::filesystem::path folder = UI_SEARCH_ARTIFACT_DIR;
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(picture.SaveToPng((folder / "action-strip.png").string()));
}

TEST(DetailTextTest, AnEmptyValueShowsNotAvailableAsTextAndHint) {
    struct TCase {
        std::string value;
        std::string shown;
    };
    for (const TCase& c :
         {TCase{"", "n/a"}, TCase{"12.5 KB", "12.5 KB"}, TCase{"Grüße ✓", "Grüße ✓"}}) {
        TDetailEdit edit;
        ShowDetailText(edit, c.value);
        EXPECT_TRUE(edit.showHint);
        EXPECT_EQ(edit.text, c.shown);
        EXPECT_EQ(edit.hint, c.shown);
        // Clearing leaves both texts empty instead of "n/a", which keeps "no item" apart from "an
        // item without this value".
        ClearDetailText(edit);
        EXPECT_EQ(edit.text, "");
        EXPECT_EQ(edit.hint, "");
    }
}

// Notes the calls it gets, so a test can check which of the two SetItem chose and in what order.
class TRecordingDetailsFrm : public TCustomFileDetailsFrm {
public:
    void ShowItem(TViewItem& item) override {
        log.push_back("show " + std::to_string(item.DocumentId()));
    }
    void ClearItem() override { log.push_back("clear"); }
    std::vector<std::string> log;
};

TEST(DetailsFrameTest, SetItemShowsAnItemAndNullClearsAndForgetsIt) {
    TRecordingDetailsFrm frame;
    EXPECT_EQ(frame.Width(), 674);
    EXPECT_EQ(frame.Height(), 90);
    EXPECT_TRUE(frame.DoubleBuffered());
    EXPECT_EQ(frame.color, gui::clWindow);
    TViewItem item;
    item.SetDocumentId(7);
    frame.SetItem(&item);
    EXPECT_EQ(frame.Item(), &item);
    frame.SetItem(nullptr);
    EXPECT_EQ(frame.Item(), nullptr);
    // Null goes to ClearItem alone; ShowItem takes a reference and is never called without an
    // item.
    EXPECT_EQ(frame.log, (std::vector<std::string>{"show 7", "clear"}));

    // A class object finds frames of its class and of classes derived from it.
    const TDetailsFrameClassOf<TCustomFileDetailsFrm> base;
    const TDetailsFrameClassOf<TRecordingDetailsFrm> derived;
    EXPECT_TRUE(base.IsClassOf(frame));
    EXPECT_TRUE(derived.IsClassOf(frame));
    // Create makes a frame of the base class here, which the derived class object must not take
    // for its own.
    EXPECT_FALSE(derived.IsClassOf(*base.Create()));
}

TEST(FileDetailsFrameTest, TheTwoPanelsShareTheWidthThreeToTwoAndShowNotAvailableForAPlainItem) {
    ASSERT_TRUE(gui::EnsureHeadlessApplication());
    files::TFileDetailsFrm frame;
    EXPECT_EQ(frame.Height(), files::TFileDetailsFrm::kFrameHeight);
    const gui::TRect left = frame.LeftPanel().bounds;
    const gui::TRect right = frame.RightPanel().bounds;
    EXPECT_EQ(left.left, 10);
    EXPECT_EQ(left.top, 10);
    EXPECT_EQ(right.left, left.right + 10);
    EXPECT_EQ(right.right, frame.Width() - 10);
    // Three margins of 10 come off the width first. A frame 674 wide leaves 644, about 386 and
    // 258, and 386 * 2 / 258 is 2.99; the tolerance covers the rounding to whole pixels.
    EXPECT_NEAR(left.Width() * 2.0 / right.Width(), 3.0, 0.05);
    // The minimum widths hold on a narrow frame.
    frame.SetBounds(0, 0, 300, files::TFileDetailsFrm::kFrameHeight);
    // By the three-to-two rule, 300 - 30 = 270 would give 162 and 108, below both minimums. The
    // minimums win, even though the panels and margins then need 380, more than the frame has.
    EXPECT_GE(frame.LeftPanel().bounds.Width(), 200);
    EXPECT_GE(frame.RightPanel().bounds.Width(), 150);

    TViewItem plain;
    frame.SetItem(&plain);
    // An item that carries no file values shows "n/a", while setting null further down empties the
    // same fields.
    EXPECT_EQ(frame.ModifiedEdt().text, "n/a");
    EXPECT_EQ(frame.SizeEdt().hint, "n/a");
    frame.SetItem(nullptr);
    EXPECT_EQ(frame.ModifiedEdt().text, "");
    EXPECT_EQ(frame.SizeEdt().text, "");
}

}  // namespace
}  // namespace search
