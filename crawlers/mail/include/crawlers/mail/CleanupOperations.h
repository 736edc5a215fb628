// The clean-up operations every crawler queues for what vanished from its source: a documents
// clean-up (the IDs indexed before a walk less those met again), the internal operation that
// deletes what remains (keeping an attachment while its message is still indexed, when asked),
// and a folders clean-up that removes the documents of sub-folders a source no longer lists.
//
// Locations: a folder clean-up works on document locations whose folders are separated by "/"
// (as the location keyword extractors split them): its folder path is a location prefix such
// as "outlook:/Inbox" or "thunderbird:Local Folders/Inbox". Folder names are composed exactly
// into the queries, and every document found is checked against its own stored location
// before it is selected, so a name holding quotation marks or query words selects nothing
// beyond its folder.
// Threading: the queue thread (or the thread of an operation that runs a folders clean-up
// directly, which is the queue thread as well).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "index/IndexingOperation.h"

namespace vcl {
class TReader;
class TWriter;
}  // namespace vcl

namespace Crawlers {

using TDocumentIDList = std::vector<std::int32_t>;

// Reads a list of integer values into ids (cleared first) / writes them in list order.
void ReadDocumentIDList(vcl::TReader& reader, TDocumentIDList& ids);
void WriteDocumentIDList(vcl::TWriter& writer, const TDocumentIDList& ids);

// What a documents clean-up hands to the internal one that deletes: whether an attachment stays
// while its message is still indexed. Both publish it (CheckForAttachmentsProperty).
class TAttachmentCheckOption {
public:
    bool GetCheckForAttachments() const { return m_checkForAttachments; }
    void SetCheckForAttachments(bool check) { m_checkForAttachments = check; }

protected:
    explicit TAttachmentCheckOption(bool check = false) : m_checkForAttachments(check) {}
    ~TAttachmentCheckOption() = default;

    bool m_checkForAttachments;
};

// The CheckForAttachments row of C (a TAttachmentCheckOption), default false.
template <typename C>
vcl::TPropInfo CheckForAttachmentsProperty() {
    return vcl::BooleanProperty<C>("CheckForAttachments", &C::GetCheckForAttachments,
                                   &C::SetCheckForAttachments, false);
}

class TDocumentsCleanupOperation : public IndexEngine::TIndexingOperation,
                                   public TAttachmentCheckOption {
public:
    TDocumentsCleanupOperation() = default;
    TDocumentsCleanupOperation(const TDocumentIDList& before, bool checkForAttachments,
                               IndexEngine::TOperationTopic topic,
                               const TDocumentIDList* after = nullptr);
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    bool CanExecute(std::uint32_t&) override { return true; }
    bool Execute(std::uint32_t& delayMs) override;
    std::string GetStatusText() override;
    std::string GetDoneText() override;
    void DefineProperties(vcl::TFiler& filer) override;

    const TDocumentIDList& BeforeList() const { return m_before; }
    const TDocumentIDList& AfterList() const { return m_after; }

private:
    TDocumentIDList m_before;
    TDocumentIDList m_after;
};

class TInternalDocumentsCleanupOperation : public IndexEngine::TIndexingOperation,
                                           public TAttachmentCheckOption {
public:
    TInternalDocumentsCleanupOperation() = default;
    TInternalDocumentsCleanupOperation(const TDocumentIDList& ids, bool checkForAttachments);
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    bool CanExecute(std::uint32_t&) override { return true; }
    bool Execute(std::uint32_t& delayMs) override;
    std::string GetStatusText() override;
    std::string GetDoneText() override;
    void DefineProperties(vcl::TFiler& filer) override;

    const TDocumentIDList& DocumentList() const { return m_ids; }

private:
    TDocumentIDList m_ids;
};

class TFoldersCleanupOperation : public IndexEngine::TIndexingOperation {
public:
    TFoldersCleanupOperation() = default;
    // subFolders: the names of the sub-folders the source still lists below folderPath.
    TFoldersCleanupOperation(const std::string& folderPath, const std::string& identity,
                             IndexEngine::TOperationTopic topic,
                             const std::vector<std::string>& subFolders);
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    bool CanExecute(std::uint32_t&) override { return true; }
    bool Execute(std::uint32_t& delayMs) override;
    std::string GetStatusText() override;
    std::string GetDoneText() override;
    void DefineProperties(vcl::TFiler& filer) override;

    std::string GetFolderPath() const { return m_folderPath; }
    void SetFolderPath(const std::string& path) { m_folderPath = path; }
    IndexEngine::TOperationTopic GetInternalTopic() const { return m_internalTopic; }
    void SetInternalTopic(IndexEngine::TOperationTopic topic) { m_internalTopic = topic; }
    // Each name followed by "/".
    const std::vector<std::string>& SubFolders() const { return m_subFolders; }

private:
    // The documents at or below the location prefix (of the identity, when one is given).
    TDocumentIDList FindDocuments(const std::string& prefix) const;

    std::string m_folderPath;
    IndexEngine::TOperationTopic m_internalTopic = IndexEngine::otEMails;
    std::string m_identity;
    std::vector<std::string> m_subFolders;
};

// Registers the three clean-up classes by name for the queue file.
void RegisterCleanupOperations();

}  // namespace Crawlers
