// The process-wide sink for events that concern the whole process (termination, unhandled
// exceptions, disk space and memory running out, forced shutdown), and the context of an event.
// The current-sink variable is guarded by a critical section; a sink's operations run on the
// thread where the event arose and must be safe from any thread.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "VrelBase/RefCount.h"
#include "VrelBase/WString.h"

namespace platform {
struct EXCEPTION_POINTERS;
}

namespace Vrel {

class BaseException;
template <class Offset>
class BinaryStreamT;

class NotificationContext {
public:
    // The computer's name and the current process and thread ids.
    NotificationContext();
    // The current process and thread ids with the given name and pointers; no computer name.
    NotificationContext(const std::string& threadName, const BaseException* exception,
                        const std::exception* stdException,
                        const platform::EXCEPTION_POINTERS* exceptionPointers);

    const WString& MachineName() const { return m_machineName; }
    void MachineName(const WString& name) { m_machineName = name; }
    std::uint32_t ProcessId() const { return m_processId; }
    void ProcessId(std::uint32_t id) { m_processId = id; }
    std::uint32_t ThreadId() const { return m_threadId; }
    void ThreadId(std::uint32_t id) { m_threadId = id; }
    const std::string& ThreadName() const { return m_threadName; }
    void ThreadName(const std::string& name) { m_threadName = name; }
    const BaseException* Exception() const { return m_exception; }
    void Exception(const BaseException* exception) { m_exception = exception; }
    const std::exception* StdException() const { return m_stdException; }
    void StdException(const std::exception* exception) { m_stdException = exception; }
    const platform::EXCEPTION_POINTERS* ExceptionPointers() const { return m_exceptionPointers; }
    void ExceptionPointers(const platform::EXCEPTION_POINTERS* pointers) {
        m_exceptionPointers = pointers;
    }
    const WString& Path() const { return m_path; }
    void Path(const WString& path) { m_path = path; }
    // A narrow path is UTF-8, as every path of the system.
    void Path(const std::string& path);

private:
    WString m_machineName;
    std::uint32_t m_processId;
    std::uint32_t m_threadId;
    std::string m_threadName;
    const BaseException* m_exception;                         // borrowed
    const std::exception* m_stdException;                     // borrowed
    const platform::EXCEPTION_POINTERS* m_exceptionPointers;  // borrowed
    WString m_path;
};

BinaryStreamT<unsigned>& operator<<(BinaryStreamT<unsigned>& stream,
                                    const NotificationContext& context);
BinaryStreamT<unsigned>& operator>>(BinaryStreamT<unsigned>& stream, NotificationContext& context);

class GlobalNotifications : public CountedObject<GlobalNotifications> {
public:
    GlobalNotifications() = default;
    virtual ~GlobalNotifications();

    virtual void UnhandledException(const NotificationContext& context);
    virtual void UnhandledExceptionInfo(const platform::EXCEPTION_POINTERS* pointers);
    // The base class ends the process.
    virtual void UnexpectedException();
    // The base class ends the process.
    virtual void Terminate();
    virtual void AvailableDiskSpaceIsGettingLow(const NotificationContext& context);
    virtual void NoMoreAvailableDiskSpace(const NotificationContext& context);
    virtual void NoMoreAvailableMemory(const NotificationContext& context);
    virtual void ForceShutdown(const WString& reason);

    // Makes `sink` the current sink and returns the one that was current before.
    static SmartPtr<GlobalNotifications> SetNotificationInterface(
        const SmartPtr<GlobalNotifications>& sink);
    // The current sink; the caller holds a reference of its own.
    static SmartPtr<GlobalNotifications> GetNotificationInterface();

private:
    friend class CountedObject<GlobalNotifications>;
    SPRefCounter m_refCount;
};

}  // namespace Vrel
