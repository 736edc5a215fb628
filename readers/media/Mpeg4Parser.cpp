// MPEG-4 atoms: size (4, big-endian; 1: a 64-bit size follows the type; 0: to the end of the
// stream), type (4), data. Containers hold atoms; "meta" has 4 bytes of version and flags
// first. Tag atoms hold a "data" atom: size (4), "data" (4), type and locale (8), the value.
// A track header ("tkhd" in "trak") holds version (1) and flags (3), then times, track number
// and duration (20 bytes, 32 for version 1), 52 bytes of layer, volume and matrix, and the
// track's width and height as 16.16 fixed-point numbers; an audio track's are 0.
#include "readers/media/Mpeg4Parser.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace ZemMedia {
namespace {

// Nesting deeper than any real file: a crafted one stops here.
constexpr int kMaxDepth = 32;
// Upper limit in bytes for one text value, so that a huge length in the file does not lead to a
// buffer of that size.
constexpr std::int64_t kMaxValue = 4095;

// Maps an atom type to the property name passed to the callback; a type listed here is also what
// makes Parse treat an atom as a tag. Several types share a name, such as the two for "Encoder".
// The literals are split after "\xA9" because a hex escape takes in all hex digits that follow: in
// "\xA9alb" the "a" would become part of the number.
const std::map<std::string, std::string>& TagNames() {
    static const std::map<std::string, std::string> names = {{"\xA9"
                                                              "alb",
                                                              "Album"},
                                                             {"\xA9"
                                                              "ART",
                                                              "Artist"},
                                                             {"\xA9"
                                                              "aut",
                                                              "Author"},
                                                             {"\xA9"
                                                              "cmt",
                                                              "Comment"},
                                                             {"\xA9"
                                                              "com",
                                                              "Composer"},
                                                             {"\xA9"
                                                              "cpy",
                                                              "Copyright"},
                                                             {"\xA9"
                                                              "inf",
                                                              "Description"},
                                                             {"\xA9"
                                                              "des",
                                                              "Description"},
                                                             {"\xA9"
                                                              "dir",
                                                              "Director"},
                                                             {"\xA9"
                                                              "dis",
                                                              "Disclaimer"},
                                                             {"\xA9"
                                                              "too",
                                                              "Encoder"},
                                                             {"\xA9"
                                                              "enc",
                                                              "Encoder"},
                                                             {"gnre", "Genre"},
                                                             {"\xA9"
                                                              "gen",
                                                              "Genre"},
                                                             {"\xA9"
                                                              "url",
                                                              "URL"},
                                                             {"\xA9"
                                                              "ope",
                                                              "OriginalArtist"},
                                                             {"\xA9"
                                                              "prf",
                                                              "Performer"},
                                                             {"\xA9"
                                                              "prd",
                                                              "Producer"},
                                                             {"\xA9"
                                                              "src",
                                                              "Source"},
                                                             {"\xA9"
                                                              "nam",
                                                              "Title"},
                                                             {"name", "TitleTitle"},
                                                             {"\xA9"
                                                              "trk",
                                                              "Track"},
                                                             {"\xA9"
                                                              "wrn",
                                                              "Warning"},
                                                             {"\xA9"
                                                              "wrt",
                                                              "Writer"},
                                                             {"\xA9"
                                                              "day",
                                                              "Date"}};
    return names;
}

// Types whose data is itself a run of atoms. Parse descends into these and steps over a type that
// is neither a container nor one it reads.
bool IsContainer(const std::string& type) {
    return type == "moov" || type == "trak" || type == "udta" || type == "ilst" || type == "meta";
}

[[noreturn]] void Broken() {
    throw EZemFileInfoBadFormatError("The file format is invalid");
}
[[noreturn]] void BadTag() {
    throw EZemFileInfoBadFormatError("Invalid meta tag.");
}

}  // namespace

// Mind the argument order: the end comes before the start. Both are absolute stream positions, and
// results arrive through the callback while the walk runs, so values reported before an exception
// have already been delivered.
void TZemMpeg4Parser::ParseAtoms(MediaStream& stream, const volatile std::int32_t* cancel,
                                 std::int64_t end, std::int64_t start) {
    Parse(stream, cancel, end, start, 0);
}

// Walks the sibling atoms between start and end and calls itself for the contents of a container.
// The position is kept in a local variable and the stream is sought to it for each atom, so a
// nested call or a value reader may leave the cursor anywhere.
void TZemMpeg4Parser::Parse(MediaStream& stream, const volatile std::int32_t* cancel,
                            std::int64_t end, std::int64_t start, int depth) {
    // The outermost level has depth 0, so containers may be nested 32 deep; one more level fails
    // instead of using up the call stack.
    if (depth > kMaxDepth) {
        Broken();
    }
    const std::int64_t streamSize = stream.Size();
    // The caller's end may lie beyond the data; the walk is limited to what the stream holds.
    end = std::min(end, streamSize);
    std::int64_t position = start;
    while (position < end) {
        if (cancel != nullptr && *cancel) {
            throw EZemFileInfoCancelError();
        }
        stream.Seek(position);
        std::uint8_t h[8];
        // Fewer than four bytes left cannot hold a size and count as padding, so the walk ends
        // quietly. Once a size has been read, a missing type is an error.
        if (position + 4 > end || !stream.ReadExact(h, 4)) {
            return;
        }
        if (!stream.ReadExact(h + 4, 4)) {
            Broken();
        }
        std::int64_t size = BigEndian32(h);
        std::int64_t headerSize = 8;
        // The header already reaches the end of the range, yet the size promises data after it.
        // The general size check further down compares with the end of the stream and would let
        // this through inside a container.
        if (stream.Position() >= end && size >= 9) {
            Broken();
        }
        const std::string type(reinterpret_cast<const char*>(h + 4), 4);
        // The 64-bit size follows the type, so the header grows to 16 bytes and the smallest valid
        // size grows with it.
        if (size == 1) {
            std::uint8_t l[8];
            if (stream.Position() + 8 > end || !stream.ReadExact(l, 8)) {
                Broken();
            }
            const std::uint64_t large = BigEndian64(l);
            // A larger value would turn negative in the signed type used for positions.
            if (large > static_cast<std::uint64_t>(INT64_MAX)) {
                Broken();
            }
            size = static_cast<std::int64_t>(large);
            headerSize = 16;
        } else if (size == 0) {
            // Size 0 runs to the end of the stream, not of the enclosing container, so this atom
            // is also the last one the current loop visits.
            size = streamSize - position;
        }
        // An atom smaller than its header would never be left; one past the end is broken.
        if (size < headerSize || size > streamSize - position) {
            Broken();
        }
        const std::int64_t atomEnd = position + size;
        // Its version and flags come before the first child. The recursive call starts at the
        // current stream position, so they must be skipped first.
        if (type == "meta") {
            stream.Skip(4);
        }
        if (IsContainer(type)) {
            Parse(stream, cancel, atomEnd, stream.Position(), depth + 1);
        } else if (TagNames().count(type) != 0) {
            ReadValueAtom(stream, type, size);
        } else if (type == "mvhd") {
            ReadMovieHeader(stream);
        } else if (type == "tkhd") {
            ReadTrackHeader(stream, size - headerSize);
        }
        // The next atom is found from the size alone, regardless of how much of this one was read.
        position = atomEnd;
        if (type == "udta") {
            position += 4;
        }
    }
}

// Handles three layouts: a nested "data" atom with a 16-byte header, a 16-bit length and language
// before the text, and for "name" the bare text. Each branch leaves the stream at the first byte
// of the value and sets its length; the code after them is shared.
void TZemMpeg4Parser::ReadValueAtom(MediaStream& stream, const std::string& type,
                                    std::int64_t atomSize) {
    // Only what the atom holds is read: a QuickTime text atom ("udta" of a .mov) may hold a
    // short value and nothing after it.
    const std::int64_t begin = stream.Position();
    const std::int64_t atomEnd = begin + atomSize - 8;
    std::uint8_t h[16];
    // Reads at most 16 bytes, and fewer for a small atom, so the layout can be recognised without
    // running into the next atom.
    const auto head = static_cast<std::size_t>(std::clamp<std::int64_t>(atomSize - 8, 0, 16));
    if (!stream.ReadExact(h, head)) {
        BadTag();
    }
    std::int64_t length = 0;
    bool utf8 = false;
    if (head >= 8 && std::memcmp(h + 4, "data", 4) == 0) {
        // The "data" marker was found but its header is cut short, so there is no value to locate.
        if (head < 16) {
            BadTag();
        }
        // The stored size counts the 16 header bytes: a size of 21 leaves a text of 5 bytes.
        length = std::int64_t{BigEndian32(h)} - 16;
        utf8 = true;
    } else if (type != "name") {
        // Length (2) and language (2); a packed ISO 639 code (0x400 and above) means UTF-8.
        if (head < 4) {
            BadTag();
        }
        // The look-ahead may have read up to 16 bytes, while the text starts right after the 4
        // bytes of length and language.
        stream.Seek(begin + 4);
        length = BigEndian16(h);
        utf8 = BigEndian16(h + 2) >= 0x400;
    } else {
        // No header comes before the text, so reading starts over at the beginning of the data.
        // The bytes are passed on without conversion.
        stream.Seek(begin);
        length = atomSize - 8;
    }
    // Happens when a "data" atom states a size below its own 16-byte header.
    if (length < 0) {
        BadTag();
    }
    const std::int64_t valueStart = stream.Position();
    // A stated length that runs past the atom is cut back to it, so the value takes no bytes from
    // the next atom.
    length = std::min(length, atomEnd - valueStart);
    std::string value;
    // The genre is a 16-bit number counted from 1, not text. A number outside 1 to 148 is reported
    // as an empty value rather than treated as an error.
    if (type == "gnre") {
        std::uint8_t g[2];
        if (length < 2 || !stream.ReadExact(g, 2)) {
            BadTag();
        }
        const int n = BigEndian16(g);
        value = n >= 1 && n <= 148 ? GenreNames()[n - 1] : std::string();
    } else {
        // Long texts are cut at the limit, and the text ends at the first zero byte. The buffer
        // shrinks to what was actually read, so a truncated file gives a shorter value.
        std::string bytes(static_cast<std::size_t>(std::min(length, kMaxValue)), '\0');
        bytes.resize(stream.Read(bytes.data(), bytes.size()));
        value = bytes.substr(0, bytes.find('\0'));
        // A value of blanks and control characters alone is not reported, so the callback does not
        // receive it as a tag.
        if (TrimControls(value).empty()) {
            stream.Seek(valueStart + length);
            return;
        }
        if (utf8) {
            value = AnsiFromUtf8(value);
        }
    }
    // The lookup cannot fail, because Parse calls this method only for types found in the same
    // table.
    m_callback(TagNames().at(type), value);
    stream.Seek(valueStart + length);
}

// Reports the duration in whole seconds: the header gives it in units of a time scale, and the
// division drops the fraction. A duration of 2999 at 600 units per second gives 4.
void TZemMpeg4Parser::ReadMovieHeader(MediaStream& stream) {
    std::uint8_t b[32];
    if (!stream.ReadExact(b, 4)) {
        Broken();
    }
    // Version 1 stores the two times before the scale and the duration as 64-bit numbers. That
    // makes 16 bytes to skip instead of 8, then 4 of scale and 8 of duration instead of 4 and 4.
    const bool wide = b[0] == 1;
    stream.Skip(wide ? 16 : 8);
    if (!stream.ReadExact(b, wide ? 12 : 8)) {
        Broken();
    }
    std::uint32_t scale = BigEndian32(b);
    // A scale of 0 would divide by zero; with 1 the duration is taken as seconds.
    if (scale < 1) {
        scale = 1;
    }
    const std::uint64_t duration = wide ? BigEndian64(b + 4) : BigEndian32(b + 4);
    m_callback("Duration", std::to_string(duration / scale));
}

// Unlike the movie header, a track header that is too short is passed over without an error, so
// the rest of the file is still read.
void TZemMpeg4Parser::ReadTrackHeader(MediaStream& stream, std::int64_t dataSize) {
    std::uint8_t b[96];
    if (dataSize < 84 || !stream.ReadExact(b, 1)) {
        return;  // too short for its sizes: nothing to report
    }
    // The offset lies 4 bytes before the width, at the last number of the matrix: 4 + 20 + 52 = 76
    // is the width's place in version 0, and 4 + 32 + 52 = 88 in version 1.
    const std::size_t at = b[0] == 1 ? 84 : 72;
    // The version byte is already in the buffer, so at + 11 more bytes complete the header through
    // the height. For version 1 that makes 96, exactly the buffer size.
    if (dataSize < static_cast<std::int64_t>(at) + 12 || !stream.ReadExact(b + 1, at + 11)) {
        return;
    }
    // Adding half a unit before dropping the 16 fraction bits rounds to the nearest pixel:
    // 0x01DF8000 is 479.5 and gives 480. The sum is made in 64 bits, so the largest 32-bit value
    // does not wrap to 0.
    const std::uint64_t width = (std::uint64_t{BigEndian32(b + at + 4)} + 0x8000) >> 16;
    const std::uint64_t height = (std::uint64_t{BigEndian32(b + at + 8)} + 0x8000) >> 16;
    // Both sides must be above zero, so an audio track reports nothing and does not replace the
    // size of a video track. Width and height are reported as a pair.
    if (width > 0 && height > 0) {
        m_callback("Width", std::to_string(width));
        m_callback("Height", std::to_string(height));
    }
}

}  // namespace ZemMedia
