#include "app/AfterFirstCall.h"

#include <memory>

#include "platform/ShellWindow.h"

namespace App {

namespace {

// The waiting work; a posted run that finds none does nothing.
std::function<void()>& Waiting() {
    static auto& work = *new std::function<void()>;
    return work;
}

void RunWaiting() {
    std::function<void()> work = std::move(Waiting());
    Waiting() = nullptr;
    if (work) {
        work();
    }
}

}  // namespace

void RunAfterFirstCall(std::function<void()> work, std::int32_t fallbackMs) {
    Waiting() = std::move(work);
    platform::shell::Post(RunWaiting, fallbackMs);
}

void AutomationCallAnswered() {
    if (Waiting()) {
        // Posted: the reply leaves when the handler returns, the work runs after it.
        platform::shell::Post(RunWaiting, 0);
    }
}

void DropWorkAfterFirstCall() {
    Waiting() = nullptr;
}

bool WorkWaitsForFirstCall() {
    return static_cast<bool>(Waiting());
}

}  // namespace App
