// The daily log: one text file per day ("yyyymmdd.log") in the Logs folder of the user data
// folder, written through the trace writer, rolled over at the first message of a new day,
// keeping the files of the last LogHistory days (1 to 10).
// Thread-safe: every call holds the log's process-wide lock; the trace's lock is taken inside.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Zem/DateTimeHelpers.h"
#include "Zem/ZemTrace.h"

namespace Zem {

class TQuorLog {
public:
    // The log over a trace, a logs folder (with a trailing "/"), a local clock and the
    // days-to-keep setting. A log that cannot start stays disabled.
    TQuorLog(TZemTrace& trace, std::string logsFolder, std::function<TDateTime()> clock,
             std::function<std::int32_t()> logHistory);
    ~TQuorLog();
    TQuorLog(const TQuorLog&) = delete;
    TQuorLog& operator=(const TQuorLog&) = delete;

    bool Enabled() const { return m_enabled; }
    const std::string& LogsFolder() const { return m_logsFolder; }
    void Log(const std::string& text);
    void LogFmt(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Closes the day's file and opens today's when the day changed; removes old days.
    void RollOver();

private:
    void RemoveOldLogs(std::int32_t today);

    TZemTrace& m_trace;
    bool m_enabled = false;
    std::string m_logsFolder;
    std::int32_t m_currentDay = 0;
    std::function<TDateTime()> m_clock;
    std::function<std::int32_t()> m_logHistory;
};

// The process-wide log over the process-wide trace, created on first use.
TQuorLog& GetQuorLog();
// Frees the log, then deletes every "*.log" file of the logs folder and the folder itself.
void DeleteAllLogs();

}  // namespace Zem
