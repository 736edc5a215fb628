// The mail of the mailbox files (".mbx") below the Eudora mail folder: a crawl walks the folder
// tree and queues a mailbox crawl per mailbox, which queues a message operation for each
// message not yet indexed (messages are known by their byte offset) and the clean-up of the
// vanished ones; a message operation queues one operation per attachment or attached message.
// Message and attachment operations carry the mailbox file's modification time of their crawl
// and run only while the file is unchanged; a changed file sends everything through a new
// crawl (new offsets, new URIs; the mailbox crawl's clean-up removes the old ones).
//
// Documents: a message's URI is "eudora:/" + mailbox file + "/" + offset, an attachment's
// that + "/" + attachment name. Their DocLocation is "eudora:" + the mailbox's folder path with
// "/" between folders + "/" + offset (an attachment's + "|" + its name or part index).
// A mailbox that cannot be read is logged and skipped: its documents stay.
// Threading: the queue thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "crawlers/mail/MailOperations.h"

namespace Readers {
class TMBOXMessage;
class TMBOXMessageBodyPart;
}  // namespace Readers

namespace Crawlers {

// The separator line every message of a mailbox begins with.
extern const char kEudoraSeparator[];

// A file's modification time as a local date-time (0 when it cannot be read).
double EudoraFileTimeStamp(const std::string& path);
// "eudora:/" + mailbox file + "/" + decimal offset.
std::string EudoraMessageURI(const std::string& mailboxFile, std::uint32_t offset);

class TEudoraMailCrawlingOperation : public TMailCrawlingOperation {
public:
    TEudoraMailCrawlingOperation();
    explicit TEudoraMailCrawlingOperation(const std::string& mailFolder);
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetKey() override;
    bool CanExecute(std::uint32_t& delayMs) override;
    bool Execute(std::uint32_t& delayMs) override;

    std::string GetBaseLocation() const { return m_baseLocation; }
    void SetBaseLocation(const std::string& value) { m_baseLocation = value; }

private:
    std::string m_baseLocation;
};

class TEudoraMBXCrawlingOperation : public TMailCrawlingOperation {
public:
    TEudoraMBXCrawlingOperation();
    // The time stamp is the file's modification time now.
    TEudoraMBXCrawlingOperation(const std::string& mailboxFile, const std::string& eudoraFolder);
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetStatusText() override;
    std::string GetDoneText() override;
    bool CanExecute(std::uint32_t& delayMs) override;
    bool Execute(std::uint32_t& delayMs) override;

    std::string GetFilePath() const { return m_filePath; }
    void SetFilePath(const std::string& value) { m_filePath = value; }
    double GetFileTimeStamp() const { return m_fileTimeStamp; }
    void SetFileTimeStamp(double value) { m_fileTimeStamp = value; }
    std::string GetEudoraFolder() const { return m_eudoraFolder; }
    void SetEudoraFolder(const std::string& value) { m_eudoraFolder = value; }

private:
    std::string m_filePath;
    double m_fileTimeStamp = 0;
    std::string m_eudoraFolder;
};

// What the message and attachment operations share: the mailbox, the message's place in it
// and the crawl's time stamp.
class TEudoraMessageOperation : public TMailIndexingOperation {
public:
    TEudoraMessageOperation();
    explicit TEudoraMessageOperation(IndexEngine::TIndexingOperationPriority priority);
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    // Eudora mail indexed, the mailbox file unchanged since the crawl and its folder indexed
    // by the filters; a changed or missing file queues a new crawl of the mail folder.
    bool CanExecute(std::uint32_t& delayMs) override;
    std::string GetKey() override { return GetURI(); }
    virtual std::string GetURI() const = 0;

    double GetFileTimeStamp() const { return m_fileTimeStamp; }
    void SetFileTimeStamp(double value) { m_fileTimeStamp = value; }
    std::uint32_t GetMessageOffset() const { return m_messageOffset; }
    void SetMessageOffset(std::uint32_t value) { m_messageOffset = value; }
    std::uint32_t GetMessageSize() const { return m_messageSize; }
    void SetMessageSize(std::uint32_t value) { m_messageSize = value; }
    std::string GetMessageFile() const { return m_messageFile; }
    void SetMessageFile(const std::string& value) { m_messageFile = value; }
    std::string GetFilePath() const { return m_filePath; }
    void SetFilePath(const std::string& value) { m_filePath = value; }
    std::string GetFolder() const { return m_folder; }
    void SetFolder(const std::string& value) { m_folder = value; }
    double GetMessageDateTime() const { return m_messageDateTime; }
    void SetMessageDateTime(double value) { m_messageDateTime = value; }
    std::string GetEudoraFolder() const { return m_eudoraFolder; }
    void SetEudoraFolder(const std::string& value) { m_eudoraFolder = value; }

protected:
    // The message, parsed, with its converted attachments as parts; null when the range holds
    // no message any more.
    std::unique_ptr<Readers::TMBOXMessage> LoadMessage() const;
    // The EmailStoreID text (without an attachment's prefix and index).
    std::string StoreID() const;
    // "eudora:" + the folder as a location + "/" + offset.
    std::string MessageLocation() const;
    // Queues the attachment operations of the parts (binary parts and attached messages) with
    // the prefix; the attachment descriptor.
    std::string QueueAttachments(
        const std::vector<std::unique_ptr<Readers::TMBOXMessageBodyPart>>& parts,
        const std::string& prefix) const;

private:
    double m_fileTimeStamp = 0;
    std::uint32_t m_messageOffset = 0;
    std::uint32_t m_messageSize = 0;
    std::string m_messageFile;
    std::string m_filePath;
    std::string m_folder;
    double m_messageDateTime = 0;
    std::string m_eudoraFolder;
};

class TEudoraMailIndexingOperation : public TEudoraMessageOperation {
public:
    TEudoraMailIndexingOperation();
    TEudoraMailIndexingOperation(std::uint32_t offset, const std::string& subject,
                                 const std::string& eudoraFolder, const std::string& mailboxName,
                                 const std::string& mailboxFile, std::uint32_t size,
                                 double fileTimeStamp);
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetStatusText() override;
    std::string GetDoneText() override;
    bool Execute(std::uint32_t& delayMs) override;
    std::string GetURI() const override;

    std::string GetSubject() const { return m_subject; }
    void SetSubject(const std::string& value) { m_subject = value; }

private:
    std::string m_subject;
};

class TEudoraMailAttachmentIndexingOperation : public TEudoraMessageOperation {
public:
    TEudoraMailAttachmentIndexingOperation();
    TEudoraMailAttachmentIndexingOperation(std::uint32_t offset, const std::string& eudoraFolder,
                                           const std::string& prefix, std::int32_t partIndex,
                                           double messageDate, const std::string& name,
                                           const std::string& mailboxName,
                                           const std::string& mailboxFile, std::uint32_t size,
                                           double fileTimeStamp);
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetStatusText() override;
    std::string GetDoneText() override;
    bool Execute(std::uint32_t& delayMs) override;
    std::string GetURI() const override;

    std::string GetAttachmentName() const { return m_attachmentName; }
    void SetAttachmentName(const std::string& value) { m_attachmentName = value; }
    std::int32_t GetAttachmentIndex() const { return m_attachmentIndex; }
    void SetAttachmentIndex(std::int32_t value) { m_attachmentIndex = value; }
    std::string GetAttachmentPrefix() const { return m_attachmentPrefix; }
    void SetAttachmentPrefix(const std::string& value) { m_attachmentPrefix = value; }

private:
    std::string m_attachmentName;
    std::int32_t m_attachmentIndex = 0;
    std::string m_attachmentPrefix;
};

// Registers the four operation classes by name for the queue file.
void RegisterEudoraOperations();

}  // namespace Crawlers
