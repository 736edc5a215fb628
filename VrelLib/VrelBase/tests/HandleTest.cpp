#include "VrelBase/Handle.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Recorder : platform::KernelObject {
    Recorder(int* closes, Kind kind) : closes(closes), kind(kind) {}
    Kind GetKind() const override { return kind; }
    bool Close() override {
        ++*closes;
        return true;
    }
    int* closes;
    Kind kind;
};

platform::HANDLE Make(int* closes,
                      platform::KernelObject::Kind kind = platform::KernelObject::Kind::kOrdinary) {
    return platform::RegisterHandle(std::make_shared<Recorder>(closes, kind));
}

TEST(Handle, DefaultOwnerIsInvalidAndCloseDoesNothing) {
    Vrel::Handle owner;
    EXPECT_FALSE(owner.IsValid());
    EXPECT_TRUE(owner == platform::INVALID_HANDLE_VALUE);
    EXPECT_FALSE(owner.Close());
    Vrel::Handle null(nullptr);
    EXPECT_FALSE(null.IsValid());
}

TEST(Handle, ClosesOnceOnCloseAndOnDestruction) {
    int closes = 0;
    {
        Vrel::Handle owner(Make(&closes));
        EXPECT_TRUE(owner.IsValid());
        EXPECT_TRUE(owner.Close());
        EXPECT_FALSE(owner.Close());
    }
    EXPECT_EQ(closes, 1);
    { Vrel::Handle owner(Make(&closes)); }
    EXPECT_EQ(closes, 2);
}

TEST(Handle, AssigningInvalidClosesTheHeldHandle) {
    int closes = 0;
    Vrel::Handle owner(Make(&closes));
    const platform::HANDLE held = owner.Ref();
    owner = platform::INVALID_HANDLE_VALUE;
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(platform::IsHandleOpen(held));
    EXPECT_FALSE(owner.IsValid());
}

TEST(Handle, PtrLetsASystemCallFillTheHandleIn) {
    int closes = 0;
    Vrel::Handle owner;
    *owner.Ptr() = Make(&closes);
    EXPECT_TRUE(owner.IsValid());
    owner.Close();
    EXPECT_EQ(closes, 1);
}

TEST(FindHandle, ClosesSearchHandlesWithFindClose) {
    int closes = 0;
    const platform::HANDLE first = Make(&closes, platform::KernelObject::Kind::kFindSearch);
    Vrel::FindHandle owner(first);
    // CloseHandle refuses a search handle, so the old one is closed only through FindClose.
    owner = Make(&closes, platform::KernelObject::Kind::kFindSearch);
    EXPECT_FALSE(platform::IsHandleOpen(first));
    EXPECT_EQ(closes, 1);
    const platform::HANDLE second = owner.Ref();
    { Vrel::FindHandle scoped(Make(&closes, platform::KernelObject::Kind::kFindSearch)); }
    EXPECT_EQ(closes, 2);
    EXPECT_TRUE(owner.Close());
    EXPECT_FALSE(platform::IsHandleOpen(second));
    EXPECT_EQ(closes, 3);
}

}  // namespace
