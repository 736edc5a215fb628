/*
 * Tests when the refresh controller makes index categories due, and when a shrink operation agrees
 * to run. The controller works on a main loop driven by a fake clock, so a test sets schedules,
 * calls Start, moves time with Run and compares the timer interval, the due set and the stored
 * times. Stored times are day numbers whose fraction is the time of day, while timer intervals are
 * milliseconds. The shrink test does without that fixture and reaches its fake index through a
 * global registration.
 */
#include "queue/IndexRefresh.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "index/IndexErrors.h"

namespace IndexEngine {
namespace {

constexpr double kMs = 1.0 / 86400000.0;

class IndexRefreshTest : public ::testing::Test {
protected:
    // 2026-01-05 12:00 local.
    platform::TFakeClock clock{46027.5};
    // Declaration order matters here: the loop is built on the clock and the controller on the
    // loop and the settings, so each must be constructed before its user and destroyed after it.
    platform::TMainLoop loop{clock};
    TDefaultIndexingSettings settings;
    TIndexRefreshCtrl ctrl{loop, settings};
    std::vector<std::set<int>> refreshes;

    void SetUp() override {
        ctrl.OnRefresh = [this](const std::set<int>& due) { refreshes.push_back(due); };
        // Switches the categories off first, so that a test sees just the ones it schedules
        // itself.
        for (int c = 0; c < kRefreshCategoryCount; ++c) {
            settings.SetBoolean(std::string("Autoupdates\\") + RefreshCategoryName(c) + "\\Enabled",
                                false);
        }
    }
    // Moves the clock, then serves the loop; Run(0) serves what is already due without moving
    // time.
    void Run(std::uint64_t ms) {
        clock.Advance(ms);
        loop.ProcessPending();
    }
    std::string Key(int c, const char* k) {
        return std::string("Autoupdates\\") + RefreshCategoryName(c) + "\\" + k;
    }
};

TEST_F(IndexRefreshTest, NothingIsArmedBeforeStart) {
    ctrl.SetSchedule(0, true, 1, 5);
    EXPECT_EQ(ctrl.TimerInterval(), 0u);
    ctrl.Start();
    // Steps of 5 hours from midnight give 05:00, 10:00 and 15:00; 15:00 is the first one after
    // noon, 3 hours away.
    EXPECT_EQ(ctrl.TimerInterval(), 3u * 3600000u) << "00:00 stepped by 5 hours past 12:00";
}

// Three days ago with a one-day interval: due at once after a restart.
TEST_F(IndexRefreshTest, AMissedRefreshIsDueAtOnce) {
    ctrl.SetSchedule(0, true, 0, 1);
    settings.SetFloat(Key(0, "LastRefreshTime"), 46027.5 - 3);
    ctrl.Start();
    EXPECT_EQ(ctrl.DueCategories(), (std::set<int>{0}));
    // The last run at 46024.5 plus one day is 46025.5, already past, so the stored next time is
    // the present moment instead.
    EXPECT_DOUBLE_EQ(settings.GetFloat(Key(0, "NextRefreshTime")), 46027.5);
    Run(0);
    ASSERT_EQ(refreshes.size(), 1u);
    EXPECT_DOUBLE_EQ(settings.GetFloat(Key(0, "LastRefreshTime")), 46027.5);
    // Fired on the very millisecond it was due: the next one is a day later, not at once again.
    EXPECT_EQ(ctrl.TimerInterval(), 86400000u);
    Run(0);
    EXPECT_EQ(refreshes.size(), 1u);
}

TEST_F(IndexRefreshTest, CategoriesDueTogetherAreReportedInOneCall) {
    ctrl.SetDailyRefreshTime(46000.75);  // 18:00, the date part dropped
    EXPECT_DOUBLE_EQ(ctrl.GetDailyRefreshTime(), 0.75);
    // The third argument is the unit: 0 counts days, 1 hours and 2 minutes. With no last refresh
    // set, the three schedules all begin at 18:00 and so meet there.
    ctrl.SetSchedule(2, true, 1, 6);
    ctrl.SetSchedule(5, true, 0, 1);
    ctrl.SetSchedule(6, true, 2, 30);
    ctrl.Start();
    EXPECT_EQ(ctrl.DueCategories(), (std::set<int>{2, 5, 6}));
    EXPECT_EQ(ctrl.TimerInterval(), 6u * 3600000u);
    Run(6 * 3600000);
    ASSERT_EQ(refreshes.size(), 1u);
    EXPECT_EQ(refreshes[0], (std::set<int>{2, 5, 6}));
    // Then the minutes schedule alone, 30 minutes on.
    EXPECT_EQ(ctrl.DueCategories(), (std::set<int>{6}));
    EXPECT_EQ(ctrl.TimerInterval(), 30u * 60000u);
}

TEST_F(IndexRefreshTest, ChangingTheDailyTimeRestartsEveryScheduleFromIt) {
    ctrl.SetSchedule(0, true, 0, 4);
    ctrl.SetSchedule(1, true, 0, 1);
    // From these values category 0 would be overdue (46020 + 4 days) and category 1 due at
    // midnight; the new daily time must wipe both.
    settings.SetFloat(Key(0, "LastRefreshTime"), 46020.0);
    settings.SetFloat(Key(1, "LastRefreshTime"), 46027.0);
    ctrl.Start();
    ctrl.SetDailyRefreshTime(0.875);  // 21:00
    EXPECT_EQ(settings.GetFloat(Key(0, "LastRefreshTime")), 0);
    EXPECT_EQ(settings.GetFloat(Key(1, "LastRefreshTime")), 0);
    EXPECT_DOUBLE_EQ(settings.GetFloat(Key(0, "NextRefreshTime")), 46027.875);
    EXPECT_EQ(ctrl.DueCategories(), (std::set<int>{0, 1}));
    EXPECT_EQ(ctrl.TimerInterval(), 9u * 3600000u);
}

TEST_F(IndexRefreshTest, DefaultScheduleAndDetach) {
    ctrl.SetDefaultSchedule();
    bool enabled = false;
    std::int32_t unit = -1;
    std::int32_t interval = 0;
    ctrl.GetSchedule(0, enabled, unit, interval);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(unit, 0);
    EXPECT_EQ(interval, 4);
    ctrl.GetSchedule(3, enabled, unit, interval);
    EXPECT_EQ(interval, 1);
    ctrl.Start();
    ctrl.Detach();
    // Five days exceed the 4-day and 1-day intervals checked above, so a timer still armed for
    // them would have fired.
    Run(86400000ull * 5);
    EXPECT_TRUE(refreshes.empty());
}

class FakeShrinkIndex : public IShrinkableIndex {
public:
    bool TryGetCounts(std::int32_t& id, std::int32_t& live) override {
        id = idCount;
        live = liveCount;
        return !busy;
    }
    bool Shrink(const IIndexingCancel*) override {
        ++shrinks;
        // The failures come before the cancelled result, so a set `fail` wins even while
        // `cancelled` is still true.
        if (fail == 1) {
            throw EDesktopIndexWriteError("disk full", true);
        }
        if (fail == 2) {
            throw EDesktopIndexWriteError("disk full", false);
        }
        return !cancelled;
    }
    std::int32_t idCount = 0;
    std::int32_t liveCount = 0;
    bool busy = false;
    bool cancelled = false;
    int fail = 0;
    int shrinks = 0;
};

TEST(IndexShrinkOperationTest, RunsOnlyWhenEnoughWasDeleted) {
    struct Case {
        std::int32_t deleted, live;
        bool busy;
        bool runs;
    } cases[] = {
        {1999, 0, false, false}, {2000, 5000, false, true}, {2000, 10000, false, false},
        {2000, 0, false, true},  {5000, 100, true, false},
    };
    FakeShrinkIndex index;
    SetShrinkableIndex(&index);
    for (const auto& c : cases) {
        // The operation sees only ids and live documents, so the deleted count is their
        // difference: 7000 - 5000 = 2000.
        index.idCount = c.deleted + c.live;
        index.liveCount = c.live;
        index.busy = c.busy;
        TIndexShrinkOperation op;
        // Starts non-zero so that the check below proves CanExecute wrote the 0 itself.
        std::uint32_t delay = 7;
        EXPECT_EQ(op.CanExecute(delay), c.runs) << c.deleted << "/" << c.live;
        EXPECT_EQ(delay, 0u) << "refused without a delay: dropped";
    }
    TIndexShrinkOperation op;
    EXPECT_EQ(op.GetKey(), "TIndexShrinkOperation");
    EXPECT_EQ(op.GetTopics(), TopicBit(otSpecial));
    EXPECT_EQ(op.GetPriority(), iopHigh);
    std::uint32_t delay = 0;
    EXPECT_TRUE(op.Execute(delay));
    index.cancelled = true;
    EXPECT_FALSE(op.Execute(delay));
    EXPECT_EQ(delay, 300000u);
    index.fail = 1;
    EXPECT_TRUE(op.Execute(delay)) << "an error that kept the index whole ends it";
    index.fail = 2;
    EXPECT_THROW(op.Execute(delay), EDesktopIndexWriteError);
    // The registration points at a local object, so it is cleared before that object goes out of
    // scope.
    SetShrinkableIndex(nullptr);
}

}  // namespace
}  // namespace IndexEngine
