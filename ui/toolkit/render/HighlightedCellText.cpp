#include "render/HighlightedCellText.h"

#include <algorithm>

#include "platform/Locale.h"
#include "viewbase/Drawing.h"

namespace toolkit {

std::string RendererTextAsAnsi(TGraphicalRenderer& renderer) {
    const std::u32string& chars = renderer.Chars();
    std::string ansi;
    ansi.reserve(chars.size());
    for (const char32_t c : chars) {
        if (c > 0xFFFF) {
            ansi.push_back('?');
            continue;
        }
        const std::string one = platform::WideToAnsi(std::u16string(1, static_cast<char16_t>(c)));
        ansi.push_back(one.size() == 1 ? one[0] : '?');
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
    const std::string text = RendererTextAsAnsi(renderer);
    const std::vector<std::int32_t> palette(colors.begin(), colors.end());
    const std::vector<IndexEngine::THighlightRange> ranges = IndexEngine::FindHighlightRanges(
        text, words, palette, scannerFactory, wordStartsOnly, wholeWords);
    if (ranges.empty()) {
        return 0;
    }
    TCanvasState highlight;
    highlight.Assign(cellStyle != nullptr && cellStyle->state ? *cellStyle->state
                                                              : renderer.DefaultState());
    const gui::TColor fontColor = highlight.font.color;
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t painted = 0;
    for (const IndexEngine::THighlightRange& range : ranges) {
        if (range.colorIndex < 0 || range.start > length) {
            continue;
        }
        highlight.brush.color = range.color;
        highlight.brush.style = gui::TBrushStyle::bsSolid;
        highlight.font.color = GetContrastColor(fontColor, range.color);
        const std::int32_t first = renderer.TextPosToPosition(range.start);
        const std::int32_t last = renderer.TextPosToPosition(std::min(range.end - 1, length));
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
