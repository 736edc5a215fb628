#include "toolkit/render/GraphicalObject.h"

#include <algorithm>
#include <map>
#include <optional>

#include "gui/Screen.h"
#include "toolkit/render/FormPlacement.h"

namespace toolkit {

TGraphicalObject::TGraphicalObject(std::int32_t start, TGraphicalObjectKind kind,
                                   std::int32_t length) {
    Init(start, kind, length);
}

void TGraphicalObject::Init(std::int32_t start, TGraphicalObjectKind k, std::int32_t length) {
    kind = k;
    SetRange(start, length);
    if (IsDrawnKind()) {
        ResetSize();
    } else {
        SetSize(0, 0);
    }
}

void TGraphicalObject::Assign(const TRangeObject& source) {
    TRangeObject::Assign(source);
    if (const auto* o = dynamic_cast<const TGraphicalObject*>(&source)) {
        m_width = o->m_width;
        m_height = o->m_height;
        kind = o->kind;
        verticalAlign = o->verticalAlign;
    }
}

void TGraphicalObject::Draw(gui::TCanvas&, const TCanvasState&, std::int32_t, std::int32_t) {}

std::int32_t TGraphicalObject::GetFitCount(gui::TCanvas&, const TCanvasState&, std::int32_t& extent,
                                           std::int32_t) {
    extent = 0;
    return 0;
}

std::int32_t TGraphicalObject::GetCharRight(gui::TCanvas&, const TCanvasState&, std::int32_t) {
    return 0;
}

// Text ------------------------------------------------------------------------------------

void TTextGraphicalObject::Assign(const TRangeObject& source) {
    TGraphicalObject::Assign(source);
    if (const auto* o = dynamic_cast<const TTextGraphicalObject*>(&source)) {
        text = o->text;
    }
}

void TTextGraphicalObject::Extend(std::int32_t before, std::int32_t after) {
    TGraphicalObject::Extend(before, after);
    if (text != nullptr) {
        text -= before;
    }
    SetWidth(-1);
}

void TTextGraphicalObject::SetLength(std::int32_t length) {
    TGraphicalObject::SetLength(length);
    SetWidth(-1);
}

void TTextGraphicalObject::Measure(gui::TCanvas& canvas, const TCanvasState&) {
    if (!IsDrawnKind()) {
        SetSize(0, 0);
        return;
    }
    const gui::TSize size = canvas.TextExtent(Chars());
    SetSize(size.cx, size.cy);
}

void TTextGraphicalObject::Draw(gui::TCanvas& canvas, const TCanvasState&, std::int32_t left,
                                std::int32_t top) {
    if (!IsDrawnKind()) {
        return;
    }
    canvas.DrawChars(gui::TRect{left, top, left + Width(), top + Height()}, Chars());
}

std::int32_t TTextGraphicalObject::GetFitCount(gui::TCanvas& canvas, const TCanvasState&,
                                               std::int32_t& extent, std::int32_t maxWidth) {
    return canvas.GetFitCount(Chars(), maxWidth, extent);
}

std::int32_t TTextGraphicalObject::GetCharRight(gui::TCanvas& canvas, const TCanvasState&,
                                                std::int32_t index) {
    const std::u32string_view chars = Chars();
    if (index < 0 || chars.empty()) {
        return 0;
    }
    const auto count = std::min<std::size_t>(chars.size(), static_cast<std::size_t>(index) + 1);
    return canvas.GetCharRights(chars.substr(0, count)).back();
}

// Separator -------------------------------------------------------------------------------

TSeparatorGraphicalObject::TSeparatorGraphicalObject() {
    SetOrientation(TSeparatorGraphicalObjectOrientation::soHorizontal);
}

void TSeparatorGraphicalObject::SetOrientation(TSeparatorGraphicalObjectOrientation value) {
    m_orientation = value;
    if (value == TSeparatorGraphicalObjectOrientation::soHorizontal) {
        horizontalSizing = THorizontalSizing::hsFillLine;
        verticalAlign = TObjectVerticalAlign::ovInherit;
    } else {
        horizontalSizing = THorizontalSizing::hsNatural;
        verticalAlign = TObjectVerticalAlign::ovFullHeight;
    }
}

void TSeparatorGraphicalObject::Assign(const TRangeObject& source) {
    TGraphicalObject::Assign(source);
    if (const auto* o = dynamic_cast<const TSeparatorGraphicalObject*>(&source)) {
        SetOrientation(o->m_orientation);
        style = o->style;
        size = o->size;
    }
}

void TSeparatorGraphicalObject::Measure(gui::TCanvas&, const TCanvasState&) {
    const std::int32_t thickness = size != 0                                         ? size
                                   : style == TSeparatorGraphicalObjectStyle::ssLine ? 5
                                                                                     : 3;
    if (m_orientation == TSeparatorGraphicalObjectOrientation::soHorizontal) {
        SetSize(0, thickness);
    } else {
        SetSize(thickness, 5);
    }
}

void TSeparatorGraphicalObject::Draw(gui::TCanvas& canvas, const TCanvasState&, std::int32_t left,
                                     std::int32_t top) {
    if (style == TSeparatorGraphicalObjectStyle::ssBlank) {
        return;
    }
    if (m_orientation == TSeparatorGraphicalObjectOrientation::soHorizontal) {
        canvas.MoveTo(left, top + 2);
        canvas.LineTo(left + Width(), top + 2);
    } else {
        canvas.MoveTo(left + 2, top);
        canvas.LineTo(left + 2, top + Height());
    }
}

// Progress bar ----------------------------------------------------------------------------

TProgressGraphicalObject::TProgressGraphicalObject() {
    horizontalSizing = THorizontalSizing::hsFillLine;
}

void TProgressGraphicalObject::Assign(const TRangeObject& source) {
    TGraphicalObject::Assign(source);
    if (const auto* o = dynamic_cast<const TProgressGraphicalObject*>(&source)) {
        position = o->position;
        dropShadow = o->dropShadow;
    }
}

void TProgressGraphicalObject::Measure(gui::TCanvas&, const TCanvasState&) {
    SetSize(std::max(0, Width()), 11);
}

void TProgressGraphicalObject::Draw(gui::TCanvas& canvas, const TCanvasState&, std::int32_t left,
                                    std::int32_t top) {
    gui::TRect outline = gui::Bounds(left, top, Width(), Height());
    if (dropShadow) {
        outline = gui::Bounds(left, top, Width() - 1, Height() - 1);
    }
    canvas.FrameRect(outline);
    if (dropShadow) {
        canvas.MoveTo(left + 1, outline.bottom);
        canvas.LineTo(outline.right, outline.bottom);
        canvas.LineTo(outline.right, top + 1);
    }
    position = std::clamp(position, 0, 100);
    gui::TRect inner = gui::InflateRect(outline, -2, -2);
    inner.right = inner.left + inner.Width() * position / 100;
    canvas.FillRect(inner);
}

// Bitmap and icon -------------------------------------------------------------------------

TBitmapGraphicalObject::TBitmapGraphicalObject() : bitmap(std::make_unique<gui::TBitmap>()) {}

void TBitmapGraphicalObject::Assign(const TRangeObject& source) {
    TGraphicalObject::Assign(source);
    if (const auto* o = dynamic_cast<const TBitmapGraphicalObject*>(&source)) {
        bitmap->Assign(*o->bitmap);
        border = o->border;
    }
}

void TBitmapGraphicalObject::Measure(gui::TCanvas&, const TCanvasState&) {
    SetSize(bitmap->Width() + 2 * border, bitmap->Height() + 2 * border);
}

void TBitmapGraphicalObject::Draw(gui::TCanvas& canvas, const TCanvasState&, std::int32_t left,
                                  std::int32_t top) {
    if (border > 0) {
        canvas.FrameRect(gui::Bounds(left, top, Width(), Height()));
    }
    canvas.Draw(left + border, top + border, *bitmap);
}

TIconGraphicalObject::TIconGraphicalObject()
    : icon(std::make_unique<gui::TIcon>()),
      iconWidth(gui::SmallIconSize()),
      iconHeight(gui::SmallIconSize()) {}

void TIconGraphicalObject::Assign(const TRangeObject& source) {
    TGraphicalObject::Assign(source);
    if (const auto* o = dynamic_cast<const TIconGraphicalObject*>(&source)) {
        icon->Assign(*o->icon);
        border = o->border;
        iconWidth = o->iconWidth;
        iconHeight = o->iconHeight;
    }
}

void TIconGraphicalObject::Measure(gui::TCanvas&, const TCanvasState&) {
    SetSize(iconWidth + 2 * border, iconHeight + 2 * border);
}

void TIconGraphicalObject::Draw(gui::TCanvas& canvas, const TCanvasState&, std::int32_t left,
                                std::int32_t top) {
    if (border > 0) {
        canvas.FrameRect(gui::Bounds(left, top, Width(), Height()));
    }
    if (!icon->Empty()) {
        canvas.StretchDraw(gui::Bounds(left + border, top + border, iconWidth, iconHeight),
                           icon->Picture());
    }
}

// Glyph image lists -----------------------------------------------------------------------

namespace {

void PaintBox(gui::TCanvas& c, std::int32_t x, std::int32_t size, gui::TColor frame,
              gui::TColor fill) {
    c.brush.SetColor(fill);
    c.FillRect(gui::TRect{x, 0, x + size, size});
    c.brush.SetColor(frame);
    c.FrameRect(gui::TRect{x, 0, x + size, size});
}

// Built-in glyphs: a framed box with a plus (collapsed) or a minus (expanded).
void PaintGroupGlyph(gui::TBitmap& b, bool highColor) {
    const std::int32_t s = 9;
    b.SetSize(2 * s, s);
    gui::TCanvas& c = b.Canvas();
    c.brush.SetColor(gui::clFuchsia);
    c.FillRect(gui::TRect{0, 0, 2 * s, s});
    const gui::TColor frame = highColor ? gui::RGB(120, 152, 181) : gui::clGray;
    for (int i = 0; i < 2; ++i) {
        PaintBox(c, i * s, s, frame, gui::clWhite);
        c.brush.SetColor(gui::clBlack);
        c.FillRect(gui::TRect{i * s + 2, 4, i * s + 7, 5});
    }
    c.FillRect(gui::TRect{4, 2, 5, 7});
}

// Built-in check marks: an empty box and a box with a tick.
void PaintCheckGlyph(gui::TBitmap& b, bool highColor) {
    const std::int32_t s = 13;
    b.SetSize(2 * s, s);
    gui::TCanvas& c = b.Canvas();
    c.brush.SetColor(gui::clFuchsia);
    c.FillRect(gui::TRect{0, 0, 2 * s, s});
    const gui::TColor frame = highColor ? gui::RGB(28, 81, 128) : gui::clBlack;
    PaintBox(c, 0, s, frame, gui::clWhite);
    PaintBox(c, s, s, frame, gui::clWhite);
    c.brush.SetColor(highColor ? gui::RGB(33, 161, 33) : gui::clGreen);
    static const int kTick[][2] = {{3, 6}, {4, 7}, {5, 8}, {6, 7}, {7, 6}, {8, 5}, {9, 4}};
    for (const auto& p : kTick) {
        c.FillRect(gui::TRect{s + p[0], p[1], s + p[0] + 1, p[1] + 2});
    }
}

std::map<std::string, TGlyphPainter>& GlyphResources() {
    static std::map<std::string, TGlyphPainter> table = {
        {"GROUPGLYPH", [](gui::TBitmap& b) { PaintGroupGlyph(b, true); }},
        {"GROUPGLYPHLO", [](gui::TBitmap& b) { PaintGroupGlyph(b, false); }},
        {"CHECKGLYPH", [](gui::TBitmap& b) { PaintCheckGlyph(b, true); }},
        {"CHECKGLYPHLO", [](gui::TBitmap& b) { PaintCheckGlyph(b, false); }},
    };
    return table;
}

// One image list per glyph class, rebuilt when the colour-depth answer changes.
struct GlyphList {
    std::optional<bool> builtForHighColor;
    gui::TBitmap images[2];
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::string builtFrom;

    void Ensure(const std::string& highName, const std::string& lowName) {
        const bool high = IsHighColorDisplay();
        if (builtForHighColor == high) {
            return;
        }
        builtForHighColor = high;
        const std::string& name = high ? highName : lowName;
        builtFrom = name;
        gui::TBitmap strip;
        width = 0;
        height = 0;
        images[0].SetSize(0, 0);
        images[1].SetSize(0, 0);
        if (!LoadGlyphResource(name, strip) || strip.Empty()) {
            return;  // an empty list; the error is swallowed
        }
        width = strip.Width() / 2;
        height = strip.Height();
        for (int i = 0; i < 2; ++i) {
            images[i].AssignPart(strip, i * width, 0, width, height);
            images[i].transparent = true;
            images[i].transparentColor = gui::RGB(255, 0, 255);
        }
    }
    void DrawImage(gui::TCanvas& canvas, std::uint8_t index, std::int32_t x, std::int32_t y) {
        if (index < 2 && width > 0) {
            canvas.Draw(x, y, images[index]);
        }
    }
};

GlyphList& GroupGlyphList() {
    static GlyphList list;
    return list;
}

GlyphList& CheckGlyphList() {
    static GlyphList list;
    return list;
}

}  // namespace

void RegisterGlyphResource(const std::string& name, TGlyphPainter painter) {
    GlyphResources()[name] = std::move(painter);
}

bool LoadGlyphResource(const std::string& name, gui::TBitmap& bitmap) {
    auto it = GlyphResources().find(name);
    if (it == GlyphResources().end()) {
        return false;
    }
    it->second(bitmap);
    return true;
}

TGroupGlyph::TGroupGlyph() {
    verticalAlign = TObjectVerticalAlign::ovMiddle;
}

void TGroupGlyph::Assign(const TRangeObject& source) {
    TGraphicalObject::Assign(source);
    if (const auto* o = dynamic_cast<const TGroupGlyph*>(&source)) {
        state = o->state;
        resourceName = o->resourceName;
        lowColorResourceName = o->lowColorResourceName;
    }
}

namespace {
GlyphList& EnsureGroupList(const TGroupGlyph& glyph) {
    GlyphList& list = GroupGlyphList();
    if (glyph.resourceName.empty()) {
        list.Ensure("GROUPGLYPH", "GROUPGLYPHLO");
    } else {
        list.Ensure(glyph.resourceName, glyph.lowColorResourceName.empty()
                                            ? glyph.resourceName
                                            : glyph.lowColorResourceName);
    }
    return list;
}
}  // namespace

void TGroupGlyph::Measure(gui::TCanvas&, const TCanvasState&) {
    GlyphList& list = EnsureGroupList(*this);
    SetSize(list.width, list.height);
}

void TGroupGlyph::Draw(gui::TCanvas& canvas, const TCanvasState&, std::int32_t left,
                       std::int32_t top) {
    EnsureGroupList(*this).DrawImage(canvas, state, left, top);
}

TCheckmarkObject::TCheckmarkObject() {
    verticalAlign = TObjectVerticalAlign::ovMiddle;
}

void TCheckmarkObject::Assign(const TRangeObject& source) {
    TGraphicalObject::Assign(source);
    if (const auto* o = dynamic_cast<const TCheckmarkObject*>(&source)) {
        state = o->state;
    }
}

void TCheckmarkObject::Measure(gui::TCanvas&, const TCanvasState&) {
    GlyphList& list = CheckGlyphList();
    list.Ensure("CHECKGLYPH", "CHECKGLYPHLO");
    SetSize(list.width, list.height);
}

void TCheckmarkObject::Draw(gui::TCanvas& canvas, const TCanvasState&, std::int32_t left,
                            std::int32_t top) {
    GlyphList& list = CheckGlyphList();
    list.Ensure("CHECKGLYPH", "CHECKGLYPHLO");
    list.DrawImage(canvas, state, left, top);
}

// List ------------------------------------------------------------------------------------

TGraphicalObject* TGraphicalObjectList::SplitObject(std::int32_t index, std::int32_t count) {
    auto* rest = static_cast<TGraphicalObject*>(Split(index, count));
    TGraphicalObject* head = GetObject(index);
    if (dynamic_cast<TTextGraphicalObject*>(head) != nullptr) {
        head->SetWidth(-1);
        rest->SetWidth(-1);
    }
    return rest;
}

}  // namespace toolkit
