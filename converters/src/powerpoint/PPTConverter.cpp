#include "powerpoint/PPTConverter.h"

#include <memory>

#include "ConverterExceptions.h"
#include "powerpoint/PPTDocument.h"

namespace DudovOduvuzaruvNS {

PPTConverter::PPTConverter(const std::string& temporaryFolder)
    : BaseConverter(CONVERTER_PPT, u"ppt", temporaryFolder,
                    {true, true, true, true, true, true, true}) {}

void PPTConverter::vConvert(const ConvertParams& params) const {
    if (params.input.Size() == 0) {
        return;
    }
    std::unique_ptr<VrelFile::MemoryBuffer> copy;
    Vrel::BinaryStreamBuf& input = SeekableInput(params, copy);
    PPTDocument document;
    try {
        document.Convert(params.uri, TempFolder(), input, params.option, params.stop, params.device,
                         params.log);
    } catch (const Vrel::BinaryStreamGetEOFException&) {
        // A record that runs past the end of its stream: the file is damaged.
        throw CorruptedDocumentException();
    }
}

}  // namespace DudovOduvuzaruvNS
