// The options and environment every test executable runs with.
//
// Sanitizers: allocation failures return null (tests of huge requests), and allocations are not
// matched against their deallocation functions: each library sends its operator new and delete
// to the memory pool (malloc and free underneath), and a standard template instantiated in two
// libraries may allocate in one and free in the other, which is sound but would be reported.
#include <cstdlib>

// Weak, so that a test executable with options of its own keeps them.
extern "C" __attribute__((weak)) const char* __asan_default_options() {
    return "allocator_may_return_null=1:alloc_dealloc_mismatch=0:detect_leaks=1:abort_on_error=1";
}

// The window toolkit, its font libraries and the browser engine keep caches and singletons
// until the process ends; they are not leaks of the tested code.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
    return "leak:libQt6\nleak:libfontconfig\nleak:libfreetype\nleak:libglib\nleak:libgobject\n"
           "leak:libnss\nleak:libdbus\n";
}

extern "C" __attribute__((weak)) const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}

namespace {

// Times in UTC and the C locale, unless a test sets others.
[[maybe_unused]] const bool g_environment = [] {
    setenv("TZ", "UTC", 0);
    setenv("LC_ALL", "C", 0);
    return true;
}();

}  // namespace
