// The category popup of the taskbar search band: the enabled web categories and the desktop
// categories as a grid of cells under two headings. A click or the keyboard picks a category;
// the popup then asks its owner (events) to search the typed query there. It remembers the
// last choice in the toolbar settings and hands typed characters back to the search box.
// UI thread only (the band's).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "integration/ToolbarCategories.h"
#include "platform/BandHost.h"
#include "platform/Com.h"

namespace Integration {

class TCategorySelectionFrm {
public:
    // Message that makes the popup rebuild its cells.
    static constexpr std::uint32_t kRebuildMessage = 0x8009;
    static constexpr std::int32_t kColumns = 4;
    static constexpr std::int32_t kRowPitch = 58;

    struct TCell {
        TCategoryPtr category;
        bool desktop = false;
        std::int32_t column = 0;
        platform::band::TRect bounds;  // within its group's panel
        bool selected = false;
    };

    // The view is not owned; it must outlive the popup.
    explicit TCategorySelectionFrm(platform::band::ICategoryPopupView& view);

    // Reads the categories (the list is made on the first build, loaded again afterwards),
    // lays the cells out and selects the stored choice.
    void BuildCategoryControls();

    std::string Query;
    std::function<void(const std::string& url, const std::string& query)> OnSearchWeb;
    std::function<void(const std::string& url, const std::string& query)> OnSearchDesktop;
    std::function<void()> OnCloseRequest;
    std::function<void()> OnShown;
    std::function<void(char key)> OnKeyChar;

    TCategoryPtr GetSelectedCategory() const;
    // The band's Tab: S_OK when the focus went onto a category.
    platform::HRESULT FocusSelected();
    void SelectByNames(const std::string& name, const std::string& flags);

    // The view's events (public for the band host and tests).
    void CategoryClick(std::int32_t cell);
    void CategoryDblClick(std::int32_t cell);
    void FormKeyDown(std::uint32_t& key);
    void FormKeyPress(char& key);

    const std::vector<TCell>& Cells() const { return m_cells; }
    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }
    std::int32_t WebPanelHeight() const { return m_webPanelHeight; }
    std::int32_t DesktopPanelHeight() const { return m_desktopPanelHeight; }
    platform::band::ICategoryPopupView& View() { return m_view; }
    TTalvorenToolbarCategories* Categories() { return m_categories.get(); }

private:
    void AddCells(TEnumFilters filter, bool desktop, std::int32_t& widest);
    void SelectCell(std::int32_t target);
    std::int32_t SelectedIndex() const;
    void PublishCells();
    void Choose(std::int32_t cell, bool searchWithoutQuery);

    platform::band::ICategoryPopupView& m_view;
    std::unique_ptr<TTalvorenToolbarCategories> m_categories;
    std::vector<TCell> m_cells;
    bool m_hasQuery = false;
    // The search of the click that began a double click, so that the double click asks for
    // no second one.
    bool m_clickSearched = false;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_webPanelHeight = 50;
    std::int32_t m_desktopPanelHeight = 50;
};

// Layout constants of the popup's frame (its header, the headings).
constexpr std::int32_t kPopupHeaderHeight = 50;
constexpr std::int32_t kPopupLabelHeight = 21;

}  // namespace Integration
