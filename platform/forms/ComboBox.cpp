/*
 * Wraps a drop-down list: the user's choice and Choose() call onChange, while SetIndex and
 * SetItems change the box silently.
 */
#include "FormsInternal.h"

namespace platform::forms {

using namespace internal;

TComboBox::TComboBox(TContainer* parent) : TControl(new QComboBox(ParentWidget(parent))) {
    // Qt emits activated only for a choice by the user, also when the same item is picked again.
    QObject::connect(static_cast<QComboBox*>(W(m_widget)), qOverload<int>(&QComboBox::activated),
                     [this] {
                         if (onChange) {
                             onChange();
                         }
                     });
}
void TComboBox::SetItems(const std::vector<std::string>& items) {
    auto* box = static_cast<QComboBox*>(W(m_widget));
    // The old selection goes with the old items, so a caller that needs one sets the index
    // afterwards.
    box->clear();
    for (const std::string& item : items) {
        box->addItem(Q(item));
    }
}
std::int32_t TComboBox::Count() const {
    return static_cast<QComboBox*>(W(m_widget))->count();
}
void TComboBox::SetIndex(std::int32_t index) {
    static_cast<QComboBox*>(W(m_widget))->setCurrentIndex(index);
}
std::int32_t TComboBox::Index() const {
    return static_cast<QComboBox*>(W(m_widget))->currentIndex();
}
std::string TComboBox::Text() const {
    return U(static_cast<QComboBox*>(W(m_widget))->currentText());
}
void TComboBox::Choose(std::int32_t index) {
    if (Enabled()) {
        SetIndex(index);
        if (onChange) {
            onChange();
        }
    }
}

}  // namespace platform::forms
