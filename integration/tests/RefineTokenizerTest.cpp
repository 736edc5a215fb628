#include "integration/RefineTokenizer.h"

#include <gtest/gtest.h>

namespace Integration {
namespace {

using IndexEngine::TExpressionToken;
using IndexEngine::TTokenKind;

// Tokens as text: words as they are, phrases in quotes, parentheses as themselves.
std::vector<std::string> Tokens(TBaseRefineTokenizer& tokenizer, const std::string& text) {
    std::vector<std::string> out;
    for (const auto& token : tokenizer.Tokenize(text)) {
        switch (token->Kind()) {
            case TTokenKind::kExpression: {
                const auto& expression = static_cast<const TExpressionToken&>(*token);
                out.push_back(expression.Phrase() != 0 ? "\"" + expression.Text() + "\""
                                                       : expression.Text());
                break;
            }
            case TTokenKind::kParenOpen:
                out.push_back("(");
                break;
            case TTokenKind::kParenClose:
                out.push_back(")");
                break;
            default:
                out.push_back("<other>");
        }
    }
    return out;
}

TEST(RefineTokenizerTest, WordsPhrasesAndParentheses) {
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"", {}},
        {"  \t\r\n ", {}},
        {"ab\"cd ef\"gh", {"ab", "\"cd ef\"", "gh"}},
        {"(a b)", {"(", "a", "b", ")"}},
        {"a(b", {"a", "(", "b"}},
        {"\"\"", {}},
        {"word \"", {"word"}},
        {"x \"y z", {"x", "\"y z\""}},
        {"cats AND dogs", {"cats", "AND", "dogs"}},
        {"a\x01"
         "b c\x80\xFF",
         {"a\x01"
          "b",
          "c\x80\xFF"}},
        {"a\tb\rc\nd", {"a", "b", "c", "d"}},
        {"\"(not parens)\"", {"\"(not parens)\""}},
    };
    TBaseRefineTokenizer tokenizer;
    for (const Case& c : cases) {
        EXPECT_EQ(Tokens(tokenizer, c.text), c.tokens) << c.text;
    }
}

TEST(RefineTokenizerTest, RegisteredClassesClaimTheirWordsAndAGivenListIsFilled) {
    IndexEngine::TTokenList list;
    TBaseRefineTokenizer tokenizer(&list);
    tokenizer.TokenClasses().push_back(
        {[](const std::string& word) { return IndexEngine::TOperatorOrToken::MatchesText(word); },
         [](const std::string&) { return std::make_unique<IndexEngine::TOperatorOrToken>(); }});
    tokenizer.Tokenize("a OR b");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1]->Kind(), TTokenKind::kOr);
    // A new run starts from an empty list.
    tokenizer.Tokenize("c");
    EXPECT_EQ(list.size(), 1u);
}

}  // namespace
}  // namespace Integration
