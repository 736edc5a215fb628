#include "Zem/ZemHelpers.h"

#include <gtest/gtest.h>

#include <vector>

#include "Zem/IntegerStream.h"

namespace Zem {
namespace {

TEST(ZemHelpersTest, AlignIntegerRoundsAsAsked) {
    EXPECT_EQ(AlignInteger(10, 4, true), 12);
    EXPECT_EQ(AlignInteger(12, 4, true), 12);
    EXPECT_EQ(AlignInteger(10, 4, false), 8);
    EXPECT_EQ(AlignInteger(10, 0, true), 10);
    EXPECT_EQ(AlignInt64(200012, 65536, true), 262144);
}

TEST(ZemHelpersTest, BitsAndNumbers) {
    EXPECT_EQ(HighestBit(1), 0);
    EXPECT_EQ(HighestBit(0x80000000u), 31);
    EXPECT_EQ(HighestBit(0), -1);
    EXPECT_EQ(PopCount32(0xF0F0u), 8);
    EXPECT_EQ(ByteSwap32(0x11223344u), 0x44332211u);
    EXPECT_EQ(ComposeDecimal(1, 25), 1.25);
    EXPECT_EQ(ComposeDecimal(3, 0), 3.0);
    EXPECT_EQ(MinUnsigned(0xFFFFFFFFu, 1), 1u);
    EXPECT_EQ(GetAllocationGranularity(), 65536);
}

TEST(ZemHelpersTest, BinarySearchFirstMatchAndInsertionPoint) {
    const std::vector<int> values{1, 3, 3, 3, 7};
    auto compare = [&](std::int32_t index, int key) { return values[index] - key; };
    EXPECT_EQ(BinarySearch(3, 0, 4, compare, true, false), 1);
    EXPECT_EQ(BinarySearch(3, 0, 4, compare, false, false), 2);
    EXPECT_EQ(BinarySearch(4, 0, 4, compare, false, true), 4);
    EXPECT_EQ(BinarySearch(4, 0, 4, compare, false, false), -1);
    EXPECT_EQ(BinarySearch(4, 2, 4, compare, false, false), 1);  // the original Lo - 1
}

TEST(IntegerStreamTest, HoldsExactlyFourBytes) {
    TIntegerStream stream(0x04030201u);
    std::uint8_t buffer[10] = {};
    EXPECT_EQ(stream.Read(buffer, 10), 4);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[3], 4);
    EXPECT_EQ(stream.Read(buffer, 10), 0);
    EXPECT_EQ(stream.Seek(-10, vcl::TSeekOrigin::soEnd), 0);
    EXPECT_EQ(stream.Seek(2, vcl::TSeekOrigin::soBeginning), 2);
    EXPECT_EQ(stream.Write("\xAA\xBB\xCC", 3), 2);
    EXPECT_EQ(stream.Value(), 0xBBAA0201u);
    try {
        stream.SetSize(5);
        FAIL();
    } catch (const ECantResizeIntegerStream& e) {
        EXPECT_EQ(e.Message(), "Cannot resize a TIntegerStream");
    }
    stream.SetSize(4);
}

}  // namespace
}  // namespace Zem
