#include "toolkit/viewbase/CanvasState.h"

namespace toolkit {

TCanvasState::TCanvasState() {
    brush.style = gui::TBrushStyle::bsClear;
}

void TCanvasState::Assign(const TRangeObject& source) {
    TRangeObject::Assign(source);
    if (const auto* state = dynamic_cast<const TCanvasState*>(&source)) {
        font = state->font;
        brush = state->brush;
        pen = state->pen;
        lineHeight = state->lineHeight;
    }
}

void TCanvasState::SelectInto(gui::TCanvas& canvas) const {
    canvas.font = font;
    canvas.brush = brush;
    canvas.pen = pen;
}

void TCanvasState::ApplyTo(TCanvasState& target, TCanvasStateFlags flags) const {
    if ((flags & csfFont) == csfFont) {
        target.font = font;
    } else {
        if ((flags & csfFontCharset) != 0) {
            target.font.charset = font.charset;
        }
        if ((flags & csfFontColor) != 0) {
            target.font.color = font.color;
        }
        if ((flags & csfFontHeight) != 0) {
            target.font.SetHeight(font.Height());
        }
        if ((flags & csfFontName) != 0) {
            target.font.name = font.name;
        }
        if ((flags & csfFontPitch) != 0) {
            target.font.pitch = font.pitch;
        }
        if ((flags & csfFontPixelsPerInch) != 0) {
            target.font.pixelsPerInch = font.pixelsPerInch;
        }
        if ((flags & csfFontSize) != 0) {
            target.font.size = font.size;
        }
        if ((flags & csfFontStyle) != 0) {
            target.font.style = font.style;
        }
        if ((flags & csfFontStyleAdd) != 0) {
            target.font.style |= font.style;
        }
    }
    if ((flags & csfBrush) == csfBrush) {
        target.brush = brush;
    } else {
        if ((flags & csfBrushBitmap) != 0) {
            target.brush.bitmap = brush.bitmap;
        }
        if ((flags & csfBrushColor) != 0) {
            target.brush.SetColor(brush.color);
        }
        if ((flags & csfBrushStyle) != 0) {
            target.brush.style = brush.style;
        }
    }
    if ((flags & csfPen) == csfPen) {
        target.pen = pen;
    } else {
        if ((flags & csfPenColor) != 0) {
            target.pen.color = pen.color;
        }
        if ((flags & csfPenMode) != 0) {
            target.pen.mode = pen.mode;
        }
        if ((flags & csfPenStyle) != 0) {
            target.pen.style = pen.style;
        }
        if ((flags & csfPenWidth) != 0) {
            target.pen.width = pen.width;
        }
    }
    target.lineHeight = -1;
}

bool TCanvasState::SameLook(const TCanvasState& other) const {
    return font == other.font && brush == other.brush && pen == other.pen;
}

TCanvasStates::TCanvasStates(std::int32_t length, const TCanvasState* defaultState) {
    auto state = std::make_unique<TCanvasState>();
    if (defaultState != nullptr) {
        state->Assign(*defaultState);
    }
    state->SetRange(1, length);
    Add(std::move(state));
}

void TCanvasStates::Apply(std::int32_t start, std::int32_t length, TCanvasStateFlags flags,
                          const TCanvasState& state) {
    if (length <= 0) {
        return;
    }
    std::int32_t index = 0;
    SplitAt(start, index);
    SplitAt(start + length, index);
    for (std::int32_t i = 0; i < GetCount(); ++i) {
        const TRangeObject* item = GetItem(i);
        if (item->Start() >= start && item->GetLast() <= start + length - 1) {
            state.ApplyTo(*GetState(i), flags);
        }
    }
    for (std::int32_t i = GetCount() - 2; i >= 0; --i) {
        if (GetState(i)->SameLook(*GetState(i + 1))) {
            MergeWithNext(i);
        }
    }
}

}  // namespace toolkit
