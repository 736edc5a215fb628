#include "readers/mail/MboxMessages.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unordered_map>

#include "Zem/HtmlEscapes.h"
#include "Zem/StringHelpers.h"
#include "platform/Locale.h"
#include "platform/Utf16.h"
#include "vcl/StringCompare.h"

namespace Readers {

namespace {

constexpr char kConvertedAttachmentMarker[] = "Attachment Converted: \"";

bool StartsWithText(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsValidUtf8(const std::string& s, bool& hasHighBytes) {
    hasHighBytes = false;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t extra;
        if (c < 0x80) {
            ++i;
            continue;
        }
        hasHighBytes = true;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
        } else {
            return false;
        }
        if (i + extra >= s.size()) {
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += extra + 1;
    }
    return true;
}

bool IsUtf8Charset(const std::string& charset) {
    return vcl::SameText(Zem::Trim(charset), "utf-8");
}

// A header value as the system keeps it: raw UTF-8 of a UTF-8 message in the ANSI code page,
// then encoded words decoded.
std::string HeaderText(const std::string& raw, bool utf8) {
    std::string value = raw;
    bool high = false;
    if (utf8 && IsValidUtf8(value, high) && high) {
        value = platform::WideToAnsi(Zem::Utf8ToWide(value));
    }
    return Zem::Trim(DecodeMIMEHeaderValue(value));
}

bool ContainsHtmlTag(const std::string& text) {
    return vcl::AsciiLowerCase(text).find("<html") != std::string::npos;
}

bool ContainsHtmlTag(const std::u16string& text) {
    for (std::size_t i = 0; i + 5 <= text.size(); ++i) {
        if (text[i] == u'<' && (text[i + 1] | 0x20) == u'h' && (text[i + 2] | 0x20) == u't' &&
            (text[i + 3] | 0x20) == u'm' && (text[i + 4] | 0x20) == u'l') {
            return true;
        }
    }
    return false;
}

// The lines of a text up to its first empty line.
std::vector<std::string> HeaderLinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (Zem::Trim(line).empty()) {
            break;
        }
        lines.push_back(std::move(line));
        pos = end + 1;
    }
    return lines;
}

std::string BinaryPartName(const TMIMEMessagePart& part) {
    std::string name = MimeParamValue(part.Params, "name");
    if (name.empty()) {
        name = MimeParamValue(part.Params, "filename");
    }
    return Zem::Trim(DecodeMIMEHeaderValue(name));
}

std::unique_ptr<TMBOXMessageBodyPart> MakeHtmlPart(const TMIMEMessagePart& part) {
    auto html = std::make_unique<TMBOXMessageHTMLBodyPart>();
    html->SetText(part.GetText());
    return html;
}

std::unique_ptr<TMBOXMessageBodyPart> MakeBinaryPart(const TMIMEMessagePart& part) {
    std::string name = BinaryPartName(part);
    if (name.empty()) {
        return nullptr;
    }
    auto binary = std::make_unique<TMBOXMessageBinaryBodyPart>();
    binary->Name = std::move(name);
    const std::string content = part.GetContent();
    if (!content.empty()) {
        binary->Content.WriteBuffer(content.data(), static_cast<std::int32_t>(content.size()));
    }
    binary->Content.SetPosition(0);
    return binary;
}

void ReadBodyParts(const TMIMEDecoder& decoder, const std::string& messageContentType, int depth,
                   std::vector<std::unique_ptr<TMBOXMessageBodyPart>>& out) {
    bool first = true;
    for (const auto& mimePart : decoder.Parts) {
        const TMIMEMessagePart& part = *mimePart;
        std::unique_ptr<TMBOXMessageBodyPart> made;
        switch (part.GetKind()) {
            case TMIMEPartKind::mpkText: {
                if (part.HasFileName()) {
                    made = MakeBinaryPart(part);  // a text file sent along, not the message text
                    break;
                }
                std::u16string text = part.GetText();
                if (ContainsHtmlTag(text)) {
                    made = MakeHtmlPart(part);
                } else {
                    auto plain = std::make_unique<TMBOXMessageTextBodyPart>();
                    plain->Text = std::move(text);
                    made = std::move(plain);
                }
                break;
            }
            case TMIMEPartKind::mpkHtml:
                made = part.HasFileName() ? MakeBinaryPart(part) : MakeHtmlPart(part);
                break;
            case TMIMEPartKind::mpkImage:
                made = MakeBinaryPart(part);
                break;
            case TMIMEPartKind::mpkMessage: {
                auto message = std::make_unique<TMBOXMessageMessageBodyPart>();
                message->Text = part.GetText();
                const std::string bytes = part.GetContent();
                if (depth + 1 < TMBOXMessage::kMaxNesting) {
                    TMIMEDecoder inner;
                    inner.Run(bytes);
                    ReadBodyParts(inner, {}, depth + 1, message->Parts);
                }
                message->RawContent = bytes;
                made = std::move(message);
                made->Headers = HeaderLinesOf(bytes);
                made->ContentType = part.ContentType;
                out.push_back(std::move(made));
                first = false;
                continue;
            }
            case TMIMEPartKind::mpkOther:
                if (first && vcl::AsciiLowerCase(messageContentType) == "text/html") {
                    made = MakeHtmlPart(part);
                } else if (ContainsHtmlTag(part.GetContent())) {
                    made = MakeHtmlPart(part);
                } else {
                    made = MakeBinaryPart(part);
                }
                break;
        }
        first = false;
        if (made == nullptr) {
            continue;
        }
        made->ContentType = part.ContentType;
        made->Headers = part.Headers;
        out.push_back(std::move(made));
    }
}

// Reads a file line by line in pieces; a line longer than a piece is seen by its first
// piece only.
class TLineReader {
public:
    TLineReader(std::ifstream& in, std::int64_t offset, std::int64_t limit)
        : m_in(in), m_offset(offset), m_limit(limit) {}

    // The next line without its LF, and its offset in the file.
    bool Next(std::string& line, std::int64_t& lineOffset) {
        line.clear();
        lineOffset = m_offset;
        bool any = false;
        for (;;) {
            if (m_pos >= m_fill && !Fill()) {
                return any;
            }
            any = true;
            const char* start = m_buffer + m_pos;
            const char* lf = static_cast<const char*>(std::memchr(start, '\n', m_fill - m_pos));
            const std::size_t count = lf == nullptr ? m_fill - m_pos : lf - start;
            const std::size_t room = line.size() < TMBOXFolderMessages::kPieceSize
                                         ? TMBOXFolderMessages::kPieceSize - line.size()
                                         : 0;
            line.append(start, std::min(count, room));
            m_pos += count;
            m_offset += static_cast<std::int64_t>(count);
            if (lf != nullptr) {
                ++m_pos;
                ++m_offset;
                return true;
            }
        }
    }
    std::int64_t Offset() const { return m_offset; }

private:
    bool Fill() {
        if (m_limit >= 0 && m_read >= m_limit) {
            return false;
        }
        std::int64_t want = TMBOXFolderMessages::kPieceSize;
        if (m_limit >= 0) {
            want = std::min(want, m_limit - m_read);
        }
        m_in.read(m_buffer, static_cast<std::streamsize>(want));
        m_fill = static_cast<std::size_t>(m_in.gcount());
        m_pos = 0;
        m_read += static_cast<std::int64_t>(m_fill);
        return m_fill > 0;
    }

    std::ifstream& m_in;
    char m_buffer[TMBOXFolderMessages::kPieceSize];
    std::size_t m_fill = 0;
    std::size_t m_pos = 0;
    std::int64_t m_offset;
    std::int64_t m_limit;
    std::int64_t m_read = 0;
};

// The Subject and Date lines of one message's header block, folded lines joined.
class THeaderScanner {
public:
    void Start() {
        inHeaders = true;
        subjectTaken = false;
        dateTaken = false;
        inSubject = false;
        statusTaken = false;
        mozillaStatus = 0;
        subject.clear();
        date.clear();
    }
    void Line(std::string line) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!inHeaders) {
            return;
        }
        if (inSubject && !line.empty() && IsBlank(line[0])) {
            if (subject.size() < kMaxSubject) {
                subject += " " + Zem::Trim(line);
            }
            return;
        }
        inSubject = false;
        if (Zem::Trim(line).empty()) {
            inHeaders = false;
        } else if (!subjectTaken && StartsWithText(line, "Subject:")) {
            subject = Zem::Trim(line.substr(8));
            subjectTaken = true;
            inSubject = true;
        } else if (!dateTaken && StartsWithText(line, "Date:")) {
            date = Zem::Trim(line.substr(5));
            dateTaken = true;
        } else if (!statusTaken && StartsWithText(line, "X-Mozilla-Status:")) {
            std::int32_t flags = 0;
            if (Zem::TryHexToInt(Zem::Trim(line.substr(17)), flags)) {
                mozillaStatus = static_cast<std::uint32_t>(flags) & 0xFFFFu;
            }
            statusTaken = true;
        }
    }

    static constexpr std::size_t kMaxSubject = 65536;
    bool inHeaders = true;
    bool subjectTaken = false;
    bool dateTaken = false;
    bool inSubject = false;
    bool statusTaken = false;
    std::uint32_t mozillaStatus = 0;
    std::string subject;
    std::string date;
};

bool OpenFile(const std::string& fileName, std::ifstream& in, std::int64_t& size) {
    struct stat info {};
    if (::stat(fileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    in.open(fileName, std::ios::binary);
    size = info.st_size;
    return in.is_open();
}

// The absolute path with its links and dot segments resolved; a file that no longer exists is
// resolved through its folder. Empty for a relative path or a folder that does not exist.
std::string ResolvedPath(const std::string& path) {
    if (path.empty() || path[0] != '/') {
        return {};
    }
    std::string resolved;
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        resolved = real;
        std::free(real);
        return resolved;
    }
    const std::size_t slash = path.rfind('/');
    const std::string name = path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        return {};
    }
    if (char* real = ::realpath(slash == 0 ? "/" : path.substr(0, slash).c_str(), nullptr)) {
        resolved = std::string(real) + "/" + name;
        std::free(real);
    }
    return resolved;
}

std::string JoinEncodedWords(const std::string& text) {
    // Blanks between two encoded words belong to neither.
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, 2, "?=") == 0) {
            std::size_t j = i + 2;
            while (j < text.size() && static_cast<unsigned char>(text[j]) <= ' ') {
                ++j;
            }
            if (j > i + 2 && text.compare(j, 2, "=?") == 0) {
                out += "?=";
                i = j;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Body parts

void TMBOXMessageHTMLBodyPart::SetText(const std::u16string& text) {
    Text = text;
    m_plainText.clear();
    m_plainTextMade = false;
}

const std::u16string& TMBOXMessageHTMLBodyPart::GetPlainText() {
    if (!m_plainTextMade) {
        m_plainText = Zem::HtmlToText(Text);
        m_plainTextMade = true;
    }
    return m_plainText;
}

std::string TMBOXMessageMessageBodyPart::GetFrom() const {
    return GetHeaderValue(Headers, "From:");
}
std::string TMBOXMessageMessageBodyPart::GetTo() const {
    return GetHeaderValue(Headers, "To:");
}
std::string TMBOXMessageMessageBodyPart::GetDateText() const {
    return GetHeaderValue(Headers, "Date:");
}
std::string TMBOXMessageMessageBodyPart::GetImportance() const {
    return GetHeaderValue(Headers, "Importance:");
}
std::string TMBOXMessageMessageBodyPart::GetSubject() const {
    return GetHeaderValue(Headers, "Subject:");
}

std::u16string TMBOXMessageBinaryBodyPart::GetText() const {
    return platform::AnsiToWide(Name);
}

void TMBOXMessageBinaryBodyPart::SetText(const std::u16string& text) {
    Name = platform::WideToAnsi(text);
}

// ---------------------------------------------------------------------------------------------
// Messages

void TMBOXMessage::Parse() {
    if (m_parsed) {
        return;
    }
    m_parsed = true;
    TMIMEDecoder decoder;
    decoder.Run(RawText);
    for (const auto& part : decoder.Parts) {
        Charset = part->TextCharset();
    }
    if (decoder.Parts.empty()) {
        Charset = MimeParamValue(decoder.MessageParams, "charset");
    }
    ReadHeaders(decoder.MessageHeaders);
    ReadBodyParts(decoder, GetHeader("Content-type"), 0, m_parts);
    if (Subject.empty()) {
        Subject = GetHeader("Subject");
    }
}

void TMBOXMessage::ReadHeaders(const std::vector<std::string>& lines) {
    const bool utf8 = IsUtf8Charset(Charset);
    std::string name;
    std::string raw;
    bool pending = false;
    std::unordered_map<std::string, std::size_t> byName;
    const auto store = [&]() {
        if (!pending) {
            return;
        }
        const std::string value = HeaderText(raw, utf8);
        pending = false;
        const auto [at, added] = byName.emplace(vcl::AsciiLowerCase(name), m_headers.size());
        if (added) {
            m_headers.emplace_back(name, value);
        } else {
            m_headers[at->second].second = value;
        }
    };
    for (const std::string& line : lines) {
        if (!line.empty() && IsBlank(line[0])) {
            if (pending) {
                raw += " " + Zem::Trim(line);
            }
            continue;
        }
        store();
        if (!Separator.empty() && StartsWithText(line, Separator)) {
            SeparatorLine = line;
            continue;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        name = Zem::Trim(line.substr(0, colon));
        raw = Zem::Trim(line.substr(colon + 1));
        pending = true;
    }
    store();
}

const TMBOXHeaders& TMBOXMessage::GetHeaders() {
    Parse();
    return m_headers;
}

std::string TMBOXMessage::GetHeader(const std::string& name) {
    Parse();
    for (const auto& [key, value] : m_headers) {
        if (vcl::SameText(key, name)) {
            return value;
        }
    }
    return {};
}

std::vector<std::unique_ptr<TMBOXMessageBodyPart>>& TMBOXMessage::GetParts() {
    Parse();
    return m_parts;
}

std::string TMBOXMessage::GetFrom() {
    return GetHeader("From");
}
std::string TMBOXMessage::GetTo() {
    return GetHeader("To");
}
std::string TMBOXMessage::GetCC() {
    return GetHeader("CC");
}
std::string TMBOXMessage::GetBCC() {
    return GetHeader("BCC");
}
std::string TMBOXMessage::GetImportance() {
    return GetHeader("Importance");
}

Zem::TDateTime TMBOXMessage::GetDate() {
    if (m_dateParsed) {
        return m_date;
    }
    m_dateParsed = true;
    if (DateText.empty()) {
        DateText = GetHeader("Date");
    }
    if (DateText.empty()) {
        const std::string first = RawText.substr(0, RawText.find('\n'));
        if (!Separator.empty() && Zem::StartsWith(first, Separator, true)) {
            DateText = Zem::Trim(first.substr(Separator.size()));
        } else if (Zem::StartsWith(first, "From ", true)) {
            const std::string rest = Zem::Trim(first.substr(5));
            const std::size_t blank = rest.find(' ');
            DateText = blank == std::string::npos ? std::string() : Zem::Trim(rest.substr(blank));
        }
    }
    m_date = ParseMailDate(DateText);
    return m_date;
}

void TMBOXMessage::RemoveRawText(std::size_t offset, std::size_t length) {
    if (offset < RawText.size()) {
        RawText.erase(offset, length);
    }
}

void TMBOXMessage::ExtractConvertedAttachments(const std::string& attachmentFolder) {
    Parse();
    char* folderReal = ::realpath(attachmentFolder.c_str(), nullptr);
    if (folderReal == nullptr) {
        return;
    }
    std::string folder(folderReal);
    std::free(folderReal);
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    const std::string marker = kConvertedAttachmentMarker;
    std::size_t from = 0;
    int found = 0;
    while (found < kMaxConvertedAttachments) {
        const std::size_t at = RawText.find(marker, from);
        if (at == std::string::npos) {
            break;
        }
        ++found;
        const std::size_t pathStart = at + marker.size();
        const std::size_t quote = RawText.find('"', pathStart);
        const std::size_t lineEnd = RawText.find('\n', pathStart);
        // Only a marker that starts a line, with its closing quote on the same line.
        if ((at != 0 && RawText[at - 1] != '\n') || quote == std::string::npos ||
            (lineEnd != std::string::npos && quote > lineEnd)) {
            from = pathStart;
            continue;
        }
        const std::string path = RawText.substr(pathStart, quote - pathStart);
        // A path Eudora wrote on Windows ("C:\...\Attach\x.doc") names a file of the
        // attachment folder by its name.
        const std::size_t lastSeparator = path.find_last_of("\\/");
        const std::string name =
            lastSeparator == std::string::npos ? path : path.substr(lastSeparator + 1);
        const std::string resolved =
            !path.empty() && path[0] == '/'
                ? ResolvedPath(path)
                : (name.empty() || name == "." || name == ".." ? std::string()
                                                               : ResolvedPath(folder + name));
        if (resolved.compare(0, folder.size(), folder) != 0) {
            // Not one of Eudora's converted attachments: ordinary text of the mail.
            from = pathStart;
            continue;
        }
        std::ifstream in(resolved, std::ios::binary);
        struct stat info {};
        if (in.is_open() && ::stat(resolved.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            info.st_size < INT32_MAX) {
            auto part = std::make_unique<TMBOXMessageBinaryBodyPart>();
            part->Name = name;
            std::string content(static_cast<std::size_t>(info.st_size), '\0');
            in.read(content.data(), static_cast<std::streamsize>(content.size()));
            content.resize(static_cast<std::size_t>(in.gcount()));
            if (!content.empty()) {
                part->Content.WriteBuffer(content.data(),
                                          static_cast<std::int32_t>(content.size()));
            }
            part->Content.SetPosition(0);
            m_parts.push_back(std::move(part));
        }
        RemoveRawText(at, quote + 1 - at);
        from = at;
    }
}

// ---------------------------------------------------------------------------------------------
// Folder files

void TMBOXFolderMessages::SetSeparator(const std::string& separator) {
    m_separator = separator;
    m_hasSeparator = !separator.empty();
}

void TMBOXFolderMessages::ScanMessages(TMBOXPositions& positions,
                                       std::vector<std::string>* subjects,
                                       std::int64_t startOffset) {
    std::ifstream in;
    std::int64_t size = 0;
    if (!OpenFile(m_fileName, in, size) || startOffset < 0 || startOffset > size) {
        return;
    }
    in.seekg(startOffset);
    TLineReader reader(in, startOffset, -1);
    THeaderScanner scanner;
    scanner.Start();
    std::int64_t start = startOffset;
    std::int64_t startLineLength = -1;  // the separator line at start, LF included
    const auto record = [&](std::int64_t end) {
        const bool onlySeparator = startLineLength >= 0 && end - start == startLineLength;
        if (end > start && !onlySeparator) {
            positions.push_back({start, end - start, scanner.mozillaStatus});
            if (subjects != nullptr) {
                subjects->push_back(scanner.subjectTaken ? DecodeMIMEHeaderValue(scanner.subject)
                                                         : std::string(" "));
            }
        }
    };
    std::string line;
    std::int64_t lineOffset = 0;
    while (reader.Next(line, lineOffset)) {
        if (m_hasSeparator && StartsWithText(line, m_separator)) {
            if (lineOffset != 0 && lineOffset != start) {
                record(lineOffset);
            }
            start = lineOffset;
            startLineLength = reader.Offset() - lineOffset;
            scanner.Start();
            continue;
        }
        scanner.Line(line);
    }
    // The last message, with or without a Subject line.
    record(size);
}

void TMBOXFolderMessages::AddMessage(std::string text) {
    if (text.empty()) {
        return;
    }
    auto message = std::make_unique<TMBOXMessage>();
    THeaderScanner scanner;
    scanner.Start();
    std::size_t pos = 0;
    while (pos < text.size() && scanner.inHeaders) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) {
            end = text.size();
        }
        scanner.Line(text.substr(pos, std::min<std::size_t>(end - pos, kPieceSize)));
        pos = end + 1;
    }
    message->RawText = std::move(text);
    message->FileName = m_fileName;
    message->Separator = m_separator;
    message->Subject = DecodeMIMEHeaderValue(scanner.subject);
    message->DateText = scanner.date;
    Messages.push_back(std::move(message));
}

bool TMBOXFolderMessages::LoadMessages(const TMBOXPositions& positions) {
    std::ifstream in;
    std::int64_t size = 0;
    if (!OpenFile(m_fileName, in, size)) {
        return false;
    }
    for (const TMBOXPosition& position : positions) {
        if (position.Offset < 0 || position.Length <= 0 || position.Offset >= size) {
            continue;
        }
        const std::int64_t length = std::min(position.Length, size - position.Offset);
        std::string range(static_cast<std::size_t>(length), '\0');
        in.clear();
        in.seekg(position.Offset);
        in.read(range.data(), static_cast<std::streamsize>(length));
        range.resize(static_cast<std::size_t>(in.gcount()));
        // A range holds one message normally; separator lines inside it start further ones.
        std::size_t messageStart = 0;
        std::size_t pos = 0;
        while (pos < range.size()) {
            std::size_t end = range.find('\n', pos);
            end = end == std::string::npos ? range.size() : end + 1;
            if (pos != messageStart && m_hasSeparator &&
                range.compare(pos, m_separator.size(), m_separator) == 0) {
                AddMessage(range.substr(messageStart, pos - messageStart));
                messageStart = pos;
            }
            pos = end;
        }
        AddMessage(range.substr(messageStart));
    }
    return true;
}

std::unique_ptr<TMBOXMessage> LoadMBOXMessage(const std::string& fileName, std::int64_t offset,
                                              std::int64_t length, const std::string& separator) {
    TMBOXFolderMessages folder(fileName);
    folder.SetSeparator(separator);
    if (!folder.LoadMessages({{offset, length}}) || folder.Messages.empty()) {
        return nullptr;
    }
    return std::move(folder.Messages.front());
}

// ---------------------------------------------------------------------------------------------
// Header values and dates

std::string DecodeMIMEHeaderValue(const std::string& text) {
    TEscapeStringMIMEHeader escaper;
    escaper.UnderscoreIsBlank = true;
    std::string value = escaper.Escape(JoinEncodedWords(text));
    value = Zem::ReplaceStrings(value, {"\r\n", "$0D$0A", "\t"}, {" ", " ", " "});
    return value;
}

std::string DecodeUtf8HeaderValue(const std::string& text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    bool ascii = true;
    for (std::size_t i = 0; i < text.size();) {
        const platform::Utf8Sequence sequence =
            platform::DecodeUtf8Sequence(bytes + i, text.size() - i);
        if (!sequence.valid || !sequence.complete) {
            return DecodeMIMEHeaderValue(text);
        }
        ascii = ascii && sequence.length == 1;
        i += sequence.length;
    }
    return DecodeMIMEHeaderValue(ascii ? text : platform::WideToAnsi(platform::Utf8ToUtf16(text)));
}

std::string GetHeaderValue(const std::vector<std::string>& lines, const std::string& name) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string trimmed = Zem::Trim(lines[i]);
        if (!Zem::StartsWith(trimmed, name, true)) {
            continue;
        }
        std::string value = Zem::Trim(trimmed.substr(name.size()));
        for (std::size_t k = i + 1; k < lines.size() && !lines[k].empty() && IsBlank(lines[k][0]);
             ++k) {
            value += " " + Zem::Trim(lines[k]);
        }
        return Zem::Trim(DecodeMIMEHeaderValue(value));
    }
    return {};
}

namespace {

int MonthOf(const std::string& token) {
    static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    const std::string lower = vcl::AsciiLowerCase(token.substr(0, 3));
    for (int m = 0; m < 12; ++m) {
        if (token.size() >= 3 && lower == kMonths[m]) {
            return m + 1;
        }
    }
    return 0;
}

bool IsDayName(const std::string& token) {
    static const char* const kDays[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
    const std::string lower = vcl::AsciiLowerCase(token.substr(0, 3));
    return token.size() >= 3 && std::any_of(std::begin(kDays), std::end(kDays),
                                            [&](const char* d) { return lower == d; });
}

bool ReadNumber(const std::string& token, int maxDigits, int& value) {
    if (token.empty() || static_cast<int>(token.size()) > maxDigits ||
        !std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    value = std::atoi(token.c_str());
    return true;
}

// "hh:nn" or "hh:nn:ss".
bool ReadTime(const std::string& token, Zem::TDateTime& time) {
    std::vector<int> parts;
    std::size_t pos = 0;
    while (pos <= token.size() && parts.size() < 4) {
        const std::size_t colon = token.find(':', pos);
        const std::size_t end = colon == std::string::npos ? token.size() : colon;
        int value = 0;
        if (!ReadNumber(token.substr(pos, end - pos), 2, value)) {
            return false;
        }
        parts.push_back(value);
        if (colon == std::string::npos) {
            break;
        }
        pos = colon + 1;
    }
    if (parts.size() < 2 || parts.size() > 3 || parts[0] > 23 || parts[1] > 59 ||
        (parts.size() == 3 && parts[2] > 60)) {
        return false;
    }
    time = Zem::EncodeTime(parts[0], parts[1], parts.size() == 3 ? std::min(parts[2], 59) : 0, 0);
    return true;
}

bool ReadYear(const std::string& token, int& year) {
    if (!ReadNumber(token, 4, year)) {
        return false;
    }
    if (token.size() <= 2) {
        year += year < 50 ? 2000 : 1900;
    } else if (year < 1900) {
        year += 1900;
    }
    return true;
}

// Minutes east of UTC of a zone token; 0 for names it does not know.
int ZoneMinutes(const std::string& token) {
    if (token.size() == 5 && (token[0] == '+' || token[0] == '-')) {
        int value = 0;
        if (ReadNumber(token.substr(1), 4, value)) {
            const int minutes = value / 100 * 60 + value % 100;
            return token[0] == '-' ? -minutes : minutes;
        }
    }
    static const std::pair<const char*, int> kNames[] = {{"EST", -5}, {"EDT", -4}, {"CST", -6},
                                                         {"CDT", -5}, {"MST", -7}, {"MDT", -6},
                                                         {"PST", -8}, {"PDT", -7}};
    const std::string upper = vcl::AnsiUpperCase(token);
    for (const auto& [name, hours] : kNames) {
        if (upper == name) {
            return hours * 60;
        }
    }
    return 0;
}

}  // namespace

Zem::TDateTime ParseMailDate(const std::string& text) {
    std::vector<std::string> tokens;
    std::string token;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n') {
            if (!token.empty()) {
                tokens.push_back(token);
            }
            token.clear();
            if (tokens.size() > 16) {
                return 0;
            }
        } else {
            token += c;
        }
    }
    if (!token.empty()) {
        tokens.push_back(token);
    }
    std::size_t i = !tokens.empty() && IsDayName(tokens[0]) ? 1 : 0;
    int day = 0;
    int month = 0;
    int year = 0;
    Zem::TDateTime time = 0;
    Zem::TDateTime date = 0;
    // "13 Jul 2004 10:00:00 -0500"
    if (i + 3 < tokens.size() && ReadNumber(tokens[i], 2, day) &&
        (month = MonthOf(tokens[i + 1])) != 0 && ReadYear(tokens[i + 2], year) &&
        ReadTime(tokens[i + 3], time) && Zem::TryEncodeDate(year, month, day, date)) {
        const int zone = i + 4 < tokens.size() ? ZoneMinutes(tokens[i + 4]) : 0;
        return date + time - zone / 1440.0;
    }
    // "Jul 13 10:00:00 2004", local time.
    if (i + 3 < tokens.size() && (month = MonthOf(tokens[i])) != 0 &&
        ReadNumber(tokens[i + 1], 2, day) && ReadTime(tokens[i + 2], time) &&
        ReadYear(tokens[i + 3], year) && Zem::TryEncodeDate(year, month, day, date)) {
        return Zem::LocalToUTCDateTime(date + time);
    }
    return 0;
}

}  // namespace Readers
