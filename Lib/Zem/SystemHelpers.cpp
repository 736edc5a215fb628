#include "Zem/SystemHelpers.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netdb.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>

#include "Zem/EscapeString.h"
#include "platform/ProgramFolders.h"

namespace Zem {

std::string GetTempFolder() {
    return platform::PrivateTempFolder();
}

std::string GetWindowsFolder() {
    return "/etc/";
}

std::string ExpandEnvironmentVars(const std::string& s) {
    std::string result;
    std::size_t pos = 0;
    while (pos < s.size()) {
        const std::size_t open = s.find('%', pos);
        if (open == std::string::npos) {
            break;
        }
        const std::size_t close = s.find('%', open + 1);
        if (close == std::string::npos) {
            break;
        }
        const std::string name = s.substr(open + 1, close - open - 1);
        const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
        if (value != nullptr) {
            result.append(s, pos, open - pos);
            result += value;
            pos = close + 1;
        } else {
            // Not a known name: the first "%" stays, the second may open a reference.
            result.append(s, pos, close - pos);
            pos = close;
        }
    }
    result.append(s, pos, std::string::npos);
    return result;
}

std::u16string ExpandEnvironmentVarsW(const std::u16string& w) {
    return Utf8ToWide(ExpandEnvironmentVars(WideToUtf8(w)));
}

TWindowsVersion RunningWindowsVersion() {
    return {2, 5, 1};
}

bool IsWindowsVersion(const TWindowsVersion& v, const TWindowsVersion& running) {
    return v.platform == running.platform && v.major == running.major && v.minor == running.minor;
}

bool IsWindowsVersionOrLater(const TWindowsVersion& v, const TWindowsVersion& running) {
    if (v.platform != running.platform) {
        return false;
    }
    return running.major > v.major || (running.major == v.major && running.minor >= v.minor);
}

bool IsWindowsVersion(const TWindowsVersion& v) {
    return IsWindowsVersion(v, RunningWindowsVersion());
}

bool IsWindowsVersionOrLater(const TWindowsVersion& v) {
    return IsWindowsVersionOrLater(v, RunningWindowsVersion());
}

void* GetCodeModuleHandle() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&GetCodeModuleHandle), &info) == 0) {
        return nullptr;
    }
    return info.dli_fbase;
}

namespace {

constexpr int kIoprioWhoProcess = 1;  // a thread id is a "process" for ioprio_set
constexpr int kIoprioClassShift = 13;
constexpr int kIoprioClassIdle = 3;
constexpr int kIoprioClassBestEffort = 2;

int NiceOfLevel(std::int32_t level) {
    switch (level) {
        case 1:
            return -1;
        case 2:
            return 1;
        case 3:
            return -2;
        case 5:
            return 2;
        case 7:
            return -15;
        default:
            return 0;
    }
}

}  // namespace

bool SetThreadPriorityLevel(pid_t thread, std::int32_t level) {
    const pid_t tid = thread != 0 ? thread : static_cast<pid_t>(::syscall(SYS_gettid));
    sched_param param{};
    if (level == 4) {
        if (::sched_setscheduler(tid, SCHED_IDLE, &param) != 0) {
            return false;
        }
        ::syscall(SYS_ioprio_set, kIoprioWhoProcess, tid, kIoprioClassIdle << kIoprioClassShift);
        return true;
    }
    if (::sched_setscheduler(tid, SCHED_OTHER, &param) != 0) {
        return false;
    }
    ::syscall(SYS_ioprio_set, kIoprioWhoProcess, tid,
              (kIoprioClassBestEffort << kIoprioClassShift) | 4);
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), NiceOfLevel(level)) == 0;
}

const char* ThreadPriorityLevelName(std::int32_t level) {
    static const char* const kNames[] = {"Unknown", "Above Normal", "Below Normal", "High", "Idle",
                                         "Lowest",  "Normal",       "Time critical"};
    return level >= 0 && level < 8 ? kNames[level] : kNames[0];
}

const char* ProcessPriorityClassName(std::int32_t priorityClass) {
    static const char* const kNames[] = {"Unknown", "Above Normal", "Below Normal", "High",
                                         "Idle",    "Normal",       "Real-time"};
    return priorityClass >= 0 && priorityClass < 7 ? kNames[priorityClass] : kNames[0];
}

std::int32_t AtomicCompareExchange(std::int32_t& target, std::int32_t newValue,
                                   std::int32_t comparand) {
    std::atomic_ref<std::int32_t> ref(target);
    ref.compare_exchange_strong(comparand, newValue);
    return comparand;
}

std::int32_t AtomicExchange(std::int32_t& target, std::int32_t value) {
    return std::atomic_ref<std::int32_t>(target).exchange(value);
}

std::int32_t AtomicExchangeAdd(std::int32_t& target, std::int32_t delta) {
    return std::atomic_ref<std::int32_t>(target).fetch_add(delta);
}

bool BindDllProc(const std::string& libraryName, std::atomic<void*>& libraryHandle,
                 const std::string& procName, std::atomic<void*>& proc) {
    if (proc.load() != nullptr) {
        return true;
    }
    void* handle = libraryHandle.load();
    if (handle == nullptr) {
        void* loaded = ::dlopen(libraryName.c_str(), RTLD_NOW);
        if (loaded == nullptr) {
            return false;
        }
        void* previous = libraryHandle.exchange(loaded);
        if (previous != nullptr) {
            // Another thread stored a handle meanwhile; the library stays loaded through it.
            ::dlclose(previous);
        }
        handle = loaded;
    }
    void* address = ::dlsym(handle, procName.c_str());
    if (address == nullptr) {
        return false;
    }
    proc.exchange(address);
    return true;
}

void FormatIPAddress(const std::uint8_t* bytes, std::int32_t count, std::string& s) {
    for (std::int32_t i = 0; i < count; ++i) {
        if (i > 0) {
            s += '.';
        }
        s += std::to_string(bytes[i]);
    }
}

std::string GetLocalIPAddress() {
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0) {
        return {};
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &list) != 0 || list == nullptr) {
        return {};
    }
    std::string result;
    const auto* address = reinterpret_cast<const sockaddr_in*>(list->ai_addr);
    FormatIPAddress(reinterpret_cast<const std::uint8_t*>(&address->sin_addr.s_addr), 4, result);
    ::freeaddrinfo(list);
    return result;
}

}  // namespace Zem
