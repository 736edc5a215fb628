// File-type detection: the compound-document stage, the signature rows, the HTML, XML and mail
// tests on the text, and the statistical text test with the charset model.
#include <algorithm>
#include <set>
#include <vector>

#include "ClassData.h"
#include "TextSupport.h"
#include "VrelBase/StringCompare.h"
#include "VrelBase/StringUtil.h"
#include "VrelDetection/FileDetection.h"
#include "VrelFile/MemoryBuffer.h"
#include "VrelFile/Storage.h"
#include "VrelParser/HtmlKeywordTable.h"
#include "VrelParser/HtmlStreamParser.h"

namespace VrelDetection {
namespace {

using namespace VrelDetectionImpl;

constexpr unsigned kExaminedBytes = 10240;
constexpr std::size_t kMaxOpenNames = 100;

const std::set<std::string>& EmailTags() {
    static const std::set<std::string> tags = {"from",         "to",           "date",    "subject",
                                               "message-id",   "newsgroups",   "cc",      "bcc",
                                               "mime-version", "content-type", "received"};
    return tags;
}

const std::set<Vrel::WString>& CommonInvalidHtmlTags() {
    static const std::set<Vrel::WString> tags = {u"list",
                                                 u"o:p",
                                                 u"o:br",
                                                 u"doctype",
                                                 u"align",
                                                 u"left",
                                                 u"right",
                                                 u"bgsound",
                                                 u"blink",
                                                 u"bold",
                                                 u"underline",
                                                 u"noframe",
                                                 u"noedit",
                                                 u"nobreak",
                                                 u"nowrap",
                                                 u"humanclick",
                                                 u"ximg",
                                                 u"oas",
                                                 u"x-claris-window",
                                                 u"x-claris-tagview",
                                                 u"x-claris-remotesave",
                                                 u"x-sas-window",
                                                 u"x-html",
                                                 u"x-tab",
                                                 u"![if",
                                                 u"![endif]",
                                                 u"cfif",
                                                 u"cfelse",
                                                 u"cfelseif",
                                                 u"cfcache",
                                                 u"cfselect",
                                                 u"cfset",
                                                 u"cfinclude",
                                                 u"cfoutput",
                                                 u"csscriptdict",
                                                 u"csactiondict",
                                                 u"csobj",
                                                 u"csactions",
                                                 u"csaction",
                                                 u"csscript",
                                                 u"csactionitem",
                                                 u"csimport",
                                                 u"csbrowser"};
    return tags;
}

bool Matches(const FileDetection::FileTypeDef& row, const unsigned char* data, unsigned n) {
    if (row.Offset > n) {
        return false;
    }
    const std::size_t window = std::min<std::size_t>(
        static_cast<std::size_t>(row.LastOffset - row.Offset) + row.Signature.size(),
        n - row.Offset);
    if (row.Signature.size() > window) {
        return false;
    }
    const auto* begin = data + row.Offset;
    const auto* signature = reinterpret_cast<const unsigned char*>(row.Signature.data());
    return std::search(begin, begin + window, signature, signature + row.Signature.size()) !=
           begin + window;
}

bool QualifiesAsHtml(const Vrel::WString& name) {
    return VrelNewParser::HtmlKeywordTable::GetInstance()->NodeType(name) != 0 ||
           CommonInvalidHtmlTags().count(name) != 0;
}

// The statistical test on the raw bytes (step 6 of the text stage).
DocumentTypes StatisticalType(const unsigned char* raw, unsigned n, bool fromWideMark) {
    const ClassData& model = CharsetModel();
    GramStatistics stats;
    const std::vector<float> scores = ScoreBytes(model, raw, n, stats);
    int best = 0;
    int second = 0;
    TopTwo(scores, best, second);
    if (best < 0) {
        return DOCTYPE_UNKNOWN;
    }
    if (second < 0) {
        second = best;
    }
    const auto cs = static_cast<Vrel::CHARSET>(model.ClassIds[best]);
    const float matchedShare = stats.Windows == 0 ? 0.0f
                                                  : static_cast<float>(stats.MatchedWindows) /
                                                        static_cast<float>(stats.Windows);
    const bool lowCoverage = stats.Windows == 0 || matchedShare < 0.005f;
    const float sb = scores[best];
    const bool ambiguous =
        !(sb > 0.0f &&
          (sb - scores[second]) / sb >= static_cast<float>(model.MarginThresholds[best]) / 100.0f);
    if (cs == Vrel::CHARSET_UNSUPPORTED) {
        const auto secondCharset = static_cast<Vrel::CHARSET>(model.ClassIds[second]);
        if ((ambiguous || lowCoverage) && !VrelCharset::Conv::IsWCCS(secondCharset)) {
            return DOCTYPE_TEXT;
        }
        return DOCTYPE_UNKNOWN;
    }
    if (ambiguous && !lowCoverage) {
        return DOCTYPE_UNKNOWN;
    }
    const float bytes = static_cast<float>(n);
    switch (cs) {
        case Vrel::CHARSET_UNSURE:
            return DOCTYPE_UNKNOWN;
        case Vrel::CHARSET_UCS2:
        case Vrel::CHARSET_UCS2LE:
        case Vrel::CHARSET_UCS2BE: {
            const unsigned m = fromWideMark ? n - 2 : n;
            const bool unicode =
                matchedShare >= 0.1f && static_cast<float>(stats.ZeroFirstWindows) / bytes > 0.3f &&
                m > 0 &&
                2.0f * static_cast<float>(stats.ZeroSecondWindows) / static_cast<float>(m) > 0.9f;
            return unicode ? DOCTYPE_UNICODE_TEXT : DOCTYPE_UNKNOWN;
        }
        case Vrel::CHARSET_UTF8:
            return stats.HighFirstWindows < 5 ? DOCTYPE_TEXT : DOCTYPE_UNKNOWN;
        case Vrel::CHARSET_CP1252:
            return static_cast<float>(stats.ZeroFirstWindows) / bytes < 0.05f ? DOCTYPE_TEXT
                                                                              : DOCTYPE_UNKNOWN;
        default:
            return DOCTYPE_TEXT;
    }
}

}  // namespace

FileDetection::FileInfo FileDetection::GetOleType(Vrel::BinaryStreamBuf& buffer) {
    FileInfo answer = GetFileInfo(DOCTYPE_OLE_FILE);
    if ((buffer.Flags() & Vrel::BinaryStreamBuf::kSeekable) == 0) {
        return answer;
    }
    try {
        Rewind(buffer);
        // Temporary files of the reader go to the program's private temporary folder.
        Vrel::SmartPtr<VrelFile::OLE::Storage> root(new VrelFile::OLE::Storage("", buffer));
        std::vector<VrelFile::OLE::Storage::Item> entries = root->Storages();
        entries.insert(entries.end(), root->Streams().begin(), root->Streams().end());
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.entry < b.entry; });
        for (const FileTypeDef& row : Rows()) {
            if (!row.IsOleRow) {
                continue;
            }
            for (const auto& entry : entries) {
                if (Vrel::WNoCase::IsEqual(entry.name, row.StreamName)) {
                    return FileInfo{row.Type, row.Extension, row.IsDocument};
                }
            }
        }
    } catch (const VrelFile::OLE::OLEException&) {
        return answer;
    }
    return answer;
}

FileDetection::FileInfo FileDetection::GetType(Vrel::BinaryStreamBuf& buffer) {
    FileInfo answer = GetFileInfo(DOCTYPE_UNKNOWN);
    std::vector<unsigned char> raw(kExaminedBytes);
    const unsigned n = buffer.Peek(raw.data(), kExaminedBytes);
    const bool wholeFile = n < kExaminedBytes;
    if (n == 0) {
        return GetFileInfo(DOCTYPE_EMPTY);
    }
    static const unsigned char kOleSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1,
                                                  0xB1, 0x1A, 0xE1, 0x00};
    if (n >= sizeof kOleSignature &&
        std::search(raw.begin(), raw.begin() + n, std::begin(kOleSignature),
                    std::end(kOleSignature)) != raw.begin() + n) {
        return GetOleType(buffer);
    }
    for (const FileTypeDef& row : Rows()) {
        if (!row.IsOleRow && Matches(row, raw.data(), n)) {
            answer = FileInfo{row.Type, row.Extension, row.IsDocument};
            break;
        }
    }
    if (answer.Type != DOCTYPE_UNKNOWN && answer.Type != DOCTYPE_BYTE_ORDER_MARK) {
        return answer;
    }
    std::string text(reinterpret_cast<const char*>(raw.data()), n);
    bool fromWideMark = false;
    if (answer.Type == DOCTYPE_BYTE_ORDER_MARK) {
        Vrel::CHARSET charset = Vrel::CHARSET_UTF8;
        unsigned skip = 3;
        if (raw[0] == 0xFE) {
            charset = Vrel::CHARSET_UCS2BE;
            skip = 2;
        } else if (raw[0] == 0xFF) {
            charset = Vrel::CHARSET_UCS2LE;
            skip = 2;
        }
        fromWideMark = skip == 2;
        unsigned remaining = n - skip;
        if (fromWideMark) {
            remaining &= ~1u;
        }
        text = remaining == 0 ? std::string()
                              : Convert(text.substr(skip, remaining), charset, Vrel::CHARSET_CP1252)
                                    .substr(0, kExaminedBytes);
    }
    if (!text.empty()) {
        // ASCII capitals to lower case, up to the first zero byte.
        const std::size_t zero = std::min(text.find('\0'), text.size());
        std::transform(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(zero), text.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
        VrelFile::StaticMemoryBuffer textBuffer(text.data(), static_cast<unsigned>(text.size()));
        const DocumentTypes markup = IsHtmlOrXml(textBuffer, wholeFile);
        if (markup != DOCTYPE_UNKNOWN) {
            answer = GetFileInfo(markup);
        } else if (IsMimeType(text.data(), static_cast<unsigned>(text.size()))) {
            answer = GetFileInfo(DOCTYPE_MIME_MESSAGE);
        } else {
            const DocumentTypes type = StatisticalType(raw.data(), n, fromWideMark);
            if (type != DOCTYPE_UNKNOWN) {
                answer = GetFileInfo(type);
            }
        }
    }
    if (answer.Type == DOCTYPE_BYTE_ORDER_MARK) {
        answer = GetFileInfo(DOCTYPE_UNKNOWN);
    }
    return answer;
}

DocumentTypes FileDetection::IsHtmlOrXml(Vrel::BinaryStreamBuf& text, bool wholeFile) {
    Rewind(text);
    VrelParser::HtmlStreamParserT<char> parser(Vrel::CHARSET_CP1252, text);
    std::size_t delivered = 0;
    std::size_t elements = 0;
    std::size_t htmlTags = 0;
    std::size_t balanced = 0;
    std::vector<Vrel::WString> open;
    bool wellFormed = true;
    std::string element;
    Vrel::WString name;
    std::string attributes;
    while (!parser.EndOfFile()) {
        unsigned start = 0;
        unsigned end = 0;
        const VrelParser::ElementType type = parser.GetNext(start, end, element);
        ++delivered;
        switch (type) {
            case VrelParser::Tag: {
                ++elements;
                bool endTag = false;
                bool emptyElement = false;
                parser.ParseTag(element, name, attributes, endTag, emptyElement);
                if (!name.empty() && QualifiesAsHtml(name)) {
                    ++htmlTags;
                }
                if (!wellFormed || name.empty()) {
                    wellFormed = false;
                } else if (name[0] == u'?' || name[0] == u'!') {
                } else if (endTag) {
                    if (open.empty()) {
                        wellFormed = false;
                    } else {
                        wellFormed = name == open.back();
                        open.pop_back();
                        ++balanced;
                    }
                } else if (emptyElement) {
                    ++balanced;
                } else {
                    open.push_back(name);
                    if (open.size() > kMaxOpenNames) {
                        wellFormed = false;
                    }
                }
                break;
            }
            case VrelParser::Comment:
                ++elements;
                ++htmlTags;
                ++balanced;
                break;
            case VrelParser::Text:
                wellFormed =
                    wellFormed && delivered > 1 &&
                    (element.find_first_of("<>") == std::string::npos || parser.EndOfFile());
                break;
            case VrelParser::ServerSection:
                ++elements;
                ++htmlTags;
                wellFormed = false;
                break;
            case VrelParser::RawText:
            case VrelParser::MarkedSection:
                break;
        }
    }
    if (elements < 5) {
        return DOCTYPE_UNKNOWN;
    }
    if (static_cast<float>(htmlTags) >= 0.8f * static_cast<float>(elements)) {
        return DOCTYPE_HTML;
    }
    if (wellFormed) {
        DocumentTypes answer =
            open.size() < balanced && (!wholeFile || open.empty()) ? DOCTYPE_XML : DOCTYPE_UNKNOWN;
        const auto qualifying =
            static_cast<std::size_t>(std::count_if(open.begin(), open.end(), QualifiesAsHtml));
        if (open.size() >= 10 &&
            static_cast<float>(qualifying) >= 0.8f * static_cast<float>(open.size())) {
            answer = DOCTYPE_HTML;
        }
        return answer;
    }
    if (elements < 50) {
        return DOCTYPE_UNKNOWN;
    }
    return static_cast<float>(htmlTags) >= 0.6f * static_cast<float>(elements) ? DOCTYPE_HTML
                                                                               : DOCTYPE_UNKNOWN;
}

void FileDetection::NormalizeNewlineCharacters(const std::string& in, std::string& out) {
    out.clear();
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '\r') {
            if (i + 1 < in.size() && in[i + 1] == '\n') {
                continue;
            }
            out.push_back('\n');
        } else {
            out.push_back(in[i]);
        }
    }
}

bool FileDetection::IsMimeType(const char* text, unsigned length) {
    std::string lines;
    NormalizeNewlineCharacters(std::string(text, length), lines);
    Vrel::StripLeadingBlanks(lines);
    int headers = 0;
    std::size_t pos = 0;
    for (int line = 0; line < 15 && headers < 4 && pos < lines.size(); ++line) {
        const std::size_t end = std::min(lines.find('\n', pos), lines.size());
        const std::string current = lines.substr(pos, end - pos);
        if (current.empty()) {
            break;
        }
        const std::size_t colon = current.find(':');
        if (colon != std::string::npos) {
            std::string field = current.substr(0, colon);
            Vrel::StripLeadingBlanks(field);
            headers += EmailTags().count(field) != 0 ? 1 : 0;
        }
        pos = end + 1;
    }
    return headers >= 4;
}

void FileDetection::ToLowerInPlace(Vrel::BinaryStreamBuf& buffer) {
    Rewind(buffer);
    char piece[1024];
    for (;;) {
        const unsigned position = buffer.TellG();
        const unsigned got = buffer.Get(piece, sizeof piece);
        if (got == 0) {
            break;
        }
        const std::size_t zero = std::find(piece, piece + got, '\0') - piece;
        std::transform(piece, piece + zero, piece,
                       [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
        buffer.SeekP(position, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
        buffer.Put(piece, got);
    }
    Rewind(buffer);
}

}  // namespace VrelDetection
