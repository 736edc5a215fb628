#include "viewbase/CustomView.h"

#include <algorithm>
#include <cstdint>

namespace toolkit {

TCustomViewItem* TCustomViewItems::GetItem(std::int32_t index) {
    TCustomView* view = renderer_ != nullptr ? renderer_->View() : nullptr;
    const bool selected = view != nullptr && view->GetSelected(index);
    const bool focused = view != nullptr && index == view->FocusedIndex();
    return FetchItem(index, selected, focused);
}

TCustomViewItem* TCustomViewItems::FetchItem(std::int32_t index, bool selected, bool focused) {
    TCustomViewItem* item = GetCurrentItem();
    item->index = index;
    item->selected = selected;
    item->focused = focused;
    ItemChanged();
    return item;
}

void TCustomViewItems::SetCount(std::int32_t count) {
    if (count == count_) {
        return;
    }
    count_ = std::max(0, count);
    TCustomView* view = renderer_ != nullptr ? renderer_->View() : nullptr;
    if (view == nullptr) {
        return;
    }
    if (count_ == 0) {
        view->ClearSelection();
    }
    view->UpdateVisibleRange();
    view->Relayout();
    if (!renderer_->ownerInvalidate) {
        view->Invalidate();
    }
}

void TSimpleSelectionManager::Select(std::int32_t index, bool select) {
    if (select) {
        selected_.insert(index);
    } else {
        selected_.erase(index);
    }
}

TCustomViewRenderer::~TCustomViewRenderer() {
    if (view_ != nullptr && view_->Renderer() == this) {
        view_->SetRenderer(nullptr);
    }
}

void TCustomViewRenderer::SetView(TCustomView* view) {
    if (view != nullptr) {
        view->SetRenderer(this);
    } else if (view_ != nullptr) {
        view_->SetRenderer(nullptr);
    }
}

void TCustomViewRenderer::InvalidateView() {
    if (view_ != nullptr && view_->HandleAllocated() && !view_->Updating()) {
        view_->Invalidate();
    }
}

void TCustomViewRenderer::PaintBackground(gui::TCanvas& canvas, const gui::TRect& rect) {
    canvas.brush.style = gui::TBrushStyle::bsSolid;
    canvas.brush.color = view_ != nullptr ? view_->color : gui::clWindow;
    canvas.FillRect(rect);
}

TCustomView::TCustomView()
    : control_(new gui::TWinControl(static_cast<gui::TControlHandler*>(this))) {}

TCustomView::~TCustomView() {
    TMessage destroying{WM_DESTROY, 0, 0, 0};
    Dispatch(destroying);
    if (renderer_ != nullptr) {
        renderer_->view_ = nullptr;
    }
}

void TCustomView::SetRenderer(TCustomViewRenderer* renderer) {
    if (renderer == renderer_) {
        return;
    }
    if (renderer_ != nullptr) {
        renderer_->view_ = nullptr;
    }
    renderer_ = renderer;
    if (renderer_ != nullptr) {
        if (renderer_->view_ != nullptr && renderer_->view_ != this) {
            renderer_->view_->renderer_ = nullptr;
        }
        renderer_->view_ = this;
        renderer_->ViewAttached();
        Relayout();
    }
    Invalidate();
}

void TCustomView::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width,
                            std::int32_t height) {
    control_->SetBounds(left, top, width, height);
    DoResize();
}

std::int32_t TCustomView::ClientWidth() const {
    return control_->ClientWidth();
}

std::int32_t TCustomView::ClientHeight() const {
    return control_->ClientHeight();
}

bool TCustomView::Focused() const {
    return focusOverride_ >= 0 ? focusOverride_ != 0 : control_->Focused();
}

void TCustomView::EndUpdate() {
    if (updateCount_ > 0 && --updateCount_ == 0) {
        Invalidate();
    }
}

void TCustomView::SetVertScrollPos(std::int32_t pos) {
    vScroll_ = std::max(0, std::min(pos, std::max(0, contentHeight_ - ClientHeight())));
    if (renderer_ != nullptr) {
        std::int32_t top = 0;
        const std::int32_t index = renderer_->ItemAtPosition(vScroll_, top);
        topIndex_ = std::max(0, index);
    }
    UpdateScrollBars();
    Invalidate();
}

void TCustomView::SetHorzScrollPos(std::int32_t pos) {
    hScroll_ = std::max(0, std::min(pos, std::max(0, contentWidth_ - ClientWidth())));
    UpdateScrollBars();
    Invalidate();
}

void TCustomView::UpdateScrollBars() {
    if (updatingScrollBars_) {
        return;
    }
    updatingScrollBars_ = true;
    const bool verticalBefore = control_->ScrollBarShown(true);
    const bool horizontalBefore = control_->ScrollBarShown(false);
    control_->SetScrollBar(true, contentHeight_, ClientHeight(), vScroll_);
    control_->SetScrollBar(false, contentWidth_, ClientWidth(), hScroll_);
    updatingScrollBars_ = false;
    // A bar that came or went changed the client area: the layout follows it once.
    if (control_->ScrollBarShown(true) != verticalBefore ||
        control_->ScrollBarShown(false) != horizontalBefore) {
        Relayout();
        Invalidate();
    }
}

bool TCustomView::MoveFocusByKey(std::uint16_t key, gui::TShiftState shift) {
    if (key != gui::VK_UP && key != gui::VK_DOWN && key != gui::VK_PRIOR && key != gui::VK_NEXT &&
        key != gui::VK_HOME && key != gui::VK_END) {
        return false;
    }
    const std::int32_t count = Items() != nullptr ? Items()->GetCount() : 0;
    if (renderer_ == nullptr || count == 0) {
        return true;
    }
    const std::int32_t current = std::clamp(focused_, -1, count - 1);
    std::int32_t target = current;
    const auto rowAt = [&](std::int32_t y) {
        std::int32_t top = 0;
        const std::int32_t row =
            renderer_->ItemAtPosition(std::clamp(y, 0, std::max(0, contentHeight_ - 1)), top);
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
            target = current <= 0
                         ? 0
                         : rowAt(renderer_->GetItemOffset(current) - std::max(1, ClientHeight()));
            break;
        default:
            target = current < 0
                         ? 0
                         : rowAt(renderer_->GetItemOffset(current) +
                                 renderer_->MeasureItem(current) - 1 + std::max(1, ClientHeight()));
            break;
    }
    if ((shift & gui::ssCtrl) == 0) {
        ClearSelection();
    }
    SelectItem(target, true);
    ScrollIntoView(target);
    return true;
}

void TCustomView::SetSelectionManager(ISelectionManager* manager) {
    selection_ = manager != nullptr ? manager : &ownSelection_;
    Invalidate();
}

std::int32_t TCustomView::GetSelectedCount() const {
    return selection_->SelectedCount();
}

bool TCustomView::GetSelected(std::int32_t index) const {
    return selection_->IsSelected(index);
}

void TCustomView::FocusItem(std::int32_t index) {
    if (index == focused_) {
        return;
    }
    InvalidateItem(focused_);
    focused_ = index;
    InvalidateItem(focused_);
}

template <class F>
void TCustomView::WithSelectionNotice(F&& input) {
    const std::uint64_t before = selectionChanges_;
    input();
    if (selectionChanges_ != before && onSelectionChanged) {
        onSelectionChanged(*this);
    }
}

void TCustomView::SelectItem(std::int32_t index, bool select) {
    ++selectionChanges_;
    selection_->Select(index, select);
    InvalidateItem(index);
    if (select) {
        FocusItem(index);
    }
}

void TCustomView::ClearSelection() {
    ++selectionChanges_;
    selection_->Clear();
    Invalidate();
}

void TCustomView::ScrollIntoView(std::int32_t index) {
    if (renderer_ == nullptr || Items() == nullptr || index < 0 || index >= Items()->GetCount()) {
        return;
    }
    const std::int32_t top = renderer_->GetItemOffset(index);
    const std::int32_t bottom = top + renderer_->MeasureItem(index);
    if (top < vScroll_) {
        SetVertScrollPos(top);
    } else if (bottom > vScroll_ + ClientHeight()) {
        SetVertScrollPos(bottom - ClientHeight());
    }
}

void TCustomView::InvalidateItem(std::int32_t index) {
    if (renderer_ == nullptr || Items() == nullptr || index < 0 || index >= Items()->GetCount()) {
        return;
    }
    const std::int32_t top = renderer_->GetItemOffset(index) - vScroll_;
    const std::int32_t height = renderer_->MeasureItem(index);
    if (top + height <= 0 || top >= ClientHeight()) {
        return;
    }
    control_->InvalidateRect(gui::TRect{0, top, ClientWidth(), top + height});
}

void TCustomView::Invalidate() {
    if (updateCount_ == 0) {
        control_->Invalidate();
    }
}

void TCustomView::Relayout() {
    if (renderer_ == nullptr) {
        return;
    }
    std::int32_t width = ClientWidth();
    std::int32_t height = ClientHeight();
    renderer_->Layout(width, height);
    contentWidth_ = width;
    contentHeight_ = height;
    if (Items() == nullptr || topIndex_ >= Items()->GetCount()) {
        topIndex_ = 0;
    }
    vScroll_ =
        Items() != nullptr && Items()->GetCount() > 0 ? renderer_->GetItemOffset(topIndex_) : 0;
    vScroll_ = std::max(0, std::min(vScroll_, contentHeight_ - ClientHeight()));
    hScroll_ = std::max(0, std::min(hScroll_, contentWidth_ - ClientWidth()));
    UpdateScrollBars();
}

void TCustomView::UpdateVisibleRange() {
    if (Items() != nullptr && topIndex_ >= Items()->GetCount()) {
        topIndex_ = 0;
    }
}

void TCustomView::PaintTo(gui::TBitmap& bitmap) {
    control_->PaintTo(bitmap);
}

void TCustomView::Paint(gui::TCanvas& canvas, const gui::TRect& update) {
    PaintRect(canvas, update);
}

void TCustomView::PaintRect(gui::TCanvas& canvas, const gui::TRect& update) {
    if (renderer_ == nullptr) {
        canvas.brush.style = gui::TBrushStyle::bsSolid;
        canvas.brush.color = color;
        canvas.FillRect(update);
        return;
    }
    renderer_->PaintBackground(canvas, update);
    TCustomViewItems* items = Items();
    if (items == nullptr || items->GetCount() == 0) {
        return;
    }
    std::int32_t top = 0;
    std::int32_t index = renderer_->ItemAtPosition(update.top + vScroll_, top);
    const std::int32_t right = std::max(ClientWidth(), contentWidth_) - hScroll_;
    while (index >= 0 && index < items->GetCount() && top - vScroll_ < update.bottom) {
        const std::int32_t height = renderer_->MeasureItem(index);
        const gui::TRect itemRect{-hScroll_, top - vScroll_, right, top - vScroll_ + height};
        gui::TRect visible;
        if (gui::IntersectRect(visible, itemRect, update)) {
            renderer_->PaintItem(canvas, index, itemRect, visible);
        }
        if (height <= 0) {
            break;
        }
        top += height;
        ++index;
    }
}

void TCustomView::WndProc(TMessage& message) {
    if (renderer_ != nullptr) {
        renderer_->ViewMessage(message);
    }
}

void TCustomView::DoMouseMove(gui::TShiftState shift, std::int32_t x, std::int32_t y) {
    cursor_ = gui::TPoint{x, y};
    shift_ = shift;
    TMessage message{WM_MOUSEMOVE, static_cast<std::int64_t>(shift),
                     (static_cast<std::int64_t>(y) << 32) | static_cast<std::uint32_t>(x), 0};
    Dispatch(message);
    if (renderer_ != nullptr) {
        renderer_->MouseMove(shift, x, y);
    }
}

void TCustomView::DoMouseUp(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                            std::int32_t y) {
    cursor_ = gui::TPoint{x, y};
    shift_ = shift;
    if (onMouseUp) {
        onMouseUp(button, shift, x, y);
    }
}

void TCustomView::DoMouseDown(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                              std::int32_t y) {
    cursor_ = gui::TPoint{x, y};
    shift_ = shift;
    if (button == gui::TMouseButton::mbLeft) {
        WithSelectionNotice([&] {
            TMessage message{WM_LBUTTONDOWN, static_cast<std::int64_t>(shift),
                             (static_cast<std::int64_t>(y) << 32) | static_cast<std::uint32_t>(x),
                             0};
            Dispatch(message);
            if (renderer_ != nullptr) {
                gui::TPoint content{x + hScroll_, y + vScroll_};
                const std::int32_t index = renderer_->ItemAtPoint(content);
                if (index >= 0) {
                    if ((shift & gui::ssCtrl) == 0) {
                        ClearSelection();
                    }
                    SelectItem(index, true);
                }
            }
        });
    }
    if (onMouseDown) {
        onMouseDown(button, shift, x, y);
    }
}

void TCustomView::DoDblClick(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                             std::int32_t y) {
    cursor_ = gui::TPoint{x, y};
    shift_ = shift;
    if (button == gui::TMouseButton::mbLeft && onDblClick) {
        onDblClick();
    }
}

void TCustomView::DoMouseLeave() {
    TMessage message{CM_MOUSELEAVE, 0, 0, 0};
    Dispatch(message);
}

void TCustomView::DoKeyDown(std::uint16_t key, gui::TShiftState shift) {
    shift_ = shift;
    WithSelectionNotice([&] {
        TMessage message{WM_KEYDOWN, key, static_cast<std::int64_t>(shift), 0};
        Dispatch(message);
        if (renderer_ != nullptr) {
            renderer_->KeyDown(key, shift);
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
    if (renderer_ == nullptr || ch == 0) {
        return;
    }
    WithSelectionNotice([&] {
        renderer_->KeyPress(ch);
        if (ch != 0 && ch > 32) {
            renderer_->SpeedSearchChar(ch);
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
    if (renderer_ == nullptr || Items() == nullptr || Items()->GetCount() == 0 || delta == 0) {
        return;
    }
    const std::int32_t row = std::max(1, renderer_->MeasureItem(topIndex_));
    const std::int64_t step = static_cast<std::int64_t>(-delta) * 3 * row / 120;
    DoScroll(true,
             static_cast<std::int32_t>(std::clamp<std::int64_t>(vScroll_ + step, 0, INT32_MAX)));
}

void TCustomView::DoScroll(bool vertical, std::int32_t pos) {
    if (vertical) {
        SetVertScrollPos(pos);
    } else {
        SetHorzScrollPos(pos);
    }
    TMessage message{vertical ? WM_VSCROLL : WM_HSCROLL, 0, 0, 0};
    Dispatch(message);
}

}  // namespace toolkit
