/*
 * Shows progress on a QProgressBar that starts with the range 0 to 100, of which SetMaximum moves
 * the upper end.
 */
#include "FormsInternal.h"

namespace platform::forms {

using namespace internal;

TProgressBar::TProgressBar(TContainer* parent) : TControl(new QProgressBar(ParentWidget(parent))) {
    static_cast<QProgressBar*>(W(m_widget))->setRange(0, 100);
}
void TProgressBar::SetMaximum(std::int32_t maximum) {
    static_cast<QProgressBar*>(W(m_widget))->setMaximum(maximum);
}
// Qt ignores values outside the range, so raise the maximum first.
void TProgressBar::SetPosition(std::int32_t position) {
    static_cast<QProgressBar*>(W(m_widget))->setValue(position);
}
std::int32_t TProgressBar::Position() const {
    return static_cast<QProgressBar*>(W(m_widget))->value();
}

}  // namespace platform::forms
