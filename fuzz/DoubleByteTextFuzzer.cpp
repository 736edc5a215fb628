// libFuzzer target: 8-bit text of a double-byte code page (the first byte picks 932, 936, 949
// or 950) through the conversions to and from UTF-16, the word splitter, the query tokenizer
// and the stemmer. The characters must cover the text exactly, a conversion's result must
// convert back to itself, and no word may hold a lead byte without its trail byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "index/QueryTokenizer.h"
#include "index/Stemmer.h"
#include "index/WordSeparators.h"
#include "platform/Locale.h"

// The libraries' memory pool frees with free() what operator new took from it.
extern "C" const char* __asan_default_options() {
    return "alloc_dealloc_mismatch=0";
}

namespace {

constexpr std::uint32_t kCodePages[] = {932, 936, 949, 950};

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint32_t codePage = kCodePages[data[0] % 4];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++characters) {
        const std::size_t width = platform::CharSizeOf(codePage, text, at);
        Check(width == 1 || width == 2);
        at += width;
        Check(at <= text.size());
    }
    const std::u16string wide = platform::CodePageToWide(codePage, text);
    Check(wide.size() == characters);
    Check(platform::CodePageToWide(codePage, platform::WideToCodePage(codePage, wide)) == wide);

    platform::SetAnsiCodePageOverride(codePage);
    IndexEngine::TAnsiWords words;
    IndexEngine::SplitTextIntoWords(text, words);
    for (const std::string& word : words) {
        Check(!word.empty() && word.size() <= text.size());
        for (std::size_t at = 0; at < word.size();) {
            const std::size_t width = platform::AnsiCharSize(word, at);
            Check(width == 2 || !platform::IsAnsiLeadByte(static_cast<unsigned char>(word[at])));
            at += width;
        }
        IndexEngine::StemWord(platform::AnsiToWide(word));
    }
    IndexEngine::TTokenList tokens;
    IndexEngine::TokenizeQuery(text, tokens);
    return 0;
}
