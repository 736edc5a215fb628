/*
 * Measures how busy the machine is from the counters under a proc folder and turns the readings
 * into high, low and normal events. The base monitor owns a main loop timer that calls Sample; the
 * Linux reading takes the difference of two collections, leaves out the time of processes on a
 * name list and passes a percentage to OnSample. The alerter owns a monitor, hooks its OnSample
 * and reports a change of range once instead of at each sample. Prepare has to succeed before
 * Start, and Start takes the first collection, against which the first timer tick is compared.
 */
#include "queue/CPUUsageMonitor.h"

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace IndexEngine {
namespace {

// Linux cuts the command name in a stat line to 15 characters, so a configured name has to be cut
// the same way or a longer one would not match.
constexpr std::size_t kKernelNameLength = 15;

// Takes off the folder, then the last extension, then cuts to the kernel's length:
// "/opt/tools/LongIndexerService.bin" becomes "LongIndexerServ". The cut comes last so that the
// extension does not use up part of the 15 characters.
std::string ProgramBaseName(const std::string& name) {
    std::string base = name;
    const std::size_t slash = base.find_last_of('/');
    if (slash != std::string::npos) {
        base = base.substr(slash + 1);
    }
    const std::size_t dot = base.find_last_of('.');
    // A dot at position 0 is kept, otherwise a name such as ".tool" would become empty.
    if (dot != std::string::npos && dot > 0) {
        base = base.substr(0, dot);
    }
    return base.substr(0, kKernelNameLength);
}

std::string OwnProgramName() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink writes no terminating zero, so the string is built from the returned length. A
    // failure gives an empty name, which the constructor leaves off the list.
    if (n <= 0) {
        return {};
    }
    return std::string(path, static_cast<std::size_t>(n));
}

// False for a file that cannot be opened and also for an empty one, since getline then reads
// nothing.
bool ReadFirstLine(const std::string& path, std::string& line) {
    std::ifstream in(path);
    return static_cast<bool>(std::getline(in, line));
}

// utime + stime of a /proc/[pid]/stat line, and its command name.
bool ParseProcessStat(const std::string& line, std::string& name, std::uint64_t& ticks) {
    // The command name may itself hold spaces and brackets, so it runs from the first '(' to the
    // last ')': "42 (a (b) c) S 1" gives "a (b) c". Splitting the whole line at spaces would shift
    // the fields that follow.
    const std::size_t open = line.find('(');
    const std::size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return false;
    }
    name = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 1));
    std::string field;
    // Fields after the name: state(3) ppid pgrp session tty tpgid flags minflt cminflt majflt
    // cmajflt utime(14) stime(15).
    std::uint64_t utime = 0;
    std::uint64_t stime = 0;
    // The text after the bracket starts with field 3, hence the first index. A line that ends
    // before field 15 gives false and leaves ticks as it was, though name is already set.
    for (int index = 3; index <= 15 && rest >> field; ++index) {
        if (index == 14) {
            utime = std::strtoull(field.c_str(), nullptr, 10);
        } else if (index == 15) {
            stime = std::strtoull(field.c_str(), nullptr, 10);
            ticks = utime + stime;
            return true;
        }
    }
    return false;
}

}  // namespace

TZemCPUUsageMonitor::TZemCPUUsageMonitor(platform::TMainLoop* timerLoop) : m_loop(timerLoop) {}

TZemCPUUsageMonitor::~TZemCPUUsageMonitor() {
    // The timer callback holds a bare this, so the timer must not outlive the object.
    StopTimer();
}

// A running timer gets the new period at once; without one the value waits in m_period for the
// next StartTimer.
void TZemCPUUsageMonitor::SetPeriod(std::int32_t ms) {
    m_period = ms;
    if (m_timer != 0 && m_loop != nullptr) {
        m_loop->RestartTimer(m_timer, static_cast<std::uint32_t>(ms));
    }
}

// A timer id of 0 stands for no timer. The check makes a second call do nothing, so one monitor
// has at most one timer.
void TZemCPUUsageMonitor::StartTimer() {
    if (m_loop != nullptr && m_timer == 0) {
        m_timer = m_loop->StartTimer(static_cast<std::uint32_t>(m_period), [this] { Sample(); });
    }
}

void TZemCPUUsageMonitor::StopTimer() {
    if (m_loop != nullptr && m_timer != 0) {
        m_loop->StopTimer(m_timer);
        m_timer = 0;
    }
}

TZemCPUUSageMonitorWinNT::TZemCPUUSageMonitorWinNT(platform::TMainLoop* timerLoop,
                                                   bool excludeOwnProcess,
                                                   const std::vector<std::string>& names,
                                                   const std::string& procRoot)
    : TZemCPUUsageMonitor(timerLoop), m_procRoot(procRoot) {
    // The own process is left out by name, not by process id, so other processes with the same
    // command name are left out as well.
    if (excludeOwnProcess) {
        const std::string own = ProgramBaseName(OwnProgramName());
        if (!own.empty()) {
            m_names.push_back(own);
        }
    }
    for (const auto& name : names) {
        const std::string base = ProgramBaseName(name);
        if (!base.empty()) {
            m_names.push_back(base);
        }
    }
}

TZemCPUUSageMonitorWinNT::~TZemCPUUSageMonitorWinNT() {
    // Ends the timer while this class's part of the object, which Sample works on, still exists.
    // The base destructor then finds no timer left.
    Stop();
}

bool TZemCPUUSageMonitorWinNT::IsAvailable(const std::string& procRoot) {
    std::string line;
    // The space in "cpu " matters: it matches the line that sums all processors and not "cpu0" and
    // the like.
    return ReadFirstLine(procRoot + "/stat", line) && line.rfind("cpu ", 0) == 0;
}

// Forgets the previous collection too, so a later Sample is not compared with counters from before
// the call.
void TZemCPUUSageMonitorWinNT::Prepare() {
    m_prepared = IsAvailable(m_procRoot);
    m_havePrevious = false;
}

// Fills counters with running totals, not with a usage; Sample makes the difference. False means
// that the counters are incomplete and must not be used: one of the eight fields is absent, or the
// process folder cannot be listed.
bool TZemCPUUSageMonitorWinNT::Collect(TCounters& counters) {
    std::string line;
    if (!ReadFirstLine(m_procRoot + "/stat", line) || line.rfind("cpu ", 0) != 0) {
        return false;
    }
    std::istringstream fields(line.substr(4));
    // user nice system idle iowait irq softirq steal (guest time is inside user already).
    std::uint64_t values[8] = {};
    for (auto& value : values) {
        if (!(fields >> value)) {
            return false;
        }
    }
    counters.total = 0;
    for (auto value : values) {
        counters.total += value;
    }
    // Waiting for a disk counts as idle time, so a machine held up by its disk does not read as
    // busy.
    counters.idle = values[3] + values[4];
    counters.excluded = 0;
    // Without names there is nothing to subtract, which saves opening a stat file for each
    // process.
    if (m_names.empty()) {
        return true;
    }
    DIR* dir = ::opendir(m_procRoot.c_str());
    if (dir == nullptr) {
        return false;
    }
    while (dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        // Process folders are named by number; the other entries of the folder are passed over.
        if (*name < '0' || *name > '9') {
            continue;
        }
        std::string stat;
        std::string command;
        std::uint64_t ticks = 0;
        if (!ReadFirstLine(m_procRoot + "/" + name + "/stat", stat) ||
            !ParseProcessStat(stat, command, ticks)) {
            continue;  // a process that ended meanwhile
        }
        for (const auto& excluded : m_names) {
            if (command == excluded) {
                counters.excluded += ticks;
                // Stops at the first match, so a name listed twice does not count a process twice.
                break;
            }
        }
    }
    ::closedir(dir);
    return true;
}

// Usage is the busy share of the time between two collections. Total going from 1000 to 1400, idle
// from 600 to 800 and excluded from 50 to 90 gives 400 in total and 200 - 40 = 160 busy, so 40
// percent.
void TZemCPUUSageMonitorWinNT::Sample() {
    TCounters now;
    if (!Collect(now)) {
        return;
    }
    const TCounters before = m_previous;
    const bool comparable = m_havePrevious;
    // Stored before the comparison is judged, so a reading that cannot be compared still serves as
    // the base of the next one.
    m_previous = now;
    m_havePrevious = true;
    // Equal totals would divide by zero below, and a smaller total would make the unsigned
    // difference wrap round.
    if (!comparable || now.total <= before.total) {
        return;
    }
    const std::int64_t total = static_cast<std::int64_t>(now.total - before.total);
    std::int64_t busy = total - static_cast<std::int64_t>(now.idle - before.idle);
    // A process that ended since the last collection takes its time away from the sum.
    if (now.excluded > before.excluded) {
        busy -= static_cast<std::int64_t>(now.excluded - before.excluded);
    }
    // The processes are read after the summary line, so their time can run a little ahead of it
    // and push the difference below zero.
    if (busy < 0) {
        busy = 0;
    }
    const std::int32_t usage = static_cast<std::int32_t>(busy * 100 / total);
    if (OnSample) {
        OnSample(*this, usage);
    }
}

// Takes the base collection itself, so the first timer tick can already report. When Collect
// fails, no timer is started and m_active keeps its value.
bool TZemCPUUSageMonitorWinNT::Start() {
    if (!m_prepared) {
        return false;
    }
    TCounters first;
    if (!Collect(first)) {
        return false;
    }
    m_previous = first;
    m_havePrevious = true;
    m_active = true;
    StartTimer();
    return true;
}

void TZemCPUUSageMonitorWinNT::Stop() {
    StopTimer();
    m_active = false;
}

TZemCPUUsageAlerter::TZemCPUUsageAlerter(platform::TMainLoop* timerLoop, bool excludeOwnProcess,
                                         const std::vector<std::string>& names,
                                         const std::string& procRoot)
    : TZemCPUUsageAlerter(std::make_unique<TZemCPUUSageMonitorWinNT>(timerLoop, excludeOwnProcess,
                                                                     names, procRoot)) {}

TZemCPUUsageAlerter::TZemCPUUsageAlerter(std::unique_ptr<TZemCPUUsageMonitor> monitor)
    : m_monitor(std::move(monitor)) {
    // The lambda holds this, so the alerter must stay at its address for as long as the monitor
    // can sample.
    m_monitor->OnSample = [this](TZemCPUUsageMonitor&, std::int32_t usage) { HandleSample(usage); };
}

bool TZemCPUUsageAlerter::IsAvailable(const std::string& procRoot) {
    return TZemCPUUSageMonitorWinNT::IsAvailable(procRoot);
}

void TZemCPUUsageAlerter::Prepare() {
    m_monitor->Prepare();
    m_running = m_monitor->Active();
}

void TZemCPUUsageAlerter::SetPeriod(std::int32_t ms) {
    m_monitor->SetPeriod(ms);
}

bool TZemCPUUsageAlerter::Start(bool reportFirst) {
    m_reportFirst = reportFirst;
    // Clears the remembered range, so after a restart a load that is still high is reported again.
    m_aboveHigh = false;
    m_belowLow = false;
    m_sampled = false;
    const bool started = m_monitor->Start();
    m_running = m_monitor->Active();
    return started;
}

void TZemCPUUsageAlerter::Stop() {
    m_monitor->Stop();
    m_running = m_monitor->Active();
}

// Reports a range when it is entered, not while it lasts. With m_high 80 and m_low 20, the samples
// 85, 90, 50, 50, 10 call OnHigh, nothing, OnNormal, nothing, OnLow. The limits themselves, 80 and
// 20, belong to the normal range.
void TZemCPUUsageAlerter::HandleSample(std::int32_t usage) {
    if (usage > m_high) {
        if (!m_aboveHigh) {
            m_aboveHigh = true;
            m_belowLow = false;
            if (OnHigh) {
                OnHigh(*this, usage);
            }
        }
    } else if (usage < m_low) {
        if (!m_belowLow) {
            m_belowLow = true;
            m_aboveHigh = false;
            if (OnLow) {
                OnLow(*this, usage);
            }
        }
    } else if (m_aboveHigh || m_belowLow || (!m_sampled && m_reportFirst)) {
        // Reached on the way back from high or low, or for a first sample in the normal range when
        // m_reportFirst is set.
        m_aboveHigh = false;
        m_belowLow = false;
        if (OnNormal) {
            OnNormal(*this, usage);
        }
    }
    m_sampled = true;
}

}  // namespace IndexEngine
