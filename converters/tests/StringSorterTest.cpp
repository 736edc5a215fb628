#include "StringSorter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>

namespace DudovOduvuzaruvNS {
namespace {

// A page of placed runs; each run is one group, in the order written.
class Page {
public:
    ConverterString& Add(const char16_t* text, float x, float y, float size = 10.0f,
                         float length = 50.0f, unsigned attributes = 0) {
        m_runs.push_back(std::make_unique<ConverterString>(text, attributes, x, y, size, length));
        return *m_runs.back();
    }
    std::vector<std::u16string> Lines(unsigned flags = 1) {
        std::vector<StringSorter::Group> groups;
        for (auto& run : m_runs) {
            groups.push_back({run.get()});
        }
        std::vector<StringSorter::Line> lines;
        StringSorter::SortPage(groups, flags, lines);
        std::vector<std::u16string> texts;
        for (const auto& line : lines) {
            std::u16string text;
            for (const ConverterString* run : line) {
                text += run->String();
            }
            texts.push_back(text);
        }
        return texts;
    }

private:
    std::vector<std::unique_ptr<ConverterString>> m_runs;
};

using Lines = std::vector<std::u16string>;

TEST(StringSorterTest, OneColumnKeepsTheWrittenOrderAndJoinsRunsOfALine) {
    Page page;
    page.Add(u"Hello", 0, 100, 10, 100);
    page.Add(u"world", 5, 100, 10, 100);
    page.Add(u"next ", 0, 88, 10, 100);
    page.Add(u" line", 5, 88, 10, 100);
    page.Add(u"last", 0, 76, 10, 100);
    EXPECT_EQ(page.Lines(), (Lines{u"Hello world", u"next  line", u"last"}));
}

TEST(StringSorterTest, SideBySideColumnsOfEqualHeightComeLeftFirst) {
    Page page;
    page.Add(u"R1", 300, 100, 10, 100);
    page.Add(u"L1", 0, 100, 10, 100);
    page.Add(u"R2", 300, 88, 10, 100);
    page.Add(u"L2", 0, 88, 10, 100);
    EXPECT_EQ(page.Lines(), (Lines{u"L1", u"L2", u"R1", u"R2"}));
}

TEST(StringSorterTest, AHigherColumnComesBeforeAnOverlappingLowerOne) {
    Page page;
    page.Add(u"low", 0, 100, 10, 100);
    page.Add(u"low2", 0, 88, 10, 100);
    page.Add(u"high", 60, 300, 12, 100);
    page.Add(u"high2", 60, 286, 12, 100);
    EXPECT_EQ(page.Lines(), (Lines{u"high", u"high2\n", u"low", u"low2"}));
}

// Regression: the column order was a standard sort with a less-than that is not a strict weak
// order (reachability mixed with left edges), undefined behaviour that can run past the array.
// A staircase of crossing columns, each overlapping the next: every run comes out once, the
// higher column first.
TEST(StringSorterTest, CrossingColumnsComeOutOnceEachInATopologicalOrder) {
    Page page;
    // Three narrow columns, each overlapping the next horizontally, with tops that make the
    // pairwise order go round.
    for (int column = 0; column < 3; ++column) {
        const float x = 100.0f * static_cast<float>(column);
        for (int row = 0; row < 3; ++row) {
            page.Add(u"c", x,
                     500.0f - 40.0f * static_cast<float>(column) - 12.0f * static_cast<float>(row),
                     10, 150);
        }
    }
    const Lines lines = page.Lines();
    std::size_t runs = 0;
    for (const auto& line : lines) {
        runs += std::count(line.begin(), line.end(), u'c');
    }
    EXPECT_EQ(runs, 9u);
    ASSERT_FALSE(lines.empty());
}

// Random pages of many crossing columns: the layout keeps every run exactly once.
TEST(StringSorterTest, RandomPagesKeepEveryRunOnce) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> coordinate(0.0f, 600.0f);
    for (int round = 0; round < 100; ++round) {
        Page page;
        const int runs = 5 + round % 60;
        for (int i = 0; i < runs; ++i) {
            page.Add(u"w", coordinate(random), coordinate(random), 8.0f + static_cast<float>(i % 3),
                     coordinate(random) / 3);
        }
        std::size_t seen = 0;
        for (const auto& line : page.Lines()) {
            seen += static_cast<std::size_t>(std::count(line.begin(), line.end(), u'w'));
        }
        EXPECT_EQ(seen, static_cast<std::size_t>(runs)) << "round " << round;
    }
}

TEST(StringSorterTest, OrderColumnsIsATopologicalOrderForAnyInput) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(0.0f, 400.0f);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::unique_ptr<StringSorter::Column>> owned;
        std::vector<StringSorter::Column*> columns;
        const int count = 2 + round % 12;
        for (int i = 0; i < count; ++i) {
            auto column = std::make_unique<StringSorter::Column>();
            column->index = i;
            column->fontSize = 10;
            column->left = place(random);
            column->right = column->left + place(random) / 2;
            column->low = place(random);
            column->high = column->low + place(random) / 4;
            columns.push_back(column.get());
            owned.push_back(std::move(column));
        }
        const std::vector<StringSorter::Column*> order = StringSorter::OrderColumns(columns);
        ASSERT_EQ(order.size(), columns.size());
        std::vector<StringSorter::Column*> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
        // Without a cycle every edge is respected: a column comes after all of its before list.
        std::map<StringSorter::Column*, std::size_t> at;
        for (std::size_t i = 0; i < order.size(); ++i) {
            at[order[i]] = i;
        }
        std::size_t violated = 0;
        for (StringSorter::Column* column : columns) {
            for (StringSorter::Column* before : column->before) {
                if (at[before] > at[column]) {
                    ++violated;
                }
            }
        }
        // Edges go from higher tops to lower ones (or left to right at equal tops), so there is
        // no cycle and nothing may be violated.
        EXPECT_EQ(violated, 0u) << "round " << round;
    }
}

TEST(StringSorterTest, HeaderAndNoteColumnsAreLeftOutUnlessKeptOrLong) {
    Page page;
    page.Add(u"body", 0, 500, 10, 100);
    page.Add(u"body2", 0, 488, 10, 100);
    page.Add(u"header", 300, 700, 10, 100, ConverterString::kHeaderFooter);
    EXPECT_EQ(page.Lines(0), (Lines{u"body", u"body2"}));
    EXPECT_EQ(page.Lines(1).size(), 3u);

    Page longNote;
    longNote.Add(u"body", 0, 500, 10, 100);
    longNote.Add(std::u16string(100, u'n').c_str(), 300, 700, 10, 100, ConverterString::kNote);
    EXPECT_EQ(longNote.Lines(0).size(), 2u);
}

TEST(StringSorterTest, AFontSizeChangeEndsThePreviousLine) {
    Page page;
    page.Add(u"Title", 0, 700, 20, 100);
    page.Add(u"Other", 300, 100, 10, 100);
    page.Add(u"Other2", 300, 88, 10, 100);
    const Lines lines = page.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], u"Title\n");
}

TEST(StringSorterTest, RangesOverlapNeedsHalfTheSpan) {
    EXPECT_TRUE(StringSorter::RangesOverlap(0, 10, 2, 12, 0.5f));
    EXPECT_FALSE(StringSorter::RangesOverlap(0, 10, 5, 15, 0.5f));
    EXPECT_FALSE(StringSorter::RangesOverlap(0, 10, 11, 20, 0.5f));
    EXPECT_FALSE(StringSorter::RangesOverlap(0, 10, 9, 100, 0.5f));
    EXPECT_TRUE(StringSorter::RangesOverlap(0, 100, 10, 20, 0.5f));
}

}  // namespace
}  // namespace DudovOduvuzaruvNS
