/*
 * Checks how processor load is worked out from counter files and how load samples turn into high,
 * normal and low events. A scratch folder stands in for /proc: a test writes totals and process
 * times, calls Sample and compares the percentage handed to OnSample. A load is the growth between
 * two readings, so Prepare and Start come before the first Sample. The alerter is tested without
 * counters, on a monitor that is fed its numbers by hand.
 */
#include "queue/CPUUsageMonitor.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "QueueTestSupport.h"

namespace IndexEngine::testing {
namespace {

// A proc file system of our own: the processors' line and some processes.
class FakeProc {
public:
    explicit FakeProc(const std::string& name) : m_folder(name) {}
    // Path ends in a separator, as the direct appending of file names below relies on; the monitor
    // gets the folder without it.
    const std::string Root() const { return m_folder.Path().substr(0, m_folder.Path().size() - 1); }

    // user nice system idle iowait irq softirq steal
    void SetTotals(std::uint64_t user, std::uint64_t system, std::uint64_t idle,
                   std::uint64_t iowait) {
        // The fields after iowait stay 0, so the time between two readings is the growth of the
        // four arguments alone. The cpu0 and intr lines never change and add nothing.
        WriteFileBytes(m_folder.Path() + "stat",
                       "cpu  " + std::to_string(user) + " 0 " + std::to_string(system) + " " +
                           std::to_string(idle) + " " + std::to_string(iowait) +
                           " 0 0 0 0 0\ncpu0 1 2 3 4 5 6 7 8 0 0\nintr 1\n");
    }
    void SetProcess(int pid, const std::string& comm, std::uint64_t utime, std::uint64_t stime) {
        const std::string dir = m_folder.Path() + std::to_string(pid);
        std::filesystem::create_directories(dir);
        // utime and stime land in fields 14 and 15, where the kernel puts them, counting the pid
        // as 1 and the bracketed name as 2.
        WriteFileBytes(dir + "/stat", std::to_string(pid) + " (" + comm +
                                          ") S 1 1 1 0 -1 0 0 0 0 0 " + std::to_string(utime) +
                                          " " + std::to_string(stime) + " 0 0 20 0 1 0 100 0 0\n");
    }
    void RemoveProcess(int pid) {
        std::filesystem::remove_all(m_folder.Path() + std::to_string(pid));
    }

private:
    TScratchFolder m_folder;
};

TEST(CPUUsageMonitorTest, UsageIsBusyTimeLessTheExcludedProcesses) {
    FakeProc proc("proc-usage");
    proc.SetTotals(100, 100, 800, 0);
    // Names are compared as the kernel keeps them: without folder and extension, at most 15.
    proc.SetProcess(10, "TalvorenDesktop", 0, 0);
    proc.SetProcess(11, "other", 50, 50);
    proc.SetProcess(12, "BrandApp", 0, 0);
    TZemCPUUSageMonitorWinNT monitor(nullptr, false,
                                     {"/opt/x/TalvorenDesktopSearch", "BrandApp.exe"}, proc.Root());
    // TalvorenDesktopSearch is cut to 15 characters and BrandApp.exe loses its extension;
    // otherwise neither would match the names in the stat files and their load would be counted.
    EXPECT_EQ(monitor.ExcludedNames(), (std::vector<std::string>{"TalvorenDesktop", "BrandApp"}));
    std::vector<int> samples;
    monitor.OnSample = [&](TZemCPUUsageMonitor&, std::int32_t usage) { samples.push_back(usage); };
    monitor.Prepare();
    // The totals at this point add up to 1000 ticks and are the base of the first step: its 1200
    // less 1000 gives the 200.
    ASSERT_TRUE(monitor.Start());

    // The counters are running totals, so each step is measured against the one before. Third
    // step: user, system and idle grow by 100 each, so 200 of 300 ticks are busy; less 150
    // excluded that leaves 50, and 50 * 100 / 300 is cut to 16. Last step: 10 busy less 30 of ours
    // would be -20.
    struct Step {
        std::uint64_t user, system, idle, iowait, own, brand;
        int expected;  // -1: no report
    } steps[] = {
        {150, 150, 900, 0, 0, 0, 50},        // 100 busy of 200
        {150, 150, 1000, 100, 0, 0, 0},      // idle and iowait only
        {250, 250, 1100, 100, 100, 50, 16},  // 200 busy of 300, 150 of it ours and the brand's
        {250, 250, 1100, 100, 100, 50, -1},  // no time passed: nothing reported
        {260, 250, 1100, 100, 130, 50, 0},   // ours exceeds the window (clamped at 0)
    };
    std::size_t expectedCount = 0;
    for (const auto& s : steps) {
        proc.SetTotals(s.user, s.system, s.idle, s.iowait);
        proc.SetProcess(10, "TalvorenDesktop", s.own, 0);
        // The brand's time goes into stime and ours into utime, so the third step gives 16 only if
        // both columns are summed.
        proc.SetProcess(12, "BrandApp", 0, s.brand);
        monitor.Sample();
        if (s.expected >= 0) {
            ++expectedCount;
            ASSERT_EQ(samples.size(), expectedCount);
            EXPECT_EQ(samples.back(), s.expected);
        } else {
            // With no ticks gone by there is nothing to divide by: the sample must stay silent,
            // not repeat the last value.
            EXPECT_EQ(samples.size(), expectedCount);
        }
    }
}

// Unreadable totals show in the result of Start, be it a missing file or a field that is no
// number. One broken process file must not stop the monitor while the totals still read.
TEST(CPUUsageMonitorTest, DamagedOrMissingCountersStartNothing) {
    FakeProc proc("proc-damaged");
    TZemCPUUSageMonitorWinNT missing(nullptr, false, {}, proc.Root());
    EXPECT_FALSE(TZemCPUUSageMonitorWinNT::IsAvailable(proc.Root()));
    missing.Prepare();
    EXPECT_FALSE(missing.Start());
    WriteFileBytes(proc.Root() + "/stat", "cpu  1 2 three\n");
    TZemCPUUSageMonitorWinNT damaged(nullptr, false, {}, proc.Root());
    damaged.Prepare();
    EXPECT_FALSE(damaged.Start());
    // A process file that is cut short is passed over.
    proc.SetTotals(1, 1, 1, 1);
    std::filesystem::create_directories(proc.Root() + "/77");
    WriteFileBytes(proc.Root() + "/77/stat", "77 (cut");
    TZemCPUUSageMonitorWinNT cut(nullptr, false, {"cut"}, proc.Root());
    cut.Prepare();
    EXPECT_TRUE(cut.Start());
}

// Runs on the machine's real /proc, so it can assert no load figure, just that names and counters
// are found.
TEST(CPUUsageMonitorTest, TheSystemsOwnCountersAreRead) {
    TZemCPUUSageMonitorWinNT monitor(nullptr, true, {});
    ASSERT_TRUE(TZemCPUUSageMonitorWinNT::IsAvailable());
    ASSERT_FALSE(monitor.ExcludedNames().empty()) << "the running program is left out";
    monitor.Prepare();
    EXPECT_TRUE(monitor.Start());
}

TEST(CPUUsageAlerterTest, HandlersFireOnTransitionsOnly) {
    auto owned = std::make_unique<ScriptedMonitor>();
    // The alerter takes the monitor over; the raw pointer is kept for feeding and holds while the
    // alerter lives.
    ScriptedMonitor* monitor = owned.get();
    TZemCPUUsageAlerter alerter(std::move(owned));
    alerter.SetHighThreshold(40);
    alerter.SetLowThreshold(5);
    std::string events;
    alerter.OnHigh = [&](TZemCPUUsageAlerter&, std::int32_t u) {
        events += "H" + std::to_string(u) + " ";
    };
    alerter.OnNormal = [&](TZemCPUUsageAlerter&, std::int32_t u) {
        events += "N" + std::to_string(u) + " ";
    };
    alerter.OnLow = [&](TZemCPUUsageAlerter&, std::int32_t u) {
        events += "L" + std::to_string(u) + " ";
    };
    ASSERT_TRUE(alerter.Start(false));
    // High means above 40: 50 fires, 60 is silent, and 40 itself is normal again. 2 fires low, 1
    // is silent, and 41 goes from low straight to high with no normal event in between.
    for (int u : {20, 50, 60, 40, 30, 2, 1, 41, 10}) {
        monitor->Feed(u);
    }
    EXPECT_EQ(events, "H50 N40 L2 H41 N10 ");
    events.clear();
    // The last sample, 10, was already normal, so N20 comes from the argument and not from a
    // transition.
    alerter.Start(true);
    monitor->Feed(20);
    monitor->Feed(25);
    EXPECT_EQ(events, "N20 ") << "report-first reports the first sample within range, once";
    events.clear();
    // A first sample out of range gives its own event, with no normal one ahead of it.
    alerter.Start(true);
    monitor->Feed(90);
    EXPECT_EQ(events, "H90 ");
}

}  // namespace
}  // namespace IndexEngine::testing
