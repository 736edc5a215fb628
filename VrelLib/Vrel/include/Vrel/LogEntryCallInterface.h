// The logging contract of the libraries: an entry (one operation with severity, date, duration,
// progress, named text fields and a comment) reports its life to a log that the caller supplies.
// Reference counts are interlocked; everything else is up to the implementations.
#pragma once

#include <cstdint>
#include <vector>

#include "Vrel/DateTime.h"
#include "VrelBase/MessageInfo.h"
#include "VrelBase/RefCount.h"
#include "VrelBase/WString.h"

namespace Vrel {

// Entries and logs refer to each other, so the entry's signatures need this name before the log is
// defined.
class LogCallInterface;

// What code doing an operation sees of its log entry. Implementations supply the storage and the
// reporting; this base adds the reference count, the typed field setters and the step from a
// message to its text.
class LogEntryCallInterface : public CountedObject<LogEntryCallInterface> {
public:
    // The values rise with gravity, so severities can be compared as numbers.
    enum EntrySeverities { NORMAL = 0, IMPORTANT = 1, WARNING = 2, AN_ERROR = 3, FATAL = 4 };

    static const WString FIELD_SEVERITY;
    static const WString FIELD_DATE;
    static const WString FIELD_TIME;
    static const WString FIELD_DURATION;
    static const WString FIELD_COMMENT;
    static const WString NAME_NORMAL;
    static const WString NAME_IMPORTANT;
    static const WString NAME_WARNING;
    static const WString NAME_AN_ERROR;
    static const WString NAME_FATAL;

    LogEntryCallInterface() = default;
    LogEntryCallInterface(const LogEntryCallInterface&) = default;
    LogEntryCallInterface& operator=(const LogEntryCallInterface&) = default;
    // Virtual because counted references hold the object as this base type, and deleting it
    // through that type must run the implementation's destructor.
    virtual ~LogEntryCallInterface() = default;

    virtual void Close() = 0;
    // Ending by Cancel is distinct from Close: the log has a separate callback for each.
    virtual void Cancel() = 0;
    virtual bool IsClosed() const = 0;
    virtual void SetLog(const SmartPtr<LogCallInterface>& log) = 0;
    virtual SmartPtr<LogCallInterface> GetLog() const = 0;
    virtual void SetField(const WString& name, const WString& value) = 0;
    // The result is a reference into storage the implementation owns, so a caller that needs the
    // text beyond a later change of the entry should copy it.
    virtual const WString& GetField(const WString& name) const = 0;
    virtual void SetSeverity(EntrySeverities severity) = 0;
    virtual EntrySeverities GetSeverity() const = 0;
    virtual void SetDateTime(const DateTime& date) = 0;
    virtual const DateTime& GetDateTime() const = 0;
    virtual void SetDuration(double seconds) = 0;
    virtual double GetDuration() const = 0;
    virtual void SetProgress(double progress) = 0;
    virtual double GetProgress() const = 0;
    // The message's text in the current language, passed to SetComment(text).
    virtual void SetComment(const SmartPtr<MessageInfo>& comment);
    // Implementations need to supply just this overload, since the message overload ends here.
    // Overriding one hides the other by C++ name lookup, hence the using-declarations in derived
    // classes; the same goes for SetField.
    virtual void SetComment(const WString& comment) = 0;
    virtual const WString& GetComment() const = 0;
    virtual void EnumFields(std::vector<WString>& names) const = 0;

    // Typed fields, written as a wide stream writes them (6 significant digits for a double).
    void SetField(const WString& name, std::int16_t value);
    // A bool or a char promotes to int and lands here, so true is stored as "1" rather than as a
    // word. Where int64_t is long long, an argument of type long is ambiguous and needs a cast.
    void SetField(const WString& name, std::int32_t value);
    void SetField(const WString& name, std::int64_t value);
    void SetField(const WString& name, std::uint16_t value);
    void SetField(const WString& name, std::uint32_t value);
    void SetField(const WString& name, std::uint64_t value);
    // 3.14159265 is stored as 3.14159, so a value that must keep its full precision has to be
    // passed as text.
    void SetField(const WString& name, double value);

protected:
    // Takes back a reference without deleting the object at 0 (for a constructor that handed
    // itself out).
    void DropReference() const { --m_refCount; }

private:
    // The counting base works on the private m_refCount of the class named as its template
    // argument, which takes this friendship.
    friend class CountedObject<LogEntryCallInterface>;
    // A wrapper is an entry too and has a count of its own, separate from that of the entry it
    // wraps.
    SPRefCounter m_refCount;
};

// The receiving side, implemented by whoever wants to show or store entries. LogEntry calls it
// outside its own lock and from whichever thread made the change, so callbacks can overlap and an
// implementation must guard its own state.
class LogCallInterface : public CountedObject<LogCallInterface> {
public:
    // These are plain numbers, not bit flags: CHANGED_FIELD combined with CHANGED_SEVERITY would
    // give 3, which is CHANGED_DATE. Report one code per call, or CHANGED_ALL.
    enum ChangeCodes {
        CHANGED_ALL = 0,
        CHANGED_FIELD = 1,
        CHANGED_SEVERITY = 2,
        CHANGED_DATE = 3,
        CHANGED_DURATION = 4,
        CHANGED_PROGRESS = 5,
    };

    LogCallInterface() = default;
    LogCallInterface(const LogCallInterface&) = default;
    LogCallInterface& operator=(const LogCallInterface&) = default;
    virtual ~LogCallInterface() = default;

    virtual void OnEntryAdded(const SmartPtr<LogEntryCallInterface>& entry) = 0;
    virtual void OnEntryClosed(const SmartPtr<LogEntryCallInterface>& entry) = 0;
    virtual void OnEntryCancelled(const SmartPtr<LogEntryCallInterface>& entry) = 0;
    // The code tells the kind of change but neither the new value nor, for CHANGED_FIELD, the
    // field's name; the log reads those from the entry.
    virtual void OnEntryChanged(const SmartPtr<LogEntryCallInterface>& entry, int change) = 0;

    // A one-line record: an entry for this log, closed at once.
    void AddEntry(const WString& comment, LogEntryCallInterface::EntrySeverities severity);
    void AddEntry(const SmartPtr<MessageInfo>& message,
                  LogEntryCallInterface::EntrySeverities severity);

private:
    friend class CountedObject<LogCallInterface>;
    SPRefCounter m_refCount;
};

// Forwards every operation to another entry.
class BaseLogEntryWrapper : public LogEntryCallInterface {
public:
    // Shares ownership, so the wrapped entry lives at least as long as the wrapper. The entry must
    // not be null, as the forwarders use it without a test.
    explicit BaseLogEntryWrapper(const SmartPtr<LogEntryCallInterface>& entry) : m_entry(entry) {}

    // Closing the wrapper closes the wrapped entry itself, so a sub-operation that is handed a
    // wrapper can end its parent's entry.
    void Close() override { m_entry->Close(); }
    void Cancel() override { m_entry->Cancel(); }
    bool IsClosed() const override { return m_entry->IsClosed(); }
    void SetLog(const SmartPtr<LogCallInterface>& log) override { m_entry->SetLog(log); }
    SmartPtr<LogCallInterface> GetLog() const override { return m_entry->GetLog(); }
    void SetField(const WString& name, const WString& value) override {
        m_entry->SetField(name, value);
    }
    const WString& GetField(const WString& name) const override { return m_entry->GetField(name); }
    void SetSeverity(EntrySeverities severity) override { m_entry->SetSeverity(severity); }
    EntrySeverities GetSeverity() const override { return m_entry->GetSeverity(); }
    void SetDateTime(const DateTime& date) override { m_entry->SetDateTime(date); }
    const DateTime& GetDateTime() const override { return m_entry->GetDateTime(); }
    void SetDuration(double seconds) override { m_entry->SetDuration(seconds); }
    double GetDuration() const override { return m_entry->GetDuration(); }
    // LogEntryProgressWrapper overrides this and GetProgress; its other operations reach the
    // wrapped entry unchanged.
    void SetProgress(double progress) override { m_entry->SetProgress(progress); }
    double GetProgress() const override { return m_entry->GetProgress(); }
    using LogEntryCallInterface::SetComment;
    // A message given to the wrapper arrives here already turned into text, so the wrapped entry's
    // own message overload isn't called.
    void SetComment(const WString& comment) override { m_entry->SetComment(comment); }
    const WString& GetComment() const override { return m_entry->GetComment(); }
    void EnumFields(std::vector<WString>& names) const override { m_entry->EnumFields(names); }
    using LogEntryCallInterface::SetField;

protected:
    // Protected so that derived wrappers can adjust a value and then pass it on to the same entry.
    SmartPtr<LogEntryCallInterface> m_entry;
};

}  // namespace Vrel
