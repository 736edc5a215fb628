#include "crawlers/mail/CleanupOperations.h"

#include <algorithm>
#include <memory>

#include "Zem/ClassRepository.h"
#include "Zem/StringHelpers.h"
#include "crawlers/CrawlerServices.h"
#include "crawlers/mail/IndexCleanupOperations.h"
#include "crawlers/mail/MailIndexQueries.h"
#include "index/QueryComposer.h"
#include "platform/Utf16.h"
#include "vcl/Filer.h"
#include "vcl/StringCompare.h"

namespace Crawlers {

using namespace IndexEngine;

namespace {

constexpr char kStatusText[] = "Cleaning up the index";
constexpr char kDoneText[] = "Index clean-up finished";

bool Contains(const TDocumentIDList& ids, std::int32_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The first folder name of a location below base ("" when the location lies directly in it).
std::string FirstSubFolder(const std::string& location, const std::string& base) {
    const std::size_t folderEnd = location.rfind('/');
    if (folderEnd == std::string::npos || folderEnd + 1 <= base.size()) {
        return {};
    }
    const std::string below = location.substr(base.size(), folderEnd + 1 - base.size());
    return Zem::Trim(below.substr(0, below.find('/')));
}

}  // namespace

void ReadDocumentIDList(vcl::TReader& reader, TDocumentIDList& ids) {
    ids.clear();
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        ids.push_back(reader.ReadInteger());
    }
    reader.ReadListEnd();
}

void WriteDocumentIDList(vcl::TWriter& writer, const TDocumentIDList& ids) {
    writer.WriteListBegin();
    for (std::int32_t id : ids) {
        writer.WriteInteger(id);
    }
    writer.WriteListEnd();
}

// ---------------------------------------------------------------------------------------------
// TDocumentsCleanupOperation

TDocumentsCleanupOperation::TDocumentsCleanupOperation(const TDocumentIDList& before,
                                                       bool checkForAttachments,
                                                       TOperationTopic topic,
                                                       const TDocumentIDList* after)
    : TIndexingOperation(TopicBit(topic), iopNormal),
      TAttachmentCheckOption(checkForAttachments),
      m_before(before) {
    if (after != nullptr) {
        m_after = *after;
    }
}

vcl::TClass TDocumentsCleanupOperation::StaticClass() {
    static const vcl::TPropertyTable props{{
        CheckForAttachmentsProperty<TDocumentsCleanupOperation>(),
    }};
    static const vcl::TClassInfo info{"TDocumentsCleanupOperation",
                                      TIndexingOperation::StaticClass(),
                                      vcl::TConstructorKind::kVirtual,
                                      &vcl::ConstructVirtual<TDocumentsCleanupOperation>, &props};
    return &info;
}

void TDocumentsCleanupOperation::DefineProperties(vcl::TFiler& filer) {
    TIndexingOperation::DefineProperties(filer);
    filer.DefineProperty(
        "AfterDocList", [this](vcl::TReader& reader) { ReadDocumentIDList(reader, m_after); },
        [this](vcl::TWriter& writer) { WriteDocumentIDList(writer, m_after); }, !m_after.empty());
    filer.DefineProperty(
        "BeforeDocList", [this](vcl::TReader& reader) { ReadDocumentIDList(reader, m_before); },
        [this](vcl::TWriter& writer) { WriteDocumentIDList(writer, m_before); }, !m_before.empty());
}

bool TDocumentsCleanupOperation::Execute(std::uint32_t&) {
    for (std::size_t i = m_before.size(); i-- > 0;) {
        if (IsCancelled()) {
            return false;
        }
        if (Contains(m_after, m_before[i])) {
            m_before.erase(m_before.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    if (!m_before.empty()) {
        QueueOperation(new TInternalDocumentsCleanupOperation(m_before, m_checkForAttachments), 0);
    }
    return true;
}

std::string TDocumentsCleanupOperation::GetStatusText() {
    return kStatusText;
}

std::string TDocumentsCleanupOperation::GetDoneText() {
    return kDoneText;
}

// ---------------------------------------------------------------------------------------------
// TInternalDocumentsCleanupOperation

TInternalDocumentsCleanupOperation::TInternalDocumentsCleanupOperation(const TDocumentIDList& ids,
                                                                       bool checkForAttachments)
    : TAttachmentCheckOption(checkForAttachments), m_ids(ids) {}

vcl::TClass TInternalDocumentsCleanupOperation::StaticClass() {
    static const vcl::TPropertyTable props{{
        CheckForAttachmentsProperty<TInternalDocumentsCleanupOperation>(),
    }};
    static const vcl::TClassInfo info{
        "TInternalDocumentsCleanupOperation", TIndexingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<TInternalDocumentsCleanupOperation>,
        &props};
    return &info;
}

void TInternalDocumentsCleanupOperation::DefineProperties(vcl::TFiler& filer) {
    TIndexingOperation::DefineProperties(filer);
    filer.DefineProperty(
        "DocList", [this](vcl::TReader& reader) { ReadDocumentIDList(reader, m_ids); },
        [this](vcl::TWriter& writer) { WriteDocumentIDList(writer, m_ids); }, !m_ids.empty());
}

bool TInternalDocumentsCleanupOperation::Execute(std::uint32_t&) {
    TDesktopIndex& index = CrawlerIndex();
    TDocumentIDList attachments;
    TDocumentIDList parts;  // of the messages deleted
    if (m_checkForAttachments) {
        for (std::size_t i = m_ids.size(); i-- > 0;) {
            std::u16string uri;
            if (ReadDocumentURI(index, m_ids[i], uri) && uri.find(u'|') != std::u16string::npos) {
                attachments.push_back(m_ids[i]);
                m_ids.erase(m_ids.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
    for (std::int32_t id : m_ids) {
        // A message takes the documents of its attachments along, whatever their URIs: they
        // lie at its location followed by "|".
        std::string location;
        if (m_checkForAttachments && ReadDocumentLocation(index, id, location) &&
            !location.empty() && location.find('|') == std::string::npos) {
            for (std::int32_t part : FindDocumentsByLocationPrefix(location + "|", "")) {
                if (part != id) {
                    parts.push_back(part);
                }
            }
        }
        index.DeleteDocument(id);
    }
    if (m_checkForAttachments) {
        for (std::size_t i = attachments.size(); i-- > 0;) {
            std::u16string uri;
            if (ReadDocumentURI(index, attachments[i], uri) &&
                index.FindDocument(uri.substr(0, uri.find(u'|'))) >= 0) {
                attachments.erase(attachments.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        for (std::int32_t id : attachments) {
            index.DeleteDocument(id);
        }
        for (std::int32_t id : parts) {
            index.DeleteDocument(id);
        }
    }
    m_ids.clear();
    return true;
}

std::string TInternalDocumentsCleanupOperation::GetStatusText() {
    return kStatusText;
}

std::string TInternalDocumentsCleanupOperation::GetDoneText() {
    return kDoneText;
}

// ---------------------------------------------------------------------------------------------
// TFoldersCleanupOperation

TFoldersCleanupOperation::TFoldersCleanupOperation(const std::string& folderPath,
                                                   const std::string& identity,
                                                   TOperationTopic topic,
                                                   const std::vector<std::string>& subFolders)
    : TIndexingOperation(TopicBit(topic), iopNormal),
      m_folderPath(folderPath),
      m_internalTopic(topic),
      m_identity(identity) {
    for (const std::string& name : subFolders) {
        m_subFolders.push_back(name + "/");
    }
}

vcl::TClass TFoldersCleanupOperation::StaticClass() {
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<TFoldersCleanupOperation>("FolderPath",
                                                      &TFoldersCleanupOperation::GetFolderPath,
                                                      &TFoldersCleanupOperation::SetFolderPath),
        vcl::EnumProperty<TFoldersCleanupOperation, TOperationTopic>(
            "InternalTopic", OperationTopicInfo(), &TFoldersCleanupOperation::GetInternalTopic,
            &TFoldersCleanupOperation::SetInternalTopic),
    }};
    static const vcl::TClassInfo info{"TFoldersCleanupOperation", TIndexingOperation::StaticClass(),
                                      vcl::TConstructorKind::kVirtual,
                                      &vcl::ConstructVirtual<TFoldersCleanupOperation>, &props};
    return &info;
}

void TFoldersCleanupOperation::DefineProperties(vcl::TFiler& filer) {
    TIndexingOperation::DefineProperties(filer);
    filer.DefineProperty(
        "Folders",
        [this](vcl::TReader& reader) {
            m_subFolders.clear();
            reader.ReadListBegin();
            while (!reader.EndOfList()) {
                m_subFolders.push_back(reader.ReadString());
            }
            reader.ReadListEnd();
        },
        [this](vcl::TWriter& writer) {
            writer.WriteListBegin();
            for (const std::string& name : m_subFolders) {
                writer.WriteString(name);
            }
            writer.WriteListEnd();
        },
        !m_subFolders.empty());
}

TDocumentIDList TFoldersCleanupOperation::FindDocuments(const std::string& prefix) const {
    std::string criteria;
    if (!m_identity.empty()) {
        criteria =
            ComposeQuery("", {{FieldNames::kEmailOEIdentity, m_identity, false, false, false}});
    }
    TDocumentIDList ids = FindDocumentsByLocationPrefix(prefix, criteria);
    if (!m_identity.empty()) {
        const std::string legacy = GetLegacyIdentityQuery(m_identity, prefix + "*", "");
        if (!legacy.empty()) {
            for (std::int32_t id : FindQueryDocumentsBelow(legacy, prefix)) {
                if (!Contains(ids, id)) {
                    ids.push_back(id);
                }
            }
            std::sort(ids.begin(), ids.end());
        }
    }
    return ids;
}

bool TFoldersCleanupOperation::Execute(std::uint32_t&) {
    const std::string base = WithLocationDelimiter(m_folderPath);
    std::vector<std::string> names;
    TDesktopIndex& index = CrawlerIndex();
    for (std::int32_t id : FindDocuments(base)) {
        std::string location;
        if (!ReadDocumentLocation(index, id, location)) {
            continue;
        }
        const std::string name = FirstSubFolder(location, base);
        if (!name.empty()) {
            names.push_back(name + "/");
        }
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return vcl::CompareText(a, b) < 0;
    });
    names.erase(std::unique(names.begin(), names.end(),
                            [](const std::string& a, const std::string& b) {
                                return vcl::CompareText(a, b) == 0;
                            }),
                names.end());
    for (const std::string& name : names) {
        const bool listed =
            std::any_of(m_subFolders.begin(), m_subFolders.end(),
                        [&](const std::string& sub) { return vcl::CompareText(sub, name) == 0; });
        if (listed) {
            continue;
        }
        const TDocumentIDList gone = FindDocuments(base + name);
        if (!gone.empty()) {
            QueueOperation(new TDocumentsCleanupOperation(gone, true, m_internalTopic), 0);
        }
    }
    return true;
}

std::string TFoldersCleanupOperation::GetStatusText() {
    return kStatusText;
}

std::string TFoldersCleanupOperation::GetDoneText() {
    return kDoneText;
}

void RegisterCleanupOperations() {
    Zem::RegisterRepositoryClasses({TDocumentsCleanupOperation::StaticClass(),
                                    TInternalDocumentsCleanupOperation::StaticClass(),
                                    TFoldersCleanupOperation::StaticClass()});
}

}  // namespace Crawlers
