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
    subclasser_->Hook(
        *parent_,
        [this](void*, TMessageTarget&, TMessage& m, int phase) { return ParentMessage(m, phase); },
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
    window_ = std::make_unique<gui::TTipWindow>(
        [this](gui::TCanvas& canvas, const gui::TRect& all) { Paint(canvas, all); });
    window_->onClick = [this](gui::TPoint point) { Click(point); };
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
    gui::TSize body{0, 0};
    if (onCustomDrawGetRect) {
        DoCustomDrawGetRect(scratch.Canvas(), rect);
        body = gui::TSize{rect.Width(), rect.Height()};
    } else {
        gui::TRect text{0, 0, maxTipWidth_ > 0 ? maxTipWidth_ : gui::ScreenWidth(), 0};
        scratch.Canvas().DrawText(text, ShownText(),
                                  gui::DT_CALCRECT | gui::DT_WORDBREAK | gui::DT_NOPREFIX);
        body = gui::TSize{text.Width(), text.Height()};
    }
    const TLayout layout = LayoutFor(scratch.Canvas(), body);
    rect = gui::TRect{0, 0, layout.size.cx, layout.size.cy};
    linkRect_ = GetText().find("<a") != std::string::npos ? layout.body : gui::TRect{0, 0, 0, 0};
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

namespace {

// The balloon's stem (pointing up at the spot the tip belongs to), its corner cut and margins.
constexpr std::int32_t kStemHeight = 8;
constexpr std::int32_t kCorner = 4;
constexpr std::int32_t kTitleIconSize = 16;

// The shown text: the link's mark-up taken out.
std::string WithoutLinkMarkup(const std::string& text) {
    std::string shown;
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "<a") == 0 || text.compare(i, 3, "</a") == 0) {
            const std::size_t end = text.find('>', i);
            if (end != std::string::npos) {
                i = end + 1;
                continue;
            }
        }
        shown += text[i++];
    }
    return shown;
}

}  // namespace

std::string TToolTip::ShownText() const {
    return WithoutLinkMarkup(GetText());
}

TToolTip::TLayout TToolTip::LayoutFor(gui::TCanvas& canvas, gui::TSize body) const {
    const bool balloon = style_ == TToolTipStyle::tsBalloon;
    const std::int32_t marginX = balloon ? 8 : 3;
    const std::int32_t marginY = balloon ? 6 : 2;
    const std::int32_t top = (balloon ? kStemHeight : 0) + marginY;
    TLayout layout;
    std::int32_t y = top;
    std::int32_t width = body.cx;
    if (!title_.empty()) {
        const gui::TFont plain = canvas.font;
        canvas.font.style |= gui::fsBold;
        const std::int32_t iconWidth = titleIcon_ != TToolTipIcon::tiNone ? kTitleIconSize + 4 : 0;
        const std::int32_t lineHeight =
            std::max(canvas.TextHeight(title_), iconWidth > 0 ? kTitleIconSize : 0);
        if (iconWidth > 0) {
            layout.icon = gui::TRect{marginX, y, marginX + kTitleIconSize, y + kTitleIconSize};
        }
        layout.title = gui::TRect{marginX + iconWidth, y,
                                  marginX + iconWidth + canvas.TextWidth(title_), y + lineHeight};
        width = std::max(width, iconWidth + canvas.TextWidth(title_));
        canvas.font = plain;
        y += lineHeight + 4;
    }
    layout.body = gui::TRect{marginX, y, marginX + body.cx, y + body.cy};
    layout.size = gui::TSize{width + 2 * marginX, y + body.cy + marginY};
    return layout;
}

void TToolTip::Paint(gui::TCanvas& canvas, const gui::TRect& all) {
    const bool balloon = style_ == TToolTipStyle::tsBalloon;
    gui::TSize body{0, 0};
    const TLayout probe = LayoutFor(canvas, body);
    body = gui::TSize{std::max(0, all.Width() - probe.size.cx),
                      std::max(0, all.Height() - probe.size.cy)};
    const TLayout layout = LayoutFor(canvas, body);
    canvas.brush.style = gui::TBrushStyle::bsSolid;
    if (balloon) {
        // The window's corners and the room beside the stem stay in the desktop's colour.
        canvas.brush.color = gui::clBtnFace;
        canvas.FillRect(all);
        canvas.brush.color = gui::clInfoBk;
        canvas.pen.color = gui::clInfoText;
        const std::int32_t t = all.top + kStemHeight;
        const std::int32_t r = all.right - 1;
        const std::int32_t b = all.bottom - 1;
        const std::int32_t l = all.left;
        const std::int32_t stem = l + 16;
        canvas.Polygon({gui::TPoint{l + kCorner, t}, gui::TPoint{stem, t},
                        gui::TPoint{stem, all.top}, gui::TPoint{stem + kStemHeight, t},
                        gui::TPoint{r - kCorner, t}, gui::TPoint{r, t + kCorner},
                        gui::TPoint{r, b - kCorner}, gui::TPoint{r - kCorner, b},
                        gui::TPoint{l + kCorner, b}, gui::TPoint{l, b - kCorner},
                        gui::TPoint{l, t + kCorner}});
    } else {
        canvas.brush.color = gui::clInfoBk;
        canvas.FillRect(all);
    }
    if (!title_.empty()) {
        if (titleIcon_ != TToolTipIcon::tiNone) {
            static const gui::TColor colours[] = {0, 0x00C07830, 0x0000A0E0,
                                                  0x002020C0};  // 0x00BBGGRR
            static const char* const glyphs[] = {"", "i", "!", "x"};
            const auto kind = static_cast<std::size_t>(titleIcon_);
            const gui::TRect& i = layout.icon;
            canvas.brush.style = gui::TBrushStyle::bsSolid;
            canvas.brush.color = colours[kind];
            canvas.pen.color = colours[kind];
            canvas.Polygon({gui::TPoint{i.left + 4, i.top}, gui::TPoint{i.right - 4, i.top},
                            gui::TPoint{i.right, i.top + 4}, gui::TPoint{i.right, i.bottom - 4},
                            gui::TPoint{i.right - 4, i.bottom}, gui::TPoint{i.left + 4, i.bottom},
                            gui::TPoint{i.left, i.bottom - 4}, gui::TPoint{i.left, i.top + 4}});
            canvas.brush.style = gui::TBrushStyle::bsClear;
            canvas.font.color = gui::clWhite;
            gui::TRect glyph = i;
            canvas.DrawText(
                glyph, glyphs[kind],
                gui::DT_CENTER | gui::DT_VCENTER | gui::DT_SINGLELINE | gui::DT_NOPREFIX);
        }
        const gui::TFont plain = canvas.font;
        canvas.font.style |= gui::fsBold;
        canvas.font.color = gui::clInfoText;
        canvas.brush.style = gui::TBrushStyle::bsClear;
        gui::TRect title = layout.title;
        canvas.DrawText(title, title_, gui::DT_SINGLELINE | gui::DT_NOPREFIX);
        canvas.font = plain;
    }
    if (onCustomDraw) {
        DoCustomDraw(canvas, layout.body);
        return;
    }
    const bool link = !linkRect_.IsEmpty();
    canvas.font.color = link ? gui::clHotLight : gui::clInfoText;
    if (link) {
        canvas.font.style |= gui::fsUnderline;
    }
    gui::TRect text = layout.body;
    canvas.brush.style = gui::TBrushStyle::bsClear;
    canvas.DrawText(text, ShownText(), gui::DT_WORDBREAK | gui::DT_NOPREFIX);
    if (link) {
        canvas.font.style &= ~static_cast<gui::TFontStyles>(gui::fsUnderline);
    }
}

void TToolTip::Click(gui::TPoint tipPoint) {
    if (visible_ && !linkRect_.IsEmpty() && linkRect_.Contains(tipPoint)) {
        DoLinkClick();
    }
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
