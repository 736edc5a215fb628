#include "readers/extractors/CommaText.h"

namespace Readers {

namespace {
bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}
}  // namespace

std::vector<std::string> SplitCommaText(const std::string& text) {
    std::vector<std::string> entries;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && IsBlank(text[i])) {
        ++i;
    }
    while (i < n) {
        std::string entry;
        if (text[i] == '"') {
            ++i;
            while (i < n) {
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        entry.push_back('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                entry.push_back(text[i++]);
            }
        } else {
            while (i < n && text[i] != ',' && !IsBlank(text[i])) {
                entry.push_back(text[i++]);
            }
        }
        entries.push_back(entry);
        while (i < n && IsBlank(text[i])) {
            ++i;
        }
        if (i < n && text[i] == ',') {
            ++i;
            while (i < n && IsBlank(text[i])) {
                ++i;
            }
        }
    }
    return entries;
}

std::string JoinCommaText(const std::vector<std::string>& entries) {
    std::string text;
    for (const std::string& entry : entries) {
        if (!text.empty()) {
            text.push_back(',');
        }
        bool quote = entry.empty();
        for (char c : entry) {
            quote = quote || IsBlank(c) || c == ',' || c == '"';
        }
        if (!quote) {
            text += entry;
            continue;
        }
        text.push_back('"');
        for (char c : entry) {
            if (c == '"') {
                text.push_back('"');
            }
            text.push_back(c);
        }
        text.push_back('"');
    }
    return text;
}

}  // namespace Readers
