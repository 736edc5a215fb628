#include "excel/XLSConverter.h"

#include <freexl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "ConverterExceptions.h"
#include "HTMLStyleSheet.h"
#include "InputBytes.h"
#include "TemporaryCopy.h"
#include "Vrel/Services.h"

namespace DudovOduvuzaruvNS {

namespace {

// A workbook's cells are held by FreeXL as one array per sheet, its dimensions as the file
// declares them: a small file that declares far more cells than it could hold is refused.
constexpr std::uint64_t kCellsPerByte = 16;
constexpr std::uint64_t kFreeCells = 1u << 20;

class Workbook {
public:
    ~Workbook() {
        if (m_handle != nullptr) {
            freexl_close(m_handle);
        }
    }
    const void*& Handle() { return m_handle; }
    const void* Get() const { return m_handle; }

private:
    const void* m_handle = nullptr;
};

unsigned Info(const void* handle, unsigned short what) {
    unsigned value = 0;
    return freexl_get_info(handle, what, &value) == FREEXL_OK ? value : 0;
}

void WriteText(OutputDevice& device, const Vrel::WString& text) {
    ConverterString run(text);
    device.WriteString(run, Vrel::WString(), Vrel::WString());
}

// The declared cells of every sheet, or false when the workbook cannot be read.
bool DeclaredCells(const std::string& path, std::uint64_t& cells) {
    Workbook book;
    if (freexl_open_info(path.c_str(), &book.Handle()) != FREEXL_OK) {
        return false;
    }
    cells = 0;
    const unsigned sheets = Info(book.Get(), FREEXL_BIFF_SHEET_COUNT);
    for (unsigned sheet = 0; sheet < sheets; ++sheet) {
        unsigned rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(book.Get(), static_cast<unsigned short>(sheet)) ==
                FREEXL_OK &&
            freexl_worksheet_dimensions(book.Get(), &rows, &columns) == FREEXL_OK) {
            cells += static_cast<std::uint64_t>(rows) * columns;
        }
    }
    return true;
}

}  // namespace

XLSConverter::XLSConverter(const std::string& temporaryFolder, unsigned floatingPointPrecision)
    : BaseConverter(CONVERTER_XLS, u"xls", temporaryFolder,
                    {true, true, true, true, true, true, true}),
      m_precision(floatingPointPrecision) {}

Vrel::WString XLSConverter::FormatNumber(double value, unsigned precision) {
    char text[64];
    if (std::isfinite(value) && std::fabs(value) < 1e15 && value == std::trunc(value)) {
        std::snprintf(text, sizeof text, "%.0f", value);
    } else {
        const int digits = static_cast<int>(std::clamp(precision, 1u, 17u));
        std::snprintf(text, sizeof text, "%.*g", digits, value);
    }
    return Vrel::WString(text, text + std::char_traits<char>::length(text));
}

void XLSConverter::vConvert(const ConvertParams& params) const {
    const std::string bytes = ReadWholeInput(params.input);
    if (bytes.empty()) {
        return;
    }
    std::unique_ptr<TemporaryCopy> copy;
    try {
        copy = std::make_unique<TemporaryCopy>(TempFolder(), bytes);
    } catch (const std::runtime_error& e) {
        throw FatalException(Vrel::FromUtf8(e.what()));
    }
    std::uint64_t declared = 0;
    if (!DeclaredCells(copy->Path(), declared)) {
        throw CorruptedDocumentException();
    }
    if (declared > kFreeCells + kCellsPerByte * bytes.size()) {
        throw CorruptedDocumentException();
    }
    Workbook book;
    if (freexl_open(copy->Path().c_str(), &book.Handle()) != FREEXL_OK) {
        throw CorruptedDocumentException();
    }
    const void* handle = book.Get();
    if (Info(handle, FREEXL_BIFF_PASSWORD) == FREEXL_BIFF_OBFUSCATED) {
        throw EncryptedDocumentException();
    }
    OutputDevice& device = params.device;
    OutputDevice::StartDocumentParams start;
    start.classes.push_back(HTMLStyleSheet::CSS_EXCEL_WORK_BOOK);
    device.StartDocument(start);
    const unsigned sheets = Info(handle, FREEXL_BIFF_SHEET_COUNT);
    for (unsigned sheet = 0; sheet < sheets && !params.Stopped(); ++sheet) {
        const unsigned short index = static_cast<unsigned short>(sheet);
        unsigned rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(handle, index) != FREEXL_OK ||
            freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
            continue;
        }
        const char* name = nullptr;
        OutputDevice::StartPageParams page;
        page.classes.push_back(HTMLStyleSheet::CSS_EXCEL_SPREAD_SHEET);
        device.StartPage(page);
        if (freexl_get_worksheet_name(handle, index, &name) == FREEXL_OK && name != nullptr &&
            *name != '\0') {
            device.StartParagraph(OutputDevice::StartParagraphParams());
            WriteText(device, Vrel::FromUtf8(name) + u"\r");
            device.EndParagraph();
        }
        bool tableStarted = false;
        std::vector<Vrel::WString> cells(columns);
        for (unsigned row = 0; row < rows && !params.Stopped(); ++row) {
            int last = -1;
            for (unsigned short column = 0; column < columns; ++column) {
                FreeXL_CellValue value{};
                Vrel::WString& text = cells[column];
                text.clear();
                if (freexl_get_cell_value(handle, row, column, &value) != FREEXL_OK) {
                    continue;
                }
                switch (value.type) {
                    case FREEXL_CELL_INT:
                        text = FormatNumber(value.value.int_value, m_precision);
                        break;
                    case FREEXL_CELL_DOUBLE:
                        text = FormatNumber(value.value.double_value, m_precision);
                        break;
                    case FREEXL_CELL_TEXT:
                    case FREEXL_CELL_SST_TEXT:
                    case FREEXL_CELL_DATE:
                    case FREEXL_CELL_DATETIME:
                    case FREEXL_CELL_TIME:
                        if (value.value.text_value != nullptr) {
                            text = Vrel::FromUtf8(value.value.text_value);
                        }
                        break;
                    default:
                        break;
                }
                if (!text.empty()) {
                    last = column;
                }
            }
            if (last < 0) {
                continue;
            }
            if (!tableStarted) {
                OutputDevice::StartTableParams table;
                table.borderWidth = 1;
                device.StartTable(table);
                tableStarted = true;
            }
            device.StartRow(OutputDevice::DEFAULT_START_ROW_PARAMS);
            for (int column = 0; column <= last; ++column) {
                device.StartCell(OutputDevice::DEFAULT_START_CELL_PARAMS);
                if (!cells[column].empty()) {
                    WriteText(device, cells[column]);
                }
                device.EndCell();
            }
            device.EndRow();
        }
        if (tableStarted) {
            device.EndTable();
        }
        device.EndPage();
        if (!params.log.IsNull() && sheets > 0) {
            params.log->SetProgress(static_cast<double>(sheet + 1) / sheets);
        }
    }
    device.EndDocument();
}

}  // namespace DudovOduvuzaruvNS
