#include "toolkit/render/ToolTip.h"

#include <algorithm>

#include "gui/Screen.h"

namespace toolkit {

TToolTip::TToolTip() : m_subclasser(std::make_unique<TSubclasser>()) {
    m_showTimer.onTimer = [this] {
        m_showTimer.SetEnabled(false);
        ShowNow();
    };
    m_popTimer.onTimer = [this] {
        m_popTimer.SetEnabled(false);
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
    } else if (message.msg == WM_MOUSEMOVE && m_active && m_windowCreated) {
        // The tip shows once the mouse has rested for the initial delay.
        const auto x = static_cast<std::int32_t>(message.lParam & 0xFFFFFFFF);
        const auto y = static_cast<std::int32_t>(message.lParam >> 32);
        m_restPoint = m_parent->ClientToScreen(gui::TPoint{x, y + 20});
        if (!m_visible) {
            m_showPending = true;
            m_showTimer.SetInterval(m_initialDelay >= 0 ? m_initialDelay : 500);
            m_showTimer.SetEnabled(true);
        }
    } else if (message.msg == CM_MOUSELEAVE) {
        m_showPending = false;
        m_showTimer.SetEnabled(false);
        Pop();
    }
    return 0;
}

void TToolTip::SetParent(TMessageTarget* parent) {
    if (parent == m_parent) {
        return;
    }
    if (m_parent != nullptr) {
        m_subclasser->Unhook(*m_parent);
    }
    m_parent = parent;
    if (m_parent == nullptr) {
        DestroyWindow();
        return;
    }
    m_subclasser->Hook(
        *m_parent,
        [this](void*, TMessageTarget&, TMessage& m, int phase) { return ParentMessage(m, phase); },
        nullptr);
    RecreateWindow();
}

void TToolTip::RecreateWindow() {
    if (m_parent == nullptr) {
        return;
    }
    m_windowCreated = true;
    ++m_recreations;
    m_visible = false;
    m_window = std::make_unique<gui::TTipWindow>(
        [this](gui::TCanvas& canvas, const gui::TRect& all) { Paint(canvas, all); });
    m_window->onClick = [this](gui::TPoint point) { Click(point); };
}

void TToolTip::DestroyWindow() {
    m_windowCreated = false;
    m_visible = false;
    m_showPending = false;
    m_showTimer.SetEnabled(false);
    m_popTimer.SetEnabled(false);
    m_window.reset();
}

void TToolTip::ShowNow() {
    m_showPending = false;
    ShowAt(m_restPoint);
}

void TToolTip::SetStyle(TToolTipStyle value) {
    if (value != m_style) {
        m_style = value;
        RecreateWindow();
    }
}

void TToolTip::SetActive(bool value) {
    m_active = value;
    if (!m_active) {
        m_visible = false;
    }
}

void TToolTip::SetAlwaysTip(bool value) {
    if (value != m_alwaysTip) {
        m_alwaysTip = value;
        RecreateWindow();
    }
}

void TToolTip::SetNoPrefix(bool value) {
    if (value != m_noPrefix) {
        m_noPrefix = value;
        RecreateWindow();
    }
}

void TToolTip::SetText(const std::string& value) {
    if (value != m_text) {
        m_text = value;
        Update();
    }
}

void TToolTip::SetTitle(const std::string& value) {
    m_title = value;
}

void TToolTip::SetTitleIcon(TToolTipIcon value) {
    m_titleIcon = value;
}

void TToolTip::SetTracking(bool value) {
    if (value != m_tracking && m_parent != nullptr) {
        m_tracking = value;
        RecreateWindow();
    }
}

void TToolTip::SetAutomaticDelay(std::int32_t ms) {
    m_initialDelay = ms;
    m_autoPopDelay = 10 * ms;
    m_reshowDelay = ms / 5;
}

void TToolTip::Update() {
    if (m_visible && GetText().empty()) {
        Pop();
    } else if (m_visible && m_window) {
        m_window->Repaint();
    }
}

bool TToolTip::ShowAt(gui::TPoint screenPoint) {
    if (!m_windowCreated || !m_active || GetText().empty()) {
        return false;
    }
    gui::TBitmap scratch(1, 1);
    gui::TRect rect{0, 0, 0, 0};
    gui::TSize body{0, 0};
    if (onCustomDrawGetRect) {
        DoCustomDrawGetRect(scratch.Canvas(), rect);
        body = gui::TSize{rect.Width(), rect.Height()};
    } else {
        gui::TRect text{0, 0, m_maxTipWidth > 0 ? m_maxTipWidth : gui::ScreenWidth(), 0};
        scratch.Canvas().DrawText(text, ShownText(),
                                  gui::DT_CALCRECT | gui::DT_WORDBREAK | gui::DT_NOPREFIX);
        body = gui::TSize{text.Width(), text.Height()};
    }
    const TLayout layout = LayoutFor(scratch.Canvas(), body);
    rect = gui::TRect{0, 0, layout.size.cx, layout.size.cy};
    m_linkRect = GetText().find("<a") != std::string::npos ? layout.body : gui::TRect{0, 0, 0, 0};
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
    m_tipRect = rect;
    m_visible = true;
    if (m_window) {
        m_window->ShowAt(rect);
    }
    if (m_autoPopDelay > 0) {
        m_popTimer.SetInterval(m_autoPopDelay);
        m_popTimer.SetEnabled(true);
    }
    DoShow();
    return true;
}

void TToolTip::Pop() {
    if (!m_visible) {
        return;
    }
    m_visible = false;
    if (m_window) {
        m_window->Hide();
    }
    DoPop();
}

void TToolTip::PaintTo(gui::TBitmap& bitmap) {
    bitmap.SetSize(std::max(1, m_tipRect.Width()), std::max(1, m_tipRect.Height()));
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
    const bool balloon = m_style == TToolTipStyle::tsBalloon;
    const std::int32_t marginX = balloon ? 8 : 3;
    const std::int32_t marginY = balloon ? 6 : 2;
    const std::int32_t top = (balloon ? kStemHeight : 0) + marginY;
    TLayout layout;
    std::int32_t y = top;
    std::int32_t width = body.cx;
    if (!m_title.empty()) {
        const gui::TFont plain = canvas.font;
        canvas.font.style |= gui::fsBold;
        const std::int32_t iconWidth = m_titleIcon != TToolTipIcon::tiNone ? kTitleIconSize + 4 : 0;
        const std::int32_t lineHeight =
            std::max(canvas.TextHeight(m_title), iconWidth > 0 ? kTitleIconSize : 0);
        if (iconWidth > 0) {
            layout.icon = gui::TRect{marginX, y, marginX + kTitleIconSize, y + kTitleIconSize};
        }
        layout.title = gui::TRect{marginX + iconWidth, y,
                                  marginX + iconWidth + canvas.TextWidth(m_title), y + lineHeight};
        width = std::max(width, iconWidth + canvas.TextWidth(m_title));
        canvas.font = plain;
        y += lineHeight + 4;
    }
    layout.body = gui::TRect{marginX, y, marginX + body.cx, y + body.cy};
    layout.size = gui::TSize{width + 2 * marginX, y + body.cy + marginY};
    return layout;
}

void TToolTip::Paint(gui::TCanvas& canvas, const gui::TRect& all) {
    const bool balloon = m_style == TToolTipStyle::tsBalloon;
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
    if (!m_title.empty()) {
        if (m_titleIcon != TToolTipIcon::tiNone) {
            static const gui::TColor colours[] = {0, 0x00C07830, 0x0000A0E0,
                                                  0x002020C0};  // 0x00BBGGRR
            static const char* const glyphs[] = {"", "i", "!", "x"};
            const auto kind = static_cast<std::size_t>(m_titleIcon);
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
        canvas.DrawText(title, m_title, gui::DT_SINGLELINE | gui::DT_NOPREFIX);
        canvas.font = plain;
    }
    if (onCustomDraw) {
        DoCustomDraw(canvas, layout.body);
        return;
    }
    const bool link = !m_linkRect.IsEmpty();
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
    if (m_visible && !m_linkRect.IsEmpty() && m_linkRect.Contains(tipPoint)) {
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
