// The taskbar search band: a search box and a search button on the band's toolbar, with the
// category popup next to it. Enter, or a category chosen in the popup, sends the query to the
// running program (desktop categories) or to a web search engine in the user's browser (web
// categories). The band's strip lives in the band host's window here (platform/BandHost.h).
// UI thread only (the band's).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "integration/BandFramework.h"
#include "integration/CategoryPopup.h"
#include "integration/ToolbarCategories.h"
#include "platform/BandHost.h"
#include "platform/HotKeys.h"

namespace Integration {

// What the bands use of the rest of the system; tests replace each.
struct TBandServices {
    std::function<bool(const std::string& category, const std::string& query)> runProgramCommand;
    std::function<bool(const std::string& categoryKey)> isTabVisible;
    std::function<bool()> showOptions;
    std::function<bool()> showAbout;
    // Opens an address in the user's browser.
    std::function<void(const std::string& url)> openUrl;
    std::function<void(const std::string& report, const std::string& category)> reportWebSearch;
    std::function<std::unique_ptr<platform::band::ICategoryPopupView>()> createPopup;
    std::function<std::unique_ptr<platform::IHotKeyEngine>()> createHotKeyEngine;
};
// The real ones: the program over the bus, the desktop's browser, the popup window of the band
// host (with the brand's top logo "DESKBAND_POPUP_TOPLOGO" and selection picture
// "DESKBARSELECTEDBACKGROUND"), the desktop's hot keys.
TBandServices DefaultBandServices();

// A branded band picture as its file bytes: the branding folder's "<name>.bmp", else the
// library's bitmap resource of that name; empty when neither is there.
std::string LoadBandPicture(const std::string& name);

// An address the bands may hand to the user's browser: http, https or ftp with "://".
bool IsWebAddress(const std::string& url);
// Opens it with the desktop's opener, the address as one argument; false when it is no web
// address or the opener cannot start.
bool OpenWebAddress(const std::string& url);

// Ctrl+Backspace: the word before the caret (and the separators right before the caret) goes.
// caret: characters before the caret.
std::string DeleteWordBeforeCaret(const std::string& text, std::int32_t caret);

class TDeskBand;

class TDeskBandFrm : public TBaseExplorerBandFrm {
public:
    // Message codes of the form's tunnel (command id 7162).
    static constexpr std::uint16_t kTunnelCommandId = 7162;
    static constexpr std::uint32_t kCategoriesChanged = 0x8002;
    static constexpr std::uint32_t kSettingsChanged = 0x8009;
    // Window properties of a shown band: the first, and the brand's short name followed by the
    // suffix, both 1.
    static constexpr char kBrandedBandProperty[] = "DeskbandIsBranded";
    static constexpr char kBrandPropertySuffix[] = "_BrandedDeskband";

    struct TCategoryItem {
        TCategoryPtr category;
        char shortcut = 0;  // upper-case letter of Alt + letter; 0: none
    };

    TDeskBandFrm(platform::band::ISearchBandView& view, TBandServices services);
    ~TDeskBandFrm() override;

    // TBaseExplorerBandFrm
    std::string Caption() const override;
    bool HasSingleToolbar() const override { return true; }
    std::uintptr_t FormWindow() const override { return 1; }
    std::uintptr_t ToolbarWindow() const override { return 2; }
    std::int32_t FormWidth() const override { return 339; }
    std::vector<TRect> ToolbarButtonRects() const override { return {}; }
    std::int32_t ToolbarWidth() const override { return m_view.StripWidth(); }
    void SetToolbarWidth(std::int32_t) override {}
    void SetBandWindowEnabled(bool) override {}
    void SetBandWindowVisible(bool) override {}
    bool ControlHasFocus() const override { return m_view.SearchBoxHasFocus(); }
    void BandFormCreated() override;
    void BandShown() override;
    void BandClosing() override;
    void BandReleased() override;
    bool NotifyFocusChange(bool gotFocus, bool byMouse) override;
    std::int32_t GetMinWidth() override { return 120; }
    bool IsTunnelCommand(std::uint16_t id) override { return id == kTunnelCommandId; }
    void TunnelMessage(std::uint32_t code, std::uint32_t wParam, std::intptr_t lParam) override;

    void ReloadCategories();
    void RebuildCategoryMenu();
    void ClearQuery();
    void SetViewMode(std::uint32_t mode);
    void MainToolBarResize();

    // The strip's events.
    void QueryEditChange();
    void QueryEditKeyPress(char& key);
    void QueryEditKeyDown(std::uint32_t& key, std::uint32_t shift);
    void QueryEditEnter();
    void ShowPopupFormTimerTimer();
    void SearchBtnClick();
    void HotKeyPressed();
    // The popup's events.
    void SearchDesktop(const std::string& url, const std::string& query);
    void SearchWebCategory(const std::string& url, const std::string& query);
    void ClosePopupAndFocusQuery();
    void PopupShown();
    void PopupKeyChar(char key);

    void PerformSearch(const std::string& query, TCategoryPtr category);
    void ShowPopup();
    void HidePopup();

    bool PopupAllowed = true;
    bool ExplicitFocus = false;
    std::uint32_t ViewMode = 0;

    TCategorySelectionFrm& Popup();
    TCategorySelectionFrm* PopupIfMade() { return m_popup.get(); }
    const std::vector<TCategoryItem>& CategoryMenu() const { return m_categoryMenu; }
    platform::band::ISearchBandView& View() { return m_view; }

private:
    TDeskBand* DeskBand() const;
    // Brings the search box back from the popup (the band's focus rules held off meanwhile).
    void FocusQueryFromPopup(const std::function<void()>& then);
    void AddCategoryItems(TEnumFilters filter, bool separatorFirst);

    platform::band::ISearchBandView& m_view;
    TBandServices m_services;
    std::unique_ptr<TTalvorenToolbarCategories> m_categories;
    std::vector<TCategoryItem> m_categoryMenu;
    std::unique_ptr<platform::band::ICategoryPopupView> m_popupView;
    std::unique_ptr<TCategorySelectionFrm> m_popup;
    std::unique_ptr<platform::IHotKeyEngine> m_hotKeys;
    bool m_brandPropertiesSet = false;
};

class TDeskBand : public TBaseExplorerBand {
public:
    // The view is not owned; it must outlive the band.
    TDeskBand(platform::band::ISearchBandView& view, TBandServices services);
    ~TDeskBand() override;

    std::unique_ptr<TBaseExplorerBandFrm> CreateBandForm(std::uintptr_t parentWindow) override;
    void ViewModeChanged(std::uint32_t mode) override;
    std::uint8_t BandKind() const override { return 0; }
    HRESULT HandleTabKey() override;
    bool FocusReturned(std::uintptr_t window) override;

    TDeskBandFrm* DeskForm() const { return static_cast<TDeskBandFrm*>(Form()); }

    bool SuppressTabToPopup = false;
    bool SuppressFocusReturn = false;

private:
    platform::band::ISearchBandView& m_view;
    TBandServices m_services;
};

}  // namespace Integration
