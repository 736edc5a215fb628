/*
 * Sets up a captioned panel with the application icon and a word-wrapped label, whose text
 * SetStatusText replaces later.
 */
#include "search/IndexStatusHeader.h"

#include "toolkit/images/ShellIcons.h"

namespace search {

TIndexStatusHeader::TIndexStatusHeader(const std::string& caption) {
    m_panel.SetBounds(0, 0, kWidth, kHeight);
    m_panel.SetCaption(caption);
    gui::TIcon icon;
    toolkit::LoadApplicationIcon(icon, toolkit::kIconOptions, m_panel.IconWidth(),
                                 m_panel.IconHeight());
    m_panel.SetIcon(icon);
    m_label.SetAutoSize(false);
    m_label.SetWordWrap(true);
    // Keeps an "&" in a status text visible instead of turning it into an underlined accelerator.
    m_label.showAccelChar = false;
    m_label.transparent = true;
    const gui::TRect area = m_panel.AdjustClientRect();
    const gui::TRect bounds{area.left, area.top, area.right - kButtonsWidth, area.bottom};
    // The label starts at 0,0 because HostChild places it within the panel.
    m_label.SetBounds(0, 0, bounds.Width(), bounds.Height());
    m_panel.Control().HostChild(m_label.Control().NativeWidget(), bounds);
}

void TIndexStatusHeader::SetStatusText(const std::string& text) {
    m_label.SetCaption(text);
}

}  // namespace search
