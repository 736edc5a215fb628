// What holds the indexing queue: the user's pause, the start-up delay, low disk space, running
// on batteries, recent user activity, a busy processor and a running search. Each condition
// says whether it pauses, explains itself for the notification-area icon and announces every
// change; the combination pauses when any does and answers for the first paused one in the
// order above (low disk space second). The main window pauses the queue (cancelling the running
// operation) while the combination is paused, and feeds it two flags: bit 0 the window is in
// the notification area, bit 1 the program is the foreground application.
// Outside sources are interfaces: the power supplies (from /sys/class/power_supply), user input
// (from the X screen saver's idle time when a display is present; without one, activity never
// pauses) and the processor load (queue/CPUUsageMonitor.h).
// Threading: every condition lives on the main loop's thread (timers, posted calls,
// notifications); the processor condition's thread-start handler runs on the queue thread and
// only posts to the loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Zem/NotificationCtrl.h"
#include "platform/MainLoop.h"
#include "queue/CPUUsageMonitor.h"
#include "queue/IndexingSettings.h"
#include "vcl/Object.h"

namespace IndexEngine {

constexpr std::uint8_t kFlagInTray = 1;
constexpr std::uint8_t kFlagForeground = 2;
constexpr std::int32_t kNotifySearchBegins = 70003;
constexpr std::int32_t kNotifySearchEnds = 70004;
constexpr std::int32_t kNotifyLowDiskSpace = 70007;
constexpr std::int32_t kNotifyIndexingOptionsChanged = 71002;

class TExecutionQueuePauseStatus : public vcl::TObject {
public:
    using TChangeHandler = std::function<void(TExecutionQueuePauseStatus&)>;
    TChangeHandler OnChange;

    virtual std::string GetMessage() = 0;
    virtual std::string GetTitle() = 0;
    virtual bool IsPaused() = 0;
    virtual void Update(std::uint8_t /*oldFlags*/) {}
    // A soft wait: shown with the running or idle look.
    virtual bool ShowAsRunning() { return false; }
    virtual bool GetTrayFlag() { return true; }

    void Changed();
    void SetFlags(std::uint8_t flags);
    std::uint8_t Flags() const { return m_flags; }

protected:
    std::uint8_t m_flags = 0;
};

class TExecutionQueuePausedByUser : public TExecutionQueuePauseStatus {
public:
    explicit TExecutionQueuePausedByUser(IIndexingSettings& settings);
    ~TExecutionQueuePausedByUser() override;
    std::string GetMessage() override { return "Indexing was paused by the user"; }
    std::string GetTitle() override { return "Paused"; }
    bool IsPaused() override { return m_paused; }
    void SetPaused(bool value);

private:
    IIndexingSettings& m_settings;
    bool m_paused;
};

class TExecutionQueuePausedStartupTimer : public TExecutionQueuePauseStatus {
public:
    TExecutionQueuePausedStartupTimer(platform::TMainLoop& loop, IIndexingSettings& settings,
                                      std::uint8_t flags);
    ~TExecutionQueuePausedStartupTimer() override;
    std::string GetMessage() override { return {}; }
    std::string GetTitle() override { return "Idle"; }
    bool IsPaused() override { return !m_elapsed; }
    bool ShowAsRunning() override { return true; }
    void Update(std::uint8_t oldFlags) override;
    void CancelDelay();
    std::uint32_t Interval() const;

private:
    std::uint32_t IntervalFor(std::uint8_t flags) const;
    platform::TMainLoop& m_loop;
    IIndexingSettings& m_settings;
    platform::TMainLoop::TimerId m_timer = 0;
    bool m_elapsed = false;
};

// How often a pause for low disk space looks at the drive again.
constexpr std::uint32_t kLowDiskSpaceRecheckMs = 15000;

class TExecutionQueuePausedLowDiskSpace : public TExecutionQueuePauseStatus {
public:
    // lowTest: the queue's test of the index drive; low at creation pauses at once. With a
    // loop, the pause looks at the drive every kLowDiskSpaceRecheckMs and ends by itself once
    // there is space again.
    explicit TExecutionQueuePausedLowDiskSpace(const std::function<bool()>& lowTest,
                                               platform::TMainLoop* loop = nullptr);
    ~TExecutionQueuePausedLowDiskSpace() override;
    std::string GetMessage() override { return "Indexing was paused because disk space is low"; }
    std::string GetTitle() override { return "Paused"; }
    bool IsPaused() override { return m_low; }
    // The queue found the drive low (it has paused itself): wire it as its OnLowDiskSpace.
    void ReportLow();
    void Clear();

private:
    void SendNotification();
    void StartRecheck();
    void StopRecheck();
    std::function<bool()> m_lowTest;
    platform::TMainLoop* m_loop;
    platform::TMainLoop::TimerId m_recheck = 0;
    bool m_low = false;
};

// AC line status as the system reports it: 0 offline, 1 online, 255 unknown.
class IPowerStatusSource {
public:
    virtual ~IPowerStatusSource() = default;
    virtual std::int32_t ACLineStatus() = 0;
};

// The power supplies of /sys/class/power_supply: offline when a mains supply exists and none
// is online, or when there is none and a battery discharges; unknown without supplies.
class TSysPowerSupplies : public IPowerStatusSource {
public:
    explicit TSysPowerSupplies(std::string root = "/sys/class/power_supply");
    std::int32_t ACLineStatus() override;

private:
    std::string m_root;
};

class TExecutionQueuePausedRunningOnBatteries : public TExecutionQueuePauseStatus {
public:
    // The power status is looked at every pollMs (the system gives no broadcast here).
    TExecutionQueuePausedRunningOnBatteries(platform::TMainLoop& loop, IIndexingSettings& settings,
                                            IPowerStatusSource& power, std::uint32_t pollMs = 5000);
    ~TExecutionQueuePausedRunningOnBatteries() override;
    std::string GetMessage() override {
        return "Indexing is waiting because the computer runs on batteries";
    }
    std::string GetTitle() override { return "Waiting"; }
    bool IsPaused() override;
    bool ShowAsRunning() override { return true; }

private:
    platform::TMainLoop& m_loop;
    IIndexingSettings& m_settings;
    IPowerStatusSource& m_power;
    platform::TMainLoop::TimerId m_timer = 0;
    bool m_last = false;
};

// Tells of user input (keyboard or mouse) while registered.
class IUserInputSource {
public:
    virtual ~IUserInputSource() = default;
    // False when input cannot be watched (no display, no library).
    virtual bool Register(std::function<void()> onInput) = 0;
    virtual void Unregister() = 0;
};

// Input is watched through the X screen saver's idle time, polled on the loop: idle time that
// went down means input. Registering fails without a display or without the X libraries.
class TScreenSaverInputSource : public IUserInputSource {
public:
    explicit TScreenSaverInputSource(platform::TMainLoop& loop, std::uint32_t pollMs = 1000);
    ~TScreenSaverInputSource() override;
    bool Register(std::function<void()> onInput) override;
    void Unregister() override;

private:
    platform::TMainLoop& m_loop;
    std::uint32_t m_pollMs;
    platform::TMainLoop::TimerId m_timer = 0;
    std::uint64_t m_lastIdle = 0;
    std::function<void()> m_onInput;
};

class TExecutionQueuePausedUserActivity : public TExecutionQueuePauseStatus {
public:
    TExecutionQueuePausedUserActivity(platform::TMainLoop& loop, IIndexingSettings& settings,
                                      IUserInputSource& input, std::uint8_t flags);
    ~TExecutionQueuePausedUserActivity() override;
    std::string GetMessage() override;
    std::string GetTitle() override { return "Waiting"; }
    bool IsPaused() override { return m_paused; }
    bool ShowAsRunning() override { return true; }
    bool GetTrayFlag() override { return false; }
    void Update(std::uint8_t oldFlags) override;
    // The user worked with keyboard or mouse.
    void UserInput();
    std::uint32_t Interval() const { return m_interval; }

private:
    void SetUp();
    void SetUpAndReport();
    void StartInactivityTimer();
    void OptionsChanged(std::int32_t id, vcl::TObject* sender, const Zem::TNotifyArgs& args);

    platform::TMainLoop& m_loop;
    IIndexingSettings& m_settings;
    IUserInputSource& m_input;
    platform::TMainLoop::TimerId m_timer = 0;
    std::uint32_t m_interval = 0;
    bool m_registered = false;
    bool m_paused = false;
    Zem::TNotifyLink* m_link = nullptr;
};

class TExecutionQueuePausedCPUUsage : public TExecutionQueuePauseStatus {
public:
    // brandNames: the program files of the installed brands, left out of the load as the
    // program itself is. With a monitor factory, tests give their own monitor.
    using TMonitorFactory = std::function<std::unique_ptr<TZemCPUUsageMonitor>()>;
    TExecutionQueuePausedCPUUsage(platform::TMainLoop& loop, IIndexingSettings& settings,
                                  std::vector<std::string> brandNames,
                                  TMonitorFactory monitorFactory = nullptr);
    ~TExecutionQueuePausedCPUUsage() override;
    std::string GetMessage() override {
        return "Indexing will resume when more computer resources are available";
    }
    std::string GetTitle() override { return "Waiting"; }
    bool IsPaused() override;
    bool ShowAsRunning() override { return true; }
    bool GetTrayFlag() override { return false; }
    void Update(std::uint8_t oldFlags) override;
    // The queue started working (called on the queue thread): the alerter is (re)started on
    // the loop's thread.
    void QueueThreadStarted();
    bool High();
    TZemCPUUsageAlerter* Alerter() { return m_alerter.get(); }

private:
    void StartAlerter();
    std::unique_ptr<TZemCPUUsageAlerter> MakeAlerter();

    platform::TMainLoop& m_loop;
    IIndexingSettings& m_settings;
    std::vector<std::string> m_brandNames;
    TMonitorFactory m_factory;
    std::mutex m_mutex;
    bool m_high = false;  // guarded by m_mutex
    std::unique_ptr<TZemCPUUsageAlerter> m_alerter;
    platform::TMainLoop::TimerId m_calmTimer = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

class TExecutionQueuePausedSearching : public TExecutionQueuePauseStatus {
public:
    explicit TExecutionQueuePausedSearching(platform::TMainLoop& loop);
    ~TExecutionQueuePausedSearching() override;
    std::string GetMessage() override { return {}; }
    std::string GetTitle() override { return "Idle"; }
    bool IsPaused() override { return m_count > 0; }
    bool ShowAsRunning() override { return true; }

private:
    void SearchNotification(std::int32_t id, vcl::TObject* sender, const Zem::TNotifyArgs& args);
    platform::TMainLoop& m_loop;
    std::int32_t m_count = 0;
    Zem::TNotifyLink* m_link = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The seven conditions together.
class TRegisteredExecutionQueuePauseStatus : public TExecutionQueuePauseStatus {
public:
    struct TSources {
        IPowerStatusSource* power = nullptr;     // default: the system's supplies
        IUserInputSource* userInput = nullptr;   // default: the X screen saver
        std::function<bool()> lowDiskSpaceTest;  // default: never low
        std::vector<std::string> brandNames;
        TExecutionQueuePausedCPUUsage::TMonitorFactory cpuMonitorFactory;
    };
    TRegisteredExecutionQueuePauseStatus(platform::TMainLoop& loop, IIndexingSettings& settings,
                                         std::uint8_t flags, TSources sources);
    ~TRegisteredExecutionQueuePauseStatus() override;

    std::string GetMessage() override;
    std::string GetTitle() override;
    bool IsPaused() override;
    bool ShowAsRunning() override;
    bool GetTrayFlag() override;
    void Update(std::uint8_t oldFlags) override;

    TExecutionQueuePausedByUser& ByUser() { return *m_byUser; }
    TExecutionQueuePausedStartupTimer& StartupTimer() { return *m_startup; }
    TExecutionQueuePausedLowDiskSpace& LowDiskSpace() { return *m_lowDisk; }
    TExecutionQueuePausedCPUUsage& CPUUsage() { return *m_cpu; }
    TExecutionQueuePausedUserActivity& UserActivity() { return *m_activity; }
    // The first paused condition in order, or null.
    TExecutionQueuePauseStatus* FirstPaused();

private:
    std::unique_ptr<IPowerStatusSource> m_ownPower;
    std::unique_ptr<IUserInputSource> m_ownInput;
    std::unique_ptr<TExecutionQueuePausedByUser> m_byUser;
    std::unique_ptr<TExecutionQueuePausedLowDiskSpace> m_lowDisk;
    std::unique_ptr<TExecutionQueuePausedStartupTimer> m_startup;
    std::unique_ptr<TExecutionQueuePausedRunningOnBatteries> m_batteries;
    std::unique_ptr<TExecutionQueuePausedUserActivity> m_activity;
    std::unique_ptr<TExecutionQueuePausedCPUUsage> m_cpu;
    std::unique_ptr<TExecutionQueuePausedSearching> m_searching;
    std::vector<TExecutionQueuePauseStatus*> m_all;
};

}  // namespace IndexEngine
