// The WMA, Ogg Vorbis and MPEG-4 readers on files made by ffmpeg and vorbis-tools, and on
// crafted atoms.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "MediaTestSupport.h"
#include "platform/Locale.h"
#include "readers/media/AudioContainerReaders.h"
#include "readers/media/VideoReaders.h"

namespace {

using namespace ZemMedia;
using namespace ZemMediaTest;

// The values ffprobe and mutagen report (testdata/media/*.oracle.txt).
TEST(AudioContainerReaders, WmaFixture) {
    TZemFileInfoAudioWma reader;
    Load(reader, ReadFixture("tone.wma"));
    const auto& p = reader.GetProperties();
    EXPECT_EQ(p.Get("Title"), "Wma Title");
    EXPECT_EQ(p.Get("Sample Rate"), "8000");
    EXPECT_EQ(p.Get("Channel Mode"), "Mono");
    EXPECT_EQ(p.Get("Bit Rate"), "32");
    EXPECT_FALSE(p.Get("Duration").empty());
}

TEST(AudioContainerReaders, VorbisFixture) {
    TZemFileInfoAudioVorbis reader;
    Load(reader, ReadFixture("tone.ogg"));
    const auto& p = reader.GetProperties();
    EXPECT_EQ(p.Get("Title"), "Ogg Title");
    EXPECT_EQ(p.Get("Artist"), "Ogg Artist");
    EXPECT_EQ(p.Get("Album"), "Ogg Album");
    EXPECT_EQ(p.Get("Genre"), "Ambient");
    EXPECT_EQ(p.Get("PERFORMER"), "Ogg Performer");
    EXPECT_EQ(p.Get("TRACKNUMBER"), "4");
    // DATE=14-07-1999: the year from characters 7 to 10.
    EXPECT_EQ(p.Get("Date"), "1999");
}

// Vorbis comments and MPEG-4 tags are UTF-8 by their formats; they were read as ANSI text
// ("BjÃ¶rk"). The values come as ANSI text (code page 1252 here).
TEST(AudioContainerReaders, Utf8TagsAreDecoded) {
    platform::SetAnsiCodePageOverride(1252);
    TZemFileInfoAudioVorbis vorbis;
    Load(vorbis, ReadFixture("unicode.ogg"));
    TZemFileInfoAudioMpeg4 mpeg4;
    Load(mpeg4, ReadFixture("unicode.m4a"));
    for (const MediaFileInfo* reader :
         {static_cast<const MediaFileInfo*>(&vorbis), static_cast<const MediaFileInfo*>(&mpeg4)}) {
        const auto& p = reader->GetProperties();
        EXPECT_EQ(p.Get("Title"), "Bj\xF6rk \xC9lan");
        EXPECT_EQ(p.Get("Artist"), "Sigur R\xF3s");
        EXPECT_EQ(p.Get("Album"),
                  "\xC6r\xF8 \xDCn\xEF"
                  "c\xF8"
                  "d\xE9");
    }
    platform::SetAnsiCodePageOverride(std::nullopt);
}

// ffmpeg's QuickTime movie: the movie atom last, the tags as text atoms in "udta" that hold
// fewer than 16 bytes; every one was refused ("Invalid meta tag.") and the file gave nothing.
TEST(AudioContainerReaders, QuickTimeTextAtomsOfAMovie) {
    platform::SetAnsiCodePageOverride(1252);
    TZemFileInfoVideoMpeg4 reader;
    Load(reader, ReadFixture("clip.mov"));
    const auto& p = reader.GetProperties();
    EXPECT_EQ(p.Get("Title"), "Mov T\xEFtle");
    EXPECT_EQ(p.Get("Artist"), "Mov Artist");
    EXPECT_EQ(p.Get("Duration"), "3");
    platform::SetAnsiCodePageOverride(std::nullopt);
}

// Durations of files whose bit rates say little of their length: ffmpeg's 65 s of Vorbis
// (nominal 14 kbit/s, about 1 used) and 12 s of WMA (ffprobe: 65.0 and 12.03 s). They were
// estimated from the bit rates (4 s and 14 s); the last page's granule position and the play
// duration less the preroll (15.13 s - 3.1 s) give them.
TEST(AudioContainerReaders, DurationsOfVorbisAndWmaFiles) {
    const struct {
        const char* file;
        std::unique_ptr<MediaFileInfo> reader;
        const char* duration;
    } cases[] = {
        {"long.ogg", std::make_unique<TZemFileInfoAudioVorbis>(), "65"},
        {"tone.ogg", std::make_unique<TZemFileInfoAudioVorbis>(), "3"},  // ffprobe: 3.0 s
        {"long.wma", std::make_unique<TZemFileInfoAudioWma>(), "12"},
        {"tone.wma", std::make_unique<TZemFileInfoAudioWma>(), "2"},  // ffprobe: 2.04 s
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Load(*c.reader, ReadFixture(c.file));
        EXPECT_EQ(c.reader->GetProperties().Get("Duration"), c.duration);
        EXPECT_FALSE(c.reader->GetProperties().Get("Title").empty());
    }
}

// Without a usable last page (cut off before it, or another stream's), the nominal bit rate
// still gives an estimate.
TEST(AudioContainerReaders, VorbisWithoutItsLastPageKeepsTheEstimate) {
    Bytes ogg = ReadFixture("long.ogg");
    std::vector<std::size_t> pages;
    for (std::size_t i = 0; i + 27 < ogg.size(); ++i) {
        if (std::memcmp(ogg.data() + i, "OggS", 4) == 0) {
            pages.push_back(i);
        }
    }
    ASSERT_GT(pages.size(), 3u);
    // The nominal bit rate of the identification header, after the first page's header.
    const std::uint32_t nominal = ogg[27 + ogg[26] + 20] | (ogg[27 + ogg[26] + 21] << 8) |
                                  (ogg[27 + ogg[26] + 22] << 16) |
                                  (static_cast<std::uint32_t>(ogg[27 + ogg[26] + 23]) << 24);
    ASSERT_GT(nominal, 0u);
    // The header pages alone: their granule positions are 0.
    const Bytes headers(ogg.begin(), ogg.begin() + static_cast<long>(pages[2]));
    TZemFileInfoAudioVorbis reader;
    Load(reader, headers);
    EXPECT_EQ(reader.GetProperties().Get("Title"), "Quiet");
    EXPECT_EQ(reader.GetProperties().Get("Duration"), std::to_string(headers.size() * 8 / nominal));
    // The later pages made another stream's: their granule positions are not this stream's.
    for (std::size_t k = 2; k < pages.size(); ++k) {
        ogg[pages[k] + 14] ^= 0x5A;
    }
    Load(reader, ogg);
    EXPECT_EQ(reader.GetProperties().Get("Duration"), std::to_string(ogg.size() * 8 / nominal));
}

TEST(AudioContainerReaders, VorbisRefusesOtherFiles) {
    Bytes notOgg(100, 'x');
    TZemFileInfoAudioVorbis reader;
    EXPECT_THROW(Load(reader, notOgg), EZemFileInfoBadFormatError);
    Bytes ogg = ReadFixture("tone.ogg");
    ogg[28 + 1] = 'X';  // "vorbis" of the identification header
    EXPECT_THROW(Load(reader, ogg), EZemFileInfoBadFormatError);
}

TEST(AudioContainerReaders, Mpeg4AudioFixture) {
    TZemFileInfoAudioMpeg4 reader;
    Load(reader, ReadFixture("tone.m4a"));
    const auto& p = reader.GetProperties();
    EXPECT_EQ(p.Get("Title"), "M4a Title");
    EXPECT_EQ(p.Get("Artist"), "M4a Artist");
    EXPECT_EQ(p.Get("Album"), "M4a Album");
    EXPECT_EQ(p.Get("Comment"), "M4a comment");
    EXPECT_EQ(p.Get("Genre"), "Ambient");
    EXPECT_EQ(p.Get("Date"), "2011");
    EXPECT_EQ(p.Get("Duration"), "3");
    EXPECT_EQ(p.Get("Writer"), "M4a Composer");
    EXPECT_EQ(p.Get("Encoder"), "Lavf59.27.100");
}

TEST(AudioContainerReaders, Mpeg4VideoFixture) {
    TZemFileInfoVideoMpeg4 reader;
    Load(reader, ReadFixture("clip.mp4"));
    const auto& p = reader.GetProperties();
    EXPECT_EQ(p.Get("Title"), "Mp4 Title");
    EXPECT_EQ(p.Get("Artist"), "Mp4 Artist");
    EXPECT_EQ(p.Get("Duration"), "4");
    // The track header's size (ffprobe: 64 x 48).
    EXPECT_EQ(p.Get("Width"), "64");
    EXPECT_EQ(p.Get("Height"), "48");
}

void AppendBE32(Bytes& out, std::uint32_t v) {
    ZemMediaTest::AppendBE32(out, v);
}

Bytes Atom(const std::string& type, const Bytes& body) {
    Bytes out;
    AppendBE32(out, static_cast<std::uint32_t>(body.size() + 8));
    Append(out, type);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes DataAtom(const Bytes& value) {
    Bytes body = {0, 0, 0, 1, 0, 0, 0, 0};
    body.insert(body.end(), value.begin(), value.end());
    return Atom("data", body);
}

Bytes Movie(const Bytes& tags) {
    return Atom("moov", Atom("udta", Atom("meta", [&] {
                                 Bytes b = {0, 0, 0, 0};
                                 const Bytes ilst = Atom("ilst", tags);
                                 b.insert(b.end(), ilst.begin(), ilst.end());
                                 return b;
                             }())));
}

// MPEG-4 and QuickTime movies had no picture size: it comes from the first track header that
// has one (a sound track's is 0 x 0); a sound file gets none.
TEST(AudioContainerReaders, Mpeg4TrackHeaderSizes) {
    const struct {
        const char* file;
        const char* width;
        const char* height;
    } cases[] = {{"clip.mov", "64", "48"}, {"sound-first.mp4", "80", "60"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TZemFileInfoVideoMpeg4 reader;
        Load(reader, ReadFixture(c.file));
        EXPECT_EQ(reader.GetProperties().Get("Width"), c.width);
        EXPECT_EQ(reader.GetProperties().Get("Height"), c.height);
    }
    TZemFileInfoAudioMpeg4 audio;
    Load(audio, ReadFixture("sound-first.mp4"));
    std::string value;
    EXPECT_FALSE(audio.GetProperties().TryGet("Width", value));
    EXPECT_EQ(audio.GetProperties().Get("Title"), "Sound first");
    // A track header too short for its sizes is passed over.
    Bytes header = {0, 0, 0, 0};
    header.resize(60, 0);
    TZemFileInfoVideoMpeg4 cut;
    Load(cut, Atom("moov", Atom("trak", Atom("tkhd", header))));
    EXPECT_EQ(cut.GetProperties().Get("Width"), "");
}

TEST(AudioContainerReaders, Mpeg4CommentsGenresAndTheirMerging) {
    const std::string cmt =
        "\xA9"
        "cmt";
    Bytes tags = Atom(cmt, DataAtom({'o', 'n', 'e'}));
    for (const Bytes& more :
         {Atom(cmt, DataAtom({'t', 'w', 'o'})), Atom(cmt, DataAtom({'o', 'n', 'e'})),
          Atom("gnre", DataAtom({0, 18}))}) {
        tags.insert(tags.end(), more.begin(), more.end());
    }
    TZemFileInfoAudioMpeg4 reader;
    Load(reader, Movie(tags));
    EXPECT_EQ(reader.GetProperties().Get("Comment"), "one\r\ntwo");
    EXPECT_EQ(reader.GetProperties().Get("Genre"), "Rock");
}

TEST(AudioContainerReaders, Mpeg4BrokenStructures) {
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"moov past the end",
         [] {
             Bytes b = Atom("moov", Bytes(16, 0));
             b[3] = 100;
             return b;
         }()},
        {"atom smaller than its header",
         [] {
             Bytes b = Atom("moov", Atom("trak", {}));
             b[11] = 3;
             return b;
         }()},
        {"64-bit size past the end",
         [] {
             Bytes b;
             AppendBE32(b, 1);
             Append(b, "free");
             AppendBE32(b, 0);
             AppendBE32(b, 4096);
             return b;
         }()},
        {"data atom shorter than 16", Movie(Atom("\xA9"
                                                 "nam",
                                                 [] {
                                                     Bytes d = DataAtom({'x'});
                                                     d[3] = 4;
                                                     return d;
                                                 }()))},
        {"ADTS stream",
         Bytes{0xFF, 0xF1, 0x50, 0x80, 0x02, 0x1F, 0xFC, 0x21, 0x00, 0x49, 0x90, 0x02}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TZemFileInfoAudioMpeg4 reader;
        EXPECT_THROW(Load(reader, c.bytes), EZemFileInfoBadFormatError);
    }
}

TEST(AudioContainerReaders, Mpeg4NestingIsBounded) {
    Bytes atom = Atom(
        "\xA9"
        "nam",
        DataAtom({'d', 'e', 'e', 'p'}));
    for (int i = 0; i < 200; ++i) {
        atom = Atom("trak", atom);
    }
    TZemFileInfoAudioMpeg4 reader;
    EXPECT_THROW(Load(reader, atom), EZemFileInfoBadFormatError);
}

// A content description with empty strings: reads of no bytes into empty buffers.
TEST(AudioContainerReaders, WmaEmptyStringsAreRead) {
    const Bytes bytes = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA,
                         0x00, 0x62, 0xCE, 0x6C, 0x15, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                         0x07, 0x00, 0x00, 0x00, 0x01, 0x02, 0x33, 0x26, 0xB2, 0x75, 0x8E, 0x66,
                         0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C, 0x68, 0x00,
                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                         0x00, 0x00, 0x06, 0x00, 0x6E, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
                         0x00, 0x00, 0x01, 0x00, 0x1A, 0x00, 0x03, 0x00, 0x04, 0x00, 0x00, 0x55,
                         0x55, 0x55, 0x55, 0x55, 0x00, 0x00, 0x00, 0xEF, 0x55, 0x55, 0x55};
    TZemFileInfoAudioWma reader;
    Load(reader, bytes);
    EXPECT_TRUE(reader.GetProperties().Items().empty());  // no stream properties: implausible
}

TEST(AudioContainerReaders, DamagedFilesAreReadWithoutFault) {
    ExpectSurvivesDamage<TZemFileInfoAudioWma>(ReadFixture("tone.wma"));
    ExpectSurvivesDamage<TZemFileInfoAudioVorbis>(ReadFixture("tone.ogg"));
    ExpectSurvivesDamage<TZemFileInfoAudioMpeg4>(ReadFixture("tone.m4a"));
    ExpectSurvivesDamage<TZemFileInfoVideoMpeg4>(ReadFixture("clip.mp4"));
    ExpectSurvivesDamage<TZemFileInfoVideoMpeg4>(ReadFixture("sound-first.mp4"));
    ExpectSurvivesDamage<TZemFileInfoAudioVorbis>(ReadFixture("long.ogg"));
    ExpectSurvivesDamage<TZemFileInfoAudioWma>(ReadFixture("long.wma"));
}

}  // namespace
