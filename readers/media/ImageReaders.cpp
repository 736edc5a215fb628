// JPEG and GIF pictures.
//
// JPEG: FF D8, then segments of FF, marker code, 16-bit big-endian length (counting itself) and
// data, up to the start of scan (FF DA). APP1 "Exif\0\0" holds a TIFF block: byte order "II" or
// "MM", 42, the offset of the first directory; a directory is a 16-bit entry count and entries
// of tag (2), type (2), count (4) and a 4-byte value field holding the value (4 bytes or less)
// or its offset from the TIFF header. APP13 "Photoshop 3.0\0" holds "8BIM" resources: id (2),
// name (even-padded Pascal string), data size (4, big-endian), data padded to an even size.
//
// TIFF: "II" or "MM", 42, the offset of the first directory: the block of an EXIF segment is a
// TIFF file. PNG: an 8-byte signature, then chunks of length (4, big-endian), type (4), data
// and CRC; the first, "IHDR", begins with width and height (4 each, big-endian). BMP: "BM", a
// 14-byte file header, then the information header's size (4, little-endian at 14): 12 (OS/2
// 1.x) gives width and height as 16-bit values at 18 and 20, a larger one as 32-bit signed
// values at 18 and 22 (a negative height: the rows run top-down).
//
// GIF: "GIF87a"/"GIF89a", logical screen width and height (16-bit little-endian), flags with
// the global colour table size; then blocks: 0x2C images, 0x21 extensions (0xFE comments) made
// of length-prefixed sub-blocks, and 0x3B at the end.
#include "readers/media/ImageReaders.h"

#include "platform/Locale.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>

namespace ZemMedia {
namespace {

// Sub-directory nesting beyond any real file.
constexpr int kMaxDirectoryDepth = 8;

int TiffTypeSize(std::uint16_t type) {
    switch (type) {
        case 1:
        case 2:
        case 6:
        case 7:
            return 1;
        case 3:
        case 8:
            return 2;
        case 4:
        case 9:
        case 11:
            return 4;
        case 5:
        case 10:
        case 12:
            return 8;
        default:
            return 0;
    }
}

void AppendText(std::string& field, const std::string& text) {
    if (!field.empty()) {
        field.append("\r\n");
    }
    field.append(text);
}

std::string UpToZero(const std::string& bytes) {
    return bytes.substr(0, bytes.find('\0'));
}

std::string TrimRight(const std::string& text) {
    std::size_t end = text.size();
    while (end > 0 && static_cast<unsigned char>(text[end - 1]) <= ' ') {
        --end;
    }
    return text.substr(0, end);
}

bool Digits(const std::string& text, std::size_t at, std::size_t n, int& value) {
    value = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// The date of an EXIF date and time ("YYYY:MM:DD HH:MM:SS") in the user's short date format,
// which the index's date fields read back; empty for a text that does not begin with a valid
// date (a blank first character marks an unknown date).
std::string ShortDateOf(const std::string& text) {
    int year = 0, month = 0, day = 0;
    if (text.empty() || text[0] == ' ' || text.size() <= 9 || !Digits(text, 0, 4, year) ||
        !Digits(text, 5, 2, month) || !Digits(text, 8, 2, day) || year < 1 || month < 1 ||
        month > 12 || day < 1 || day > 31) {
        return std::string();
    }
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_isdst = -1;
    std::tm check = tm;
    std::mktime(&check);
    if (check.tm_mday != day) {
        return std::string();
    }
    return platform::FormatShortDate(year, month, day, platform::UserShortDateFormat());
}

}  // namespace

void TZemFileInfoImage::FillProperties() {
    m_properties.Set("Comment", TrimControls(Comment));
    m_properties.Set("Height", DecimalText(Height));
    m_properties.Set("Width", DecimalText(Width));
    m_properties.Set("Size", DecimalText(Width) + "x" + DecimalText(Height));
}

void TZemFileInfoImageJpeg::RegisterExtensions(std::vector<std::string>& extensions) const {
    extensions.push_back(".jpg");
    extensions.push_back(".jpeg");
}

std::uint16_t TZemFileInfoImageJpeg::Read16(MediaStream& stream) {
    std::uint8_t b[2] = {0, 0};
    stream.Read(b, 2);
    return BigEndian ? BigEndian16(b) : LittleEndian16(b);
}

std::uint32_t TZemFileInfoImageJpeg::Read32(MediaStream& stream) {
    std::uint8_t b[4] = {0, 0, 0, 0};
    stream.Read(b, 4);
    return BigEndian ? BigEndian32(b) : LittleEndian32(b);
}

void TZemFileInfoImageJpeg::LoadFromStream(MediaStream& stream,
                                           const volatile std::int32_t* cancel) {
    CheckCancel(cancel);
    *this = TZemFileInfoImageJpeg();
    const std::int64_t size = stream.Size();
    std::uint8_t b[8];
    stream.Seek(0);
    bool found = false;
    bool frame = false;
    if (size > 4 && stream.ReadExact(b, 2) && b[0] == 0xFF && b[1] == 0xD8) {
        std::int64_t position = 2;
        while (size - position >= 5) {
            stream.Seek(position);
            if (!stream.ReadExact(b, 4) || b[0] != 0xFF) {
                break;
            }
            const std::uint8_t code = b[1];
            const std::int64_t length = BigEndian16(b + 2);
            const std::int64_t data = position + 4;
            // A length below 2 would not move on; it ends the walk.
            if (code == 0xDA || length < 2) {
                break;
            }
            const std::int64_t next = data + length - 2;
            if (code == 0xE1) {
                std::uint8_t id[6];
                if (stream.ReadExact(id, 6) && std::memcmp(id, "Exif\0\0", 6) == 0) {
                    TiffStart = stream.Position();
                    std::uint8_t order[2] = {0, 0};
                    stream.Read(order, 2);
                    BigEndian = order[0] == 'M' && order[1] == 'M';
                    if (Read16(stream) == 42) {
                        const std::uint32_t offset = Read32(stream);
                        ReadTiffIfd(stream, TiffStart + offset, 0);
                        found = true;
                    }
                }
            } else if (code == 0xED) {
                ReadPhotoshopResources(stream, data);
                found = true;
            } else if (code == 0xFE) {
                if (next >= size) {
                    break;
                }
                std::string text(static_cast<std::size_t>(length - 2), '\0');
                text.resize(stream.Read(text.data(), text.size()));
                // On a line of its own, also after a comment of the EXIF block.
                AppendText(Comment, UpToZero(text));
                found = true;
            } else if (code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xCC) {
                if (size - data < 7) {
                    break;
                }
                std::uint8_t f[6];
                if (stream.ReadExact(f, 6)) {
                    Height = BigEndian16(f + 1);
                    Width = BigEndian16(f + 3);
                    frame = true;
                }
            }
            position = next;
        }
    }
    // A plain JPEG with a valid frame header still has its size.
    if (!found && !frame) {
        throw EZemFileInfoBadFormatError("The file is not a JPEG file");
    }
    PickDate();
    FillProperties();
}

void TZemFileInfoImageJpeg::PickDate() {
    for (const std::string& date : m_dates) {
        if (!date.empty()) {
            Date = date;
            return;
        }
    }
}

void TZemFileInfoImageJpeg::ReadTiffIfd(MediaStream& stream, std::int64_t position, int depth) {
    // A directory already read, or one nested past any real file, is not read again.
    if (depth > kMaxDirectoryDepth || !m_directoriesRead.insert(position).second) {
        return;
    }
    const std::int64_t streamSize = stream.Size();
    stream.Seek(position);
    const std::uint16_t count = Read16(stream);
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::int64_t entry = position + 2 + std::int64_t{i} * 12;
        if (entry + 12 > streamSize) {
            break;
        }
        stream.Seek(entry);
        const std::uint16_t tag = Read16(stream);
        const std::uint16_t type = Read16(stream);
        const std::uint32_t n = Read32(stream);
        // count x type size from the file, capped at what the stream holds.
        const std::uint64_t wide = std::uint64_t{n} * TiffTypeSize(type);
        if (wide == 0 || wide > static_cast<std::uint64_t>(streamSize)) {
            continue;
        }
        const std::int64_t valueSize = static_cast<std::int64_t>(wide);
        auto readValue = [&](std::int64_t bytes) {
            std::string value;
            if (valueSize <= 4) {
                value.resize(static_cast<std::size_t>(std::max<std::int64_t>(bytes, 0)));
                value.resize(stream.Read(value.data(), value.size()));
            } else {
                stream.Seek(TiffStart + Read32(stream));
                value.resize(static_cast<std::size_t>(
                    std::min(std::max<std::int64_t>(bytes, 0), stream.Remaining())));
                value.resize(stream.Read(value.data(), value.size()));
            }
            return value;
        };
        switch (tag) {
            case 270:
                AppendText(Description, UpToZero(readValue(valueSize - 1)));
                break;
            case 271:
            case 272:
                AppendText(CameraModel, UpToZero(readValue(valueSize - 1)));
                break;
            case 315:
                AppendText(Artist, UpToZero(readValue(valueSize - 1)));
                break;
            case 11:
            case 37510:
                AppendText(Comment, UpToZero(readValue(valueSize - 1)));
                break;
            case 33432:
                AppendText(Copyright, UpToZero(readValue(valueSize - 1)));
                break;
            case 306:
            case 36867:
            case 36868: {
                const std::string date = ShortDateOf(UpToZero(readValue(valueSize - 1)));
                if (!date.empty()) {
                    m_dates[tag == 36867 ? 0 : tag == 36868 ? 1 : 2] = date;
                }
                break;
            }
            case 256:
            case 257:
                // The picture size of a TIFF file's first directory (SHORT or LONG).
                if (depth == 0 && (type == 3 || type == 4) && n >= 1) {
                    const std::uint32_t side = type == 3 ? Read16(stream) : Read32(stream);
                    (tag == 256 ? m_tiffWidth : m_tiffHeight) =
                        static_cast<std::int32_t>(std::min<std::uint32_t>(side, INT32_MAX));
                }
                break;
            case 34665:
                ReadTiffIfd(stream, TiffStart + Read32(stream), depth + 1);
                break;
            case 40091:
            case 40092:
            case 40093:
            case 40094:
            case 40095: {
                // UTF-16 values; one shorter than a code unit holds no text.
                if (valueSize < 2) {
                    break;
                }
                const std::string bytes = readValue(valueSize & ~std::int64_t{1});
                std::u16string units;
                for (std::size_t k = 0; k + 1 < bytes.size(); k += 2) {
                    const char16_t unit =
                        static_cast<char16_t>(static_cast<std::uint8_t>(bytes[k]) |
                                              (static_cast<std::uint8_t>(bytes[k + 1]) << 8));
                    if (unit == 0) {
                        break;
                    }
                    units.push_back(unit);
                }
                const std::string text = AnsiFromUtf16(units);
                AppendText(tag == 40092 ? Comment : tag == 40093 ? Artist : Description, text);
                break;
            }
            default:
                break;
        }
    }
}

void TZemFileInfoImageJpeg::ReadPhotoshopResources(MediaStream& stream, std::int64_t position) {
    stream.Seek(position);
    char header[14];
    if (!stream.ReadExact(header, sizeof header) ||
        std::memcmp(header, "Photoshop 3.0\0", 14) != 0) {
        return;
    }
    std::int64_t at = stream.Position();
    for (;;) {
        stream.Seek(at);
        std::uint8_t b[8];
        if (!stream.ReadExact(b, 4) || std::memcmp(b, "8BIM", 4) != 0 || !stream.ReadExact(b, 3)) {
            return;
        }
        const std::uint16_t id = BigEndian16(b);
        const std::uint8_t nameLength = b[2];
        stream.Skip((nameLength & 1) == 0 ? nameLength + 1 : nameLength);
        if (!stream.ReadExact(b, 4)) {
            return;
        }
        const std::int64_t dataSize = BigEndian32(b);
        const std::int64_t data = stream.Position();
        if (id == 0x0404) {
            std::int64_t consumed = 0;
            while (consumed + 5 < dataSize) {
                std::uint8_t h[5];
                if (!stream.ReadExact(h, 5)) {
                    return;
                }
                consumed += 5;
                std::int64_t length = BigEndian16(h + 3);
                while (length > 0) {
                    char piece[255];
                    const std::size_t want =
                        static_cast<std::size_t>(std::min<std::int64_t>(length, 255));
                    const std::size_t got = stream.Read(piece, want);
                    if (got == 0) {
                        return;
                    }
                    AppendText(Description, UpToZero(std::string(piece, got)));
                    length -= static_cast<std::int64_t>(got);
                    consumed += static_cast<std::int64_t>(got);
                }
            }
        }
        // Resource data is padded to an even size.
        at = data + dataSize + (dataSize & 1);
        if (stream.Size() - at < 4) {
            return;
        }
    }
}

void TZemFileInfoImageJpeg::FillProperties() {
    TZemFileInfoImage::FillProperties();
    std::string description;
    for (const std::string* part : {&Description, &CameraModel, &Artist, &Copyright}) {
        const std::string text = TrimRight(*part);
        if (!text.empty()) {
            AppendText(description, text);
        }
    }
    m_properties.Set("Description", TrimControls(description));
    if (!Date.empty()) {
        m_properties.Set("Date", Date);
    }
}

void TZemFileInfoImageTiff::RegisterExtensions(std::vector<std::string>& extensions) const {
    extensions.push_back(".tif");
    extensions.push_back(".tiff");
}

void TZemFileInfoImageTiff::LoadFromStream(MediaStream& stream,
                                           const volatile std::int32_t* cancel) {
    CheckCancel(cancel);
    *this = TZemFileInfoImageTiff();
    std::uint8_t h[4];
    stream.Seek(0);
    if (!stream.ReadExact(h, 4) || !((std::memcmp(h, "II", 2) == 0 && h[2] == 42 && h[3] == 0) ||
                                     (std::memcmp(h, "MM", 2) == 0 && h[2] == 0 && h[3] == 42))) {
        throw EZemFileInfoBadFormatError("The file is not a TIFF file");
    }
    BigEndian = h[0] == 'M';
    TiffStart = 0;
    ReadTiffIfd(stream, Read32(stream), 0);
    Width = m_tiffWidth;
    Height = m_tiffHeight;
    PickDate();
    FillProperties();
}

void TZemFileInfoImagePng::RegisterExtensions(std::vector<std::string>& extensions) const {
    extensions.push_back(".png");
}

void TZemFileInfoImagePng::LoadFromStream(MediaStream& stream,
                                          const volatile std::int32_t* cancel) {
    CheckCancel(cancel);
    *this = TZemFileInfoImagePng();
    std::uint8_t h[24];
    stream.Seek(0);
    if (!stream.ReadExact(h, sizeof h) || std::memcmp(h, "\x89PNG\r\n\x1A\n", 8) != 0 ||
        std::memcmp(h + 12, "IHDR", 4) != 0) {
        throw EZemFileInfoBadFormatError("The file is not a PNG file");
    }
    // Sides are at most 2^31 - 1 by the format.
    Width = static_cast<std::int32_t>(std::min<std::uint32_t>(BigEndian32(h + 16), INT32_MAX));
    Height = static_cast<std::int32_t>(std::min<std::uint32_t>(BigEndian32(h + 20), INT32_MAX));
    FillProperties();
}

void TZemFileInfoImageBmp::RegisterExtensions(std::vector<std::string>& extensions) const {
    extensions.push_back(".bmp");
    extensions.push_back(".dib");
}

void TZemFileInfoImageBmp::LoadFromStream(MediaStream& stream,
                                          const volatile std::int32_t* cancel) {
    CheckCancel(cancel);
    *this = TZemFileInfoImageBmp();
    std::uint8_t h[26];
    stream.Seek(0);
    if (!stream.ReadExact(h, sizeof h) || std::memcmp(h, "BM", 2) != 0) {
        throw EZemFileInfoBadFormatError("The file is not a bitmap file");
    }
    const std::uint32_t header = LittleEndian32(h + 14);
    std::int64_t width = 0;
    std::int64_t height = 0;
    if (header == 12) {
        width = LittleEndian16(h + 18);
        height = LittleEndian16(h + 20);
    } else if (header >= 16) {
        width = static_cast<std::int32_t>(LittleEndian32(h + 18));
        height = static_cast<std::int32_t>(LittleEndian32(h + 22));
    }
    height = height < 0 ? -height : height;
    if (width <= 0 || height <= 0 || height > INT32_MAX) {
        throw EZemFileInfoBadFormatError("The file is not a bitmap file");
    }
    Width = static_cast<std::int32_t>(width);
    Height = static_cast<std::int32_t>(height);
    FillProperties();
}

void TZemFileInfoImageGif::RegisterExtensions(std::vector<std::string>& extensions) const {
    extensions.push_back(".gif");
}

void TZemFileInfoImageGif::LoadFromStream(MediaStream& stream,
                                          const volatile std::int32_t* cancel) {
    CheckCancel(cancel);
    *this = TZemFileInfoImageGif();
    std::uint8_t h[13];
    stream.Seek(0);
    if (!stream.ReadExact(h, sizeof h) ||
        (std::memcmp(h, "GIF87a", 6) != 0 && std::memcmp(h, "GIF89a", 6) != 0)) {
        throw EZemFileInfoBadFormatError("The file is not a GIF file");
    }
    const std::int32_t width = LittleEndian16(h + 6);
    const std::int32_t height = LittleEndian16(h + 8);
    if ((h[10] & 0x80) != 0) {
        stream.Skip(3 * (2 << (h[10] & 7)));
    }
    std::string comments;
    auto readSubBlocks = [&stream](std::string* text) {
        for (;;) {
            std::uint8_t n = 0;
            if (!stream.ReadExact(&n, 1)) {
                throw EZemFileInfoBadFormatError("An unknown error occurred reading the GIF file");
            }
            if (n == 0) {
                return;
            }
            if (text != nullptr) {
                std::string piece(n, '\0');
                piece.resize(stream.Read(piece.data(), n));
                text->append(piece);
            } else {
                stream.Skip(n);
            }
        }
    };
    for (;;) {
        std::uint8_t block = 0;
        if (!stream.ReadExact(&block, 1)) {
            throw EZemFileInfoBadFormatError("An unknown error occurred reading the GIF file");
        }
        if (block == 0x3B) {
            break;
        }
        if (block == 0x21) {
            std::uint8_t label = 0;
            if (!stream.ReadExact(&label, 1)) {
                throw EZemFileInfoBadFormatError("An unknown error occurred reading the GIF file");
            }
            if (label == 0xFE) {
                std::string comment;
                readSubBlocks(&comment);
                comments += UpToZero(comment) + "\r\n";
            } else {
                readSubBlocks(nullptr);
            }
        } else if (block == 0x2C) {
            std::uint8_t d[9];
            if (!stream.ReadExact(d, sizeof d)) {
                throw EZemFileInfoBadFormatError("An unknown error occurred reading the GIF file");
            }
            if ((d[8] & 0x80) != 0) {
                stream.Skip(3 * (2 << (d[8] & 7)));
            }
            stream.Skip(1);  // LZW minimum code size
            readSubBlocks(nullptr);
        } else {
            throw EZemFileInfoBadFormatError("An unknown error occurred reading the GIF file");
        }
    }
    Width = width;
    Height = height;
    Comment = TrimControls(comments);
    FillProperties();
}

}  // namespace ZemMedia
