// The browser toolbar band: main button with its menu, search box with the user's search
// history, web search button with the enabled web categories, desktop search button with the
// program's categories, and one button per word of the query. A web search opens in the
// browser the toolbar belongs to (the user's browser here); a desktop search goes to the
// running program.
// UI thread only (the band's).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "integration/BandFramework.h"
#include "integration/DeskBand.h"
#include "integration/ToolbarCategories.h"
#include "platform/BandHost.h"

namespace Integration {

// The browser the toolbar navigates; without one (nullptr navigate) searches go nowhere.
struct TToolbarBrowser {
    std::function<void(const std::string& url, const std::string& postData,
                       const std::string& headers)>
        navigate;
};

// The search history: a query not yet in it (letter case ignored) goes first; at most 10.
// Nothing changes when KeepSearchHistory is false or the query is empty. Stored in
// SearchHistory, one entry a line.
void AddToSearchHistory(const std::string& query, std::vector<std::string>& history);

// The words of the query that get a keyword button: expressions (words and phrases) of the
// tokenizer, each once (letter case ignored), of at least 2 characters.
std::vector<std::string> KeywordButtonWords(const std::string& query);

class TIEToolbarFrm : public TBaseExplorerBandFrm {
public:
    TIEToolbarFrm(platform::band::IBrowserToolbarView& view, TBandServices services,
                  TToolbarBrowser browser);
    ~TIEToolbarFrm() override;

    std::string Caption() const override { return std::string(); }
    bool HasSingleToolbar() const override { return true; }
    std::uintptr_t FormWindow() const override { return 1; }
    std::uintptr_t ToolbarWindow() const override { return 2; }
    std::int32_t FormWidth() const override { return 0; }
    std::vector<TRect> ToolbarButtonRects() const override { return {}; }
    std::int32_t ToolbarWidth() const override { return 0; }
    void SetToolbarWidth(std::int32_t) override {}
    void SetBandWindowEnabled(bool) override {}
    void SetBandWindowVisible(bool) override {}
    bool ControlHasFocus() const override { return false; }
    void BandFormCreated() override;
    void BandShown() override;
    void BandHidden() override;
    // The program's notices to the browser toolbars (command id 7161): the shared search history
    // (0x8001), the web categories (0x8002) or the toolbar settings (0x8009) changed, and are
    // read again.
    static constexpr std::uint16_t kTunnelCommandId = 7161;
    bool IsTunnelCommand(std::uint16_t id) override { return id == kTunnelCommandId; }
    void TunnelMessage(std::uint32_t code, std::uint32_t wParam, std::intptr_t lParam) override;
    // The shared search history as stored (none while it is not kept).
    void LoadSearchHistory();

    void RebuildWebCategoriesMenu();
    void RebuildDesktopSearchMenu();
    void SelectWebCategory(std::int32_t index);
    void SelectDesktopCategory(std::int32_t index);
    // An item of a category menu was chosen (web: desktop false).
    void CategoryMenuItemClick(std::int32_t index, bool desktop);
    void DoSearch(const std::string& query, bool desktop, bool report);
    void SearchBtnClick();
    void DesktopSearchBtnClick();
    void QueryEditKeyPress(char& key, bool shift);
    void QueryEditChange();
    void FindKeywordsTimerTimer();
    void KeywordButtonClick(std::int32_t index);
    void ClearSearchHistory();
    void HelpClick();
    void InitTimerTimer();
    void BandMoved();

    TCategoryPtr CurrentWebCategory;
    TCategoryPtr CurrentDesktopCategory;
    bool TrackBandMoves = false;
    bool AlignDone = false;

    const std::vector<TCategoryPtr>& WebMenu() const { return m_webMenu; }
    const std::vector<TCategoryPtr>& DesktopMenu() const { return m_desktopMenu; }
    const std::vector<std::string>& History() const { return m_history; }
    const std::vector<std::string>& KeywordWords() const { return m_keywordWords; }
    const std::string& DesktopButtonCaption() const { return m_desktopCaption; }

private:
    platform::band::IBrowserToolbarView& m_view;
    TBandServices m_services;
    TToolbarBrowser m_browser;
    std::unique_ptr<TTalvorenToolbarCategories> m_categories;
    std::vector<TCategoryPtr> m_webMenu;
    std::vector<TCategoryPtr> m_desktopMenu;
    std::vector<std::string> m_history;
    std::vector<std::string> m_keywordWords;
    std::string m_desktopCaption = "Desktop Search";
    std::int32_t m_defaultDesktopItem = -1;
};

class TToolbarBand : public TBaseExplorerBand {
public:
    TToolbarBand(platform::band::IBrowserToolbarView& view, TBandServices services,
                 TToolbarBrowser browser);
    ~TToolbarBand() override;

    std::unique_ptr<TBaseExplorerBandFrm> CreateBandForm(std::uintptr_t parentWindow) override;
    std::uint8_t BandKind() const override { return 2; }
    TIEToolbarFrm* ToolbarForm() const { return static_cast<TIEToolbarFrm*>(Form()); }

private:
    platform::band::IBrowserToolbarView& m_view;
    TBandServices m_services;
    TToolbarBrowser m_browser;
};

}  // namespace Integration
