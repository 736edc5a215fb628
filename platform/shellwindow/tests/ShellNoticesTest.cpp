// Message boxes with a do-not-show-again box, and the clock watch, offscreen.
#include "platform/ShellNotices.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

namespace platform::shell {
namespace {

class ShellNoticesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "shellwindow_tests";
        static char* argv[] = {name, nullptr};
        InitApplication(argc, argv);
    }
    void TearDown() override { SetMessageHookForTesting(nullptr); }

    static std::size_t OpenDescriptors() {
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            ++count;
        }
        return count;
    }
};

TEST_F(ShellNoticesTest, OffscreenNoBoxShowsAndTheTickStaysAsGiven) {
    const struct {
        TBoxKind kind;
        std::int32_t answer;
    } rows[] = {
        {TBoxKind::kInformation, 1},
        {TBoxKind::kError, 1},
        {TBoxKind::kQuestion, 0},
        {TBoxKind::kRetryCancel, 0},
    };
    for (const auto& row : rows) {
        for (bool checked : {false, true}) {
            bool box = checked;
            EXPECT_EQ(ShowMessageWithCheckBox("Caption", "Text", row.kind, "Do not show again", box),
                      row.answer);
            EXPECT_EQ(box, checked);
        }
    }
}

TEST_F(ShellNoticesTest, TheHookSeesTheBoxAndAnswersForTheUser) {
    TMessageRequest seen;
    SetMessageHookForTesting([&seen](TMessageRequest& request) {
        seen = request;
        request.checked = true;
        return 0;
    });
    bool box = false;
    EXPECT_EQ(ShowMessageWithCheckBox("Caption", "Text", TBoxKind::kQuestion, "Do not show again", box), 0);
    EXPECT_TRUE(box);
    EXPECT_EQ(seen.caption, "Caption");
    EXPECT_EQ(seen.text, "Text");
    EXPECT_EQ(seen.kind, TBoxKind::kQuestion);
    EXPECT_EQ(seen.checkCaption, "Do not show again");
    EXPECT_FALSE(seen.checked);
}

TEST_F(ShellNoticesTest, TheClockWatchHoldsOneDescriptorWhileItLives) {
    ProcessEvents();  // the event loop's own descriptors first
    const std::size_t before = OpenDescriptors();
    bool told = false;
    {
        TSystemTimeWatch watch([&told] { told = true; });
        EXPECT_TRUE(watch.Watching());
        EXPECT_EQ(OpenDescriptors(), before + 1);
        // Nothing to tell while the clock is left alone.
        ProcessEvents();
    }
    EXPECT_FALSE(told);
    EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
}  // namespace platform::shell
