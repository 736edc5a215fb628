#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/SystemError.h"
#include "vreltest/TempFolder.h"

namespace platform {
namespace {

TEST(AtomicFileTest, ReplacesWholeAndLeavesNoTemporaryFile) {
    const vreltest::TempFolder scratch("atomic");
    const std::string& pattern = scratch.Path();
    const std::string file = pattern + "/f.txt";
    ASSERT_TRUE(WriteFileAtomically(file, "first, longer text"));
    ASSERT_TRUE(WriteFileAtomically(file, "second", 0644));
    std::string text;
    ASSERT_TRUE(ReadWholeFile(file, text));
    EXPECT_EQ(text, "second");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pattern),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_FALSE(WriteFileAtomically(pattern + "/missing/f.txt", "x"));
    EXPECT_NE(GetLastError(), 0u);
    EXPECT_FALSE(ReadWholeFile(pattern + "/none", text));
}

}  // namespace
}  // namespace platform
