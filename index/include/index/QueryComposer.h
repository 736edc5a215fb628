// Composition of query text for the search frames and maintenance queries: free text, field
// criteria joined by AND, and the date and size criteria of the option boxes.
// Thread-safe: pure functions (reading the prefix-search setting and today's date).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace IndexEngine {

struct TQueryCriterion {
    std::string fieldName;
    std::string value;
    bool tokenize = false;
    bool allWords = false;
    bool negate = false;
};

std::string ComposeQuery(const std::string& freeText, const std::vector<TQueryCriterion>& criteria);
// A value that is not tokenized becomes one clause on the whole value, quoted exactly
// (QuoteClauseValue). A tokenized value is query text of its own; its parentheses group within
// the criterion (a ")" without its "(" is dropped, an unclosed "(" is closed at its end).
std::string ComposeFieldCriterion(const std::string& fieldName, const std::string& value,
                                  bool tokenize, bool negate, bool allWords);
std::string ComposeDateClause(const std::string& query, const std::string& fieldName,
                              std::int32_t kind, double from, double to);
std::string ComposeSizeClause(const std::string& query, const std::string& fieldName,
                              std::int32_t kind, std::int32_t boundKind, std::int64_t number);

// The value in quotation marks as a field clause takes it: each quotation mark inside is doubled,
// so any text, blanks, parentheses and quotation marks included, is searched as it stands.
std::string QuoteClauseValue(const std::string& value);

std::string BalanceQuotes(const std::string& text);
bool IsQueryOperatorWord(const std::string& piece);
void QuoteQueryWord(std::string& result, const std::string& piece);
std::string QuoteFreeText(const std::string& text);

}  // namespace IndexEngine
