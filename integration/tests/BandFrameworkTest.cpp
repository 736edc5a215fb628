#include "integration/BandFramework.h"

#include <gtest/gtest.h>

namespace Integration {
namespace {

class FakeRebar : public IRebar {
public:
    std::int32_t BandCount() override { return 1; }
    bool GetBandInfo(std::int32_t, TRebarBandInfo& info) override {
        info.hwndChild = child;
        info.fStyle = style;
        info.cxHeader = header;
        return true;
    }
    bool GetBandRect(std::int32_t, TRect& r) override {
        r = rect;
        return true;
    }
    bool SetBandInfo(std::int32_t, const TRebarBandInfo& info) override {
        sent = info;
        ++sets;
        return true;
    }
    std::uintptr_t child = 22;
    std::uint32_t style = RBBS_BREAK;
    std::int32_t header = 10;
    TRect rect{0, 0, 200, 23};
    TRebarBandInfo sent;
    int sets = 0;
};

class FakeSite : public IBandSite {
public:
    std::uintptr_t Window() override { return window; }
    std::string ParentClassName() override { return parentClass; }
    bool HasInputObjectSite() override { return true; }
    void OnFocusChangeIS(TBaseExplorerBand&, bool hasFocus) override { focus.push_back(hasFocus); }
    IRebar* Rebar() override { return &rebar; }
    bool RemoveBand(std::uintptr_t bandWindow, TBaseExplorerBand& receiver) override {
        removed.push_back(bandWindow == 0 ? &receiver : nullptr);
        return true;
    }
    std::uintptr_t window = 5;
    std::string parentClass = "Shell_TrayWnd";
    FakeRebar rebar;
    std::vector<bool> focus;
    std::vector<TBaseExplorerBand*> removed;
};

class FakeForm : public TBaseExplorerBandFrm {
public:
    std::string Caption() const override { return caption; }
    bool HasSingleToolbar() const override { return true; }
    std::uintptr_t FormWindow() const override { return 11; }
    std::uintptr_t ToolbarWindow() const override { return 22; }
    std::int32_t FormWidth() const override { return 339; }
    std::vector<TRect> ToolbarButtonRects() const override { return buttons; }
    std::int32_t ToolbarWidth() const override { return toolbarWidth; }
    void SetToolbarWidth(std::int32_t width) override { toolbarWidth = width; }
    void SetBandWindowEnabled(bool value) override { enabled = value; }
    void SetBandWindowVisible(bool value) override { visible = value; }
    bool ControlHasFocus() const override { return false; }
    void BandShown() override { events.push_back("shown"); }
    void BandHidden() override { events.push_back("hidden"); }
    void BandClosing() override { events.push_back("closing"); }
    void BandReleased() override { events.push_back("released"); }
    void BandFormCreated() override { events.push_back("created"); }
    bool IsTunnelCommand(std::uint16_t id) override { return id == 7162; }
    void TunnelMessage(std::uint32_t code, std::uint32_t wParam, std::intptr_t lParam) override {
        tunnelled.push_back({code, wParam, lParam});
    }
    std::string caption = "Search";
    std::vector<TRect> buttons{{0, 0, 60, 22}, {60, 0, 120, 22}, {120, 0, 180, 22}};
    std::int32_t toolbarWidth = 180;
    bool enabled = false;
    bool visible = true;
    std::vector<std::string> events;
    struct Tunnel {
        std::uint32_t code, wParam;
        std::intptr_t lParam;
    };
    std::vector<Tunnel> tunnelled;
};

class TestBand : public TBaseExplorerBand {
public:
    explicit TestBand(std::uint8_t kind) : m_kind(kind) {}
    ~TestBand() override { DestroyForm(); }
    std::unique_ptr<TBaseExplorerBandFrm> CreateBandForm(std::uintptr_t) override {
        return std::make_unique<FakeForm>();
    }
    std::uint8_t BandKind() const override { return m_kind; }
    FakeForm& Fake() { return static_cast<FakeForm&>(*Form()); }

private:
    std::uint8_t m_kind;
};

TEST(BandFrameworkTest, ASiteWithoutAWindowFailsAndMakesNoForm) {
    FakeSite site;
    site.window = 0;
    TestBand band(0);
    EXPECT_EQ(band.SetSite(&site), E_FAIL);
    EXPECT_EQ(band.Form(), nullptr);
    EXPECT_EQ(band.SetSite(nullptr), S_OK);
}

// In the taskbar the toolbar is the band window; elsewhere a taskbar band shows its whole form,
// and a browser toolbar always lifts its toolbar.
TEST(BandFrameworkTest, TheBandWindowDependsOnTheHost) {
    struct Row {
        std::uint8_t kind;
        const char* parentClass;
        std::uintptr_t window;
    };
    const Row rows[] = {{0, "Shell_TrayWnd", 22}, {0, "WorkerW", 11}, {2, "ReBarWindow32", 22}};
    for (const Row& row : rows) {
        FakeSite site;
        site.parentClass = row.parentClass;
        TestBand band(row.kind);
        ASSERT_EQ(band.SetSite(&site), S_OK);
        std::uintptr_t window = 0;
        EXPECT_EQ(band.GetWindow(window), S_OK);
        EXPECT_EQ(window, row.window) << row.parentClass;
        EXPECT_FALSE(band.Fake().visible);
        EXPECT_EQ(band.Fake().events, std::vector<std::string>{"created"});
    }
    // Without a site the form is made without a parent and the toolbar is never hosted.
    TestBand band(0);
    std::uintptr_t window = 0;
    band.GetWindow(window);
    EXPECT_EQ(window, 11u);
}

TEST(BandFrameworkTest, BandInformationPerViewMode) {
    FakeSite site;
    TestBand band(0);
    ASSERT_EQ(band.SetSite(&site), S_OK);
    const std::uint32_t all = DBIM_MINSIZE | DBIM_MAXSIZE | DBIM_INTEGRAL | DBIM_ACTUAL |
                              DBIM_TITLE | DBIM_MODEFLAGS | DBIM_BKCOLOR;
    TDeskBandInfo info;
    info.dwMask = all;
    info.dwModeFlags = 9;
    band.GetBandInfo(0, kViewHorizontal, info);
    EXPECT_EQ(info.ptMinSize, (TBandPoint{0, 23}));
    EXPECT_EQ(info.ptMaxSize, (TBandPoint{-1, 23}));
    EXPECT_EQ(info.ptActual, (TBandPoint{180 - 25, 23}));  // the last button's right edge - 25
    EXPECT_EQ(info.wszTitle, "Search");
    EXPECT_EQ(info.dwMask, all & ~DBIM_BKCOLOR);
    EXPECT_EQ(info.dwModeFlags, 0u);
    info = TDeskBandInfo{};
    info.dwMask = all;
    band.GetBandInfo(0, kViewVertical, info);
    EXPECT_EQ(info.ptMinSize, (TBandPoint{23, 23}));
    EXPECT_EQ(info.ptMaxSize, (TBandPoint{23, 23}));
    EXPECT_EQ(info.dwMask & DBIM_TITLE, 0u);
    info = TDeskBandInfo{};
    info.ptIntegral = {3, 4};
    band.GetBandInfo(0, kViewFloating, info);
    EXPECT_EQ(info.ptActual, (TBandPoint{200, 200}));
    EXPECT_EQ(info.ptIntegral, (TBandPoint{3, 4}));
    // An empty caption, or ShowTitle false, removes the title.
    band.Fake().caption.clear();
    info = TDeskBandInfo{};
    info.dwMask = DBIM_TITLE;
    band.GetBandInfo(0, kViewHorizontal, info);
    EXPECT_EQ(info.dwMask, 0u);
    band.Fake().caption = "Search";
    band.ShowTitle = false;
    info.dwMask = DBIM_TITLE;
    band.GetBandInfo(0, kViewHorizontal, info);
    EXPECT_EQ(info.dwMask, 0u);
}

TEST(BandFrameworkTest, ShowHideAndCloseTellTheFormAndTheSite) {
    FakeSite site;
    TestBand band(0);
    ASSERT_EQ(band.SetSite(&site), S_OK);
    band.ShowDW(true);
    EXPECT_TRUE(band.Fake().visible);
    EXPECT_TRUE(band.Fake().enabled);
    EXPECT_FALSE(band.PassNextContextMenu);
    band.CloseDW();
    EXPECT_FALSE(band.Fake().visible);
    EXPECT_EQ(site.focus, std::vector<bool>{false});  // hiding tells the site the focus went
    EXPECT_EQ(band.Fake().events,
              (std::vector<std::string>{"created", "shown", "closing", "hidden", "released"}));
    EXPECT_EQ(band.Site(), nullptr);
    EXPECT_TRUE(band.PassNextContextMenu);
}

TEST(BandFrameworkTest, ContextMenuTakesTheVisibleItemsAndCommandsCheckTheirIndex) {
    FakeSite site;
    TestBand band(0);
    std::vector<TContextMenuEntry> menu(2);
    EXPECT_EQ(band.QueryContextMenu(menu, 1, 100), 0);  // no form
    ASSERT_EQ(band.SetSite(&site), S_OK);
    int clicks = 0;
    band.Fake().BandPopupMenu = {{"Options", true, true, false, true, [&] { ++clicks; }},
                                 {"Hidden", false, true, false, false, nullptr},
                                 {"-", true, true, false, false, nullptr}};
    EXPECT_EQ(band.QueryContextMenu(menu, 1, 100), 3);
    ASSERT_EQ(menu.size(), 4u);
    EXPECT_EQ(menu[1].caption, "Options");
    EXPECT_EQ(menu[1].commandId, 100u);
    EXPECT_TRUE(menu[1].isDefault);
    EXPECT_TRUE(menu[2].separator);
    EXPECT_EQ(menu[2].commandId, 102u);
    EXPECT_EQ(band.InvokeCommand(0), S_OK);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(band.InvokeCommand(3), E_FAIL);
    EXPECT_EQ(band.InvokeCommand(0, true), E_FAIL);
    band.Fake().OnBandContextMenu = [](bool& allow) { allow = false; };
    std::vector<TContextMenuEntry> refused;
    EXPECT_EQ(band.QueryContextMenu(refused, 0, 1), 0);
    EXPECT_TRUE(refused.empty());
}

TEST(BandFrameworkTest, RemovalMessageAndTunnel) {
    FakeSite site;
    TestBand band(0);
    ASSERT_EQ(band.SetSite(&site), S_OK);
    EXPECT_TRUE(band.HandleRemoveBandMessage(0));
    ASSERT_EQ(site.removed.size(), 1u);
    EXPECT_EQ(site.removed[0], &band);
    EXPECT_TRUE(band.ToolbarCommand((0x8002u << 16) | 7162u, -1));
    EXPECT_FALSE(band.ToolbarCommand((0x8002u << 16) | 7161u, 0));
    ASSERT_EQ(band.Fake().tunnelled.size(), 1u);
    EXPECT_EQ(band.Fake().tunnelled[0].code, 0x8002u);
    EXPECT_EQ(band.Fake().tunnelled[0].wParam, 7162u);
    EXPECT_EQ(band.Fake().tunnelled[0].lParam, -1);
}

TEST(BandFrameworkTest, RebarBandFollowsTheToolbar) {
    struct Row {
        std::uint8_t kind;
        std::uint32_t style;
    };
    const Row rows[] = {{0, RBBS_USECHEVRON | RBBS_GRIPPERALWAYS | RBBS_VARIABLEHEIGHT},
                        {2, RBBS_BREAK | RBBS_USECHEVRON | RBBS_GRIPPERALWAYS}};
    for (const Row& row : rows) {
        FakeSite site;
        TestBand band(row.kind);
        ASSERT_EQ(band.SetSite(&site), S_OK);
        band.UpdateRebarBand();
        EXPECT_EQ(band.HeaderWidth, 10);
        EXPECT_EQ(site.rebar.sent.cxIdeal, 155 + 35);
        EXPECT_EQ(site.rebar.sent.fStyle, row.style);
        band.AdjustBandWidth = false;
        band.UpdateRebarBand();
        EXPECT_EQ(site.rebar.sets, 1);
    }
}

TEST(BandFrameworkTest, AToolbarWiderThanItsBandIsCutBeforeTheFirstButtonThatDoesNotFit) {
    FakeSite site;
    TestBand band(2);
    ASSERT_EQ(band.SetSite(&site), S_OK);
    band.HeaderWidth = 10;
    site.rebar.rect = {0, 0, 150, 23};  // room 150 - 10 + 10 = 150; the third button ends past 125
    band.FitToolbarIntoBand();
    EXPECT_EQ(band.Fake().toolbarWidth, 120);
    site.rebar.rect = {0, 0, 400, 23};  // everything fits: unchanged
    band.Fake().toolbarWidth = 180;
    band.FitToolbarIntoBand();
    EXPECT_EQ(band.Fake().toolbarWidth, 180);
}

}  // namespace
}  // namespace Integration
