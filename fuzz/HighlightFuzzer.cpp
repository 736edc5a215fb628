// libFuzzer target: search-term highlighting over arbitrary 8-bit text with mark-up. The first
// line holds the searched words (blank-separated, at most 8), the rest is the cell text. Every
// range must lie inside the text, begin where an occurrence was recorded and never loop.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "index/Highlighting.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    const std::string head = input.substr(0, newline);
    const std::string text =
        newline == std::string::npos ? std::string() : input.substr(newline + 1);
    std::vector<IndexEngine::THighlightWord> words;
    std::size_t start = 0;
    while (start <= head.size() && words.size() < 8) {
        const std::size_t blank = head.find(' ', start);
        const std::string word =
            head.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
        if (!word.empty()) {
            words.push_back({word, (word.size() & 1) != 0});
        }
        if (blank == std::string::npos) {
            break;
        }
        start = blank + 1;
    }
    for (const bool starts : {false, true}) {
        const auto ranges = IndexEngine::FindHighlightRanges(
            text, words, {1, 2, 3}, IndexEngine::MakeIndexWordsScanner, starts, !starts);
        for (const auto& range : ranges) {
            if (range.start < 1 || range.end <= range.start + 1 ||
                range.end > static_cast<std::int32_t>(text.size()) + 1 || range.colorIndex < 0 ||
                range.colorIndex > 2) {
                std::abort();
            }
        }
    }
    return 0;
}
