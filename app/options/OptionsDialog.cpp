#include "app/options/OptionsDialog.h"

#include <memory>

#include "app/options/OptionAdvancedFrm.h"
#include "app/options/OptionEmailsFrm.h"
#include "app/options/OptionFavoritesFrm.h"
#include "app/options/OptionFilesFrm.h"
#include "app/options/OptionGeneralFrm.h"
#include "app/options/OptionIntegrationsFrm.h"
#include "app/options/OptionRefreshFrm.h"
#include "app/options/OptionsTabFrm.h"
#include "crawlers/mail/ConfigUpdate.h"
#include "crawlers/mail/RefreshRequests.h"
#include "queue/ExecutionQueue.h"

namespace App {

toolkit::TOptionManager& ProgramOptionManager() {
    static toolkit::TOptionManager* manager = [] {
        auto* made = new toolkit::TOptionManager();
        made->RegisterFrame("General", TOptionGeneralFrm::PageClass());
        made->RegisterFrame("E-mails and contacts", TOptionEmailsFrm::PageClass());
        made->RegisterFrame("Files", TOptionFilesFrm::PageClass());
        made->RegisterFrame("Favorites and history", TOptionFavoritesFrm::PageClass());
        made->RegisterFrame("Integrations", TOptionIntegrationsFrm::PageClass());
        made->RegisterFrame("Index update", TOptionRefreshFrm::PageClass());
        made->RegisterFrame("Advanced", TOptionAdvancedFrm::PageClass());
        return made;
    }();
    return *manager;
}

toolkit::TOptionPageClass OptionPageClassOf(std::int32_t page) {
    switch (page) {
        case 0:
            return TOptionGeneralFrm::PageClass();
        case 1:
            return TOptionFilesFrm::PageClass();
        case 2:
            return TOptionEmailsFrm::PageClass();
        case 3:
            return TOptionFavoritesFrm::PageClass();
        case 4:
            return TOptionIntegrationsFrm::PageClass();
        case 5:
            return TOptionRefreshFrm::PageClass();
        case 6:
            return TOptionAdvancedFrm::PageClass();
        default:
            return {};
    }
}

namespace {

std::function<void(TRefreshLink)>& RefreshLinkHandler() {
    static std::function<void(TRefreshLink)> handler;
    return handler;
}

}  // namespace

void SetRefreshLinkHandler(std::function<void(TRefreshLink)> handler) {
    RefreshLinkHandler() = std::move(handler);
}

void RefreshLinkClicked(TRefreshLink link) {
    if (RefreshLinkHandler()) {
        RefreshLinkHandler()(link);
    }
    switch (link) {
        case TRefreshLink::kEmails:
            Crawlers::RefreshEmailsIndex(1, false);
            break;
        case TRefreshLink::kContacts:
            Crawlers::RefreshContactsIndex(1, false);
            break;
        case TRefreshLink::kFavorites:
            Crawlers::RefreshFavoritesIndex(1, false);
            break;
        case TRefreshLink::kHistory:
            Crawlers::RefreshHistoryIndex(1, false);
            break;
        case TRefreshLink::kFiles:
            // Music, pictures, videos and documents: the file types of the folder rules.
            Crawlers::RefreshFilesIndex(1, false, 15);
            break;
        case TRefreshLink::kWholeIndex:
            Crawlers::RefreshWholeIndex(2, false, true);
            break;
    }
}

void QueueConfigUpdate(std::unique_ptr<Crawlers::TConfigSnapshot> before) {
    IndexEngine::TExecutionQueue* queue = IndexEngine::GetExecutionQueue();
    if (queue == nullptr) {
        return;
    }
    queue->Add(new Crawlers::TConfigUpdateOperation(std::move(before)), 0);
    queue->SaveQueue();
    if (queue->GetState() != IndexEngine::qsPaused) {
        queue->ResumeQueue();
    }
}

bool RunOptionsDialog(std::int32_t page) {
    TActiveOptionsTabFrm dialog;
    dialog.SetHeaderBackground(LoadBrandedPicture("HEADER_LOGO_BG_OPTIONS"));
    dialog.SetHeaderImage(LoadBrandedPicture("HEADER_LOGO_OPTIONS"));
    dialog.OptionManager = &ProgramOptionManager();
    dialog.ActivePageClass = OptionPageClassOf(page);
    return dialog.ShowModal() == platform::forms::mrOk;
}

}  // namespace App
