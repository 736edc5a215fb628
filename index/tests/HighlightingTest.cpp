/*
 * Checks how searched words are found in text and mark-up and turned into coloured ranges. Most
 * tests go through FindHighlightRanges, which takes the words, the colours and a factory for the
 * scanner; the others drive TNearScanner and TWordScanner directly. Positions count bytes of the
 * text from 1, and the end of a range is the position after its last byte. The ANSI code page is
 * shared by the process, so a test that changes it has to set it back.
 */
#include "index/Highlighting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/Locale.h"

namespace IndexEngine {
namespace {

// "start+length:colour" for each range.
std::string Describe(const std::vector<THighlightRange>& ranges) {
    std::string out;
    for (const THighlightRange& r : ranges) {
        if (!out.empty()) {
            out += ' ';
        }
        out += std::to_string(r.start) + "+" + std::to_string(r.end - r.start);
        // A negative index means the range has no colour, and the description then leaves out the
        // colon part.
        if (r.colorIndex >= 0) {
            out += ":" + std::to_string(r.colorIndex);
        }
    }
    return out;
}

std::vector<std::int32_t> Colors(int count) {
    std::vector<std::int32_t> colors;
    for (int i = 0; i < count; ++i) {
        // The colour values start at 0x100 so that a colour can't be mistaken for its index.
        colors.push_back(0x100 + i);
    }
    return colors;
}

TEST(HighlightingTest, RangesOfTheSearchedWords) {
    // The expected ranges follow the order of the words, then the place in the text: for "two" and
    // "words" in "two words two", both places of "two" come before the earlier "words".
    struct Case {
        const char* text;
        std::vector<THighlightWord> words;
        bool wordStartsOnly;
        const char* ranges;
    };
    // Lengths are those of the source text, mark-up included, not of the decoded word. In
    // "<b>caf&eacute;</b>" the match starts after the 3 bytes of the tag, at 4, and covers "caf"
    // and the 8 bytes of the entity: 4+11. "&copy" shows that an entity is decoded without its
    // semicolon too.
    const Case cases[] = {
        {"Hello hello HELLO", {{"hello", false}}, true, "1+5:0 7+5:0 13+5:0"},
        {"a b a", {{"a", false}}, false, ""},  // one character: never
        {"report port", {{"port", false}}, true, "8+4:0"},
        {"report port", {{"port", false}}, false, "3+4:0 8+4:0"},
        {"report port", {{"port", true}}, false, "8+4:0"},
        {"two words two", {{"two", false}, {"words", false}}, true, "1+3:0 11+3:0 5+5:1"},
        // A word searched twice keeps its first place and colour.
        {"x two y words",
         {{"words", false}, {"two", false}, {"words", false}},
         true,
         "9+5:0 3+3:1"},
        // Overlapping occurrences are each found.
        {"aaaa", {{"aa", false}}, false, "1+2:0 2+2:0 3+2:0"},
        // Mark-up: tags are skipped, "<br>" reads as a blank, entities are decoded.
        {"<b>caf&eacute;</b> bar", {{"caf\xE9", false}}, true, "4+11:0"},
        {"a&nbsp;bc d", {{"a bc", false}}, true, "1+9:0"},
        {"&copy 2024", {{"\xA9 2024", false}}, true, "1+10:0"},
        {"&xyz; xyz", {{"xyz", false}}, true, "2+3:0 7+3:0"},
        {"&xyz; xyz", {{"&xyz;", false}}, false, "1+5:0"},
        {"&#65;BC", {{"abc", false}}, true, "1+7:0"},
        {"one<br>two", {{"one two", false}}, true, "1+10:0"},
        {"a  \t\r\n b", {{"a b", false}}, true, "1+8:0"},
        // An unclosed "<" is an ordinary character.
        {"x <y", {{"<y", false}}, false, "3+2:0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Describe(FindHighlightRanges(c.text, c.words, Colors(10), MakeIndexWordsScanner,
                                               c.wordStartsOnly, false)),
                  c.ranges)
            << c.text;
    }
}

// Bytes were compared one by one: a match began on the trail byte of a double-byte character,
// and an ASCII letter as a trail byte folded (katakana a, 83 41, matched chi, 83 61).
TEST(HighlightingTest, DoubleByteCharactersMatchWhole) {
    // In this code page 0x83, 0x88 and 0x95 are lead bytes, which take the next byte with them
    // whatever its ASCII meaning.
    platform::SetAnsiCodePageOverride(932);
    struct Case {
        std::string text;
        std::string word;
        bool wordStartsOnly;
        const char* ranges;
    };
    // In the third case the bytes pair up as 88 95, 5C, blank, 95 5C. A search byte by byte would
    // also report 95 5C at 2, across the end of the first pair; only the one at 5 is a character.
    const Case cases[] = {
        {"\x83\x41 \x83\x61", "\x83\x61", false, "4+2:0"},  // only the chi
        {"\x83\x61 \x83\x41", "\x83\x41", false, "4+2:0"},
        {"\x88\x95\x5C \x95\x5C", "\x95\x5C", false, "5+2:0"},  // not inside the first pair
        // The pair before a match is a word character, not the separator of its trail byte.
        {"\x83\x5C\x95\x5C", "\x95\x5C", true, ""},
        {"\x83\x5C\x95\x5C", "\x95\x5C", false, "3+2:0"},
        // A match may not end between a lead byte and its trail byte.
        {"ab\x83\x61", "ab\x83", false, ""},
        {"AB\x83\x61 x", "ab\x83\x61", true, "1+4:0"},  // ASCII still folds
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Describe(FindHighlightRanges(c.text, {{c.word, false}}, Colors(10),
                                               MakeIndexWordsScanner, c.wordStartsOnly, false)),
                  c.ranges)
            << c.text;
    }
    // Later tests in the process expect 1252. The checks above are EXPECTs, which carry on after a
    // failure, so a mismatch doesn't skip this line.
    platform::SetAnsiCodePageOverride(1252);
}

// A text of many "<" without a ">" searched the rest of the text again for each of them.
TEST(HighlightingTest, UnclosedTagsAreReadInOnePass) {
    const std::string text = std::string(2000000, '<') + " target";
    const auto ranges = FindHighlightRanges(text, {{"target", false}}, Colors(1),
                                            MakeIndexWordsScanner, true, false);
    ASSERT_EQ(ranges.size(), 1u);
    // The 2,000,000 "<" and the blank come first, so the word starts at 2,000,002.
    EXPECT_EQ(ranges[0].start, 2000002);
    TNearScanner scanner;
    // A missing file and a directory are both reported by the return value, not by an exception.
    EXPECT_FALSE(scanner.LoadFromFile("/nonexistent/file.txt"));
    EXPECT_FALSE(scanner.LoadFromFile("/tmp"));
}

TEST(HighlightingTest, WordsTakeTheColoursInTurn) {
    std::vector<THighlightWord> words;
    std::string text;
    for (char c = 'a'; c < 'a' + 12; ++c) {
        // Doubled letters, because a word of one character is never highlighted. Each word occurs
        // once, so the range at an index belongs to the word at that index.
        words.push_back({std::string(2, c), false});
        text += std::string(2, c) + " ";
    }
    const auto ranges =
        FindHighlightRanges(text, words, Colors(10), MakeIndexWordsScanner, true, false);
    ASSERT_EQ(ranges.size(), 12u);
    EXPECT_EQ(ranges[2].colorIndex, 2);
    EXPECT_EQ(ranges[2].color, 0x102);
    // Ten colours for twelve words: the index is taken modulo the number of colours, so words 10
    // and 11 get 0 and 1 again.
    EXPECT_EQ(ranges[10].colorIndex, 0);
    EXPECT_EQ(ranges[11].colorIndex, 1);
    // With no colours to choose from the ranges are still returned, with the index -1.
    EXPECT_EQ(
        FindHighlightRanges(text, words, {}, MakeIndexWordsScanner, true, false)[0].colorIndex, -1);
    const auto reported = ToHighlightWords({"aa", "bb"});
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[1].word, "bb");
    EXPECT_FALSE(reported[1].wholeWord);
}

TEST(HighlightingTest, WholeWordsOnlyNeedsBoundariesOnBothSides) {
    TNearScanner scanner;
    scanner.wholeWordsOnly = true;
    scanner.SetText("portal port, sport port");
    ASSERT_TRUE(scanner.FindAll("port", false));
    // "port" occurs at 1, 8, 15 and 20; the ones inside "portal" and "sport" drop out. Being
    // listed doesn't make a place a whole word, as the flag of the first one shows.
    ASSERT_EQ(scanner.Exprs()[0].offsets.size(), 2u);
    EXPECT_EQ(scanner.Exprs()[0].offsets[0].position, 8);
    // "port," stands before a comma, which is no separator of this scanner.
    EXPECT_FALSE(scanner.Exprs()[0].offsets[0].wholeWord);
    EXPECT_TRUE(scanner.Exprs()[0].offsets[1].wholeWord);

    TNearScanner index;
    std::unique_ptr<TNearScanner> words = MakeIndexWordsScanner();
    words->SetText("port, port");
    ASSERT_TRUE(words->FindAll("port", true));
    // The scanner made for the index finds both, the one before the comma included.
    EXPECT_EQ(words->Exprs()[0].offsets.size(), 2u);
}

TEST(HighlightingTest, StemmedMatchingFindsOtherFormsOfAWord) {
    TWordScanner scanner;
    scanner.stemmedMatching = true;
    scanner.SetText("the connected parts");
    ASSERT_TRUE(scanner.FindWord("connecting"));
    EXPECT_EQ(scanner.MatchStart(), 5);
    // The match is the form that stands in the text, not the word searched for.
    EXPECT_EQ(scanner.MatchText(), "connected");
    scanner.stemmedMatching = false;
    // Back to the start, so that the failure below comes from stemming being off and not from a
    // search that begins behind the word.
    scanner.SetPosition(1);
    EXPECT_FALSE(scanner.FindWord("connecting"));
}

TEST(HighlightingTest, TheEntityTables) {
    EXPECT_EQ(EntityCode("eacute"), 233);
    EXPECT_EQ(EntityCode("Eacute"), 201);
    EXPECT_EQ(EntityCode("tilde"), 126);
    // A plain blank, not 160, which is why "a&nbsp;bc" matches the words "a bc".
    EXPECT_EQ(EntityCode("nbsp"), 32);
    EXPECT_EQ(EntityCode("xyz"), 0);
    // The two tables are not inverses: the name "tilde" gives 126, but it is 152 that gives the
    // name back.
    EXPECT_EQ(EntityName(152), "tilde");
    EXPECT_EQ(EntityName(233), "eacute");
    EXPECT_EQ(EntityName(130), "");
    EXPECT_EQ(EntityName(160), "");
}

TEST(HighlightingTest, ScannersTakeTextFromStreams) {
    vcl::TMemoryStream stream;
    stream.WriteBuffer("skip this: hello", 16);
    // Stream positions count from 0, so 11 skips "skip this: " and the scanner takes only what
    // follows.
    stream.SetPosition(11);
    TNearScanner scanner;
    scanner.LoadFromStream(stream);
    EXPECT_EQ(scanner.Text(), "hello");
    EXPECT_EQ(scanner.Position(), 1);
    scanner.PushPosition();
    scanner.SetPosition(4);
    scanner.PopPosition();
    EXPECT_EQ(scanner.Position(), 1);
    vcl::TMemoryStream out;
    scanner.SaveToStream(out);
    // Just the 5 bytes of the text are saved, with no length before them.
    EXPECT_EQ(out.GetSize(), 5);
}

// The fuzz target's seeds and findings, replayed: every range lies inside its text.
TEST(HighlightingTest, TheFuzzSeedsGiveRangesInsideTheirText) {
    std::int32_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(VREL_HIGHLIGHT_SEEDS_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string input{std::istreambuf_iterator<char>(in), {}};
        const std::size_t newline = input.find('\n');
        // The first line of a seed holds the words, separated by blanks, and the rest is the text.
        // A seed without a line break is all words over an empty text.
        const std::string text = newline == std::string::npos ? "" : input.substr(newline + 1);
        std::vector<THighlightWord> words;
        std::string word;
        for (char c : input.substr(0, newline)) {
            if (c == ' ') {
                words.push_back({word, false});
                word.clear();
            } else {
                word.push_back(c);
            }
        }
        // The last word has no blank after it to end it. Two blanks in a row, or an empty first
        // line, give empty words, which the search must cope with as well.
        words.push_back({word, false});
        for (const THighlightRange& r :
             FindHighlightRanges(text, words, Colors(3), MakeIndexWordsScanner, false, false)) {
            EXPECT_GE(r.start, 1) << entry.path();
            // The end lies one past the last byte, so in a text of 5 bytes it may be 6.
            EXPECT_LE(r.end, static_cast<std::int32_t>(text.size()) + 1) << entry.path();
        }
        ++files;
    }
    // Without this an empty folder would pass with nothing checked.
    EXPECT_GE(files, 4);
}

}  // namespace
}  // namespace IndexEngine
