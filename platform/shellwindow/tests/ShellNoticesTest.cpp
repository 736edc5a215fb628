// Message boxes with a do-not-show-again box, and the clock watch, offscreen.
#include "platform/ShellNotices.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <vector>

#include "OffscreenTest.h"
#include "vreltest/Descriptors.h"

namespace platform::shell {
namespace {

// Tests install hooks that capture their own locals by reference, so TearDown takes the hook away
// before the next test could call into variables that are gone.
class ShellNoticesTest : public OffscreenTest {
protected:
    void TearDown() override { SetMessageHookForTesting(nullptr); }

    // Reduced to a count, because the clock watch test only compares how many are open before,
    // during and after.
    static std::size_t OpenDescriptors() { return vreltest::OpenDescriptors().size(); }
};

// No hook is set here, so the answers come from the offscreen path itself: 1 for the two kinds
// that only inform, 0 for the two that ask something.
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
        // Both starting values are run, since a call that forced the box to one fixed value would
        // pass with the other alone.
        for (bool checked : {false, true}) {
            // The call takes the box by reference and can write to it, so it gets a copy and the
            // loop's value stays as the yardstick.
            bool box = checked;
            EXPECT_EQ(
                ShowMessageWithCheckBox("Caption", "Text", row.kind, "Do not show again", box),
                row.answer);
            EXPECT_EQ(box, checked);
        }
    }
}

// Each axis is decided by itself: with left 10 and top -1, x stays 10 while y is centred. A given
// place is taken as it stands, even when it lies left of the screen's own edge at 100.
TEST(MessageDialogTest, APositionIsKeptWhereGivenAndCentredWhereNegative) {
    const struct {
        std::int32_t left, top, x, y;
    } rows[] = {
        {10, 20, 10, 20},    // both given
        {-1, -1, 450, 300},  // centred on the screen (100 + (800 - 100) / 2, 50 + (600 - 100) / 2)
        {10, -1, 10, 300},   // only the left given
        {-1, 0, 450, 0},     // only the top given, 0 a place like any other
    };
    for (const auto& row : rows) {
        std::int32_t x = 0;
        std::int32_t y = 0;
        // After the asked place come the dialog's size (100 by 100), then the screen's origin
        // (100, 50) and its size (800 by 600).
        MessageDialogPosition(row.left, row.top, 100, 100, 100, 50, 800, 600, x, y);
        EXPECT_EQ(x, row.x) << row.left << "," << row.top;
        EXPECT_EQ(y, row.y) << row.left << "," << row.top;
    }
}

// Cancel wins over No, and No over Yes. Where neither is offered the answer is OK or Abort, and
// Help is never the answer.
TEST_F(ShellNoticesTest, AMessageDialogOffscreenAnswersItsMostCautiousButton) {
    const struct {
        std::uint32_t buttons;
        std::int32_t result;
    } rows[] = {
        {kDlgYes | kDlgNo | kDlgCancel, kResultCancel},
        {kDlgYes | kDlgNo, kResultNo},
        {kDlgOK | kDlgHelp, kResultOk},
        {kDlgAbort | kDlgRetry | kDlgIgnore, kResultAbort},
        {0, kResultOk},  // no buttons: OK
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ShowMessageDialog("Text", TDialogType::kConfirmation, row.buttons, nullptr, 0),
                  row.result)
            << row.buttons;
    }
}

// The hook's result comes back unchecked against the buttons: the second dialog offers only Yes
// and No and still returns kResultRetry.
TEST_F(ShellNoticesTest, TheHookSeesAMessageDialogAsAskedAndAnswersForTheUser) {
    std::vector<TMessageRequest> seen;
    SetMessageHookForTesting([&seen](TMessageRequest& request) {
        seen.push_back(request);
        return kResultRetry;
    });
    // The last two arguments are the top and then the left, so 40 arrives as the request's y and
    // 30 as its x.
    EXPECT_EQ(ShowMessageDialogAt("Disk full", TDialogType::kError, kDlgRetry | kDlgCancel, nullptr,
                                  77, 40, 30),
              kResultRetry);
    EXPECT_EQ(ShowMessageDialog("Sure?", TDialogType::kWarning, kDlgYes | kDlgNo, nullptr, 0),
              kResultRetry);
    // An ASSERT, because the lines below index both requests and must not run when one is absent.
    ASSERT_EQ(seen.size(), 2u);
    // No caption was passed; it follows from the dialog type, as "Warning" does for the second
    // request.
    EXPECT_EQ(seen[0].caption, "Error");
    EXPECT_EQ(seen[0].text, "Disk full");
    EXPECT_EQ(seen[0].kind, TBoxKind::kError);
    EXPECT_EQ(seen[0].buttons, kDlgRetry | kDlgCancel);
    EXPECT_EQ(seen[0].helpContext, 77);
    EXPECT_EQ(seen[0].x, 30);
    EXPECT_EQ(seen[0].y, 40);
    EXPECT_EQ(seen[1].caption, "Warning");
    EXPECT_EQ(seen[1].x, -1);  // centred
    EXPECT_EQ(seen[1].y, -1);
}

TEST_F(ShellNoticesTest, TheHookSeesTheBoxAndAnswersForTheUser) {
    TMessageRequest seen;
    SetMessageHookForTesting([&seen](TMessageRequest& request) {
        // Copied before the tick is written, so that seen.checked keeps the value the caller gave.
        seen = request;
        // The request is passed by reference, and this field is how the user's tick travels back
        // into the caller's box.
        request.checked = true;
        return 0;
    });
    bool box = false;
    EXPECT_EQ(
        ShowMessageWithCheckBox("Caption", "Text", TBoxKind::kQuestion, "Do not show again", box),
        0);
    EXPECT_TRUE(box);
    EXPECT_EQ(seen.caption, "Caption");
    EXPECT_EQ(seen.text, "Text");
    EXPECT_EQ(seen.kind, TBoxKind::kQuestion);
    EXPECT_EQ(seen.checkCaption, "Do not show again");
    EXPECT_FALSE(seen.checked);
}

TEST_F(ShellNoticesTest, TheNoticesAreAskedThroughTheHookWithTheirPictures) {
    // Two pixels for a size of 2 by 1, exactly as many as the size calls for.
    const TPicture picture{2, 1, {0xFF0000FFu, 0xFF00FF00u}};
    std::vector<TMessageRequest> seen;
    bool tick = false;
    // Captures by reference, so the loops can change the tick and empty the list without
    // installing the hook again.
    SetMessageHookForTesting([&](TMessageRequest& request) {
        // Recorded before the tick is set; the other way round, the check against the given value
        // below would see the answer instead.
        seen.push_back(request);
        request.checked = tick;
        return 1;
    });
    // The user's tick is the answer, whichever way the box was set.
    for (const bool given : {false, true}) {
        for (const bool ticked : {false, true}) {
            // Emptied each round, so that index 0 is this round's request.
            seen.clear();
            tick = ticked;
            // With the box given as true and the user's tick false, Ask returns false: the given
            // value is only where the box starts.
            EXPECT_EQ(TMinimizedToTrayFrm("Caption", "Gone to the tray", picture).Ask(given),
                      ticked);
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].form, "TMinimizedToTrayFrm");
            EXPECT_EQ(seen[0].caption, "Caption");
            EXPECT_EQ(seen[0].text, "Gone to the tray");
            EXPECT_EQ(seen[0].kind, TBoxKind::kInformation);
            EXPECT_EQ(seen[0].checked, given);
            // The test passes no caption for the tick box, so the form supplies its own; only its
            // presence is checked, not its wording.
            EXPECT_FALSE(seen[0].checkCaption.empty());
            EXPECT_EQ(seen[0].picture.width, 2);
            EXPECT_EQ(seen[0].picture.pixels, picture.pixels);
        }
    }
    seen.clear();
    TDeskbandActivationForm("Caption", "No band here", TPicture()).ShowModal();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].form, "TDeskbandActivationForm");
    EXPECT_EQ(seen[0].text, "No band here");
    EXPECT_TRUE(seen[0].checkCaption.empty());  // OK only
    EXPECT_TRUE(seen[0].picture.Empty());
    // A plain message box names no form.
    bool box = false;
    ShowMessageWithCheckBox("Caption", "Text", TBoxKind::kInformation, "", box);
    // The list was not cleared after the form above, so the plain box is the second entry.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[1].form.empty());
}

TEST_F(ShellNoticesTest, OffscreenTheNoticesAreNotShownAndTheBoxStaysAsGiven) {
    for (const bool given : {false, true}) {
        // With neither a hook nor a screen there is no user to answer, so Ask hands back what it
        // was given.
        EXPECT_EQ(TMinimizedToTrayFrm("Caption", "Text", TPicture()).Ask(given), given);
    }
    // A picture short of pixels is no picture; nothing reads past its end.
    TDeskbandActivationForm("Caption", "Text", TPicture{50, 50, {0xFFFFFFFFu}}).ShowModal();
}

TEST_F(ShellNoticesTest, TheClockWatchHoldsOneDescriptorWhileItLives) {
    ProcessEvents();  // the event loop's own descriptors first
    const std::size_t before = OpenDescriptors();
    // Declared outside the block so that it outlives the watch, whose callback writes to it by
    // reference.
    bool told = false;
    {
        TSystemTimeWatch watch([&told] { told = true; });
        EXPECT_TRUE(watch.Watching());
        EXPECT_EQ(OpenDescriptors(), before + 1);
        // Nothing to tell while the clock is left alone.
        ProcessEvents();
    }
    EXPECT_FALSE(told);
    // The block's end destroyed the watch, which must have closed its descriptor by now.
    EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
}  // namespace platform::shell
