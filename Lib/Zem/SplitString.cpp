#include "Zem/SplitString.h"

#include <algorithm>

namespace Zem {

void JoinStrings(const vcl::TStrings& list, const std::string& separator, std::string& text) {
    text.clear();
    for (std::int32_t i = 0; i < list.GetCount(); ++i) {
        if (i > 0) {
            text += separator;
        }
        text += list.Get(i);
    }
}

void SplitString(const std::string& text, char separator, vcl::TStrings& list) {
    const auto pieces = static_cast<std::int32_t>(std::count(text.begin(), text.end(), separator));
    list.SetCapacity(list.GetCount() + pieces + 1);
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            list.Add(text.substr(start));
            return;
        }
        list.Add(text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace Zem
