// AVI and ASF video files.
//
// AVI: RIFF chunks of identifier (4), size (4, little-endian) and data padded to an even size;
// "RIFF" and "LIST" chunks carry a form type (4) and hold chunks. The walk stops at the "movi"
// list; "avih" holds microseconds per frame (0), total frames (16), width (32), height (36).
//
// ASF: objects of GUID (16), size (8, little-endian, the whole object) and data. The header
// object holds a 32-bit object count and 2 reserved bytes, then its objects; the data object
// follows it. The walk advances by the whole 64-bit size, and an object smaller than its own
// 24-byte header is refused (it would never advance).
#include "readers/media/VideoReaders.h"

#include <cmath>
#include <cstring>
#include <map>

#include "AsfObjects.h"
#include "readers/media/AudioContainerReaders.h"
#include "readers/media/Mpeg4Parser.h"

#include <algorithm>
#include "vcl/StringCompare.h"

namespace ZemMedia {
namespace {

using namespace asf;

// An INFO text longer than this is cut: no real tag comes near it.
constexpr std::uint32_t kMaxChunkText = 65536;

struct TextLess {
    bool operator()(const std::string& a, const std::string& b) const {
        return vcl::CompareText(a, b) < 0;
    }
};

// A UTF-16 string of the given byte length.
std::string ReadAsfString(MediaStream& stream, std::uint16_t length) {
    if ((length & 1) != 0) {
        throw EZemFileInfoBadFormatError("String size expected to be even");
    }
    if (length == 0) {
        return std::string();
    }
    std::vector<std::uint8_t> bytes(length);
    ReadOrFail(stream, bytes.data(), length);
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (unit == 0) {
            break;
        }
        units.push_back(unit);
    }
    return TrimControls(AnsiFromUtf16(units));
}

}  // namespace

void TZemFileInfoVideo::FillProperties() {
    m_properties.Set("Height", Height);
    m_properties.Set("Width", Width);
    m_properties.Set("Duration", DecimalText(Duration));
    m_properties.Set("Description", Description);
    m_properties.Set("Artist", Artist);
    m_properties.Set("Title", Title);
}

void TZemFileInfoVideoAvi::RegisterExtensions(std::vector<std::string>& extensions) const {
    extensions.push_back(".avi");
}

void TZemFileInfoVideoAvi::LoadFromStream(MediaStream& stream,
                                          const volatile std::int32_t* cancel) {
    *this = TZemFileInfoVideoAvi();
    struct Field {
        const char* id;
        std::string TZemFileInfoVideoAvi::*field;
    };
    static const Field kFields[] = {{"IART", &TZemFileInfoVideoAvi::Artist},
                                    {"ICMS", &TZemFileInfoVideoAvi::Commissioned},
                                    {"ICMT", &TZemFileInfoVideoAvi::Comments},
                                    {"ICOP", &TZemFileInfoVideoAvi::Copyright},
                                    {"ICDT", &TZemFileInfoVideoAvi::CreationDate},
                                    {"IENG", &TZemFileInfoVideoAvi::Engineer},
                                    {"IGNR", &TZemFileInfoVideoAvi::Genre},
                                    {"IKEY", &TZemFileInfoVideoAvi::Keywords},
                                    {"INAM", &TZemFileInfoVideoAvi::Title},
                                    {"IPRD", &TZemFileInfoVideoAvi::Product},
                                    {"ISBJ", &TZemFileInfoVideoAvi::Subject},
                                    {"ISFT", &TZemFileInfoVideoAvi::Software},
                                    {"ISRC", &TZemFileInfoVideoAvi::Source},
                                    {"ITCH", &TZemFileInfoVideoAvi::Technician}};

    std::int64_t position = 0;
    bool first = true;
    while (cancel == nullptr || !*cancel) {
        stream.Seek(position);
        std::uint8_t h[12];
        ReadOrFail(stream, h, 8);
        const std::uint32_t size = LittleEndian32(h + 4);
        if (size == 0) {
            throw EZemFileInfoBadFormatError("Invalid chunk size");
        }
        const bool list = std::memcmp(h, "RIFF", 4) == 0 || std::memcmp(h, "LIST", 4) == 0;
        if (list) {
            ReadOrFail(stream, h + 8, 4);
        }
        if (first) {
            if (std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "AVI ", 4) != 0) {
                throw EZemFileInfoBadFormatError("The file is not an AVI file");
            }
            first = false;
        }
        if (list) {
            if (std::memcmp(h + 8, "movi", 4) == 0) {
                FillProperties();
                return;
            }
            position += 12;
            continue;
        }
        position += std::int64_t{size} + (size & 1) + 8;
        if (std::memcmp(h, "avih", 4) == 0) {
            std::uint8_t a[40];
            ReadOrFail(stream, a, sizeof a);
            const std::uint32_t frames = LittleEndian32(a + 16);
            if (frames != 0) {
                Duration = RoundHalfEven(LittleEndian32(a) / 1000000.0 * frames);
            }
            Width = DecimalText(LittleEndian32(a + 32));
            Height = DecimalText(LittleEndian32(a + 36));
            continue;
        }
        for (const auto& f : kFields) {
            if (std::memcmp(h, f.id, 4) == 0) {
                std::string text;
                if (size > 1) {
                    text.resize(std::min(size - 1, kMaxChunkText));
                    ReadOrFail(stream, text.data(), text.size());
                    text.resize(std::strlen(text.c_str()));
                }
                this->*f.field = TrimControls(text);
                break;
            }
        }
    }
}

void TZemFileInfoVideoAvi::FillProperties() {
    TZemFileInfoVideo::FillProperties();
    m_properties.Set("Commissioned", Commissioned);
    m_properties.Set("Comments", Comments);
    m_properties.Set("Copyright", Copyright);
    m_properties.Set("CreationDate", CreationDate);
    m_properties.Set("Engineer", Engineer);
    m_properties.Set("Genre", Genre);
    m_properties.Set("Keywords", Keywords);
    m_properties.Set("Product", Product);
    m_properties.Set("Subject", Subject);
    m_properties.Set("Software", Software);
    m_properties.Set("Source", Source);
    m_properties.Set("Technician", Technician);
}

void TZemFileInfoVideoAsf::RegisterExtensions(std::vector<std::string>& extensions) const {
    extensions.push_back(".asf");
    extensions.push_back(".wmv");
}

void TZemFileInfoVideoAsf::LoadFromStream(MediaStream& stream,
                                          const volatile std::int32_t* cancel) {
    *this = TZemFileInfoVideoAsf();
    std::uint8_t h[24];
    stream.Seek(0);
    ReadObjectHeader(stream, h);
    if (SameGuid(h, kAsfHeader2)) {
        throw EZemFileInfoBadFormatError("The ASF format version 2.0 is not supported");
    }
    if (!SameGuid(h, kAsfHeader)) {
        throw EZemFileInfoBadFormatError("Unknown ASF format");
    }
    std::int64_t position = 30;
    while (cancel == nullptr || !*cancel) {
        stream.Seek(position);
        const std::int64_t size = ReadObjectHeader(stream, h);
        if (SameGuid(h, kAsfFileProperties)) {
            std::uint8_t p[kFilePropertiesSize];
            ReadOrFail(stream, p, sizeof p);
            if (PlaySeconds(p, Duration)) {
                BitRate = DecimalText(LittleEndian32(p + 76));
            }
        } else if (SameGuid(h, kAsfStreamProperties)) {
            std::uint8_t p[54];
            ReadOrFail(stream, p, sizeof p);
            if (SameGuid(p, kAsfVideoMedia)) {
                std::uint8_t v[13];
                ReadOrFail(stream, v, sizeof v);
                Width = DecimalText(LittleEndian32(v));
                Height = DecimalText(LittleEndian32(v + 4));
                VideoSeen = true;
            } else if (SameGuid(p, kAsfAudioMedia)) {
                AudioSeen = true;
            } else if (!SameGuid(p, kAsfCommandMedia)) {
                throw EZemFileInfoBadFormatError("Invalid stream type");
            }
        } else if (SameGuid(h, kAsfContentDescription)) {
            std::uint8_t l[10];
            ReadOrFail(stream, l, sizeof l);
            Title = ReadAsfString(stream, LittleEndian16(l));
            Artist = ReadAsfString(stream, LittleEndian16(l + 2));
            Copyright = ReadAsfString(stream, LittleEndian16(l + 4));
            Description = ReadAsfString(stream, LittleEndian16(l + 6));
            Rating = ReadAsfString(stream, LittleEndian16(l + 8));
        } else if (SameGuid(h, kAsfExtendedContent)) {
            ReadExtendedAttributes(stream);
        } else if (SameGuid(h, kAsfData)) {
            if (AudioSeen) {
                ContentType = VideoSeen ? "Audio\\Video" : "Audio";
            } else if (VideoSeen) {
                ContentType = "Video";
            }
            FillProperties();
            return;
        }
        // An object past the end of the file (a size near 2^63 would overflow the sum).
        if (size > stream.Size() - position) {
            throw EZemFileInfoBadFormatError("Invalid chunk size");
        }
        position += size;
    }
}

void TZemFileInfoVideoAsf::ReadExtendedAttributes(MediaStream& stream) {
    std::map<std::string, std::string, TextLess> values;
    std::uint8_t c[2];
    ReadOrFail(stream, c, 2);
    const std::uint16_t count = LittleEndian16(c);
    for (std::uint16_t i = 0; i < count; ++i) {
        ReadOrFail(stream, c, 2);
        const std::string name = ReadAsfString(stream, LittleEndian16(c));
        std::uint8_t t[4];
        ReadOrFail(stream, t, 4);
        const std::uint16_t type = LittleEndian16(t);
        const std::uint16_t length = LittleEndian16(t + 2);
        std::string value;
        auto fixed = [&](std::uint16_t want, std::uint8_t* out) {
            if (length != want) {
                throw EZemFileInfoBadFormatError("Invalid value type size");
            }
            ReadOrFail(stream, out, want);
        };
        std::uint8_t v[8];
        switch (type) {
            case 0:
                value = ReadAsfString(stream, length);
                break;
            case 1:
                stream.Skip(length);
                break;
            case 2:
                fixed(4, v);
                value = LittleEndian32(v) != 0 ? "-1" : "0";
                break;
            case 3:
                fixed(4, v);
                value = DecimalText(LittleEndian32(v));
                break;
            case 4:
                fixed(8, v);
                value = std::to_string(LittleEndian64(v));
                break;
            case 5:
                fixed(2, v);
                value = DecimalText(LittleEndian16(v));
                break;
            default:
                throw EZemFileInfoBadFormatError("Invalid value type");
        }
        values[name] = value;
    }
    auto take = [&values](std::string& field, const char* name) {
        const auto it = values.find(name);
        if (field.empty() && it != values.end()) {
            field = TrimControls(it->second);
        }
    };
    take(Author, "Author");
    take(Title, "Title");
    take(Artist, "WM/AlbumArtist");
    take(Distributor, "WM/ContentDistributor");
    take(Genre, "WM/Genre");
    take(Mcdi, "WM/MCDI");
    take(Provider, "WM/Provider");
    take(TrackNumber, "WM/TrackNumber");
}

void TZemFileInfoVideoAsf::FillProperties() {
    TZemFileInfoVideo::FillProperties();
    m_properties.Set("Copyright", Copyright);
    m_properties.Set("Rating", Rating);
    m_properties.Set("ContentType", ContentType);
    m_properties.Set("BitRate", BitRate);
    m_properties.Set("Author", Author);
    m_properties.Set("Distributor", Distributor);
    m_properties.Set("Genre", Genre);
    m_properties.Set("Mcdi", Mcdi);
    m_properties.Set("Provider", Provider);
    m_properties.Set("TrackNumber", TrackNumber);
}

void TZemFileInfoVideoMpeg4::RegisterExtensions(std::vector<std::string>& extensions) const {
    extensions.push_back(".mov");
    extensions.push_back(".mp4");
}

void TZemFileInfoVideoMpeg4::LoadFromStream(MediaStream& stream,
                                            const volatile std::int32_t* cancel) {
    *this = TZemFileInfoVideoMpeg4();
    TZemMpeg4Parser parser(
        [this](const std::string& name, const std::string& value) { ReportValue(name, value); });
    parser.ParseAtoms(stream, cancel, stream.Size(), 0);
    FillProperties();
}

void TZemFileInfoVideoMpeg4::ReportValue(const std::string& name, const std::string& value) {
    if (name == "Duration") {
        std::int32_t seconds = 0;
        Duration = TryDecimal(std::string("0").append(value), seconds) ? seconds : 0;
    } else if (name == "Artist" || name == "Title") {
        std::string& field = name == "Artist" ? Artist : Title;
        if (value.size() > field.size()) {
            field = value;
        }
    } else if (name == "Description") {
        AppendLine(Description, value);
    } else if (name == "Width" || name == "Height") {
        // The first track with a picture size (the video track) gives the size.
        std::string& field = name == "Width" ? Width : Height;
        if (field.empty()) {
            field = value;
        }
    } else {
        KeepLonger(Extra, name, value);
    }
}

void TZemFileInfoVideoMpeg4::FillProperties() {
    TZemFileInfoVideo::FillProperties();
    for (const auto& [name, value] : Extra) {
        m_properties.Set(name, value);
    }
}

void TZemFileInfoVideoMpeg::RegisterExtensions(std::vector<std::string>& extensions) const {
    for (const char* e : {".mpa", ".mpe", ".mpeg", ".mpg", ".mps", ".mpv", ".mpv2"}) {
        extensions.push_back(e);
    }
}

bool TZemFileInfoVideoMpeg::PeekBytes(std::size_t n, std::uint8_t* out) {
    const std::int64_t count = static_cast<std::int64_t>(n);
    if (m_position < 0 || m_position + count > m_stream->Size()) {
        return false;
    }
    if (m_position < m_cacheStart || m_position + count > m_cacheEnd) {
        const std::int64_t length = std::max<std::int64_t>(kCacheSize, count);
        std::int64_t start = m_position;
        if (m_position < m_cacheStart) {
            start = std::max<std::int64_t>(m_position + count - length, 0);
        }
        m_cache.resize(static_cast<std::size_t>(length));
        m_stream->Seek(start);
        m_cacheStart = start;
        m_cacheEnd =
            start + static_cast<std::int64_t>(m_stream->Read(m_cache.data(), m_cache.size()));
        if (m_position < m_cacheStart || m_position + count > m_cacheEnd) {
            return false;
        }
    }
    std::memcpy(out, m_cache.data() + (m_position - m_cacheStart), n);
    return true;
}

std::uint32_t TZemFileInfoVideoMpeg::NextStartCode(std::int64_t step, std::int64_t& budget) {
    std::uint8_t b[4];
    // Every byte position tried counts against the search's budget.
    while (budget > 0) {
        CheckCancel(m_cancel);
        --budget;
        m_position += step;
        if (!PeekBytes(4, b)) {
            return 0;
        }
        if (b[0] == 0 && b[1] == 0 && b[2] == 1) {
            return BigEndian32(b);
        }
    }
    return 0;
}

bool TZemFileInfoVideoMpeg::FindStartCode(std::uint32_t code, std::int64_t step) {
    std::int64_t budget = kSearchBudget;
    for (;;) {
        const std::uint32_t found = NextStartCode(step, budget);
        if (found == code) {
            return true;
        }
        if (found == 0) {
            return false;
        }
    }
}

std::uint32_t TZemFileInfoVideoMpeg::ReadBits(int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        if (m_bitCount == 0) {
            if (!PeekBytes(1, &m_bits)) {
                throw EZemFileInfoBadFormatError("Read beyond the end of the stream");
            }
            ++m_position;
            m_bitCount = 8;
        }
        --m_bitCount;
        value = (value << 1) | ((m_bits >> m_bitCount) & 1);
    }
    return value;
}

void TZemFileInfoVideoMpeg::ReadMarkerBit() {
    if (ReadBits(1) != 1) {
        throw EZemFileInfoBadFormatError("Marker bit was expected to be set to 1");
    }
}

void TZemFileInfoVideoMpeg::LoadFromStream(MediaStream& stream,
                                           const volatile std::int32_t* cancel) {
    *this = TZemFileInfoVideoMpeg();
    m_stream = &stream;
    m_cancel = cancel;
    m_cacheStart = m_cacheEnd = 0;
    m_position = -1;
    if (!FindStartCode(0x1B3, 1)) {
        throw EZemFileInfoBadFormatError("Sequence start code not found");
    }
    m_position += 4;
    EmptyBitBuffer();
    std::uint32_t width = ReadBits(12);
    std::uint32_t height = ReadBits(12);
    const std::uint32_t aspect = ReadBits(4);
    const std::uint32_t rate = ReadBits(4);
    std::uint64_t bitRate = ReadBits(18);
    if (FindStartCode(0x1B5, 1)) {
        m_position += 4;
        EmptyBitBuffer();
        if (ReadBits(4) == 1) {
            ReadBits(11);
            width += ReadBits(2) * 4096;
            height += ReadBits(2) * 4096;
            bitRate += std::uint64_t{ReadBits(12)} * 262144;
        }
    }
    static const char* const kAspect[] = {"1:1 (VGA)", "4:3 (TV)", "16:9 (Large TV)",
                                          "2.21:1 (Cinema)"};
    static const char* const kRate[] = {"23.976", "24", "25", "29.97", "30", "50", "59.94", "60"};
    Width = DecimalText(width);
    Height = DecimalText(height);
    AspectRatio = aspect >= 1 && aspect <= 4 ? kAspect[aspect - 1] : "";
    FrameRate = rate >= 1 && rate <= 8 ? kRate[rate - 1] : "";
    BitRate = DecimalText(static_cast<std::int64_t>(bitRate));
    if (bitRate > 0) {
        const double seconds = static_cast<double>(stream.Size()) * 8 / (bitRate * 400.0);
        Duration = seconds < INT32_MAX ? static_cast<std::int32_t>(seconds) : 0;
    }
    m_position = stream.Size() - 4;
    if (FindStartCode(0x1BA, -1)) {
        m_position += 4;
        EmptyBitBuffer();
        const std::uint32_t prefix = ReadBits(2);
        if (prefix == 1) {
            std::uint64_t clock = std::uint64_t{ReadBits(3)} << 30;
            ReadBits(1);
            clock += std::uint64_t{ReadBits(15)} * 32768;
            ReadMarkerBit();
            clock += ReadBits(15);
            ReadMarkerBit();
            const std::uint32_t extension = ReadBits(9);
            Duration = RoundHalfEven((static_cast<double>(clock) * 300 + extension) / 27000000.0);
        } else if (prefix == 0 && ReadBits(2) == 2) {
            std::uint64_t clock = std::uint64_t{ReadBits(3)} << 30;
            ReadMarkerBit();
            clock += std::uint64_t{ReadBits(15)} * 32768;
            ReadMarkerBit();
            clock += ReadBits(15);
            Duration = RoundHalfEven(static_cast<double>(clock) / 90000.0);
        } else {
            throw EZemFileInfoBadFormatError("Invalid pack prefix");
        }
    }
    m_stream = nullptr;
    FillProperties();
}

void TZemFileInfoVideoMpeg::FillProperties() {
    TZemFileInfoVideo::FillProperties();
    m_properties.Set("FrameRate", FrameRate);
    m_properties.Set("BitRate", BitRate);
    m_properties.Set("AspectRatio", AspectRatio);
}

}  // namespace ZemMedia
