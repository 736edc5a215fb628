#include "app/IndexingSources.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Zem/ErrorLog.h"
#include "app/setup/FirstTimeSetup.h"
#include "appconfig/AppConfig.h"
#include "crawlers/browsers/FavoritesCrawling.h"
#include "crawlers/browsers/HistoryCrawling.h"
#include "crawlers/contacts/ContactsCrawling.h"
#include "crawlers/contacts/ThunderbirdContacts.h"
#include "crawlers/mail/CleanupOperations.h"
#include "crawlers/mail/ConfigUpdate.h"
#include "crawlers/mail/EudoraIndexing.h"
#include "crawlers/mail/IndexCleanupOperations.h"
#include "crawlers/mail/MailFolderFilters.h"
#include "crawlers/mail/MailIndexingSupport.h"
#include "crawlers/mail/MailSourceChecks.h"
#include "crawlers/mail/OutlookCrawling.h"
#include "crawlers/mail/OutlookExpressIndexing.h"
#include "crawlers/mail/RefreshRequests.h"
#include "crawlers/mail/ThunderbirdCrawler.h"
#include "readers/mail/MailFolderTrees.h"

namespace App {

using Crawlers::TRefreshSource;

namespace {

template <class TOperation>
Crawlers::TRefreshSourceFactory Make() {
    return [] { return new TOperation(); };
}

const TRefreshSource kInstalledSources[] = {
    TRefreshSource::OutlookExpressMail, TRefreshSource::EudoraMail,
    TRefreshSource::ThunderbirdMail,    TRefreshSource::MozillaFavorites,
    TRefreshSource::FirefoxFavorites,   TRefreshSource::NetscapeFavorites,
    TRefreshSource::MozillaHistory,     TRefreshSource::FirefoxHistory,
    TRefreshSource::NetscapeHistory,    TRefreshSource::WABContacts,
    TRefreshSource::MSNContacts,        TRefreshSource::ThunderbirdContacts,
};

// Depth first: every folder's "<prefix>" path to all, and to included unless it is one of the
// folders left out by default.
template <class TFolder>
void CollectFolders(const TFolder& folder, const std::string& prefix,
                    Crawlers::TFolderList& included, Crawlers::TFolderList& all) {
    const std::string path = prefix + folder.GetPath();
    all.push_back(path);
    if (!Crawlers::IsExcludedMailFolder(folder.GetPath()) &&
        !Crawlers::IsThunderbirdOutbox(folder.GetPath())) {
        included.push_back(path);
    }
    for (const auto& sub : folder.SubFolders) {
        CollectFolders(*sub, prefix, included, all);
    }
}

// The included and all-folders lists of a counted folder tree, which is freed afterwards.
template <class TTree>
void CollectTree(TTree* tree, const std::string& prefix, Crawlers::TFolderList& included,
                 Crawlers::TFolderList& all) {
    tree->AddRef();
    try {
        for (const auto& root : tree->Roots) {
            CollectFolders(*root, prefix, included, all);
        }
    } catch (...) {
        tree->Release();
        throw;
    }
    tree->Release();
}

}  // namespace

void RegisterIndexingOperationClasses() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        Crawlers::RegisterCleanupOperations();
        Crawlers::RegisterIndexCleanupOperations();
        Crawlers::RegisterThunderbirdOperations();
        Crawlers::RegisterFavoritesOperations();
        Crawlers::RegisterHistoryOperations();
        Crawlers::RegisterContactsOperations();
        Crawlers::RegisterOutlookOperations();
        Crawlers::RegisterOutlookExpressOperations();
        Crawlers::RegisterEudoraOperations();
        Crawlers::RegisterConfigUpdateOperation();
        RegisterFirstTimeSetupOperation();
    });
}

TIndexingSources::TIndexingSources() {
    RegisterIndexingOperationClasses();
    Crawlers::SetRefreshSource(
        TRefreshSource::ThunderbirdMail,
        []() -> IndexEngine::TIndexingOperation* {
            const std::string profile = Readers::GetThunderbirdDefaultProfileFolder();
            if (profile.empty()) {
                return nullptr;
            }
            return new Crawlers::TThunderbirdMailCrawlingOperation(profile);
        },
        Readers::IsThunderbirdMailAvailable);
    Crawlers::SetRefreshSource(TRefreshSource::OutlookExpressMail,
                               Make<Crawlers::TOutlookExpressMailCrawlingOperation>(),
                               Crawlers::IsOutlookExpressAvailable);
    Crawlers::SetRefreshSource(
        TRefreshSource::EudoraMail,
        []() -> IndexEngine::TIndexingOperation* {
            try {
                return new Crawlers::TEudoraMailCrawlingOperation(
                    Readers::GetEudoraMailFolder(Crawlers::EudoraProfileToIndexSetting()));
            } catch (const vcl::Exception& error) {
                Zem::LogError("TIndexingSources", "Eudora mail is not indexed: " + error.Message());
                return nullptr;
            }
        },
        Readers::IsEudoraAvailable);
    Crawlers::SetRefreshSource(TRefreshSource::MozillaFavorites,
                               Make<Crawlers::TMozillaCrawlingOperation>());
    Crawlers::SetRefreshSource(TRefreshSource::FirefoxFavorites,
                               Make<Crawlers::TFirefoxCrawlingOperation>());
    Crawlers::SetRefreshSource(TRefreshSource::NetscapeFavorites,
                               Make<Crawlers::TNetscapeCrawlingOperation>());
    Crawlers::SetRefreshSource(TRefreshSource::MozillaHistory,
                               Make<Crawlers::TMozillaHistoryCrawlingOperation>());
    Crawlers::SetRefreshSource(TRefreshSource::FirefoxHistory,
                               Make<Crawlers::TFirefoxHistoryCrawlingOperation>());
    Crawlers::SetRefreshSource(TRefreshSource::NetscapeHistory,
                               Make<Crawlers::TNetscapeHistoryCrawlingOperation>());
    // The address book and the messenger are reached through their providers; the default ones
    // answer "not installed", and the sources then count as unavailable.
    Crawlers::SetRefreshSource(TRefreshSource::WABContacts,
                               Make<Crawlers::TWABContactsCrawlingOperation>(),
                               [] { return Crawlers::WabProvider().Open(); });
    // Nothing switches the messenger's option off: its crawl is made only when it is there.
    Crawlers::SetRefreshSource(
        TRefreshSource::MSNContacts,
        []() -> IndexEngine::TIndexingOperation* {
            if (!Crawlers::MessengerProvider().Available()) {
                return nullptr;
            }
            return new Crawlers::TMSNContactsCrawlingOperation();
        },
        [] { return Crawlers::MessengerProvider().Available(); });
    Crawlers::SetRefreshSource(TRefreshSource::ThunderbirdContacts,
                               Make<Crawlers::TTBContactsCrawlingOperation>(),
                               Readers::IsThunderbirdContactsAvailable);
}

TIndexingSources::~TIndexingSources() {
    for (TRefreshSource source : kInstalledSources) {
        Crawlers::SetRefreshSource(source, nullptr);
    }
}

void RefreshIndexTopic(std::int32_t topic, bool fullCleanUp,
                       const std::function<void()>& queueFolders) {
    const std::int32_t cleanup = fullCleanUp ? 2 : 1;
    switch (topic) {
        case IndexEngine::otMusic:
        case IndexEngine::otPictures:
        case IndexEngine::otVideos:
        case IndexEngine::otFiles:
            queueFolders();
            break;
        case IndexEngine::otFavorites:
            Crawlers::RefreshFavoritesIndex(cleanup, false);
            break;
        case IndexEngine::otHistory:
            Crawlers::RefreshHistoryIndex(cleanup, false);
            break;
        case IndexEngine::otEMails:
            Crawlers::RefreshEmailsIndex(cleanup, false);
            break;
        case IndexEngine::otContacts:
            Crawlers::RefreshContactsIndex(cleanup, false);
            break;
        default:
            queueFolders();
            Crawlers::RefreshFavoritesIndex(cleanup, false);
            Crawlers::RefreshHistoryIndex(cleanup, false);
            Crawlers::RefreshEmailsIndex(cleanup, false);
            Crawlers::RefreshContactsIndex(cleanup, false);
            break;
    }
}

void RefreshAllSources(const std::function<void()>& queueFolders) {
    queueFolders();
    Crawlers::RefreshFavoritesIndex(0, false);
    Crawlers::RefreshHistoryIndex(0, false);
    Crawlers::RefreshEmailsIndex(0, false);
    Crawlers::RefreshContactsIndex(0, false);
}

void ApplyDefaultMailFolderChoices() {
    if (!Readers::IsThunderbirdMailAvailable()) {
        return;
    }
    try {
        Crawlers::TFolderList included;
        Crawlers::TFolderList all;
        CollectTree(new Readers::TTBFolderTree(), "thunderbird:", included, all);
        Crawlers::TOptionEmailsFrm::SaveThunderbirdFoldersFilters(included, all);
    } catch (const std::exception& error) {
        Zem::LogError("ApplyDefaultMailFolderChoices",
                      std::string("The Thunderbird mail folders cannot be read: ") + error.what());
        GetAppConfig().UserSection().SetBoolean(UserKeys::IndexThunderbirdMails, false);
    }
}

void ApplyDefaultEudoraFolderChoices() {
    if (!Readers::IsEudoraAvailable()) {
        return;
    }
    try {
        Crawlers::TFolderList included;
        Crawlers::TFolderList all;
        CollectTree(new Readers::TEudoraFolderTree(
                        Readers::GetEudoraMailFolder(Crawlers::EudoraProfileToIndexSetting())),
                    "eudora:", included, all);
        Crawlers::TOptionEmailsFrm::SaveEudoraFoldersFilters(included, all);
    } catch (const std::exception& error) {
        Zem::LogError("ApplyDefaultEudoraFolderChoices",
                      std::string("The Eudora mail folders cannot be read: ") + error.what());
        GetAppConfig().UserSection().SetBoolean(UserKeys::IndexEudoraMails, false);
    }
}

}  // namespace App
