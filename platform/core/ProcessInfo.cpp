// Process and thread ids and the computer name.
#include "platform/ProcessInfo.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/Utf16.h"

namespace platform {

constexpr std::size_t kMaxComputerNameLength = 15;

std::uint32_t CurrentProcessId() {
    return static_cast<std::uint32_t>(::getpid());
}

namespace {

// Asked for on every hold of a lock, so the system is asked once per thread. A forked child's
// one thread has an id of its own: the fork forgets the id it copied.
thread_local std::uint32_t t_threadId = 0;

void ForgetThreadId() {
    t_threadId = 0;
}

[[maybe_unused]] const int g_forgetOnFork = ::pthread_atfork(nullptr, nullptr, &ForgetThreadId);

}  // namespace

std::uint32_t CurrentThreadId() {
    if (t_threadId == 0) {
        t_threadId = static_cast<std::uint32_t>(::syscall(SYS_gettid));
    }
    return t_threadId;
}

std::u16string ComputerName() {
    char buffer[256] = {};
    if (::gethostname(buffer, sizeof buffer - 1) != 0) {
        return std::u16string();
    }
    std::u16string name = Utf8ToUtf16(buffer);
    if (name.size() > kMaxComputerNameLength) {
        name.resize(kMaxComputerNameLength);
        // Never leave half of a surrogate pair at the end.
        if (IsHighSurrogate(name.back())) {
            name.pop_back();
        }
    }
    return name;
}

}  // namespace platform
