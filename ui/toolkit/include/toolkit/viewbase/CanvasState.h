// Canvas states: a font, a brush and a pen over a range of positions, selected into a canvas to
// measure or draw the text they cover, and the list of them that covers a renderer's text.
// Not thread-safe: the UI thread's.
#pragma once

#include <cstdint>

#include "gui/Canvas.h"
#include "toolkit/viewbase/RangeList.h"

namespace toolkit {

// Which parts of a canvas state ApplyTo copies.
enum TCanvasStateFlag : std::uint32_t {
    csfFontCharset = 0x1,
    csfFontColor = 0x2,
    csfFontChangeNotifier = 0x4,
    csfFontHeight = 0x8,
    csfFontName = 0x10,
    csfFontPitch = 0x20,
    csfFontPixelsPerInch = 0x40,
    csfFontSize = 0x80,
    csfFontStyle = 0x100,
    csfFontStyleAdd = 0x200,
    csfBrushBitmap = 0x400,
    csfBrushColor = 0x800,
    csfBrushStyle = 0x1000,
    csfPenColor = 0x2000,
    csfPenMode = 0x4000,
    csfPenStyle = 0x8000,
    csfPenWidth = 0x10000,
    csfFont = 0x3FF,
    csfBrush = 0x1C00,
    csfPen = 0x1E000,
};
using TCanvasStateFlags = std::uint32_t;

class TCanvasState : public TRangeObject {
public:
    TCanvasState();
    std::unique_ptr<TRangeObject> NewInstance() const override {
        return std::make_unique<TCanvasState>();
    }
    void Assign(const TRangeObject& source) override;

    void SelectInto(gui::TCanvas& canvas) const;
    void ApplyTo(TCanvasState& target, TCanvasStateFlags flags) const;
    // Font, brush and pen equal (the range is not compared).
    bool SameLook(const TCanvasState& other) const;

    gui::TFont font;
    gui::TBrush brush;
    gui::TPen pen;
    // The "gH" line height measured during a layout (-1 until then).
    std::int32_t lineHeight = -1;
};

class TCanvasStates : public TRangeList {
public:
    // One state copied from defaultState (when given) over positions 1 .. length.
    TCanvasStates(std::int32_t length, const TCanvasState* defaultState);
    void Apply(std::int32_t start, std::int32_t length, TCanvasStateFlags flags,
               const TCanvasState& state);
    TCanvasState* GetState(std::int32_t index) const { return As<TCanvasState>(index); }
};

}  // namespace toolkit
