// The reader of Excel 97-2003 (BIFF8) and Excel 5.0/95 (BIFF5) workbook streams: the shared
// strings (BIFF8), the code page of the byte texts (BIFF5), the sheets and their cells (texts,
// numbers, booleans, the cached results of formulas; dates and times told by their cells' number
// formats) written as the Excel converter's table. Every length, count and offset is checked
// against the stream, so that a damaged or hostile stream is refused with work and memory in
// proportion to its size; the reader runs in the caller's process.
#pragma once

#include <cstddef>
#include <string>

namespace DudovOduvuzaruvNS {

// A number as the converter writes it: integers in full, others with `precision` significant
// digits (1 to 17; 0 counts as 1). Answers the length of the text written to `text`.
std::size_t FormatCellNumber(double value, unsigned precision, char (&text)[64]);

// What a cell's number format makes of its number.
enum class CellNumberKind { kNumber, kDate, kDateTime, kTime };

// A cell's number as the converter writes it: a number as FormatCellNumber does, a date as
// "YYYY-MM-DD" (day 1 is 1900-01-01, or 1904-01-02 in the 1904 date system, and earlier days
// stand for the first; 1900, like every year divisible by four, has a 29 February), a time of
// day as "HH:MM:SS" (to the nearest second), a date and time as both. Answers the length.
std::size_t FormatCellValue(double value, CellNumberKind kind, bool system1904, unsigned precision,
                            char (&text)[64]);

enum class BIFF8Outcome {
    kDone,       // the table is complete
    kDamaged,    // the stream is inconsistent or its table would pass the limit
    kEncrypted,  // the book is encrypted
    kOther,      // no workbook stream (the file is no compound document or holds none)
    kStopped,    // the stop flag was raised
};

// Reads the workbook stream `book` into `table`, in the table format of XLSConverter.cpp ('S'
// name, 'R' count texts..., 'Z'); numbers are written with `precision`. The table may not
// grow past `limit` bytes. `stop` is read between records.
BIFF8Outcome ReadBIFF8Table(const std::string& book, unsigned precision, const bool& stop,
                            std::size_t limit, std::string& table);

}  // namespace DudovOduvuzaruvNS
