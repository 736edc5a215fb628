#include "readers/mail/MimeDecoder.h"

#include <algorithm>

#include "HexDigit.h"
#include "VrelCharset/Charset.h"
#include "Zem/CodePage.h"
#include "Zem/StringHelpers.h"
#include "platform/Locale.h"
#include "vcl/StringCompare.h"

namespace Readers {

namespace {

// Machine states.
constexpr std::int32_t kHeaderLine = 0;
constexpr std::int32_t kAfterContentLine = 1;
constexpr std::int32_t kAfterContentContinuation = 4;
constexpr std::int32_t kBody = 5;
constexpr std::int32_t kDelimiterEnd = 6;
constexpr std::int32_t kDelimiter = 7;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// A blank and the text: parameters as a continuation line gives them.
std::string BlankThen(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 1);
    out.push_back(' ');
    out.append(text);
    return out;
}

bool IsHexDigit(std::uint8_t c) {
    return Mail::HexDigitValue(c) >= 0;
}

std::uint8_t HexValue(std::uint8_t c) {
    return static_cast<std::uint8_t>(Mail::HexDigitValue(c));
}

// Parameters kept per header block; later new names are dropped.
constexpr std::size_t kMaxParams = 256;
// Units an encoded word may span.
constexpr std::int32_t kMaxEncodedWord = 2048;

void SetParam(TMimeParams& params, const std::string& name, const std::string& value, bool append) {
    for (auto& [key, existing] : params) {
        if (key == name) {
            existing = append ? existing + value : value;
            return;
        }
    }
    if (params.size() < kMaxParams) {
        params.emplace_back(name, value);
    }
}

void WriteUnits(vcl::TStream& stream, const std::u16string& text) {
    std::string bytes = Zem::WideToUnitBytes(text);
    bytes.append(2, '\0');
    stream.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

// Bytes of 128 and more lead a two-byte code; each code is one unit of the table.
std::u16string DecodeDoubleByte(const std::string& bytes, std::uint8_t codePageId) {
    thread_local Zem::TZemCodePage table949(Zem::cpi949, Zem::cpiUnicode);
    Zem::TZemCodePage local(codePageId, Zem::cpiUnicode);
    Zem::TZemCodePage& table = codePageId == Zem::cpi949 ? table949 : local;
    std::u16string text;
    text.reserve(bytes.size());
    int lead = -1;
    for (unsigned char c : bytes) {
        if (lead < 0 && c < 128) {
            text.push_back(c);
        } else if (lead < 0) {
            lead = c;
        } else {
            std::uint16_t unit = ' ';
            if (!table.Convert(static_cast<std::uint16_t>(lead * 256 + c), unit)) {
                unit = ' ';
            }
            text.push_back(unit);
            lead = -1;
        }
    }
    return text;
}

bool WindowsCodePageOfName(const std::string& name, std::uint32_t& codePage) {
    std::string digits;
    for (const char* prefix : {"windows-", "cp", "x-cp", "cp-"}) {
        if (Zem::StartsWith(name, prefix, false)) {
            digits = name.substr(std::char_traits<char>::length(prefix));
            break;
        }
    }
    if (digits.empty() || digits.size() > 4 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    codePage = static_cast<std::uint32_t>(std::stoul(digits));
    return codePage == 874 || (codePage >= 1250 && codePage <= 1258);
}

// Encoded words go through the core library's codec.
void DecodeBase64Bytes(const std::string& text, std::string& bytes) {
    vcl::TMemoryStream stream;
    Zem::TBase64Encoder().DecodeString(text, stream);
    bytes.assign(static_cast<std::size_t>(stream.GetSize()), '\0');
    stream.SetPosition(0);
    if (!bytes.empty()) {
        stream.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    }
}

// Each byte one unit of the same value.
std::u16string WidenBytes(const std::string& bytes) {
    std::u16string text(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        text[i] = static_cast<unsigned char>(bytes[i]);
    }
    return text;
}

// An encoded word read from units at src (of `count` units): its extent and its three fields.
struct TEncodedWord {
    std::int32_t units = 0;  // 0: no closing "?=" follows
    bool hasQuestionMark = false;
    std::string charset;
    char encoding = 0;
    std::string data;
};

template <typename UnitAt>
TEncodedWord ScanEncodedWord(std::int32_t count, UnitAt at) {
    count = std::min(count, kMaxEncodedWord);
    TEncodedWord word;
    bool continued = false;
    std::int32_t skip = 0;
    std::int32_t close = -1;
    std::int32_t i = 2;
    while (i < count) {
        const char16_t c = at(i);
        if (c == u'\\') {
            continued = true;
            i += 3;
            continue;
        }
        if (skip > 0) {
            --skip;
            ++i;
            continue;
        }
        if (c == u'?') {
            std::int32_t j = i + 1;
            if (j + 2 < count && at(j) == u'\\' && at(j + 1) == u'\r' && at(j + 2) == u'\n') {
                j += 3;
            }
            if (j < count) {
                const char16_t d = at(j);
                if (d == u'=') {
                    close = i;
                    word.units = j + 1;
                    break;
                }
                if (d == u'Q' || d == u'q' || d == u'B' || d == u'b') {
                    skip = 2;
                }
            }
        }
        ++i;
    }
    if (close < 0) {
        word.units = 0;
        return word;
    }
    std::string inner;
    inner.reserve(static_cast<std::size_t>(close));
    for (std::int32_t k = 2; k < close; ++k) {
        const char16_t c = at(k);
        inner.push_back(c < 256 ? static_cast<char>(c) : '?');
    }
    if (continued) {
        inner = Zem::ReplaceStrings(inner, {"\\\r\n"}, {""});
    }
    const std::size_t first = inner.find('?');
    if (first == std::string::npos) {
        return word;
    }
    word.hasQuestionMark = true;
    word.charset = inner.substr(0, first);
    // A language suffix ("utf-8*en") is not part of the charset's name.
    const std::size_t star = word.charset.find('*');
    if (star != std::string::npos) {
        word.charset.resize(star);
    }
    word.encoding = first + 1 < inner.size() ? inner[first + 1] : '\0';
    const std::size_t second = inner.find('?', first + 1);
    if (second != std::string::npos) {
        word.data = inner.substr(second + 1);
    }
    return word;
}

// The bytes of a Q or B word; false for another letter.
bool EncodedWordBytes(const TEncodedWord& word, bool underscoreIsBlank, std::string& bytes) {
    if (word.encoding == 'Q' || word.encoding == 'q') {
        std::string data = word.data;
        if (underscoreIsBlank) {
            std::replace(data.begin(), data.end(), '_', ' ');
        }
        bytes = QuotedPrintableDecode(data);
        return true;
    }
    if (word.encoding == 'B' || word.encoding == 'b') {
        bytes.clear();
        DecodeBase64Bytes(word.data, bytes);
        return true;
    }
    return false;
}

}  // namespace

std::string MimeParamValue(const TMimeParams& params, const std::string& name) {
    for (const auto& [key, value] : params) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

bool DecodeCharsetText(const std::string& charset, const std::string& bytes, std::u16string& text) {
    std::string name = vcl::AsciiLowerCase(Zem::Trim(charset));
    name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
    if (name.empty()) {
        return false;
    }
    std::int32_t doubleByte = 0;
    if (TZemMimeCharsetConverter::GetCodePage(name, doubleByte) && doubleByte == 949) {
        text = DecodeDoubleByte(bytes, Zem::cpi949);
        return true;
    }
    if (name == "euc-kr" || name == "cp949" || name == "ks_c_5601") {
        text = DecodeDoubleByte(bytes, Zem::cpi949);
        return true;
    }
    std::uint32_t codePage = 0;
    if (WindowsCodePageOfName(name, codePage)) {
        text = platform::CodePageToWide(codePage, bytes);
        return true;
    }
    const Vrel::CHARSET id = VrelCharset::Conv::CharsetID(Vrel::WString(name.begin(), name.end()));
    if (id <= Vrel::CHARSET_UNSURE || !VrelCharset::Conv::IsImplemented(id) ||
        VrelCharset::Conv::IsWCCS(id)) {
        return false;
    }
    text.clear();
    VrelCharset::Conv::ConvertString(id, Vrel::CHARSET_UCS2LE, bytes, text);
    return true;
}

bool TZemMimeCharsetConverter::GetCodePage(const std::string& name, std::int32_t& codePage) {
    if (vcl::SameText(name, "ks_c_5601-1987")) {
        codePage = 949;
        return true;
    }
    if (vcl::SameText(name, "windows-1256")) {
        codePage = 1256;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Base64

bool TMimeBase64Encoder::DecodeText(const std::string& text, std::string& bytes) {
    bytes.clear();
    bytes.reserve(text.size() / 4 * 3);
    std::uint8_t group[4];
    std::int32_t filled = 0;
    std::int32_t pads = 0;
    for (unsigned char c : text) {
        std::int32_t value;
        if (c >= 'A' && c <= 'Z') {
            value = c - 'A';
        } else if (c >= 'a' && c <= 'z') {
            value = c - 'a' + 26;
        } else if (c >= '0' && c <= '9') {
            value = c - '0' + 52;
        } else if (c == '+') {
            value = 62;
        } else if (c == '/') {
            value = 63;
        } else if (c == '=') {
            value = 0;
            ++pads;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            continue;
        } else {
            bytes.clear();
            return false;
        }
        group[filled++] = static_cast<std::uint8_t>(value);
        if (filled == 4) {
            const std::uint8_t out[3] = {
                static_cast<std::uint8_t>((group[0] << 2) | (group[1] >> 4)),
                static_cast<std::uint8_t>((group[1] << 4) | (group[2] >> 2)),
                static_cast<std::uint8_t>((group[2] << 6) | group[3])};
            const std::int32_t n = std::max(0, 3 - pads);
            bytes.append(reinterpret_cast<const char*>(out), static_cast<std::size_t>(n));
            filled = 0;
            pads = 0;
        }
    }
    return true;
}

bool TMimeBase64Encoder::Decode(vcl::TStream& source, vcl::TStream& destination) {
    source.SetPosition(0);
    const std::int64_t size = source.GetSize();
    std::string text(static_cast<std::size_t>(std::max<std::int64_t>(0, size)), '\0');
    const std::int32_t read =
        text.empty() ? 0 : source.Read(text.data(), static_cast<std::int32_t>(text.size()));
    text.resize(static_cast<std::size_t>(std::max(0, read)));
    return DecodeString(text, destination);
}

bool TMimeBase64Encoder::DecodeString(const std::string& text, vcl::TStream& destination) {
    std::string bytes;
    const bool valid = DecodeText(text, bytes);
    const std::int64_t start = destination.GetPosition();
    if (!bytes.empty()) {
        destination.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    }
    destination.SetSize(start + static_cast<std::int64_t>(bytes.size()));
    return valid;
}

bool TMimeBase64Encoder::Encode(vcl::TStream& source, vcl::TStream& destination) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    source.SetPosition(0);
    destination.SetPosition(0);
    std::int64_t written = 0;
    std::uint8_t in[3];
    for (;;) {
        const std::int32_t n = source.Read(in, 3);
        if (n <= 0) {
            break;
        }
        if (LineLength > 0 && written > 0 && written % LineLength == 0) {
            destination.WriteBuffer("\r\n", 2);
        }
        const std::uint32_t b0 = in[0];
        const std::uint32_t b1 = n > 1 ? in[1] : 0;
        const std::uint32_t b2 = n > 2 ? in[2] : 0;
        const char out[4] = {kAlphabet[b0 >> 2], kAlphabet[((b0 & 3) << 4) | (b1 >> 4)],
                             n > 1 ? kAlphabet[((b1 & 15) << 2) | (b2 >> 6)] : '=',
                             n > 2 ? kAlphabet[b2 & 63] : '='};
        destination.WriteBuffer(out, 4);
        written += 4;
        if (n < 3) {
            break;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Quoted-printable

void TEscapeStringQPToText::EscapeUnit(const std::uint8_t* src, std::int32_t remaining,
                                       std::int32_t& consumed, std::int32_t& outLen,
                                       const std::uint8_t*& out) {
    const std::uint8_t c = src[0];
    if (c == '=') {
        if (remaining < 3) {
            // "=" LF at the very end is a soft break too.
            if (remaining == 2 && src[1] == '\n') {
                consumed = 2;
                outLen = 0;
                return;
            }
            consumed = remaining;
            outLen = remaining;
            out = src;
            return;
        }
        if (IsHexDigit(src[1]) && IsHexDigit(src[2])) {
            std::uint8_t* buffer = GetBuffer(1);
            buffer[0] = static_cast<std::uint8_t>(HexValue(src[1]) * 16 + HexValue(src[2]));
            consumed = 3;
            outLen = 1;
            out = buffer;
            return;
        }
        if (src[1] == '\r' && src[2] == '\n') {
            consumed = 3;
            outLen = 0;
            return;
        }
        // A soft line break of a file with LF line ends.
        if (src[1] == '\n') {
            consumed = 2;
            outLen = 0;
            return;
        }
        consumed = 3;
        outLen = 3;
        out = src;
        return;
    }
    if (c == '\r') {
        if (remaining >= 2 && src[1] == '\n') {
            consumed = 2;
            outLen = 2;
            out = src;
        } else {
            outLen = 0;
        }
        return;
    }
    if (c == '\n') {
        return;  // a line end of a file with LF line ends is kept
    }
    if (c == ' ' || c == '\t') {
        std::int32_t run = 1;
        while (run < remaining && (src[run] == ' ' || src[run] == '\t')) {
            ++run;
        }
        const bool trailing = run == remaining || src[run] == '\n' ||
                              (src[run] == '\r' && run + 1 < remaining && src[run + 1] == '\n');
        consumed = run;
        outLen = trailing ? 0 : run;
        out = src;
        return;
    }
    if (c < 32 || c > 126) {
        outLen = 0;
    }
}

std::string QuotedPrintableDecode(const std::string& text) {
    return Zem::TEscapeString::Convert<TEscapeStringQPToText>(text);
}

// ---------------------------------------------------------------------------------------------
// Encoded words

void TEscapeStringMIMEHeader::EscapeUnit(const std::uint8_t* src, std::int32_t remaining,
                                         std::int32_t& consumed, std::int32_t& outLen,
                                         const std::uint8_t*& out) {
    if (remaining < 2 || src[0] != '=' || src[1] != '?') {
        return;
    }
    const TEncodedWord word =
        ScanEncodedWord(remaining, [src](std::int32_t i) { return char16_t{src[i]}; });
    if (word.units == 0) {
        return;
    }
    consumed = word.units;
    std::string bytes;
    if (!word.hasQuestionMark || !EncodedWordBytes(word, UnderscoreIsBlank, bytes)) {
        m_output = "=";
    } else {
        std::u16string text;
        m_output =
            DecodeCharsetText(word.charset, bytes, text) ? platform::WideToAnsi(text) : bytes;
    }
    outLen = static_cast<std::int32_t>(m_output.size());
    out = reinterpret_cast<const std::uint8_t*>(m_output.data());
}

void TEscapeWideStringMIMEHeader::EscapeUnit(const std::uint8_t* src, std::int32_t remaining,
                                             std::int32_t& consumed, std::int32_t& outLen,
                                             const std::uint8_t*& out) {
    const std::int32_t units = remaining / 2;
    const auto at = [src](std::int32_t i) {
        return static_cast<char16_t>(src[2 * i] | (src[2 * i + 1] << 8));
    };
    if (units < 2) {
        consumed = remaining;
        outLen = remaining;
        out = src;
        return;
    }
    consumed = 2;
    outLen = 2;
    out = src;
    if (at(0) != u'=' || at(1) != u'?') {
        return;
    }
    const TEncodedWord word = ScanEncodedWord(units, at);
    if (word.units == 0 || !word.hasQuestionMark) {
        return;
    }
    consumed = word.units * 2;
    std::string bytes;
    std::u16string text;
    const bool isB = word.encoding == 'B' || word.encoding == 'b';
    if (!EncodedWordBytes(word, true, bytes) || (isB && word.charset.empty())) {
        text.assign(1, u'=');
    } else if (!DecodeCharsetText(word.charset, bytes, text)) {
        text = isB ? WidenBytes(bytes) : platform::AnsiToWide(bytes);
    }
    m_output = Zem::WideToUnitBytes(text);
    outLen = static_cast<std::int32_t>(m_output.size());
    out = reinterpret_cast<const std::uint8_t*>(m_output.data());
}

// ---------------------------------------------------------------------------------------------
// Parts

std::string TMIMEMessagePart::TextCharset() const {
    const std::string own = MimeParamValue(Params, "charset");
    return own.empty() ? Charset : own;
}

TMIMEPartKind TMIMEMessagePart::GetKind() const {
    if (ContentType.empty() || ContentType == "text/plain") {
        return TMIMEPartKind::mpkText;
    }
    if (ContentType == "text/html" || ContentType == "text/enriched") {
        return TMIMEPartKind::mpkHtml;
    }
    if (ContentType.compare(0, 5, "image") == 0) {
        return TMIMEPartKind::mpkImage;
    }
    if (ContentType == "message/rfc822") {
        return TMIMEPartKind::mpkMessage;
    }
    return TMIMEPartKind::mpkOther;
}

std::string TMIMEMessagePart::GetContent() const {
    if (TransferEncoding == "base64") {
        std::string bytes;
        TMimeBase64Encoder::DecodeText(Body, bytes);
        return bytes;
    }
    if (TransferEncoding == "quoted-printable") {
        return QuotedPrintableDecode(Body);
    }
    if (TransferEncoding.empty() || TransferEncoding == "7bit" || TransferEncoding == "8bit" ||
        TransferEncoding == "binary") {
        return Body;
    }
    return {};
}

void TMIMEMessagePart::WriteContent(vcl::TStream& stream) const {
    const std::string bytes = GetContent();
    if (!bytes.empty()) {
        stream.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    }
    stream.SetPosition(0);
}

void TMIMEMessagePart::WriteText(vcl::TStream& stream) const {
    const bool base64 = TransferEncoding == "base64";
    std::string bytes;
    if (base64) {
        TMimeBase64Encoder::DecodeText(Body, bytes);
    } else if (TransferEncoding == "quoted-printable") {
        bytes = QuotedPrintableDecode(Body);
    } else {
        bytes = Body;
    }
    std::u16string text;
    if (!DecodeCharsetText(TextCharset(), bytes, text)) {
        const TMIMEPartKind kind = GetKind();
        if (base64 && kind != TMIMEPartKind::mpkText && kind != TMIMEPartKind::mpkHtml) {
            // Not text: the bytes as they are.
            if (!bytes.empty()) {
                stream.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
            }
            stream.WriteBuffer("\0\0", 2);
            stream.SetPosition(0);
            return;
        }
        text = base64 ? WidenBytes(bytes) : platform::AnsiToWide(bytes);
    }
    const std::size_t zero = text.find(u'\0');
    if (zero != std::u16string::npos) {
        text.resize(zero);
    }
    WriteUnits(stream, text);
    stream.SetPosition(0);
}

bool TMIMEMessagePart::HasFileName() const {
    return !Zem::Trim(MimeParamValue(Params, "name")).empty() ||
           !Zem::Trim(MimeParamValue(Params, "filename")).empty();
}

std::u16string TMIMEMessagePart::GetText() const {
    vcl::TMemoryStream stream;
    WriteText(stream);
    std::string bytes(static_cast<std::size_t>(stream.GetSize()), '\0');
    if (!bytes.empty()) {
        stream.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    }
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = static_cast<char16_t>(
            static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
        if (unit == 0) {
            break;
        }
        text.push_back(unit);
    }
    return text;
}

// ---------------------------------------------------------------------------------------------
// The decoder

void TMIMEDecoder::BuildStates() {
    using Zem::TStateAction;
    const auto header = static_cast<TStateAction>(&TMIMEDecoder::ReadHeaderLine);
    const auto content = static_cast<TStateAction>(&TMIMEDecoder::ReadContentHeaderLine);
    const auto body = static_cast<TStateAction>(&TMIMEDecoder::BodyCharacter);
    const auto start = static_cast<TStateAction>(&TMIMEDecoder::StartBoundary);
    const auto boundary = static_cast<TStateAction>(&TMIMEDecoder::BoundaryCharacter);
    const auto endLine = static_cast<TStateAction>(&TMIMEDecoder::EndBoundaryLine);
    const auto finish = static_cast<TStateAction>(&TMIMEDecoder::FinishInput);

    SetStateCapacity(8);
    AddState(kHeaderLine, true);
    AddState(kAfterContentLine, false);
    AddState(2, false);
    AddState(3, false);
    AddState(kAfterContentContinuation, false);
    AddState(kBody, true);
    AddState(kDelimiterEnd, true);
    AddState(kDelimiter, true);

    AddSetTransitions(kHeaderLine, "Cc", kAfterContentLine, content, 1);
    SetDefaultTransition(kHeaderLine, kHeaderLine, header, 1);
    for (std::int32_t state : {kAfterContentLine, kAfterContentContinuation}) {
        AddSetTransitions(state, "Cc", kAfterContentLine, content, 1);
        AddSetTransitions(state, "\t ", kAfterContentContinuation, content, 1);
        SetDefaultTransition(state, kHeaderLine, header, 1);
    }
    AddTransition(kBody, '-', kBody, start, 1);
    SetDefaultTransition(kBody, kBody, body, 1);
    SetEndTransition(kBody, Zem::kStopState, finish, 0);
    SetEndTransition(kDelimiterEnd, Zem::kStopState, finish, 0);
    AddTransition(kDelimiter, '\n', kHeaderLine, endLine, 1);
    SetDefaultTransition(kDelimiter, kDelimiter, boundary, 1);
    SetEndTransition(kDelimiter, Zem::kStopState, finish, 0);
}

void TMIMEDecoder::Reset() {
    MessageHeaders.clear();
    MessageParams.clear();
    MessageContentType.clear();
    MessageTransferEncoding.clear();
    Boundaries.clear();
    Parts.clear();
    m_partHeaders.clear();
    m_partParams.clear();
    m_partContentType.clear();
    m_partTransferEncoding.clear();
    m_afterBoundary = false;
    m_lastParamName.clear();
    m_boundaryLine.clear();
    m_partBodyStart = -1;
    m_boundaryStart = -1;
    m_inParts = false;
}

std::int32_t TMIMEDecoder::Execute(std::int32_t startState, const char* text, std::int32_t length,
                                   const std::atomic<bool>* stopFlag) {
    std::int32_t status = TStateMachine::Execute(startState, text, length, stopFlag);
    if (status == Zem::kStateMachineDone && !m_partHeaders.empty() &&
        !Zem::EndsWith(m_partHeaders.back(), "--", true)) {
        status = Zem::kStateMachineStopped;
    }
    return status;
}

std::string TMIMEDecoder::ReadLine(const char* cur, const char* last, std::int32_t& count) {
    const char* p = cur;
    while (p <= last && *p != '\n' && *p != '\0') {
        ++p;
    }
    count = static_cast<std::int32_t>(p - cur);
    const char* end = p;
    while (end > cur && static_cast<unsigned char>(end[-1]) <= ' ') {
        --end;
    }
    return std::string(cur, end);
}

void TMIMEDecoder::AddHeaderLine(const std::string& line) {
    (m_inParts ? m_partHeaders : MessageHeaders).push_back(line);
}

void TMIMEDecoder::ReadHeaderLine(const char*, const char* last, const char* cur, bool,
                                  std::int32_t, std::int32_t& step, std::int32_t& nextState) {
    std::int32_t count = 0;
    const std::string line = ReadLine(cur, last, count);
    if (line.empty()) {
        // The empty line ends the header block; every later block belongs to a part.
        nextState = kBody;
        step = count + 1;
        m_inParts = true;
        return;
    }
    AddHeaderLine(line);
    step = count + 1;
    nextState = kHeaderLine;
}

void TMIMEDecoder::ReadContentHeaderLine(const char*, const char* last, const char* cur, bool,
                                         std::int32_t, std::int32_t& step,
                                         std::int32_t& nextState) {
    std::int32_t count = 0;
    const std::string line = ReadLine(cur, last, count);
    step = count + 1;
    if (line.empty()) {
        nextState = kBody;
        m_inParts = true;
        return;
    }
    const bool continuation = IsBlank(line[0]);
    if (continuation) {
        ParseParameters(Zem::Trim(line.substr(1)));
    } else {
        AddHeaderLine(line);
    }
    const std::string lower = vcl::AsciiLowerCase(line);
    if (Zem::StartsWith(lower, "content-type: ", false)) {
        const std::size_t semicolon = line.find(';');
        const std::size_t typeEnd = semicolon == std::string::npos ? line.size() : semicolon;
        if (semicolon != std::string::npos) {
            // The parameters after the ";", with or without a blank before them.
            ParseParameters(BlankThen(line.substr(semicolon + 1)));
        }
        (m_inParts ? m_partContentType : MessageContentType) =
            Zem::Trim(line.substr(14, typeEnd - 14));
    } else if (Zem::StartsWith(lower, "content-transfer-encoding: ", false)) {
        (m_inParts ? m_partTransferEncoding : MessageTransferEncoding) =
            Zem::Trim(lower.substr(27));
    } else if (!continuation && line.find(';') != std::string::npos) {
        // "Content-Disposition: attachment; filename=..." on one line.
        ParseParameters(BlankThen(line.substr(line.find(';') + 1)));
    } else {
        ParseParameters(line);
    }
}

void TMIMEDecoder::ParseParameters(const std::string& text) {
    const std::string lower = vcl::AsciiLowerCase(text);
    const std::size_t at = lower.find("boundary=");
    if (at != std::string::npos) {
        std::string value = Zem::Trim(text.substr(at + 9));
        if (!value.empty() && value[0] == '"') {
            const std::size_t close = value.find('"', 1);
            value = value.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        } else {
            value = value.substr(0, value.find_first_of("; \t"));
        }
        if (!value.empty() && Boundaries.size() < kMaxBoundaries &&
            std::none_of(Boundaries.begin(), Boundaries.end(),
                         [&](const std::string& b) { return vcl::SameText(b, value); })) {
            Boundaries.push_back(value);
        }
    }
    if (text.empty() || !IsBlank(text[0])) {
        return;
    }
    const std::string trimmed = Zem::Trim(text);
    std::string piece;
    bool quoted = false;
    for (char c : trimmed) {
        if (c == '"') {
            quoted = !quoted;
        }
        if (c == ' ' && !quoted) {
            AddParameter(piece);
            piece.clear();
        } else {
            piece.push_back(c);
        }
    }
    AddParameter(piece);
}

void TMIMEDecoder::AddParameter(const std::string& piece) {
    const std::size_t equals = piece.find('=');
    if (equals == std::string::npos) {
        return;
    }
    std::string name = vcl::AsciiLowerCase(Zem::Trim(piece.substr(0, equals)));
    std::string value;
    if (!name.empty()) {
        value = piece.substr(equals + 1);
        m_lastParamName = name;
    } else {
        value = piece.substr(equals);
        name = m_lastParamName;
    }
    if (name.empty()) {
        return;
    }
    value.erase(
        std::remove_if(value.begin(), value.end(), [](char c) { return c == '"' || c == ';'; }),
        value.end());
    value = Zem::TEscapeString::Convert<TEscapeStringMIMEHeader>(value);
    SetParam(m_inParts ? m_partParams : MessageParams, name, value, true);
}

void TMIMEDecoder::BodyCharacter(const char* text, const char*, const char* cur, bool, std::int32_t,
                                 std::int32_t&, std::int32_t&) {
    m_inParts = true;
    if (m_partBodyStart < 0 && *cur != '\r' && *cur != '\n') {
        m_partBodyStart = cur - text;
    }
}

void TMIMEDecoder::StartBoundary(const char* text, const char* last, const char* cur, bool atEnd,
                                 std::int32_t state, std::int32_t& step, std::int32_t& nextState) {
    const bool lineStart = cur == text || cur[-1] == '\n';
    if (lineStart && cur < last && cur[1] == '-') {
        m_boundaryStart = cur - text;
        m_boundaryLine.clear();
        nextState = kDelimiter;
        step = 2;
        return;
    }
    if (!lineStart) {
        BodyCharacter(text, last, cur, atEnd, state, step, nextState);
    }
    nextState = kBody;
}

void TMIMEDecoder::BoundaryCharacter(const char*, const char*, const char* cur, bool, std::int32_t,
                                     std::int32_t&, std::int32_t&) {
    m_boundaryLine.push_back(*cur);
}

bool TMIMEDecoder::MatchBoundary(std::string line, bool& closing, std::string& boundary) const {
    line = Zem::Trim(line);
    closing = line.size() >= 2 && line.compare(line.size() - 2, 2, "--") == 0;
    if (closing) {
        line.resize(line.size() - 2);
    }
    line = line.substr(0, line.find(';'));
    line.erase(std::remove(line.begin(), line.end(), '"'), line.end());
    for (const std::string& b : Boundaries) {
        if (vcl::SameText(b, line)) {
            boundary = b;
            return true;
        }
    }
    // "--b--" is closing; "--b-" followed by "-" in the boundary itself is not.
    if (closing) {
        const std::string whole = line + "--";
        for (const std::string& b : Boundaries) {
            if (vcl::SameText(b, whole)) {
                closing = false;
                boundary = b;
                return true;
            }
        }
    }
    return false;
}

void TMIMEDecoder::CreatePart(const char* text, std::int64_t from, std::int64_t to,
                              bool allowEmpty) {
    std::string body;
    if (from >= 0 && to > from) {
        body = Zem::Trim(std::string(text + from, static_cast<std::size_t>(to - from)));
    }
    bool disposition = false;
    bool attachment = false;
    for (const std::string& line : m_partHeaders) {
        const std::string lower = vcl::AsciiLowerCase(line);
        if (Zem::StartsWith(lower, "content-disposition:", false)) {
            disposition = true;
            attachment = attachment || lower.find("attachment") != std::string::npos;
        }
    }
    if (body.empty() && !(allowEmpty && disposition)) {
        return;
    }
    auto part = std::make_unique<TMIMEMessagePart>();
    part->Body = std::move(body);
    part->Offset = static_cast<std::int32_t>(std::max<std::int64_t>(0, from));
    part->Charset = MimeParamValue(MessageParams, "charset");
    part->Headers = m_partHeaders;
    part->IsAttachment = attachment;
    part->ContentType = Zem::Trim(m_partContentType);
    if (part->ContentType.empty() && !m_afterBoundary) {
        part->ContentType = Zem::Trim(MessageContentType);
    }
    if (part->ContentType.empty()) {
        part->ContentType = "text/plain";
    }
    part->TransferEncoding = m_partTransferEncoding.empty() && !m_afterBoundary
                                 ? MessageTransferEncoding
                                 : m_partTransferEncoding;
    part->Params = m_partParams;
    Parts.push_back(std::move(part));
    m_partHeaders.clear();
    m_partParams.clear();
}

void TMIMEDecoder::EndBoundaryLine(const char* text, const char*, const char*, bool, std::int32_t,
                                   std::int32_t&, std::int32_t& nextState) {
    bool closing = false;
    std::string boundary;
    if (!MatchBoundary(m_boundaryLine, closing, boundary)) {
        nextState = kBody;
        if (m_partBodyStart < 0) {
            m_partBodyStart = m_boundaryStart;
        }
        m_boundaryLine.clear();
        return;
    }
    CreatePart(text, m_partBodyStart, m_boundaryStart, true);
    // A new header block follows: what the block before it said is not carried over.
    m_partHeaders.clear();
    m_partParams.clear();
    m_partContentType.clear();
    m_partTransferEncoding.clear();
    m_afterBoundary = true;
    if (closing) {
        Boundaries.erase(std::find(Boundaries.begin(), Boundaries.end(), boundary));
    }
    m_partBodyStart = -1;
    m_boundaryLine.clear();
    nextState = kHeaderLine;
}

void TMIMEDecoder::FinishInput(const char* text, const char* last, const char*, bool,
                               std::int32_t state, std::int32_t&, std::int32_t&) {
    std::int64_t end = last - text + 1;
    if (state == kDelimiter) {
        bool closing = false;
        std::string boundary;
        if (MatchBoundary(m_boundaryLine, closing, boundary)) {
            end = m_boundaryStart;
        } else if (m_partBodyStart < 0) {
            m_partBodyStart = m_boundaryStart;
        }
    }
    if (m_partBodyStart >= 0) {
        CreatePart(text, m_partBodyStart, end, false);
    }
    m_boundaryLine.clear();
}

}  // namespace Readers
