// A query that did not run said "The query is not valid" whatever the reason: Japanese words
// under a Western code page, emoji and 10,000 nested parentheses said nothing more.
#include "index/QueryErrors.h"

#include <gtest/gtest.h>

#include "index/QuerySyntaxTree.h"
#include "index/QueryTokenizer.h"
#include "platform/Locale.h"

namespace IndexEngine {
namespace {

std::u16string Nested(std::int32_t depth) {
    return std::u16string(static_cast<std::size_t>(depth), u'(') + u"a" +
           std::u16string(static_cast<std::size_t>(depth), u')');
}

TEST(QueryErrorsTest, EachReasonIsToldApart) {
    struct Row {
        std::u16string query;
        TQueryError error;
        const char* says;
    };
    const Row rows[] = {
        {u"\u8868\u793A\u306E\u8A2D\u5B9A", TQueryError::kNotInCodePage,
         "cannot be searched in this language setting"},
        {u"report \u0416", TQueryError::kNotInCodePage, "code page 1252"},
        {u"\U0001F600 party", TQueryError::kSymbols, "Emoji and other symbols"},
        {u"\u2702", TQueryError::kSymbols, "Emoji"},
        {Nested(10000), TQueryError::kTooDeep, "at most 100 levels"},
        {u"\"(((((((\" a AND (", TQueryError::kSyntax, "The query is not valid"},
        {u"caf\u00E9 AND (", TQueryError::kSyntax, "check its syntax"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(DiagnoseQuery(row.query), row.error);
        const std::string text = QueryErrorTextOf(row.query);
        EXPECT_NE(text.find(row.says), std::string::npos) << text;
    }
}

// The language setting decides: a double-byte code page holds the Japanese words.
TEST(QueryErrorsTest, ACodePageThatHoldsTheWordsIsNoReason) {
    platform::SetAnsiCodePageOverride(932);
    EXPECT_EQ(DiagnoseQuery(u"\u8868\u793A AND ("), TQueryError::kSyntax);
    platform::SetAnsiCodePageOverride(1252);
    EXPECT_EQ(DiagnoseQuery(u"\u8868\u793A AND ("), TQueryError::kNotInCodePage);
}

// Parentheses nest as deep as the limit, and no deeper: the parser's descent is bounded.
TEST(QueryErrorsTest, NestingIsBoundedAtTheLimit) {
    for (const auto& [depth, builds] :
         {std::pair{kMaxQueryNesting, true}, std::pair{kMaxQueryNesting + 1, false},
          std::pair{std::int32_t{10000}, false}}) {
        TTokenList tokens;
        ASSERT_TRUE(TokenizeQuery(platform::WideToAnsi(Nested(depth)), tokens));
        EXPECT_EQ(BuildSyntaxTree(tokens) != nullptr, builds) << depth;
    }
}

}  // namespace
}  // namespace IndexEngine
