#include "app/setup/FirstRunWizard.h"

#include <cmath>

#include "app/options/OptionEmailsFrm.h"
#include "app/options/OptionFilesFrm.h"
#include "app/setup/FirstTimeSetup.h"
#include "appconfig/AppConfig.h"
#include "appconfig/Branding.h"
#include "gui/Control.h"
#include "readers/MozillaProfiles.h"
#include "services/ExternalBrowsers.h"

namespace App {

namespace forms = platform::forms;

namespace {

constexpr char kFirstTimeClass[] = "TSetupFirstTimeFrm";
constexpr char kInitialClass[] = "TSetupInitialFrm";
constexpr char kFilesClass[] = "TSetupFilesOptionsFrm";
constexpr char kEmailsClass[] = "TSetupEmailsOptionsFrm";

TAppConfigUserConfigSection& User() {
    return GetAppConfig().UserSection();
}

std::string ProductName(std::int32_t line) {
    return GetBrandingConfigLine(line, kProductName);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TSetupFirstTimeFrm::TSetupFirstTimeFrm(TSetupManager& manager)
    : TSetupBasePageFrm(manager, kFirstTimeClass),
      PresentationLbl(&m_panel,
                      "Please wait while the setup looks at your computer: which folders, "
                      "mail programs and browsers you have."),
      ProgressBar(&m_panel),
      NextLbl(&m_panel, "The next page opens by itself once this is done."),
      m_alive(std::make_shared<std::atomic<bool>>(true)) {
    PresentationLbl.SetWordWrap(true);
    PresentationLbl.SetBounds(20, 20, 480, 60);
    ProgressBar.SetBounds(20, 100, 480, 22);
    ProgressBar.SetMaximum(100);
    NextLbl.SetBounds(20, 140, 480, 20);
}

TSetupFirstTimeFrm::~TSetupFirstTimeFrm() {
    m_alive->store(false);
    Join();
}

TSetupPageClass TSetupFirstTimeFrm::PageClass() {
    return {kFirstTimeClass, [](TSetupManager& m) -> std::unique_ptr<TSetupBasePageFrm> {
                return std::make_unique<TSetupFirstTimeFrm>(m);
            }};
}

std::string TSetupFirstTimeFrm::GetTitle() {
    return "Welcome to " + ProductName(kBrandingAppTitle);
}

void TSetupFirstTimeFrm::BeforeShow() {
    DisableBack(true);
    DisableNext(true);
}

void TSetupFirstTimeFrm::AfterShow() {
    if (m_done || m_thread.joinable()) {
        return;
    }
    std::shared_ptr<std::atomic<bool>> alive = m_alive;
    m_thread = std::thread([this, alive] {
        try {
            TFirstTimeSetupOperation setup;
            setup.OnProgress = [this, alive](std::int32_t step, std::int32_t count) {
                gui::PostToUiThread([this, alive, step, count] {
                    if (alive->load()) {
                        ShowProgress(step, count);
                    }
                });
            };
            std::uint32_t delay = 0;
            setup.Execute(delay);
        } catch (...) {
            // The preparations did what they could; the page still moves on.
        }
        gui::PostToUiThread([this, alive] {
            if (alive->load()) {
                ThreadDone();
            }
        });
    });
}

void TSetupFirstTimeFrm::ShowProgress(std::int32_t step, std::int32_t count) {
    ProgressBar.SetPosition(static_cast<std::int32_t>(std::lround(100.0 * step / count)));
}

void TSetupFirstTimeFrm::ThreadDone() {
    Join();
    m_done = true;
    GoNext();
}

void TSetupFirstTimeFrm::PageLeft() {
    DisableBack(false);
    DisableNext(false);
}

void TSetupFirstTimeFrm::CancelSettings() {
    Join();
}

void TSetupFirstTimeFrm::Join() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

// ---------------------------------------------------------------------------------------------

TSetupInitialFrm::TSetupInitialFrm(TSetupManager& manager)
    : TSetupBasePageFrm(manager, kInitialClass),
      IndexMyFilesCB(&m_panel, "My &files (documents, music, pictures and videos)"),
      IndexMyEmailsAndContactsCB(&m_panel, "My &e-mails and contacts"),
      IndexMyFavoritesCB(&m_panel, "My f&avorites"),
      IndexMyHistoryCB(&m_panel, "My browsing &history"),
      UseDefaultSettingsCB(&m_panel, "Use the &default settings"),
      ToolbarLbl(&m_panel, "Install the search toolbars:"),
      FirefoxToolbarCB(&m_panel, "In &Firefox"),
      IEToolbarCB(&m_panel, "In &Internet Explorer") {
    std::int32_t top = 16;
    for (toolkit::TCheckBox95* box :
         {&IndexMyFilesCB, &IndexMyEmailsAndContactsCB, &IndexMyFavoritesCB, &IndexMyHistoryCB}) {
        box->SetBounds(40, top, 440, 24);
        top += 30;
    }
    UseDefaultSettingsCB.SetBounds(40, top + 10, 440, 24);
    ToolbarLbl.SetBold(true);
    ToolbarLbl.SetBounds(20, top + 54, 440, 20);
    FirefoxToolbarCB.SetBounds(40, top + 78, 440, 24);
    IEToolbarCB.SetBounds(40, top + 106, 440, 24);
    const auto clickedFilesOrMail = [this] {
        MarkModified();
        UseDefaultSettingsCB.SetEnabled(IndexMyFilesCB.Checked() ||
                                        IndexMyEmailsAndContactsCB.Checked());
        UpdateOptionPages();
        RefreshButtons();
    };
    IndexMyFilesCB.onClick = clickedFilesOrMail;
    IndexMyEmailsAndContactsCB.onClick = clickedFilesOrMail;
    for (toolkit::TCheckBox95* box :
         {&IndexMyFavoritesCB, &IndexMyHistoryCB, &UseDefaultSettingsCB}) {
        box->onClick = [this] {
            MarkModified();
            UpdateOptionPages();
            RefreshButtons();
        };
    }
    for (toolkit::TCheckBox95* box : {&FirefoxToolbarCB, &IEToolbarCB}) {
        box->onClick = [this] { MarkModified(); };
    }
}

TSetupPageClass TSetupInitialFrm::PageClass() {
    return {kInitialClass, [](TSetupManager& m) -> std::unique_ptr<TSetupBasePageFrm> {
                return std::make_unique<TSetupInitialFrm>(m);
            }};
}

std::string TSetupInitialFrm::GetTitle() {
    return "Customize " + ProductName(kBrandingProductName);
}

std::string TSetupInitialFrm::GetDescription() {
    return "Choose what to index. You can change these choices later in the options.";
}

void TSetupInitialFrm::BeforeShow() {
    // The wizard loads its pages when it opens, before the welcome page's preparations choose
    // the defaults (the browsers' sources, the mail folders): when first shown the page reads
    // them again, so that it offers what a start without a display takes.
    if (!m_shown) {
        m_shown = true;
        LoadSettings();
    }
    DisableBack(true);
    m_allowCancelOnLastPage = true;
    FirefoxToolbarCB.SetEnabled(Readers::IsFirefoxInstalled());
    // No toolbar is offered for a browser that is not there.
    const bool noIE = IsIEToolbarDisabledByBrand() || !Services::IsInternetExplorerInstalled();
    const bool noFirefox = IsFirefoxToolbarDisabledByBrand();
    IEToolbarCB.SetVisible(!noIE);
    FirefoxToolbarCB.SetVisible(!noFirefox);
    if (noIE || noFirefox) {
        ToolbarLbl.SetText("Install the search toolbar:");
    }
    ToolbarLbl.SetVisible(!(noIE && noFirefox));
}

void TSetupInitialFrm::PageLeft() {
    DisableBack(false);
}

void TSetupInitialFrm::LoadSettings() {
    IndexMyEmailsAndContactsCB.SetEnabled(IsAnyMailSourceAvailable());
    IndexMyEmailsAndContactsCB.SetChecked(GetInitialIndexEmails());
    IndexMyFavoritesCB.SetChecked(GetInitialIndexFavorites());
    IndexMyHistoryCB.SetChecked(GetInitialIndexHistory());
    IndexMyFilesCB.SetChecked(GetInitialIndexFiles());
    FirefoxToolbarCB.SetChecked(GetInitialInstallFirefoxToolbar());
    IEToolbarCB.SetChecked(GetInitialInstallIEToolbar());
    UseDefaultSettingsCB.SetChecked(true);
    MarkModified();
}

bool TSetupInitialFrm::CanLeave() {
    UpdateOptionPages();
    return true;
}

void TSetupInitialFrm::UpdateOptionPages() {
    SetPageActive(kFilesClass, !UseDefaultSettingsCB.Checked() && IndexMyFilesCB.Checked());
    SetPageActive(kEmailsClass,
                  !UseDefaultSettingsCB.Checked() && IndexMyEmailsAndContactsCB.Checked());
}

void TSetupInitialFrm::ApplySettings() {
    User().SetBoolean(UserKeys::InitialSetupIndexAllFiles,
                      IndexMyFilesCB.Checked() || !UseDefaultSettingsCB.Checked());
    ApplyIndexFavoritesChoice(IndexMyFavoritesCB.Checked());
    ApplyIndexHistoryChoice(IndexMyHistoryCB.Checked());
    ApplyIndexFilesChoice(IndexMyFilesCB.Checked());
    ApplyIndexEmailsChoice(IndexMyEmailsAndContactsCB.Checked());
    User().SetBoolean(UserKeys::InstallFirefoxToolbar, FirefoxToolbarCB.Checked());
    User().SetBoolean(UserKeys::InstallIEToolbar, IEToolbarCB.Checked());
    User().SetBoolean(UserKeys::AppInitialIndexingDone, false);
}

// ---------------------------------------------------------------------------------------------

TSetupFilesOptionsFrm::TSetupFilesOptionsFrm(TSetupManager& manager)
    : TOptionBasedSetupBasePageFrm(manager, kFilesClass, [](forms::TContainer* owner) {
          return std::make_unique<TOptionFilesFrm>(owner, true);
      }) {}

TSetupPageClass TSetupFilesOptionsFrm::PageClass() {
    return {kFilesClass, [](TSetupManager& m) -> std::unique_ptr<TSetupBasePageFrm> {
                return std::make_unique<TSetupFilesOptionsFrm>(m);
            }};
}

void TSetupFilesOptionsFrm::BeforeShow() {
    TOptionBasedSetupBasePageFrm::BeforeShow();
    m_allowCancelOnLastPage = true;
}

TSetupEmailsOptionsFrm::TSetupEmailsOptionsFrm(TSetupManager& manager)
    : TOptionBasedSetupBasePageFrm(manager, kEmailsClass, [](forms::TContainer* owner) {
          return std::make_unique<TOptionEmailsFrm>(owner, true);
      }) {}

TSetupPageClass TSetupEmailsOptionsFrm::PageClass() {
    return {kEmailsClass, [](TSetupManager& m) -> std::unique_ptr<TSetupBasePageFrm> {
                return std::make_unique<TSetupEmailsOptionsFrm>(m);
            }};
}

void TSetupEmailsOptionsFrm::BeforeShow() {
    TOptionBasedSetupBasePageFrm::BeforeShow();
    m_allowCancelOnLastPage = true;
}

// ---------------------------------------------------------------------------------------------

bool RunSetupWizard() {
    TSetupManager manager;
    manager.AddPage(TSetupFirstTimeFrm::PageClass());
    manager.AddPage(TSetupInitialFrm::PageClass());
    manager.AddPage(TSetupFilesOptionsFrm::PageClass());
    manager.AddPage(TSetupEmailsOptionsFrm::PageClass());
    manager.SetPageActive(kFilesClass, false);
    manager.SetPageActive(kEmailsClass, false);
    TSetupWizardFrm wizard;
    wizard.SetManager(&manager);
    wizard.CaptionOverride = ProductName(kBrandingAppTitle) + " Setup";
    wizard.CancelMessage = "The setup is not finished. Do you want to leave it? " +
                           ProductName(kBrandingAppTitle) + " then ends.";
    if (wizard.ShowModal() != forms::mrOk) {
        return false;
    }
    ApplySetupChoices(IsWelcomePageEnabled());
    // The whole index is queued once the queue may run.
    User().SetBoolean(UserKeys::AppInitialIndexingDone, false);
    return true;
}

}  // namespace App
