/*
 * Compares process id, thread id and computer name with what the system calls report, in the main
 * thread, a second thread and a forked child.
 */
#include "platform/ProcessInfo.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace {

TEST(ProcessInfo, IdsAreThoseOfTheProcessAndTheThread) {
    EXPECT_EQ(platform::CurrentProcessId(), static_cast<std::uint32_t>(getpid()));
    const std::uint32_t mainThread = platform::CurrentThreadId();
    EXPECT_EQ(mainThread, platform::CurrentProcessId());  // the main thread's id is the pid
    std::uint32_t otherThread = 0;
    std::thread other([&] { otherThread = platform::CurrentThreadId(); });
    other.join();
    EXPECT_NE(otherThread, mainThread);
}

TEST(ProcessInfo, AForkedChildHasAThreadIdOfItsOwn) {
    const std::uint32_t parent = platform::CurrentThreadId();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A thread id remembered from before the fork would be copied into the child and still
        // name the parent's thread.
        const std::uint32_t own = platform::CurrentThreadId();
        // _exit skips the test runner's exit handlers in the child; the exit status carries the
        // result to the parent.
        _exit(own == static_cast<std::uint32_t>(getpid()) && own != parent ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ProcessInfo, ComputerNameIsTheHostNameCutToFifteenCharacters) {
    // One byte is held back from gethostname, so the zeroed buffer stays terminated even if the
    // name is cut.
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    const std::u16string name = platform::ComputerName();
    EXPECT_LE(name.size(), 15u);
    const std::string hostName(host);
    ASSERT_LE(name.size(), hostName.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        EXPECT_EQ(name[i], static_cast<char16_t>(static_cast<unsigned char>(hostName[i])));
    }
    EXPECT_EQ(name.size(), std::min<std::size_t>(hostName.size(), 15));
}

}  // namespace
