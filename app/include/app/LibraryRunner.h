// The runner of a library's entry point: a small program of ours that loads a shared library of
// the program's folder and calls one of its exported entry points with the four arguments of
// the desktop-integration entries (window, instance, command line, show command), so that the
// program can start an integration action without loading the library itself.
// Any thread; one call loads, calls and unloads.
#pragma once

#include <string>
#include <vector>

namespace App {

// Exit codes of the runner.
enum : int { kRunnerDone = 0, kRunnerUsage = 1, kRunnerNoLibrary = 2, kRunnerNoEntry = 3 };

// The entry's arguments: the library (an absolute path to a regular file), the entry's name (a C
// identifier) and optionally its command line. The result is one of the exit codes; error says
// what went wrong.
int RunLibraryEntry(const std::vector<std::string>& arguments, std::string& error);

}  // namespace App
