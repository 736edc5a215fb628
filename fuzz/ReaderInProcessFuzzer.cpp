// libFuzzer target for the reading that the PDF and Excel converters do in a child process
// (ReaderChild.h), run here in the fuzzer's own process so that its coverage reaches the
// fuzzer: poppler's or the Excel converter's reading (its own reader, and FreeXL for the books
// that it leaves) into the converter's records, and those records read back as events to a
// text and an XHTML device. The build makes one target per reader, naming
// it in FUZZ_READER (1 PDF, 2 Excel).
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ConverterExceptions.h"
#include "HTMLOutputDevice.h"
#include "HTMLStyleSheet.h"
#include "MultipleOutputDevice.h"
#include "TextOutputDevice.h"
#include "VrelFile/MemoryBuffer.h"
#include "excel/XLSConverter.h"
#include "pdf/PDFConverter.h"

using namespace DudovOduvuzaruvNS;

// Blocks made in one library are freed by another through the same heap.
extern "C" const char* __asan_default_options() {
    return "alloc_dealloc_mismatch=0";
}

// fontconfig (under poppler) keeps a process-wide cache filled on first use, and FreeXL 1.0.6
// a block of about 3 KB on some damaged workbooks (its own fault, bounded per file).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libfreexl.so\n";
}

namespace {

// FreeXL reads a file by its path: one private file for the whole run.
const std::string& WorkbookPath() {
    static const std::string path = [] {
        char name[] = "/tmp/vrel-fuzz-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) {
            close(fd);
        }
        return std::string(name);
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string records;
    VrelFile::MemoryBuffer text(4096);
    VrelFile::MemoryBuffer html(4096);
    Vrel::SmartPtr<MultipleOutputDevice> device(new MultipleOutputDevice(""));
    // The text device alone takes the text in reading order; with the XHTML device the words
    // come placed. The input's length picks one.
    device->AddOutputDevice(Vrel::SmartPtr<OutputDevice>(new TextOutputDevice(&text, "", 1, 0)));
    const bool placed = size % 2 == 1;
    if (placed) {
        Vrel::SmartPtr<HTMLStyleSheet> sheet(new HTMLStyleSheet());
        device->AddOutputDevice(Vrel::SmartPtr<OutputDevice>(
            new HTMLOutputDevice(&html, "", 0, Vrel::SmartPtrToConst<HTMLStyleSheet>(sheet.Get()),
                                 ConvertersFactoryConfig::DEFAULT_HTML_DOC_TYPE, 0)));
    }
    const bool stop = false;
    VrelFile::StaticMemoryBuffer input(bytes.data(), static_cast<unsigned>(bytes.size()));
    Vrel::SmartPtr<Vrel::LogEntryCallInterface> log;
    const BaseConverter::ConvertParams params(u"file:///fuzz", input, false, 3, stop, *device, log);
    try {
#if FUZZ_READER == 1
        PDFConverter::ReadDocument(bytes, placed, records);
        PDFConverter::WriteDocument(records, params);
#else
        // As the converter reads: its own reader first, FreeXL for the books it leaves.
        switch (XLSConverter::ReadOwnTable(bytes, "", 6, stop, records)) {
            case BIFF8Outcome::kDone:
                XLSConverter::WriteTable(records, params);
                return 0;
            case BIFF8Outcome::kOther:
                records.clear();
                break;
            default:
                return 0;
        }
        const std::string& path = WorkbookPath();
        const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(size)) {
            std::abort();
        }
        close(fd);
        XLSConverter::ReadTable(bytes, path, "", 6, records);
        XLSConverter::WriteTable(records, params);
#endif
    } catch (const Exception&) {
        // Damaged, encrypted or protected: an answer like any other.
    }
    return 0;
}
