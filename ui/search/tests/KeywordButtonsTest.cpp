// The terms of a query that are highlighted and offered as keyword buttons, the buttons on the
// preview toolbar, the swatch pictures, and the counts of the more-results rows.
#include "search/KeywordButtons.h"

#include <gtest/gtest.h>

#include "ToolbarTestSupport.h"
#include "gui/Screen.h"
#include "index/QueryTokenizer.h"
#include "search/MoreResultsBox.h"
#include "search/ResultSearchFrame.h"

namespace search {
namespace {

// Tests how a query becomes highlight terms, and how those terms become toolbar buttons with a
// swatch and a Ctrl shortcut. The term tests compare flattened text: terms are joined by a bar,
// and a phrase gets an opening quotation mark but no closing one, so a word and a one-word phrase
// stay distinct. The button tests build a toolbar, call Rebuild with terms and then check the
// records against the buttons they index. The last tests cover the picture list that holds the
// swatches and the formatting of result counts.
std::string Describe(const THighlightTerms& terms) {
    std::string out;
    for (const THighlightTerm& term : terms) {
        out += (out.empty() ? "" : "|") + std::string(term.phrase ? "\"" : "") + term.text;
    }
    return out;
}

TEST(HighlightTermsTest, NegatedWordsGroupsAndShortTermsAreLeftOut) {
    struct Row {
        const char* query;
        const char* expected;
    };
    // NOT covers its whole group, nested groups included, and ends with it, so delta survives in
    // the fifth row. Repeats differing only in case give one term, but a phrase counts apart from
    // the same word. The one-letter x is dropped, as are the asterisk of a prefix search and the
    // field clauses.
    const Row rows[] = {
        {"alpha NOT beta", "alpha"},
        {"alpha -beta gamma", "alpha|gamma"},
        {"NOT (alpha beta)", ""},
        {"(NOT alpha) beta", "beta"},
        {"NOT (alpha (beta gamma)) delta", "delta"},
        {"x alpha y", "alpha"},
        {"alpha ALPHA Alpha", "alpha"},
        {"alpha \"alpha\"", "alpha|\"alpha"},
        {"\"annual plan\" OR budget*", "\"annual plan|budget"},
        {"(alpha) AND (@Topic=\"3\") AND (@DocLocation=\"/home/me/*\")", "alpha"},
        {"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.query);
        EXPECT_EQ(Describe(QueryHighlightTerms(row.query)), row.expected);
    }
}

TEST(HighlightTermsTest, FieldValuesCountOnlyForTheNamedFields) {
    const std::string query =
        "(song) AND (@MusicArtist=\"the band\") AND (@MusicGenre=\"rock\") AND NOT "
        "(@MusicAlbum=\"live\")";
    IndexEngine::TTokenList tokens;
    ASSERT_TRUE(IndexEngine::TokenizeQuery(query, tokens));
    THighlightTerms terms;
    // With null for the names, no field value counts, not even one that is not negated.
    ASSERT_TRUE(CollectHighlightTerms(tokens, nullptr, terms));
    EXPECT_EQ(Describe(terms), "song");
    // Names compare ignoring case; a value of two words is a phrase; a negated clause is not a
    // term.
    const std::vector<std::string> names{"musicalbum", "MUSICARTIST", "MusicGenre"};
    // Emptied so that the second result holds only what the second call collects.
    terms.clear();
    ASSERT_TRUE(CollectHighlightTerms(tokens, &names, terms));
    // The terms come in the order of the query, not in that of the names list.
    EXPECT_EQ(Describe(terms), "song|\"the band|rock");
}

TEST(HighlightTermsTest, AQueryThatDoesNotTokeniseHasNoTerms) {
    // The text ends with a quotation mark that opens a phrase.
    EXPECT_EQ(Describe(QueryHighlightTerms("alpha \"")), "");
}

class KeywordButtonsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(gui::EnsureHeadlessApplication()); }
};

using search::testing::CaptionsLeftToRight;

TEST_F(KeywordButtonsTest, FiveTermsAtMostEachWithItsSwatchAndShortcut) {
    // As on the preview pane: right-aligned, each new button at the far left.
    TToolbarFrm strip("FPreviewTools");
    strip.SetRightAligned(true);
    strip.AddButton("toggle");
    TKeywordButtons buttons(strip);
    // The toggle's picture has index 0, so the swatch of term t is expected at t + 1.
    buttons.highlightImageIndex = 0;
    const THighlightTerms terms{{"one", false},  {"two words", true}, {"three", false},
                                {"four", false}, {"five", false},     {"six", false}};
    buttons.Rebuild(terms);
    // A separator and five buttons: the sixth term gets none.
    ASSERT_EQ(buttons.Records().size(), 6u);
    ASSERT_EQ(strip.ButtonCount(), 7);
    EXPECT_EQ(
        CaptionsLeftToRight(strip),
        (std::vector<std::string>{"one", "\"two words\"", "three", "four", "five", "|", "toggle"}));
    // Record 0 is the separator, so the keyword buttons start at 1.
    for (std::size_t i = 1; i < buttons.Records().size(); ++i) {
        const TKeywordToolButtonData& record = *buttons.Records()[i];
        const TToolbarActionButton* button = strip.GetButton(record.ButtonIndex);
        // Records run opposite to the terms because the last term is added first: with six
        // records, record 1 is term 4 ("five") and record 5 is term 0 ("one").
        const std::int32_t term = static_cast<std::int32_t>(buttons.Records().size() - 1 - i);
        EXPECT_EQ(record.Text, terms[static_cast<std::size_t>(term)].text);
        EXPECT_EQ(button->ImageIndex(), term + 1);
        // "(Ctrl+1)" is eight characters long, which holds only while the shortcut number has a
        // single digit.
        EXPECT_EQ(button->hint.substr(button->hint.size() - 8),
                  "(Ctrl+" + std::to_string(term + 1) + ")");
    }
    // Ctrl+N reaches term N - 1; Ctrl+6 reaches nothing.
    EXPECT_EQ(buttons.RecordForShortcut(1)->Text, "one");
    EXPECT_EQ(buttons.RecordForShortcut(2)->Text, "two words");
    EXPECT_TRUE(buttons.RecordForShortcut(2)->IsPhrase);
    EXPECT_EQ(buttons.RecordForShortcut(5)->Text, "five");
    EXPECT_EQ(buttons.RecordForShortcut(6), nullptr);
    EXPECT_EQ(buttons.RecordForShortcut(0), nullptr);

    // A rebuild removes the old buttons; the toggle stays.
    buttons.Rebuild({{"alpha", false}});
    EXPECT_EQ(CaptionsLeftToRight(strip), (std::vector<std::string>{"alpha", "|", "toggle"}));
    EXPECT_EQ(buttons.RecordForShortcut(2), nullptr);
    // With no terms the separator goes too, leaving just the toggle.
    buttons.Rebuild({});
    EXPECT_EQ(strip.ButtonCount(), 1);
    EXPECT_TRUE(buttons.Records().empty());
}

TEST_F(KeywordButtonsTest, AClickGoesForwardAndWithShiftBackward) {
    TToolbarFrm strip("FPreviewTools");
    strip.SetBounds(0, 0, 400, 22);
    TKeywordButtons buttons(strip);
    std::vector<std::string> clicks;
    buttons.onKeywordClick = [&](const TKeywordToolButtonData& record, bool backward) {
        // The text is copied before Rebuild runs, since the record belongs to the set being
        // replaced.
        clicks.push_back(record.Text + (backward ? " back" : " next"));
        // A handler may rebuild the buttons from inside the click.
        buttons.Rebuild({{"alpha", false}, {"beta", false}});
    };
    buttons.Rebuild({{"alpha", false}, {"beta", false}});
    // Two terms give three records: the separator, then beta, then alpha.
    const TToolbarActionButton* beta = strip.GetButton(buttons.Records()[1]->ButtonIndex);
    const gui::TRect r = beta->BoundsRect();
    strip.MouseDown(gui::TMouseButton::mbLeft, 0, r.left + 2, r.top + 2);
    strip.MouseUp(gui::TMouseButton::mbLeft, 0, r.left + 2, r.top + 2);
    // Looked up again because the handler rebuilt the buttons during the first click, so the
    // earlier pointer must not be used.
    const TToolbarActionButton* again = strip.GetButton(buttons.Records()[1]->ButtonIndex);
    const gui::TRect r2 = again->BoundsRect();
    strip.MouseDown(gui::TMouseButton::mbLeft, gui::ssShift, r2.left + 2, r2.top + 2);
    strip.MouseUp(gui::TMouseButton::mbLeft, gui::ssShift, r2.left + 2, r2.top + 2);
    EXPECT_EQ(clicks, (std::vector<std::string>{"beta next", "beta back"}));
}

TEST_F(KeywordButtonsTest, SwatchesFollowTheTogglePictureInTheColoursOrder) {
    THighlightImageList images;
    gui::TIcon none;
    // Even an empty icon takes slot 0, which keeps the swatches starting at 1.
    EXPECT_EQ(images.SetTogglePicture(none), 0);
    std::array<gui::TColor, 10> colors{};
    for (std::size_t i = 0; i < colors.size(); ++i) {
        // Gives ten distinct colours, from 0x400010 for the first to 0x4000A0 for the last, so a
        // swatch out of order shows up.
        colors[i] =
            static_cast<gui::TColor>(0x000010 * static_cast<std::int32_t>(i + 1) + 0x400000);
    }
    images.RebuildSwatches(colors);
    ASSERT_EQ(images.Count(), 11);
    // A rebuild replaces the swatches, never the toggle's picture.
    colors[0] = 0x0000FF;
    images.RebuildSwatches(colors);
    // Still one toggle picture and ten swatches; appending instead of replacing would give 21.
    ASSERT_EQ(images.Count(), 11);
    for (std::int32_t i = 1; i <= 10; ++i) {
        EXPECT_EQ(images.Picture(i).Pixel(8, 8), colors[static_cast<std::size_t>(i - 1)]) << i;
    }
}

TEST(MoreResultsTest, CountsHaveThousandsSeparators) {
    // 999 and 1000 lie on either side of the first separator, and the minus sign does not count as
    // a digit when grouping.
    const std::pair<std::int64_t, const char*> rows[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {-45000, "-45,000"}};
    for (const auto& [count, text] : rows) {
        EXPECT_EQ(FormatCount(count), text);
    }
    EXPECT_EQ(FormatCountIn("%.0n matching files", 12500), "12,500 matching files");
    // Without the placeholder the text comes back unchanged and the count is dropped.
    EXPECT_EQ(FormatCountIn("no number", 3), "no number");
}

}  // namespace
}  // namespace search
