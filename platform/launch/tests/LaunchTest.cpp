/*
 * Tests process starting and the lookup of default handlers against real programs and files. The
 * process tests let /bin/sh write its arguments to a scratch path and compare the text with what
 * was passed. The handler test builds config and data folders in a scratch folder and points the
 * XDG variables at them, which works because the library reads the environment at each call.
 */
#include "platform/Launch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "vreltest/TempFolder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

using ScratchFolder = vreltest::TempFolder;

TEST(LaunchTest, ArgumentsArriveExactlyAsGiven) {
    // Quotes, blanks and shell characters in an argument stay one argument: no shell runs.
    ScratchFolder scratch;
    // SpawnDetached does not wait, so a plain file could be read before the child has written it.
    // With a FIFO the reading loop ends only when the writer closes its end.
    const std::string fifo = scratch.Path() + "/argv";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string url = "http://h/a\"b c;$(touch " + scratch.Path() + "/pwned)&x=`id`";
    // After "sh -c script" the next argument becomes $0, here the FIFO to write to, and the rest
    // become "$@". printf repeats its format for each of them, so one line arrives per argument.
    ASSERT_TRUE(SpawnDetached({"/bin/sh", "-c", "printf '%s\\n' \"$@\" > \"$0\"", fifo, url, "2"}));
    std::ifstream in(fifo);  // blocks until the child has opened its end
    std::string line;
    std::vector<std::string> got;
    while (std::getline(in, line)) {
        got.push_back(line);
    }
    EXPECT_EQ(got, (std::vector<std::string>{url, "2"}));
    // The $(touch ...) inside the URL would have created this file if a shell had evaluated the
    // argument.
    EXPECT_FALSE(fs::exists(scratch.Path() + "/pwned"));
}

TEST(LaunchTest, MissingProgramIsReported) {
    EXPECT_FALSE(SpawnDetached({"/nonexistent/program"}));
    EXPECT_FALSE(SpawnDetached({"no-such-program-anywhere-1234"}));
    // An empty vector has no argv[0] and must be refused like a missing program.
    EXPECT_FALSE(SpawnDetached({}));
    EXPECT_EQ(FindExecutable("no-such-program-anywhere-1234"), "");
    EXPECT_EQ(FindExecutable("sh").empty(), false);
}

TEST(LaunchTest, RunAndWaitGivesTheExitCodeAndNeverSearchesThePath) {
    ScratchFolder scratch;
    const std::string out = scratch.Path() + "/args";
    int code = -1;
    ASSERT_TRUE(RunAndWait(
        {"/bin/sh", "-c", "printf '%s\\n' \"$@\" > \"$0\"; exit 7", out, "a b", "$(id)"}, code));
    EXPECT_EQ(code, 7);
    std::ifstream in(out);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "a b\n$(id)\n");
    // $$ is the shell's own process number, so it ends by signal 9 and the code is 137.
    ASSERT_TRUE(RunAndWait({"/bin/sh", "-c", "kill -9 $$"}, code));
    EXPECT_EQ(code, 128 + 9);
    EXPECT_FALSE(RunAndWait({"sh", "-c", "exit 0"}, code));  // a bare name is not looked up
    EXPECT_FALSE(RunAndWait({"/nonexistent/program"}, code));
    EXPECT_FALSE(RunAndWait({}, code));
}

TEST(LaunchTest, ExecLineWords) {
    struct Row {
        std::string exec;
        std::vector<std::string> words;
    };
    // Covers field codes such as %u kept as words, runs of blanks that yield no empty words, a
    // quoted path with a blank, and escaped quotes inside quotes.
    const Row rows[] = {
        {"firefox %u", {"firefox", "%u"}},
        {"  \"/opt/my browser/run\" --new-window  %U ",
         {"/opt/my browser/run", "--new-window", "%U"}},
        {"sh -c \"echo \\\"hi\\\"\"", {"sh", "-c", "echo \"hi\""}},
        {"", {}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(SplitExecLine(row.exec), row.words) << row.exec;
    }
}

TEST(LaunchTest, DefaultHandlerFromMimeAppsLists) {
    ScratchFolder scratch;
    const std::string config = scratch.Path() + "/config";
    const std::string data = scratch.Path() + "/data";
    // The handler under "Added Associations" must not be chosen, since only "Default Applications"
    // counts.
    scratch.Write("config/mimeapps.list",
                  "[Added Associations]\nx-scheme-handler/http=other.desktop\n"
                  "[Default Applications]\nx-scheme-handler/http=gone.desktop;browser.desktop;\n"
                  "x-scheme-handler/mailto=mail.desktop\n");
    scratch.Write("data/applications/mail.desktop", "[Desktop Entry]\nExec=mailer %u\n");
    scratch.Write("sys/applications/mimeapps.list",
                  "[Default Applications]\nx-scheme-handler/http=browser.desktop\n");
    scratch.Write("sys/applications/browser.desktop",
                  "[Desktop Entry]\nName=B\n[Desktop Action new]\nExec=wrong\n");
    // Only the Exec of the "Desktop Entry" group counts, even after another group's Exec, and the
    // blanks around "=" are not part of the value.
    scratch.Write("sys/applications/browser.desktop",
                  "[Desktop Action new]\nExec=wrong\n[Desktop Entry]\nExec = browser --x %u\n");
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (scratch.Path() + "/none").c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_DATA_DIRS", (scratch.Path() + "/sys").c_str(), 1);
    // The first listed handler of the user's list has no desktop entry: a later list decides.
    EXPECT_EQ(DefaultHandlerDesktopFile("http"), "browser.desktop");
    EXPECT_EQ(DesktopEntryExec("browser.desktop"), "browser --x %u");
    EXPECT_EQ(DefaultHandlerDesktopFile("mailto"), "mail.desktop");
    EXPECT_EQ(DefaultHandlerDesktopFile("ftp"), "");
    EXPECT_EQ(DesktopEntryExec("../../etc/passwd"), "");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_CONFIG_DIRS");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_DATA_DIRS");
}

}  // namespace
}  // namespace platform
