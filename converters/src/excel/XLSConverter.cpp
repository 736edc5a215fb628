#include "excel/XLSConverter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ConverterExceptions.h"
#include "HTMLStyleSheet.h"
#include "InputBytes.h"
#include "ReaderChild.h"
#include "Vrel/Services.h"
#include "VrelFile/MemoryBuffer.h"
#include "VrelFile/Storage.h"
#include "excel/BIFF8Reader.h"

namespace DudovOduvuzaruvNS {

namespace {

// A workbook's table may take this much, and so many bytes more for each byte of the file.
constexpr std::size_t kTableBytesPerInputByte = 64;
constexpr std::size_t kFreeTableBytes = 16u << 20;
// The declared cells of all sheets are held to what the file's bytes could describe.
constexpr std::uint64_t kCellsPerByte = 16;
constexpr std::uint64_t kFreeCells = 1u << 20;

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

// The workbook stream of an Excel 97-2003 file ("Workbook"; "Book" in Excel 5.0/95), empty
// when there is none; `found` tells which.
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

// A file that declares more than its bytes could hold (cells of its sheets, sector tables of
// the compound file, shared strings) is damaged.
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
    if (name == nullptr) {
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
    std::string table;
    switch (ReadOwnTable(bytes, TempFolder(), m_precision, params.stop, table)) {
        case BIFF8Outcome::kDone:
            WriteTable(table, params);
            return;
        case BIFF8Outcome::kEncrypted:
            throw EncryptedDocumentException();
        case BIFF8Outcome::kStopped:
            return;
        case BIFF8Outcome::kDamaged:
        case BIFF8Outcome::kOther:
            throw CorruptedDocumentException();
    }
}

}  // namespace DudovOduvuzaruvNS
