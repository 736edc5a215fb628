// MPEG audio: ID3 tags, the first frame, Xing/VBRI headers and the encoder guess.
//
// ID3v2 header (10 bytes): "ID3", version, revision, flags, size as four 7-bit bytes
// (synchsafe). Frames of 2.3: identifier (4), size (4, plain big-endian), flags (2); of 2.4 the
// same with a synchsafe size; of 2.2: identifier (3), size (3, big-endian). A text frame begins
// with its encoding: 0 Latin-1, 1 UTF-16 with a byte-order mark, 2 UTF-16BE, 3 UTF-8.
//
// The first frame may carry a Xing header, or its CBR form "Info" that LAME writes: the same
// layout, whose frame and byte counts give the duration and bit rate, since LAME raises the bit
// rate of that first frame at low bit rates to make room for the header. A CBR file's encoder
// is still guessed as any CBR file's.
#include "readers/media/MpegAudioReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ZemMedia {
namespace {

// Reads an MPEG audio stream's tags and technical data into the object's fields and then into its
// property set. LoadFromStream drives it: the tag at the end is read first, so that the one at the
// start can fall back on its values, and the start tag's size then tells where the search for
// audio begins. LocateFirstFrame leaves its findings in Frame and Vbr, and the getters for bit
// rate, duration and encoder compute from these two, so they mean something only after it has run.
// FillProperties comes last and publishes whatever the fields then hold.
constexpr int kFrameValueSize = 500;
constexpr int kSearchPositions = 1730;

// Indexed by the raw two-bit header fields, hence the order: version 3 is MPEG 1 and layer 1 is
// Layer III. The "?" entries stand for the values IsValidFrameHeader refuses.
const char* const kVersionNames[4] = {"MPEG 2.5", "MPEG ?", "MPEG 2", "MPEG 1"};
const char* const kLayerNames[4] = {"Layer ?", "Layer III", "Layer II", "Layer I"};
const char* const kModeNames[5] = {"Stereo", "Joint Stereo", "Dual Channel", "Mono", "Unknown"};
const char* const kEmphasisNames[4] = {"None", "50/15 ms", "Unknown", "CCIT J.17"};
const char* const kEncoderNames[8] = {"Unknown", "Xing", "FhG",   "LAME",
                                      "Blade",   "GoGo", "Shine", "QDesign"};

// [row][BitRateID]: MPEG 1 layers I, II, III; MPEG 2 layer I; MPEG 2 layers II and III.
const std::int16_t kBitRates[5][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};

const std::int32_t kSampleRates[4][3] = {
    {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};

// The position in this table is the slot number ReadTagV2 works with, and kFrameIds22 must keep
// the same order. Slot 0 is unused; slots 14 to 16 are the fallbacks for artist, title and album.
// This table serves 2.3 and 2.4 alike.
const char* const kFrameIds23[17] = {"",     "TIT2", "TPE1", "TALB", "TRCK", "TYER",
                                     "TCON", "COMM", "TCOM", "TENC", "TCOP", "TLAN",
                                     "WXXX", "TDRC", "TOPE", "TIT1", "TOAL"};
const char* const kFrameIds22[17] = {"",    "TT2", "TP1", "TAL", "TRK", "TYE", "TCO", "COM", "TCM",
                                     "TEN", "TCR", "TLA", "WXX", "TOR", "TOA", "TT1", "TOT"};

// A zero-terminated text of at most 30 bytes, trimmed.
std::string TagV1Text(const std::uint8_t* p) {
    std::size_t n = 0;
    while (n < 30 && p[n] != 0) {
        ++n;
    }
    return TrimControls(std::string(reinterpret_cast<const char*>(p), n));
}

// Bytes 00 00 02 01 give 2 * 128 + 1 = 257.
std::uint32_t Synchsafe(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 21) + (std::uint32_t{p[1]} << 14) + (std::uint32_t{p[2]} << 7) +
           p[3];
}

// A described value (COMM, WXXX): the encoding byte, for a comment the language, then a
// description ending at its terminator; returns the encoding byte and the text after it.
std::string StripDescription(const std::string& value, bool hasLanguage) {
    // A slot no frame has filled stays empty, and there is no encoding byte to read.
    if (value.empty()) {
        return value;
    }
    const char encoding = value[0];
    std::size_t p = 1 + (hasLanguage ? 3 : 0);
    if (p > value.size()) {
        return std::string(1, encoding);
    }
    if (encoding == 1 || encoding == 2) {
        // UTF-16: the terminator is a zero code unit, on a unit boundary.
        while (p + 1 < value.size() && (value[p] != 0 || value[p + 1] != 0)) {
            p += 2;
        }
        p = std::min(p + 2, value.size());
    } else {
        while (p < value.size() && value[p] != 0) {
            ++p;
        }
        p = std::min(p + 1, value.size());
    }
    // The encoding byte goes back in front, so DecodeFrameText can treat the rest as a plain text
    // frame; a byte-order mark that opens the UTF-16 text then lies at index 1, where it looks for
    // one. The Latin-1 comment 0 "eng" "x" 0 "Hi" becomes 0 "Hi".
    return std::string(1, encoding) + value.substr(p);
}

std::int32_t YearOfText(const std::string& text) {
    std::int32_t year = -1;
    if (!TryDecimal(text, year)) {
        // -1 is below any real year, so the std::max in ReadTagV2 lets the other tag's year win.
        return -1;
    }
    return year;
}

}  // namespace

void TZemFileInfoAudioMpeg::RegisterExtensions(std::vector<std::string>& extensions) const {
    extensions.push_back(".mp3");
}

// Needs four readable bytes. Besides the eleven sync bits it refuses the reserved version, layer,
// sample rate and emphasis values, and the bit rate indexes 0 and 15, for which kBitRates holds no
// rate. FF FB 90 00 passes: MPEG 1 Layer III, bit rate index 9 (128 kbit/s), sample rate index 0
// (44100 Hz).
bool TZemFileInfoAudioMpeg::IsValidFrameHeader(const std::uint8_t* b) {
    return b[0] == 0xFF && b[1] >= 0xE0 && ((b[1] >> 3) & 3) != 1 && (b[1] & 6) != 0 &&
           b[2] > 0x0F && b[2] < 0xF0 && ((b[2] >> 2) & 3) != 3 && (b[3] & 3) != 2;
}

// Turns a stored frame value, encoding byte first, into trimmed text. A value whose first byte is
// not 1, 2 or 3 goes to TrimControls whole, with that byte and the zero padding ReadFrames leaves
// behind it.
std::string TZemFileInfoAudioMpeg::DecodeFrameText(const std::string& value) {
    if (value.empty() || (value[0] != 1 && value[0] != 2 && value[0] != 3)) {
        return TrimControls(value);
    }
    if (value[0] == 3) {
        // UTF-8; the first zero byte ends the text (ID3v2.4 separates several values by one),
        // and a byte-order mark some taggers write is no letter.
        std::string text = value.substr(1, value.find('\0', 1) - 1);
        if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            text.erase(0, 3);
        }
        return TrimControls(AnsiFromUtf8(text));
    }
    // UTF-16: encoding 1 little-endian unless its byte-order mark says FE FF, encoding 2
    // big-endian without a mark.
    std::size_t i = 1;
    bool bigEndian = value[0] == 2;
    if (value[0] == 1 && value.size() >= 3 && static_cast<std::uint8_t>(value[1]) == 0xFE &&
        static_cast<std::uint8_t>(value[2]) == 0xFF) {
        bigEndian = true;
        i = 3;
    }
    std::u16string units;
    // Testing i + 1 keeps an odd last byte from being read as half a unit.
    for (; i + 1 < value.size(); i += 2) {
        const auto first = static_cast<std::uint8_t>(value[i]);
        const auto second = static_cast<std::uint8_t>(value[i + 1]);
        const std::uint8_t lo = bigEndian ? second : first;
        const std::uint8_t hi = bigEndian ? first : second;
        const char16_t unit = static_cast<char16_t>(lo | (hi << 8));
        // Stored values are padded with zeros, so the text ends at the first zero unit and not at
        // the end of the string.
        if (unit == 0) {
            break;
        }
        if (unit == 0xFEFF || (!bigEndian && lo == 0xFF)) {
            continue;  // a byte-order mark
        }
        units.push_back(unit);
    }
    return TrimControls(AnsiFromUtf16(units));
}

// Used when no frame was found: title, artist, album and year go, even if a tag supplied them, and
// the tag flags are cleared with them.
void TZemFileInfoAudioMpeg::ResetData() {
    FileSize = 0;
    Title.clear();
    Artist.clear();
    Album.clear();
    VendorID.clear();
    Year = -1;
    TagExists = TagV1Exists = TagV2Exists = false;
    Frame = TMpegFrameHeader();
}

void TZemFileInfoAudioMpeg::LoadFromStream(MediaStream& stream,
                                           const volatile std::int32_t* cancel) {
    CheckCancel(cancel);
    *this = TZemFileInfoAudioMpeg();  // nothing of an earlier file stays
    TagV1 tagV1;
    // The ID3v1 values are copied to the fields before ReadTagV2 runs, because that method returns
    // early when there is no usable ID3v2 tag and these values then stand.
    ReadTagV1(stream, tagV1);
    Title = tagV1.Title;
    Artist = tagV1.Artist;
    Album = tagV1.Album;
    Comment = tagV1.Comment;
    Genre = tagV1.Genre;
    Year = tagV1.Year;
    Track = tagV1.Track;
    ReadTagV2(stream, tagV1);

    FileSize = stream.Size();
    std::uint8_t window[kWindowSize];
    // LocateFirstFrame looks at the whole window and not just at the bytes read, so after a short
    // read the rest must be zeros, which can't pass as a frame header. For the same reason the
    // window is cleared before each further read.
    std::memset(window, 0, sizeof window);
    stream.Seek(TagV2Size);
    std::size_t n = stream.Read(window, sizeof window);
    LocateFirstFrame(window, n);
    // A second attempt, around the middle of the file. A first read that did not fill the window
    // is taken to have reached the end, so no second one is made.
    if (!Frame.Found && n == sizeof window) {
        std::memset(window, 0, sizeof window);
        stream.Seek((FileSize - TagV2Size) / 2);
        n = stream.Read(window, sizeof window);
        LocateFirstFrame(window, n);
    }
    // A true VBR header names its encoder itself. For the other files the encoder's signature is
    // looked for in the last frames, where it can stand in the padding.
    if (Frame.Found && (!Vbr.Found || Vbr.Cbr)) {
        std::memset(window, 0, sizeof window);
        // The two offsets differ by the 128 bytes of an ID3v1 tag, so the window starts 3458 bytes
        // before the end of the audio either way.
        stream.Seek(FileSize - (TagV1Exists ? 3586 : 3458));
        n = stream.Read(window, sizeof window);
        // The search covers about five frames, for 417-byte frames 2085 positions. With fewer
        // bytes read, the span shrinks so that the last position tested is 0: 1000 bytes give a
        // span of 992.
        int span = static_cast<std::uint16_t>(5 * Frame.Size);
        const int bytes = static_cast<int>(n);
        if (bytes - span - 8 < 0) {
            span = std::max(bytes - 8, 0);
        }
        for (int k = 0; k <= span; ++k) {
            // Starts eight bytes before the end of what was read and moves backwards, so a
            // four-letter name and the four version characters after it always fit, and the
            // signature nearest the end wins. Under eight bytes, the position is negative at once
            // and the loop ends.
            const int at = bytes - k - 8;
            if (at < 0) {
                break;
            }
            if (std::memcmp(window + at, "LAME", 4) == 0) {
                VendorID = std::string(reinterpret_cast<const char*>(window + at), 4) +
                           std::string(reinterpret_cast<const char*>(window + at + 4), 4);
                break;
            }
            if (std::memcmp(window + at, "GOGO", 4) == 0) {
                VendorID = "GOGO";
                break;
            }
        }
    }
    // Needs the signature search above to be over, since GetEncoderText reads VendorID. The
    // encoder found here replaces the one ReadTagV2 took from the tag.
    if (Frame.Found) {
        Version = kVersionNames[Frame.VersionID & 3];
        Layer = kLayerNames[Frame.LayerID & 3];
        Type = Version + " " + Layer;
        BitRateText = DecimalText(GetBitRate());
        SampleRate = SampleRateOfTable();
        ChannelModeText = kModeNames[std::min<int>(Frame.ModeID, 4)];
        Duration = GetDuration();
        Copyrighted = Frame.CopyrightBit;
        Original = Frame.OriginalBit;
        EmphasisText = kEmphasisNames[Frame.EmphasisID & 3];
        Encoder = GetEncoderText();
    } else {
        ResetData();
    }
    FillProperties();
}

// Leaves the tag at its defaults unless the last 128 bytes begin with "TAG". The marker is read
// apart, so offsets into the remaining 125 bytes are three lower than in the tag itself.
void TZemFileInfoAudioMpeg::ReadTagV1(MediaStream& stream, TagV1& tag) {
    std::uint8_t id[3];
    stream.Seek(stream.Size() - 128);
    if (!stream.ReadExact(id, 3) || std::memcmp(id, "TAG", 3) != 0) {
        return;
    }
    std::uint8_t b[125];
    std::memset(b, 0, sizeof b);
    if (stream.Read(b, sizeof b) == 0) {
        return;
    }
    TagExists = TagV1Exists = true;
    tag.Title = TagV1Text(b);
    tag.Artist = TagV1Text(b + 30);
    tag.Album = TagV1Text(b + 60);
    if (b[90] != 0) {
        tag.Year = -1;
        std::string digits;
        // Characters other than digits are dropped before the conversion: "(98)" gives 98.
        for (int i = 90; i < 94; ++i) {
            if (b[i] >= '0' && b[i] <= '9') {
                digits.push_back(static_cast<char>(b[i]));
            }
        }
        if (!digits.empty()) {
            tag.Year = YearOfText(digits);
        }
    }
    tag.Comment = TagV1Text(b + 94);
    // In version 1.1 the comment gives up its last two bytes for a zero and the track number. The
    // zero also stops TagV1Text, so the number never shows up in the comment.
    if (b[122] == 0 && b[123] != 0) {
        TagVersion = "1.1";
        tag.Track = b[123];
    } else {
        TagVersion = "1.0";
        tag.Track = -1;
    }
    tag.Genre = b[124] <= 147 ? GenreNames()[b[124]] : std::string();
}

// Merges the ID3v2 frames with the ID3v1 values passed in. It also sets TagV2Size, which the frame
// search and GetDuration rely on, so it must run before them.
void TZemFileInfoAudioMpeg::ReadTagV2(MediaStream& stream, const TagV1& tag) {
    std::uint8_t h[10];
    stream.Seek(0);
    if (!stream.ReadExact(h, 10) || std::memcmp(h, "ID3", 3) != 0) {
        return;
    }
    TagExists = TagV2Exists = true;
    // The stored size leaves out the 10-byte header and, if flag 0x10 announces one, the 10-byte
    // footer. A stored 257 without footer makes 267.
    TagV2Size = std::int64_t{Synchsafe(h + 6)} + ((h[5] & 0x10) != 0 ? 20 : 10);
    // A size beyond the stream can't be true; with 0 no frames are read and the audio search
    // starts at the beginning of the file.
    if (TagV2Size > stream.Size()) {
        TagV2Size = 0;
    }
    const int version = h[3];
    // For an unknown version the size is kept, so the audio search still steps over the tag, while
    // the fields keep their ID3v1 values.
    if ((version < 2 || version > 4) || TagV2Size <= 0) {
        return;
    }
    std::array<std::string, 17> slots;
    ReadFrames(stream, version, slots);

    std::array<std::string, 17> text;
    for (int i = 1; i <= 16; ++i) {
        if (i == 7) {
            text[i] = DecodeFrameText(StripDescription(slots[i], true));
        } else if (i == 12) {
            text[i] = DecodeFrameText(StripDescription(slots[i], false));
        } else {
            text[i] = DecodeFrameText(slots[i]);
        }
    }
    // The main frame wins, then the related fallback frame, then ID3v1. With no TIT2 but a TIT1,
    // the title is that of TIT1.
    auto pick = [&](int main, int fallback, const std::string& v1) {
        return !text[main].empty() ? text[main] : !text[fallback].empty() ? text[fallback] : v1;
    };
    Title = pick(1, 15, tag.Title);
    Artist = pick(2, 14, tag.Artist);
    Album = pick(3, 16, tag.Album);

    std::int32_t track = 0;
    // "5/12" is track 5 of 12; without a slash, the whole text is tried. If neither tag has a
    // number, the result is 0, which FillProperties shows as empty.
    const std::string trackText = text[4].substr(0, text[4].find('/'));
    if (!TryDecimal(trackText, track)) {
        track = 0;
    }
    Track = std::max(track, tag.Track);

    // Only the first four characters of the date in slot 13 count: "2004-05-01" gives 2004. If
    // both tags hold a year, the later one is used.
    const std::int32_t year =
        !text[5].empty() ? YearOfText(text[5]) : YearOfText(text[13].substr(0, 4));
    Year = std::max(year, tag.Year);

    std::string genre = text[6];
    // A number in parentheses refers to the ID3v1 genre list: "(17)" becomes entry 17, and any
    // text after it is dropped. A number outside 0 to 147 gives an empty text and so the ID3v1
    // genre; "(Live) Jazz" has no number and stays as it is.
    if (!genre.empty() && genre[0] == '(') {
        genre.erase(0, 1);
        const std::size_t close = genre.find(')');
        if (close != std::string::npos) {
            std::int32_t number = 0;
            if (TryDecimal(genre.substr(0, close), number)) {
                genre = number >= 0 && number <= 147 ? GenreNames()[number] : std::string();
            } else {
                genre = text[6];
            }
        }
    }
    Genre = genre.empty() ? tag.Genre : genre;
    Comment = text[7] + "\r\n" + tag.Comment;
    Composer = text[8];
    Encoder = text[9];
    Copyright = text[10];
    Language = text[11];
    Link = text[12];
    TagVersion = "2." + DecimalText(version);
}

// Walks the frames from the end of the tag header and stores the known ones, undecoded, in their
// slots. The walk ends at the tag's size, at the end of the stream, or at an identifier not
// starting with a capital letter, as happens in the zero padding after the last frame.
void TZemFileInfoAudioMpeg::ReadFrames(MediaStream& stream, int version,
                                       std::array<std::string, 17>& slots) {
    const char* const* ids = version == 2 ? kFrameIds22 : kFrameIds23;
    const std::size_t idLength = version == 2 ? 3 : 4;
    stream.Seek(10);
    while (stream.Position() < TagV2Size && stream.Position() < stream.Size()) {
        std::uint8_t h[10];
        std::uint32_t size = 0;
        bool skip = false;
        if (version == 2) {
            if (!stream.ReadExact(h, 6) || h[0] < 'A' || h[0] > 'Z') {
                break;
            }
            size = (std::uint32_t{h[3]} << 16) | (std::uint32_t{h[4]} << 8) | h[5];
        } else {
            if (stream.Read(h, 10) == 0 || h[0] < 'A' || h[0] > 'Z') {
                break;
            }
            // 2.4 writes frame sizes as synchsafe numbers, 2.3 as plain ones.
            size = version == 4 ? Synchsafe(h + 4) : BigEndian32(h + 4);
            skip = (h[9] & 0x80) != 0;
        }
        std::uint8_t value[kFrameValueSize];
        std::memset(value, 0, sizeof value);
        // Values are cut to 500 bytes, which bounds memory whatever size the frame claims.
        const std::size_t want = std::min<std::uint32_t>(size, kFrameValueSize);
        const std::size_t got = stream.Read(value, want);
        if (version == 2 && got == 0 && want > 0) {
            break;
        }
        // Moves to the next frame before anything is rejected, so that the continue below lands on
        // a frame header. For a 2000-byte value, 500 are read and 1500 skipped.
        stream.Skip(static_cast<std::int64_t>(size) - static_cast<std::int64_t>(got));
        // A first byte above 3 is no text encoding, so such a frame is not kept.
        if (skip || value[0] > 3) {
            continue;
        }
        // The full buffer is stored, zeros included; a short text thus has a terminator for
        // StripDescription and DecodeFrameText to find.
        const std::string stored(reinterpret_cast<const char*>(value), kFrameValueSize);
        for (int i = 1; i <= 16; ++i) {
            if (std::strlen(ids[i]) == idLength && std::memcmp(ids[i], h, idLength) == 0) {
                // If a frame occurs more than once, the last one stays.
                slots[i] = stored;
            }
        }
    }
}

int TZemFileInfoAudioMpeg::BitRateOfTable() const {
    return TableBitRate(Frame.BitRateID);
}

// Takes the index as a parameter, so LocateFirstFrame can look up the second frame's rate; version
// and layer come from Frame, which must be set. Returns kbit/s, or 0 for a combination without a
// row.
int TZemFileInfoAudioMpeg::TableBitRate(std::uint16_t bitRateID) const {
    int row = -1;
    if (Frame.VersionID == 3) {
        row = Frame.LayerID == 3 ? 0 : Frame.LayerID == 2 ? 1 : Frame.LayerID == 1 ? 2 : -1;
    } else if (Frame.VersionID == 2 || Frame.VersionID == 0) {
        row = Frame.LayerID == 3 ? 3 : (Frame.LayerID == 2 || Frame.LayerID == 1) ? 4 : -1;
    }
    if (row < 0 || bitRateID > 15) {
        return 0;
    }
    return kBitRates[row][bitRateID];
}

int TZemFileInfoAudioMpeg::SampleRateOfTable() const {
    if (Frame.SampleRateID > 2) {
        return 0;
    }
    return kSampleRates[Frame.VersionID & 3][Frame.SampleRateID];
}

// Samples per frame divided by 8, so that coefficient * bit rate / sample rate is a length in
// bytes. MPEG 1 Layer III has 1152 samples, hence 144.
int TZemFileInfoAudioMpeg::SamplesCoefficient() const {
    if (Frame.VersionID == 3) {
        return Frame.LayerID == 3 ? 48 : 144;
    }
    return Frame.LayerID == 3 ? 24 : Frame.LayerID == 2 ? 144 : 72;
}

int TZemFileInfoAudioMpeg::PaddingSize() const {
    if (!Frame.PaddingBit) {
        return 0;
    }
    return Frame.LayerID == 3 ? 4 : 1;
}

// Length of the frame described by Frame, header included. MPEG 1 Layer III at 128 kbit/s and
// 44100 Hz: 144 * 128 * 1000 / 44100 = 417, with padding 418. It is 0 for an unknown sample rate,
// which LocateFirstFrame takes as no frame.
int TZemFileInfoAudioMpeg::FrameLength() const {
    const int rate = SampleRateOfTable();
    if (rate == 0) {
        return 0;
    }
    const std::int64_t length =
        std::int64_t{SamplesCoefficient()} * BitRateOfTable() * 1000 / rate + PaddingSize();
    return static_cast<std::uint16_t>(length);
}

void TZemFileInfoAudioMpeg::LocateFirstFrame(const std::uint8_t* window, std::size_t bytesRead) {
    // Both are reset, so a second search keeps nothing of the first.
    Frame = TMpegFrameHeader();
    Vbr = TVBRData();
    if (bytesRead < 4) {
        return;
    }
    for (int pos = 0; pos < kSearchPositions && pos + 4 <= kWindowSize; ++pos) {
        const std::uint8_t* b = window + pos;
        if (!IsValidFrameHeader(b)) {
            continue;
        }
        TMpegFrameHeader f;
        std::memcpy(f.Data.data(), b, 4);
        f.VersionID = (b[1] >> 3) & 3;
        f.LayerID = (b[1] >> 1) & 3;
        // The header bit is inverted: 0 means that a CRC follows.
        f.ProtectionBit = (b[1] & 1) == 0;
        f.BitRateID = b[2] >> 4;
        f.SampleRateID = (b[2] >> 2) & 3;
        f.PaddingBit = ((b[2] >> 1) & 1) != 0;
        f.PrivateBit = (b[2] & 1) != 0;
        f.ModeID = b[3] >> 6;
        f.ModeExtensionID = (b[3] >> 4) & 3;
        f.CopyrightBit = ((b[3] >> 3) & 1) != 0;
        f.OriginalBit = ((b[3] >> 2) & 1) != 0;
        f.EmphasisID = b[3] & 3;
        // FrameLength works on the member, so the candidate has to be stored before it is
        // confirmed.
        Frame = f;
        const int length = FrameLength();
        // Audio or tag bytes can look like a header by chance, so a candidate counts only if
        // another valid header stands exactly one frame length later, within the window. Otherwise
        // Frame is cleared and the search goes on at the next byte.
        if (length <= 0 || pos + length + 4 > kWindowSize ||
            !IsValidFrameHeader(window + pos + length)) {
            Frame = TMpegFrameHeader();
            continue;
        }
        Frame.Found = true;
        Frame.Position = pos;
        Frame.Size = length;
        Frame.EmptySideInfo = pos + 10 <= kWindowSize &&
                              std::all_of(b + 4, b + 10, [](std::uint8_t c) { return c == 0; });
        // The header follows the side information: 4 bytes of frame header plus 32 for MPEG 1 or
        // 17 for MPEG 1 mono make 36 and 21; the lower rates have 17 and 9, making 21 and 13.
        int offset = 0;
        if (Frame.VersionID == 3) {
            offset = Frame.ModeID == 3 ? 21 : 36;
        } else {
            offset = Frame.ModeID == 3 ? 13 : 21;
        }
        const int v = pos + offset;
        // 128 is the furthest byte used below, the end of the eight encoder characters at 120.
        if (v + 128 <= kWindowSize) {
            const std::uint8_t* x = window + v;
            const bool info = std::memcmp(x, "Info", 4) == 0;
            if (std::memcmp(x, "Xing", 4) == 0 || info) {
                Vbr.Found = true;
                Vbr.ID = "Xing";
                Vbr.Cbr = info;
                // A CBR file's bit rate is that of the frames after the header's own.
                Vbr.CbrBitRate = info ? TableBitRate(window[pos + length + 2] >> 4) : 0;
                Vbr.Frames = BigEndian32(x + 8);
                Vbr.Bytes = BigEndian32(x + 12);
                // A 100-byte seek table starts at 16 and the four-byte quality value follows it at
                // 116; this is its lowest byte.
                Vbr.Scale = x[119];
                Vbr.VendorID = std::string(reinterpret_cast<const char*>(x + 120), 8);
            } else if (std::memcmp(x, "VBRI", 4) == 0) {
                Vbr.Found = true;
                Vbr.ID = "VBRI";
                Vbr.Scale = x[9];
                Vbr.Bytes = BigEndian32(x + 10);
                Vbr.Frames = BigEndian32(x + 14);
            }
        }
        return;
    }
}

// In kbit/s. With a VBR header it is the average: 4180000 bytes in 10000 frames are 418 a frame,
// and 418 * 44100 / 144 / 1000 rounds to 128. Without a frame count, the first frame's own rate is
// used.
int TZemFileInfoAudioMpeg::GetBitRate() const {
    if (Vbr.Found && Vbr.Cbr && Vbr.CbrBitRate > 0) {
        return Vbr.CbrBitRate;
    }
    if (!Vbr.Found || Vbr.Frames < 1) {
        return BitRateOfTable();
    }
    const double perFrame = static_cast<double>(Vbr.Bytes) / Vbr.Frames - PaddingSize();
    return RoundHalfEven(perFrame * SampleRateOfTable() / SamplesCoefficient() / 1000.0);
}

// In seconds. A frame count is preferred: 10000 frames * 144 * 8 / 44100 Hz gives 261. Otherwise
// the bytes left without tags and leading data are divided by the bit rate: 4000000 bytes at 128
// kbit/s last 250.
int TZemFileInfoAudioMpeg::GetDuration() const {
    if (!Frame.Found) {
        return 0;
    }
    const int rate = SampleRateOfTable();
    if (Vbr.Found && Vbr.Frames > 0) {
        return rate == 0 ? 0
                         : RoundHalfEven(static_cast<double>(SamplesCoefficient()) * Vbr.Frames *
                                         8 / rate);
    }
    const int bitRate = BitRateOfTable();
    if (bitRate == 0) {
        return 0;
    }
    std::int64_t audio = FileSize - TagV2Size - (TagV1Exists ? 128 : 0);
    return RoundHalfEven(static_cast<double>(audio - Frame.Position) / bitRate / 1000.0 * 8);
}

// Returns an index into kEncoderNames. A VBR header is decided by its vendor text, then by its
// kind; other files go through the guesses below.
int TZemFileInfoAudioMpeg::GetEncoderID() const {
    if (!Frame.Found) {
        return 0;
    }
    if (Vbr.Found && Vbr.Cbr && Vbr.VendorID.rfind("LAME", 0) == 0) {
        return 3;
    }
    if (Vbr.Found && !Vbr.Cbr) {
        const std::string vendor = Vbr.VendorID.substr(0, 4);
        if (vendor == "LAME") {
            return 3;
        }
        if (vendor == "GOGO" || vendor == "MPGE") {
            return 5;
        }
        if (Vbr.ID == "Xing") {
            return 1;
        }
        return Vbr.ID == "VBRI" ? 2 : 0;
    }
    // The order matters, as each later match overrides the earlier ones. A 128 kbit/s plain stereo
    // Layer III file starts as 2 and becomes 4, but a LAME signature found near the end of the
    // file makes it 3.
    int id = 2;
    if (Frame.OriginalBit && Frame.ProtectionBit) {
        id = 3;
    }
    if (BitRateOfTable() <= 160 && Frame.ModeID == 0) {
        id = 4;
    }
    if (Frame.CopyrightBit && Frame.OriginalBit && !Frame.ProtectionBit) {
        id = 1;
    }
    if (Frame.EmptySideInfo && Frame.OriginalBit) {
        id = 1;
    }
    if (Frame.LayerID == 2) {
        id = 7;
    }
    if (Frame.ModeID == 2 && Frame.ProtectionBit) {
        id = 6;
    }
    if (VendorID.rfind("LAME", 0) == 0) {
        id = 3;
    }
    if (VendorID.rfind("GOGO", 0) == 0) {
        id = 5;
    }
    return id;
}

std::string TZemFileInfoAudioMpeg::GetEncoderText() const {
    const int id = GetEncoderID();
    std::string result = kEncoderNames[id];
    // VendorID is empty when the signature search found nothing or was not made, as for VBR files;
    // the header's text then serves.
    const std::string vendor = !VendorID.empty() ? VendorID : Vbr.VendorID;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // A version is added only in the form digit, point, two digits: "LAME3.99" gives "LAME 3.99",
    // other text leaves the bare name. The length test comes first and guards the indexes after
    // it.
    if (id == 3 && vendor.size() > 7 && digit(vendor[4]) && vendor[5] == '.' && digit(vendor[6]) &&
        digit(vendor[7])) {
        result += " " + vendor.substr(4, 4);
    }
    return result;
}

// Copies the fields as they stand, so it has to follow all that sets them; LoadFromStream calls it
// even when no frame was found.
void TZemFileInfoAudioMpeg::FillProperties() {
    TZemFileInfoAudio::FillProperties();
    m_properties.Set("Composer", Composer);
    m_properties.Set("Copyright", Copyright);
    m_properties.Set("Encoder", Encoder);
    m_properties.Set("Language", Language);
    m_properties.Set("Link", Link);
    m_properties.Set("TagVersion", TagVersion);
    m_properties.Set("Track", Track <= 0 ? std::string() : DecimalText(Track));
    m_properties.Set("Copyrighted", Copyrighted ? "True" : "False");
    m_properties.Set("Bit Rate", BitRateText);
    m_properties.Set("Channel Mode", ChannelModeText);
    m_properties.Set("Emphasis", EmphasisText);
    m_properties.Set("Layer", Layer);
    m_properties.Set("Original", Original ? "True" : "False");
    m_properties.Set("Sample Rate", DecimalText(SampleRate));
    m_properties.Set("Type", Type);
    m_properties.Set("VendorID", VendorID);
    m_properties.Set("Version", Version);
}

}  // namespace ZemMedia
