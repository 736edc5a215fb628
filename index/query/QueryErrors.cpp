/*
 * Given the text of a query that could not be run, this code finds the likely reason and words a
 * message for it. DiagnoseQuery tests the causes in a fixed order, characters first and nesting
 * second, and falls back to the general syntax error. It does not parse, so a valid query that
 * passes both tests would get kSyntax too.
 */
#include "index/QueryErrors.h"

#include <algorithm>

#include "platform/Locale.h"

namespace IndexEngine {
namespace {

// Pictographs, dingbats and the other symbol blocks of emoji; the surrogates stand for the
// planes beyond the first, where the emoji's own blocks lie.
bool IsSymbolUnit(char16_t unit) {
    return (unit >= 0xD800 && unit <= 0xDFFF) || (unit >= 0x2190 && unit <= 0x21FF) ||
           (unit >= 0x2300 && unit <= 0x23FF) || (unit >= 0x2460 && unit <= 0x27BF) ||
           (unit >= 0x2900 && unit <= 0x2BFF) || unit == 0xFE0F || unit == 0x200D;
}

// The deepest nesting of parentheses outside phrases.
std::int32_t NestingOf(const std::u16string& query) {
    std::int32_t depth = 0;
    std::int32_t deepest = 0;
    bool phrase = false;
    // For (a (b)) the depth goes 1, 2, 1, 0 and the result is 2. A closing parenthesis with no
    // open one is ignored, so the depth never drops below zero.
    for (char16_t unit : query) {
        if (unit == u'"') {
            phrase = !phrase;
        } else if (!phrase && unit == u'(') {
            deepest = std::max(deepest, ++depth);
        } else if (!phrase && unit == u')' && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

}  // namespace

TQueryError DiagnoseQuery(const std::u16string& query) {
    // The query has to survive the trip to the code page and back. Symbols are looked for only
    // when it does not, so a symbol the code page holds is no reason on its own.
    if (platform::AnsiToWide(platform::WideToAnsi(query)) != query) {
        for (char16_t unit : query) {
            if (IsSymbolUnit(unit)) {
                return TQueryError::kSymbols;
            }
        }
        return TQueryError::kNotInCodePage;
    }
    // Exactly kMaxQueryNesting levels still pass, which matches the limit the tree builder applies
    // while parsing.
    if (NestingOf(query) > kMaxQueryNesting) {
        return TQueryError::kTooDeep;
    }
    return TQueryError::kSyntax;
}

std::string QueryErrorText(TQueryError error, std::uint32_t codePage) {
    switch (error) {
        case TQueryError::kNotInCodePage:
            return "The words cannot be searched in this language setting: its character set "
                   "(code page " +
                   std::to_string(codePage) +
                   ") does not hold some of their letters. Start the program in a language "
                   "setting that writes them to search for them.";
        case TQueryError::kSymbols:
            return "Emoji and other symbols cannot be searched: the index holds words of "
                   "letters and digits only. Search without them.";
        case TQueryError::kTooDeep:
            return "The query nests its parentheses too deeply: at most " +
                   std::to_string(kMaxQueryNesting) + " levels can be searched.";
        case TQueryError::kSyntax:
            // Leaving the switch instead of returning gives a value without a case the general
            // text as well.
            break;
    }
    return "The query is not valid. Please check its syntax and try again.";
}

std::string QueryErrorTextOf(const std::u16string& query) {
    return QueryErrorText(DiagnoseQuery(query), platform::AnsiCodePage());
}

}  // namespace IndexEngine
