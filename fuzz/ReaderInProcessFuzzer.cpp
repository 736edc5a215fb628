// libFuzzer target for the readings of the PDF and Excel converters into their records, in
// the fuzzer's own process (the PDF converter reads in a child, ReaderChild.h, whose coverage
// would not reach the fuzzer): poppler's reading, or the Excel converter's own reader of the
// whole file (compound document and workbook stream), and those records read back as events
// to a text and an XHTML device. The build makes one target per reader, naming it in
// FUZZ_READER (1 PDF, 2 Excel).
#include <cstddef>
#include <cstdint>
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

// fontconfig (under poppler) keeps a process-wide cache filled on first use.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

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
        if (XLSConverter::ReadOwnTable(bytes, "", 6, stop, records) == BIFF8Outcome::kDone) {
            XLSConverter::WriteTable(records, params);
        }
#endif
    } catch (const Exception&) {
        // Damaged, encrypted or protected: an answer like any other.
    }
    return 0;
}
