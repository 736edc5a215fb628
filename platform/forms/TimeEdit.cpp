/*
 * Wraps a Qt time editor that itself holds the time; nothing is cached here.
 */
#include "FormsInternal.h"

namespace platform::forms {

using namespace internal;

TTimeEdit::TTimeEdit(TContainer* parent) : TControl(new QTimeEdit(ParentWidget(parent))) {
    static_cast<QTimeEdit*>(W(m_widget))->setDisplayFormat("HH:mm");
    // SetTime fires this too when the time differs.
    QObject::connect(static_cast<QTimeEdit*>(W(m_widget)), &QTimeEdit::timeChanged, [this] {
        if (onChange) {
            onChange();
        }
    });
}
void TTimeEdit::SetTime(std::int32_t hour, std::int32_t minute) {
    // Hour 24 makes an invalid QTime, which Qt ignores: the old time stays, without onChange.
    static_cast<QTimeEdit*>(W(m_widget))->setTime(QTime(hour, minute));
}
std::int32_t TTimeEdit::Hour() const {
    return static_cast<QTimeEdit*>(W(m_widget))->time().hour();
}
std::int32_t TTimeEdit::Minute() const {
    return static_cast<QTimeEdit*>(W(m_widget))->time().minute();
}

}  // namespace platform::forms
