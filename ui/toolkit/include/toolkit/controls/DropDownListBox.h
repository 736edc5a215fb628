// The popup list that a flat combo box drops down: a top-level window above the others that
// does not take the activation, so the owner's form stays active while it is open. It draws its
// rows itself (an optional image column, the text, the selection and a focus rectangle), keeps
// its own scroll bar, and follows the pointer while the user drags from the combo's button into
// it, scrolling by itself above and below its rows. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/Control.h"
#include "gui/PopupWindow.h"

namespace toolkit {

class TMaskedImageList;

// The entries a list shows: its own, or those of its combo box (read through it).
class TListEntries {
public:
    virtual ~TListEntries() = default;
    virtual std::int32_t Count() const = 0;
    virtual std::string Get(std::int32_t index) const = 0;
};

class TStringEntries : public TListEntries {
public:
    std::int32_t Count() const override { return static_cast<std::int32_t>(strings.size()); }
    std::string Get(std::int32_t index) const override {
        return strings.at(static_cast<std::size_t>(index));
    }
    std::vector<std::string> strings;
};

class TDropDownListBox;
using TDropDownListBoxFetchItemImageEvent =
    std::function<void(TDropDownListBox& sender, std::int32_t itemIndex, std::int32_t& imageIndex)>;

class TDropDownListBox : public gui::TControlHandler {
public:
    static constexpr std::int32_t kMaxRows = 100;
    // The wheel's lines per notch.
    static constexpr std::int32_t kWheelScrollLines = 3;

    TDropDownListBox();
    TDropDownListBox(const TDropDownListBox&) = delete;
    TDropDownListBox& operator=(const TDropDownListBox&) = delete;
    ~TDropDownListBox() override;

    // The own list (used while no outside list is set).
    TStringEntries& OwnItems() { return m_own; }
    const TListEntries& Items() const { return *m_items; }
    // An outside list, not owned (null: the own list again).
    void SetItems(const TListEntries* items);
    std::int32_t Count() const { return m_items->Count(); }

    std::int32_t ItemIndex() const { return m_itemIndex; }
    void SetItemIndex(std::int32_t index);
    std::int32_t RowCount() const { return m_rowCount; }
    void SetRowCount(std::int32_t rows);
    std::int32_t TopIndex() const { return m_topIndex; }
    std::int32_t MaxTopIndex() const { return m_maxTopIndex; }
    void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
    std::int32_t Left() const { return m_left; }
    std::int32_t Top() const { return m_top; }
    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }
    std::int32_t RowHeight() const;
    // The outline around the rows, top and bottom together.
    std::int32_t BorderHeight() const { return 2; }
    // The rows' client area (inside the outline and the scroll bar).
    std::int32_t ClientWidth() const;
    std::int32_t ClientHeight() const { return m_height - BorderHeight(); }
    // Scrolls the selected entry into view.
    void ScrollIntoView(bool downward);

    void SetMaskedImages(const TMaskedImageList* images) { m_images = images; }
    const TMaskedImageList* MaskedImages() const { return m_images; }

    void BeginTracking() { m_tracking = true; }
    void EndTracking();
    bool Tracking() const { return m_tracking; }
    bool AutoScrolling() const { return m_autoScrolling; }
    // The interval of the running auto-scroll timer (ms).
    std::int32_t AutoScrollInterval() const { return m_autoScrollInterval; }
    // The end of a mouse mode by the window system: tracking ends.
    void CancelMode();
    // Highlighted as the selection (not only a focus rectangle) when the row is the selected one.
    bool ShowsSelectionHighlighted() const { return m_pointerInsideOrKey || !m_buttonDown; }

    // Shown at a point of the screen in front of the other windows without the activation.
    void ShowAt(std::int32_t screenLeft, std::int32_t screenTop);
    void Hide();
    bool Visible() const;
    gui::TWinControl& Control() { return m_control; }
    gui::TPopupWindow& Popup() { return m_popup; }

    // The window system's input.
    void Paint(gui::TCanvas& canvas, const gui::TRect& update) override;
    void MouseMove(gui::TShiftState shift, std::int32_t x, std::int32_t y) override;
    void MouseDown(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                   std::int32_t y) override;
    void MouseUp(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                 std::int32_t y) override;
    void DblClick(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                  std::int32_t y) override;
    void MouseWheel(std::int32_t delta, gui::TShiftState shift) override;
    void KeyDown(std::uint16_t& key, gui::TShiftState shift) override;
    void Scrolled(bool vertical, std::int32_t pos) override;
    // One row, at the rectangle of the client area.
    virtual void DrawItem(gui::TCanvas& canvas, std::int32_t index, const gui::TRect& rect);

    std::function<void(TDropDownListBox&, gui::TMouseButton, gui::TShiftState, std::int32_t,
                       std::int32_t)>
        onMouseUp;
    std::function<void(TDropDownListBox&)> onDblClick;
    TDropDownListBoxFetchItemImageEvent onFetchItemImage;

    // For tests: one tick of the auto-scroll timer.
    void AutoScrollTickForTesting() { AutoScrollStep(); }

private:
    std::int32_t RowAt(std::int32_t y) const;
    void UpdateScrollBar();
    void SetTopIndex(std::int32_t top);
    void AutoScroll();
    void AutoScrollStep();
    void StopAutoScroll();

    TStringEntries m_own;
    const TListEntries* m_items = &m_own;
    std::int32_t m_itemIndex = -1;
    std::int32_t m_rowCount = 7;
    std::int32_t m_topIndex = 0;
    std::int32_t m_maxTopIndex = 0;
    std::int32_t m_left = 0;
    std::int32_t m_top = 0;
    std::int32_t m_width = 100;
    std::int32_t m_height = 0;
    bool m_tracking = false;
    bool m_autoScrolling = false;
    std::int32_t m_autoScrollInterval = 0;
    std::int32_t m_lastY = 0;
    bool m_pointerInsideOrKey = false;
    bool m_buttonDown = false;
    std::int32_t m_barMax = -1;
    std::int32_t m_barPos = -1;
    const TMaskedImageList* m_images = nullptr;
    gui::TWinControl m_control;
    gui::TPopupWindow m_popup;
    gui::TTimer m_timer;
};

}  // namespace toolkit
