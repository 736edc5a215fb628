#include "crawlers/mail/IndexCleanupOperations.h"

#include <map>
#include <mutex>

#include "Zem/ClassRepository.h"
#include "Zem/FileHelpers.h"
#include "Zem/StringHelpers.h"
#include "appconfig/AppConfig.h"
#include "crawlers/CrawlerServices.h"
#include "crawlers/FileIndexingOperation.h"
#include "crawlers/FileIndexingQueries.h"
#include "crawlers/mail/MailFolderFilters.h"
#include "crawlers/mail/MailIndexQueries.h"
#include "crawlers/mail/MailSourceChecks.h"
#include "index/QueryComposer.h"
#include "platform/Utf16.h"
#include "readers/mail/MailFolderTrees.h"
#include "readers/oe/OutlookExpressStore.h"
#include "vcl/StringCompare.h"
#include "vcl/Strings.h"

namespace Crawlers {

using namespace IndexEngine;

const char kGlobalAddressListName[] = "Global Address List";

namespace {

App::TAppConfigUserConfigSection& User() {
    return App::GetAppConfig().UserSection();
}

std::mutex g_formsMutex;
std::map<std::int32_t, TMailFolderLocationForm>& Forms() {
    static std::map<std::int32_t, TMailFolderLocationForm> forms;
    return forms;
}

std::string Term(const std::string& field, const std::string& value) {
    return ComposeQuery("", {{field, value, false, false, false}});
}

std::string MailTypeQuery(std::int32_t emailType) {
    return Term(FieldNames::kTopic, "6") + " AND " +
           Term(FieldNames::kEmailType, std::to_string(emailType));
}

std::string ContactTypeQuery(std::int32_t contactType) {
    return Term(FieldNames::kTopic, "7") + " AND " +
           Term(FieldNames::kContactType, std::to_string(contactType));
}

void DeleteTopic(TOperationTopic topic) {
    DeleteQueryDocuments(Term(FieldNames::kTopic, std::to_string(static_cast<int>(topic))));
}

// The documents directly in the location folder that the query finds.
void DeleteDirectQueryDocuments(const std::string& query, const std::string& folderForm) {
    std::vector<std::int32_t> direct;
    for (std::int32_t id : FindQueryDocumentsBelow(query, folderForm)) {
        std::string location;
        ReadDocumentLocation(CrawlerIndex(), id, location);
        if (location.find('/', folderForm.size()) == std::string::npos) {
            direct.push_back(id);
        }
    }
    DeleteDocuments(direct);
}

void CleanExcludedFolder(std::int32_t emailType, const std::string& entry) {
    if (emailType != kEmailTypeOutlookExpress) {
        DeleteDocuments(FindDocumentsInLocationFolder(MailFolderLocation(emailType, entry),
                                                      MailTypeQuery(emailType)));
        return;
    }
    const std::size_t cut = entry.find('\\');
    const std::string identity = entry.substr(0, cut);
    const std::string path = cut == std::string::npos ? std::string() : entry.substr(cut + 1);
    const std::string form = WithLocationDelimiter(MailFolderLocation(emailType, path));
    DeleteDocuments(FindDocumentsInLocationFolder(
        form, MailTypeQuery(emailType) + " AND " + Term(FieldNames::kEmailOEIdentity, identity)));
    const std::string legacy = GetLegacyIdentityQuery(identity, form, "");
    if (!legacy.empty()) {
        DeleteDirectQueryDocuments(legacy, form);
    }
}

// The size rules of the index options for files (attachments: their messages).
void ApplySizeRules(bool attachments) {
    const std::int32_t limit = SkipDocumentsLargerThanXMBSetting();
    if (limit > 0) {
        if (attachments) {
            DeleteMessagesOfIndexedAttachmentsAbove(limit);
            DeleteMessagesOfSkippedAttachmentsUpTo(limit);
        } else {
            DeleteIndexedFileDocumentsAbove(limit);
            DeleteSkippedFileDocumentsUpTo(limit);
        }
    } else if (limit == 0) {
        if (attachments) {
            DeleteMessagesOfSkippedAttachments();
        } else {
            DeleteSkippedLargeFileDocuments();
        }
    }
}

}  // namespace

void SetMailFolderLocationForm(std::int32_t emailType, TMailFolderLocationForm form) {
    std::lock_guard lock(g_formsMutex);
    if (form) {
        Forms()[emailType] = std::move(form);
    } else {
        Forms().erase(emailType);
    }
}

std::string MailFolderLocation(std::int32_t emailType, const std::string& folderPath) {
    {
        std::lock_guard lock(g_formsMutex);
        const auto it = Forms().find(emailType);
        if (it != Forms().end()) {
            return it->second(folderPath);
        }
    }
    // The filters keep Thunderbird's and Eudora's folders after their scheme.
    std::string path = folderPath;
    for (const char* scheme : {"thunderbird:", "eudora:"}) {
        if (path.rfind(scheme, 0) == 0) {
            path.erase(0, std::char_traits<char>::length(scheme));
        }
    }
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    switch (emailType) {
        case kEmailTypeOutlook:
            return "outlook:/" + path;
        case kEmailTypeOutlookExpress:
            return "outlookexpress:/" + path;
        case kEmailTypeEudora:
            return "eudora:/" + path;
        default:
            return "thunderbird:" + path;
    }
}

// ---------------------------------------------------------------------------------------------

TIndexCleanupOperation::TIndexCleanupOperation(bool rebuild)
    : TIndexingOperation(TopicBit(otSpecial), iopNormal), m_rebuild(rebuild) {}

vcl::TClass TIndexCleanupOperation::StaticClass() {
    static const vcl::TPropertyTable props{{
        vcl::BooleanProperty<TIndexCleanupOperation>("RebuildIndex",
                                                     &TIndexCleanupOperation::GetRebuildIndex,
                                                     &TIndexCleanupOperation::SetRebuildIndex),
    }};
    static const vcl::TClassInfo info{"TIndexCleanupOperation", TIndexingOperation::StaticClass(),
                                      vcl::TConstructorKind::kNone, nullptr, &props};
    return &info;
}

std::string TIndexCleanupOperation::GetStatusText() {
    return "Updating the index contents";
}

std::string TIndexCleanupOperation::GetDoneText() {
    return "Index contents updated";
}

// ---------------------------------------------------------------------------------------------

TFilesIndexCleanupOperation::TFilesIndexCleanupOperation(bool rebuild,
                                                         TOperationTopics topicsToClean)
    : TIndexCleanupOperation(rebuild) {
    SetTopicsToClean(topicsToClean);
}

vcl::TClass TFilesIndexCleanupOperation::StaticClass() {
    static const vcl::TPropertyTable props{{
        vcl::SetProperty<TFilesIndexCleanupOperation>(
            "TopicsToClean", OperationTopicInfo(), &TFilesIndexCleanupOperation::GetTopicsToClean,
            &TFilesIndexCleanupOperation::SetTopicsToClean),
    }};
    static const vcl::TClassInfo info{"TFilesIndexCleanupOperation",
                                      TIndexCleanupOperation::StaticClass(),
                                      vcl::TConstructorKind::kVirtual,
                                      &vcl::ConstructVirtual<TFilesIndexCleanupOperation>, &props};
    return &info;
}

void TFilesIndexCleanupOperation::CheckTopic(TOperationTopic topic) {
    if (IsCancelled()) {
        return;
    }
    TDesktopIndex& index = CrawlerIndex();
    IFileIndexingFilter& filter = FileIndexingFilter();
    std::vector<std::int32_t> ids;
    index.Search(
        platform::Utf8ToUtf16(Term(FieldNames::kTopic, std::to_string(static_cast<int>(topic)))),
        &ids);
    for (std::int32_t id : ids) {
        if (IsCancelled()) {
            return;
        }
        TDesktopIndexCustomFieldInfoDynArray values;
        std::string data;
        double date = 0;
        std::u16string uri;
        bool keep = index.GetDocumentFields(id, true, values, {Fields::kFileIndexedContent}, data,
                                            false, date, uri);
        if (keep) {
            const std::string path = platform::Utf16ToUtf8(uri);
            std::int32_t content = 0;
            if (!values.empty()) {
                if (const auto* number = std::get_if<std::int32_t>(&values[0].value)) {
                    content = *number;
                }
            }
            const TFileIndexingMode mode =
                filter.GetExtensionIndexingModeForTopics(TopicBit(topic), FileExtensionOf(path));
            keep = Zem::CheckFileExists(path) != 1 && filter.ShouldIndexFile(topic, path) &&
                   mode != fimNotIndexed && (content == 1) == (mode == fimByReference);
        }
        if (!keep) {
            index.DeleteDocument(id);
        }
    }
    if (topic == otMusic && SkipShortAudioSetting()) {
        DeleteShortMusicDocuments(10);
    } else if (topic == otPictures && SkipSmallPictureSetting()) {
        DeleteSmallPictureDocuments(16, 16);
    }
}

bool TFilesIndexCleanupOperation::Execute(std::uint32_t&) {
    for (TOperationTopic topic : {otMusic, otPictures, otVideos, otFiles}) {
        if ((m_topicsToClean & TopicBit(topic)) == 0) {
            continue;
        }
        if (GetRebuildIndex()) {
            DeleteTopic(topic);
            continue;
        }
        CheckTopic(topic);
        if (IsCancelled()) {
            return false;
        }
    }
    if (!GetRebuildIndex()) {
        ApplySizeRules(false);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

vcl::TClass TEmailsIndexCleanupOperation::StaticClass() {
    static const vcl::TClassInfo info{
        "TEmailsIndexCleanupOperation", TIndexCleanupOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<TEmailsIndexCleanupOperation>,
        nullptr};
    return &info;
}

bool TEmailsIndexCleanupOperation::Execute(std::uint32_t&) {
    if (GetRebuildIndex()) {
        DeleteTopic(otEMails);
        return true;
    }
    struct Client {
        std::int32_t type;
        bool (*available)();
        std::int32_t setting;
        void (*load)(TFolderList&, TFolderList&);
    };
    const Client clients[] = {
        {kEmailTypeOutlook, &IsOutlookAvailable, App::UserKeys::IndexOutlookMails,
         &TOptionEmailsFrm::LoadOutlookFoldersFilters},
        {kEmailTypeOutlookExpress, &IsOutlookExpressAvailable,
         App::UserKeys::IndexOutlookExpressMails,
         &TOptionEmailsFrm::LoadOutlookExpressFoldersFilters},
        {kEmailTypeThunderbird, &Readers::IsThunderbirdMailAvailable,
         App::UserKeys::IndexThunderbirdMails, &TOptionEmailsFrm::LoadThunderbirdFoldersFilters},
        {kEmailTypeEudora, &Readers::IsEudoraInstalled, App::UserKeys::IndexEudoraMails,
         &TOptionEmailsFrm::LoadEudoraFoldersFilters},
    };
    for (const Client& client : clients) {
        if (!client.available() || !User().GetBoolean(client.setting)) {
            DeleteQueryDocuments(MailTypeQuery(client.type));
            continue;
        }
        TFolderList included;
        TFolderList excluded;
        client.load(included, excluded);
        for (const std::string& entry : excluded) {
            if (IsCancelled()) {
                return false;
            }
            CleanExcludedFolder(client.type, entry);
        }
    }
    ApplySizeRules(true);
    return true;
}

// ---------------------------------------------------------------------------------------------

vcl::TClass TContactsIndexCleanupOperation::StaticClass() {
    static const vcl::TClassInfo info{
        "TContactsIndexCleanupOperation", TIndexCleanupOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<TContactsIndexCleanupOperation>,
        nullptr};
    return &info;
}

bool TContactsIndexCleanupOperation::Execute(std::uint32_t&) {
    if (GetRebuildIndex()) {
        DeleteTopic(otContacts);
        return true;
    }
    if (!User().GetBoolean(App::UserKeys::IndexContactsOutlook)) {
        DeleteQueryDocuments(ContactTypeQuery(kContactTypeOutlook));
    } else if (!User().GetBoolean(App::UserKeys::IndexContactsOutlookGAL)) {
        DeleteQueryDocuments(ContactTypeQuery(kContactTypeOutlook) + " AND " +
                             Term(FieldNames::kDisplayFolder, kGlobalAddressListName));
    }
    if (!User().GetBoolean(App::UserKeys::IndexContactsOutlookExpress)) {
        DeleteQueryDocuments(ContactTypeQuery(kContactTypeOutlookExpress));
    }
    if (!User().GetBoolean(App::UserKeys::IndexContactsThunderbird)) {
        DeleteQueryDocuments(ContactTypeQuery(kContactTypeThunderbird));
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

vcl::TClass TFavoritesIndexCleanupOperation::StaticClass() {
    static const vcl::TClassInfo info{
        "TFavoritesIndexCleanupOperation", TIndexCleanupOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<TFavoritesIndexCleanupOperation>,
        nullptr};
    return &info;
}

bool TFavoritesIndexCleanupOperation::Execute(std::uint32_t&) {
    const bool any = User().GetBoolean(App::UserKeys::IndexFavoritesIE) ||
                     User().GetBoolean(App::UserKeys::IndexFavoritesMozilla) ||
                     User().GetBoolean(App::UserKeys::IndexFavoritesNetscape) ||
                     User().GetBoolean(App::UserKeys::IndexFavoritesFirefox);
    if (GetRebuildIndex() || !any) {
        DeleteTopic(otFavorites);
    }
    return true;
}

vcl::TClass THistoryIndexCleanupOperation::StaticClass() {
    static const vcl::TClassInfo info{
        "THistoryIndexCleanupOperation", TIndexCleanupOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<THistoryIndexCleanupOperation>,
        nullptr};
    return &info;
}

bool THistoryIndexCleanupOperation::Execute(std::uint32_t&) {
    const bool any = User().GetBoolean(App::UserKeys::IndexHistoryIE) ||
                     User().GetBoolean(App::UserKeys::IndexHistoryMozilla) ||
                     User().GetBoolean(App::UserKeys::IndexHistoryFirefox) ||
                     User().GetBoolean(App::UserKeys::IndexHistoryNetscape) ||
                     User().GetBoolean(App::UserKeys::IndexHistoryOpera);
    if (GetRebuildIndex() || !any) {
        DeleteTopic(otHistory);
    }
    return true;
}

void RegisterIndexCleanupOperations() {
    Zem::RegisterRepositoryClasses({TFilesIndexCleanupOperation::StaticClass(),
                                    TEmailsIndexCleanupOperation::StaticClass(),
                                    TContactsIndexCleanupOperation::StaticClass(),
                                    TFavoritesIndexCleanupOperation::StaticClass(),
                                    THistoryIndexCleanupOperation::StaticClass()});
}

// ---------------------------------------------------------------------------------------------
// The Outlook Express folder filters per identity

namespace {

void DisableOutlookExpressMails() {
    User().SetBoolean(App::UserKeys::IndexOutlookExpressMails, false);
}

}  // namespace

void SetDefaultOutlookExpressExcludeFolders() {
    try {
        Readers::TDBXFileReader reader;
        const std::string id = reader.GetDefaultIdentityID();
        const std::string user = reader.GetIdentityUserName(id);
        const std::string root = reader.GetStoreRoot(id);
        TFolderList included;
        TFolderList excluded;
        // A store that cannot be read leaves the lists as they are.
        if (root.empty() ||
            !reader.LoadFolders(Readers::TDBXFileReader::GetFoldersFileName(root), true)) {
            DisableOutlookExpressMails();
            return;
        }
        {
            std::vector<const Readers::TOutlookExpressFolder*> stack;
            for (auto it = reader.RootFolders.rbegin(); it != reader.RootFolders.rend(); ++it) {
                stack.push_back(it->get());
            }
            while (!stack.empty()) {
                const Readers::TOutlookExpressFolder* folder = stack.back();
                stack.pop_back();
                const std::string entry =
                    user + "\\" + Readers::GetOutlookExpressFolderPath(*folder);
                (IsExcludedMailFolder(folder->Name) ? excluded : included).push_back(entry);
                for (auto it = folder->SubFolders.rbegin(); it != folder->SubFolders.rend(); ++it) {
                    stack.push_back(it->get());
                }
            }
        }
        TOptionEmailsFrm::SaveOutlookExpressFoldersFilters(included, excluded);
    } catch (const vcl::Exception&) {
        DisableOutlookExpressMails();
    }
}

void PrefixOutlookExpressFoldersFilters() {
    try {
        Readers::TDBXFileReader reader;
        const std::string user = reader.GetIdentityUserName(reader.GetDefaultIdentityID());
        User().SetString(App::UserKeys::InitialDefaultIdentity, user);
        TFolderList included;
        TFolderList excluded;
        TOptionEmailsFrm::LoadOutlookExpressFoldersFilters(included, excluded);
        for (TFolderList* list : {&included, &excluded}) {
            for (std::string& entry : *list) {
                entry = user + "\\" + entry;
            }
        }
        TOptionEmailsFrm::SaveOutlookExpressFoldersFilters(included, excluded);
    } catch (const vcl::Exception&) {
        DisableOutlookExpressMails();
    }
}

void ExcludeProtectedIdentityFolders(bool queueCleanup) {
    try {
        Readers::TDBXFileReader reader;
        const std::string defaultID = reader.GetDefaultIdentityID();
        vcl::TStringList ids;
        reader.GetIdentities(ids);
        std::vector<std::string> protectedNames;
        for (std::int32_t i = 0; i < ids.GetCount(); ++i) {
            if (ids.Get(i) != defaultID && reader.IdentityHasPassword(ids.Get(i))) {
                protectedNames.push_back(reader.GetIdentityUserName(ids.Get(i)));
            }
        }
        if (protectedNames.empty()) {
            return;
        }
        TFolderList included;
        TFolderList excluded;
        TOptionEmailsFrm::LoadOutlookExpressFoldersFilters(included, excluded);
        bool moved = false;
        for (const std::string& name : protectedNames) {
            for (std::size_t i = included.size(); i-- > 0;) {
                if (included[i].size() >= name.size() &&
                    vcl::CompareText(included[i].substr(0, name.size()), name) == 0) {
                    excluded.push_back(included[i]);
                    included.erase(included.begin() + static_cast<std::ptrdiff_t>(i));
                    moved = true;
                }
            }
        }
        if (!moved) {
            return;
        }
        TOptionEmailsFrm::SaveOutlookExpressFoldersFilters(included, excluded);
        if (queueCleanup) {
            QueueOperation(new TEmailsIndexCleanupOperation(false), 0);
        }
    } catch (const vcl::Exception&) {
        DisableOutlookExpressMails();
    }
}

// ---------------------------------------------------------------------------------------------

std::string GetLegacyIdentityQuery(const std::string& identity, const std::string& pattern,
                                   const std::string& extraQuery) {
    const std::string initial = User().GetString(App::UserKeys::InitialDefaultIdentity);
    if (identity.empty() || identity != initial) {
        return {};
    }
    const std::string location =
        !pattern.empty() && (pattern.back() == '*' || pattern.back() == '/') ? pattern
                                                                             : pattern + "/";
    std::string query = MailTypeQuery(kEmailTypeOutlookExpress) + " AND " +
                        Term(FieldNames::kDocLocation, location);
    Readers::TDBXFileReader reader;
    vcl::TStringList ids;
    reader.GetIdentities(ids);
    for (std::int32_t i = 0; i < ids.GetCount(); ++i) {
        query += " AND (NOT(@EmailOEIdentity=" +
                 QuoteClauseValue(reader.GetIdentityUserName(ids.Get(i))) + "))";
    }
    return extraQuery.empty() ? query : "(" + extraQuery + ") OR (" + query + ")";
}

}  // namespace Crawlers
