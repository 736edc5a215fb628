// A notification-area host for tests: it owns the status-notifier watcher's name on the session
// bus, says that a host is there, and prints the service of every icon that registers with it.
// Runs until it is sent SIGTERM.
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "platform/SessionBus.h"

namespace {

volatile sig_atomic_t g_stop = 0;
int g_stopPipe[2] = {-1, -1};

// The write wakes the wait for bus events below.
void Stop(int) {
    g_stop = 1;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_stopPipe[1], &byte, 1);
}

}  // namespace

int main() {
    using namespace platform::bus;
    if (::pipe(g_stopPipe) != 0) {
        return 1;
    }
    ::signal(SIGTERM, Stop);
    ::signal(SIGINT, Stop);
    TInterface watcher{"org.kde.StatusNotifierWatcher",
                       {{"RegisterStatusNotifierItem", {{"service", TArgType::kString}}, {}},
                        {"RegisterStatusNotifierHost", {{"service", TArgType::kString}}, {}}},
                       {{"StatusNotifierItemRegistered", {{"service", TArgType::kString}}}},
                       {{"IsStatusNotifierHostRegistered", true},
                        {"ProtocolVersion", std::int32_t{0}},
                        {"RegisteredStatusNotifierItems", std::string()}}};
    TClaim outcome = TClaim::kNoBus;
    auto service = TBusService::Claim(
        "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", watcher,
        [](const std::string& method, const std::vector<TValue>& args) {
            if (method == "RegisterStatusNotifierItem" && !args.empty()) {
                std::printf("registered %s\n", std::get<std::string>(args[0]).c_str());
                std::fflush(stdout);
            }
            return TReply{};
        },
        outcome);
    if (outcome != TClaim::kOwned) {
        std::fprintf(stderr, "the watcher's name is taken or there is no bus\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    while (!g_stop) {
        WaitForBusEvents(g_stopPipe[0]);
    }
    return 0;
}
