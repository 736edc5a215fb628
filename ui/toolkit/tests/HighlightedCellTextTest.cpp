/*
 * Checks how search terms are painted into a cell's text by giving the matching positions a
 * coloured brush and a font colour that can be read on it. A term takes the colour at its own
 * index in the colour list, and Describe reads the resulting states back as one character per
 * position, so a whole painting compares as a string. Terms are passed as bytes in the ANSI code
 * page, which is a process-wide override set before each test and cleared after it.
 */
#include "toolkit/render/HighlightedCellText.h"

#include <gtest/gtest.h>

#include "RendererTestSupport.h"
#include "platform/Locale.h"

namespace toolkit {
namespace {

class HighlightedCellTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::RequireHeadless();
        platform::SetAnsiCodePageOverride(1252);
    }
    void TearDown() override { platform::SetAnsiCodePageOverride(std::nullopt); }

    // The brush colour at each position of the text, as one character per position: "." for
    // a clear brush, else the index of the colour in m_colors.
    std::string Describe(TGraphicalRenderer& renderer) {
        std::string out;
        TCanvasStates& states = renderer.GetStates();
        for (std::int32_t p = 1; p <= static_cast<std::int32_t>(renderer.Chars().size()); ++p) {
            // This mark survives only where no state covers the position. A solid brush in an
            // unlisted colour still reads as ".", and where states overlapped the last one in the
            // list would win.
            char mark = '?';
            for (std::int32_t i = 0; i < states.GetCount(); ++i) {
                const auto* state = static_cast<const TCanvasState*>(states.GetItem(i));
                // Positions count from 1 and the last position of a state is included.
                if (p >= state->Start() && p <= state->GetLast()) {
                    mark = '.';
                    if (state->brush.style == gui::TBrushStyle::bsSolid) {
                        for (std::size_t c = 0; c < m_colors.size(); ++c) {
                            if (state->brush.color == m_colors[c]) {
                                // One digit per colour, so the colour list can have ten entries at
                                // most.
                                mark = static_cast<char>('0' + c);
                            }
                        }
                    }
                }
            }
            out.push_back(mark);
        }
        return out;
    }

    std::vector<gui::TColor> m_colors = {gui::RGB(255, 255, 160), gui::clAqua, gui::clNavy};
};

TEST_F(HighlightedCellTextTest, TermsGetTheirColoursAndAReadableFont) {
    TGraphicalRenderer renderer("Hello world, hello caf\xC3\xA9 \xE6\x97\xA5 words");
    TCanvasState base;
    base.brush.style = gui::TBrushStyle::bsClear;
    base.font.color = gui::clWhite;
    renderer.SetDefaultState(base);
    // "Hello" and "hello" both match the first term, so with one hit each for the next two the
    // count is 4. The fourth term does not occur in the text and has no colour at its index.
    const std::vector<IndexEngine::THighlightWord> words = {
        {"hello", false}, {"caf\xE9", false}, {"words", false}, {"x", false}};
    EXPECT_EQ(DrawHighlightedCellText(renderer, nullptr, words, m_colors,
                                      IndexEngine::MakeIndexWordsScanner, true, false),
              4);
    EXPECT_EQ(Describe(renderer), "00000........00000.1111...22222");
    TCanvasStates& states = renderer.GetStates();
    for (std::int32_t i = 0; i < states.GetCount(); ++i) {
        const auto* state = static_cast<const TCanvasState*>(states.GetItem(i));
        if (state->brush.color == m_colors[0] && state->brush.style == gui::TBrushStyle::bsSolid) {
            // White on pale yellow does not contrast: the font turns black.
            EXPECT_EQ(state->font.color, gui::clBlack);
        }
        if (state->brush.color == gui::clNavy) {
            // White on navy contrasts well enough, so the base font colour is kept here.
            EXPECT_EQ(state->font.color, gui::clWhite);
        }
    }
    // Code page 1252 has no form for the Japanese character, which becomes a single "?". One byte
    // still stands for one character, so the words after it keep their positions.
    EXPECT_EQ(RendererTextAsAnsi(renderer), "Hello world, hello caf\xE9 ? words");
}

// Every character past the single-byte code page was "?": Japanese, Chinese and Korean terms
// were never painted.
TEST_F(HighlightedCellTextTest, DoubleByteTermsArePaintedOverTheirCharacters) {
    const struct {
        std::uint32_t codePage;
        const char* text;  // UTF-8
        const char16_t* term;
        const char* painted;
        std::int32_t ranges;
    } kCases[] = {
        {932, "\xE6\x97\xA5\xE6\x9C\xAC x \xE6\x97\xA5\xE6\x9C\xAC", u"\u65E5\u672C", "00...00", 2},
        // Katakana so ends in the byte of a backslash.
        {932, "a\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88", u"a\u30BD", "00..", 1},
        {936, "\xE4\xB8\xAD\xE6\x96\x87 ab", u"\u4E2D\u6587", "00...", 1},
        {949, "\xEA\xB2\x80\xEC\x83\x89", u"\uAC80\uC0C9", "00", 1},
        {950, "x \xE5\x8A\x9F\xE8\x83\xBD", u"\u529F\u80FD", "..00", 1},
    };
    for (const auto& c : kCases) {
        // Must come before the term is converted below, because WideToAnsi encodes it in this code
        // page and the painting has to read the bytes the same way.
        platform::SetAnsiCodePageOverride(c.codePage);
        TGraphicalRenderer renderer(c.text);
        TCanvasState base;
        base.brush.style = gui::TBrushStyle::bsClear;
        renderer.SetDefaultState(base);
        EXPECT_EQ(
            DrawHighlightedCellText(renderer, nullptr, {{platform::WideToAnsi(c.term), false}},
                                    m_colors, IndexEngine::MakeIndexWordsScanner, false, false),
            c.ranges)
            << c.codePage;
        // Each of the East Asian characters takes two bytes in its code page but gets one mark, so
        // a byte offset used as a position would show up as a shift. In the second case the term
        // covers only the first two of four characters.
        EXPECT_EQ(Describe(renderer), c.painted) << c.codePage;
    }
}

TEST_F(HighlightedCellTextTest, NothingIsPaintedWithoutWordsOrColours) {
    TGraphicalRenderer renderer("plain text");
    EXPECT_EQ(DrawHighlightedCellText(renderer, nullptr, {}, m_colors,
                                      IndexEngine::MakeIndexWordsScanner, true, false),
              0);
    EXPECT_EQ(DrawHighlightedCellText(renderer, nullptr, {{"plain", false}}, {},
                                      IndexEngine::MakeIndexWordsScanner, true, false),
              0);
    // Dots, not question marks: the default state still covers all ten characters, and no listed
    // colour was laid over it.
    EXPECT_EQ(Describe(renderer), "..........");
}

}  // namespace
}  // namespace toolkit
