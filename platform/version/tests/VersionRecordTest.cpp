#include "platform/VersionRecord.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(VersionRecordTest, NumbersAndStringsFollowTheProjectVersion) {
    const VersionRecord& record = ProgramVersionRecord();
    std::string fileVersion;
    for (const auto& [name, value] : record.strings) {
        if (name == "FileVersion") {
            fileVersion = value;
        }
    }
    EXPECT_EQ(fileVersion, VREL_PROJECT_VERSION);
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
