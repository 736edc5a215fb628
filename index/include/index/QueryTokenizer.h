// The query tokenizer: cuts 8-bit query text (system code page) into words, phrases,
// parentheses, the operators AND, OR, NOT (also EXCEPT and a leading minus), @all and field
// clauses.
// Thread-safe: each call works on its own state; the operator words are constant.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace IndexEngine {

enum class TTokenKind { kExpression, kParenOpen, kParenClose, kOr, kAnd, kNot, kCustomField, kAll };

class TToken {
public:
    virtual ~TToken() = default;
    virtual TTokenKind Kind() const = 0;
};

// A free word (phrase 0) or the inside of a quoted phrase (phrase 1).
class TExpressionToken : public TToken {
public:
    TExpressionToken(std::string text, std::uint8_t phrase)
        : m_text(std::move(text)), m_phrase(phrase) {}
    TTokenKind Kind() const override { return TTokenKind::kExpression; }
    const std::string& Text() const { return m_text; }
    std::uint8_t Phrase() const { return m_phrase; }

private:
    std::string m_text;
    std::uint8_t m_phrase;
};

class TParenOpenToken : public TToken {
public:
    TTokenKind Kind() const override { return TTokenKind::kParenOpen; }
};

class TParenCloseToken : public TToken {
public:
    TTokenKind Kind() const override { return TTokenKind::kParenClose; }
};

// Tokens recognised from a word.
class TOperatorToken : public TToken {};

class TOperatorOrToken : public TOperatorToken {
public:
    TTokenKind Kind() const override { return TTokenKind::kOr; }
    static bool MatchesText(const std::string& word);
};

class TOperatorAndToken : public TOperatorToken {
public:
    TTokenKind Kind() const override { return TTokenKind::kAnd; }
    static bool MatchesText(const std::string& word);
};

class TOperatorNotToken : public TOperatorToken {
public:
    TTokenKind Kind() const override { return TTokenKind::kNot; }
    static bool MatchesText(const std::string& word);
};

class TElementToken : public TOperatorToken {
public:
    virtual std::string GetText() const = 0;
};

class TCustomFieldToken : public TElementToken {
public:
    TCustomFieldToken(std::string clause, std::string fieldName, std::string value, std::uint8_t op,
                      std::uint8_t quoted)
        : m_clause(std::move(clause)),
          m_fieldName(std::move(fieldName)),
          m_value(std::move(value)),
          m_op(op),
          m_quoted(quoted) {}
    TTokenKind Kind() const override { return TTokenKind::kCustomField; }
    std::string GetText() const override { return m_clause; }
    const std::string& FieldName() const { return m_fieldName; }
    const std::string& Value() const { return m_value; }
    std::uint8_t Operator() const { return m_op; }
    std::uint8_t Quoted() const { return m_quoted; }

private:
    std::string m_clause;
    std::string m_fieldName;
    std::string m_value;
    std::uint8_t m_op;
    std::uint8_t m_quoted;
};

class TAllToken : public TElementToken {
public:
    TTokenKind Kind() const override { return TTokenKind::kAll; }
    std::string GetText() const override { return "@all"; }
    static bool MatchesText(const std::string& word);
};

using TTokenList = std::vector<std::unique_ptr<TToken>>;

// Appends the tokens of the text; false when the text ends with a quotation mark that opens a
// phrase (the tokens found before stay).
bool TokenizeQuery(const std::string& text, TTokenList& tokens);

// The operator words of the user-interface language besides the English ones, for AND, OR, NOT
// and EXCEPT. Stand-in for the program's string table: none until it is built.
struct TQueryOperatorWords {
    std::string andWord;
    std::string orWord;
    std::string notWord;
    std::string exceptWord;
};
const TQueryOperatorWords& GetTranslatedOperatorWords();

// The text without leading and trailing blanks and control characters.
std::string TrimText(const std::string& text);

// Compares ignoring ASCII letter case.
bool SameTextIgnoreCase(const std::string& a, const std::string& b);

}  // namespace IndexEngine
