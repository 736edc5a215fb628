// The process-wide notification sink and the context of an event.
#include "VrelBase/GlobalNotifications.h"

#include <cstdlib>

#include "VrelBase/BinaryStream.h"
#include "VrelMem/CriticalSection.h"
#include "platform/ProcessInfo.h"
#include "platform/Utf16.h"

namespace Vrel {
namespace {

struct SinkState {
    VrelThread::CriticalSection criticalSection;
    OnTheStack<GlobalNotifications> defaultSink;
    SmartPtr<GlobalNotifications> current{&defaultSink};
};

// Never destroyed: the handlers may report while the process ends.
SinkState& State() {
    static SinkState* state = new SinkState();
    return *state;
}

// Made when the library is loaded.
[[maybe_unused]] const bool g_sinkReady = (State(), true);

}  // namespace

NotificationContext::NotificationContext()
    : m_machineName(platform::ComputerName()),
      m_processId(platform::CurrentProcessId()),
      m_threadId(platform::CurrentThreadId()),
      m_exception(nullptr),
      m_stdException(nullptr),
      m_exceptionPointers(nullptr) {}

NotificationContext::NotificationContext(const std::string& threadName,
                                         const BaseException* exception,
                                         const std::exception* stdException,
                                         const platform::EXCEPTION_POINTERS* exceptionPointers)
    : m_processId(platform::CurrentProcessId()),
      m_threadId(platform::CurrentThreadId()),
      m_threadName(threadName),
      m_exception(exception),
      m_stdException(stdException),
      m_exceptionPointers(exceptionPointers) {}

void NotificationContext::Path(const std::string& path) {
    m_path = platform::Utf8ToUtf16(path);
}

BinaryStreamT<unsigned>& operator<<(BinaryStreamT<unsigned>& stream,
                                    const NotificationContext& context) {
    stream << context.MachineName() << context.ProcessId() << context.ThreadId()
           << context.ThreadName() << context.Path();
    return stream;
}

BinaryStreamT<unsigned>& operator>>(BinaryStreamT<unsigned>& stream, NotificationContext& context) {
    WString machineName;
    std::uint32_t processId = 0;
    std::uint32_t threadId = 0;
    std::string threadName;
    WString path;
    stream >> machineName >> processId >> threadId >> threadName >> path;
    context.MachineName(machineName);
    context.ProcessId(processId);
    context.ThreadId(threadId);
    context.ThreadName(threadName);
    context.Path(path);
    context.Exception(nullptr);
    context.StdException(nullptr);
    context.ExceptionPointers(nullptr);
    return stream;
}

GlobalNotifications::~GlobalNotifications() = default;

void GlobalNotifications::UnhandledException(const NotificationContext&) {}
void GlobalNotifications::UnhandledExceptionInfo(const platform::EXCEPTION_POINTERS*) {}
void GlobalNotifications::UnexpectedException() {
    std::abort();
}
void GlobalNotifications::Terminate() {
    std::abort();
}
void GlobalNotifications::AvailableDiskSpaceIsGettingLow(const NotificationContext&) {}
void GlobalNotifications::NoMoreAvailableDiskSpace(const NotificationContext&) {}
void GlobalNotifications::NoMoreAvailableMemory(const NotificationContext&) {}
void GlobalNotifications::ForceShutdown(const WString&) {}

SmartPtr<GlobalNotifications> GlobalNotifications::SetNotificationInterface(
    const SmartPtr<GlobalNotifications>& sink) {
    SinkState& state = State();
    VrelThread::Lock lock(state.criticalSection);
    SmartPtr<GlobalNotifications> previous = state.current;
    state.current = sink;
    return previous;
}

SmartPtr<GlobalNotifications> GlobalNotifications::GetNotificationInterface() {
    SinkState& state = State();
    VrelThread::Lock lock(state.criticalSection);
    return state.current;
}

}  // namespace Vrel
