// Opening a file, a folder or a URL with the desktop's default program (xdg-open, the target as
// its one argument, never through a shell), with a seam that tests use to see what would start.
// UI thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace search {

// Starts xdg-open on the target. A file-system target must be an absolute path (a name that
// begins with "-" would be read as an option). False when nothing could be started.
bool ShellOpen(const std::string& target);

// Starts a program with exactly these arguments (through the test seam when one is set); false
// when nothing could be started.
bool StartProgram(const std::vector<std::string>& argv);

// The folder that holds a path (everything before its last "/"; "/" for a file in the root).
std::string ContainingFolder(const std::string& path);

// For tests: receives the argument vectors in place of starting programs (empty restores).
using TProgramStarter = std::function<bool(const std::vector<std::string>& argv)>;
void SetProgramStarterForTesting(TProgramStarter starter);
bool HasProgramStarterForTesting();

}  // namespace search
