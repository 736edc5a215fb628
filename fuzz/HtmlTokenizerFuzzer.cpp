// libFuzzer target for the HTML tokenizer, the tag and attribute parser and the references.
#include <cstddef>
#include <cstdint>

#include "HtmlTokenizerHarness.h"

extern "C" const char* __asan_default_options() {
    return "alloc_dealloc_mismatch=0";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzharness::TokenizeEveryWay(data, size);
    return 0;
}
