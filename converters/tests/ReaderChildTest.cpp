// The child process that the Excel converter reads in: its output gathered, its end at the stop
// flag, its output bounded, a crash contained, no file written by it, and none of the caller's
// open files (nor their locks) kept by it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "ReaderChild.h"

namespace DudovOduvuzaruvNS {
namespace {

TEST(ReaderChildTest, OutcomesOfTheChild) {
    struct Case {
        const char* what;
        std::function<bool(ChildOutput&)> work;
        std::size_t limit;
        ChildOutcome outcome;
        std::string output;
    };
    const Case cases[] = {
        {"done",
         [](ChildOutput& out) {
             out.Byte('A');
             out.Text("words");
             return true;
         },
         1024, ChildOutcome::kDone, std::string("A\x05\0\0\0words", 10)},
        // What a failing child did not flush never reaches the caller.
        {"failed",
         [](ChildOutput& out) {
             out.Byte('A');
             return false;
         },
         1024, ChildOutcome::kFailed, ""},
        {"crashed",
         [](ChildOutput& out) {
             out.Byte('A');
             out.Flush();
             std::raise(SIGSEGV);
             return true;
         },
         1024, ChildOutcome::kFailed, "A"},
        {"too large",
         [](ChildOutput& out) {
             for (;;) {
                 out.Text(std::string(4096, 'x'));
             }
             return true;
         },
         100000, ChildOutcome::kTooLarge, ""},
    };
    for (const Case& c : cases) {
        const bool stop = false;
        std::string output;
        EXPECT_EQ(RunReaderChild(c.work, stop, c.limit, output), c.outcome) << c.what;
        if (c.outcome == ChildOutcome::kTooLarge) {
            EXPECT_GT(output.size(), c.limit) << c.what;
        } else {
            EXPECT_EQ(output, c.output) << c.what;
        }
    }
}

// The child's memory bound is counted from what the caller already holds: a caller with a
// large address space (a browser engine's reserves, a display's drivers) still leaves the child
// its whole budget, and the budget still ends a child that outgrows it.
TEST(ReaderChildTest, TheChildsBudgetIsCountedFromTheCallersAddressSpace) {
    const std::size_t reserve = std::size_t{3} << 30;
    void* const reserved =
        mmap(nullptr, reserve, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(reserved, MAP_FAILED);
    const bool stop = false;
    std::string output;
    const auto allocate = [](std::size_t bytes) {
        return [bytes](ChildOutput& out) {
            std::vector<char> block(bytes, 'x');
            out.Byte(block[bytes / 2]);
            return true;
        };
    };
    EXPECT_EQ(RunReaderChild(allocate(std::size_t{64} << 20), stop, 16, output),
              ChildOutcome::kDone);
    EXPECT_EQ(output, "x");
    if (ReaderChildMemoryIsLimited()) {
        EXPECT_EQ(RunReaderChild(allocate(std::size_t{2} << 30), stop, 16, output),
                  ChildOutcome::kFailed);
    }
    munmap(reserved, reserve);
}

// A child that would run for ever ends when the stop flag is raised once it runs: the child
// says so through a FIFO, and the flag rises then (no fixed wait).
TEST(ReaderChildTest, StopFlagEndsTheChild) {
    const std::string fifo =
        ::testing::TempDir() + "/reader-child-fifo-" + std::to_string(getpid());
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    bool stop = false;
    std::thread stopper([&stop, &fifo] {
        const int running = open(fifo.c_str(), O_RDONLY | O_CLOEXEC);  // until the child opens it
        char byte = 0;
        if (running >= 0) {
            [[maybe_unused]] const ssize_t got = read(running, &byte, 1);
            close(running);
        }
        reinterpret_cast<std::atomic<bool>&>(stop).store(true);
    });
    std::string output;
    const auto started = std::chrono::steady_clock::now();
    const ChildOutcome outcome = RunReaderChild(
        [&fifo](ChildOutput&) {
            const int running = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
            [[maybe_unused]] const ssize_t put = write(running, "r", 1);
            for (;;) {
                pause();
            }
            return true;
        },
        stop, 1024, output);
    stopper.join();
    unlink(fifo.c_str());
    EXPECT_EQ(outcome, ChildOutcome::kStopped);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

// Once the reader forbade it, the child creates, changes and removes no file (a fuzzing
// parent's hooks inherited through fork would otherwise leave their inputs behind); it still
// reads files and writes its output.
TEST(ReaderChildTest, ChildWritesNoFile) {
    const std::string folder = ::testing::TempDir() + "/reader-child-" + std::to_string(getpid());
    mkdir(folder.c_str(), 0700);
    const std::string existing = folder + "/existing";
    std::FILE* made = std::fopen(existing.c_str(), "w");
    ASSERT_NE(made, nullptr);
    std::fputs("kept", made);
    std::fclose(made);
    const std::string created = folder + "/created";
    const bool stop = false;
    std::string output;
    const ChildOutcome outcome = RunReaderChild(
        [&](ChildOutput& out) {
            ForbidWritingFiles();
            std::FILE* read = std::fopen(existing.c_str(), "r");
            out.Byte(read != nullptr ? 'r' : '-');
            out.Byte(std::fopen(created.c_str(), "w") == nullptr ? 'c' : '-');
            out.Byte(std::fopen(existing.c_str(), "a") == nullptr ? 'a' : '-');
            out.Byte(unlink(existing.c_str()) != 0 ? 'u' : '-');
            out.Byte(mkdir((folder + "/sub").c_str(), 0700) != 0 ? 'm' : '-');
            return true;
        },
        stop, 1024, output);
    EXPECT_EQ(outcome, ChildOutcome::kDone);
    EXPECT_EQ(output, "rcaum");
    struct stat info {};
    EXPECT_NE(stat(created.c_str(), &info), 0);
    EXPECT_EQ(stat(existing.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 4);
    unlink(existing.c_str());
    rmdir(folder.c_str());
}

// A file the caller holds open (and locked, as the index's files are) is not open in the child:
// a killed caller leaves no reader that keeps its lock.
TEST(ReaderChildTest, ChildHoldsNoneOfTheCallersFiles) {
    const std::string path =
        ::testing::TempDir() + "/reader-child-lock-" + std::to_string(getpid());
    const int held = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(held, F_OFD_SETLK, &lock), 0);
    struct stat file {};
    ASSERT_EQ(fstat(held, &file), 0);
    const bool stop = false;
    std::string output;
    const ChildOutcome outcome = RunReaderChild(
        [&](ChildOutput& out) {
            // The child opens files of its own, which may take the same number.
            struct stat info {};
            const bool same =
                fstat(held, &info) == 0 && info.st_dev == file.st_dev && info.st_ino == file.st_ino;
            out.Byte(same ? 'o' : 'c');
            return true;
        },
        stop, 1024, output);
    EXPECT_EQ(outcome, ChildOutcome::kDone);
    EXPECT_EQ(output, "c");
    close(held);
    unlink(path.c_str());
}

}  // namespace
}  // namespace DudovOduvuzaruvNS
