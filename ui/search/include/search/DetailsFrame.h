// The details frames above a result's preview: the base that shows one result item in a few
// labelled, read-only fields (each category derives its own), the class object by which an item
// names its details frame, and the helpers that fill a field ("n/a" for an empty value).
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gui/Canvas.h"
#include "gui/Colors.h"
#include "gui/Control.h"
#include "search/BaseViewItem.h"

namespace toolkit {
class TZemLabel;
}

namespace search {

// A read-only, borderless edit box of a details frame: its text and its hint.
struct TDetailEdit {
    std::string text;
    std::string hint;
    bool showHint = false;
};

// The text shown for an empty detail.
inline constexpr char kDetailNotAvailable[] = "n/a";

// Shows the hint and sets text and hint to the value ("n/a" for an empty value).
void ShowDetailText(TDetailEdit& edit, const std::string& value);
// Empties text and hint.
void ClearDetailText(TDetailEdit& edit);

// The toolkit label of a details field: one line in the fields' label font (bold, grey), cut
// with an ellipsis where it does not fit, an "&" drawn as it stands.
std::shared_ptr<toolkit::TZemLabel> MakeDetailLabel(const std::string& caption);
// The label's font, for measuring.
gui::TFont DetailLabelFont();
// Draws the label in the rectangle of the canvas (left-aligned, one line).
void PaintDetailLabel(toolkit::TZemLabel& label, gui::TCanvas& canvas, const gui::TRect& rect);

class TCustomFileDetailsFrm : public gui::TControlHandler {
public:
    static constexpr std::int32_t kDesignWidth = 674;
    static constexpr std::int32_t kDesignHeight = 90;

    TCustomFileDetailsFrm();
    TCustomFileDetailsFrm(const TCustomFileDetailsFrm&) = delete;
    TCustomFileDetailsFrm& operator=(const TCustomFileDetailsFrm&) = delete;
    ~TCustomFileDetailsFrm() override;

    // Null empties the frame (and forgets the item); else the item is kept and shown.
    void SetItem(TViewItem* item);
    // The item shown (not owned); null when none.
    TViewItem* Item() const { return m_item; }
    virtual void ShowItem(TViewItem&) {}
    virtual void ClearItem() {}

    void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
    gui::TRect BoundsRect() const { return gui::Bounds(m_left, m_top, m_width, m_height); }
    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    bool DoubleBuffered() const { return m_doubleBuffered; }

    gui::TColor color = gui::clWindow;
    // Told after the frame's size changed (the search frame follows its height).
    std::function<void(TCustomFileDetailsFrm&)> onResize;
    // Given by the window that shows the frame: repaints a part of the frame (frame
    // coordinates); whether a press at a frame point becomes a drag; a frame point on the
    // screen.
    std::function<void(const gui::TRect&)> onInvalidate;
    std::function<bool(gui::TPoint)> waitForDragStart;
    std::function<gui::TPoint(gui::TPoint)> clientToScreen;

    // Fills the frame's colour; the categories paint their fields over it.
    void Paint(gui::TCanvas& canvas, const gui::TRect& update) override;
    void Resized() override {}

private:
    TViewItem* m_item = nullptr;
    std::int32_t m_left = 0;
    std::int32_t m_top = 0;
    std::int32_t m_width = kDesignWidth;
    std::int32_t m_height = kDesignHeight;
    bool m_visible = true;
    bool m_doubleBuffered = true;
};

// What a view item names as its details frame: makes the frame and tells whether a frame is of
// the class (a frame of a derived class counts too).
class TDetailsFrameClass {
public:
    virtual ~TDetailsFrameClass() = default;
    virtual std::unique_ptr<TCustomFileDetailsFrm> Create() const = 0;
    virtual bool IsClassOf(const TCustomFileDetailsFrm& frame) const = 0;
};

template <typename F>
class TDetailsFrameClassOf : public TDetailsFrameClass {
public:
    std::unique_ptr<TCustomFileDetailsFrm> Create() const override { return std::make_unique<F>(); }
    bool IsClassOf(const TCustomFileDetailsFrm& frame) const override { return IsOf(&frame); }

private:
    static bool IsOf(const TCustomFileDetailsFrm* frame) {
        return dynamic_cast<const F*>(frame) != nullptr;
    }
};

}  // namespace search
