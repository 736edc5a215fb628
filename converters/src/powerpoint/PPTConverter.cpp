#include "powerpoint/PPTConverter.h"

#include <memory>

#include "ConverterExceptions.h"
#include "InputBytes.h"
#include "VrelFile/MemoryBuffer.h"
#include "powerpoint/PPTDocument.h"

namespace DudovOduvuzaruvNS {

namespace {
constexpr unsigned kInMemoryInput = 64u << 20;
}  // namespace

PPTConverter::PPTConverter(const std::string& temporaryFolder)
    : BaseConverter(CONVERTER_PPT, u"ppt", temporaryFolder,
                    {true, true, true, true, true, true, true}) {}

void PPTConverter::vConvert(const ConvertParams& params) const {
    if (params.input.Size() == 0) {
        return;
    }
    std::unique_ptr<VrelFile::MemoryBuffer> copy;
    Vrel::BinaryStreamBuf& input = SeekableInput(params, copy);
    // The compound file is read by seeking all over it, and an input kept on disk reloads its
    // memory window at each seek outside it: an input of up to 64 MiB is read into memory once.
    std::string bytes;
    std::unique_ptr<VrelFile::StaticMemoryBuffer> inMemory;
    Vrel::BinaryStreamBuf* source = &input;
    if (input.Size() <= kInMemoryInput) {
        bytes = ReadWholeInput(input);
        inMemory = std::make_unique<VrelFile::StaticMemoryBuffer>(
            static_cast<const void*>(bytes.data()), static_cast<unsigned>(bytes.size()));
        source = inMemory.get();
    }
    PPTDocument document;
    try {
        document.Convert(params.uri, TempFolder(), *source, params.option, params.stop,
                         params.device, params.log);
    } catch (const Vrel::BinaryStreamGetEOFException&) {
        // A record that runs past the end of its stream: the file is damaged.
        throw CorruptedDocumentException();
    }
}

}  // namespace DudovOduvuzaruvNS
