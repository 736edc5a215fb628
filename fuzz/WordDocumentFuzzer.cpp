// libFuzzer target for the conversion library's Word converter, through ConvertDocument.
#include <cstddef>
#include <cstdint>

#include "WordDocumentHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzharness::ConvertWordDocument(data, size);
    return 0;
}
