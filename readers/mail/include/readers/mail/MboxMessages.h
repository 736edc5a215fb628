// Messages of mbox-style mail files (Thunderbird, Eudora): a cheap scan for message positions
// and subjects, the loading of single messages by position, and one message's headers, date
// and body parts through the MIME decoder.
// Not thread-safe: a folder reader or a message belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Zem/DateTimeHelpers.h"
#include "readers/mail/MimeDecoder.h"
#include "vcl/Stream.h"

namespace Readers {

// One message's place in its file (the separator line included).
struct TMBOXPosition {
    std::int64_t Offset = 0;
    std::int64_t Length = 0;
    // The flags of the message's X-Mozilla-Status header (0 without one); 0x0008 marks a
    // message deleted but not yet compacted away.
    std::uint32_t MozillaStatus = 0;
    bool operator==(const TMBOXPosition&) const = default;
};
using TMBOXPositions = std::vector<TMBOXPosition>;

// Header lines of a message as name and value (ANSI text), in the order met.
using TMBOXHeaders = std::vector<std::pair<std::string, std::string>>;

class TMBOXMessageBodyPart {
public:
    virtual ~TMBOXMessageBodyPart() = default;
    virtual std::u16string GetText() const = 0;
    virtual void SetText(const std::u16string& text) = 0;

    std::string ContentType;
    std::vector<std::string> Headers;
};

class TMBOXMessageTextBodyPart : public TMBOXMessageBodyPart {
public:
    std::u16string GetText() const override { return Text; }
    void SetText(const std::u16string& text) override { Text = text; }

    std::u16string Text;
};

class TMBOXMessageHTMLBodyPart : public TMBOXMessageTextBodyPart {
public:
    // The HTML; SetText also forgets the plain text made of it.
    void SetText(const std::u16string& text) override;
    // The HTML as text, made once.
    const std::u16string& GetPlainText();

private:
    std::u16string m_plainText;
    bool m_plainTextMade = false;
};

// An embedded message: its text, its own header lines (Headers) and its own parts.
class TMBOXMessageMessageBodyPart : public TMBOXMessageTextBodyPart {
public:
    std::vector<std::unique_ptr<TMBOXMessageBodyPart>> Parts;
    // The message's own bytes, as the enclosing message carries them (decoded from its
    // transfer encoding): what a saved copy of it holds.
    std::string RawContent;

    std::string GetFrom() const;
    std::string GetTo() const;
    std::string GetDateText() const;
    std::string GetImportance() const;
    std::string GetSubject() const;
};

class TMBOXMessageBinaryBodyPart : public TMBOXMessageBodyPart {
public:
    // The name (ANSI) as UTF-16.
    std::u16string GetText() const override;
    void SetText(const std::u16string& text) override;

    std::string Name;
    vcl::TMemoryStream Content;
};

class TMBOXMessage {
public:
    // Nesting of embedded messages that is still read.
    static constexpr int kMaxNesting = 8;
    // Converted-attachment markers read at most per message.
    static constexpr int kMaxConvertedAttachments = 256;

    std::string RawText;
    std::string FileName;
    std::string Separator;
    std::string Subject;  // decoded
    std::string DateText;
    std::string SeparatorLine;
    std::string Charset;  // the "charset" of the last part

    // Idempotent: decodes RawText and reads headers and parts.
    void Parse();
    const TMBOXHeaders& GetHeaders();
    // The last header of that name (any case); empty when absent.
    std::string GetHeader(const std::string& name);
    std::vector<std::unique_ptr<TMBOXMessageBodyPart>>& GetParts();
    std::string GetFrom();
    std::string GetTo();
    std::string GetCC();
    std::string GetBCC();
    std::string GetImportance();
    // UTC; 0 when the message gives no date that can be read.
    Zem::TDateTime GetDate();
    // Eudora: every marker line of a converted attachment whose file lies inside
    // attachmentFolder becomes a binary part with the file's content, and its line leaves
    // RawText. Other markers stay ordinary text.
    void ExtractConvertedAttachments(const std::string& attachmentFolder);
    void RemoveRawText(std::size_t offset, std::size_t length);
    bool Parsed() const { return m_parsed; }

private:
    void ReadHeaders(const std::vector<std::string>& lines);

    TMBOXHeaders m_headers;
    std::vector<std::unique_ptr<TMBOXMessageBodyPart>> m_parts;
    Zem::TDateTime m_date = 0;
    bool m_dateParsed = false;
    bool m_parsed = false;
};

class TMBOXFolderMessages {
public:
    // Bytes read at a time.
    static constexpr std::int32_t kPieceSize = 4096;

    explicit TMBOXFolderMessages(std::string fileName) : m_fileName(std::move(fileName)) {}

    void SetSeparator(const std::string& separator);
    // The positions of the messages from startOffset on and, when subjects is given, each
    // one's decoded subject (a single blank for none). Nothing when the file is missing.
    void ScanMessages(TMBOXPositions& positions, std::vector<std::string>* subjects,
                      std::int64_t startOffset);
    // Reads the messages of every range into Messages; false when the file is missing.
    bool LoadMessages(const TMBOXPositions& positions);

    const std::string& FileName() const { return m_fileName; }
    const std::string& Separator() const { return m_separator; }
    bool HasSeparator() const { return m_hasSeparator; }
    std::vector<std::unique_ptr<TMBOXMessage>> Messages;

private:
    void AddMessage(std::string text);

    std::string m_fileName;
    std::string m_separator;
    bool m_hasSeparator = false;
};

// The single message at a range, or null when the file is missing or the range holds none.
std::unique_ptr<TMBOXMessage> LoadMBOXMessage(const std::string& fileName, std::int64_t offset,
                                              std::int64_t length, const std::string& separator);

// "Tue, 13 Jul 2004 10:00:00 -0500" (the day name optional, a zone number or name) or the
// separator line's "Tue Jul 13 10:00:00 2004" in local time, as UTC; 0 when not a date.
Zem::TDateTime ParseMailDate(const std::string& text);
// Encoded words decoded (ANSI), line ends, "$0D$0A" and tabs as blanks.
std::string DecodeMIMEHeaderValue(const std::string& text);
// The same for a value that may hold raw UTF-8 (a mail client's summary, an 8-bit header line):
// well-formed UTF-8 is read as UTF-8 (ANSI then, as above; a character outside the ANSI code
// page becomes '?'), other bytes stay 8-bit text; encoded words are decoded either way.
std::string DecodeUtf8HeaderValue(const std::string& text);
// The value of the first line that begins with name (any case), with its folded lines.
std::string GetHeaderValue(const std::vector<std::string>& lines, const std::string& name);

}  // namespace Readers
