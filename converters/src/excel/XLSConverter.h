// The converter of Excel workbooks: one page per worksheet, headed by the sheet's name, holding
// one table with a row per non-empty sheet row and a cell per column up to the row's last
// value; numbers are written with the converter's precision. Excel 97-2003 and Excel 5.0/95
// workbooks are read by the converter's own bounded reader (BIFF8Reader.h) in the caller's
// process; an encrypted book is reported as such, any other file as damaged.
#pragma once

#include "ConvertersFactory.h"
#include "excel/BIFF8Reader.h"

namespace DudovOduvuzaruvNS {

class XLSConverter : public BaseConverter {
public:
    XLSConverter(const std::string& temporaryFolder, unsigned floatingPointPrecision);

    // A number as the converter writes it: integers in full, others with `precision`
    // significant digits (1 to 17; 0 counts as 1).
    static Vrel::WString FormatNumber(double value, unsigned precision);
    // Whether the sizes that a workbook declares before its data (the compound file's sector
    // tables, the shared strings, each sheet's rows and columns) fit in its bytes.
    static bool DeclaredSizesFit(const std::string& bytes, const std::string& tempFolder);
    // The reading of a workbook by the converter's own reader into the converter's table
    // (BIFF8Reader.h); kOther for a file that is no compound document or holds no workbook.
    static BIFF8Outcome ReadOwnTable(const std::string& bytes, const std::string& tempFolder,
                                     unsigned precision, const bool& stop, std::string& table);
    // Writes a table that ReadOwnTable made as the conversion's events.
    static void WriteTable(const std::string& table, const ConvertParams& params);

protected:
    void vConvert(const ConvertParams& params) const override;

private:
    unsigned m_precision;
};

}  // namespace DudovOduvuzaruvNS
