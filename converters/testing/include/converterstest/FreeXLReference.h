// FreeXL as a reference reader of Excel workbooks, beside the converter's own reader: the tests
// and the readers' comparison in bench/ read sound workbooks with both and compare the tables.
#pragma once

#include <freexl.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ReaderChild.h"
#include "Vrel/Services.h"
#include "excel/XLSConverter.h"

namespace DudovOduvuzaruvNS {

// FreeXL's reading of a workbook (written to `path` for it, then removed), as a table of the
// converter's form.
inline std::string FreeXLTable(const std::string& bytes, const std::string& path) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before FreeXL opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    std::string table;
    ChildOutput out(table);
    const void* handle = nullptr;
    if (freexl_open(path.c_str(), &handle) != FREEXL_OK) {
        std::remove(path.c_str());
        return std::string("X\x01", 2);  // damaged
    }
    unsigned sheets = 0;
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets);
    std::vector<std::string> cells;
    for (unsigned short sheet = 0; sheet < sheets; ++sheet) {
        unsigned rows = 0;
        unsigned short columns = 0;
        const char* name = nullptr;
        // A sheet that cannot be selected or measured is left out entirely, without an 'S' record.
        if (freexl_select_active_worksheet(handle, sheet) != FREEXL_OK ||
            freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
            continue;
        }
        freexl_get_worksheet_name(handle, sheet, &name);
        out.Byte('S');
        out.Text(name != nullptr ? name : "");
        for (unsigned row = 0; row < rows; ++row) {
            // Clears the texts of the previous row, so cells that fail to read or have no value
            // stay empty.
            cells.assign(columns, std::string());
            int last = -1;
            for (unsigned short column = 0; column < columns; ++column) {
                FreeXL_CellValue value{};
                if (freexl_get_cell_value(handle, row, column, &value) != FREEXL_OK) {
                    continue;
                }
                // Numbers go through the converter's own formatter, so that a difference between
                // the tables comes from the reading and not from the formatting. The 6 is the
                // default precision that ConvertersFactoryTest expects.
                switch (value.type) {
                    case FREEXL_CELL_INT:
                        cells[column] =
                            Vrel::ToUtf8(XLSConverter::FormatNumber(value.value.int_value, 6));
                        break;
                    case FREEXL_CELL_DOUBLE:
                        cells[column] =
                            Vrel::ToUtf8(XLSConverter::FormatNumber(value.value.double_value, 6));
                        break;
                    // FreeXL delivers dates and times as text, so they are copied like strings.
                    case FREEXL_CELL_TEXT:
                    case FREEXL_CELL_SST_TEXT:
                    case FREEXL_CELL_DATE:
                    case FREEXL_CELL_DATETIME:
                    case FREEXL_CELL_TIME:
                        cells[column] =
                            value.value.text_value != nullptr ? value.value.text_value : "";
                        break;
                    default:
                        break;
                }
                // Remembers the last column with text so that trailing empty cells are dropped:
                // "a", "", "b", "" gives last = 2 and a row of three cells, the empty one in the
                // middle kept.
                if (!cells[column].empty()) {
                    last = column;
                }
            }
            // A row without any text writes no 'R' record, so row numbers cannot be derived from
            // the table.
            if (last >= 0) {
                out.Byte('R');
                out.Count(static_cast<std::uint32_t>(last + 1));
                for (int column = 0; column <= last; ++column) {
                    out.Text(cells[column]);
                }
            }
        }
    }
    // 'Z' closes a complete table; the flush has to precede the return so that `table` holds
    // everything.
    out.Byte('Z');
    out.Flush();
    // Closed before the removal, as some platforms refuse to delete an open file.
    freexl_close(handle);
    std::remove(path.c_str());
    return table;
}

}  // namespace DudovOduvuzaruvNS
