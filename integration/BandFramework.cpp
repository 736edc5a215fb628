#include "integration/BandFramework.h"

#include <algorithm>

namespace Integration {
namespace {

constexpr std::int32_t kBandHeight = 23;
constexpr std::int32_t kFloatingSize = 200;
constexpr char kTaskbarClass[] = "Shell_TrayWnd";

}  // namespace

bool TBaseExplorerBandFrm::NotifyFocusChange(bool gotFocus, bool) {
    if (Band == nullptr || Band->Site() == nullptr || !Band->Site()->HasInputObjectSite()) {
        return false;
    }
    Band->Site()->OnFocusChangeIS(*Band, gotFocus);
    return true;
}

std::int32_t TBaseExplorerBandFrm::GetBandWidth() {
    if (HostsToolbar) {
        const std::vector<TRect> buttons = ToolbarButtonRects();
        if (!buttons.empty()) {
            return buttons.back().right - 25;
        }
    }
    return FormWidth();
}

bool TBaseExplorerBandFrm::IsOutsideTaskbar() {
    return Band == nullptr || Band->Site() == nullptr ||
           Band->Site()->ParentClassName() != kTaskbarClass;
}

TBaseExplorerBand::TBaseExplorerBand() = default;

TBaseExplorerBand::~TBaseExplorerBand() = default;

void TBaseExplorerBand::DestroyForm() {
    m_form.reset();
}

HRESULT TBaseExplorerBand::SetSite(IBandSite* site) {
    try {
        if (site == nullptr) {
            return S_OK;
        }
        m_siteWindow = 0;
        m_siteWindow = site->Window();
        if (m_siteWindow == 0) {
            return E_FAIL;
        }
        m_site = site;
        if (!m_form) {
            CreateBandWindow(m_siteWindow);
        }
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

void TBaseExplorerBand::CreateBandWindow(std::uintptr_t parentWindow) {
    std::unique_ptr<TBaseExplorerBandFrm> form = CreateBandForm(parentWindow);
    if (!form) {
        return;
    }
    m_form = std::move(form);
    m_form->Band = this;
    // A taskbar band lifts its toolbar into the rebar only inside the taskbar.
    m_form->HostsToolbar =
        m_form->HasSingleToolbar() && (BandKind() != 0 || !m_form->IsOutsideTaskbar());
    m_form->SetBandWindowVisible(false);
    m_form->BandFormCreated();
}

HRESULT TBaseExplorerBand::GetWindow(std::uintptr_t& window) {
    if (!m_form) {
        CreateBandWindow(0);
    }
    window = 0;
    if (m_form) {
        window = m_form->HostsToolbar ? m_form->ToolbarWindow() : m_form->FormWindow();
    }
    return S_OK;
}

HRESULT TBaseExplorerBand::ShowDW(bool show) {
    if (m_form) {
        if (show) {
            m_form->SetBandWindowEnabled(true);
            m_form->BandShown();
        } else {
            if (m_site != nullptr && m_site->HasInputObjectSite()) {
                m_site->OnFocusChangeIS(*this, false);
            }
            m_form->SetBandWindowEnabled(false);
            m_form->BandHidden();
        }
        m_form->SetBandWindowVisible(show);
    }
    PassNextContextMenu = !show;
    return S_OK;
}

HRESULT TBaseExplorerBand::CloseDW() {
    if (m_form) {
        m_form->BandClosing();
    }
    Closing = true;
    try {
        ShowDW(false);
    } catch (...) {
        Closing = false;
        throw;
    }
    Closing = false;
    if (m_form) {
        ReleaseBandForm();
    }
    m_site = nullptr;
    PassNextContextMenu = true;
    return S_OK;
}

void TBaseExplorerBand::ReleaseBandForm() {
    if (m_form) {
        m_form->BandReleased();
    }
}

HRESULT TBaseExplorerBand::GetBandInfo(std::uint32_t, std::uint32_t viewMode, TDeskBandInfo& info) {
    const std::string caption = m_form ? m_form->Caption() : std::string();
    info.wszTitle = caption;
    if (!ShowTitle || caption.empty()) {
        info.dwMask &= ~DBIM_TITLE;
    }
    if ((info.dwMask & DBIM_MODEFLAGS) != 0) {
        info.dwModeFlags = 0;
    }
    info.dwMask &= ~DBIM_BKCOLOR;
    const std::int32_t minWidth = m_form ? m_form->GetMinWidth() : 0;
    const std::int32_t bandWidth = m_form ? m_form->GetBandWidth() : 0;
    switch (viewMode) {
        case kViewHorizontal:
            info.ptMinSize = {minWidth, kBandHeight};
            info.ptMaxSize = {-1, kBandHeight};
            info.ptIntegral = {1, 1};
            info.ptActual = {bandWidth, kBandHeight};
            break;
        case kViewVertical:
            info.ptMinSize = {kBandHeight, kBandHeight};
            info.ptMaxSize = {kBandHeight, kBandHeight};
            info.ptIntegral = {1, 1};
            info.ptActual = {bandWidth, kBandHeight};
            info.dwMask &= ~DBIM_TITLE;
            break;
        case kViewFloating:
            info.ptMinSize = {kFloatingSize, kFloatingSize};
            info.ptMaxSize = {kFloatingSize, kFloatingSize};
            info.ptActual = {kFloatingSize, kFloatingSize};
            break;
        default:
            break;
    }
    ViewModeChanged(viewMode);
    return S_OK;
}

HRESULT TBaseExplorerBand::UIActivateIO(bool activate) {
    if (activate && m_form) {
        BandWindowFocus(true, false);
    }
    return S_OK;
}

HRESULT TBaseExplorerBand::HasFocusIO() {
    return m_form && m_form->ControlHasFocus() ? S_OK : S_FALSE;
}

std::int32_t TBaseExplorerBand::QueryContextMenu(std::vector<TContextMenuEntry>& menu,
                                                 std::uint32_t indexMenu,
                                                 std::uint32_t idCmdFirst) {
    if (!m_form || m_form->BandPopupMenu.empty()) {
        return 0;
    }
    if (m_form->OnBandContextMenu) {
        bool allow = true;
        m_form->OnBandContextMenu(allow);
        if (!allow) {
            return 0;
        }
    }
    if (m_form->OnBandPopup) {
        m_form->OnBandPopup();
    }
    std::uint32_t at = std::min<std::uint32_t>(indexMenu, static_cast<std::uint32_t>(menu.size()));
    const std::vector<TBandMenuItem>& items = m_form->BandPopupMenu;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i].visible) {
            continue;
        }
        TContextMenuEntry entry;
        entry.commandId = idCmdFirst + static_cast<std::uint32_t>(i);
        entry.caption = items[i].caption;
        entry.separator = items[i].caption == "-";
        entry.enabled = items[i].enabled;
        entry.checked = items[i].checked;
        entry.isDefault = items[i].isDefault;
        menu.insert(menu.begin() + at, entry);
        ++at;
    }
    return static_cast<std::int32_t>(items.size());
}

HRESULT TBaseExplorerBand::InvokeCommand(std::int32_t verb, bool verbIsString) {
    if (!m_form || m_form->BandPopupMenu.empty() || verbIsString || verb < 0 ||
        static_cast<std::size_t>(verb) >= m_form->BandPopupMenu.size()) {
        return E_FAIL;
    }
    const TBandMenuItem item = m_form->BandPopupMenu[static_cast<std::size_t>(verb)];
    if (item.onClick) {
        item.onClick();
    }
    return S_OK;
}

bool TBaseExplorerBand::HandleRemoveBandMessage(std::uintptr_t bandWindow) {
    return m_site != nullptr && m_site->RemoveBand(bandWindow, *this);
}

bool TBaseExplorerBand::ToolbarCommand(std::uint32_t wParam, std::intptr_t lParam) {
    const auto id = static_cast<std::uint16_t>(wParam & 0xFFFFu);
    if (!m_form || !m_form->IsTunnelCommand(id)) {
        return false;
    }
    m_form->TunnelMessage(wParam >> 16, id, lParam);
    return true;
}

bool TBaseExplorerBand::BandWindowFocus(bool gotFocus, bool byMouse) {
    if (!m_form) {
        return false;
    }
    const bool told = m_form->NotifyFocusChange(gotFocus, byMouse);
    if (gotFocus && !told) {
        FocusFromPopup = false;
    }
    return told;
}

void TBaseExplorerBand::UpdateRebarBand() {
    if (!AdjustBandWidth || !m_form || m_site == nullptr || m_site->Rebar() == nullptr) {
        return;
    }
    IRebar& rebar = *m_site->Rebar();
    const std::int32_t index = TZemRebarTools::FindBandByChild(rebar, m_form->ToolbarWindow());
    if (index < 0) {
        return;
    }
    TRebarBandInfo info;
    info.fMask = RBBIM_STYLE | RBBIM_HEADERSIZE;
    if (!TZemRebarTools::GetBandInfo(rebar, index, info)) {
        return;
    }
    HeaderWidth = info.cxHeader;
    TRebarBandInfo update;
    update.fMask = RBBIM_STYLE | RBBIM_IDEALSIZE;
    update.cxIdeal = m_form->GetBandWidth() + 35;
    update.fStyle = BandKind() != 0 ? info.fStyle | RBBS_USECHEVRON | RBBS_GRIPPERALWAYS
                                    : RBBS_USECHEVRON | RBBS_GRIPPERALWAYS | RBBS_VARIABLEHEIGHT;
    TZemRebarTools::SetBandInfo(rebar, index, update);
}

void TBaseExplorerBand::FitToolbarIntoBand() {
    if (!m_form || !m_form->HostsToolbar || !AdjustBandWidth || m_site == nullptr ||
        m_site->Rebar() == nullptr) {
        return;
    }
    IRebar& rebar = *m_site->Rebar();
    const std::int32_t index = TZemRebarTools::FindBandByChild(rebar, m_form->ToolbarWindow());
    TRect bandRect;
    if (index < 0 || !TZemRebarTools::GetBandRect(rebar, index, bandRect)) {
        return;
    }
    const std::int32_t available = bandRect.Width() - HeaderWidth + 10;
    const std::int32_t needed = m_form->GetBandWidth() + 48;
    if (available == 0 || needed < available) {
        return;
    }
    for (const TRect& button : m_form->ToolbarButtonRects()) {
        if (button.right > available - 25) {
            if (m_form->ToolbarWidth() > button.left) {
                m_form->SetToolbarWidth(button.left);
            }
            return;
        }
    }
    if (m_form->ToolbarWidth() != available) {
        m_form->SetToolbarWidth(available);
    }
}

}  // namespace Integration
