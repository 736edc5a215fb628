#include "SyncCounter.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>

namespace IndexBench {

namespace {

std::atomic<std::uint64_t> g_calls{0};
std::atomic<std::uint64_t> g_nanoseconds{0};

// Runs the C library's own function of that name, counted and timed.
template <typename Function, typename... Args>
int CountedCall(const char* name, Args... args) {
    static const auto real = reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
    const auto start = std::chrono::steady_clock::now();
    const int result = real(args...);
    const auto spent = std::chrono::steady_clock::now() - start;
    g_calls.fetch_add(1, std::memory_order_relaxed);
    g_nanoseconds.fetch_add(
        static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(spent).count()),
        std::memory_order_relaxed);
    return result;
}

}  // namespace

SyncFigures SyncsSoFar() {
    SyncFigures figures;
    figures.calls = g_calls.load(std::memory_order_relaxed);
    figures.seconds = static_cast<double>(g_nanoseconds.load(std::memory_order_relaxed)) * 1e-9;
    return figures;
}

}  // namespace IndexBench

extern "C" {

int fsync(int fd) {
    return IndexBench::CountedCall<int (*)(int)>("fsync", fd);
}

int fdatasync(int fd) {
    return IndexBench::CountedCall<int (*)(int)>("fdatasync", fd);
}

int msync(void* address, std::size_t length, int flags) {
    if ((flags & MS_SYNC) == 0) {
        static const auto real =
            reinterpret_cast<int (*)(void*, std::size_t, int)>(::dlsym(RTLD_NEXT, "msync"));
        return real(address, length, flags);
    }
    return IndexBench::CountedCall<int (*)(void*, std::size_t, int)>("msync", address, length,
                                                                     flags);
}

}  // extern "C"
