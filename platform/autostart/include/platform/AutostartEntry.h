// The program's autostart entry: an XDG autostart desktop entry "<name>.desktop" in the user's
// autostart folder ($XDG_CONFIG_HOME/autostart/), or for all users in the first folder of
// $XDG_CONFIG_DIRS (default /etc/xdg) followed by autostart/. Written atomically.
// Thread-safe: no state; results are the system's error codes (0 for success).
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The autostart folder, with a trailing "/".
std::string AutostartFolder(bool allUsers);

// Writes the entry that runs commandLine (its "%" doubled, as desktop entries want) at log-in.
// A name that is not one plain file name, or a text with a line break, is refused (123, 87).
std::uint32_t WriteAutostartEntry(const std::string& name, const std::string& commandLine,
                                  bool allUsers);
// Removes the entry; 2 when there is none.
std::uint32_t RemoveAutostartEntry(const std::string& name, bool allUsers);

}  // namespace platform
