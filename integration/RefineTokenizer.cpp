#include "integration/RefineTokenizer.h"

#include <cstdint>

namespace Integration {

namespace {

enum TInput : std::uint8_t { kOther, kWhitespace, kQuote, kOpen, kClose, kEnd, kInputCount };
enum TState : std::uint8_t { kBetween, kInWord, kInPhrase };
enum TAction : std::uint8_t { kNone, kMark, kWord, kPhrase, kOpenPhrase, kOpenParen, kCloseParen };

struct TTransition {
    std::uint8_t advance;
    TAction action;
    TState next;
};

// Rows: the state; columns: other, whitespace, quote, open, close, end. An advance of 0 reads
// the same byte again in the next state.
constexpr TTransition kTable[3][kInputCount] = {
    {{1, kMark, kInWord},
     {1, kNone, kBetween},
     {1, kMark, kInPhrase},
     {1, kOpenParen, kBetween},
     {1, kCloseParen, kBetween},
     {1, kNone, kBetween}},
    {{1, kNone, kInWord},
     {1, kWord, kBetween},
     {0, kWord, kBetween},
     {0, kWord, kBetween},
     {0, kWord, kBetween},
     {1, kWord, kBetween}},
    {{1, kNone, kInPhrase},
     {1, kNone, kInPhrase},
     {1, kPhrase, kBetween},
     {1, kNone, kInPhrase},
     {1, kNone, kInPhrase},
     {1, kOpenPhrase, kBetween}},
};

TInput ClassOf(unsigned char byte) {
    switch (byte) {
        case 9:
        case 10:
        case 13:
        case 32:
            return kWhitespace;
        case '"':
            return kQuote;
        case '(':
            return kOpen;
        case ')':
            return kClose;
        default:
            return kOther;
    }
}

}  // namespace

TBaseRefineTokenizer::TBaseRefineTokenizer(IndexEngine::TTokenList* tokenList)
    : m_tokens(tokenList != nullptr ? tokenList : &m_ownTokens) {}

void TBaseRefineTokenizer::AddWord(const std::string& word) {
    if (word.empty()) {
        return;
    }
    for (const TRefineTokenClass& tokenClass : m_tokenClasses) {
        if (tokenClass.matchesText && tokenClass.create && tokenClass.matchesText(word)) {
            m_tokens->push_back(tokenClass.create(word));
            return;
        }
    }
    m_tokens->push_back(std::make_unique<IndexEngine::TExpressionToken>(word, 0));
}

void TBaseRefineTokenizer::AddPhrase(const std::string& phrase) {
    if (!phrase.empty()) {
        m_tokens->push_back(std::make_unique<IndexEngine::TExpressionToken>(phrase, 1));
    }
}

const IndexEngine::TTokenList& TBaseRefineTokenizer::Tokenize(const std::string& text) {
    m_tokens->clear();
    TState state = kBetween;
    std::size_t start = 0;  // where the current word or phrase (its quote) begins
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i <= n) {
        const TInput input = i < n ? ClassOf(static_cast<unsigned char>(text[i])) : kEnd;
        const TTransition& step = kTable[state][input];
        switch (step.action) {
            case kNone:
                break;
            case kMark:
                start = i;
                break;
            case kWord:
                AddWord(text.substr(start, i - start));
                break;
            case kPhrase:
                AddPhrase(text.substr(start + 1, i - start - 1));
                break;
            case kOpenPhrase:
                AddPhrase(text.substr(start + 1));
                break;
            case kOpenParen:
                m_tokens->push_back(std::make_unique<IndexEngine::TParenOpenToken>());
                break;
            case kCloseParen:
                m_tokens->push_back(std::make_unique<IndexEngine::TParenCloseToken>());
                break;
        }
        state = step.next;
        i += step.advance;
    }
    return *m_tokens;
}

}  // namespace Integration
