// libFuzzer target for the detection library's flat exports.
#include <cstddef>
#include <cstdint>

#include "DetectionHarness.h"

extern "C" const char* __asan_default_options() {
    return "alloc_dealloc_mismatch=0";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzharness::DetectEveryWay(data, size);
    return 0;
}
