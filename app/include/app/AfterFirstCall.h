// Work of the start that waits until the program has answered its first automation call, so
// that the client that started it (a search band, a script) gets its answer first: the start's
// update check, which reads the updater's settings and may load the network module. It runs
// from the event loop straight after that answer, or once a while has passed without a call.
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>

namespace App {

// The work to run after the first answered call, or after fallbackMs without one; once.
void RunAfterFirstCall(std::function<void()> work, std::int32_t fallbackMs);
// An automation call was answered (its reply is sent before the work runs).
void AutomationCallAnswered();
// The work does not run any more (the program ends before it ran).
void DropWorkAfterFirstCall();
// Whether work waits for the first call.
bool WorkWaitsForFirstCall();

}  // namespace App
