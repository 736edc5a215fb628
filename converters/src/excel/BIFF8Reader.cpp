/*
 * Turns the BIFF8 or BIFF5 stream of an Excel workbook into a flat table of sheets, rows and cell
 * texts. Records are taken in turn: those about the whole book set the code page, date system,
 * formats, sheet list and shared strings, and the cell records after them are read by that state,
 * so the order in the stream matters. Cells keep offsets into two text pools instead of texts.
 * After the last record they are sorted and written out. An encrypted, damaged or stopped book
 * ends the reading early.
 */
#include "excel/BIFF8Reader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "VrelCharset/Charset.h"
#include "platform/Locale.h"

namespace DudovOduvuzaruvNS {

namespace {

// Record types.
constexpr std::uint16_t kFormula = 0x0006;
constexpr std::uint16_t kEOF = 0x000A;
constexpr std::uint16_t kDateMode = 0x0022;
constexpr std::uint16_t kCodePage = 0x0042;
constexpr std::uint16_t kFilePass = 0x002F;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kMulRK = 0x00BD;
constexpr std::uint16_t kRString = 0x00D6;
constexpr std::uint16_t kXF = 0x00E0;
constexpr std::uint16_t kSST = 0x00FC;
constexpr std::uint16_t kLabelSST = 0x00FD;
constexpr std::uint16_t kDimensions = 0x0200;
constexpr std::uint16_t kNumber = 0x0203;
constexpr std::uint16_t kLabel = 0x0204;
constexpr std::uint16_t kBoolErr = 0x0205;
constexpr std::uint16_t kString = 0x0207;
constexpr std::uint16_t kRK = 0x027E;
constexpr std::uint16_t kFormat = 0x041E;
constexpr std::uint16_t kBOF = 0x0809;

constexpr std::uint16_t kBIFF5 = 0x0500;
constexpr std::uint16_t kBIFF8 = 0x0600;
// The longest record BIFF8 allows (BIFF5 allows less); the stream ends at a longer one.
constexpr std::uint32_t kMaxRecord = 8224;
// More shared strings than this, or a sheet declaring more cells than a quarter of a
// gigabyte would hold at 16 bytes a cell, are taken for a damaged file.
constexpr std::uint32_t kMaxSharedStrings = 1u << 20;
// This is 16,777,216 cells, which a sheet of 65,536 rows by 256 columns just reaches; Read refuses
// only what lies above it.
constexpr double kMaxDeclaredCells = 256.0 * 1024.0 * 1024.0 / 16.0;
// The number formats of this many cell formats are kept, and this many date formats; cells
// of later ones are numbers.
constexpr std::size_t kMaxCellFormats = 8192;
constexpr std::size_t kMaxDateFormats = 2048;

// Little-endian and built from single bytes, so the address need not be aligned. No bounds are
// checked here: the caller has to compare the record's size first.
std::uint16_t U16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t U32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The eight bytes are taken as the host's own double, which needs a little-endian IEEE 754 host;
// memcpy allows an unaligned address.
double F64(const unsigned char* p) {
    double value = 0;
    std::memcpy(&value, p, 8);
    return value;
}

// A view into the stream with no bytes copied, so it holds only while the stream's string lives
// unchanged.
struct Record {
    std::uint16_t type = 0;
    std::uint32_t offset = 0;  // of its header in the stream
    const unsigned char* data = nullptr;
    std::uint32_t size = 0;
};

// The stream's records in turn. The stream ends after its last whole record, at a record of
// type and length 0 (a filler that some writers leave), or at one longer than BIFF8 allows.
class Records {
public:
    explicit Records(const std::string& stream)
        : m_data(reinterpret_cast<const unsigned char*>(stream.data())), m_size(stream.size()) {}

    // On false the record and the position stay as they were. A broken record therefore looks like
    // the end of the stream, and what came before it still gives a table.
    bool Next(Record& record) {
        // m_at never passes m_size, so the subtractions cannot wrap; this test has to come before
        // the one that takes 4 more off. The second condition keeps the offset within Record's 32
        // bits.
        if (m_size - m_at < 4 || m_at > 0xFFFFFFFFu) {
            return false;
        }
        const std::uint16_t type = U16(m_data + m_at);
        const std::uint16_t size = U16(m_data + m_at + 2);
        if ((type == 0 && size == 0) || size > kMaxRecord || m_size - m_at - 4 < size) {
            return false;
        }
        record.type = type;
        record.offset = static_cast<std::uint32_t>(m_at);
        record.data = m_data + m_at + 4;
        record.size = size;
        m_at += 4 + static_cast<std::size_t>(size);
        return true;
    }
    // The type of the next record (0 at the end).
    std::uint16_t NextType() const { return m_size - m_at >= 4 ? U16(m_data + m_at) : 0; }

private:
    const unsigned char* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// Appends UTF-16 text as UTF-8, up to its first NUL; a lone surrogate becomes U+FFFD.
void AppendUtf8(const std::u16string& units, std::string& out) {
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t c = units[i];
        if (c == 0) {
            return;
        }
        // Two surrogates make one character: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600, written as F0 9F 98 80.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
}

// The data of a record and of the CONTINUE records after it, read as one: a text whose
// characters go on in the next piece starts that piece with a new option byte (whether its
// characters there are one byte or two).
class Pieces {
public:
    // Call Reset for a record and Add for its CONTINUE records before the first read. Only
    // pointers are kept, so the stream has to outlive the reading.
    void Reset(const unsigned char* data, std::uint32_t size) {
        m_pieces.clear();
        m_pieces.push_back({data, size});
        m_piece = 0;
        m_at = 0;
    }
    void Add(const Record& record) { m_pieces.push_back({record.data, record.size}); }

    // A number may be split between two pieces, with no option byte at the break. Word and Long
    // are therefore put together from single bytes instead of being read from the buffer at once.
    bool Byte(std::uint8_t& value) {
        if (!Ready()) {
            return false;
        }
        value = m_pieces[m_piece].data[m_at++];
        return true;
    }
    bool Word(std::uint16_t& value) {
        std::uint8_t low = 0;
        std::uint8_t high = 0;
        if (!Byte(low) || !Byte(high)) {
            return false;
        }
        value = static_cast<std::uint16_t>(low | high << 8);
        return true;
    }
    bool Long(std::uint32_t& value) {
        std::uint16_t low = 0;
        std::uint16_t high = 0;
        if (!Word(low) || !Word(high)) {
            return false;
        }
        value = low | static_cast<std::uint32_t>(high) << 16;
        return true;
    }
    // Crosses as many pieces as needed and, as with numbers, expects no option byte at a break. A
    // count of 0 succeeds even at the very end.
    bool Skip(std::uint64_t count) {
        while (count > 0) {
            if (!Ready()) {
                return false;
            }
            const std::uint64_t step =
                std::min<std::uint64_t>(count, m_pieces[m_piece].size - m_at);
            m_at += static_cast<std::uint32_t>(step);
            count -= step;
        }
        return true;
    }
    // The string's header: its character count, whether they take two bytes, and how many
    // bytes of formatting runs and phonetic data follow its characters.
    bool Header(std::uint32_t& count, bool& wide, std::uint64_t& extra) {
        std::uint16_t characters = 0;
        std::uint8_t flags = 0;
        if (!Word(characters) || !Byte(flags)) {
            return false;
        }
        count = characters;
        wide = (flags & 0x01) != 0;
        extra = 0;
        std::uint16_t runs = 0;
        std::uint32_t phonetic = 0;
        // These counts stand between the option byte and the characters, so they have to be read
        // even for a caller that has no use for the extra bytes.
        if ((flags & 0x08) != 0 && !Word(runs)) {
            return false;
        }
        if ((flags & 0x04) != 0 && !Long(phonetic)) {
            return false;
        }
        // A run takes four bytes: 2 runs and 10 phonetic bytes give 4 * 2 + 10 = 18. The sum is
        // made in 64 bits so that it cannot overflow.
        extra = 4u * static_cast<std::uint64_t>(runs) + phonetic;
        return true;
    }
    // Works stretch by stretch and replaces what `units` held. With 5 one-byte characters due and
    // 3 bytes left in the piece, it takes 3, moves to the next piece, reads the option byte there,
    // and takes the other 2 as two bytes each if bit 0 is set. On false, `units` may hold a part
    // of the text.
    bool Characters(std::uint32_t count, bool wide, std::u16string& units) {
        units.clear();
        while (count > 0) {
            // Ready would step into the next piece without telling that an option byte has to be
            // read there, so the step is made by hand. This also covers a header that ends exactly
            // where its piece ends.
            if (m_at >= m_pieces[m_piece].size) {
                if (m_piece + 1 >= m_pieces.size()) {
                    return false;
                }
                ++m_piece;
                m_at = 0;
                std::uint8_t flags = 0;
                if (!Byte(flags)) {
                    return false;
                }
                wide = (flags & 0x01) != 0;
                continue;
            }
            const unsigned char* at = m_pieces[m_piece].data + m_at;
            const std::uint32_t left = m_pieces[m_piece].size - m_at;
            if (wide) {
                const std::uint32_t n = std::min(count, left / 2);
                if (n == 0) {
                    return false;  // half a character
                }
                for (std::uint32_t i = 0; i < n; ++i) {
                    units += static_cast<char16_t>(U16(at + 2 * i));
                }
                m_at += 2 * n;
                count -= n;
            } else {
                const std::uint32_t n = std::min(count, left);
                for (std::uint32_t i = 0; i < n; ++i) {
                    units += static_cast<char16_t>(at[i]);
                }
                m_at += n;
                count -= n;
            }
        }
        return true;
    }

private:
    struct Piece {
        const unsigned char* data;
        std::uint32_t size;
    };
    // Passes used-up and empty pieces. At the end it stays on the last one, so m_piece remains a
    // valid index.
    bool Ready() {
        while (m_piece < m_pieces.size() && m_at >= m_pieces[m_piece].size) {
            if (m_piece + 1 >= m_pieces.size()) {
                return false;
            }
            ++m_piece;
            m_at = 0;
        }
        return m_piece < m_pieces.size();
    }
    std::vector<Piece> m_pieces;
    std::size_t m_piece = 0;
    std::uint32_t m_at = 0;
};

using NumberKind = CellNumberKind;
constexpr NumberKind kPlain = NumberKind::kNumber;
constexpr NumberKind kDate = NumberKind::kDate;
constexpr NumberKind kDateTime = NumberKind::kDateTime;
constexpr NumberKind kTime = NumberKind::kTime;

// A format text is of a date when its codes hold years and months or months and days, of a
// date and time with years, months, days and hours, of a time with hours and minutes or
// minutes and seconds. Codes are the letters outside quoted texts, escaped and padding
// characters, "AM/PM" and "A/P" and bracketed parts (colours, conditions, currencies), but for
// the elapsed times "[h]", "[mm]" and "[ss]".
NumberKind KindOfFormat(const std::string& text) {
    // M stands for months and for minutes, so one counter takes both, and the tests at the end
    // decide by the letters found with it.
    int y = 0, m = 0, d = 0, h = 0, s = 0;
    const auto count = [&](char c) {
        switch (c) {
            case 'Y':
            case 'y':
                ++y;
                break;
            case 'M':
            case 'm':
                ++m;
                break;
            case 'D':
            case 'd':
                ++d;
                break;
            case 'H':
            case 'h':
                ++h;
                break;
            case 'S':
            case 's':
                ++s;
                break;
            default:
                break;
        }
    };
    // `word` has to be in capitals, as only the format's own letters are raised. `at` must not
    // pass the end of the text, or the subtraction would wrap.
    const auto startsWith = [&](std::size_t at, const char* word) {
        const std::size_t length = std::strlen(word);
        if (text.size() - at < length) {
            return false;
        }
        for (std::size_t i = 0; i < length; ++i) {
            if (std::toupper(static_cast<unsigned char>(text[at + i])) != word[i]) {
                return false;
            }
        }
        return true;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            const std::size_t close = text.find('"', i + 1);
            // Without a closing quote the rest of the text counts as quoted and the loop ends.
            i = close == std::string::npos ? text.size() : close;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;
        } else if (c == '[') {
            const std::size_t close = text.find(']', i + 1);
            const std::size_t end = close == std::string::npos ? text.size() : close;
            // Only a single letter, alone or repeated, counts: "[hh]" adds one hour code, while
            // "[Red]" is passed over, so that its d is not taken for a day.
            const std::string inside = text.substr(i + 1, end - i - 1);
            if (!inside.empty() && inside.find_first_not_of(inside[0]) == std::string::npos &&
                std::strchr("hHmMsS", inside[0]) != nullptr) {
                count(inside[0]);
            }
            i = end;
        } else if (startsWith(i, "AM/PM")) {
            // The loop's own step takes the fifth character. Skipping keeps the M's from being
            // counted: "h AM/PM" has hours alone and stays a plain number.
            i += 4;
        } else if (startsWith(i, "A/P")) {
            i += 2;
        } else {
            count(c);
        }
    }
    // The fullest pattern has to be tested first, since "m/d/yy h:mm" would also pass the date
    // test and the time test below.
    if (y && m && d && h) {
        return kDateTime;
    }
    if ((y && m) || (m && d)) {
        return kDate;
    }
    if ((h && m) || (m && s)) {
        return kTime;
    }
    return kPlain;
}

// Day numbers count whole days from 1 January of year 0 of a calendar whose leap years are
// those divisible by four (as the workbooks' own day numbers are kept: 1900 is a leap year).
constexpr int kDaysBefore[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

// (y + 3) / 4 counts the leap years before year y, year 0 among them. 1900-01-01 is 365 * 1900 +
// 475 = 693975.
std::int64_t DayNumber(int year, int month, int day) {
    const std::int64_t y = year;
    return 365 * y + (y + 3) / 4 + kDaysBefore[year % 4 == 0][month - 1] + day - 1;
}

// The inverse of DayNumber, for numbers of 0 and more. Four years make 1461 days and the first of
// them is the leap year, so 366 days come off once and then 365 at a time. Day 60 of the 1900
// system is 693975 + 59 = 694034: 475 groups of four years lead to 1900, the 59 days left fall
// into February, and the result is 1900-02-29.
void FromDayNumber(std::int64_t number, int& year, int& month, int& day) {
    std::int64_t y = 4 * (number / 1461);
    std::int64_t rest = number % 1461;
    if (rest >= 366) {
        rest -= 366;
        ++y;
        while (rest >= 365) {
            rest -= 365;
            ++y;
        }
    }
    const int leap = y % 4 == 0;
    int m = 1;
    while (m < 12 && rest >= kDaysBefore[leap][m]) {
        ++m;
    }
    year = static_cast<int>(y);
    month = m;
    day = static_cast<int>(rest - kDaysBefore[leap][m - 1] + 1);
}

// The whole days of a number as a 32-bit count; a number out of that range (or not a number)
// counts as the least.
int WholeDays(double value) {
    // Rounded down and not towards zero, so that the fraction left to the caller is not negative:
    // -0.25 is day -1 and 0.75 of a day.
    const double days = std::floor(value);
    // The range test is negated so that a NaN, which fails every comparison, ends here too.
    // DateText shows the result as its first day.
    if (!(days >= -2147483648.0 && days <= 2147483647.0)) {
        return INT_MIN;
    }
    return static_cast<int>(days);
}

// Day `count` of the date system: day 1 is 1900-01-01 (1904-01-02 in the 1904 system), and
// counts below 1 stand for that first day.
int DateText(int count, bool system1904, char (&text)[64]) {
    int year = system1904 ? 1904 : 1900;
    int month = 1;
    int day = system1904 ? 2 : 1;
    // Count 1 is the starting date itself, so count - 1 days are added; in the 1900 system 61
    // gives 1900-03-01. Even the largest count gives a year of only seven digits, which leaves
    // room in the buffer for a time after the date.
    if (count > 1) {
        FromDayNumber(DayNumber(year, month, day) + (static_cast<std::int64_t>(count) - 1), year,
                      month, day);
    }
    return std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
}

// The time of day of a day's fraction, to the nearest second.
int TimeText(double fraction, char* text, std::size_t size) {
    double seconds = 24 * 60 * 60;
    seconds *= fraction;
    // Rounding keeps a time whose binary fraction falls just short of a second from showing one
    // second less. 0.75 of a day is 64800 seconds, or 18:00:00.
    int secs = static_cast<int>(std::lround(seconds));
    const int hours = secs / 3600;
    secs -= hours * 3600;
    const int minutes = secs / 60;
    secs -= minutes * 60;
    return std::snprintf(text, size, "%02d:%02d:%02d", hours, minutes, secs);
}

// Offsets and not pointers, because the text pools move in memory as they grow. A shared cell
// leaves `size` at 0; its size is looked up in m_sharedAt.
struct Cell {
    std::uint32_t row;
    std::uint16_t column;
    bool shared;          // a shared string (`start` its number) or a text of the reader's own
    std::uint32_t start;  // in the own texts
    std::uint32_t size;
};

struct Sheet {
    std::string name;
    std::uint32_t offset = 0;  // of its BOF record
    bool declared = false;     // whether its size was declared
    std::uint32_t rows = 0;
    std::uint32_t columns = 0;
    // In the order of their records until WriteTable sorts them.
    std::vector<Cell> cells;
};

// Serves one book: nothing resets the state between two calls of Read. The limit holds for the
// shared texts, the own texts and the table each by itself, not for their sum. The stop flag stays
// the caller's and has to outlive the reader.
class Reader {
public:
    Reader(const std::string& book, unsigned precision, const bool& stop, std::size_t limit)
        : m_records(book), m_precision(precision), m_stop(stop), m_limit(limit) {}

    BIFF8Outcome Read(std::string& table);

private:
    BIFF8Outcome Globals(const Record& record);
    BIFF8Outcome CellRecord(const Record& record);
    bool ReadSharedStrings(const Record& record);
    bool AddCell(std::uint32_t row, std::uint32_t column, std::size_t start);
    bool AddSharedCell(std::uint32_t row, std::uint32_t column, std::uint32_t index);
    NumberKind KindOfCellFormat(std::uint16_t xf);
    void NumberText(double value, std::uint16_t xf);
    void RKText(std::uint32_t rk, std::uint16_t xf);
    bool Text(Pieces& pieces, std::string& out);
    // A BIFF5 text: its length (one byte or two) and its bytes in the book's code page.
    bool ByteText(const unsigned char* data, std::uint32_t size, unsigned lengthBytes,
                  std::string& out);
    // The same for a cell's text, whose bytes may go on in the CONTINUE records after it.
    bool CellByteText(const unsigned char* data, std::uint32_t size, std::string& out);
    bool WriteTable(std::string& table);

    Records m_records;
    unsigned m_precision;
    const bool& m_stop;
    std::size_t m_limit;

    bool m_1904 = false;
    bool m_biff5 = false;
    // Stays at this value until a CODEPAGE record changes it; only BIFF5 texts use it.
    std::uint16_t m_codePage = 1252;
    std::vector<Sheet> m_sheets;
    std::unordered_map<std::uint32_t, int> m_sheetAt;  // by offset: the first sheet there
    // The sheet whose substream is being read. It is -1 in the book's own substream and in one
    // that no BOUNDSHEET record named, where a cell counts as damage.
    int m_active = -1;
    std::string m_shared;  // the shared strings' texts, one after the other
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_sharedAt;  // start, size
    bool m_sharedRead = false;
    std::string m_own;  // the texts of the other cells
    std::vector<std::uint16_t> m_cellFormats;
    // Pairs of format index and kind, in record order; of two pairs for one index the first holds.
    std::vector<std::pair<std::uint16_t, NumberKind>> m_dateFormats;
    std::vector<std::int8_t> m_kinds;  // of the cell formats, -1 before it was looked up
    // A formula whose text result follows in a STRING record.
    bool m_pendingString = false;
    std::uint32_t m_pendingRow = 0;
    std::uint32_t m_pendingColumn = 0;
    Pieces m_pieces;
    std::u16string m_units;
    std::basic_string<unsigned char> m_joined;  // a BIFF5 text and its CONTINUE records
};

// Leaves formatting runs and phonetic data unread, so it suits only a text that ends its record.
// On false nothing has been added to `out`.
bool Reader::Text(Pieces& pieces, std::string& out) {
    std::uint32_t count = 0;
    bool wide = false;
    std::uint64_t extra = 0;
    if (!pieces.Header(count, wide, extra) || !pieces.Characters(count, wide, m_units)) {
        return false;
    }
    AppendUtf8(m_units, out);
    return true;
}

bool Reader::ByteText(const unsigned char* data, std::uint32_t size, unsigned lengthBytes,
                      std::string& out) {
    if (size < lengthBytes) {
        return false;
    }
    const std::uint32_t length = lengthBytes == 1 ? data[0] : U16(data);
    // A length that runs past the data is damage; nothing is added then.
    if (size - lengthBytes < length) {
        return false;
    }
    const auto* bytes = data + lengthBytes;
    switch (m_codePage) {
        case 437:
        case 850:
        case 10000:
        case 0x8000: {
            // The DOS and Macintosh code pages, through the charset library.
            const Vrel::CHARSET charset = m_codePage == 437   ? Vrel::CHARSET_IBM437
                                          : m_codePage == 850 ? Vrel::CHARSET_IBM850
                                                              : Vrel::CHARSET_MAC;
            // Room for one UTF-16 unit a byte. The converter takes and reports its output size in
            // bytes, hence 2 * length and written / 2.
            m_units.assign(length, u'\0');
            std::uint32_t used = 0;
            std::uint32_t written = 0;
            VrelCharset::Conv::MbToWcConversionFunction(charset)(
                bytes, length, used, reinterpret_cast<unsigned char*>(m_units.data()), 2 * length,
                written, false, false);
            m_units.resize(written / 2);
            break;
        }
        default:
            // The Windows code pages; another (or none) is taken for 1252.
            m_units = platform::CodePageToWide(
                m_codePage, std::string_view(reinterpret_cast<const char*>(bytes), length));
            break;
    }
    AppendUtf8(m_units, out);
    return true;
}

bool Reader::CellByteText(const unsigned char* data, std::uint32_t size, std::string& out) {
    if (m_records.NextType() != kContinue) {
        return ByteText(data, size, 2, out);
    }
    // BIFF5 puts no option byte at a break, so the parts are simply joined. Reading them here also
    // takes them off the stream, and Read goes on after them.
    m_joined.assign(data, data + size);
    Record next;
    while (m_records.NextType() == kContinue && m_records.Next(next)) {
        m_joined.append(next.data, next.data + next.size);
    }
    return ByteText(m_joined.data(), static_cast<std::uint32_t>(m_joined.size()), 2, out);
}

bool Reader::ReadSharedStrings(const Record& record) {
    if (record.size < 8) {
        return false;
    }
    const std::uint32_t count = U32(record.data + 4);
    if (count > kMaxSharedStrings) {
        return false;
    }
    // The CONTINUE records are gathered before the first string is read, because a string may
    // begin in one record and end in another.
    m_pieces.Reset(record.data + 8, record.size - 8);
    Record next;
    while (m_records.NextType() == kContinue && m_records.Next(next)) {
        m_pieces.Add(next);
    }
    // Strings that the table does not hold whole are missing: a cell that names one is
    // damaged.
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t characters = 0;
        bool wide = false;
        std::uint64_t extra = 0;
        // The characters go to m_units first, so a string cut short leaves no part of itself in
        // m_shared. If the table breaks off in its fourth string, indexes 0 to 2 still work and a
        // cell naming index 3 is damaged.
        if (!m_pieces.Header(characters, wide, extra) ||
            !m_pieces.Characters(characters, wide, m_units)) {
            break;
        }
        const std::size_t start = m_shared.size();
        AppendUtf8(m_units, m_shared);
        // Tested after each string, so the pool passes the limit by one string at most.
        if (m_shared.size() > m_limit) {
            return false;
        }
        m_sharedAt.emplace_back(static_cast<std::uint32_t>(start),
                                static_cast<std::uint32_t>(m_shared.size() - start));
        // The next header would otherwise be read from these bytes. If they are cut short, the
        // string just added stays, since its characters were whole.
        if (!m_pieces.Skip(extra)) {
            break;
        }
    }
    return true;
}

NumberKind Reader::KindOfCellFormat(std::uint16_t xf) {
    // A format number with no XF record kept, one past kMaxCellFormats included, shows its numbers
    // plainly.
    if (xf >= m_cellFormats.size()) {
        return kPlain;
    }
    // True at the first use and again after a FORMAT record has emptied the cache.
    if (m_kinds.size() != m_cellFormats.size()) {
        m_kinds.assign(m_cellFormats.size(), -1);
    }
    if (m_kinds[xf] >= 0) {
        return static_cast<NumberKind>(static_cast<int>(m_kinds[xf]));
    }
    const std::uint16_t format = m_cellFormats[xf];
    NumberKind kind = kPlain;
    // These built-in formats are decided by number alone; a FORMAT record with one of these
    // numbers does not change the kind.
    if (format >= 14 && format <= 17) {
        kind = kDate;
    } else if ((format >= 18 && format <= 21) || (format >= 45 && format <= 47)) {
        kind = kTime;
    } else if (format == 22) {
        kind = kDateTime;
    } else {
        for (const auto& [index, dateKind] : m_dateFormats) {
            if (index == format) {
                kind = dateKind;
                break;
            }
        }
    }
    // Since -1 means not looked up yet, the values of CellNumberKind have to lie between 0 and
    // 127.
    m_kinds[xf] = static_cast<std::int8_t>(static_cast<int>(kind));
    return kind;
}

void Reader::NumberText(double value, std::uint16_t xf) {
    char text[64];
    const std::size_t size =
        FormatCellValue(value, KindOfCellFormat(xf), m_1904, m_precision, text);
    m_own.append(text, size);
}

// An RK number: a 30-bit integer or the high 30 bits of a double, either of them perhaps
// a hundredth of the number. A whole integer of a date format is its day alone.
void Reader::RKText(std::uint32_t rk, std::uint16_t xf) {
    // Bit 1 marks an integer and bit 0 a hundredth. 10 is the integer 10 >> 2 = 2, and 0xFFFFFFFE
    // is -1, because the shift is made on the signed number.
    if ((rk & 0x03) == 0x02) {
        const int value = static_cast<std::int32_t>(rk) >> 2;
        char text[64];
        int size = 0;
        switch (KindOfCellFormat(xf)) {
            case kDate:
                size = DateText(value, m_1904, text);
                break;
            case kDateTime:
                size = DateText(value, m_1904, text);
                size += std::snprintf(text + size, sizeof text - size, " 00:00:00");
                break;
            case kTime:
                size = std::snprintf(text, sizeof text, "00:00:00");
                break;
            case kPlain:
                size = static_cast<int>(FormatCellNumber(value, m_precision, text));
                break;
        }
        m_own.append(text, static_cast<std::size_t>(std::max(size, 0)));
        return;
    }
    double value = 0;
    if ((rk & 0x02) != 0) {
        // 123.45 is kept as 12345 * 4 + 3 = 49383.
        value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2) / 100.0;
    } else {
        // The 30 bits become the top of a double whose other 34 bits are zero: 0x3FF00000 gives
        // 1.0, and 0x3FF00001 gives 0.01.
        const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, 8);
        if ((rk & 0x01) != 0) {
            value /= 100.0;
        }
    }
    NumberText(value, xf);
}

// To be called after the cell's text was added to m_own: `start` is the pool's length before that,
// and what has grown since is the text, perhaps empty. False means no current sheet, a place
// outside the declared size, or a pool over the limit; the callers turn it into damage.
bool Reader::AddCell(std::uint32_t row, std::uint32_t column, std::size_t start) {
    if (m_active < 0) {
        return false;
    }
    Sheet& sheet = m_sheets[static_cast<std::size_t>(m_active)];
    if (sheet.declared && (row >= sheet.rows || column >= sheet.columns)) {
        return false;
    }
    if (m_own.size() > m_limit) {
        return false;
    }
    sheet.cells.push_back({row, static_cast<std::uint16_t>(column), false,
                           static_cast<std::uint32_t>(start),
                           static_cast<std::uint32_t>(m_own.size() - start)});
    return true;
}

// The index is checked here so that WriteTable can use it as it is. The shared strings therefore
// have to stand before the cells that name them.
bool Reader::AddSharedCell(std::uint32_t row, std::uint32_t column, std::uint32_t index) {
    if (m_active < 0 || index >= m_sharedAt.size()) {
        return false;
    }
    Sheet& sheet = m_sheets[static_cast<std::size_t>(m_active)];
    if (sheet.declared && (row >= sheet.rows || column >= sheet.columns)) {
        return false;
    }
    sheet.cells.push_back({row, static_cast<std::uint16_t>(column), true, index, 0});
    return true;
}

// The records that describe the whole book (they may stand in any substream).
BIFF8Outcome Reader::Globals(const Record& record) {
    switch (record.type) {
        case kFilePass:
            // Ends the reading with its own outcome, so that the caller can tell an encrypted book
            // from a damaged one.
            return BIFF8Outcome::kEncrypted;
        case kCodePage:
            if (record.size < 2) {
                return BIFF8Outcome::kDamaged;
            }
            m_codePage = U16(record.data);
            return BIFF8Outcome::kDone;
        case kDateMode:
            if (record.size < 2) {
                return BIFF8Outcome::kDamaged;
            }
            m_1904 = U16(record.data) != 0;
            return BIFF8Outcome::kDone;
        case kBoundSheet: {
            if (m_biff5) {
                // Its offset, visibility and kind, and its name as a byte text.
                if (record.size < 6) {
                    return BIFF8Outcome::kDamaged;
                }
                Sheet sheet;
                sheet.offset = U32(record.data);
                if (!ByteText(record.data + 6, record.size - 6, 1, sheet.name)) {
                    return BIFF8Outcome::kDamaged;
                }
                // emplace keeps the first sheet when two name the same offset. The later one stays
                // in the list and is written with its name and no rows.
                m_sheetAt.emplace(sheet.offset, static_cast<int>(m_sheets.size()));
                m_sheets.push_back(std::move(sheet));
                return BIFF8Outcome::kDone;
            }
            if (record.size < 8) {
                return BIFF8Outcome::kDamaged;
            }
            Sheet sheet;
            sheet.offset = U32(record.data);
            const std::uint32_t count = record.data[6];
            const bool wide = record.data[7] != 0;
            // The count is one byte, so this sum cannot overflow. A wide name of 10 characters
            // needs 8 + 20 = 28 bytes.
            if (record.size < 8 + count * (wide ? 2u : 1u)) {
                return BIFF8Outcome::kDamaged;
            }
            m_units.clear();
            for (std::uint32_t i = 0; i < count; ++i) {
                m_units +=
                    static_cast<char16_t>(wide ? U16(record.data + 8 + 2 * i) : record.data[8 + i]);
            }
            AppendUtf8(m_units, sheet.name);
            m_sheetAt.emplace(sheet.offset, static_cast<int>(m_sheets.size()));
            m_sheets.push_back(std::move(sheet));
            return BIFF8Outcome::kDone;
        }
        case kSST:
            // Only the first table is read, since the cells' indexes count from its start.
            if (m_sharedRead || m_biff5) {
                return BIFF8Outcome::kDone;
            }
            m_sharedRead = true;
            return ReadSharedStrings(record) ? BIFF8Outcome::kDone : BIFF8Outcome::kDamaged;
        case kFormat: {
            if (record.size < 2) {
                return BIFF8Outcome::kDamaged;
            }
            const std::uint16_t index = U16(record.data);
            std::string text;
            if (m_biff5) {
                if (!ByteText(record.data + 2, record.size - 2, 1, text)) {
                    return BIFF8Outcome::kDamaged;
                }
            } else {
                m_pieces.Reset(record.data + 2, record.size - 2);
                if (!Text(m_pieces, text)) {
                    return BIFF8Outcome::kDamaged;
                }
            }
            const NumberKind kind = KindOfFormat(text);
            // Plain formats are not kept: one missing from the list is taken as plain anyway.
            if (kind != kPlain && m_dateFormats.size() < kMaxDateFormats) {
                m_dateFormats.emplace_back(index, kind);
                // The new format may change a kind that was looked up before, so the cache is
                // dropped.
                m_kinds.clear();
            }
            return BIFF8Outcome::kDone;
        }
        case kXF:
            if (record.size < 4) {
                return BIFF8Outcome::kDamaged;
            }
            // Cells name a format by the position of its XF record, so repeated ones have to be
            // kept too.
            if (m_cellFormats.size() < kMaxCellFormats) {
                m_cellFormats.push_back(U16(record.data + 2));
                // A cache in use grows along, or KindOfCellFormat would find the sizes unequal and
                // look up every kind again.
                if (!m_kinds.empty()) {
                    m_kinds.push_back(-1);
                }
            }
            return BIFF8Outcome::kDone;
        default:
            return BIFF8Outcome::kDone;
    }
}

BIFF8Outcome Reader::CellRecord(const Record& record) {
    const unsigned char* data = record.data;
    const std::uint32_t size = record.size;
    // A STRING record has no row, column or format of its own; it completes the formula cell
    // remembered before it. It is therefore handled ahead of the 6-byte check, and one that no
    // formula waits for is passed over.
    if (record.type == kString) {
        if (!m_pendingString) {
            return BIFF8Outcome::kDone;
        }
        m_pendingString = false;
        if (m_biff5) {
            const std::size_t start = m_own.size();
            if (!CellByteText(data, size, m_own)) {
                return BIFF8Outcome::kDamaged;
            }
            return AddCell(m_pendingRow, m_pendingColumn, start) ? BIFF8Outcome::kDone
                                                                 : BIFF8Outcome::kDamaged;
        }
        m_pieces.Reset(data, size);
        Record next;
        while (m_records.NextType() == kContinue && m_records.Next(next)) {
            m_pieces.Add(next);
        }
        const std::size_t start = m_own.size();
        std::uint16_t count = 0;
        std::uint8_t flags = 0;
        // Only the width bit of the option byte is used; unlike Header, this reads no counts of
        // runs or phonetic data.
        if (!m_pieces.Word(count) || !m_pieces.Byte(flags) ||
            !m_pieces.Characters(count, (flags & 0x01) != 0, m_units)) {
            return BIFF8Outcome::kDamaged;
        }
        AppendUtf8(m_units, m_own);
        return AddCell(m_pendingRow, m_pendingColumn, start) ? BIFF8Outcome::kDone
                                                             : BIFF8Outcome::kDamaged;
    }
    if (size < 6) {
        return BIFF8Outcome::kDamaged;
    }
    // Any other cell record ends the wait, so that a later STRING is not given to an older
    // formula.
    m_pendingString = false;
    const std::uint32_t row = U16(data);
    const std::uint32_t column = U16(data + 2);
    const std::uint16_t xf = U16(data + 4);
    const std::size_t start = m_own.size();
    switch (record.type) {
        case kNumber:
            if (size < 14) {
                return BIFF8Outcome::kDamaged;
            }
            NumberText(F64(data + 6), xf);
            break;
        case kRK:
            if (size < 10) {
                return BIFF8Outcome::kDamaged;
            }
            RKText(U32(data + 6), xf);
            break;
        case kMulRK: {
            std::uint32_t at = 4;
            std::uint32_t col = column;
            // From offset 4 each cell takes six bytes, a format and an RK number, and the strict
            // test leaves out the two bytes that close the record. With 18 bytes there are cells
            // at 4 and 10; at 16 the test fails, as 22 is not below 18.
            for (; at + 6 < size; at += 6, ++col) {
                const std::size_t cellStart = m_own.size();
                RKText(U32(data + at + 2), U16(data + at));
                if (!AddCell(row, col, cellStart)) {
                    return BIFF8Outcome::kDamaged;
                }
            }
            return BIFF8Outcome::kDone;
        }
        case kBoolErr:
            // Booleans, and error values too, as 1 or 0.
            if (size < 8) {
                return BIFF8Outcome::kDamaged;
            }
            m_own += data[6] != 0 ? '1' : '0';
            break;
        case kLabel:
        case kRString:
            if (m_biff5) {
                if (!CellByteText(data + 6, size - 6, m_own)) {
                    return BIFF8Outcome::kDamaged;
                }
                break;
            }
            m_pieces.Reset(data + 6, size - 6);
            if (!Text(m_pieces, m_own)) {
                return BIFF8Outcome::kDamaged;
            }
            break;
        case kLabelSST:
            if (m_biff5) {
                return BIFF8Outcome::kDamaged;  // BIFF5 has no shared strings
            }
            if (size < 10) {
                return BIFF8Outcome::kDamaged;
            }
            return AddSharedCell(row, column, U32(data + 6)) ? BIFF8Outcome::kDone
                                                             : BIFF8Outcome::kDamaged;
        case kFormula:
            if (size < 20) {
                return BIFF8Outcome::kDamaged;
            }
            // Two bytes of 0xFFFF at the top of a double would make it a NaN, so no real number is
            // mistaken here. Byte 6 then tells the kind of result, and byte 8 holds a boolean.
            if (U16(data + 12) != 0xFFFF) {
                NumberText(F64(data + 6), xf);
                break;
            }
            switch (data[6]) {
                case 0:  // a text, in the STRING record that follows
                    // The cell is added only when the STRING record arrives; without one it is
                    // missing from the sheet.
                    m_pendingString = true;
                    m_pendingRow = row;
                    m_pendingColumn = column;
                    return m_active >= 0 ? BIFF8Outcome::kDone : BIFF8Outcome::kDamaged;
                case 1:
                    m_own += data[8] != 0 ? '1' : '0';
                    break;
                default:  // an error or an empty text: nothing to show
                    // The cell is still added below with an empty text, so it replaces an earlier
                    // value at the same place.
                    break;
            }
            break;
        default:
            return BIFF8Outcome::kDone;
    }
    return AddCell(row, column, start) ? BIFF8Outcome::kDone : BIFF8Outcome::kDamaged;
}

BIFF8Outcome Reader::Read(std::string& table) {
    // A stream that does not start with the BOF of a BIFF8 or BIFF5 book is damaged.
    Record record;
    if (!m_records.Next(record) || record.type != kBOF || record.size < 4) {
        return BIFF8Outcome::kDamaged;
    }
    if (U16(record.data) != kBIFF8 && U16(record.data) != kBIFF5) {
        return BIFF8Outcome::kDamaged;
    }
    m_biff5 = U16(record.data) == kBIFF5;
    // The BOF just read has opened the book's own substream.
    int depth = 1;  // of substreams: 0 between them, 2 and more in one inside a sheet's
    while (m_records.Next(record)) {
        // Read at each record, with acquire order, because another thread may set the flag
        // meanwhile. The table is written only after the loop, so a stopped reading leaves it
        // untouched.
        if (__atomic_load_n(&m_stop, __ATOMIC_ACQUIRE)) {
            return BIFF8Outcome::kStopped;
        }
        // The CONTINUE records of joined texts were taken by the code that reads those texts. The
        // ones met here belong to other records.
        if (record.type == kContinue) {
            continue;
        }
        if (depth == 0) {
            // Between substreams, only the start of another.
            if (record.type != kBOF) {
                // Zero bytes that pad the stream after its last EOF do not get here, because Next
                // ends the stream at them.
                return BIFF8Outcome::kDamaged;
            }
            depth = 1;
            m_pendingString = false;
            // A BOUNDSHEET record gives the offset of its sheet's BOF, so the substreams may stand
            // in another order than the sheet list.
            const auto sheet = m_sheetAt.find(record.offset);
            m_active = sheet != m_sheetAt.end() ? sheet->second : -1;
            continue;
        }
        if (record.type == kBOF) {
            ++depth;
            continue;
        }
        if (record.type == kEOF) {
            --depth;
            continue;
        }
        if (depth > 1) {
            continue;  // a chart's or another object's records inside a sheet
        }
        BIFF8Outcome outcome = BIFF8Outcome::kDone;
        switch (record.type) {
            case kFilePass:
            case kCodePage:
            case kDateMode:
            case kBoundSheet:
            case kSST:
            case kFormat:
            case kXF:
                outcome = Globals(record);
                break;
            case kDimensions:
                if (m_active >= 0) {
                    // BIFF8's rows are 32-bit numbers, BIFF5's 16-bit.
                    if (record.size < (m_biff5 ? 10 : 14)) {
                        return BIFF8Outcome::kDamaged;
                    }
                    Sheet& sheet = m_sheets[static_cast<std::size_t>(m_active)];
                    // Both numbers are one more than the last index used, so AddCell refuses a row
                    // or column equal to them.
                    sheet.rows = m_biff5 ? U16(record.data + 2) : U32(record.data + 4);
                    sheet.columns = U16(record.data + (m_biff5 ? 6 : 10));
                    // Multiplied as doubles, because the product of a 32-bit and a 16-bit number
                    // may not fit 32 bits.
                    if (static_cast<double>(sheet.rows) * sheet.columns > kMaxDeclaredCells) {
                        return BIFF8Outcome::kDamaged;
                    }
                    sheet.declared = true;
                }
                break;
            case kNumber:
            case kRK:
            case kMulRK:
            case kBoolErr:
            case kLabel:
            case kRString:
            case kLabelSST:
            case kFormula:
            case kString:
                outcome = CellRecord(record);
                break;
            default:
                break;
        }
        if (outcome != BIFF8Outcome::kDone) {
            return outcome;
        }
    }
    // The stream may also end inside a substream; the cells read so far are written all the same.
    return WriteTable(table) ? BIFF8Outcome::kDone : BIFF8Outcome::kDamaged;
}

// The four bytes are in the host's own order, which whoever reads the table has to share.
void PutCount(std::string& out, std::uint32_t count) {
    out.append(reinterpret_cast<const char*>(&count), 4);
}

void PutText(std::string& out, const char* text, std::size_t size) {
    PutCount(out, static_cast<std::uint32_t>(size));
    out.append(text, size);
}

// Writes 'S' and the name for each sheet, 'R', a cell count and that many texts for each row with
// a value, and one 'Z' at the end. Each text has its length in front, so it may hold any byte. Row
// numbers are not written, and empty rows leave no trace. What the table held before is kept and
// not counted against the limit; on false, the part written so far stays behind it.
bool Reader::WriteTable(std::string& table) {
    const std::size_t base = table.size();
    for (Sheet& sheet : m_sheets) {
        table += 'S';
        PutText(table, sheet.name.data(), sheet.name.size());
        if (table.size() - base > m_limit) {
            return false;
        }
        std::vector<Cell>& cells = sheet.cells;
        const auto before = [](const Cell& a, const Cell& b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        };
        // The sort has to be stable: of two cells at one place the later record must stay last, as
        // the loops below take the last one. The test first saves sorting cells that are already
        // in order.
        if (!std::is_sorted(cells.begin(), cells.end(), before)) {
            std::stable_sort(cells.begin(), cells.end(), before);
        }
        // The pointers hold because neither pool grows while the table is written.
        const auto text = [&](const Cell& cell) -> std::pair<const char*, std::size_t> {
            if (cell.shared) {
                const auto& [start, size] = m_sharedAt[cell.start];
                return {m_shared.data() + start, size};
            }
            return {m_own.data() + cell.start, cell.size};
        };
        for (std::size_t first = 0; first < cells.size();) {
            std::size_t end = first;
            while (end < cells.size() && cells[end].row == cells[first].row) {
                ++end;
            }
            // The row's cells up to its last value; of two at one place the later holds.
            int last = -1;
            // With "a" in column 0, "b" and then "c" in column 2 and an empty text in column 5,
            // `last` becomes 2 and the row gets three texts: "a", an empty one and "c".
            for (std::size_t i = first; i < end; ++i) {
                const bool later = i + 1 < end && cells[i + 1].column == cells[i].column;
                if (!later && text(cells[i]).second > 0) {
                    last = cells[i].column;
                }
            }
            if (last >= 0) {
                table += 'R';
                PutCount(table, static_cast<std::uint32_t>(last + 1));
                std::size_t i = first;
                for (int column = 0; column <= last; ++column) {
                    // One walk through the sorted cells serves the whole row: first past the
                    // columns already done, then on to the last of several cells in this column.
                    while (i < end && cells[i].column < column) {
                        ++i;
                    }
                    while (i + 1 < end && cells[i + 1].column == column) {
                        ++i;
                    }
                    if (i < end && cells[i].column == column) {
                        const auto [data, size] = text(cells[i]);
                        PutText(table, data, size);
                    } else {
                        PutCount(table, 0);
                    }
                }
                if (table.size() - base > m_limit) {
                    return false;
                }
            }
            first = end;
        }
        // Swapping with an empty vector frees the sheet's cells at once, which clear() would not
        // do, while the table goes on growing.
        std::vector<Cell>().swap(cells);
    }
    table += 'Z';
    return table.size() - base <= m_limit;
}

}  // namespace

// As printf's "%.0f" and "%.*g" write them, without their cost: integers by their digits,
// others by the shortest text of that precision (std::to_chars writes what printf would).
std::size_t FormatCellNumber(double value, unsigned precision, char (&text)[64]) {
    // Below 1e15 a double holds every integer exactly and a long long has room for it. The
    // precision does not apply to them: 123456789 keeps its nine digits even at precision 3.
    if (std::isfinite(value) && std::fabs(value) < 1e15 && value == std::trunc(value)) {
        // The cast to long long would lose the sign of a negative zero, which printf shows. The
        // three bytes include the NUL.
        if (value == 0 && std::signbit(value)) {
            std::memcpy(text, "-0", 3);
            return 2;
        }
        const auto written =
            std::to_chars(text, text + sizeof text - 1, static_cast<long long>(value));
        *written.ptr = '\0';
        return static_cast<std::size_t>(written.ptr - text);
    }
    // A precision of 0 counts as 1. The sum 0.1 + 0.2 gives 0.3 at 15 digits and
    // 0.30000000000000004 at 17.
    const int digits = static_cast<int>(std::clamp(precision, 1u, 17u));
    if (std::isfinite(value)) {
        const auto written =
            std::to_chars(text, text + sizeof text - 1, value, std::chars_format::general, digits);
        if (written.ec == std::errc()) {
            *written.ptr = '\0';
            return static_cast<std::size_t>(written.ptr - text);
        }
    }
    // Infinities and NaNs come here, as they pass neither branch above.
    const int written = std::snprintf(text, sizeof text, "%.*g", digits, value);
    return written > 0 ? static_cast<std::size_t>(written) : 0;
}

// Returns the length of the text without its NUL. In the 1900 system 2.5 as a date and time is day
// 2 and half a day: 1900-01-02 12:00:00.
std::size_t FormatCellValue(double value, CellNumberKind kind, bool system1904, unsigned precision,
                            char (&text)[64]) {
    int size = 0;
    switch (kind) {
        case CellNumberKind::kDate:
            size = DateText(WholeDays(value), system1904, text);
            break;
        case CellNumberKind::kDateTime: {
            const int days = WholeDays(value);
            size = DateText(days, system1904, text);
            // The blank takes the place of the NUL after the date, and TimeText sets a new one
            // after the time.
            text[size++] = ' ';
            size += TimeText(value - static_cast<double>(days), text + size,
                             sizeof text - static_cast<std::size_t>(size));
            break;
        }
        case CellNumberKind::kTime:
            size = TimeText(value - static_cast<double>(WholeDays(value)), text, sizeof text);
            break;
        case CellNumberKind::kNumber:
            return FormatCellNumber(value, precision, text);
    }
    return size > 0 ? static_cast<std::size_t>(size) : 0;
}

// `book` and `stop` are used by reference and have to live through the call. Each call makes its
// own Reader, so nothing carries over from one book to the next.
BIFF8Outcome ReadBIFF8Table(const std::string& book, unsigned precision, const bool& stop,
                            std::size_t limit, std::string& table) {
    Reader reader(book, precision, stop, limit);
    return reader.Read(table);
}

}  // namespace DudovOduvuzaruvNS
