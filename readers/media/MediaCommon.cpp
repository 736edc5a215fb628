// The byte sources, the cursor, the property list and the helpers shared by the media readers.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/Locale.h"
#include "platform/Utf16.h"
#include "readers/media/MediaInfo.h"
#include "readers/media/MediaStream.h"

namespace ZemMedia {

// Copies what is available from the position on and returns that count, so a short or zero result
// means the end of the block, not an error. With 10 bytes held, a request for 8 at position 6
// copies 4.
std::size_t MemorySource::ReadAt(std::int64_t position, void* buffer, std::size_t count) const {
    if (count == 0 || position < 0 || static_cast<std::uint64_t>(position) >= m_size) {
        return 0;
    }
    const std::size_t n = std::min(count, m_size - static_cast<std::size_t>(position));
    std::memcpy(buffer, m_data + position, n);
    return n;
}

// Accepts regular files only, because reads rely on a fixed size and on positioned access, which a
// directory or a pipe would not give.
FileSource::FileSource(const std::string& path) {
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // A constructor that throws gets no destructor call, so the descriptor of an opened but
        // rejected file has to be closed here.
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = -1;
        throw EZemFileInfoOpenFileError("Cannot open file \"" + path + "\"");
    }
    m_size = st.st_size;
}

FileSource::~FileSource() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

// Uses positioned reads, which leave the descriptor's own offset alone; the cursor lives in
// MediaStream instead. The size taken at opening bounds the loop, so data appended later is not
// seen.
std::size_t FileSource::ReadAt(std::int64_t position, void* buffer, std::size_t count) const {
    std::size_t done = 0;
    while (done < count && position >= 0 && position + static_cast<std::int64_t>(done) < m_size) {
        const ssize_t n = ::pread(m_fd, static_cast<char*>(buffer) + done, count - done,
                                  position + static_cast<std::int64_t>(done));
        // A read interrupted by a signal before it delivered anything is repeated; other errors
        // and an early end of file stop the loop, and the bytes gathered so far are returned.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void MediaStream::Skip(std::int64_t count) {
    // Saturating: a size from the file never wraps the position.
    if (count > 0 && m_position > INT64_MAX - count) {
        m_position = INT64_MAX;
    } else {
        m_position += count;
    }
}

// Moves the cursor by the bytes delivered, not by those asked for. A cursor skipped past the end
// stays there and reads give 0; one moved before the start also reads nothing.
std::size_t MediaStream::Read(void* buffer, std::size_t count) {
    if (m_position < 0) {
        return 0;
    }
    const std::size_t n = m_source.ReadAt(m_position, buffer, count);
    m_position += static_cast<std::int64_t>(n);
    return n;
}

// Gives 0 rather than a negative number when the cursor lies outside the source, so callers can
// use the result as a limit for buffer sizes.
std::int64_t MediaStream::Remaining() const {
    const std::int64_t size = Size();
    if (m_position < 0 || m_position >= size) {
        return 0;
    }
    return size - m_position;
}

// Names are unique: a second Set replaces the value in its old place, and a new name goes to the
// end, which keeps the order of first insertion.
void MediaProperties::Set(const std::string& name, const std::string& value) {
    for (auto& item : m_items) {
        if (item.first == name) {
            item.second = value;
            return;
        }
    }
    m_items.emplace_back(name, value);
}

// Leaves the value untouched when the name is absent; Get relies on this to return an empty string
// for an unknown name.
bool MediaProperties::TryGet(const std::string& name, std::string& value) const {
    for (const auto& item : m_items) {
        if (item.first == name) {
            value = item.second;
            return true;
        }
    }
    return false;
}

std::string MediaProperties::Get(const std::string& name) const {
    std::string value;
    TryGet(name, value);
    return value;
}

// The source closes its file when this method ends, also when the parser throws. It is declared
// first and therefore outlives the stream that reads from it.
void MediaFileInfo::LoadFromFile(const std::string& path, const volatile std::int32_t* cancel) {
    FileSource source(path);
    MediaStream stream(source);
    LoadFromStream(stream, cancel);
}

// A null flag means the load cannot be cancelled. The flag is volatile because it may change while
// a load is running, so each check reads it again.
void MediaFileInfo::CheckCancel(const volatile std::int32_t* cancel) {
    if (cancel != nullptr && *cancel) {
        throw EZemFileInfoCancelError();
    }
}

void TZemFileInfoAudio::FillProperties() {
    m_properties.Set("Album", Album);
    m_properties.Set("Artist", Artist);
    m_properties.Set("Comment", Comment);
    // A year or duration of -1 stands for unknown and is stored as an empty text, so the property
    // exists either way; 0 is a real value and is stored as "0".
    m_properties.Set("Date", Year == -1 ? std::string() : DecimalText(Year));
    m_properties.Set("Duration", Duration == -1 ? std::string() : DecimalText(Duration));
    m_properties.Set("Genre", Genre);
    m_properties.Set("Title", Title);
}

// Halves go to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
// NaN, infinities and values outside the 32-bit range give 0, since converting them to an integer
// would be undefined.
std::int32_t RoundHalfEven(double value) {
    if (!std::isfinite(value) || value > INT32_MAX || value < INT32_MIN) {
        return 0;
    }
    return static_cast<std::int32_t>(std::nearbyint(value));
}

std::string DecimalText(std::int64_t value) {
    return std::to_string(value);
}

// Accepts an optional sign followed by digits and nothing else, so an empty text, a lone sign or a
// blank fails. The output is written only on success.
bool TryDecimal(const std::string& text, std::int32_t& value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size()) {
        return false;
    }
    std::int64_t result = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        result = result * 10 + (text[i] - '0');
        // Stopping here keeps the 64-bit sum from overflowing on long digit strings. One more than
        // the largest positive value is let through because "-2147483648" needs it; without the
        // minus sign the range check after the loop rejects it.
        if (result > INT32_MAX + std::int64_t{1}) {
            return false;
        }
    }
    result = negative ? -result : result;
    if (result > INT32_MAX || result < INT32_MIN) {
        return false;
    }
    value = static_cast<std::int32_t>(result);
    return true;
}

// Strips blanks and control characters, zero bytes included, from both ends but keeps inner ones,
// such as line breaks between joined comments. The unsigned cast keeps bytes from 0x80 up from
// counting as negative and being trimmed.
std::string TrimControls(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') {
        ++begin;
    }
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') {
        --end;
    }
    return text.substr(begin, end - begin);
}

std::string AnsiFromUtf16(const std::u16string& text) {
    return platform::WideToAnsi(text);
}

std::string AnsiFromUtf8(const std::string& text) {
    return platform::WideToAnsi(platform::Utf8ToUtf16(text));
}

// The order is part of the data: the MPEG-4 reader uses a stored genre number minus 1 as the
// index, so 1 is "Blues" and 18 is "Rock". It accepts numbers up to 148, the length of this list;
// removing or moving an entry would break both.
const std::vector<std::string>& GenreNames() {
    // clang-format off
    static const std::vector<std::string> names = {
        "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz",
        "Metal", "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno",
        "Industrial", "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno",
        "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk", "Fusion", "Trance", "Classical",
        "Instrumental", "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise", "AlternRock",
        "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop", "Instrumental Rock",
        "Ethnic", "Gothic", "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk",
        "Eurodance", "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta", "Top 40",
        "Christian Rap", "Pop/Funk", "Jungle", "Native American", "Cabaret", "New Wave",
        "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal", "Acid Punk",
        "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock", "Folk", "Folk-Rock",
        "National Folk", "Swing", "Fast Fusion", "Bebob", "Latin", "Revival", "Celtic",
        "Bluegrass", "Avantgarde", "Gothic Rock", "Progressive Rock", "Psychedelic Rock",
        "Symphonic Rock", "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic",
        "Humour", "Speech", "Chanson", "Opera", "Chamber Music", "Sonata", "Symphony",
        "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam", "Club", "Tango", "Samba",
        "Folklore", "Ballad", "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock",
        "Drum Solo", "A capella", "Euro-House", "Dance Hall", "Goa", "Drum & Bass", "Club-House",
        "Hardcore", "Terror", "Indie", "BritPop", "Negerpunk", "Polsk Punk", "Beat",
        "Christian Gangsta Rap", "Heavy Metal", "Black Metal", "Crossover",
        "Contemporary Christian", "Christian Rock", "Merengue", "Salsa", "Trash Metal", "Anime",
        "JPop", "Synthpop"};
    // clang-format on
    return names;
}

}  // namespace ZemMedia
