/*
 * Compares the program's version record with the version and build number that the build passes in
 * as macros. The version is checked twice, as a named string and as packed numbers.
 */
#include "platform/VersionRecord.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace platform {
namespace {

TEST(VersionRecordTest, NumbersAndStringsFollowTheProjectVersion) {
    const VersionRecord& record = ProgramVersionRecord();
    std::string fileVersion;
    std::string buildNumber;
    for (const auto& [name, value] : record.strings) {
        if (name == "FileVersion") {
            fileVersion = value;
        } else if (name == "BuildNumber") {
            buildNumber = value;
        }
    }
    EXPECT_EQ(fileVersion, VREL_PROJECT_VERSION);
    // A number above 0: the program stores it as the last build run, 0 meaning none.
    EXPECT_EQ(buildNumber, VREL_BUILD_NUMBER);
    // atoi gives 0 for text that is no number, so this refuses that too.
    EXPECT_GT(std::atoi(buildNumber.c_str()), 0);
    // Each double word holds two parts, the higher in its upper half: 0x00010002 gives "1.2".
    const std::string numbers = std::to_string(record.fileVersionMS >> 16) + "." +
                                std::to_string(record.fileVersionMS & 0xFFFF) + "." +
                                std::to_string(record.fileVersionLS >> 16) + "." +
                                std::to_string(record.fileVersionLS & 0xFFFF);
    EXPECT_EQ(numbers, VREL_PROJECT_VERSION);
    EXPECT_EQ(record.language, 0x0409);
    EXPECT_EQ(record.codePage, 0x04B0);
}

}  // namespace
}  // namespace platform
