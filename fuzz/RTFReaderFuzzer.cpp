// libFuzzer target for the RTF reader: text and HTML runs, and the code page 949 rewrite read
// back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Zem/RTFParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string rtf(reinterpret_cast<const char*>(data), size);
    for (const bool html : {false, true}) {
        Zem::TRTFParserMachine parser;
        parser.SetProduceText(!html);
        parser.SetProduceHTML(html);
        parser.Parse(rtf);
        html ? static_cast<void>(parser.GetHTML()) : static_cast<void>(parser.GetWideText());
    }
    std::string rewritten;
    if (Zem::ConvertCP949RtfToUnicodeRtf(rtf, rewritten, size % 2 == 0)) {
        Zem::TRTFParserMachine parser;
        parser.SetProduceText(true);
        parser.Parse(rewritten);
    }
    return 0;
}
