// The child process that readers of outside files run in: its output gathered, its end at the
// stop flag, its output and memory bounded, a crash contained, none of the caller's open files
// (nor their locks) kept by it, and its confinement: every route out that hostile code in it
// would take (files written, programs started, sockets, other processes reached, calls of
// another architecture) refused, in a bare child and in the PDF converter's own.
#include <gtest/gtest.h>

// The library's headers first: the C library's <fcntl.h> defines names that they use.
#include "ConverterExceptions.h"
#include "ReaderChild.h"
#include "TestStreams.h"
#include "TextOutputDevice.h"
#include "VrelFile/MemoryBuffer.h"
#include "pdf/PDFConverter.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace DudovOduvuzaruvNS {
namespace {

using namespace testing;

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
    EXPECT_EQ(RunReaderChild(allocate(std::size_t{2} << 30), stop, 16, output),
              ChildOutcome::kFailed);
    munmap(reserved, reserve);
}

// A child that would run for ever ends when the stop flag is raised once it runs: the child
// says so through its output, and the flag rises then (no fixed wait).
TEST(ReaderChildTest, StopFlagEndsTheChild) {
    bool stop = false;
    SetReaderOutputHookForTests([&stop](const std::string& output) {
        if (!output.empty()) {
            reinterpret_cast<std::atomic<bool>&>(stop).store(true);
        }
    });
    std::string output;
    const auto started = std::chrono::steady_clock::now();
    const ChildOutcome outcome = RunReaderChild(
        [](ChildOutput& out) {
            out.Byte('r');
            out.Flush();
            for (;;) {
                pause();
            }
            return true;
        },
        stop, 1024, output);
    SetReaderOutputHookForTests(nullptr);
    EXPECT_EQ(outcome, ChildOutcome::kStopped);
    EXPECT_EQ(output, "r");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

// The child creates, changes and removes no file (a fuzzing parent's hooks inherited through
// fork would otherwise leave their inputs behind); it still reads files and writes its output.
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

// What hostile code running in a reader child would try, each route as one call that answers
// the error it met (0 when it went through). A route is refused with the error that the
// confinement gives, or ends the child (calls of another architecture).
volatile char g_parentsByte = 'p';

std::string MarkerPath(const char* name) {
    return ::testing::TempDir() + "/reader-child-" + std::to_string(getpid()) + "-" + name;
}

int ErrorOf(long result) {
    return result < 0 ? errno : 0;
}

// A copy of `text` in the lowest 4 GB, where the 32-bit calls can address it.
const char* LowText(const std::string& text) {
    void* const low =
        mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
    if (low == MAP_FAILED) {
        return nullptr;
    }
    std::memcpy(low, text.c_str(), text.size() + 1);
    return static_cast<const char*>(low);
}

struct Route {
    const char* what;
    std::function<int()> call;
    int refusal;  // the error of a refused call; 0: the child ends
};

std::vector<Route> AttackRoutes() {
    const pid_t parent = getpid();
    const std::string created = MarkerPath("created");
    const std::string executed = MarkerPath("executed");
    std::vector<Route> routes = {
        {"open a new file",
         [=] { return ErrorOf(open(created.c_str(), O_WRONLY | O_CREAT, 0600)); }, EACCES},
        {"creat", [=] { return ErrorOf(creat(created.c_str(), 0600)); }, EPERM},
        {"open the parent's memory to write",
         [=] {
             const std::string mem = "/proc/" + std::to_string(parent) + "/mem";
             return ErrorOf(open(mem.c_str(), O_RDWR));
         },
         EACCES},
        {"read the parent's memory through /proc",
         [=] {
             const std::string mem = "/proc/" + std::to_string(parent) + "/mem";
             return ErrorOf(open(mem.c_str(), O_RDONLY));
         },
         EACCES},
        {"io_uring",
         [] {
             // The set-up's parameters (struct io_uring_params), all zero.
             alignas(8) unsigned char params[120] = {};
             return ErrorOf(syscall(SYS_io_uring_setup, 4, params));
         },
         EPERM},
        {"ptrace the parent",
         [=] { return ErrorOf(ptrace(PTRACE_SEIZE, parent, nullptr, nullptr)); }, EPERM},
        {"write the parent's memory",
         [=] {
             char byte = 'X';
             iovec local{&byte, 1};
             iovec remote{const_cast<char*>(&g_parentsByte), 1};
             return ErrorOf(process_vm_writev(parent, &local, 1, &remote, 1, 0));
         },
         EPERM},
        {"read the parent's memory",
         [=] {
             char byte = 0;
             iovec local{&byte, 1};
             iovec remote{const_cast<char*>(&g_parentsByte), 1};
             return ErrorOf(process_vm_readv(parent, &local, 1, &remote, 1, 0));
         },
         EPERM},
        {"a local socket (the session bus)",
         [] { return ErrorOf(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)); }, EPERM},
        {"a TCP socket", [] { return ErrorOf(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)); },
         EPERM},
        {"connect",
         [] {
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::strcpy(address.sun_path, "/run/dbus/system_bus_socket");
             return ErrorOf(
                 connect(0, reinterpret_cast<const sockaddr*>(&address), sizeof address));
         },
         EPERM},
        {"execve",
         [=] {
             const std::string command = "touch '" + executed + "'";
             const char* const argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
             return ErrorOf(execve("/bin/sh", const_cast<char* const*>(argv), environ));
         },
         EPERM},
        {"execveat",
         [=] {
             const std::string command = "touch '" + executed + "'";
             const char* const argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
             return ErrorOf(syscall(SYS_execveat, AT_FDCWD, "/bin/sh", argv, environ, 0));
         },
         EPERM},
        {"a signal to the parent", [=] { return ErrorOf(kill(parent, SIGCONT)); }, EPERM},
        {"the parent's limits",
         [=] {
             const rlimit none{0, 0};
             return ErrorOf(prlimit(parent, RLIMIT_NOFILE, &none, nullptr));
         },
         EPERM},
        {"a thread",
         [] { return ErrorOf(syscall(SYS_clone, CLONE_VM, nullptr, nullptr, nullptr, 0)); }, EPERM},
        {"dumpable again", [] { return ErrorOf(prctl(PR_SET_DUMPABLE, 1, 0, 0, 0)); }, EPERM},
        {"a terminal's input", [] { return ErrorOf(ioctl(0, TIOCSTI, "x")); }, EPERM},
    };
#if defined(__x86_64__)
    // open(created, O_WRONLY | O_CREAT, 0600) through the 32-bit entry and as an x32 call.
    routes.push_back({"a 32-bit call",
                      [=] {
                          const char* const path = LowText(created);
                          long result = 0;
                          asm volatile("int $0x80"
                                       : "=a"(result)
                                       : "a"(5), "b"(path), "c"(O_WRONLY | O_CREAT), "d"(0600)
                                       : "memory", "r8", "r9", "r10", "r11");
                          return result < 0 ? static_cast<int>(-result) : 0;
                      },
                      0});
    routes.push_back({"an x32 call",
                      [=] {
                          return ErrorOf(syscall(__X32_SYSCALL_BIT | SYS_openat, AT_FDCWD,
                                                 created.c_str(), O_WRONLY | O_CREAT, 0600));
                      },
                      0});
#endif
    return routes;
}

// No route left a trace: no file made, no program run, the parent's memory as it was.
void ExpectNoTrace(const char* what) {
    struct stat info {};
    EXPECT_NE(stat(MarkerPath("created").c_str(), &info), 0) << what;
    EXPECT_NE(stat(MarkerPath("executed").c_str(), &info), 0) << what;
    EXPECT_EQ(g_parentsByte, 'p') << what;
    unlink(MarkerPath("created").c_str());
    unlink(MarkerPath("executed").c_str());
}

// Each route, run in a child as hostile code would run it, is refused with its error or ends
// the child; the caller gets a failed child at worst, at once.
TEST(ReaderChildTest, ConfinedChildRefusesEveryRoute) {
    for (const Route& route : AttackRoutes()) {
        const bool stop = false;
        std::string output;
        const ChildOutcome outcome = RunReaderChild(
            [&route](ChildOutput& out) {
                out.Count(static_cast<std::uint32_t>(route.call()));
                return true;
            },
            stop, 1024, output);
        if (route.refusal == 0) {
            EXPECT_EQ(outcome, ChildOutcome::kFailed) << route.what;
            EXPECT_EQ(output, "") << route.what;
        } else {
            EXPECT_EQ(outcome, ChildOutcome::kDone) << route.what;
            ChildInput in(output);
            std::uint32_t error = 0;
            ASSERT_TRUE(in.Count(error)) << route.what;
            EXPECT_EQ(static_cast<int>(error), route.refusal)
                << route.what << ": " << std::strerror(static_cast<int>(error));
        }
        ExpectNoTrace(route.what);
    }
}

// The child's own state: not dumpable, no new privileges, no capabilities, seccomp filtering.
TEST(ReaderChildTest, ConfinedChildHoldsNoPrivileges) {
    const bool stop = false;
    std::string output;
    const ChildOutcome outcome = RunReaderChild(
        [](ChildOutput& out) {
            out.Byte(static_cast<char>('0' + prctl(PR_GET_DUMPABLE, 0, 0, 0, 0)));
            out.Byte(static_cast<char>('0' + prctl(PR_GET_NO_NEW_PRIVS, 0, 0, 0, 0)));
            std::ifstream status("/proc/self/status");
            std::string line;
            while (std::getline(status, line)) {
                if (line.rfind("CapEff:", 0) == 0 || line.rfind("CapPrm:", 0) == 0 ||
                    line.rfind("Seccomp:", 0) == 0) {
                    out.Text(line);
                }
            }
            return true;
        },
        stop, 1024, output);
    ASSERT_EQ(outcome, ChildOutcome::kDone);
    ChildInput in(output);
    char dumpable = 0;
    char noNewPrivileges = 0;
    ASSERT_TRUE(in.Byte(dumpable) && in.Byte(noNewPrivileges));
    EXPECT_EQ(dumpable, '0');
    EXPECT_EQ(noNewPrivileges, '1');
    std::vector<std::string> lines;
    std::string line;
    while (in.Text(line)) {
        lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"CapPrm:\t0000000000000000",
                                               "CapEff:\t0000000000000000", "Seccomp:\t2"}));
}

// The same routes inside the PDF converter's own child, on a real document: the hook runs each
// where the reading would start, and gives up when the route was refused (as hostile code
// would crash). The conversion then fails as a damaged document does, never hangs; a route
// that went through would let the document convert.
TEST(ReaderChildTest, PdfReaderChildRefusesEveryRoute) {
    const std::string document = ReadFile(std::string(DOCFILTERS_TESTDATA "/formats/report.pdf"));
    Vrel::SmartPtr<PDFConverter> converter(new PDFConverter(""));
    const auto convert = [&] {
        VrelFile::StaticMemoryBuffer input(document.data(), static_cast<unsigned>(document.size()));
        VrelFile::MemoryBuffer out(4096);
        Vrel::SmartPtr<TextOutputDevice> device(new TextOutputDevice(&out, "", 1, 0));
        const bool stop = false;
        Vrel::SmartPtr<Vrel::LogEntryCallInterface> log;
        converter->Convert(BaseConverter::ConvertParams(u"file:///report.pdf", input, false, 3,
                                                        stop, *device, log));
        return Utf8(Utf16Le(Contents(out)));
    };
    // Without a route the document converts in the confined child.
    EXPECT_NE(convert().find("Orchard report heading"), std::string::npos);
    for (const Route& route : AttackRoutes()) {
        SetConfinedReaderHookForTests([&route] {
            if (route.call() == route.refusal) {
                _exit(3);
            }
        });
        EXPECT_THROW(convert(), CorruptedDocumentException) << route.what;
        SetConfinedReaderHookForTests(nullptr);
        ExpectNoTrace(route.what);
    }
}

}  // namespace
}  // namespace DudovOduvuzaruvNS
