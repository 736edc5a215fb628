// The byte-stream scanner: scans, collecting, recording, sinks and seeks.
#include "VrelFile/BinaryStreamParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "VrelFile/MemoryBuffer.h"

namespace {

using VrelFile::BinaryStreamParser;
using VrelFile::MemoryBuffer;

// The size is passed along, so a text with null bytes inside goes in whole.
MemoryBuffer Source(const std::string& text) {
    return MemoryBuffer(text.data(), static_cast<unsigned>(text.size()), 1024);
}

// Distinct printable bytes, so that a misplaced byte shows.
std::string Filler(unsigned size) {
    std::string text(size, ' ');
    for (unsigned i = 0; i < size; ++i) {
        // 7 and 26 share no factor, so all 26 letters pass before one repeats: a, h, o, v, c and
        // so on. Only lower-case letters occur, which keeps '!' and "NEEDLE" out of the filler.
        text[i] = static_cast<char>('a' + (i * 7) % 26);
    }
    return text;
}

std::string SinkText(const Vrel::RefCount<MemoryBuffer>& sink) {
    std::string text;
    // A null sink counts as empty text, so a case that expects "" holds whether or not the parser
    // made a sink.
    if (!sink.IsNull()) {
        sink->SeekG(0, MemoryBuffer::Begin, MemoryBuffer::Forward);
        sink->Copy(text, sink->Size());
    }
    return text;
}

// One scan and the state it must leave. `offset` is the index of the byte the parser stands on;
// after a failed scan it is the input's length and `current` is 0.
struct ScanCase {
    const char* name;
    std::string input;
    bool caseSensitive;
    char call;  // 't' FetchTo, 'b' FetchBeyond, 'u' FetchUntil, 'n' FetchUntilNot
    std::string what;
    bool found;
    std::string collected;
    unsigned char current;
    unsigned offset;
};

TEST(BinaryStreamParserTest, ScansStopWhereTheirModeSays) {
    // FetchTo and FetchUntil stop on the byte they looked for, FetchBeyond on the one after the
    // pattern. The case flag governs only a pattern's first byte: "ab" matches "aB" but not "Ab"
    // in a case-sensitive parser. Bytes of a match that breaks off, such as the "EN" before 'x',
    // belong to the collected text.
    const ScanCase cases[] = {
        {"until a set", "abc,def", true, 'u', " ,", true, "abc", ',', 3},
        {"beyond a pattern", "xxENDyy", true, 'b', "END", true, "xx", 'y', 5},
        {"to a letter folds case", "xyzAbc", false, 't', "a", true, "xyz", 'A', 3},
        {"to a letter keeps case", "xyzAbca", true, 't', "a", true, "xyzAbc", 'a', 6},
        {"pattern tail always folds", "..aB!", true, 'b', "ab", true, "..", '!', 4},
        {"pattern head keeps case", "Ab.ab!", true, 'b', "ab", true, "Ab.", '!', 5},
        {"false starts pass over", "aEbENxEND!", true, 'b', "END", true, "aEbENx", '!', 9},
        {"until not a set", "  \t word", true, 'n', " \t", true, "  \t ", 'w', 4},
        {"not found runs to the end", "abcdef", true, 't', "z", false, "abcdef", 0, 6},
        {"pattern cut by the end", "abcEN", true, 'b', "END", false, "abcEN", 0, 5},
    };
    for (const auto& c : cases) {
        MemoryBuffer source = Source(c.input);
        BinaryStreamParser parser(source, c.caseSensitive);
        std::string out;
        bool found = false;
        switch (c.call) {
            case 't':
                // This form looks for a single byte, so only the first character of `what` counts.
                found = parser.FetchTo(static_cast<unsigned char>(c.what[0]), out);
                break;
            case 'b':
                found = parser.FetchBeyond(c.what, out);
                break;
            case 'u':
                found = parser.FetchUntil(c.what, out);
                break;
            default:
                found = parser.FetchUntilNot(c.what, out);
                break;
        }
        EXPECT_EQ(found, c.found) << c.name;
        EXPECT_EQ(out, c.collected) << c.name;
        EXPECT_EQ(parser.GetCurrentChar(), c.current) << c.name;
        EXPECT_EQ(parser.GetCurrentStreamOffset(), c.offset) << c.name;
    }
}

// A pattern that straddles two blocks is found, after a false start that straddles too.
TEST(BinaryStreamParserTest, APatternAcrossBlocksIsFound) {
    // "NEEDLE" starts at each of these offsets. At 4090 it ends exactly before byte 4096, at 4093
    // and 4095 it lies across that boundary, at 4096 it starts on it, and 8190 does the same at
    // the next boundary.
    for (unsigned at : {4090u, 4093u, 4095u, 4096u, 8190u}) {
        // The filler is three bytes short to make room for the false start. The 'N' that breaks
        // off "NEE" is also the first byte of the real match, so the parser must not lose it.
        const std::string text = Filler(at - 3) + "NEE" + "NEEDLE" + "tail";
        MemoryBuffer source = Source(text);
        BinaryStreamParser parser(source, true);
        std::string out;
        ASSERT_TRUE(parser.FetchBeyond("NEEDLE", out)) << at;
        // The collected text stops growing at 4096 bytes: for 8190 only the first 4096 are
        // expected, yet the pattern is still found.
        EXPECT_TRUE(out == text.substr(0, std::min(at, 4096u))) << at;
        EXPECT_EQ(parser.GetCurrentStreamOffset(), at + 6) << at;
        EXPECT_EQ(parser.GetCurrentChar(), 't') << at;
        std::string rest;
        // The failed scan returns the 't' the parser already stood on, so a scan begins with the
        // current byte, not the one after it.
        EXPECT_FALSE(parser.FetchTo('!', rest));
        EXPECT_EQ(rest, "tail");
    }
}

TEST(BinaryStreamParserTest, CollectingPastTheKeywordBufferKeepsTheTail) {
    const std::string text = Filler(5000) + "!";
    MemoryBuffer source = Source(text);
    BinaryStreamParser parser(source, true);
    ASSERT_TRUE(parser.FetchTo('!', true));
    // Of the 5000 bytes passed, the keyword buffer keeps the first 4096. The unsaved data is the
    // last 128 before the '!', from offset 4872 to 4999.
    EXPECT_EQ(parser.GetKeywordLen(), 4096u);
    EXPECT_EQ(std::string(parser.GetKeywordBuffer()), text.substr(0, 4096));
    EXPECT_EQ(parser.GetUnsavedDataLen(), 128u);
    EXPECT_EQ(std::string(parser.GetUnsavedData()), text.substr(5000 - 128, 128));

    // With 0 as the length, the string's own length is used, hence the 3 below.
    parser.SetKeywordBuffer("key", 0);
    EXPECT_EQ(std::string(parser.GetKeywordBuffer()), "key");
    EXPECT_EQ(parser.GetKeywordLen(), 3u);
}

TEST(BinaryStreamParserTest, IgnoredNullsAreInvisible) {
    // The explicit length of 8 is needed: without it the string would end at the first null.
    const std::string text("a\0b\0\0c\0d", 8);
    MemoryBuffer source = Source(text);
    BinaryStreamParser parser(source, true);
    parser.IgnoreNulls(true);
    std::string out;
    ASSERT_TRUE(parser.FetchTo('c', out));
    EXPECT_EQ(out, "ab");
    // Skipped nulls do not count in the offset either: 'c' is byte 5 of the source but is reported
    // at 2.
    EXPECT_EQ(parser.GetCurrentStreamOffset(), 2u);
    // The two bytes are 'c' and 'd', with the null between them passed over. That uses up the
    // source, so the next Fetch fails.
    ASSERT_TRUE(parser.Fetch(2, true, false));
    EXPECT_EQ(std::string(parser.GetKeywordBuffer()), "cd");
    EXPECT_FALSE(parser.Fetch(1, false, false));
}

TEST(BinaryStreamParserTest, SeekLandsOnTheByteAtTheOffset) {
    const std::string text = Filler(9000);
    MemoryBuffer source = Source(text);
    BinaryStreamParser parser(source, true);
    // The order mixes jumps forward and back, and takes in the start of the source and exact
    // multiples of 4096.
    for (unsigned offset : {4096u, 0u, 5000u, 8192u, 1u}) {
        parser.Seek(offset);
        EXPECT_EQ(parser.GetCurrentChar(), static_cast<unsigned char>(text[offset])) << offset;
        EXPECT_EQ(parser.GetCurrentStreamOffset(), offset) << offset;
    }
}

// A source without the seekable flags is read again from its start.
TEST(BinaryStreamParserTest, SeekOnAnUnseekableSourceReadsForward) {
    class OneWay : public MemoryBuffer {
    public:
        explicit OneWay(const std::string& text)
            : MemoryBuffer(text.data(), static_cast<unsigned>(text.size()), 1024) {
            SetFlags(0);
        }
    };
    const std::string text = Filler(6000);
    OneWay source(text);
    BinaryStreamParser parser(source, true);
    // The target lies beyond the first 4096 bytes.
    parser.Seek(4100);
    EXPECT_EQ(parser.GetCurrentChar(), static_cast<unsigned char>(text[4100]));
    EXPECT_EQ(parser.GetCurrentStreamOffset(), 4100u);
}

TEST(BinaryStreamParserTest, RecordingKeepsWhatTheLastScanPassed) {
    MemoryBuffer source = Source("header:value;rest");
    BinaryStreamParser parser(source, true);
    parser.SetRecordFetching(true);
    ASSERT_TRUE(parser.FetchTo(':', false));
    // "header" is six bytes; the ':' the scan stopped on is not part of the record.
    EXPECT_EQ(parser.GetRecordFetchingSize(), 6u);
    // Steps over the ':'. The next scan starts at the current byte, so otherwise the record would
    // begin with ":value".
    ASSERT_TRUE(parser.Fetch(1, false, false));
    ASSERT_TRUE(parser.FetchTo(';', false));  // a scan starts a new record
    std::string recorded;
    // Start 0 and length 0 ask for the whole record, while 1 and 3 below take three bytes from the
    // second on.
    parser.GetRecordFetchingContent(recorded, 0, 0);
    EXPECT_EQ(recorded, "value");
    MemoryBuffer part;
    parser.GetRecordFetchingContent(part, 1, 3);
    EXPECT_EQ(part.Size(), 3u);
    // Switching recording off also drops what was recorded.
    parser.SetRecordFetching(false);
    EXPECT_EQ(parser.GetRecordFetchingSize(), 0u);
}

// One scan into a sink. `skip` is the set of bytes left out, or null for none, and `spaceOnSkip`
// puts one space in place of each skipped run.
struct SinkCase {
    const char* name;
    std::string input;
    char call;  // 't' FetchIntoTo, 'b' FetchIntoBeyond, 'u' FetchIntoUntil, 'n' FetchIntoUntilNot
    std::string what;
    const char* skip;
    bool dropNulls;
    bool spaceOnSkip;
    std::string sink;
    unsigned char current;
};

TEST(BinaryStreamParserTest, SinkFormsAppendThePassedBytes) {
    // The two leading blanks of the first case become one space. A run that no kept byte follows
    // adds nothing, so "   ;" leaves the sink empty. FetchIntoTo stops on the pattern's last byte,
    // the 'b' of "12ab", and FetchIntoBeyond one byte further.
    const SinkCase cases[] = {
        {"skip and space", std::string("  \0hello\0 world;x", 17), 'u', ";", " ", true, true,
         " hello world", ';'},
        {"skip without space", "  hello;", 'u', ";", " ", false, false, "hello", ';'},
        {"nothing to skip", "hello;", 'u', ";", " ", false, true, "hello", ';'},
        {"only skipped bytes", "   ;", 'u', ";", " ", false, true, "", ';'},
        {"set of two", "ab.c,d", 'u', ",.", nullptr, false, false, "ab", '.'},
        {"false starts go to the sink", "aEbENxEND!", 'b', "END", nullptr, false, false, "aEbENx",
         '!'},
        {"until not", "xxxy", 'n', "x", nullptr, false, false, "xxx", 'y'},
        {"to a pattern", "12ab", 't', "ab", nullptr, false, false, "12", 'b'},
    };
    for (const auto& c : cases) {
        MemoryBuffer source = Source(c.input);
        BinaryStreamParser parser(source, true);
        // The sink starts out null, and the call has to supply the buffer.
        Vrel::RefCount<MemoryBuffer> sink;
        bool found = false;
        switch (c.call) {
            case 't':
                found = parser.FetchIntoTo(sink, c.what, c.skip, c.dropNulls, c.spaceOnSkip);
                break;
            case 'b':
                found = parser.FetchIntoBeyond(sink, c.what, c.skip, c.dropNulls, c.spaceOnSkip);
                break;
            case 'u':
                found = parser.FetchIntoUntil(sink, c.what, c.skip, c.dropNulls, c.spaceOnSkip);
                break;
            default:
                found = parser.FetchIntoUntilNot(sink, c.what, c.skip, c.dropNulls, c.spaceOnSkip);
                break;
        }
        EXPECT_TRUE(found) << c.name;
        EXPECT_EQ(SinkText(sink), c.sink) << c.name;
        EXPECT_EQ(parser.GetCurrentChar(), c.current) << c.name;
        // Text sent to a sink must not land in the keyword buffer as well.
        EXPECT_EQ(parser.GetKeywordLen(), 0u) << c.name;
    }
}

}  // namespace
