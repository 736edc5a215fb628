/*
 * Turns text into measured objects, lines and pixels in four cumulative stages: 0 holds the text
 * alone, 1 adds canvas states, 2 adds objects and paragraphs, and 3 adds lines and the draw list.
 * Queries and drawing call EnsureStage to build what they need, while setters call Invalidate to
 * drop the stages that their change makes stale. Positions count from 1 and run through states and
 * objects; paragraphs hold ranges of object indexes and lines hold ranges of draw list indexes,
 * both from 0. Measuring goes through a canvas shared by all renderers, so the state selected
 * there is tracked by owner.
 */
#include "toolkit/render/GraphicalRenderer.h"

#include <algorithm>
#include <cstdint>
#include <typeinfo>

#include "toolkit/render/RendererLayouts.h"

namespace toolkit {

namespace {

bool IsLineBreakChar(char32_t c) {
    return c == U'\r' || c == U'\n';
}

// Line breaks are tested before the mode, so they end a paragraph in both modes. With
// bmCharacters, spaces, tabs and hyphens all count as gkWord, which leaves no gkSpace objects for
// justification to stretch.
TGraphicalObjectKind ClassOf(char32_t c, TBreakMode mode) {
    if (IsLineBreakChar(c)) {
        return TGraphicalObjectKind::gkLineBreak;
    }
    if (mode == TBreakMode::bmCharacters) {
        return TGraphicalObjectKind::gkWord;
    }
    if (c == U'\t' || c == U' ') {
        return TGraphicalObjectKind::gkSpace;
    }
    if (c == U'-') {
        return TGraphicalObjectKind::gkHyphen;
    }
    return TGraphicalObjectKind::gkWord;
}

}  // namespace

void TParagraphInformation::Assign(const TRangeObject& source) {
    TRangeObject::Assign(source);
    if (const auto* p = dynamic_cast<const TParagraphInformation*>(&source)) {
        m_align = p->m_align;
        m_renderer = p->m_renderer;
    }
}

// Invalidate(3) drops only lines and the draw list. Paragraphs belong to stage 2, so this object
// survives its own call and keeps the new alignment for the next layout.
void TParagraphInformation::SetAlign(TParagraphAlign align) {
    if (align == m_align) {
        return;
    }
    m_align = align;
    if (m_renderer != nullptr) {
        m_renderer->Invalidate(3);
    }
}

// Reads the renderer's current bounds instead of a stored copy, so a change of bounds needs no
// update of the paragraphs.
std::int32_t TParagraphInformation::ParagraphLeft() const {
    return m_renderer->m_bounds.left;
}

// Never less than ParagraphLeft, so bounds with right below left act as zero width and not as a
// negative one.
std::int32_t TParagraphInformation::ParagraphRight() const {
    return std::max(m_renderer->m_bounds.left, m_renderer->m_bounds.right);
}

void TLineInformation::Assign(const TRangeObject& source) {
    TRangeObject::Assign(source);
    if (const auto* l = dynamic_cast<const TLineInformation*>(&source)) {
        top = l->top;
        right = l->right;
        height = l->height;
        spaceScale = l->spaceScale;
    }
}

namespace {

// One off-screen canvas measures for every renderer (they all live on the UI thread); the
// renderer whose canvas state it holds is remembered, so that each selects its state again
// when another measured in between.
gui::TCanvas& SharedMeasureCanvas() {
    // The bitmap is allocated once and never deleted, so the canvas pointer that each renderer
    // stores stays valid until the process ends.
    static gui::TBitmap* bitmap = new gui::TBitmap(1, 1);
    return bitmap->Canvas();
}

const TGraphicalRenderer* g_measureOwner = nullptr;

}  // namespace

// The caller may select anything into the canvas it receives, so ownership is given up first. The
// next SelectStateFor then selects its state again even if m_selected still matches.
gui::TCanvas& TGraphicalRenderer::GetMeasureCanvas() {
    g_measureOwner = nullptr;
    return *m_measureCanvas;
}

TGraphicalRenderer::TGraphicalRenderer(const std::string& utf8Text)
    : m_measureCanvas(&SharedMeasureCanvas()) {
    // The ellipsis lives outside m_objects and has start -1, which is no text position. Other
    // methods recognise it by its address. It must exist before SetDefaultState runs, because that
    // call measures it.
    m_ellipsis = std::make_unique<TTextGraphicalObject>(-1, TGraphicalObjectKind::gkWord, 3);
    m_ellipsis->text = m_ellipsisText.data();
    SetDefaultState(m_defaultState);
    SetText(utf8Text);
}

TGraphicalRenderer::~TGraphicalRenderer() {
    // Without this, a later renderer created at the same address would pass for the owner of a
    // state it never selected.
    if (g_measureOwner == this) {
        g_measureOwner = nullptr;
    }
}

void TGraphicalRenderer::SetText(const std::string& utf8Text) {
    SetChars(Utf8ToChars(utf8Text));
}

void TGraphicalRenderer::SetChars(std::u32string text) {
    // Setting equal text again keeps the states and inserted objects once stage 1 has been
    // reached. Different text discards them all, since SetStage(0) clears every stage.
    if (text == m_text && m_stage > 0) {
        return;
    }
    // Text objects hold raw pointers into m_text, so the old ones must not be read after this
    // move. SetStage(0) drops them at once.
    m_text = std::move(text);
    SetStage(0);
}

std::string TGraphicalRenderer::Text() const {
    return CharsToUtf8(m_text);
}

void TGraphicalRenderer::SetDefaultState(const TCanvasState& state) {
    // The constructor passes m_defaultState itself, in which case there is nothing to copy.
    if (&state != &m_defaultState) {
        m_defaultState.Assign(state);
    }
    m_defaultState.SelectInto(*m_measureCanvas);
    // The state was selected directly and not through SelectStateFor, so owner and selection are
    // cleared to force a fresh selection before the next measurement.
    g_measureOwner = nullptr;
    m_selected = nullptr;
    m_ellipsis->Measure(*m_measureCanvas, m_defaultState);
    m_ellipsisFont = m_defaultState.font;
}

// Builds the missing stages in ascending order, as each builder reads the results of the one
// before and then raises m_stage. A stage already reached costs only the comparisons.
void TGraphicalRenderer::EnsureStage(std::int32_t stage) {
    if (m_stage < 1 && stage >= 1) {
        BuildStates();
    }
    if (m_stage < 2 && stage >= 2) {
        BuildObjects();
    }
    if (m_stage < 3 && stage >= 3) {
        BuildLayout();
    }
}

void TGraphicalRenderer::SetStage(std::int32_t stage) {
    // Only ever lowers the stage. The draw list is emptied before the objects because it holds raw
    // pointers to them.
    if (m_stage > stage) {
        if (stage < 3) {
            m_drawList.clear();
            m_lines.Clear();
        }
        if (stage < 2) {
            m_objects.Clear();
            m_paragraphs.Clear();
        }
        if (stage < 1) {
            m_states.reset();
        }
        m_stage = stage;
    }
}

// Names the first stage that is no longer valid: Invalidate(3) at stage 3 goes back to 2, while at
// stage 2 or lower it does nothing.
void TGraphicalRenderer::Invalidate(std::int32_t stage) {
    if (m_stage >= stage) {
        SetStage(stage - 1);
    }
}

void TGraphicalRenderer::BuildStates() {
    m_states =
        std::make_unique<TCanvasStates>(static_cast<std::int32_t>(m_text.size()), &m_defaultState);
    m_stage = 1;
}

// Cuts the text into runs of one kind, each within a single canvas state, and closes a paragraph
// after each line break. For "ab  c-d" in a mode other than bmCharacters and with one state, this
// gives a word at 1 to 2, a space at 3 to 4, a word at 5, a hyphen at 6, a word at 7 and the end
// object at 8.
void TGraphicalRenderer::BuildObjects() {
    m_objects.Clear();
    m_paragraphs.Clear();
    const auto n = static_cast<std::int32_t>(m_text.size());
    std::int32_t paragraphStart = 0;
    auto closeParagraph = [this, &paragraphStart]() {
        auto paragraph = std::make_unique<TParagraphInformation>(this);
        paragraph->SetRange(paragraphStart, m_objects.GetCount() - paragraphStart);
        m_paragraphs.Add(std::move(paragraph));
        paragraphStart = m_objects.GetCount();
    };
    std::int32_t i = 0;
    while (i < n) {
        const char32_t c = m_text[static_cast<std::size_t>(i)];
        auto object = std::make_unique<TTextGraphicalObject>();
        object->text = m_text.data() + i;
        if (IsLineBreakChar(c)) {
            std::int32_t length = 1;
            if (i + 1 < n) {
                const char32_t next = m_text[static_cast<std::size_t>(i + 1)];
                // Two different break characters in a row, such as "\r\n", form one break of
                // length 2. Two equal ones, such as "\n\n", are two breaks with an empty paragraph
                // between them.
                if (IsLineBreakChar(next) && next != c) {
                    length = 2;
                }
            }
            object->Init(i + 1, TGraphicalObjectKind::gkLineBreak, length);
            m_objects.Add(std::move(object));
            closeParagraph();
            i += length;
            continue;
        }
        const TGraphicalObjectKind kind = ClassOf(c, breakMode);
        const TCanvasState* state = StateAt(i + 1);
        const std::int32_t stateLast = state != nullptr ? state->GetLast() : n;
        std::int32_t j = i + 1;
        // Here j is an index from 0 while stateLast is a position from 1, hence j + 1 in the
        // comparison. Stopping at the state's end lets each object be measured and drawn with one
        // state.
        while (j < n && j + 1 <= stateLast &&
               !IsLineBreakChar(m_text[static_cast<std::size_t>(j)]) &&
               ClassOf(m_text[static_cast<std::size_t>(j)], breakMode) == kind) {
            ++j;
        }
        object->Init(i + 1, kind, j - i);
        m_objects.Add(std::move(object));
        i = j;
    }
    // The end object takes position n + 1, so even empty text, or text after a final line break,
    // gets a paragraph with one object in it.
    auto end = std::make_unique<TTextGraphicalObject>();
    end->text = m_text.data() + n;
    end->Init(n + 1, TGraphicalObjectKind::gkEnd, 1);
    m_objects.Add(std::move(end));
    closeParagraph();
    if (m_states && m_states->GetCount() > 0) {
        // The states were built for n characters. The last one grows by one to cover the end
        // object's position too.
        m_states->ExtendAt(m_states->GetCount() - 1, 1);
    }
    m_stage = 2;
}

// Returns null only when there are no states. A position that no state covers gets a neighbouring
// state through the clamped index.
TCanvasState* TGraphicalRenderer::StateAt(std::int32_t position) const {
    if (!m_states || m_states->GetCount() == 0) {
        return nullptr;
    }
    std::int32_t index = 0;
    if (m_states->Find(position, index)) {
        return m_states->GetState(index);
    }
    return m_states->GetState(std::clamp(index, 0, m_states->GetCount() - 1));
}

TCanvasState* TGraphicalRenderer::SelectStateFor(const TGraphicalObject& object) {
    TCanvasState* state = &object == m_ellipsis.get() ? &m_defaultState : StateAt(object.Start());
    if (state == nullptr) {
        state = &m_defaultState;
    }
    // Selection is skipped only if this renderer was the last to select and the state is the same
    // object. The test compares addresses, so code that changes a state in place must reset
    // m_selected.
    if (state != m_selected || g_measureOwner != this) {
        state->SelectInto(*m_measureCanvas);
        m_selected = state;
        g_measureOwner = this;
    }
    return state;
}

std::int32_t TGraphicalRenderer::ParagraphIndexOfObject(std::int32_t objectIndex) const {
    std::int32_t index = 0;
    if (m_paragraphs.Find(objectIndex, index)) {
        return index;
    }
    return std::clamp(index, 0, m_paragraphs.GetCount() - 1);
}

TGraphicalObject* TGraphicalRenderer::SplitObjectInParagraph(std::int32_t index,
                                                             std::int32_t count) {
    // The paragraph is looked up before the split, while object indexes still match the paragraph
    // ranges. The split adds one object, so that paragraph must grow by one.
    const std::int32_t paragraph = ParagraphIndexOfObject(index);
    TGraphicalObject* rest = m_objects.SplitObject(index, count);
    if (paragraph >= 0 && paragraph < m_paragraphs.GetCount()) {
        m_paragraphs.ExtendAt(paragraph, 1);
    }
    return rest;
}

// Applies the given attributes to positions start to start + length - 1. Objects already built are
// kept and cut at both edges, so that none straddles two states. For start 3 and length 4 the
// edges are 3 and 7; an object covering 1 to 5 is cut after 3 - 1 = 2 positions, into 1 to 2 and 3
// to 5.
void TGraphicalRenderer::ApplyCanvasState(std::int32_t start, std::int32_t length,
                                          TCanvasStateFlags flags, const TCanvasState& state) {
    EnsureStage(1);
    Invalidate(3);
    if (length <= 0) {
        return;
    }
    m_states->Apply(start, length, flags, state);
    // Apply may change or replace the selected state, so the remembered pointer no longer proves
    // what the canvas holds.
    m_selected = nullptr;
    if (m_stage >= 2) {
        for (const std::int32_t edge : {start, start + length}) {
            std::int32_t found = 0;
            if (m_objects.Find(edge, found) && m_objects.GetItem(found)->Start() < edge) {
                SplitObjectInParagraph(found, edge - m_objects.GetItem(found)->Start());
            }
        }
        for (std::int32_t i = 0; i < m_objects.GetCount(); ++i) {
            TGraphicalObject* object = m_objects.GetObject(i);
            if (object->Start() >= start && object->Start() < start + length &&
                object->IsDrawnKind()) {
                // Sizes measured with the former state are stale. Objects outside the range keep
                // theirs.
                object->ResetSize();
            }
        }
    }
}

void TGraphicalRenderer::ApplyCanvasStateToAll(const TCanvasState& state, TCanvasStateFlags flags) {
    EnsureStage(1);
    if (m_states->GetCount() == 0) {
        return;
    }
    const std::int32_t first = m_states->GetItem(0)->Start();
    const TRangeObject* last = m_states->GetItem(m_states->GetCount() - 1);
    // The length is the last state's end minus the first start: states at 1 to 4 and 5 to 9 give 5
    // + 5 - 1 = 9.
    ApplyCanvasState(first, last->Start() + last->Length() - first, flags, state);
}

// Adds a one-position object and keeps objects, states and paragraphs in step. The returned
// pointer is not owned by the caller, as the list takes the object, and it goes stale when stage 2
// is dropped, for example by new text.
TGraphicalObject* TGraphicalRenderer::InsertObject(std::int32_t position,
                                                   const TGraphicalObjectClass& objectClass) {
    EnsureStage(2);
    Invalidate(3);
    std::unique_ptr<TGraphicalObject> object = objectClass();
    object->Init(position, TGraphicalObjectKind::gkObject, 1);
    TGraphicalObject* raw = object.get();
    std::int32_t holder = 0;
    // The paragraph is found before the insertion changes the object indexes. A position that no
    // object covers goes to the last paragraph.
    const bool held = m_objects.Find(position, holder);
    const std::int32_t paragraph =
        held ? ParagraphIndexOfObject(holder) : m_paragraphs.GetCount() - 1;
    bool split = false;
    m_objects.Insert(std::move(object), split);
    std::int32_t stateIndex = 0;
    if (!m_states->Find(position, stateIndex)) {
        stateIndex = std::clamp(stateIndex - 1, 0, m_states->GetCount() - 1);
    }
    m_states->ExtendAt(stateIndex, 1);
    if (paragraph >= 0) {
        // Inserting inside an existing object also cuts that object in two, so the paragraph gains
        // two entries instead of one.
        m_paragraphs.ExtendAt(paragraph, split ? 2 : 1);
    }
    m_selected = nullptr;
    return raw;
}

// Maps a character number in the text, from 1, to a position, which differs once objects are
// inserted. With an object inserted at 3 into "abcd", "cd" starts at position 4 with text offset
// 2, so text position 3 gives 4 + (2 - 2) = 4. Returns -1 if no text object holds the character,
// which includes the end object.
std::int32_t TGraphicalRenderer::TextPosToPosition(std::int32_t textPos) {
    EnsureStage(2);
    const char32_t* base = nullptr;
    for (std::int32_t i = 0; i < m_objects.GetCount(); ++i) {
        auto* text = dynamic_cast<TTextGraphicalObject*>(m_objects.GetObject(i));
        if (text == nullptr || text->kind == TGraphicalObjectKind::gkEnd || text->text == nullptr) {
            continue;
        }
        if (base == nullptr) {
            base = text->text;
        }
        const auto offset = static_cast<std::int32_t>(text->text - base);
        if (textPos - 1 >= offset && textPos - 1 < offset + text->Length()) {
            return text->Start() + (textPos - 1 - offset);
        }
    }
    return -1;
}

TGraphicalObjectList& TGraphicalRenderer::GetGraphicalObjects() {
    EnsureStage(2);
    return m_objects;
}

TCanvasStates& TGraphicalRenderer::GetStates() {
    EnsureStage(1);
    return *m_states;
}

void TGraphicalRenderer::SetMaxLines(std::int32_t count) {
    if (count != m_maxLines) {
        m_maxLines = count;
        Invalidate(3);
    }
}

void TGraphicalRenderer::SetBounds(const gui::TRect& rect) {
    if (rect == m_bounds) {
        return;
    }
    // A purely vertical move leaves wrapping, justification and the vertical alignment shift
    // unchanged, so moving the existing line tops replaces a new layout. The height must match as
    // well, because the alignment shift depends on it.
    if (rect.left == m_bounds.left && rect.right == m_bounds.right &&
        rect.Height() == m_bounds.Height()) {
        const std::int32_t delta = rect.top - m_bounds.top;
        m_bounds = rect;
        for (std::int32_t i = 0; i < m_lines.GetCount(); ++i) {
            m_lines.As<TLineInformation>(i)->top += delta;
        }
        return;
    }
    m_bounds = rect;
    Invalidate(3);
}

std::int32_t TGraphicalRenderer::GetParagraphCount() {
    EnsureStage(2);
    return m_paragraphs.GetCount();
}

TParagraphInformation* TGraphicalRenderer::GetParagraph(std::int32_t index) {
    EnsureStage(2);
    return m_paragraphs.As<TParagraphInformation>(index);
}

std::int32_t TGraphicalRenderer::GetLineCount() {
    EnsureStage(3);
    return m_lines.GetCount();
}

TLineInformation* TGraphicalRenderer::GetLine(std::int32_t index) {
    EnsureStage(3);
    return m_lines.As<TLineInformation>(index);
}

const std::vector<TGraphicalObject*>& TGraphicalRenderer::GetDrawList() {
    EnsureStage(3);
    return m_drawList;
}

// Joins neighbouring words or spaces that share a state, undoing cuts that are no longer needed,
// so that layout starts from whole runs. It runs from the end so that deleting entry i + 1 leaves
// the indexes still to be visited intact.
void TGraphicalRenderer::MergeObjects() {
    for (std::int32_t i = m_objects.GetCount() - 2; i >= 0; --i) {
        TGraphicalObject* a = m_objects.GetObject(i);
        TGraphicalObject* b = m_objects.GetObject(i + 1);
        if (typeid(*a) != typeid(*b) || a->kind != b->kind ||
            (a->kind != TGraphicalObjectKind::gkWord && a->kind != TGraphicalObjectKind::gkSpace)) {
            continue;
        }
        const TCanvasState* sa = StateAt(a->Start());
        if (sa == nullptr || sa != StateAt(b->Start()) || b->GetLast() > sa->GetLast()) {
            continue;
        }
        // Two known widths are added up to save a new measurement. If either is unknown, the
        // joined object is marked as unmeasured.
        const bool measured = a->Measured() && b->Measured();
        const std::int32_t width = a->Width() + b->Width();
        const std::int32_t height = std::max(a->Height(), b->Height());
        a->SetLength(a->Length() + b->Length());
        if (measured) {
            a->SetSize(width, height);
        } else {
            a->ResetSize();
        }
        // The owning paragraph must be found before the deletion, while i + 1 still refers to the
        // object being removed.
        const std::int32_t paragraph = ParagraphIndexOfObject(i + 1);
        m_objects.Delete(i + 1);
        m_paragraphs.ExtendAt(paragraph, -1);
    }
}

void TGraphicalRenderer::BuildLayout() {
    EnsureStage(2);
    MergeObjects();
    m_lines.Clear();
    m_drawList.clear();
    // Set before the layout runs, so that an EnsureStage(3) call made during it returns at once
    // instead of starting another layout.
    m_stage = 3;
    // The states may have been rebuilt since the last selection, so an equal address would not
    // prove an equal state.
    m_selected = nullptr;
    // Only a single line with the ellipsis at the beginning or in the middle has its own layout.
    // All other combinations go through the wrapped one.
    if (m_maxLines == 1 && ellipsisPos == TEllipsisPos::epBegin) {
        TSingleLineLayouts(*this).BeginEllipsis();
    } else if (m_maxLines == 1 && ellipsisPos == TEllipsisPos::epMiddle) {
        TSingleLineLayouts(*this).MiddleEllipsis();
    } else {
        TWrappedLayout(*this).Run();
    }
    ComputeJustification();
    ApplyVerticalAlignment();
}

// Paragraph ranges are searched with a draw list index here, so the two numberings must agree once
// layout is done.
TParagraphInformation* TGraphicalRenderer::ParagraphForDrawIndex(std::int32_t index) const {
    if (m_paragraphs.GetCount() == 0) {
        return nullptr;
    }
    std::int32_t found = 0;
    if (!m_paragraphs.Find(index, found)) {
        found = std::clamp(found, 0, m_paragraphs.GetCount() - 1);
    }
    return m_paragraphs.As<TParagraphInformation>(found);
}

// Finds the factor by which a line's spaces must widen to reach the right edge. With the edge at
// 200, the line ending at 170 and spaces totalling 20, it is 30 / 20 + 1 = 2.5. The factor is
// stored whatever the alignment, but Draw, HitTest and GetContentRect apply it only to paJustify.
void TGraphicalRenderer::ComputeJustification() {
    for (std::int32_t k = 0; k < m_lines.GetCount(); ++k) {
        auto* line = m_lines.As<TLineInformation>(k);
        line->spaceScale = 1.0f;
        if (k + 1 >= m_lines.GetCount()) {
            continue;
        }
        const TParagraphInformation* paragraph = ParagraphForDrawIndex(line->Start());
        const TParagraphInformation* nextParagraph =
            ParagraphForDrawIndex(m_lines.GetItem(k + 1)->Start());
        // The last line of a paragraph is not stretched, and neither is the last line of all,
        // which the check above skips.
        if (paragraph != nextParagraph) {
            continue;
        }
        std::int64_t spaces = 0;
        for (std::int32_t j = line->Start();
             j <= line->GetLast() && j < static_cast<std::int32_t>(m_drawList.size()); ++j) {
            if (m_drawList[static_cast<std::size_t>(j)]->kind == TGraphicalObjectKind::gkSpace) {
                spaces += m_drawList[static_cast<std::size_t>(j)]->Width();
            }
        }
        // A line without spaces keeps the factor 1, which also avoids a division by zero.
        if (spaces > 0) {
            line->spaceScale = static_cast<float>(paragraph->ParagraphRight() - line->right) /
                                   static_cast<float>(spaces) +
                               1.0f;
        }
    }
}

void TGraphicalRenderer::ApplyVerticalAlignment() {
    if (m_lines.GetCount() == 0 || valign == 0) {
        return;
    }
    const auto* last = m_lines.As<TLineInformation>(m_lines.GetCount() - 1);
    const std::int32_t bottom = last->top + last->height;
    const std::int32_t shift =
        valign == 1 ? (m_bounds.bottom - bottom) / 2 : m_bounds.bottom - bottom;
    // Content taller than the bounds stays at the top, so its first lines remain in view instead
    // of moving above the upper edge.
    if (shift <= 0) {
        return;
    }
    for (std::int32_t k = 0; k < m_lines.GetCount(); ++k) {
        m_lines.As<TLineInformation>(k)->top += shift;
    }
}

// Layout records line.right as if the line began at the left edge, so right - line.right is the
// free space. With edges 10 and 110 and line.right 70, the free space is 40: centred lines start
// at 30 and right-aligned ones at 50. Justified lines start at the left edge. The sums use 64 bits
// so that extreme bounds cannot overflow.
std::int64_t TGraphicalRenderer::LineStartX(const TLineInformation& line,
                                            const TParagraphInformation& paragraph) const {
    const std::int64_t left = paragraph.ParagraphLeft();
    const std::int64_t right = paragraph.ParagraphRight();
    switch (paragraph.Align()) {
        case TParagraphAlign::paCenter:
            return left + (right - line.right) / 2;
        case TParagraphAlign::paRight:
            return left + right - line.right;
        default:
            return left;
    }
}

namespace {

std::int32_t ClampCoordinate(std::int64_t v) {
    // Limits coordinates to 2^30 either way, which leaves room to add object sizes in 32 bits.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -(1LL << 30), 1LL << 30));
}

// The justified width of a space: whole part of scale x width + carry; the fraction carries.
std::int32_t JustifiedWidth(float scale, std::int32_t width, float& carry) {
    const float v = scale * static_cast<float>(width) + carry;
    auto w = static_cast<std::int32_t>(v);
    carry = v - static_cast<float>(w);
    // Rounding in float can leave a sum just below a whole pixel, and this counts it as whole.
    // With factor 2.5, four spaces of width 5 become 12, 13, 12 and 13, exactly the 50 pixels
    // needed.
    if (carry > 0.9999f) {
        carry = 0.0f;
        w += 1;
    }
    return w;
}

}  // namespace

// Walks the draw list once, moving line and paragraph forward as the index passes their ends.
// HitTest repeats the same horizontal arithmetic, so a change to widths or carry here must be made
// there too.
void TGraphicalRenderer::Draw(gui::TCanvas& canvas) {
    EnsureStage(3);
    if (m_objects.GetCount() == 0 || m_lines.GetCount() == 0 || m_paragraphs.GetCount() == 0 ||
        !m_states || m_states->GetCount() == 0) {
        return;
    }
    std::int32_t lineIndex = -1;
    std::int32_t paragraphIndex = -1;
    const TLineInformation* line = nullptr;
    const TParagraphInformation* paragraph = nullptr;
    std::int64_t x = 0;
    float carry = 0.0f;
    const TCanvasState* lastSelected = nullptr;
    for (std::int32_t j = 0; j < static_cast<std::int32_t>(m_drawList.size()); ++j) {
        bool changed = false;
        while (paragraph == nullptr ||
               (j > paragraph->GetLast() && paragraphIndex + 1 < m_paragraphs.GetCount())) {
            ++paragraphIndex;
            paragraph = m_paragraphs.As<TParagraphInformation>(paragraphIndex);
            changed = true;
        }
        while (line == nullptr || j > line->GetLast()) {
            ++lineIndex;
            // Objects beyond the last line are not drawn, so the walk can stop.
            if (lineIndex >= m_lines.GetCount()) {
                return;
            }
            line = m_lines.As<TLineInformation>(lineIndex);
            changed = true;
        }
        if (changed) {
            x = LineStartX(*line, *paragraph);
            if (paragraph->Align() == TParagraphAlign::paJustify) {
                carry = 0.0f;
            }
        }
        TGraphicalObject* object = m_drawList[static_cast<std::size_t>(j)];
        const bool isEllipsis = object == m_ellipsis.get();
        const TCanvasState* state = isEllipsis ? &m_defaultState : StateAt(object->Start());
        if (state == nullptr) {
            state = &m_defaultState;
        }
        // Selection happens before the skip below, so objects that are not drawn can still change
        // the canvas state.
        if (state != lastSelected) {
            state->SelectInto(canvas);
            lastSelected = state;
        }
        if (j < line->Start() || !object->IsDrawnKind()) {
            continue;
        }
        // The object's own setting overrides the renderer's valign. In a line at top 100 with
        // height 20, an object 12 high goes to y 100, 104 or 108 for top, middle or bottom.
        std::uint8_t align = valign;
        switch (object->verticalAlign) {
            case TObjectVerticalAlign::ovTop:
                align = 0;
                break;
            case TObjectVerticalAlign::ovMiddle:
                align = 1;
                break;
            case TObjectVerticalAlign::ovBottom:
                align = 2;
                break;
            default:
                break;
        }
        std::int32_t y = line->top;
        if (align == 1) {
            y = line->top + (line->height - object->Height()) / 2;
        } else if (align == 2) {
            y = line->top + line->height - object->Height();
        }
        if (paragraph->Align() == TParagraphAlign::paJustify &&
            object->kind == TGraphicalObjectKind::gkSpace && line->spaceScale != 1.0f) {
            const std::int32_t w = JustifiedWidth(line->spaceScale, object->Width(), carry);
            // A stretched space is filled as a rectangle of its justified width, since the object
            // itself would draw only its natural width.
            canvas.FillRect(gui::Bounds(ClampCoordinate(x), y, w, object->Height()));
            x += w;
            continue;
        }
        if (isEllipsis) {
            // The ellipsis takes the font left by the object drawn before it, so it matches the
            // text it follows, although its state is the default one.
            canvas.font = m_ellipsisFont;
        }
        object->Draw(canvas, *state, ClampCoordinate(x), y);
        x += object->Width();
        if (!isEllipsis) {
            m_ellipsisFont = canvas.font;
        }
    }
}

// Finds the object under a point and the position within it. Returns null with position -1 for a
// point above, below or beside the lines.
TGraphicalObject* TGraphicalRenderer::HitTest(std::int32_t x, std::int32_t y,
                                              std::int32_t& position) {
    EnsureStage(3);
    position = -1;
    std::int32_t lo = 0;
    std::int32_t hi = m_lines.GetCount() - 1;
    const TLineInformation* line = nullptr;
    // The binary search relies on lines being stored from top to bottom without overlap. The
    // bottom edge is exclusive, so a shared edge belongs to the lower line.
    while (lo <= hi) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        const auto* candidate = m_lines.As<TLineInformation>(mid);
        if (y < candidate->top) {
            hi = mid - 1;
        } else if (y >= candidate->top + candidate->height) {
            lo = mid + 1;
        } else {
            line = candidate;
            break;
        }
    }
    if (line == nullptr) {
        return nullptr;
    }
    const TParagraphInformation* paragraph = ParagraphForDrawIndex(line->Start());
    if (paragraph == nullptr) {
        return nullptr;
    }
    std::int64_t start = LineStartX(*line, *paragraph);
    float carry = 0.0f;
    const bool justified =
        paragraph->Align() == TParagraphAlign::paJustify && line->spaceScale != 1.0f;
    for (std::int32_t j = line->Start();
         j <= line->GetLast() && j < static_cast<std::int32_t>(m_drawList.size()); ++j) {
        TGraphicalObject* object = m_drawList[static_cast<std::size_t>(j)];
        // The state must be on the measuring canvas for each object, because both Measure and
        // GetFitCount work with that canvas.
        const TCanvasState* state = SelectStateFor(*object);
        if (!object->Measured()) {
            object->Measure(*m_measureCanvas, *state);
        }
        const bool justifiedSpace = justified && object->kind == TGraphicalObjectKind::gkSpace;
        const std::int64_t width = justifiedSpace
                                       ? JustifiedWidth(line->spaceScale, object->Width(), carry)
                                       : object->Width();
        if (x < start) {
            return nullptr;
        }
        if (x < start + width) {
            auto offset = static_cast<std::int32_t>(x - start);
            if (justifiedSpace) {
                // GetFitCount expects an offset in natural width, so the stretch is undone: with
                // factor 2.5, an offset of 10 becomes 4.
                offset = static_cast<std::int32_t>(static_cast<float>(offset) / line->spaceScale);
            }
            std::int32_t extent = 0;
            const std::int32_t count =
                object->GetFitCount(*m_measureCanvas, *state, extent, offset);
            // Only text can be hit between its characters. Any other object reports its start
            // position.
            position = object->Start() +
                       (dynamic_cast<TTextGraphicalObject*>(object) != nullptr ? count : 0);
            return object;
        }
        start += width;
    }
    return nullptr;
}

// Gives the union of all lines that have some width, after alignment. If there are none, the
// result is an empty rectangle at the top left corner of the bounds.
void TGraphicalRenderer::GetContentRect(gui::TRect& rect) {
    EnsureStage(3);
    bool any = false;
    std::int64_t left = 0;
    std::int64_t right = 0;
    std::int32_t top = m_bounds.bottom;
    std::int32_t bottom = 0;
    for (std::int32_t k = 0; k < m_lines.GetCount(); ++k) {
        const auto* line = m_lines.As<TLineInformation>(k);
        const TParagraphInformation* paragraph = ParagraphForDrawIndex(line->Start());
        if (paragraph == nullptr || line->right <= paragraph->ParagraphLeft()) {
            continue;
        }
        std::int64_t from = LineStartX(*line, *paragraph);
        std::int64_t to = from + (line->right - paragraph->ParagraphLeft());
        // Stretched spaces make the line fill the whole paragraph width, which line->right does
        // not show because it holds the width before justification.
        if (paragraph->Align() == TParagraphAlign::paJustify && line->spaceScale != 1.0f) {
            from = paragraph->ParagraphLeft();
            to = paragraph->ParagraphRight();
        }
        if (!any) {
            left = from;
            right = to;
        } else {
            left = std::min(left, from);
            right = std::max(right, to);
        }
        top = std::min(top, line->top);
        bottom = line->top + line->height;
        any = true;
    }
    if (!any) {
        rect = gui::TRect{m_bounds.left, m_bounds.top, m_bounds.left, m_bounds.top};
        return;
    }
    rect.left = static_cast<std::int32_t>(std::clamp<std::int64_t>(left, INT32_MIN, INT32_MAX));
    rect.right =
        std::max(rect.left,
                 static_cast<std::int32_t>(std::clamp<std::int64_t>(right, INT32_MIN, INT32_MAX)));
    rect.top = top;
    rect.bottom = bottom;
}

}  // namespace toolkit
