// The caption panel at the head of the program's dialogs (about, index move, scheduled
// indexing): the toolkit's panel with an icon, a bold caption and the tinted header band,
// placed across the top of a form. It must go before the form does (declare it after the form).
// UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Forms.h"
#include "toolkit/images/Labels.h"

namespace App {

class TDialogCaption {
public:
    // Across the top of the container, width x height, with the application icon of the index.
    TDialogCaption(platform::forms::TContainer& parent, const std::string& caption,
                   std::int32_t width, std::int32_t height, std::int32_t iconIndex);
    TDialogCaption(const TDialogCaption&) = delete;
    TDialogCaption& operator=(const TDialogCaption&) = delete;
    ~TDialogCaption() = default;

    toolkit::TZemPanel2004& Panel() { return m_panel; }
    const toolkit::TZemPanel2004& Panel() const { return m_panel; }
    void* NativeWidget() { return m_panel.Control().NativeWidget(); }

private:
    toolkit::TZemPanel2004 m_panel;
};

}  // namespace App
