// Facts about the running process: its id, the current thread's id and the computer's name.
// Thread-safe.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

std::uint32_t CurrentProcessId();
std::uint32_t CurrentThreadId();

// The computer's name, at most 15 characters as the Windows computer name is; empty when the
// name cannot be had.
std::u16string ComputerName();

}  // namespace platform
