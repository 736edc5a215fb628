/*
 * Checks the query text built from free text, field criteria and chosen size or date ranges. Plain
 * results are compared as text; values with quotation marks or parentheses are run through
 * TokenizeQuery, and some on through BuildSyntaxTree, so that the meaning is judged and not the
 * spelling. The prefix search setting and the provider of today's date are shared state, which the
 * fixture resets after each test.
 */
#include "index/QueryComposer.h"

#include <gtest/gtest.h>

#include "Zem/DateTimeHelpers.h"
#include "appconfig/AppConfig.h"
#include "index/CustomFieldClause.h"
#include "index/QuerySyntaxTree.h"
#include "index/QueryTokenizer.h"

namespace IndexEngine {
namespace {

class QueryComposerTest : public ::testing::Test {
protected:
    static void SetUsePrefixSearch(bool value) {
        App::GetAppConfig().UserSection().SetBoolean(App::UserKeys::UsePrefixSearch, value);
    }
    // Both settings outlive the fixture: without this, one test's quoting or pinned date would
    // reach the next. The tests count on prefix search being on when they start.
    void TearDown() override {
        SetUsePrefixSearch(true);
        SetTodayProvider({});
    }
};

// With prefix search on, the text goes in unchanged. With it off, each word is quoted, OR stays
// bare as an operator, an unclosed phrase gets its closing mark, and the minus of -cat ends up
// inside the quotation marks.
TEST_F(QueryComposerTest, FreeTextWithAndWithoutPrefixSearch) {
    EXPECT_EQ(ComposeQuery("cat dog", {}), "(cat dog)");
    SetUsePrefixSearch(false);
    EXPECT_EQ(ComposeQuery("cat dog", {}), "(\"cat\" \"dog\")");
    EXPECT_EQ(ComposeQuery("cat OR dog", {}), "(\"cat\" OR \"dog\")");
    EXPECT_EQ(ComposeQuery("\"a b\"", {}), "(\"a b\")");
    EXPECT_EQ(ComposeQuery("\"a b", {}), "(\"a b\")");
    EXPECT_EQ(ComposeQuery("-cat", {}), "(\"-cat\")");
    EXPECT_EQ(ComposeQuery("(cat)", {}), "(( \"cat\"))");
}

// The flags are, in order: split the value into words, negate, require all words. Split words are
// joined by OR, or by a blank when all are required. NOT precedes each word of a split value, but
// the parenthesis of a whole one. An empty value, as for FileExtension, adds no criterion.
TEST_F(QueryComposerTest, FieldCriteria) {
    EXPECT_EQ(ComposeFieldCriterion("EmailFrom", "john smith", true, false, false),
              "(@EmailFrom=\"john\"  OR @EmailFrom=\"smith\" )");
    EXPECT_EQ(ComposeFieldCriterion("EmailFrom", "john smith", true, true, false),
              "( NOT @EmailFrom=\"john\"  OR  NOT @EmailFrom=\"smith\" )");
    EXPECT_EQ(ComposeFieldCriterion("EmailFrom", "john smith", true, false, true),
              "(@EmailFrom=\"john\"  @EmailFrom=\"smith\" )");
    EXPECT_EQ(ComposeFieldCriterion("EmailStoreID", "0A1B", false, true, false),
              "NOT (@EmailStoreID=\"0A1B\")");
    EXPECT_EQ(ComposeQuery("cat", {{"FileName", "rep", false, false, false},
                                   {"FileExtension", "", false, false, false}}),
              "(cat) AND (@FileName=\"rep\")");
}

// A quotation mark in a value ended the clause early and the rest of the value became query
// text of its own, here an OR that matched every document. The value is now one clause holding
// the whole value, quotation marks included.
TEST_F(QueryComposerTest, QuotationMarkInAValueCannotBroadenTheQuery) {
    const std::string values[] = {"x\") OR (@all", "\"", "a\"\"b", "\"\"", "end\"", "(", ")"};
    for (const std::string& value : values) {
        // Without free text the query is the criterion alone, so exactly three tokens are due; a
        // value that got out of its clause would add more.
        std::string composed = ComposeQuery("", {{"EmailStoreID", value, false, false, false}});
        TTokenList tokens;
        ASSERT_TRUE(TokenizeQuery(composed, tokens)) << composed;
        ASSERT_EQ(tokens.size(), 3u) << composed;
        EXPECT_EQ(tokens[0]->Kind(), TTokenKind::kParenOpen);
        ASSERT_EQ(tokens[1]->Kind(), TTokenKind::kCustomField) << composed;
        EXPECT_EQ(static_cast<TCustomFieldToken&>(*tokens[1]).Value(), value) << composed;
        EXPECT_EQ(tokens[2]->Kind(), TTokenKind::kParenClose);
    }
    EXPECT_EQ(ComposeFieldCriterion("EmailStoreID", "x\"y", false, false, false),
              "(@EmailStoreID=\"x\"\"y\")");
    EXPECT_EQ(QuoteClauseValue(""), "\"\"");
}

// The parentheses of a tokenized value stay within its criterion: the composed query parses into
// the criterion AND'ed with the one before it, whatever the value's parentheses.
TEST_F(QueryComposerTest, TokenizedValueParenthesesStayInsideTheCriterion) {
    // Words with no operator between them are joined by OR, so "x)) y" gives OR, yet a word right
    // after a closed group, as in "((x) y", gives AND.
    const std::pair<const char*, const char*> cases[] = {
        {"x) OR (y", "AND(@Topic=\"3\", OR(@F=\"x\", @F=\"y\"))"},
        {"x) OR (@all", "AND(@Topic=\"3\", OR(@F=\"x\", ALL))"},
        {"(x", "AND(@Topic=\"3\", @F=\"x\")"},
        {"((x) y", "AND(@Topic=\"3\", AND(@F=\"x\", @F=\"y\"))"},
        {"x)) y", "AND(@Topic=\"3\", OR(@F=\"x\", @F=\"y\"))"},
    };
    for (const auto& [value, tree] : cases) {
        const std::string query = ComposeQuery(
            "", {{"Topic", "3", false, false, false}, {"F", value, true, false, false}});
        TTokenList tokens;
        ASSERT_TRUE(TokenizeQuery(query, tokens)) << query;
        auto root = BuildSyntaxTree(tokens);
        ASSERT_TRUE(root) << query;
        EXPECT_EQ(root->Describe(), tree) << query;
    }
}

TEST_F(QueryComposerTest, SizeAndDateClauses) {
    // Choice 2 runs from 100 * 1024 = 102400 up to, but not including, 1024 * 1024 = 1048576.
    EXPECT_EQ(ComposeSizeClause("cat ", "FileSize", 2, 0, 0),
              "cat  AND (@FileSize<\"1048576\" AND @FileSize>=\"102400\")");
    EXPECT_EQ(ComposeSizeClause("cat", "FileSize", 4, 3, 5000), "cat  AND (@FileSize<\"5000\")");
    EXPECT_EQ(ComposeSizeClause("cat", "FileSize", 0, 0, 0), "cat");

    double sunday = 0;
    Zem::TryEncodeDate(2006, 3, 12, sunday);  // a Sunday
    SetTodayProvider([sunday] { return sunday; });
    EXPECT_EQ(ComposeDateClause("q", "FileDate", 3, 0, 0),
              "q  AND ((@FileDate>=\"2006-03-12\") AND (@FileDate<=\"2006-03-18\"))");
    // Three days on is Wednesday the 15th, whose week still runs from Sunday the 12th to Saturday
    // the 18th.
    SetTodayProvider([sunday] { return sunday + 3; });
    EXPECT_EQ(ComposeDateClause("q", "FileDate", 3, 0, 0),
              "q  AND ((@FileDate>=\"2006-03-12\") AND (@FileDate<=\"2006-03-18\"))");
    EXPECT_EQ(ComposeDateClause("q", "FileDate", 4, 0, 0), "q  AND (@FileDate>=\"2006-03-01\")");
    EXPECT_EQ(ComposeDateClause("q", "FileDate", 9, sunday, sunday + 1),
              "q  AND (@FileDate>=\"2006-03-12\" AND @FileDate<=\"2006-03-13\")");
    EXPECT_EQ(ComposeDateClause("q", "FileDate", 1, 0, 0), "q  AND (@FileDate=\"Today\")");
}

}  // namespace
}  // namespace IndexEngine
