#include "render/ToolTip.h"

#include <algorithm>

#include "gui/Screen.h"

namespace toolkit {

TToolTip::TToolTip() : subclasser_(std::make_unique<TSubclasser>()) {
    showTimer_.onTimer = [this] {
        showTimer_.SetEnabled(false);
        ShowNow();
    };
    popTimer_.onTimer = [this] {
        popTimer_.SetEnabled(false);
        Pop();
    };
}

TToolTip::~TToolTip() {
    SetParent(nullptr);
}

int TToolTip::ParentMessage(TMessage& message, int phase) {
    if (phase == 0) {
        return 2;  // watched after the parent handled it
    }
    if (message.msg == WM_DESTROY) {
        SetParent(nullptr);
    } else if (message.msg == WM_MOUSEMOVE && active_ && windowCreated_) {
        // The tip shows once the mouse has rested for the initial delay.
        const auto x = static_cast<std::int32_t>(message.lParam & 0xFFFFFFFF);
        const auto y = static_cast<std::int32_t>(message.lParam >> 32);
        restPoint_ = parent_->ClientToScreen(gui::TPoint{x, y + 20});
        if (!visible_) {
            showPending_ = true;
            showTimer_.SetInterval(initialDelay_ >= 0 ? initialDelay_ : 500);
            showTimer_.SetEnabled(true);
        }
    } else if (message.msg == CM_MOUSELEAVE) {
        showPending_ = false;
        showTimer_.SetEnabled(false);
        Pop();
    }
    return 0;
}

void TToolTip::SetParent(TMessageTarget* parent) {
    if (parent == parent_) {
        return;
    }
    if (parent_ != nullptr) {
        subclasser_->Unhook(*parent_);
    }
    parent_ = parent;
    if (parent_ == nullptr) {
        DestroyWindow();
        return;
    }
    subclasser_->Hook(*parent_, [this](void*, TMessageTarget&, TMessage& m, int phase) { return ParentMessage(m, phase); },
                      nullptr);
    RecreateWindow();
}

void TToolTip::RecreateWindow() {
    if (parent_ == nullptr) {
        return;
    }
    windowCreated_ = true;
    ++recreations_;
    visible_ = false;
    window_ = std::make_unique<gui::TTipWindow>([this](gui::TCanvas& canvas, const gui::TRect& all) { Paint(canvas, all); });
}

void TToolTip::DestroyWindow() {
    windowCreated_ = false;
    visible_ = false;
    showPending_ = false;
    showTimer_.SetEnabled(false);
    popTimer_.SetEnabled(false);
    window_.reset();
}

void TToolTip::ShowNow() {
    showPending_ = false;
    ShowAt(restPoint_);
}

void TToolTip::SetStyle(TToolTipStyle value) {
    if (value != style_) {
        style_ = value;
        RecreateWindow();
    }
}

void TToolTip::SetActive(bool value) {
    active_ = value;
    if (!active_) {
        visible_ = false;
    }
}

void TToolTip::SetAlwaysTip(bool value) {
    if (value != alwaysTip_) {
        alwaysTip_ = value;
        RecreateWindow();
    }
}

void TToolTip::SetNoPrefix(bool value) {
    if (value != noPrefix_) {
        noPrefix_ = value;
        RecreateWindow();
    }
}

void TToolTip::SetText(const std::string& value) {
    if (value != text_) {
        text_ = value;
        Update();
    }
}

void TToolTip::SetTitle(const std::string& value) {
    title_ = value;
}

void TToolTip::SetTitleIcon(TToolTipIcon value) {
    titleIcon_ = value;
}

void TToolTip::SetTracking(bool value) {
    if (value != tracking_ && parent_ != nullptr) {
        tracking_ = value;
        RecreateWindow();
    }
}

void TToolTip::SetAutomaticDelay(std::int32_t ms) {
    initialDelay_ = ms;
    autoPopDelay_ = 10 * ms;
    reshowDelay_ = ms / 5;
}

void TToolTip::Update() {
    if (visible_ && GetText().empty()) {
        Pop();
    } else if (visible_ && window_) {
        window_->Repaint();
    }
}

bool TToolTip::ShowAt(gui::TPoint screenPoint) {
    if (!windowCreated_ || !active_ || GetText().empty()) {
        return false;
    }
    gui::TBitmap scratch(1, 1);
    gui::TRect rect{0, 0, 0, 0};
    if (onCustomDrawGetRect) {
        DoCustomDrawGetRect(scratch.Canvas(), rect);
        rect = gui::InflateRect(rect, 3, 2);
    } else {
        gui::TRect text{0, 0, maxTipWidth_ > 0 ? maxTipWidth_ : gui::ScreenWidth(), 0};
        scratch.Canvas().DrawText(text, GetText(), gui::DT_CALCRECT | gui::DT_WORDBREAK | gui::DT_NOPREFIX);
        rect = gui::TRect{0, 0, text.Width() + 6, text.Height() + 4};
    }
    // Kept on the desktop: up and left when it runs past, never above or left of its origin.
    rect = gui::OffsetRect(rect, screenPoint.x - rect.left, screenPoint.y - rect.top);
    const std::int32_t width = gui::ScreenWidth();
    const std::int32_t height = gui::ScreenHeight();
    if (rect.bottom > height) {
        rect = gui::OffsetRect(rect, 0, height - rect.bottom);
    }
    if (rect.right > width) {
        rect = gui::OffsetRect(rect, width - rect.right, 0);
    }
    if (rect.left < 0) {
        rect = gui::OffsetRect(rect, -rect.left, 0);
    }
    if (rect.top < 0) {
        rect = gui::OffsetRect(rect, 0, -rect.top);
    }
    tipRect_ = rect;
    visible_ = true;
    if (window_) {
        window_->ShowAt(rect);
    }
    if (autoPopDelay_ > 0) {
        popTimer_.SetInterval(autoPopDelay_);
        popTimer_.SetEnabled(true);
    }
    DoShow();
    return true;
}

void TToolTip::Pop() {
    if (!visible_) {
        return;
    }
    visible_ = false;
    if (window_) {
        window_->Hide();
    }
    DoPop();
}

void TToolTip::PaintTo(gui::TBitmap& bitmap) {
    bitmap.SetSize(std::max(1, tipRect_.Width()), std::max(1, tipRect_.Height()));
    Paint(bitmap.Canvas(), gui::TRect{0, 0, bitmap.Width(), bitmap.Height()});
}

void TToolTip::Paint(gui::TCanvas& canvas, const gui::TRect& all) {
    canvas.brush.style = gui::TBrushStyle::bsSolid;
    canvas.brush.color = gui::clInfoBk;
    canvas.FillRect(all);
    if (onCustomDraw) {
        DoCustomDraw(canvas, gui::InflateRect(all, -3, -2));
        return;
    }
    canvas.font.color = gui::clInfoText;
    gui::TRect text = gui::InflateRect(all, -3, -2);
    canvas.brush.style = gui::TBrushStyle::bsClear;
    canvas.DrawText(text, GetText(), gui::DT_WORDBREAK | gui::DT_NOPREFIX);
}

void TToolTip::DoCustomDrawGetRect(gui::TCanvas& canvas, gui::TRect& rect) {
    if (onCustomDrawGetRect) {
        onCustomDrawGetRect(*this, canvas, rect);
    }
}

void TToolTip::DoCustomDraw(gui::TCanvas& canvas, const gui::TRect& rect) {
    if (onCustomDraw) {
        onCustomDraw(*this, canvas, rect);
    }
}

bool TToolTip::DoLinkClick() {
    bool handled = false;
    if (onLinkClick) {
        onLinkClick(*this, handled);
    }
    return handled;
}

bool TToolTip::DoPop() {
    bool handled = false;
    if (onPop) {
        onPop(*this, handled);
    }
    return handled;
}

bool TToolTip::DoShow() {
    bool handled = false;
    if (onShow) {
        onShow(*this, handled);
    }
    return handled;
}

}  // namespace toolkit
