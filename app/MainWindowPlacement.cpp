// The main window's placement, kept in WindowPos as the placement text of a form.
#include "app/MainWindow.h"

#include "appconfig/AppConfig.h"
#include "toolkit/render/FormPlacement.h"

#include "MainWindowBrand.h"

namespace App {

namespace shell = platform::shell;

namespace {

// The window's placement as the placement text sees a form.
class TPlacedWindow : public toolkit::IPlacedForm {
public:
    explicit TPlacedWindow(const shell::TWindowPlacement& placement) : m_placement(placement) {}
    gui::TRect NormalBounds() const override {
        return gui::TRect{m_placement.left, m_placement.top, m_placement.left + m_placement.width,
                          m_placement.top + m_placement.height};
    }
    bool IsMaximized() const override { return m_placement.state == 2; }
    bool IsSizeable() const override { return true; }
    std::int32_t Left() const override { return m_placement.left; }
    std::int32_t Top() const override { return m_placement.top; }
    std::int32_t Width() const override { return m_placement.width; }
    std::int32_t Height() const override { return m_placement.height; }

private:
    shell::TWindowPlacement m_placement;
};

}  // namespace

void TMainFrm::RestoreWindowPlacement() {
    const std::string stored = GetAppConfig().UserSection().GetString(UserKeys::WindowPos);
    shell::TWindowPlacement placement;
    if (stored.empty()) {
        placement = m_window->Placement();
        placement.width = 911;
        placement.height = 608;
        placement.state = 2;
        m_window->SetPlacement(placement);
        return;
    }
    TPlacedWindow current(m_window->Placement());
    toolkit::TWindowState state = toolkit::TWindowState::wsNormal;
    toolkit::ParseFormPlacementText(current, stored, placement.left, placement.top, placement.width,
                                    placement.height, state);
    placement.state = state == toolkit::TWindowState::wsMaximized ? 2 : 0;
    m_window->SetPlacement(placement);
}

void TMainFrm::StoreWindowPlacement() {
    TPlacedWindow placed(m_window->Placement());
    GetAppConfig().UserSection().SetString(UserKeys::WindowPos,
                                           toolkit::GetFormPlacementText(placed));
}

}  // namespace App
