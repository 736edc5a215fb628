// The caption panel at the head of the program's dialogs (about, index move, scheduled
// indexing, setup): the toolkit's panel with an icon, a bold caption and the tinted header band,
// placed across the top of a form. It must go before the form does (declare it after the form).
// The error-report window's own panel, by the report's kind, for the window of the shell.
// UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Forms.h"
#include "services/reports/ErrorReport.h"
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

// The head of the error-report window: a problem report has the program's icon and asks for the
// report; an unhandled error has the error icon, an application report the warning icon, and
// both say that the program (the title) has met a problem. The window lays it out across its
// head (kHeight high) and gives it back when it closes.
class TErrorReportCaption {
public:
    static constexpr std::int32_t kHeight = 48;
    TErrorReportCaption(Services::Reports::TErrorReportKind kind, const std::string& title);
    TErrorReportCaption(const TErrorReportCaption&) = delete;
    TErrorReportCaption& operator=(const TErrorReportCaption&) = delete;

    static std::string CaptionText(Services::Reports::TErrorReportKind kind,
                                   const std::string& title);
    toolkit::TZemPanel2004& Panel() { return m_panel; }
    void* NativeWidget() { return m_panel.Control().NativeWidget(); }

private:
    toolkit::TZemPanel2004 m_panel;
};

}  // namespace App
