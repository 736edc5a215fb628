// The error-report window's caption panel: its caption and icon by the report's kind, and the
// panel across the head of the window that the program opens for each kind.
#include <gtest/gtest.h>

#include <string>

#include "OffscreenWindowTest.h"
#include "app/AppUpdates.h"
#include "app/options/DialogCaption.h"
#include "appconfig/Branding.h"
#include "gui/Control.h"
#include "platform/ErrorReportDialog.h"

namespace App {
namespace {

using Services::Reports::TErrorReportKind;

class ErrorReportWindowTest : public testing::ConfigTest {
protected:
    // The offscreen application is started once for the suite, before the first caption panel or
    // window is made.
    static void SetUpTestSuite() { testing::StartOffscreenApplication(); }
    void TearDown() override {
        // The driver is global and holds references to locals of the test body, so it must be gone
        // before another test can open a report window.
        platform::shell::SetErrorReportDialogDriverForTesting(nullptr);
        ConfigTest::TearDown();
    }
};

// Two of the three kinds share a caption; only a report the user starts has its own.
const struct {
    TErrorReportKind kind;
    const char* caption;
} kKinds[] = {
    {TErrorReportKind::ProblemReport, "Report a problem"},
    {TErrorReportKind::UnhandledError, "Talvoren Desktop Search has met a problem"},
    {TErrorReportKind::ApplicationReport, "Talvoren Desktop Search has met a problem"},
};

TEST_F(ErrorReportWindowTest, TheCaptionPanelTellsTheKind) {
    for (const auto& row : kKinds) {
        TErrorReportCaption caption(row.kind, "Talvoren Desktop Search");
        EXPECT_EQ(caption.Panel().Caption(), row.caption);
        EXPECT_EQ(caption.Panel().Height(), TErrorReportCaption::kHeight);
    }
}

TEST_F(ErrorReportWindowTest, TheWindowOfEachKindIsHeadedByItsCaptionPanel) {
    // The product name comes from the branding, with the built-in name as the fallback, so the
    // expected caption follows the same source as the window's.
    const std::string product = GetBrandingConfigLine(kBrandingProductName, kProductName);
    for (const auto& row : kKinds) {
        SCOPED_TRACE(row.caption);
        // The checks below run only inside the driver. Without this flag a window that never
        // reached the driver would pass the test unnoticed.
        bool opened = false;
        platform::shell::SetErrorReportDialogDriverForTesting(
            [&](const platform::shell::TErrorReportDialogView& view) {
                opened = true;
                // A failed ASSERT leaves only the lambda, not the test; it keeps the calls below
                // from using a null header.
                ASSERT_NE(view.header, nullptr);
                EXPECT_TRUE(view.headerShown);
                EXPECT_FALSE(view.headingShown);
                // The heading text is still set although it is not shown, because the caption
                // panel takes its place at the head of the window.
                EXPECT_EQ(view.heading, TErrorReportCaption::CaptionText(row.kind, product));
                const gui::TRect header = gui::WidgetRectForTesting(view.window, view.header);
                EXPECT_EQ(header.left, 0);
                EXPECT_EQ(header.top, 0);
                EXPECT_EQ(header.Width(), view.windowWidth);
                EXPECT_EQ(header.Height(), TErrorReportCaption::kHeight);
                EXPECT_TRUE(gui::ShowsWidgetForTesting(view.window, view.header));
            });
        // A problem report carries no error text, while the other two kinds get a message to show.
        ShowErrorReportWindow(row.kind, row.kind == TErrorReportKind::ProblemReport
                                            ? std::string()
                                            : std::string("  Access violation."));
        EXPECT_TRUE(opened);
    }
}

}  // namespace
}  // namespace App
