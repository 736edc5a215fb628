// Watching a windowed control's messages: handlers hooked on a message target run before its
// own handling (and may swallow the message) or after it. Releasing a subclasser removes its
// hooks; a target being destroyed removes every hook on it. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "gui/Graphics.h"

namespace toolkit {

// The view messages the toolkit handles (the original platform's numbers).
enum : std::uint32_t {
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_KEYDOWN = 0x0100,
    WM_HSCROLL = 0x0114,
    WM_VSCROLL = 0x0115,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    CM_MOUSELEAVE = 0xB000 + 20,
};

struct TMessage {
    std::uint32_t msg = 0;
    std::int64_t wParam = 0;
    std::int64_t lParam = 0;
    std::int64_t result = 0;
};

class TSubclasser;
class TMessageTarget;

// Phase 0 answers 0 (go on), 1 (handled: the target's own handling is skipped) or 2 (call me
// again in phase 1, after the target's handling); the phase 1 answer is not used.
using TSubclassHandler =
    std::function<int(void* data, TMessageTarget& target, TMessage& message, int phase)>;

class TMessageTarget {
public:
    TMessageTarget() = default;
    TMessageTarget(const TMessageTarget&) = delete;
    TMessageTarget& operator=(const TMessageTarget&) = delete;
    virtual ~TMessageTarget();
    // Runs the hooks and the target's own handling.
    void Dispatch(TMessage& message);
    // Where a point of the target's client area lies on the screen.
    virtual gui::TPoint ClientToScreen(gui::TPoint p) const { return p; }

protected:
    virtual void WndProc(TMessage& message) = 0;

private:
    friend class TSubclasser;
    struct Hook {
        TSubclasser* owner;
        TSubclassHandler handler;
        void* data;
    };
    std::vector<Hook> m_hooks;
    std::vector<TSubclasser*> m_subclassers;
};

class TSubclasser {
public:
    TSubclasser() = default;
    TSubclasser(const TSubclasser&) = delete;
    TSubclasser& operator=(const TSubclasser&) = delete;
    ~TSubclasser();
    void Hook(TMessageTarget& target, TSubclassHandler handler, void* data);
    void Unhook(TMessageTarget& target);

private:
    friend class TMessageTarget;
    std::vector<TMessageTarget*> m_targets;
};

}  // namespace toolkit
