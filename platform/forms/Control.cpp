/*
 * Holds the Qt widget behind each control and forwards position, visibility, state, hint and focus
 * to it. The object owns that widget and deletes it in its destructor.
 */
#include "FormsInternal.h"

namespace platform::forms {

using namespace internal;

TControl::TControl(void* widget) : m_widget(widget) {}

TControl::~TControl() {
    // A window still owned by a parent that lives goes with this object.
    delete W(m_widget);
}

void TControl::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width,
                         std::int32_t height) {
    W(m_widget)->setGeometry(left, top, width, height);
    // A hidden label hears of its new width only when shown: its ellipsis follows now.
    if (auto* label = dynamic_cast<ClickLabel*>(W(m_widget));
        label != nullptr && label->elide != Qt::ElideNone) {
        label->Elide();
    }
}
std::int32_t TControl::Left() const {
    return W(m_widget)->x();
}
std::int32_t TControl::Top() const {
    return W(m_widget)->y();
}
std::int32_t TControl::Width() const {
    return W(m_widget)->width();
}
std::int32_t TControl::Height() const {
    return W(m_widget)->height();
}
void TControl::SetVisible(bool visible) {
    W(m_widget)->setVisible(visible);
}
bool TControl::Visible() const {
    // Asks for the control's own flag, so a control on a form not yet shown still counts as
    // visible.
    return !W(m_widget)->isHidden();
}
void TControl::SetEnabled(bool enabled) {
    W(m_widget)->setEnabled(enabled);
}
bool TControl::Enabled() const {
    // Also false while a parent is disabled.
    return W(m_widget)->isEnabled();
}
void TControl::SetHint(const std::string& hint) {
    W(m_widget)->setToolTip(Q(hint));
}
std::string TControl::Hint() const {
    return U(W(m_widget)->toolTip());
}
void TControl::SetFocus() {
    W(m_widget)->setFocus();
}
void TControl::SetParent(TContainer* parent) {
    // Read first, because Qt hides a widget when it changes its parent; the last line puts the old
    // state back.
    const bool hidden = W(m_widget)->isHidden();
    W(m_widget)->setParent(ParentWidget(parent));
    W(m_widget)->setVisible(!hidden);
}
void TControl::BringToFront() {
    // Only the order among siblings changes.
    W(m_widget)->raise();
}

}  // namespace platform::forms
