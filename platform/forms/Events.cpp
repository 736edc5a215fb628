/*
 * Runs Qt's event loop by hand: ProcessEvents handles what is pending, WaitForEvents sleeps first
 * if nothing is.
 */
#include "FormsInternal.h"

namespace platform::forms {

using namespace internal;

void ProcessEvents() {
    QApplication::processEvents();
}

void WaitForEvents() {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool DisplayAvailable() {
    return gui::BoxesSeen();
}

}  // namespace platform::forms
