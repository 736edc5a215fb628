// The main window: one tab per search category (frames from the search-frame seam), the status
// bar with the indexing message, the notification-area icon with its menu, minimising to it,
// the index status window, and the command words of a command line or a second start.
// Where no notification-area host exists the window minimises instead of hiding, so that it
// can always be brought back.
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandWords.h"
#include "app/HelpCtrl.h"
#include "app/MainWindowSeam.h"
#include "app/SearchFrames.h"
#include "platform/ShellWindow.h"

namespace App {

// What the window calls outside itself; every hook may be empty (inert).
struct TMainFrmServices {
    std::function<TIndexingState()> queueState;
    std::function<std::int32_t()> pendingCount;
    std::function<void(bool paused)> applyPause;  // to the queue
    std::function<void(std::int32_t topic, bool fullCleanUp)> refreshTopic;
    std::function<void()> quit;                  // after the window closed: end the loop
    std::function<void(std::int32_t page)> openOptions;  // the options dialog
    std::function<void()> showAbout;                    // the about box
    std::function<void(const std::string& event, bool paused)> notifyClients;
};

// Tray menu items.
enum : std::int32_t { kTrayOpen = 1, kTrayDetails = 2, kTrayPause = 3, kTrayRefresh = 4,
                      kTrayAbout = 5, kTrayExit = 6, kTrayHelp = 7 };

class TMainFrm : public IMainWindow,
                 public platform::shell::TMainWindowEvents,
                 public platform::shell::TTrayEvents {
public:
    explicit TMainFrm(TMainFrmServices services);
    ~TMainFrm() override;

    // Adds the categories in order, their frames from the seam.
    void RegisterSearchFrames(const std::vector<std::string>& identifiers);
    // Shows the window (or, with tray, only the icon) and activates the start-up category.
    void Start(bool tray);
    // The command line of the program's own start (parameters after the program).
    void ExecuteCommandLine(const std::vector<std::string>& parameters);

    // IMainWindow.
    bool Exists() const override { return !m_destroying; }
    bool IsFormVisible() const override;
    void MinimizeToTray(bool silent) override;
    void Quit() override;
    void ShowMainWindow(bool force) override;
    void ExecuteCommandLineText(const std::string& text) override;
    bool SearchInCategory(const std::string& identifier, const std::string& query,
                          bool activate) override;
    bool SearchWeb(std::int32_t webTabIndex, const std::string& query) override;
    void OpenOptionsLater(std::int32_t page) override;
    void ShowAboutLater() override;
    void ShowIndexStatusWindow() override;
    void RefreshTopic(std::int32_t topic, bool fullCleanUp) override;
    bool IsIndexingPaused() const override { return m_pausedByUser; }
    void SetPausedByUser(bool paused) override;
    void UpdateStatus() override;
    std::int32_t ApplicationHandle() const override;
    std::int32_t ActiveSearchControlHandle() const override;
    std::string StatusMessage() const override { return m_keptMessage; }
    TIndexingState QueueState() const override;
    IResultFrame* FindResultFrame(const std::string& identifier) override;

    // The state of the queue changed (from the queue's notifications).
    void IndexingStateChanged();
    // Writes a line into the index status window.
    void LogIndexingStatus(const std::string& line);

    // Shell events.
    void CategoryChanged(std::int32_t index) override;
    void SearchRequested(std::int32_t index, const std::string& query) override;
    void CloseRequested() override;
    void TrayActivated() override;
    void TrayCommand(std::int32_t id) override;

    // For tests and the screenshot.
    platform::shell::TShellMainWindow& Window() { return *m_window; }
    platform::shell::TTrayIcon& Tray() { return *m_tray; }
    platform::shell::TStatusWindow& StatusWindow() { return *m_status; }
    const TIndexStatusLog& StatusLog() const { return m_log; }
    std::int32_t ActiveCategoryIndex() const;
    std::string ActiveCategory() const;
    bool TrayShown() const;

private:
    std::int32_t IndexOf(const std::string& identifier) const;
    void ActivateCategory(std::int32_t index);
    void ShowFrameResults(std::int32_t index);
    void ShowState(const std::string& message, platform::shell::TTrayState state, bool keep);

    TMainFrmServices m_services;
    std::unique_ptr<platform::shell::TShellMainWindow> m_window;
    std::unique_ptr<platform::shell::TTrayIcon> m_tray;
    std::unique_ptr<platform::shell::TStatusWindow> m_status;
    std::vector<std::unique_ptr<ISearchFrame>> m_frames;
    TIndexStatusLog m_log;
    bool m_closing = false;
    bool m_destroying = false;
    bool m_pausedByUser = false;
    std::string m_keptMessage;
};

}  // namespace App
