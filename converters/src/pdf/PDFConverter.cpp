#include "pdf/PDFConverter.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "ConverterExceptions.h"
#include "HTMLStyleSheet.h"
#include "InputBytes.h"

namespace DudovOduvuzaruvNS {

namespace {

// poppler's complaints about a damaged file go nowhere: the conversion reports the damage.
void QuietErrors(const std::string&, void*) {}

void SilencePoppler() {
    static std::once_flag once;
    std::call_once(once, [] { poppler::set_debug_error_function(QuietErrors, nullptr); });
}

Vrel::WString Wide(const poppler::ustring& text) {
    return Vrel::WString(text.begin(), text.end());
}

// A time stamp of the document information as a date of the library (a signed 32-bit count of
// seconds); false when the document has none or it does not fit.
bool InfoDate(std::time_t value, Vrel::DateTime& date) {
    if (value == static_cast<std::time_t>(-1) || value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    date = Vrel::DateTime(static_cast<std::int32_t>(value));
    return true;
}

void StoreInformation(const poppler::document& document, DocumentInfo& info) {
    info.Title(Wide(document.get_title()));
    info.Author(Wide(document.get_author()));
    const std::pair<const std::string*, poppler::ustring> texts[] = {
        {&DocumentInfo::SUBJECT, document.get_subject()},
        {&DocumentInfo::KEYWORDS, document.get_keywords()},
        {&DocumentInfo::CREATOR, document.get_creator()},
        {&DocumentInfo::PRODUCER, document.get_producer()},
    };
    for (const auto& [name, value] : texts) {
        if (!value.empty()) {
            info.Field(*name, Vrel::Variant(Wide(value)));
        }
    }
    Vrel::DateTime created;
    Vrel::DateTime modified;
    const bool hasCreated = InfoDate(document.get_creation_date_t(), created);
    const bool hasModified = InfoDate(document.get_modification_date_t(), modified);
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
               Vrel::Variant(static_cast<std::int32_t>(document.pages())));
}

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

    void Add(const poppler::text_box& box) {
        const poppler::rectf r = box.bbox();
        const float size = static_cast<float>(box.get_font_size());
        const std::string face =
            box.has_font_info() ? FontFace(box.get_font_name()) : std::string();
        const float left = static_cast<float>(r.left());
        const float bottom = static_cast<float>(r.bottom());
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
                m_text += Wide(box.text());
                m_right = static_cast<float>(r.right());
                m_spaceAfter = box.has_space_after();
                return;
            }
            Flush();
        }
        m_open = true;
        m_text = Wide(box.text());
        m_left = left;
        m_right = static_cast<float>(r.right());
        m_bottom = bottom;
        m_size = size;
        m_face = face;
        m_spaceAfter = box.has_space_after();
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
void WritePageText(OutputDevice& device, const poppler::ustring& text) {
    Vrel::WString lines;
    lines.reserve(text.size() + text.size() / 32 + 2);
    for (const unsigned short unit : text) {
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

unsigned Points(double value) {
    return value > 0 && value < 1e6 ? static_cast<unsigned>(std::lround(value)) : kNotSet;
}

}  // namespace

PDFConverter::PDFConverter(const std::string& temporaryFolder)
    : BaseConverter(CONVERTER_PDF, u"pdf", temporaryFolder,
                    {true, true, true, true, true, true, true}) {}

void PDFConverter::vConvert(const ConvertParams& params) const {
    SilencePoppler();
    const std::string bytes = ReadWholeInput(params.input);
    if (bytes.empty()) {
        return;
    }
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
    if (!document) {
        throw CorruptedDocumentException();
    }
    if (document->is_locked()) {
        throw EncryptedDocumentException();
    }
    OutputDevice& device = params.device;
    DocumentInfo& info = *device.GetDocumentInfo();
    StoreInformation(*document, info);
    if (!document->has_permission(poppler::perm_copy)) {
        info.DocumentCopyProtected(true);
        // A conversion that asked for the XHTML form alone would give nothing it may show.
        if ((device.GetOutputTypes() & OutputDevice::kTextOutput) == 0) {
            throw CopyProtectedDocumentException();
        }
    }
    // The text alone (indexing) comes in poppler's own reading order, a page at a time; with
    // the XHTML form the words are placed runs (the text device then orders them itself).
    const bool placed = (device.GetOutputTypes() & OutputDevice::kHtmlOutput) != 0;
    OutputDevice::StartDocumentParams start;
    start.title = info.Title();
    start.positionedText = placed;
    start.classes.push_back(HTMLStyleSheet::CSS_PDF_DOCUMENT);
    device.StartDocument(start);
    const int pages = document->pages();
    for (int index = 0; index < pages && !params.Stopped(); ++index) {
        std::unique_ptr<poppler::page> page(document->create_page(index));
        if (!page) {
            continue;
        }
        const poppler::rectf box = page->page_rect();
        OutputDevice::StartPageParams pageParams;
        pageParams.height = Points(box.height());
        pageParams.width = Points(box.width());
        pageParams.classes.push_back(HTMLStyleSheet::CSS_PDF_PAGE);
        pageParams.pageNumber = true;
        device.StartPage(pageParams);
        if (placed) {
            const std::vector<poppler::text_box> words =
                page->text_list(poppler::page::text_list_include_font);
            PageWriter writer(device, static_cast<float>(box.height()));
            for (const poppler::text_box& word : words) {
                writer.Add(word);
            }
            writer.Flush();
        } else {
            WritePageText(device,
                          page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout));
        }
        device.EndPage();
        if (!params.log.IsNull() && pages > 0) {
            params.log->SetProgress(static_cast<double>(index + 1) / pages);
        }
    }
    device.EndDocument();
}

}  // namespace DudovOduvuzaruvNS
