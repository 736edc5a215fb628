// Small services over the operating system: the temporary folder, environment expansion,
// version tests, the module that holds the code, thread priorities by level, interlocked
// operations, binding a library function on first use, and the local IP address.
// Thread-safe: the interlocked functions and BindDllProc from any thread; the rest keep no state.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "vcl/Exception.h"

namespace Zem {

// The private per-user temporary folder (mode 0700) with a trailing "/"; empty on failure.
std::string GetTempFolder();
// The system folder that plays the part of the Windows folder here: the system configuration
// folder "/etc/".
std::string GetWindowsFolder();

// Environment references (%NAME%) replaced by their values; an unknown name stays as written.
std::string ExpandEnvironmentVars(const std::string& s);
std::u16string ExpandEnvironmentVarsW(const std::u16string& w);

struct TWindowsVersion {
    std::int32_t platform;  // 1 Windows 9x, 2 NT
    std::int32_t major;
    std::int32_t minor;
};
// The system version this layer behaves as: the NT family, 5.1.
TWindowsVersion RunningWindowsVersion();
bool IsWindowsVersion(const TWindowsVersion& v);
bool IsWindowsVersionOrLater(const TWindowsVersion& v);
// The same tests against a given running version.
bool IsWindowsVersion(const TWindowsVersion& v, const TWindowsVersion& running);
bool IsWindowsVersionOrLater(const TWindowsVersion& v, const TWindowsVersion& running);

// The load address of the program or library that holds this code.
void* GetCodeModuleHandle();

// Priority levels: 1 above normal, 2 below normal, 3 highest, 4 idle, 5 lowest, 7 time critical,
// any other normal. The thread is a kernel thread id (0: the calling thread). Idle is the idle
// scheduling class with the idle I/O class; the others are nice values of the normal class
// (raising a priority needs the right to do so).
bool SetThreadPriorityLevel(pid_t thread, std::int32_t level);
// The display names of levels 0 to 7 and of process priority classes 0 to 6.
const char* ThreadPriorityLevelName(std::int32_t level);
const char* ProcessPriorityClassName(std::int32_t priorityClass);

// Interlocked operations on 32-bit values; each returns the previous value.
std::int32_t AtomicCompareExchange(std::int32_t& target, std::int32_t newValue,
                                   std::int32_t comparand);
std::int32_t AtomicExchange(std::int32_t& target, std::int32_t value);
std::int32_t AtomicExchangeAdd(std::int32_t& target, std::int32_t delta);

// Binds a function of a shared library on first use. LibraryHandle and Proc are the caller's
// globals; both are set once, safely from any thread.
bool BindDllProc(const std::string& libraryName, std::atomic<void*>& libraryHandle,
                 const std::string& procName, std::atomic<void*>& proc);

// The first IPv4 address of the local host name in dotted decimal; empty when it has none.
std::string GetLocalIPAddress();
// Appends the bytes as decimal numbers separated by "." to s.
void FormatIPAddress(const std::uint8_t* bytes, std::int32_t count, std::string& s);

class EClipboardException : public vcl::ExceptionT<EClipboardException, vcl::Exception> {
public:
    static constexpr char kClassName[] = "EClipboardException";
    using ExceptionT::ExceptionT;
};
class EOpenClipboardException
    : public vcl::ExceptionT<EOpenClipboardException, EClipboardException> {
public:
    static constexpr char kClassName[] = "EOpenClipboardException";
    using ExceptionT::ExceptionT;
};

}  // namespace Zem
