/*
 * Puts a plain inner widget in a QScrollArea; ParentWidget makes that widget the parent of child
 * controls.
 */
#include "FormsInternal.h"

namespace platform::forms {

using namespace internal;

TScrollBox::TScrollBox(TContainer* parent)
    : TContainer(static_cast<void*>(new QScrollArea(ParentWidget(parent)))) {
    auto* area = static_cast<QScrollArea*>(W(m_widget));
    area->setFrameShape(QFrame::NoFrame);
    // The inner widget keeps the size from SetContentSize, and scrolling starts where it exceeds
    // the area.
    area->setWidgetResizable(false);
    area->setWidget(new QWidget());
}
void TScrollBox::SetContentSize(std::int32_t width, std::int32_t height) {
    static_cast<QScrollArea*>(W(m_widget))->widget()->resize(width, height);
}
std::int32_t TScrollBox::ScrollBarWidth() {
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

}  // namespace platform::forms
