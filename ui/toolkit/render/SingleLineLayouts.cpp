// The single-line layouts with the ellipsis in front (the end of the text kept) or in the
// middle (its beginning and end kept), with the half lists that measure and pick characters
// from the two halves of the text.
#include <algorithm>

#include "render/RendererLayouts.h"

namespace toolkit {

TLineInformation& TSingleLineLayouts::StartLine() {
    auto line = std::make_unique<TLineInformation>();
    line->top = r_.bounds_.top;
    line->right = r_.bounds_.left;
    line->height = 0;
    line->SetRange(0, 0);
    TLineInformation* raw = line.get();
    r_.lines_.Add(std::move(line));
    return *raw;
}

void TSingleLineLayouts::FinishLine(TLineInformation& line) {
    line.right = r_.bounds_.left;
    for (TGraphicalObject* object : r_.drawList_) {
        const TCanvasState* state = r_.SelectStateFor(*object);
        if (!object->Measured()) {
            object->Measure(*r_.measureCanvas_, *state);
        }
        line.right += std::max(0, object->Width());
        line.height = std::max(line.height, object->Height());
    }
    line.SetRange(0, static_cast<std::int32_t>(r_.drawList_.size()));
}

void TSingleLineLayouts::BeginEllipsis() {
    if (r_.bounds_.left >= r_.bounds_.right) {
        return;
    }
    TLineInformation& line = StartLine();
    const std::int64_t width = r_.bounds_.Width();
    const std::int32_t ellipsisWidth = r_.ellipsis_->Width();
    std::int64_t used = 0;
    std::vector<TGraphicalObject*> reversed;
    for (std::int32_t idx = r_.objects_.GetCount() - 1; idx >= 0; --idx) {
        TGraphicalObject* o = r_.objects_.GetObject(idx);
        const TCanvasState* state = r_.SelectStateFor(*o);
        if (!o->Measured()) {
            o->Measure(*r_.measureCanvas_, *state);
        }
        line.height = std::max(line.height, o->Height());
        const std::int64_t room = width - used - (idx != 0 ? ellipsisWidth : 0);
        if (o->Width() >= room) {
            const std::int64_t roomWithEllipsis = width - used - ellipsisWidth;
            const auto excess = static_cast<std::int32_t>(
                std::clamp<std::int64_t>(o->Width() - roomWithEllipsis, 0, INT32_MAX));
            std::int32_t extent = 0;
            std::int32_t n = o->GetFitCount(*r_.measureCanvas_, *state, extent, excess);
            if (extent != excess) {
                ++n;
            }
            if (n > 0 && n < o->Length()) {
                TGraphicalObject* tail = r_.SplitObjectInParagraph(idx, n);
                const TCanvasState* tailState = r_.SelectStateFor(*tail);
                tail->Measure(*r_.measureCanvas_, *tailState);
                reversed.push_back(tail);
            }
            reversed.push_back(r_.ellipsis_.get());
            break;
        }
        reversed.push_back(o);
        used += o->Width();
    }
    r_.drawList_.assign(reversed.rbegin(), reversed.rend());
    FinishLine(line);
}

void TMiddleEllipsisHalfObjectList::AddObject(TGraphicalObject* object) {
    for (std::int32_t c = 0; c < object->Length(); ++c) {
        TMiddleEllipsisGraphObjectInfos info;
        info.graphicalObject = object;
        info.objectIndex = objectCount + baseIndex;
        info.objectOffset = totalWidth;
        info.charIndex = c;
        entries.push_back(info);
    }
    ++objectCount;
    totalWidth += std::max(0, object->Width());
    charCount += object->Length();
}

std::int32_t TMiddleEllipsisFirstHalfObjectList::GetWidthUpTo(TGraphicalRenderer& renderer,
                                                              std::int32_t i) {
    if (i < 0 || i >= static_cast<std::int32_t>(entries.size())) {
        return 0;
    }
    TMiddleEllipsisGraphObjectInfos& e = entries[static_cast<std::size_t>(i)];
    if (e.charRight < 0) {
        // The right edges of all characters of the object at once: one measuring pass per
        // object, not one per character asked for.
        renderer.SelectStateFor(*e.graphicalObject);
        const auto first = static_cast<std::size_t>(i - e.charIndex);
        const auto* text = dynamic_cast<const TTextGraphicalObject*>(e.graphicalObject);
        std::vector<std::int32_t> rights;
        if (text != nullptr) {
            rights = renderer.measureCanvas_->GetCharRights(text->Chars());
        }
        for (std::size_t k = first;
             k < entries.size() && entries[k].graphicalObject == e.graphicalObject; ++k) {
            const auto c = static_cast<std::size_t>(entries[k].charIndex);
            entries[k].charRight = c < rights.size() ? rights[c] : 0;
        }
    }
    return e.objectOffset + e.charRight;
}

std::int32_t TMiddleEllipsisFirstHalfObjectList::SelectChars(TGraphicalRenderer& renderer,
                                                             std::int32_t i,
                                                             std::vector<TGraphicalObject*>& out) {
    if (i <= 0) {
        return baseIndex - 1;
    }
    i = std::min(i, static_cast<std::int32_t>(entries.size()));
    std::int32_t charsBefore = 0;  // characters of the objects before the current one
    std::int32_t last = baseIndex - 1;
    for (std::int32_t k = 0; k < i; ++k) {
        const TMiddleEllipsisGraphObjectInfos& e = entries[static_cast<std::size_t>(k)];
        last = e.objectIndex;
        const bool objectEnds = e.charIndex == e.graphicalObject->Length() - 1;
        if (k == i - 1 && !objectEnds) {
            // The characters end inside this object: split it in the renderer's list.
            const std::int32_t keep = i - charsBefore;
            std::int32_t index = e.objectIndex;
            // The object may have moved since the entries were made; find it by identity.
            for (std::int32_t j = 0; j < renderer.objects_.GetCount(); ++j) {
                if (renderer.objects_.GetObject(j) == e.graphicalObject) {
                    index = j;
                    break;
                }
            }
            renderer.SplitObjectInParagraph(index, keep);
            out.push_back(e.graphicalObject);
            return last;
        }
        if (objectEnds) {
            out.push_back(e.graphicalObject);
            charsBefore += e.graphicalObject->Length();
        }
    }
    return last;
}

std::int32_t TMiddleEllipsisSecondHalfObjectList::GetWidthUpTo(TGraphicalRenderer& renderer,
                                                               std::int32_t i) {
    return totalWidth -
           TMiddleEllipsisFirstHalfObjectList::GetWidthUpTo(renderer, charCount - i - 1);
}

std::int32_t TMiddleEllipsisSecondHalfObjectList::SelectChars(TGraphicalRenderer& renderer,
                                                              std::int32_t i,
                                                              std::vector<TGraphicalObject*>& out) {
    std::vector<TGraphicalObject*> scratch;
    const std::int32_t lastIndex =
        TMiddleEllipsisFirstHalfObjectList::SelectChars(renderer, charCount - i - 1, scratch);
    // The object that selection ended in, found by identity (splits move indexes).
    std::int32_t after = lastIndex;
    if (!scratch.empty()) {
        for (std::int32_t j = 0; j < renderer.objects_.GetCount(); ++j) {
            if (renderer.objects_.GetObject(j) == scratch.back()) {
                after = j;
                break;
            }
        }
    }
    for (std::int32_t j = after + 1; j < renderer.objects_.GetCount(); ++j) {
        out.push_back(renderer.objects_.GetObject(j));
    }
    return lastIndex;
}

void TSingleLineLayouts::MiddleEllipsis() {
    if (r_.bounds_.left >= r_.bounds_.right) {
        return;
    }
    TLineInformation& line = StartLine();
    const std::int64_t width = r_.bounds_.Width();
    std::int64_t total = 0;
    std::int32_t positions = 0;
    for (std::int32_t i = 0; i < r_.objects_.GetCount(); ++i) {
        TGraphicalObject* o = r_.objects_.GetObject(i);
        const TCanvasState* state = r_.SelectStateFor(*o);
        if (!o->Measured()) {
            o->Measure(*r_.measureCanvas_, *state);
        }
        total += std::max(0, o->Width());
        positions += o->Length();
    }
    if (total <= width) {
        for (std::int32_t i = 0; i < r_.objects_.GetCount(); ++i) {
            r_.drawList_.push_back(r_.objects_.GetObject(i));
        }
        FinishLine(line);
        return;
    }
    // The first half holds the first T - T div 2 positions.
    const std::int32_t firstCount = positions - positions / 2;
    std::int32_t cut = 0;  // index of the first object of the second half
    std::int32_t counted = 0;
    while (cut < r_.objects_.GetCount() && counted < firstCount) {
        TGraphicalObject* o = r_.objects_.GetObject(cut);
        if (counted + o->Length() > firstCount) {
            TGraphicalObject* tail = r_.SplitObjectInParagraph(cut, firstCount - counted);
            for (TGraphicalObject* part : {o, tail}) {
                const TCanvasState* state = r_.SelectStateFor(*part);
                part->Measure(*r_.measureCanvas_, *state);
            }
        }
        counted += o->Length();
        ++cut;
    }
    TMiddleEllipsisFirstHalfObjectList first;
    TMiddleEllipsisSecondHalfObjectList second;
    first.SetBaseIndex(0);
    second.SetBaseIndex(cut);
    for (std::int32_t i = 0; i < r_.objects_.GetCount(); ++i) {
        (i < cut ? static_cast<TMiddleEllipsisHalfObjectList&>(first) : second)
            .AddObject(r_.objects_.GetObject(i));
    }
    const std::int64_t available = std::max<std::int64_t>(width - r_.ellipsis_->Width(), 0);
    for (std::int32_t e = positions; e >= 0; --e) {
        const std::int32_t a = e - e / 2 - 1;
        const std::int32_t c = e / 2 - 1;
        std::int64_t w = 0;
        if (e >= 1) {
            w += first.GetWidthUpTo(r_, a);
        }
        if (c >= 0) {
            w += second.GetWidthUpTo(r_, c);
        }
        if (w < available) {
            std::vector<TGraphicalObject*> tail;
            if (c >= 0) {
                second.SelectChars(r_, c, tail);
            }
            if (e >= 1) {
                first.SelectChars(r_, a, r_.drawList_);
            }
            r_.drawList_.push_back(r_.ellipsis_.get());
            r_.drawList_.insert(r_.drawList_.end(), tail.begin(), tail.end());
            break;
        }
    }
    FinishLine(line);
}

}  // namespace toolkit
