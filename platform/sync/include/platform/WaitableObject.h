// Events (manual- and auto-reset) and counting semaphores as waitable objects behind kernel
// handles, closed with CloseHandle; a name makes the object shared by every opener in the process.
// Thread-safe: every object guards its state with its own mutex.
#pragma once

#include <cstdint>
#include <string>

#include "platform/KernelHandle.h"

namespace platform {

constexpr std::uint32_t INFINITE = 0xFFFFFFFFu;
constexpr std::uint32_t WAIT_OBJECT_0 = 0;
constexpr std::uint32_t WAIT_ABANDONED = 0x80;
constexpr std::uint32_t WAIT_TIMEOUT = 258;
constexpr std::uint32_t WAIT_FAILED = 0xFFFFFFFFu;

// A new event, or the existing one of that name (last error ERROR_ALREADY_EXISTS, its reset
// mode and state unchanged). Null with the last error set on failure.
HANDLE CreateEvent(bool manualReset, bool initialState, const std::string& name = {});
bool SetEvent(HANDLE event);
bool ResetEvent(HANDLE event);

// A new semaphore, or the existing one of that name. Refused (ERROR_INVALID_PARAMETER) when
// maximumCount < 1 or initialCount is outside 0 ... maximumCount.
HANDLE CreateSemaphore(std::int32_t initialCount, std::int32_t maximumCount,
                       const std::string& name = {});
// Raises the count by releaseCount; refused (ERROR_TOO_MANY_POSTS) when that would pass the
// maximum, and then the count is unchanged. previousCount may be null.
bool ReleaseSemaphore(HANDLE semaphore, std::int32_t releaseCount, std::int32_t* previousCount);

// Waits until the object is signalled (an auto-reset event is then reset, a semaphore's count
// taken by one) or the time-out passes. A Set releases the threads already waiting on the event
// even when a Reset follows at once: every one of them for a manual-reset event, one for an
// auto-reset event. Returns WAIT_OBJECT_0, WAIT_TIMEOUT, or WAIT_FAILED with the
// last error set for a handle that is no waitable object.
std::uint32_t WaitForSingleObject(HANDLE object, std::uint32_t timeoutMs);

// For tests: how many threads wait on the object at this moment (0 for a bad handle).
std::uint32_t WaitingThreadCount(HANDLE object);

}  // namespace platform
