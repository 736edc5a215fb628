#include "toolkit/controls/ApplicationHook.h"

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
    : m_window(window != nullptr ? window : &ApplicationWindow()) {
    m_subclasser.Hook(
        *m_window,
        [this](void*, TMessageTarget&, TMessage& message, int phase) {
            if (phase == 1) {
                // The window has handled the message; the handler's exception goes on now.
                std::exception_ptr pending = std::exchange(m_pending, nullptr);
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
                m_pending = std::current_exception();
                return 2;
            }
            return 0;
        },
        nullptr);
}

TApplicationHook::~TApplicationHook() {
    m_subclasser.Unhook(*m_window);
}

}  // namespace toolkit
