// The base library stands alone: it needs no other library of the system.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(Dependencies, TheBaseLibraryNeedsNoOtherLibraryOfTheSystem) {
    const std::string command = std::string("readelf -d '") + VRELBASE_LIBRARY + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    std::string needed;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
        if (std::string(buffer).find("(NEEDED)") != std::string::npos) {
            needed += buffer;
        }
    }
    ASSERT_EQ(pclose(pipe), 0) << output;
    ASSERT_FALSE(needed.empty()) << output;
    for (const char* ours : {"libVrel", "libLexicon", "libDocFilters", "libTalvoren"}) {
        EXPECT_EQ(needed.find(std::string("[") + ours), std::string::npos) << needed;
    }
}

}  // namespace
