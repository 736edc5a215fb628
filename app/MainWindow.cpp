#include "app/MainWindow.h"

#include "appconfig/AppConfig.h"
#include "appconfig/Branding.h"
#include "Zem/QuorLog.h"
#include "Zem/StringHelpers.h"

#include <ctime>
#include "vcl/StringCompare.h"

namespace App {

namespace shell = platform::shell;

namespace {

// The class name a category's frame is stored under in StartupTab ("TFilesSearchFrm").
std::string FrameClassName(const std::string& identifier) {
    std::string name = identifier == "theweb" ? "TheWeb" : identifier;
    if (!name.empty() && name[0] >= 'a' && name[0] <= 'z') {
        name[0] = static_cast<char>(name[0] - 'a' + 'A');
    }
    return "T" + name + "SearchFrm";
}

std::string ProductName() {
    return GetBrandingConfigLine(kBrandingProductName, kProductName);
}

std::string LocalTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm local {};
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

std::string AppTitle() {
    return GetBrandingConfigLine(kBrandingAppTitle, kProductName);
}

}  // namespace

TMainFrm::TMainFrm(TMainFrmServices services)
    : m_services(std::move(services)),
      m_window(std::make_unique<shell::TShellMainWindow>(*this)),
      m_tray(std::make_unique<shell::TTrayIcon>(*this)),
      m_status(std::make_unique<shell::TStatusWindow>()),
      m_log(LocalTimeText, LogToDisk) {
    m_window->SetTitle(AppTitle());
    m_status->SetTitle(AppTitle() + " - Index status");
    m_tray->AddMenuItem(kTrayOpen, "Open " + ProductName());
    m_tray->AddMenuItem(kTrayDetails, "Details...");
    m_tray->AddMenuItem(kTrayPause, "Pause indexing", true);
    m_tray->AddMenuItem(kTrayRefresh, "Refresh the whole index");
    m_tray->AddMenuItem(kTrayHelp, "Help");
    m_tray->AddMenuItem(kTrayAbout, "About...");
    m_tray->AddMenuItem(kTrayExit, "Exit");
    m_pausedByUser = GetAppConfig().UserSection().GetBoolean(UserKeys::IndexingPausedByUser);
    LogIndexingStatus("Indexing started");
}

TMainFrm::~TMainFrm() {
    m_destroying = true;
}

void TMainFrm::RegisterSearchFrames(const std::vector<std::string>& identifiers) {
    for (const std::string& identifier : identifiers) {
        if (!IsCategoryVisibleByBrand(identifier) || IndexOf(identifier) >= 0) {
            continue;
        }
        auto frame = CreateSearchFrame(identifier);
        m_window->AddCategory(frame->Caption());
        m_frames.push_back(std::move(frame));
    }
}

void TMainFrm::Start(bool tray) {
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
    ActivateCategory(active);
    const bool hideIcon = GetAppConfig().UserSection().GetBoolean(UserKeys::HideSysTrayIcon);
    m_tray->SetVisible(!hideIcon);
    UpdateStatus();
    if (tray) {
        MinimizeToTray(true);
    } else {
        ShowMainWindow(true);
    }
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
    return m_window->ActiveCategory();
}

std::string TMainFrm::ActiveCategory() const {
    const std::int32_t index = ActiveCategoryIndex();
    return index >= 0 && index < static_cast<std::int32_t>(m_frames.size())
               ? m_frames[static_cast<std::size_t>(index)]->Identifier()
               : std::string();
}

bool TMainFrm::TrayShown() const {
    return m_tray->IsVisible();
}

void TMainFrm::ActivateCategory(std::int32_t index) {
    if (index < 0 || index >= static_cast<std::int32_t>(m_frames.size())) {
        return;
    }
    m_window->ActivateCategory(index);
    GetAppConfig().UserSection().SetString(
        UserKeys::StartupTab, FrameClassName(m_frames[static_cast<std::size_t>(index)]->Identifier()));
    ShowFrameResults(index);
}

void TMainFrm::ShowFrameResults(std::int32_t index) {
    ISearchFrame& frame = *m_frames[static_cast<std::size_t>(index)];
    m_window->SetQuery(index, frame.QueryText());
    const std::vector<std::string> lines = frame.ResultLines();
    m_window->SetResults(index, lines);
    m_window->SetStatusText(0, frame.ListsResults()
                                   ? std::to_string(lines.size()) + " result(s)"
                                   : std::string());
}

bool TMainFrm::IsFormVisible() const {
    return !m_destroying && m_window->IsShown() && !m_window->IsMinimized();
}

void TMainFrm::MinimizeToTray(bool) {
    // The minimise notice and the animation need a notification area; without an icon there
    // (no host, or the icon hidden by the user) the window is minimised and stays reachable.
    if (TrayShown()) {
        m_window->Hide();
    } else {
        if (!m_window->IsShown()) {
            m_window->Show();
        }
        m_window->Minimize();
    }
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
    m_window->Show();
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
            if (m_pausedByUser) {
                SetPausedByUser(false);
                UpdateStatus();
            }
            break;
        case Kind::kStopIndexing:
            if (!m_pausedByUser) {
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
            const std::string startup = GetAppConfig().UserSection().GetString(UserKeys::StartupTab);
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
                                bool activate) {
    const std::int32_t index = IndexOf(identifier);
    if (index < 0) {
        return false;
    }
    if (activate) {
        ActivateCategory(index);
    }
    // The automation search runs the query at once, so that its results can be read.
    m_frames[static_cast<std::size_t>(index)]->SetEncodedQueryText(query);
    ShowFrameResults(index);
    return true;
}

bool TMainFrm::SearchWeb(std::int32_t, const std::string& query) {
    const std::int32_t index = IndexOf("theweb");
    if (index < 0) {
        return false;
    }
    m_frames[static_cast<std::size_t>(index)]->SetQueryText(query);
    return true;
}

void TMainFrm::OpenOptionsLater(std::int32_t page) {
    LogIndexingStatus("Options page " + std::to_string(page) + " requested");
    if (m_services.openOptions) {
        shell::Post([this, page] { m_services.openOptions(page); }, 55);
    }
}

void TMainFrm::ShowAboutLater() {
    if (m_services.showAbout) {
        shell::Post([this] { m_services.showAbout(); }, 50);
    }
}

void TMainFrm::ShowIndexStatusWindow() {
    if (m_log.Shown() && m_status->IsShown()) {
        return;
    }
    m_status.reset(new shell::TStatusWindow());
    m_status->SetTitle(AppTitle() + " - " + m_log.StatusLabel());
    m_log.SetShown(true);
    for (const std::string& line : m_log.Lines()) {
        m_status->AppendLine(line);
    }
    m_status->Show();
}

void TMainFrm::RefreshTopic(std::int32_t topic, bool fullCleanUp) {
    LogIndexingStatus("Refresh of topic " + std::to_string(topic) + " requested");
    if (m_services.refreshTopic) {
        m_services.refreshTopic(topic, fullCleanUp);
    }
}

void TMainFrm::SetPausedByUser(bool paused) {
    m_pausedByUser = paused;
    GetAppConfig().UserSection().SetBoolean(UserKeys::IndexingPausedByUser, paused);
    m_tray->SetMenuItemChecked(kTrayPause, paused);
    if (m_services.applyPause) {
        m_services.applyPause(paused);
    }
    if (m_services.notifyClients) {
        m_services.notifyClients("paused", paused);
    }
}

void TMainFrm::ShowState(const std::string& message, shell::TTrayState state, bool keep) {
    m_window->SetStatusText(1, message);
    LogIndexingStatus(message);
    m_tray->SetState(state);
    m_tray->SetTip(Zem::Trim(ProductName() + "\n" + message));
    if (keep) {
        m_keptMessage = message;
    }
}

void TMainFrm::UpdateStatus() {
    if (m_destroying) {
        return;
    }
    const TIndexingState state = QueueState();
    const std::int32_t pending = m_services.pendingCount ? m_services.pendingCount() : 0;
    if (m_pausedByUser) {
        ShowState("Indexing paused", shell::TTrayState::kPaused, false);
    } else if (state == TIndexingState::kRunning) {
        ShowState("Indexing", shell::TTrayState::kRunning, true);
        m_window->SetStatusText(2, std::to_string(pending) + " item(s) to go");
    } else if (state == TIndexingState::kCommitting) {
        m_window->SetStatusText(2, std::string());
        ShowState("Saving the index", shell::TTrayState::kRunning, true);
    } else {
        m_window->SetStatusText(2, std::string());
        ShowState("The index is up to date", shell::TTrayState::kIdle, true);
    }
}

void TMainFrm::IndexingStateChanged() {
    UpdateStatus();
    if (m_services.notifyClients) {
        m_services.notifyClients("state", m_pausedByUser);
    }
}

void TMainFrm::LogIndexingStatus(const std::string& status) {
    const std::string last = m_log.LastStatus();
    m_log.Log(status);
    if (m_log.Shown() && m_status && m_log.LastStatus() != last && !m_log.Lines().empty()) {
        m_status->AppendLine(m_log.Lines().back());
    }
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
    m_frames[static_cast<std::size_t>(index)]->SetEncodedQueryText(query);
    ShowFrameResults(index);
}

void TMainFrm::CloseRequested() {
    if (m_closing) {
        return;
    }
    MinimizeToTray(false);
}

void TMainFrm::TrayActivated() {
    ShowMainWindow(false);
}

void TMainFrm::TrayCommand(std::int32_t id) {
    switch (id) {
        case kTrayOpen:
            ShowMainWindow(false);
            break;
        case kTrayDetails:
            ShowMainWindow(false);
            ShowIndexStatusWindow();
            break;
        case kTrayPause:
            SetPausedByUser(!m_pausedByUser);
            UpdateStatus();
            break;
        case kTrayRefresh:
            RefreshTopic(-1, false);
            break;
        case kTrayHelp: {
            bool callHelp = false;
            GetHelpCtrl().OnHelp(1, 0, callHelp);
            break;
        }
        case kTrayAbout:
            ShowAboutLater();
            break;
        case kTrayExit:
            Quit();
            break;
        default:
            break;
    }
}

}  // namespace App
