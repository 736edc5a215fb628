#include "app/MainWindow.h"
#include "app/options/IndexFolderMove.h"
#include "app/options/OptionGeneralFrm.h"
#include "app/options/OptionsDialog.h"

#include "Zem/ConfigStorage.h"
#include "Zem/ErrorLog.h"
#include "Zem/FileHelpers.h"
#include "Zem/NotificationCtrl.h"
#include "Zem/QuorLog.h"
#include "Zem/StringHelpers.h"
#include "Zem/TempFilesClerk.h"
#include "app/CategoryToolbar.h"
#include "app/InstallActions.h"
#include "app/IntegrationInstaller.h"
#include "app/UpgradeSteps.h"
#include "appconfig/AppConfig.h"
#include "appconfig/BrandedResources.h"
#include "appconfig/Branding.h"
#include "gui/Screen.h"
#include "platform/Launch.h"
#include "platform/RegistryStore.h"
#include "queue/IndexRefresh.h"
#include "queue/PauseConditions.h"
#include "search/MoreResultsBox.h"
#include "search/ResultSearchFrame.h"
#include "services/ExternalBrowsers.h"
#include "toolkit/images/ShellIcons.h"

#include <ctime>
#include "vcl/StringCompare.h"

#include "MainWindowBrand.h"
#include "search/IndexStatusHeader.h"

namespace App {

namespace shell = platform::shell;

namespace {

// Whether the window shows other criteria texts than the screen holds.
bool ShownCriteriaDiffer(const std::vector<std::pair<std::string, std::string>>& shown,
                         const shell::TCategoryScreen& screen) {
    if (shown.size() != screen.criteria.size()) {
        return true;
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const shell::TCriterion& criterion = screen.criteria[i];
        std::string text;
        if (criterion.control != nullptr) {
            text = criterion.controlText ? criterion.controlText() : std::string();
        } else if (criterion.editable && !criterion.text.empty()) {
            text = criterion.text;
        } else if (criterion.selected >= 0 &&
                   static_cast<std::size_t>(criterion.selected) < criterion.choices.size()) {
            text = criterion.choices[static_cast<std::size_t>(criterion.selected)];
        }
        if (shown[i].second != text) {
            return true;
        }
    }
    return false;
}

// The class name a category's frame is stored under in StartupTab ("TFilesSearchFrm").
std::string FrameClassName(const std::string& identifier) {
    std::string name = identifier == "theweb" ? "TheWeb" : identifier;
    if (!name.empty() && name[0] >= 'a' && name[0] <= 'z') {
        name[0] = static_cast<char>(name[0] - 'a' + 'A');
    }
    return "T" + name + "SearchFrm";
}

std::string LocalTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof(text), "%H:%M:%S", &local);
    return text;
}

void LogToDisk(const std::string& line) {
    if (GetAppConfig().UserSection().GetBoolean(UserKeys::LogToDisk)) {
        Zem::GetQuorLog().Log(line);
    }
}

bool Hidden(const char* key) {
    return IsHelpMenuItemVisible(key);
}

// A separator (id 0) shows only between visible entries of its menu.
void TrimSeparators(std::vector<shell::TMenuItem>& menu) {
    for (std::size_t i = 0; i < menu.size(); ++i) {
        if (menu[i].id != 0) {
            continue;
        }
        bool before = false;
        for (std::size_t j = 0; j < i; ++j) {
            before = before || (menu[j].id != 0 && menu[j].visible);
        }
        bool after = false;
        for (std::size_t j = i + 1; j < menu.size() && menu[j].id != 0; ++j) {
            after = after || menu[j].visible;
        }
        menu[i].visible = before && after;
    }
}

}  // namespace

namespace mainwindow {

std::string AppTitle() {
    return GetBrandingConfigLine(kBrandingAppTitle, kProductName);
}

std::string ProductName() {
    return GetBrandingConfigLine(kBrandingProductName, kProductName);
}

}  // namespace mainwindow

using mainwindow::AppTitle;
using mainwindow::LoadBrandedTrayIcons;
using mainwindow::ProductName;

std::vector<TCustomHelpItem> ReadCustomHelpMenu() {
    std::vector<TCustomHelpItem> items;
    std::vector<std::string> lines;
    if (!ReadBrandingIniSection("CustomHelpMenu", lines)) {
        return items;
    }
    for (const std::string& line : lines) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        const std::string value = line.substr(equals + 1);
        const std::size_t bar = value.find('|');
        if (bar == std::string::npos) {
            continue;
        }
        TCustomHelpItem item;
        item.caption = value.substr(0, bar);
        std::string target = value.substr(bar + 1);
        const std::size_t third = target.find('|');
        const bool hasThird = third != std::string::npos;
        if (hasThird) {
            target.resize(third);
        }
        item.target = target;
        item.separatorBefore = items.empty() || hasThird;
        items.push_back(std::move(item));
    }
    return items;
}

TMainFrm::TMainFrm(TMainFrmServices services)
    : m_services(std::move(services)),
      m_window(std::make_unique<shell::TShellMainWindow>(*this)),
      m_tray(std::make_unique<shell::TTrayIcon>(*this)),
      m_status(std::make_unique<shell::TStatusWindow>()),
      m_log(LocalTimeText, LogToDisk) {
    m_window->SetTitle(AppTitle());
    m_status->SetTitle(AppTitle() + " - Index status");
    m_statusHeader = std::make_unique<search::TIndexStatusHeader>("Index status");
    m_status->SetHeader(m_statusHeader->NativeWidget(), search::TIndexStatusHeader::kHeight);
    LoadBrandedTrayIcons(*m_tray);
    m_tray->AddMenuItem(kTrayOpen, "Open " + ProductName());
    m_tray->AddMenuItem(kTrayDetails, "Details...");
    m_tray->AddMenuItem(kTrayPause, "Pause indexing", true);
    m_tray->AddMenuItem(kTrayRefresh, "Refresh the whole index");
    m_tray->AddMenuItem(kTraySearchBand, "Search band");
    m_tray->AddMenuItem(kTrayHelp, "Help");
    if (MenuCommandAvailable(kTrayAbout)) {
        m_tray->AddMenuItem(kTrayAbout, "About...");
    }
    m_tray->AddMenuItem(kTrayExit, "Exit");
    m_pausedByUser = GetAppConfig().UserSection().GetBoolean(UserKeys::IndexingPausedByUser);
    LogIndexingStatus("The program started");
    // What a run that was killed left in the temporary folder goes as the clerk starts.
    Zem::TTempFilesClerk& clerk = Zem::GetTempFilesClerk();
    if (!clerk.IsInitialized()) {
        try {
            clerk.Initialize(new Zem::TRegistryConfigStorage(
                platform::registry::HKEY_CURRENT_USER, true, GetBaseRegistryKey() + "\\TempFiles"));
        } catch (const std::exception& e) {
            Zem::LogError("TMainFrm.FormCreate", e.what());
        }
    }
    auto* notifier = new Zem::TNotifier(&m_notifySender);
    m_notifier = vcl::IPtr<Zem::INotifier>(notifier);
    notifier->RegisterList(
        {search::kNotifySearchBegins, search::kNotifySearchEnds, search::kNotifySearchCleared},
        Zem::MakeNotifyHandler<&TMainFrm::SearchNotified>(this), nullptr);
    notifier->RegisterList({kNotifyCategoryButtonsChanged},
                           Zem::MakeNotifyHandler<&TMainFrm::CategoryButtonsNotified>(this),
                           nullptr);
    notifier->Register(IndexEngine::kNotifyLowDiskSpace,
                       Zem::MakeNotifyHandler<&TMainFrm::LowDiskSpaceNotified>(this), nullptr);
    BuildToolbar();
    m_window->SetLogo(ToolbarLogo());
    SetWebPageHost([this](const std::string& url) { OpenWebPage(url); });
    SetWebNoticeHost([this](const std::string& text) { ShowWebNotice(text); });
    RestoreWindowPlacement();
    LoadStatusImageList();
    // After an uninstallation the integrations are installed again.
    TUpgradeServices upgrade;
    upgrade.runIntegrationAction = m_services.runIntegrationAction;
    ReinstallIntegrationsAfterUninstall(upgrade);
}

TMainFrm::~TMainFrm() {
    m_destroying = true;
    SetWebPageHost(nullptr);
    SetWebNoticeHost(nullptr);
    if (m_webFramesRegistered) {
        // The web frames belong to the search frames' list; the adapters go first.
        for (auto& frame : m_frames) {
            if (!frame->ListsResults()) {
                frame.reset();
            }
        }
        ClearWebSearchFrames();
    }
    StopTimers();
    SetPauseConditions(nullptr);
    if (m_refresh != nullptr) {
        m_refresh->Detach();
    }
    m_hotKeyEngine.reset();  // every key unregistered
    m_notifier = vcl::IPtr<Zem::INotifier>();
}

void TMainFrm::Later(std::function<void()> fn, std::int32_t delayMs) {
    // A call that comes due after the window was destroyed does nothing.
    auto guarded = [alive = std::weak_ptr<bool>(m_alive), fn = std::move(fn)] {
        const std::shared_ptr<bool> living = alive.lock();
        if (living && *living) {
            fn();
        }
    };
    if (m_services.postLater) {
        m_services.postLater(std::move(guarded), delayMs);
    } else {
        shell::Post(std::move(guarded), delayMs);
    }
}

std::string TMainFrm::MenuAddress(std::int32_t id) {
    std::int32_t line = -1;
    switch (id) {
        case kMenuHomePage:
            line = kBrandingHomePageUrl;
            break;
        case kMenuFeedback:
            line = kBrandingFeedbackUrl;
            break;
        case kMenuSupport:
            line = kBrandingSupportUrl;
            break;
        case kMenuPrivacy:
            return GetBrandingConfigLine(kBrandingPrivacyUrl, std::string());
        default:
            return std::string();
    }
    return ExpandBrandingPlaceholders(GetBrandingConfigLine(line, std::string()));
}

bool TMainFrm::MenuCommandAvailable(std::int32_t id) const {
    switch (id) {
        case kMenuOptions:
        case kMenuToolbarOptions:
            return static_cast<bool>(m_services.openOptions);
        case kMenuSoftwareUpdate:
            return static_cast<bool>(m_services.checkForUpdates);
        case kMenuReportProblem:
            return static_cast<bool>(m_services.reportProblem);
        case kMenuAbout:
        case kTrayAbout:
            return static_cast<bool>(m_services.showAbout);
        case kMenuHomePage:
        case kMenuFeedback:
        case kMenuSupport:
        case kMenuPrivacy:
            return !MenuAddress(id).empty();
        default:
            return true;
    }
}

void TMainFrm::BuildToolbar() {
    TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
    const auto anyOn = [&user](std::int32_t first, std::int32_t last) {
        for (std::int32_t key = first; key <= last; ++key) {
            if (user.GetBoolean(key)) {
                return true;
            }
        }
        return false;
    };
    const bool mail = user.GetBoolean(UserKeys::IndexOutlookMails) ||
                      user.GetBoolean(UserKeys::IndexOutlookExpressMails) ||
                      user.GetBoolean(UserKeys::IndexThunderbirdMails) ||
                      user.GetBoolean(UserKeys::IndexEudoraMails);
    const bool contacts = anyOn(UserKeys::IndexContactsOutlook, UserKeys::IndexContactsThunderbird);
    const bool favorites = anyOn(UserKeys::IndexFavoritesIE, UserKeys::IndexFavoritesOpera);
    const bool history = anyOn(UserKeys::IndexHistoryIE, UserKeys::IndexHistoryOpera);
    const auto refresh = [](std::int32_t topic, const std::string& caption, bool enabled) {
        shell::TMenuItem item;
        item.id = kMenuRefreshTopic + topic;
        item.caption = caption;
        item.enabled = enabled;
        return item;
    };
    // An entry shows only when what it runs is there (its separators are trimmed after).
    const auto entry = [this](std::int32_t id, const std::string& caption, bool visible = true) {
        shell::TMenuItem item;
        item.id = id;
        item.caption = caption;
        item.visible = visible && (id == 0 || MenuCommandAvailable(id));
        return item;
    };
    shell::TMenuItem pause = entry(kMenuPause, "Pause indexing");
    pause.checkable = true;
    pause.checked = IsIndexingPaused();
    const bool browserFirst = user.GetInteger(UserKeys::IndexBrowser) != 0;
    std::vector<shell::TMenuItem> options = {
        entry(kMenuOptions, "Options..."),
        entry(0, std::string()),
        pause,
        entry(kMenuDetails, "Indexing details..."),
        entry(0, std::string()),
        entry(kMenuRefreshAll, "Refresh the whole index"),
        refresh(3, "Refresh files", true),
        refresh(0, "Refresh music", true),
        refresh(1, "Refresh pictures", true),
        refresh(2, "Refresh videos", true),
        refresh(6, "Refresh e-mails", mail),
        refresh(7, "Refresh contacts", contacts),
        refresh(4, browserFirst ? "Refresh bookmarks" : "Refresh favorites", favorites),
        refresh(5, "Refresh history", history),
        entry(0, std::string()),
        entry(kMenuExit, "Exit")};
    TrimSeparators(options);
    m_window->SetToolbarButton(kOptionsButton, "Options", options);

    // The Help menu, as the brand trims and extends it.
    std::vector<shell::TMenuItem> help = {
        entry(kMenuHelp, "Help contents", !Hidden("HideHelp")),
        entry(0, std::string()),
        entry(kMenuHomePage, "Home page", !Hidden("HideHomePage")),
        entry(kMenuFeedback, "Send feedback", !Hidden("HideFeedBack")),
        entry(kMenuSupport, "On-line support", !Hidden("HideOnlineSupport")),
        entry(0, std::string()),
        entry(kMenuSoftwareUpdate, "Check for updates", !Hidden("HideSoftwareUpdate")),
        entry(kMenuPrivacy, "Privacy", !Hidden("HidePrivacy")),
        entry(kMenuReportProblem, "Report a problem", !Hidden("HideReportProblem")),
        entry(kMenuToolbarOptions, "Toolbar options...",
              (GetQuorInstalledComponents() & 0x80) != 0),
        entry(0, std::string()),
        entry(kMenuAbout, "About...", !Hidden("HideAbout")),
    };
    TrimSeparators(help);
    m_customHelp = ReadCustomHelpMenu();
    for (std::size_t i = 0; i < m_customHelp.size(); ++i) {
        if (m_customHelp[i].separatorBefore) {
            help.push_back(entry(0, std::string()));
        }
        help.push_back(
            entry(kMenuCustomHelp + static_cast<std::int32_t>(i), m_customHelp[i].caption));
    }
    m_window->SetToolbarButton(kHelpButton, "Help", help);
    UpdateCategoryButtons();
}

void TMainFrm::UpdateCategoryButtons() {
    TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
    const bool captions = user.GetBoolean(UserKeys::ShowToolbarCaptions);
    m_window->SetToolbarButtonIcon(kOptionsButton, ApplicationPicture(toolkit::kIconOptions));
    m_window->SetToolbarButtonIcon(kHelpButton, ApplicationPicture(toolkit::kIconHelp));
    m_window->SetToolbarCaptionsShown(captions);
    m_window->SetToolbarButtonVisible(kHelpButton, user.GetBoolean(UserKeys::ShowHelpButton));
    if (m_frames.empty()) {
        return;
    }
    m_window->SetCategoryButtons(BuildCategoryButtons(m_frames, m_positions), captions);
    m_window->SetCategoryButtonDown(m_window->HostedView() != nullptr ? -1 : ActiveCategoryIndex());
}

void TMainFrm::RegisterHotKey() {
    if (!m_services.hotKeys) {
        return;
    }
    if (!m_hotKeyEngine) {
        m_hotKeyEngine = std::make_unique<toolkit::THotKeyEngine>(m_services.hotKeys);
        m_hotKeyEngine->OnHotKey = [this](toolkit::THotKeyEngine&, std::int32_t) {
            ShowMainWindow(true);
        };
    }
    m_hotKeyEngine->SetActive(false);
    m_hotKeyEngine->Clear();
    TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
    if (!user.GetBoolean(UserKeys::UseRQMWinkeyShortcuts)) {
        return;
    }
    toolkit::TSysHotKey& item = m_hotKeyEngine->Add();
    item.SetIdent(0);
    item.SetModifiers(platform::kModWin);
    item.SetVirtKey(static_cast<std::uint16_t>(user.GetInteger(UserKeys::RQMWinKeyShortcut)));
    m_hotKeyEngine->SetActive(true);
    if (!item.Registered()) {
        Zem::LogError("HotKey", m_services.hotKeys->LastError());
    }
}

void TMainFrm::OpenOptions(std::int32_t page) {
    if (m_optionsOpen || m_destroying) {
        return;
    }
    m_optionsOpen = true;
    auto before = std::make_unique<Crawlers::TConfigSnapshot>();
    bool snapshot = true;
    try {
        before->LoadFromConfig();
    } catch (const std::exception& error) {
        // Taken as no options: the index then follows whatever the dialog stores.
        before = std::make_unique<Crawlers::TConfigSnapshot>();
        snapshot = false;
        LogIndexingStatus(std::string("The options could not be read: ") + error.what());
    }
    // A page's refresh link starts its refresh itself: indexing resumes, and the options as
    // saved by the link become those OK compares with.
    SetRefreshLinkHandler([this, &before, &snapshot](TRefreshLink) {
        SetPausedByUser(false);
        try {
            before->LoadFromConfig();
            snapshot = true;
        } catch (const std::exception&) {
            snapshot = false;
        }
    });
    // The general page's clear-history link empties every category's remembered searches.
    TOptionGeneralFrm::SetSearchHistoryClearer([this] {
        for (const std::unique_ptr<ISearchFrame>& frame : m_frames) {
            frame->ClearSearchHistory();
        }
    });
    bool ok = false;
    try {
        ok = m_services.openOptions && m_services.openOptions(page);
    } catch (const std::exception& error) {
        LogIndexingStatus(std::string("The options dialog failed: ") + error.what());
    }
    TOptionGeneralFrm::SetSearchHistoryClearer(nullptr);
    SetRefreshLinkHandler(nullptr);
    if (ok) {
        bool changed = !snapshot;
        try {
            Crawlers::TConfigSnapshot after;
            after.LoadFromConfig();
            changed = !snapshot || !before->SameAs(after);
        } catch (const std::exception&) {
            changed = true;
        }
        if (changed && m_services.optionsChanged) {
            m_services.optionsChanged(std::move(before));
        }
        ApplyAutostartChoice(Zem::GetCurrentModuleFileName());
        BuildToolbar();
        if (changed && PausedByUser() &&
            shell::ShowMessageBox(AppTitle(), "Indexing is paused. Resume it now?",
                                  shell::TBoxKind::kQuestion) == 1) {
            SetPausedByUser(false);
        }
        UpdateStatus();
        RegisterHotKey();
    }
    m_optionsOpen = false;
    // A new data folder taken at once: the program ends and starts again (the move is made
    // before the index opens).
    if (RestartRequested()) {
        Quit();
        return;
    }
    // Whatever the dialog changed, the queue follows the conditions as they are now.
    if (m_conditions != nullptr) {
        PauseConditionsChanged();
    }
}

void TMainFrm::RegisterSearchFrames(const std::vector<std::string>& identifiers) {
    const std::vector<std::pair<std::string, std::int32_t>> positions = SearchFramePositions();
    const auto positionOf = [&positions](const std::string& identifier) {
        for (const auto& [id, position] : positions) {
            if (id == identifier) {
                return position;
            }
        }
        return 0;
    };
    for (const std::string& identifier : identifiers) {
        if (!IsCategoryVisibleByBrand(identifier) || IndexOf(identifier) >= 0) {
            continue;
        }
        const std::int32_t position = positionOf(identifier);
        std::vector<std::unique_ptr<ISearchFrame>> frames;
        if (identifier == "theweb") {
            if (m_webFramesRegistered) {
                continue;
            }
            m_webFramesRegistered = true;
            frames = CreateWebSearchFrames(position);
        } else if (auto frame = CreateSearchFrame(identifier)) {
            frames.push_back(std::move(frame));
        }
        for (auto& frame : frames) {
            const std::int32_t index = m_window->AddCategory(frame->Caption());
            // The frame's own screen goes into its tab as soon as the frame is made: at once,
            // or when its tab first shows or a call first reaches it.
            frame->SetBuiltHost([this, index, built = frame.get()] {
                shell::TCategoryScreen screen;
                if (m_destroying || !built->Screen(screen)) {
                    return;
                }
                m_window->SetCategoryScreen(index, screen);
                built->SetPreviewHost([this, index](void* preview) {
                    if (!m_destroying) {
                        m_window->SetCategoryPreview(index, preview);
                    }
                });
            });
            // A frame's options link opens the dialog once its own click has returned.
            frame->SetOptionsHost([this](std::int32_t page) {
                if (!m_destroying) {
                    OpenOptionsLater(page);
                }
            });
            TSearchFrameHost host;
            host.windowInFront = [this] { return IsFormVisible(); };
            // The frame's page shows while its category is active and no hosted view covers it.
            host.frameShown = [this, index] {
                return IsFormVisible() && m_activeCategory == index &&
                       m_window->HostedView() == nullptr;
            };
            host.refreshTopic = [this](std::int32_t topic) {
                if (!m_destroying && m_services.refreshTopic) {
                    m_services.refreshTopic(topic, false);
                }
            };
            frame->SetFrameHost(std::move(host));
            m_frames.push_back(std::move(frame));
            m_positions.push_back(position);
        }
    }
    UpdateCategoryButtons();
}

std::int32_t TMainFrm::StartupCategoryIndex() const {
    const std::string startup = GetAppConfig().UserSection().GetString(UserKeys::StartupTab);
    std::int32_t active = -1;
    for (std::size_t i = 0; i < m_frames.size(); ++i) {
        if (FrameClassName(m_frames[i]->Identifier()) == startup) {
            active = static_cast<std::int32_t>(i);
        }
    }
    for (std::size_t i = 0; i < m_frames.size() && active < 0; ++i) {
        if (m_frames[i]->ListsResults()) {
            active = static_cast<std::int32_t>(i);
        }
    }
    return active;
}

void TMainFrm::Start(bool tray) {
    // An index made anew at this start is indexed whole; one kept is compacted when worth it.
    if (m_services.indexWasReset && m_services.indexWasReset()) {
        if (m_services.refreshResetIndex) {
            m_services.refreshResetIndex();
        }
    } else if (m_services.queueIndexShrink) {
        m_services.queueIndexShrink();
    }
    ActivateCategory(StartupCategoryIndex());
    const bool hideIcon = GetAppConfig().UserSection().GetBoolean(UserKeys::HideSysTrayIcon);
    m_tray->SetVisible(!hideIcon);
    UpdateStatus();
    UpdatePauseChecks();
    RegisterHotKey();
    ApplyBrandedColors();
    if (tray) {
        MinimizeToTray(true);
    } else {
        ShowMainWindow(true);
    }
    ApplySleepTime();
    // The foreground check runs every second; an activation change checks at once.
    m_activationWatch =
        std::make_unique<shell::TActivationWatch>([this](bool) { CheckForeground(); });
    StartAppFocusTimer();
    Later([this] { ShowStartupDialogs(); }, 5000);
    // The queue was created paused: it runs as soon as no condition holds it.
    if (m_conditions != nullptr && !m_conditions->IsPaused()) {
        PauseConditionsChanged();
    }
}

void TMainFrm::FormShown() {
    SetPauseFlag(IndexEngine::kFlagInTray, false);
    if (m_activeCategory < 0) {
        // Cleared while in the notification area: the start-up category again.
        ActivateCategory(StartupCategoryIndex());
    }
    CheckForeground();
    if (m_lowDiskWarningPending) {
        // Shown from the loop: the window is up first.
        Later(
            [this] {
                if (m_lowDiskWarningPending && IsFormVisible()) {
                    ShowLowDiskSpaceWarning();
                }
            },
            0);
    }
    if (m_shownOnce) {
        return;
    }
    m_shownOnce = true;
    TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
    if (!user.GetBoolean(UserKeys::DisplayWelcomePage)) {
        return;
    }
    user.SetBoolean(UserKeys::DisplayWelcomePage, false);
    Later(
        [this] {
            const std::string url = ExpandBrandingPlaceholders(
                GetBrandingConfigLine(kBrandingWelcomeUrl, std::string()));
            if (url.empty() || m_destroying) {
                return;
            }
            if (m_services.openUrlInBrowser) {
                m_services.openUrlInBrowser(url);
            } else {
                Services::OpenURLInBrowser(url);
            }
        },
        1500);
}

std::int32_t TMainFrm::IndexOf(const std::string& identifier) const {
    for (std::size_t i = 0; i < m_frames.size(); ++i) {
        if (vcl::SameText(m_frames[i]->Identifier(), identifier)) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

std::int32_t TMainFrm::ActiveCategoryIndex() const {
    return m_activeCategory;
}

std::string TMainFrm::ActiveCategory() const {
    const std::int32_t index = ActiveCategoryIndex();
    return index >= 0 && index < static_cast<std::int32_t>(m_frames.size())
               ? m_frames[static_cast<std::size_t>(index)]->Identifier()
               : std::string();
}

void TMainFrm::ActivateCategory(std::int32_t index) {
    if (m_activating) {
        return;
    }
    if (index < 0) {
        // No category stays active: the frame stops asking for other categories.
        if (m_activeCategory >= 0) {
            ISearchFrame& previous = *m_frames[static_cast<std::size_t>(m_activeCategory)];
            previous.SetCrossCategoryHandler(nullptr);
            previous.Deactivate();
        }
        m_activeCategory = -1;
        m_window->SetCategoryButtonDown(-1);
        return;
    }
    if (index >= static_cast<std::int32_t>(m_frames.size())) {
        return;
    }
    // Only the categories that search the index are shown as pages.
    if (!m_frames[static_cast<std::size_t>(index)]->ListsResults()) {
        index = -1;
        for (std::size_t i = 0; i < m_frames.size() && index < 0; ++i) {
            if (m_frames[i]->ListsResults()) {
                index = static_cast<std::int32_t>(i);
            }
        }
        if (index < 0) {
            return;
        }
    }
    m_activating = true;
    const std::int32_t previous = m_activeCategory;
    if (m_activeCategory >= 0 && m_activeCategory != index) {
        m_frames[static_cast<std::size_t>(m_activeCategory)]->SetCrossCategoryHandler(nullptr);
    }
    m_activeCategory = index;
    m_window->SetCategoryButtonDown(index);
    m_window->ActivateCategory(index);
    m_frames[static_cast<std::size_t>(index)]->SetCrossCategoryHandler(
        [this](const std::string& identifier, const std::string& query) {
            RequestSearchInCategory(identifier, query);
        });
    if (previous != index) {
        m_frames[static_cast<std::size_t>(index)]->Activated();
    }
    // The category shown takes over the query of the one shown before, when the user keeps
    // the words across tabs and the previous one has any.
    if (previous != index && previous >= 0 &&
        previous < static_cast<std::int32_t>(m_frames.size()) &&
        GetAppConfig().UserSection().GetBoolean(UserKeys::KeepKeywordsInTabs)) {
        const std::string query = m_frames[static_cast<std::size_t>(previous)]->QueryText();
        if (!query.empty()) {
            m_frames[static_cast<std::size_t>(index)]->SetQueryText(query);
        }
    }
    m_activating = false;
    GetAppConfig().UserSection().SetString(
        UserKeys::StartupTab,
        FrameClassName(m_frames[static_cast<std::size_t>(index)]->Identifier()));
    ShowFrameResults(index);
}

void TMainFrm::ShowFrameResults(std::int32_t index) {
    ISearchFrame& frame = *m_frames[static_cast<std::size_t>(index)];
    m_window->SetQuery(index, frame.QueryText());
    // A query may fill criteria (a sender term fills the e-mails tab's sender): the window's
    // criteria show what the frame now searches for.
    shell::TCategoryScreen screen;
    if (m_window->HasCategoryScreen(index) && frame.Screen(screen) &&
        ShownCriteriaDiffer(m_window->Criteria(index), screen)) {
        m_window->SetCategoryScreen(index, screen);
    }
    if (m_window->HasCategoryScreen(index)) {
        // The frame draws its own results; the status bar names what it found.
        UpdateStatusText();
        return;
    }
    const std::vector<std::string> lines = frame.ResultLines();
    m_window->SetResults(index, lines);
    m_window->SetStatusText(0, frame.ListsResults()
                                   ? ResultCountText(static_cast<std::int64_t>(lines.size()))
                                   : std::string());
}

// The count of a category's results in the forms of the frames' own ("1 item", "2 items").
std::string ResultCountText(std::int64_t count) {
    return search::FormatCount(count) + (count == 1 ? " item" : " items");
}

void TMainFrm::UpdateStatusText() {
    const std::int32_t index = ActiveCategoryIndex();
    if (m_destroying || index < 0 || index >= static_cast<std::int32_t>(m_frames.size())) {
        return;
    }
    ISearchFrame& frame = *m_frames[static_cast<std::size_t>(index)];
    std::string text = frame.StatusText();
    if (text.empty() && frame.ListsResults()) {
        text = ResultCountText(static_cast<std::int64_t>(frame.ResultLines().size()));
    }
    m_window->SetStatusText(0, text);
}

void TMainFrm::SearchNotified(std::int32_t id, vcl::TObject*,
                              const std::vector<vcl::TObject*>& args) {
    // An update run (its argument true) that begins leaves the text as it is.
    if (id == search::kNotifySearchBegins && !args.empty()) {
        const auto* update = dynamic_cast<const Zem::TBooleanWrapper*>(args[0]);
        if (update != nullptr && update->value) {
            return;
        }
    }
    UpdateStatusText();
}

void TMainFrm::CategoryButtonsNotified(std::int32_t, vcl::TObject*,
                                       const std::vector<vcl::TObject*>&) {
    if (!m_destroying) {
        UpdateCategoryButtons();
    }
}

bool TMainFrm::IsFormVisible() const {
    return !m_destroying && m_window->IsShown() && !m_window->IsMinimized();
}

// What was searched does not stay on screen while the program waits in the background.
void TMainFrm::ResetIndexSearches() {
    for (std::size_t i = 0; i < m_frames.size(); ++i) {
        ISearchFrame& frame = *m_frames[i];
        // A frame not made yet has searched nothing.
        if (!frame.ListsResults() || !frame.Built()) {
            continue;
        }
        frame.ResetSearch();
        const auto index = static_cast<std::int32_t>(i);
        m_window->SetQuery(index, frame.QueryText());
        shell::TCategoryScreen screen;
        if (!m_window->HasCategoryScreen(index)) {
            m_window->SetResults(index, frame.ResultLines());
        } else if (frame.Screen(screen)) {
            m_window->SetCategoryScreen(index, screen);  // the criteria as reset
        }
    }
    UpdateStatusText();
}

void TMainFrm::Quit() {
    if (m_closing) {
        return;
    }
    m_closing = true;
    if (m_services.notifyClients) {
        m_services.notifyClients("quit", false);
    }
    m_tray->SetVisible(false);
    m_window->Hide();
    if (m_services.quit) {
        m_services.quit();
    }
}

void TMainFrm::ShowMainWindow(bool) {
    if (m_closing || m_destroying) {
        return;
    }
    StopMinimizedViewClearTimer();
    const bool wasHidden = !IsFormVisible();
    m_window->Show();
    if (wasHidden) {
        for (const std::unique_ptr<ISearchFrame>& frame : m_frames) {
            frame->WindowShown();
        }
    }
    FormShown();
}

void TMainFrm::ExecuteCommandLineText(const std::string& text) {
    ExecuteCommandLine(ParametersOfText(text));
}

void TMainFrm::ExecuteCommandLine(const std::vector<std::string>& parameters) {
    using Kind = TWindowCommand::Kind;
    const TWindowCommand command = ParseWindowCommand(parameters);
    switch (command.kind) {
        case Kind::kOption:
            OpenOptionsLater(command.page);
            break;
        case Kind::kShowAbout:
            ShowAboutLater();
            break;
        case Kind::kStartIndexing:
            if (IsIndexingPaused()) {
                SetPausedByUser(false);
                UpdateStatus();
            }
            break;
        case Kind::kStopIndexing:
            if (!IsIndexingPaused()) {
                SetPausedByUser(true);
                UpdateStatus();
            }
            break;
        case Kind::kExit:
            Quit();
            break;
        case Kind::kCategory: {
            const std::int32_t index = IndexOf(command.identifier);
            if (index < 0) {
                break;
            }
            ShowMainWindow(false);
            ActivateCategory(index);
            m_frames[static_cast<std::size_t>(index)]->SetEncodedQueryText(command.query);
            ShowFrameResults(index);
            break;
        }
        case Kind::kSearch: {
            ShowMainWindow(false);
            std::int32_t index = ActiveCategoryIndex();
            const std::string startup =
                GetAppConfig().UserSection().GetString(UserKeys::StartupTab);
            for (std::size_t i = 0; i < m_frames.size(); ++i) {
                if (FrameClassName(m_frames[i]->Identifier()) == startup) {
                    index = static_cast<std::int32_t>(i);
                }
            }
            if (index >= 0) {
                ActivateCategory(index);
                m_frames[static_cast<std::size_t>(index)]->SetEncodedQueryText(command.query);
                ShowFrameResults(index);
            }
            break;
        }
        case Kind::kNone:
            break;
    }
}

bool TMainFrm::SearchInCategory(const std::string& identifier, const std::string& query,
                                bool activate, std::string* error) {
    const std::int32_t index = IndexOf(identifier);
    if (index < 0) {
        return false;
    }
    if (activate) {
        ActivateCategory(index);
    }
    // The automation search runs the query at once, so that its results can be read. The
    // automation and the other tabs hand over the query as typed, blanks, minus signs and
    // quotes included: only the command line wraps it in quotes of its own to decode.
    // A query that does not parse is told to the caller and shown in the status bar; no box
    // waits for a click (an automation call is answered at once).
    const std::string failure = m_frames[static_cast<std::size_t>(index)]->SearchQueryText(query);
    ShowFrameResults(index);
    if (!failure.empty()) {
        Zem::LogError("TMainFrm.SearchInCategory", identifier + ": " + failure);
        if (error != nullptr) {
            *error = failure;
        }
        return false;
    }
    return true;
}

bool TMainFrm::SearchWeb(std::int32_t webTabIndex, const std::string& query) {
    std::int32_t index = IndexOf("theweb");
    for (std::size_t i = 0; i < m_frames.size() && index < 0; ++i) {
        if (!m_frames[i]->ListsResults() && m_frames[i]->WebTabIndex() == webTabIndex) {
            index = static_cast<std::int32_t>(i);
        }
    }
    if (index < 0) {
        return false;
    }
    m_frames[static_cast<std::size_t>(index)]->SetPendingQuery(query);
    return true;
}

void TMainFrm::CategoryButtonClicked(std::int32_t index) {
    if (m_destroying || index < 0 || index >= static_cast<std::int32_t>(m_frames.size())) {
        return;
    }
    ISearchFrame& frame = *m_frames[static_cast<std::size_t>(index)];
    if (frame.ListsResults()) {
        ActivateCategory(index);
        return;
    }
    std::string report = frame.ReportName();
    if (report.empty()) {
        report = WithoutAccelerator(frame.Caption());
    }
    if (m_services.usageReport) {
        m_services.usageReport("Search", report);
    }
    const std::int32_t active = ActiveCategoryIndex();
    frame.TakeOverQuery(active >= 0 && active < static_cast<std::int32_t>(m_frames.size())
                            ? m_frames[static_cast<std::size_t>(active)]->QueryText()
                            : std::string());
}

void TMainFrm::LogoClicked() {
    ShowMainWindow(true);
    ShowAboutLater();
}

// The widget that shows a web category's page or notice: the hook's, else the window's own
// view, made on first use, after show has given it what to show.
void* TMainFrm::WebPageWidget(const std::function<void*(const std::string&)>& hook,
                              const std::string& what,
                              const std::function<void(TWebPageView&)>& show) {
    if (hook) {
        return hook(what);
    }
    if (!m_webView) {
        m_webView = std::make_unique<TWebPageView>(m_services.openUrlInBrowser);
    }
    show(*m_webView);
    return m_webView->NativeWidget();
}

// The web category's notice in the window's own view: a page of the program's, no request.
void TMainFrm::ShowWebNotice(const std::string& text) {
    if (m_destroying) {
        return;
    }
    void* view = WebPageWidget(m_services.showWebNotice, text,
                               [&text](TWebPageView& page) { page.ShowNotice(text); });
    if (view != nullptr) {
        m_window->ShowHostedView(view);
        // As beside a web page: no category page shows, no category button stays down, and no
        // category's count stays in the status bar.
        m_window->SetCategoryButtonDown(-1);
        m_window->SetStatusText(0, std::string());
    }
}

void TMainFrm::OpenWebPage(const std::string& url) {
    if (m_destroying) {
        return;
    }
    if (!IsWebPageAddress(url)) {
        LogIndexingStatus("Not opened (no web address): " + url);
        return;
    }
    void* view = WebPageWidget(m_services.showWebPage, url,
                               [&url](TWebPageView& page) { page.Navigate(url); });
    if (view != nullptr) {
        m_window->ShowHostedView(view);
        // No category page shows beside the web page: no category button stays down, and no
        // category's count stays in the status bar.
        m_window->SetCategoryButtonDown(-1);
        m_window->SetStatusText(0, std::string());
        return;
    }
    if (m_services.openUrlInBrowser) {
        m_services.openUrlInBrowser(url);
    } else {
        Services::OpenURLInBrowser(url);
    }
}

void TMainFrm::OpenOptionsLater(std::int32_t page) {
    LogIndexingStatus("Options page " + std::to_string(page) + " requested");
    Later([this, page] { OpenOptions(page); }, 55);
}

void TMainFrm::ShowAboutLater() {
    if (m_services.showAbout) {
        Later([this] { m_services.showAbout(m_window->NativeWidget()); }, 50);
    }
}

std::string TMainFrm::DialogsUnseenReason() const {
    if (gui::BoxesSeen()) {
        return {};
    }
    return gui::DisplayUnseen()
               ? "Not shown: the program runs on a display that nobody sees (VREL_DISPLAY_UNSEEN=1)"
               : "Not shown: the program runs without a display on screen (an offscreen platform)";
}

std::int32_t TMainFrm::ApplicationHandle() const {
    return m_window->Handle();
}

std::int32_t TMainFrm::ActiveSearchControlHandle() const {
    return m_window->SearchControlHandle();
}

TIndexingState TMainFrm::QueueState() const {
    return m_services.queueState ? m_services.queueState() : TIndexingState::kIdle;
}

IResultFrame* TMainFrm::FindResultFrame(const std::string& identifier) {
    const std::int32_t index = IndexOf(identifier);
    if (index < 0 || !m_frames[static_cast<std::size_t>(index)]->ListsResults()) {
        return nullptr;
    }
    return m_frames[static_cast<std::size_t>(index)].get();
}

void TMainFrm::CategoryChanged(std::int32_t index) {
    ActivateCategory(index);
}

void TMainFrm::SearchRequested(std::int32_t index, const std::string& query) {
    if (index < 0 || index >= static_cast<std::int32_t>(m_frames.size())) {
        return;
    }
    m_frames[static_cast<std::size_t>(index)]->QueryEntered(query);
    ShowFrameResults(index);
}

void TMainFrm::RefreshRequested() {
    const std::int32_t index = ActiveCategoryIndex();
    if (!m_destroying && index >= 0 && index < static_cast<std::int32_t>(m_frames.size())) {
        m_frames[static_cast<std::size_t>(index)]->RefreshResults();
    }
}

// Every shortcut key of the window goes to the category shown.
bool TMainFrm::ShortcutPressed(std::uint16_t virtualKey, bool shift, bool ctrl, bool alt) {
    const std::int32_t index = ActiveCategoryIndex();
    if (m_destroying || index < 0 || index >= static_cast<std::int32_t>(m_frames.size())) {
        return false;
    }
    return m_frames[static_cast<std::size_t>(index)]->HandleShortcut(virtualKey, shift, ctrl, alt);
}

void TMainFrm::HelpRequested(std::int32_t buttonContext) {
    std::int32_t context = buttonContext;
    const std::int32_t active = ActiveCategoryIndex();
    if (context == 0 && active >= 0 && active < static_cast<std::int32_t>(m_frames.size())) {
        context = m_frames[static_cast<std::size_t>(active)]->HelpContext();
    }
    bool callHelp = false;
    GetHelpCtrl().OnHelp(1, context != 0 ? context : kHelpContents, callHelp);
}

void TMainFrm::QueryTyped(std::int32_t index, const std::string& text) {
    if (index >= 0 && index < static_cast<std::int32_t>(m_frames.size())) {
        m_frames[static_cast<std::size_t>(index)]->QueryTyped(text);
    }
}

void TMainFrm::CloseRequested() {
    if (m_closing) {
        return;
    }
    MinimizeToTray(false);
}

void TMainFrm::MenuCommand(std::int32_t id) {
    const auto open = [this](const std::string& target) {
        if (target.empty()) {
            return;
        }
        if (m_services.openDocument) {
            m_services.openDocument(target);
        } else {
            platform::SpawnDetached({"xdg-open", target});
        }
    };
    if (id >= kMenuCustomHelp &&
        id < kMenuCustomHelp + static_cast<std::int32_t>(m_customHelp.size())) {
        open(ResolveBrandingPath(
            m_customHelp[static_cast<std::size_t>(id - kMenuCustomHelp)].target));
        return;
    }
    if (id >= kMenuRefreshTopic && id <= kMenuRefreshTopic + 7) {
        RefreshTopic(id - kMenuRefreshTopic, true);
        return;
    }
    switch (id) {
        case kMenuOptions:
            OpenOptions(0);
            break;
        case kMenuToolbarOptions:
            OpenOptions(4);
            break;
        case kMenuPause:
            TrayCommand(kTrayPause);
            break;
        case kMenuDetails:
            ShowIndexStatusWindow();
            break;
        case kMenuRefreshAll:
            RefreshTopic(-1, true);
            break;
        case kMenuExit:
            StoreWindowPlacement();
            Quit();
            break;
        case kMenuHelp: {
            bool callHelp = false;
            GetHelpCtrl().OnHelp(1, kHelpContents, callHelp);
            break;
        }
        case kMenuHomePage:
        case kMenuFeedback:
        case kMenuSupport:
        case kMenuPrivacy:
            open(MenuAddress(id));
            break;
        case kMenuSoftwareUpdate:
            if (m_services.checkForUpdates) {
                m_services.checkForUpdates();
            }
            break;
        case kMenuReportProblem:
            if (m_services.reportProblem) {
                m_services.reportProblem();
            }
            break;
        case kMenuAbout:
            if (m_services.showAbout) {
                m_services.showAbout(m_window->NativeWidget());
            }
            break;
        default:
            break;
    }
}

}  // namespace App
