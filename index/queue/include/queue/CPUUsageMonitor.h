// Processor load: the share of processor time that other programs use, sampled periodically
// from the kernel's counters (/proc/stat for all processors, /proc/[pid]/stat for the
// processes left out: the program's own and its brands'), and an alerter that turns the
// samples into events on crossing a high or low threshold.
//   busy = total - idle - the excluded processes' time, each the increase since the previous
//   collection (idle counts iowait); usage = busy x 100 / total, truncated, 0 when negative.
// A collection whose total did not increase reports nothing.
// Threading: the monitors and the alerter belong to the thread of the main loop whose timer
// they use; the processor pause condition guards its alerter with its own lock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/MainLoop.h"

namespace IndexEngine {

class TZemCPUUsageMonitor {
public:
    using TSampleHandler = std::function<void(TZemCPUUsageMonitor&, std::int32_t usage)>;

    // With a loop, a timer of the period calls Sample while the monitor is active.
    explicit TZemCPUUsageMonitor(platform::TMainLoop* timerLoop);
    virtual ~TZemCPUUsageMonitor();

    TSampleHandler OnSample;
    virtual bool IsSupported() { return true; }
    virtual void Sample() = 0;
    virtual void SetPeriod(std::int32_t ms);
    virtual void Prepare() {}
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    bool Active() const { return m_active; }
    std::int32_t Period() const { return m_period; }

protected:
    void StartTimer();
    void StopTimer();
    bool m_active = false;

private:
    platform::TMainLoop* m_loop;
    platform::TMainLoop::TimerId m_timer = 0;
    std::int32_t m_period = 1000;
};

// The monitor of the NT line, over the kernel's counters.
class TZemCPUUSageMonitorWinNT : public TZemCPUUsageMonitor {
public:
    // excludeOwnProcess puts the running program's name first; names are program file names
    // (a folder part and an extension are dropped). procRoot: the proc file system.
    TZemCPUUSageMonitorWinNT(platform::TMainLoop* timerLoop, bool excludeOwnProcess,
                             const std::vector<std::string>& names,
                             const std::string& procRoot = "/proc");
    ~TZemCPUUSageMonitorWinNT() override;

    void Sample() override;
    void Prepare() override;
    bool Start() override;
    void Stop() override;
    static bool IsAvailable(const std::string& procRoot = "/proc");

    // The process names compared with the kernel's (at most 15 characters).
    const std::vector<std::string>& ExcludedNames() const { return m_names; }

private:
    struct TCounters {
        std::uint64_t total = 0;
        std::uint64_t idle = 0;
        std::uint64_t excluded = 0;
    };
    bool Collect(TCounters& counters);

    const std::string m_procRoot;
    std::vector<std::string> m_names;
    bool m_prepared = false;
    bool m_havePrevious = false;
    TCounters m_previous;
};

class TZemCPUUsageAlerter {
public:
    using THandler = std::function<void(TZemCPUUsageAlerter&, std::int32_t usage)>;

    TZemCPUUsageAlerter(platform::TMainLoop* timerLoop, bool excludeOwnProcess,
                        const std::vector<std::string>& names,
                        const std::string& procRoot = "/proc");
    // A monitor of one's own (tests).
    explicit TZemCPUUsageAlerter(std::unique_ptr<TZemCPUUsageMonitor> monitor);

    THandler OnHigh;
    THandler OnNormal;
    THandler OnLow;

    void Prepare();
    void SetHighThreshold(std::int32_t percent) { m_high = percent; }
    void SetLowThreshold(std::int32_t percent) { m_low = percent; }
    void SetPeriod(std::int32_t ms);
    bool Start(bool reportFirst);
    void Stop();
    bool Running() const { return m_running; }
    TZemCPUUsageMonitor& Monitor() { return *m_monitor; }
    static bool IsAvailable(const std::string& procRoot = "/proc");

    // One sample (the monitor's timer calls it).
    void HandleSample(std::int32_t usage);

private:
    std::unique_ptr<TZemCPUUsageMonitor> m_monitor;
    std::int32_t m_high = 100;
    std::int32_t m_low = 0;
    bool m_aboveHigh = false;
    bool m_belowLow = false;
    bool m_sampled = false;
    bool m_reportFirst = false;
    bool m_running = false;
};

}  // namespace IndexEngine
