// The MIME decoder: one Internet message's source text becomes its header lines and parameters
// and a flat list of body parts, each giving its decoded bytes or its text as UTF-16; with the
// mail readers' Base64 codec, the quoted-printable decoder and the encoded-word decoders.
// Not thread-safe: a decoder, part or escaper belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Zem/Base64Encoder.h"
#include "Zem/EscapeString.h"
#include "Zem/HtmlEscapes.h"
#include "Zem/StateMachine.h"
#include "vcl/Stream.h"

namespace Readers {

// Ordered name=value pairs; names are lower case.
using TMimeParams = std::vector<std::pair<std::string, std::string>>;

// The value of a name, empty when absent.
std::string MimeParamValue(const TMimeParams& params, const std::string& name);

enum class TMIMEPartKind : std::uint8_t {
    mpkText = 0,
    mpkHtml = 1,
    mpkImage = 2,
    mpkMessage = 3,
    mpkOther = 5,
};

// Text of a named charset to UTF-16: the charset library's charsets, the Windows code pages
// ("windows-1251", "cp1251") and the Korean double-byte page; false for a charset it does not
// know (the output is then untouched). Names compare without case.
bool DecodeCharsetText(const std::string& charset, const std::string& bytes, std::u16string& text);

class TMIMEMessagePart {
public:
    std::vector<std::string> Headers;
    std::string Body;              // still transfer-encoded
    std::string TransferEncoding;  // lower case
    std::string ContentType;
    TMimeParams Params;
    std::string Charset;  // the message's own "charset" parameter
    bool IsAttachment = false;
    std::int32_t Offset = 0;

    virtual ~TMIMEMessagePart() = default;
    // The part's text as UTF-16 units and one zero unit; the stream is rewound.
    virtual void WriteText(vcl::TStream& stream) const;
    // The decoded bytes; the stream is rewound.
    virtual void WriteContent(vcl::TStream& stream) const;

    TMIMEPartKind GetKind() const;
    // True when the part names a file (a "name" or "filename" parameter): such a part is an
    // attachment whatever its type or disposition, never the message's own text.
    bool HasFileName() const;
    std::u16string GetText() const;
    std::string GetContent() const;
    // The charset the part's text is written in: its own "charset" parameter, else the
    // message's.
    std::string TextCharset() const;
};

class TMIMEDecoder : public Zem::TStateMachine {
public:
    // Boundaries and parts kept at most; later ones are read as body text.
    static constexpr std::size_t kMaxBoundaries = 64;

    std::int32_t Execute(std::int32_t startState, const char* text, std::int32_t length,
                         const std::atomic<bool>* stopFlag) override;

    std::vector<std::string> MessageHeaders;
    TMimeParams MessageParams;
    std::string MessageContentType;
    std::string MessageTransferEncoding;
    std::vector<std::string> Boundaries;
    std::vector<std::unique_ptr<TMIMEMessagePart>> Parts;

protected:
    void BuildStates() override;
    void Reset() override;

private:
    void ReadHeaderLine(const char* text, const char* last, const char* cur, bool atEnd,
                        std::int32_t state, std::int32_t& step, std::int32_t& nextState);
    void ReadContentHeaderLine(const char* text, const char* last, const char* cur, bool atEnd,
                               std::int32_t state, std::int32_t& step, std::int32_t& nextState);
    void BodyCharacter(const char* text, const char* last, const char* cur, bool atEnd,
                       std::int32_t state, std::int32_t& step, std::int32_t& nextState);
    void StartBoundary(const char* text, const char* last, const char* cur, bool atEnd,
                       std::int32_t state, std::int32_t& step, std::int32_t& nextState);
    void BoundaryCharacter(const char* text, const char* last, const char* cur, bool atEnd,
                           std::int32_t state, std::int32_t& step, std::int32_t& nextState);
    void EndBoundaryLine(const char* text, const char* last, const char* cur, bool atEnd,
                         std::int32_t state, std::int32_t& step, std::int32_t& nextState);
    void FinishInput(const char* text, const char* last, const char* cur, bool atEnd,
                     std::int32_t state, std::int32_t& step, std::int32_t& nextState);

    // The line at cur with its trailing blanks and controls removed; count is the characters
    // before its LF (or zero byte, or the end).
    static std::string ReadLine(const char* cur, const char* last, std::int32_t& count);
    void ParseParameters(const std::string& text);
    void AddParameter(const std::string& piece);
    void AddHeaderLine(const std::string& line);
    // The boundary that a delimiter line names (trimmed, cut at ";", quotes removed), and
    // whether it closes; true when it is one of Boundaries.
    bool MatchBoundary(std::string line, bool& closing, std::string& boundary) const;
    void CreatePart(const char* text, std::int64_t from, std::int64_t to, bool always);

    std::vector<std::string> m_partHeaders;
    TMimeParams m_partParams;
    std::string m_partContentType;
    std::string m_partTransferEncoding;
    // A boundary came before the current header block: its part starts from the defaults
    // (text/plain, no transfer encoding), not from the message's own headers.
    bool m_afterBoundary = false;
    std::string m_lastParamName;
    std::string m_boundaryLine;
    std::int64_t m_partBodyStart = -1;
    std::int64_t m_boundaryStart = -1;  // the first "-" of the delimiter being read
    bool m_inParts = false;
};

// Base64 with the standard alphabet; LineLength above 0 breaks the output with CR LF.
class TMimeBase64Encoder : public Zem::TEncoder {
public:
    std::int32_t LineLength = 0;

    bool Encode(vcl::TStream& source, vcl::TStream& destination) override;
    // Blanks, tabs and line ends are passed over; a final short group is dropped; a character
    // outside the alphabet leaves the destination empty and gives false.
    bool Decode(vcl::TStream& source, vcl::TStream& destination) override;
    bool DecodeString(const std::string& text, vcl::TStream& destination);
    static bool DecodeText(const std::string& text, std::string& bytes);
};

// Quoted-printable to 8-bit text.
class TEscapeStringQPToText : public Zem::TEscapeString {
public:
    void EscapeUnit(const std::uint8_t* src, std::int32_t remaining, std::int32_t& consumed,
                    std::int32_t& outLen, const std::uint8_t*& out) override;
};

std::string QuotedPrintableDecode(const std::string& text);

// Encoded words ("=?charset?B?...?=", "=?charset?Q?...?=") in 8-bit text: the text of the
// word in the ANSI code page; a charset that is not known gives its bytes as they are.
class TEscapeStringMIMEHeader : public Zem::TEscapeString {
public:
    // "_" in Q words stands for a blank (kept as "_" unless this is set).
    bool UnderscoreIsBlank = false;

    void EscapeUnit(const std::uint8_t* src, std::int32_t remaining, std::int32_t& consumed,
                    std::int32_t& outLen, const std::uint8_t*& out) override;

private:
    std::string m_output;
};

// The same in UTF-16 text.
class TEscapeWideStringMIMEHeader : public Zem::TEscapeWideString {
public:
    void EscapeUnit(const std::uint8_t* src, std::int32_t remaining, std::int32_t& consumed,
                    std::int32_t& outLen, const std::uint8_t*& out) override;

private:
    std::string m_output;
};

// The double-byte code pages of charset names that the mail clients write.
class TZemMimeCharsetConverter {
public:
    // The Windows code page of "ks_c_5601-1987" (949) or "windows-1256" (1256), any case.
    static bool GetCodePage(const std::string& name, std::int32_t& codePage);
};

}  // namespace Readers
