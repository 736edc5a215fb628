/*
 * Wraps a ClickLabel as a text control with click and hover events, optional shortening and
 * colours. The full text lives in the widget's fullText while QLabel holds the text shown, so Text
 * and ShownText can differ. Mouse events reach the widget first, which calls the lambdas set in
 * the constructor, and these call the control's handlers.
 */
#include "FormsInternal.h"

namespace platform::forms {

using namespace internal;

TLabel::TLabel(TContainer* parent, const std::string& text)
    : TControl(new ClickLabel(ParentWidget(parent))) {
    auto* label = static_cast<ClickLabel*>(W(m_widget));
    label->SetFullText(Q(text));
    // Markup in the text is shown literally instead of being interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The handler is looked up at each click, so it may be assigned or replaced after
    // construction. The lambda holds a bare this, so the control must outlive any event of its
    // widget.
    label->clicked = [this] {
        if (onClick) {
            onClick();
        }
    };
    label->hovered = [this](bool inside) {
        if (onHover) {
            onHover(inside);
        }
    };
}

void TLabel::SetText(const std::string& text) {
    static_cast<ClickLabel*>(W(m_widget))->SetFullText(Q(text));
}
std::string TLabel::Text() const {
    return U(static_cast<ClickLabel*>(W(m_widget))->fullText);
}
// Applies the new mode to the current text at once. A path is cut in the middle, which keeps its
// start and its file name visible.
void TLabel::SetEllipsis(TEllipsis ellipsis) {
    auto* label = static_cast<ClickLabel*>(W(m_widget));
    label->elide = ellipsis == TEllipsis::kEnd    ? Qt::ElideRight
                   : ellipsis == TEllipsis::kPath ? Qt::ElideMiddle
                                                  : Qt::ElideNone;
    label->Elide();
}
std::string TLabel::ShownText() const {
    return U(static_cast<QLabel*>(W(m_widget))->text());
}
void TLabel::SetWordWrap(bool wrap) {
    static_cast<QLabel*>(W(m_widget))->setWordWrap(wrap);
}
void TLabel::SetBold(bool bold) {
    // Changing a copy of the current font keeps its other attributes, such as an underline set
    // earlier.
    QFont font = W(m_widget)->font();
    font.setBold(bold);
    W(m_widget)->setFont(font);
}
void TLabel::SetUnderline(bool underline) {
    QFont font = W(m_widget)->font();
    font.setUnderline(underline);
    W(m_widget)->setFont(font);
}
void TLabel::SetTextColor(std::uint32_t color) {
    // The disabled colour stays the desktop's grey: a disabled link does not look clickable.
    QPalette palette = W(m_widget)->palette();
    // 0xFFFFFFFF stands for the desktop's own text colour.
    const QColor text =
        color == 0xFFFFFFFF ? QApplication::palette().color(QPalette::WindowText) : ColorOf(color);
    palette.setColor(QPalette::Active, QPalette::WindowText, text);
    // Without the inactive group the colour would change when the window loses focus.
    palette.setColor(QPalette::Inactive, QPalette::WindowText, text);
    palette.setColor(QPalette::Disabled, QPalette::WindowText,
                     QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
    W(m_widget)->setPalette(palette);
}
// The colour for the present enabled state, packed with red in the low byte, the reverse of
// ColorOf.
std::uint32_t TLabel::DrawnTextColor() const {
    const QColor c = W(m_widget)->palette().color(
        W(m_widget)->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}
// The colour set for the enabled label, even while it is disabled. After 0xFFFFFFFF was set, this
// returns the actual desktop colour.
std::uint32_t TLabel::TextColor() const {
    const QColor c = W(m_widget)->palette().color(QPalette::Active, QPalette::WindowText);
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}
void TLabel::SetHandCursor(bool hand) {
    W(m_widget)->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}
// A wrapped text's height depends on the current width, so the width must be set before asking.
std::int32_t TLabel::TextHeight() const {
    auto* label = static_cast<QLabel*>(W(m_widget));
    return label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
}
// Raises the click from code, without a mouse event, and does nothing while disabled.
void TLabel::Click() {
    if (Enabled() && onClick) {
        onClick();
    }
}

}  // namespace platform::forms
