#include "pdf/PDFConverter.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "ConverterExceptions.h"
#include "HTMLStyleSheet.h"
#include "InputBytes.h"
#include "ReaderChild.h"
#include "Vrel/Services.h"
#include "pdf/PdfReading.h"

namespace DudovOduvuzaruvNS {

namespace {

// The reading of the document is written as records (ReaderChild.h's format), in the reader's
// child process, and read back in the caller as the conversion's events:
//   'X' code            no document: 1 damaged, 2 encrypted
//   'I' texts... dates  title, author, subject, keywords, creator, producer (texts); creation
//                       and modification times (texts of decimal seconds, empty when absent);
//                       then the page count and a byte, 1 when copying is allowed
//   'P' height width    a page starts (floats)
//   'T' text            the page's text in reading order (UTF-8, lines ending with LF)
//   'W' text left right bottom size face space   a word placed on the page
//   'E'                 the page ends
//   'Z'                 the end
constexpr std::size_t kTextBytesPerInputByte = 64;
constexpr std::size_t kFreeTextBytes = 16u << 20;

// The records of the reading, over the child's output; in this process (stop and data given)
// the reading ends between pages when the stop flag rises or the records outgrow `limit`.
class RecordsOut final : public PdfRecords {
public:
    RecordsOut(ChildOutput& out, const bool* stop, const std::string* data, std::size_t limit)
        : m_out(out), m_stop(stop), m_data(data), m_limit(limit) {}
    void Byte(char c) override { m_out.Byte(c); }
    void Count(std::uint32_t count) override { m_out.Count(count); }
    void Float(float value) override { m_out.Float(value); }
    void Text(const char* text, std::size_t size) override { m_out.Text(text, size); }
    bool Flush() override { return m_out.Flush(); }
    bool NextPage() override {
        if (m_stop != nullptr && __atomic_load_n(m_stop, __ATOMIC_ACQUIRE)) {
            return false;
        }
        return m_data == nullptr || m_limit == 0 || m_data->size() <= m_limit;
    }

private:
    ChildOutput& m_out;
    const bool* const m_stop;
    const std::string* const m_data;
    const std::size_t m_limit;
};

// A time stamp of the document information as a date of the library (a signed 32-bit count of
// seconds); false when the document has none or it does not fit.
bool InfoDate(const std::string& text, Vrel::DateTime& date) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    date = Vrel::DateTime(static_cast<std::int32_t>(value));
    return true;
}

// Reads the information record; false when it is damaged.
bool StoreInformation(ChildInput& in, DocumentInfo& info, bool& copyAllowed) {
    std::string texts[8];
    for (std::string& text : texts) {
        if (!in.Text(text)) {
            return false;
        }
    }
    std::uint32_t pages = 0;
    char copy = 0;
    if (!in.Count(pages) || !in.Byte(copy)) {
        return false;
    }
    copyAllowed = copy != 0;
    info.Title(Vrel::FromUtf8(texts[0]));
    info.Author(Vrel::FromUtf8(texts[1]));
    const std::pair<const std::string*, const std::string*> fields[] = {
        {&DocumentInfo::SUBJECT, &texts[2]},
        {&DocumentInfo::KEYWORDS, &texts[3]},
        {&DocumentInfo::CREATOR, &texts[4]},
        {&DocumentInfo::PRODUCER, &texts[5]},
    };
    for (const auto& [name, value] : fields) {
        if (!value->empty()) {
            info.Field(*name, Vrel::Variant(Vrel::FromUtf8(*value)));
        }
    }
    Vrel::DateTime created;
    Vrel::DateTime modified;
    const bool hasCreated = InfoDate(texts[6], created);
    const bool hasModified = InfoDate(texts[7], modified);
    if (hasCreated) {
        info.Field(DocumentInfo::CREATION_DATE, Vrel::Variant(created));
    }
    if (hasModified) {
        info.Field(DocumentInfo::MODIFICATION_DATE, Vrel::Variant(modified));
    }
    if (hasModified || hasCreated) {
        info.Date(hasModified ? modified : created);
    }
    info.Field(DocumentInfo::PAGE_COUNT,
               Vrel::Variant(static_cast<std::int32_t>(std::min<std::uint32_t>(pages, INT32_MAX))));
    return true;
}

// A word that poppler placed on a page.
struct PlacedWord {
    Vrel::WString text;
    float left = 0, right = 0, bottom = 0, size = 0;
    std::string face;
    bool spaceAfter = false;
};

// The font name without the subset tag ("ABCDEF+Name") in lower case.
std::string FontFace(const std::string& name) {
    std::string face = name;
    const std::size_t plus = face.find('+');
    if (plus == 6) {
        face.erase(0, 7);
    }
    for (char& c : face) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return face;
}

// Writes the words of one page as runs, one per stretch of words on one line in one font.
class PageWriter {
public:
    PageWriter(OutputDevice& device, float pageHeight) : m_device(device), m_height(pageHeight) {}
    ~PageWriter() = default;
    PageWriter(const PageWriter&) = delete;
    PageWriter& operator=(const PageWriter&) = delete;

    void Add(const PlacedWord& box) {
        const float size = box.size;
        const std::string face = FontFace(box.face);
        const float left = box.left;
        const float bottom = box.bottom;
        if (m_open) {
            const float gap = left - m_right;
            // A change of face within a line (a bold word) keeps the run: the layout joins
            // only runs of one size, and a line cut there would read as two columns.
            const bool sameLine = std::fabs(bottom - m_bottom) < 0.5f * std::max(size, 1.0f) &&
                                  std::fabs(size - m_size) < 0.01f;
            if (sameLine && gap > -0.5f && (m_spaceAfter ? gap < 1.5f * size : gap < 0.2f * size)) {
                if (m_spaceAfter) {
                    m_text += u' ';
                }
                m_text += box.text;
                m_right = box.right;
                m_spaceAfter = box.spaceAfter;
                return;
            }
            Flush();
        }
        m_open = true;
        m_text = box.text;
        m_left = left;
        m_right = box.right;
        m_bottom = bottom;
        m_size = size;
        m_face = face;
        m_spaceAfter = box.spaceAfter;
    }

    void Flush() {
        if (!m_open) {
            return;
        }
        m_open = false;
        const unsigned font = FontId();
        if (font != kNotSet) {
            m_device.StartFont(font);
        }
        ConverterString run(m_text, 0, m_left, m_height - m_bottom, m_size, m_right - m_left);
        m_device.WriteString(run, Vrel::WString(), Vrel::WString());
        if (font != kNotSet) {
            m_device.EndFont();
        }
    }

private:
    unsigned FontId() {
        if (m_face.empty() || !(m_size > 0.0f)) {
            return kNotSet;
        }
        const unsigned points = static_cast<unsigned>(std::lround(std::min(m_size, 1000.0f)));
        const auto key = std::make_pair(m_face, points);
        const auto found = m_fonts.find(key);
        if (found != m_fonts.end()) {
            return found->second;
        }
        auto name = m_names.find(m_face);
        if (name == m_names.end()) {
            OutputDevice::DefineFontNameParams params;
            params.name = m_face;
            params.fixedPitch = m_face.find("mono") != std::string::npos ||
                                m_face.find("courier") != std::string::npos;
            params.serif = !params.fixedPitch && (m_face.find("times") != std::string::npos ||
                                                  (m_face.find("serif") != std::string::npos &&
                                                   m_face.find("sans") == std::string::npos));
            name = m_names.emplace(m_face, m_device.DefineFontName(params)).first;
        }
        OutputDevice::DefineFontParams params;
        params.fontName = name->second;
        params.size = std::max(1u, points);
        const unsigned id = m_device.DefineFont(params);
        m_fonts.emplace(key, id);
        return id;
    }

    OutputDevice& m_device;
    const float m_height;
    bool m_open = false;
    Vrel::WString m_text;
    float m_left = 0, m_right = 0, m_bottom = 0, m_size = 0;
    std::string m_face;
    bool m_spaceAfter = false;
    std::map<std::string, unsigned> m_names;
    std::map<std::pair<std::string, unsigned>, unsigned> m_fonts;
};

// A page's text in reading order as one run: its lines end with CR LF, as the text device
// ends the lines of placed runs.
void WritePageText(OutputDevice& device, const Vrel::WString& text) {
    Vrel::WString lines;
    lines.reserve(text.size() + text.size() / 32 + 2);
    for (const char16_t unit : text) {
        if (unit == u'\n') {
            lines += u"\r\n";
        } else if (unit != u'\r' && unit != u'\f') {
            lines += static_cast<char16_t>(unit);
        }
    }
    if (!lines.empty() && lines.back() != u'\n') {
        lines += u"\r\n";
    }
    ConverterString run(lines);
    device.WriteString(run, Vrel::WString(), Vrel::WString());
}

unsigned Points(float value) {
    return value > 0 && value < 1e6 ? static_cast<unsigned>(std::lround(value)) : kNotSet;
}

}  // namespace

ReadPdfFunction PdfReading() {
    static const ReadPdfFunction function = [] {
        // Beside the conversion library, by its full name: a name alone is looked up through
        // the caller's run path, and the sanitizers' own dlopen makes them the caller. Then by
        // the name alone, for programs that carry the conversion classes themselves.
        constexpr char kName[] = "libDocFiltersPdf110.so";
        constexpr int kMode = RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE;
        void* library = nullptr;
        Dl_info self{};
        if (::dladdr(reinterpret_cast<void*>(&PdfReading), &self) != 0 &&
            self.dli_fname != nullptr) {
            const std::string path = self.dli_fname;
            const std::size_t slash = path.rfind('/');
            if (slash != std::string::npos) {
                library = ::dlopen((path.substr(0, slash + 1) + kName).c_str(), kMode);
            }
        }
        if (library == nullptr) {
            library = ::dlopen(kName, kMode);
        }
        void* const found = library != nullptr ? ::dlsym(library, "DocFiltersReadPdf") : nullptr;
        return reinterpret_cast<ReadPdfFunction>(found);
    }();
    if (function == nullptr) {
        throw FatalException(u"the PDF reading library (libDocFiltersPdf110.so) cannot be loaded");
    }
    return function;
}

PDFConverter::PDFConverter(const std::string& temporaryFolder)
    : BaseConverter(CONVERTER_PDF, u"pdf", temporaryFolder,
                    {true, true, true, true, true, true, true}) {}

void PDFConverter::ReadDocument(const std::string& bytes, bool placed, std::string& data,
                                const bool* stop) {
    ChildOutput out(data);
    RecordsOut records(out, stop, &data, kFreeTextBytes + kTextBytesPerInputByte * bytes.size());
    PdfReading()(bytes.data(), bytes.size(), placed, records);
}

void PDFConverter::vConvert(const ConvertParams& params) const {
    const std::string bytes = ReadWholeInput(params.input);
    if (bytes.empty()) {
        return;
    }
    // The text alone (indexing) comes in poppler's own reading order, a page at a time; with
    // the XHTML form the words are placed runs (the text device then orders them itself).
    const bool placed = (params.device.GetOutputTypes() & OutputDevice::kHtmlOutput) != 0;
    // poppler reads the document in a child process (ReaderChild.h): a page whose content never
    // ends (a stream that inflates to hundreds of megabytes of text) cannot be stopped inside
    // poppler's text call, so it ends with the child when the stop flag rises or the text
    // outgrows what the input could hold. What the child wrote before it failed or outgrew its
    // bound is kept, whole pages only.
    // Loaded here, before the child starts, so that each child finds it in place.
    const ReadPdfFunction read = PdfReading();
    std::string data;
    const ChildOutcome outcome = RunReaderChild(
        [&](ChildOutput& out) {
            RecordsOut records(out, nullptr, nullptr, 0);
            return read(bytes.data(), bytes.size(), placed, records);
        },
        params.stop, kFreeTextBytes + kTextBytesPerInputByte * bytes.size(), data);
    if (outcome == ChildOutcome::kStopped) {
        return;
    }
    WriteDocument(data, params);
}

void PDFConverter::WriteDocument(const std::string& data, const ConvertParams& params) {
    ChildInput in(data);
    char kind = 0;
    if (!in.Byte(kind) || (kind != 'I' && kind != 'X')) {
        throw CorruptedDocumentException();
    }
    if (kind == 'X') {
        char code = 0;
        in.Byte(code);
        if (code == 2) {
            throw EncryptedDocumentException();
        }
        throw CorruptedDocumentException();
    }
    OutputDevice& device = params.device;
    DocumentInfo& info = *device.GetDocumentInfo();
    bool copyAllowed = true;
    if (!StoreInformation(in, info, copyAllowed)) {
        throw CorruptedDocumentException();
    }
    if (!copyAllowed) {
        info.DocumentCopyProtected(true);
        // A conversion that asked for the XHTML form alone would give nothing it may show.
        if ((device.GetOutputTypes() & OutputDevice::kTextOutput) == 0) {
            throw CopyProtectedDocumentException();
        }
    }
    const bool placed = (device.GetOutputTypes() & OutputDevice::kHtmlOutput) != 0;
    OutputDevice::StartDocumentParams start;
    start.title = info.Title();
    start.positionedText = placed;
    start.classes.push_back(HTMLStyleSheet::CSS_PDF_DOCUMENT);
    device.StartDocument(start);
    const std::int32_t pages = info.Field(DocumentInfo::PAGE_COUNT).AsLong();
    std::int32_t index = 0;
    std::vector<PlacedWord> words;
    Vrel::WString text;
    while (!params.Stopped() && in.Byte(kind) && kind == 'P') {
        float height = 0;
        float width = 0;
        if (!in.Float(height) || !in.Float(width)) {
            break;
        }
        // A page is written once it was read whole.
        words.clear();
        text.clear();
        bool whole = false;
        while (in.Byte(kind)) {
            if (kind == 'E') {
                whole = true;
                break;
            }
            if (kind == 'T') {
                if (!in.Text(text)) {
                    break;
                }
            } else if (kind == 'W') {
                PlacedWord word;
                char space = 0;
                if (!in.Text(word.text) || !in.Float(word.left) || !in.Float(word.right) ||
                    !in.Float(word.bottom) || !in.Float(word.size) || !in.Text(word.face) ||
                    !in.Byte(space)) {
                    break;
                }
                word.spaceAfter = space != 0;
                words.push_back(std::move(word));
            } else {
                break;
            }
        }
        if (!whole) {
            break;
        }
        OutputDevice::StartPageParams pageParams;
        pageParams.height = Points(height);
        pageParams.width = Points(width);
        pageParams.classes.push_back(HTMLStyleSheet::CSS_PDF_PAGE);
        pageParams.pageNumber = true;
        device.StartPage(pageParams);
        if (placed) {
            PageWriter writer(device, height);
            for (const PlacedWord& word : words) {
                writer.Add(word);
            }
            writer.Flush();
        } else {
            WritePageText(device, text);
        }
        device.EndPage();
        ++index;
        if (!params.log.IsNull() && pages > 0) {
            params.log->SetProgress(static_cast<double>(std::min(index, pages)) / pages);
        }
    }
    device.EndDocument();
}

}  // namespace DudovOduvuzaruvNS
