// libFuzzer target for the Excel converter's own reader of BIFF8 workbook streams: the input is
// the stream (as the compound file's "Workbook" stream holds it), read into the converter's
// table under the converter's limit, and the table written as events to a text device.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ConverterExceptions.h"
#include "TextOutputDevice.h"
#include "VrelFile/MemoryBuffer.h"
#include "excel/BIFF8Reader.h"
#include "excel/XLSConverter.h"

using namespace DudovOduvuzaruvNS;

extern "C" const char* __asan_default_options() {
    return "alloc_dealloc_mismatch=0";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string book(reinterpret_cast<const char*>(data), size);
    const bool stop = false;
    std::string table;
    // The converter's limit of a table: 16 MB and 64 bytes a byte of the file.
    const std::size_t limit = (std::size_t{16} << 20) + 64 * size;
    if (ReadBIFF8Table(book, 6, stop, limit, table) != BIFF8Outcome::kDone) {
        return 0;
    }
    VrelFile::MemoryBuffer text(4096);
    Vrel::SmartPtr<TextOutputDevice> device(new TextOutputDevice(&text, "", 1, 0));
    VrelFile::StaticMemoryBuffer input(book.data(), static_cast<unsigned>(book.size()));
    Vrel::SmartPtr<Vrel::LogEntryCallInterface> log;
    try {
        XLSConverter::WriteTable(table, BaseConverter::ConvertParams(u"file:///fuzz", input, false,
                                                                     3, stop, *device, log));
    } catch (const Exception&) {
    }
    return 0;
}
