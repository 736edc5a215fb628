// Outlook mail indexing: one operation per new, changed or moved message turns it into one
// document (fields, words, date), replaces the older documents of the message and queues one
// operation per visible attachment, which indexes a file attachment's content, or an attached
// message (and its own attachments, by the chain of record keys "key1|key2|..."), as a document
// of its own. Both reach the message again through the store and entry ids they carry, so they
// survive a restart in the queue file. No messaging object is held while the index works.
// Threading: the queue thread, with that thread's MAPI session.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "crawlers/CustomFieldsListWrapper.h"
#include "crawlers/mail/MailFields.h"
#include "crawlers/mail/OutlookCrawling.h"
#include "mapi/Attachments.h"

namespace Crawlers {

class TOutlookDatedMailIndexingOperation : public TOutlookBaseIndexingOperation,
                                           public TPublishedMailAge {
public:
    TOutlookDatedMailIndexingOperation() = default;
    explicit TOutlookDatedMailIndexingOperation(double mailAge);
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    // Newer mail first among dated mail operations of any source.
    std::int32_t Compare(IndexEngine::TIndexingOperation& other) override;

protected:
    // Refuses without deleting anything while Outlook is not available, or (with mail
    // indexing on) while the thread's session is not logged on: then with the retry delay.
    // The documents stay until the store can be read again.
    bool SessionReady(std::uint32_t& delayMs);
};

class TOutlookMailIndexingOperation : public TOutlookDatedMailIndexingOperation,
                                      public TOutlookItemEntryIds {
public:
    TOutlookMailIndexingOperation() = default;
    TOutlookMailIndexingOperation(const std::string& storeHex, double mailAge,
                                  const std::string& mailHex);
    ~TOutlookMailIndexingOperation() override;
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetKey() override;
    std::string GetStatusText() override;
    std::string GetDoneText() override;
    bool CanExecute(std::uint32_t& delayMs) override;
    void ReleaseResources() override;

    MailReaders::TZemMapiMessageMail* GetMail();

protected:
    bool ProcessItem() override;

private:
    TOutlookStoreFinder m_stores;
    std::unique_ptr<MailReaders::TZemExtendedMapiBase> m_mail;
    bool m_mailTried = false;
};

class TOutlookMailAttachmentIndexingOperation : public TOutlookDatedMailIndexingOperation,
                                                public TOutlookItemEntryIds {
public:
    TOutlookMailAttachmentIndexingOperation() = default;
    TOutlookMailAttachmentIndexingOperation(const std::string& storeHex, double mailAge,
                                            const std::string& recordKeys,
                                            const std::string& mailHex);
    ~TOutlookMailAttachmentIndexingOperation() override;
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetKey() override;
    std::string GetStatusText() override;
    std::string GetDoneText() override;
    bool CanExecute(std::uint32_t& delayMs) override;
    void ReleaseResources() override;

    std::string GetAttachmentRecordKey() const { return m_recordKeys; }
    void SetAttachmentRecordKey(const std::string& keys) { m_recordKeys = keys; }

protected:
    bool ProcessItem() override;

private:
    void Resolve();
    bool IndexAttachedMessage(MailReaders::TZemMapiMessageMail& attached);
    bool IndexFileAttachment(MailReaders::IMapiStream& stream);

    std::string m_recordKeys;
    bool m_resolved = false;
    TOutlookStoreFinder m_stores;
    std::unique_ptr<MailReaders::TZemMapiMessageMail> m_top;
    std::vector<MailReaders::TZemAttachmentContent> m_opened;
    MailReaders::TZemAttachment* m_attachment = nullptr;
};

// The message fields (topic, type, subject, sender, recipients, times, importance, flag,
// sent-from-profile) and the message's text, each line ended by a line break.
void FillMailFields(MailReaders::TZemMapiMessageMail& message,
                    TDesktopIndexCustomFieldsListWrapper& fields, std::string& text);
// An attachment that is neither hidden nor inline.
bool HasVisibleAttachments(MailReaders::TZemMapiMessageMail& message);
void QueueAttachmentOperations(const std::string& storeHex,
                               MailReaders::TZemMapiMessageMail& message,
                               const std::string& mailHex, double mailAge,
                               const std::string& keyPrefix);

// Lets a by-reference attachment be read only when its file lies inside a folder indexed for
// files (the resolved path, without links or "..", must be a regular file there); any other
// such attachment is indexed by its name only.
void InstallAttachmentReferenceFilter();
bool IsReadableAttachmentReference(const std::string& path);

}  // namespace Crawlers
