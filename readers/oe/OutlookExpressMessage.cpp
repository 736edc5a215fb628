#include <sys/stat.h>

#include <algorithm>
#include <unordered_set>

#include "DBXFormat.h"
#include "Zem/HtmlEscapes.h"
#include "platform/Locale.h"
#include "readers/mail/MimeDecoder.h"
#include "readers/oe/OutlookExpressStore.h"
#include "vcl/StringCompare.h"

namespace Readers {

namespace {

// Attached messages inside attached messages are parsed this deep at most.
constexpr std::int32_t kMaxAttachedMessageDepth = 8;

double FileDateOf(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return 0;
    }
    return 25569.0 + (static_cast<double>(info.st_mtim.tv_sec) +
                      static_cast<double>(info.st_mtim.tv_nsec) / 1e9) /
                         86400.0;
}

std::u16string TrimWide(const std::u16string& s) {
    std::size_t from = 0;
    std::size_t to = s.size();
    while (from < to && s[from] <= u' ') {
        ++from;
    }
    while (to > from && s[to - 1] <= u' ') {
        --to;
    }
    return s.substr(from, to - from);
}

bool StartsWithText(const std::string& line, const char* prefix) {
    const std::size_t n = std::char_traits<char>::length(prefix);
    return line.size() >= n && vcl::CompareText(std::string_view(line).substr(0, n), prefix) == 0;
}

// The value of the header line at index: the rest of the line after the colon, then every
// following line that begins with a tab or a blank, trimmed, each after one blank; encoded
// words decoded.
std::u16string UnfoldHeaderValue(const std::vector<std::string>& headers, std::size_t index) {
    const std::string& line = headers[index];
    std::string value = line.substr(line.find(':') + 1);
    for (std::size_t next = index + 1; next < headers.size(); ++next) {
        const std::string& more = headers[next];
        if (more.empty() || (more[0] != '\t' && more[0] != ' ')) {
            break;
        }
        std::size_t from = 0;
        std::size_t to = more.size();
        while (from < to && static_cast<unsigned char>(more[from]) <= ' ') {
            ++from;
        }
        while (to > from && static_cast<unsigned char>(more[to - 1]) <= ' ') {
            --to;
        }
        value += " " + more.substr(from, to - from);
    }
    return Zem::EscapeWideText<TEscapeWideStringMIMEHeader>(platform::AnsiToWide(value));
}

void Join(std::u16string& list, const std::u16string& value) {
    list = list.empty() ? value : list + u"; " + value;
}

std::unique_ptr<TOutlookExpressBodyPart> CreateBinaryPart(const TMIMEMessagePart& part) {
    std::string name = MimeParamValue(part.Params, "name");
    if (name.empty()) {
        name = MimeParamValue(part.Params, "filename");
    }
    if (name.empty()) {
        return nullptr;
    }
    auto binary = std::make_unique<TOutlookExpressBinaryBodyPart>();
    binary->SetText(platform::AnsiToWide(name));
    part.WriteContent(binary->Content);
    return binary;
}

void ParseSource(TOutlookExpressSMMessage* fields, const std::string& text,
                 TOutlookExpressPartList& parts, std::int32_t depth) {
    TMIMEDecoder decoder;
    decoder.Run(text);
    if (fields != nullptr) {
        const std::vector<std::string>& headers = decoder.MessageHeaders;
        for (std::size_t i = 0; i < headers.size(); ++i) {
            if (StartsWithText(headers[i], "Subject:")) {
                fields->Subject = UnfoldHeaderValue(headers, i);
            } else if (StartsWithText(headers[i], "From:")) {
                SplitAddressList(UnfoldHeaderValue(headers, i), fields->SenderName,
                                 fields->SenderAddress);
            } else if (StartsWithText(headers[i], "To:")) {
                SplitAddressList(UnfoldHeaderValue(headers, i), fields->ReceiverNames,
                                 fields->ReceiverAddresses);
            }
        }
    }
    for (const auto& part : decoder.Parts) {
        std::unique_ptr<TOutlookExpressBodyPart> made;
        switch (part->GetKind()) {
            case TMIMEPartKind::mpkText:
            case TMIMEPartKind::mpkHtml:
                if (part->IsAttachment || part->HasFileName()) {
                    made = CreateBinaryPart(*part);
                } else {
                    if (part->GetKind() == TMIMEPartKind::mpkText) {
                        made = std::make_unique<TOutlookExpressTextBodyPart>();
                    } else {
                        made = std::make_unique<TOutlookExpressHTMLBodyPart>();
                    }
                    made->SetText(part->GetText());
                }
                break;
            case TMIMEPartKind::mpkMessage: {
                auto message = std::make_unique<TOutlookExpressMessageBodyPart>();
                const std::u16string inner = part->GetText();
                message->SetText(inner);
                message->RawContent = part->GetContent();
                const std::string source = platform::WideToAnsi(inner);
                if (depth < kMaxAttachedMessageDepth) {
                    ParseSource(nullptr, source, message->Parts, depth + 1);
                }
                made = std::move(message);
                // The attached message's own header lines follow the part's below.
                made->ContentType = part->ContentType;
                made->Headers = part->Headers;
                std::size_t from = 0;
                while (from <= source.size()) {
                    std::size_t end = source.find('\n', from);
                    std::string line = source.substr(
                        from, end == std::string::npos ? std::string::npos : end - from);
                    if (!line.empty() && line.back() == '\r') {
                        line.pop_back();
                    }
                    if (line.empty()) {
                        break;
                    }
                    made->Headers.push_back(line);
                    if (end == std::string::npos) {
                        break;
                    }
                    from = end + 1;
                }
                parts.push_back(std::move(made));
                continue;
            }
            case TMIMEPartKind::mpkImage:
            case TMIMEPartKind::mpkOther:
                made = CreateBinaryPart(*part);
                break;
        }
        if (made == nullptr) {
            continue;
        }
        made->ContentType = part->ContentType;
        made->Headers = part->Headers;
        parts.push_back(std::move(made));
    }
}

}  // namespace

std::function<double(const std::string& path)> TOutlookExpressSMMessage::FileDate = &FileDateOf;

void TOutlookExpressHTMLBodyPart::SetText(const std::u16string& text) {
    TOutlookExpressTextBodyPart::SetText(text);
    m_plainDone = false;
}

const std::u16string& TOutlookExpressHTMLBodyPart::GetPlainText() {
    if (!m_plainDone) {
        m_plain = Zem::HtmlToText(GetText());
        m_plainDone = true;
    }
    return m_plain;
}

void SplitAddressList(const std::u16string& value, std::u16string& names,
                      std::u16string& addresses) {
    names.clear();
    addresses.clear();
    std::vector<std::u16string> pieces;
    std::size_t from = 0;
    while (true) {
        const std::size_t comma = value.find(u',', from);
        pieces.push_back(TrimWide(value.substr(
            from, comma == std::u16string::npos ? std::u16string::npos : comma - from)));
        if (comma == std::u16string::npos) {
            break;
        }
        from = comma + 1;
    }
    if (!pieces.empty() && pieces.back().empty()) {
        pieces.pop_back();
    }
    for (const std::u16string& piece : pieces) {
        const std::size_t open = piece.find(u'<');
        const std::size_t close = open == std::u16string::npos ? open : piece.find(u'>', open);
        if (open != std::u16string::npos && close != std::u16string::npos) {
            std::u16string name = TrimWide(piece.substr(0, open));
            name.erase(std::remove(name.begin(), name.end(), u'"'), name.end());
            Join(names, name);
            Join(addresses, piece.substr(open + 1, close - open - 1));
        } else {
            Join(names, piece);
            Join(addresses, u" ");
        }
    }
}

bool TOutlookExpressSMMessage::LoadBody(bool parse) {
    if (BodyLoaded || !BodyInFile) {
        return true;
    }
    std::unique_ptr<vcl::TFileStream> file;
    try {
        file = std::make_unique<vcl::TFileStream>(DBXFile, vcl::fmOpenRead);
    } catch (const vcl::EFOpenError&) {
        return false;
    }
    return LoadBodyFrom(*file, parse);
}

bool TOutlookExpressSMMessage::LoadBodyFrom(vcl::TStream& file, bool parse, std::int64_t* budget) {
    if (BodyLoaded || !BodyInFile) {
        return true;
    }
    FileDateAtLoad = FileDate(DBXFile);
    const std::int64_t fileSize = file.GetSize();
    std::string source;
    std::unordered_set<std::int64_t> visited;
    std::int64_t block = BodyOffset;
    while (block > 0) {
        // The file must not change while its blocks are read, and every block must lie in
        // it, name its own offset and be met once.
        if (FileDateAtLoad <= 0 || FileDate(DBXFile) != FileDateAtLoad) {
            return false;
        }
        if (block > fileSize - static_cast<std::int64_t>(Dbx::kBlockHeaderSize) ||
            !visited.insert(block).second) {
            return false;
        }
        std::uint8_t header[Dbx::kBlockHeaderSize];
        try {
            file.SetPosition(block);
            file.ReadBuffer(header, sizeof header);
        } catch (const vcl::EReadError&) {
            return false;
        }
        if (Dbx::Get32(header) != static_cast<std::uint32_t>(block)) {
            return false;
        }
        const std::uint32_t length = Dbx::Get32(header + 8);
        const std::int64_t dataAt = block + static_cast<std::int64_t>(Dbx::kBlockHeaderSize);
        // Blocks may overlap; all of them together still never hold more than the file.
        if (length > fileSize - dataAt || static_cast<std::int64_t>(source.size()) + length >
                                              (budget != nullptr ? *budget : fileSize)) {
            return false;
        }
        const std::size_t at = source.size();
        source.resize(at + length);
        if (length > 0) {
            try {
                file.ReadBuffer(source.data() + at, static_cast<std::int32_t>(length));
            } catch (const vcl::EReadError&) {
                return false;
            }
        }
        block = static_cast<std::int32_t>(Dbx::Get32(header + 12));
    }
    if (source.empty()) {
        return false;
    }
    if (budget != nullptr) {
        *budget -= static_cast<std::int64_t>(source.size());
    }
    Source = std::move(source);
    if (parse) {
        ParseMessageSource(Source, Parts);
    }
    BodyLoaded = true;
    return true;
}

std::string TOutlookExpressSMMessage::GetBodySource() {
    if (!LoadBody(false)) {
        throw ELoadMessageBodyFailed(std::string("The message body could not be loaded"));
    }
    return Source;
}

std::string TOutlookExpressSMMessage::GetUniqueKey() const {
    return "OE:" + DBXFile + "^" +
           (MessageIDText.empty() ? std::to_string(MessageIndex) : MessageIDText);
}

void TOutlookExpressSMMessage::ParseMessageSource(const std::string& text,
                                                  TOutlookExpressPartList& parts, bool ownFields) {
    ParseSource(ownFields ? this : nullptr, text, parts, 0);
}

}  // namespace Readers
