#include "Zem/QuorLog.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "Zem/AppConfigProvider.h"
#include "Zem/FileHelpers.h"

namespace Zem {

namespace {

constexpr std::int32_t kMaxDaysKept = 10;

std::recursive_mutex& LogLock() {
    static std::recursive_mutex lock;
    return lock;
}

std::string LogFileName(const std::string& folder, std::int32_t day) {
    return folder + FormatDayStamp(day) + ".log";
}

// The "*.log" files of a folder (not its sub-folders).
std::vector<std::string> LogFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        struct stat st {};
        const std::string name = entry->d_name;
        if (::fnmatch("*.log", name.c_str(), 0) == 0 &&
            ::lstat((folder + name).c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
            names.push_back(name);
        }
    }
    ::closedir(dir);
    return names;
}

}  // namespace

TQuorLog::TQuorLog(TZemTrace& trace, std::string logsFolder, std::function<TDateTime()> clock,
                   std::function<std::int32_t()> logHistory)
    : m_trace(trace),
      m_logsFolder(std::move(logsFolder)),
      m_clock(std::move(clock)),
      m_logHistory(std::move(logHistory)) {
    std::lock_guard<std::recursive_mutex> hold(LogLock());
    try {
        if (!EnsureFolder(m_logsFolder)) {
            return;
        }
        m_trace.SetAppend(true);
        m_trace.SetClock(m_clock);
        RollOver();
        m_enabled = true;
        Log("");
        Log("Log started - " + FormatDateTimeText(m_clock()));
        Log("----------------------------------");
    } catch (...) {
        m_enabled = false;
    }
}

TQuorLog::~TQuorLog() {
    std::lock_guard<std::recursive_mutex> hold(LogLock());
    if (m_enabled) {
        Log("Log closing - " + FormatDateTimeText(m_clock()));
    }
    m_trace.CloseFile();
}

void TQuorLog::Log(const std::string& text) {
    if (!m_enabled) {
        return;
    }
    std::lock_guard<std::recursive_mutex> hold(LogLock());
    try {
        RollOver();
    } catch (...) {
        // The line still goes to the file that is open.
    }
    m_trace.TraceMarked(text, 0);
}

void TQuorLog::LogFmt(const char* format, ...) {
    if (!m_enabled) {
        return;
    }
    va_list args;
    va_start(args, format);
    char buffer[1024];
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    std::string text;
    if (n >= static_cast<int>(sizeof buffer)) {
        text.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, copy);
        text.resize(static_cast<std::size_t>(n));
    } else if (n > 0) {
        text.assign(buffer, static_cast<std::size_t>(n));
    }
    va_end(copy);
    va_end(args);
    Log(text);
}

void TQuorLog::RollOver() {
    const std::int32_t today = DayOf(m_clock());
    if (m_currentDay >= today) {
        return;
    }
    std::lock_guard<std::recursive_mutex> hold(LogLock());
    if (m_currentDay >= today) {
        return;
    }
    m_trace.CloseFile();
    RemoveOldLogs(today);
    m_currentDay = today;
    m_trace.SetFileName(LogFileName(m_logsFolder, today));
}

void TQuorLog::RemoveOldLogs(std::int32_t today) {
    std::int32_t keep = m_logHistory ? m_logHistory() : 1;
    keep = std::max(1, std::min(keep, kMaxDaysKept));
    std::set<std::string> kept;
    for (std::int32_t i = 0; i < keep; ++i) {
        kept.insert(FormatDayStamp(today - i) + ".log");
    }
    for (const std::string& name : LogFilesIn(m_logsFolder)) {
        if (kept.count(name) == 0) {
            ::unlink((m_logsFolder + name).c_str());
        }
    }
}

namespace {

std::unique_ptr<TQuorLog>& TheLog() {
    static std::unique_ptr<TQuorLog> log;
    return log;
}

std::string DefaultLogsFolder() {
    std::string folder;
    GetUserDataFolder(folder);
    return IncludeTrailingPathDelimiter(folder) + "Logs/";
}

void FreeLog() {
    std::lock_guard<std::recursive_mutex> hold(LogLock());
    TheLog().reset();
}

}  // namespace

TQuorLog& GetQuorLog() {
    std::lock_guard<std::recursive_mutex> hold(LogLock());
    TZemTrace& trace = GetZemTrace();
    std::unique_ptr<TQuorLog>& log = TheLog();
    if (log == nullptr) {
        log = std::make_unique<TQuorLog>(trace, DefaultLogsFolder(), &NowLocal,
                                         [] { return GetAppConfigProvider().LogHistory(); });
        // The log closes at exit while the trace and the settings it reads still exist: they
        // were first used above, so this handler runs before their destructors.
        static std::once_flag registered;
        std::call_once(registered, [] { std::atexit(&FreeLog); });
    }
    return *log;
}

void DeleteAllLogs() {
    std::lock_guard<std::recursive_mutex> hold(LogLock());
    std::unique_ptr<TQuorLog>& log = TheLog();
    const std::string folder = log != nullptr ? log->LogsFolder() : DefaultLogsFolder();
    log.reset();
    for (const std::string& name : LogFilesIn(folder)) {
        ::unlink((folder + name).c_str());
    }
    ::rmdir(folder.c_str());
}

}  // namespace Zem
