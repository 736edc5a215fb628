#include "VrelBase/BinaryStreamBuf.h"

#include <gtest/gtest.h>

#include "vrelbasetest/TestBuffers.h"

namespace {

using VrelTest::OneWaySource;
using VrelTest::VectorBuffer;
using Buf = Vrel::BinaryStreamBuf;

std::string Numbers(unsigned count) {
    std::string bytes;
    for (unsigned i = 0; i < count; ++i) {
        bytes += static_cast<char>('a' + i % 26);
    }
    return bytes;
}

TEST(BinaryStreamBuf, PeekOnAOneWaySourceKeepsTheBytesForTheNextGet) {
    OneWaySource source(Numbers(20));
    char peeked[4];
    EXPECT_EQ(source.Peek(peeked, 4), 4u);
    EXPECT_EQ(std::string(peeked, 4), "abcd");
    EXPECT_FALSE(source.EndOfFile());
    EXPECT_EQ(source.TellG(), 0u);
    char got[10];
    EXPECT_EQ(source.Get(got, 10), 10u);
    EXPECT_EQ(std::string(got, 10), "abcdefghij");
    EXPECT_EQ(source.TellG(), 10u);
}

TEST(BinaryStreamBuf, PeekingMoreExtendsTheLookAhead) {
    OneWaySource source(Numbers(8));
    char bytes[16];
    EXPECT_EQ(source.Peek(bytes, 3), 3u);
    EXPECT_EQ(source.Peek(bytes, 6), 6u);
    EXPECT_EQ(std::string(bytes, 6), "abcdef");
    EXPECT_EQ(source.Peek(bytes, 16), 8u);  // the source has no more
    EXPECT_EQ(source.Get(bytes, 16), 8u);
    EXPECT_EQ(std::string(bytes, 8), "abcdefgh");
    EXPECT_TRUE(source.EndOfFile());
}

TEST(BinaryStreamBuf, EndOfFileIsFalseWhilePeekedBytesArePending) {
    OneWaySource source("xy");
    char bytes[2];
    source.Peek(bytes, 2);
    source.Get(bytes, 0);
    unsigned char drained[2];
    // The underlying source is used up, but the peeked bytes are not.
    EXPECT_FALSE(source.EndOfFile());
    EXPECT_EQ(source.Get(drained, 2), 2u);
    EXPECT_TRUE(source.EndOfFile());
}

TEST(BinaryStreamBuf, PeekOnASeekableBufferSeeksBack) {
    VectorBuffer buffer(Numbers(10));
    buffer.SeekG(2, Buf::Begin, Buf::Forward);
    char bytes[4];
    EXPECT_EQ(buffer.Peek(bytes, 4), 4u);
    EXPECT_EQ(std::string(bytes, 4), "cdef");
    EXPECT_EQ(buffer.TellG(), 2u);
}

TEST(BinaryStreamBuf, SeekToTheBeginningAndClearDiscardPeekedBytes) {
    OneWaySource source(Numbers(10));
    char bytes[4];
    source.Peek(bytes, 4);
    source.SeekG(0, Buf::Begin, Buf::Forward);
    EXPECT_EQ(source.Get(bytes, 4), 4u);
    EXPECT_EQ(std::string(bytes, 4), "abcd");  // read from the source again

    OneWaySource other(Numbers(10));
    other.Peek(bytes, 4);
    other.Clear();
    EXPECT_TRUE(other.EndOfFile());
}

TEST(BinaryStreamBuf, ReadAndWriteThrowOnShortTransfersAfterTransferring) {
    VectorBuffer buffer("12345");
    char bytes[8];
    EXPECT_THROW(buffer.Read(bytes, 8), Vrel::BinaryStreamGetEOFException);
    EXPECT_EQ(buffer.TellG(), 5u);
    EXPECT_EQ(std::string(bytes, 5), "12345");

    VectorBuffer limited;
    limited.putLimit = 3;
    EXPECT_THROW(limited.Write("abcdef", 6), Vrel::BinaryStreamPutEOFException);
    EXPECT_EQ(limited.Bytes(), "abc");
    VectorBuffer full;
    EXPECT_EQ(full.Write("abcdef", 6), 6u);
}

TEST(BinaryStreamBuf, CopyIntoAWideStringTakesWholeUnits) {
    VectorBuffer buffer(std::string("a\0b\0c\0d", 7));
    Vrel::WString text;
    EXPECT_EQ(buffer.Copy(text, 7), 7u);
    EXPECT_EQ(text, u"abc");
    EXPECT_EQ(buffer.TellG(), 7u);
}

TEST(BinaryStreamBuf, CopyIntoAWideStringAcrossAnOddLookAhead) {
    OneWaySource source(std::string("a\0b\0c\0", 6));
    char peeked[3];
    source.Peek(peeked, 3);  // "a\0b": one unit and half of the next
    Vrel::WString text = u">";
    EXPECT_EQ(source.Copy(text, 6), 6u);
    EXPECT_EQ(text, u">abc");

    OneWaySource cut(std::string("a\0b", 3));
    cut.Peek(peeked, 3);
    Vrel::WString shortText;
    EXPECT_EQ(cut.Copy(shortText, 6), 3u);  // the missing byte never comes: the odd byte is dropped
    EXPECT_EQ(shortText, u"a");
}

TEST(BinaryStreamBuf, CopyIntoANarrowStringAndIntoABuffer) {
    OneWaySource source(Numbers(10));
    char peeked[3];
    source.Peek(peeked, 3);
    std::string text = "<";
    EXPECT_EQ(source.Copy(text, 5), 5u);
    EXPECT_EQ(text, "<abcde");

    VectorBuffer target;
    EXPECT_EQ(source.Copy(static_cast<Vrel::BaseBinaryStreamBuf&>(target), 100), 5u);
    EXPECT_EQ(target.Bytes(), "fghij");
}

TEST(BinaryStreamBuf, CopyIntoABufferThatTakesLessThrows) {
    VectorBuffer source(Numbers(10));
    VectorBuffer target;
    target.putLimit = 4;
    EXPECT_THROW(source.Copy(static_cast<Vrel::BaseBinaryStreamBuf&>(target), 10),
                 Vrel::BinaryStreamPutEOFException);
}

TEST(BinaryStreamBuf, DefaultCopiesMoveAtMostOneChunkPerGet) {
    VectorBuffer source(std::string(100000, 'z'));
    std::string text;
    EXPECT_EQ(source.Copy(text, 100000), 100000u);
    EXPECT_EQ(text.size(), 100000u);
    EXPECT_LE(source.largestGet, 32768u);
    EXPECT_GE(source.getCalls, 4u);
}

TEST(BinaryStreamBuf, ClearMemoryClearsThenGivesBackMemory) {
    VectorBuffer buffer("abc");
    buffer.ClearMemory();
    EXPECT_EQ(buffer.Size(), 0u);
    EXPECT_TRUE(buffer.clearedMemory);
}

}  // namespace
