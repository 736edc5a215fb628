/*
 * Checks LookAheadReaderT, which reads characters from a file buffer through a window and can look
 * ahead or go back. The tests attach a reader to an in-memory buffer, move it with Next, Skip,
 * Peek and Seek, and compare what it reads with the source. The reader's Position and the buffer's
 * TellG may differ while reading goes on; Release brings the buffer to the place where the reader
 * stands.
 */
#include <gtest/gtest.h>

#include <string>

#include "VrelFile/MemoryBuffer.h"
#include "VrelParser/LookAheadReader.h"

namespace {

using VrelParser::LookAheadReaderT;

// Counts the bytes the reader takes from its buffer.
class CountingBuffer : public VrelFile::MemoryBuffer {
public:
    CountingBuffer(const std::string& bytes)
        : VrelFile::MemoryBuffer(bytes.data(), static_cast<unsigned>(bytes.size()), 65536) {}
    // Goes up by one for each call that reaches vSeekG, so an unchanged number shows that the
    // reader stayed within its window.
    unsigned seeks = 0;

protected:
    unsigned vSeekG(unsigned offset, Origin origin, Direction direction) override {
        ++seeks;
        return VrelFile::MemoryBuffer::vSeekG(offset, origin, direction);
    }
};

// Repeats the alphabet, so a wrong offset shows unless it is a multiple of 26. A slip of 4096 does
// show, as it moves the letter by 14.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>('a' + i % 26);
    }
    return bytes;
}

TEST(LookAheadReaderTest, ReadsToTheEndAndCommits) {
    const std::string bytes = Pattern(10000);
    VrelFile::MemoryBuffer buffer(bytes.data(), 10000, 65536);
    LookAheadReaderT<char> reader;
    reader.Attach(buffer);
    std::string read;
    while (!reader.AtEnd()) {
        read.push_back(reader.Next());
        if (read.size() == 4096) {
            // After exactly 4096 characters the buffer itself stands at 4096, before any Release.
            EXPECT_EQ(buffer.TellG(), 4096u);
        }
    }
    EXPECT_EQ(read, bytes);
    EXPECT_EQ(reader.Position(), 10000u);
    reader.Release();
    EXPECT_EQ(buffer.TellG(), 10000u);
}

TEST(LookAheadReaderTest, WideReaderOverAnOddByteCount) {
    VrelFile::MemoryBuffer buffer("a\0b\0c", 5, 1024);
    LookAheadReaderT<char16_t> reader;
    reader.Attach(buffer);
    EXPECT_EQ(reader.Next(), u'a');
    EXPECT_EQ(reader.Next(), u'b');
    // Five bytes hold two whole wide characters. The odd fifth byte is never delivered, but
    // Release still leaves the buffer behind it, at 5.
    EXPECT_TRUE(reader.AtEnd());
    reader.Release();
    EXPECT_EQ(buffer.TellG(), 5u);
}

TEST(LookAheadReaderTest, PeekNearTheEnd) {
    VrelFile::MemoryBuffer buffer("abcde", 5, 1024);
    LookAheadReaderT<char> reader;
    reader.Attach(buffer);
    reader.Skip(3);
    char out[3] = {};
    // Only 2 of the 3 characters asked for are left after the skip. Peek returns that smaller
    // number and does not move the position.
    EXPECT_EQ(reader.Peek(out, 3), 2u);
    EXPECT_EQ(std::string(out, 2), "de");
    EXPECT_EQ(reader.Position(), 3u);
}

TEST(LookAheadReaderTest, PeekAcrossTheWindowRefills) {
    const std::string bytes = Pattern(10000);
    VrelFile::MemoryBuffer buffer(bytes.data(), 10000, 65536);
    LookAheadReaderT<char> reader;
    reader.Attach(buffer);
    reader.Skip(4094);
    char out[12] = {};
    // The 12 characters run from 4094 to 4105, across offset 4096. Peek has to fetch more without
    // losing the two before it, which Next then proves.
    ASSERT_EQ(reader.Peek(out, 12), 12u);
    EXPECT_EQ(std::string(out, 12), bytes.substr(4094, 12));
    EXPECT_EQ(reader.Next(), bytes[4094]);
    reader.Skip(3000);
    EXPECT_EQ(reader.Next(), bytes[7095]);
}

TEST(LookAheadReaderTest, SeekInsideTheWindowMovesNoByte) {
    const std::string bytes = Pattern(10000);
    CountingBuffer buffer(bytes);
    LookAheadReaderT<char> reader;
    reader.Attach(buffer);
    reader.Skip(300);
    const unsigned seeksBefore = buffer.seeks;
    reader.Seek(200);
    EXPECT_EQ(buffer.seeks, seeksBefore);
    EXPECT_EQ(reader.Next(), bytes[200]);
    // Back before the window: the buffer seeks and the window refills.
    reader.Skip(5000);
    // The read at 200 left the reader at 201, and 5000 more make 5201.
    EXPECT_EQ(reader.Position(), 5201u);
    reader.Seek(10);
    EXPECT_EQ(reader.Position(), 10u);
    EXPECT_EQ(reader.Next(), bytes[10]);
    // And forward past the window.
    reader.Seek(9000);
    EXPECT_EQ(reader.Next(), bytes[9000]);
    reader.Release();
    EXPECT_EQ(buffer.TellG(), 9001u);
}

TEST(LookAheadReaderTest, NulsReadAsSpaces) {
    VrelFile::MemoryBuffer buffer("a\0b", 3, 1024);
    LookAheadReaderT<char> reader;
    // Set before Attach, the flag makes both Peek and Next deliver a space for the NUL.
    reader.SetNulFlag(true);
    reader.Attach(buffer);
    char out[3] = {};
    EXPECT_EQ(reader.Peek(out, 3), 3u);
    EXPECT_EQ(std::string(out, 3), "a b");
    reader.Next();
    EXPECT_EQ(reader.Next(), ' ');
}

}  // namespace
