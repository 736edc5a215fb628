/*
 * Checks a message hook around a window and a numeric input box. RecordingWindow notes the wParam
 * that reaches it and answers with twice that number, so a result shows both that the window ran
 * and which value it saw. The number box cases type through the inner edit and compare Text with
 * Value, which may disagree until the box is left.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "RendererTestSupport.h"
#include "toolkit/controls/ApplicationHook.h"
#include "toolkit/controls/NumInp.h"

namespace toolkit {
namespace {

class RecordingWindow : public TMessageTarget {
public:
    std::vector<std::int64_t> seen;

protected:
    void WndProc(TMessage& message) override {
        seen.push_back(message.wParam);
        message.result = message.wParam * 2;
    }
};

TEST(ApplicationHookTest, TheOwnerSeesEachMessageFirstAndTheWindowAlwaysHandlesIt) {
    RecordingWindow window;
    {
        TApplicationHook hook(&window);
        hook.onMessage = [](TApplicationHook&, TMessage& message) {
            if (message.msg == WM_ACTIVATE) {
                message.wParam += 10;
            }
            if (message.msg == WM_DESTROY) {
                throw std::runtime_error("handler failed");
            }
        };
        // The handler raises wParam from 1 to 11 before the window doubles it, hence 22. Had the
        // window run first, the result would be 2.
        TMessage activate{WM_ACTIVATE, 1, 0, 0};
        window.Dispatch(activate);
        EXPECT_EQ(activate.result, 22);
        TMessage destroy{WM_DESTROY, 5, 0, 0};
        // The exception reaches the caller of Dispatch, yet the result 5 * 2 = 10 shows that the
        // window handled the message all the same.
        EXPECT_THROW(window.Dispatch(destroy), std::runtime_error);
        EXPECT_EQ(destroy.result, 10);
        EXPECT_EQ(window.seen, (std::vector<std::int64_t>{11, 5}));
        TMessage after{WM_SIZE, 3, 0, 0};
        window.Dispatch(after);
        EXPECT_EQ(after.result, 6);
    }
    // The hook was destroyed at the end of the block, so wParam stays 1 and the result is 2.
    TMessage unhooked{WM_ACTIVATE, 1, 0, 0};
    window.Dispatch(unhooked);
    EXPECT_EQ(unhooked.result, 2);
    TApplicationHook application;
    EXPECT_EQ(&application.Window(), &ApplicationWindow());
}

class NumInpTest : public ::testing::Test {
protected:
    void SetUp() override { testing::RequireHeadless(); }
    static void Type(TNumInp& input, const std::string& keys) {
        for (char c : keys) {
            input.Edit().TypeForTesting(static_cast<char32_t>(c));
        }
    }
};

TEST_F(NumInpTest, TypingOverTheMaximumKeepsTheTextAndClampsTheValue) {
    TNumInp input;
    input.SetMin(1);
    input.SetMax(60);
    EXPECT_EQ(input.MaxLength(), 2);
    EXPECT_EQ(input.Value(), 1);
    input.SetText("");
    // 75 fits the two-digit length but not the maximum of 60, so the length limit alone cannot
    // keep the value in range.
    Type(input, "75");
    EXPECT_EQ(input.Text(), "75");
    EXPECT_EQ(input.Value(), 60);
    input.Edit().LeaveForTesting();
    EXPECT_EQ(input.Text(), "60");
}

TEST_F(NumInpTest, AnEmptiedBoxFallsBackToTheValueLastSet) {
    TNumInp input;
    input.SetValue(42);
    Type(input, "7");
    // The key lands behind the existing 42, and the conditional evaluates to 427.
    EXPECT_EQ(input.Value(), 427 > 999 ? 999 : 427);
    input.SetText("");
    EXPECT_EQ(input.Value(), 42);
    EXPECT_EQ(input.Text(), "");
    input.DoExit();
    EXPECT_EQ(input.Text(), "42");
}

TEST_F(NumInpTest, TheMaximumSetsTheLengthAndLowersTheValue) {
    TNumInp input;
    EXPECT_EQ(input.MaxLength(), 3);
    input.SetMax(5000);
    EXPECT_EQ(input.MaxLength(), 4);
    input.SetValue(120);
    input.SetMax(50);
    EXPECT_EQ(input.Value(), 50);
    EXPECT_EQ(input.Text(), "50");
    // While reading is set, a new minimum of 70 leaves the value at 50.
    input.reading = true;
    input.SetMin(70);
    EXPECT_EQ(input.Value(), 50);
    input.reading = false;
    input.SetMin(10);
    input.SetValue(-5);
    EXPECT_EQ(input.Value(), 10);
}

TEST_F(NumInpTest, OnlyDigitsAndEditingKeysAreTaken) {
    TNumInp input;
    input.SetValue(12);
    int changes = 0;
    input.onChange = [&](TCustomNumInp&) { ++changes; };
    const std::int32_t beeps = platform::BeepCount();
    Type(input, "-a.");
    EXPECT_EQ(platform::BeepCount(), beeps + 3);
    EXPECT_EQ(input.Text(), "12");
    EXPECT_EQ(changes, 0);
    // Pasted letters: the text becomes the current value again.
    input.SetText("abc");
    EXPECT_EQ(input.Text(), "12");
    EXPECT_EQ(input.Value(), 12);
    struct Case {
        const char* text;
        std::int64_t number;
    };
    // The parser answers -1 for text it refuses, such as an exponent, an empty string or a number
    // above 2147483647. Leading blanks, a plus sign and leading zeros are accepted.
    const Case cases[] = {
        {"0", 0},    {"  +7", 7}, {"007", 7},          {"-1", -1},
        {"1e3", -1}, {"", -1},    {"99999999999", -1}, {"2147483647", 2147483647}};
    for (const Case& c : cases) {
        EXPECT_EQ(TCustomNumInp::ParseWholeNumber(c.text), c.number) << c.text;
    }
    // Escape leaves the whole text selected.
    Type(input, "\x1b");
    EXPECT_EQ(input.Edit().SelectedText(), input.Text());
}

}  // namespace
}  // namespace toolkit
