#include "controls/ApplicationHook.h"

#include <utility>

namespace toolkit {
namespace {

class TApplicationWindow : public TMessageTarget {
protected:
    void WndProc(TMessage& message) override { message.result = 0; }
};

}  // namespace

TMessageTarget& ApplicationWindow() {
    static TApplicationWindow window;
    return window;
}

TApplicationHook::TApplicationHook(TMessageTarget* window)
    : window_(window != nullptr ? window : &ApplicationWindow()) {
    subclasser_.Hook(
        *window_,
        [this](void*, TMessageTarget&, TMessage& message, int phase) {
            if (phase == 1) {
                // The window has handled the message; the handler's exception goes on now.
                std::exception_ptr pending = std::exchange(pending_, nullptr);
                if (pending) {
                    std::rethrow_exception(pending);
                }
                return 0;
            }
            if (!onMessage) {
                return 0;
            }
            try {
                onMessage(*this, message);
            } catch (...) {
                pending_ = std::current_exception();
                return 2;
            }
            return 0;
        },
        nullptr);
}

TApplicationHook::~TApplicationHook() {
    subclasser_.Unhook(*window_);
}

}  // namespace toolkit
