// Terminate and unexpected handlers of the C++ run-time library.
#include "platform/RuntimeHandlers.h"

#include <exception>

// The unexpected handler is deprecated (dynamic exception specifications are gone), but the
// run-time library still keeps it, and the libraries install theirs.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace platform {

RuntimeHandler SetTerminateHandler(RuntimeHandler handler) {
    return std::set_terminate(handler);
}

RuntimeHandler SetUnexpectedHandler(RuntimeHandler handler) {
    return std::set_unexpected(handler);
}

RuntimeHandler GetTerminateHandler() {
    return std::get_terminate();
}

RuntimeHandler GetUnexpectedHandler() {
    return std::get_unexpected();
}

}  // namespace platform

#pragma GCC diagnostic pop
