/*
 * Pins down the query language in three layers: TokenizeQuery, which splits a query into tokens,
 * ParseCustomFieldClause, which takes one field clause apart, and ParseQueryDate, which reads
 * relative and absolute dates. The token tests turn the token list into one line with Describe and
 * compare that with a table. The double-byte tests pin a locale first, because the same bytes
 * split differently under another code page. The date tests pin today and the short date format,
 * and put both back afterwards.
 */
#include <gtest/gtest.h>

#include "DoubleByteLocales.h"
#include "Zem/DateTimeHelpers.h"
#include "index/CustomFieldClause.h"
#include "index/QueryTokenizer.h"
#include "platform/Locale.h"

namespace IndexEngine {
namespace {

// One line per token: W:text, P:text, F:name|op|value|quoted, (, ), OR, AND, NOT, ALL.
std::string Describe(const TTokenList& tokens) {
    std::string out;
    for (const auto& token : tokens) {
        if (!out.empty()) {
            out += ' ';
        }
        // The kind decides which class the token is cast to, so the two must agree. There is no
        // default: a kind without a case would leave only its separating blank in the line.
        switch (token->Kind()) {
            case TTokenKind::kExpression: {
                const auto& e = static_cast<const TExpressionToken&>(*token);
                out += (e.Phrase() ? "P:" : "W:") + e.Text();
                break;
            }
            case TTokenKind::kCustomField: {
                const auto& f = static_cast<const TCustomFieldToken&>(*token);
                // The operator is written as its number: @FileSize>=1000 becomes
                // F:FileSize|5|1000|0, where 5 stands for >= and the last 0 says that the value
                // had no quotation marks.
                out += "F:" + f.FieldName() + "|" + std::to_string(f.Operator()) + "|" + f.Value() +
                       "|" + std::to_string(f.Quoted());
                break;
            }
            case TTokenKind::kParenOpen:
                out += "(";
                break;
            case TTokenKind::kParenClose:
                out += ")";
                break;
            case TTokenKind::kOr:
                out += "OR";
                break;
            case TTokenKind::kAnd:
                out += "AND";
                break;
            case TTokenKind::kNot:
                out += "NOT";
                break;
            case TTokenKind::kAll:
                out += "ALL";
                break;
        }
    }
    return out;
}

// The tokens are compared even when ok is false, since a refused query keeps what was read before
// the failure: cat followed by a lone quotation mark is refused, yet leaves W:cat.
struct TokenCase {
    const char* query;
    bool ok;
    const char* tokens;
};

// Operators are read in any case, and EXCEPT means NOT. A minus negates only when a word follows
// directly: "- dog" drops it, "--dog" negates once, and inside e-mail it merely parts two words. A
// plus makes a plain word of an operator, so +or is the word or. An @ name without an operator, as
// @xyz, stays a word, except @ALL.
TEST(QueryTokenizerTest, Table) {
    const TokenCase cases[] = {
        {"cat -dog", true, "W:cat NOT W:dog"},
        {"cat - dog", true, "W:cat W:dog"},
        {"--dog", true, "NOT W:dog"},
        {"+or", true, "W:or"},
        {"or", true, "OR"},
        {"Cat And dog EXCEPT fish not x", true, "W:Cat AND W:dog NOT W:fish NOT W:x"},
        {"e-mail", true, "W:e W:mail"},
        {"x+y", true, "W:x W:y"},
        {"(a b)", true, "( W:a W:b )"},
        {"abc(def)", true, "W:abc ( W:def )"},
        {"\"a (b)\"", true, "P:a (b)"},
        {"@Subject=\"hello world\"", true, "F:Subject|0|hello world|1"},
        {"@Subject=hello world", true, "F:Subject|0|hello|0 W:world"},
        {"@Subject=\"hello", true, "F:Subject|0|hello|1"},
        {"@ALL", true, "ALL"},
        {"@xyz", true, "W:@xyz"},
        {"@FileSize>=1000 @FileName.=rep", true, "F:FileSize|5|1000|0 F:FileName|6|rep|0"},
        {"(@Topic<>3)", true, "( F:Topic|1|3|0 )"},
        {"cat \"", false, "W:cat"},
        {"\"unclosed phrase", true, "P:unclosed phrase"},
        {"\"\"", true, "P:"},
        {"caf\xe9\x97th\xe9", true, "W:caf\xe9 W:th\xe9"},
        {"", true, ""},
    };
    for (const TokenCase& c : cases) {
        TTokenList tokens;
        EXPECT_EQ(TokenizeQuery(c.query, tokens), c.ok) << c.query;
        EXPECT_EQ(Describe(tokens), c.tokens) << c.query;
    }
}

// Two double-byte words with no blank between them stay one word, while ASCII blanks, parentheses,
// quotation marks and the minus keep their meaning beside them.
TEST(DoubleByteQueryTokenizer, TakesEachPairWhole) {
    for (const testing::LocaleWords& l : testing::kDoubleByteLocales) {
        // The pinned code page must last through the whole pass: it governs the conversion of the
        // query to bytes, the tokenizing, and the conversion of the described tokens back to wide
        // text.
        testing::LocaleCodePage pinned(l.locale);
        const std::u16string a = l.first;
        const std::u16string b = l.second;
        const std::u16string s = l.subject;
        const struct {
            std::u16string query;
            std::u16string tokens;
        } kCases[] = {
            {a + u" " + b, u"W:" + a + u" W:" + b},
            {a + b, u"W:" + a + b},
            {u"-" + a, u"NOT W:" + a},
            {a + u" OR cat", u"W:" + a + u" OR W:cat"},
            {u"\"" + a + u" " + b + u"\"", u"P:" + a + u" " + b},
            {u"\"" + a, u"P:" + a},
            {u"@EmailSubject=" + s + u" x", u"F:EmailSubject|0|" + s + u"|0 W:x"},
            {a + u"(" + b + u")", u"W:" + a + u" ( W:" + b + u" )"},
        };
        for (const auto& c : kCases) {
            TTokenList tokens;
            EXPECT_TRUE(TokenizeQuery(platform::WideToAnsi(c.query), tokens));
            EXPECT_EQ(platform::AnsiToWide(Describe(tokens)), c.tokens) << l.locale;
        }
    }
}

TEST(DoubleByteQueryTokenizer, DamagedPairsEndTheirWordAndNothingElse) {
    testing::LocaleCodePage pinned("ja_JP.UTF-8");
    // The queries are raw bytes, because wide text could not express half a pair. A hex escape
    // takes in every hex digit after it, so the literals are broken before "cd"; otherwise the c
    // and d would become part of the escape.
    const struct {
        std::string query;
        bool ok;
        std::string tokens;
    } kCases[] = {
        // A lead byte that stands alone reads as "?", a gap between words, as its conversion
        // to wide text does; inside a phrase or a quoted value it stays as it is.
        {"cat \x93", true, "W:cat"},  // at the end
        {"\x88 cat", true, "W:cat"},  // before a blank
        {"ab\x88\x7F"
         "cd",
         true,
         "W:ab W:\x7F"
         "cd"},                            // before a byte that is no trail byte
        {"\"\x93\"", true, "P:\x93"},      // before the closing quotation mark
        {"\x93(cat)", true, "( W:cat )"},  // before a parenthesis
        {"@EmailSubject=\"\x93\" x", true, "F:EmailSubject|0|\x93|1 W:x"},
        {"\"\x93", true, "P:\x93"},
        {"\x83\\\x83", true, "W:\x83\\"},  // a pair, then a lone lead byte
    };
    for (const auto& c : kCases) {
        TTokenList tokens;
        EXPECT_EQ(TokenizeQuery(c.query, tokens), c.ok) << c.query;
        EXPECT_EQ(Describe(tokens), c.tokens) << c.query;
    }
}

// The operators are numbered = 0, <> 1, < 2, <= 3, > 4, >= 5 and .= 6. For a refused clause the
// name, op and value columns are mere fillers and are not compared.
struct ClauseCase {
    const char* text;
    bool ok;
    const char* name;
    int op;
    const char* value;
};

// Stricter than the tokenizer: a quoted value must be closed and end the clause, whereas
// TokenizeQuery takes an unclosed one up to the end of the query. An empty value needs its
// quotation marks, but an empty field name is accepted.
TEST(CustomFieldClauseTest, Table) {
    const ClauseCase cases[] = {
        {"@FileSize>=1000", true, "FileSize", 5, "1000"},
        {"@FileName.=rep", true, "FileName", 6, "rep"},
        {"@Topic<>3", true, "Topic", 1, "3"},
        {"@Topic<3", true, "Topic", 2, "3"},
        {"@Topic<=3", true, "Topic", 3, "3"},
        {"@Topic>3", true, "Topic", 4, "3"},
        {"@Topic=3", true, "Topic", 0, "3"},
        {"@Topic=<3", false, "", 0, ""},
        {"@Topic=>3", false, "", 0, ""},
        {"@Topic==3", false, "", 0, ""},
        {"@Topic<<3", false, "", 0, ""},
        {"@Topic><3", false, "", 0, ""},
        {"@Topic.3", false, "", 0, ""},
        {"@Subject=\"\"", true, "Subject", 0, ""},
        {"@Subject=", false, "", 0, ""},
        {"@Subject=\"a\"b", false, "", 0, ""},
        {"@Subject=\"a", false, "", 0, ""},
        {"@=cat", true, "", 0, "cat"},
        {"@Subject=a b", false, "", 0, ""},
        {"Subject=a", false, "", 0, ""},
    };
    for (const ClauseCase& c : cases) {
        // The starting values occur in no row, so a result that was not written shows up. A
        // refused clause must leave the name as it was.
        std::string name = "unset";
        std::string value = "unset";
        std::uint8_t op = 99;
        EXPECT_EQ(ParseCustomFieldClause(c.text, name, value, op), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(name, c.name) << c.text;
            EXPECT_EQ(op, c.op) << c.text;
            EXPECT_EQ(value, c.value) << c.text;
        } else {
            EXPECT_EQ(name, "unset") << c.text;
        }
    }
}

class QueryDateTest : public ::testing::Test {
protected:
    void SetUp() override {
        Zem::TryEncodeDate(2006, 3, 15, m_today);
        // The provider holds a pointer to this fixture, so TearDown has to clear it before the
        // fixture is gone.
        SetTodayProvider([this] { return m_today; });
    }
    void TearDown() override {
        SetTodayProvider({});
        platform::SetShortDateFormatOverride(
            platform::ShortDateFormat{platform::DateOrder::kYearMonthDay, '-'});
    }
    double m_today = 0;
};

// Offsets come down to whole days, with the fraction cut off: 36 hours are 1.5 days and count as
// 1, 100000 seconds are about 1.16 days and also count as 1. A month is 30 days and a year 365,
// whatever the calendar says.
TEST_F(QueryDateTest, RelativeAndAbsoluteDates) {
    const std::pair<const char*, double> ok[] = {
        {"Today-7days", -7},     {"Today - 7 days", -7},        {"Yesterday", -1},
        {"now + 36 hours", 1},   {"Today - 2 months", -60},     {"today-1 year", -365},
        {"Today + 1 week  ", 7}, {"Today - 100000 seconds", -1}};
    for (const auto& [text, offset] : ok) {
        double date = 0;
        EXPECT_TRUE(ParseQueryDate(text, date)) << text;
        EXPECT_EQ(date, m_today + offset) << text;
    }
    // Only one offset is allowed, it needs both a number and a known unit, and a count too large
    // for 32 bits is refused.
    for (const char* bad : {"Tomorrow", "Today - 3 days + 1 day", "Today - 3", "Today -", "",
                            "Today - 3 fortnights", "Today - 99999999999 days"}) {
        double date = 0;
        EXPECT_FALSE(ParseQueryDate(bad, date)) << bad;
    }
}

// While the hyphen also separates the parts of a date, an offset counts only after a blank, so
// 2005-01-02-1day is refused. With a slash as separator the hyphen is free, and 1/2/2005-1day is
// January 2 less one day.
TEST_F(QueryDateTest, HyphenDateSeparatorNeedsABlankBeforeTheOffset) {
    double expected = 0;
    Zem::TryEncodeDate(2005, 1, 1, expected);
    double date = 0;
    EXPECT_TRUE(ParseQueryDate("2005-01-02 - 1 day", date));
    EXPECT_EQ(date, expected);
    EXPECT_FALSE(ParseQueryDate("2005-01-02-1day", date));
    EXPECT_TRUE(ParseQueryDate("2005-01-02", date));

    platform::SetShortDateFormatOverride(
        platform::ShortDateFormat{platform::DateOrder::kMonthDayYear, '/'});
    EXPECT_TRUE(ParseQueryDate("1/2/2005-1day", date));
    EXPECT_EQ(date, expected);
    // A day that its month does not have is refused, not carried over into March.
    EXPECT_FALSE(ParseQueryDate("2/30/2005", date));
}

}  // namespace
}  // namespace IndexEngine
