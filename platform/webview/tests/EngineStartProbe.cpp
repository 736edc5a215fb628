// Starts the browser engine the way the program does, with nothing set by the caller: shows a
// page of the program's own scheme and exits 0 when it was shown, 2 when it was not.
#include <cstdlib>
#include <string>

#include "platform/WebView.h"

// The engine's own code deletes some of its objects through a base of another size, and keeps
// its process-wide objects to the end.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:alloc_dealloc_mismatch=0:detect_leaks=0:"
           "new_delete_type_mismatch=0";
}

int main() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platform::EnsureWebApplication({"qvex"});
    platform::SetWebSchemeServer("qvex", [](const std::string&, std::string& mime,
                                            std::string& data) {
        mime = "text/html";
        data = "<html><body><p>Started</p></body></html>";
        return true;
    });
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
