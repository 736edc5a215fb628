// libFuzzer target for the compound-document, storage and property-set readers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "CompoundDocumentHarness.h"
#include "platform/ProgramFolders.h"

// Message records made in one library are freed by another through the same heap.
extern "C" const char* __asan_default_options() {
    return "alloc_dealloc_mismatch=0";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string temp = platform::PrivateTempFolder();
    fuzzharness::ReadDocument(data, size, temp);
    return 0;
}
