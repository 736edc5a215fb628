// libFuzzer target for the search bands' category file ("Updateinfo.ini" from a brand or an
// update): its [categories] lines and the fields of each.
#include <cstddef>
#include <cstdint>
#include <string>

#include "integration/CategoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto lines = Integration::ReadCategoryFileLines(text);
    if (lines.size() > Integration::kMaxCategoryLines) {
        __builtin_trap();
    }
    for (const auto& [name, value] : lines) {
        Integration::TTalvorenToolbarCategory::TFields fields;
        std::string iconUrl;
        if (Integration::ParseCategoryLine(name, value, fields, iconUrl) && fields.name != name) {
            __builtin_trap();
        }
    }
    return 0;
}
