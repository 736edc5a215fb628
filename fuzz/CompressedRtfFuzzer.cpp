// libFuzzer target for the compressed RTF decoder of the messaging layer: the input as it is,
// and again with its header's sizes and CRC made to fit, so that the decompressor itself runs.
#include <cstddef>
#include <cstdint>
#include <string>

#include "mapi/CompressedRtf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string stream(reinterpret_cast<const char*>(data), size);
    std::string text;
    MailReaders::DecodeCompressedRtf(stream, text);
    if (size >= MailReaders::kCompressedRtfHeaderSize) {
        const auto put = [&stream](std::size_t offset, std::uint32_t value) {
            for (int i = 0; i < 4; ++i) {
                stream[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
            }
        };
        const std::size_t dataSize = size - MailReaders::kCompressedRtfHeaderSize;
        put(0, static_cast<std::uint32_t>(dataSize + 12));
        put(8, MailReaders::kCompressedRtfTypeCompressed);
        put(12,
            MailReaders::CompressedRtfCrc(data + MailReaders::kCompressedRtfHeaderSize, dataSize));
        if (MailReaders::DecodeCompressedRtf(stream, text) !=
                MailReaders::TCompressedRtfStatus::Ok ||
            text.size() > 9 * dataSize) {
            __builtin_trap();  // a fitted header must decode, within 17 bytes a reference
        }
    }
    return 0;
}
