#include "app/options/DialogCaption.h"

#include "toolkit/images/ShellIcons.h"

namespace App {

TDialogCaption::TDialogCaption(platform::forms::TContainer& parent, const std::string& caption,
                               std::int32_t width, std::int32_t height, std::int32_t iconIndex) {
    m_panel.SetCaption(caption);
    gui::TIcon icon;
    toolkit::LoadApplicationIcon(icon, iconIndex, m_panel.IconWidth(), m_panel.IconHeight());
    m_panel.SetIcon(icon);
    m_panel.SetBounds(0, 0, width, height);
    platform::forms::PlaceNativeWidget(m_panel.Control().NativeWidget(), &parent, 0, 0, width,
                                       height);
}

}  // namespace App
