// Runs under a private session bus (dbus-run-session).
#include "platform/SessionBus.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

// The child processes get this process's environment through posix_spawnp, so they find the same
// private bus through DBUS_SESSION_BUS_ADDRESS.
extern char** environ;

namespace platform::bus {
namespace {

const char kName[] = "org.talvoren.test.SessionBus";
const char kPath[] = "/org/talvoren/test";
const char kIface[] = "org.talvoren.test.Echo";

// The argument lists here are the contract that callers are held to: Echo below does no checks of
// its own, and the error test expects InvalidArgs for calls that differ from these lists in number
// or type. Names, types and the Version value also show up in the introspection output that the
// gdbus test compares.
TInterface EchoInterface() {
    return {kIface,
            {{"Echo",
              {{"Text", TArgType::kString}, {"Count", TArgType::kInt32}},
              {{"Result", TArgType::kString}}},
             {"Throw", {}, {}},
             {"Refuse", {}, {}},
             {"Flag", {{"Value", TArgType::kBoolean}}, {{"Result", TArgType::kBoolean}}}},
            {{"Changed", {{"Status", TArgType::kInt32}}}},
            {{"Version", std::int32_t{3}}, {"Ready", true}}};
}

// Reads args by fixed index and type, so it depends on the arguments having been matched against
// EchoInterface before it runs. A method name it does not know would give an empty successful
// reply; the UnknownMethod error expected for "Missing" therefore has to arise before this
// handler.
TReply Echo(const std::string& method, const std::vector<TValue>& args) {
    TReply reply;
    if (method == "Echo") {
        std::string text;
        // The cap of 3 bounds the reply whatever count is sent: "ab" with 2 gives "abab", "x" with
        // 3 gives "xxx", and zero or a negative count gives an empty string.
        for (std::int32_t i = 0; i < std::get<std::int32_t>(args[1]) && i < 3; ++i) {
            text += std::get<std::string>(args[0]);
        }
        reply.values.push_back(text);
    } else if (method == "Throw") {
        throw std::runtime_error("escaped");
    } else if (method == "Refuse") {
        reply.errorName = "org.talvoren.test.Error.E_FAIL";
        reply.errorMessage = "0x80004005";
    } else if (method == "Flag") {
        reply.values.push_back(!std::get<bool>(args[0]));
    }
    return reply;
}

// Runs a program while this thread's events run (the service answers from them); its output.
std::string RunPumping(std::vector<std::string> argv, int& status) {
    char outPath[] = "/tmp/sessionbus-out-XXXXXX";
    // mkstemp writes the final name into outPath, which is why it is a writable array; the same
    // name is used below to read the output back and to remove the file.
    const int fd = mkstemp(outPath);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both streams are duplicates of one descriptor and share its file offset, so error text is
    // added after normal output instead of overwriting it, and shows up in the failure messages.
    posix_spawn_file_actions_adddup2(&actions, fd, 1);
    posix_spawn_file_actions_adddup2(&actions, fd, 2);
    // These pointers refer to the strings in argv, which is taken by value so that they are
    // writable and live until the function returns. The list must end with a null pointer.
    std::vector<char*> args;
    for (std::string& arg : argv) {
        args.push_back(arg.data());
    }
    args.push_back(nullptr);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(fd);
    // The child's pidfd becomes readable when it ends, which wakes the wait for events.
    const int exited = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    EXPECT_GE(exited, 0);
    // A blocking waitpid would deadlock: the child may be waiting for a reply that only this
    // thread can give. Checking before each wait also covers a child that has already ended. On
    // return, status is the raw wait status, where 0 means a normal exit with code 0.
    while (waitpid(pid, &status, WNOHANG) != pid) {
        WaitForBusEvents(exited);
    }
    if (exited >= 0) {
        close(exited);
    }
    // Read only after the child has been reaped, so its output is complete.
    std::ifstream in(outPath);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(outPath);
    return text.str();
}

class SessionBusTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so the tests may use m_service
    // without a null check. The outcome starts as kNoBus so that kOwned can only have come from
    // Claim.
    void SetUp() override {
        ASSERT_TRUE(SessionBusConfigured()) << "run under dbus-run-session";
        TClaim outcome = TClaim::kNoBus;
        m_service = TBusService::Claim(kName, kPath, EchoInterface(), Echo, outcome);
        ASSERT_EQ(outcome, TClaim::kOwned);
        ASSERT_NE(m_service, nullptr);
    }
    // Holds the name for the length of one test. Destroying it gives the name up, which lets the
    // next test's SetUp claim it again.
    std::unique_ptr<TBusService> m_service;
};

TEST_F(SessionBusTest, MethodsAnswerWithTheirValuesAndErrors) {
    TReply reply = CallMethod(kName, kPath, kIface, "Echo", {std::string("ab"), 2}, 5000);
    ASSERT_FALSE(reply.Failed()) << reply.errorName << " " << reply.errorMessage;
    ASSERT_EQ(reply.values.size(), 1u);
    EXPECT_EQ(std::get<std::string>(reply.values[0]), "abab");
    // The handler negates the flag, so false in the reply shows that the value went through it and
    // was not just sent back.
    reply = CallMethod(kName, kPath, kIface, "Flag", {true}, 5000);
    ASSERT_EQ(reply.values.size(), 1u);
    EXPECT_FALSE(std::get<bool>(reply.values[0]));
    reply = CallMethod(kName, kPath, kIface, "Refuse", {}, 5000);
    EXPECT_EQ(reply.errorName, "org.talvoren.test.Error.E_FAIL");
    EXPECT_EQ(reply.errorMessage, "0x80004005");
}

TEST_F(SessionBusTest, BadArgumentsAndExceptionsGetErrorRepliesNotCrashes) {
    // The first four rows break the declared signature: swapped types, one argument too few, one
    // too many, and a string for a boolean. The last two cover an exception leaving the handler
    // and a method that the interface does not declare.
    const struct {
        const char* method;
        std::vector<TValue> args;
        const char* error;
    } rows[] = {
        {"Echo", {std::int32_t{2}, std::string("ab")}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"Echo", {std::string("ab")}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"Echo", {std::string("ab"), 2, 3}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"Flag", {std::string("yes")}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"Throw", {}, "org.freedesktop.DBus.Error.Failed"},
        {"Missing", {}, "org.freedesktop.DBus.Error.UnknownMethod"},
    };
    for (const auto& row : rows) {
        const TReply reply = CallMethod(kName, kPath, kIface, row.method, row.args, 5000);
        EXPECT_EQ(reply.errorName, row.error) << row.method;
    }
    // Still answering.
    EXPECT_FALSE(CallMethod(kName, kPath, kIface, "Flag", {false}, 5000).Failed());
}

TEST_F(SessionBusTest, CallableWithGdbusAndIntrospectable) {
    if (std::system("command -v gdbus >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "gdbus is not installed";
    }
    int status = 0;
    std::string out = RunPumping({"gdbus", "call", "--session", "--dest", kName, "--object-path",
                                  kPath, "--method", std::string(kIface) + ".Echo", "x", "3"},
                                 status);
    EXPECT_EQ(status, 0) << out;
    // gdbus prints a reply as a tuple, hence the parentheses and the trailing comma around a
    // single string.
    EXPECT_EQ(out, "('xxx',)\n");
    out = RunPumping({"gdbus", "introspect", "--session", "--dest", kName, "--object-path", kPath},
                     status);
    EXPECT_NE(out.find("Echo(in  s Text,"), std::string::npos) << out;
    EXPECT_NE(out.find("Changed(i Status)"), std::string::npos) << out;
    EXPECT_NE(out.find("readonly i Version = 3"), std::string::npos) << out;
    out = RunPumping({"gdbus", "call", "--session", "--dest", kName, "--object-path", kPath,
                      "--method", "org.freedesktop.DBus.Properties.Get", kIface, "Ready"},
                     status);
    // Properties.Get returns its value wrapped in a variant, which gdbus prints in angle brackets.
    EXPECT_EQ(out, "(<true>,)\n");
}

TEST_F(SessionBusTest, ASecondOwnerIsRefusedUntilTheFirstLetsGo) {
    // Another process asks for the name: gdbus cannot own names, so the test program itself
    // runs as that process.
    int status = 0;
    // /proc/self/exe is this same test program; the argument sends it down the branch at the top
    // of main, which prints the outcome of one claim instead of running tests.
    std::string out = RunPumping({"/proc/self/exe", "--claim-once"}, status);
    EXPECT_NE(out.find("taken"), std::string::npos) << out;
    m_service.reset();
    out = RunPumping({"/proc/self/exe", "--claim-once"}, status);
    EXPECT_NE(out.find("owned"), std::string::npos) << out;
}

TEST_F(SessionBusTest, SignalsAreSent) {
    // Covers only that sending succeeds; delivery is checked in the next test.
    EXPECT_TRUE(m_service->Emit("Changed", {std::int32_t{2}}));
}

// A watch takes the signals of the watched name's owner only: the same signal sent by another
// connection (gdbus here) never reaches it, nor do other signals of the owner.
TEST_F(SessionBusTest, AWatchTakesTheSignalsOfTheNamesOwnerOnly) {
    if (std::system("command -v gdbus >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "gdbus is not installed";
    }
    // Declared before the watch, so the callback's reference to it stays valid for as long as the
    // watch exists.
    std::vector<std::int32_t> received;
    auto watch =
        TSignalWatch::Watch(kName, kPath, kIface, "Changed", [&](const std::vector<TValue>& args) {
            ASSERT_EQ(args.size(), 1u);
            received.push_back(std::get<std::int32_t>(args[0]));
        });
    ASSERT_NE(watch, nullptr);
    int status = 0;
    // Another connection sends the same signal from the same path.
    const std::string out = RunPumping({"gdbus", "emit", "--session", "--object-path", kPath,
                                        "--signal", std::string(kIface) + ".Changed", "99"},
                                       status);
    EXPECT_EQ(status, 0) << out;
    // The unwanted signals, 99 and then 5, are sent before 7. One that slipped through would
    // therefore be in the list by the time the loop below ends, and the comparison would fail.
    EXPECT_TRUE(EmitSignal(kPath, kIface, "Other", {std::int32_t{5}}));
    EXPECT_TRUE(EmitSignal(kPath, kIface, "Changed", {std::int32_t{7}}));
    // Stops at the first signal or after 200 rounds, so a signal that never comes ends in a failed
    // comparison with an empty list.
    for (int round = 0; round < 200 && received.empty(); ++round) {
        WaitForBusEvents();
    }
    EXPECT_EQ(received, std::vector<std::int32_t>{7});
    // Nothing arrives once the watch is gone.
    watch.reset();
    EXPECT_TRUE(EmitSignal(kPath, kIface, "Changed", {std::int32_t{8}}));
    ProcessBusEvents();
    EXPECT_EQ(received, std::vector<std::int32_t>{7});
    EXPECT_TRUE(NameHasOwner(kName, 5000));
    EXPECT_FALSE(NameHasOwner("org.talvoren.test.Nobody", 5000));
    EXPECT_EQ(TSignalWatch::Watch("", kPath, kIface, "Changed", nullptr), nullptr);
}

// Not part of the fixture, because it changes the bus address of the whole process and needs no
// owned name.
TEST(SessionBusAddressTest, OnlyALocalSessionBusIsUsed) {
    const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied because setenv may invalidate the text that getenv returned; afterwards saved is only
    // compared with null.
    const std::string keep = saved != nullptr ? saved : "";
    // An address may list several alternatives separated by semicolons. A single tcp entry makes
    // the whole list unacceptable, even after a unix one.
    const struct {
        const char* address;
        bool local;
    } rows[] = {{"unix:path=/run/user/0/bus", true},
                {"unix:abstract=/tmp/dbus-x;unix:path=/x", true},
                {"tcp:host=10.0.0.1,port=1234", false},
                {"unix:path=/x;tcp:host=h,port=1", false},
                {"", false}};
    for (const auto& row : rows) {
        setenv("DBUS_SESSION_BUS_ADDRESS", row.address, 1);
        EXPECT_EQ(SessionBusConfigured(), row.local) << row.address;
    }
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_FALSE(SessionBusConfigured());
    // Starts as kOwned so that the kNoBus expected below must have been set by Claim.
    TClaim outcome = TClaim::kOwned;
    EXPECT_EQ(TBusService::Claim("org.talvoren.test.None", kPath, EchoInterface(), Echo, outcome),
              nullptr);
    EXPECT_EQ(outcome, TClaim::kNoBus);
    EXPECT_EQ(CallMethod(kName, kPath, kIface, "Flag", {true}, 100).errorName,
              "org.freedesktop.DBus.Error.NoServer");
    // Tests that run later in this process need the real address; if there was none, the variable
    // stays unset.
    if (saved != nullptr) {
        setenv("DBUS_SESSION_BUS_ADDRESS", keep.c_str(), 1);
    }
}

}  // namespace
}  // namespace platform::bus

int main(int argc, char** argv) {
    // Handled before GoogleTest starts, so the output is just the word that the parent searches
    // for. The exit code is 0 for each outcome, and the claimed name is given up when service goes
    // out of scope.
    if (argc == 2 && std::string(argv[1]) == "--claim-once") {
        using namespace platform::bus;
        TClaim outcome = TClaim::kNoBus;
        auto service = TBusService::Claim(kName, kPath, EchoInterface(), Echo, outcome);
        std::printf("%s\n", outcome == TClaim::kOwned   ? "owned"
                            : outcome == TClaim::kTaken ? "taken"
                                                        : "nobus");
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
