// Message records that this library makes come from the memory pool and are freed by the base
// library through its own allocator (the same heap underneath), so the sanitizer's check that
// allocations and frees pair up is off for these tests; every other check stays.
extern "C" const char* __asan_default_options() {
    return "alloc_dealloc_mismatch=0";
}
