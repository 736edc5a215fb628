// The WAV reader on files made by sox and ffmpeg, and on crafted headers.
#include <gtest/gtest.h>

#include "MediaTestSupport.h"
#include "readers/media/WavReader.h"

namespace {

using ZemMedia::TZemFileInfoAudioWav;
using namespace ZemMediaTest;

TEST(WavReader, FixturesGiveTheOracleValues) {
    struct Case {
        const char* file;
        const char* duration;
        const char* format;
        const char* channels;
        const char* sampleRate;
        const char* headerSize;
    } cases[] = {
        {"plain.wav", "3", "Windows PCM", "2", "8000", "44"},
        // LIST/INFO between "fmt " and "data": the data size gives 4 s.
        {"info.wav", "4", "Windows PCM", "1", "4000", "116"},
        // "fact" gives 40000 samples at 8000 Hz.
        {"mulaw.wav", "5", "MU-LAW", "1", "8000", "92"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TZemFileInfoAudioWav reader;
        Load(reader, ReadFixture(c.file));
        const auto& p = reader.GetProperties();
        EXPECT_EQ(p.Get("Duration"), c.duration);
        EXPECT_EQ(p.Get("Format"), c.format);
        EXPECT_EQ(p.Get("Channels"), c.channels);
        EXPECT_EQ(p.Get("Sample rate"), c.sampleRate);
        EXPECT_EQ(p.Get("Header size"), c.headerSize);
    }
}

Bytes Wav(std::uint16_t channels, const Bytes& chunksAfterFormat) {
    Bytes out;
    Append(out, "RIFF");
    AppendLE32(out, static_cast<std::uint32_t>(36 + chunksAfterFormat.size() - 8));
    Append(out, "WAVEfmt ");
    AppendLE32(out, 16);
    AppendLE16(out, 1);
    AppendLE16(out, channels);
    AppendLE32(out, 1000);  // sample rate
    AppendLE32(out, 2000);  // bytes per second
    AppendLE16(out, 2);
    AppendLE16(out, 16);
    out.insert(out.end(), chunksAfterFormat.begin(), chunksAfterFormat.end());
    return out;
}

TEST(WavReader, SampleCountComesFromFactElseFromData) {
    Bytes info;
    Append(info, "LIST");
    AppendLE32(info, 9);  // odd: one pad byte follows
    Append(info, "INFOIxyz1");
    info.push_back(0);
    Bytes fact;
    Append(fact, "fact");
    AppendLE32(fact, 4);
    AppendLE32(fact, 7000);  // 7 s at 1000 Hz
    Bytes data;
    Append(data, "data");
    AppendLE32(data, 6000);  // 3 s at 2000 bytes per second
    data.resize(data.size() + 6000, 0);

    struct Case {
        const char* name;
        Bytes chunks;
        const char* duration;
    } cases[] = {
        {"data only", data, "3"},
        {"LIST then data",
         [&] {
             Bytes b = info;
             b.insert(b.end(), data.begin(), data.end());
             return b;
         }(),
         "3"},
        {"LIST, fact, data",
         [&] {
             Bytes b = info;
             b.insert(b.end(), fact.begin(), fact.end());
             b.insert(b.end(), data.begin(), data.end());
             return b;
         }(),
         "7"},
        {"fact then data",
         [&] {
             Bytes b = fact;
             b.insert(b.end(), data.begin(), data.end());
             return b;
         }(),
         "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TZemFileInfoAudioWav reader;
        Load(reader, Wav(2, c.chunks));
        EXPECT_EQ(reader.GetProperties().Get("Duration"), c.duration);
    }
}

TEST(WavReader, RefusesWhatIsNotAWav) {
    Bytes data;
    Append(data, "data");
    AppendLE32(data, 0);
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {{"three channels", Wav(3, data)},
                 {"no channel", Wav(0, data)},
                 {"too short",
                  [&] {
                      Bytes b = Wav(1, data);
                      b.resize(35);
                      return b;
                  }()},
                 {"not RIFF",
                  [&] {
                      Bytes b = Wav(1, data);
                      b[0] = 'X';
                      return b;
                  }()},
                 {"not fmt", [&] {
                      Bytes b = Wav(1, data);
                      b[12] = 'X';
                      return b;
                  }()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TZemFileInfoAudioWav reader;
        Load(reader, c.bytes);
        EXPECT_TRUE(reader.GetProperties().Items().empty());
    }
}

TEST(WavReader, FormatChunkLargerThanFileIsBadFormat) {
    Bytes bytes = Wav(1, {});
    bytes[16] = 0xFF;
    bytes[17] = 0xFF;
    TZemFileInfoAudioWav reader;
    EXPECT_THROW(Load(reader, bytes), ZemMedia::EZemFileInfoBadFormatError);
}

TEST(WavReader, DamagedFilesAreReadWithoutFault) {
    for (const char* name : {"plain.wav", "info.wav", "mulaw.wav"}) {
        SCOPED_TRACE(name);
        const Bytes bytes = ReadFixture(name);
        ExpectSurvivesDamage<TZemFileInfoAudioWav>(Bytes(bytes.begin(), bytes.begin() + 512));
    }
}

}  // namespace
