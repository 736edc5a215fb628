#include "queue/PauseConditions.h"

#include <dirent.h>

#include <fstream>

#include "platform/UserIdle.h"

namespace IndexEngine {
namespace {

bool BitChanged(std::uint8_t oldFlags, std::uint8_t newFlags, std::uint8_t bit) {
    return ((oldFlags ^ newFlags) & bit) != 0;
}

std::string ReadTrimmed(const std::string& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

}  // namespace

void TExecutionQueuePauseStatus::Changed() {
    if (OnChange) {
        OnChange(*this);
    }
}

void TExecutionQueuePauseStatus::SetFlags(std::uint8_t flags) {
    if (flags != m_flags) {
        const std::uint8_t old = m_flags;
        m_flags = flags;
        Update(old);
    }
}

// --- by user

TExecutionQueuePausedByUser::TExecutionQueuePausedByUser(IIndexingSettings& settings)
    : m_settings(settings), m_paused(settings.GetBoolean("IndexingPausedByUser")) {}

TExecutionQueuePausedByUser::~TExecutionQueuePausedByUser() {
    m_settings.SetBoolean("IndexingPausedByUser", m_paused);
}

void TExecutionQueuePausedByUser::SetPaused(bool value) {
    if (value != m_paused) {
        m_paused = value;
        Changed();
    }
}

// --- start-up delay

TExecutionQueuePausedStartupTimer::TExecutionQueuePausedStartupTimer(platform::TMainLoop& loop,
                                                                     IIndexingSettings& settings,
                                                                     std::uint8_t flags)
    : m_loop(loop), m_settings(settings) {
    m_flags = flags;
    m_timer = m_loop.StartTimer(IntervalFor(flags), [this] {
        // The delay ends only once the first-run setup is done.
        if (m_settings.GetBoolean("AppConfigured")) {
            CancelDelay();
        }
    });
}

TExecutionQueuePausedStartupTimer::~TExecutionQueuePausedStartupTimer() {
    m_loop.StopTimer(m_timer);
}

std::uint32_t TExecutionQueuePausedStartupTimer::IntervalFor(std::uint8_t flags) const {
    return static_cast<std::uint32_t>(m_settings.GetInteger(
        (flags & kFlagInTray) != 0 ? "TrayStartupDelay" : "IndexStartupDelay"));
}

std::uint32_t TExecutionQueuePausedStartupTimer::Interval() const {
    return m_loop.TimerInterval(m_timer);
}

void TExecutionQueuePausedStartupTimer::Update(std::uint8_t oldFlags) {
    if (!m_elapsed && BitChanged(oldFlags, m_flags, kFlagInTray)) {
        m_loop.RestartTimer(m_timer, IntervalFor(m_flags));
    }
}

void TExecutionQueuePausedStartupTimer::CancelDelay() {
    if (m_elapsed) {
        return;
    }
    m_loop.StopTimer(m_timer);
    m_elapsed = true;
    Changed();
}

// --- low disk space

TExecutionQueuePausedLowDiskSpace::TExecutionQueuePausedLowDiskSpace(
    const std::function<bool()>& lowTest, platform::TMainLoop* loop)
    : m_lowTest(lowTest), m_loop(loop) {
    if (m_lowTest && m_lowTest()) {
        m_low = true;
        StartRecheck();
        SendNotification();
    }
}

TExecutionQueuePausedLowDiskSpace::~TExecutionQueuePausedLowDiskSpace() {
    StopRecheck();
}

void TExecutionQueuePausedLowDiskSpace::StartRecheck() {
    if (m_loop == nullptr || !m_lowTest || m_recheck != 0) {
        return;
    }
    m_recheck = m_loop->StartTimer(kLowDiskSpaceRecheckMs, [this] {
        if (m_low && !m_lowTest()) {
            Clear();
        }
    });
}

void TExecutionQueuePausedLowDiskSpace::StopRecheck() {
    if (m_recheck != 0) {
        m_loop->StopTimer(m_recheck);
        m_recheck = 0;
    }
}

void TExecutionQueuePausedLowDiskSpace::SendNotification() {
    Zem::GetNotificationCtrl().Dispatch(kNotifyLowDiskSpace, this, {});
}

void TExecutionQueuePausedLowDiskSpace::ReportLow() {
    m_low = true;
    StartRecheck();
    Changed();
    SendNotification();
}

void TExecutionQueuePausedLowDiskSpace::Clear() {
    StopRecheck();
    m_low = false;
    Changed();
}

// --- batteries

TSysPowerSupplies::TSysPowerSupplies(std::string root) : m_root(std::move(root)) {}

std::int32_t TSysPowerSupplies::ACLineStatus() {
    DIR* dir = ::opendir(m_root.c_str());
    if (dir == nullptr) {
        return 255;
    }
    bool mains = false;
    bool mainsOnline = false;
    bool discharging = false;
    while (dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        const std::string supply = m_root + "/" + entry->d_name + "/";
        const std::string type = ReadTrimmed(supply + "type");
        if (type == "Mains") {
            mains = true;
            if (ReadTrimmed(supply + "online") == "1") {
                mainsOnline = true;
            }
        } else if (type == "Battery" && ReadTrimmed(supply + "status") == "Discharging") {
            discharging = true;
        }
    }
    ::closedir(dir);
    if (mains) {
        return mainsOnline ? 1 : 0;
    }
    return discharging ? 0 : 255;
}

TExecutionQueuePausedRunningOnBatteries::TExecutionQueuePausedRunningOnBatteries(
    platform::TMainLoop& loop, IIndexingSettings& settings, IPowerStatusSource& power,
    std::uint32_t pollMs)
    : m_loop(loop), m_settings(settings), m_power(power) {
    m_last = IsPaused();
    m_timer = m_loop.StartTimer(pollMs, [this] {
        const bool now = IsPaused();
        if (now != m_last) {
            m_last = now;
            Changed();
        }
    });
}

TExecutionQueuePausedRunningOnBatteries::~TExecutionQueuePausedRunningOnBatteries() {
    m_loop.StopTimer(m_timer);
}

bool TExecutionQueuePausedRunningOnBatteries::IsPaused() {
    return m_settings.GetBoolean("PauseIndexingWhenRunningOnBatteries") &&
           m_power.ACLineStatus() == 0;
}

// --- user activity

TScreenSaverInputSource::TScreenSaverInputSource(platform::TMainLoop& loop, std::uint32_t pollMs)
    : m_loop(loop), m_pollMs(pollMs) {}

TScreenSaverInputSource::~TScreenSaverInputSource() {
    Unregister();
}

bool TScreenSaverInputSource::Register(std::function<void()> onInput) {
    Unregister();
    if (!platform::QueryUserIdleMs(m_lastIdle)) {
        return false;
    }
    m_onInput = std::move(onInput);
    m_timer = m_loop.StartTimer(m_pollMs, [this] {
        std::uint64_t idle = 0;
        if (!platform::QueryUserIdleMs(idle)) {
            return;
        }
        const bool input = idle < m_lastIdle;
        m_lastIdle = idle;
        if (input && m_onInput) {
            m_onInput();
        }
    });
    return true;
}

void TScreenSaverInputSource::Unregister() {
    if (m_timer != 0) {
        m_loop.StopTimer(m_timer);
        m_timer = 0;
    }
    m_onInput = nullptr;
}

TExecutionQueuePausedUserActivity::TExecutionQueuePausedUserActivity(platform::TMainLoop& loop,
                                                                     IIndexingSettings& settings,
                                                                     IUserInputSource& input,
                                                                     std::uint8_t flags)
    : m_loop(loop), m_settings(settings), m_input(input) {
    m_flags = flags;
    SetUp();
    auto& ctrl = Zem::GetNotificationCtrl();
    m_link = ctrl.NewLink(
        kNotifyIndexingOptionsChanged, kNotifyIndexingOptionsChanged,
        Zem::MakeNotifyHandler<&TExecutionQueuePausedUserActivity::OptionsChanged>(this), nullptr);
    ctrl.AddLink(m_link);
}

TExecutionQueuePausedUserActivity::~TExecutionQueuePausedUserActivity() {
    Zem::GetNotificationCtrl().RemoveLink(m_link);
    if (m_timer != 0) {
        m_loop.StopTimer(m_timer);
    }
    if (m_registered) {
        m_input.Unregister();
    }
}

void TExecutionQueuePausedUserActivity::SetUp() {
    if (m_timer != 0) {
        m_loop.StopTimer(m_timer);
        m_timer = 0;
    }
    if (m_registered) {
        m_input.Unregister();
        m_registered = false;
    }
    std::uint32_t delay;
    bool enabled;
    if ((m_flags & kFlagForeground) != 0) {
        delay =
            static_cast<std::uint32_t>(m_settings.GetInteger("ForegroundIndexingInactiveDelay"));
        enabled = m_settings.GetBoolean("ForegroundIndexingOnlyWhenUserInactive") &&
                  m_settings.GetBoolean("BackgroundIndexingOnlyWhenUserInactive");
    } else {
        delay =
            static_cast<std::uint32_t>(m_settings.GetInteger("BackgroundIndexingInactiveDelay"));
        enabled = m_settings.GetBoolean("BackgroundIndexingOnlyWhenUserInactive");
    }
    m_interval = delay;
    if (!enabled || !m_input.Register([this] { UserInput(); })) {
        m_paused = false;
        return;
    }
    m_registered = true;
    StartInactivityTimer();
    m_paused = true;
}

void TExecutionQueuePausedUserActivity::StartInactivityTimer() {
    m_timer = m_loop.StartTimer(
        m_interval,
        [this] {
            m_timer = 0;
            m_paused = false;
            Changed();
        },
        false);
}

void TExecutionQueuePausedUserActivity::SetUpAndReport() {
    const bool paused = m_paused;
    const std::uint32_t interval = m_interval;
    SetUp();
    if (paused != m_paused || interval != m_interval) {
        Changed();
    }
}

void TExecutionQueuePausedUserActivity::Update(std::uint8_t oldFlags) {
    if (BitChanged(oldFlags, m_flags, kFlagForeground)) {
        SetUpAndReport();
    }
}

void TExecutionQueuePausedUserActivity::OptionsChanged(std::int32_t, vcl::TObject*,
                                                       const Zem::TNotifyArgs&) {
    SetUpAndReport();
}

void TExecutionQueuePausedUserActivity::UserInput() {
    if (!m_registered) {
        return;
    }
    if (!m_paused) {
        m_paused = true;
        Changed();
    }
    if (m_timer != 0) {
        m_loop.RestartTimer(m_timer, m_interval);
    } else {
        StartInactivityTimer();
    }
}

std::string TExecutionQueuePausedUserActivity::GetMessage() {
    const std::uint32_t s = m_interval / 1000;
    if (s < 2) {
        return "Indexing resumes after the computer has been inactive for one second";
    }
    if (s < 60) {
        return "Indexing resumes after the computer has been inactive for " + std::to_string(s) +
               " seconds";
    }
    if (s < 120) {
        return "Indexing resumes after the computer has been inactive for one minute";
    }
    return "Indexing resumes after the computer has been inactive for " + std::to_string(s / 60) +
           " minutes";
}

// --- processor

TExecutionQueuePausedCPUUsage::TExecutionQueuePausedCPUUsage(platform::TMainLoop& loop,
                                                             IIndexingSettings& settings,
                                                             std::vector<std::string> brandNames,
                                                             TMonitorFactory monitorFactory)
    : m_loop(loop),
      m_settings(settings),
      m_brandNames(std::move(brandNames)),
      m_factory(std::move(monitorFactory)) {
    if (m_settings.GetBoolean("BackgroundIndexingOnlyWhenLowCPUUsage")) {
        m_alerter = MakeAlerter();
    }
}

TExecutionQueuePausedCPUUsage::~TExecutionQueuePausedCPUUsage() {
    *m_alive = false;
    if (m_calmTimer != 0) {
        m_loop.StopTimer(m_calmTimer);
    }
}

std::unique_ptr<TZemCPUUsageAlerter> TExecutionQueuePausedCPUUsage::MakeAlerter() {
    auto alerter = m_factory ? std::make_unique<TZemCPUUsageAlerter>(m_factory())
                             : std::make_unique<TZemCPUUsageAlerter>(&m_loop, true, m_brandNames);
    alerter->SetPeriod(m_settings.GetInteger("BackgroundIndexingCPUUsageRefreshDelayWinNT"));
    alerter->SetHighThreshold(m_settings.GetInteger("BackgroundIndexingCPUUsageMaxWinNT"));
    alerter->OnHigh = [this](TZemCPUUsageAlerter&, std::int32_t) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_high = true;
        }
        Changed();
    };
    alerter->OnNormal = [this](TZemCPUUsageAlerter&, std::int32_t) {
        if (m_calmTimer == 0) {
            m_calmTimer = m_loop.StartTimer(
                static_cast<std::uint32_t>(
                    m_settings.GetInteger("LowResourcesIndexingInactiveDelay")),
                [this] {
                    m_calmTimer = 0;
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_high = false;
                },
                false);
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_high = false;
        }
        Changed();
    };
    return alerter;
}

bool TExecutionQueuePausedCPUUsage::High() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_high;
}

bool TExecutionQueuePausedCPUUsage::IsPaused() {
    return (m_flags & kFlagForeground) == 0 &&
           m_settings.GetBoolean("BackgroundIndexingOnlyWhenLowCPUUsage") && High();
}

void TExecutionQueuePausedCPUUsage::Update(std::uint8_t oldFlags) {
    if (BitChanged(oldFlags, m_flags, kFlagForeground) && High()) {
        Changed();
    }
}

void TExecutionQueuePausedCPUUsage::QueueThreadStarted() {
    // The alerter's timer belongs to the loop: start it there.
    std::weak_ptr<bool> alive = m_alive;
    m_loop.Post([this, alive] {
        if (auto still = alive.lock(); still && *still) {
            StartAlerter();
        }
    });
}

void TExecutionQueuePausedCPUUsage::StartAlerter() {
    if (!m_alerter) {
        return;
    }
    if (m_settings.GetBoolean("BackgroundIndexingOnlyWhenLowCPUUsage") &&
        (m_factory || TZemCPUUsageAlerter::IsAvailable())) {
        if (!m_alerter->Running()) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_high = false;
            }
            m_alerter->Prepare();
            m_alerter->Start(false);
        }
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_high = false;
    }
    m_alerter.reset();
}

// --- searching

TExecutionQueuePausedSearching::TExecutionQueuePausedSearching(platform::TMainLoop& loop)
    : m_loop(loop) {
    auto& ctrl = Zem::GetNotificationCtrl();
    m_link = ctrl.NewLink(
        kNotifySearchBegins, kNotifySearchEnds,
        Zem::MakeNotifyHandler<&TExecutionQueuePausedSearching::SearchNotification>(this), nullptr);
    ctrl.AddLink(m_link);
}

TExecutionQueuePausedSearching::~TExecutionQueuePausedSearching() {
    *m_alive = false;
    Zem::GetNotificationCtrl().RemoveLink(m_link);
}

void TExecutionQueuePausedSearching::SearchNotification(std::int32_t id, vcl::TObject*,
                                                        const Zem::TNotifyArgs& args) {
    if (id != kNotifySearchBegins && id != kNotifySearchEnds) {
        return;
    }
    auto* value = args.empty() ? nullptr : dynamic_cast<Zem::TBooleanWrapper*>(args[0]);
    if (value == nullptr || value->value) {
        return;
    }
    if (id == kNotifySearchBegins) {
        if (++m_count == 1) {
            Changed();
        }
        return;
    }
    if (m_count == 0) {
        return;
    }
    if (--m_count == 0) {
        // Posted, so that a search that begins right after keeps the queue paused.
        std::weak_ptr<bool> alive = m_alive;
        m_loop.Post([this, alive] {
            if (auto still = alive.lock(); still && *still && m_count == 0) {
                Changed();
            }
        });
    }
}

// --- the combination

TRegisteredExecutionQueuePauseStatus::TRegisteredExecutionQueuePauseStatus(
    platform::TMainLoop& loop, IIndexingSettings& settings, std::uint8_t flags, TSources sources) {
    m_flags = flags;
    IPowerStatusSource* power = sources.power;
    if (power == nullptr) {
        m_ownPower = std::make_unique<TSysPowerSupplies>();
        power = m_ownPower.get();
    }
    IUserInputSource* input = sources.userInput;
    if (input == nullptr) {
        m_ownInput = std::make_unique<TScreenSaverInputSource>(loop);
        input = m_ownInput.get();
    }
    m_byUser = std::make_unique<TExecutionQueuePausedByUser>(settings);
    m_lowDisk =
        std::make_unique<TExecutionQueuePausedLowDiskSpace>(sources.lowDiskSpaceTest, &loop);
    m_startup = std::make_unique<TExecutionQueuePausedStartupTimer>(loop, settings, flags);
    m_batteries = std::make_unique<TExecutionQueuePausedRunningOnBatteries>(loop, settings, *power);
    m_activity = std::make_unique<TExecutionQueuePausedUserActivity>(loop, settings, *input, flags);
    m_cpu = std::make_unique<TExecutionQueuePausedCPUUsage>(loop, settings, sources.brandNames,
                                                            sources.cpuMonitorFactory);
    m_searching = std::make_unique<TExecutionQueuePausedSearching>(loop);
    m_all = {m_byUser.get(),   m_lowDisk.get(), m_startup.get(),  m_batteries.get(),
             m_activity.get(), m_cpu.get(),     m_searching.get()};
    for (auto* condition : m_all) {
        condition->SetFlags(flags);
        condition->OnChange = [this](TExecutionQueuePauseStatus&) { Changed(); };
    }
}

TRegisteredExecutionQueuePauseStatus::~TRegisteredExecutionQueuePauseStatus() {
    for (auto* condition : m_all) {
        condition->OnChange = nullptr;
    }
}

TExecutionQueuePauseStatus* TRegisteredExecutionQueuePauseStatus::FirstPaused() {
    for (auto* condition : m_all) {
        if (condition->IsPaused()) {
            return condition;
        }
    }
    return nullptr;
}

std::string TRegisteredExecutionQueuePauseStatus::GetMessage() {
    auto* first = FirstPaused();
    return first != nullptr ? first->GetMessage() : std::string();
}

std::string TRegisteredExecutionQueuePauseStatus::GetTitle() {
    auto* first = FirstPaused();
    return first != nullptr ? first->GetTitle() : std::string();
}

bool TRegisteredExecutionQueuePauseStatus::IsPaused() {
    return FirstPaused() != nullptr;
}

bool TRegisteredExecutionQueuePauseStatus::ShowAsRunning() {
    auto* first = FirstPaused();
    return first != nullptr && first->ShowAsRunning();
}

bool TRegisteredExecutionQueuePauseStatus::GetTrayFlag() {
    auto* first = FirstPaused();
    return first == nullptr || first->GetTrayFlag();
}

void TRegisteredExecutionQueuePauseStatus::Update(std::uint8_t) {
    for (auto* condition : m_all) {
        condition->SetFlags(m_flags);
    }
}

}  // namespace IndexEngine
