// The libraries' log entry: a record of one operation that measures its duration, keeps named
// text fields, expands its comment from them, filters progress reports and tells its log of
// every change; and the wrapper that maps a sub-operation's progress into a slice of its
// parent's. Every operation may come from any thread: the entry holds a recursive lock, and it
// tells its log outside the lock.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Vrel/LogEntryCallInterface.h"
#include "VrelBase/BinaryStream.h"
#include "VrelMem/CriticalSection.h"

namespace Vrel {

class LogEntry : public LogEntryCallInterface {
public:
    explicit LogEntry(const SmartPtr<LogCallInterface>& log = SmartPtr<LogCallInterface>(),
                      const WString& comment = WString(), EntrySeverities severity = NORMAL);
    LogEntry(const SmartPtr<LogCallInterface>& log, const SmartPtr<MessageInfo>& comment,
             EntrySeverities severity);
    ~LogEntry() override;

    void Close() override;
    void Cancel() override;
    bool IsClosed() const override;
    void SetLog(const SmartPtr<LogCallInterface>& log) override;
    SmartPtr<LogCallInterface> GetLog() const override;
    using LogEntryCallInterface::SetField;
    void SetField(const WString& name, const WString& value) override;
    const WString& GetField(const WString& name) const override;
    void SetSeverity(EntrySeverities severity) override;
    EntrySeverities GetSeverity() const override;
    void SetDateTime(const DateTime& date) override;
    const DateTime& GetDateTime() const override;
    void SetDuration(double seconds) override;
    double GetDuration() const override;
    void SetProgress(double progress) override;
    double GetProgress() const override;
    using LogEntryCallInterface::SetComment;
    void SetComment(const WString& comment) override;
    const WString& GetComment() const override;
    void EnumFields(std::vector<WString>& names) const override;

    friend BinaryStream& operator<<(BinaryStream& stream, const LogEntry& entry);
    friend BinaryStream& operator>>(BinaryStream& stream, LogEntry& entry);

private:
    void Start(const WString& comment, EntrySeverities severity);
    // Tells the log (as it was under the lock) outside the lock.
    void Notify(const SmartPtr<LogCallInterface>& log, int change);
    double DurationLocked() const;

    SmartPtr<LogCallInterface> m_log;     // guarded by m_lock
    std::map<WString, WString> m_fields;  // guarded by m_lock
    EntrySeverities m_severity;           // guarded by m_lock
    DateTime m_date;                      // guarded by m_lock
    std::uint32_t m_startTick;            // guarded by m_lock
    double m_duration;                    // guarded by m_lock; -1.0 while running
    double m_progress;                    // guarded by m_lock
    double m_lastReportedProgress;        // guarded by m_lock
    mutable VrelThread::CriticalSection m_lock;
    mutable WString m_comment;  // guarded by m_lock; empty when not expanded
};

class LogEntryProgressWrapper : public BaseLogEntryWrapper {
public:
    LogEntryProgressWrapper(const SmartPtr<LogEntryCallInterface>& entry, double offset,
                            double scale)
        : BaseLogEntryWrapper(entry), m_offset(offset), m_scale(scale) {}

    void SetProgress(double progress) override;
    double GetProgress() const override;

private:
    double m_offset;
    double m_scale;
};

}  // namespace Vrel
