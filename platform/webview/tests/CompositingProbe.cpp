// Shows a page in a shown view with the compositing named on the command line ("software",
// "opengl", or "default": none chosen) on the display the environment gives, and prints what the
// view used, one word each: "api=<software|opengl|other|none> driver=<mapped|none>
// painted=<yes|no>": the graphics API of the Qt Quick window that composites the view, whether a
// graphics driver (the GL dispatch libraries' vendor part, a DRI driver, the software renderer's
// LLVM) is mapped into the process once the page is painted, and whether the page's colour was
// painted. Exits 0 when it printed.
#include <QQuickWidget>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/WebView.h"

extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:alloc_dealloc_mismatch=0:detect_leaks=0:"
           "new_delete_type_mismatch=0";
}

namespace {

bool DriverMapped() {
    static const char* const kDrivers[] = {"libGLX_mesa", "libEGL_mesa", "_dri.so",
                                           "libLLVM",     "libgallium",  "libvulkan_"};
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        for (const char* driver : kDrivers) {
            if (line.find(driver) != std::string::npos) {
                return true;
            }
        }
    }
    return false;
}

// The graphics API that composites the view: the renderer of its Qt Quick window.
const char* CompositingApi(const platform::WebView& view) {
    auto* widget = static_cast<QWidget*>(view.NativeWidget());
    auto* quick = widget->findChild<QQuickWidget*>();
    if (quick == nullptr || quick->quickWindow() == nullptr ||
        quick->quickWindow()->rendererInterface() == nullptr) {
        return "none";
    }
    switch (quick->quickWindow()->rendererInterface()->graphicsApi()) {
        case QSGRendererInterface::Software:
            return "software";
        case QSGRendererInterface::OpenGL:
            return "opengl";
        default:
            return "other";
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    if (std::strcmp(argv[1], "opengl") == 0) {
        platform::ChooseWebCompositing(platform::WebCompositing::OpenGL);
    } else if (std::strcmp(argv[1], "software") == 0) {
        platform::ChooseWebCompositing(platform::WebCompositing::Software);
    }  // "default": the platform layer's own choice
    platform::EnsureWebApplication({"qvex"});
    platform::SetWebSchemeServer("qvex",
                                 [](const std::string&, std::string& mime, std::string& data) {
                                     mime = "text/html";
                                     data = "<html><body style='background:#ff0000'></body></html>";
                                     return true;
                                 });
    struct Host : platform::WebViewHost {
        void LoadFinished(bool) override { finished = true; }
        bool finished = false;
    } host;
    platform::WebView view(&host);
    view.Resize(200, 100);
    view.Show();
    view.Navigate("qvex:probe");
    platform::RunWebEventsUntil([&] { return host.finished; }, 30000);
    // A grab straight after the load can still be blank: the page's colour, within a bound.
    const bool painted =
        platform::RunWebEventsUntil([&] { return view.PixelAt(190, 90) == 0xFF0000; }, 30000);
    std::printf("api=%s driver=%s painted=%s\n", CompositingApi(view),
                DriverMapped() ? "mapped" : "none", painted ? "yes" : "no");
    std::fflush(stdout);
    std::_Exit(0);  // as the tests' own main: the engine's objects stay
}
