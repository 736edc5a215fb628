// Splits the text of a search box into words, quoted phrases and parentheses, one byte at a
// time (ANSI text): the terms a toolbar offers for highlighting. Token classes registered by the
// user of the tokenizer may claim words (operators); none is registered by default.
// Thread-safe: none; one tokenizer per thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "index/QueryTokenizer.h"

namespace Integration {

// A class of tokens that claims the words it matches.
struct TRefineTokenClass {
    std::function<bool(const std::string& word)> matchesText;
    std::function<std::unique_ptr<IndexEngine::TToken>(const std::string& word)> create;
};

class TBaseRefineTokenizer {
public:
    // Without a list the tokenizer keeps its own; a given list must outlive the tokenizer.
    explicit TBaseRefineTokenizer(IndexEngine::TTokenList* tokenList = nullptr);

    // Clears the token list and fills it with the tokens of the text, in text order.
    const IndexEngine::TTokenList& Tokenize(const std::string& text);

    IndexEngine::TTokenList& TokenList() { return *m_tokens; }
    std::vector<TRefineTokenClass>& TokenClasses() { return m_tokenClasses; }

private:
    void AddWord(const std::string& word);
    void AddPhrase(const std::string& phrase);

    IndexEngine::TTokenList m_ownTokens;
    IndexEngine::TTokenList* m_tokens;
    std::vector<TRefineTokenClass> m_tokenClasses;
};

}  // namespace Integration
