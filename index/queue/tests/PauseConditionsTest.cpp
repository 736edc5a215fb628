/*
 * Tests the conditions that can hold back an execution queue: startup delay, user activity,
 * battery power, processor load, running searches, a pause by the user and low disk space. Make
 * builds the combined status on fake sources, and its OnChange handler counts the reported
 * changes. Time stands still until Run moves the fake clock and serves the loop, which makes the
 * millisecond limits exact. Tests shut out conditions they don't want, usually by refusing the
 * input source and cancelling the startup delay, so that IsPaused reflects the one under test.
 * Searches and option changes arrive through the global notification hub.
 */
#include "queue/PauseConditions.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "QueueTestSupport.h"

namespace IndexEngine::testing {
namespace {

class FakePower : public IPowerStatusSource {
public:
    std::int32_t ACLineStatus() override { return status; }
    // 1 is mains power, 0 is running on battery and 255 is unknown; starting at 1 keeps the
    // battery condition quiet unless a test changes it.
    std::int32_t status = 1;
};

class FakeInput : public IUserInputSource {
public:
    bool Register(std::function<void()> onInput) override {
        // Refusing leaves no handler behind, which is how tests take user activity out of the
        // picture.
        if (!available) {
            return false;
        }
        handler = std::move(onInput);
        ++registrations;
        return true;
    }
    void Unregister() override { handler = nullptr; }
    void Input() {
        // After Unregister the handler is empty, so simulated input reaches nobody instead of
        // calling an empty function, which would throw.
        if (handler) {
            handler();
        }
    }
    bool available = true;
    int registrations = 0;
    std::function<void()> handler;
};

class PauseConditionsTest : public ::testing::Test {
protected:
    void Run(std::uint64_t ms) {
        clock.Advance(ms);
        loop.ProcessPending();
    }
    // Builds the status on the fixture's own sources. The sources hold pointers into the fixture,
    // so the result must not outlive it. Tests that need a certain state at creation set
    // `input.available`, the settings or `lowDisk` before calling this.
    std::unique_ptr<TRegisteredExecutionQueuePauseStatus> Make(std::uint8_t flags = 0) {
        TRegisteredExecutionQueuePauseStatus::TSources sources;
        sources.power = &power;
        sources.userInput = &input;
        // Reads the flag at each call, so a test can change the drive's state after the status was
        // built.
        sources.lowDiskSpaceTest = [this] { return lowDisk; };
        sources.cpuMonitorFactory = [this] {
            auto monitor = std::make_unique<ScriptedMonitor>();
            // Ownership goes to the caller; the raw pointer just shows that the factory ran and is
            // valid only as long as the new owner keeps the monitor.
            cpuMonitor = monitor.get();
            return monitor;
        };
        auto status = std::make_unique<TRegisteredExecutionQueuePauseStatus>(loop, settings, flags,
                                                                             std::move(sources));
        // Attached after construction, so changes reported while the status is being built are not
        // counted.
        status->OnChange = [this](TExecutionQueuePauseStatus&) { ++changes; };
        return status;
    }

    platform::TFakeClock clock;
    platform::TMainLoop loop{clock};
    TDefaultIndexingSettings settings;
    FakePower power;
    FakeInput input;
    ScriptedMonitor* cpuMonitor = nullptr;
    bool lowDisk = false;
    int changes = 0;
};

TEST_F(PauseConditionsTest, StartupDelayNeverEndsBeforeTheProgramIsConfigured) {
    input.available = false;
    auto status = Make();
    EXPECT_TRUE(status->IsPaused());
    EXPECT_EQ(status->FirstPaused(), &status->StartupTimer());
    EXPECT_TRUE(status->ShowAsRunning());
    // Five full delays of 5000 ms pass unconfigured, and each time the delay starts over instead
    // of ending.
    for (int i = 0; i < 5; ++i) {
        Run(5000);
    }
    EXPECT_TRUE(status->IsPaused());
    settings.SetBoolean("AppConfigured", true);
    // The last restart was at 25000 ms, so the pause holds at 29999 and ends at 30000. The single
    // change counted below shows that the restarts were not reported.
    Run(4999);
    EXPECT_TRUE(status->IsPaused());
    Run(1);
    EXPECT_FALSE(status->IsPaused());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(status->GetTitle(), "");
    EXPECT_TRUE(status->GetTrayFlag());
}

TEST_F(PauseConditionsTest, MinimisingToTheTrayRestartsTheDelayWithTheTrayLength) {
    input.available = false;
    settings.SetBoolean("AppConfigured", true);
    auto status = Make();
    // Uses up 4000 of the 5000 ms, so that an old timer still running would end the pause during
    // the next 1000 ms.
    Run(4000);
    status->SetFlags(kFlagInTray);
    EXPECT_EQ(status->StartupTimer().Interval(), 300000u);
    Run(1000);
    EXPECT_TRUE(status->IsPaused());
    // Together with the 1000 ms above this makes 300000 ms since the flag changed: the time spent
    // before it does not count.
    Run(299000);
    EXPECT_FALSE(status->IsPaused());
}

TEST_F(PauseConditionsTest, UserActivity) {
    settings.SetBoolean("AppConfigured", true);
    auto status = Make();
    // Ends the startup delay so that the pauses seen from here on come from user activity.
    status->StartupTimer().CancelDelay();
    auto& activity = status->UserActivity();
    // Registered: the user counts as active until the background delay passed.
    EXPECT_TRUE(activity.IsPaused());
    EXPECT_EQ(activity.Interval(), 120000u);
    EXPECT_EQ(activity.GetMessage(),
              "Indexing resumes after the computer has been inactive for 2 minutes");
    Run(119999);
    input.Input();  // restarts the delay
    // 239998 ms have passed since creation but just 119999 since the input, so the pause must
    // still hold.
    Run(119999);
    EXPECT_TRUE(status->IsPaused());
    Run(1);
    EXPECT_FALSE(status->IsPaused());
    const int before = changes;
    // Input while the queue may run pauses it at once, without waiting for the loop, and reports
    // one change.
    input.Input();
    EXPECT_TRUE(status->IsPaused());
    EXPECT_EQ(changes, before + 1);
    // In the foreground: the foreground delay, and both options must be on.
    status->SetFlags(kFlagForeground);
    EXPECT_EQ(activity.Interval(), 5000u);
    EXPECT_EQ(activity.GetMessage(),
              "Indexing resumes after the computer has been inactive for 5 seconds");
    settings.SetBoolean("BackgroundIndexingOnlyWhenUserInactive", false);
    // Announces the changed option on the hub; after it the pause must be gone and the input
    // handler released.
    Zem::GetNotificationCtrl().Dispatch(kNotifyIndexingOptionsChanged, nullptr, {});
    EXPECT_FALSE(activity.IsPaused());
    // The fake has no handler left, so this input must not bring the pause back.
    input.Input();
    EXPECT_FALSE(activity.IsPaused()) << "not registered any more";
}

TEST_F(PauseConditionsTest, UserActivityMessages) {
    struct Case {
        std::int32_t delay;
        const char* message;
    } cases[] = {
        {1999, "Indexing resumes after the computer has been inactive for one second"},
        {59999, "Indexing resumes after the computer has been inactive for 59 seconds"},
        {60000, "Indexing resumes after the computer has been inactive for one minute"},
        {119999, "Indexing resumes after the computer has been inactive for one minute"},
        {179999, "Indexing resumes after the computer has been inactive for 2 minutes"},
    };
    for (const auto& c : cases) {
        settings.SetInteger("BackgroundIndexingInactiveDelay", c.delay);
        // Built anew for each case, after the setting is written, so that it starts with that
        // delay.
        TExecutionQueuePausedUserActivity activity(loop, settings, input, 0);
        EXPECT_EQ(activity.GetMessage(), c.message) << c.delay;
    }
}

TEST_F(PauseConditionsTest, WithoutAnInputSourceActivityNeverPauses) {
    input.available = false;
    TExecutionQueuePausedUserActivity activity(loop, settings, input, 0);
    EXPECT_FALSE(activity.IsPaused());
    platform::TMainLoop otherLoop(clock);
    TScreenSaverInputSource screen(otherLoop);
    // Checked only without an X display, since with one the registration may succeed; an empty
    // variable counts as none.
    if (const char* display = std::getenv("DISPLAY"); display == nullptr || *display == '\0') {
        EXPECT_FALSE(screen.Register([] {}));
    }
}

TEST_F(PauseConditionsTest, BatteriesPauseOnlyWhenAskedAndOffline) {
    input.available = false;
    settings.SetBoolean("AppConfigured", true);
    auto status = Make();
    status->StartupTimer().CancelDelay();
    power.status = 0;
    // Gives the status 5000 ms to notice the new power state; the same wait comes before each
    // later check.
    Run(5000);
    EXPECT_FALSE(status->IsPaused()) << "the option is off by default";
    settings.SetBoolean("PauseIndexingWhenRunningOnBatteries", true);
    const int before = changes;
    Run(5000);
    EXPECT_TRUE(status->IsPaused());
    EXPECT_EQ(changes, before + 1);
    EXPECT_EQ(status->GetTitle(), "Waiting");
    power.status = 255;
    Run(5000);
    EXPECT_FALSE(status->IsPaused()) << "an unknown status does not pause";
}

TEST(SysPowerSuppliesTest, ReadsTheSupplyFolders) {
    struct Supply {
        const char* name;
        const char* type;
        const char* online;  // mains
        const char* status;  // battery
    };
    // A mains supply decides by its `online` value. Without one, a discharging battery still
    // proves that the power is off, while a full battery or a USB supply proves nothing and gives
    // 255.
    struct Case {
        const char* what;
        std::vector<Supply> supplies;
        std::int32_t expected;
    } cases[] = {
        {"no supplies", {}, 255},
        {"mains online",
         {{"AC", "Mains", "1", nullptr}, {"BAT0", "Battery", nullptr, "Charging"}},
         1},
        {"mains offline",
         {{"AC", "Mains", "0", nullptr}, {"BAT0", "Battery", nullptr, "Discharging"}},
         0},
        {"battery only, discharging", {{"BAT1", "Battery", nullptr, "Discharging"}}, 0},
        {"battery only, full", {{"BAT1", "Battery", nullptr, "Full"}}, 255},
        {"a USB supply is no mains", {{"usb", "USB", "1", nullptr}}, 255},
    };
    for (const auto& c : cases) {
        // The case's index gives each one a folder of its own, so that supplies don't leak between
        // cases. It is found from the element's address, so `c` must stay a reference.
        TScratchFolder root(std::string("power-") + std::to_string(&c - cases));
        for (const auto& s : c.supplies) {
            const std::string dir = root.Path() + s.name + "/";
            std::filesystem::create_directories(dir);
            // The values end in a line break, as in the kernel's files, so the reader has to cope
            // with it.
            WriteFileBytes(dir + "type", std::string(s.type) + "\n");
            // A null field means that the file is not there at all, which differs from an empty
            // one.
            if (s.online != nullptr) {
                WriteFileBytes(dir + "online", std::string(s.online) + "\n");
            }
            if (s.status != nullptr) {
                WriteFileBytes(dir + "status", std::string(s.status) + "\n");
            }
        }
        TSysPowerSupplies supplies(root.Path());
        EXPECT_EQ(supplies.ACLineStatus(), c.expected) << c.what;
    }
    // A folder that doesn't exist gives the same answer as one without supplies.
    TSysPowerSupplies missing("/nonexistent/power_supply");
    EXPECT_EQ(missing.ACLineStatus(), 255);
}

TEST_F(PauseConditionsTest, ProcessorLoadPausesOnlyInTheBackground) {
    input.available = false;
    settings.SetBoolean("AppConfigured", true);
    auto status = Make();
    status->StartupTimer().CancelDelay();
    auto& cpu = status->CPUUsage();
    cpu.QueueThreadStarted();
    // The monitor is expected only once the loop has been served after the thread start; the
    // ASSERTs below stop the test before it uses an alerter that isn't running.
    loop.ProcessPending();
    ASSERT_NE(cpuMonitor, nullptr);
    ASSERT_TRUE(cpu.Alerter()->Running());
    // 41 pauses and 40, further down, does not, so the load counts as high only above 40.
    cpu.Alerter()->HandleSample(41);
    EXPECT_TRUE(status->IsPaused());
    EXPECT_EQ(status->FirstPaused(), &cpu);
    EXPECT_FALSE(status->GetTrayFlag());
    const int before = changes;
    // No new sample arrives here: the flag alone lifts the pause that the high load caused.
    status->SetFlags(kFlagForeground);
    EXPECT_FALSE(status->IsPaused()) << "never in the foreground";
    EXPECT_GT(changes, before);
    status->SetFlags(0);
    cpu.Alerter()->HandleSample(40);
    EXPECT_FALSE(status->IsPaused());
    Run(2000);
    EXPECT_FALSE(cpu.High());
}

TEST_F(PauseConditionsTest, OverlappingSearchesHoldUntilTheLastEnds) {
    input.available = false;
    settings.SetBoolean("AppConfigured", true);
    auto status = Make();
    status->StartupTimer().CancelDelay();
    auto& hub = Zem::GetNotificationCtrl();
    Zem::TBooleanWrapper no(false);
    Zem::TBooleanWrapper yes(true);
    hub.Dispatch(kNotifySearchBegins, nullptr, {&yes});
    EXPECT_FALSE(status->IsPaused()) << "a search marked true is ignored";
    hub.Dispatch(kNotifySearchBegins, nullptr, {&no});
    // Two searches are now open, so the first end leaves one and the pause stays; only the second
    // end brings the count to zero.
    hub.Dispatch(kNotifySearchBegins, nullptr, {&no});
    EXPECT_TRUE(status->IsPaused());
    hub.Dispatch(kNotifySearchEnds, nullptr, {&no});
    EXPECT_TRUE(status->IsPaused());
    const int before = changes;
    // The last end is handed to the loop, so neither the state nor the change count moves until
    // ProcessPending runs.
    hub.Dispatch(kNotifySearchEnds, nullptr, {&no});
    EXPECT_EQ(changes, before) << "the end is posted";
    // A search that begins before the posted end is served keeps the queue paused throughout:
    // the posted end then reports nothing.
    hub.Dispatch(kNotifySearchBegins, nullptr, {&no});
    EXPECT_EQ(changes, before + 1);
    // Serves the end posted earlier; one search is open again by now, so it must not lift the
    // pause.
    loop.ProcessPending();
    EXPECT_TRUE(status->IsPaused());
    EXPECT_EQ(changes, before + 1);
    hub.Dispatch(kNotifySearchEnds, nullptr, {&no});
    loop.ProcessPending();
    EXPECT_FALSE(status->IsPaused());
    EXPECT_EQ(changes, before + 2);
    hub.Dispatch(kNotifySearchEnds, nullptr, {&no});
    EXPECT_FALSE(status->IsPaused()) << "an unmatched end changes nothing";
}

TEST_F(PauseConditionsTest, ByUserAndLowDiskSpaceComeFirst) {
    input.available = false;
    settings.SetBoolean("IndexingPausedByUser", true);
    // Set before Make, because the drive is tested while the status is being built.
    lowDisk = true;
    int lowNotifications = 0;
    struct Counter {
        int* count;
        void On(std::int32_t, vcl::TObject*, const Zem::TNotifyArgs&) { ++*count; }
    } counter{&lowNotifications};
    auto& hub = Zem::GetNotificationCtrl();
    Zem::TNotifyLink* link = hub.NewLink(kNotifyLowDiskSpace, kNotifyLowDiskSpace,
                                         Zem::MakeNotifyHandler<&Counter::On>(&counter), nullptr);
    // Linked before the status exists, so that the notification sent during its creation is
    // counted too.
    hub.AddLink(link);
    {
        // The inner scope destroys the status before the setting is read back below.
        auto status = Make();
        EXPECT_EQ(lowNotifications, 1) << "low at creation";
        EXPECT_EQ(status->FirstPaused(), &status->ByUser());
        EXPECT_EQ(status->GetMessage(), "Indexing was paused by the user");
        status->ByUser().SetPaused(false);
        EXPECT_EQ(status->FirstPaused(), &status->LowDiskSpace());
        // Lifts the pause although the test function still answers low, which uncovers the startup
        // delay, next in order.
        status->LowDiskSpace().Clear();
        EXPECT_EQ(status->FirstPaused(), &status->StartupTimer());
        status->LowDiskSpace().ReportLow();
        // One notification came at creation and one from ReportLow.
        EXPECT_EQ(lowNotifications, 2);
        EXPECT_EQ(status->GetTitle(), "Paused");
        // Unlike the startup delay, which shows as running, this pause is shown to the user.
        EXPECT_FALSE(status->ShowAsRunning());
    }
    EXPECT_FALSE(settings.GetBoolean("IndexingPausedByUser")) << "written at destruction";
    // The hub is global and the counter is local, so the link must go before the counter does.
    hub.RemoveLink(link);
}

// A pause for low disk space ends by itself once the drive has space again, whether the queue
// found the drive low or it was low at the start; the drive is looked at only while paused.
TEST_F(PauseConditionsTest, LowDiskSpaceLiftsOnceThereIsSpaceAgain) {
    input.available = false;
    // Both ways into the pause must lead out of it alike; the flag is set before construction,
    // where the first look takes place.
    for (const bool lowAtStart : {false, true}) {
        SCOPED_TRACE(lowAtStart ? "low at the start" : "found low by the queue");
        lowDisk = lowAtStart;
        int looks = 0;
        TExecutionQueuePausedLowDiskSpace low(
            [&] {
                ++looks;
                return lowDisk;
            },
            &loop);
        int lowChanges = 0;
        low.OnChange = [&](TExecutionQueuePauseStatus&) { ++lowChanges; };
        if (!lowAtStart) {
            Run(10 * kLowDiskSpaceRecheckMs);
            // The one look is from construction; ten recheck periods add none.
            EXPECT_EQ(looks, 1) << "not looked at while it runs";
            // Set before ReportLow so that the next recheck also finds the drive low and keeps the
            // pause.
            lowDisk = true;
            low.ReportLow();
        }
        ASSERT_TRUE(low.IsPaused());
        const int before = looks;
        Run(kLowDiskSpaceRecheckMs);
        EXPECT_EQ(looks, before + 1);
        EXPECT_TRUE(low.IsPaused()) << "still low";
        lowDisk = false;
        // Space is back already, but the pause lasts until the next look, a full recheck period
        // after the previous one; the final millisecond triggers it.
        Run(kLowDiskSpaceRecheckMs - 1);
        EXPECT_TRUE(low.IsPaused());
        const int changesBefore = lowChanges;
        Run(1);
        EXPECT_FALSE(low.IsPaused());
        EXPECT_EQ(lowChanges, changesBefore + 1);
        const int lifted = looks;
        Run(10 * kLowDiskSpaceRecheckMs);
        EXPECT_EQ(looks, lifted) << "no more looks once it runs";
    }
}

}  // namespace
}  // namespace IndexEngine::testing
