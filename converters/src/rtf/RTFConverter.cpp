#include "rtf/RTFConverter.h"

#include <atomic>

#include "ConverterExceptions.h"
#include "InputBytes.h"
#include "Zem/RTFParser.h"
#include "rtf/RTFDocumentReader.h"

namespace DudovOduvuzaruvNS {

namespace {

// The reader's stop flag is an atomic bool and the conversion's a plain bool that another
// thread sets and every converter reads with atomic loads: the same object seen as one.
static_assert(sizeof(std::atomic<bool>) == sizeof(bool) &&
              alignof(std::atomic<bool>) == alignof(bool) &&
              std::atomic<bool>::is_always_lock_free);
const std::atomic<bool>* AsAtomic(const bool& flag) {
    return reinterpret_cast<const std::atomic<bool>*>(&flag);
}

bool OpensAsRtf(const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size() &&
           (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n')) {
        ++at;
    }
    return bytes.compare(at, 5, "{\\rtf") == 0;
}

}  // namespace

RTFConverter::RTFConverter(const std::string& temporaryFolder)
    : BaseConverter(CONVERTER_RTF, u"rtf", temporaryFolder,
                    {true, true, true, true, true, true, true}) {}

void RTFConverter::vConvert(const ConvertParams& params) const {
    std::string rtf = ReadWholeInput(params.input);
    if (rtf.empty()) {
        return;
    }
    if (!OpensAsRtf(rtf)) {
        throw CorruptedDocumentException();
    }
    std::string rewritten;
    if (Zem::ConvertCP949RtfToUnicodeRtf(rtf, rewritten, false)) {
        rtf.swap(rewritten);
        rewritten.clear();
        rewritten.shrink_to_fit();
    }
    // Headers, footers and notes follow the body when the secondary texts are asked for, as
    // the Word converter writes them.
    RTFDocumentReader reader(params.device, AsAtomic(params.stop), (params.option & 0x01) != 0);
    reader.Read(rtf);
}

}  // namespace DudovOduvuzaruvNS
