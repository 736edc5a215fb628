// The wrapped layout: a state machine over the objects' kinds that takes objects into lines,
// remembers break points after white space and hyphens, splits words that fit nowhere, and cuts
// the last line with an end ellipsis when lines run out.
#include <algorithm>

#include "toolkit/render/RendererLayouts.h"

namespace toolkit {

namespace {

struct Transition {
    std::uint8_t action;
    std::uint8_t next;
};

// [machine state][object kind][overflow]
// clang-format off
constexpr Transition kTransitions[6][6][2] = {
    {{{1, 3}, {11, 1}}, {{1, 4}, {5, 1}}, {{2, 2}, {13, 1}}, {{2, 2}, {14, 1}}, {{5, 0}, {5, 0}}, {{0, 0}, {0, 0}}},
    {{{1, 3}, {11, 1}}, {{14, 1}, {14, 1}}, {{2, 2}, {13, 1}}, {{2, 2}, {14, 1}}, {{5, 0}, {5, 0}}, {{0, 0}, {0, 0}}},
    {{{15, 5}, {10, 1}}, {{1, 4}, {5, 1}}, {{2, 2}, {10, 1}}, {{2, 2}, {10, 1}}, {{5, 0}, {5, 0}}, {{0, 0}, {0, 0}}},
    {{{0, 3}, {12, 1}}, {{6, 4}, {8, 1}}, {{3, 2}, {12, 1}}, {{3, 2}, {9, 1}}, {{8, 0}, {5, 0}}, {{4, 0}, {4, 0}}},
    {{{16, 5}, {10, 1}}, {{0, 4}, {5, 1}}, {{3, 2}, {10, 1}}, {{3, 2}, {10, 1}}, {{5, 0}, {5, 0}}, {{0, 0}, {0, 0}}},
    {{{0, 5}, {7, 3}}, {{6, 4}, {8, 1}}, {{3, 2}, {7, 3}}, {{3, 2}, {9, 1}}, {{8, 0}, {8, 0}}, {{4, 0}, {4, 0}}},
};
// clang-format on

}  // namespace

void TWrappedLayout::Select(const TGraphicalObject& object) {
    m_r.SelectStateFor(object);
}

std::int64_t TWrappedLayout::WidthOf(std::int32_t from, std::int32_t to) const {
    std::int64_t w = 0;
    for (std::int32_t k = from; k <= to; ++k) {
        w += std::max(0, Obj(k)->Width());
    }
    return w;
}

bool TWrappedLayout::FitsVertically(const TLineInformation& line) const {
    return m_r.m_bounds.top >= m_r.m_bounds.bottom || line.top + line.height <= m_r.m_bounds.bottom;
}

bool TWrappedLayout::Take(std::int32_t count) {
    if (count <= 0) {
        return true;
    }
    if (m_line->Length() == 0) {
        m_line->height = 0;
    }
    const std::int32_t end = LineEnd();
    for (std::int32_t k = end; k < end + count; ++k) {
        m_line->right += std::max(0, Obj(k)->Width());
        m_line->height = std::max(m_line->height, Obj(k)->Height());
    }
    m_line->SetLength(m_line->Length() + count);
    if (!FitsVertically(*m_line)) {
        m_r.m_lines.Delete(m_r.m_lines.GetCount() - 1);
        m_line = m_r.m_lines.GetCount() > 0
                     ? m_r.m_lines.As<TLineInformation>(m_r.m_lines.GetCount() - 1)
                     : nullptr;
        if (m_line != nullptr) {
            EndEllipsis();
        }
        return false;
    }
    return true;
}

bool TWrappedLayout::NewLine(std::int32_t at) {
    if (m_r.m_maxLines > 0 && m_r.m_lines.GetCount() == m_r.m_maxLines) {
        EndEllipsis();
        return false;
    }
    auto line = std::make_unique<TLineInformation>();
    line->SetRange(at, 0);
    const std::int64_t top = m_line != nullptr
                                 ? static_cast<std::int64_t>(m_line->top) + m_line->height
                                 : m_r.m_bounds.top;
    if (top > (1 << 30)) {
        // Lines far below any screen: the text ends here with the ellipsis.
        EndEllipsis();
        return false;
    }
    line->top = static_cast<std::int32_t>(top);
    line->height = 0;
    TLineInformation* raw = line.get();
    m_r.m_lines.Add(std::move(line));
    TLineInformation* previous = m_line;
    m_line = raw;
    if (!FitsVertically(*raw)) {
        m_r.m_lines.Delete(m_r.m_lines.GetCount() - 1);
        m_line = previous;
        if (m_line != nullptr) {
            EndEllipsis();
        }
        return false;
    }
    TCanvasState* state =
        const_cast<TCanvasState*>(m_r.m_selected != nullptr ? m_r.m_selected : &m_r.m_defaultState);
    if (state->lineHeight < 0) {
        state->lineHeight = m_r.m_measureCanvas->TextExtent(U"gH").cy;
    }
    raw->height = state->lineHeight;
    m_paragraph = m_r.ParagraphForDrawIndex(std::min(at, m_r.m_objects.GetCount() - 1));
    m_x = m_paragraph->ParagraphLeft();
    raw->right = m_x;
    return true;
}

bool TWrappedLayout::SplitToFit(std::int32_t index, std::int64_t limit) {
    TGraphicalObject* o = Obj(index);
    const std::int64_t before = m_x - o->Width();
    if (o->Length() <= 1 || before >= limit) {
        return false;
    }
    const TCanvasState* state = m_r.SelectStateFor(*o);
    std::int32_t extent = 0;
    const auto room = static_cast<std::int32_t>(std::min<std::int64_t>(limit - before, INT32_MAX));
    const std::int32_t n = o->GetFitCount(*m_r.m_measureCanvas, *state, extent, room);
    if (n <= 0) {
        return false;
    }
    const std::int32_t height = o->Height();
    const std::int32_t oldWidth = o->Width();
    if (n < o->Length()) {
        m_r.SplitObjectInParagraph(index, n);
    }
    o->SetSize(extent, height);
    m_x = m_x - oldWidth + extent;
    return true;
}

void TWrappedLayout::EndEllipsis() {
    TLineInformation* l = m_line;
    if (l == nullptr) {
        return;
    }
    const TParagraphInformation* paragraph =
        m_r.ParagraphForDrawIndex(std::min(l->Start(), m_r.m_objects.GetCount() - 1));
    const std::int64_t limit =
        static_cast<std::int64_t>(paragraph->ParagraphRight()) - m_r.m_ellipsis->Width();
    if (limit - paragraph->ParagraphLeft() <= 0) {
        return;
    }
    m_makingEllipsis = true;
    auto lineEnd = [&l]() { return l->Start() + l->Length(); };
    while (l->right > limit) {
        std::int32_t o = l->Length() > 0 ? lineEnd() - 1 : -1;
        while (o >= 0 && l->right > limit && Obj(o)->kind != TGraphicalObjectKind::gkSpace) {
            if (Obj(o)->kind == TGraphicalObjectKind::gkWord) {
                std::int32_t k = o;
                while (k >= l->Start() && Obj(k)->kind == TGraphicalObjectKind::gkWord) {
                    --k;
                }
                if (k >= l->Start()) {
                    l->right -= WidthOf(k + 1, o);
                    l->SetLength(k - l->Start() + 1);
                    o = k;
                    continue;
                }
            }
            // Handled alone: it leaves the line and returns as the head that fits, if any.
            const std::int32_t width = std::max(0, Obj(o)->Width());
            l->right -= width;
            l->SetLength(l->Length() - 1);
            m_x = l->right + width;
            if (SplitToFit(o, limit)) {
                l->SetLength(l->Length() + 1);
                l->right += std::max(0, Obj(o)->Width());
            } else {
                o = o - 1 >= l->Start() ? o - 1 : -1;
            }
        }
        while (o >= 0 && Obj(o)->kind == TGraphicalObjectKind::gkSpace && o == lineEnd() - 1) {
            l->right -= std::max(0, Obj(o)->Width());
            l->SetLength(l->Length() - 1);
            o = o - 1 >= l->Start() ? o - 1 : -1;
        }
        if (l->Length() == 0 && m_r.m_lines.GetCount() > 1) {
            m_r.m_lines.Delete(m_r.m_lines.GetCount() - 1);
            l = m_r.m_lines.As<TLineInformation>(m_r.m_lines.GetCount() - 1);
            m_line = l;
        } else if (l->Length() == 0) {
            break;
        }
    }
    m_makingEllipsis = false;
    l->right += m_r.m_ellipsis->Width();
    m_r.m_ellipsisDue = true;
}

void TWrappedLayout::Run() {
    m_r.m_ellipsisDue = false;
    if (m_r.m_bounds.left >= m_r.m_bounds.right || m_r.m_paragraphs.GetCount() == 0) {
        return;
    }
    if (m_r.m_objects.GetCount() > 0) {
        Select(*Obj(0));
    }
    if (NewLine(0)) {
        std::uint8_t machine = 0;
        std::int32_t breakPoint = -1;
        for (std::int32_t i = 0; i < m_r.m_objects.GetCount(); ++i) {
            TGraphicalObject* o = Obj(i);
            const TCanvasState* state = m_r.SelectStateFor(*o);
            if (o->Width() < 0) {
                o->Measure(*m_r.m_measureCanvas, *state);
            }
            const std::int64_t paragraphRight = m_paragraph->ParagraphRight();
            if (o->horizontalSizing == THorizontalSizing::hsFillLine) {
                o->SetWidth(static_cast<std::int32_t>(
                    std::clamp<std::int64_t>(paragraphRight - m_x, 0, INT32_MAX)));
            }
            if (o->verticalAlign == TObjectVerticalAlign::ovFullHeight) {
                o->SetHeight(m_r.m_bounds.Height());
            }
            m_x += o->Width();
            const bool overflow = paragraphRight < m_x;
            const Transition t = kTransitions[machine][static_cast<int>(o->kind)][overflow ? 1 : 0];
            bool go = true;
            bool again = false;
            switch (t.action) {
                case 0:
                case 1:
                    break;
                case 2:
                    go = Take(1);
                    break;
                case 3:
                    go = Take(i - LineEnd() + 1);
                    break;
                case 4:
                case 6:
                    go = Take(i - LineEnd());
                    break;
                case 5:
                    go = NewLine(i + 1);
                    break;
                case 7: {
                    const std::int32_t from = std::max(breakPoint, LineEnd());
                    go = NewLine(from);
                    if (go) {
                        m_x = m_paragraph->ParagraphLeft() + WidthOf(from, i - 1);
                        again = true;
                    }
                    break;
                }
                case 8:
                    go = Take(i - LineEnd()) && NewLine(i + 1);
                    break;
                case 9:
                    go = Take(i - LineEnd()) && NewLine(i);
                    again = true;
                    break;
                case 10:
                    go = NewLine(i);
                    again = true;
                    break;
                case 11:
                    if (SplitToFit(i, paragraphRight)) {
                        go = Take(1) && NewLine(i + 1);
                    } else {
                        EndEllipsis();
                        go = false;
                    }
                    break;
                case 12:
                    if (!SplitToFit(i, paragraphRight)) {
                        --i;
                    }
                    go = Take(i - LineEnd() + 1) && NewLine(i + 1);
                    break;
                case 13:
                    EndEllipsis();
                    go = false;
                    break;
                case 14:
                    m_line->SetRange(m_line->Start() + 1, m_line->Length());
                    m_x -= o->Width();
                    break;
                case 15:
                case 16:
                    breakPoint = i;
                    break;
                default:
                    break;
            }
            if (!go) {
                break;
            }
            if (again) {
                --i;
            }
            machine = t.next;
        }
    }
    // The draw list: every object up to the last line's end, then the ellipsis when due.
    if (m_r.m_lines.GetCount() == 0) {
        m_r.m_ellipsisDue = false;
        return;
    }
    auto* last = m_r.m_lines.As<TLineInformation>(m_r.m_lines.GetCount() - 1);
    const std::int32_t end = std::min(last->Start() + last->Length(), m_r.m_objects.GetCount());
    for (std::int32_t k = 0; k < end; ++k) {
        m_r.m_drawList.push_back(Obj(k));
    }
    if (m_r.m_ellipsisDue) {
        // The ellipsis takes the draw-list index after the line's last object.
        last->SetRange(static_cast<std::int32_t>(m_r.m_drawList.size()) - last->Length(),
                       last->Length() + 1);
        m_r.m_drawList.push_back(m_r.m_ellipsis.get());
    }
}

}  // namespace toolkit
