// Small files read whole and replaced atomically: the text goes to a temporary file in the same
// folder, is synced and renamed over the file, and the folder is synced, so that a crash leaves
// the old file or the new one, never a torn one.
// Thread-safe: no state; the last error is set per thread on failure.
#pragma once

#include <string>

namespace platform {

// false on failure (the old file is then unchanged); mode is that of a new file.
bool WriteFileAtomically(const std::string& fileName, const std::string& text,
                         unsigned mode = 0600);
// The whole content; false when the file cannot be read.
bool ReadWholeFile(const std::string& fileName, std::string& text);

}  // namespace platform
