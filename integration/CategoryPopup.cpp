/*
 * Runs the popup that offers web and desktop categories as two panels of cells and starts a search
 * in the chosen one. BuildCategoryControls loads the categories, lays out m_cells, restores the
 * last choice and publishes everything to the view. Clicks go through Choose, which stores the
 * choice and raises a search event; the arrow keys go through SelectCell, which stores it without
 * searching. Cell numbers exchanged with the view are indexes into m_cells, so the order of that
 * vector matters.
 */
#include "integration/CategoryPopup.h"

#include <algorithm>
#include <cmath>

#include "Zem/StringHelpers.h"
#include "appconfig/ToolbarConfig.h"
#include "vcl/StringCompare.h"

namespace Integration {
namespace {

namespace band = platform::band;

// Category flags are compared with this text exactly, including case, to tell a desktop category
// from a web one.
constexpr char kDesktopFlag[] = "quordesktopsearch";

}  // namespace

TCategorySelectionFrm::TCategorySelectionFrm(band::ICategoryPopupView& view) : m_view(view) {
    m_view.OnCellClick = [this](std::int32_t cell) { CategoryClick(cell); };
    m_view.OnCellDblClick = [this](std::int32_t cell) { CategoryDblClick(cell); };
    m_view.OnKeyDown = [this](std::uint32_t& key) { FormKeyDown(key); };
    m_view.OnKeyPress = [this](char& key) { FormKeyPress(key); };
    m_view.OnCloseClick = [this] {
        // Looked up when the click comes, so the owner may set the handler after construction.
        if (OnCloseRequest) {
            OnCloseRequest();
        }
    };
}

// Appends the cells of one panel, with top and bottom measured from that panel's own top edge.
// Left and right stay open, because the column width is known only after both panels have been
// measured.
void TCategorySelectionFrm::AddCells(TEnumFilters filter, bool desktop, std::int32_t& widest) {
    m_categories->SetFilter(filter);
    std::shared_ptr<TTalvorenToolbarCategoriesCollection> collection = m_categories->Items();
    // Scales a height of 48 at 96 pixels per inch: 120 gives 60 and 144 gives 72. A fraction is
    // cut off.
    const std::int32_t cellHeight =
        static_cast<std::int32_t>(std::trunc(m_view.PixelsPerInch() / 96.0 * 48));
    std::int32_t& panelHeight = desktop ? m_desktopPanelHeight : m_webPanelHeight;
    for (std::int32_t i = 0; i < collection->Count(); ++i) {
        platform::VARIANT index;
        index.vt = platform::VT_I4;
        index.lVal = i;
        TCategoryPtr category;
        std::string error;
        if (collection->Item(index, category, error) != platform::S_OK || !category) {
            continue;
        }
        TCell cell;
        cell.category = category;
        cell.desktop = desktop;
        cell.column = i % kColumns;
        cell.bounds.top = (i / kColumns) * kRowPitch + 10;
        cell.bounds.bottom = cell.bounds.top + cellHeight;
        const std::string caption = category->ShortDescription();
        // Measured in bold, so a caption fits when drawn bold too; the 10 is spare room.
        widest = std::max(widest, m_view.BoldTextWidth(caption) + 10);
        // Overwritten for each cell, so the last one decides: its bottom edge plus a margin of 10.
        panelHeight = cell.bounds.bottom + 10;
        m_cells.push_back(std::move(cell));
    }
}

// Can be called again to rebuild the popup. Both panels are collected first, because they share
// one column width; only then are the cells placed from left to right. With widest at 100, the
// first two columns span 10 to 110 and 110 to 210, and two columns make the form 220 wide.
void TCategorySelectionFrm::BuildCategoryControls() {
    if (!m_categories) {
        m_categories = std::make_unique<TTalvorenToolbarCategories>();
    }
    m_categories->Load();
    m_cells.clear();
    std::int32_t widest = 0;
    // Web cells come first, so the fallback in SelectByNames falls on a web category whenever
    // there is one.
    AddCells(efStandardAndCustomEnabled, false, widest);
    AddCells(efQuorDesktopSearch, true, widest);
    std::int32_t x = 0;
    std::int32_t formWidth = 0;
    for (TCell& cell : m_cells) {
        if (cell.column == 0) {
            x = 10;
        }
        cell.bounds.left = x;
        cell.bounds.right = x + widest;
        x += widest;
        formWidth = std::max(formWidth, x + 10);
    }
    m_width = formWidth;
    m_height = kPopupHeaderHeight + kPopupLabelHeight + m_webPanelHeight + kPopupLabelHeight +
               m_desktopPanelHeight;
    TAppConfigGlobalSystemSection& settings = GetToolbarConfig();
    // The selection must be settled before PublishCells, which copies it into the view's cells.
    SelectByNames(settings.GetString(ToolbarKeys::LastSelectedPopupEngine),
                  settings.GetString(ToolbarKeys::LastSelectedFlagsPopupEngine));
    PublishCells();
}

void TCategorySelectionFrm::PublishCells() {
    std::vector<band::TPopupCell> cells;
    const std::int32_t webTop = kPopupHeaderHeight + kPopupLabelHeight;
    const std::int32_t desktopTop = webTop + m_webPanelHeight + kPopupLabelHeight;
    for (const TCell& cell : m_cells) {
        band::TPopupCell view;
        view.caption = cell.category->ShortDescription();
        view.icon = cell.category->Icon();
        view.bounds = cell.bounds;
        // The panel offset is added to the copy only. The bounds in m_cells stay relative to their
        // panel, so publishing twice doesn't shift anything.
        const std::int32_t offset = cell.desktop ? desktopTop : webTop;
        view.bounds.top += offset;
        view.bounds.bottom += offset;
        view.selected = cell.selected;
        cells.push_back(std::move(view));
    }
    m_view.SetHeadings("On the Internet", "On my computer", kPopupHeaderHeight,
                       webTop + m_webPanelHeight);
    m_view.SetCells(cells, m_width, m_height);
}

// Name and flags must both match, so a web and a desktop category of the same name stay apart; the
// name ignores case, the flags don't. Without a match the first cell is selected, so a popup that
// has cells is not left without a selection.
void TCategorySelectionFrm::SelectByNames(const std::string& name, const std::string& flags) {
    const std::string lowerName = vcl::AnsiLowerCase(name);
    bool any = false;
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        TCell& cell = m_cells[i];
        const bool selected = vcl::AnsiLowerCase(cell.category->CatName()) == lowerName &&
                              cell.category->Flags() == flags;
        cell.selected = selected;
        any = any || selected;
        m_view.SetSelected(static_cast<std::int32_t>(i), selected);
    }
    if (!any && !m_cells.empty()) {
        m_cells.front().selected = true;
        m_view.SetSelected(0, true);
    }
}

std::int32_t TCategorySelectionFrm::SelectedIndex() const {
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        if (m_cells[i].selected) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

// Null when nothing is selected, as with an empty popup.
TCategoryPtr TCategorySelectionFrm::GetSelectedCategory() const {
    const std::int32_t index = SelectedIndex();
    return index < 0 ? nullptr : m_cells[static_cast<std::size_t>(index)].category;
}

// Stores the choice, raises the search event and selects the cell again. An index outside the
// cells is ignored. With an empty or blank query the event is raised only if searchWithoutQuery is
// set.
void TCategorySelectionFrm::Choose(std::int32_t cell, bool searchWithoutQuery) {
    if (cell < 0 || static_cast<std::size_t>(cell) >= m_cells.size()) {
        return;
    }
    const TCategoryPtr category = m_cells[static_cast<std::size_t>(cell)].category;
    TAppConfigGlobalSystemSection& settings = GetToolbarConfig();
    settings.SetString(ToolbarKeys::LastSelectedPopupEngine, category->CatName());
    settings.SetString(ToolbarKeys::LastSelectedFlagsPopupEngine, category->Flags());
    // Noted before the event, whose handler may empty Query; CategoryClick and FormKeyPress rely
    // on the value afterwards.
    m_hasQuery = !Zem::Trim(Query).empty();
    const std::string url = category->Url();
    const std::string query = Query;
    // The events may rebuild the cells; the choice is stored first.
    const std::string name = category->CatName();
    const std::string flags = category->Flags();
    if (m_hasQuery || searchWithoutQuery) {
        const auto& event = category->Flags() == kDesktopFlag ? OnSearchDesktop : OnSearchWeb;
        if (event) {
            event(url, query);
        }
    }
    // Selects by name rather than by index, since the event may have replaced the cells.
    SelectByNames(name, flags);
    m_view.FocusCell(cell);
}

void TCategorySelectionFrm::CategoryClick(std::int32_t cell) {
    Choose(cell, false);
    // Remembered for the double click that may follow, so that it doesn't search a second time.
    m_clickSearched = m_hasQuery;
}

void TCategorySelectionFrm::CategoryDblClick(std::int32_t cell) {
    // The click that began this double click has searched already (and the band has emptied
    // the query since): one search for one action.
    const bool searchAnyway = !m_clickSearched;
    m_clickSearched = false;
    if (!searchAnyway) {
        if (cell >= 0 && static_cast<std::size_t>(cell) < m_cells.size()) {
            const TCategoryPtr category = m_cells[static_cast<std::size_t>(cell)].category;
            SelectByNames(category->CatName(), category->Flags());
            m_view.FocusCell(cell);
        }
        return;
    }
    // The first click found no query, so the double click raises the event even with an empty one.
    Choose(cell, true);
}

// Moves the selection for the keyboard and stores it, without searching. The target must be a
// valid index; FormKeyDown makes sure of that.
void TCategorySelectionFrm::SelectCell(std::int32_t target) {
    const std::int32_t current = SelectedIndex();
    if (current >= 0) {
        m_cells[static_cast<std::size_t>(current)].selected = false;
        m_view.SetSelected(current, false);
    }
    TCell& cell = m_cells[static_cast<std::size_t>(target)];
    cell.selected = true;
    m_view.SetSelected(target, true);
    m_view.FocusCell(target);
    TAppConfigGlobalSystemSection& settings = GetToolbarConfig();
    settings.SetString(ToolbarKeys::LastSelectedPopupEngine, cell.category->CatName());
    settings.SetString(ToolbarKeys::LastSelectedFlagsPopupEngine, cell.category->Flags());
}

// Setting the key to 0 marks it as handled. Escape is handled only if there is a close handler;
// the movement keys are taken even when the selection can't move.
void TCategorySelectionFrm::FormKeyDown(std::uint32_t& key) {
    if (key == band::kVkEscape) {
        if (OnCloseRequest) {
            OnCloseRequest();
            key = 0;
        }
        return;
    }
    const bool moveKey = key == band::kVkRight || key == band::kVkLeft || key == band::kVkDown ||
                         key == band::kVkUp || key == band::kVkHome || key == band::kVkEnd;
    if (!moveKey) {
        return;
    }
    const std::int32_t count = static_cast<std::int32_t>(m_cells.size());
    const std::int32_t k = SelectedIndex();
    std::int32_t target = -1;
    if (count > 0) {
        switch (key) {
            case band::kVkRight:
                // Right and Left wrap around: with 5 cells, Right from 4 goes to 0 and Left from 0
                // goes to 4. With no selection, k is -1 and they give the first and the last cell.
                target = k + 1 < count ? k + 1 : 0;
                break;
            case band::kVkLeft:
                target = k - 1 >= 0 ? k - 1 : count - 1;
                break;
            case band::kVkDown:
            case band::kVkUp:
                if (k >= 0) {
                    const std::int32_t column = m_cells[static_cast<std::size_t>(k)].column;
                    const std::int32_t step = key == band::kVkDown ? 1 : -1;
                    for (std::int32_t n = 1; n < count; ++n) {
                        // Steps through the cells until one in the same column turns up, wrapping
                        // at both ends and crossing between panels. Adding count keeps the index
                        // from going negative. Take 5 cells in columns 0, 1, 0, 1, 0: Up from cell
                        // 1 tries 0, then 4, and stops at 3. If no other cell shares the column,
                        // target stays -1.
                        const std::int32_t i = ((k + step * n) % count + count) % count;
                        if (m_cells[static_cast<std::size_t>(i)].column == column) {
                            target = i;
                            break;
                        }
                    }
                }
                break;
            case band::kVkHome:
                // Already at the first cell, so there is nothing to select or store; End does the
                // same at the last.
                target = k == 0 ? -1 : 0;
                break;
            case band::kVkEnd:
                target = k == count - 1 ? -1 : count - 1;
                break;
            default:
                break;
        }
    }
    if (target >= 0) {
        SelectCell(target);
    }
    key = 0;
}

void TCategorySelectionFrm::FormKeyPress(char& key) {
    // Tab and Escape are left to others, as is Enter when the last choice had a query. Other
    // characters go to OnKeyChar, and are taken only if that handler is set.
    if (key == '\t' || key == '\x1b' || (key == '\r' && m_hasQuery)) {
        return;
    }
    if (OnKeyChar) {
        OnKeyChar(key);
        key = 0;
    }
}

// S_OK means that focus was moved here. S_FALSE means there was nothing to do: the popup is
// hidden, a cell already has focus or there are no cells.
platform::HRESULT TCategorySelectionFrm::FocusSelected() {
    if (!m_view.Visible() || m_view.CellHasFocus() || m_cells.empty()) {
        return platform::S_FALSE;
    }
    const std::int32_t selected = SelectedIndex();
    m_view.FocusCell(selected < 0 ? 0 : selected);
    return platform::S_OK;
}

}  // namespace Integration
