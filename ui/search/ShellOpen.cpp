/*
 * Opens files, folders and URLs by starting xdg-open. ShellOpen filters the target and hands an
 * argument list to StartProgram, which uses the starter set for tests if there is one and
 * otherwise launches a detached process.
 */
#include "search/ShellOpen.h"

#include <utility>

#include "platform/Launch.h"

namespace search {
namespace {

TProgramStarter& Starter() {
    static TProgramStarter starter;
    return starter;
}

// Takes mailto: with at least one character after it, or a non-empty scheme of letters, digits,
// plus, minus and dot before "://".
bool IsUrl(const std::string& target) {
    // A mail address has no "//" after its scheme.
    if (target.size() > 7 && target.compare(0, 7, "mailto:") == 0 && target[7] != '-') {
        return true;
    }
    const std::size_t colon = target.find("://");
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = target[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '+' || c == '-' || c == '.')) {
            return false;
        }
    }
    return true;
}

}  // namespace

void SetProgramStarterForTesting(TProgramStarter starter) {
    Starter() = std::move(starter);
}

bool HasProgramStarterForTesting() {
    return static_cast<bool>(Starter());
}

bool ShellOpen(const std::string& target) {
    if (target.empty() || (target[0] != '/' && !IsUrl(target))) {
        return false;
    }
    return StartProgram({"xdg-open", target});
}

bool StartProgram(const std::vector<std::string>& argv) {
    if (argv.empty()) {
        return false;
    }
    if (Starter()) {
        return Starter()(argv);
    }
    return platform::SpawnDetached(argv);
}

// "/a/b.txt" gives "/a", "/b.txt" gives "/" and a name without a slash gives an empty string,
// which ShellOpen refuses.
std::string ContainingFolder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return std::string();
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace search
