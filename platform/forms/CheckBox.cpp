/*
 * Wraps a check box or a radio button behind one class, using their common base QAbstractButton.
 * While word wrap is on, the caption lives in a child label and the button's own text is empty, so
 * the caption calls look at m_label first. A click on that label goes through Click(), which
 * changes the state and calls onClick itself.
 */
#include "FormsInternal.h"

namespace platform::forms {

using namespace internal;

TCheckBox::TCheckBox(TContainer* parent, const std::string& caption, bool radio)
    : TControl(radio ? static_cast<QWidget*>(new QRadioButton(Q(caption), ParentWidget(parent)))
                     : new QCheckBox(Q(caption), ParentWidget(parent))) {
    QObject::connect(static_cast<QAbstractButton*>(W(m_widget)), &QAbstractButton::clicked, [this] {
        if (onClick) {
            onClick();
        }
    });
}

void TCheckBox::SetCaption(const std::string& caption) {
    if (m_label != nullptr) {
        static_cast<QLabel*>(m_label)->setText(Q(caption));
        return;
    }
    static_cast<QAbstractButton*>(W(m_widget))->setText(Q(caption));
}
std::string TCheckBox::Caption() const {
    if (m_label != nullptr) {
        return U(static_cast<QLabel*>(m_label)->text());
    }
    return U(static_cast<QAbstractButton*>(W(m_widget))->text());
}
void TCheckBox::SetChecked(bool checked) {
    auto* button = static_cast<QAbstractButton*>(W(m_widget));
    // Qt will not uncheck the checked button of an exclusive group, so exclusion is off for this
    // one change.
    if (!checked && qobject_cast<QRadioButton*>(button) != nullptr) {
        // A radio button is cleared only with its group's exclusion held.
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
        return;
    }
    button->setChecked(checked);
}
bool TCheckBox::Checked() const {
    return static_cast<QAbstractButton*>(W(m_widget))->isChecked();
}
void TCheckBox::SetWordWrap(bool wrap) {
    auto* button = static_cast<QAbstractButton*>(W(m_widget));
    if (wrap == (m_label != nullptr)) {
        return;
    }
    if (wrap) {
        auto* label = new ClickLabel(button);
        label->setText(button->text());
        label->setWordWrap(true);
        // The 20 pixels on the left leave the indicator free. The size is taken once, so the
        // bounds must be set before wrapping: a button 200 wide gives a label of 180.
        label->setGeometry(20, 0, std::max(0, button->width() - 20), button->height());
        label->clicked = [this] { Click(); };
        button->setText(QString());
        m_label = label;
    } else {
        button->setText(static_cast<QLabel*>(m_label)->text());
        delete static_cast<QLabel*>(m_label);
        m_label = nullptr;
    }
}
void TCheckBox::Click() {
    if (!Enabled()) {
        return;
    }
    auto* button = static_cast<QAbstractButton*>(W(m_widget));
    if (qobject_cast<QRadioButton*>(button) != nullptr) {
        button->setChecked(true);
    } else {
        // setChecked does not emit clicked, so onClick below runs once.
        button->setChecked(!button->isChecked());
    }
    if (onClick) {
        onClick();
    }
}

}  // namespace platform::forms
