// Outlook contacts: the contact items and distribution lists of the contacts folders of every
// store (crawled by the Outlook crawl with the contacts crawling type, each indexed by a
// TOutlookContactsIndexingOperation), and the entries of the global address list of the
// session's address book (crawled and indexed one by one; an unchanged entry is not rewritten).
// Every contact document has Topic 7 and ContactType 2.
// Threading: the queue thread, with that thread's MAPI session.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "crawlers/mail/MailFields.h"
#include "crawlers/mail/OutlookCrawling.h"
#include "mapi/AddrBook.h"

namespace Crawlers {
// "outlookcontact\GAL\": the location of every global address list document.
std::string OutlookGALLocation();

// Starts the Outlook contacts crawls: the global address list (when it is indexed), then the
// contacts folders of every store.
class TOutlookContactsCrawlingOperation : public IndexEngine::TIndexingOperation {
public:
    TOutlookContactsCrawlingOperation();
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetStatusText() override;
    std::string GetDoneText() override;
    bool CanExecute(std::uint32_t& delayMs) override;
    bool Execute(std::uint32_t& delayMs) override;

    std::string GetContainerEntryIDStr() const { return m_containerHex; }
    void SetContainerEntryIDStr(const std::string& hex) { m_containerHex = hex; }
    std::string GetContainerDisplayName() const { return m_containerName; }
    void SetContainerDisplayName(const std::string& name) { m_containerName = name; }

private:
    std::string m_containerHex;
    std::string m_containerName;
};

class TOutlookContactsIndexingOperation : public IndexEngine::TIndexingOperation,
                                          public TOutlookItemEntryIds {
public:
    TOutlookContactsIndexingOperation();
    TOutlookContactsIndexingOperation(const std::string& storeHex, const std::string& itemHex);
    ~TOutlookContactsIndexingOperation() override;
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetKey() override;
    std::string GetStatusText() override;
    std::string GetDoneText() override;
    bool CanExecute(std::uint32_t& delayMs) override;
    bool Execute(std::uint32_t& delayMs) override;
    void ReleaseResources() override;

    MailReaders::TZemMapiMessageContact* GetContact();

private:
    TOutlookStoreFinder m_stores;
    std::unique_ptr<MailReaders::TZemExtendedMapiBase> m_item;
    bool m_itemTried = false;
};

class TOutlookGALContactsCrawlingOperation : public IndexEngine::TIndexingOperation {
public:
    TOutlookGALContactsCrawlingOperation();
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetStatusText() override;
    std::string GetDoneText() override;
    bool CanExecute(std::uint32_t& delayMs) override;
    bool Execute(std::uint32_t& delayMs) override;
};

class TOutlookGALContactsIndexingOperation : public IndexEngine::TIndexingOperation {
public:
    TOutlookGALContactsIndexingOperation();
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetKey() override;
    std::string GetStatusText() override;
    std::string GetDoneText() override;
    bool CanExecute(std::uint32_t& delayMs) override;
    bool Execute(std::uint32_t& delayMs) override;

    std::string GetEntryIDStr() const { return m_entryHex; }
    void SetEntryIDStr(const std::string& hex) { m_entryHex = hex; }
    std::string GetDisplayName() const { return m_displayName; }
    void SetDisplayName(const std::string& name) { m_displayName = name; }
    std::string GetSmtpEmail() const { return m_smtpEmail; }
    void SetSmtpEmail(const std::string& address) { m_smtpEmail = address; }
    std::string GetIndexGroup() const { return m_indexGroup; }
    void SetIndexGroup(const std::string& group) { m_indexGroup = group; }

private:
    std::string m_entryHex;
    std::string m_displayName;
    std::string m_smtpEmail;
    std::string m_indexGroup;
};

}  // namespace Crawlers
