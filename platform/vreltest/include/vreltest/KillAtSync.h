// For crash tests: a sync hook that counts the flushes of views and files and kills the process
// (SIGKILL, as a crash) at the chosen one.
#pragma once

#include <signal.h>

#include "platform/FileMapping.h"

namespace vreltest {

struct KillAtSync {
    static inline int syncs = 0;
    static inline int killAt = 0;  // 0: count only

    static void Hook() {
        ++syncs;
        if (syncs == killAt) {
            ::raise(SIGKILL);
        }
    }
    // Counts from 0 and kills at sync `at`.
    static void Arm(int at) {
        syncs = 0;
        killAt = at;
        platform::SetFileSyncHook(&Hook);
    }
    static void Disarm() { platform::SetFileSyncHook(nullptr); }
};

}  // namespace vreltest
