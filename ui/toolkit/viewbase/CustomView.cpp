/*
 * Joins a native control, a renderer and a selection manager into one scrolling list view. Control
 * events enter the Do* handlers, which notify the renderer, change selection, focus or scroll
 * state, and fire the public callbacks. The renderer measures, hit-tests and paints rows, while
 * the view keeps the scroll offsets, the focused index and the content size. A new item count
 * arrives through SetCount and leads to Relayout, which refreshes the content size that scrolling
 * and painting depend on. View and renderer point at each other, and SetRenderer keeps the two
 * pointers in step.
 */
#include "toolkit/viewbase/CustomView.h"

#include <algorithm>
#include <cstdint>

namespace toolkit {

// Selection and focus are read from the view at the time of the call, so the item reflects the
// current state. Without a renderer or a view both flags are false.
TCustomViewItem* TCustomViewItems::GetItem(std::int32_t index) {
    TCustomView* view = m_renderer != nullptr ? m_renderer->View() : nullptr;
    const bool selected = view != nullptr && view->GetSelected(index);
    const bool focused = view != nullptr && index == view->FocusedIndex();
    return FetchItem(index, selected, focused);
}

TCustomViewItem* TCustomViewItems::FetchItem(std::int32_t index, bool selected, bool focused) {
    TCustomViewItem* item = GetCurrentItem();
    item->index = index;
    item->selected = selected;
    item->focused = focused;
    // Runs after the three fields are written, so whatever reacts to the change can already read
    // the row's index and state.
    ItemChanged();
    return item;
}

void TCustomViewItems::SetCount(std::int32_t count) {
    if (count == m_count) {
        return;
    }
    // A negative count is stored as 0. The new count must be in place before the view is called,
    // because UpdateVisibleRange and Relayout compare the top row with it.
    m_count = std::max(0, count);
    TCustomView* view = m_renderer != nullptr ? m_renderer->View() : nullptr;
    if (view == nullptr) {
        return;
    }
    if (m_count == 0) {
        view->ClearSelection();
    }
    view->UpdateVisibleRange();
    view->Relayout();
    // A renderer with ownerInvalidate set is spared this repaint, though Relayout can still cause
    // one when a scroll bar appears or disappears.
    if (!m_renderer->ownerInvalidate) {
        view->Invalidate();
    }
}

void TSimpleSelectionManager::Select(std::int32_t index, bool select) {
    if (select) {
        m_selected.insert(index);
    } else {
        m_selected.erase(index);
    }
}

TCustomViewRenderer::~TCustomViewRenderer() {
    // The view may already have moved to another renderer, so it is told to let go only if it
    // still points here. SetRenderer then also clears m_view on this object, which is still intact
    // at this point.
    if (m_view != nullptr && m_view->Renderer() == this) {
        m_view->SetRenderer(nullptr);
    }
}

// Both branches go through TCustomView::SetRenderer, so the link is changed in one place. Passing
// null detaches the renderer from its present view.
void TCustomViewRenderer::SetView(TCustomView* view) {
    if (view != nullptr) {
        view->SetRenderer(this);
    } else if (m_view != nullptr) {
        m_view->SetRenderer(nullptr);
    }
}

void TCustomViewRenderer::InvalidateView() {
    // Nothing is requested during an update block, since EndUpdate repaints when the block closes.
    if (m_view != nullptr && m_view->HandleAllocated() && !m_view->Updating()) {
        m_view->Invalidate();
    }
}

void TCustomViewRenderer::PaintBackground(gui::TCanvas& canvas, const gui::TRect& rect) {
    canvas.brush.style = gui::TBrushStyle::bsSolid;
    canvas.brush.color = m_view != nullptr ? m_view->color : gui::clWindow;
    canvas.FillRect(rect);
}

TCustomView::TCustomView()
    : m_control(new gui::TWinControl(static_cast<gui::TControlHandler*>(this))) {}

TCustomView::~TCustomView() {
    // The message goes out while the renderer is still attached. Its back pointer is cleared
    // afterwards, so that a renderer that outlives the view does not call into it from its own
    // destructor.
    TMessage destroying{WM_DESTROY, 0, 0, 0};
    Dispatch(destroying);
    if (m_renderer != nullptr) {
        m_renderer->m_view = nullptr;
    }
}

// Keeps the link one to one: the old renderer loses its view, and a renderer taken from another
// view is removed from that view first. Neither renderer is deleted here.
void TCustomView::SetRenderer(TCustomViewRenderer* renderer) {
    if (renderer == m_renderer) {
        return;
    }
    if (m_renderer != nullptr) {
        m_renderer->m_view = nullptr;
    }
    m_renderer = renderer;
    if (m_renderer != nullptr) {
        // Without this step two views would hold the same renderer, while its m_view could name
        // just one of them.
        if (m_renderer->m_view != nullptr && m_renderer->m_view != this) {
            m_renderer->m_view->m_renderer = nullptr;
        }
        m_renderer->m_view = this;
        // m_view is set before this call so that the renderer can use its view in it, and Relayout
        // follows so that whatever the renderer sets up here counts in the measuring.
        m_renderer->ViewAttached();
        Relayout();
    }
    Invalidate();
}

void TCustomView::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width,
                            std::int32_t height) {
    m_control->SetBounds(left, top, width, height);
    DoResize();
}

std::int32_t TCustomView::ClientWidth() const {
    return m_control->ClientWidth();
}

std::int32_t TCustomView::ClientHeight() const {
    return m_control->ClientHeight();
}

bool TCustomView::Focused() const {
    // A negative override means the control is asked; 0 forces unfocused and a positive value
    // forces focused.
    return m_focusOverride >= 0 ? m_focusOverride != 0 : m_control->Focused();
}

void TCustomView::EndUpdate() {
    // An unmatched call does nothing because the count cannot drop below zero. In nested blocks
    // only the outermost end repaints, and the count is already 0 by then, as Invalidate requires.
    if (m_updateCount > 0 && --m_updateCount == 0) {
        Invalidate();
    }
}

void TCustomView::SetVertScrollPos(std::int32_t pos) {
    // Limits the offset to the scrollable range: with content 1000 high and a client height of
    // 300, a request for 900 gives 700. Content shorter than the client gives 0.
    m_vScroll = std::max(0, std::min(pos, std::max(0, m_contentHeight - ClientHeight())));
    if (m_renderer != nullptr) {
        std::int32_t top = 0;
        const std::int32_t index = m_renderer->ItemAtPosition(m_vScroll, top);
        // The top row must follow the offset because Relayout computes the offset back from
        // m_topIndex. A negative result, meaning no row was found, becomes row 0.
        m_topIndex = std::max(0, index);
    }
    UpdateScrollBars();
    Invalidate();
}

void TCustomView::SetHorzScrollPos(std::int32_t pos) {
    m_hScroll = std::max(0, std::min(pos, std::max(0, m_contentWidth - ClientWidth())));
    UpdateScrollBars();
    Invalidate();
}

void TCustomView::UpdateScrollBars() {
    // If setting a bar leads back here through DoResize and Relayout, the flag ends the nested
    // call at once.
    if (m_updatingScrollBars) {
        return;
    }
    m_updatingScrollBars = true;
    const bool verticalBefore = m_control->ScrollBarShown(true);
    const bool horizontalBefore = m_control->ScrollBarShown(false);
    m_control->SetScrollBar(true, m_contentHeight, ClientHeight(), m_vScroll);
    m_control->SetScrollBar(false, m_contentWidth, ClientWidth(), m_hScroll);
    m_updatingScrollBars = false;
    // A bar that came or went changed the client area: the layout follows it once.
    if (m_control->ScrollBarShown(true) != verticalBefore ||
        m_control->ScrollBarShown(false) != horizontalBefore) {
        // The flag is already cleared, so the UpdateScrollBars call inside Relayout takes effect
        // and writes ranges that match the new client size.
        Relayout();
        Invalidate();
    }
}

// Returns true for a navigation key even when there is no row to move to, and false for other
// keys, which leave selection and focus alone.
bool TCustomView::MoveFocusByKey(std::uint16_t key, gui::TShiftState shift) {
    if (key != gui::VK_UP && key != gui::VK_DOWN && key != gui::VK_PRIOR && key != gui::VK_NEXT &&
        key != gui::VK_HOME && key != gui::VK_END) {
        return false;
    }
    const std::int32_t count = Items() != nullptr ? Items()->GetCount() : 0;
    if (m_renderer == nullptr || count == 0) {
        return true;
    }
    // Here -1 stands for no focused row. An index left over from a longer list is pulled back to
    // the last row, so 14 in a list of 10 becomes 9.
    const std::int32_t current = std::clamp(m_focused, -1, count - 1);
    std::int32_t target = current;
    // Turns a content pixel into a row. The pixel is first limited to the content; if the renderer
    // still finds no row, the original y decides between the first and the last one.
    const auto rowAt = [&](std::int32_t y) {
        std::int32_t top = 0;
        const std::int32_t row =
            m_renderer->ItemAtPosition(std::clamp(y, 0, std::max(0, m_contentHeight - 1)), top);
        return row < 0 ? (y <= 0 ? 0 : count - 1) : row;
    };
    switch (key) {
        case gui::VK_UP:
            target = current <= 0 ? 0 : current - 1;
            break;
        case gui::VK_DOWN:
            target = current < 0 ? 0 : std::min(count - 1, current + 1);
            break;
        case gui::VK_HOME:
            target = 0;
            break;
        case gui::VK_END:
            target = count - 1;
            break;
        case gui::VK_PRIOR:
            // Looks one client height above the top of the current row. With rows 20 high, a
            // client height of 100 and row 10 focused, pixel 200 - 100 = 100 falls in row 5. The
            // minimum of 1 keeps the key working when the client height is 0.
            target = current <= 0
                         ? 0
                         : rowAt(m_renderer->GetItemOffset(current) - std::max(1, ClientHeight()));
            break;
        default:
            // Measures from the last pixel of the current row: in the same setup 200 + 20 - 1 +
            // 100 = 319, which falls in row 15.
            target = current < 0 ? 0
                                 : rowAt(m_renderer->GetItemOffset(current) +
                                         m_renderer->MeasureItem(current) - 1 +
                                         std::max(1, ClientHeight()));
            break;
    }
    // With Ctrl held, earlier selections are kept, unless SelectItem drops them because
    // multi-select is off.
    if ((shift & gui::ssCtrl) == 0) {
        ClearSelection();
    }
    SelectItem(target, true);
    ScrollIntoView(target);
    return true;
}

void TCustomView::SetSelectionManager(ISelectionManager* manager) {
    // Null falls back to the view's own manager, so the selection methods can use m_selection
    // without testing it.
    m_selection = manager != nullptr ? manager : &m_ownSelection;
    Invalidate();
}

std::int32_t TCustomView::GetSelectedCount() const {
    return m_selection->SelectedCount();
}

bool TCustomView::GetSelected(std::int32_t index) const {
    return m_selection->IsSelected(index);
}

void TCustomView::FocusItem(std::int32_t index) {
    if (index == m_focused) {
        return;
    }
    // Both the row that loses focus and the one that gains it need repainting. InvalidateItem
    // ignores an index of -1, so no special case is needed for having no focus.
    InvalidateItem(m_focused);
    m_focused = index;
    InvalidateItem(m_focused);
}

template <class F>
void TCustomView::WithSelectionNotice(F&& input) {
    // Comparing a counter gives one callback per input, however many steps it took. A plain click
    // runs ClearSelection and SelectItem, which raises the counter by two but notifies once. The
    // counter records calls, not differences, so clicking the selected row again also notifies.
    // SelectItem called outside this wrapper does not fire the callback.
    const std::uint64_t before = m_selectionChanges;
    input();
    if (m_selectionChanges != before && onSelectionChanged) {
        onSelectionChanged(*this);
    }
}

void TCustomView::SelectItem(std::int32_t index, bool select) {
    ++m_selectionChanges;
    // In single-select mode the old selection goes first, unless this row is already the sole one
    // selected. With row 3 selected, choosing 5 clears and repaints the view, while choosing 3
    // again skips both.
    if (select && !m_multiSelect && m_selection->SelectedCount() > 0 &&
        !(m_selection->SelectedCount() == 1 && m_selection->IsSelected(index))) {
        m_selection->Clear();
        Invalidate();
    }
    m_selection->Select(index, select);
    InvalidateItem(index);
    // Deselecting a row leaves the focus where it is.
    if (select) {
        FocusItem(index);
    }
}

void TCustomView::SetMultiSelect(bool value) {
    if (value == m_multiSelect) {
        return;
    }
    m_multiSelect = value;
    if (!value && m_selection->SelectedCount() > 1) {
        // The focused row (when selected) stays the selection.
        const bool keepFocused = m_focused >= 0 && m_selection->IsSelected(m_focused);
        // Whether the focused row was selected had to be read before this call, which empties the
        // manager.
        ClearSelection();
        if (keepFocused) {
            SelectItem(m_focused, true);
        }
    }
}

void TCustomView::ClearSelection() {
    ++m_selectionChanges;
    m_selection->Clear();
    Invalidate();
}

// Scrolls by the least amount needed. With a client height of 100 and offset 0, a row at 120 to
// 140 sets the offset to 40, while a row above the view is aligned to the top edge. An index out
// of range is ignored.
void TCustomView::ScrollIntoView(std::int32_t index) {
    if (m_renderer == nullptr || Items() == nullptr || index < 0 || index >= Items()->GetCount()) {
        return;
    }
    const std::int32_t top = m_renderer->GetItemOffset(index);
    const std::int32_t bottom = top + m_renderer->MeasureItem(index);
    if (top < m_vScroll) {
        SetVertScrollPos(top);
    } else if (bottom > m_vScroll + ClientHeight()) {
        SetVertScrollPos(bottom - ClientHeight());
    }
}

void TCustomView::InvalidateItem(std::int32_t index) {
    if (m_renderer == nullptr || Items() == nullptr || index < 0 || index >= Items()->GetCount()) {
        return;
    }
    const std::int32_t top = m_renderer->GetItemOffset(index) - m_vScroll;
    const std::int32_t height = m_renderer->MeasureItem(index);
    // A row entirely above or below the client area has nothing to repaint.
    if (top + height <= 0 || top >= ClientHeight()) {
        return;
    }
    m_control->InvalidateRect(gui::TRect{0, top, ClientWidth(), top + height});
}

void TCustomView::Invalidate() {
    // Requests made during an update block are dropped, not queued; EndUpdate makes up for them
    // with a single repaint.
    if (m_updateCount == 0) {
        m_control->Invalidate();
    }
}

void TCustomView::Relayout() {
    if (m_renderer == nullptr) {
        return;
    }
    std::int32_t width = ClientWidth();
    std::int32_t height = ClientHeight();
    // The two arguments go in as the client size and are read back as the content size.
    m_renderer->Layout(width, height);
    m_contentWidth = width;
    m_contentHeight = height;
    if (Items() == nullptr || m_topIndex >= Items()->GetCount()) {
        m_topIndex = 0;
    }
    // Anchors the offset to the top row, so that row stays in place when heights change. If rows
    // grow from 20 to 30 pixels with row 3 on top, the offset goes from 60 to 90.
    m_vScroll =
        Items() != nullptr && Items()->GetCount() > 0 ? m_renderer->GetItemOffset(m_topIndex) : 0;
    // When the content is smaller than the client the difference is negative, and the outer max
    // turns it into 0.
    m_vScroll = std::max(0, std::min(m_vScroll, m_contentHeight - ClientHeight()));
    m_hScroll = std::max(0, std::min(m_hScroll, m_contentWidth - ClientWidth()));
    UpdateScrollBars();
}

// Resets a top row that lies past the end after the list has shrunk. SetCount calls this before
// Relayout, so the renderer's Layout already runs with a valid top row.
void TCustomView::UpdateVisibleRange() {
    if (Items() != nullptr && m_topIndex >= Items()->GetCount()) {
        m_topIndex = 0;
    }
}

void TCustomView::PaintTo(gui::TBitmap& bitmap) {
    m_control->PaintTo(bitmap);
}

void TCustomView::Paint(gui::TCanvas& canvas, const gui::TRect& update) {
    PaintRect(canvas, update);
}

void TCustomView::PaintRect(gui::TCanvas& canvas, const gui::TRect& update) {
    if (m_renderer == nullptr) {
        canvas.brush.style = gui::TBrushStyle::bsSolid;
        canvas.brush.color = color;
        canvas.FillRect(update);
        return;
    }
    m_renderer->PaintBackground(canvas, update);
    TCustomViewItems* items = Items();
    if (items == nullptr || items->GetCount() == 0) {
        return;
    }
    std::int32_t top = 0;
    // Starts at the row under the upper edge of the update area instead of row 0. The renderer
    // works in content pixels, hence the added offset, and reports that row's own top through the
    // second argument.
    std::int32_t index = m_renderer->ItemAtPosition(update.top + m_vScroll, top);
    // Rows span the full content width and slide left with the scroll: client 200, content 500 and
    // offset 100 give a row from -100 to 400.
    const std::int32_t right = std::max(ClientWidth(), m_contentWidth) - m_hScroll;
    while (index >= 0 && index < items->GetCount() && top - m_vScroll < update.bottom) {
        const std::int32_t height = m_renderer->MeasureItem(index);
        const gui::TRect itemRect{-m_hScroll, top - m_vScroll, right, top - m_vScroll + height};
        gui::TRect visible;
        if (gui::IntersectRect(visible, itemRect, update)) {
            m_renderer->PaintItem(canvas, index, itemRect, visible);
        }
        // A row without height would not bring top any closer to the lower edge, so the walk ends
        // here.
        if (height <= 0) {
            break;
        }
        top += height;
        ++index;
    }
}

void TCustomView::WndProc(TMessage& message) {
    if (m_renderer != nullptr) {
        m_renderer->ViewMessage(message);
    }
}

void TCustomView::DoMouseMove(gui::TShiftState shift, std::int32_t x, std::int32_t y) {
    m_cursor = gui::TPoint{x, y};
    m_shift = shift;
    // Packs y into the upper and x into the lower 32 bits. The unsigned cast stops a negative x
    // from spreading its sign bits over y.
    TMessage message{WM_MOUSEMOVE, static_cast<std::int64_t>(shift),
                     (static_cast<std::int64_t>(y) << 32) | static_cast<std::uint32_t>(x), 0};
    Dispatch(message);
    if (m_renderer != nullptr) {
        m_renderer->MouseMove(shift, x, y);
    }
}

void TCustomView::DoMouseUp(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                            std::int32_t y) {
    m_cursor = gui::TPoint{x, y};
    m_shift = shift;
    if (onMouseUp) {
        onMouseUp(button, shift, x, y);
    }
}

void TCustomView::DoMouseDown(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                              std::int32_t y) {
    m_cursor = gui::TPoint{x, y};
    m_shift = shift;
    if (button == gui::TMouseButton::mbLeft) {
        WithSelectionNotice([&] {
            TMessage message{WM_LBUTTONDOWN, static_cast<std::int64_t>(shift),
                             (static_cast<std::int64_t>(y) << 32) | static_cast<std::uint32_t>(x),
                             0};
            Dispatch(message);
            if (m_renderer != nullptr) {
                // Rows are hit-tested in content pixels: a click at y 30 with the view scrolled by
                // 200 looks up pixel 230. A click that hits no row leaves the selection as it was.
                gui::TPoint content{x + m_hScroll, y + m_vScroll};
                const std::int32_t index = m_renderer->ItemAtPoint(content);
                if (index >= 0) {
                    if ((shift & gui::ssCtrl) == 0) {
                        ClearSelection();
                    }
                    SelectItem(index, true);
                }
            }
        });
    }
    // Runs after the selection has changed and its callback has fired, so the handler sees the new
    // state. Other buttons reach it without touching the selection.
    if (onMouseDown) {
        onMouseDown(button, shift, x, y);
    }
}

void TCustomView::DoDblClick(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                             std::int32_t y) {
    m_cursor = gui::TPoint{x, y};
    m_shift = shift;
    if (button == gui::TMouseButton::mbLeft && onDblClick) {
        onDblClick();
    }
}

void TCustomView::DoMouseLeave() {
    TMessage message{CM_MOUSELEAVE, 0, 0, 0};
    Dispatch(message);
}

void TCustomView::DoKeyDown(std::uint16_t key, gui::TShiftState shift) {
    m_shift = shift;
    WithSelectionNotice([&] {
        TMessage message{WM_KEYDOWN, key, static_cast<std::int64_t>(shift), 0};
        Dispatch(message);
        // The renderer sees the key before the focus moves, and onKeyDown below runs after the
        // move.
        if (m_renderer != nullptr) {
            m_renderer->KeyDown(key, shift);
        }
        MoveFocusByKey(key, shift);
    });
    if (onKeyDown) {
        onKeyDown(key, shift);
    }
}

void TCustomView::DoKeyPress(char32_t ch) {
    if (onKeyPress) {
        onKeyPress(ch);
    }
    if (m_renderer == nullptr || ch == 0) {
        return;
    }
    WithSelectionNotice([&] {
        m_renderer->KeyPress(ch);
        // Space and the control characters, with codes up to 32, do not start or extend a speed
        // search.
        if (ch != 0 && ch > 32) {
            m_renderer->SpeedSearchChar(ch);
        }
    });
}

void TCustomView::DoResize() {
    TMessage message{WM_SIZE, 0, 0, 0};
    Dispatch(message);
    Relayout();
    Invalidate();
}

void TCustomView::DoMouseWheel(std::int32_t delta, gui::TShiftState) {
    if (m_renderer == nullptr || Items() == nullptr || Items()->GetCount() == 0 || delta == 0) {
        return;
    }
    const std::int32_t row = std::max(1, m_renderer->MeasureItem(m_topIndex));
    // A delta of 120 scrolls three rows: with rows 20 high, -120 gives 120 * 3 * 20 / 120 = 60
    // pixels down. Multiplying before dividing keeps small deltas, so 30 still moves 15 pixels,
    // and 64 bits prevent overflow on the way.
    const std::int64_t step = static_cast<std::int64_t>(-delta) * 3 * row / 120;
    DoScroll(true,
             static_cast<std::int32_t>(std::clamp<std::int64_t>(m_vScroll + step, 0, INT32_MAX)));
}

void TCustomView::DoScroll(bool vertical, std::int32_t pos) {
    if (vertical) {
        SetVertScrollPos(pos);
    } else {
        SetHorzScrollPos(pos);
    }
    // Sent after the offset is set, so the renderer reads the new position. Scrolling through
    // SetVertScrollPos directly, as ScrollIntoView does, sends no such message.
    TMessage message{vertical ? WM_VSCROLL : WM_HSCROLL, 0, 0, 0};
    Dispatch(message);
}

}  // namespace toolkit
