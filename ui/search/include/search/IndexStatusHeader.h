// The head of the index status window: the caption panel with the program's icon and a bold
// caption, holding the current status text in a word-wrapped label that draws an "&" as it
// stands; the window's Hide and Details buttons stand at its right. UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/images/Labels.h"

namespace search {

class TIndexStatusHeader {
public:
    static constexpr std::int32_t kWidth = 485;
    static constexpr std::int32_t kHeight = 101;
    // Kept free at the right for the window's buttons.
    static constexpr std::int32_t kButtonsWidth = 85;

    explicit TIndexStatusHeader(const std::string& caption);
    TIndexStatusHeader(const TIndexStatusHeader&) = delete;
    TIndexStatusHeader& operator=(const TIndexStatusHeader&) = delete;

    void SetStatusText(const std::string& text);
    toolkit::TZemPanel2004& Panel() { return m_panel; }
    toolkit::TZemLabel& StatusLabel() { return m_label; }
    void* NativeWidget() { return m_panel.Control().NativeWidget(); }

private:
    toolkit::TZemPanel2004 m_panel;
    toolkit::TZemLabel m_label;
};

}  // namespace search
