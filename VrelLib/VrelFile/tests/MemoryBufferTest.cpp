/*
 * Checks the growing memory buffer and the fixed one that works over a caller's block. The growing
 * buffer takes memory in chunks and gives it back when its end is cut; the fixed one takes what
 * fits, and refuses changes when built over constant data.
 */
#include "VrelFile/MemoryBuffer.h"

#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "VrelFile/FileException.h"

namespace VrelFile {
namespace {

using Buf = Vrel::BinaryStreamBuf;

TEST(MemoryBufferTest, ChunksGrowAndPutSeeksExtendWithZeros) {
    MemoryBuffer buffer(0);
    buffer.Write(std::string(1025, 'x').data(), 1025);
    // One byte more than 1024 needs a second chunk, hence 2048.
    EXPECT_EQ(buffer.Capacity(), 2048u);
    MemoryBuffer empty;
    empty.SeekP(10, Buf::Begin, Buf::Forward);
    EXPECT_EQ(empty.Size(), 10u);
    empty.Write("abcde", 5);
    EXPECT_EQ(empty.Size(), 15u);
    // A null source puts zeros: 15 + 4 = 19 bytes.
    empty.Put(nullptr, 4);
    std::string all;
    empty.Copy(all, 100);
    EXPECT_EQ(all, std::string(10, '\0') + "abcde" + std::string(4, '\0'));
    EXPECT_THROW(empty.SeekG(20, Buf::Begin, Buf::Forward), SeekOutOfRangeException);
    // Seeking backward from the start is refused even by 0 bytes. The get position stays at 19,
    // where the copy left it.
    EXPECT_THROW(empty.SeekG(0, Buf::Begin, Buf::Backward), SeekOutOfRangeException);
    EXPECT_EQ(empty.TellG(), 19u);
}

TEST(MemoryBufferTest, ClearEndKeepsTheChunksItNeeds) {
    MemoryBuffer buffer(1024);
    std::vector<unsigned char> bytes(3000);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<unsigned char>(i);
    }
    buffer.Write(bytes.data(), 3000);
    buffer.SeekG(2000, Buf::Begin, Buf::Forward);
    buffer.SeekP(1500, Buf::Begin, Buf::Forward);
    buffer.ClearEnd();
    // 3000 bytes took three chunks of 1024. The 1500 that are kept need two, so the third is
    // released.
    EXPECT_EQ(buffer.Capacity(), 2048u);
    EXPECT_EQ(buffer.Size(), 1500u);
    EXPECT_EQ(buffer.TellG(), 1500u);
    buffer.SeekG(1020, Buf::Begin, Buf::Forward);
    unsigned char got[10];
    // Takes 4 bytes up to the chunk's end at 1024 and 6 from the next. The last is byte 1029,
    // stored as 1029 - 1024 = 5.
    EXPECT_EQ(buffer.Get(got, 10), 10u);
    EXPECT_EQ(got[9], static_cast<unsigned char>(1029));
}

TEST(MemoryBufferTest, WideCopyAcrossChunksAndOddBytes) {
    MemoryBuffer buffer(3);
    buffer.Write("a\0b\0c\0d", 7);
    Vrel::WString wide;
    // Six bytes make three UTF-16 units. The odd seventh is consumed and counted but gives no
    // character.
    EXPECT_EQ(buffer.Copy(wide, 7), 7u);
    EXPECT_EQ(wide, u"abc");
    EXPECT_EQ(buffer.TellG(), 7u);
}

TEST(StaticMemoryBufferTest, FixedSizeAndReadOnlyView) {
    char block[10] = {};
    // The cast picks the constructor: void* gives a writable view, const void* a read-only one.
    StaticMemoryBuffer view(static_cast<void*>(block), 10);
    EXPECT_EQ(view.Put("0123456789abcde", 15), 10u);
    EXPECT_THROW(view.Clear(), std::exception);
    const char text[] = "hello";
    StaticMemoryBuffer constant(static_cast<const void*>(text), 5);
    char got[5];
    EXPECT_EQ(constant.Get(got, 5), 5u);
    try {
        constant.TellP();
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "StaticMemoryBuffer::TellP: Buffer is const!");
    }
    EXPECT_THROW(constant.Put("x", 1), std::exception);
}

// A copy into a target that takes fewer bytes used to drop the rest without a word.
TEST(StaticMemoryBufferTest, CopyIntoAFullTargetRaises) {
    const char text[] = "0123456789";
    StaticMemoryBuffer source(static_cast<const void*>(text), 10);
    char block[4];
    StaticMemoryBuffer target(static_cast<void*>(block), 4);
    EXPECT_THROW(source.Copy(static_cast<Vrel::BaseBinaryStreamBuf&>(target), 10),
                 Vrel::BinaryStreamPutEOFException);
    MemoryBuffer roomy;
    // All 10 bytes are still there to copy, so the failed copy did not move the source's get
    // position.
    EXPECT_EQ(source.Copy(static_cast<Vrel::BaseBinaryStreamBuf&>(roomy), 10), 10u);
    EXPECT_EQ(roomy.Size(), 10u);
}

}  // namespace
}  // namespace VrelFile
