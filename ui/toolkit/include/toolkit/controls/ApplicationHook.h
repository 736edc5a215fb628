// Watching every message of one window, by default the application's hidden window: the owner
// sees each message first and may change it; the window's own handling then always runs and
// gives the result. UI thread only.
#pragma once

#include <exception>
#include <functional>

#include "toolkit/viewbase/Subclasser.h"

namespace toolkit {

// The application's hidden window: the shell dispatches application-wide messages (activation
// and the like) to it; it handles none itself.
TMessageTarget& ApplicationWindow();

class TApplicationHook;
using TAppMessageEvent = std::function<void(TApplicationHook& sender, TMessage& message)>;

class TApplicationHook {
public:
    // Hooks the window (nullptr: the application's window) until destroyed.
    explicit TApplicationHook(TMessageTarget* window = nullptr);
    TApplicationHook(const TApplicationHook&) = delete;
    TApplicationHook& operator=(const TApplicationHook&) = delete;
    ~TApplicationHook();

    TMessageTarget& Window() const { return *m_window; }
    // An exception of the handler passes on after the window handled the message.
    TAppMessageEvent onMessage;

private:
    TSubclasser m_subclasser;
    TMessageTarget* m_window;
    std::exception_ptr m_pending;
};

}  // namespace toolkit
