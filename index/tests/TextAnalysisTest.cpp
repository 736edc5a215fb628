/*
 * Tests how text becomes index words: splitting at separators, rejoining words cut between buffers
 * or stream blocks, stemming, keyword sources and code page conversion. Wide text goes through the
 * UTF-16 splitter, while the 8-bit tests depend on the ANSI code page in force, which is
 * Windows-1252 unless a test pins another. The double-byte tests pin one per locale or seed file
 * and check that two-byte characters are kept whole. The keyword source tests read pieces until a
 * source reports its end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "DoubleByteLocales.h"
#include "Zem/EscapeString.h"
#include "index/KeywordSources.h"
#include "index/QueryTokenizer.h"
#include "index/Stemmer.h"
#include "index/WordSeparators.h"
#include "platform/Locale.h"
#include "vcl/Stream.h"

namespace IndexEngine {
namespace {

// Splits one complete text: the words start empty and glue is off, so nothing carries over between
// calls.
TWideWords SplitWide(const std::u16string& text) {
    TWideWords words;
    EXPECT_TRUE(
        SplitWideTextIntoWords(text.data(), static_cast<std::int32_t>(text.size()), false, words));
    return words;
}

TEST(WordSeparatorsTest, SplitsAtPunctuation) {
    EXPECT_EQ(SplitWide(u"e-mail"), (TWideWords{u"e", u"mail"}));
    EXPECT_EQ(SplitWide(u"foo_bar"), (TWideWords{u"foo", u"bar"}));
    EXPECT_EQ(SplitWide(u"don't"), (TWideWords{u"don", u"t"}));
    EXPECT_EQ(SplitWide(u"a\u2014b\u0097c"), (TWideWords{u"a", u"b", u"c"}));
    EXPECT_TRUE(SplitWide(u" ,;-- ").empty());
}

TEST(WordSeparatorsTest, DefaultTableHasExactlyTheListedUnits) {
    const auto& table = GetDefaultWordSeparators();
    int count = 0;
    // The counter is wider than char16_t on purpose: a 16-bit one would wrap from 65535 to 0 and
    // the loop would not end.
    for (std::uint32_t c = 0; c < 65536; ++c) {
        count += table.IsSeparator(static_cast<char16_t>(c)) ? 1 : 0;
    }
    // Pins the size of the table, so a unit added or dropped by mistake shows up even if no other
    // test uses it.
    EXPECT_EQ(count, 61);
    EXPECT_TRUE(table.IsAnsiSeparator(0x97));
    EXPECT_FALSE(table.IsSeparator(u'a'));
    EXPECT_FALSE(table.IsSeparator(u'\u00e9'));
}

TEST(WordSeparatorsTest, GlueJoinsAWordCutBetweenBuffers) {
    TWideWords words;
    std::u16string first = u"abc";
    std::u16string second = u"def";
    SplitWideTextIntoWords(first.data(), 3, false, words);
    // With glue on, a buffer that starts inside a word extends the last word of the one before.
    // The third buffer starts with a space, so "ghi" becomes a word of its own despite the flag.
    SplitWideTextIntoWords(second.data(), 3, true, words);
    EXPECT_EQ(words, (TWideWords{u"abcdef"}));
    std::u16string third = u" ghi";
    SplitWideTextIntoWords(third.data(), 4, true, words);
    EXPECT_EQ(words, (TWideWords{u"abcdef", u"ghi"}));
}

TEST(WordSeparatorsTest, StreamBlocksRejoinCutWords) {
    // A word straddling the 65,536-byte block boundary of an 8-bit stream.
    std::string text(65533, ' ');
    // 65,533 spaces leave room for three more bytes in the first block, so "abc" ends it and "def"
    // opens the next.
    text += "abcdef tail";
    vcl::TMemoryStream stream;
    stream.WriteBuffer(text.data(), static_cast<std::int32_t>(text.size()));
    // Writing leaves the position at the end, where there would be nothing to read.
    stream.SetPosition(0);
    TAnsiWords words;
    EXPECT_TRUE(SplitAnsiStreamIntoWords(stream, words));
    EXPECT_EQ(words, (TAnsiWords{"abcdef", "tail"}));
}

TEST(WordSeparatorsTest, StopCheckEndsSplitting) {
    struct StopAfter : IStopCheck {
        int left = 3;
        // Answers false while left is 3, 2 and 1, and true from the fourth call on.
        bool StopRequested() override { return left-- <= 0; }
    } stop;
    TWideWords words;
    std::u16string text = u"a b c d e";
    EXPECT_FALSE(SplitWideTextIntoWords(text.data(), 9, false, words, &stop));
    // The word found before the stop stays in the list. The exact count depends on how often the
    // splitter asks, so a change in that rhythm changes this number.
    EXPECT_EQ(words.size(), 1u);
}

TEST(StemmerTest, StemsAsTheIndexExpects) {
    // Stems need not be words: "ponies" gives "poni" and "happy" gives "happi". "is", "her" and
    // "sky" must come back unchanged, and "hoping" regains its e where "hopping" loses a p.
    const std::pair<const char16_t*, const char16_t*> cases[] = {{u"caresses", u"caress"},
                                                                 {u"ponies", u"poni"},
                                                                 {u"cats", u"cat"},
                                                                 {u"agreed", u"agre"},
                                                                 {u"plastered", u"plaster"},
                                                                 {u"computer", u"comput"},
                                                                 {u"her", u"her"},
                                                                 {u"hopping", u"hop"},
                                                                 {u"falling", u"fall"},
                                                                 {u"seeing", u"se"},
                                                                 {u"relational", u"relat"},
                                                                 {u"adoption", u"adopt"},
                                                                 {u"generalization", u"gener"},
                                                                 {u"is", u"is"},
                                                                 {u"hoping", u"hope"},
                                                                 {u"sky", u"sky"},
                                                                 {u"happy", u"happi"},
                                                                 {u"controll", u"control"}};
    for (const auto& [word, stem] : cases) {
        // The message narrows each UTF-16 unit to a char, which works because these words are
        // ASCII.
        EXPECT_EQ(StemWord(word), stem)
            << std::string(word, word + std::char_traits<char16_t>::length(word));
    }
}

// A source that yields fixed pieces in order and keeps a count of its living instances in the
// caller's variable, so a test can see when it is destroyed. It holds that counter by reference,
// so the counter must outlive it.
class CountedSource : public TDesktopIndexKeywordSourceBaseWide {
public:
    CountedSource(std::vector<std::u16string> pieces, int& alive)
        : m_pieces(std::move(pieces)), m_alive(alive) {
        ++m_alive;
    }
    ~CountedSource() override { --m_alive; }
    bool ReadWide(std::u16string& piece) override {
        if (m_next >= m_pieces.size()) {
            piece.clear();
            return false;
        }
        piece = m_pieces[m_next++];
        return true;
    }

private:
    std::vector<std::u16string> m_pieces;
    std::size_t m_next = 0;
    int& m_alive;
};

TEST(DoubleByteWordSplitting, PairsAreWordCharacters) {
    for (const testing::LocaleWords& l : testing::kDoubleByteLocales) {
        testing::LocaleCodePage pinned(l.locale);
        const std::string text =
            platform::WideToAnsi(l.first + u"_" + l.second + u"\u3000" + l.subject + u"-cat");
        TAnsiWords words;
        ASSERT_TRUE(SplitTextIntoWords(text, words));
        TAnsiWords expected = {platform::WideToAnsi(l.first), platform::WideToAnsi(l.second),
                               platform::WideToAnsi(l.subject), "cat"};
        // The ideographic space is a word character (the separators list lacks it).
        expected[1] += platform::WideToAnsi(u"\u3000") + expected[2];
        // Of the four entries, the second has taken in the ideographic space and the third, so the
        // third goes. That leaves the first word, the joined one and "cat"; erasing before the
        // append would have joined the wrong word.
        expected.erase(expected.begin() + 2);
        EXPECT_EQ(words, expected) << l.locale;
    }
    testing::LocaleCodePage pinned("ja_JP.UTF-8");
    // A lone lead byte reads as "?": a separator.
    TAnsiWords words;
    ASSERT_TRUE(SplitTextIntoWords("ab\x93 cd\x93", words));
    EXPECT_EQ(words, (TAnsiWords{"ab", "cd"}));
}

TEST(DoubleByteWordSplitting, APairCutByAStreamBlockIsJoinedAgain) {
    testing::LocaleCodePage pinned("zh_TW.UTF-8");
    const std::string word = platform::WideToAnsi(u"\u529F\u80FD\u8A31");  // A5 5C AF E0 B3 5C
    // cut is the number of the word's six bytes that fall in the first block. 0 and 6 put the
    // boundary beside the word, 2 and 4 between characters, and 1, 3 and 5 inside a pair.
    for (std::size_t cut = 0; cut <= word.size(); ++cut) {
        // The block boundary falls at each byte of the word, the middle of each pair too.
        std::string text(65536 - cut, ' ');
        text += word + " tail";
        vcl::TMemoryStream stream;
        stream.WriteBuffer(text.data(), static_cast<std::int32_t>(text.size()));
        stream.SetPosition(0);
        TAnsiWords words;
        EXPECT_TRUE(SplitAnsiStreamIntoWords(stream, words));
        EXPECT_EQ(words, (TAnsiWords{word, "tail"})) << cut;
    }
    // A stream that ends in a lead byte.
    vcl::TMemoryStream stream;
    // The last byte has no trail byte to complete it; the split must still succeed and add no word
    // for it.
    const std::string text = "ab \xA5";
    stream.WriteBuffer(text.data(), static_cast<std::int32_t>(text.size()));
    stream.SetPosition(0);
    TAnsiWords words;
    EXPECT_TRUE(SplitAnsiStreamIntoWords(stream, words));
    EXPECT_EQ(words, (TAnsiWords{"ab"}));
}

TEST(DoubleByteStemming, WordsWithAPairKeepTheirForm) {
    const struct {
        const char* locale;
        std::u16string word;
        std::u16string stem;
    } kCases[] = {
        // The second syllable's trail byte is "s" (81 73): no plural to remove.
        {"ko_KR.UTF-8", u"\uAC00\uAC4C", u"\uAC00\uAC4C"},
        // Full-width T ends in "s" (82 73) in Japanese.
        {"ja_JP.UTF-8", u"\uFF34\uFF34", u"\uFF34\uFF34"},
        {"zh_CN.UTF-8", u"\u4E00\u4E7B", u"\u4E00\u4E7B"},
        // English words are still stemmed under these code pages.
        {"ja_JP.UTF-8", u"caresses", u"caress"},
        {"ko_KR.UTF-8", u"ponies", u"poni"},
    };
    for (const auto& c : kCases) {
        // Each case gets its own code page, because the same characters have other bytes, or none,
        // under another one.
        testing::LocaleCodePage pinned(c.locale);
        EXPECT_EQ(StemWord(c.word), c.stem) << c.locale;
    }
}

// The fuzz target's seeds and findings, replayed: the first byte picks the code page; the words
// of the rest hold whole characters only, and the query tokenizer takes the text.
TEST(DoubleByteWordSplitting, TheFuzzSeedsSplitIntoWholeCharacters) {
    constexpr std::uint32_t kCodePages[] = {932, 936, 949, 950};
    std::int32_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(VREL_DOUBLEBYTE_SEEDS_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string input{std::istreambuf_iterator<char>(in), {}};
        ASSERT_FALSE(input.empty()) << entry.path();
        // The cast keeps the index within 0 to 3 where char is signed; a byte of 0x80 or more
        // would otherwise give a negative remainder. A first byte of 5 picks entry 1, code page
        // 936.
        const std::uint32_t codePage = kCodePages[static_cast<unsigned char>(input[0]) % 4];
        platform::SetAnsiCodePageOverride(codePage);
        const std::string text = input.substr(1);
        const std::u16string wide = platform::AnsiToWide(text);
        // Compares the wide forms, not the bytes: malformed input may come back as other bytes,
        // but what was decoded once must survive the round trip.
        EXPECT_EQ(platform::AnsiToWide(platform::WideToAnsi(wide)), wide) << entry.path();
        TAnsiWords words;
        ASSERT_TRUE(SplitTextIntoWords(text, words));
        for (const std::string& word : words) {
            for (std::size_t at = 0; at < word.size(); at += platform::AnsiCharSize(word, at)) {
                // Stepping by character size, a byte that stands alone must not be a lead byte; if
                // it is, the splitter has cut a pair.
                EXPECT_TRUE(platform::AnsiCharSize(word, at) == 2 ||
                            !platform::IsAnsiLeadByte(static_cast<unsigned char>(word[at])))
                    << entry.path();
            }
        }
        TTokenList tokens;
        // The tokens are not checked; the point is that the tokenizer gets through arbitrary
        // bytes.
        TokenizeQuery(text, tokens);
        ++files;
    }
    // The loop leaves the last file's code page in force, while later tests expect the 1252 that
    // SettingsEnvironment set.
    platform::SetAnsiCodePageOverride(1252);
    // Without this an empty seed folder would pass with nothing tested.
    EXPECT_GE(files, 5);
}

TEST(KeywordSourcesTest, ChainSkipsEmptySourcesAndFreesThem) {
    int alive = 0;
    TDesktopIndexKeywordSources chain;
    chain.Add(std::make_unique<CountedSource>(std::vector<std::u16string>{u"one", u"two"}, alive));
    chain.Add(std::make_unique<CountedSource>(std::vector<std::u16string>{}, alive));
    chain.Add(std::make_unique<CountedSource>(std::vector<std::u16string>{u"three"}, alive));
    std::vector<std::u16string> read;
    std::u16string piece;
    while (chain.ReadWide(piece)) {
        read.push_back(piece);
    }
    EXPECT_EQ(read, (std::vector<std::u16string>{u"one", u"two", u"three"}));
    // The chain is still in scope here, so a count of 0 shows that it frees its sources as they
    // run out, not in its destructor.
    EXPECT_EQ(alive, 0);
    std::string ansi;
    // An exhausted chain keeps reporting its end, through the 8-bit reader too.
    EXPECT_FALSE(chain.ReadAnsi(ansi));
}

TEST(KeywordSourcesTest, AdapterSourceYieldsEachString) {
    vcl::IPtr<IDesktopIndexStringsAdapter> adapter(
        new TDesktopIndexWideStringListAdapter({u"caf\u00e9", u"x"}));
    TDesktopIndexStringsAdapterKeywordSource source(adapter);
    std::string piece;
    EXPECT_TRUE(source.ReadAnsi(piece));
    // The wide string comes back in the ANSI code page: U+00E9 is the byte E9 in Windows-1252.
    EXPECT_EQ(piece, "caf\xe9");
    EXPECT_TRUE(source.ReadAnsi(piece));
    EXPECT_FALSE(source.ReadAnsi(piece));
}

TEST(TextConversionTest, ConvertsTheCodePage) {
    EXPECT_EQ(platform::AnsiToWide("\x93q\x94\x80"), u"\u201cq\u201d\u20ac");
    // U+4E2D has no place in Windows-1252 and becomes "?", while the curly quotes and the euro
    // sign return to 93, 94 and 80.
    EXPECT_EQ(platform::WideToAnsi(u"\u201cq\u201d\u20ac\u4e2d"), "\x93q\x94\x80?");
}

}  // namespace
}  // namespace IndexEngine
