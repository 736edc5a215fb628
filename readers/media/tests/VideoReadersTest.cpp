// The AVI and ASF readers on files made by ffmpeg, and on crafted object walks.
#include <gtest/gtest.h>

#include "MediaTestSupport.h"
#include "readers/media/AudioContainerReaders.h"
#include "readers/media/VideoReaders.h"

namespace {

using ZemMedia::EZemFileInfoBadFormatError;
using ZemMedia::TZemFileInfoVideoAsf;
using ZemMedia::TZemFileInfoVideoAvi;
using namespace ZemMediaTest;

// ffprobe: 64x48, 3 s, the tags given to ffmpeg (testdata/media/*.oracle.txt).
TEST(VideoReaders, AviFixture) {
    TZemFileInfoVideoAvi reader;
    Load(reader, ReadFixture("clip.avi"));
    const auto& p = reader.GetProperties();
    EXPECT_EQ(p.Get("Width"), "64");
    EXPECT_EQ(p.Get("Height"), "48");
    EXPECT_EQ(p.Get("Duration"), "3");
    EXPECT_EQ(p.Get("Title"), "Avi Title");
    EXPECT_EQ(p.Get("Artist"), "Avi Artist");
    EXPECT_EQ(p.Get("Comments"), "Avi comment");
    EXPECT_EQ(p.Get("Software"), "Lavf59.27.100");
}

TEST(VideoReaders, AsfFixtures) {
    {
        TZemFileInfoVideoAsf reader;
        Load(reader, ReadFixture("clip.wmv"));
        const auto& p = reader.GetProperties();
        EXPECT_EQ(p.Get("Width"), "64");
        EXPECT_EQ(p.Get("Height"), "48");
        EXPECT_EQ(p.Get("Duration"), "3");
        EXPECT_EQ(p.Get("Title"), "Wmv Title");
        EXPECT_EQ(p.Get("Artist"), "Wmv Author");
        EXPECT_EQ(p.Get("Copyright"), "Wmv Copyright");
        EXPECT_EQ(p.Get("Genre"), "Documentary");
        EXPECT_EQ(p.Get("ContentType"), "Audio\\Video");
    }
    {
        TZemFileInfoVideoAsf reader;
        Load(reader, ReadFixture("tone.wma"));
        EXPECT_EQ(reader.GetProperties().Get("ContentType"), "Audio");
        EXPECT_EQ(reader.GetProperties().Get("Title"), "Wma Title");
        EXPECT_EQ(reader.GetProperties().Get("Duration"), "2");
    }
}

const std::uint8_t kHeaderGuid[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                      0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
const std::uint8_t kContentGuid[16] = {0x33, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                       0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
const std::uint8_t kDataGuid[16] = {0x36, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                    0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
const std::uint8_t kOtherGuid[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

void AppendObject(Bytes& out, const std::uint8_t* guid, const Bytes& payload,
                  std::uint64_t size = 0) {
    out.insert(out.end(), guid, guid + 16);
    AppendLE64(out, size != 0 ? size : 24 + payload.size());
    out.insert(out.end(), payload.begin(), payload.end());
}

Bytes TitleObject(const std::string& title) {
    Bytes p;
    AppendLE16(p, static_cast<std::uint16_t>(title.size() * 2));
    for (int i = 0; i < 4; ++i) {
        AppendLE16(p, 0);
    }
    for (char c : title) {
        AppendLE16(p, static_cast<std::uint8_t>(c));
    }
    Bytes out;
    AppendObject(out, kContentGuid, p);
    return out;
}

// Header object, an object of the given size, then (24 bytes on) a title and the data object:
// a walk that advances by less than the whole size lands on the title.
Bytes AsfWithObjectSize(std::uint64_t size) {
    Bytes out;
    out.insert(out.end(), kHeaderGuid, kHeaderGuid + 16);
    AppendLE64(out, 30);  // header object size: not used by the walk
    AppendLE32(out, 3);
    out.push_back(1);
    out.push_back(2);
    AppendObject(out, kOtherGuid, {}, size);
    const Bytes title = TitleObject("Landed");
    out.insert(out.end(), title.begin(), title.end());
    AppendObject(out, kDataGuid, {});
    return out;
}

TEST(VideoReaders, AsfWalkAdvancesByTheWhole64BitSize) {
    struct Case {
        const char* name;
        std::uint64_t size;
        bool readsTitle;
    } cases[] = {
        {"empty object of 24 bytes", 24, true},
        {"size with zero low 32 bits", 0x100000000ull, false},
        {"size 2^32 + 24", 0x100000018ull, false},
        {"size below the header", 23, false},
        {"size 0", 0, false},
        {"size above INT64_MAX", 0x8000000000000018ull, false},
        {"size near 2^63", 0x7FFFFFFFFFFFFFF0ull, false},
        {"size INT64_MAX", 0x7FFFFFFFFFFFFFFFull, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = AsfWithObjectSize(c.size);
        if (c.size == 0) {
            // AppendObject writes 24 for 0: put the 0 in by hand.
            std::fill(bytes.begin() + 30 + 16, bytes.begin() + 30 + 24, 0);
        }
        TZemFileInfoVideoAsf reader;
        if (c.readsTitle) {
            Load(reader, bytes);
            EXPECT_EQ(reader.GetProperties().Get("Title"), "Landed");
        } else {
            EXPECT_THROW(Load(reader, bytes), EZemFileInfoBadFormatError);
            EXPECT_EQ(reader.Title, "");
        }
    }
}

// Sizes near 2^63 overflowed the walk's signed sum (undefined behaviour, caught by the
// sanitizer build); the audio reader walks the same objects.
TEST(VideoReaders, AsfAudioWalkStopsAtAnObjectPastTheEnd) {
    for (const std::uint64_t size : {0x7FFFFFFFFFFFFFF0ull, 0x7FFFFFFFFFFFFFFFull, 95ull}) {
        SCOPED_TRACE(size);
        ZemMedia::TZemFileInfoAudioWma reader;
        Load(reader, AsfWithObjectSize(size));
        EXPECT_EQ(reader.GetProperties().Get("Title"), "");
    }
}

TEST(VideoReaders, AsfRefusesOtherFormats) {
    Bytes bytes = AsfWithObjectSize(24);
    bytes[0] ^= 0xFF;
    TZemFileInfoVideoAsf reader;
    EXPECT_THROW(Load(reader, bytes), EZemFileInfoBadFormatError);
    EXPECT_THROW(Load(reader, Bytes(10, 0)), EZemFileInfoBadFormatError);
}

Bytes Chunk(const std::string& id, const Bytes& data) {
    Bytes out;
    Append(out, id);
    AppendLE32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() & 1) {
        out.push_back(0);
    }
    return out;
}

Bytes List(const std::string& id, const std::string& form, const Bytes& body) {
    Bytes out;
    Append(out, id);
    AppendLE32(out, static_cast<std::uint32_t>(body.size() + 4));
    Append(out, form);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

TEST(VideoReaders, AviZeroFramesAndOddInfoChunks) {
    Bytes avih;
    AppendLE32(avih, 40000);  // 25 frames a second
    for (int i = 1; i < 8; ++i) {
        AppendLE32(avih, 0);  // total frames (16-19) stays 0
    }
    AppendLE32(avih, 320);
    AppendLE32(avih, 240);
    avih.resize(56, 0);
    Bytes info = Chunk("INAM", {'O', 'd', 'd', 0});  // even
    const Bytes odd = Chunk("IART", {'A', 'b', 0});  // odd: a pad byte follows
    info.insert(info.end(), odd.begin(), odd.end());
    const Bytes genre = Chunk("IGNR", {'G', 0});
    info.insert(info.end(), genre.begin(), genre.end());
    Bytes body = List("LIST", "hdrl", Chunk("avih", avih));
    const Bytes infoList = List("LIST", "INFO", info);
    body.insert(body.end(), infoList.begin(), infoList.end());
    const Bytes movi = List("LIST", "movi", {});
    body.insert(body.end(), movi.begin(), movi.end());
    TZemFileInfoVideoAvi reader;
    Load(reader, List("RIFF", "AVI ", body));
    const auto& p = reader.GetProperties();
    EXPECT_EQ(p.Get("Duration"), "0");
    EXPECT_EQ(p.Get("Width"), "320");
    EXPECT_EQ(p.Get("Height"), "240");
    EXPECT_EQ(p.Get("Title"), "Odd");
    EXPECT_EQ(p.Get("Artist"), "Ab");
    EXPECT_EQ(p.Get("Genre"), "G");
}

TEST(VideoReaders, AviErrors) {
    TZemFileInfoVideoAvi reader;
    EXPECT_THROW(Load(reader, List("RIFF", "WAVE", {})), EZemFileInfoBadFormatError);
    // No movi list: the walk reads past the end.
    EXPECT_THROW(Load(reader, List("RIFF", "AVI ", Chunk("JUNK", {1, 2}))),
                 EZemFileInfoBadFormatError);
    EXPECT_THROW(Load(reader, List("RIFF", "AVI ", Chunk("JUNK", {}))), EZemFileInfoBadFormatError);
    EXPECT_TRUE(reader.GetProperties().Items().empty());
}

TEST(VideoReaders, DamagedFilesAreReadWithoutFault) {
    ExpectSurvivesDamage<TZemFileInfoVideoAvi>(ReadFixture("clip.avi"));
    ExpectSurvivesDamage<TZemFileInfoVideoAsf>(ReadFixture("clip.wmv"));
    ExpectSurvivesDamage<TZemFileInfoVideoAsf>(ReadFixture("tone.wma"));
}

}  // namespace

namespace {

using ZemMedia::TZemFileInfoVideoMpeg;

// ffprobe: 64x48, 4:3, 25 frames a second; program-stream durations 2.96 s and 3.92 s (the
// last pack's clock is a little before the end).
TEST(MpegVideoReader, Fixtures) {
    struct Case {
        const char* file;
        int minDuration, maxDuration;
    } cases[] = {{"clip1.mpg", 2, 3}, {"clip2.mpg", 3, 4}, {"clip2.m2v", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TZemFileInfoVideoMpeg reader;
        Load(reader, ReadFixture(c.file));
        const auto& p = reader.GetProperties();
        EXPECT_EQ(p.Get("Width"), "64");
        EXPECT_EQ(p.Get("Height"), "48");
        EXPECT_EQ(p.Get("FrameRate"), "25");
        EXPECT_GE(reader.Duration, c.minDuration);
        EXPECT_LE(reader.Duration, c.maxDuration);
    }
    TZemFileInfoVideoMpeg reader;
    Load(reader, ReadFixture("clip2.mpg"));
    EXPECT_EQ(reader.GetProperties().Get("AspectRatio"), "4:3 (TV)");
}

// A sequence header of 0x123 x 0x0AB, aspect 2, frame rate 3, bit rate 1000 (units of 400).
Bytes SequenceHeader() {
    return {0, 0, 1, 0xB3, 0x12, 0x30, 0xAB, 0x23, 0x00, 0xFA, 0x00, 0x00};
}

TEST(MpegVideoReader, SequenceExtensionAddsHighBits) {
    Bytes bytes = SequenceHeader();
    // Extension id 1, 11 bits, width high bits 01, height high bits 10, bit-rate high 12 bits 1.
    // Bits: 0001 | 00000000000 | 01 | 10 | 000000000001
    bytes.insert(bytes.end(), {0, 0, 1, 0xB5, 0x10, 0x00, 0xC0, 0x02, 0, 0, 0, 0});
    TZemFileInfoVideoMpeg reader;
    Load(reader, bytes);
    EXPECT_EQ(reader.Width, std::to_string(0x123 + 4096));
    EXPECT_EQ(reader.Height, std::to_string(0x0AB + 2 * 4096));
    EXPECT_EQ(reader.BitRate, std::to_string(1000 + 262144));
    EXPECT_EQ(reader.AspectRatio, "4:3 (TV)");
    EXPECT_EQ(reader.FrameRate, "25");
}

TEST(MpegVideoReader, Errors) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"no sequence header", Bytes(1000, 0), "Sequence start code not found"},
        {"sequence header too far in",
         [] {
             Bytes b;
             while (b.size() < 140000) {
                 b.insert(b.end(), {0, 0, 1, 0xE0, 0x11, 0x22, 0x33, 0x44});
             }
             const Bytes s = SequenceHeader();
             b.insert(b.end(), s.begin(), s.end());
             return b;
         }(),
         "Sequence start code not found"},
        {"bad pack prefix",
         [] {
             Bytes b = SequenceHeader();
             b.insert(b.end(), {0, 0, 1, 0xBA, 0xC0, 0, 0, 0, 0, 0, 0, 0});
             return b;
         }(),
         "Invalid pack prefix"},
        {"MPEG-1 pack without its marker",
         [] {
             Bytes b = SequenceHeader();
             b.insert(b.end(), {0, 0, 1, 0xBA, 0x20, 0, 0, 0, 0, 0, 0, 0});
             return b;
         }(),
         "Marker bit was expected to be set to 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TZemFileInfoVideoMpeg reader;
        try {
            Load(reader, c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const EZemFileInfoBadFormatError& e) {
            EXPECT_EQ(std::string(e.Message()), c.message);
        }
    }
}

TEST(MpegVideoReader, DamagedFilesAreReadWithoutFault) {
    ExpectSurvivesDamage<TZemFileInfoVideoMpeg>(ReadFixture("clip1.mpg"));
    ExpectSurvivesDamage<TZemFileInfoVideoMpeg>(ReadFixture("clip2.m2v"));
}

}  // namespace
