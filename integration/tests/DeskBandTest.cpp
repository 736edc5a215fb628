#include "integration/DeskBand.h"

#include <fstream>
#include <iterator>

#include "BandTestFixture.h"
#include "integration/OwnPictures.h"

namespace Integration::testing {
namespace {

TEST(DeskBandWordsTest, CtrlBackspaceDeletesTheWordBeforeTheCaret) {
    struct Row {
        const char* text;
        std::int32_t caret;
        const char* expected;
    };
    const Row rows[] = {
        {"open the door", 13, "open the "},
        {"a.bc", 3, "a.c"},
        {"a,b", 3, ""},     // the comma is no separator
        {"end.  ", 6, ""},  // the separators right before the caret go with the word
        {"x (y)", 5, "x ("},
        {"say \"hi\" there", 8, "say \" there"},  // the text after the caret stays
        {"word", 0, "word"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(DeleteWordBeforeCaret(row.text, row.caret), row.expected) << row.text;
    }
}

TEST(DeskBandWordsTest, OnlyWebAddressesGoToTheBrowser) {
    EXPECT_TRUE(IsWebAddress("http://web.example/?q=a"));
    EXPECT_TRUE(IsWebAddress("HTTPS://web.example/"));
    EXPECT_FALSE(IsWebAddress("--help"));
    EXPECT_FALSE(IsWebAddress("file:///etc/passwd"));
    EXPECT_FALSE(IsWebAddress("javascript:alert(1)"));
    EXPECT_FALSE(IsWebAddress("http://"));
    EXPECT_FALSE(OpenWebAddress("-x http://web.example/"));
}

class DeskBandTest : public BandTest {
protected:
    void SetUp() override {
        BandTest::SetUp();
        m_services.runProgramCommand = [this](const std::string& category,
                                              const std::string& query) {
            m_log.push_back("program " + category + " [" + query + "]");
            return true;
        };
        m_services.isTabVisible = [this](const std::string& key) { return key != m_hiddenTab; };
        m_services.showOptions = [this] {
            m_log.push_back("options");
            return true;
        };
        m_services.openUrl = [this](const std::string& url) { m_log.push_back("open " + url); };
        m_services.reportWebSearch = [this](const std::string& report,
                                            const std::string& category) {
            m_log.push_back("report " + report + " " + category);
        };
        m_services.createPopup = [this] {
            auto popup = std::make_unique<FakePopup>();
            m_popup = popup.get();
            return popup;
        };
        m_services.createHotKeyEngine = [this] {
            auto engine = std::make_unique<FakeHotKeys>();
            m_hotKeys = engine.get();
            return engine;
        };
        m_band = std::make_unique<TDeskBand>(m_view, m_services);
        ASSERT_EQ(m_band->SetSite(&m_site), S_OK);
        m_band->ShowDW(true);
    }
    void TearDown() override {
        m_band.reset();
        BandTest::TearDown();
    }
    TDeskBandFrm& Form() { return *m_band->DeskForm(); }
    void Select(const std::string& name, const std::string& flags) {
        Form().Popup().SelectByNames(name, flags);
    }

    FakeSearchBand m_view;
    FakeBandSite m_site{"Shell_TrayWnd"};
    TBandServices m_services;
    FakePopup* m_popup = nullptr;
    FakeHotKeys* m_hotKeys = nullptr;
    std::unique_ptr<TDeskBand> m_band;
    std::vector<std::string> m_log;
    std::string m_hiddenTab;
};

TEST_F(DeskBandTest, EnterSearchesADesktopCategoryInTheProgram) {
    Select("Files", "quordesktopsearch");
    m_view.Key(band::kVkReturn, 0, '\r');  // an empty box: nothing
    m_view.Type("   ");
    m_view.Key(band::kVkReturn, 0, '\r');  // blanks: the logo goes, nothing is searched
    EXPECT_FALSE(m_view.logo);
    EXPECT_TRUE(m_log.empty());
    m_view.SetText("");
    m_view.Type("annual report");
    EXPECT_EQ(Form().Popup().Query, "annual report");
    m_view.Key(band::kVkReturn, 0, '\r');
    EXPECT_EQ(m_log, std::vector<std::string>{"program files [annual report]"});
    EXPECT_EQ(m_view.text, "");
    EXPECT_EQ(Form().Popup().Query, "");
    EXPECT_LT(m_popup->x, 0);  // hidden: parked off the screen
    // A desktop category whose tab the program hides: the box is emptied, nothing searched.
    m_hiddenTab = "files";
    m_view.Type("plans");
    m_view.Key(band::kVkReturn, 0, '\r');
    EXPECT_EQ(m_log.size(), 1u);
    EXPECT_EQ(m_view.text, "");
}

TEST_F(DeskBandTest, AWebCategoryOpensItsExpandedAddressOnce) {
    Select("TheWeb", "");
    m_view.Type("red fox");
    m_view.Key(band::kVkReturn, 0, '\r');
    EXPECT_EQ(m_log, (std::vector<std::string>{"report Search TheWeb",
                                               "open http://web.example/?q=red%20fox"}));
    EXPECT_EQ(GetToolbarConfig().GetString(ToolbarKeys::LastDeskbandQuery), "red fox");
    EXPECT_EQ(GetToolbarConfig().GetString(ToolbarKeys::LastSelectedDeskbandEngine), "TheWeb");
    EXPECT_EQ(m_view.text, "");
    // A category with POST parameters opens only its address in the user's browser.
    m_log.clear();
    Select("Shop", "");
    m_view.Type("lamp");
    m_view.Key(band::kVkReturn, 0, '\r');
    EXPECT_EQ(m_log,
              (std::vector<std::string>{"report Search Shop", "open http://shop.example/find"}));
}

// A double click in the popup used to search twice, the second time with the emptied query.
TEST_F(DeskBandTest, ADoubleClickInThePopupSearchesOnce) {
    m_view.Type("owls");
    m_popup->OnCellClick(1);
    m_popup->OnCellDblClick(1);
    EXPECT_EQ(m_log,
              (std::vector<std::string>{"report Search News", "open http://news.example/?q=owls"}));
    EXPECT_TRUE(m_view.logo);
    EXPECT_TRUE(Form().PopupAllowed);
}

TEST_F(DeskBandTest, CtrlBackspaceAndAltShortcuts) {
    m_view.Type("open the door");
    m_view.Key(band::kVkBack, band::kCtrlKey, '\x7f');
    EXPECT_EQ(m_view.text, "open the ");
    EXPECT_EQ(m_view.caret, 9);
    EXPECT_EQ(Form().Popup().Query, "open the ");
    // With a selection, or the caret at the start, no text changes; the popup's timer restarts.
    m_view.selection = true;
    m_view.timer = false;
    m_view.Key(band::kVkBack, band::kCtrlKey, '\x7f');
    EXPECT_EQ(m_view.text, "open the ");
    EXPECT_TRUE(m_view.timer);
    m_view.caret = 0;
    m_view.selection = false;
    m_view.Key(band::kVkBack, band::kCtrlKey, '\x7f');
    EXPECT_EQ(m_view.text, "open the ");
    // Alt + a shortcut letter with a blank query only records the category.
    m_view.SetText(" ");
    m_view.Key('N', band::kAltKey);
    EXPECT_EQ(GetToolbarConfig().GetString(ToolbarKeys::LastSelectedDeskbandEngine), "News");
    EXPECT_TRUE(m_log.empty());
    // With a query it runs the search button (with the popup's selected category).
    Select("Images", "");
    m_view.SetText("cats");
    m_view.Key('N', band::kAltKey);
    EXPECT_EQ(m_log, (std::vector<std::string>{"report Search Images",
                                               "open http://images.example/?q=cats"}));
}

TEST_F(DeskBandTest, EscapeAndThePopupsCloseRequest) {
    m_view.focus = true;
    m_view.OnSearchBoxEnter();
    EXPECT_TRUE(m_popup->visible);
    EXPECT_GE(m_popup->x, 0);
    m_view.Type("abc");
    m_view.Key(band::kVkEscape, 0, '\x1b');
    EXPECT_EQ(m_view.text, "");
    EXPECT_LT(m_popup->x, 0);
    EXPECT_TRUE(m_view.logo);
    EXPECT_FALSE(m_view.timer);
    // After Esc in the box the next keystroke brings the popup back (through the timer).
    m_view.Type("d");
    EXPECT_TRUE(m_view.timer);
    m_view.OnPopupTimer();
    EXPECT_GE(m_popup->x, 0);
    // Esc inside the popup: typing does not bring it back until the focus left the box once.
    std::uint32_t escape = band::kVkEscape;
    m_popup->OnKeyDown(escape);
    EXPECT_FALSE(Form().PopupAllowed);
    EXPECT_LT(m_popup->x, 0);
    m_view.Type("e");
    m_view.OnPopupTimer();
    EXPECT_LT(m_popup->x, 0);
    m_view.focus = false;
    m_view.OnPopupTimer();
    EXPECT_TRUE(Form().PopupAllowed);
    EXPECT_FALSE(m_view.timer);
}

TEST_F(DeskBandTest, TheSearchBoxWidthFollowsTheViewMode) {
    struct Row {
        std::uint32_t mode;
        std::int32_t strip;
        std::int32_t box;
    };
    const Row rows[] = {{kViewVertical, 100, 100},
                        {kViewVertical, 140, 100},
                        {kViewHorizontal, 70, 50},
                        {kViewHorizontal, 339, 299},
                        {kViewFloating, 200, 160}};
    for (const Row& row : rows) {
        m_view.stripWidth = row.strip;
        TDeskBandInfo info;
        m_band->GetBandInfo(0, row.mode, info);
        EXPECT_EQ(m_view.boxWidth, row.box) << row.mode << " " << row.strip;
    }
    TDeskBandInfo info;
    info.dwMask = DBIM_TITLE | DBIM_MINSIZE;
    m_band->GetBandInfo(0, kViewHorizontal, info);
    EXPECT_EQ(info.ptMinSize.x, 120);
    EXPECT_EQ(info.dwMask & DBIM_TITLE, 0u);  // the band shows no title
}

TEST_F(DeskBandTest, HotKeyFollowsTheSettingOnEveryReload) {
    ASSERT_NE(m_hotKeys, nullptr);
    ASSERT_EQ(m_hotKeys->keys.size(), 1u);
    EXPECT_EQ(m_hotKeys->keys[0].virtualKey, 83u);
    m_view.focus = false;
    m_hotKeys->keys[0].pressed();
    EXPECT_TRUE(m_view.focus);
    EXPECT_TRUE(Form().ExplicitFocus);
    GetToolbarConfig().SetBoolean(ToolbarKeys::UseWinkeyShortcuts, false);
    EXPECT_TRUE(m_band->ToolbarCommand(
        (TDeskBandFrm::kSettingsChanged << 16) | TDeskBandFrm::kTunnelCommandId, 0));
    EXPECT_TRUE(m_hotKeys->keys.empty());
    // Any other code reaches the form and is ignored.
    EXPECT_TRUE(m_band->ToolbarCommand((0x8001u << 16) | TDeskBandFrm::kTunnelCommandId, 0));
}

TEST_F(DeskBandTest, ShownBandSetsItsInstalledBitAndTabGoesToThePopup) {
    EXPECT_NE(GetToolbarConfig().GetInteger(ToolbarKeys::InstalledComponents) & 0x2, 0);
    EXPECT_EQ(m_band->HandleTabKey(), S_FALSE);  // the popup is not shown
    m_popup->visible = true;
    EXPECT_EQ(m_band->HandleTabKey(), S_OK);
    m_band->SuppressTabToPopup = true;
    m_popup->focused = -1;
    EXPECT_EQ(m_band->HandleTabKey(), S_FALSE);
    // Tab in the search box goes into the shown popup; Shift+Tab is left to the host.
    m_band->SuppressTabToPopup = false;
    std::uint32_t tab = band::kVkTab;
    m_view.OnKeyDown(tab, 0);
    EXPECT_EQ(tab, 0u);
    EXPECT_GE(m_popup->focused, 0);
    m_popup->focused = -1;
    tab = band::kVkTab;
    m_view.OnKeyDown(tab, band::kShiftKey);
    EXPECT_EQ(tab, static_cast<std::uint32_t>(band::kVkTab));
    std::vector<TContextMenuEntry> menu;
    EXPECT_EQ(m_band->QueryContextMenu(menu, 0, 1), 1);
    EXPECT_EQ(m_band->InvokeCommand(0), S_OK);
    EXPECT_EQ(m_log, std::vector<std::string>{"options"});
}

TEST_F(DeskBandTest, AShownBandCarriesItsBrandPropertiesUntilItGoes) {
    // Without a branding file the brand's property is named after the default short name.
    const std::map<std::string, std::int32_t> shown{{"DeskbandIsBranded", 1},
                                                    {"Talvoren_BrandedDeskband", 1}};
    EXPECT_EQ(m_view.properties, shown);
    m_band.reset();
    EXPECT_TRUE(m_view.properties.empty());
    // A branded edition's band is named after its short name (line 10 of the branding file).
    WriteBrandingFile("branding.cfg", "\n\n\n\n\n\n\n\n\n\nAcme\n");
    App::SetBrandingFolderForTesting(m_branding);
    FakeSearchBand view;
    FakeBandSite site{"Shell_TrayWnd"};
    auto branded = std::make_unique<TDeskBand>(view, m_services);
    ASSERT_EQ(branded->SetSite(&site), S_OK);
    EXPECT_TRUE(view.properties.empty());  // not shown yet
    branded->ShowDW(true);
    const std::map<std::string, std::int32_t> acme{{"DeskbandIsBranded", 1},
                                                   {"Acme_BrandedDeskband", 1}};
    EXPECT_EQ(view.properties, acme);
    branded.reset();
    EXPECT_TRUE(view.properties.empty());
}

// The bands' logos are the brand's pictures: its bitmap file, as it stands; without one the
// library's own, and without either none.
TEST_F(DeskBandTest, TheBandsLogosAreTheBrandsBitmaps) {
    EXPECT_EQ(LoadBandPicture("DESKBAND_EDIT_LOGO"),
              LoadOwnPicture("BITMAP", "DESKBAND_EDIT_LOGO"));
    EXPECT_NE(LoadBandPicture("DESKBAND_EDIT_LOGO"), "");
    EXPECT_EQ(LoadBandPicture("NO_SUCH_LOGO"), "");
    std::ifstream in(std::string(VREL_BRANDING_TESTDATA) + "/logo.bmp", std::ios::binary);
    const std::string logo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(logo.empty());
    WriteBrandingFile("DESKBAND_EDIT_LOGO.bmp", logo);
    WriteBrandingFile("DESKBAND_POPUP_TOPLOGO.bmp", logo);
    EXPECT_EQ(LoadBandPicture("DESKBAND_EDIT_LOGO"), logo);
    EXPECT_EQ(LoadBandPicture("DESKBAND_POPUP_TOPLOGO"), logo);
    // A name never reaches outside the branding folder.
    EXPECT_EQ(LoadBandPicture("../DESKBAND_EDIT_LOGO"), "");
}

}  // namespace
}  // namespace Integration::testing
