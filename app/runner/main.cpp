// TalvorenDesktopSearchRunner <library> <entry> [command line]: calls one entry point of a
// library (see app/LibraryRunner.h).
#include <cstdio>

#include "app/LibraryRunner.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    std::string error;
    const int code = App::RunLibraryEntry(arguments, error);
    if (code != App::kRunnerDone) {
        std::fprintf(stderr, "%s\n", error.c_str());
    }
    return code;
}
