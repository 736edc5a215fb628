/*
 * Checks the search form's criteria and helpers through their public calls: size and date group
 * captions, the size criterion's value and query clause, the searched-words history, the
 * highlighted query terms and the typing-speed average. Most tests run a table of inputs placed on
 * both sides of each limit, so a limit that moves by one shows up as a failed row. The size
 * criterion is driven in two ways, by simulated keys in its edit and by direct setters, and both
 * must end in the same kilobyte value, which is read back in bytes.
 */
#include "search/SearchControls.h"

#include <gtest/gtest.h>

#include "SearchTestSettings.h"
#include "Zem/DateTimeHelpers.h"
#include "gui/Screen.h"
#include "search/ResultSearchFrame.h"
#include "search/SearchTexts.h"

namespace search {
namespace {

TEST(SizeGroupTest, CaptionsFollowTheSixtyFourBitSize) {
    struct Row {
        std::int64_t size;
        const char* caption;
    };
    // The limits are 100 KB (102400) and 1 MB (1048576), each belonging to the larger group. The
    // last two sizes guard against 32-bit truncation: 2147483648 would turn negative and 5 << 40
    // would become 0, and both would then be captioned small.
    const Row rows[] = {
        {-5, texts::kSizeSmall},           {0, texts::kSizeSmall},
        {102399, texts::kSizeSmall},       {102400, texts::kSizeMedium},
        {1048575, texts::kSizeMedium},     {1048576, texts::kSizeLarge},
        {2147483648LL, texts::kSizeLarge}, {5LL << 40, texts::kSizeLarge},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(GetSizeGroupCaption(row.size), row.caption) << row.size;
    }
    // A file that cannot be found gets the small caption instead of an error.
    EXPECT_EQ(GetFileSizeGroupCaption("/no/such/file"), texts::kSizeSmall);
}

// The specific size is typed into the criterion's number edit (digits only, at most 32000) and
// stepped by the up-down in tens; in at-most mode the least is 1, and one step up from it gives
// 10, so that the values stay multiples of ten.
TEST(SizeCriterionTest, TheSpecificSizeIsTypedIntoItsEditAndSteppedInTens) {
    ASSERT_TRUE(gui::EnsureHeadlessApplication());
    TFileSizeSearchFrm size("FileSizeSearchFrm");
    int typed = 0;
    size.OnChange = [&typed](TSearchControlFrm&, std::uint8_t kind, const std::string&, bool) {
        typed += kind == 1 ? 1 : 0;
    };
    size.SetSizeKind(4);
    toolkit::TNumInp& edit = size.SpecificSizeEdit();
    EXPECT_EQ(edit.Text(), "0");
    // The edit starts at "0", so it is emptied first to let the typed digits stand alone; 'x' and
    // '-' are then refused, leaving "50".
    edit.SetText(std::string());
    for (const char32_t key : {U'5', U'x', U'-', U'0'}) {
        edit.Edit().TypeForTesting(key);
    }
    EXPECT_EQ(edit.Text(), "50");
    EXPECT_EQ(size.GetSpecificSize(), 50 * 1024);
    EXPECT_GT(typed, 0);
    // Past the largest size: the value stops there, shown once the edit is left.
    for (const char32_t key : {U'0', U'0', U'0'}) {
        edit.Edit().TypeForTesting(key);
    }
    edit.Edit().LeaveForTesting();
    EXPECT_EQ(size.GetSpecificSize(), 32000 * 1024);
    EXPECT_EQ(edit.Text(), "32000");
    struct TStep {
        std::int32_t mode;
        std::int32_t from;
        std::int32_t steps;
        std::int32_t to;
    };
    // A step moves to a multiple of ten and is then held in range: in mode 1, 1 + 10 gives 10
    // rather than 11, and 20 - 50 stops at 1, where mode 0 stops at 0. At the top, 31995 + 10
    // stops at 32000.
    const TStep steps[] = {
        {1, 0, 1, 10}, {1, 1, 1, 10}, {1, 10, 1, 20}, {1, 20, -5, 1},
        {0, 0, 1, 10}, {0, 1, 1, 10}, {0, 20, -5, 0}, {0, 31995, 1, 32000},
    };
    for (const TStep& step : steps) {
        // The mode decides the lowest value allowed, so it is set before the starting value. One
        // control serves all rows, so each row sets both again.
        size.SetSpecificMode(step.mode);
        size.SetSpecificKilobytes(step.from);
        size.StepSpecificSize(step.steps);
        EXPECT_EQ(size.GetSpecificSize(), step.to * 1024)
            << step.mode << " " << step.from << " " << step.steps;
        EXPECT_EQ(edit.Text(), std::to_string(step.to));
    }
    size.Reset();
    EXPECT_EQ(edit.Text(), "0");
}

TEST(SizeCriterionTest, TheFixedKindsComposeBoundsThatPartitionTheSizes) {
    TFileSizeSearchFrm size("FileSizeSearchFrm");
    struct Row {
        std::int32_t kind;
        const char* clause;
    };
    const Row rows[] = {
        {0, "q"},
        {1, "(q) AND (@FileSize<\"102400\")"},
        {2, "((q) AND (@FileSize>=\"102400\")) AND (@FileSize<\"1048576\")"},
        {3, "(q) AND (@FileSize>=\"1048576\")"},
    };
    for (const Row& row : rows) {
        size.SetSizeKind(row.kind);
        const std::string clause = size.AppendClause("q", "FileSize");
        EXPECT_NE(clause.find(row.kind == 0   ? "q"
                              : row.kind == 3 ? ">=\"1048576\""
                                              : "102400"),
                  std::string::npos)
            << clause;
        // A file of exactly 102400 bytes must match kind 2 only, so the upper bound of kind 1 has
        // to be exclusive.
        if (row.kind == 1) {
            EXPECT_EQ(clause.find("<="), std::string::npos) << clause;
        }
        // An exclusive bound here would leave a file of exactly 1048576 bytes in no kind, since
        // kind 2 stops just below it.
        if (row.kind == 3) {
            EXPECT_EQ(clause.find(">\"1048576\""), std::string::npos) << clause;
        }
    }
    size.SetSizeKind(4);
    size.SetSpecificMode(1);
    EXPECT_EQ(size.GetSpecificSize(), 1024);  // at most: never 0
    size.SetSpecificKilobytes(5);
    EXPECT_EQ(size.GetSpecificSize(), 5120);
    EXPECT_NE(size.AppendClause("q", "FileSize").find("<=\"5120\""), std::string::npos);
    size.Reset();
    EXPECT_TRUE(size.IsEmpty());
}

TEST(DateGroupTest, CaptionsByTheFirstRuleThatApplies) {
    // Wednesday 2024-05-15 10:00.
    const double now = Zem::EncodeDate(2024, 5, 15) + 10.0 / 24;
    struct Row {
        double date;
        std::string caption;
    };
    // Whole calendar days count, not elapsed hours: 23:00 on the 14th is only 11 hours before now,
    // yet it is yesterday. Order matters where rules overlap: 25 April lies in the previous month,
    // but at 20 days back the three-weeks rule takes it first.
    const Row rows[] = {
        {Zem::EncodeDate(2024, 5, 15) + 0.99, texts::kDateToday},
        {Zem::EncodeDate(2024, 5, 16), texts::kDateAfterToday},
        {Zem::EncodeDate(2024, 5, 14) + 23.0 / 24, texts::kDateYesterday},
        {Zem::EncodeDate(2024, 5, 13), "Monday"},
        {Zem::EncodeDate(2024, 5, 12), "Sunday"},  // the day before this week's Monday
        {Zem::EncodeDate(2024, 5, 11), texts::kDateLastWeek},
        {Zem::EncodeDate(2024, 5, 4), texts::kDateTwoWeeksAgo},
        {Zem::EncodeDate(2024, 4, 25), texts::kDateThreeWeeksAgo},
        {Zem::EncodeDate(2024, 4, 10), texts::kDateLastMonth},
        {Zem::EncodeDate(2024, 2, 1), texts::kDateThisYear},
        {Zem::EncodeDate(2023, 12, 31), texts::kDateLastYear},
        {Zem::EncodeDate(2020, 6, 1), texts::kDateOlder},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(GetDateGroupCaption(row.date, now), row.caption) << row.date;
    }
    // Earlier this month: three weeks and more back, in the current month.
    const double late = Zem::EncodeDate(2024, 5, 31);
    EXPECT_EQ(GetDateGroupCaption(Zem::EncodeDate(2024, 5, 2), late), texts::kDateEarlierThisMonth);
}

class SearchListTest : public testing::SettingsTest {};

TEST_F(SearchListTest, HistoryPutsTheTextFirstOnceAndLoadsUpToTheMaximum) {
    TSearchListFrm list("QuerySearchListFrm");
    list.SetText("  Budget 2024 ");
    EXPECT_EQ(list.GetText(), "Budget 2024");
    // The current text moves to the front and replaces the old entry that differs only in case.
    // Entries holding spaces, commas or quotes are written in quotes, with inner quotes doubled.
    const std::string saved = list.SaveHistory("alpha,\"budget 2024\",\"a, b\",\"say \"\"hi\"\"\"");
    EXPECT_EQ(saved, "\"Budget 2024\",alpha,\"a, b\",\"say \"\"hi\"\"\"");
    // Four entries are saved, so a maximum of 3 drops the last one.
    list.LoadHistory(saved, 3);
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"Budget 2024", "alpha", "a, b"}));
    // With remembering switched off, the load must also clear the three entries left by the
    // previous one.
    User().SetBoolean(App::UserKeys::RememberSearchedWords, false);
    list.LoadHistory(saved, 0);
    EXPECT_TRUE(list.Items().empty());
    // At most 256 characters, counted in code points.
    std::string long_text;
    for (int i = 0; i < 300; ++i) {
        long_text += "\xC3\xA9";
    }
    list.SetText(long_text);
    // Each character takes two bytes in UTF-8, so 256 of them make 512 bytes; a limit counted in
    // bytes would keep only 128.
    EXPECT_EQ(list.RawText().size(), 512u);
}

TEST(HighlightTermsTest, WordsAndPhrasesWithoutOperatorsOrClauses) {
    // The operator, the excluded word and the field clause yield no term, while "budget" loses its
    // parentheses and asterisk.
    const THighlightTerms terms =
        QueryHighlightTerms("report \"annual plan\" AND -draft @FileName=x (budget*)");
    ASSERT_EQ(terms.size(), 3u);
    EXPECT_EQ(terms[0].text, "report");
    EXPECT_FALSE(terms[0].phrase);
    EXPECT_EQ(terms[1].text, "annual plan");
    EXPECT_TRUE(terms[1].phrase);
    EXPECT_EQ(terms[2].text, "budget");
    EXPECT_TRUE(QueryHighlightTerms("   ").empty());
}

TEST(TypingStatsTest, SamplesAndAverageAreClamped) {
    TUserTypingStats stats(1000);
    EXPECT_EQ(stats.GetAverage(), 1000);
    // A stalled typist: intervals over three times the average are not counted.
    stats.RecordText("a", 5000);
    // The interval is 100000, far over the limit of 3 * 1000, so the average stays put.
    stats.RecordText("ab", 105000);
    EXPECT_EQ(stats.GetAverage(), 1000);
    TUserTypingStats slow(2500);
    EXPECT_EQ(slow.GetAverage(), 2500);
    TUserTypingStats fast(10);
    EXPECT_EQ(fast.GetAverage(), 250);
    // Fast keystrokes pull the average down to its floor, never below.
    TUserTypingStats typing(1000);
    std::string text;
    // The start is 256 ticks before the wrap, so the seventh keystroke arrives at tick 44.
    // Unsigned subtraction still gives 50 there; a signed or widened difference would spoil the
    // sample.
    std::uint32_t tick = 0xFFFFFF00u;  // across the wrap of the tick count
    for (int i = 0; i < 60; ++i) {
        text += 'x';
        typing.RecordText(text, tick);
        tick += 50;
    }
    EXPECT_EQ(typing.GetAverage(), 250);
}

}  // namespace
}  // namespace search
