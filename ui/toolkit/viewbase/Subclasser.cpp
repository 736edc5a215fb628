/*
 * Passes a message through the hooks set on a target, before and after its own WndProc, and keeps
 * targets and subclassers linked to each other. Both sides hold raw pointers, so each destructor
 * takes its object out of the other side's lists.
 */
#include "toolkit/viewbase/Subclasser.h"

#include <algorithm>

namespace toolkit {

TMessageTarget::~TMessageTarget() {
    for (TSubclasser* s : m_subclassers) {
        s->m_targets.erase(std::remove(s->m_targets.begin(), s->m_targets.end(), this),
                           s->m_targets.end());
    }
}

// Hooks run in the order they were set, with 0 as the last argument. Answer 1 ends the dispatch
// before WndProc, 2 asks for another call with 1 after it.
void TMessageTarget::Dispatch(TMessage& message) {
    // A copy: handlers may hook or unhook while they run.
    const std::vector<Hook> hooks = m_hooks;
    // Points into the local copy, so changes to m_hooks leave it valid.
    std::vector<const Hook*> again;
    for (const Hook& hook : hooks) {
        const int answer = hook.handler(hook.data, *this, message, 0);
        if (answer == 1) {
            return;
        }
        if (answer == 2) {
            again.push_back(&hook);
        }
    }
    WndProc(message);
    for (const Hook* hook : again) {
        hook->handler(hook->data, *this, message, 1);
    }
}

TSubclasser::~TSubclasser() {
    // A copy, since Unhook erases from m_targets.
    const std::vector<TMessageTarget*> targets = m_targets;
    for (TMessageTarget* target : targets) {
        Unhook(*target);
    }
}

void TSubclasser::Hook(TMessageTarget& target, TSubclassHandler handler, void* data) {
    target.m_hooks.push_back(TMessageTarget::Hook{this, std::move(handler), data});
    // Hooking a target twice adds a second hook but no second link.
    if (std::find(m_targets.begin(), m_targets.end(), &target) == m_targets.end()) {
        m_targets.push_back(&target);
        target.m_subclassers.push_back(this);
    }
}

void TSubclasser::Unhook(TMessageTarget& target) {
    auto& hooks = target.m_hooks;
    hooks.erase(std::remove_if(hooks.begin(), hooks.end(),
                               [this](const TMessageTarget::Hook& h) { return h.owner == this; }),
                hooks.end());
    target.m_subclassers.erase(
        std::remove(target.m_subclassers.begin(), target.m_subclassers.end(), this),
        target.m_subclassers.end());
    m_targets.erase(std::remove(m_targets.begin(), m_targets.end(), &target), m_targets.end());
}

}  // namespace toolkit
