#include "rtf/RTFConverter.h"

#include <atomic>

#include "ConverterExceptions.h"
#include "HTMLStyleSheet.h"
#include "InputBytes.h"
#include "Zem/RTFParser.h"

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

void Store(DocumentInfo& info, const std::string& name, const std::u16string& value) {
    if (!value.empty()) {
        info.Field(name, Vrel::Variant(Vrel::WString(value)));
    }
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
    Zem::TRTFParserMachine parser;
    parser.SetProduceText(true);
    const std::int32_t status = parser.Parse(rtf, AsAtomic(params.stop));
    if (params.Stopped()) {
        return;
    }
    rtf.clear();
    rtf.shrink_to_fit();
    const std::u16string text = parser.GetWideText();
    if (status < 0 && text.empty()) {
        throw CorruptedDocumentException();
    }
    OutputDevice& device = params.device;
    DocumentInfo& info = *device.GetDocumentInfo();
    const Zem::TRTFDocumentInfo& fields = parser.DocumentInfo();
    info.Title(fields.Title);
    info.Author(fields.Author);
    Store(info, DocumentInfo::SUBJECT, fields.Subject);
    Store(info, DocumentInfo::KEYWORDS, fields.Keywords);
    Store(info, DocumentInfo::COMPANY, fields.Company);
    Store(info, DocumentInfo::MANAGER, fields.Manager);
    Store(info, DocumentInfo::CATEGORY, fields.Category);
    Store(info, DocumentInfo::COMMENTS, fields.Comments);
    Store(info, DocumentInfo::LAST_AUTHOR, fields.Operator);
    OutputDevice::StartDocumentParams start;
    start.title = info.Title();
    // An RTF document shows as the word processor documents do.
    start.classes.push_back(HTMLStyleSheet::CSS_WORD_DOCUMENT);
    device.StartDocument(start);
    // One paragraph per line of the reader's text, its line end kept for the text output.
    std::size_t at = 0;
    while (at < text.size() && !params.Stopped()) {
        std::size_t end = text.find(u"\r\n", at);
        end = end == std::u16string::npos ? text.size() : end + 2;
        device.StartParagraph(OutputDevice::StartParagraphParams());
        ConverterString run(Vrel::WString(text, at, end - at));
        device.WriteString(run, Vrel::WString(), Vrel::WString());
        device.EndParagraph();
        at = end;
    }
    device.EndDocument();
}

}  // namespace DudovOduvuzaruvNS
