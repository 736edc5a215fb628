// The program's entry: the start-up sequence (one-shot actions of the set-up program, the
// pending-restart check, the hand-over to a running instance, upgrade steps, the index, the
// first-run choices, the main window, the queue and its monitors) and the message loop, and the
// orderly end (monitors, queue, index).
// UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace App {

// The process exit code: 0 after a normal run and after the one-shot actions, 1 when the index
// cannot be opened or the silent first-time setup fails.
int RunProgram(int argc, char** argv);

// The marker of an installation that waits for a restart: the program folder followed by
// "Startup.lck".
std::string RestartMarkerFile();

}  // namespace App
