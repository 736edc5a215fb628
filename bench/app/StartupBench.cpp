// Start-up of the program over an index of many documents: the time until it owns its name on
// the session bus (the single-instance test), until it answers its first automation call (its
// window exists and its loop runs), until a search's XML report comes back, and the peak and
// idle memory of the idle program. Runs the real program, offscreen, on the session bus of
// DBUS_SESSION_BUS_ADDRESS (run the benchmark under dbus-run-session).
// Usage: app_startup_bench <program> [documents = 100000] [runs = 3]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/IndexFieldSchema.h"
#include "index/CustomFields.h"
#include "index/DesktopIndex.h"
#include "index/LexiconLibrary.h"
#include "platform/SessionBus.h"
#include "platform/Utf16.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace bus = platform::bus;

const char kName[] = "org.talvoren.DesktopSearch";
const char kPath[] = "/org/talvoren/DesktopSearch";
const char kIface[] = "org.talvoren.ITalvorenDesktopSearch";

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

bool NameOwned() {
    const bus::TReply reply = bus::CallMethod("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus", "NameHasOwner",
                                              {std::string(kName)}, 1000);
    return !reply.Failed() && !reply.values.empty() && std::get<bool>(reply.values[0]);
}

long StatusKb(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::atol(line.c_str() + std::strlen(field));
        }
    }
    return -1;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <program> [documents] [runs]\n", argv[0]);
        return 2;
    }
    if (!bus::SessionBusConfigured()) {
        std::fprintf(stderr, "run under dbus-run-session\n");
        return 2;
    }
    const std::string program = std::filesystem::absolute(argv[1]).string();
    const int documents = argc > 2 ? std::atoi(argv[2]) : 100000;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 3;
    std::string root = (std::filesystem::temp_directory_path() / "startup-bench-XXXXXX").string();
    if (::mkdtemp(root.data()) == nullptr) {
        return 1;
    }
    ::setenv("HOME", (root + "/home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::filesystem::create_directories(root + "/home");
    IndexEngine::LexiconLibrary::SetFolder(std::filesystem::path(program).parent_path().string() + "/");

    const auto buildStart = Clock::now();
    {
        IndexEngine::TDesktopIndex& index = App::GetDesktopIndex();
        for (int i = 0; i < documents; ++i) {
            std::vector<std::string> words = {"doc" + std::to_string(i), "common",
                                              "word" + std::to_string(i % 1000)};
            index.AddDocumentFromStrings(
                platform::Utf8ToUtf16("/bench/folder" + std::to_string(i % 100) + "/doc" +
                                      std::to_string(i) + ".txt"),
                "", 0.0, 0, nullptr,
                vcl::IPtr<IndexEngine::IDesktopIndexStringsAdapter>(
                    new IndexEngine::TDesktopIndexStringListAdapter(words)),
                nullptr);
            if (i % 10000 == 9999) {
                index.Commit();
            }
        }
        index.Commit();
        App::FreeDesktopIndex();
    }
    std::printf("index of %d documents built in %.1f s\n", documents,
                Ms(buildStart, Clock::now()) / 1000);

    std::vector<double> toName, toCall, toSearch, peakKb, idleKb;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        pid_t pid = 0;
        char* args[] = {const_cast<char*>(program.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, args, environ) != 0) {
            return 1;
        }
        posix_spawn_file_actions_destroy(&actions);
        while (!NameOwned()) {
            ::usleep(2000);
        }
        toName.push_back(Ms(start, Clock::now()));
        while (bus::CallMethod(kName, kPath, kIface, "GetStatus", {}, 60000).Failed()) {
            ::usleep(2000);
        }
        toCall.push_back(Ms(start, Clock::now()));
        bus::CallMethod(kName, kPath, kIface, "ExecuteSearch", {std::int32_t{2}, std::string("word7")}, 60000);
        const bus::TReply xml =
            bus::CallMethod(kName, kPath, kIface, "RetrieveXMLResults", {std::int32_t{2}, std::int32_t{10}}, 60000);
        toSearch.push_back(Ms(start, Clock::now()));
        if (xml.Failed() || std::get<std::string>(xml.values.at(0)).find("<Item>") == std::string::npos) {
            std::fprintf(stderr, "the search found nothing\n");
        }
        // Idle: the queue has nothing to do; the memory settles.
        for (int i = 0; i < 200; ++i) {
            const bus::TReply status = bus::CallMethod(kName, kPath, kIface, "GetStatus", {}, 5000);
            if (!status.Failed() && std::get<std::int32_t>(status.values.at(0)) == 0) {
                break;
            }
            ::usleep(10000);
        }
        ::usleep(500000);
        peakKb.push_back(static_cast<double>(StatusKb(pid, "VmHWM:")));
        idleKb.push_back(static_cast<double>(StatusKb(pid, "VmRSS:")));
        bus::CallMethod(kName, kPath, kIface, "Quit", {}, 10000);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    std::printf("median of %d runs, %d documents\n", runs, documents);
    std::printf("  name owned on the bus          %8.1f ms\n", Median(toName));
    std::printf("  window up, first call answered %8.1f ms\n", Median(toCall));
    std::printf("  first search's XML report      %8.1f ms\n", Median(toSearch));
    std::printf("  peak memory (VmHWM)            %8.1f MB\n", Median(peakKb) / 1024);
    std::printf("  idle memory (VmRSS)            %8.1f MB\n", Median(idleKb) / 1024);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return 0;
}
