#include "ReaderChild.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/landlock.h>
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

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VREL_HAS_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef VREL_HAS_ADDRESS_SANITIZER
#define VREL_HAS_ADDRESS_SANITIZER 0
#endif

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

// The system calls that readers make once they run: memory, their open files read, the pipe
// written, time, their own signals, the end. Anything else is refused.
const long kAllowedCalls[] = {
    SYS_read,
    SYS_pread64,
    SYS_readv,
    SYS_preadv,
    SYS_preadv2,
    SYS_write,
    SYS_writev,
    SYS_lseek,
    SYS_close,
    SYS_dup,
    SYS_dup3,
    SYS_fstat,
    SYS_newfstatat,
    SYS_statx,
    SYS_fstatfs,
    SYS_statfs,
    SYS_faccessat,
    SYS_faccessat2,
    SYS_readlinkat,
    SYS_getdents64,
    SYS_getcwd,
    SYS_fadvise64,
    SYS_readahead,
    SYS_pipe2,
    SYS_mmap,
    SYS_munmap,
    SYS_mremap,
    SYS_mprotect,
    SYS_brk,
    SYS_madvise,
    SYS_mincore,
    SYS_futex,
    SYS_set_robust_list,
    SYS_rseq,
    SYS_sched_yield,
    SYS_sched_getaffinity,
    SYS_clock_gettime,
    SYS_clock_getres,
    SYS_clock_nanosleep,
    SYS_nanosleep,
    SYS_gettimeofday,
    SYS_getpid,
    SYS_gettid,
    SYS_getppid,
    SYS_getuid,
    SYS_geteuid,
    SYS_getgid,
    SYS_getegid,
    SYS_getresuid,
    SYS_getresgid,
    SYS_uname,
    SYS_sysinfo,
    SYS_getrusage,
    SYS_getrlimit,
    SYS_getpriority,
    SYS_getrandom,
    SYS_rt_sigaction,
    SYS_rt_sigprocmask,
    SYS_rt_sigreturn,
    SYS_sigaltstack,
    SYS_restart_syscall,
    SYS_exit,
    SYS_exit_group,
#ifdef SYS_open
    // The older forms of the same, where the machine has them.
    SYS_stat,
    SYS_lstat,
    SYS_access,
    SYS_readlink,
    SYS_dup2,
    SYS_pipe,
    SYS_time,
#endif
};

// Flags of an open that would create, change or write a file.
constexpr std::uint32_t kWritingFlags = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND;

// A seccomp program, built an instruction at a time.
class FilterProgram {
public:
    static constexpr std::uint32_t kAllow = SECCOMP_RET_ALLOW;
    static constexpr std::uint32_t kKill = SECCOMP_RET_KILL_PROCESS;
    static constexpr std::uint32_t Refuse(int error) {
        return SECCOMP_RET_ERRNO | (static_cast<std::uint32_t>(error) & SECCOMP_RET_DATA);
    }
    static constexpr std::uint32_t kNumber = offsetof(seccomp_data, nr);
    static constexpr std::uint32_t kArch = offsetof(seccomp_data, arch);
    // The low and the high half of an argument (the machines here are little-endian).
    static constexpr std::uint32_t Low(unsigned argument) {
        return static_cast<std::uint32_t>(offsetof(seccomp_data, args) + 8 * argument);
    }
    static constexpr std::uint32_t High(unsigned argument) { return Low(argument) + 4; }

    void Load(std::uint32_t offset) {
        m_code.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offset));
    }
    void Return(std::uint32_t action) { m_code.push_back(BPF_STMT(BPF_RET | BPF_K, action)); }
    // Jumps over the next `count` instructions unless the loaded value is `value`.
    void SkipUnlessEqual(std::uint32_t value, std::uint8_t count) {
        m_code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, 0, count));
    }
    void ReturnIfEqual(std::uint32_t value, std::uint32_t action) {
        SkipUnlessEqual(value, 1);
        Return(action);
    }
    void ReturnUnlessEqual(std::uint32_t value, std::uint32_t action) {
        m_code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, 1, 0));
        Return(action);
    }
    void ReturnIfAtLeast(std::uint32_t value, std::uint32_t action) {
        m_code.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, value, 0, 1));
        Return(action);
    }
    void ReturnIfAnyBit(std::uint32_t bits, std::uint32_t action) {
        m_code.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, bits, 0, 1));
        Return(action);
    }
    // The instructions that `block` adds (which end in a return) are for call `number` alone;
    // the call's number is loaded again after them.
    template <typename Block>
    void ForCall(long number, Block block) {
        const std::size_t jump = m_code.size();
        m_code.push_back(
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(number), 0, 0));
        block();
        m_code[jump].jf = static_cast<std::uint8_t>(m_code.size() - jump - 1);
        Load(kNumber);
    }
    bool Install() const {
        const sock_fprog program{static_cast<unsigned short>(m_code.size()),
                                 const_cast<sock_filter*>(m_code.data())};
        return syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
    }

private:
    std::vector<sock_filter> m_code;
};

std::mutex g_confinedHookMutex;
std::function<void()> g_confinedHook;

// Where the kernel has the file-system sandbox, a second wall: no file may be written,
// created or removed, and no process outside the child (its caller among them) may be
// debugged or have its memory read, even through /proc. A kernel without it leaves the
// system-call filter alone.
bool RestrictFileSystem() {
#if defined(SYS_landlock_create_ruleset) && defined(SYS_landlock_restrict_self)
    const long abi =
        syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 1) {
        return true;
    }
    landlock_ruleset_attr rules{};
    rules.handled_access_fs =
        LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR |
        LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR |
        LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG | LANDLOCK_ACCESS_FS_MAKE_SOCK |
        LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM;
#ifdef LANDLOCK_ACCESS_FS_REFER
    if (abi >= 2) {
        rules.handled_access_fs |= LANDLOCK_ACCESS_FS_REFER;
    }
#endif
#ifdef LANDLOCK_ACCESS_FS_TRUNCATE
    if (abi >= 3) {
        rules.handled_access_fs |= LANDLOCK_ACCESS_FS_TRUNCATE;
    }
#endif
    const long ruleset = syscall(SYS_landlock_create_ruleset, &rules, sizeof rules, 0);
    if (ruleset < 0) {
        return false;
    }
    const bool restricted = syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
    close(static_cast<int>(ruleset));
    return restricted;
#else
    return true;
#endif
}

// From here on the child does what a reader does and no more: it reads, computes and writes
// its pipe. It may not create, change or remove files, start programs, open sockets (the
// session bus among them) or reach another process (debugging, another process's memory,
// signals, limits); a system call of another architecture (a 32-bit call into the kernel, an
// x32 call) ends it. It holds no capabilities, can gain no privileges and cannot be debugged
// or dumped; where the kernel has the file-system sandbox, that bars writing and the other
// processes too. A child that cannot be confined so ends at once.
void Confine() {
#if defined(__x86_64__)
    constexpr std::uint32_t kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr std::uint32_t kArchitecture = AUDIT_ARCH_AARCH64;
#else
#error "the reader child's system-call filter knows no other architecture"
#endif
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0 || syscall(SYS_capset, &header, none) != 0 ||
        prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || !RestrictFileSystem()) {
        _exit(3);
    }
    const auto self = static_cast<std::uint32_t>(getpid());
    using P = FilterProgram;
    const std::uint32_t refused = P::Refuse(EPERM);
    P filter;
    filter.Load(P::kArch);
    filter.ReturnUnlessEqual(kArchitecture, P::kKill);
    filter.Load(P::kNumber);
#ifdef __X32_SYSCALL_BIT
    filter.ReturnIfAtLeast(__X32_SYSCALL_BIT, P::kKill);
#endif
    for (const long number : kAllowedCalls) {
        filter.ReturnIfEqual(static_cast<std::uint32_t>(number), P::kAllow);
    }
    // Files are opened to be read.
    filter.ForCall(SYS_openat, [&] {
        filter.Load(P::Low(2));
        filter.ReturnIfAnyBit(kWritingFlags, P::Refuse(EACCES));
        filter.Return(P::kAllow);
    });
#ifdef SYS_open
    filter.ForCall(SYS_open, [&] {
        filter.Load(P::Low(1));
        filter.ReturnIfAnyBit(kWritingFlags, P::Refuse(EACCES));
        filter.Return(P::kAllow);
    });
#endif
    // The newer open's flags are behind a pointer; the C library falls back to openat, as it
    // does from clone3 to clone (which is refused: readers start no threads).
#ifdef SYS_openat2
    filter.ReturnIfEqual(SYS_openat2, P::Refuse(ENOSYS));
#endif
#ifdef SYS_clone3
    filter.ReturnIfEqual(SYS_clone3, P::Refuse(ENOSYS));
#endif
    // The flags of an open file may be asked and its copies made; no lock is taken (a lock on
    // a file of the caller's would hold it up).
    filter.ForCall(SYS_fcntl, [&] {
        filter.Load(P::Low(1));
        for (const int command : {F_DUPFD, F_DUPFD_CLOEXEC, F_GETFD, F_SETFD, F_GETFL}) {
            filter.ReturnIfEqual(static_cast<std::uint32_t>(command), P::kAllow);
        }
        filter.Return(refused);
    });
    // Signals to this process alone (abort's, a sanitizer's).
    for (const long number : {long{SYS_tgkill}, long{SYS_kill}}) {
        filter.ForCall(number, [&] {
            filter.Load(P::Low(0));
            filter.ReturnIfEqual(self, P::kAllow);
            filter.Return(refused);
        });
    }
    // Whether this process is dumpable and may gain privileges may be asked, not changed.
    filter.ForCall(SYS_prctl, [&] {
        filter.Load(P::Low(0));
        filter.ReturnIfEqual(PR_GET_DUMPABLE, P::kAllow);
        filter.ReturnIfEqual(PR_GET_NO_NEW_PRIVS, P::kAllow);
        filter.Return(refused);
    });
    // This process's own limits, read and not changed.
    filter.ForCall(SYS_prlimit64, [&] {
        filter.Load(P::Low(0));
        filter.ReturnUnlessEqual(0, refused);
        filter.Load(P::Low(2));
        filter.ReturnUnlessEqual(0, refused);
        filter.Load(P::High(2));
        filter.ReturnUnlessEqual(0, refused);
        filter.Return(P::kAllow);
    });
    filter.Return(refused);
    if (!filter.Install()) {
        _exit(3);
    }
}

// The size of this process's address space and of its data (its private writable memory,
// the sanitizers' reserves among them), in bytes.
void MemoryBytes(std::uint64_t& addressSpace, std::uint64_t& data) {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages[6] = {};
    for (std::uint64_t& value : pages) {
        statm >> value;
    }
    const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    addressSpace = pages[0] * page;
    data = pages[5] * page;
}

// The child's start: never returns.
[[noreturn]] void ChildMain(const std::function<bool(ChildOutput&)>& work, int fd,
                            std::uint64_t addressSpace, std::uint64_t data) {
    // The budget comes on top of what the fork inherited: a caller holding large reserves of
    // address space (a browser engine's, a display driver's) would otherwise leave the child
    // none at all, and every allocation of the library would fail. The address sanitizer's
    // shadow reserves take a share of the address space that no budget can cover; there the
    // child's data (the memory it writes) is bounded alone.
#if !defined(__SANITIZE_ADDRESS__) && !VREL_HAS_ADDRESS_SANITIZER
    const rlimit space{addressSpace + kChildMemory, addressSpace + kChildMemory};
    setrlimit(RLIMIT_AS, &space);
#else
    (void)addressSpace;
#endif
    const rlimit written{data + kChildMemory, data + kChildMemory};
    if (setrlimit(RLIMIT_DATA, &written) != 0) {
        _exit(3);
    }
    // What the library or a sanitizer might say about a damaged file is not the caller's, nor
    // is a sanitizer's report of it (a fuzzing parent would take it for its own); nor are the
    // caller's terminal or standard files the child's.
    const int quiet = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (quiet < 0) {
        _exit(3);
    }
    for (const int standard : {0, 1, 2}) {
        dup2(quiet, standard);
    }
    close(quiet);
    if (__sanitizer_set_death_callback != nullptr) {
        __sanitizer_set_death_callback(nullptr);
    }
    // A crash here ends this process alone, without the caller's crash handlers.
    for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) {
        std::signal(signal, SIG_DFL);
    }
    Confine();
    std::function<void()> hook;
    {
        std::lock_guard lock(g_confinedHookMutex);
        hook = g_confinedHook;
    }
    if (hook) {
        hook();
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

void SetConfinedReaderHookForTests(std::function<void()> hook) {
    std::lock_guard lock(g_confinedHookMutex);
    g_confinedHook = std::move(hook);
}

ChildOutcome RunReaderChild(const std::function<bool(ChildOutput&)>& work, const bool& stop,
                            std::size_t limit, std::string& output) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        throw FatalException(u"cannot make a pipe");
    }
    const std::int64_t before = ResidentBytes();
    std::uint64_t addressSpace = 0;
    std::uint64_t data = 0;
    MemoryBytes(addressSpace, data);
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
        ChildMain(work, ends[1], addressSpace, data);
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
