/*
 * Turns the text of a renderer into ANSI bytes, searches those bytes for highlight words and
 * colors the hits on the renderer. The search counts in bytes while the renderer counts in
 * characters, so the conversion can also fill a table with one character position per byte, and
 * the drawing uses it to translate each hit back. With no words or no hits, no canvas state is
 * applied.
 */
#include "toolkit/render/HighlightedCellText.h"

#include <algorithm>

#include "platform/Locale.h"
#include "toolkit/viewbase/Drawing.h"

namespace toolkit {

std::string RendererTextAsAnsi(TGraphicalRenderer& renderer, std::vector<std::int32_t>* positions) {
    const std::u32string& chars = renderer.Chars();
    std::string ansi;
    ansi.reserve(chars.size());
    if (positions != nullptr) {
        positions->clear();
        positions->reserve(chars.size());
    }
    std::int32_t position = 0;
    for (const char32_t c : chars) {
        ++position;
        const std::string one =
            c > 0xFFFF ? std::string()
                       : platform::WideToAnsi(std::u16string(1, static_cast<char16_t>(c)));
        // A character above 0xFFFF, or one whose conversion is neither a single byte nor a
        // double-byte pair, becomes one '?', so it still takes up a byte of its own. With 'a', a
        // double-byte character and 'b', positions becomes 1, 2, 2, 3.
        const bool whole =
            one.size() == 1 || (one.size() == 2 && platform::AnsiCharSize(one, 0) == 2);
        if (whole) {
            ansi.append(one);
        } else {
            ansi.push_back('?');
        }
        if (positions != nullptr) {
            positions->insert(positions->end(), whole ? one.size() : 1, position);
        }
    }
    return ansi;
}

std::int32_t DrawHighlightedCellText(TGraphicalRenderer& renderer, const TStyleObject* cellStyle,
                                     const std::vector<IndexEngine::THighlightWord>& words,
                                     const std::vector<gui::TColor>& colors,
                                     const IndexEngine::TNearScannerFactory& scannerFactory,
                                     bool wordStartsOnly, bool wholeWords) {
    if (words.empty()) {
        return 0;
    }
    std::vector<std::int32_t> positions;
    const std::string text = RendererTextAsAnsi(renderer, &positions);
    const std::vector<std::int32_t> palette(colors.begin(), colors.end());
    const std::vector<IndexEngine::THighlightRange> ranges = IndexEngine::FindHighlightRanges(
        text, words, palette, scannerFactory, wordStartsOnly, wholeWords);
    if (ranges.empty()) {
        return 0;
    }
    TCanvasState highlight;
    highlight.Assign(cellStyle != nullptr && cellStyle->state ? *cellStyle->state
                                                              : renderer.DefaultState());
    // Kept apart because highlight.font.color is overwritten for each range; the contrast must
    // start from the cell's color, not from the previous result.
    const gui::TColor fontColor = highlight.font.color;
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t painted = 0;
    for (const IndexEngine::THighlightRange& range : ranges) {
        if (range.colorIndex < 0 || range.start < 1 || range.start > length) {
            continue;
        }
        highlight.brush.color = range.color;
        highlight.brush.style = gui::TBrushStyle::bsSolid;
        highlight.font.color = GetContrastColor(fontColor, range.color);
        // Byte positions of the text to the renderer's text positions.
        const auto at = [&](std::int32_t byte) {
            return positions[static_cast<std::size_t>(byte - 1)];
        };
        const std::int32_t first = renderer.TextPosToPosition(at(range.start));
        // range.end is one past the last byte: start 3 and end 5 cover bytes 3 and 4.
        const std::int32_t last = renderer.TextPosToPosition(at(std::min(range.end - 1, length)));
        if (first <= 0 || last < first) {
            continue;
        }
        renderer.ApplyCanvasState(first, last - first + 1,
                                  csfBrushColor | csfBrushStyle | csfFontColor, highlight);
        ++painted;
    }
    return painted;
}

}  // namespace toolkit
