/*
 * Exercises a list of blocks that are joined, handed out and cut. AddBlock merges a block with
 * those it touches, while InsertBlock keeps it separate. Calls take the length before the offset,
 * but BlocksByOffset gives pairs of offset and length.
 */
#include "VrelFile/EmptyList.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace VrelFile {
namespace {

using List = EmptyListT<std::uint64_t>;
using Blocks = std::set<std::pair<std::uint64_t, std::uint64_t>>;

TEST(EmptyListTest, NeighboursMerge) {
    List list(~0ull, 0);
    list.AddBlock(50, 100);
    list.AddBlock(50, 150);
    EXPECT_EQ(list.BlocksByOffset(), (Blocks{{100, 100}}));
    list.AddBlock(100, 200);
    EXPECT_EQ(list.BlocksByOffset(), (Blocks{{100, 200}}));
    list.AddBlock(10, 90);
    EXPECT_EQ(list.BlocksByOffset(), (Blocks{{90, 210}}));
    List limited(100, 0);
    limited.AddBlock(60, 0);
    // The two blocks touch, but together they would be 120 long, over this list's limit of 100, so
    // they stay apart.
    limited.AddBlock(60, 60);
    EXPECT_EQ(limited.BlocksByOffset(), (Blocks{{0, 60}, {60, 60}}));
}

TEST(EmptyListTest, BestFitAndSplitting) {
    List list(~0ull, 0);
    list.InsertBlock(10, 500);
    list.InsertBlock(20, 0);
    list.InsertBlock(20, 100);
    std::uint64_t length = 15;
    std::uint64_t offset = 0;
    // The block of 10 is too short, and of the two of 20 the lower offset wins. Taking 15 from it
    // leaves 5 at offset 15.
    ASSERT_TRUE(list.GetBlock(length, offset, 15));
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(length, 15u);
    EXPECT_EQ(list.BlocksByOffset(), (Blocks{{15, 5}, {100, 20}, {500, 10}}));
    length = 30;
    // 35 are left in all, but no single block holds 30.
    EXPECT_FALSE(list.GetBlock(length, offset, 30));

    List whole(~0ull, 0);
    whole.AddBlock(8, 40);
    length = 5;
    ASSERT_TRUE(whole.GetBlock(length, offset, 8));  // a block not longer than 8 goes whole
    EXPECT_EQ(offset, 40u);
    EXPECT_EQ(length, 8u);
    whole.AddBlock(8, 40);
    length = 5;
    // The block of 8 is longer than 4, so it is split: 5 go out and 3 stay at 45.
    ASSERT_TRUE(whole.GetBlock(length, offset, 4));
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(whole.BlocksByOffset(), (Blocks{{45, 3}}));
}

TEST(EmptyListTest, RemoveBlockInsideOneBlockOnly) {
    List list(~0ull, 1000);
    list.RemoveBlock(100, 400);
    EXPECT_EQ(list.BlocksByOffset(), (Blocks{{0, 400}, {500, 500}}));
    // 300 to 500 runs over the end of the first block at 400.
    EXPECT_THROW(list.RemoveBlock(200, 300), EmptyListInvalidBlock);
    EXPECT_THROW(list.RemoveBlock(1, 1000), EmptyListInvalidBlock);
    EXPECT_EQ(list.BlocksByOffset(), (Blocks{{0, 400}, {500, 500}}));
    List separate(~0ull, 0);
    separate.InsertBlock(10, 0);
    separate.InsertBlock(10, 10);
    // 5 to 15 is covered, but only by two blocks together.
    EXPECT_THROW(separate.RemoveBlock(10, 5), EmptyListInvalidBlock);
    list.Reset();
    EXPECT_EQ(list.BlocksByOffset(), (Blocks{{0, 1000}}));
}

}  // namespace
}  // namespace VrelFile
