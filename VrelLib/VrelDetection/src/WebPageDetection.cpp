// Charset and language detection of web pages: UCS-2 pages are told from their raw bytes; the
// readable text of other pages (text, the alternate text of links and images, the content of
// some meta elements) is extracted with the HTML tokenizer and classified, and a page that
// declares UTF-8 in an http-equiv meta element is taken at its word when the text leaves it
// at Windows-1252 or unsure.
#include <algorithm>

#include "ClassData.h"
#include "TextSupport.h"
#include "VrelBase/StringUtil.h"
#include "VrelDetection/CharsetLanguageDetection.h"
#include "VrelFile/MemoryBuffer.h"
#include "VrelParser/HtmlEntities.h"
#include "VrelParser/HtmlKeywordTable.h"
#include "VrelParser/HtmlStreamParser.h"

namespace VrelDetection {
namespace {

using namespace VrelDetectionImpl;

// Used twice: as the cap on the raw classification and as the window in which DeclaresUtf8
// searches.
constexpr unsigned kRawPageBytes = 4096;
// Counted in characters, so 4,096 units are 8,192 bytes for a 16-bit page. A flush happens when
// the text grows past this number, not on reaching it.
constexpr std::size_t kFlushUnits = 4096;
// Tokenize compares these three ids directly with the results of HtmlKeywordTable::NodeType, so
// they must stay equal to the ids of that table.
constexpr VrelNewParser::NodeTypeEnum kAnchor = 1;
constexpr VrelNewParser::NodeTypeEnum kImage = 54;
constexpr VrelNewParser::NodeTypeEnum kMeta = 66;

// Exchanges the two bytes: 0x1234 gives 0x0012 | 0x123400, and the cast drops everything above bit
// 15, leaving 0x3412.
char16_t Swap(char16_t unit) {
    return static_cast<char16_t>((unit >> 8) | (unit << 8));
}

// Text of the tokenizer's charset in the host's form: bytes stay bytes, 16-bit units are put in
// host order.
std::string Host(const std::string& text, Vrel::CHARSET) {
    // The charset is not needed here. The parameter keeps both overloads callable in the same way
    // from the template below.
    return text;
}

std::u16string Host(const std::u16string& text, Vrel::CHARSET charset) {
    std::u16string out = text;
    // Units of any other charset pass unchanged, so this relies on a little-endian host.
    if (charset == Vrel::CHARSET_UCS2BE) {
        std::transform(out.begin(), out.end(), out.begin(), Swap);
    }
    return out;
}

// Gathers the readable text of one page in m_text and lets Flush clean it and write it out. CharT
// is char for byte charsets and char16_t for UCS-2 pages; everything up to Flush works on units as
// they stand in the page.
template <class CharT>
class PageTextExtractor {
public:
    using String = std::basic_string<CharT>;

    // The attribute names are put into the tokenizer's character form once, because they are
    // looked up among keys that the tokenizer returns in that form.
    explicit PageTextExtractor(Vrel::CHARSET charset) : m_tokenizer(charset), m_charset(charset) {
        m_alt = m_tokenizer.FromWide(u"alt");
        m_name = m_tokenizer.FromWide(u"name");
        m_content = m_tokenizer.FromWide(u"content");
    }

    // Writes the page's text into `out`: bytes for the narrow form, UCS-2 little-endian for the
    // wide form; at most maxBytes bytes.
    void Extract(Vrel::BinaryStreamBuf& page, Vrel::BinaryStreamBuf& out, unsigned maxBytes) {
        Rewind(page);
        // The tokenizer seeks back inside the page: a buffer that cannot is copied first, up to
        // what can be examined.
        VrelFile::MemoryBuffer copy(65536);
        Vrel::BinaryStreamBuf* source = &page;
        // Every bit of the mask must be set; a buffer with just some of them is copied as well.
        if ((page.Flags() & Vrel::BinaryStreamBuf::kSeekableFlags) !=
            Vrel::BinaryStreamBuf::kSeekableFlags) {
            page.Copy(copy, maxBytes);
            copy.SeekG(0, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
            source = &copy;
        }
        m_tokenizer.SetBuffer(*source);
        try {
            Tokenize(out, maxBytes);
        } catch (...) {
            // The copy goes with this frame: the tokenizer must not hold it.
            m_tokenizer.ReleaseBuffer();
            throw;
        }
        m_tokenizer.ReleaseBuffer();
    }

private:
    void Tokenize(Vrel::BinaryStreamBuf& out, unsigned maxBytes) {
        const VrelNewParser::HtmlKeywordTable& keywords =
            *VrelNewParser::HtmlKeywordTable::GetInstance();
        String element;
        Vrel::WString name;
        String attributes;
        String value;
        // The limit counts bytes already written, not text waiting in m_text. The page may
        // therefore be read somewhat past the limit, and Flush cuts the surplus.
        while (!m_tokenizer.EndOfFile() && out.Size() < maxBytes) {
            unsigned start = 0;
            unsigned end = 0;
            const VrelParser::ElementType type = m_tokenizer.GetNext(start, end, element);
            if (type == VrelParser::Text) {
                // Pieces are joined without a separator, so a word interrupted by a tag that is no
                // space tag stays whole.
                m_text += element;
            } else if (type == VrelParser::Tag) {
                bool endTag = false;
                bool emptyElement = false;
                m_tokenizer.ParseTag(element, name, attributes, endTag, emptyElement);
                if (name.empty()) {
                    continue;
                }
                const VrelNewParser::NodeTypeEnum node = keywords.NodeType(name);
                // endTag is not consulted: a closing space tag separates words just as an opening
                // one does.
                if (keywords.IsSpaceTag(node)) {
                    m_text.push_back(m_tokenizer.Special(VrelParser::kSpace));
                }
                // Leaving here also skips the flush check; a space added above is flushed in a
                // later round or after the loop.
                if (attributes.empty()) {
                    continue;
                }
                // The order matters: value may still hold the text of an earlier tag, so it is
                // looked at after the search has succeeded.
                if ((node == kAnchor || node == kImage) &&
                    m_tokenizer.FindSingleAttributeKey(m_alt, attributes, value) &&
                    !value.empty()) {
                    AppendBetweenSpaces(value);
                } else if (node == kMeta) {
                    AppendMetaContent(attributes);
                }
            }
            if (m_text.size() > kFlushUnits) {
                Flush(out, maxBytes);
            }
        }
        if (!m_text.empty()) {
            Flush(out, maxBytes);
        }
    }

    // The spaces keep the value from merging with its neighbours: an image with the alternate text
    // "dog" between "cats" and "run" must not give "catsdogrun".
    void AppendBetweenSpaces(const String& value) {
        m_text.push_back(m_tokenizer.Special(VrelParser::kSpace));
        m_text += value;
        m_text.push_back(m_tokenizer.Special(VrelParser::kSpace));
    }

    // Adds the content of a meta element whose name contains one of three words. Since it is a
    // substring search, a name such as "dc.creator" qualifies too. An element without a name, or
    // with missing or empty content, adds nothing.
    void AppendMetaContent(const String& attributes) {
        std::map<String, String> all;
        m_tokenizer.ParseAttributes(attributes, all);
        const auto name = all.find(m_name);
        const auto content = all.find(m_content);
        if (name == all.end() || content == all.end() || content->second.empty()) {
            return;
        }
        // The name is brought to host order because lower-casing and searching need real character
        // values. The content is appended unconverted, since m_text holds page-order units that
        // Flush converts later.
        auto lowered = Host(name->second, m_charset);
        Vrel::ToLowerInPlace(lowered);
        Vrel::StripLeadingBlanks(lowered);
        Vrel::StripTrailingBlanks(lowered);
        for (const char16_t* word : {u"subject", u"creator", u"author"}) {
            const Vrel::WString wide = word;
            // Copies unit by unit into the string type of the name; narrowing to char loses
            // nothing because the words are ASCII.
            const decltype(lowered) wanted(wide.begin(), wide.end());
            if (lowered.find(wanted) != decltype(lowered)::npos) {
                AppendBetweenSpaces(content->second);
                // Stopping at the first match keeps the content from being added twice for a name
                // that holds two of the words.
                return;
            }
        }
    }

    void Flush(Vrel::BinaryStreamBuf& out, unsigned maxBytes) {
        // Host order has to come before the cleaning, which must see real characters. On a
        // big-endian page a space would otherwise read as 0x2000.
        const auto text = Host(m_text, m_charset);
        std::remove_const_t<decltype(text)> cleaned;
        Vrel::BeautifyString(text, cleaned, false, true);
        // The comparison guards the unsigned subtraction: a full output gives room 0 instead of
        // wrapping to a huge number.
        const unsigned room = out.Size() < maxBytes ? maxBytes - out.Size() : 0;
        if constexpr (sizeof(CharT) == 1) {
            out.Write(cleaned.data(),
                      std::min<unsigned>(room, static_cast<unsigned>(cleaned.size())));
        } else {
            // Room is in bytes and the text in 16-bit units, so the division keeps units whole: 5
            // bytes of room take 2 units, or 4 bytes.
            const unsigned units =
                std::min<unsigned>(room / 2, static_cast<unsigned>(cleaned.size()));
            std::string bytes = VrelCharset::Conv::detail::WideBytes(cleaned.substr(0, units));
            out.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
        }
        m_text.clear();
    }

    // Holds a page buffer just for the duration of Extract, which releases it on both ways out.
    VrelParser::HtmlStreamParserT<CharT> m_tokenizer;
    Vrel::CHARSET m_charset;
    String m_alt;
    String m_name;
    String m_content;
    // Text not yet written, in the page's own unit order; inserted spaces therefore come from the
    // tokenizer's Special and not from a literal.
    String m_text;
};

// Whether "utf8" or "utf-8" stands in the same tag as "http-equiv" in the first 4,096 bytes.
bool DeclaresUtf8(Vrel::BinaryStreamBuf& page) {
    Rewind(page);
    std::string head = ReadBytes(page, kRawPageBytes);
    // Lower-cases ASCII letters alone, independent of the locale, so that the searches below can
    // use lower-case words and other bytes stay as they are.
    std::transform(head.begin(), head.end(), head.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    for (const char* name : {"utf8", "utf-8"}) {
        const std::size_t p = head.find(name);
        if (p == std::string::npos) {
            continue;
        }
        const std::size_t lt = head.rfind('<', p);
        if (lt == std::string::npos) {
            continue;
        }
        const std::size_t gt = head.find('>', lt);
        // A tag cut off by the window has no '>' in it; the end of the window then counts as its
        // end.
        const std::size_t end = gt == std::string::npos || gt > kRawPageBytes ? kRawPageBytes : gt;
        const std::size_t h = head.find("http-equiv", lt);
        // Both words must lie between the same '<' and '>', in either order. For "<p>This page is
        // in utf-8" the nearest '<' opens the p tag, whose '>' comes before the word, so p < end
        // fails.
        if (lt < p && p < end && h != std::string::npos && lt < h && h < end) {
            return true;
        }
    }
    return false;
}

// The extracted text as UTF-8, with its entities decoded.
std::string DecodeLanguageText(Vrel::CHARSET charset, Vrel::BinaryStreamBuf& buffer) {
    Rewind(buffer);
    const std::string bytes = ReadBytes(buffer, buffer.Size());
    // Without an ampersand there is no entity to decode. In UCS-2 bytes 0x26 may also be half of
    // another character, which merely leads to the longer route with nothing to decode.
    if (bytes.find('&') == std::string::npos) {
        return Convert(bytes, charset, Vrel::CHARSET_UTF8);
    }
    Vrel::WString wide;
    VrelCharset::Conv::ConvertString(charset, Vrel::CHARSET_UCS2LE, bytes, wide);
    Vrel::WString decoded;
    VrelParser::HtmlEntities::GetInstance()->Unescape(wide, decoded);
    // Flush cleaned the text while entities were still encoded, so a no-break space written as an
    // entity appears only now and calls for a second cleaning.
    if (decoded.find(u'\u00a0') != Vrel::WString::npos) {
        Vrel::WString cleaned;
        Vrel::BeautifyString(decoded, cleaned, true, true);
        decoded.swap(cleaned);
    }
    std::string text;
    VrelCharset::Conv::ConvertString(Vrel::CHARSET_UCS2LE, Vrel::CHARSET_UTF8, decoded, text);
    return text;
}

bool IsWideCharset(Vrel::CHARSET charset) {
    // The two answers that name no actual charset are sorted out before IsWCCS is asked.
    return charset != Vrel::CHARSET_UNSUPPORTED && charset != Vrel::CHARSET_UNSURE &&
           VrelCharset::Conv::IsWCCS(charset);
}

// Steps 4 and 5 of the page's charset: the text's classification, and the declaration.
CharsetAnswer ClassifyPageText(Vrel::BinaryStreamBuf& page, Vrel::BinaryStreamBuf& text,
                               unsigned maxBytes) {
    // The byte charset is not known yet, so the markup is read as US-ASCII and the text bytes are
    // collected for the classifier.
    PageTextExtractor<char>(Vrel::CHARSET_US_ASCII).Extract(page, text, maxBytes);
    Rewind(text);
    CharsetAnswer answer = ClassifyCharset(text, maxBytes);
    // Plain ASCII text also classifies as Windows-1252, so this is where a declaration adds
    // knowledge. A sure answer of any other charset is not overruled.
    if (answer.charset == Vrel::CHARSET_CP1252 || !answer.sure) {
        Rewind(page);
        if (DeclaresUtf8(page)) {
            answer.charset = Vrel::CHARSET_UTF8;
            answer.sure = true;
        }
    }
    return answer;
}

// The raw page's first 4,096 bytes, which tell UCS-2 pages; the page is rewound after.
CharsetAnswer ClassifyRawPage(Vrel::BinaryStreamBuf& page, unsigned maxBytes) {
    Rewind(page);
    const CharsetAnswer answer = ClassifyCharset(page, std::min(maxBytes, kRawPageBytes));
    Rewind(page);
    return answer;
}

}  // namespace

DetectionResult CharsetLanguageDetection::DetectCharsetFromWebPage(Vrel::BinaryStreamBuf& page,
                                                                   Vrel::CHARSET& charset,
                                                                   unsigned maxBytes) {
    if (page.Size() == 0) {
        return DETECTION_NO_DATA;
    }
    CharsetAnswer answer = ClassifyRawPage(page, maxBytes);
    // The raw answer counts only if it names a 16-bit charset; otherwise the classification of the
    // extracted text replaces it.
    if (!IsWideCharset(answer.charset)) {
        // The lower bound of 1 keeps the size from being 0 when maxBytes is 0.
        VrelFile::MemoryBuffer text(std::max(1u, std::min(maxBytes, kMaxExaminedBytes)));
        answer = ClassifyPageText(page, text, maxBytes);
    }
    charset = answer.sure ? answer.charset : Vrel::CHARSET_UNSURE;
    return DETECTION_OK;
}

// Follows the same path to the charset as DetectCharsetFromWebPage, but extracts the text of
// 16-bit pages too, because the language is told from text. On an empty page neither output is
// written.
DetectionResult CharsetLanguageDetection::DetectCharsetAndLanguageFromWebPage(
    Vrel::BinaryStreamBuf& page, Vrel::CHARSET& charset, Vrel::LANGUAGE& language,
    unsigned maxBytes) {
    if (page.Size() == 0) {
        return DETECTION_NO_DATA;
    }
    CharsetAnswer answer = ClassifyRawPage(page, maxBytes);
    VrelFile::MemoryBuffer text(std::max(1u, std::min(maxBytes, kMaxExaminedBytes)));
    // Remembers the form of the extracted text, which later decides how it is decoded.
    const bool wide = IsWideCharset(answer.charset);
    if (wide) {
        PageTextExtractor<char16_t>(answer.charset).Extract(page, text, maxBytes);
    } else {
        answer = ClassifyPageText(page, text, maxBytes);
    }
    Rewind(text);
    language = Vrel::LANGUAGE_UNSURE;
    std::string languageText;
    if (answer.charset == Vrel::CHARSET_UNSUPPORTED || !answer.sure) {
        VrelFile::MemoryBuffer filtered(65536);
        // A sure "unsupported" and an unsure answer take different filters; either way what is
        // left is read as US-ASCII below.
        if (answer.charset == Vrel::CHARSET_UNSUPPORTED && answer.sure) {
            CleanStreamFromJunkCharset(text, filtered);
        } else {
            CleanStreamFromNonUSASCII(text, filtered);
        }
        // At least a fifth of the text lost means no supported language: 700 of 1,000 bytes left
        // is unsupported, 900 goes on to the classifier. Two empty buffers compare 0 <= 0 and
        // count as unsupported.
        if (static_cast<float>(filtered.Size()) <= 0.8f * static_cast<float>(text.Size())) {
            language = Vrel::LANGUAGE_UNSUPPORTED;
        } else {
            languageText = DecodeLanguageText(Vrel::CHARSET_US_ASCII, filtered);
        }
    } else {
        // The extractor writes wide text in little-endian order even for a big-endian page, so the
        // page's own charset would be wrong here.
        languageText = DecodeLanguageText(wide ? Vrel::CHARSET_UCS2LE : answer.charset, text);
    }
    charset = answer.sure ? answer.charset : Vrel::CHARSET_UNSURE;
    if (!languageText.empty()) {
        const LanguageResult result = ClassifyLanguageText(languageText, maxBytes);
        if (result.language != Vrel::LANGUAGE_UNSURE) {
            language = result.language;
        }
    }
    return DETECTION_OK;
}

}  // namespace VrelDetection
