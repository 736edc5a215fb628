// The mail of every identity of the 5.x mail client's store: a crawl walks the identities and
// their folder trees, a folder crawl per indexed folder queues the new and changed messages and
// the clean-up of vanished ones, a mail operation indexes a message with its text and an
// attachment operation each attachment or attached message. All read the store through one
// shared reader, which lives while any of these operations exists.
//
// Documents: a mail's URI is "zeruvuvodever:outlookexpress/" + folder path + "\" + message key
// (readers/oe GetUniqueKey: "OE:" + message file + "^" + Message-ID or index); an attachment's
// the mail's + "|" + part index. Their DocLocation is the folder path with its folders
// separated by "/" (as the location keywords split them), "/" and the Message-ID (or index).
// A store that cannot be read (missing, damaged) is logged and skipped: its documents stay.
// Threading: the queue thread; the shared reader's use count and folder loads are guarded by
// a lock of this module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "crawlers/mail/MailOperations.h"

namespace Readers {
class TDBXFileReader;
class TOutlookExpressFolder;
class TOutlookExpressSMMessage;
}  // namespace Readers

namespace Crawlers {

// The URI prefix of the documents of the mail client's store.
extern const char kOutlookExpressURIPrefix[];

// The URI of a mail of the folder path ("\"-separated) by its message key.
std::string OutlookExpressMailURI(const std::string& folderPath, const std::string& messageKey);
// The DocLocation folder of a folder path: its "\" become "/".
std::string OutlookExpressLocationFolder(const std::string& folderPath);

// The reader shared by the operations of this module (AcquireSharedReader, ReleaseSharedReader).
class TDBXFileReaderWrapper;

// Adds one use of the shared reader (making it at the first) / takes one away (freeing it,
// with its folders and messages, at the last).
TDBXFileReaderWrapper& AcquireSharedReader();
void ReleaseSharedReader();
// Whether the shared reader exists (tests).
bool SharedReaderExists();

class TOutlookExpressMailCrawlingOperation : public TMailCrawlingOperation {
public:
    TOutlookExpressMailCrawlingOperation();
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetStatusText() override;
    std::string GetDoneText() override;
    bool CanExecute(std::uint32_t& delayMs) override;
    bool Execute(std::uint32_t& delayMs) override;

private:
    bool CrawlFolderTree(TDBXFileReaderWrapper& wrapper, Readers::TOutlookExpressFolder& folder,
                         const std::string& userName, const std::string& foldersFile);
};

class TOutlookExpressMailFolderCrawlingOperation : public TMailCrawlingOperation {
public:
    TOutlookExpressMailFolderCrawlingOperation();
    TOutlookExpressMailFolderCrawlingOperation(Readers::TOutlookExpressFolder* folder,
                                               const std::string& idName,
                                               const std::string& foldersFile);
    ~TOutlookExpressMailFolderCrawlingOperation() override;
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetStatusText() override;
    std::string GetDoneText() override;
    // Refused (and dropped) without its folder: a folder crawl read back from the queue file
    // waits for the next crawl to queue its folder again.
    bool CanExecute(std::uint32_t& delayMs) override;
    bool Execute(std::uint32_t& delayMs) override;

    std::string GetFolderDBXFile() const { return m_folderDBXFile; }
    void SetFolderDBXFile(const std::string& value) { m_folderDBXFile = value; }
    std::string GetFolderFullPath() const { return m_folderFullPath; }
    void SetFolderFullPath(const std::string& value) { m_folderFullPath = value; }
    std::string GetIDName() const { return m_idName; }

private:
    std::string m_folderDBXFile;
    std::string m_folderFullPath;
    std::string m_idName;
    Readers::TOutlookExpressFolder* m_folder = nullptr;
};

class TOutlookExpressIndexingOperation : public TMailIndexingOperation {
public:
    TOutlookExpressIndexingOperation();
    explicit TOutlookExpressIndexingOperation(IndexEngine::TIndexingOperationPriority priority);
    ~TOutlookExpressIndexingOperation() override;
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    // Outlook Express mail indexed and not switched off, the message and its folder found
    // (looked up again when unknown), and the folder indexed by the filters.
    bool CanExecute(std::uint32_t& delayMs) override;

    std::string GetMessageID() const { return m_messageID; }
    void SetMessageID(const std::string& value) { m_messageID = value; }
    std::string GetDBXMessageFile() const { return m_dbxMessageFile; }
    void SetDBXMessageFile(const std::string& value) { m_dbxMessageFile = value; }
    std::string GetFolderFullPath() const { return m_folderFullPath; }
    void SetFolderFullPath(const std::string& value) { m_folderFullPath = value; }
    std::string GetDBXFolderFile() const { return m_dbxFolderFile; }
    void SetDBXFolderFile(const std::string& value) { m_dbxFolderFile = value; }
    std::string GetIDName() const { return m_idName; }
    void SetIDName(const std::string& value) { m_idName = value; }

protected:
    void Init(const Readers::TOutlookExpressSMMessage& message, const std::string& idName,
              const std::string& foldersFile, const std::string& folderPath);
    // Finds the folder and the message in the shared reader; true when both are known.
    bool FindMessage();
    // The URI of the mail: the folder path and MessageID cut before its first "|".
    std::string MailURI() const;
    // Loads and parses the body; false (run again after 10 s, the message looked up again)
    // when it cannot be read whole.
    bool LoadBody(std::uint32_t& delayMs);

    TDBXFileReaderWrapper& m_wrapper;
    Readers::TOutlookExpressSMMessage* m_message = nullptr;
    Readers::TOutlookExpressFolder* m_folder = nullptr;

private:
    std::string m_messageID;
    std::string m_dbxMessageFile;
    std::string m_folderFullPath;
    std::string m_dbxFolderFile;
    std::string m_idName;
};

class TOutlookExpressMailIndexingOperation : public TOutlookExpressIndexingOperation,
                                             public TPublishedMailAge {
public:
    TOutlookExpressMailIndexingOperation();
    // The message itself is not kept: the operation finds it again before it runs.
    TOutlookExpressMailIndexingOperation(const Readers::TOutlookExpressSMMessage& message,
                                         const std::string& idName, double timeReceived,
                                         const std::string& foldersFile,
                                         const std::string& folderPath);
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetStatusText() override;
    std::string GetDoneText() override;
    std::int32_t Compare(IndexEngine::TIndexingOperation& other) override;
    bool Execute(std::uint32_t& delayMs) override;
};

class TOutlookExpressAttachmentIndexingOperation : public TOutlookExpressIndexingOperation {
public:
    TOutlookExpressAttachmentIndexingOperation();
    // Keeps the message and the folder (they belong to the shared reader).
    TOutlookExpressAttachmentIndexingOperation(
        Readers::TOutlookExpressSMMessage& message, Readers::TOutlookExpressFolder& folder,
        const std::string& idName, const std::string& foldersFile, const std::u16string& htmlBody,
        std::int32_t attachmentIndex, std::int32_t attachmentCount,
        const std::u16string& attachmentName);
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetStatusText() override;
    std::string GetDoneText() override;
    bool Execute(std::uint32_t& delayMs) override;

    std::int32_t GetAttachmentIndex() const { return m_attachmentIndex; }
    void SetAttachmentIndex(std::int32_t value) { m_attachmentIndex = value; }
    std::int32_t GetAttachmentCount() const { return m_attachmentCount; }
    void SetAttachmentCount(std::int32_t value) { m_attachmentCount = value; }
    std::u16string GetHTMLBody() const { return m_htmlBody; }
    void SetHTMLBody(const std::u16string& value) { m_htmlBody = value; }
    std::u16string GetAttachmentName() const { return m_attachmentName; }
    void SetAttachmentName(const std::u16string& value) { m_attachmentName = value; }

private:
    std::int32_t m_attachmentIndex = 0;
    std::int32_t m_attachmentCount = 0;
    std::u16string m_htmlBody;
    std::u16string m_attachmentName;
};

// Registers the four operation classes by name for the queue file.
void RegisterOutlookExpressOperations();

}  // namespace Crawlers
