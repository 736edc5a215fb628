/*
 * Registers counting objects as handles and follows them through closing and lookup. The counter
 * tells how often a close reached the object, and the returned flag and IsHandleOpen tell what
 * became of the handle.
 */
#include "platform/KernelHandle.h"

#include <gtest/gtest.h>

#include "platform/SystemError.h"

namespace {

// The count lives in the test's own variable, so it can be read after the registered object is
// gone; that variable must outlive the handle.
struct CountingObject : platform::KernelObject {
    explicit CountingObject(int* closes, Kind kind = Kind::kOrdinary, bool succeed = true)
        : closes(closes), kind(kind), succeed(succeed) {}
    Kind GetKind() const override { return kind; }
    bool Close() override {
        ++*closes;
        return succeed;
    }
    int* closes;
    Kind kind;
    bool succeed;
};

TEST(KernelHandle, CloseHandleClosesOnceAndForgetsTheHandle) {
    int closes = 0;
    platform::HANDLE handle = platform::RegisterHandle(std::make_shared<CountingObject>(&closes));
    EXPECT_NE(handle, nullptr);
    EXPECT_NE(handle, platform::INVALID_HANDLE_VALUE);
    EXPECT_TRUE(platform::IsHandleOpen(handle));
    EXPECT_TRUE(platform::CloseHandle(handle));
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(platform::IsHandleOpen(handle));
    // The second close fails without reaching the object: the count stays at 1.
    EXPECT_FALSE(platform::CloseHandle(handle));
    EXPECT_EQ(platform::GetLastError(), platform::kErrorInvalidHandle);
    EXPECT_EQ(closes, 1);
}

TEST(KernelHandle, HandlesAreNeverReused) {
    int closes = 0;
    platform::HANDLE first = platform::RegisterHandle(std::make_shared<CountingObject>(&closes));
    platform::CloseHandle(first);
    platform::HANDLE second = platform::RegisterHandle(std::make_shared<CountingObject>(&closes));
    // The first handle is already closed here, so a table that handed out freed values again would
    // fail.
    EXPECT_NE(first, second);
    platform::CloseHandle(second);
}

TEST(KernelHandle, SearchHandlesCloseOnlyWithFindClose) {
    int closes = 0;
    platform::HANDLE search = platform::RegisterHandle(
        std::make_shared<CountingObject>(&closes, platform::KernelObject::Kind::kFindSearch));
    // The wrong close function must leave the search open and its object untouched; the count of 1
    // after FindClose covers both calls.
    EXPECT_FALSE(platform::CloseHandle(search));
    EXPECT_TRUE(platform::IsHandleOpen(search));
    EXPECT_TRUE(platform::FindClose(search));
    EXPECT_EQ(closes, 1);

    platform::HANDLE ordinary = platform::RegisterHandle(std::make_shared<CountingObject>(&closes));
    EXPECT_FALSE(platform::FindClose(ordinary));
    EXPECT_TRUE(platform::CloseHandle(ordinary));
}

TEST(KernelHandle, AFailingCloseStillReleasesTheHandle) {
    int closes = 0;
    platform::HANDLE handle = platform::RegisterHandle(
        std::make_shared<CountingObject>(&closes, platform::KernelObject::Kind::kOrdinary, false));
    // The object's false is passed on, yet the handle is gone: a failed close does not mean that
    // the handle can be closed again.
    EXPECT_FALSE(platform::CloseHandle(handle));
    EXPECT_FALSE(platform::IsHandleOpen(handle));
}

TEST(KernelHandle, NullAndInvalidAreNoHandles) {
    EXPECT_FALSE(platform::CloseHandle(nullptr));
    EXPECT_FALSE(platform::CloseHandle(platform::INVALID_HANDLE_VALUE));
    EXPECT_EQ(platform::LookupHandle(nullptr), nullptr);
}

}  // namespace
