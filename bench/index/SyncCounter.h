// The waits for the disk that the benchmark process makes: every fsync, fdatasync and msync
// of any library in the process (ours, SQLite, Xapian) is counted and timed here, by taking the
// calls' names in front of the C library's.
// Thread-safe: the counts are atomic.
#pragma once

#include <cstdint>

namespace IndexBench {

struct SyncFigures {
    std::uint64_t calls = 0;
    double seconds = 0;
};

// The calls made since the process started.
SyncFigures SyncsSoFar();

}  // namespace IndexBench
