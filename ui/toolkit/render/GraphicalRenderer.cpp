#include "render/GraphicalRenderer.h"

#include <algorithm>
#include <cstdint>
#include <typeinfo>

#include "render/RendererLayouts.h"

namespace toolkit {

namespace {

bool IsLineBreakChar(char32_t c) {
    return c == U'\r' || c == U'\n';
}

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
        align_ = p->align_;
        renderer_ = p->renderer_;
    }
}

void TParagraphInformation::SetAlign(TParagraphAlign align) {
    if (align == align_) {
        return;
    }
    align_ = align;
    if (renderer_ != nullptr) {
        renderer_->Invalidate(3);
    }
}

std::int32_t TParagraphInformation::ParagraphLeft() const {
    return renderer_->bounds_.left;
}

std::int32_t TParagraphInformation::ParagraphRight() const {
    return std::max(renderer_->bounds_.left, renderer_->bounds_.right);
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
    static gui::TBitmap* bitmap = new gui::TBitmap(1, 1);
    return bitmap->Canvas();
}

const TGraphicalRenderer* g_measureOwner = nullptr;

}  // namespace

gui::TCanvas& TGraphicalRenderer::GetMeasureCanvas() {
    g_measureOwner = nullptr;
    return *measureCanvas_;
}

TGraphicalRenderer::TGraphicalRenderer(const std::string& utf8Text)
    : measureCanvas_(&SharedMeasureCanvas()) {
    ellipsis_ = std::make_unique<TTextGraphicalObject>(-1, TGraphicalObjectKind::gkWord, 3);
    ellipsis_->text = ellipsisText_.data();
    SetDefaultState(defaultState_);
    SetText(utf8Text);
}

TGraphicalRenderer::~TGraphicalRenderer() {
    if (g_measureOwner == this) {
        g_measureOwner = nullptr;
    }
}

void TGraphicalRenderer::SetText(const std::string& utf8Text) {
    SetChars(Utf8ToChars(utf8Text));
}

void TGraphicalRenderer::SetChars(std::u32string text) {
    if (text == text_ && stage_ > 0) {
        return;
    }
    text_ = std::move(text);
    SetStage(0);
}

std::string TGraphicalRenderer::Text() const {
    return CharsToUtf8(text_);
}

void TGraphicalRenderer::SetDefaultState(const TCanvasState& state) {
    if (&state != &defaultState_) {
        defaultState_.Assign(state);
    }
    defaultState_.SelectInto(*measureCanvas_);
    g_measureOwner = nullptr;
    selected_ = nullptr;
    ellipsis_->Measure(*measureCanvas_, defaultState_);
    ellipsisFont_ = defaultState_.font;
}

void TGraphicalRenderer::EnsureStage(std::int32_t stage) {
    if (stage_ < 1 && stage >= 1) {
        BuildStates();
    }
    if (stage_ < 2 && stage >= 2) {
        BuildObjects();
    }
    if (stage_ < 3 && stage >= 3) {
        BuildLayout();
    }
}

void TGraphicalRenderer::SetStage(std::int32_t stage) {
    if (stage_ > stage) {
        if (stage < 3) {
            drawList_.clear();
            lines_.Clear();
        }
        if (stage < 2) {
            objects_.Clear();
            paragraphs_.Clear();
        }
        if (stage < 1) {
            states_.reset();
        }
        stage_ = stage;
    }
}

void TGraphicalRenderer::Invalidate(std::int32_t stage) {
    if (stage_ >= stage) {
        SetStage(stage - 1);
    }
}

void TGraphicalRenderer::BuildStates() {
    states_ =
        std::make_unique<TCanvasStates>(static_cast<std::int32_t>(text_.size()), &defaultState_);
    stage_ = 1;
}

void TGraphicalRenderer::BuildObjects() {
    objects_.Clear();
    paragraphs_.Clear();
    const auto n = static_cast<std::int32_t>(text_.size());
    std::int32_t paragraphStart = 0;
    auto closeParagraph = [this, &paragraphStart]() {
        auto paragraph = std::make_unique<TParagraphInformation>(this);
        paragraph->SetRange(paragraphStart, objects_.GetCount() - paragraphStart);
        paragraphs_.Add(std::move(paragraph));
        paragraphStart = objects_.GetCount();
    };
    std::int32_t i = 0;
    while (i < n) {
        const char32_t c = text_[static_cast<std::size_t>(i)];
        auto object = std::make_unique<TTextGraphicalObject>();
        object->text = text_.data() + i;
        if (IsLineBreakChar(c)) {
            std::int32_t length = 1;
            if (i + 1 < n) {
                const char32_t next = text_[static_cast<std::size_t>(i + 1)];
                if (IsLineBreakChar(next) && next != c) {
                    length = 2;
                }
            }
            object->Init(i + 1, TGraphicalObjectKind::gkLineBreak, length);
            objects_.Add(std::move(object));
            closeParagraph();
            i += length;
            continue;
        }
        const TGraphicalObjectKind kind = ClassOf(c, breakMode);
        const TCanvasState* state = StateAt(i + 1);
        const std::int32_t stateLast = state != nullptr ? state->GetLast() : n;
        std::int32_t j = i + 1;
        while (j < n && j + 1 <= stateLast &&
               !IsLineBreakChar(text_[static_cast<std::size_t>(j)]) &&
               ClassOf(text_[static_cast<std::size_t>(j)], breakMode) == kind) {
            ++j;
        }
        object->Init(i + 1, kind, j - i);
        objects_.Add(std::move(object));
        i = j;
    }
    auto end = std::make_unique<TTextGraphicalObject>();
    end->text = text_.data() + n;
    end->Init(n + 1, TGraphicalObjectKind::gkEnd, 1);
    objects_.Add(std::move(end));
    closeParagraph();
    if (states_ && states_->GetCount() > 0) {
        states_->ExtendAt(states_->GetCount() - 1, 1);
    }
    stage_ = 2;
}

TCanvasState* TGraphicalRenderer::StateAt(std::int32_t position) const {
    if (!states_ || states_->GetCount() == 0) {
        return nullptr;
    }
    std::int32_t index = 0;
    if (states_->Find(position, index)) {
        return states_->GetState(index);
    }
    return states_->GetState(std::clamp(index, 0, states_->GetCount() - 1));
}

TCanvasState* TGraphicalRenderer::SelectStateFor(const TGraphicalObject& object) {
    TCanvasState* state = &object == ellipsis_.get() ? &defaultState_ : StateAt(object.Start());
    if (state == nullptr) {
        state = &defaultState_;
    }
    if (state != selected_ || g_measureOwner != this) {
        state->SelectInto(*measureCanvas_);
        selected_ = state;
        g_measureOwner = this;
    }
    return state;
}

std::int32_t TGraphicalRenderer::ParagraphIndexOfObject(std::int32_t objectIndex) const {
    std::int32_t index = 0;
    if (paragraphs_.Find(objectIndex, index)) {
        return index;
    }
    return std::clamp(index, 0, paragraphs_.GetCount() - 1);
}

TGraphicalObject* TGraphicalRenderer::SplitObjectInParagraph(std::int32_t index,
                                                             std::int32_t count) {
    const std::int32_t paragraph = ParagraphIndexOfObject(index);
    TGraphicalObject* rest = objects_.SplitObject(index, count);
    if (paragraph >= 0 && paragraph < paragraphs_.GetCount()) {
        paragraphs_.ExtendAt(paragraph, 1);
    }
    return rest;
}

void TGraphicalRenderer::ApplyCanvasState(std::int32_t start, std::int32_t length,
                                          TCanvasStateFlags flags, const TCanvasState& state) {
    EnsureStage(1);
    Invalidate(3);
    if (length <= 0) {
        return;
    }
    states_->Apply(start, length, flags, state);
    selected_ = nullptr;
    if (stage_ >= 2) {
        for (const std::int32_t edge : {start, start + length}) {
            std::int32_t found = 0;
            if (objects_.Find(edge, found) && objects_.GetItem(found)->Start() < edge) {
                SplitObjectInParagraph(found, edge - objects_.GetItem(found)->Start());
            }
        }
        for (std::int32_t i = 0; i < objects_.GetCount(); ++i) {
            TGraphicalObject* object = objects_.GetObject(i);
            if (object->Start() >= start && object->Start() < start + length &&
                object->IsDrawnKind()) {
                object->ResetSize();
            }
        }
    }
}

void TGraphicalRenderer::ApplyCanvasStateToAll(const TCanvasState& state, TCanvasStateFlags flags) {
    EnsureStage(1);
    if (states_->GetCount() == 0) {
        return;
    }
    const std::int32_t first = states_->GetItem(0)->Start();
    const TRangeObject* last = states_->GetItem(states_->GetCount() - 1);
    ApplyCanvasState(first, last->Start() + last->Length() - first, flags, state);
}

TGraphicalObject* TGraphicalRenderer::InsertObject(std::int32_t position,
                                                   const TGraphicalObjectClass& objectClass) {
    EnsureStage(2);
    Invalidate(3);
    std::unique_ptr<TGraphicalObject> object = objectClass();
    object->Init(position, TGraphicalObjectKind::gkObject, 1);
    TGraphicalObject* raw = object.get();
    std::int32_t holder = 0;
    const bool held = objects_.Find(position, holder);
    const std::int32_t paragraph =
        held ? ParagraphIndexOfObject(holder) : paragraphs_.GetCount() - 1;
    bool split = false;
    objects_.Insert(std::move(object), split);
    std::int32_t stateIndex = 0;
    if (!states_->Find(position, stateIndex)) {
        stateIndex = std::clamp(stateIndex - 1, 0, states_->GetCount() - 1);
    }
    states_->ExtendAt(stateIndex, 1);
    if (paragraph >= 0) {
        paragraphs_.ExtendAt(paragraph, split ? 2 : 1);
    }
    selected_ = nullptr;
    return raw;
}

std::int32_t TGraphicalRenderer::TextPosToPosition(std::int32_t textPos) {
    EnsureStage(2);
    const char32_t* base = nullptr;
    for (std::int32_t i = 0; i < objects_.GetCount(); ++i) {
        auto* text = dynamic_cast<TTextGraphicalObject*>(objects_.GetObject(i));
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
    return objects_;
}

TCanvasStates& TGraphicalRenderer::GetStates() {
    EnsureStage(1);
    return *states_;
}

void TGraphicalRenderer::SetMaxLines(std::int32_t count) {
    if (count != maxLines_) {
        maxLines_ = count;
        Invalidate(3);
    }
}

void TGraphicalRenderer::SetBounds(const gui::TRect& rect) {
    if (rect == bounds_) {
        return;
    }
    if (rect.left == bounds_.left && rect.right == bounds_.right &&
        rect.Height() == bounds_.Height()) {
        const std::int32_t delta = rect.top - bounds_.top;
        bounds_ = rect;
        for (std::int32_t i = 0; i < lines_.GetCount(); ++i) {
            lines_.As<TLineInformation>(i)->top += delta;
        }
        return;
    }
    bounds_ = rect;
    Invalidate(3);
}

std::int32_t TGraphicalRenderer::GetParagraphCount() {
    EnsureStage(2);
    return paragraphs_.GetCount();
}

TParagraphInformation* TGraphicalRenderer::GetParagraph(std::int32_t index) {
    EnsureStage(2);
    return paragraphs_.As<TParagraphInformation>(index);
}

std::int32_t TGraphicalRenderer::GetLineCount() {
    EnsureStage(3);
    return lines_.GetCount();
}

TLineInformation* TGraphicalRenderer::GetLine(std::int32_t index) {
    EnsureStage(3);
    return lines_.As<TLineInformation>(index);
}

const std::vector<TGraphicalObject*>& TGraphicalRenderer::GetDrawList() {
    EnsureStage(3);
    return drawList_;
}

void TGraphicalRenderer::MergeObjects() {
    for (std::int32_t i = objects_.GetCount() - 2; i >= 0; --i) {
        TGraphicalObject* a = objects_.GetObject(i);
        TGraphicalObject* b = objects_.GetObject(i + 1);
        if (typeid(*a) != typeid(*b) || a->kind != b->kind ||
            (a->kind != TGraphicalObjectKind::gkWord && a->kind != TGraphicalObjectKind::gkSpace)) {
            continue;
        }
        const TCanvasState* sa = StateAt(a->Start());
        if (sa == nullptr || sa != StateAt(b->Start()) || b->GetLast() > sa->GetLast()) {
            continue;
        }
        const bool measured = a->Measured() && b->Measured();
        const std::int32_t width = a->Width() + b->Width();
        const std::int32_t height = std::max(a->Height(), b->Height());
        a->SetLength(a->Length() + b->Length());
        if (measured) {
            a->SetSize(width, height);
        } else {
            a->ResetSize();
        }
        const std::int32_t paragraph = ParagraphIndexOfObject(i + 1);
        objects_.Delete(i + 1);
        paragraphs_.ExtendAt(paragraph, -1);
    }
}

void TGraphicalRenderer::BuildLayout() {
    EnsureStage(2);
    MergeObjects();
    lines_.Clear();
    drawList_.clear();
    stage_ = 3;
    selected_ = nullptr;
    if (maxLines_ == 1 && ellipsisPos == TEllipsisPos::epBegin) {
        TSingleLineLayouts(*this).BeginEllipsis();
    } else if (maxLines_ == 1 && ellipsisPos == TEllipsisPos::epMiddle) {
        TSingleLineLayouts(*this).MiddleEllipsis();
    } else {
        TWrappedLayout(*this).Run();
    }
    ComputeJustification();
    ApplyVerticalAlignment();
}

TParagraphInformation* TGraphicalRenderer::ParagraphForDrawIndex(std::int32_t index) const {
    if (paragraphs_.GetCount() == 0) {
        return nullptr;
    }
    std::int32_t found = 0;
    if (!paragraphs_.Find(index, found)) {
        found = std::clamp(found, 0, paragraphs_.GetCount() - 1);
    }
    return paragraphs_.As<TParagraphInformation>(found);
}

void TGraphicalRenderer::ComputeJustification() {
    for (std::int32_t k = 0; k < lines_.GetCount(); ++k) {
        auto* line = lines_.As<TLineInformation>(k);
        line->spaceScale = 1.0f;
        if (k + 1 >= lines_.GetCount()) {
            continue;
        }
        const TParagraphInformation* paragraph = ParagraphForDrawIndex(line->Start());
        const TParagraphInformation* nextParagraph =
            ParagraphForDrawIndex(lines_.GetItem(k + 1)->Start());
        if (paragraph != nextParagraph) {
            continue;
        }
        std::int64_t spaces = 0;
        for (std::int32_t j = line->Start();
             j <= line->GetLast() && j < static_cast<std::int32_t>(drawList_.size()); ++j) {
            if (drawList_[static_cast<std::size_t>(j)]->kind == TGraphicalObjectKind::gkSpace) {
                spaces += drawList_[static_cast<std::size_t>(j)]->Width();
            }
        }
        if (spaces > 0) {
            line->spaceScale = static_cast<float>(paragraph->ParagraphRight() - line->right) /
                                   static_cast<float>(spaces) +
                               1.0f;
        }
    }
}

void TGraphicalRenderer::ApplyVerticalAlignment() {
    if (lines_.GetCount() == 0 || valign == 0) {
        return;
    }
    const auto* last = lines_.As<TLineInformation>(lines_.GetCount() - 1);
    const std::int32_t bottom = last->top + last->height;
    const std::int32_t shift =
        valign == 1 ? (bounds_.bottom - bottom) / 2 : bounds_.bottom - bottom;
    if (shift <= 0) {
        return;
    }
    for (std::int32_t k = 0; k < lines_.GetCount(); ++k) {
        lines_.As<TLineInformation>(k)->top += shift;
    }
}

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
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -(1LL << 30), 1LL << 30));
}

// The justified width of a space: whole part of scale x width + carry; the fraction carries.
std::int32_t JustifiedWidth(float scale, std::int32_t width, float& carry) {
    const float v = scale * static_cast<float>(width) + carry;
    auto w = static_cast<std::int32_t>(v);
    carry = v - static_cast<float>(w);
    if (carry > 0.9999f) {
        carry = 0.0f;
        w += 1;
    }
    return w;
}

}  // namespace

void TGraphicalRenderer::Draw(gui::TCanvas& canvas) {
    EnsureStage(3);
    if (objects_.GetCount() == 0 || lines_.GetCount() == 0 || paragraphs_.GetCount() == 0 ||
        !states_ || states_->GetCount() == 0) {
        return;
    }
    std::int32_t lineIndex = -1;
    std::int32_t paragraphIndex = -1;
    const TLineInformation* line = nullptr;
    const TParagraphInformation* paragraph = nullptr;
    std::int64_t x = 0;
    float carry = 0.0f;
    const TCanvasState* lastSelected = nullptr;
    for (std::int32_t j = 0; j < static_cast<std::int32_t>(drawList_.size()); ++j) {
        bool changed = false;
        while (paragraph == nullptr ||
               (j > paragraph->GetLast() && paragraphIndex + 1 < paragraphs_.GetCount())) {
            ++paragraphIndex;
            paragraph = paragraphs_.As<TParagraphInformation>(paragraphIndex);
            changed = true;
        }
        while (line == nullptr || j > line->GetLast()) {
            ++lineIndex;
            if (lineIndex >= lines_.GetCount()) {
                return;
            }
            line = lines_.As<TLineInformation>(lineIndex);
            changed = true;
        }
        if (changed) {
            x = LineStartX(*line, *paragraph);
            if (paragraph->Align() == TParagraphAlign::paJustify) {
                carry = 0.0f;
            }
        }
        TGraphicalObject* object = drawList_[static_cast<std::size_t>(j)];
        const bool isEllipsis = object == ellipsis_.get();
        const TCanvasState* state = isEllipsis ? &defaultState_ : StateAt(object->Start());
        if (state == nullptr) {
            state = &defaultState_;
        }
        if (state != lastSelected) {
            state->SelectInto(canvas);
            lastSelected = state;
        }
        if (j < line->Start() || !object->IsDrawnKind()) {
            continue;
        }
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
            canvas.FillRect(gui::Bounds(ClampCoordinate(x), y, w, object->Height()));
            x += w;
            continue;
        }
        if (isEllipsis) {
            canvas.font = ellipsisFont_;
        }
        object->Draw(canvas, *state, ClampCoordinate(x), y);
        x += object->Width();
        if (!isEllipsis) {
            ellipsisFont_ = canvas.font;
        }
    }
}

TGraphicalObject* TGraphicalRenderer::HitTest(std::int32_t x, std::int32_t y,
                                              std::int32_t& position) {
    EnsureStage(3);
    position = -1;
    std::int32_t lo = 0;
    std::int32_t hi = lines_.GetCount() - 1;
    const TLineInformation* line = nullptr;
    while (lo <= hi) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        const auto* candidate = lines_.As<TLineInformation>(mid);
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
         j <= line->GetLast() && j < static_cast<std::int32_t>(drawList_.size()); ++j) {
        TGraphicalObject* object = drawList_[static_cast<std::size_t>(j)];
        const TCanvasState* state = SelectStateFor(*object);
        if (!object->Measured()) {
            object->Measure(*measureCanvas_, *state);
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
                offset = static_cast<std::int32_t>(static_cast<float>(offset) / line->spaceScale);
            }
            std::int32_t extent = 0;
            const std::int32_t count = object->GetFitCount(*measureCanvas_, *state, extent, offset);
            position = object->Start() +
                       (dynamic_cast<TTextGraphicalObject*>(object) != nullptr ? count : 0);
            return object;
        }
        start += width;
    }
    return nullptr;
}

void TGraphicalRenderer::GetContentRect(gui::TRect& rect) {
    EnsureStage(3);
    bool any = false;
    std::int64_t left = 0;
    std::int64_t right = 0;
    std::int32_t top = bounds_.bottom;
    std::int32_t bottom = 0;
    for (std::int32_t k = 0; k < lines_.GetCount(); ++k) {
        const auto* line = lines_.As<TLineInformation>(k);
        const TParagraphInformation* paragraph = ParagraphForDrawIndex(line->Start());
        if (paragraph == nullptr || line->right <= paragraph->ParagraphLeft()) {
            continue;
        }
        std::int64_t from = LineStartX(*line, *paragraph);
        std::int64_t to = from + (line->right - paragraph->ParagraphLeft());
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
        rect = gui::TRect{bounds_.left, bounds_.top, bounds_.left, bounds_.top};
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
