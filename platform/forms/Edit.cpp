/*
 * Wraps a one-line text field and reports typing and SetText through onChange.
 */
#include "FormsInternal.h"

namespace platform::forms {

using namespace internal;

TEdit::TEdit(TContainer* parent) : TControl(new QLineEdit(ParentWidget(parent))) {
    QObject::connect(static_cast<QLineEdit*>(W(m_widget)), &QLineEdit::textEdited, [this] {
        if (onChange) {
            onChange();
        }
    });
}
void TEdit::SetText(const std::string& text) {
    static_cast<QLineEdit*>(W(m_widget))->setText(Q(text));
    // textEdited is not emitted for setText, so onChange is called here, also when the text is the
    // same.
    if (onChange) {
        onChange();
    }
}
std::string TEdit::Text() const {
    return U(static_cast<QLineEdit*>(W(m_widget))->text());
}
void TEdit::SetReadOnly(bool readOnly) {
    static_cast<QLineEdit*>(W(m_widget))->setReadOnly(readOnly);
}
void TEdit::Type(const std::string& text) {
    // Replaces the whole text; it does not append.
    if (Enabled()) {
        SetText(text);
    }
}

}  // namespace platform::forms
