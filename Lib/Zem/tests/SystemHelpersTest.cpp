/*
 * Runs the system helpers against the live Linux process: its environment, thread scheduling,
 * library loading and network address. Results that depend on the machine are checked only for
 * their form, and the version tests pass in the running version for the same reason. Work that
 * alters or races on shared state is done on separate threads, which are joined before their
 * results are read.
 */
#include "Zem/SystemHelpers.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

namespace Zem {
namespace {

TEST(SystemHelpersTest, ExpandsEnvironmentReferences) {
    ::setenv("ZEM_A", "alpha", 1);
    ::unsetenv("ZEM_NONE");
    EXPECT_EQ(ExpandEnvironmentVars("%ZEM_A%/x"), "alpha/x");
    // No variable matches the text between the first two percent signs, so the first one stays as
    // text and the second can still open ZEM_A.
    EXPECT_EQ(ExpandEnvironmentVars("50% %ZEM_A%"), "50% alpha");
    EXPECT_EQ(ExpandEnvironmentVars("%ZEM_NONE% and %"), "%ZEM_NONE% and %");
    EXPECT_EQ(ExpandEnvironmentVarsW(u"\u00E9 %ZEM_A%"), u"\u00E9 alpha");
}

TEST(SystemHelpersTest, VersionTests) {
    const TWindowsVersion running{2, 5, 1};
    // The wanted version comes first and the running one second. {1, 5, 1} fails on its first
    // field, although the rest would be enough.
    EXPECT_TRUE(IsWindowsVersionOrLater({2, 5, 0}, running));
    EXPECT_TRUE(IsWindowsVersionOrLater({2, 5, 0}, {2, 6, 0}));
    EXPECT_FALSE(IsWindowsVersionOrLater({2, 5, 0}, {2, 4, 0}));
    EXPECT_FALSE(IsWindowsVersionOrLater({2, 5, 0}, {1, 5, 1}));
    EXPECT_TRUE(IsWindowsVersion({2, 5, 1}, running));
    EXPECT_FALSE(IsWindowsVersion({2, 5, 0}, running));
}

TEST(SystemHelpersTest, PriorityLevelsOnAThreadOfTheirOwn) {
    // Linux keeps the nice value per thread, and an unprivileged thread may be unable to lower it
    // again, so the test runner's own thread is left alone.
    std::thread worker([] {
        const auto tid = static_cast<pid_t>(::syscall(SYS_gettid));
        // Thread id 0 stands for the calling thread.
        EXPECT_TRUE(SetThreadPriorityLevel(0, 0));
        EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(tid)), 0);
        EXPECT_TRUE(SetThreadPriorityLevel(tid, 6));
        EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(tid)), 0);
        EXPECT_TRUE(SetThreadPriorityLevel(0, 2));
        EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(tid)), 1);
        EXPECT_TRUE(SetThreadPriorityLevel(0, 4));
        // Level 4 shows up as a scheduling policy, so the nice value would not reveal it.
        EXPECT_EQ(::sched_getscheduler(tid), SCHED_IDLE);
    });
    worker.join();
    EXPECT_STREQ(ThreadPriorityLevelName(4), "Idle");
    EXPECT_STREQ(ThreadPriorityLevelName(9), "Unknown");
    EXPECT_STREQ(ProcessPriorityClassName(6), "Real-time");
}

TEST(SystemHelpersTest, InterlockedOperations) {
    std::int32_t value = 5;
    // The new value comes before the expected one. The old value is returned either way, so a
    // caller detects success by comparing it with the expected value: 5 is not 4, and nothing is
    // stored.
    EXPECT_EQ(AtomicCompareExchange(value, 9, 4), 5);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(AtomicCompareExchange(value, 9, 5), 5);
    EXPECT_EQ(value, 9);
    EXPECT_EQ(AtomicExchange(value, 1), 9);
    EXPECT_EQ(AtomicExchangeAdd(value, 3), 1);
    EXPECT_EQ(value, 4);
}

TEST(SystemHelpersTest, TwoThreadsBindOneFunctionOnce) {
    static std::atomic<void*> library{nullptr};
    static std::atomic<void*> proc{nullptr};
    bool results[2] = {false, false};
    // Both threads start from the same empty slots. Whichever comes second must also report true.
    std::thread a([&] { results[0] = BindDllProc("libz.so.1", library, "zlibVersion", proc); });
    std::thread b([&] { results[1] = BindDllProc("libz.so.1", library, "zlibVersion", proc); });
    a.join();
    b.join();
    EXPECT_TRUE(results[0]);
    EXPECT_TRUE(results[1]);
    ASSERT_NE(proc.load(), nullptr);
    EXPECT_NE(library.load(), nullptr);
    using Version = const char* (*)();
    // Calling through the pointer proves that it is the wanted function and not merely some
    // address.
    EXPECT_STRNE(reinterpret_cast<Version>(proc.load())(), "");
    std::atomic<void*> missingLib{nullptr};
    std::atomic<void*> missingProc{nullptr};
    EXPECT_FALSE(BindDllProc("libzem-none.so", missingLib, "x", missingProc));
    // The library is already bound here, so it is the function lookup that fails.
    EXPECT_FALSE(BindDllProc("libz.so.1", library, "noSuchFunction", missingProc));
}

TEST(SystemHelpersTest, AddressesAndFolders) {
    std::string s = "ip ";
    const std::uint8_t bytes[4] = {192, 168, 0, 7};
    // The address is appended, so text already in the string stays.
    FormatIPAddress(bytes, 4, s);
    EXPECT_EQ(s, "ip 192.168.0.7");
    const std::string address = GetLocalIPAddress();
    // A host without a network may give an empty address.
    if (!address.empty()) {
        EXPECT_EQ(std::count(address.begin(), address.end(), '.'), 3);
    }
    EXPECT_NE(GetCodeModuleHandle(), nullptr);
}

}  // namespace
}  // namespace Zem
