// Graphical objects: the measurable, drawable pieces of a graphical renderer's content (runs of
// text, bitmaps, icons, progress bars, separators, group glyphs, check marks) and the ordered
// list the renderer keeps them in. Positions are code points of the renderer's text, widened by
// one for every inserted object. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gui/Bitmap.h"
#include "toolkit/viewbase/CanvasState.h"
#include "toolkit/viewbase/RangeList.h"

namespace toolkit {

// Defines the pieces that a line of rich text is built from, and the list that keeps them in
// order. A piece is a range of positions with a kind and a cached size; a width of -1 marks it as
// not yet measured. Measure works against a canvas and a canvas state, and Draw takes the same
// pair plus a left and top corner. Concrete classes supply NewInstance and Assign, so that a piece
// can be duplicated through the base class without knowing its type. Glyph pictures are painted by
// functions looked up by name.
enum class TGraphicalObjectKind : std::uint8_t {
    gkWord = 0,
    gkSpace = 1,
    gkHyphen = 2,
    gkObject = 3,
    gkLineBreak = 4,
    gkEnd = 5,
};

// ovInherit is the starting value of an object's verticalAlign, so an object that sets nothing
// asks for no alignment of its own.
enum class TObjectVerticalAlign : std::uint8_t {
    ovInherit,
    ovTop,
    ovMiddle,
    ovBottom,
    ovFullHeight
};
enum class THorizontalSizing : std::uint8_t { hsNatural, hsFillLine };

// Abstract base: a concrete class has to implement both NewInstance and Measure. Draw, GetFitCount
// and GetCharRight have base versions, so an object without inner characters can leave the last
// two alone; in this header only the text object overrides them.
class TGraphicalObject : public TRangeObject {
public:
    // Leaves the member initialisers in force: kind gkObject, size -1 x -1, hence unmeasured. The
    // range is whatever the base class starts with.
    TGraphicalObject() = default;
    TGraphicalObject(std::int32_t start, TGraphicalObjectKind kind, std::int32_t length);
    std::unique_ptr<TRangeObject> NewInstance() const override = 0;
    void Assign(const TRangeObject& source) override;

    // Sets kind, then range; a drawn kind starts unmeasured, the others 0 x 0.
    void Init(std::int32_t start, TGraphicalObjectKind kind, std::int32_t length);
    void SetSize(std::int32_t width, std::int32_t height) {
        m_width = width;
        m_height = height;
    }
    // Makes Measured() false again. Needed after changing something the size depends on, because
    // assigning the public fields does not touch the cached size.
    void ResetSize() { SetSize(-1, -1); }
    virtual void Measure(gui::TCanvas& canvas, const TCanvasState& state) = 0;
    virtual void Draw(gui::TCanvas& canvas, const TCanvasState& state, std::int32_t left,
                      std::int32_t top);
    virtual std::int32_t GetFitCount(gui::TCanvas& canvas, const TCanvasState& state,
                                     std::int32_t& extent, std::int32_t maxWidth);
    virtual std::int32_t GetCharRight(gui::TCanvas& canvas, const TCanvasState& state,
                                      std::int32_t index);

    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }
    // Any width of 0 or more makes Measured() true, even while the height is still -1; setting -1
    // here discards the width and keeps the height.
    void SetWidth(std::int32_t w) { m_width = w; }
    void SetHeight(std::int32_t h) { m_height = h; }
    // Tests the width alone, so an object of width 0 counts as measured. This lets a split piece
    // keep its valid height while only its width is due again.
    bool Measured() const { return m_width >= 0; }
    // Relies on the numeric order of the enum: values 0 to 3 (word, space, hyphen, object) are
    // drawn, 4 and 5 (line break, end) are not. A new drawn kind must be numbered below
    // gkLineBreak.
    bool IsDrawnKind() const { return kind < TGraphicalObjectKind::gkLineBreak; }

    TGraphicalObjectKind kind = TGraphicalObjectKind::gkObject;
    TObjectVerticalAlign verticalAlign = TObjectVerticalAlign::ovInherit;
    THorizontalSizing horizontalSizing = THorizontalSizing::hsNatural;

private:
    std::int32_t m_width = -1;
    std::int32_t m_height = -1;
};

// Makes a graphical object of a class (the class reference of the original design).
using TGraphicalObjectClass = std::function<std::unique_ptr<TGraphicalObject>()>;
template <typename T>
TGraphicalObjectClass GraphicalObjectClass() {
    // The lambda captures nothing and makes a fresh object on each call. T needs a public default
    // constructor and must not be abstract.
    return [] { return std::make_unique<T>(); };
}

// Text is borrowed from the renderer's buffer, so the pointer is valid only while that buffer
// stays in place; replacing or reallocating the text leaves it dangling.
class TTextGraphicalObject : public TGraphicalObject {
public:
    using TGraphicalObject::TGraphicalObject;
    std::unique_ptr<TRangeObject> NewInstance() const override {
        // The new object has a null text pointer, so Chars() is empty until one is set.
        return std::make_unique<TTextGraphicalObject>();
    }
    void Assign(const TRangeObject& source) override;
    void Extend(std::int32_t before, std::int32_t after) override;
    void SetLength(std::int32_t length) override;
    void Measure(gui::TCanvas& canvas, const TCanvasState& state) override;
    void Draw(gui::TCanvas& canvas, const TCanvasState& state, std::int32_t left,
              std::int32_t top) override;
    std::int32_t GetFitCount(gui::TCanvas& canvas, const TCanvasState& state, std::int32_t& extent,
                             std::int32_t maxWidth) override;
    std::int32_t GetCharRight(gui::TCanvas& canvas, const TCanvasState& state,
                              std::int32_t index) override;
    // Pairs the pointer with the range length, so a change to the range start must move the
    // pointer too. With text at the "w" of "hello world" and length 5 the result is "world"; a
    // null pointer or negative length gives an empty view. The end of the buffer is not checked.
    std::u32string_view Chars() const {
        return text == nullptr
                   ? std::u32string_view()
                   : std::u32string_view(text, static_cast<std::size_t>(std::max(0, Length())));
    }

    // The object's first character inside the renderer's text (not a copy).
    const char32_t* text = nullptr;
};

enum class TSeparatorGraphicalObjectOrientation : std::uint8_t { soHorizontal, soVertical };
enum class TSeparatorGraphicalObjectStyle : std::uint8_t { ssLine, ssBlank };

class TSeparatorGraphicalObject : public TGraphicalObject {
public:
    TSeparatorGraphicalObject();
    std::unique_ptr<TRangeObject> NewInstance() const override {
        return std::make_unique<TSeparatorGraphicalObject>();
    }
    void Assign(const TRangeObject& source) override;
    void Measure(gui::TCanvas& canvas, const TCanvasState& state) override;
    void Draw(gui::TCanvas& canvas, const TCanvasState& state, std::int32_t left,
              std::int32_t top) override;
    TSeparatorGraphicalObjectOrientation Orientation() const { return m_orientation; }
    void SetOrientation(TSeparatorGraphicalObjectOrientation value);

    // Style and size are plain fields: changing them after measuring leaves the old width and
    // height in place until ResetSize or a new Measure.
    TSeparatorGraphicalObjectStyle style = TSeparatorGraphicalObjectStyle::ssLine;
    std::int32_t size = 0;

private:
    TSeparatorGraphicalObjectOrientation m_orientation =
        TSeparatorGraphicalObjectOrientation::soHorizontal;
};

class TProgressGraphicalObject : public TGraphicalObject {
public:
    TProgressGraphicalObject();
    std::unique_ptr<TRangeObject> NewInstance() const override {
        return std::make_unique<TProgressGraphicalObject>();
    }
    void Assign(const TRangeObject& source) override;
    void Measure(gui::TCanvas& canvas, const TCanvasState& state) override;
    void Draw(gui::TCanvas& canvas, const TCanvasState& state, std::int32_t left,
              std::int32_t top) override;

    // Stored as given; assignment does no range check.
    std::int32_t position = 0;
    bool dropShadow = false;
};

class TBitmapGraphicalObject : public TGraphicalObject {
public:
    TBitmapGraphicalObject();
    std::unique_ptr<TRangeObject> NewInstance() const override {
        return std::make_unique<TBitmapGraphicalObject>();
    }
    void Assign(const TRangeObject& source) override;
    void Measure(gui::TCanvas& canvas, const TCanvasState& state) override;
    void Draw(gui::TCanvas& canvas, const TCanvasState& state, std::int32_t left,
              std::int32_t top) override;

    // Owned by this object alone. Assign cannot simply copy the pointer, since a unique_ptr is not
    // copyable.
    std::unique_ptr<gui::TBitmap> bitmap;
    std::uint8_t border = 0;
};

class TIconGraphicalObject : public TGraphicalObject {
public:
    TIconGraphicalObject();
    std::unique_ptr<TRangeObject> NewInstance() const override {
        return std::make_unique<TIconGraphicalObject>();
    }
    void Assign(const TRangeObject& source) override;
    void Measure(gui::TCanvas& canvas, const TCanvasState& state) override;
    void Draw(gui::TCanvas& canvas, const TCanvasState& state, std::int32_t left,
              std::int32_t top) override;

    std::unique_ptr<gui::TIcon> icon;
    std::uint8_t border = 0;
    // Unlike border, these two have no initialiser here, so a starting value can come only from
    // the constructor.
    std::int32_t iconWidth;
    std::int32_t iconHeight;
};

class TGroupGlyph : public TGraphicalObject {
public:
    TGroupGlyph();
    std::unique_ptr<TRangeObject> NewInstance() const override {
        return std::make_unique<TGroupGlyph>();
    }
    void Assign(const TRangeObject& source) override;
    void Measure(gui::TCanvas& canvas, const TCanvasState& state) override;
    void Draw(gui::TCanvas& canvas, const TCanvasState& state, std::int32_t left,
              std::int32_t top) override;

    // Measure and Draw are declared with a canvas state parameter of the same name, which hides
    // this field; inside them the glyph's own value is this->state.
    std::uint8_t state = 0;  // 0 collapsed, 1 expanded
    std::string resourceName;
    std::string lowColorResourceName;
};

class TCheckmarkObject : public TGraphicalObject {
public:
    TCheckmarkObject();
    std::unique_ptr<TRangeObject> NewInstance() const override {
        return std::make_unique<TCheckmarkObject>();
    }
    void Assign(const TRangeObject& source) override;
    void Measure(gui::TCanvas& canvas, const TCanvasState& state) override;
    void Draw(gui::TCanvas& canvas, const TCanvasState& state, std::int32_t left,
              std::int32_t top) override;

    // Hidden by the canvas state parameter in Measure and Draw, as in TGroupGlyph; use this->state
    // there.
    std::uint8_t state = 0;  // 0 unchecked, 1 checked
};

// Splitting an object at start 10 and length 8 after 3 positions leaves 10 to 12 in it and puts 13
// to 17 in the new one. Later list indexes move up by one, so ranges counted in objects must grow
// too, as the renderer's SplitObjectInParagraph does for its paragraph.
class TGraphicalObjectList : public TRangeList {
public:
    TGraphicalObject* GetObject(std::int32_t index) const { return As<TGraphicalObject>(index); }
    // The object keeps its first count positions; a copy of its class with the rest is inserted
    // after it and returned. Text parts are left unmeasured (heights kept).
    TGraphicalObject* SplitObject(std::int32_t index, std::int32_t count);
};

// The glyph bitmaps (two images side by side, magenta transparent) by resource name: the
// built-in "GROUPGLYPH", "GROUPGLYPHLO", "CHECKGLYPH", "CHECKGLYPHLO", and any registered
// by the program. False when the name is unknown.
using TGlyphPainter = std::function<void(gui::TBitmap&)>;
void RegisterGlyphResource(const std::string& name, TGlyphPainter painter);
// Check the result before using the bitmap, since an unknown name is reported only through the
// return value.
bool LoadGlyphResource(const std::string& name, gui::TBitmap& bitmap);

}  // namespace toolkit
