#include "platform/UserIdle.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

namespace platform {
namespace {

struct TXBinding {
    bool ready = false;
    Display* display = nullptr;
    XScreenSaverInfo* info = nullptr;
    Window root = 0;
    int (*querySaver)(Display*, Drawable, XScreenSaverInfo*) = nullptr;
};

std::mutex g_mutex;

// Opened once; a missing display or library is remembered as unavailable.
TXBinding& Binding() {
    static TXBinding binding = [] {
        TXBinding b;
        const char* name = std::getenv("DISPLAY");
        if (name == nullptr || *name == '\0') {
            return b;
        }
        void* x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        void* xss = x11 != nullptr ? ::dlopen("libXss.so.1", RTLD_NOW | RTLD_LOCAL) : nullptr;
        if (xss == nullptr) {
            return b;
        }
        auto openDisplay =
            reinterpret_cast<Display* (*)(const char*)>(::dlsym(x11, "XOpenDisplay"));
        auto defaultRoot =
            reinterpret_cast<Window (*)(Display*)>(::dlsym(x11, "XDefaultRootWindow"));
        auto queryExtension = reinterpret_cast<Bool (*)(Display*, int*, int*)>(
            ::dlsym(xss, "XScreenSaverQueryExtension"));
        auto allocInfo =
            reinterpret_cast<XScreenSaverInfo* (*)()>(::dlsym(xss, "XScreenSaverAllocInfo"));
        b.querySaver = reinterpret_cast<int (*)(Display*, Drawable, XScreenSaverInfo*)>(
            ::dlsym(xss, "XScreenSaverQueryInfo"));
        if (openDisplay == nullptr || defaultRoot == nullptr || queryExtension == nullptr ||
            allocInfo == nullptr || b.querySaver == nullptr) {
            return b;
        }
        b.display = openDisplay(name);
        if (b.display == nullptr) {
            return b;
        }
        int event = 0;
        int error = 0;
        if (!queryExtension(b.display, &event, &error)) {
            return b;
        }
        b.info = allocInfo();
        b.root = defaultRoot(b.display);
        b.ready = b.info != nullptr;
        return b;
    }();
    return binding;
}

}  // namespace

bool UserIdleAvailable() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return Binding().ready;
}

bool QueryUserIdleMs(std::uint64_t& idleMs) {
    std::lock_guard<std::mutex> lock(g_mutex);
    TXBinding& b = Binding();
    if (!b.ready || b.querySaver(b.display, b.root, b.info) == 0) {
        return false;
    }
    idleMs = b.info->idle;
    return true;
}

}  // namespace platform
