// Modules of the program loaded on first use: a library beside the program (or in the build
// tree's program folder beside the tests' folder) reached through one C entry point, so that
// its own dependencies are mapped only when a feature needs them.
// Thread-safe (dlopen is); callers keep the entry they get once.
#pragma once

#include <string>

namespace platform {

// The folder of the running program, with its final slash (empty when unknown).
std::string ProgramFolder();

// The address of the entry point `entryName` of the module `fileName`, looked for in the
// program's folder and then in "../bin/" beside it. The module stays loaded to the end of the
// process. Null when no candidate loads or has the entry; `errors` then says why for each.
void* LoadProgramModuleEntry(const std::string& fileName, const char* entryName,
                             std::string& errors);

// The same, in the folders given (each with its final slash), in order.
void* LoadModuleEntryFrom(const std::string& fileName, const char* entryName,
                          std::initializer_list<std::string> folders, std::string& errors);

}  // namespace platform
