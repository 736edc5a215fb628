#include "ReaderChild.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <mutex>
#include <utility>
#include <vector>

#include "ConverterExceptions.h"
#include "Vrel/Services.h"

// Set by the sanitizers when the program is built with them.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace DudovOduvuzaruvNS {

namespace {

constexpr rlim_t kChildMemory = rlim_t{1} << 30;

std::atomic<std::int64_t> g_lastGrowth{0};

// This process's resident set, in bytes.
std::int64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0;
    std::int64_t resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

bool AtomicLoad(const bool& flag) {
    return reinterpret_cast<const std::atomic<bool>&>(flag).load(std::memory_order_relaxed);
}

// The child's start: never returns.
// The child holds none of the caller's open files, so that no lock the caller takes on a file
// (the share mode of the index's files) outlives the caller in the child, and it ends with its
// caller: a killed program leaves no reader behind that keeps its index locked.
void KeepOnlyThePipe(int pipe, pid_t parent) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) {
        _exit(3);
    }
    const unsigned first = 3;
    const auto last = static_cast<unsigned>(pipe);
    if (static_cast<unsigned>(pipe) > first) {
        syscall(SYS_close_range, first, last - 1, 0u);
    }
    syscall(SYS_close_range, std::max(first, last + 1), ~0u, 0u);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__has_feature)
#define VREL_LIMIT_CHILD_MEMORY 1
#elif defined(__has_feature)
#if !__has_feature(address_sanitizer)
#define VREL_LIMIT_CHILD_MEMORY 1
#endif
#endif

// The size of this process's address space, in bytes.
std::uint64_t AddressSpaceBytes() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0;
    statm >> size;
    return size * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

[[noreturn]] void ChildMain(const std::function<bool(ChildOutput&)>& work, int fd,
                            [[maybe_unused]] std::uint64_t inherited) {
#ifdef VREL_LIMIT_CHILD_MEMORY
    // The budget comes on top of what the fork inherited: a caller holding large reserves of
    // address space (a browser engine's, a display driver's) would otherwise leave the child
    // none at all, and every allocation of the library would fail.
    const rlim_t limit = static_cast<rlim_t>(inherited) + kChildMemory;
    const rlimit memory{limit, limit};
    setrlimit(RLIMIT_AS, &memory);
#endif
    // What the library or a sanitizer might say about a damaged file is not the caller's, nor
    // is a sanitizer's report of it (a fuzzing parent would take it for its own).
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (quiet >= 0) {
        dup2(quiet, 2);
    }
    if (__sanitizer_set_death_callback != nullptr) {
        __sanitizer_set_death_callback(nullptr);
    }
    // A crash here ends this process alone, without the caller's crash handlers.
    for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) {
        std::signal(signal, SIG_DFL);
    }
    ChildOutput out(fd);
    bool done = false;
    try {
        done = work(out) && out.Flush();
    } catch (...) {
        done = false;
    }
    _exit(done ? 0 : 3);
}

}  // namespace

namespace {
std::mutex g_hookMutex;
std::function<void(const std::string&)> g_outputHook;

std::function<void(const std::string&)> OutputHook() {
    std::lock_guard lock(g_hookMutex);
    return g_outputHook;
}
}  // namespace

void SetReaderOutputHookForTests(std::function<void(const std::string& output)> hook) {
    std::lock_guard lock(g_hookMutex);
    g_outputHook = std::move(hook);
}

bool ReaderChildMemoryIsLimited() {
#ifdef VREL_LIMIT_CHILD_MEMORY
    return true;
#else
    return false;
#endif
}

void ChildOutput::Count(std::uint32_t count) {
    m_buffer.append(reinterpret_cast<const char*>(&count), 4);
    Spill();
}

void ChildOutput::Float(float value) {
    m_buffer.append(reinterpret_cast<const char*>(&value), 4);
    Spill();
}

void ChildOutput::Text(const char* text, std::size_t size) {
    const std::uint32_t length = static_cast<std::uint32_t>(size);
    m_buffer.append(reinterpret_cast<const char*>(&length), 4);
    m_buffer.append(text, size);
    Spill();
}

bool ChildOutput::Flush() {
    if (m_into != nullptr) {
        m_into->append(m_buffer);
        m_buffer.clear();
        return true;
    }
    std::size_t done = 0;
    while (done < m_buffer.size()) {
        const ssize_t wrote = write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    m_buffer.clear();
    return true;
}

void ChildOutput::Spill() {
    if (m_buffer.size() >= 65536 && !Flush() && m_into == nullptr) {
        _exit(3);
    }
}

bool ChildInput::Byte(char& c) {
    if (m_at >= m_data.size()) {
        return false;
    }
    c = m_data[m_at++];
    return true;
}

bool ChildInput::Count(std::uint32_t& count) {
    if (m_data.size() - m_at < 4) {
        return false;
    }
    std::memcpy(&count, m_data.data() + m_at, 4);
    m_at += 4;
    return true;
}

bool ChildInput::Float(float& value) {
    if (m_data.size() - m_at < 4) {
        return false;
    }
    std::memcpy(&value, m_data.data() + m_at, 4);
    m_at += 4;
    return true;
}

bool ChildInput::Text(std::string& text) {
    std::uint32_t length = 0;
    if (!Count(length) || m_data.size() - m_at < length) {
        return false;
    }
    text.assign(m_data, m_at, length);
    m_at += length;
    return true;
}

bool ChildInput::Text(Vrel::WString& text) {
    std::uint32_t length = 0;
    if (!Count(length) || m_data.size() - m_at < length) {
        return false;
    }
    const char* bytes = m_data.data() + m_at;
    m_at += length;
    // Most texts are plain ASCII, which widens as it stands.
    std::uint32_t ascii = 0;
    while (ascii < length && static_cast<unsigned char>(bytes[ascii]) < 0x80) {
        ++ascii;
    }
    if (ascii == length) {
        text.assign(bytes, bytes + length);
    } else {
        text = Vrel::FromUtf8(std::string(bytes, length));
    }
    return true;
}

// The child reads and nothing more: it may not create or write files (so that neither a
// hostile workbook nor a fuzzing parent's hooks inherited through fork leave any behind) and
// writes only to the pipe it was given.
void ForbidWritingFiles() {
#if defined(__x86_64__)
    constexpr std::uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr std::uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
    constexpr std::uint32_t kArch = 0;
#endif
    if (kArch == 0) {
        return;
    }
    constexpr std::uint32_t kWriting = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND;
    const auto flagsOf = [](std::uint32_t argument) {
        return static_cast<std::uint32_t>(offsetof(seccomp_data, args) + 8 * argument);
    };
    const std::uint32_t deny = SECCOMP_RET_ERRNO | (EACCES & SECCOMP_RET_DATA);
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    const auto checkFlags = [&](long number, std::uint32_t argument) {
        filter.push_back(
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(number), 0, 3));
        filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, flagsOf(argument)));
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kWriting, 0, 1));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, deny));
        // Not writing (or not this call): reload the number for the next comparison.
        filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    };
    const auto refuse = [&](long number) {
        filter.push_back(
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(number), 0, 1));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, deny));
    };
    checkFlags(SYS_openat, 2);
#ifdef SYS_open
    checkFlags(SYS_open, 1);
#endif
#ifdef SYS_creat
    refuse(SYS_creat);
#endif
#ifdef SYS_openat2
    // Its flags are behind a pointer; the C library falls back to openat.
    filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)));
#endif
    for (const long number :
         {long{SYS_unlinkat}, long{SYS_renameat}, long{SYS_mkdirat}, long{SYS_linkat},
          long{SYS_symlinkat}, long{SYS_truncate}, long{SYS_renameat2}}) {
        refuse(number);
    }
#ifdef SYS_unlink
    // The older calls of the same, where the machine has them.
    for (const long number : {long{SYS_unlink}, long{SYS_rename}, long{SYS_mkdir}, long{SYS_rmdir},
                              long{SYS_link}, long{SYS_symlink}}) {
        refuse(number);
    }
#endif
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0) {
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program);
    }
}

ChildOutcome RunReaderChild(const std::function<bool(ChildOutput&)>& work, const bool& stop,
                            std::size_t limit, std::string& output) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        throw FatalException(u"cannot make a pipe");
    }
    const std::int64_t before = ResidentBytes();
    const std::uint64_t addressSpace = AddressSpaceBytes();
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        close(ends[0]);
        close(ends[1]);
        throw FatalException(u"cannot start the reader's process");
    }
    if (child == 0) {
        close(ends[0]);
        KeepOnlyThePipe(ends[1], parent);
        ChildMain(work, ends[1], addressSpace);
    }
    close(ends[1]);
    bool stopped = false;
    bool tooLarge = false;
    std::vector<char> block(65536);
    for (;;) {
        if (AtomicLoad(stop)) {
            stopped = true;
            break;
        }
        pollfd readable{ends[0], POLLIN, 0};
        const int ready = poll(&readable, 1, 50);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            if (ready < 0) {
                break;
            }
            continue;
        }
        const ssize_t got = read(ends[0], block.data(), block.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        output.append(block.data(), static_cast<std::size_t>(got));
        if (const std::function<void(const std::string&)> hook = OutputHook()) {
            hook(output);
        }
        if (output.size() > limit) {
            tooLarge = true;
            break;
        }
    }
    close(ends[0]);
    if (stopped || tooLarge) {
        kill(child, SIGKILL);
    }
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    g_lastGrowth = static_cast<std::int64_t>(usage.ru_maxrss) * 1024 - before;
    if (stopped) {
        return ChildOutcome::kStopped;
    }
    if (tooLarge) {
        return ChildOutcome::kTooLarge;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ChildOutcome::kDone
                                                         : ChildOutcome::kFailed;
}

std::int64_t LastReaderChildGrowth() {
    return g_lastGrowth.load();
}

}  // namespace DudovOduvuzaruvNS
