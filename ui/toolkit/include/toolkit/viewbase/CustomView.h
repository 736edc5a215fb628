// The owner-drawn list: a windowed control whose rows are measured, laid out, painted and hit
// tested by a renderer, with items fetched through the renderer's item collection, a selection
// manager, a focused row and scroll positions. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "gui/Bitmap.h"
#include "gui/Control.h"
#include "toolkit/viewbase/Subclasser.h"

namespace toolkit {

class TCustomView;
class TCustomViewItems;
class TCustomViewRenderer;

class TCustomViewItem {
public:
    explicit TCustomViewItem(TCustomViewItems* owner) : m_owner(owner) {}
    TCustomViewItem(const TCustomViewItem&) = delete;
    TCustomViewItem& operator=(const TCustomViewItem&) = delete;
    virtual ~TCustomViewItem() = default;
    TCustomViewItems* Owner() const { return m_owner; }
    std::int32_t index = -1;
    bool selected = false;
    bool focused = false;

private:
    TCustomViewItems* m_owner;
};

class TCustomViewItems {
public:
    explicit TCustomViewItems(TCustomViewRenderer* renderer) : m_renderer(renderer) {}
    TCustomViewItems(const TCustomViewItems&) = delete;
    TCustomViewItems& operator=(const TCustomViewItems&) = delete;
    virtual ~TCustomViewItems() = default;

    TCustomViewRenderer* Renderer() const { return m_renderer; }
    std::int32_t GetCount() const { return m_count; }
    // Asks the view whether the index is selected and focused, then fetches the item.
    TCustomViewItem* GetItem(std::int32_t index);
    virtual TCustomViewItem* GetCurrentItem() = 0;
    virtual void ItemChanged() = 0;
    virtual TCustomViewItem* FetchItem(std::int32_t index, bool selected, bool focused);
    virtual void SetCount(std::int32_t count);

private:
    TCustomViewRenderer* m_renderer;
    std::int32_t m_count = 0;
};

// What a view asks of the selection: the grouped object list has its own.
class ISelectionManager {
public:
    virtual ~ISelectionManager() = default;
    virtual bool IsSelected(std::int32_t index) const = 0;
    virtual void Select(std::int32_t index, bool select) = 0;
    virtual std::int32_t SelectedCount() const = 0;
    virtual void Clear() = 0;
};

class TSimpleSelectionManager : public ISelectionManager {
public:
    bool IsSelected(std::int32_t index) const override { return m_selected.count(index) != 0; }
    void Select(std::int32_t index, bool select) override;
    std::int32_t SelectedCount() const override {
        return static_cast<std::int32_t>(m_selected.size());
    }
    void Clear() override { m_selected.clear(); }

private:
    std::set<std::int32_t> m_selected;
};

class TCustomViewRenderer {
public:
    TCustomViewRenderer() = default;
    TCustomViewRenderer(const TCustomViewRenderer&) = delete;
    TCustomViewRenderer& operator=(const TCustomViewRenderer&) = delete;
    virtual ~TCustomViewRenderer();

    TCustomView* View() const { return m_view; }
    void SetView(TCustomView* view);
    bool ownerInvalidate = false;

    virtual void InvalidateView();
    virtual void ViewAttached() {}
    virtual TCustomViewItems* GetItems() = 0;
    virtual std::int32_t MeasureItem(std::int32_t index) = 0;
    virtual void Layout(std::int32_t& width, std::int32_t& height) = 0;
    virtual std::int32_t ItemAtPosition(std::int32_t y, std::int32_t& top) = 0;
    virtual std::int32_t ItemAtPoint(gui::TPoint point) = 0;
    virtual std::int32_t GetItemOffset(std::int32_t index) = 0;
    virtual void PaintBackground(gui::TCanvas& canvas, const gui::TRect& rect);
    virtual void PaintItem(gui::TCanvas& canvas, std::int32_t index, const gui::TRect& itemRect,
                           const gui::TRect& updateRect) = 0;
    virtual void PaintBackgroundBitmap(gui::TCanvas&, const gui::TRect&) {}
    virtual bool LayoutMatchesSize() { return false; }
    virtual bool DependsOnWidth() { return false; }
    virtual bool DependsOnHeight() { return false; }
    virtual bool ScrollsByItem() { return true; }
    virtual bool SpeedSearchChar(char32_t) { return false; }
    virtual bool SpeedSearchText(const std::string&) { return false; }
    virtual std::string GetItemHint(std::int32_t) { return std::string(); }
    virtual std::string GetItemText(std::int32_t) { return std::string(); }
    virtual void MouseMove(gui::TShiftState, std::int32_t, std::int32_t) {}
    virtual void KeyDown(std::uint16_t&, gui::TShiftState) {}
    virtual void KeyPress(char32_t&) {}
    virtual void ViewMessage(TMessage&) {}

private:
    friend class TCustomView;
    TCustomView* m_view = nullptr;
};

class TCustomView : public TMessageTarget, private gui::TControlHandler {
public:
    TCustomView();
    ~TCustomView() override;

    void SetRenderer(TCustomViewRenderer* renderer);
    TCustomViewRenderer* Renderer() const { return m_renderer; }
    TCustomViewItems* Items() const {
        return m_renderer != nullptr ? m_renderer->GetItems() : nullptr;
    }
    gui::TWinControl& Control() { return *m_control; }

    gui::TColor color = gui::clWindow;
    gui::TFont font;

    void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
    std::int32_t ClientWidth() const;
    std::int32_t ClientHeight() const;
    bool Focused() const;
    // For tests: the focus as the view should believe it (-1 asks the window).
    void SetFocusOverride(int focused) { m_focusOverride = focused; }
    bool HandleAllocated() const { return true; }
    bool Updating() const { return m_updateCount > 0; }
    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();

    std::int32_t HorzScrollPos() const { return m_hScroll; }
    std::int32_t VertScrollPos() const { return m_vScroll; }
    void SetVertScrollPos(std::int32_t pos);
    void SetHorzScrollPos(std::int32_t pos);
    std::int32_t ContentHeight() const { return m_contentHeight; }
    std::int32_t ContentWidth() const { return m_contentWidth; }

    void SetSelectionManager(ISelectionManager* manager);
    ISelectionManager* GetSelectionManager() const { return m_selection; }
    std::int32_t GetSelectedCount() const;
    bool GetSelected(std::int32_t index) const;
    std::int32_t FocusedIndex() const { return m_selection != nullptr ? m_focused : -1; }
    void FocusItem(std::int32_t index);
    // Selecting an item in a single-selection view deselects every other one first.
    void SelectItem(std::int32_t index, bool select);
    void ClearSelection();
    // True (the default): Ctrl adds rows to the selection; false: one row at most is selected.
    bool MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool value);
    // Called after mouse or key input changed the selection (not after the calls above).
    std::function<void(TCustomView&)> onSelectionChanged;
    // A mouse button released over the view (the owner's context menus open on it).
    std::function<void(gui::TMouseButton, gui::TShiftState, std::int32_t x, std::int32_t y)>
        onMouseUp;
    // The owner's input events, after the view's own handling of the same input.
    std::function<void(gui::TMouseButton, gui::TShiftState, std::int32_t x, std::int32_t y)>
        onMouseDown;
    std::function<void()> onDblClick;
    std::function<void(std::uint16_t key, gui::TShiftState)> onKeyDown;
    // Before the view's own handling: the owner may clear the character (0) to take it.
    std::function<void(char32_t& ch)> onKeyPress;
    void ScrollIntoView(std::int32_t index);
    void InvalidateItem(std::int32_t index);
    void Invalidate();
    void Relayout();
    // Recomputes the visible range (rows of the client area) after a count change.
    void UpdateVisibleRange();
    std::int32_t TopIndex() const { return m_topIndex; }

    // Paints the client area into a bitmap as the window would show it.
    void PaintTo(gui::TBitmap& bitmap);
    void PaintRect(gui::TCanvas& canvas, const gui::TRect& update);
    // Input as the window delivers it (tests call these directly).
    void DoMouseMove(gui::TShiftState shift, std::int32_t x, std::int32_t y);
    void DoMouseDown(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                     std::int32_t y);
    void DoMouseUp(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                   std::int32_t y);
    void DoDblClick(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                    std::int32_t y);
    void DoMouseLeave();
    void DoKeyDown(std::uint16_t key, gui::TShiftState shift);
    void DoKeyPress(char32_t ch);
    void DoResize();
    void DoScroll(bool vertical, std::int32_t pos);
    // Three rows per notch of the wheel.
    void DoMouseWheel(std::int32_t delta, gui::TShiftState shift);
    gui::TPoint CursorPos() const { return m_cursor; }
    gui::TPoint ClientToScreen(gui::TPoint p) const override {
        return m_control->ClientToScreen(p);
    }

protected:
    void WndProc(TMessage& message) override;

private:
    void Paint(gui::TCanvas& canvas, const gui::TRect& update) override;
    void MouseMove(gui::TShiftState shift, std::int32_t x, std::int32_t y) override {
        DoMouseMove(shift, x, y);
    }
    void MouseDown(gui::TMouseButton b, gui::TShiftState s, std::int32_t x,
                   std::int32_t y) override {
        DoMouseDown(b, s, x, y);
    }
    void MouseUp(gui::TMouseButton b, gui::TShiftState s, std::int32_t x, std::int32_t y) override {
        DoMouseUp(b, s, x, y);
    }
    void DblClick(gui::TMouseButton b, gui::TShiftState s, std::int32_t x,
                  std::int32_t y) override {
        DoDblClick(b, s, x, y);
    }
    void MouseLeave() override { DoMouseLeave(); }
    void MouseWheel(std::int32_t delta, gui::TShiftState shift) override {
        DoMouseWheel(delta, shift);
    }
    void KeyDown(std::uint16_t& key, gui::TShiftState shift) override { DoKeyDown(key, shift); }
    void KeyPress(char32_t& ch) override { DoKeyPress(ch); }
    void Resized() override { DoResize(); }
    void Scrolled(bool vertical, std::int32_t pos) override { DoScroll(vertical, pos); }
    // The window's scroll bars over the content and the client area (shown only where the
    // content does not fit).
    void UpdateScrollBars();
    // Up, Down, Page Up, Page Down, Home and End: the focused row moves, becomes the selection
    // (added to it with Ctrl) and is scrolled into view; false for another key.
    bool MoveFocusByKey(std::uint16_t key, gui::TShiftState shift);

    // Runs one piece of input and tells onSelectionChanged when it selected or cleared items.
    template <class F>
    void WithSelectionNotice(F&& input);

    std::unique_ptr<gui::TWinControl> m_control;
    TCustomViewRenderer* m_renderer = nullptr;
    std::uint64_t m_selectionChanges = 0;
    TSimpleSelectionManager m_ownSelection;
    ISelectionManager* m_selection = &m_ownSelection;
    std::int32_t m_focused = -1;
    std::int32_t m_hScroll = 0;
    std::int32_t m_vScroll = 0;
    std::int32_t m_contentWidth = 0;
    std::int32_t m_contentHeight = 0;
    std::int32_t m_topIndex = 0;
    std::int32_t m_updateCount = 0;
    int m_focusOverride = -1;
    gui::TPoint m_cursor{-1, -1};
    gui::TShiftState m_shift = 0;
    bool m_updatingScrollBars = false;
    bool m_multiSelect = true;
};

}  // namespace toolkit
