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

// Two libraries keep memory the leak check reports: fontconfig (under poppler) a process-wide
// cache filled on first use, and FreeXL 1.0.6 a block of about 3 KB on some damaged workbooks
// (its own fault, bounded per file).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libfreexl.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzharness::ConvertFuzzDocument(FUZZ_MIME_TYPE, data, size);
    return 0;
}
