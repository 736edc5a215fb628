#include "VrelBase/FastVector.h"

#include <gtest/gtest.h>

namespace {

TEST(FastVector, GrowthRule) {
    Vrel::FastVector<int> vector;
    EXPECT_EQ(vector.Capacity(), 0u);
    vector.PushBack(1);
    EXPECT_EQ(vector.Capacity(), 16u);
    for (int i = 1; i < 16; ++i) {
        vector.PushBack(i);
    }
    EXPECT_EQ(vector.Capacity(), 16u);
    vector.PushBack(16);
    EXPECT_EQ(vector.Capacity(), 32u);
    while (vector.Size() < 256) {
        vector.PushBack(0);
    }
    EXPECT_EQ(vector.Capacity(), 256u);
    vector.PushBack(0);
    EXPECT_EQ(vector.Capacity(), 512u);
    while (vector.Size() < 512) {
        vector.PushBack(0);
    }
    vector.PushBack(0);
    EXPECT_EQ(vector.Capacity(), 640u);
}

TEST(FastVector, PushingAnOwnElementIntoFullStorage) {
    Vrel::FastVector<int> vector;
    for (int i = 0; i < 16; ++i) {
        vector.PushBack(i * 10);
    }
    vector.PushBack(vector[3]);  // the storage moves while the value is read
    EXPECT_EQ(vector.Back(), 30);
}

TEST(FastVector, AssignmentKeepsALargerCapacity) {
    Vrel::FastVector<int> small;
    small.PushBack(1);
    small.PushBack(2);
    small.PushBack(3);
    Vrel::FastVector<int> large;
    large.Reserve(100);
    large = small;
    EXPECT_EQ(large.Capacity(), 100u);
    ASSERT_EQ(large.Size(), 3u);
    EXPECT_EQ(large[2], 3);

    Vrel::FastVector<int> empty;
    empty = large;
    EXPECT_EQ(empty.Capacity(), 3u);  // exactly the source's count
    empty = empty;
    EXPECT_EQ(empty.Size(), 3u);
}

TEST(FastVector, EraseInsertAndFind) {
    Vrel::FastVector<int> vector;
    for (int i = 0; i < 6; ++i) {
        vector.PushBack(i);
    }
    EXPECT_EQ(*vector.Erase(vector.Begin() + 1), 2);
    EXPECT_EQ(vector.Erase(vector.End()), vector.End());
    vector.Erase(vector.Begin() + 1, vector.Begin() + 3);  // removes 2 and 3
    ASSERT_EQ(vector.Size(), 3u);
    EXPECT_EQ(vector[0], 0);
    EXPECT_EQ(vector[1], 4);
    EXPECT_EQ(vector[2], 5);
    vector.Insert(vector.Begin() + 1, 9);
    EXPECT_EQ(vector[1], 9);
    EXPECT_EQ(vector.Find(5) - vector.Begin(), 3);
    EXPECT_EQ(vector.Find(42), vector.End());
    vector.PopBack();
    EXPECT_EQ(vector.Size(), 3u);
    vector.Free();
    EXPECT_EQ(vector.Capacity(), 0u);
    EXPECT_EQ(vector.Data(), nullptr);
}

TEST(PointerVector, DestructionLeavesTheObjectsAlive) {
    int* object = new int(5);
    {
        Vrel::PointerVector<int> vector;
        vector.PushBack(object);
    }
    EXPECT_EQ(*object, 5);
    delete object;
}

}  // namespace
