/*
 * Reads a PDF through poppler and writes it out as a stream of records that the conversion library
 * turns back into a document. The exported function opens the document from memory and writes
 * either one failure record or the information record, then one group of records per page and an
 * end mark. Strings pass through the UTF-8 helper first, so no poppler type reaches the sink.
 * Output is flushed after the information and after each page, and a refused flush ends the
 * reading.
 */
#include "pdf/PdfReading.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <algorithm>
#include <ctime>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

namespace DudovOduvuzaruvNS {

namespace {

// poppler's complaints about a damaged file go nowhere: the conversion reports the damage.
void QuietErrors(const std::string&, void*) {}

// The error function is a process-wide setting of poppler, so conversions on several threads
// install it once between them.
void SilencePoppler() {
    static std::once_flag once;
    std::call_once(once, [] { poppler::set_debug_error_function(QuietErrors, nullptr); });
}

// poppler's text (UTF-16 units) as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8(const poppler::ustring& text) {
    std::string out;
    out.reserve(text.size());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size; ++i) {
        std::uint32_t code = static_cast<std::uint16_t>(text[i]);
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < size) {
            const std::uint32_t low = static_cast<std::uint16_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600, written below as the four bytes F0 9F 98 80.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;  // a lone surrogate
        }
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

// A time of -1 means the document has no such date; the empty text keeps its place in the record,
// and InfoDate reads it as absent.
std::string TimeText(std::time_t value) {
    return value == static_cast<std::time_t>(-1) ? std::string() : std::to_string(value);
}

void Text(PdfRecords& out, const std::string& text) {
    out.Text(text.data(), text.size());
}

}  // namespace

}  // namespace DudovOduvuzaruvNS

extern "C" bool DocFiltersReadPdf(const char* bytes, std::size_t size, bool placed,
                                  DudovOduvuzaruvNS::PdfRecords& out) {
    using namespace DudovOduvuzaruvNS;
    // poppler takes the length as an int, so a larger input is reported as damaged before the cast
    // could change its size.
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        out.Byte('X');
        out.Byte(1);
        return out.Flush();
    }
    SilencePoppler();
    // poppler doesn't copy the bytes, so the caller's buffer must stay valid until this function
    // returns.
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(bytes, static_cast<int>(size)));
    if (!document || document->is_locked()) {
        out.Byte('X');
        // A document that opened but is still locked needs a password (2); none at all means
        // damage (1).
        out.Byte(document ? 2 : 1);
        return out.Flush();
    }
    out.Byte('I');
    // StoreInformation tells these texts apart by position alone, so their order must match its
    // own.
    for (const poppler::ustring& text :
         {document->get_title(), document->get_author(), document->get_subject(),
          document->get_keywords(), document->get_creator(), document->get_producer()}) {
        Text(out, Utf8(text));
    }
    Text(out, TimeText(document->get_creation_date_t()));
    Text(out, TimeText(document->get_modification_date_t()));
    const int pages = document->pages();
    out.Count(static_cast<std::uint32_t>(std::max(pages, 0)));
    out.Byte(document->has_permission(poppler::perm_copy) ? 1 : 0);
    // The document's information reaches the caller before the first page is read.
    if (!out.Flush()) {
        return false;
    }
    for (int index = 0; index < pages; ++index) {
        if (!out.NextPage()) {
            break;
        }
        std::unique_ptr<poppler::page> page(document->create_page(index));
        if (!page) {
            // A page that cannot be loaded leaves no record, so fewer pages may follow than were
            // counted.
            continue;
        }
        const poppler::rectf box = page->page_rect();
        out.Byte('P');
        out.Float(static_cast<float>(box.height()));
        out.Float(static_cast<float>(box.width()));
        if (placed) {
            for (const poppler::text_box& word :
                 page->text_list(poppler::page::text_list_include_font)) {
                const poppler::rectf r = word.bbox();
                out.Byte('W');
                Text(out, Utf8(word.text()));
                out.Float(static_cast<float>(r.left()));
                out.Float(static_cast<float>(r.right()));
                out.Float(static_cast<float>(r.bottom()));
                out.Float(static_cast<float>(word.get_font_size()));
                // A run starting with an empty face is written without a font.
                Text(out, word.has_font_info() ? word.get_font_name() : std::string());
                out.Byte(word.has_space_after() ? 1 : 0);
            }
        } else {
            out.Byte('T');
            Text(out,
                 Utf8(page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout)));
        }
        out.Byte('E');
        // Flushing after 'E' hands on whole pages; WriteDocument drops a page that lacks its 'E'.
        if (!out.Flush()) {
            return false;
        }
    }
    out.Byte('Z');
    return out.Flush();
}
