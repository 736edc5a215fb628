// Process and thread ids and the computer name.
#include "platform/ProcessInfo.h"

#include <sys/syscall.h>
#include <unistd.h>

#include "platform/Utf16.h"

namespace platform {

constexpr std::size_t kMaxComputerNameLength = 15;

std::uint32_t CurrentProcessId() {
    return static_cast<std::uint32_t>(::getpid());
}

std::uint32_t CurrentThreadId() {
    return static_cast<std::uint32_t>(::syscall(SYS_gettid));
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
