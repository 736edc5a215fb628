// One running program per user: the first start owns the program's well-known name on the
// user's session bus and serves the automation object there; a later start hands its whole
// command line to the first through ExecuteCommandLine and ends. Without a session bus the
// program runs alone, without automation and without hand-over.
// UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace App {

class TQuorDesktopSearchKernel;

enum class TInstanceCheck { kFirst, kHandedOver, kNotReached, kNoBus };

// How long a later start waits for the first to answer (it may still be starting).
constexpr std::int32_t kHandOverTimeoutMs = 15000;

// kFirst: this process owns the name and the kernel answers calls from the event loop on.
// kHandedOver / kNotReached: another instance owns it; the command line was given to it (or
// could not be): the caller ends either way. kNoBus: run alone.
TInstanceCheck CheckSingleInstance(const std::vector<std::string>& parameters,
                                   TQuorDesktopSearchKernel& kernel);
// True when a process owns the program's name.
bool IsInstanceRunning();
// Sends an event of the automation interface to every listening client.
void FireAutomationEvent(const std::string& event, std::int32_t status);
// Gives the name up and stops serving (the end of the program).
void ReleaseRunningInstance();

}  // namespace App
