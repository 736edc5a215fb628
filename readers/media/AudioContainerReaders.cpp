// WMA, Ogg Vorbis and MPEG-4 audio.
//
// Ogg: a page header of 27 bytes ("OggS", ..., segment count at 26) and its segment table; the
// identification header (1, "vorbis", ..., nominal bit rate at 20) fills the first page; the
// comment header (3, "vorbis", vendor length and text, comment count, then length-prefixed
// "NAME=value" comments) starts the second. A page header holds the granule position
// (64-bit at 6: for Vorbis the samples decoded by the end of the page) and the stream's serial
// number (32-bit at 14); the last page's granule position and the sample rate (32-bit at 12 of
// the identification header) give the duration. A page is at most 27 + 255 + 255 x 255 bytes.
#include "readers/media/AudioContainerReaders.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "AsfObjects.h"
#include "readers/media/Mpeg4Parser.h"
#include "vcl/StringCompare.h"

namespace ZemMedia {
namespace {

using namespace asf;

// The position of a name here is its index in WmaData::Slots, and LoadFromStream reads the slots
// by number. The order must therefore stay, and a new name goes at the end with this count raised.
// The names are upper case because a tag's name is upper-cased before the comparison, which starts
// at slot 1.
constexpr std::size_t kWmaSlots = 20;
const char* const kWmaNames[kWmaSlots] = {"",
                                          "WM/TITLE",
                                          "WM/AUTHOR",
                                          "WM/ALBUMTITLE",
                                          "WM/TRACK",
                                          "WM/YEAR",
                                          "WM/GENRE",
                                          "WM/DESCRIPTION",
                                          "WM/LYRICS",
                                          "WM/MEDIAPRIMARYCLASSID",
                                          "WMFSDKVERSION",
                                          "WMFSDKNEEDED",
                                          "ISVBR",
                                          "WM/TRACKNUMBER",
                                          "WM/ENCODINGTIME",
                                          "WM/UNIQUEFILEIDENTIFIER",
                                          "WM/COMPOSER",
                                          "WM/ALBUMARTIST",
                                          "WM_MCDI",
                                          "WM_PROVIDER"};

// At most 250 code units of a UTF-16 value of the given byte length; the rest is skipped.
std::string ReadWmaString(MediaStream& stream, std::uint16_t length) {
    // 501 bytes still make 250 units, the same as 502 under the cap. An odd length of 7 gives 3
    // units: 6 bytes are read and the Skip below passes the last one. Whatever the length, the
    // stream ends up right behind the value, where the next field starts.
    const std::size_t units = length > 501 ? 250 : length / 2;
    std::vector<std::uint8_t> bytes(units * 2);
    ReadOrFail(stream, bytes.data(), bytes.size());
    stream.Skip(static_cast<std::int64_t>(length) - static_cast<std::int64_t>(bytes.size()));
    std::u16string text;
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t unit = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        if (unit == 0) {
            break;
        }
        text.push_back(unit);
    }
    return AnsiFromUtf16(text);
}

// Raw values as the objects are met, checked only afterwards in LoadFromStream. The zero defaults
// matter: a header without file or stream properties leaves them at 0, which the range check there
// refuses.
struct WmaData {
    std::int64_t FileSize = 0;
    std::int32_t MaxBitRate = 0;
    std::uint16_t Channels = 0;
    std::int32_t SampleRate = 0;
    std::int32_t ByteRate = 0;
    // The play duration less the preroll, unless the file is a broadcast.
    bool PlayKnown = false;
    std::int32_t PlayTime = 0;
    std::string Slots[kWmaSlots];
};

// start is the offset of the object itself; its data begins 24 bytes later. An object with another
// GUID is passed over without a read. The stream is left wherever the last read ended, so the
// caller has to seek for itself, and a read past the end throws.
void ReadWmaObject(MediaStream& stream, const std::uint8_t* guid, std::int64_t start,
                   WmaData& data) {
    std::uint8_t b[8];
    if (SameGuid(guid, kAsfFileProperties)) {
        std::uint8_t p[kFilePropertiesSize];
        stream.Seek(start + 24);
        ReadOrFail(stream, p, sizeof p);
        data.MaxBitRate = static_cast<std::int32_t>(LittleEndian32(p + 76));
        data.PlayKnown = PlaySeconds(p, data.PlayTime);
    } else if (SameGuid(guid, kAsfStreamProperties)) {
        // The object's header and fixed fields take 78 bytes. There the wave format of an audio
        // stream begins: format tag, channels at 80, sample rate at 82, bytes per second at 86.
        stream.Seek(start + 80);
        ReadOrFail(stream, b, 8);
        data.Channels = LittleEndian16(b);
        data.SampleRate = static_cast<std::int32_t>(LittleEndian32(b + 2));
        // The 8 bytes just read end at 88, in the middle of the byte rate, so it is read again
        // from its start.
        stream.Seek(start + 86);
        ReadOrFail(stream, b, 4);
        data.ByteRate = static_cast<std::int32_t>(LittleEndian32(b));
    } else if (SameGuid(guid, kAsfContentDescription)) {
        std::uint8_t l[10];
        // Five 16-bit lengths come first, then the five texts in the same order. The third and the
        // fifth are read only to get past them. Each read moves the stream, so the calls must keep
        // this order.
        stream.Seek(start + 24);
        ReadOrFail(stream, l, sizeof l);
        const std::string title = ReadWmaString(stream, LittleEndian16(l));
        const std::string author = ReadWmaString(stream, LittleEndian16(l + 2));
        ReadWmaString(stream, LittleEndian16(l + 4));
        const std::string description = ReadWmaString(stream, LittleEndian16(l + 6));
        ReadWmaString(stream, LittleEndian16(l + 8));
        data.Slots[1] = title;
        data.Slots[2] = author;
        data.Slots[7] = description;
    } else if (SameGuid(guid, kAsfExtendedContent)) {
        stream.Seek(start + 24);
        ReadOrFail(stream, b, 2);
        const std::uint16_t count = LittleEndian16(b);
        for (std::uint16_t i = 0; i < count; ++i) {
            ReadOrFail(stream, b, 2);
            const std::string name =
                vcl::AnsiUpperCase(TrimControls(ReadWmaString(stream, LittleEndian16(b))));
            ReadOrFail(stream, b, 4);
            const std::uint16_t type = LittleEndian16(b);
            const std::uint16_t length = LittleEndian16(b + 2);
            std::string value;
            if (type >= 2 && type <= 4) {
                value.push_back('0');  // what a value of the wrong length counts as
            }
            if (type == 0) {
                value = ReadWmaString(stream, length);
            } else if ((type == 2 || type == 3) && length == 4) {
                ReadOrFail(stream, b, 4);
                const std::int32_t v = static_cast<std::int32_t>(LittleEndian32(b));
                // A true boolean becomes "-1", which LoadFromStream takes for IsVBR as a number
                // other than 0. A 32-bit number is read as signed, so the bytes FF FF FF FF give
                // "-1" too.
                value = type == 2 ? (v != 0 ? "-1" : "0") : DecimalText(v);
            } else if (type == 4 && length == 8) {
                ReadOrFail(stream, b, 8);
                value = std::to_string(LittleEndian64(b));
            } else {
                // Other types, and numbers of the wrong length, are passed over by their stated
                // length so that the next name is read from the right place. The value is then
                // empty, or "0" for types 2 to 4.
                stream.Skip(length);
            }
            // The last tag of a name wins. It also replaces a title, author or description that
            // the content description object put into slots 1, 2 and 7 earlier. A name that is not
            // in the table is dropped.
            for (std::size_t slot = 1; slot < kWmaSlots; ++slot) {
                if (name == kWmaNames[slot]) {
                    data.Slots[slot] = value;
                }
            }
        }
    }
}

// False means that this is no ASF file or that it ends too early; data may then be half filled and
// must not be used.
bool ReadAsfHeader(MediaStream& stream, WmaData& data) {
    try {
        data.FileSize = stream.Size();
        std::uint8_t h[30];
        stream.Seek(0);
        ReadOrFail(stream, h, 30);
        if (!SameGuid(h, kAsfHeader)) {
            return false;
        }
        const std::uint32_t count = LittleEndian32(h + 24);
        // The first child object follows 30 bytes of header, with the count at 24. The count is
        // taken out beforehand because h is reused for the headers of the children.
        std::int64_t position = 30;
        for (std::uint32_t i = 0; i < count && position < data.FileSize; ++i) {
            stream.Seek(position);
            const std::int64_t size = ReadObjectHeader(stream, h);
            ReadWmaObject(stream, h, position, data);
            // An object past the end of the file ends the walk (a size near 2^63 would
            // overflow the sum).
            if (size > data.FileSize - position) {
                // In a file of 1000 bytes, an object of 200 at position 900 stops the walk here,
                // as only 100 remain. What was read so far counts, and the header is still
                // accepted.
                break;
            }
            position += size;
        }
        return true;
    } catch (const EZemFileInfoError&) {
        return false;
    }
}

// The granule position of the last page of the stream with this serial number, found in the
// last 64 KiB of the file (more than a page); 0 when there is none.
std::int64_t LastGranulePosition(MediaStream& stream, std::uint32_t serial) {
    constexpr std::int64_t kTail = 65536;
    const std::int64_t size = stream.Size();
    const std::int64_t start = std::max<std::int64_t>(size - kTail, 0);
    std::vector<std::uint8_t> tail(static_cast<std::size_t>(size - start));
    stream.Seek(start);
    tail.resize(stream.Read(tail.data(), tail.size()));
    // Goes backwards from the last place where a 27-byte header fits: with 100 bytes the first i
    // is 73. Below 27 bytes the start is 0 and the body does not run. Decrementing inside the
    // condition lets index 0 be visited although the type is unsigned.
    for (std::size_t i = tail.size() < 27 ? 0 : tail.size() - 27 + 1; i-- > 0;) {
        const std::uint8_t* h = tail.data() + i;
        if (std::memcmp(h, "OggS", 4) != 0 || h[4] != 0 || LittleEndian32(h + 14) != serial) {
            continue;
        }
        const auto granule = static_cast<std::int64_t>(LittleEndian64(h + 6));
        // A page on which no packet ends carries -1, and header pages carry 0. Neither gives a
        // length, so the search goes on towards the start of the file.
        if (granule > 0) {
            return granule;
        }
    }
    return 0;
}

std::int32_t NumberOr(const std::string& text, std::int32_t fallback) {
    std::int32_t value = 0;
    return TryDecimal(text, value) ? value : fallback;
}

}  // namespace

// Takes the year from either end of a date: "1999-mm-dd" gives 1999 from the first four
// characters, while "dd.mm.1999" fails there and gives 1999 from position 6. The length check
// makes sure that four characters stand at that position. -1 means that no year was found.
std::int32_t YearOfDate(const std::string& text) {
    std::int32_t year = 0;
    if (TryDecimal(text.substr(0, 4), year)) {
        return year;
    }
    if (text.size() >= 10 && TryDecimal(text.substr(6, 4), year)) {
        return year;
    }
    return -1;
}

// Adds value as a line of its own unless the same line is already there. In "Rock\r\nPop" the
// lines start at 0 and 6, so "Pop" is found and nothing changes, while "Po" is appended, because
// whole lines are compared.
void AppendLine(std::string& field, const std::string& value) {
    std::size_t begin = 0;
    while (begin <= field.size() && !field.empty()) {
        const std::size_t end = std::min(field.find("\r\n", begin), field.size());
        if (field.compare(begin, end - begin, value) == 0) {
            return;
        }
        begin = end + 2;
    }
    if (!field.empty()) {
        field.append("\r\n");
    }
    field.append(value);
}

// A name stays once in the list, at the place where it first came. A longer value replaces the one
// held; at equal length the earlier one stays.
void KeepLonger(std::vector<std::pair<std::string, std::string>>& list, const std::string& name,
                const std::string& value) {
    for (auto& item : list) {
        if (item.first == name) {
            if (value.size() > item.second.size()) {
                item.second = value;
            }
            return;
        }
    }
    list.emplace_back(name, value);
}

void TZemFileInfoAudioWma::RegisterExtensions(std::vector<std::string>& extensions) const {
    extensions.push_back(".wma");
}

// A file that is no usable WMA is not reported as an error: the object is reset, stays at its
// defaults, and FillProperties is not called. The Vorbis reader below throws instead.
void TZemFileInfoAudioWma::LoadFromStream(MediaStream& stream,
                                          const volatile std::int32_t* cancel) {
    CheckCancel(cancel);
    *this = TZemFileInfoAudioWma();
    WmaData data;
    if (!ReadAsfHeader(stream, data)) {
        return;
    }
    // The lower limits also catch objects that were missing from the header, and a MaxBitRate of
    // at least 1 keeps the estimate of the duration from dividing by zero. With 1 or 2 channels
    // the narrowing to a byte loses nothing.
    if (data.MaxBitRate < 1 || data.MaxBitRate > 319999 ||
        (data.Channels != 1 && data.Channels != 2) || data.SampleRate < 8000 ||
        data.SampleRate > 96000 || data.ByteRate < 1 || data.ByteRate > 39999) {
        return;
    }
    for (auto& slot : data.Slots) {
        slot = TrimControls(slot);
    }
    ChannelNumber = static_cast<std::uint8_t>(data.Channels);
    SampleRate = data.SampleRate;
    // The header's play time; the maximum bit rate overstates the size of a file that does
    // not use it all, so the estimate from it is only the fallback of a broadcast.
    Duration = data.PlayKnown && data.PlayTime > 0
                   ? data.PlayTime
                   : RoundHalfEven(static_cast<double>(data.FileSize) * 8 / data.MaxBitRate);
    // Bytes per second become kilobits per second, with the fraction cut off: 16000 gives 128, and
    // 20005 gives 160.
    BitRate = data.ByteRate * 8 / 1000;
    Title = data.Slots[1];
    Artist = data.Slots[2];
    Album = data.Slots[3];
    Track = NumberOr(data.Slots[4], 0);
    Year = NumberOr(data.Slots[5], -1);
    Genre = data.Slots[6];
    Comment = data.Slots[7];
    Lyrics = data.Slots[8];
    MediaPrimaryClassID = data.Slots[9];
    WMFSDKVersion = data.Slots[10];
    WMFSDKNeeded = data.Slots[11];
    std::int32_t vbr = 0;
    if (TryDecimal(data.Slots[12], vbr)) {
        IsVBR = vbr != 0;
    } else if (vcl::SameText(data.Slots[12], "True")) {
        IsVBR = true;
    }
    TrackNumber = NumberOr(data.Slots[13], 0);
    if (!data.Slots[14].empty()) {
        char* end = nullptr;
        const double time = std::strtod(data.Slots[14].c_str(), &end);
        // Only a text that is a number to its very end counts: "12ab" stops at the "a" and leaves
        // EncodingTime at its default.
        if (end != nullptr && *end == '\0') {
            EncodingTime = time;
        }
    }
    UniqueFileID = data.Slots[15];
    Composer = data.Slots[16];
    AlbumArtist = data.Slots[17];
    MCDI = data.Slots[18];
    Provider = data.Slots[19];
    FillProperties();
}

void TZemFileInfoAudioWma::FillProperties() {
    TZemFileInfoAudio::FillProperties();
    m_properties.Set("Channel Mode", ChannelNumber == 1   ? "Mono"
                                     : ChannelNumber == 2 ? "Stereo"
                                                          : "Unknown");
    m_properties.Set("Sample Rate", DecimalText(SampleRate));
    m_properties.Set("Bit Rate", DecimalText(BitRate));
    m_properties.Set("Track", Track <= 0 ? std::string() : DecimalText(Track));
    m_properties.Set("Lyrics", Lyrics);
    m_properties.Set("Media primary class ID", MediaPrimaryClassID);
    m_properties.Set("WMF SDK version", WMFSDKVersion);
    m_properties.Set("WMF SDK needed version", WMFSDKNeeded);
    m_properties.Set("Is VBR", IsVBR ? "True" : "False");
    m_properties.Set("Track number", DecimalText(TrackNumber));
    char time[64];
    // %g keeps six significant digits, so 1234567 is shown as 1.23457e+06.
    std::snprintf(time, sizeof time, "%g", EncodingTime);
    m_properties.Set("Encoding time", time);
    m_properties.Set("Unique file ID", UniqueFileID);
    m_properties.Set("Composer", Composer);
    m_properties.Set("AlbumArtist", AlbumArtist);
    m_properties.Set("MCDI", MCDI);
    m_properties.Set("Provider", Provider);
}

void TZemFileInfoAudioVorbis::RegisterExtensions(std::vector<std::string>& extensions) const {
    extensions.push_back(".ogg");
}

// p is the position of the parse throughout: each step seeks to it and then moves it on. A missing
// page or header throws, and by then the object has already been reset.
void TZemFileInfoAudioVorbis::LoadFromStream(MediaStream& stream,
                                             const volatile std::int32_t* cancel) {
    *this = TZemFileInfoAudioVorbis();
    const std::int64_t size = stream.Size();
    std::uint8_t b[30];
    std::int64_t p = 0;
    stream.Seek(0);
    if (stream.ReadExact(b, 10) && std::memcmp(b, "ID3", 3) == 0) {
        // The size of an ID3 tag is stored in four bytes of 7 bits each: 00 00 02 01 is 2 x 128 +
        // 1 = 257. The tag's own 10-byte header makes it 267, and a footer, announced by bit 0x10,
        // makes it 277.
        const std::int64_t tag = (std::int64_t{b[6] & 0x7F} << 21) + ((b[7] & 0x7F) << 14) +
                                 ((b[8] & 0x7F) << 7) + (b[9] & 0x7F) + 10 +
                                 ((b[5] & 0x10) != 0 ? 10 : 0);
        // A tag that claims more than the file holds is not skipped; the page check at position 0
        // then meets "ID3" and throws.
        p = tag > size ? 0 : tag;
    }
    // Reads the page header at p into b and moves p to the page's data, behind a segment table of
    // b[26] bytes; with one segment that is 28 bytes on. The next read overwrites b, so the serial
    // number has to be taken out right after the first call.
    auto page = [&]() {
        stream.Seek(p);
        if (!stream.ReadExact(b, 27) || std::memcmp(b, "OggS", 4) != 0) {
            throw EZemFileInfoBadFormatError("Ogg header not found.");
        }
        p += 27 + b[26];
    };
    page();
    const std::uint32_t serial = LittleEndian32(b + 14);
    stream.Seek(p);
    if (!stream.ReadExact(b, 30) || b[0] != 1 || std::memcmp(b + 1, "vorbis", 6) != 0) {
        throw EZemFileInfoBadFormatError("Vorbis header not found.");
    }
    const std::uint32_t sampleRate = LittleEndian32(b + 12);
    const std::int32_t bitRate = static_cast<std::int32_t>(LittleEndian32(b + 20));
    p += 30;
    page();
    stream.Seek(p);
    if (!stream.ReadExact(b, 7) || b[0] != 3 || std::memcmp(b + 1, "vorbis", 6) != 0) {
        throw EZemFileInfoBadFormatError("Tag header not found.");
    }
    p += 7;
    // The result of the next read is not checked. Clearing b first makes a length at the end of
    // the file count as 0 instead of being made up of old bytes.
    std::memset(b, 0, 8);
    stream.Read(b, 4);
    p += std::int64_t{LittleEndian32(b)} + 4;
    stream.Seek(p);
    std::memset(b, 0, 8);
    stream.Read(b, 4);
    const std::uint32_t count = LittleEndian32(b);
    p += 4;
    struct Field {
        const char* name;
        std::string TZemFileInfoAudioVorbis::*field;
    };
    static const Field kFields[] = {{"TITLE", &TZemFileInfoAudioVorbis::Title},
                                    {"ARTIST", &TZemFileInfoAudioVorbis::Artist},
                                    {"ALBUM", &TZemFileInfoAudioVorbis::Album},
                                    {"TRACKNUMBER", &TZemFileInfoAudioVorbis::TrackNumber},
                                    {"GENRE", &TZemFileInfoAudioVorbis::Genre},
                                    {"COMMENT", &TZemFileInfoAudioVorbis::Comment},
                                    {"PERFORMER", &TZemFileInfoAudioVorbis::Performer},
                                    {"DESCRIPTION", &TZemFileInfoAudioVorbis::Description},
                                    {"VERSION", &TZemFileInfoAudioVorbis::Version},
                                    {"COPYRIGHT", &TZemFileInfoAudioVorbis::Copyright},
                                    {"LICENSE", &TZemFileInfoAudioVorbis::License},
                                    {"ORGANIZATION", &TZemFileInfoAudioVorbis::Organization}};
    // Each comment moves on by at least its 4-byte length: past the end nothing is left to read.
    for (std::uint32_t i = 0; i < count && p < size; ++i) {
        CheckCancel(cancel);
        stream.Seek(p);
        std::memset(b, 0, 8);
        stream.Read(b, 4);
        const std::uint32_t n = LittleEndian32(b);
        p += 4;
        // At most 4095 bytes of a comment are kept, but p moves on by the full n: with n = 10000
        // the text is cut and the next comment is still looked for in the right place. The text
        // then shrinks to what the stream really gave.
        std::string text(std::min<std::uint32_t>(n, 4095), '\0');
        text.resize(stream.Read(text.data(), text.size()));
        text = text.substr(0, text.find('\0'));
        p += n;
        const std::size_t equals = text.find('=');
        // Without an equals sign the whole text is the name and the value is empty.
        const std::string name = vcl::AnsiUpperCase(text.substr(0, equals));
        // The comments are UTF-8 by the format.
        const std::string value =
            equals == std::string::npos ? std::string() : AnsiFromUtf8(text.substr(equals + 1));
        if (name == "DATE") {
            Year = YearOfDate(value);
            continue;
        }
        for (const auto& f : kFields) {
            if (name == f.name) {
                this->*f.field = value;
            }
        }
    }
    // The samples of the last page; the nominal bit rate is only a hint of the encoder (a
    // quality-based file differs from it widely) and stays the fallback.
    const std::int64_t samples = sampleRate > 0 ? LastGranulePosition(stream, serial) : 0;
    if (samples > 0) {
        // 441000 samples at 44100 per second give 10 seconds.
        Duration = RoundHalfEven(static_cast<double>(samples) / sampleRate);
    } else {
        // The nominal rate is in bits per second: 1600000 bytes at 128000 give 100 seconds. A rate
        // of 0 or below leaves the duration at 0.
        Duration = bitRate > 0 ? static_cast<std::int32_t>(size * 8 / bitRate) : 0;
    }
    FillProperties();
}

void TZemFileInfoAudioVorbis::FillProperties() {
    TZemFileInfoAudio::FillProperties();
    m_properties.Set("TRACKNUMBER", TrackNumber);
    m_properties.Set("PERFORMER", Performer);
    m_properties.Set("DESCRIPTION", Description);
    m_properties.Set("VERSION", Version);
    m_properties.Set("COPYRIGHT", Copyright);
    m_properties.Set("LICENSE", License);
    m_properties.Set("ORGANIZATION", Organization);
}

void TZemFileInfoAudioMpeg4::RegisterExtensions(std::vector<std::string>& extensions) const {
    extensions.push_back(".m4a");
    extensions.push_back(".m4p");
    extensions.push_back(".aac");
}

void TZemFileInfoAudioMpeg4::LoadFromStream(MediaStream& stream,
                                            const volatile std::int32_t* cancel) {
    *this = TZemFileInfoAudioMpeg4();
    // The parser hands over the values it finds through this callback, and FillProperties must
    // wait until ParseAtoms is done, since it copies the fields that ReportValue has set.
    TZemMpeg4Parser parser(
        [this](const std::string& name, const std::string& value) { ReportValue(name, value); });
    parser.ParseAtoms(stream, cancel, stream.Size(), 0);
    FillProperties();
}

// One name may be reported more than once. Album, artist and title keep the longest value, comment
// and genre gather distinct lines, and duration and date take the last one.
void TZemFileInfoAudioMpeg4::ReportValue(const std::string& name, const std::string& value) {
    auto longer = [&value](std::string& field) {
        if (value.size() > field.size()) {
            field = value;
        }
    };
    auto gather = [&value](std::string& field) { AppendLine(field, value); };
    if (name == "Album") {
        longer(Album);
    } else if (name == "Artist") {
        longer(Artist);
    } else if (name == "Title") {
        longer(Title);
    } else if (name == "Duration") {
        // The zero in front turns an empty value into 0 and does not change a number: "215" is
        // read as "0215". A negative value such as "-5" becomes "0-5", which is no number and
        // falls back to 0.
        Duration = NumberOr(std::string("0").append(value), 0);
    } else if (name == "Comment") {
        gather(Comment);
    } else if (name == "Genre") {
        gather(Genre);
    } else if (name == "Date") {
        Year = YearOfDate(value);
    } else if (name != "Width" && name != "Height") {  // a picture track's size is no tag
        KeepLonger(Extra, name, value);
    }
}

void TZemFileInfoAudioMpeg4::FillProperties() {
    TZemFileInfoAudio::FillProperties();
    // KeepLonger holds a name only once in Extra, so no entry here replaces another.
    for (const auto& [name, value] : Extra) {
        m_properties.Set(name, value);
    }
}

}  // namespace ZemMedia
