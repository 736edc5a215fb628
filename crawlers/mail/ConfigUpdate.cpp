#include "crawlers/mail/ConfigUpdate.h"

#include <algorithm>

#include "Zem/ClassRepository.h"
#include "appconfig/AppConfig.h"
#include "crawlers/CrawlerServices.h"
#include "crawlers/FileIndexingQueries.h"
#include "crawlers/filter/OptionFilesFrm.h"
#include "crawlers/mail/IndexCleanupOperations.h"
#include "crawlers/mail/MailFolderFilters.h"
#include "crawlers/mail/MailIndexQueries.h"
#include "crawlers/mail/MailSourceChecks.h"
#include "crawlers/mail/OutlookSources.h"
#include "crawlers/mail/RefreshRequests.h"
#include "index/DesktopIndex.h"
#include "index/QueryComposer.h"
#include "platform/Locale.h"
#include "platform/Utf16.h"
#include "readers/extractors/CommaText.h"
#include "vcl/Filer.h"
#include "vcl/StringCompare.h"

namespace Crawlers {

using IndexEngine::TOperationTopic;
using IndexEngine::TOperationTopics;
using IndexEngine::TopicBit;
using Keys = App::UserKeys;

namespace {

App::TAppConfigUserConfigSection& User() {
    return App::GetAppConfig().UserSection();
}

constexpr TOperationTopic kFileTopicList[] = {IndexEngine::otMusic, IndexEngine::otPictures,
                                              IndexEngine::otVideos, IndexEngine::otFiles};

vcl::TPropInfo BoolMember(const char* name, bool TConfigSnapshot::*member) {
    vcl::TPropInfo info;
    info.name = name;
    info.kind = vcl::TTypeKind::tkBoolean;
    info.getOrd = [member](vcl::TObject& o) -> std::int64_t {
        return static_cast<TConfigSnapshot&>(o).*member ? 1 : 0;
    };
    info.setOrd = [member](vcl::TObject& o, std::int64_t v) {
        static_cast<TConfigSnapshot&>(o).*member = v != 0;
    };
    return info;
}

vcl::TPropInfo IntMember(const char* name, std::int32_t TConfigSnapshot::*member) {
    vcl::TPropInfo info;
    info.name = name;
    info.kind = vcl::TTypeKind::tkInteger;
    info.getOrd = [member](vcl::TObject& o) -> std::int64_t {
        return static_cast<TConfigSnapshot&>(o).*member;
    };
    info.setOrd = [member](vcl::TObject& o, std::int64_t v) {
        static_cast<TConfigSnapshot&>(o).*member = static_cast<std::int32_t>(v);
    };
    return info;
}

vcl::TPropInfo StringMember(const char* name, std::string TConfigSnapshot::*member) {
    vcl::TPropInfo info;
    info.name = name;
    info.kind = vcl::TTypeKind::tkString;
    info.getStr = [member](vcl::TObject& o) { return static_cast<TConfigSnapshot&>(o).*member; };
    info.setStr = [member](vcl::TObject& o, const std::string& v) {
        static_cast<TConfigSnapshot&>(o).*member = v;
    };
    return info;
}

using TListMember = std::vector<std::string> TConfigSnapshot::*;
constexpr std::pair<const char*, TListMember> kListMembers[] = {
    {"OutlookIncludedFoldersFilter", &TConfigSnapshot::OutlookIncludedFoldersFilter},
    {"OutlookExcludedFoldersFilter", &TConfigSnapshot::OutlookExcludedFoldersFilter},
    {"OutlookExpressIncludedFoldersFilter", &TConfigSnapshot::OutlookExpressIncludedFoldersFilter},
    {"OutlookExpressExcludedFoldersFilter", &TConfigSnapshot::OutlookExpressExcludedFoldersFilter},
    {"ThunderbirdFoldersFilter", &TConfigSnapshot::ThunderbirdFoldersFilter},
    {"EudoraFoldersFilter", &TConfigSnapshot::EudoraFoldersFilter},
};

bool Contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

std::string Joined(const std::vector<std::string>& list) {
    std::string text;
    for (const std::string& line : list) {
        text += line + "\r\n";
    }
    return text;
}

std::string Term(const char* field, std::int32_t value) {
    return IndexEngine::ComposeQuery("", {{field, std::to_string(value), false, false, false}});
}

std::string MailQuery(std::int32_t emailType) {
    return Term(FieldNames::kTopic, 6) + " AND " + Term(FieldNames::kEmailType, emailType);
}

std::string ContactQuery(std::int32_t contactType) {
    return Term(FieldNames::kTopic, 7) + " AND " + Term(FieldNames::kContactType, contactType);
}

std::string GALTerm(bool negate) {
    return IndexEngine::ComposeQuery(
        "", {{FieldNames::kDisplayFolder, kGlobalAddressListName, false, false, negate}});
}

std::string ExtensionOf(const std::u16string& uri) {
    const std::string path = platform::Utf16ToUtf8(uri);
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos || (slash != std::string::npos && dot < slash)
               ? std::string()
               : path.substr(dot);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TConfigSnapshot

vcl::TClass TConfigSnapshot::StaticClass() {
    static const vcl::TPropertyTable props{{
        StringMember("ExcludedFoldersList", &TConfigSnapshot::ExcludedFoldersList),
        StringMember("IndexAsTextFileExtList", &TConfigSnapshot::IndexAsTextFileExtList),
        StringMember("IndexByRefFileExtList", &TConfigSnapshot::IndexByRefFileExtList),
        StringMember("DontIndexFileExtList", &TConfigSnapshot::DontIndexFileExtList),
        StringMember("AudioFileExtList", &TConfigSnapshot::AudioFileExtList),
        StringMember("ImageFileExtList", &TConfigSnapshot::ImageFileExtList),
        StringMember("VideoFileExtList", &TConfigSnapshot::VideoFileExtList),
        IntMember("MaxContentIndexingFileSize", &TConfigSnapshot::MaxContentIndexingFileSize),
        BoolMember("SkipShortAudio", &TConfigSnapshot::SkipShortAudio),
        BoolMember("SkipSmallPicture", &TConfigSnapshot::SkipSmallPicture),
        BoolMember("IndexOutlookEmails", &TConfigSnapshot::IndexOutlookEmails),
        BoolMember("IndexOutlookExpressEmails", &TConfigSnapshot::IndexOutlookExpressEmails),
        BoolMember("IndexThunderbirdEmails", &TConfigSnapshot::IndexThunderbirdEmails),
        BoolMember("IndexEudoraEmails", &TConfigSnapshot::IndexEudoraEmails),
        BoolMember("IndexOutlookContacts", &TConfigSnapshot::IndexOutlookContacts),
        BoolMember("IndexOutlookExpressContacts", &TConfigSnapshot::IndexOutlookExpressContacts),
        BoolMember("IndexOutlookContactsGAL", &TConfigSnapshot::IndexOutlookContactsGAL),
        BoolMember("IndexThunderbirdContacts", &TConfigSnapshot::IndexThunderbirdContacts),
        BoolMember("IndexIEFavorites", &TConfigSnapshot::IndexIEFavorites),
        BoolMember("IndexMozillaFavorites", &TConfigSnapshot::IndexMozillaFavorites),
        BoolMember("IndexFirefoxFavorites", &TConfigSnapshot::IndexFirefoxFavorites),
        BoolMember("IndexNetscapeFavorites", &TConfigSnapshot::IndexNetscapeFavorites),
        BoolMember("IndexOperaFavorites", &TConfigSnapshot::IndexOperaFavorites),
        BoolMember("IndexIEHistory", &TConfigSnapshot::IndexIEHistory),
        BoolMember("IndexMozillaHistory", &TConfigSnapshot::IndexMozillaHistory),
        BoolMember("IndexFirefoxHistory", &TConfigSnapshot::IndexFirefoxHistory),
        BoolMember("IndexNetscapeHistory", &TConfigSnapshot::IndexNetscapeHistory),
        BoolMember("IndexOperaHistory", &TConfigSnapshot::IndexOperaHistory),
    }};
    static const vcl::TClassInfo info{"TConfigSnapshot", vcl::TPersistent::StaticClass(),
                                      vcl::TConstructorKind::kVirtual,
                                      &vcl::ConstructVirtual<TConfigSnapshot>, &props};
    return &info;
}

void TConfigSnapshot::DefineProperties(vcl::TFiler& filer) {
    vcl::TPersistent::DefineProperties(filer);
    for (const auto& [name, member] : kListMembers) {
        std::vector<std::string>& list = this->*member;
        filer.DefineProperty(
            name,
            [&list](vcl::TReader& reader) {
                list.clear();
                reader.ReadListBegin();
                while (!reader.EndOfList()) {
                    list.push_back(reader.ReadString());
                }
                reader.ReadListEnd();
            },
            [&list](vcl::TWriter& writer) {
                writer.WriteListBegin();
                for (const std::string& line : list) {
                    writer.WriteString(line);
                }
                writer.WriteListEnd();
            },
            !list.empty());
    }
    filer.DefineProperty(
        "FoldersWithTopic",
        [this](vcl::TReader& reader) {
            Folders.clear();
            reader.ReadListBegin();
            while (!reader.EndOfList()) {
                std::string folder = reader.ReadString();
                const std::int32_t mask = reader.ReadInteger();
                Folders.emplace_back(std::move(folder), mask);
            }
            reader.ReadListEnd();
        },
        [this](vcl::TWriter& writer) {
            writer.WriteListBegin();
            for (const auto& [folder, mask] : Folders) {
                writer.WriteString(folder);
                writer.WriteInteger(mask);
            }
            writer.WriteListEnd();
        },
        !Folders.empty());
}

TFolderTopicList TConfigSnapshot::CurrentFolders() {
    TFolderTopicList folders;
    for (std::int32_t bit : {1, 2, 4, 8}) {
        TFolderLines lines;
        TOptionFilesFrm::GetIndexedFolders(lines, bit);
        for (const std::string& folder : lines) {
            auto it = std::find_if(folders.begin(), folders.end(),
                                   [&](const auto& entry) { return entry.first == folder; });
            if (it == folders.end()) {
                folders.emplace_back(folder, bit);
            } else {
                it->second |= bit;
            }
        }
    }
    std::stable_sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) {
        return vcl::AnsiCompareText(a.first, b.first) < 0;
    });
    return folders;
}

void TConfigSnapshot::LoadFromConfig() {
    App::TAppConfigUserConfigSection& user = User();
    Folders = CurrentFolders();
    TFolderLines excluded;
    TOptionFilesFrm::GetExcludedFolders(excluded);
    ExcludedFoldersList = Readers::JoinCommaText(excluded);
    IndexAsTextFileExtList = user.GetString(Keys::IndexAsTextFileExtList);
    IndexByRefFileExtList = user.GetString(Keys::IndexByRefFileExtList);
    DontIndexFileExtList = user.GetString(Keys::DontIndexFileExtList);
    AudioFileExtList = user.GetString(Keys::AudioFileExtensionList);
    ImageFileExtList = user.GetString(Keys::ImageFileExtensionList);
    VideoFileExtList = user.GetString(Keys::VideoFileExtensionList);
    MaxContentIndexingFileSize = user.GetInteger(Keys::SkipDocumentsLargerThanXMB);
    SkipShortAudio = user.GetBoolean(Keys::SkipShortAudio);
    SkipSmallPicture = user.GetBoolean(Keys::SkipSmallPicture);
    IndexOutlookEmails = user.GetBoolean(Keys::IndexOutlookMails);
    IndexOutlookExpressEmails = user.GetBoolean(Keys::IndexOutlookExpressMails);
    IndexThunderbirdEmails = user.GetBoolean(Keys::IndexThunderbirdMails);
    IndexEudoraEmails = user.GetBoolean(Keys::IndexEudoraMails);
    TOptionEmailsFrm::LoadOutlookFoldersFilters(OutlookIncludedFoldersFilter,
                                                OutlookExcludedFoldersFilter);
    TOptionEmailsFrm::LoadOutlookExpressFoldersFilters(OutlookExpressIncludedFoldersFilter,
                                                       OutlookExpressExcludedFoldersFilter);
    TFolderList unused;
    TOptionEmailsFrm::LoadThunderbirdFoldersFilters(ThunderbirdFoldersFilter, unused);
    TOptionEmailsFrm::LoadEudoraFoldersFilters(EudoraFoldersFilter, unused);
    IndexOutlookContacts = user.GetBoolean(Keys::IndexContactsOutlook);
    IndexOutlookExpressContacts = user.GetBoolean(Keys::IndexContactsOutlookExpress);
    IndexOutlookContactsGAL = user.GetBoolean(Keys::IndexContactsOutlookGAL);
    IndexThunderbirdContacts = user.GetBoolean(Keys::IndexContactsThunderbird);
    IndexIEFavorites = user.GetBoolean(Keys::IndexFavoritesIE);
    IndexMozillaFavorites = user.GetBoolean(Keys::IndexFavoritesMozilla);
    IndexFirefoxFavorites = user.GetBoolean(Keys::IndexFavoritesFirefox);
    IndexNetscapeFavorites = user.GetBoolean(Keys::IndexFavoritesNetscape);
    IndexIEHistory = user.GetBoolean(Keys::IndexHistoryIE);
    IndexMozillaHistory = user.GetBoolean(Keys::IndexHistoryMozilla);
    IndexFirefoxHistory = user.GetBoolean(Keys::IndexHistoryFirefox);
    IndexNetscapeHistory = user.GetBoolean(Keys::IndexHistoryNetscape);
}

bool TConfigSnapshot::SameAs(const TConfigSnapshot& o) const {
    return Folders == o.Folders && ExcludedFoldersList == o.ExcludedFoldersList &&
           IndexAsTextFileExtList == o.IndexAsTextFileExtList &&
           IndexByRefFileExtList == o.IndexByRefFileExtList &&
           DontIndexFileExtList == o.DontIndexFileExtList &&
           AudioFileExtList == o.AudioFileExtList && ImageFileExtList == o.ImageFileExtList &&
           VideoFileExtList == o.VideoFileExtList &&
           MaxContentIndexingFileSize == o.MaxContentIndexingFileSize &&
           SkipShortAudio == o.SkipShortAudio && SkipSmallPicture == o.SkipSmallPicture &&
           IndexOutlookEmails == o.IndexOutlookEmails &&
           IndexOutlookExpressEmails == o.IndexOutlookExpressEmails &&
           IndexThunderbirdEmails == o.IndexThunderbirdEmails &&
           IndexEudoraEmails == o.IndexEudoraEmails &&
           Joined(OutlookIncludedFoldersFilter) == Joined(o.OutlookIncludedFoldersFilter) &&
           Joined(OutlookExcludedFoldersFilter) == Joined(o.OutlookExcludedFoldersFilter) &&
           Joined(OutlookExpressIncludedFoldersFilter) ==
               Joined(o.OutlookExpressIncludedFoldersFilter) &&
           Joined(OutlookExpressExcludedFoldersFilter) ==
               Joined(o.OutlookExpressExcludedFoldersFilter) &&
           Joined(ThunderbirdFoldersFilter) == Joined(o.ThunderbirdFoldersFilter) &&
           Joined(EudoraFoldersFilter) == Joined(o.EudoraFoldersFilter) &&
           IndexOutlookContacts == o.IndexOutlookContacts &&
           IndexOutlookExpressContacts == o.IndexOutlookExpressContacts &&
           IndexOutlookContactsGAL == o.IndexOutlookContactsGAL &&
           IndexThunderbirdContacts == o.IndexThunderbirdContacts &&
           IndexIEFavorites == o.IndexIEFavorites &&
           IndexMozillaFavorites == o.IndexMozillaFavorites &&
           IndexFirefoxFavorites == o.IndexFirefoxFavorites &&
           IndexNetscapeFavorites == o.IndexNetscapeFavorites &&
           IndexIEHistory == o.IndexIEHistory && IndexMozillaHistory == o.IndexMozillaHistory &&
           IndexFirefoxHistory == o.IndexFirefoxHistory &&
           IndexNetscapeHistory == o.IndexNetscapeHistory;
}

// ---------------------------------------------------------------------------------------------
// TConfigUpdateOperation

TConfigUpdateOperation::TConfigUpdateOperation()
    : TIndexingOperation(TopicBit(IndexEngine::otSpecial), IndexEngine::iopNormal),
      m_old(std::make_unique<TConfigSnapshot>()) {}

TConfigUpdateOperation::TConfigUpdateOperation(std::unique_ptr<TConfigSnapshot> oldConfig)
    : TConfigUpdateOperation() {
    if (oldConfig) {
        m_old = std::move(oldConfig);
    }
}

TConfigUpdateOperation::~TConfigUpdateOperation() = default;

vcl::TClass TConfigUpdateOperation::StaticClass() {
    static const vcl::TPropertyTable props{[] {
        vcl::TPropInfo info;
        info.name = "OldConfig";
        info.kind = vcl::TTypeKind::tkClass;
        info.getObj = [](vcl::TObject& o) -> vcl::TPersistent* {
            return &static_cast<TConfigUpdateOperation&>(o).OldConfig();
        };
        info.setObj = [](vcl::TObject&, vcl::TPersistent*) {};
        return std::vector<vcl::TPropInfo>{info};
    }()};
    static const vcl::TClassInfo info{"TConfigUpdateOperation", TIndexingOperation::StaticClass(),
                                      vcl::TConstructorKind::kVirtual,
                                      &vcl::ConstructVirtual<TConfigUpdateOperation>, &props};
    return &info;
}

std::string TConfigUpdateOperation::GetStatusText() {
    return "Updating the index configuration";
}

std::string TConfigUpdateOperation::GetDoneText() {
    return "Index configuration updated";
}

bool TConfigUpdateOperation::UpdateFolders(TOperationTopics& refresh) {
    const TFolderTopicList now = TConfigSnapshot::CurrentFolders();
    const TFolderTopicList& old = m_old->Folders;
    if (now != old) {
        const auto find = [](const TFolderTopicList& list, const std::string& folder) {
            return std::find_if(list.begin(), list.end(),
                                [&](const auto& entry) { return entry.first == folder; });
        };
        const auto deleteTopics = [](const std::string& folder, std::int32_t mask) {
            for (TOperationTopic topic : kFileTopicList) {
                if ((mask & TopicBit(topic)) != 0) {
                    DeleteUnindexedFolderDocuments(topic, folder, true);
                }
            }
        };
        for (const auto& [folder, mask] : old) {
            if (IsCancelled()) {
                return false;
            }
            const auto it = find(now, folder);
            if (it == now.end()) {
                const TOperationTopics still = GetFolderTopics(folder, 0);
                if ((still & ~mask & kFileTopics) != 0) {
                    QueueFolderIndexing(folder);
                }
                deleteTopics(folder, mask);
            } else if (it->second != mask) {
                if ((it->second & ~mask) != 0) {
                    QueueFolderIndexing(folder);
                }
                deleteTopics(folder, mask & ~it->second);
            }
        }
        for (const auto& [folder, mask] : now) {
            if (IsCancelled()) {
                return false;
            }
            if (find(old, folder) == old.end()) {
                QueueFolderIndexing(folder);
                deleteTopics(folder, ~mask & kFileTopics);
            }
        }
    }
    if (IsCancelled()) {
        return false;
    }
    TFolderLines excludedNow;
    TOptionFilesFrm::GetExcludedFolders(excludedNow);
    if (Readers::JoinCommaText(excludedNow) != m_old->ExcludedFoldersList) {
        const std::vector<std::string> excludedOld =
            Readers::SplitCommaText(m_old->ExcludedFoldersList);
        for (const std::string& folder : excludedNow) {
            if (!Contains(excludedOld, folder)) {
                DeleteDocumentsOutsideIndexedFolders(folder, true);
            }
        }
        for (const std::string& folder : excludedOld) {
            if (!Contains(excludedNow, folder) && FileIndexingFilter().IsIndexedFolder(folder)) {
                QueueFolderIndexing(folder);
            }
        }
    }
    (void)refresh;
    return !IsCancelled();
}

bool TConfigUpdateOperation::UpdateMail(const TConfigSnapshot& now, bool& refreshMail) {
    const TConfigSnapshot& old = *m_old;
    // Outlook: a folder newly excluded loses the documents at or below it that the new filter
    // no longer indexes (a nearer included folder keeps its own).
    if (old.IndexOutlookEmails && !now.IndexOutlookEmails) {
        DeleteQueryDocuments(MailQuery(kEmailTypeOutlook));
    } else {
        for (const std::string& folder : now.OutlookExcludedFoldersFilter) {
            if (IsCancelled()) {
                return false;
            }
            if (Contains(old.OutlookExcludedFoldersFilter, folder)) {
                continue;
            }
            const std::string base = MapiUtf8(IncludeTrailingBackslash(folder));
            std::vector<std::int32_t> gone;
            for (std::int32_t id :
                 FindDocumentsByLocationPrefix(base, MailQuery(kEmailTypeOutlook))) {
                std::string location;
                if (ReadDocumentLocation(CrawlerIndex(), id, location) &&
                    !IsOutlookFolderPathIndexed(platform::WideToAnsi(
                        platform::Utf8ToUtf16(location.substr(0, location.rfind('\\') + 1))))) {
                    gone.push_back(id);
                }
            }
            DeleteDocuments(gone);
        }
        if (now.IndexOutlookEmails &&
            (!old.IndexOutlookEmails ||
             Joined(old.OutlookIncludedFoldersFilter) != Joined(now.OutlookIncludedFoldersFilter) ||
             Joined(old.OutlookExcludedFoldersFilter) !=
                 Joined(now.OutlookExcludedFoldersFilter))) {
            refreshMail = true;
        }
    }
    // Outlook Express: the folders newly excluded, each directly.
    if (old.IndexOutlookExpressEmails && !now.IndexOutlookExpressEmails) {
        DeleteQueryDocuments(MailQuery(kEmailTypeOutlookExpress));
    } else {
        for (const std::string& folder : now.OutlookExpressExcludedFoldersFilter) {
            if (!Contains(old.OutlookExpressExcludedFoldersFilter, folder) &&
                !TOptionEmailsFrm::MatchFolderFilters(now.OutlookExpressIncludedFoldersFilter,
                                                      now.OutlookExpressExcludedFoldersFilter,
                                                      folder)) {
                DeleteDocuments(FindDocumentsInLocationFolder(
                    MailFolderLocation(kEmailTypeOutlookExpress, folder),
                    MailQuery(kEmailTypeOutlookExpress)));
            }
        }
        if (now.IndexOutlookExpressEmails &&
            (!old.IndexOutlookExpressEmails ||
             Joined(old.OutlookExpressIncludedFoldersFilter) !=
                 Joined(now.OutlookExpressIncludedFoldersFilter) ||
             Joined(old.OutlookExpressExcludedFoldersFilter) !=
                 Joined(now.OutlookExpressExcludedFoldersFilter))) {
            refreshMail = true;
        }
    }
    // Thunderbird and Eudora: one list of indexed folders each, judged with the folders the
    // filter now excludes (a folder unchecked below a checked one is excluded by name).
    TFolderList thunderbirdExcluded;
    TFolderList eudoraExcluded;
    TFolderList unused;
    TOptionEmailsFrm::LoadThunderbirdFoldersFilters(unused, thunderbirdExcluded);
    TOptionEmailsFrm::LoadEudoraFoldersFilters(unused, eudoraExcluded);
    const struct {
        bool wasOn;
        bool isOn;
        const std::vector<std::string>* oldList;
        const std::vector<std::string>* newList;
        const TFolderList* newExcluded;
        std::int32_t emailType;
        const char* scheme;
    } clients[] = {
        {old.IndexThunderbirdEmails, now.IndexThunderbirdEmails, &old.ThunderbirdFoldersFilter,
         &now.ThunderbirdFoldersFilter, &thunderbirdExcluded, kEmailTypeThunderbird,
         "thunderbird:"},
        {old.IndexEudoraEmails, now.IndexEudoraEmails, &old.EudoraFoldersFilter,
         &now.EudoraFoldersFilter, &eudoraExcluded, kEmailTypeEudora, "eudora:"},
    };
    for (const auto& client : clients) {
        if (IsCancelled()) {
            return false;
        }
        if (client.wasOn && !client.isOn) {
            DeleteQueryDocuments(MailQuery(client.emailType));
            continue;
        }
        for (const std::string& folder : *client.oldList) {
            if (Contains(*client.newList, folder) ||
                TOptionEmailsFrm::MatchFolderFilters(*client.newList, *client.newExcluded,
                                                     folder)) {
                continue;  // still indexed, itself or through a folder above it
            }
            std::string path = folder;
            if (path.starts_with(client.scheme)) {
                path = path.substr(std::string(client.scheme).size());
            }
            DeleteDocuments(FindDocumentsInLocationFolder(
                MailFolderLocation(client.emailType, path), MailQuery(client.emailType)));
        }
        if (client.isOn && !refreshMail) {
            refreshMail =
                !client.wasOn ||
                std::any_of(client.newList->begin(), client.newList->end(),
                            [&](const std::string& f) { return !Contains(*client.oldList, f); });
        }
    }
    return true;
}

bool TConfigUpdateOperation::Execute(std::uint32_t& delayMs) {
    delayMs = 0;
    TConfigSnapshot now;
    now.LoadFromConfig();
    const TConfigSnapshot& old = *m_old;
    TOperationTopics refresh = 0;
    bool refreshMail = false;
    if (!UpdateFolders(refresh)) {
        return false;
    }
    // Extension lists: a document whose extension is no longer indexed the way it was goes.
    if (old.IndexAsTextFileExtList != now.IndexAsTextFileExtList ||
        old.IndexByRefFileExtList != now.IndexByRefFileExtList ||
        old.DontIndexFileExtList != now.DontIndexFileExtList ||
        old.AudioFileExtList != now.AudioFileExtList ||
        old.ImageFileExtList != now.ImageFileExtList ||
        old.VideoFileExtList != now.VideoFileExtList) {
        IndexEngine::TDesktopIndex& index = CrawlerIndex();
        for (TOperationTopic topic : kFileTopicList) {
            std::vector<std::int32_t> ids;
            index.Search(platform::Utf8ToUtf16(Term(FieldNames::kTopic, topic)), &ids);
            for (std::int32_t id : ids) {
                if (IsCancelled()) {
                    return false;
                }
                IndexEngine::TDesktopIndexCustomFieldInfoDynArray values;
                std::string data;
                double date = 0;
                std::u16string uri;
                bool keep = false;
                if (index.GetDocumentFields(id, true, values, {Fields::kFileIndexedContent}, data,
                                            false, date, uri)) {
                    std::int32_t content = -1;
                    for (const auto& value : values) {
                        if (const auto* number = std::get_if<std::int32_t>(&value.value)) {
                            content = *number;
                        }
                    }
                    const TFileIndexingMode mode =
                        FileIndexingFilter().GetExtensionIndexingModeForTopics(TopicBit(topic),
                                                                               ExtensionOf(uri));
                    keep = mode != fimNotIndexed && ((content == 1) == (mode == fimByReference));
                }
                if (!keep) {
                    index.DeleteDocument(id);
                }
            }
        }
        refresh |= kFileTopics;
    }
    const std::int32_t a = old.MaxContentIndexingFileSize;
    const std::int32_t b = now.MaxContentIndexingFileSize;
    if (a != b) {
        refreshMail = true;
        if (b == 0) {
            ReindexSkippedLargeFiles();
            DeleteMessagesOfSkippedAttachments();
        } else if (a != 0 && b >= a) {
            ReindexSkippedFilesUpTo(b);
            DeleteMessagesOfSkippedAttachmentsUpTo(b);
        } else {
            ReindexIndexedFilesAbove(b);
            DeleteMessagesOfIndexedAttachmentsAbove(b);
        }
    }
    if (!old.SkipShortAudio && now.SkipShortAudio) {
        DeleteShortMusicDocuments(10);
    } else if (old.SkipShortAudio && !now.SkipShortAudio) {
        refresh |= TopicBit(IndexEngine::otMusic);
    }
    if (!old.SkipSmallPicture && now.SkipSmallPicture) {
        DeleteSmallPictureDocuments(16, 16);
    } else if (old.SkipSmallPicture && !now.SkipSmallPicture) {
        refresh |= TopicBit(IndexEngine::otPictures);
    }
    if (IsCancelled()) {
        return false;
    }
    if (refresh != 0) {
        RefreshFilesIndex(0, false, refresh);
    }
    if (!UpdateMail(now, refreshMail)) {
        return false;
    }
    if (refreshMail) {
        RefreshEmailsIndex(0, false);
    }
    const auto off = [](bool was, bool is) { return was && !is; };
    const auto on = [](bool was, bool is) { return !was && is; };
    if (off(old.IndexOutlookContacts, now.IndexOutlookContacts)) {
        DeleteQueryDocuments(ContactQuery(kContactTypeOutlook) + " AND " + GALTerm(true));
    }
    if (off(old.IndexOutlookContacts, now.IndexOutlookContacts) ||
        off(old.IndexOutlookContactsGAL, now.IndexOutlookContactsGAL)) {
        DeleteQueryDocuments(ContactQuery(kContactTypeOutlook) + " AND " + GALTerm(false));
    }
    if (off(old.IndexOutlookExpressContacts, now.IndexOutlookExpressContacts)) {
        DeleteQueryDocuments(ContactQuery(kContactTypeOutlookExpress));
    }
    if (off(old.IndexThunderbirdContacts, now.IndexThunderbirdContacts)) {
        DeleteQueryDocuments(ContactQuery(kContactTypeThunderbird));
    }
    if (on(old.IndexOutlookContacts, now.IndexOutlookContacts) ||
        on(old.IndexOutlookContactsGAL, now.IndexOutlookContactsGAL) ||
        on(old.IndexOutlookExpressContacts, now.IndexOutlookExpressContacts) ||
        on(old.IndexThunderbirdContacts, now.IndexThunderbirdContacts)) {
        RefreshContactsIndex(0, false);
    }
    const bool favoritesOff = off(old.IndexIEFavorites, now.IndexIEFavorites) ||
                              off(old.IndexMozillaFavorites, now.IndexMozillaFavorites) ||
                              off(old.IndexFirefoxFavorites, now.IndexFirefoxFavorites) ||
                              off(old.IndexNetscapeFavorites, now.IndexNetscapeFavorites);
    const bool favoritesOn = on(old.IndexIEFavorites, now.IndexIEFavorites) ||
                             on(old.IndexMozillaFavorites, now.IndexMozillaFavorites) ||
                             on(old.IndexFirefoxFavorites, now.IndexFirefoxFavorites) ||
                             on(old.IndexNetscapeFavorites, now.IndexNetscapeFavorites);
    if (favoritesOff) {
        DeleteQueryDocuments(Term(FieldNames::kTopic, IndexEngine::otFavorites));
    }
    if (favoritesOn) {
        RefreshFavoritesIndex(0, false);
    }
    const bool historyOff = off(old.IndexIEHistory, now.IndexIEHistory) ||
                            off(old.IndexMozillaHistory, now.IndexMozillaHistory) ||
                            off(old.IndexFirefoxHistory, now.IndexFirefoxHistory) ||
                            off(old.IndexNetscapeHistory, now.IndexNetscapeHistory) ||
                            off(old.IndexOperaHistory, now.IndexOperaHistory);
    const bool historyOn = on(old.IndexIEHistory, now.IndexIEHistory) ||
                           on(old.IndexMozillaHistory, now.IndexMozillaHistory) ||
                           on(old.IndexFirefoxHistory, now.IndexFirefoxHistory) ||
                           on(old.IndexNetscapeHistory, now.IndexNetscapeHistory);
    if (historyOff) {
        DeleteQueryDocuments(Term(FieldNames::kTopic, IndexEngine::otHistory));
    }
    if (historyOn) {
        RefreshHistoryIndex(0, false);
    }
    return true;
}

void RegisterConfigUpdateOperation() {
    Zem::RegisterRepositoryClasses(
        {TConfigSnapshot::StaticClass(), TConfigUpdateOperation::StaticClass()});
}

}  // namespace Crawlers
