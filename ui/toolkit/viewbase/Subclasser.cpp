#include "viewbase/Subclasser.h"

#include <algorithm>

namespace toolkit {

TMessageTarget::~TMessageTarget() {
    for (TSubclasser* s : subclassers_) {
        s->targets_.erase(std::remove(s->targets_.begin(), s->targets_.end(), this),
                          s->targets_.end());
    }
}

void TMessageTarget::Dispatch(TMessage& message) {
    // A copy: handlers may hook or unhook while they run.
    const std::vector<Hook> hooks = hooks_;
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
    const std::vector<TMessageTarget*> targets = targets_;
    for (TMessageTarget* target : targets) {
        Unhook(*target);
    }
}

void TSubclasser::Hook(TMessageTarget& target, TSubclassHandler handler, void* data) {
    target.hooks_.push_back(TMessageTarget::Hook{this, std::move(handler), data});
    if (std::find(targets_.begin(), targets_.end(), &target) == targets_.end()) {
        targets_.push_back(&target);
        target.subclassers_.push_back(this);
    }
}

void TSubclasser::Unhook(TMessageTarget& target) {
    auto& hooks = target.hooks_;
    hooks.erase(std::remove_if(hooks.begin(), hooks.end(),
                               [this](const TMessageTarget::Hook& h) { return h.owner == this; }),
                hooks.end());
    target.subclassers_.erase(
        std::remove(target.subclassers_.begin(), target.subclassers_.end(), this),
        target.subclassers_.end());
    targets_.erase(std::remove(targets_.begin(), targets_.end(), &target), targets_.end());
}

}  // namespace toolkit
