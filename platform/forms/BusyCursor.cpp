/*
 * Shows the wait cursor while an object lives; nested objects unwind in order.
 */
#include "FormsInternal.h"

namespace platform::forms {

using namespace internal;

TBusyCursor::TBusyCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}
TBusyCursor::~TBusyCursor() {
    QApplication::restoreOverrideCursor();
}

}  // namespace platform::forms
