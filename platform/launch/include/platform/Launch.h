// Starting other programs and finding the desktop's handlers: a program started detached with
// an argument vector (never through a shell), desktop entries and their Exec lines, and the
// default handler of a URL scheme from the XDG mimeapps.list files.
// Thread-safe: no shared state; the environment is read at each call.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts argv[0] (searched on PATH when it holds no "/") with exactly these arguments, in a
// new session, without waiting for it. False when it could not be started.
bool SpawnDetached(const std::vector<std::string>& argv);

// Runs argv[0] (a path; never searched on PATH, never through a shell) with exactly these
// arguments and waits for it: false when it could not be started, else its exit code (a
// process ended by a signal: 128 + the signal).
bool RunAndWait(const std::vector<std::string>& argv, int& exitCode);

// The full path of an executable found on PATH (or the name itself when it holds a "/" and is
// executable); empty when none.
std::string FindExecutable(const std::string& name);

// The words of a desktop entry's Exec value: blanks separate words, double quotes group them,
// and inside quotes a backslash escapes the next character.
std::vector<std::string> SplitExecLine(const std::string& exec);

// The Exec value of the desktop entry with this file name ("firefox.desktop") found in the
// applications folders of $XDG_DATA_HOME and $XDG_DATA_DIRS; empty when none.
std::string DesktopEntryExec(const std::string& desktopFile);

// The desktop file of the default handler of a URL scheme ("http") or a MIME type, from the
// "Default Applications" of the mimeapps.list files in XDG order; empty when none.
std::string DefaultHandlerDesktopFile(const std::string& schemeOrMimeType);

}  // namespace platform
