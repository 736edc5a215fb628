/*
 * Checks the loader against a real test module that lies beside the test program. The cases cover
 * the program's folder, a successful load, falling through to a later folder, and the error text
 * when nothing is found.
 */
#include "platform/ProgramModule.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

const char kModule[] = "libplatform_module_test_module.so";
using Answer = int (*)();

TEST(ProgramModuleTest, TheProgramFolderHoldsTheRunningProgram) {
    const std::string folder = platform::ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ('/', folder.back());
    // Ties the test to the executable's file name: renaming the test program breaks this check.
    EXPECT_EQ(0, ::access((folder + "platform_module_tests").c_str(), X_OK));
}

TEST(ProgramModuleTest, TheEntryOfAModuleBesideTheProgramIsFoundAndCalled) {
    std::string errors;
    void* entry = platform::LoadProgramModuleEntry(kModule, "ProgramModuleTestAnswer", errors);
    ASSERT_NE(nullptr, entry) << errors;
    // dlsym gives an untyped address; the cast must match the entry's real signature, an int
    // function without parameters.
    EXPECT_EQ(42, reinterpret_cast<Answer>(entry)());
}

TEST(ProgramModuleTest, LaterFoldersAreTriedWhenEarlierOnesLackTheModule) {
    std::string errors;
    void* entry = platform::LoadModuleEntryFrom(
        kModule, "ProgramModuleTestAnswer",
        {"/nonexistent-module-folder/", platform::ProgramFolder()}, errors);
    ASSERT_NE(nullptr, entry) << errors;
    EXPECT_EQ(42, reinterpret_cast<Answer>(entry)());
    // The reason for a folder that failed stays in the errors even though a later folder
    // succeeded.
    EXPECT_NE(std::string::npos, errors.find("/nonexistent-module-folder/")) << errors;
}

TEST(ProgramModuleTest, AMissingModuleOrEntryIsNullWithTheReasonForEachCandidate) {
    struct Case {
        const char* file;
        const char* entry;
        const char* reason;
    };
    // The first case fails when the library is loaded, the second when the entry is looked up in a
    // library that did load.
    const Case cases[] = {
        {"libno-such-module.so", "ProgramModuleTestAnswer", "libno-such-module.so"},
        {kModule, "NoSuchEntry", "no entry point NoSuchEntry"},
    };
    for (const Case& c : cases) {
        std::string errors;
        EXPECT_EQ(nullptr, platform::LoadModuleEntryFrom(
                               c.file, c.entry,
                               {platform::ProgramFolder(), "/nonexistent-module-folder/"}, errors))
            << c.file;
        EXPECT_NE(std::string::npos, errors.find(c.reason)) << errors;
        // Both folders were tried.
        EXPECT_NE(std::string::npos, errors.find("; ", errors.find("; ") + 2)) << errors;
    }
}

}  // namespace
