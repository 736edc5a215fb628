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

#include "crawlers/mail/MailMessageProperties.h"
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

class TEudoraMBXCrawlingOperation : public TMailCrawlingOperation,
                                    public TMailboxFileProperties,
                                    public TEudoraFolderProperties {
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
};

// What the message and attachment operations share: the mailbox, the message's place in it
// and the crawl's time stamp.
class TEudoraMessageOperation : public TMailIndexingOperation,
                                public TMailboxFileProperties,
                                public TMailMessagePlaceProperties,
                                public TEudoraFolderProperties {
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
};

class TEudoraMailIndexingOperation : public TEudoraMessageOperation, public TMailSubjectProperties {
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
};

class TEudoraMailAttachmentIndexingOperation : public TEudoraMessageOperation,
                                               public TMailAttachmentPlaceProperties {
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
};

// Registers the four operation classes by name for the queue file.
void RegisterEudoraOperations();

}  // namespace Crawlers
