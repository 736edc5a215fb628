// Starts the browser engine the way the program does, with nothing set by the caller: the
// application first, the engine only when a page is wanted. Shows a page of the program's own
// scheme and exits 0 when it was shown, 2 when it was not, 3 when the engine's libraries were
// mapped before the first page was asked for, 4 when they were not mapped after it.
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/WebView.h"

// The engine's own code deletes some of its objects through a base of another size, and keeps
// its process-wide objects to the end.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:alloc_dealloc_mismatch=0:detect_leaks=0:"
           "new_delete_type_mismatch=0";
}

// Whether the browser engine's library is mapped into this process.
bool EngineMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("libQt6WebEngineCore") != std::string::npos) {
            return true;
        }
    }
    return false;
}

int main() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platform::EnsureWebApplication({});
    platform::RunWebEventsUntil([] { return false; }, 0);
    if (EngineMapped()) {
        std::_Exit(3);
    }
    // Declaring a scheme loads nothing; its server is the engine's first use.
    platform::EnsureWebApplication({"qvex"});
    if (EngineMapped()) {
        std::_Exit(3);
    }
    platform::SetWebSchemeServer("qvex",
                                 [](const std::string&, std::string& mime, std::string& data) {
                                     mime = "text/html";
                                     data = "<html><body><p>Started</p></body></html>";
                                     return true;
                                 });
    if (!EngineMapped()) {
        std::_Exit(4);
    }
    struct Host : platform::WebViewHost {
        void LoadFinished(bool ok) override {
            finished = true;
            shown = ok;
        }
        bool finished = false;
        bool shown = false;
    } host;
    platform::WebView view(&host);
    view.Navigate("qvex:probe");
    platform::RunWebEventsUntil([&] { return host.finished; }, 60000);
    std::_Exit(host.shown ? 0 : 2);  // as the tests' own main: the engine's objects stay
}
