#include "platform/UserIdle.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace platform {
namespace {

// Without a display there is no idle time to read, and asking never fails hard.
TEST(UserIdleTest, WithoutADisplayNothingIsAvailable) {
    if (const char* display = std::getenv("DISPLAY"); display != nullptr && *display != '\0') {
        std::uint64_t idle = 0;
        EXPECT_EQ(QueryUserIdleMs(idle), UserIdleAvailable());
        return;
    }
    EXPECT_FALSE(UserIdleAvailable());
    std::uint64_t idle = 7;
    EXPECT_FALSE(QueryUserIdleMs(idle));
    EXPECT_EQ(idle, 7u);
}

}  // namespace
}  // namespace platform
