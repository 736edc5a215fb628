/*
 * Implements the list that drops down below a combo box: a popup that holds a self-drawn control
 * with rows, a scroll bar and a focused entry. The entries come from a TListEntries that is either
 * borrowed or the list's own. SetBounds derives the row count and scroll range from them, and the
 * other methods rely on those two values. During tracking the selection follows the pointer, and a
 * timer keeps scrolling while the button is held above or below the list. The list does not close
 * itself on a click; it reports the release through onMouseUp and leaves that to its owner.
 */
#include "toolkit/controls/DropDownListBox.h"

#include <algorithm>

#include "gui/Bitmap.h"
#include "gui/Colors.h"
#include "toolkit/graphics/BitmapTools.h"

namespace toolkit {
namespace {

std::int32_t TextRowHeight() {
    // Measured once, on first use, and kept for the life of the program.
    static const std::int32_t height = [] {
        gui::TBitmap measure(1, 1);
        return measure.Canvas().TextHeight("Xy");
    }();
    return height;
}

}  // namespace

TDropDownListBox::TDropDownListBox() : m_control(this) {
    m_popup.SetContent(m_control.NativeWidget());
    m_timer.onTimer = [this] { AutoScrollStep(); };
    SetRowCount(7);
}

TDropDownListBox::~TDropDownListBox() {
    // The timer's callback uses this object, so it is stopped before anything is torn down.
    m_timer.SetEnabled(false);
    m_popup.SetContent(nullptr);
}

// Null switches back to the list's own entries. Borrowed entries must outlive their use here. The
// bounds are recomputed because the count may differ, but from the present height: a list shrunk
// to 2 rows stays at 2 until SetRowCount asks for more.
void TDropDownListBox::SetItems(const TListEntries* items) {
    m_items = items != nullptr ? items : &m_own;
    SetBounds(m_left, m_top, m_width, m_height);
}

std::int32_t TDropDownListBox::RowHeight() const {
    std::int32_t height = TextRowHeight() + 1;
    if (m_images != nullptr) {
        height = std::max(height, m_images->height + 2);
    }
    return height;
}

// Width inside the one-pixel borders, less the scroll bar while it is shown. The bar's width is
// found as the difference between the inner width and the control's client width.
std::int32_t TDropDownListBox::ClientWidth() const {
    return std::max(
        0,
        m_width - 2 - (m_control.ScrollBarShown(true) ? m_width - 2 - m_control.ClientWidth() : 0));
}

void TDropDownListBox::SetRowCount(std::int32_t rows) {
    rows = std::clamp(rows, 1, kMaxRows);
    SetBounds(m_left, m_top, m_width, rows * RowHeight() + BorderHeight());
}

// Rounds the height down to whole rows and never shows more rows than entries. With room for 7
// rows, 20 entries give 7 rows and a highest top index of 13, while 3 entries give 3 rows and 0.
void TDropDownListBox::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width,
                                 std::int32_t height) {
    std::int32_t rows = (height - BorderHeight()) / RowHeight();
    if (rows < 1) {
        rows = 1;
    } else if (Count() < rows) {
        rows = Count();
    }
    m_rowCount = rows;
    m_maxTopIndex = std::max(0, Count() - m_rowCount);
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = BorderHeight() + rows * RowHeight();
    m_control.SetBounds(0, 0, std::max(0, m_width - 2), std::max(0, m_height - 2));
    // A shorter list or a taller box can leave the old top index past the end.
    if (m_topIndex > m_maxTopIndex) {
        m_topIndex = m_maxTopIndex;
    }
    UpdateScrollBar();
    if (m_popup.Visible()) {
        m_popup.ShowAt(gui::Bounds(m_left, m_top, m_width, m_height));
    }
}

// Out-of-range requests land on the nearest entry, which lets callers pass Count() for the last
// one. An empty list gives -1.
void TDropDownListBox::SetItemIndex(std::int32_t index) {
    if (index == m_itemIndex) {
        return;
    }
    const std::int32_t old = m_itemIndex;
    // The inner max keeps the upper bound from dropping below the lower one, which std::clamp does
    // not allow.
    m_itemIndex = std::clamp(index, 0, std::max(0, Count() - 1));
    if (Count() == 0) {
        m_itemIndex = -1;
    }
    ScrollIntoView(m_itemIndex >= old);
}

// Scrolls only if the entry is out of view. Moving down puts it in the bottom row, moving up in
// the top row: with 7 rows, going down to entry 9 makes 9 - 7 + 1 = 3 the top index.
void TDropDownListBox::ScrollIntoView(bool downward) {
    if (m_itemIndex >= 0 &&
        (m_itemIndex < m_topIndex || m_itemIndex > m_topIndex + m_rowCount - 1)) {
        m_topIndex = downward ? std::max(0, m_itemIndex - m_rowCount + 1) : m_itemIndex;
    }
    UpdateScrollBar();
    m_control.Invalidate();
}

void TDropDownListBox::UpdateScrollBar() {
    if (m_barMax == m_maxTopIndex && m_barPos == m_topIndex) {
        return;
    }
    m_barMax = m_maxTopIndex;
    m_barPos = m_topIndex;
    // The range is the number of entries again: 13 + 7 = 20 in a list of 20 with 7 rows.
    m_control.SetScrollBar(true, m_maxTopIndex + m_rowCount, m_rowCount, m_topIndex);
}

void TDropDownListBox::SetTopIndex(std::int32_t top) {
    m_topIndex = std::clamp(top, 0, m_maxTopIndex);
    UpdateScrollBar();
    m_control.Invalidate();
}

void TDropDownListBox::Scrolled(bool vertical, std::int32_t pos) {
    if (vertical) {
        // The bar already stands at pos. Recording that first means it is set again only if
        // SetTopIndex had to clamp the value.
        m_barPos = pos;
        SetTopIndex(pos);
    }
}

void TDropDownListBox::MouseWheel(std::int32_t delta, gui::TShiftState) {
    // A full notch is 120. Smaller deltas from fine-grained wheels count as one whole notch, so
    // they are not lost. Only the view scrolls; the selection stays.
    const std::int32_t notches = delta / 120 != 0 ? delta / 120 : (delta > 0 ? 1 : -1);
    SetTopIndex(m_topIndex - notches * kWheelScrollLines);
}

void TDropDownListBox::KeyDown(std::uint16_t& key, gui::TShiftState) {
    m_pointerInsideOrKey = true;
    switch (key) {
        case gui::VK_PRIOR:
            // Pages overlap by one row: with 7 rows, Page Up from entry 10 goes to 4.
            SetItemIndex(m_itemIndex - m_rowCount + 1);
            break;
        case gui::VK_NEXT:
            SetItemIndex(m_itemIndex + m_rowCount - 1);
            break;
        case gui::VK_END:
            SetItemIndex(Count());
            break;
        case gui::VK_HOME:
            SetItemIndex(0);
            break;
        case gui::VK_LEFT:
        case gui::VK_UP:
            SetItemIndex(m_itemIndex - 1);
            break;
        case gui::VK_RIGHT:
        case gui::VK_DOWN:
            SetItemIndex(m_itemIndex + 1);
            break;
        default:
            break;
    }
    m_control.Invalidate();
}

// May return an index past the last entry; SetItemIndex clamps it.
std::int32_t TDropDownListBox::RowAt(std::int32_t y) const {
    return m_topIndex + y / RowHeight();
}

void TDropDownListBox::MouseDown(gui::TMouseButton button, gui::TShiftState, std::int32_t,
                                 std::int32_t) {
    if (button != gui::TMouseButton::mbLeft) {
        return;
    }
    m_buttonDown = true;
    if (!m_tracking) {
        BeginTracking();
    }
}

void TDropDownListBox::DblClick(gui::TMouseButton button, gui::TShiftState, std::int32_t,
                                std::int32_t y) {
    // The second press of a double click starts no tracking of its own.
    if (button == gui::TMouseButton::mbLeft && RowAt(y) == m_itemIndex && onDblClick) {
        onDblClick(*this);
    }
}

void TDropDownListBox::MouseMove(gui::TShiftState shift, std::int32_t x, std::int32_t y) {
    if (!m_tracking) {
        return;
    }
    // The button counts as held if either the event or an earlier MouseDown says so.
    const bool held = (shift & gui::ssLeft) != 0 || m_buttonDown;
    const std::int32_t width = ClientWidth();
    const std::int32_t height = ClientHeight();
    // With the button held the selection follows the pointer even beside the list; otherwise the
    // pointer must be within its width.
    if (held || (x >= 0 && x <= width)) {
        const std::int32_t clampedY = std::clamp(y, 0, std::max(0, height - 1));
        SetItemIndex(RowAt(clampedY));
    }
    m_lastY = y;
    const bool inside = x >= 0 && x < width && y >= 0 && y < height;
    if (inside != m_pointerInsideOrKey) {
        m_pointerInsideOrKey = inside;
        m_control.Invalidate();
    }
    if (held) {
        AutoScroll();
    }
}

// Moves one entry at once and sets the timer for the next step. The farther out the pointer, the
// shorter the wait: 1 pixel gives 185, 10 give 50, and 14 or more give 0.
void TDropDownListBox::AutoScroll() {
    std::int32_t distance = 0;
    std::int32_t direction = 0;
    if (m_lastY < 0) {
        distance = -m_lastY;
        direction = -1;
    } else if (m_lastY >= ClientHeight()) {
        distance = m_lastY - ClientHeight() + 1;
        direction = 1;
    }
    if (direction == 0) {
        StopAutoScroll();
        return;
    }
    SetItemIndex(m_itemIndex + direction);
    m_autoScrollInterval = std::max(0, 200 - 15 * distance);
    m_autoScrolling = true;
    // Switched off and on so that the wait starts afresh with the new interval.
    m_timer.SetEnabled(false);
    m_timer.SetInterval(m_autoScrollInterval);
    m_timer.SetEnabled(true);
}

// Works from the last pointer position, so scrolling goes on while the pointer rests outside.
void TDropDownListBox::AutoScrollStep() {
    if (m_autoScrolling) {
        AutoScroll();
    }
}

void TDropDownListBox::StopAutoScroll() {
    m_timer.SetEnabled(false);
    m_autoScrolling = false;
}

void TDropDownListBox::EndTracking() {
    if (m_tracking) {
        StopAutoScroll();
        m_tracking = false;
    }
}

void TDropDownListBox::CancelMode() {
    EndTracking();
    m_buttonDown = false;
}

void TDropDownListBox::MouseUp(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                               std::int32_t y) {
    if (button == gui::TMouseButton::mbLeft) {
        m_buttonDown = false;
        if (m_tracking) {
            EndTracking();
            // A release above or below the list keeps the entry reached by auto-scrolling.
            if (y >= 0 && y < ClientHeight()) {
                SetItemIndex(RowAt(y));
            }
        }
    }
    m_control.Invalidate();
    if (onMouseUp) {
        // Comes last, after tracking has ended and the entry is set, because the handler may hide
        // the list.
        onMouseUp(*this, button, shift, x, y);
    }
}

void TDropDownListBox::ShowAt(std::int32_t screenLeft, std::int32_t screenTop) {
    m_left = screenLeft;
    m_top = screenTop;
    m_pointerInsideOrKey = false;
    m_popup.ShowAt(gui::Bounds(m_left, m_top, m_width, m_height));
    ScrollIntoView(true);
}

void TDropDownListBox::Hide() {
    // Stops the auto-scroll timer and drops the button state, so neither survives into the next
    // opening.
    CancelMode();
    m_popup.Hide();
}

bool TDropDownListBox::Visible() const {
    return m_popup.Visible();
}

void TDropDownListBox::Paint(gui::TCanvas& canvas, const gui::TRect&) {
    canvas.brush.color = gui::clWindow;
    canvas.FillRect(gui::TRect{0, 0, m_control.ClientWidth(), m_control.ClientHeight()});
    const std::int32_t rowHeight = RowHeight();
    // Tries one row beyond the full ones; the Count() test ends the loop at the last entry.
    for (std::int32_t row = 0; row <= m_rowCount; ++row) {
        const std::int32_t index = m_topIndex + row;
        if (index >= Count()) {
            break;
        }
        DrawItem(canvas, index,
                 gui::TRect{0, row * rowHeight, m_control.ClientWidth(), (row + 1) * rowHeight});
    }
}

void TDropDownListBox::DrawItem(gui::TCanvas& canvas, std::int32_t index, const gui::TRect& rect) {
    const bool focusRow = index == m_itemIndex;
    const bool highlighted = focusRow && ShowsSelectionHighlighted();
    const std::string text = m_items->Get(index);
    constexpr std::uint32_t kFlags =
        gui::DT_SINGLELINE | gui::DT_END_ELLIPSIS | gui::DT_NOPREFIX | gui::DT_VCENTER;
    gui::TRect textRect = rect;
    if (m_images != nullptr) {
        std::int32_t imageIndex = -1;
        if (onFetchItemImage) {
            onFetchItemImage(*this, index, imageIndex);
        }
        // Two pixels on either side of the image. The column is reserved even for an entry without
        // one, so the texts line up.
        const std::int32_t column = m_images->width + 4;
        canvas.brush.color = gui::clWindow;
        canvas.FillRect(gui::TRect{rect.left, rect.top, rect.left + column, rect.bottom});
        if (const TMaskedBitmap* image = m_images->GetBitmap(imageIndex)) {
            TLayerBitmap layer(m_images->width, m_images->height, TPixelFormat::pf24bit);
            layer.Fill(gui::ResolveSystemColor(gui::clWindow));
            if (highlighted) {
                // Tints a copy, because the image belongs to the shared list.
                TMaskedBitmap tinted = *image;
                TintBitmap(gui::ResolveSystemColor(gui::clHighlight), tinted.image, 128);
                tinted.DrawOnBitmap(layer, 0, 0);
            } else {
                image->DrawOnBitmap(layer, 0, 0);
            }
            gui::TBitmap bitmap;
            layer.SaveToBitmap(bitmap);
            canvas.Draw(rect.left + 2, rect.top + (rect.Height() - m_images->height) / 2, bitmap);
        }
        textRect.left += column;
        gui::TRect measure{textRect.left + 2, textRect.top + 2, textRect.right - 2,
                           textRect.bottom - 2};
        // DT_CALCRECT draws nothing and shrinks the rectangle to the text. With images, the
        // highlight and focus frame thus hug the text instead of filling the row.
        canvas.DrawText(measure, text, kFlags | gui::DT_CALCRECT);
        const std::int32_t height = measure.Height();
        measure.top = rect.top + (rect.Height() - height) / 2;
        measure.bottom = measure.top + height;
        textRect = gui::TRect{measure.left - 2, measure.top - 2,
                              std::min(rect.right, measure.right + 2), measure.bottom + 2};
    }
    canvas.brush.color = highlighted ? gui::clHighlight : gui::clWindow;
    canvas.FillRect(textRect);
    canvas.font.color = highlighted ? gui::clHighlightText : gui::clWindowText;
    gui::TRect inner{textRect.left + 2, textRect.top, textRect.right - 2, textRect.bottom};
    canvas.DrawText(inner, text, kFlags);
    if (focusRow) {
        canvas.DrawFocusRect(textRect);
    }
}

}  // namespace toolkit
