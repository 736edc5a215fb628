#include "excel/XLSConverter.h"

#include <freexl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "ConverterExceptions.h"
#include "HTMLStyleSheet.h"
#include "InputBytes.h"
#include "ReaderChild.h"
#include "TemporaryCopy.h"
#include "Vrel/Services.h"
#include "VrelFile/MemoryBuffer.h"
#include "VrelFile/Storage.h"
#include "excel/BIFF8Reader.h"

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

std::uint32_t U32(const std::string& data, std::size_t at) {
    std::uint32_t value = 0;
    std::memcpy(&value, data.data() + at, 4);
    return value;
}

std::uint16_t U16(const std::string& data, std::size_t at) {
    std::uint16_t value = 0;
    std::memcpy(&value, data.data() + at, 2);
    return value;
}

// The workbook stream of an Excel 97-2003 file ("Workbook"; "Book" in the earlier formats),
// empty when there is none; `found` tells which.
std::string WorkbookStream(const std::string& bytes, const std::string& tempFolder,
                           const char16_t** found = nullptr) {
    VrelFile::StaticMemoryBuffer input(bytes.data(), static_cast<unsigned>(bytes.size()));
    Vrel::SmartPtr<VrelFile::OLE::Storage> storage(new VrelFile::OLE::Storage(tempFolder, input));
    VrelFile::MemoryBuffer stream(65536);
    for (const char16_t* name : {u"Workbook", u"Book"}) {
        try {
            storage->ReadStream(Vrel::WString(name), stream);
            if (found != nullptr) {
                *found = name;
            }
            break;
        } catch (const VrelFile::OLE::OLEException&) {
        }
    }
    std::string data(stream.Size(), '\0');
    stream.SeekG(0, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
    data.resize(stream.Read(data.data(), static_cast<unsigned>(data.size())));
    return data;
}

}  // namespace

namespace {

// The compound file's header: its sector size, and counts of the sector tables that the file
// could hold.
bool HeaderFits(const std::string& bytes) {
    constexpr std::size_t kHeader = 512;
    if (bytes.size() < kHeader) {
        return false;
    }
    const std::uint16_t shift = U16(bytes, 0x1E);
    if (shift != 9 && shift != 12) {
        return false;
    }
    const std::uint64_t sectors = (bytes.size() >> shift) + 1;
    // Sectors of the allocation table, of the mini stream's table and of the table's own
    // extension list: none can be more than the file has.
    for (const std::size_t field : {std::size_t{0x2C}, std::size_t{0x40}, std::size_t{0x48}}) {
        if (U32(bytes, field) > sectors) {
            return false;
        }
    }
    return true;
}

// The declared cells of all sheets of the workbook stream are held to what a file of
// `fileSize` bytes could describe, and its shared strings to what the stream could hold.
bool StreamSizesFit(const std::string& book, std::size_t fileSize) {
    std::uint64_t cells = 0;
    for (std::size_t at = 0; at + 4 <= book.size();) {
        const std::uint16_t type = U16(book, at);
        const std::uint16_t length = U16(book, at + 2);
        const std::size_t data = at + 4;
        if (data + length > book.size()) {
            break;
        }
        if (type == 0x0200 && length >= 14) {
            // BIFF8: first and last-plus-one rows (32 bits), first and last-plus-one columns.
            cells += static_cast<std::uint64_t>(U32(book, data + 4)) * U16(book, data + 10);
        } else if (type == 0x0200 && length >= 10) {
            cells += static_cast<std::uint64_t>(U16(book, data + 2)) * U16(book, data + 6);
        } else if (type == 0x00FC && length >= 8) {
            // Every shared string takes at least three bytes of the stream.
            if (U32(book, data + 4) > book.size() / 3 + 1) {
                return false;
            }
        }
        at = data + length;
    }
    return cells <= kFreeCells + kCellsPerByte * fileSize;
}

}  // namespace

// FreeXL sizes a sheet's cells by its DIMENSION record before it reads them: the declared
// cells of all sheets are held to what the file's bytes could describe. The counts of the
// compound file's sector tables and of the shared strings are held to what the file could
// hold too (a file that declares more is damaged).
bool XLSConverter::DeclaredSizesFit(const std::string& bytes, const std::string& tempFolder) {
    if (!HeaderFits(bytes)) {
        return false;
    }
    std::string book;
    try {
        book = WorkbookStream(bytes, tempFolder);
    } catch (...) {
        return false;
    }
    return StreamSizesFit(book, bytes.size());
}

namespace {

// FreeXL reads a workbook in a child process of its own: a damaged or hostile file that makes
// it fail (it has read past its buffers on such files) or grow ends that process, not the
// caller's. The child writes the workbook to a pipe as a plain table:
//   'S' name            a sheet starts
//   'R' count cells...  a row of `count` cells (each a text, empty for an empty cell)
//   'Z'                 the end
// where a text or name is a 32-bit length and its UTF-8 bytes; 'X' and a code byte (1 damaged,
// 2 encrypted) instead say why there is none.
enum class ChildResult { kDone, kCorrupted, kEncrypted, kStopped };

constexpr std::size_t kTableBytesPerInputByte = 64;
constexpr std::size_t kFreeTableBytes = 16u << 20;

std::string CellText(const FreeXL_CellValue& value, unsigned precision) {
    switch (value.type) {
        case FREEXL_CELL_INT:
            return Vrel::ToUtf8(XLSConverter::FormatNumber(value.value.int_value, precision));
        case FREEXL_CELL_DOUBLE:
            return Vrel::ToUtf8(XLSConverter::FormatNumber(value.value.double_value, precision));
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            return value.value.text_value != nullptr ? value.value.text_value : "";
        default:
            return std::string();
    }
}

// The reading of a workbook into the table, refusals included; false when the table could
// not be written. beforeFreeXL (when given) runs once the declared sizes were checked.
bool WriteWorkbookTable(const std::string& bytes, const std::string& path,
                        const std::string& tempFolder, unsigned precision, ChildOutput& out,
                        void (*beforeFreeXL)() = nullptr) {
    const auto refuse = [&out](char code) {
        out.Byte('X');
        out.Byte(code);
        return out.Flush();
    };
    if (!XLSConverter::DeclaredSizesFit(bytes, tempFolder)) {
        return refuse(1);
    }
    if (beforeFreeXL != nullptr) {
        beforeFreeXL();
    }
    Workbook book;
    if (freexl_open(path.c_str(), &book.Handle()) != FREEXL_OK) {
        return refuse(1);
    }
    const void* handle = book.Get();
    if (Info(handle, FREEXL_BIFF_PASSWORD) == FREEXL_BIFF_OBFUSCATED) {
        return refuse(2);
    }
    const unsigned sheets = Info(handle, FREEXL_BIFF_SHEET_COUNT);
    std::uint64_t declared = 0;
    for (unsigned sheet = 0; sheet < sheets; ++sheet) {
        unsigned rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(handle, static_cast<unsigned short>(sheet)) ==
                FREEXL_OK &&
            freexl_worksheet_dimensions(handle, &rows, &columns) == FREEXL_OK) {
            declared += static_cast<std::uint64_t>(rows) * columns;
        }
    }
    // The loop below visits every declared cell.
    if (declared > kFreeCells + kCellsPerByte * bytes.size()) {
        return refuse(1);
    }
    std::vector<std::string> cells;
    for (unsigned sheet = 0; sheet < sheets; ++sheet) {
        const unsigned short index = static_cast<unsigned short>(sheet);
        unsigned rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(handle, index) != FREEXL_OK ||
            freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
            continue;
        }
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle, index, &name) != FREEXL_OK || name == nullptr) {
            name = "";
        }
        out.Byte('S');
        out.Text(name, std::strlen(name));
        cells.assign(columns, std::string());
        for (unsigned row = 0; row < rows; ++row) {
            int last = -1;
            for (unsigned short column = 0; column < columns; ++column) {
                FreeXL_CellValue value{};
                cells[column].clear();
                if (freexl_get_cell_value(handle, row, column, &value) == FREEXL_OK) {
                    cells[column] = CellText(value, precision);
                }
                if (!cells[column].empty()) {
                    last = column;
                }
            }
            if (last < 0) {
                continue;
            }
            out.Byte('R');
            out.Count(static_cast<std::uint32_t>(last + 1));
            for (int column = 0; column <= last; ++column) {
                out.Text(cells[column].data(), cells[column].size());
            }
        }
    }
    out.Byte('Z');
    return out.Flush();
}

// Reads the workbook in a child and gathers its table; the child is ended when the stop flag
// is raised or its table outgrows what the input could hold.
ChildResult ReadInChild(const std::string& bytes, const std::string& path,
                        const std::string& tempFolder, unsigned precision,
                        const BaseConverter::ConvertParams& params, std::string& table) {
    const std::size_t limit = kFreeTableBytes + kTableBytesPerInputByte * bytes.size();
    const ChildOutcome outcome = RunReaderChild(
        [&](ChildOutput& out) {
            return WriteWorkbookTable(bytes, path, tempFolder, precision, out);
        },
        params.stop, limit, table);
    if (outcome == ChildOutcome::kStopped) {
        return ChildResult::kStopped;
    }
    if (outcome != ChildOutcome::kDone || table.empty()) {
        return ChildResult::kCorrupted;
    }
    if (table[0] == 'X') {
        return table.size() > 1 && table[1] == 2 ? ChildResult::kEncrypted
                                                 : ChildResult::kCorrupted;
    }
    return table.back() == 'Z' ? ChildResult::kDone : ChildResult::kCorrupted;
}

}  // namespace

void XLSConverter::WriteTable(const std::string& table, const ConvertParams& params) {
    OutputDevice& device = params.device;
    OutputDevice::StartDocumentParams start;
    start.classes.push_back(HTMLStyleSheet::CSS_EXCEL_WORK_BOOK);
    device.StartDocument(start);
    ChildInput reader(table);
    bool inSheet = false;
    bool inTable = false;
    auto endSheet = [&] {
        if (inTable) {
            device.EndTable();
            inTable = false;
        }
        if (inSheet) {
            device.EndPage();
            inSheet = false;
        }
    };
    char kind = 0;
    Vrel::WString text;
    while (!params.Stopped() && reader.Byte(kind) && kind != 'Z') {
        if (kind == 'S') {
            endSheet();
            if (!reader.Text(text)) {
                break;
            }
            OutputDevice::StartPageParams page;
            page.classes.push_back(HTMLStyleSheet::CSS_EXCEL_SPREAD_SHEET);
            device.StartPage(page);
            inSheet = true;
            if (!text.empty()) {
                device.StartParagraph(OutputDevice::StartParagraphParams());
                WriteText(device, text + u"\r");
                device.EndParagraph();
            }
        } else if (kind == 'R' && inSheet) {
            std::uint32_t count = 0;
            if (!reader.Count(count)) {
                break;
            }
            if (!inTable) {
                OutputDevice::StartTableParams tableParams;
                tableParams.borderWidth = 1;
                device.StartTable(tableParams);
                inTable = true;
            }
            device.StartRow(OutputDevice::DEFAULT_START_ROW_PARAMS);
            bool whole = true;
            for (std::uint32_t i = 0; i < count && whole; ++i) {
                whole = reader.Text(text);
                device.StartCell(OutputDevice::DEFAULT_START_CELL_PARAMS);
                if (whole && !text.empty()) {
                    WriteText(device, text);
                }
                device.EndCell();
            }
            device.EndRow();
            if (!whole) {
                break;
            }
        } else {
            break;
        }
    }
    endSheet();
    device.EndDocument();
}

void XLSConverter::ReadTable(const std::string& bytes, const std::string& path,
                             const std::string& tempFolder, unsigned precision,
                             std::string& table) {
    ChildOutput out(table);
    WriteWorkbookTable(bytes, path, tempFolder, precision, out);
}

XLSConverter::XLSConverter(const std::string& temporaryFolder, unsigned floatingPointPrecision)
    : BaseConverter(CONVERTER_XLS, u"xls", temporaryFolder,
                    {true, true, true, true, true, true, true}),
      m_precision(floatingPointPrecision) {}

Vrel::WString XLSConverter::FormatNumber(double value, unsigned precision) {
    char text[64];
    const std::size_t size = FormatCellNumber(value, precision, text);
    return Vrel::WString(text, text + size);
}

BIFF8Outcome XLSConverter::ReadOwnTable(const std::string& bytes, const std::string& tempFolder,
                                        unsigned precision, const bool& stop, std::string& table) {
    if (!HeaderFits(bytes)) {
        return BIFF8Outcome::kOther;
    }
    std::string book;
    const char16_t* name = nullptr;
    try {
        book = WorkbookStream(bytes, tempFolder, &name);
    } catch (...) {
        return BIFF8Outcome::kOther;
    }
    if (name == nullptr || Vrel::WString(name) != u"Workbook") {
        return BIFF8Outcome::kOther;
    }
    if (!StreamSizesFit(book, bytes.size())) {
        return BIFF8Outcome::kDamaged;
    }
    return ReadBIFF8Table(book, precision, stop,
                          kFreeTableBytes + kTableBytesPerInputByte * bytes.size(), table);
}

void XLSConverter::vConvert(const ConvertParams& params) const {
    const std::string bytes = ReadWholeInput(params.input);
    if (bytes.empty()) {
        return;
    }
    // Excel 97-2003 workbooks are read here; the earlier formats, encrypted books and files
    // that are no compound document go to FreeXL.
    std::string table;
    switch (ReadOwnTable(bytes, TempFolder(), m_precision, params.stop, table)) {
        case BIFF8Outcome::kDone:
            WriteTable(table, params);
            return;
        case BIFF8Outcome::kDamaged:
            throw CorruptedDocumentException();
        case BIFF8Outcome::kStopped:
            return;
        case BIFF8Outcome::kOther:
            table.clear();
            break;
    }
    std::unique_ptr<TemporaryCopy> copy;
    try {
        copy = std::make_unique<TemporaryCopy>(TempFolder(), bytes);
    } catch (const std::runtime_error& e) {
        throw FatalException(Vrel::FromUtf8(e.what()));
    }
    switch (ReadInChild(bytes, copy->Path(), TempFolder(), m_precision, params, table)) {
        case ChildResult::kStopped:
            return;
        case ChildResult::kEncrypted:
            throw EncryptedDocumentException();
        case ChildResult::kCorrupted:
            throw CorruptedDocumentException();
        case ChildResult::kDone:
            break;
    }
    copy.reset();
    WriteTable(table, params);
}

}  // namespace DudovOduvuzaruvNS
