// The wrapped layout: a state machine over the objects' kinds that takes objects into lines,
// remembers break points after white space and hyphens, splits words that fit nowhere, and cuts
// the last line with an end ellipsis when lines run out.
#include <algorithm>

#include "render/RendererLayouts.h"

namespace toolkit {

namespace {

struct Transition {
    std::uint8_t action;
    std::uint8_t next;
};

// [machine state][object kind][overflow]
constexpr Transition kTransitions[6][6][2] = {
    {{{1, 3}, {11, 1}}, {{1, 4}, {5, 1}}, {{2, 2}, {13, 1}}, {{2, 2}, {14, 1}}, {{5, 0}, {5, 0}}, {{0, 0}, {0, 0}}},
    {{{1, 3}, {11, 1}}, {{14, 1}, {14, 1}}, {{2, 2}, {13, 1}}, {{2, 2}, {14, 1}}, {{5, 0}, {5, 0}}, {{0, 0}, {0, 0}}},
    {{{15, 5}, {10, 1}}, {{1, 4}, {5, 1}}, {{2, 2}, {10, 1}}, {{2, 2}, {10, 1}}, {{5, 0}, {5, 0}}, {{0, 0}, {0, 0}}},
    {{{0, 3}, {12, 1}}, {{6, 4}, {8, 1}}, {{3, 2}, {12, 1}}, {{3, 2}, {9, 1}}, {{8, 0}, {5, 0}}, {{4, 0}, {4, 0}}},
    {{{16, 5}, {10, 1}}, {{0, 4}, {5, 1}}, {{3, 2}, {10, 1}}, {{3, 2}, {10, 1}}, {{5, 0}, {5, 0}}, {{0, 0}, {0, 0}}},
    {{{0, 5}, {7, 3}}, {{6, 4}, {8, 1}}, {{3, 2}, {7, 3}}, {{3, 2}, {9, 1}}, {{8, 0}, {8, 0}}, {{4, 0}, {4, 0}}},
};

}  // namespace

void TWrappedLayout::Select(const TGraphicalObject& object) {
    r_.SelectStateFor(object);
}

std::int64_t TWrappedLayout::WidthOf(std::int32_t from, std::int32_t to) const {
    std::int64_t w = 0;
    for (std::int32_t k = from; k <= to; ++k) {
        w += std::max(0, Obj(k)->Width());
    }
    return w;
}

bool TWrappedLayout::FitsVertically(const TLineInformation& line) const {
    return r_.bounds_.top >= r_.bounds_.bottom || line.top + line.height <= r_.bounds_.bottom;
}

bool TWrappedLayout::Take(std::int32_t count) {
    if (count <= 0) {
        return true;
    }
    if (line_->Length() == 0) {
        line_->height = 0;
    }
    const std::int32_t end = LineEnd();
    for (std::int32_t k = end; k < end + count; ++k) {
        line_->right += std::max(0, Obj(k)->Width());
        line_->height = std::max(line_->height, Obj(k)->Height());
    }
    line_->SetLength(line_->Length() + count);
    if (!FitsVertically(*line_)) {
        r_.lines_.Delete(r_.lines_.GetCount() - 1);
        line_ = r_.lines_.GetCount() > 0 ? r_.lines_.As<TLineInformation>(r_.lines_.GetCount() - 1) : nullptr;
        if (line_ != nullptr) {
            EndEllipsis();
        }
        return false;
    }
    return true;
}

bool TWrappedLayout::NewLine(std::int32_t at) {
    if (r_.maxLines_ > 0 && r_.lines_.GetCount() == r_.maxLines_) {
        EndEllipsis();
        return false;
    }
    auto line = std::make_unique<TLineInformation>();
    line->SetRange(at, 0);
    const std::int64_t top = line_ != nullptr ? static_cast<std::int64_t>(line_->top) + line_->height : r_.bounds_.top;
    if (top > (1 << 30)) {
        // Lines far below any screen: the text ends here with the ellipsis.
        EndEllipsis();
        return false;
    }
    line->top = static_cast<std::int32_t>(top);
    line->height = 0;
    TLineInformation* raw = line.get();
    r_.lines_.Add(std::move(line));
    TLineInformation* previous = line_;
    line_ = raw;
    if (!FitsVertically(*raw)) {
        r_.lines_.Delete(r_.lines_.GetCount() - 1);
        line_ = previous;
        if (line_ != nullptr) {
            EndEllipsis();
        }
        return false;
    }
    TCanvasState* state = const_cast<TCanvasState*>(r_.selected_ != nullptr ? r_.selected_ : &r_.defaultState_);
    if (state->lineHeight < 0) {
        state->lineHeight = r_.measureCanvas_->TextExtent(U"gH").cy;
    }
    raw->height = state->lineHeight;
    paragraph_ = r_.ParagraphForDrawIndex(std::min(at, r_.objects_.GetCount() - 1));
    x_ = paragraph_->ParagraphLeft();
    raw->right = x_;
    return true;
}

bool TWrappedLayout::SplitToFit(std::int32_t index, std::int64_t limit) {
    TGraphicalObject* o = Obj(index);
    const std::int64_t before = x_ - o->Width();
    if (o->Length() <= 1 || before >= limit) {
        return false;
    }
    const TCanvasState* state = r_.SelectStateFor(*o);
    std::int32_t extent = 0;
    const auto room = static_cast<std::int32_t>(std::min<std::int64_t>(limit - before, INT32_MAX));
    const std::int32_t n = o->GetFitCount(*r_.measureCanvas_, *state, extent, room);
    if (n <= 0) {
        return false;
    }
    const std::int32_t height = o->Height();
    const std::int32_t oldWidth = o->Width();
    if (n < o->Length()) {
        r_.SplitObjectInParagraph(index, n);
    }
    o->SetSize(extent, height);
    x_ = x_ - oldWidth + extent;
    return true;
}

void TWrappedLayout::EndEllipsis() {
    TLineInformation* l = line_;
    if (l == nullptr) {
        return;
    }
    const TParagraphInformation* paragraph = r_.ParagraphForDrawIndex(std::min(l->Start(), r_.objects_.GetCount() - 1));
    const std::int64_t limit = static_cast<std::int64_t>(paragraph->ParagraphRight()) - r_.ellipsis_->Width();
    if (limit - paragraph->ParagraphLeft() <= 0) {
        return;
    }
    makingEllipsis_ = true;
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
            x_ = l->right + width;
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
        if (l->Length() == 0 && r_.lines_.GetCount() > 1) {
            r_.lines_.Delete(r_.lines_.GetCount() - 1);
            l = r_.lines_.As<TLineInformation>(r_.lines_.GetCount() - 1);
            line_ = l;
        } else if (l->Length() == 0) {
            break;
        }
    }
    makingEllipsis_ = false;
    l->right += r_.ellipsis_->Width();
    r_.ellipsisDue_ = true;
}

void TWrappedLayout::Run() {
    r_.ellipsisDue_ = false;
    if (r_.bounds_.left >= r_.bounds_.right || r_.paragraphs_.GetCount() == 0) {
        return;
    }
    if (r_.objects_.GetCount() > 0) {
        Select(*Obj(0));
    }
    if (NewLine(0)) {
        std::uint8_t machine = 0;
        std::int32_t breakPoint = -1;
        for (std::int32_t i = 0; i < r_.objects_.GetCount(); ++i) {
            TGraphicalObject* o = Obj(i);
            const TCanvasState* state = r_.SelectStateFor(*o);
            if (o->Width() < 0) {
                o->Measure(*r_.measureCanvas_, *state);
            }
            const std::int64_t paragraphRight = paragraph_->ParagraphRight();
            if (o->horizontalSizing == THorizontalSizing::hsFillLine) {
                o->SetWidth(static_cast<std::int32_t>(std::clamp<std::int64_t>(paragraphRight - x_, 0, INT32_MAX)));
            }
            if (o->verticalAlign == TObjectVerticalAlign::ovFullHeight) {
                o->SetHeight(r_.bounds_.Height());
            }
            x_ += o->Width();
            const bool overflow = paragraphRight < x_;
            const Transition t = kTransitions[machine][static_cast<int>(o->kind)][overflow ? 1 : 0];
            bool go = true;
            bool again = false;
            switch (t.action) {
                case 0:
                case 1: break;
                case 2: go = Take(1); break;
                case 3: go = Take(i - LineEnd() + 1); break;
                case 4:
                case 6: go = Take(i - LineEnd()); break;
                case 5: go = NewLine(i + 1); break;
                case 7: {
                    const std::int32_t from = std::max(breakPoint, LineEnd());
                    go = NewLine(from);
                    if (go) {
                        x_ = paragraph_->ParagraphLeft() + WidthOf(from, i - 1);
                        again = true;
                    }
                    break;
                }
                case 8: go = Take(i - LineEnd()) && NewLine(i + 1); break;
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
                    line_->SetRange(line_->Start() + 1, line_->Length());
                    x_ -= o->Width();
                    break;
                case 15:
                case 16: breakPoint = i; break;
                default: break;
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
    if (r_.lines_.GetCount() == 0) {
        r_.ellipsisDue_ = false;
        return;
    }
    auto* last = r_.lines_.As<TLineInformation>(r_.lines_.GetCount() - 1);
    const std::int32_t end = std::min(last->Start() + last->Length(), r_.objects_.GetCount());
    for (std::int32_t k = 0; k < end; ++k) {
        r_.drawList_.push_back(Obj(k));
    }
    if (r_.ellipsisDue_) {
        // The ellipsis takes the draw-list index after the line's last object.
        last->SetRange(static_cast<std::int32_t>(r_.drawList_.size()) - last->Length(), last->Length() + 1);
        r_.drawList_.push_back(r_.ellipsis_.get());
    }
}

}  // namespace toolkit
