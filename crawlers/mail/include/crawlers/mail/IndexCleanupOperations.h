// The clean-ups of the index by category, queued by the refresh of a category before its
// crawls: a rebuild deletes every document of the category, a refresh those that the current
// options no longer allow. With the upkeep of the Outlook Express folder filters per identity
// and the query of the Outlook Express documents written before identities were recorded.
// Threading: the operations run on the queue thread; the filter upkeep on the thread that
// calls it (the settings are thread-safe).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "index/IndexingOperation.h"

namespace Crawlers {

// Mail client numbers (EmailType) and contact types (ContactType) of the documents.
constexpr std::int32_t kEmailTypeOutlook = 0;
constexpr std::int32_t kEmailTypeOutlookExpress = 1;
constexpr std::int32_t kEmailTypeThunderbird = 3;
constexpr std::int32_t kEmailTypeEudora = 4;
constexpr std::int32_t kContactTypeOutlookExpress = 1;
constexpr std::int32_t kContactTypeOutlook = 2;
constexpr std::int32_t kContactTypeThunderbird = 3;

// The display name of the global address list, as its contacts' DisplayFolder holds it.
extern const char kGlobalAddressListName[];

// The location folder of a mail client's folder path ("\"-separated, as the folder filters
// keep it): by default the client's location scheme ("outlook:/", "outlookexpress:/",
// "thunderbird:", "eudora:/") and the path with "/" between its folders. A crawler whose
// locations take another form installs its own (null restores the default).
using TMailFolderLocationForm = std::function<std::string(const std::string& folderPath)>;
void SetMailFolderLocationForm(std::int32_t emailType, TMailFolderLocationForm form);
std::string MailFolderLocation(std::int32_t emailType, const std::string& folderPath);

class TIndexCleanupOperation : public IndexEngine::TIndexingOperation {
public:
    // Topics [otSpecial], priority normal.
    explicit TIndexCleanupOperation(bool rebuild = false);
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetStatusText() override;
    std::string GetDoneText() override;

    bool GetRebuildIndex() const { return m_rebuild; }
    void SetRebuildIndex(bool rebuild) { m_rebuild = rebuild; }

private:
    bool m_rebuild = false;
};

class TFilesIndexCleanupOperation : public TIndexCleanupOperation {
public:
    TFilesIndexCleanupOperation() = default;
    TFilesIndexCleanupOperation(bool rebuild, IndexEngine::TOperationTopics topicsToClean);
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    bool Execute(std::uint32_t& delayMs) override;

    std::uint32_t GetTopicsToClean() const { return m_topicsToClean; }
    void SetTopicsToClean(std::uint32_t topics) {
        m_topicsToClean = static_cast<IndexEngine::TOperationTopics>(topics & 0xF);
    }

private:
    void CheckTopic(IndexEngine::TOperationTopic topic);

    IndexEngine::TOperationTopics m_topicsToClean = 0;
};

class TEmailsIndexCleanupOperation : public TIndexCleanupOperation {
public:
    using TIndexCleanupOperation::TIndexCleanupOperation;
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    bool Execute(std::uint32_t& delayMs) override;
};

class TContactsIndexCleanupOperation : public TIndexCleanupOperation {
public:
    using TIndexCleanupOperation::TIndexCleanupOperation;
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    bool Execute(std::uint32_t& delayMs) override;
};

class TFavoritesIndexCleanupOperation : public TIndexCleanupOperation {
public:
    using TIndexCleanupOperation::TIndexCleanupOperation;
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    bool Execute(std::uint32_t& delayMs) override;
};

class THistoryIndexCleanupOperation : public TIndexCleanupOperation {
public:
    using TIndexCleanupOperation::TIndexCleanupOperation;
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    bool Execute(std::uint32_t& delayMs) override;
};

// Registers the five clean-ups by name for the queue file.
void RegisterIndexCleanupOperations();

// The Outlook Express folder filters per identity. Each switches Outlook Express mail indexing
// off when the store cannot be read.
void SetDefaultOutlookExpressExcludeFolders();
void PrefixOutlookExpressFoldersFilters();
void ExcludeProtectedIdentityFolders(bool queueCleanup);

// Empty unless identity is the user setting InitialDefaultIdentity. Otherwise the query of the
// Outlook Express documents at pattern (a location; "/" is added unless it ends with "*") that
// carry no identity of the machine; with an extra query, "(" extra ") OR (" query ")".
std::string GetLegacyIdentityQuery(const std::string& identity, const std::string& pattern,
                                   const std::string& extraQuery);

}  // namespace Crawlers
