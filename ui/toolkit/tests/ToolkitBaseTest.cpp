#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FakeResults.h"
#include "RendererTestSupport.h"
#include "Zem/Base64Encoder.h"
#include "gui/Screen.h"
#include "toolkit/render/FormPlacement.h"
#include "toolkit/render/MarkupBitmap.h"
#include "toolkit/render/ToolTip.h"
#include "toolkit/viewbase/Drawing.h"
#include "toolkit/viewbase/GroupedObjectList.h"
#include "toolkit/viewbase/Subclasser.h"

namespace toolkit {
namespace {

class DrawingTest : public ::testing::Test {
protected:
    void SetUp() override { testing::RequireHeadless(); }
};

TEST_F(DrawingTest, BlendsAndContrasts) {
    EXPECT_EQ(BlendColors(gui::clWhite, gui::clBlack, 64), gui::RGB(163, 163, 163));
    EXPECT_EQ(BlendColors(gui::clRed, gui::clBlue, 50), gui::RGB(127, 0, 127));
    gui::SetSystemColorOverride(5, gui::RGB(200, 100, 0));
    EXPECT_EQ(BlendColors(gui::clWindow, gui::clBlack, 100),
              gui::RGB(200, 100, 0));  // system colours resolved
    EXPECT_EQ(ColorToHtml(gui::clWindow), "#C86400");
    gui::SetSystemColorOverride(5, -1);
    struct Case {
        gui::TColor color;
        gui::TColor background;
        gui::TColor expected;
    };
    const Case cases[] = {
        {gui::clBlack, gui::clWhite, gui::clBlack},
        {gui::clYellow, gui::clWhite, gui::clYellow},           // lightness 127.5 vs 255
        {gui::RGB(220, 220, 220), gui::clWhite, gui::clBlack},  // 220 vs 255: too close
        {gui::clNavy, gui::clWhite, gui::clNavy},               // 64 vs 255
        {gui::RGB(160, 160, 160), gui::clBlack, gui::RGB(160, 160, 160)},
        {gui::RGB(90, 90, 90), gui::clBlack, gui::clWhite},  // 90 < 0.37 x 255 = 94.35
        {gui::RGB(95, 95, 95), gui::clBlack, gui::RGB(95, 95, 95)},
        {gui::RGB(120, 120, 120), gui::RGB(128, 128, 128), gui::clBlack},  // 128 is nearer white
        {gui::RGB(120, 120, 120), gui::RGB(127, 127, 127), gui::clWhite},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetContrastColor(c.color, c.background), c.expected)
            << std::hex << c.color << " on " << c.background;
    }
}

TEST_F(DrawingTest, GradientsArrowsTextLinesAndIcons) {
    gui::TBitmap bitmap(100, 40);
    gui::TCanvas& canvas = bitmap.Canvas();
    GradientFillRect(canvas, gui::TRect{0, 0, 100, 10}, gui::clBlack,
                     TGradientDirection::gdHorizontal, gui::clWhite);
    EXPECT_EQ(bitmap.Pixel(0, 5), gui::clBlack);
    EXPECT_EQ(bitmap.Pixel(99, 5), gui::clWhite);
    const gui::TColor mid = bitmap.Pixel(50, 5);
    EXPECT_GT(gui::GetRValue(mid), 100);
    EXPECT_LT(gui::GetRValue(mid), 156);

    canvas.brush.SetColor(gui::clYellow);
    canvas.pen.color = gui::clRed;
    canvas.pen.width = 3;
    DrawArrow(&canvas, TArrowDirection::adDown, gui::TPoint{10, 20}, 6);  // (10,20) (16,26) (22,20)
    EXPECT_EQ(bitmap.Pixel(16, 22), gui::clRed);
    EXPECT_EQ(bitmap.Pixel(16, 28), gui::clWhite);
    EXPECT_EQ(canvas.brush.color, gui::clYellow);
    EXPECT_EQ(canvas.pen.width, 3);
    DrawArrow(nullptr, TArrowDirection::adUp, gui::TPoint{0, 0}, 1);

    EXPECT_EQ(DrawTextLines(canvas, gui::TRect{0, 0, 0, 10}, "x", 0), -1);
    const std::int32_t one = DrawTextLines(canvas, gui::TRect{0, 0, 100, 40}, "a", 0);
    EXPECT_EQ(DrawTextLines(canvas, gui::TRect{0, 0, 100, 40}, "a\r\nb\nc", 0), 3 * one);
    EXPECT_EQ(DrawTextLines(canvas, gui::TRect{0, 0, 100, 40}, "a\r\n\r\nc", 0), 3 * one);

    gui::TBitmap red(4, 4);
    red.Canvas().brush.SetColor(gui::clRed);
    red.Canvas().FillRect(gui::TRect{0, 0, 4, 4});
    gui::TIcon icon;
    icon.FromBitmap(red);
    DrawIconInRect(canvas, gui::TRect{60, 20, 64, 24}, icon);
    EXPECT_EQ(bitmap.Pixel(63, 23), gui::clRed);
    DrawIconInRect(canvas, gui::TRect{70, 20, 86, 36}, icon);  // scaled up
    EXPECT_EQ(bitmap.Pixel(85, 35), gui::clRed);
    EXPECT_EQ(bitmap.Pixel(86, 36), gui::clWhite);
    DrawIconInRect(canvas, gui::TRect{0, 0, 8, 8}, gui::TIcon());
}

class Target : public TMessageTarget {
public:
    std::vector<std::uint32_t> handled;

protected:
    void WndProc(TMessage& m) override { handled.push_back(m.msg); }
};

TEST(SubclasserTest, HooksRunBeforeAndAfterAndGoAway) {
    auto target = std::make_unique<Target>();
    std::vector<std::string> trace;
    {
        TSubclasser subclasser;
        subclasser.Hook(
            *target,
            [&](void* data, TMessageTarget&, TMessage& m, int phase) {
                trace.push_back(std::string(static_cast<const char*>(data)) +
                                std::to_string(phase));
                return m.msg == WM_SIZE ? 1 : 2;
            },
            const_cast<char*>("a"));
        TMessage size{WM_SIZE, 0, 0, 0};
        target->Dispatch(size);
        EXPECT_TRUE(target->handled.empty());  // swallowed
        TMessage move{WM_MOUSEMOVE, 0, 0, 0};
        target->Dispatch(move);
        EXPECT_EQ(target->handled, (std::vector<std::uint32_t>{WM_MOUSEMOVE}));
        EXPECT_EQ(trace, (std::vector<std::string>{"a0", "a0", "a1"}));
        // A target destroyed first leaves the subclasser with nothing to unhook.
        target.reset();
    }
    Target other;
    TMessage m{WM_SIZE, 0, 0, 0};
    other.Dispatch(m);
    EXPECT_EQ(other.handled.size(), 1u);
}

TEST(ToolTipTest, PropertiesDelaysTrackingAndParentLifetime) {
    gui::EnsureHeadlessApplication();
    TToolTip tip;
    tip.SetAutomaticDelay(500);
    EXPECT_EQ(tip.InitialDelay(), 500);
    EXPECT_EQ(tip.AutoPopDelay(), 5000);
    EXPECT_EQ(tip.ReshowDelay(), 100);
    tip.SetTracking(true);
    EXPECT_FALSE(tip.Tracking());  // no parent: not kept
    auto parent = std::make_unique<TCustomView>();
    tip.SetParent(parent.get());
    EXPECT_TRUE(tip.HandleAllocated());
    const std::int32_t created = tip.WindowRecreations();
    tip.SetTracking(true);
    EXPECT_TRUE(tip.Tracking());
    EXPECT_EQ(tip.WindowRecreations(), created + 1);
    tip.SetNoPrefix(false);  // unchanged: no new window
    EXPECT_EQ(tip.WindowRecreations(), created + 1);
    // A custom rectangle larger than the screen is kept on the desktop.
    tip.SetText(".");
    tip.onCustomDrawGetRect = [](TToolTip&, gui::TCanvas&, gui::TRect& r) {
        r = gui::TRect{0, 0, 5000, 5000};
    };
    ASSERT_TRUE(tip.ShowAt(gui::TPoint{100, 100}));
    EXPECT_EQ(tip.TipRect().left, 0);
    EXPECT_EQ(tip.TipRect().top, 0);
    int pops = 0;
    tip.onPop = [&pops](TToolTip&, bool&) { ++pops; };
    tip.SetText("");  // an empty text pops the shown tip
    EXPECT_EQ(pops, 1);
    EXPECT_FALSE(tip.Visible());
    parent.reset();  // freeing the parent clears it
    EXPECT_EQ(tip.Parent(), nullptr);
    EXPECT_FALSE(tip.HandleAllocated());
}

// A balloon tip with a title and its icon: the stem and the title line above the text, the
// window's corners outside the balloon, the icon in its colour; a click on the text's link is a
// link click, a click elsewhere is none.
TEST(ToolTipTest, BalloonTitleIconAndLinkClick) {
    gui::EnsureHeadlessApplication();
    TToolTip tip;
    auto parent = std::make_unique<TCustomView>();
    tip.SetParent(parent.get());
    tip.SetText("Open the <a>index options</a>");
    EXPECT_EQ(tip.ShownText(), "Open the index options");
    ASSERT_TRUE(tip.ShowAt(gui::TPoint{100, 100}));
    const gui::TRect plain = tip.TipRect();
    tip.SetStyle(TToolTipStyle::tsBalloon);
    tip.SetTitle("Indexing");
    tip.SetTitleIcon(TToolTipIcon::tiWarning);
    ASSERT_TRUE(tip.ShowAt(gui::TPoint{100, 100}));
    EXPECT_GE(tip.TipRect().Height(), plain.Height() + 8 + 16) << "the stem and the title line";
    gui::TBitmap bitmap;
    tip.PaintTo(bitmap);
    EXPECT_EQ(bitmap.Pixel(0, 0), gui::ResolveSystemColor(gui::clBtnFace)) << "outside the balloon";
    EXPECT_EQ(bitmap.Pixel(tip.LinkRect().left - 2, tip.LinkRect().top + 2),
              gui::ResolveSystemColor(gui::clInfoBk));
    EXPECT_EQ(bitmap.Pixel(8 + 3, 8 + 6 + 2), static_cast<gui::TColor>(0x0000A0E0))
        << "the warning icon";
    int links = 0;
    tip.onLinkClick = [&links](TToolTip&, bool& handled) {
        ++links;
        handled = true;
    };
    ASSERT_NE(tip.TipWindow(), nullptr);
    const gui::TRect link = tip.LinkRect();
    ASSERT_FALSE(link.IsEmpty());
    tip.TipWindow()->ClickForTesting(
        gui::TPoint{(link.left + link.right) / 2, (link.top + link.bottom) / 2});
    EXPECT_EQ(links, 1);
    tip.TipWindow()->ClickForTesting(gui::TPoint{1, 1});
    EXPECT_EQ(links, 1);
    // Without mark-up the text has no link.
    tip.SetText("Plain words");
    ASSERT_TRUE(tip.ShowAt(gui::TPoint{100, 100}));
    EXPECT_TRUE(tip.LinkRect().IsEmpty());
}

class Form : public IPlacedForm {
public:
    gui::TRect bounds{100, 50, 900, 650};
    bool sizeable = true;
    bool maximized = false;
    gui::TRect NormalBounds() const override { return bounds; }
    bool IsMaximized() const override { return maximized; }
    bool IsSizeable() const override { return sizeable; }
    std::int32_t Left() const override { return 7; }
    std::int32_t Top() const override { return 8; }
    std::int32_t Width() const override { return 300; }
    std::int32_t Height() const override { return 200; }
};

TEST(FormPlacementTest, TextsAndReadingBack) {
    gui::EnsureHeadlessApplication();
    Form form;
    EXPECT_EQ(GetFormPlacementText(form), "100;50;800;600;0");
    form.sizeable = false;
    form.maximized = true;
    EXPECT_EQ(GetFormPlacementText(form), "100;50;;;1");
    gui::TRect area;
    GetDesktopWorkArea(area);
    std::int32_t left = 0, top = 0, width = 0, height = 0;
    TWindowState state = TWindowState::wsNormal;
    ParseFormPlacementText(form, "100;50;800;600;1", left, top, width, height, state);
    EXPECT_EQ(width, 300);  // a dialog keeps its size
    EXPECT_EQ(height, 200);
    EXPECT_EQ(state, TWindowState::wsMaximized);
    EXPECT_EQ(left, 100 + area.left);
    form.sizeable = true;
    ParseFormPlacementText(form, "-40;x;800;600;0", left, top, width, height, state);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(top, 8 + area.top);
    EXPECT_EQ(width, std::min(800, gui::ScreenWidth()));
    EXPECT_EQ(state, TWindowState::wsNormal);
    ParseFormPlacementText(form, "99999;0;100;100;0", left, top, width, height, state);
    EXPECT_LE(left + width, gui::ScreenWidth());
    state = TWindowState::wsMaximized;
    ParseFormPlacementText(form, "", left, top, width, height, state);
    EXPECT_EQ(state, TWindowState::wsMaximized);  // an empty text changes nothing
    EXPECT_EQ(left, 7);
}

TEST(GroupedObjectListTest, DisplayIndexesGroupsFilterAndSelection) {
    gui::EnsureHeadlessApplication();
    auto results = fakes::MakeResults(6, 3);
    TCustomViewGroupedObjectList list;
    fakes::TFakeGroupDefinition groups;
    list.SetGroupDefinition(&groups);
    list.SetFilter([](vcl::TObject* o) {
        return static_cast<fakes::TFakeResult*>(o)->title != "Result 0004";
    });
    list.SetCompareMethod([](vcl::TObject* a, vcl::TObject* b) {
        return static_cast<fakes::TFakeResult*>(b)->title.compare(
            static_cast<fakes::TFakeResult*>(a)->title);
    });
    std::vector<std::int32_t> indexes;
    for (auto& r : results) {
        indexes.push_back(list.Add(r.get()));
    }
    // Descending titles inside each group; the filtered item has no place.
    EXPECT_EQ(indexes, (std::vector<std::int32_t>{1, 1, 1, 5, -1, 5}));
    ASSERT_EQ(list.GetCount(), 7);
    EXPECT_EQ(list.GetItem(1), results[2].get());
    auto& selection = list.GetSelectionManager();
    selection.Select(6, true);  // Result 0003
    list.GetGroup(0)->SetExpanded(false);
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_TRUE(selection.IsSelected(3));  // the selection follows the entry
    EXPECT_EQ(list.GetIterator(TGroupedIteratorKind::ikItems).size(), 5u);
    EXPECT_TRUE(list.Remove(results[3].get()));
    EXPECT_EQ(selection.SelectedCount(), 0);
    EXPECT_FALSE(list.Remove(results[4].get()));
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(DrawingTest, MarkupBitmapsLoadAsDataOnly) {
    gui::TBitmap bitmap;
    // A library named by "resourcefile" is never loaded: only the program's own resources count.
    EXPECT_FALSE(LoadMarkupBitmap({"resourcename=NOSUCH", "resourcefile=/tmp/evil.so"}, bitmap));
    EXPECT_TRUE(LoadMarkupBitmap({"resourcename=CHECKGLYPH", "resourcefile=/tmp/evil.so"}, bitmap));
    EXPECT_EQ(bitmap.Width(), 26);
    // Inline Base64 bytes of a PNG.
    const std::filesystem::path png =
        std::filesystem::temp_directory_path() / "toolkit-markup-bitmap.png";
    gui::TBitmap source(3, 2);
    source.Canvas().brush.SetColor(gui::clLime);
    source.Canvas().FillRect(gui::TRect{0, 0, 3, 2});
    ASSERT_TRUE(source.SaveToPng(png.string()));
    vcl::TMemoryStream bytes;
    bytes.LoadFromFile(png.string());
    std::string base64;
    Zem::TBase64Encoder encoder;
    ASSERT_TRUE(encoder.EncodeToString(bytes, base64));
    ASSERT_TRUE(LoadMarkupBitmap({"data=" + base64, "transparentcolor=clLime"}, bitmap));
    EXPECT_EQ(bitmap.Width(), 3);
    EXPECT_TRUE(bitmap.transparent);
    EXPECT_EQ(bitmap.transparentColor, gui::clLime);
    EXPECT_TRUE(LoadMarkupBitmap({"file=" + png.string()}, bitmap));
    EXPECT_EQ(bitmap.Pixel(2, 1), gui::clLime);
    std::filesystem::remove(png);
    // What is no picture leaves the bitmap empty.
    EXPECT_FALSE(LoadMarkupBitmap({"data=bm90IGEgcGljdHVyZQ=="}, bitmap));
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_FALSE(LoadMarkupBitmap({"file=/proc/self/status"}, bitmap));
    EXPECT_FALSE(LoadMarkupBitmap({"transparent"}, bitmap));
}

}  // namespace
}  // namespace toolkit
