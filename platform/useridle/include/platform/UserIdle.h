// How long the user has not touched keyboard or mouse, from the X screen saver extension of
// the display named by DISPLAY. The X libraries are loaded by name on first use.
// Thread-safe: the display connection is opened once and used under a lock.
#pragma once

#include <cstdint>

namespace platform {

// False when there is no display, no X library or no screen saver extension.
bool UserIdleAvailable();
// The idle time in milliseconds; false as above.
bool QueryUserIdleMs(std::uint64_t& idleMs);

}  // namespace platform
