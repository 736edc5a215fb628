/*
 * Wraps a push button: Qt's clicked signal and Click() both end in onClick, and Click() does
 * nothing while the button is disabled or hidden.
 */
#include "FormsInternal.h"

namespace platform::forms {

using namespace internal;

TButton::TButton(TContainer* parent, const std::string& caption)
    : TControl(new QPushButton(Q(caption), ParentWidget(parent))) {
    // In a dialog Qt makes push buttons auto-default, so Enter could press one that SetDefault
    // never named.
    static_cast<QPushButton*>(W(m_widget))->setAutoDefault(false);
    QObject::connect(static_cast<QPushButton*>(W(m_widget)), &QPushButton::clicked, [this] {
        if (onClick) {
            onClick();
        }
    });
}
void TButton::SetCaption(const std::string& caption) {
    static_cast<QPushButton*>(W(m_widget))->setText(Q(caption));
}
std::string TButton::Caption() const {
    return U(static_cast<QPushButton*>(W(m_widget))->text());
}
void TButton::SetDefault(bool isDefault) {
    static_cast<QPushButton*>(W(m_widget))->setDefault(isDefault);
}
void TButton::Click() {
    if (Enabled() && Visible() && onClick) {
        onClick();
    }
}

}  // namespace platform::forms
