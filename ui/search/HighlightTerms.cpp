/*
 * Finds which words of a search query should be highlighted in a result. The query is split into
 * tokens, and one pass follows NOT and parentheses to skip excluded terms. What remains is
 * trimmed, freed of trailing stars and added without duplicates.
 */
#include "search/HighlightTerms.h"

#include <algorithm>

#include "search/BaseViewItem.h"

namespace search {
namespace {

std::size_t CodePoints(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so "é", bytes C3
        // A9, counts as one character.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string UpperAscii(std::string text) {
    for (char& c : text) {
        // Bytes outside a to z stay as they are, so UTF-8 sequences survive, but "é" and "É" still
        // differ.
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

// Only a term of more than one character that the list does not hold yet with the same phrase
// flag (compared in upper case) is added.
void AddTermIfNew(THighlightTerms& terms, std::string term, bool phrase) {
    term = IndexEngine::TrimText(term);
    // A prefix search's "*" is no part of the text to highlight.
    while (!term.empty() && term.back() == '*') {
        term.pop_back();
    }
    // Checked after the stars are gone: "a*" shrinks to "a" and is dropped, while "Foo*" becomes
    // "Foo" and is skipped if "foo" is known with the same flag.
    if (CodePoints(term) <= 1) {
        return;
    }
    const std::string upper = UpperAscii(term);
    for (const THighlightTerm& known : terms) {
        if (known.phrase == phrase && UpperAscii(known.text) == upper) {
            return;
        }
    }
    terms.push_back(THighlightTerm{term, phrase});
}

bool HoldsName(const std::vector<std::string>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return CompareTextUtf8(n, name) == 0; });
}

}  // namespace

bool CollectHighlightTerms(const IndexEngine::TTokenList& tokens,
                           const std::vector<std::string>* customFieldNames,
                           THighlightTerms& terms) {
    using IndexEngine::TTokenKind;
    // Polarity 1 means wanted, 0 excluded, and the top of the stack is the value for the current
    // parenthesis level. In "a NOT (b c) d", NOT gives 0, the parenthesis pushes it, b and c are
    // skipped, and closing returns to 1, so a and d are collected.
    std::vector<int> stack{1};
    int polarity = 1;
    for (const auto& token : tokens) {
        switch (token->Kind()) {
            case TTokenKind::kParenOpen:
                stack.push_back(polarity);
                break;
            case TTokenKind::kParenClose:
                // The bottom entry stays even with a surplus closing parenthesis, so stack.back()
                // is always valid.
                if (stack.size() > 1) {
                    stack.pop_back();
                }
                polarity = stack.back();
                break;
            case TTokenKind::kNot:
                polarity = 1 - polarity;
                break;
            case TTokenKind::kExpression: {
                const auto& expression = static_cast<const IndexEngine::TExpressionToken&>(*token);
                if (polarity == 1) {
                    AddTermIfNew(terms, expression.Text(), expression.Phrase() != 0);
                }
                // NOT applies to the next term or group alone, so afterwards the level's own
                // polarity returns.
                polarity = stack.back();
                break;
            }
            case TTokenKind::kCustomField: {
                const auto& field = static_cast<const IndexEngine::TCustomFieldToken&>(*token);
                if (polarity == 1 && customFieldNames != nullptr &&
                    HoldsName(*customFieldNames, field.FieldName())) {
                    IndexEngine::TTokenList valueTokens;
                    if (IndexEngine::TokenizeQuery(field.Value(), valueTokens)) {
                        // The value is added whole, and counts as a phrase when it splits into
                        // more than one token.
                        AddTermIfNew(terms, field.Value(), valueTokens.size() > 1);
                    }
                }
                polarity = stack.back();
                break;
            }
            default:
                break;
        }
    }
    return true;
}

THighlightTerms QueryHighlightTerms(const std::string& text) {
    THighlightTerms terms;
    IndexEngine::TTokenList tokens;
    // A query that can't be split into tokens gives an empty list, so nothing is highlighted.
    // Custom fields add no terms here, as no names are passed.
    if (IndexEngine::TokenizeQuery(text, tokens)) {
        CollectHighlightTerms(tokens, nullptr, terms);
    }
    return terms;
}

}  // namespace search
