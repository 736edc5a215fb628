#include "controls/DropDownListBox.h"

#include <algorithm>

#include "graphics/BitmapTools.h"
#include "gui/Bitmap.h"
#include "gui/Colors.h"

namespace toolkit {
namespace {

std::int32_t TextRowHeight() {
    static const std::int32_t height = [] {
        gui::TBitmap measure(1, 1);
        return measure.Canvas().TextHeight("Xy");
    }();
    return height;
}

}  // namespace

TDropDownListBox::TDropDownListBox() : control_(this) {
    popup_.SetContent(control_.NativeWidget());
    timer_.onTimer = [this] { AutoScrollStep(); };
    SetRowCount(7);
}

TDropDownListBox::~TDropDownListBox() {
    timer_.SetEnabled(false);
    popup_.SetContent(nullptr);
}

void TDropDownListBox::SetItems(const TListEntries* items) {
    items_ = items != nullptr ? items : &own_;
    SetBounds(left_, top_, width_, height_);
}

std::int32_t TDropDownListBox::RowHeight() const {
    std::int32_t height = TextRowHeight() + 1;
    if (images_ != nullptr) {
        height = std::max(height, images_->height + 2);
    }
    return height;
}

std::int32_t TDropDownListBox::ClientWidth() const {
    return std::max(
        0, width_ - 2 - (control_.ScrollBarShown(true) ? width_ - 2 - control_.ClientWidth() : 0));
}

void TDropDownListBox::SetRowCount(std::int32_t rows) {
    rows = std::clamp(rows, 1, kMaxRows);
    SetBounds(left_, top_, width_, rows * RowHeight() + BorderHeight());
}

void TDropDownListBox::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width,
                                 std::int32_t height) {
    std::int32_t rows = (height - BorderHeight()) / RowHeight();
    if (rows < 1) {
        rows = 1;
    } else if (Count() < rows) {
        rows = Count();
    }
    rowCount_ = rows;
    maxTopIndex_ = std::max(0, Count() - rowCount_);
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = BorderHeight() + rows * RowHeight();
    control_.SetBounds(0, 0, std::max(0, width_ - 2), std::max(0, height_ - 2));
    if (topIndex_ > maxTopIndex_) {
        topIndex_ = maxTopIndex_;
    }
    UpdateScrollBar();
    if (popup_.Visible()) {
        popup_.ShowAt(gui::Bounds(left_, top_, width_, height_));
    }
}

void TDropDownListBox::SetItemIndex(std::int32_t index) {
    if (index == itemIndex_) {
        return;
    }
    const std::int32_t old = itemIndex_;
    itemIndex_ = std::clamp(index, 0, std::max(0, Count() - 1));
    if (Count() == 0) {
        itemIndex_ = -1;
    }
    ScrollIntoView(itemIndex_ >= old);
}

void TDropDownListBox::ScrollIntoView(bool downward) {
    if (itemIndex_ >= 0 && (itemIndex_ < topIndex_ || itemIndex_ > topIndex_ + rowCount_ - 1)) {
        topIndex_ = downward ? std::max(0, itemIndex_ - rowCount_ + 1) : itemIndex_;
    }
    UpdateScrollBar();
    control_.Invalidate();
}

void TDropDownListBox::UpdateScrollBar() {
    if (barMax_ == maxTopIndex_ && barPos_ == topIndex_) {
        return;
    }
    barMax_ = maxTopIndex_;
    barPos_ = topIndex_;
    control_.SetScrollBar(true, maxTopIndex_ + rowCount_, rowCount_, topIndex_);
}

void TDropDownListBox::SetTopIndex(std::int32_t top) {
    topIndex_ = std::clamp(top, 0, maxTopIndex_);
    UpdateScrollBar();
    control_.Invalidate();
}

void TDropDownListBox::Scrolled(bool vertical, std::int32_t pos) {
    if (vertical) {
        barPos_ = pos;
        SetTopIndex(pos);
    }
}

void TDropDownListBox::MouseWheel(std::int32_t delta, gui::TShiftState) {
    const std::int32_t notches = delta / 120 != 0 ? delta / 120 : (delta > 0 ? 1 : -1);
    SetTopIndex(topIndex_ - notches * kWheelScrollLines);
}

void TDropDownListBox::KeyDown(std::uint16_t& key, gui::TShiftState) {
    pointerInsideOrKey_ = true;
    switch (key) {
        case gui::VK_PRIOR:
            SetItemIndex(itemIndex_ - rowCount_ + 1);
            break;
        case gui::VK_NEXT:
            SetItemIndex(itemIndex_ + rowCount_ - 1);
            break;
        case gui::VK_END:
            SetItemIndex(Count());
            break;
        case gui::VK_HOME:
            SetItemIndex(0);
            break;
        case gui::VK_LEFT:
        case gui::VK_UP:
            SetItemIndex(itemIndex_ - 1);
            break;
        case gui::VK_RIGHT:
        case gui::VK_DOWN:
            SetItemIndex(itemIndex_ + 1);
            break;
        default:
            break;
    }
    control_.Invalidate();
}

std::int32_t TDropDownListBox::RowAt(std::int32_t y) const {
    return topIndex_ + y / RowHeight();
}

void TDropDownListBox::MouseDown(gui::TMouseButton button, gui::TShiftState, std::int32_t,
                                 std::int32_t) {
    if (button != gui::TMouseButton::mbLeft) {
        return;
    }
    buttonDown_ = true;
    if (!tracking_) {
        BeginTracking();
    }
}

void TDropDownListBox::DblClick(gui::TMouseButton button, gui::TShiftState, std::int32_t,
                                std::int32_t y) {
    // The second press of a double click starts no tracking of its own.
    if (button == gui::TMouseButton::mbLeft && RowAt(y) == itemIndex_ && onDblClick) {
        onDblClick(*this);
    }
}

void TDropDownListBox::MouseMove(gui::TShiftState shift, std::int32_t x, std::int32_t y) {
    if (!tracking_) {
        return;
    }
    const bool held = (shift & gui::ssLeft) != 0 || buttonDown_;
    const std::int32_t width = ClientWidth();
    const std::int32_t height = ClientHeight();
    if (held || (x >= 0 && x <= width)) {
        const std::int32_t clampedY = std::clamp(y, 0, std::max(0, height - 1));
        SetItemIndex(RowAt(clampedY));
    }
    lastY_ = y;
    const bool inside = x >= 0 && x < width && y >= 0 && y < height;
    if (inside != pointerInsideOrKey_) {
        pointerInsideOrKey_ = inside;
        control_.Invalidate();
    }
    if (held) {
        AutoScroll();
    }
}

void TDropDownListBox::AutoScroll() {
    std::int32_t distance = 0;
    std::int32_t direction = 0;
    if (lastY_ < 0) {
        distance = -lastY_;
        direction = -1;
    } else if (lastY_ >= ClientHeight()) {
        distance = lastY_ - ClientHeight() + 1;
        direction = 1;
    }
    if (direction == 0) {
        StopAutoScroll();
        return;
    }
    SetItemIndex(itemIndex_ + direction);
    autoScrollInterval_ = std::max(0, 200 - 15 * distance);
    autoScrolling_ = true;
    timer_.SetEnabled(false);
    timer_.SetInterval(autoScrollInterval_);
    timer_.SetEnabled(true);
}

void TDropDownListBox::AutoScrollStep() {
    if (autoScrolling_) {
        AutoScroll();
    }
}

void TDropDownListBox::StopAutoScroll() {
    timer_.SetEnabled(false);
    autoScrolling_ = false;
}

void TDropDownListBox::EndTracking() {
    if (tracking_) {
        StopAutoScroll();
        tracking_ = false;
    }
}

void TDropDownListBox::CancelMode() {
    EndTracking();
    buttonDown_ = false;
}

void TDropDownListBox::MouseUp(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                               std::int32_t y) {
    if (button == gui::TMouseButton::mbLeft) {
        buttonDown_ = false;
        if (tracking_) {
            EndTracking();
            if (y >= 0 && y < ClientHeight()) {
                SetItemIndex(RowAt(y));
            }
        }
    }
    control_.Invalidate();
    if (onMouseUp) {
        onMouseUp(*this, button, shift, x, y);
    }
}

void TDropDownListBox::ShowAt(std::int32_t screenLeft, std::int32_t screenTop) {
    left_ = screenLeft;
    top_ = screenTop;
    pointerInsideOrKey_ = false;
    popup_.ShowAt(gui::Bounds(left_, top_, width_, height_));
    ScrollIntoView(true);
}

void TDropDownListBox::Hide() {
    CancelMode();
    popup_.Hide();
}

bool TDropDownListBox::Visible() const {
    return popup_.Visible();
}

void TDropDownListBox::Paint(gui::TCanvas& canvas, const gui::TRect&) {
    canvas.brush.color = gui::clWindow;
    canvas.FillRect(gui::TRect{0, 0, control_.ClientWidth(), control_.ClientHeight()});
    const std::int32_t rowHeight = RowHeight();
    for (std::int32_t row = 0; row <= rowCount_; ++row) {
        const std::int32_t index = topIndex_ + row;
        if (index >= Count()) {
            break;
        }
        DrawItem(canvas, index,
                 gui::TRect{0, row * rowHeight, control_.ClientWidth(), (row + 1) * rowHeight});
    }
}

void TDropDownListBox::DrawItem(gui::TCanvas& canvas, std::int32_t index, const gui::TRect& rect) {
    const bool focusRow = index == itemIndex_;
    const bool highlighted = focusRow && ShowsSelectionHighlighted();
    const std::string text = items_->Get(index);
    constexpr std::uint32_t kFlags =
        gui::DT_SINGLELINE | gui::DT_END_ELLIPSIS | gui::DT_NOPREFIX | gui::DT_VCENTER;
    gui::TRect textRect = rect;
    if (images_ != nullptr) {
        std::int32_t imageIndex = -1;
        if (onFetchItemImage) {
            onFetchItemImage(*this, index, imageIndex);
        }
        const std::int32_t column = images_->width + 4;
        canvas.brush.color = gui::clWindow;
        canvas.FillRect(gui::TRect{rect.left, rect.top, rect.left + column, rect.bottom});
        if (const TMaskedBitmap* image = images_->GetBitmap(imageIndex)) {
            TLayerBitmap layer(images_->width, images_->height, TPixelFormat::pf24bit);
            layer.Fill(gui::ResolveSystemColor(gui::clWindow));
            if (highlighted) {
                TMaskedBitmap tinted = *image;
                TintBitmap(gui::ResolveSystemColor(gui::clHighlight), tinted.image, 128);
                tinted.DrawOnBitmap(layer, 0, 0);
            } else {
                image->DrawOnBitmap(layer, 0, 0);
            }
            gui::TBitmap bitmap;
            layer.SaveToBitmap(bitmap);
            canvas.Draw(rect.left + 2, rect.top + (rect.Height() - images_->height) / 2, bitmap);
        }
        textRect.left += column;
        gui::TRect measure{textRect.left + 2, textRect.top + 2, textRect.right - 2,
                           textRect.bottom - 2};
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
