// The error-report window offscreen, through its test hand: a header of another layer across its
// head in place of the heading line, given back when the window closes.
#include "platform/ErrorReportDialog.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QPointer>
#include <QWidget>
#include <memory>

#include "OffscreenTest.h"
#include "platform/ShellWindow.h"

namespace platform::shell {
namespace {

class ErrorReportDialogTest : public OffscreenTest {
protected:
    void TearDown() override { SetErrorReportDialogDriverForTesting(nullptr); }

    static TErrorReportDialogView Open(const TErrorReportDialogSpec& spec) {
        TErrorReportDialogView seen;
        bool opened = false;
        SetErrorReportDialogDriverForTesting([&](const TErrorReportDialogView& view) {
            seen = view;
            opened = true;
        });
        EXPECT_FALSE(ShowErrorReportDialog(spec));
        EXPECT_TRUE(opened);
        return seen;
    }
};

TEST_F(ErrorReportDialogTest, AHeaderSpansTheHeadInPlaceOfTheHeadingAndIsGivenBack) {
    auto header = std::make_unique<QWidget>();
    const QPointer<QWidget> watched(header.get());
    TErrorReportDialogSpec spec;
    spec.caption = "Program";
    spec.heading = "Report a problem";
    spec.header = header.get();
    spec.headerHeight = 48;
    const TErrorReportDialogView view = Open(spec);
    EXPECT_EQ(view.header, header.get());
    EXPECT_TRUE(view.headerShown);
    EXPECT_FALSE(view.headingShown);
    EXPECT_EQ(view.headerLeft, 0);
    EXPECT_EQ(view.headerTop, 0);
    EXPECT_EQ(view.headerWidth, view.windowWidth);
    EXPECT_EQ(view.headerHeight, 48);
    EXPECT_GE(view.messageTop, 48);
    // The window went; the header lives on, without a parent.
    ASSERT_FALSE(watched.isNull());
    EXPECT_EQ(header->parentWidget(), nullptr);
}

TEST_F(ErrorReportDialogTest, WithoutAHeaderTheHeadingLineShows) {
    TErrorReportDialogSpec spec;
    spec.heading = "Program has met a problem";
    const TErrorReportDialogView view = Open(spec);
    EXPECT_TRUE(view.headingShown);
    EXPECT_EQ(view.header, nullptr);
    EXPECT_FALSE(view.headerShown);
}

}  // namespace
}  // namespace platform::shell
