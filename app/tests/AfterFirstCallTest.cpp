// The start's work that waits for the first answered automation call: it runs once, after the
// call's answer or after the fallback time, and never once dropped.
#include "app/AfterFirstCall.h"

#include <gtest/gtest.h>

#include "OffscreenWindowTest.h"
#include "platform/ShellWindow.h"

namespace App {
namespace {

class AfterFirstCallTest : public testing::OffscreenWindowTest {
protected:
    void TearDown() override {
        DropWorkAfterFirstCall();
        OffscreenWindowTest::TearDown();
    }
};

// A fallback far in the future: only the call's answer runs the work here.
constexpr std::int32_t kNever = 3600 * 1000;

TEST_F(AfterFirstCallTest, TheWorkRunsOnceAfterTheFirstAnsweredCall) {
    int runs = 0;
    RunAfterFirstCall([&runs] { ++runs; }, kNever);
    platform::shell::ProcessEvents();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(WorkWaitsForFirstCall());
    // Posted: it runs from the loop once the answer has left.
    AutomationCallAnswered();
    EXPECT_EQ(runs, 0);
    platform::shell::ProcessEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(WorkWaitsForFirstCall());
    AutomationCallAnswered();
    platform::shell::ProcessEvents();
    EXPECT_EQ(runs, 1);
}

TEST_F(AfterFirstCallTest, WithoutACallTheWorkRunsAfterTheFallbackTime) {
    int runs = 0;
    RunAfterFirstCall([&runs] { ++runs; }, 0);
    platform::shell::ProcessEvents();
    EXPECT_EQ(runs, 1);
    // A call after that does not run it again.
    AutomationCallAnswered();
    platform::shell::ProcessEvents();
    EXPECT_EQ(runs, 1);
}

TEST_F(AfterFirstCallTest, DroppedWorkNeverRuns) {
    int runs = 0;
    RunAfterFirstCall([&runs] { ++runs; }, 0);
    DropWorkAfterFirstCall();
    AutomationCallAnswered();
    platform::shell::ProcessEvents();
    EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace App
