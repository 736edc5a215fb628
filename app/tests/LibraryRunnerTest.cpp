// The runner of a library's entry point, called in this process and as the program beside the
// main program.
#include "app/LibraryRunner.h"
#include "vreltest/TempFolder.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace App {
namespace {

class LibraryRunnerTest : public ::testing::Test {
protected:
    void SetUp() override { m_folder = m_scratch.Path() + "/"; }
    std::string Read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    vreltest::TempFolder m_scratch{"app-runner"};
    std::string m_folder;
};

TEST_F(LibraryRunnerTest, CallsTheEntryWithItsCommandLineHidden) {
    const std::string marker = m_folder + "called.txt";
    std::string error;
    ASSERT_EQ(RunLibraryEntry({VREL_RUNNER_LIBRARY, "WriteCall", marker}, error), kRunnerDone)
        << error;
    EXPECT_EQ(Read(marker), "window=none instance=set show=0");
}

TEST_F(LibraryRunnerTest, RefusesWhatItCannotOrMustNotCall) {
    struct Row {
        std::vector<std::string> arguments;
        int code;
    };
    const std::string notLibrary = m_folder + "plain.txt";
    std::ofstream(notLibrary) << "not a library";
    const Row rows[] = {
        {{}, kRunnerUsage},
        {{VREL_RUNNER_LIBRARY}, kRunnerUsage},
        {{VREL_RUNNER_LIBRARY, "WriteCall", "a", "b"}, kRunnerUsage},
        // A library is named by its full path: no search of the loader's folders.
        {{"libc.so.6", "puts"}, kRunnerNoLibrary},
        {{m_folder + "missing.so", "WriteCall"}, kRunnerNoLibrary},
        {{m_folder, "WriteCall"}, kRunnerNoLibrary},
        {{notLibrary, "WriteCall"}, kRunnerNoLibrary},
        {{VREL_RUNNER_LIBRARY, "NoSuchEntry"}, kRunnerNoEntry},
        {{VREL_RUNNER_LIBRARY, "Write Call"}, kRunnerUsage},
        {{VREL_RUNNER_LIBRARY, ""}, kRunnerUsage},
        {{VREL_RUNNER_LIBRARY, "1Entry"}, kRunnerUsage},
    };
    for (const Row& row : rows) {
        std::string error;
        EXPECT_EQ(RunLibraryEntry(row.arguments, error), row.code)
            << (row.arguments.empty() ? std::string("(none)") : row.arguments[0]);
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(LibraryRunnerTest, TheRunnerProgramCallsTheEntryAndExitsWithItsCode) {
    const std::string marker = m_folder + "program.txt";
    const auto run = [](std::vector<std::string> words) {
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        pid_t child = 0;
        if (::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            return -1;
        }
        int status = 0;
        // Waits for the child's end (no polling).
        if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
            return -1;
        }
        return WEXITSTATUS(status);
    };
    EXPECT_EQ(run({VREL_RUNNER_PROGRAM, VREL_RUNNER_LIBRARY, "WriteCall", marker}), kRunnerDone);
    EXPECT_EQ(Read(marker), "window=none instance=set show=0");
    EXPECT_EQ(run({VREL_RUNNER_PROGRAM, VREL_RUNNER_LIBRARY, "Missing"}), kRunnerNoEntry);
    EXPECT_EQ(run({VREL_RUNNER_PROGRAM}), kRunnerUsage);
}

}  // namespace
}  // namespace App
