// Field clauses of the query language (@Name, an operator, a value) and the date expressions of
// date field values (absolute dates, Today, Now, Yesterday, one signed offset with a unit).
// Thread-safe: pure functions (the test clock is guarded by a mutex); failures are reported by
// the result, never raised.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace IndexEngine {

// The operator of a field clause, in the order of the lexicon lookups.
enum TCustomFieldOperator : std::uint8_t {
    kOpEqual = 0,          // =
    kOpNotEqual = 1,       // <>
    kOpLower = 2,          // <
    kOpLowerOrEqual = 3,   // <=
    kOpHigher = 4,         // >
    kOpHigherOrEqual = 5,  // >=
    kOpPrefix = 6          // .=
};

// True when the whole text is one clause; the outputs are set only then. The field name may be
// empty; an unquoted value has no blanks; inside a quoted value two quotation marks stand for
// one.
bool ParseCustomFieldClause(const std::string& text, std::string& fieldName, std::string& value,
                            std::uint8_t& op);

// True when the text is a valid date expression; the date (days since 1899-12-30) is set only
// then.
bool ParseQueryDate(const std::string& text, double& date);

// Today's local date at midnight (days since 1899-12-30), for Today, Now and Yesterday. A test
// may replace the clock; an empty function restores the system's.
double TodayLocal();
void SetTodayProvider(std::function<double()> provider);

// A date as text in the user's short date format (the platform's locale), and the converse;
// false for a text that is not one date of that format.
std::string FormatShortDate(double date);
bool TryShortDateToDate(const std::string& text, double& date);

}  // namespace IndexEngine
