// The MPEG audio reader on files made by lame, id3v2 and mutagen, and on crafted tags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "MediaTestSupport.h"
#include "platform/Locale.h"
#include "readers/media/MpegAudioReader.h"

namespace {

using ZemMedia::TZemFileInfoAudioMpeg;
using namespace ZemMediaTest;

std::map<std::string, std::string> PropertiesOf(const Bytes& bytes) {
    TZemFileInfoAudioMpeg reader;
    Load(reader, bytes);
    std::map<std::string, std::string> result;
    for (const auto& [name, value] : reader.GetProperties().Items()) {
        result[name] = value;
    }
    return result;
}

struct FixtureCase {
    const char* file;
    std::map<std::string, std::string> expected;
};

// The values mutagen and ffprobe report for the fixtures (testdata/media/*.oracle.txt).
TEST(MpegAudioReader, FixturesGiveTheOracleValues) {
    const std::string longComment = "Long comment " + std::string(200, 'x');
    const std::string comment24 = "Comment 24 " + std::string(300, 'y');
    const FixtureCase cases[] = {
        {"id3v1.mp3",
         {{"Title", "V1 Title"},
          {"Artist", "V1 Artist"},
          {"Album", "V1 Album"},
          {"Date", "1999"},
          {"Track", "5"},
          {"Genre", "Rock"},
          {"Comment", "v1 comment"},
          {"TagVersion", "1.1"},
          {"Sample Rate", "44100"},
          {"Bit Rate", "128"},
          {"Duration", "2"},
          {"Type", "MPEG 1 Layer III"},
          {"Channel Mode", "Mono"},
          {"Version", "MPEG 1"},
          {"Layer", "Layer III"}}},
        {"id3v23.mp3",
         {{"Title", "Title 23"},
          {"Artist", "Artist 23"},
          {"Album", "Album 23"},
          {"Date", "2003"},
          {"Track", "7"},
          {"Genre", "Rock"},
          {"Comment", longComment + "\r\n"},
          {"TagVersion", "2.3"},
          {"Sample Rate", "44100"},
          {"Duration", "2"},
          {"Encoder", "LAME 3.10"},
          {"Bit Rate", "37"}}},
        {"id3v24.mp3",
         {{"Title", "Title 24 \xE9t\xE9"},
          {"Artist", "Artist 24"},
          {"Album", "Album 24"},
          {"Date", "2024"},
          {"Genre", "Rock"},
          {"Comment", comment24 + "\r\n"},
          {"Composer", "Composer 24"},
          {"Copyright", "Copyright 24"},
          {"TagVersion", "2.4"},
          {"Sample Rate", "44100"},
          {"Bit Rate", "128"},
          {"Duration", "2"},
          {"VendorID", "LAME3.10"},
          {"Encoder", "LAME 3.10"}}},
        {"id3v22.mp3",
         {{"Title", "Title 22"},
          {"Artist", "Artist 22"},
          {"Album", "Album 22"},
          {"Date", "2002"},
          {"Track", "4"},
          {"Genre", "Jazz"},
          {"Comment", "Comment 22\r\n"},
          {"TagVersion", "2.2"},
          {"Sample Rate", "44100"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes bytes = ReadFixture(c.file);
        ASSERT_FALSE(bytes.empty());
        const auto properties = PropertiesOf(bytes);
        for (const auto& [name, value] : c.expected) {
            EXPECT_EQ(properties.count(name) ? properties.at(name) : "<absent>", value) << name;
        }
    }
}

// A frame header of 2.3/2.4: identifier, size, two flag bytes.
void AppendFrame(Bytes& out, const char* id, const std::string& payload, bool synchsafe) {
    Append(out, id);
    const std::uint32_t n = static_cast<std::uint32_t>(payload.size());
    if (synchsafe) {
        out.push_back(static_cast<std::uint8_t>((n >> 21) & 0x7F));
        out.push_back(static_cast<std::uint8_t>((n >> 14) & 0x7F));
        out.push_back(static_cast<std::uint8_t>((n >> 7) & 0x7F));
        out.push_back(static_cast<std::uint8_t>(n & 0x7F));
    } else {
        AppendBE32(out, n);
    }
    out.push_back(0);
    out.push_back(0);
    Append(out, payload);
}

Bytes Tag(int version, const Bytes& frames) {
    Bytes out;
    Append(out, "ID3");
    out.push_back(static_cast<std::uint8_t>(version));
    out.push_back(0);
    out.push_back(0);
    const std::uint32_t n = static_cast<std::uint32_t>(frames.size()) + 32;
    out.push_back(static_cast<std::uint8_t>((n >> 21) & 0x7F));
    out.push_back(static_cast<std::uint8_t>((n >> 14) & 0x7F));
    out.push_back(static_cast<std::uint8_t>((n >> 7) & 0x7F));
    out.push_back(static_cast<std::uint8_t>(n & 0x7F));
    out.insert(out.end(), frames.begin(), frames.end());
    out.resize(out.size() + 32, 0);
    return out;
}

Bytes TagV1(const std::string& title, std::uint8_t byte122, std::uint8_t byte123,
            std::uint8_t genre) {
    Bytes out;
    Append(out, "TAG");
    std::string fields(125, '\0');
    fields.replace(0, title.size(), title);
    fields.replace(90, 4, "2001");
    fields[122] = static_cast<char>(byte122);
    fields[123] = static_cast<char>(byte123);
    fields[124] = static_cast<char>(genre);
    Append(out, fields);
    return out;
}

// Sizes of 128 bytes and more differ between synchsafe and plain reading: 2.4 frames that large
// must not throw the walk off the frames after them.
TEST(MpegAudioReader, Version24FrameSizesAreSynchsafe) {
    for (std::size_t big : {127u, 128u, 200u, 300u, 5000u}) {
        SCOPED_TRACE(big);
        Bytes frames;
        AppendFrame(frames, "COMM",
                    std::string(1, '\0') + "eng" + std::string(1, '\0') + std::string(big - 5, 'c'),
                    true);
        AppendFrame(frames, "TIT2", std::string(1, '\0') + "After", true);
        const auto properties = PropertiesOf(Tag(4, frames));
        EXPECT_EQ(properties.at("Title"), "");  // no audio frame: the reset empties it
        TZemFileInfoAudioMpeg reader;
        Load(reader, Tag(4, frames));
        EXPECT_EQ(reader.GetProperties().Get("TagVersion"), "2.4");
        // Values are cut at 500 bytes: encoding, language and an empty description take 5.
        EXPECT_EQ(reader.Comment, std::string(std::min<std::size_t>(big - 5, 495), 'c') + "\r\n");
    }
}

// With an audio frame after the tag, the title of a frame behind a large 2.4 frame survives.
TEST(MpegAudioReader, TitleBehindLargeVersion24FrameIsRead) {
    const Bytes audio = ReadFixture("id3v1.mp3");
    ASSERT_GT(audio.size(), 4096u);
    Bytes frames;
    AppendFrame(frames, "APIC",
                std::string(1, '\0') + "image/png" + std::string(2, '\0') + std::string(400, 'p'),
                true);
    AppendFrame(frames, "TIT2", std::string(1, '\0') + "Behind the picture", true);
    Bytes file = Tag(4, frames);
    file.insert(file.end(), audio.begin(), audio.end() - 128);  // without its ID3v1 tag
    const auto properties = PropertiesOf(file);
    EXPECT_EQ(properties.at("Title"), "Behind the picture");
    EXPECT_EQ(properties.at("Sample Rate"), "44100");
    // The same frames in a 2.3 tag use plain sizes, which these bytes are not: the walk goes
    // astray there, as 2.3 readers do.
    Bytes plain;
    AppendFrame(plain, "APIC", std::string(1, '\0') + std::string(400, 'p'), false);
    AppendFrame(plain, "TIT2", std::string(1, '\0') + "Plain sizes", false);
    Bytes file23 = Tag(3, plain);
    file23.insert(file23.end(), audio.begin(), audio.end() - 128);
    EXPECT_EQ(PropertiesOf(file23).at("Title"), "Plain sizes");
}

TEST(MpegAudioReader, TagV1VersionTrackAndGenre) {
    const Bytes audio = ReadFixture("id3v1.mp3");
    const Bytes body(audio.begin(), audio.end() - 128);
    struct Case {
        std::uint8_t b122, b123, genre;
        const char* version;
        const char* track;
        const char* genreName;
    } cases[] = {{0, 9, 17, "1.1", "9", "Rock"},
                 {0, 0, 0, "1.0", "", "Blues"},
                 {'x', 9, 147, "1.0", "", "Synthpop"},
                 {0, 9, 148, "1.1", "9", ""},
                 {0, 9, 255, "1.1", "9", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        Bytes file = body;
        const Bytes tag = TagV1("Thirty characters and some more", c.b122, c.b123, c.genre);
        file.insert(file.end(), tag.begin(), tag.end());
        const auto properties = PropertiesOf(file);
        EXPECT_EQ(properties.at("TagVersion"), c.version);
        EXPECT_EQ(properties.at("Track"), c.track);
        EXPECT_EQ(properties.at("Genre"), c.genreName);
        EXPECT_EQ(properties.at("Title"), "Thirty characters and some mor");
        EXPECT_EQ(properties.at("Date"), "2001");
    }
}

TEST(MpegAudioReader, GenreTrackAndEncodingOfVersion2Frames) {
    const Bytes audio = ReadFixture("id3v1.mp3");  // keeps its v1 tag: genre Rock, track 5
    struct Case {
        std::string tcon;
        std::string trck;
        const char* genre;
        const char* track;
    } cases[] = {
        {std::string(1, '\0') + "(8)", std::string(1, '\0') + "3/12", "Jazz", "5"},
        {std::string(1, '\0') + "(8)Jazz", std::string(1, '\0') + "11/12", "Jazz", "11"},
        {std::string(1, '\0') + "Ambient", std::string(1, '\0') + "x", "Ambient", "5"},
        {std::string(1, '\0') + "(abc)Foo", std::string(1, '\0') + "6", "(abc)Foo", "6"},
        {std::string(1, '\0') + "(200)", std::string(1, '\0') + "6", "Rock", "6"},
        // UTF-8 frames (encoding 3) are read like the others.
        {std::string(1, '\3') + "Ambient", std::string(1, '\3') + "9", "Ambient", "9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tcon);
        Bytes frames;
        AppendFrame(frames, "TCON", c.tcon, false);
        AppendFrame(frames, "TRCK", c.trck, false);
        Bytes file = Tag(3, frames);
        file.insert(file.end(), audio.begin(), audio.end());
        const auto properties = PropertiesOf(file);
        EXPECT_EQ(properties.at("Genre"), c.genre);
        EXPECT_EQ(properties.at("Track"), c.track);
        EXPECT_EQ(properties.at("TagVersion"), "2.3");
    }
}

TEST(MpegAudioReader, Utf16TextsAndDescribedValues) {
    const Bytes audio = ReadFixture("id3v1.mp3");
    auto utf16 = [](const std::u16string& text) {
        std::string out;
        for (char16_t u : text) {
            out.push_back(static_cast<char>(u & 0xFF));
            out.push_back(static_cast<char>(u >> 8));
        }
        return out;
    };
    Bytes frames;
    AppendFrame(frames, "TIT2", std::string(1, '\1') + "\xFF\xFE" + utf16(u"Caf\u00e9"), true);
    // Description "A" in UTF-16 and its terminator, then the comment text.
    AppendFrame(frames, "COMM",
                std::string(1, '\1') + "eng" + "\xFF\xFE" + utf16(u"A") + std::string(2, '\0') +
                    "\xFF\xFE" + utf16(u"Note"),
                true);
    AppendFrame(frames, "WXXX",
                std::string(1, '\0') + "site" + std::string(1, '\0') + "http://example.org/", true);
    Bytes file = Tag(4, frames);
    file.insert(file.end(), audio.begin(), audio.end() - 128);
    const auto properties = PropertiesOf(file);
    EXPECT_EQ(properties.at("Title"), "Caf\xE9");
    EXPECT_EQ(properties.at("Comment"), "Note\r\n");
    EXPECT_EQ(properties.at("Link"), "http://example.org/");
}

// ffmpeg writes ID3v2.4 text frames in UTF-8 by default, and mutagen can write UTF-16BE
// (encoding 2): both were ignored, so such a song had no title, artist, album or genre. The
// values come as ANSI text (code page 1252 here).
TEST(MpegAudioReader, Utf8AndUtf16BigEndianFramesOfTodaysTaggers) {
    platform::SetAnsiCodePageOverride(1252);
    const FixtureCase cases[] = {
        {"utf8.mp3",
         {{"Title", "D\xE9j\xE0 vu"},
          {"Artist", "Sigur R\xF3s"},
          {"Album",
           "\xC6r\xF8 \xDCn\xEF"
           "c\xF8"
           "d\xE9"},
          {"Genre", "\xC9lectro"},
          {"Date", "2021"},
          {"TagVersion", "2.4"},
          {"Sample Rate", "8000"}}},
        {"utf16be.mp3",
         {{"Title", "Caf\xE9 cr\xE8me"},
          {"Artist", "Ana Bel\xE9n"},
          {"Album", "\xC9t\xE9"},
          {"Genre", "Chanson"},
          {"Comment", "Caf\xE9 du matin\r\n"},
          {"TagVersion", "2.4"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto properties = PropertiesOf(ReadFixture(c.file));
        for (const auto& [name, value] : c.expected) {
            EXPECT_EQ(properties.at(name), value) << name;
        }
    }
    platform::SetAnsiCodePageOverride(std::nullopt);
}

TEST(MpegAudioReader, DecodesEachTextEncoding) {
    platform::SetAnsiCodePageOverride(1252);
    const struct {
        const char* name;
        std::string value;
        const char* text;
    } cases[] = {
        {"Latin-1 as stored", std::string("\0Caf\xE9  ", 7), "Caf\xE9"},
        {"UTF-16 little-endian with its mark",
         std::string("\1\xFF\xFE"
                     "C\0\xE9\0\0\0",
                     9),
         "C\xE9"},
        {"UTF-16 with a big-endian mark", std::string("\1\xFE\xFF\0C\0\xE9", 7), "C\xE9"},
        {"UTF-16BE", std::string("\2\0C\0\xE9\0\0\0x", 9), "C\xE9"},
        {"UTF-8", std::string("\3Caf\xC3\xA9", 6), "Caf\xE9"},
        {"UTF-8 with a mark",
         std::string("\3\xEF\xBB\xBF"
                     "Caf\xC3\xA9",
                     9),
         "Caf\xE9"},
        {"UTF-8: the first of several values", std::string("\3Rock\0Pop\0", 10), "Rock"},
        {"an encoding beyond 3: as stored",
         std::string("\x04"
                     "Odd",
                     4),
         "Odd"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TZemFileInfoAudioMpeg::DecodeFrameText(c.value), c.text) << c.name;
    }
    platform::SetAnsiCodePageOverride(std::nullopt);
}

// ffmpeg's 20 s of CBR at 8 kbit/s: LAME's "Info" header (a Xing header of a CBR file) sits in
// a first frame of 24 kbit/s, whose bit rate made the duration 7 s. Its frame count gives the
// duration (ffprobe: 20.16 s) and the bit rate; the encoder is still guessed as for CBR.
TEST(MpegAudioReader, InfoHeaderOfACbrFile) {
    const auto properties = PropertiesOf(ReadFixture("info.mp3"));
    EXPECT_EQ(properties.at("Duration"), "20");
    EXPECT_EQ(properties.at("Bit Rate"), "8");
    EXPECT_EQ(properties.at("Type"), "MPEG 2.5 Layer III");
    EXPECT_EQ(properties.at("Encoder"), "LAME 3.10");
    EXPECT_EQ(properties.at("Title"), "Info header");
}

TEST(MpegAudioReader, NoFrameLeavesTechnicalPropertiesEmpty) {
    for (const Bytes& bytes :
         {Bytes{}, Bytes{0xFF, 0xFB, 0x90}, Bytes(5000, 0x00), Bytes(5000, 0xFF)}) {
        const auto properties = PropertiesOf(bytes);
        EXPECT_EQ(properties.at("Sample Rate"), "0");
        EXPECT_EQ(properties.at("Copyrighted"), "False");
        EXPECT_EQ(properties.at("Type"), "");
        EXPECT_EQ(properties.at("Duration"), "");
    }
}

TEST(MpegAudioReader, FrameHeaderChecks) {
    struct Case {
        std::uint8_t b[4];
        bool valid;
    } cases[] = {{{0xFF, 0xFB, 0x90, 0x44}, true},   // MPEG 1 layer III 128 kbit/s
                 {{0xFF, 0xFB, 0x00, 0x44}, false},  // free format
                 {{0xFF, 0xFB, 0xF0, 0x44}, false},  // bit-rate index 15
                 {{0xFF, 0xFB, 0x9C, 0x44}, false},  // sample-rate index 3
                 {{0xFF, 0xEB, 0x90, 0x44}, false},  // reserved version
                 {{0xFF, 0xF9, 0x90, 0x44}, false},  // reserved layer
                 {{0xFF, 0xFB, 0x90, 0x46}, false},  // emphasis 2
                 {{0xFE, 0xFB, 0x90, 0x44}, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(TZemFileInfoAudioMpeg::IsValidFrameHeader(c.b), c.valid);
    }
}

TEST(MpegAudioReader, DamagedFilesAreReadWithoutFault) {
    for (const char* name :
         {"id3v1.mp3", "id3v23.mp3", "id3v24.mp3", "id3v22.mp3", "utf8.mp3", "utf16be.mp3"}) {
        SCOPED_TRACE(name);
        ExpectSurvivesDamage<TZemFileInfoAudioMpeg>(ReadFixture(name));
    }
}

TEST(MpegAudioReader, ASecondFileKeepsNothingOfTheFirst) {
    TZemFileInfoAudioMpeg reader;
    Load(reader, ReadFixture("id3v24.mp3"));
    ASSERT_EQ(reader.GetProperties().Get("Composer"), "Composer 24");
    Load(reader, ReadFixture("id3v1.mp3"));
    EXPECT_EQ(reader.GetProperties().Get("Composer"), "");
    EXPECT_EQ(reader.GetProperties().Get("Title"), "V1 Title");
    EXPECT_EQ(reader.GetProperties().Get("TagVersion"), "1.1");
}

TEST(MpegAudioReader, RegistersMp3) {
    std::vector<std::string> extensions;
    TZemFileInfoAudioMpeg().RegisterExtensions(extensions);
    EXPECT_EQ(extensions, std::vector<std::string>{".mp3"});
    EXPECT_EQ(TZemFileInfoAudioMpeg().GetKind(), 0);
}

}  // namespace
