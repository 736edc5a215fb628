// libFuzzer target for the conversion library's PowerPoint converter, through ConvertDocument.
#include <cstddef>
#include <cstdint>

#include "PowerPointDocumentHarness.h"

// Blocks made in one library are freed by another through the same heap.
extern "C" const char* __asan_default_options() {
    return "alloc_dealloc_mismatch=0";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzharness::ConvertPowerPointDocument(data, size);
    return 0;
}
