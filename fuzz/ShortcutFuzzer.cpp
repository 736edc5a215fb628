// libFuzzer target for the Internet-shortcut reader (INI text from a downloaded ".url" file)
// and the comma text of list settings.
#include <cstddef>
#include <cstdint>
#include <string>

#include "readers/extractors/CommaText.h"
#include "readers/extractors/DocumentFileInfo.h"
#include "vcl/Stream.h"

// Message records made in one library are freed by another through the same heap.
extern "C" const char* __asan_default_options() {
    return "alloc_dealloc_mismatch=0";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vcl::TMemoryStream stream;
    stream.WriteBuffer(data, static_cast<std::int32_t>(size));
    Readers::TZemFileInfoURL shortcut;
    shortcut.LoadFromStream(stream, nullptr);
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> entries = Readers::SplitCommaText(text);
    if (Readers::SplitCommaText(Readers::JoinCommaText(entries)) != entries) {
        __builtin_trap();  // what is written must read back the same
    }
    return 0;
}
