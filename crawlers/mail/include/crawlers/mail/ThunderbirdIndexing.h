// The Thunderbird message and attachment operations: a message is read from its mbox file at
// the offset and size its folder's summary gives (or, when its content is not kept locally,
// indexed from the summary's values) and becomes one document with its text, headers and a
// compressed content blob; each attachment (a file, or an attached message at any depth)
// becomes a document of its own through an attachment operation.
//
// Locations (with folder the display path, "/" between its folders, and mbox the full path of
// the mbox file): message URI "thunderbird:/" mbox "/" RowID, DocLocation
// "thunderbird:" folder "/" RowID; an attachment's URI adds "/" and its name, its DocLocation
// "|" and its name ("|" and its part index for an attached message). A "/" inside an
// attachment's name becomes "_" in its location, so that the name adds no folder. Attachments
// inside attached messages keep the outer message's offset and RowID; the chain of enclosing
// part indexes (AttachmentPrefix, "2|" and so on) stands before the name in the URI and the
// location, so a message's documents all lie at its location followed by "|".
// The content blob ("ZS" header and zlib stream) holds UTF-8 text: kind letter ("H" or "T"),
// the attachment descriptor (count "|", then per attachment its name's length "|" name), the
// body's length in bytes, "|" and the body.
// A cancelled message or attachment operation is unfinished and runs again: nothing else would
// queue it once its message is indexed.
// Threading: the queue thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "crawlers/mail/MailOperations.h"

namespace Readers {
class TMBOXMessage;
}

namespace Crawlers {

class TThunderbirdMailIndexingOperation : public TMailIndexingOperation,
                                          public IDatedMailOperation {
public:
    TThunderbirdMailIndexingOperation() = default;
    TThunderbirdMailIndexingOperation(std::uint32_t offset, bool contentAvailable,
                                      double summaryDate, const std::string& recipients,
                                      const std::string& sender, const std::string& subject,
                                      const std::string& folderPath, const std::string& mboxPath,
                                      std::uint32_t size, double fileTime);
    ~TThunderbirdMailIndexingOperation() override;
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetKey() override;
    std::int32_t Compare(IndexEngine::TIndexingOperation& other) override {
        return CompareMailAge(*this, other);
    }
    double GetMailAge() const override { return m_docDate; }
    bool CanExecute(std::uint32_t& delayMs) override;
    bool Execute(std::uint32_t& delayMs) override;
    std::string GetStatusText() override;
    std::string GetDoneText() override;

    // Published properties.
    double GetFileTimeStamp() const { return m_fileTimeStamp; }
    void SetFileTimeStamp(double value) { m_fileTimeStamp = value; }
    std::uint32_t GetMessageOffset() const { return m_messageOffset; }
    void SetMessageOffset(std::uint32_t value);
    std::uint32_t GetMessageSize() const { return m_messageSize; }
    void SetMessageSize(std::uint32_t value) { m_messageSize = value; }
    std::string GetSubject() const { return m_subject; }
    void SetSubject(const std::string& value) { m_subject = value; }
    std::string GetMessageFile() const { return m_messageFile; }
    void SetMessageFile(const std::string& value) { m_messageFile = value; }
    std::string GetFilePath() const { return m_filePath; }
    void SetFilePath(const std::string& value) { m_filePath = value; }
    std::string GetFolder() const { return m_folder; }
    void SetFolder(const std::string& value) { m_folder = value; }
    double GetMessageDateTime() const { return m_messageDateTime; }
    void SetMessageDateTime(double value) { m_messageDateTime = value; }
    std::string GetRowID() const { return m_rowID; }
    void SetRowID(const std::string& value) { m_rowID = value; }
    std::string GetSender() const { return m_sender; }
    void SetSender(const std::string& value) { m_sender = value; }
    std::string GetRecipients() const { return m_recipients; }
    void SetRecipients(const std::string& value) { m_recipients = value; }
    double GetDocDate() const { return m_docDate; }
    void SetDocDate(double value) { m_docDate = value; }
    bool GetContentIsAvailable() const { return m_contentIsAvailable; }
    void SetContentIsAvailable(bool value) { m_contentIsAvailable = value; }

private:
    void ReadMessage();

    double m_fileTimeStamp = 0;
    std::uint32_t m_messageOffset = 0;
    std::uint32_t m_messageSize = 0;
    std::string m_subject;
    std::string m_messageFile;
    std::string m_filePath;
    std::string m_folder;
    double m_messageDateTime = 0;
    std::string m_rowID;
    std::string m_sender;
    std::string m_recipients;
    double m_docDate = 0;
    bool m_contentIsAvailable = false;
    std::unique_ptr<Readers::TMBOXMessage> m_message;
    bool m_messageRead = false;
};

class TThunderbirdMailAttachmentIndexingOperation : public TMailIndexingOperation {
public:
    TThunderbirdMailAttachmentIndexingOperation() = default;
    TThunderbirdMailAttachmentIndexingOperation(
        std::uint32_t offset, std::uint32_t size, const std::string& mboxPath,
        const std::string& attachmentName, const std::string& folder, double messageDate,
        std::int32_t attachmentIndex, const std::string& prefix, const std::string& sender,
        const std::string& recipients, double summaryDate, double fileTime);
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetKey() override;
    bool CanExecute(std::uint32_t& delayMs) override;
    bool Execute(std::uint32_t& delayMs) override;
    void Cancel() override;
    std::string GetStatusText() override;
    std::string GetDoneText() override;

    // Published properties.
    std::string GetFilePath() const { return m_filePath; }
    void SetFilePath(const std::string& value) { m_filePath = value; }
    std::string GetAttachmentName() const { return m_attachmentName; }
    void SetAttachmentName(const std::string& value) { m_attachmentName = value; }
    std::string GetMessageFile() const { return m_messageFile; }
    void SetMessageFile(const std::string& value) { m_messageFile = value; }
    double GetMessageDateTime() const { return m_messageDateTime; }
    void SetMessageDateTime(double value) { m_messageDateTime = value; }
    std::string GetFolder() const { return m_folder; }
    void SetFolder(const std::string& value) { m_folder = value; }
    double GetFileTimeStamp() const { return m_fileTimeStamp; }
    void SetFileTimeStamp(double value) { m_fileTimeStamp = value; }
    std::uint32_t GetMessageOffset() const { return m_messageOffset; }
    void SetMessageOffset(std::uint32_t value);
    std::uint32_t GetMessageSize() const { return m_messageSize; }
    void SetMessageSize(std::uint32_t value) { m_messageSize = value; }
    std::string GetRowID() const { return m_rowID; }
    void SetRowID(const std::string& value) { m_rowID = value; }
    std::int32_t GetAttachmentIndex() const { return m_attachmentIndex; }
    void SetAttachmentIndex(std::int32_t value) { m_attachmentIndex = value; }
    std::string GetAttachmentPrefix() const { return m_attachmentPrefix; }
    void SetAttachmentPrefix(const std::string& value) { m_attachmentPrefix = value; }
    std::string GetSender() const { return m_sender; }
    void SetSender(const std::string& value) { m_sender = value; }
    std::string GetRecipients() const { return m_recipients; }
    void SetRecipients(const std::string& value) { m_recipients = value; }
    double GetDocDate() const { return m_docDate; }
    void SetDocDate(double value) { m_docDate = value; }

private:
    std::string m_filePath;
    std::string m_attachmentName;
    std::string m_messageFile;
    double m_messageDateTime = 0;
    std::string m_folder;
    double m_fileTimeStamp = 0;
    std::uint32_t m_messageOffset = 0;
    std::uint32_t m_messageSize = 0;
    std::string m_rowID;
    std::int32_t m_attachmentIndex = 0;
    std::string m_attachmentPrefix;
    std::string m_sender;
    std::string m_recipients;
    double m_docDate = 0;
    // Polled by the content readers; set by Cancel.
    std::int32_t m_cancelFlag = 0;
};

}  // namespace Crawlers
