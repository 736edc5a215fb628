// Why the query language refused a query, in words a user can act on: characters that the
// language setting's code page cannot hold, emoji and other symbols that no code page holds,
// parentheses nested deeper than the parser goes, or a plain syntax error.
// Threading: pure functions, any thread.
#pragma once

#include <cstdint>
#include <string>

namespace IndexEngine {

// The deepest nesting of parentheses that a query may have.
constexpr std::int32_t kMaxQueryNesting = 100;

enum class TQueryError : std::uint8_t {
    kSyntax,         // no other reason found: the operators or parentheses do not fit
    kNotInCodePage,  // letters that the language setting's code page cannot write
    kSymbols,        // emoji and other symbols that no language setting can search
    kTooDeep,        // parentheses nested deeper than kMaxQueryNesting
};

// The reason for a query (UTF-16, as typed) that did not run.
TQueryError DiagnoseQuery(const std::u16string& query);
// Its message; codePage names the language setting's code page in it.
std::string QueryErrorText(TQueryError error, std::uint32_t codePage);
// Both, for the code page that the program searches in.
std::string QueryErrorTextOf(const std::u16string& query);

}  // namespace IndexEngine
