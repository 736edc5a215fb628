// The single-line layouts with the ellipsis in front (the end of the text kept) or in the
// middle (its beginning and end kept), with the half lists that measure and pick characters
// from the two halves of the text.
#include <algorithm>

#include "toolkit/render/RendererLayouts.h"

namespace toolkit {

// The raw pointer is taken before the move, because the unique_ptr is empty afterwards; the line
// itself stays on the heap. Its range is empty until FinishLine sets it.
TLineInformation& TSingleLineLayouts::StartLine() {
    auto line = std::make_unique<TLineInformation>();
    line->top = m_r.m_bounds.top;
    line->right = m_r.m_bounds.left;
    line->height = 0;
    line->SetRange(0, 0);
    TLineInformation* raw = line.get();
    m_r.m_lines.Add(std::move(line));
    return *raw;
}

// Sets the line's extent from the finished draw list, so it must come last. The ellipsis and
// pieces made by a split may not be measured yet and are measured here; the height can only grow
// from what the caller set.
void TSingleLineLayouts::FinishLine(TLineInformation& line) {
    line.right = m_r.m_bounds.left;
    for (TGraphicalObject* object : m_r.m_drawList) {
        const TCanvasState* state = m_r.SelectStateFor(*object);
        if (!object->Measured()) {
            object->Measure(*m_r.m_measureCanvas, *state);
        }
        line.right += std::max(0, object->Width());
        line.height = std::max(line.height, object->Height());
    }
    line.SetRange(0, static_cast<std::int32_t>(m_r.m_drawList.size()));
}

// Walks from the last object to the first, takes whole objects while they fit, then cuts the front
// off the one that does not and puts the ellipsis before it. The objects are collected back to
// front and turned round at the end.
void TSingleLineLayouts::BeginEllipsis() {
    if (m_r.m_bounds.left >= m_r.m_bounds.right) {
        return;
    }
    TLineInformation& line = StartLine();
    const std::int64_t width = m_r.m_bounds.Width();
    const std::int32_t ellipsisWidth = m_r.m_ellipsis->Width();
    std::int64_t used = 0;
    std::vector<TGraphicalObject*> reversed;
    for (std::int32_t idx = m_r.m_objects.GetCount() - 1; idx >= 0; --idx) {
        TGraphicalObject* o = m_r.m_objects.GetObject(idx);
        const TCanvasState* state = m_r.SelectStateFor(*o);
        if (!o->Measured()) {
            o->Measure(*m_r.m_measureCanvas, *state);
        }
        line.height = std::max(line.height, o->Height());
        // Room for the ellipsis is held back until the first object is reached; if that one fits
        // whole, no ellipsis is drawn.
        const std::int64_t room = width - used - (idx != 0 ? ellipsisWidth : 0);
        if (o->Width() >= room) {
            // excess is the width to drop from the object's front. With width 100, 50 used, an
            // ellipsis of 10 and an object of 60, it is 60 - 40 = 20. If the characters fitting
            // into 20 do not end exactly there, one more is dropped so that the rest is not too
            // wide.
            const std::int64_t roomWithEllipsis = width - used - ellipsisWidth;
            const auto excess = static_cast<std::int32_t>(
                std::clamp<std::int64_t>(o->Width() - roomWithEllipsis, 0, INT32_MAX));
            std::int32_t extent = 0;
            std::int32_t n = o->GetFitCount(*m_r.m_measureCanvas, *state, extent, excess);
            if (extent != excess) {
                ++n;
            }
            if (n > 0 && n < o->Length()) {
                TGraphicalObject* tail = m_r.SplitObjectInParagraph(idx, n);
                const TCanvasState* tailState = m_r.SelectStateFor(*tail);
                tail->Measure(*m_r.m_measureCanvas, *tailState);
                reversed.push_back(tail);
            }
            reversed.push_back(m_r.m_ellipsis.get());
            break;
        }
        reversed.push_back(o);
        used += o->Width();
    }
    m_r.m_drawList.assign(reversed.rbegin(), reversed.rend());
    FinishLine(line);
}

// Makes one entry per character, with the width of the objects before it as offset, so objects
// must come in text order and already be measured.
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

// Gives the width from the start of the list through character i, counted from 0. An index outside
// the list gives 0.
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
            rights = renderer.m_measureCanvas->GetCharRights(text->Chars());
        }
        for (std::size_t k = first;
             k < entries.size() && entries[k].graphicalObject == e.graphicalObject; ++k) {
            const auto c = static_cast<std::size_t>(entries[k].charIndex);
            entries[k].charRight = c < rights.size() ? rights[c] : 0;
        }
    }
    return e.objectOffset + e.charRight;
}

// i is a number of characters here, not an index: entries 0 to i - 1 are taken. An object goes to
// out at its last taken character, so it is added once. The result is the index of the last object
// touched, or baseIndex - 1 for none.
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
            for (std::int32_t j = 0; j < renderer.m_objects.GetCount(); ++j) {
                if (renderer.m_objects.GetObject(j) == e.graphicalObject) {
                    index = j;
                    break;
                }
            }
            // The object keeps its first characters and the rest becomes a new object behind it in
            // the list. With i = 7 and 5 characters in earlier objects, keep is 2.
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

// Entries hold widths from the left, so the width of the last i characters is the total minus the
// rest: with 10 characters and i = 3, the width through index 6 is taken off, leaving characters 7
// to 9.
std::int32_t TMiddleEllipsisSecondHalfObjectList::GetWidthUpTo(TGraphicalRenderer& renderer,
                                                               std::int32_t i) {
    return totalWidth -
           TMiddleEllipsisFirstHalfObjectList::GetWidthUpTo(renderer, charCount - i - 1);
}

// The base class selects the part to drop, which also splits the object at the border; scratch
// just tells where that part ended. Everything behind it goes to out, as this half reaches to the
// end of the list. With nothing dropped, after is baseIndex - 1 and the whole half is taken.
std::int32_t TMiddleEllipsisSecondHalfObjectList::SelectChars(TGraphicalRenderer& renderer,
                                                              std::int32_t i,
                                                              std::vector<TGraphicalObject*>& out) {
    std::vector<TGraphicalObject*> scratch;
    const std::int32_t lastIndex =
        TMiddleEllipsisFirstHalfObjectList::SelectChars(renderer, charCount - i - 1, scratch);
    // The object that selection ended in, found by identity (splits move indexes).
    std::int32_t after = lastIndex;
    if (!scratch.empty()) {
        for (std::int32_t j = 0; j < renderer.m_objects.GetCount(); ++j) {
            if (renderer.m_objects.GetObject(j) == scratch.back()) {
                after = j;
                break;
            }
        }
    }
    for (std::int32_t j = after + 1; j < renderer.m_objects.GetCount(); ++j) {
        out.push_back(renderer.m_objects.GetObject(j));
    }
    return lastIndex;
}

void TSingleLineLayouts::MiddleEllipsis() {
    if (m_r.m_bounds.left >= m_r.m_bounds.right) {
        return;
    }
    TLineInformation& line = StartLine();
    const std::int64_t width = m_r.m_bounds.Width();
    std::int64_t total = 0;
    std::int32_t positions = 0;
    for (std::int32_t i = 0; i < m_r.m_objects.GetCount(); ++i) {
        TGraphicalObject* o = m_r.m_objects.GetObject(i);
        const TCanvasState* state = m_r.SelectStateFor(*o);
        if (!o->Measured()) {
            o->Measure(*m_r.m_measureCanvas, *state);
        }
        total += std::max(0, o->Width());
        positions += o->Length();
    }
    // An exact fit still counts as fitting, and the text is drawn without an ellipsis.
    if (total <= width) {
        for (std::int32_t i = 0; i < m_r.m_objects.GetCount(); ++i) {
            m_r.m_drawList.push_back(m_r.m_objects.GetObject(i));
        }
        FinishLine(line);
        return;
    }
    // The first half holds the first T - T div 2 positions.
    const std::int32_t firstCount = positions - positions / 2;
    std::int32_t cut = 0;  // index of the first object of the second half
    std::int32_t counted = 0;
    while (cut < m_r.m_objects.GetCount() && counted < firstCount) {
        TGraphicalObject* o = m_r.m_objects.GetObject(cut);
        if (counted + o->Length() > firstCount) {
            // An object lying across the middle is split so that it belongs to one half; its tail
            // becomes the next object, where the second half starts. Both parts are measured
            // again, since AddObject adds up widths.
            TGraphicalObject* tail = m_r.SplitObjectInParagraph(cut, firstCount - counted);
            for (TGraphicalObject* part : {o, tail}) {
                const TCanvasState* state = m_r.SelectStateFor(*part);
                part->Measure(*m_r.m_measureCanvas, *state);
            }
        }
        counted += o->Length();
        ++cut;
    }
    TMiddleEllipsisFirstHalfObjectList first;
    TMiddleEllipsisSecondHalfObjectList second;
    first.SetBaseIndex(0);
    second.SetBaseIndex(cut);
    for (std::int32_t i = 0; i < m_r.m_objects.GetCount(); ++i) {
        (i < cut ? static_cast<TMiddleEllipsisHalfObjectList&>(first) : second)
            .AddObject(m_r.m_objects.GetObject(i));
    }
    const std::int64_t available = std::max<std::int64_t>(width - m_r.m_ellipsis->Width(), 0);
    // e is the number of characters tried, from the full count down, so the first one narrow
    // enough is the largest. e = 7 gives a = 3 and c = 2; e = 1 gives c = -1, which leaves the
    // second half out, and e = 0 leaves the ellipsis alone.
    for (std::int32_t e = positions; e >= 0; --e) {
        const std::int32_t a = e - e / 2 - 1;
        const std::int32_t c = e / 2 - 1;
        std::int64_t w = 0;
        if (e >= 1) {
            w += first.GetWidthUpTo(m_r, a);
        }
        if (c >= 0) {
            w += second.GetWidthUpTo(m_r, c);
        }
        if (w < available) {
            std::vector<TGraphicalObject*> tail;
            // The second half goes first: its base index is a position in the list before further
            // splits, and a split in the first half would shift it.
            if (c >= 0) {
                second.SelectChars(m_r, c, tail);
            }
            if (e >= 1) {
                first.SelectChars(m_r, a, m_r.m_drawList);
            }
            m_r.m_drawList.push_back(m_r.m_ellipsis.get());
            m_r.m_drawList.insert(m_r.m_drawList.end(), tail.begin(), tail.end());
            break;
        }
    }
    FinishLine(line);
}

}  // namespace toolkit
