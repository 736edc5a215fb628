// Search terms painted in a result cell: the ranges that the index's highlighting finds in the
// cell's text get a "highlight" style, the term's colour as background and a font colour that
// contrasts with it.
// UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/Colors.h"
#include "index/Highlighting.h"
#include "toolkit/render/GraphicalRenderer.h"
#include "toolkit/render/TableBuilder.h"

namespace toolkit {

// The renderer's text in the system code page ("?" for a character the code page lacks): one
// byte per code point, or two for a double-byte character of Japanese, Chinese or Korean. With
// positions, the renderer's text position (from 1) of each byte of the result.
std::string RendererTextAsAnsi(TGraphicalRenderer& renderer,
                               std::vector<std::int32_t>* positions = nullptr);

// Applies the highlight style to every range of the words found in the renderer's text; the
// number of ranges painted. The style starts from the cell's style (the renderer's default
// state without one).
std::int32_t DrawHighlightedCellText(TGraphicalRenderer& renderer, const TStyleObject* cellStyle,
                                     const std::vector<IndexEngine::THighlightWord>& words,
                                     const std::vector<gui::TColor>& colors,
                                     const IndexEngine::TNearScannerFactory& scannerFactory,
                                     bool wordStartsOnly, bool wholeWords);

}  // namespace toolkit
