// Shared set-up of the toolkit's drawing tests: the headless application with pinned fonts and
// helpers that describe a renderer's layout as text.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "gui/Screen.h"
#include "toolkit/render/GraphicalRenderer.h"

namespace toolkit::testing {

inline void RequireHeadless() {
    ASSERT_TRUE(gui::EnsureHeadlessApplication())
        << "the DejaVu fonts (fonts-dejavu-core) are needed";
}

// A base that makes the application before a fixture's members (views are widgets).
struct HeadlessBase {
    HeadlessBase() { gui::EnsureHeadlessApplication(); }
};

// The drawn text of each line, "|" between lines, "…" for the ellipsis object.
inline std::string DescribeLines(TGraphicalRenderer& r) {
    std::string out;
    const auto& list = r.GetDrawList();
    for (std::int32_t k = 0; k < r.GetLineCount(); ++k) {
        if (k > 0) {
            out += '|';
        }
        const TLineInformation* line = r.GetLine(k);
        for (std::int32_t j = line->Start();
             j <= line->GetLast() && j < static_cast<std::int32_t>(list.size()); ++j) {
            const TGraphicalObject* o = list[static_cast<std::size_t>(j)];
            if (o == &r.Ellipsis()) {
                out += "\xE2\x80\xA6";
                continue;
            }
            if (!o->IsDrawnKind()) {
                continue;
            }
            if (const auto* t = dynamic_cast<const TTextGraphicalObject*>(o)) {
                for (char32_t c : t->Chars()) {
                    out += static_cast<char>(c < 0x80 ? c : '?');
                }
            } else {
                out += "[obj]";
            }
        }
    }
    return out;
}

inline std::int32_t TextWidth(TGraphicalRenderer& r, const std::u32string& text) {
    r.DefaultState().SelectInto(r.GetMeasureCanvas());
    return r.GetMeasureCanvas().TextExtent(text).cx;
}

}  // namespace toolkit::testing
