// libFuzzer target for one of the conversion library's PDF, Excel, WordPerfect and RTF
// converters, through ConvertDocument: the build makes one target per format, naming its
// MIME type in FUZZ_MIME_TYPE.
#include <cstddef>
#include <cstdint>

#include "WordDocumentHarness.h"

// Blocks made in one library are freed by another through the same heap.
extern "C" const char* __asan_default_options() {
    return "alloc_dealloc_mismatch=0";
}

// fontconfig (under poppler) keeps a process-wide cache filled on first use, which the leak
// check would report.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzharness::ConvertFuzzDocument(FUZZ_MIME_TYPE, data, size);
    return 0;
}
