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

// A lock between processes over a file that is replaced atomically: a flock on "<file>.lock"
// beside it (the file itself changes its inode at each replacement), shared for readers and
// exclusive for writers, held until destruction. When the lock file cannot be made (a folder
// the user may not write) nothing is locked: a writer fails there anyway, and readers see whole
// files.
class FileLock {
public:
    FileLock(const std::string& fileName, bool exclusive);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

}  // namespace platform
