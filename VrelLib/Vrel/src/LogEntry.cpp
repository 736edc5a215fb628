// Log entries: the contract's constants and helpers, the entry and the progress wrapper.
//
// Binary form of an entry, little-endian: field count (4), then each field's name and value
// (wide strings with their length prefix), severity (4), date (4), duration (8-byte double,
// -1.0 while running), progress (8-byte double).
#include "Vrel/LogEntry.h"

#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>

#include "Vrel/WideStream.h"
#include "platform/Time.h"

namespace Vrel {

// Of these names the entry itself fills only FIELD_COMMENT in its field map. Severity, date and
// duration live in members of their own, so %severity% in a comment finds text only if someone has
// set a field of that name.
const WString LogEntryCallInterface::FIELD_SEVERITY = u"severity";
const WString LogEntryCallInterface::FIELD_DATE = u"date";
const WString LogEntryCallInterface::FIELD_TIME = u"time";
const WString LogEntryCallInterface::FIELD_DURATION = u"duration";
const WString LogEntryCallInterface::FIELD_COMMENT = u"comment";
const WString LogEntryCallInterface::NAME_NORMAL = u"NORMAL";
const WString LogEntryCallInterface::NAME_IMPORTANT = u"IMPORTANT";
const WString LogEntryCallInterface::NAME_WARNING = u"WARNING";
const WString LogEntryCallInterface::NAME_AN_ERROR = u"ERROR";
const WString LogEntryCallInterface::NAME_FATAL = u"FATAL";

// The text is fetched once, at this call. The entry keeps the resulting string and not the message
// object.
void LogEntryCallInterface::SetComment(const SmartPtr<MessageInfo>& comment) {
    SetComment(comment->GetMsg(false, VrelMessages::Current));
}

namespace {

template <class Value>
WString StreamText(Value value) {
    WideOutStream stream;
    stream << value;
    return stream.str();
}

}  // namespace

// The integer overloads widen to 64 bits, which keeps the value, so StreamText is needed for just
// three types: int64, uint64 and double. They all end in the text overload of SetField.
void LogEntryCallInterface::SetField(const WString& name, std::int16_t value) {
    SetField(name, StreamText(std::int64_t{value}));
}
void LogEntryCallInterface::SetField(const WString& name, std::int32_t value) {
    SetField(name, StreamText(std::int64_t{value}));
}
void LogEntryCallInterface::SetField(const WString& name, std::int64_t value) {
    SetField(name, StreamText(value));
}
void LogEntryCallInterface::SetField(const WString& name, std::uint16_t value) {
    SetField(name, StreamText(std::uint64_t{value}));
}
void LogEntryCallInterface::SetField(const WString& name, std::uint32_t value) {
    SetField(name, StreamText(std::uint64_t{value}));
}
void LogEntryCallInterface::SetField(const WString& name, std::uint64_t value) {
    SetField(name, StreamText(value));
}
void LogEntryCallInterface::SetField(const WString& name, double value) {
    SetField(name, StreamText(value));
}

// The log receives two events from this call: the constructor reports the entry as added, and
// Close fixes its duration and reports it as closed.
void LogCallInterface::AddEntry(const WString& comment,
                                LogEntryCallInterface::EntrySeverities severity) {
    SmartPtr<LogEntry> entry(new LogEntry(SmartPtr<LogCallInterface>(this), comment, severity));
    entry->Close();
}

void LogCallInterface::AddEntry(const SmartPtr<MessageInfo>& message,
                                LogEntryCallInterface::EntrySeverities severity) {
    AddEntry(message->GetMsg(false, VrelMessages::Current), severity);
}

LogEntry::LogEntry(const SmartPtr<LogCallInterface>& log, const WString& comment,
                   EntrySeverities severity)
    : m_log(log) {
    Start(comment, severity);
}

LogEntry::LogEntry(const SmartPtr<LogCallInterface>& log, const SmartPtr<MessageInfo>& comment,
                   EntrySeverities severity)
    : m_log(log) {
    Start(comment->GetMsg(false, VrelMessages::Current), severity);
}

// Shared by both constructors. The members are filled before the log is told, because OnEntryAdded
// may already read them.
void LogEntry::Start(const WString& comment, EntrySeverities severity) {
    m_fields[FIELD_COMMENT] = comment;
    m_severity = severity;
    m_date = DateTime::GetCurrentDateTime();
    m_startTick = platform::GetTickCount();
    // A negative duration marks a running entry; DurationLocked then measures from m_startTick.
    m_duration = -1.0;
    m_progress = 0.0;
    // Starting at 1.0 makes the first progress value below 1.0 count as a step back, so
    // SetProgress reports it at once, however small it is.
    m_lastReportedProgress = 1.0;
    if (!m_log.IsNull()) {
        // The entry holds a reference to itself during the call, so the log may keep one.
        AddRef();
        m_log->OnEntryAdded(SmartPtr<LogEntryCallInterface>(this));
        // Back to the count the log left, without deleting an entry that nobody holds yet.
        DropReference();
    }
}

LogEntry::~LogEntry() = default;

// Callers copy m_log under m_lock and call this after releasing the lock, so the log's callback
// can use the entry from other threads without deadlock. A null log means the entry is detached
// and nothing is sent.
void LogEntry::Notify(const SmartPtr<LogCallInterface>& log, int change) {
    if (!log.IsNull()) {
        log->OnEntryChanged(SmartPtr<LogEntryCallInterface>(this), change);
    }
}

// The caller must hold m_lock. A fixed duration is returned as it is, otherwise the seconds since
// m_startTick.
double LogEntry::DurationLocked() const {
    if (m_duration >= 0) {
        return m_duration;
    }
    // The difference is taken modulo 2^32, so a wrap of the tick counter does no harm: start
    // 0xFFFFFF00 and now 0x100 give 0x200, which is 512 ms or 0.512 s. Spans below 2^31 ms, about
    // 24.8 days, come out positive.
    const auto elapsed = static_cast<std::int32_t>(platform::GetTickCount() - m_startTick);
    return elapsed / 1000.0;
}

// Freezes the duration and detaches the log in one locked step, then reports. A second call finds
// a duration that is already fixed and no log, so it changes nothing and sends no event.
void LogEntry::Close() {
    SmartPtr<LogCallInterface> log;
    {
        std::lock_guard<VrelThread::CriticalSection> lock(m_lock);
        m_duration = DurationLocked();
        log = m_log;
        m_log.Reset();
    }
    if (!log.IsNull()) {
        log->OnEntryClosed(SmartPtr<LogEntryCallInterface>(this));
    }
}

// Unlike Close, this leaves m_duration alone, so an entry that was running keeps counting after it
// is cancelled.
void LogEntry::Cancel() {
    SmartPtr<LogCallInterface> log;
    {
        std::lock_guard<VrelThread::CriticalSection> lock(m_lock);
        log = m_log;
        m_log.Reset();
    }
    if (!log.IsNull()) {
        log->OnEntryCancelled(SmartPtr<LogEntryCallInterface>(this));
    }
}

// Being closed means having no log. A cancelled entry and one created with a null log therefore
// also count as closed.
bool LogEntry::IsClosed() const {
    return m_log.IsNull();
}

// Moves the entry to another log. The old log sees it as cancelled before the new one sees it as
// added, and passing the current log again produces both events too.
void LogEntry::SetLog(const SmartPtr<LogCallInterface>& log) {
    SmartPtr<LogCallInterface> old;
    {
        std::lock_guard<VrelThread::CriticalSection> lock(m_lock);
        old = m_log;
        m_log = log;
    }
    // One reference is held across both calls, so an old log that drops its own reference does not
    // end the entry before the new log has seen it.
    SmartPtr<LogEntryCallInterface> self(this);
    if (!old.IsNull()) {
        old->OnEntryCancelled(self);
    }
    if (!log.IsNull()) {
        log->OnEntryAdded(self);
    }
}

SmartPtr<LogCallInterface> LogEntry::GetLog() const {
    std::lock_guard<VrelThread::CriticalSection> lock(m_lock);
    return m_log;
}

void LogEntry::SetField(const WString& name, const WString& value) {
    SmartPtr<LogCallInterface> log;
    {
        std::lock_guard<VrelThread::CriticalSection> lock(m_lock);
        m_fields[name] = value;
        // Any field may be named by a %name% placeholder in the comment, so every field change
        // discards the expanded text that GetComment caches.
        m_comment.clear();
        log = m_log;
    }
    Notify(log, LogCallInterface::CHANGED_FIELD);
}

// Returns a reference into m_fields, or to one shared empty string when the name is unknown, so a
// missing field and an empty one look the same. The reference follows later SetField calls and
// ends when operator>> replaces the map.
const WString& LogEntry::GetField(const WString& name) const {
    static const WString empty;
    std::lock_guard<VrelThread::CriticalSection> lock(m_lock);
    const auto it = m_fields.find(name);
    return it != m_fields.end() ? it->second : empty;
}

void LogEntry::SetSeverity(EntrySeverities severity) {
    SmartPtr<LogCallInterface> log;
    {
        std::lock_guard<VrelThread::CriticalSection> lock(m_lock);
        m_severity = severity;
        log = m_log;
    }
    Notify(log, LogCallInterface::CHANGED_SEVERITY);
}

LogEntryCallInterface::EntrySeverities LogEntry::GetSeverity() const {
    std::lock_guard<VrelThread::CriticalSection> lock(m_lock);
    return m_severity;
}

void LogEntry::SetDateTime(const DateTime& date) {
    SmartPtr<LogCallInterface> log;
    {
        std::lock_guard<VrelThread::CriticalSection> lock(m_lock);
        m_date = date;
        log = m_log;
    }
    Notify(log, LogCallInterface::CHANGED_DATE);
}

const DateTime& LogEntry::GetDateTime() const {
    std::lock_guard<VrelThread::CriticalSection> lock(m_lock);
    return m_date;
}

// Any negative value is stored as -1.0 and sets the entry running again, counted from the original
// m_startTick and not from this call.
void LogEntry::SetDuration(double seconds) {
    SmartPtr<LogCallInterface> log;
    {
        std::lock_guard<VrelThread::CriticalSection> lock(m_lock);
        m_duration = seconds < 0 ? -1.0 : seconds;
        log = m_log;
    }
    Notify(log, LogCallInterface::CHANGED_DURATION);
}

double LogEntry::GetDuration() const {
    std::lock_guard<VrelThread::CriticalSection> lock(m_lock);
    return DurationLocked();
}

// Stores every value but thins out the notifications. After 0.10 was reported, 0.13 stays silent
// and 0.16 is reported, being at least 0.05 higher. Steps back and values within 0.0001 of 0 or 1
// are reported too, unless they equal the last reported value.
void LogEntry::SetProgress(double progress) {
    SmartPtr<LogCallInterface> log;
    bool report = false;
    {
        std::lock_guard<VrelThread::CriticalSection> lock(m_lock);
        m_progress = progress;
        if (progress != m_lastReportedProgress) {
            report = progress < m_lastReportedProgress ||
                     progress >= m_lastReportedProgress + 0.05 || std::fabs(progress) <= 0.0001 ||
                     std::fabs(progress - 1.0) <= 0.0001;
        }
        if (report) {
            // Moves only on a report, so many small steps add up to the 0.05 threshold instead of
            // being lost one by one.
            m_lastReportedProgress = progress;
            log = m_log;
        }
    }
    if (report) {
        Notify(log, LogCallInterface::CHANGED_PROGRESS);
    }
}

double LogEntry::GetProgress() const {
    std::lock_guard<VrelThread::CriticalSection> lock(m_lock);
    return m_progress;
}

void LogEntry::SetComment(const WString& comment) {
    SetField(FIELD_COMMENT, comment);
}

// Expands %name% placeholders in the comment field: "Copied %count% files" with count set to 3
// gives "Copied 3 files". The result is cached in m_comment, and the returned reference is to that
// cache, so it changes after the next field change. Inserted values are not expanded again.
const WString& LogEntry::GetComment() const {
    std::lock_guard<VrelThread::CriticalSection> lock(m_lock);
    if (!m_comment.empty()) {
        return m_comment;
    }
    const auto found = m_fields.find(FIELD_COMMENT);
    const WString source = found != m_fields.end() ? found->second : WString();
    WString result;
    std::size_t position = 0;
    while (position < source.size()) {
        const std::size_t open = source.find(u'%', position);
        if (open == WString::npos) {
            break;
        }
        result.append(source, position, open - position);
        // Whichever comes first decides: a second '%' closes a placeholder, a space shows that
        // there is none. Field names with spaces can therefore not be used in placeholders.
        const std::size_t close = source.find_first_of(u"% ", open + 1);
        if (close == WString::npos) {
            // A lone '%' up to the end stays as it is.
            result.append(source, open, WString::npos);
            position = source.size();
            break;
        }
        if (source[close] == u' ') {
            // The '%' is ordinary text.
            result.append(source, open, close - open);
            // Scanning goes on at the space, so in "50% of %name%" the later placeholder is still
            // found.
            position = close;
            continue;
        }
        // GetField takes m_lock again while this method holds it, so the lock must allow re-entry
        // by the same thread.
        result += GetField(source.substr(open + 1, close - open - 1));
        position = close + 1;
    }
    if (position < source.size()) {
        result.append(source, position, WString::npos);
    }
    m_comment = result;
    return m_comment;
}

void LogEntry::EnumFields(std::vector<WString>& names) const {
    std::lock_guard<VrelThread::CriticalSection> lock(m_lock);
    names.clear();
    for (const auto& field : m_fields) {
        names.push_back(field.first);
    }
}

// The duration is written raw, so a running entry is stored as -1.0 and still runs when read back.
// The expanded comment is not written, since it can be rebuilt from the fields.
BinaryStream& operator<<(BinaryStream& stream, const LogEntry& entry) {
    std::lock_guard<VrelThread::CriticalSection> lock(entry.m_lock);
    stream << static_cast<std::uint32_t>(entry.m_fields.size());
    for (const auto& [name, value] : entry.m_fields) {
        stream << name << value;
    }
    stream << static_cast<std::int32_t>(entry.m_severity) << entry.m_date << entry.m_duration
           << entry.m_progress;
    return stream;
}

BinaryStream& operator>>(BinaryStream& stream, LogEntry& entry) {
    SmartPtr<LogCallInterface> log;
    {
        std::lock_guard<VrelThread::CriticalSection> lock(entry.m_lock);
        std::uint32_t count = 0;
        stream >> count;
        // Everything is read into locals and assigned only at the end, so an exception while
        // reading leaves the entry as it was.
        std::map<WString, WString> fields;
        for (std::uint32_t i = 0; i < count; ++i) {
            WString name;
            WString value;
            stream >> name >> value;
            // emplace keeps the first value when a name occurs twice in the stream.
            fields.emplace(std::move(name), std::move(value));
        }
        std::int32_t severity = 0;
        DateTime date;
        double duration = 0;
        double progress = 0;
        stream >> severity >> date >> duration >> progress;
        entry.m_fields = std::move(fields);
        entry.m_severity = static_cast<LogEntryCallInterface::EntrySeverities>(severity);
        entry.m_date = date;
        entry.m_duration = duration;
        entry.m_progress = progress;
        entry.m_comment.clear();
        // Tick counts mean nothing outside the session that took them, so the start tick is
        // rebuilt from the date. An entry dated 90 seconds ago starts 90000 ticks before now, and
        // a running one then reports about 90 s.
        const std::int32_t elapsed = DateTime::GetCurrentDateTime() - date;
        entry.m_startTick = platform::GetTickCount() - static_cast<std::uint32_t>(elapsed) * 1000u;
        log = entry.m_log;
    }
    entry.Notify(log, LogCallInterface::CHANGED_ALL);
    return stream;
}

// Maps the range 0 to 1 of a partial task onto its section of the whole entry. With offset 0.5 and
// scale 0.25, 0.4 becomes 0.6.
void LogEntryProgressWrapper::SetProgress(double progress) {
    m_entry->SetProgress(m_offset + progress * m_scale);
}

double LogEntryProgressWrapper::GetProgress() const {
    const double progress = (m_entry->GetProgress() - m_offset) / m_scale;
    // The entry may stand before or after this section, so the mapped value is clamped to 0 or 1.
    return progress < 0 ? 0 : progress > 1 ? 1 : progress;
}

}  // namespace Vrel
