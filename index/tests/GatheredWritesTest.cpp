/*
 * Checks that TGatheredWrites leaves a file with the bytes that the same writes made one after
 * another would leave, while making fewer calls. MemoryFile stands in for the disk behind IFile
 * and counts what reaches it; the table gives writes in the order they are added and the calls
 * expected. Add only gathers: bytes reach the file in WriteTo, which ends with nothing held,
 * whether it succeeds or throws.
 */
#include "index/GatheredWrites.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace IndexEngine {
namespace {

// A file in memory that counts its calls and can fail its n-th write.
class MemoryFile : public TGatheredWrites::IFile {
public:
    explicit MemoryFile(std::size_t size) : bytes(size) {
        for (std::size_t i = 0; i < size; ++i) {
            // 7 is odd, so the 256 bytes of the largest file used here have 256 different values.
            // A span written one place off, or with its gap bytes not read first, therefore
            // changes the contents.
            bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
        }
    }
    void ReadAt(void* buffer, std::int64_t position, std::int32_t count) override {
        ASSERT_LE(static_cast<std::size_t>(position + count), bytes.size());
        std::memcpy(buffer, bytes.data() + position, static_cast<std::size_t>(count));
        ++reads;
    }
    void WriteAt(const void* buffer, std::int64_t position, std::int32_t count) override {
        // The failing call is counted too, and calls count from 1, so a failWrite of 0 never
        // matches. The throw comes before the copy: a failed write leaves the bytes untouched.
        if (++writes == failWrite) {
            throw std::runtime_error("write failed");
        }
        ASSERT_LE(static_cast<std::size_t>(position + count), bytes.size());
        std::memcpy(bytes.data() + position, buffer, static_cast<std::size_t>(count));
        written += count;
    }
    std::vector<std::uint8_t> bytes;
    int reads = 0;
    int writes = 0;
    int failWrite = 0;
    std::int64_t written = 0;
};

struct Write {
    std::int64_t position;
    std::string bytes;
};

// Expected counts for a gatherer with a gap of 16 and spans of at most 64. Writes joined into one
// span cost one read, even when they touch, and a write that stays alone costs none.
struct Case {
    const char* name;
    std::vector<Write> writes;  // in the order they are added
    int reads;                  // calls the file sees
    int fileWrites;
    // Includes the gap bytes written back: "abc" at 10 and "de" at 20 make one span from 10 to 22,
    // so 12 bytes and not 5. In the longest-span case the writes from 0 to 60 make 61 bytes;
    // adding the one at 75 would make 76, over 64, so it goes out alone.
    std::int64_t bytesWritten;
};

// Gap 16 bytes, spans of at most 64, over a file of 256 bytes.
const Case kCases[] = {
    {"one write alone", {{10, "abc"}}, 0, 1, 3},
    {"neighbours within the gap share one span", {{10, "abc"}, {20, "de"}}, 1, 1, 12},
    {"touching writes share one span", {{10, "abc"}, {13, "de"}}, 1, 1, 5},
    {"writes further apart than the gap stay apart", {{10, "abc"}, {40, "de"}}, 0, 2, 5},
    {"added out of order, written in order", {{40, "xy"}, {10, "abc"}, {25, "z"}}, 1, 1, 32},
    {"a later write over the same bytes wins", {{10, "abcd"}, {10, "XY"}, {11, "Q"}}, 1, 1, 4},
    {"an earlier long write under a later short one", {{8, "0123456789"}, {12, "zz"}}, 1, 1, 10},
    {"a span stops at its longest",
     {{0, "a"}, {15, "b"}, {30, "c"}, {45, "d"}, {60, "e"}, {75, "f"}},
     1,
     2,
     61 + 1},
    {"a write longer than a span is written alone",
     {{0, std::string(100, 'L')}, {105, "s"}},
     0,
     2,
     101},
};

TEST(GatheredWritesTest, EndsWithTheBytesOfTheWritesMadeInTurn) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        MemoryFile file(256);
        // Starts as a copy of the whole file, so the comparison also covers the bytes between and
        // around the writes.
        std::vector<std::uint8_t> expected = file.bytes;
        TGatheredWrites writes(16, 64);
        for (const Write& w : c.writes) {
            writes.Add(reinterpret_cast<const std::uint8_t*>(w.bytes.data()), w.position,
                       w.bytes.size());
            // Applied at once and in the order added, which settles overlaps: "abcd" at 10, then
            // "XY" at 10, then "Q" at 11 must end as "XQcd".
            std::memcpy(expected.data() + w.position, w.bytes.data(), w.bytes.size());
        }
        EXPECT_FALSE(writes.Empty());
        writes.WriteTo(file);
        EXPECT_EQ(file.bytes, expected);
        EXPECT_EQ(file.reads, c.reads);
        EXPECT_EQ(file.writes, c.fileWrites);
        EXPECT_EQ(file.written, c.bytesWritten);
        EXPECT_TRUE(writes.Empty());
        EXPECT_EQ(writes.Bytes(), 0u);
        // Nothing is written twice.
        writes.WriteTo(file);
        EXPECT_EQ(file.writes, c.fileWrites);
    }
}

// A failed write reaches the caller and leaves nothing gathered to be written over the
// rollback's repair later.
TEST(GatheredWritesTest, FailedWriteRaisesAndForgetsTheRest) {
    MemoryFile file(256);
    const std::vector<std::uint8_t> before = file.bytes;
    TGatheredWrites writes(16, 64);
    writes.Add(reinterpret_cast<const std::uint8_t*>("abc"), 10, 3);
    // 87 bytes beyond the end of the first write, so it forms a span of its own that is still
    // waiting when the first one fails.
    writes.Add(reinterpret_cast<const std::uint8_t*>("def"), 100, 3);
    file.failWrite = 1;
    EXPECT_THROW(writes.WriteTo(file), std::runtime_error);
    EXPECT_TRUE(writes.Empty());
    file.failWrite = 0;
    // With failures switched off again, a "def" still held would now reach the file and break the
    // comparison below.
    writes.WriteTo(file);
    EXPECT_EQ(file.bytes, before);
}

TEST(GatheredWritesTest, ClearForgetsAndEmptyWritesAreDropped) {
    MemoryFile file(64);
    const std::vector<std::uint8_t> before = file.bytes;
    TGatheredWrites writes(16, 64);
    // A length of 0 must not count as a write, or Empty would be false and WriteTo would call the
    // file for nothing.
    writes.Add(reinterpret_cast<const std::uint8_t*>("x"), 5, 0);
    EXPECT_TRUE(writes.Empty());
    writes.Add(reinterpret_cast<const std::uint8_t*>("xyz"), 5, 3);
    EXPECT_EQ(writes.Bytes(), 3u);
    writes.Clear();
    writes.WriteTo(file);
    EXPECT_EQ(file.writes, 0);
    EXPECT_EQ(file.bytes, before);
}

}  // namespace
}  // namespace IndexEngine
