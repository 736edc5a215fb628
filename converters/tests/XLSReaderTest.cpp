// The converter's own reader of Excel 97-2003 workbooks: the same tables as FreeXL's reading
// on workbooks that LibreOffice, Excel and other programs made, the texts of dates, times,
// formulas and shared strings, which reader each kind of file goes to, and crafted streams
// that are refused or read within their bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ConverterExceptions.h"
#include "ReaderChild.h"
#include "TestStreams.h"
#include "TextOutputDevice.h"
#include "Vrel/Services.h"
#include "VrelFile/MemoryBuffer.h"
#include "converterstest/FreeXLReference.h"
#include "excel/BIFF8Reader.h"
#include "excel/XLSConverter.h"

// FreeXL, the reference reader here, keeps blocks of some workbooks (about 1 KB a file: its
// own fault); the rest is the test environment's list.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfreexl.so\nleak:libQt6\nleak:libfontconfig\nleak:libfreetype\nleak:libglib\n"
           "leak:libgobject\nleak:libnss\nleak:libdbus\n";
}

namespace DudovOduvuzaruvNS {
namespace {

using namespace testing;

std::string Workbook(const std::string& name) {
    return ReadFile(std::string(DOCFILTERS_TESTDATA "/") + name);
}

// A table as lines: "S name" for a sheet, its rows' cells joined by tabs after "R", "Z".
std::vector<std::string> TableLines(const std::string& table) {
    std::vector<std::string> lines;
    ChildInput in(table);
    char kind = 0;
    std::string text;
    while (in.Byte(kind)) {
        if (kind == 'S') {
            if (!in.Text(text)) {
                lines.push_back("bad sheet");
                break;
            }
            lines.push_back("S " + text);
        } else if (kind == 'R') {
            std::uint32_t count = 0;
            if (!in.Count(count)) {
                lines.push_back("bad row");
                break;
            }
            std::string line = "R";
            for (std::uint32_t i = 0; i < count; ++i) {
                if (!in.Text(text)) {
                    line += "\tbad cell";
                    break;
                }
                line += "\t" + text;
            }
            lines.push_back(line);
        } else {
            lines.push_back(std::string(1, kind));
            break;
        }
    }
    return lines;
}

std::string FreeXL(const std::string& bytes) {
    return FreeXLTable(bytes, ::testing::TempDir() + "/freexl-reading.xls");
}

std::string PlainText(const std::string& bytes, std::u16string* wide = nullptr) {
    VrelFile::StaticMemoryBuffer input(bytes.data(), static_cast<unsigned>(bytes.size()));
    VrelFile::MemoryBuffer out(4096);
    Vrel::SmartPtr<TextOutputDevice> device(new TextOutputDevice(&out, "", 1, 0));
    const bool stop = false;
    Vrel::SmartPtr<Vrel::LogEntryCallInterface> log;
    Vrel::SmartPtr<XLSConverter> converter(new XLSConverter("", 6));
    converter->Convert(
        BaseConverter::ConvertParams(u"file:///book", input, false, 3, stop, *device, log));
    const std::u16string text = Utf16Le(Contents(out));
    if (wide != nullptr) {
        *wide = text;
    }
    return Utf8(text);
}

// Both readers give the same table of every workbook here (BIFF8 and BIFF5) but for the cells
// of formulas,
// whose results only the own reader reads, and the sheet with an embedded chart, of which
// FreeXL gives nothing at all (it takes the chart's end for the sheet's).
TEST(XLSReaderTest, SameTableAsFreeXL) {
    struct Case {
        const char* file;
        std::vector<std::string> onlyOwn;  // lines that FreeXL has without the formula's value
    };
    const Case cases[] = {
        {"formats/sheets.xls", {}},
        {"formats/long.xls", {}},
        {"formats/features1904.xls", {}},
        {"office/properties.xls", {}},
        {"formats/debian/Chart1.xls", {}},
        // and the number whose format's quoted text "m/s" FreeXL takes for a time's codes
        {"formats/features.xls",
         {"R\tspeed\t12.5", "R\tSum\t42.5", "R\tJoined\tpear-tree", "R\tCompare\t1"}},
        {"formats/debian/Test97.xls", {"R\tFormula\t1.24691e+06"}},
        // Excel 5.0/95 (BIFF5)
        {"formats/debian/Test1904_95.xls", {"R\tFormula\t1.24691e+06"}},
    };
    for (const Case& c : cases) {
        const std::string bytes = Workbook(c.file);
        std::string own;
        const bool stop = false;
        ASSERT_EQ(XLSConverter::ReadOwnTable(bytes, "", 6, stop, own), BIFF8Outcome::kDone)
            << c.file;
        const std::vector<std::string> ownLines = TableLines(own);
        const std::vector<std::string> freexlLines = TableLines(FreeXL(bytes));
        ASSERT_EQ(ownLines.size(), freexlLines.size()) << c.file;
        std::vector<std::string> differing;
        for (std::size_t i = 0; i < ownLines.size(); ++i) {
            if (ownLines[i] != freexlLines[i]) {
                differing.push_back(ownLines[i]);
            }
        }
        EXPECT_EQ(differing, c.onlyOwn) << c.file;
        EXPECT_EQ(ownLines.back(), "Z") << c.file;
    }
    const std::string chart = Workbook("formats/debian/Chart4.xls");
    EXPECT_EQ(TableLines(FreeXL(chart)), std::vector<std::string>{"Z"});
    EXPECT_NE(PlainText(chart).find("Sheet1\r\nDate\tOpen\tHigh\tLow\tClose\t\r\n"
                                    "2004-08-19\t100\t104.06\t95.96\t100.34\t\r\n"),
              std::string::npos)
        << PlainText(chart);
}

// Which reader reads a file: the own one BIFF8 books; FreeXL (in its child) the earlier
// formats and encrypted books; files that are no workbook are refused by the path they take.
TEST(XLSReaderTest, ReaderOfEachKindOfFile) {
    std::string encrypted = Workbook("formats/features1904.xls");
    // The date system's record becomes the encryption's.
    const std::size_t book = encrypted.find(std::string("\x09\x08\x10\x00\x00\x06", 6));
    ASSERT_NE(book, std::string::npos);
    const std::size_t dateMode = encrypted.find(std::string("\x22\x00\x02\x00", 4), book);
    ASSERT_NE(dateMode, std::string::npos);
    encrypted[dateMode] = 0x2F;
    struct Case {
        const char* what;
        std::string bytes;
        BIFF8Outcome outcome;
    };
    const Case cases[] = {
        {"BIFF8", Workbook("formats/sheets.xls"), BIFF8Outcome::kDone},
        {"BIFF5", Workbook("formats/debian/Test1904_95.xls"), BIFF8Outcome::kDone},
        {"encrypted", encrypted, BIFF8Outcome::kEncrypted},
        {"no compound file", "not a workbook at all", BIFF8Outcome::kOther},
        {"a damaged compound file", Workbook("formats/sheets.xls").substr(0, 1024),
         BIFF8Outcome::kOther},
        {"declares a huge sheet", ReadFile(DOCFILTERS_XLS_FUZZ_CORPUS "/declared-huge-sheet.xls"),
         BIFF8Outcome::kDamaged},
        {"stream without a BOF",
         ReadFile(DOCFILTERS_XLS_FUZZ_CORPUS "/freexl-iconv-stack-underflow.xls"),
         BIFF8Outcome::kDamaged},
    };
    for (const Case& c : cases) {
        std::string table;
        const bool stop = false;
        EXPECT_EQ(XLSConverter::ReadOwnTable(c.bytes, "", 6, stop, table), c.outcome) << c.what;
    }
    // Texts in the book's code page: Cyrillic in 1251; in 1252, which has none, Gnumeric wrote
    // question marks.
    EXPECT_NE(PlainText(Workbook("formats/features95-cyrillic.xls"))
                  .find("Cyrillic\t\u042f\u0431\u043b\u043e\u043a\u043e\t"),
              std::string::npos);
    EXPECT_NE(PlainText(Workbook("formats/features95.xls")).find("Cyrillic\t??????\t"),
              std::string::npos);
    // The BIFF5 book, 1904 dates and all.
    const std::string biff5 = PlainText(Workbook("formats/debian/Test1904_95.xls"));
    EXPECT_NE(biff5.find("Sheet1-ASC\r\n"), std::string::npos) << biff5;
    EXPECT_NE(biff5.find("Date\t1964-03-23\t\r\nINTEGER\t12345\t\r\n"), std::string::npos) << biff5;
    const bool stopped = true;
    std::string table;
    EXPECT_EQ(XLSConverter::ReadOwnTable(Workbook("formats/long.xls"), "", 6, stopped, table),
              BIFF8Outcome::kStopped);
}

// Dates, times and date-times in built-in and own formats, booleans, errors, formulas of each
// result, rich text, texts beyond Latin, a cell far to the right, shared strings that go on in
// CONTINUE records (one of them switching to two-byte characters there), a hidden sheet.
TEST(XLSReaderTest, FeaturesOfALibreOfficeWorkbook) {
    std::u16string wide;
    const std::string text = PlainText(Workbook("formats/features.xls"), &wide);
    const std::string head =
        "Dates\r\n"
        "Kind\tValue\t\r\n"
        "iso date\t2024-02-29\t\r\n"
        "day month year\t1999-12-31\t\r\n"
        "early date\t1900-03-01\t\r\n"
        "stamp\t2023-07-14 18:45:00\t\r\n"
        "time\t13:05:09\t\r\n"
        "late date\t2099-12-31\t\r\n"
        "percentage\t0.125\t\r\n"
        "currency\t1234.5\t\r\n"
        "speed\t12.5\t\r\n"
        "Values\r\n"
        "Boolean\t1\t0\t\r\n"
        "Error\t\r\n"
        "Sum\t42.5\t\r\n"
        "Parts\t40\t2.5\t\r\n"
        "Joined\tpear-tree\t\r\n"
        "Empty text\t\r\n"
        "Compare\t1\t\r\n"
        "Not found\t\r\n"
        "Rich\tplain bold and italic words\t\r\n"
        "Greek\tΓάλα και μέλι\t\r\n"
        "Cyrillic\tЯблоко\t\r\n"
        "Japanese\tりんごの木\t\r\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(wide.find(u"Outside\tNotes \U0001D11E end\t\r\n"), std::u16string::npos);
    EXPECT_NE(text.find("Far" + std::string(41, '\t') + "far right\t\r\n"), std::string::npos);
    EXPECT_NE(text.find("Integers\t7\t-7\t1e+15\t123456789012\t\r\n"
                        "Fractions\t0.1\t-2.75\t1e-09\t3.14159\t\r\n"
                        "Strings\r\nword0000 \t\r\nword0001 x\t\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("word0899 " + std::string(899 % 23, 'x') + "\t\r\n"), std::string::npos);
    EXPECT_NE(text.find("start " + std::string(300, 'a') + " Ωμέγα end\t\r\n"), std::string::npos);
    std::string lorem = "long ";
    for (int i = 0; i < 750; ++i) {
        lorem += "lorem ipsum ";
    }
    EXPECT_NE(text.find(lorem + "\t\r\n"), std::string::npos);
    const std::string tail = "Hidden sheet\r\nhidden words\t5\t\r\n";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);

    EXPECT_EQ(PlainText(Workbook("formats/features1904.xls")),
              "Mac dates\r\n"
              "first\t1904-01-02\t\r\n"
              "later\t2024-03-15\t\r\n"
              "stamp\t2010-06-01 06:30:00\t\r\n"
              "number\t42\t\r\n");
}

// Day numbers become dates as the workbooks' own calendar counts them, day after day from day
// 1 (1900-01-01, or 1904-01-02), with 29 February in every year divisible by four.
TEST(XLSReaderTest, DatesOfDayNumbers) {
    static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (const bool system1904 : {false, true}) {
        int year = system1904 ? 1904 : 1900;
        int month = 1;
        int day = system1904 ? 2 : 1;
        for (int count = 1; count <= 800000; ++count) {
            char expected[64];
            std::snprintf(expected, sizeof expected, "%04d-%02d-%02d", year, month, day);
            char text[64];
            const std::size_t size =
                FormatCellValue(count, CellNumberKind::kDate, system1904, 6, text);
            ASSERT_EQ(std::string(text, size), expected) << count << " " << system1904;
            const int last = month == 2 && year % 4 == 0 ? 29 : kMonthDays[month - 1];
            if (day == last) {
                day = 1;
                month = month == 12 ? 1 : month + 1;
                year += month == 1 ? 1 : 0;
            } else {
                ++day;
            }
        }
    }
    struct Case {
        double value;
        CellNumberKind kind;
        bool system1904;
        const char* expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {0, CellNumberKind::kDate, false, "1900-01-01"},
        {-40, CellNumberKind::kDate, false, "1900-01-01"},
        {60, CellNumberKind::kDate, false, "1900-02-29"},
        {61.99, CellNumberKind::kDate, false, "1900-03-01"},
        {0, CellNumberKind::kDate, true, "1904-01-02"},
        {1e10, CellNumberKind::kDate, false, "1900-01-01"},
        {nan, CellNumberKind::kDate, false, "1900-01-01"},
        {2147483647.0, CellNumberKind::kDate, false, "5881389-10-16"},
        {45121.78125, CellNumberKind::kDateTime, false, "2023-07-14 18:45:00"},
        {45121.99999, CellNumberKind::kDateTime, false, "2023-07-14 23:59:59"},
        {45121.999999999, CellNumberKind::kDateTime, false, "2023-07-14 24:00:00"},
        {0.5, CellNumberKind::kTime, false, "12:00:00"},
        {2.25, CellNumberKind::kTime, false, "06:00:00"},
        {-0.25, CellNumberKind::kTime, false, "18:00:00"},
        {3.5, CellNumberKind::kNumber, false, "3.5"},
    };
    for (const Case& c : cases) {
        char text[64];
        const std::size_t size = FormatCellValue(c.value, c.kind, c.system1904, 6, text);
        EXPECT_EQ(std::string(text, size), c.expected) << c.value;
    }
}

// Numbers are written as printf writes them ("%.0f" for integers below 10^15, "%.*g" with the
// precision otherwise).
TEST(XLSReaderTest, NumbersAsPrintfWritesThem) {
    std::mt19937_64 random(20240315);
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1e15,
                                  -1e15,
                                  999999999999999.0,
                                  0.1 + 0.2,
                                  5e-324,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(),
                                  2.5e-7,
                                  123456.5,
                                  0.000123456789};
    for (int i = 0; i < 20000; ++i) {
        const double mantissa = std::uniform_real_distribution<double>(-10, 10)(random);
        const int exponent = std::uniform_int_distribution<int>(-30, 30)(random);
        values.push_back(i % 3 == 0 ? std::round(mantissa * 1e6)
                                    : mantissa * std::pow(10.0, exponent));
    }
    for (const double value : values) {
        for (const unsigned precision : {0u, 1u, 2u, 6u, 12u, 15u, 17u, 40u}) {
            char expected[64];
            if (std::isfinite(value) && std::fabs(value) < 1e15 && value == std::trunc(value)) {
                std::snprintf(expected, sizeof expected, "%.0f", value);
            } else {
                std::snprintf(expected, sizeof expected, "%.*g",
                              static_cast<int>(std::clamp(precision, 1u, 17u)), value);
            }
            char text[64];
            const std::size_t size = FormatCellNumber(value, precision, text);
            ASSERT_EQ(std::string(text, size), expected) << value << " " << precision;
        }
    }
}

// Crafted workbook streams, record by record.
std::string Word(std::uint16_t value) {
    return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

std::string Long(std::uint32_t value) {
    return Word(static_cast<std::uint16_t>(value & 0xFFFF)) +
           Word(static_cast<std::uint16_t>(value >> 16));
}

std::string Double(double value) {
    std::string bytes(8, '\0');
    std::memcpy(bytes.data(), &value, 8);
    return bytes;
}

std::string Rec(std::uint16_t type, const std::string& data) {
    return Word(type) + Word(static_cast<std::uint16_t>(data.size())) + data;
}

std::string Bof(std::uint16_t version = 0x0600, std::uint16_t kind = 0x0005) {
    return Rec(0x0809, Word(version) + Word(kind) + std::string(12, '\0'));
}

const std::string kEof = Rec(0x000A, "");

// One-byte characters with their header: count, options.
std::string Narrow(const std::string& text) {
    return Word(static_cast<std::uint16_t>(text.size())) + std::string(1, '\0') + text;
}

std::string Cell(std::uint32_t row, std::uint32_t column, std::uint16_t xf = 15) {
    return Word(static_cast<std::uint16_t>(row)) + Word(static_cast<std::uint16_t>(column)) +
           Word(xf);
}

std::string Dimensions(std::uint32_t rows, std::uint16_t columns) {
    return Rec(0x0200, Long(0) + Long(rows) + Word(0) + Word(columns) + Word(0));
}

std::string LabelSST(std::uint32_t row, std::uint32_t column, std::uint32_t index) {
    return Rec(0x00FD, Cell(row, column) + Long(index));
}

std::string Number(std::uint32_t row, std::uint32_t column, double value, std::uint16_t xf = 15) {
    return Rec(0x0203, Cell(row, column, xf) + Double(value));
}

// A book of its globals and sheets (name and records between the sheet's BOF and EOF); the
// sheets' offsets are worked out.
struct SheetSource {
    std::string name;
    std::string body;
};

std::string Book(const std::string& globals, const std::vector<SheetSource>& sheets) {
    const auto boundSheets = [&](const std::vector<std::uint32_t>& offsets) {
        std::string records;
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            records += Rec(0x0085, Long(offsets[i]) + std::string(2, '\0') +
                                       static_cast<char>(sheets[i].name.size()) +
                                       std::string(1, '\0') + sheets[i].name);
        }
        return records;
    };
    std::vector<std::uint32_t> offsets(sheets.size(), 0);
    std::size_t at = Bof().size() + globals.size() + boundSheets(offsets).size() + kEof.size();
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        offsets[i] = static_cast<std::uint32_t>(at);
        at += Bof(0x0600, 0x0010).size() + sheets[i].body.size() + kEof.size();
    }
    std::string book = Bof() + globals + boundSheets(offsets) + kEof;
    for (const SheetSource& sheet : sheets) {
        book += Bof(0x0600, 0x0010) + sheet.body + kEof;
    }
    return book;
}

// 16 cell formats of number format 0, then ones of the date, time and date-time formats 14,
// 18, 22, 45 and of the own formats 164 ("dd/mm/yyyy"), 165 ("0.0 \"m/s\""), 166 ("[h]:mm").
std::string Formats() {
    std::string records = Rec(0x041E, Word(164) + Narrow("dd/mm/yyyy")) +
                          Rec(0x041E, Word(165) + Narrow("0.0 \"m/s\"")) +
                          Rec(0x041E, Word(166) + Narrow("[h]:mm"));
    for (int i = 0; i < 16; ++i) {
        records += Rec(0x00E0, Word(0) + Word(0) + std::string(16, '\0'));
    }
    for (const std::uint16_t format : {14, 18, 22, 45, 164, 165, 166}) {
        records += Rec(0x00E0, Word(0) + Word(format) + std::string(16, '\0'));
    }
    return records;
}

struct Outcome {
    BIFF8Outcome outcome;
    std::vector<std::string> lines;
};

Outcome Read(const std::string& book, std::size_t limit = 1u << 20) {
    std::string table;
    const bool stop = false;
    Outcome result;
    result.outcome = ReadBIFF8Table(book, 6, stop, limit, table);
    if (result.outcome == BIFF8Outcome::kDone) {
        result.lines = TableLines(table);
    }
    return result;
}

// Shared strings go on in CONTINUE records: a string split in its characters (the piece
// after the split starting with its own option byte, here switching to two-byte
// characters), one whose formatting runs and phonetic data run into the next record.
TEST(XLSReaderTest, SharedStringsAcrossContinueRecords) {
    // String 0: "abcdef" split after "abc"; string 1: "rich" with 2 runs (8 bytes) and 6 bytes
    // of phonetic data, split inside them; string 2: "end".
    const std::string first = Long(3) + Long(3) + Word(6) + std::string(1, '\0') + "abc";
    const std::string second = std::string(1, '\x01') + Word(u'd') + Word(0x3A9) + Word(u'f') +
                               Word(4) + std::string(1, '\x0C') + Word(2) + Long(6) + "rich" +
                               std::string(5, 'R');
    const std::string third = std::string(3, 'R') + std::string(6, 'P') + Narrow("end");
    const std::string globals = Rec(0x00FC, first) + Rec(0x003C, second) + Rec(0x003C, third);
    const std::string body =
        Dimensions(3, 1) + LabelSST(0, 0, 0) + LabelSST(1, 0, 1) + LabelSST(2, 0, 2);
    const Outcome read = Read(Book(globals, {{"Strings", body}}));
    ASSERT_EQ(read.outcome, BIFF8Outcome::kDone);
    EXPECT_EQ(read.lines, (std::vector<std::string>{"S Strings",
                                                    "R\tabcd\xCE\xA9"
                                                    "f",
                                                    "R\trich", "R\tend", "Z"}));
}

// Numbers of every record kind, dates and times by their formats (built-in and own ones;
// quoted text and bracketed parts are no date codes, but elapsed hours are), the 1904 date
// system, formulas of each result with the text of the STRING record after one, booleans,
// a chart inside the sheet, sheets in the book's order whatever the order of their records,
// and of two cells at one place the later.
TEST(XLSReaderTest, CellsOfEachKind) {
    const std::string rk = Rec(0x027E, Cell(0, 0) + Long((1234u << 2) | 0x02)) +      // 1234
                           Rec(0x027E, Cell(0, 1) + Long((1234u << 2) | 0x03)) +      // 12.34
                           Rec(0x027E, Cell(0, 2) + Long(0x3FF80000u)) +              // 1.5
                           Rec(0x027E, Cell(0, 3) + Long(0x3FF80000u | 0x01)) +       // 0.015
                           Rec(0x027E, Cell(0, 4, 16) + Long((45351u << 2) | 0x02));  // a date
    const std::string mulrk = Rec(0x00BD, Word(1) + Word(1) + Word(15) + Long((7u << 2) | 0x02) +
                                              Word(17) + Long((-1 * 4) | 0x02) + Word(2));
    const std::string numbers = Number(2, 0, 45121.78125, 18) + Number(2, 1, 0.5, 17) +
                                Number(2, 2, 45351, 20) + Number(2, 3, 12.5, 21) +
                                Number(2, 4, 1.25, 22) + Number(2, 5, 0.75, 19);
    const std::string formulas =
        Rec(0x0006, Cell(3, 0) + Double(42.5) + std::string(6, '\0')) +
        Rec(0x0006, Cell(3, 1) + std::string("\x00\x00\x00\x00\x00\x00\xff\xff", 8) +
                        std::string(6, '\0')) +
        Rec(0x0207, Narrow("pear-tree")) +
        Rec(0x0006, Cell(3, 2) + std::string("\x01\x00\x01\x00\x00\x00\xff\xff", 8) +
                        std::string(6, '\0')) +
        Rec(0x0006, Cell(3, 3) + std::string("\x02\x00\x07\x00\x00\x00\xff\xff", 8) +
                        std::string(6, '\0')) +
        Rec(0x0205, Cell(3, 4) + std::string("\x01\x00", 2)) +
        Rec(0x0204, Cell(3, 5) + Narrow("label"));
    const std::string chart = Bof(0x0600, 0x0020) + Dimensions(99, 99) + Number(50, 50, 1) + kEof;
    const std::string first = Dimensions(6, 8) + rk + mulrk + numbers + formulas + chart +
                              Number(4, 0, 1) + Number(5, 0, 2) + Number(5, 0, 3);
    const std::string second = Dimensions(1, 1) + Number(0, 0, 9);
    std::string book =
        Book(Rec(0x0022, Word(1)) + Formats(), {{"First", first}, {"Second", second}});
    const Outcome read = Read(book);
    ASSERT_EQ(read.outcome, BIFF8Outcome::kDone);
    EXPECT_EQ(read.lines,
              (std::vector<std::string>{
                  "S First",
                  "R\t1234\t12.34\t1.5\t0.015\t2028-03-01",
                  "R\t\t7\t00:00:00",
                  "R\t2027-07-15 18:45:00\t12:00:00\t2028-03-01\t12.5\t06:00:00\t18:00:00",
                  "R\t42.5\tpear-tree\t1\t\t1\tlabel",
                  "R\t1",
                  "R\t3",
                  "S Second",
                  "R\t9",
                  "Z",
              }));
}

// What a damaged or hostile stream gets: the damaged-file answer, within its bounds.
TEST(XLSReaderTest, InconsistentStreamsAreRefused) {
    const std::string strings = Rec(0x00FC, Long(1) + Long(1) + Narrow("one"));
    const std::string big(8000, 'w');
    const std::string bigString = Rec(0x00FC, Long(1) + Long(1) + Narrow(big));
    std::string manyCells = Dimensions(2000, 1);
    for (int row = 0; row < 2000; ++row) {
        manyCells += LabelSST(row, 0, 0);
    }
    struct Case {
        const char* what;
        std::string book;
        BIFF8Outcome outcome;
    };
    const Case cases[] = {
        {"no BOF first", Rec(0x0022, Word(0)) + kEof, BIFF8Outcome::kDamaged},
        {"BIFF4", Bof(0x0400) + kEof, BIFF8Outcome::kDamaged},
        {"a record between substreams", Bof() + kEof + Rec(0x0022, Word(0)),
         BIFF8Outcome::kDamaged},
        {"more shared strings than any table",
         Book(Rec(0x00FC, Long(1u << 21) + Long(1u << 21)), {}), BIFF8Outcome::kDamaged},
        {"a shared string that the table lacks",
         Book(strings, {{"S", Dimensions(1, 1) + LabelSST(0, 0, 1)}}), BIFF8Outcome::kDamaged},
        {"a cell outside the declared size",
         Book(strings, {{"S", Dimensions(1, 1) + LabelSST(0, 1, 0)}}), BIFF8Outcome::kDamaged},
        {"a cell of no sheet", Book(Number(0, 0, 1), {}), BIFF8Outcome::kDamaged},
        {"a label longer than its record",
         Book("", {{"S", Rec(0x0204, Cell(0, 0) + Word(200) + std::string(1, '\0') + "short")}}),
         BIFF8Outcome::kDamaged},
        {"a short number", Book("", {{"S", Rec(0x0203, Cell(0, 0))}}), BIFF8Outcome::kDamaged},
        {"a sheet declaring 2^32 cells", Book("", {{"S", Dimensions(0x10000000u, 16)}}),
         BIFF8Outcome::kDamaged},
        {"a table past its limit", Book(bigString, {{"S", manyCells}}), BIFF8Outcome::kDamaged},
        {"an encrypted book", Bof() + Rec(0x002F, std::string(6, '\0')) + kEof,
         BIFF8Outcome::kEncrypted},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read(c.book).outcome, c.outcome) << c.what;
    }
    // The stream ends at its last whole record, at a record of type and length 0, or at one
    // longer than BIFF8's longest: what came before stands.
    const std::string sheet = Dimensions(2, 1) + Number(0, 0, 1);
    const std::vector<std::string> first = {"S S", "R\t1", "Z"};
    for (const std::string& end :
         {std::string("\x03\x02\xff\x00", 4) + "cut", std::string(4, '\0') + Number(1, 0, 2),
          Word(0x0203) + Word(8225) + std::string(8225, '\0')}) {
        const std::string book = Book("", {{"S", sheet}});
        const std::string cut = book.substr(0, book.size() - kEof.size()) + end;
        const Outcome read = Read(cut);
        EXPECT_EQ(read.outcome, BIFF8Outcome::kDone);
        EXPECT_EQ(read.lines, first);
    }
}

// The text as a book in a single-byte code page holds it: each character outside the code page
// (here: ASCII, and beyond it Latin-1 or the Cyrillic letters) a question mark.
std::string InCodePage(const std::string& utf8, bool cyrillic) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        std::uint32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (std::size_t k = 1; k < length; ++k) {
            c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        const bool kept =
            c < 0x80 || (cyrillic ? c >= 0x410 && c <= 0x44F : c >= 0xA0 && c <= 0xFF);
        out += kept ? utf8.substr(i, length) : "?";
        i += length;
    }
    return out;
}

// The Excel 95 form of features.xls that Gnumeric wrote (in code pages 1251 and 1252) reads as
// the Excel 97 one that LibreOffice wrote does, sheet by sheet and cell by cell: dates, times,
// formulas' results, rich text, the long text that goes on in CONTINUE records, the cell far
// to the right; only the characters that the code page lacks are question marks.
TEST(XLSReaderTest, Biff5BookReadsAsItsBiff8Twin) {
    const bool stop = false;
    std::string biff8;
    ASSERT_EQ(XLSConverter::ReadOwnTable(Workbook("formats/features.xls"), "", 6, stop, biff8),
              BIFF8Outcome::kDone);
    const std::vector<std::string> twin = TableLines(biff8);
    for (const bool cyrillic : {true, false}) {
        const char* file = cyrillic ? "formats/features95-cyrillic.xls" : "formats/features95.xls";
        std::string biff5;
        ASSERT_EQ(XLSConverter::ReadOwnTable(Workbook(file), "", 6, stop, biff5),
                  BIFF8Outcome::kDone)
            << file;
        const std::vector<std::string> lines = TableLines(biff5);
        ASSERT_EQ(lines.size(), twin.size()) << file;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i], InCodePage(twin[i], cyrillic)) << file << " line " << i;
        }
    }
}

// BIFF5 streams: texts of one byte a character in the book's code page, with their length
// before them (two bytes in cells, one in sheet names and formats), sheets of 16-bit row
// numbers, no shared strings.
std::string Biff5Text(const std::string& bytes, bool longLength = true) {
    return (longLength ? Word(static_cast<std::uint16_t>(bytes.size()))
                       : std::string(1, static_cast<char>(bytes.size()))) +
           bytes;
}

std::string Biff5Dimensions(std::uint16_t rows, std::uint16_t columns) {
    return Rec(0x0200, Word(0) + Word(rows) + Word(0) + Word(columns) + Word(0));
}

std::string Biff5Book(std::uint16_t codePage, const std::string& sheetName,
                      const std::string& body) {
    const std::string globals =
        Rec(0x0042, Word(codePage)) + Rec(0x041E, Word(164) + Biff5Text("yyyy-mm-dd", false));
    std::string formats;
    for (int i = 0; i < 16; ++i) {
        formats += Rec(0x00E0, Word(0) + Word(0) + std::string(12, '\0'));
    }
    formats += Rec(0x00E0, Word(0) + Word(164) + std::string(12, '\0'));
    const auto boundSheet = [&](std::uint32_t offset) {
        return Rec(0x0085, Long(offset) + std::string(2, '\0') + Biff5Text(sheetName, false));
    };
    const std::string head = Bof(0x0500) + globals + formats;
    const std::uint32_t offset =
        static_cast<std::uint32_t>(head.size() + boundSheet(0).size() + kEof.size());
    return head + boundSheet(offset) + kEof + Bof(0x0500, 0x0010) + body + kEof;
}

TEST(XLSReaderTest, Biff5BooksInTheirCodePage) {
    // "Привет" in code page 1251, and "café" in 1252.
    const std::string russian = "\xCF\xF0\xE8\xE2\xE5\xF2";
    const std::string body =
        Biff5Dimensions(3, 3) + Rec(0x0204, Cell(0, 0) + Biff5Text(russian)) +
        Rec(0x00D6, Cell(0, 1) + Biff5Text("rich") + std::string(1, '\0')) + Number(1, 0, 2.5) +
        Number(1, 1, 45351, 16) +
        // A formula whose text result follows in a STRING record.
        Rec(0x0006, Cell(2, 2) + std::string("\x00\x00\x00\x00\x00\x00\xff\xff", 8) +
                        std::string(6, '\0')) +
        Rec(0x0207, Biff5Text(russian.substr(0, 3)));
    const Outcome cyrillic = Read(Biff5Book(1251, russian, body));
    ASSERT_EQ(cyrillic.outcome, BIFF8Outcome::kDone);
    EXPECT_EQ(cyrillic.lines,
              (std::vector<std::string>{"S \u041f\u0440\u0438\u0432\u0435\u0442",
                                        "R\t\u041f\u0440\u0438\u0432\u0435\u0442\trich",
                                        "R\t2.5\t2024-02-29", "R\t\t\t\u041f\u0440\u0438", "Z"}));
    const Outcome western = Read(Biff5Book(
        1252, "Sheet", Biff5Dimensions(1, 1) + Rec(0x0204, Cell(0, 0) + Biff5Text("caf\xE9"))));
    ASSERT_EQ(western.outcome, BIFF8Outcome::kDone);
    EXPECT_EQ(western.lines, (std::vector<std::string>{"S Sheet", "R\tcaf\u00e9", "Z"}));
    // The Macintosh's code page (0x8000), where "é" is 0x8E.
    const Outcome mac = Read(Biff5Book(
        0x8000, "Mac", Biff5Dimensions(1, 1) + Rec(0x0204, Cell(0, 0) + Biff5Text("caf\x8E"))));
    ASSERT_EQ(mac.outcome, BIFF8Outcome::kDone);
    EXPECT_EQ(mac.lines, (std::vector<std::string>{"S Mac", "R\tcaf\u00e9", "Z"}));
    struct Case {
        const char* what;
        std::string book;
    };
    const Case damaged[] = {
        {"a label longer than its record",
         Biff5Book(1252, "S", Biff5Dimensions(1, 1) + Rec(0x0204, Cell(0, 0) + Word(200) + "x"))},
        {"a sheet name longer than its record",
         Bof(0x0500) + Rec(0x0085, Long(0) + std::string(2, '\0') + "\x09" + "abc") + kEof},
        {"a short size", Biff5Book(1252, "S", Rec(0x0200, Word(0) + Word(1)))},
        {"a cell outside the declared size",
         Biff5Book(1252, "S", Biff5Dimensions(1, 1) + Number(1, 0, 1))},
        {"a shared string", Biff5Book(1252, "S", Biff5Dimensions(1, 1) + LabelSST(0, 0, 0))},
        {"a STRING longer than its record",
         Biff5Book(1252, "S",
                   Biff5Dimensions(1, 1) +
                       Rec(0x0006, Cell(0, 0) + std::string("\x00\x00\x00\x00\x00\x00\xff\xff", 8) +
                                       std::string(6, '\0')) +
                       Rec(0x0207, Word(9) + "abc"))},
    };
    for (const Case& c : damaged) {
        EXPECT_EQ(Read(c.book).outcome, BIFF8Outcome::kDamaged) << c.what;
    }
    EXPECT_EQ(Read(Bof(0x0500) + Rec(0x002F, std::string(4, '\0')) + kEof).outcome,
              BIFF8Outcome::kEncrypted);
}

// A stream of 30 KB whose table would take 32 MB (one shared string of 8,000 characters in
// 4,000 cells) is refused at the converter's limit for its size, and its reading (in a child
// here, to measure it) takes memory in proportion: about the limit, not what it declares.
TEST(XLSReaderTest, HostileStreamStaysWithinItsLimit) {
    std::string cells = Dimensions(4000, 1);
    for (int row = 0; row < 4000; ++row) {
        cells += LabelSST(row, 0, 0);
    }
    const std::string book =
        Book(Rec(0x00FC, Long(1) + Long(1) + Narrow(std::string(8000, 'w'))), {{"S", cells}});
    ASSERT_LT(book.size(), 80000u);
    const std::size_t limit = (std::size_t{16} << 20) + 64 * book.size();
    const bool stop = false;
    std::string answer;
    const ChildOutcome outcome = RunReaderChild(
        [&](ChildOutput& out) {
            std::string table;
            const BIFF8Outcome read = ReadBIFF8Table(book, 6, stop, limit, table);
            out.Byte(read == BIFF8Outcome::kDamaged ? 'D' : 'O');
            return out.Flush();
        },
        stop, 16, answer);
    ASSERT_EQ(outcome, ChildOutcome::kDone);
    EXPECT_EQ(answer, "D");
    EXPECT_LT(LastReaderChildGrowth(), std::int64_t{64} << 20);
}

}  // namespace
}  // namespace DudovOduvuzaruvNS
