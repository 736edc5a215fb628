/*
 * Builds the text of a search query from free text, field criteria, and date and size limits.
 * ComposeQuery puts each part in parentheses and joins them with AND; ComposeDateClause and
 * ComposeSizeClause add one more criterion to a query made earlier. Field comparisons take the
 * form @name, operator, quoted value. Since everything ends up in one string, quotes and
 * parentheses must balance within each part, or a part would run into the next.
 */
#include "index/QueryComposer.h"

#include <algorithm>
#include <cmath>

#include "Zem/DateTimeHelpers.h"
#include "appconfig/AppConfig.h"
#include "index/CustomFieldClause.h"
#include "index/QueryTokenizer.h"

namespace IndexEngine {

namespace {

bool IsBlank(const std::string& text) {
    return TrimText(text).empty();
}

std::string Clause(const std::string& name, const char* op, const std::string& value) {
    return "@" + name + op + QuoteClauseValue(value);
}

std::string AppendCriterion(const std::string& query, const std::string& criterion) {
    // The parentheses keep a criterion made of two clauses together as one operand of this AND.
    return TrimText(query) + " " + " AND " + "(" + criterion + ")";
}

// Tells the operands of a query from its operators and parentheses; ComposeFieldCriterion uses it
// to see where two operands meet.
bool IsSearchElement(TTokenKind kind) {
    return kind == TTokenKind::kExpression || kind == TTokenKind::kCustomField ||
           kind == TTokenKind::kAll;
}

}  // namespace

// Wraps the value in quotes and doubles those inside, so that none of them ends the value early:
// a"b becomes "a""b".
std::string QuoteClauseValue(const std::string& value) {
    std::string quoted = "\"";
    for (char c : value) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + '"';
}

std::string BalanceQuotes(const std::string& text) {
    // A doubled quote counts as two and leaves the parity alone, so only a quote left open gets a
    // closing one, at the end of the text.
    std::size_t quotes = static_cast<std::size_t>(std::count(text.begin(), text.end(), '"'));
    return quotes % 2 == 1 ? text + '"' : text;
}

bool IsQueryOperatorWord(const std::string& piece) {
    const TQueryOperatorWords& words = GetTranslatedOperatorWords();
    for (const std::string& word :
         {std::string("AND"), std::string("OR"), std::string("NOT"), std::string("EXCEPT"),
          words.andWord, words.orWord, words.notWord, words.exceptWord}) {
        // A translated word may be empty; without the first test it would match an empty piece.
        if (!word.empty() && SameTextIgnoreCase(piece, word)) {
            return true;
        }
    }
    return false;
}

void QuoteQueryWord(std::string& result, const std::string& piece) {
    // Operators and pieces that start with a quote go in bare, since quoting an operator would
    // turn it into a word to search for.
    if ((!piece.empty() && piece[0] == '"') || IsQueryOperatorWord(piece)) {
        result = result.empty() ? piece : result + " " + piece;
    } else {
        result += (result.empty() ? "" : " ") + ("\"" + piece + "\"");
    }
}

std::string QuoteFreeText(const std::string& text) {
    // With prefix search on, the words stay unquoted and the text is passed through as it is.
    if (App::GetAppConfig().UserSection().GetBoolean(App::UserKeys::UsePrefixSearch)) {
        return text;
    }
    std::string result;
    // start marks where the pending piece begins. Spaces and parentheses flush it, and flush
    // ignores blank pieces, so repeated spaces add nothing: cats and  dogs becomes "cats" and
    // "dogs".
    std::size_t start = 0;
    bool inQuotes = false;
    auto flush = [&](std::size_t end) {
        std::string piece = TrimText(text.substr(start, end - start));
        if (!piece.empty()) {
            QuoteQueryWord(result, piece);
        }
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Inside quotes, spaces and parentheses are part of the phrase and split nothing.
        if (inQuotes) {
            if (c == '"') {
                result += TrimText(text.substr(start, i + 1 - start));
                start = i + 1;
                inQuotes = false;
            }
            continue;
        }
        if (c == ' ') {
            flush(i);
            start = i;
        } else if (c == '"') {
            inQuotes = true;
        } else if (c == '(' || c == ')') {
            flush(i);
            result += c;
            start = i + 1;
        }
    }
    // The last word has no delimiter after it and is still pending here.
    flush(text.size());
    return result;
}

std::string ComposeFieldCriterion(const std::string& fieldName, const std::string& value,
                                  bool tokenize, bool negate, bool allWords) {
    if (!tokenize) {
        // The value is taken whole as one quoted string; negated, this gives NOT (@name="value").
        return std::string(negate ? "NOT " : "") + "(" + Clause(fieldName, "=", value) + ")";
    }
    TTokenList tokens;
    if (!TokenizeQuery(value, tokens)) {
        // A value that cannot be split into tokens gives an empty criterion.
        return {};
    }
    std::string text;
    bool previousWasElement = false;
    std::size_t openParentheses = 0;
    bool first = true;
    for (const auto& tokenPointer : tokens) {
        const TToken& token = *tokenPointer;
        TTokenKind kind = token.Kind();
        // The value's parentheses group inside its criterion only: a ")" without its "(" would
        // close the criterion and let the rest of the value join the query outside it.
        if (kind == TTokenKind::kParenClose) {
            if (openParentheses == 0) {
                continue;
            }
            --openParentheses;
        } else if (kind == TTokenKind::kParenOpen) {
            ++openParentheses;
        }
        if (!first) {
            text += ' ';
        }
        first = false;
        // Operands that follow each other directly are joined with OR unless all words are wanted.
        // Tokens for red and blue in the field color give @color="red" OR @color="blue"; with
        // allWords they just stand side by side.
        if (IsSearchElement(kind) && previousWasElement && !allWords) {
            text += "OR ";
        }
        switch (kind) {
            case TTokenKind::kExpression:
                text += std::string(negate ? " NOT " : "") + "@" + fieldName + "=\"" +
                        static_cast<const TExpressionToken&>(token).Text() + "\" ";
                break;
            case TTokenKind::kCustomField:
            case TTokenKind::kAll:
                text += static_cast<const TElementToken&>(token).GetText() + " ";
                break;
            case TTokenKind::kAnd:
                text += "AND ";
                break;
            case TTokenKind::kOr:
                text += "OR ";
                break;
            case TTokenKind::kNot:
                text += "NOT ";
                break;
            case TTokenKind::kParenOpen:
                text += "(";
                break;
            case TTokenKind::kParenClose:
                text += ") ";
                break;
        }
        previousWasElement = IsSearchElement(kind);
    }
    // Closes what the value left open, so that the outer parenthesis added below ends the
    // criterion: (red gives (( @color="red" ) ).
    for (; openParentheses > 0; --openParentheses) {
        text += ") ";
    }
    // Nothing is left when the value held only unmatched closing parentheses; the result is then
    // empty, not "()".
    return text.empty() ? text : "(" + text + ")";
}

std::string ComposeQuery(const std::string& freeText,
                         const std::vector<TQueryCriterion>& criteria) {
    std::string result;
    bool any = false;
    if (!freeText.empty()) {
        // Quotes are balanced first, as an open one would run on over the closing parenthesis and
        // the criteria joined after it.
        result = "(" + QuoteFreeText(BalanceQuotes(freeText)) + ")";
        any = true;
    }
    for (const TQueryCriterion& criterion : criteria) {
        if (criterion.value.empty()) {
            continue;
        }
        // A value composed whole is quoted exactly; only query text needs its quotes balanced.
        std::string text = ComposeFieldCriterion(
            criterion.fieldName,
            criterion.tokenize ? BalanceQuotes(criterion.value) : criterion.value,
            criterion.tokenize, criterion.negate, criterion.allWords);
        if (any) {
            if (!IsBlank(text)) {
                result = result + " AND " + text;
            }
        } else {
            result = text;
        }
        any = true;
    }
    return result;
}

std::string ComposeDateClause(const std::string& query, const std::string& fieldName,
                              std::int32_t kind, double from, double to) {
    // Drops the time of day, so that the week, month and year below are worked out from whole
    // days.
    const double today = std::floor(TodayLocal());
    std::string criterion;
    switch (kind) {
        case 1:
            // The word itself goes into the clause, and no date is computed here; "Yesterday" is
            // handled the same way.
            criterion = Clause(fieldName, "=", "Today");
            break;
        case 2:
            criterion = Clause(fieldName, "=", "Yesterday");
            break;
        case 3: {
            // 1899-12-30 was a Saturday: (day - 1) mod 7 counts the days since Sunday.
            std::int64_t day = static_cast<std::int64_t>(today);
            // Adding 7 before the second modulo keeps the result in 0 to 6 for negative days too.
            // For day 45000, a Wednesday, 44999 mod 7 is 3, so the week runs from 44997 to 45003.
            std::int64_t sinceSunday = ((day - 1) % 7 + 7) % 7;
            double sunday = static_cast<double>(day - sinceSunday);
            criterion = "(" + Clause(fieldName, ">=", FormatShortDate(sunday)) + ") AND (" +
                        Clause(fieldName, "<=", FormatShortDate(sunday + 6)) + ")";
            break;
        }
        case 4: {
            const Zem::TDateTimeFields now = Zem::DecodeDateTime(today);
            double first = 0;
            Zem::TryEncodeDate(now.year, now.month, 1, first);
            // Has a lower bound only, so dates after today match as well; the same holds for the
            // year below.
            criterion = Clause(fieldName, ">=", FormatShortDate(first));
            break;
        }
        case 5: {
            const Zem::TDateTimeFields now = Zem::DecodeDateTime(today);
            double first = 0;
            Zem::TryEncodeDate(now.year, 1, 1, first);
            criterion = Clause(fieldName, ">=", FormatShortDate(first));
            break;
        }
        case 6:
            criterion = Clause(fieldName, "=", FormatShortDate(from));
            break;
        case 7:
            criterion = Clause(fieldName, ">", FormatShortDate(from));
            break;
        case 8:
            criterion = Clause(fieldName, "<", FormatShortDate(from));
            break;
        case 9:
            // The one kind that uses to; both ends belong to the range.
            criterion = Clause(fieldName, ">=", FormatShortDate(from)) + " AND " +
                        Clause(fieldName, "<=", FormatShortDate(to));
            break;
        default:
            // An unknown kind sets no limit and returns the query unchanged.
            return query;
    }
    return AppendCriterion(query, criterion);
}

std::string ComposeSizeClause(const std::string& query, const std::string& fieldName,
                              std::int32_t kind, std::int32_t boundKind, std::int64_t number) {
    std::string criterion;
    // Small, medium and large are disjoint and cover every size: [0, 100 KiB), [100 KiB, 1 MiB)
    // and from 1 MiB up, so that a file at a boundary falls into one class only.
    switch (kind) {
        case 1:
            criterion = Clause(fieldName, "<", "102400");
            break;
        case 2:
            criterion =
                Clause(fieldName, "<", "1048576") + " AND " + Clause(fieldName, ">=", "102400");
            break;
        case 3:
            criterion = Clause(fieldName, ">=", "1048576");
            break;
        case 4: {
            static const char* const kOps[] = {">=", "<=", ">", "<"};
            // boundKind is the index into kOps, so it is checked before use. With boundKind 2 and
            // number 5000 the clause for the field size is @size>"5000".
            if (boundKind < 0 || boundKind > 3) {
                return query;
            }
            criterion = Clause(fieldName, kOps[boundKind], std::to_string(number));
            break;
        }
        default:
            return query;
    }
    return AppendCriterion(query, criterion);
}

}  // namespace IndexEngine
