#include "app/options/DialogCaption.h"

#include "platform/ShellIcons.h"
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

std::string TErrorReportCaption::CaptionText(Services::Reports::TErrorReportKind kind,
                                             const std::string& title) {
    return kind == Services::Reports::TErrorReportKind::ProblemReport
               ? "Report a problem"
               : title + " has met a problem";
}

TErrorReportCaption::TErrorReportCaption(Services::Reports::TErrorReportKind kind,
                                         const std::string& title) {
    using Services::Reports::TErrorReportKind;
    m_panel.SetCaption(CaptionText(kind, title));
    m_panel.drawBottomFrame = false;
    gui::TIcon icon;
    if (kind == TErrorReportKind::ProblemReport) {
        toolkit::LoadApplicationIcon(icon, toolkit::kIconMyFiles, m_panel.IconWidth(),
                                     m_panel.IconHeight());
    } else {
        // The desktop's error or warning sign; without an icon theme, none.
        platform::LoadThemeIcon(
            {kind == TErrorReportKind::UnhandledError ? "dialog-error" : "dialog-warning"},
            m_panel.IconWidth(), icon);
    }
    m_panel.SetIcon(icon);
    m_panel.SetBounds(0, 0, 520, kHeight);
}

}  // namespace App
