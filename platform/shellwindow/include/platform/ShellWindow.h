// The program's windows over Qt Widgets: the main window with one tab per search category, a
// query line and a result list on each, a status bar; the notification-area icon with its menu;
// the index status window; message boxes; the event loop and posting to it.
// No Qt header is visible above; UI thread only (Post from any thread).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class TMainLoop;
}

namespace platform::shell {

// Makes the Qt application once (the program's arguments; offscreen when QT_QPA_PLATFORM says so).
void InitApplication(int argc, char** argv);
bool ApplicationExists();
// Runs the event loop until QuitEventLoop; its exit code.
int RunEventLoop();
void QuitEventLoop(int code = 0);
// Runs fn on the UI thread's event loop (from any thread), after delayMs when given.
void Post(std::function<void()> fn, std::int32_t delayMs = 0);
// Runs the events that are waiting (tests).
void ProcessEvents();
// Waits for the next events (a posted call, a timer) and runs them (tests).
void WaitForEvents();
// SIGTERM, SIGINT and SIGHUP end the event loop (the program then ends in order).
void QuitOnTerminationSignals();
// The loop of our own (posted calls and timers of the engine) runs inside the event loop.
void DriveMainLoop(TMainLoop& loop);

enum class TBoxKind { kError, kRetryCancel, kInformation };
// 1 for OK or Retry, 0 for Cancel. Offscreen (tests, no display) the box is not shown: the
// text goes to standard error and the answer is 0 (Cancel) for a Retry box, else 1.
std::int32_t ShowMessageBox(const std::string& caption, const std::string& text, TBoxKind kind);

class TMainWindowEvents {
public:
    virtual ~TMainWindowEvents() = default;
    virtual void CategoryChanged(std::int32_t index) = 0;
    virtual void SearchRequested(std::int32_t index, const std::string& query) = 0;
    // The window's close button: the owner decides (the window stays).
    virtual void CloseRequested() = 0;
};

class TShellMainWindow {
public:
    explicit TShellMainWindow(TMainWindowEvents& events);
    ~TShellMainWindow();
    TShellMainWindow(const TShellMainWindow&) = delete;
    TShellMainWindow& operator=(const TShellMainWindow&) = delete;

    std::int32_t AddCategory(const std::string& caption);
    std::int32_t CategoryCount() const;
    void ActivateCategory(std::int32_t index);
    std::int32_t ActiveCategory() const;
    void SetQuery(std::int32_t index, const std::string& text);
    std::string Query(std::int32_t index) const;
    void SetResults(std::int32_t index, const std::vector<std::string>& lines);
    std::vector<std::string> Results(std::int32_t index) const;
    void SetStatusText(std::int32_t panel, const std::string& text);
    std::string StatusText(std::int32_t panel) const;
    void SetTitle(const std::string& title);
    std::string Title() const;

    void Show();
    void Hide();
    void Minimize();
    void Raise();
    bool IsShown() const;
    bool IsMinimized() const;
    // Stable numbers standing for the window and the active query line (automation clients).
    std::int32_t Handle() const;
    std::int32_t SearchControlHandle() const;
    // What the window shows, as a PNG file.
    bool SaveImage(const std::string& path);

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

class TTrayEvents {
public:
    virtual ~TTrayEvents() = default;
    virtual void TrayActivated() = 0;             // double click, or the first menu item
    virtual void TrayCommand(std::int32_t id) = 0;  // a menu item
};

enum class TTrayState { kRunning, kIdle, kPaused };

class TTrayIcon {
public:
    // True when a notification-area host is there to show the icon.
    static bool HostAvailable();
    explicit TTrayIcon(TTrayEvents& events);
    ~TTrayIcon();
    TTrayIcon(const TTrayIcon&) = delete;
    TTrayIcon& operator=(const TTrayIcon&) = delete;

    void AddMenuItem(std::int32_t id, const std::string& caption, bool checkable = false);
    void SetMenuItemChecked(std::int32_t id, bool checked);
    // The tip is cut to 127 characters.
    void SetTip(const std::string& tip);
    std::string Tip() const;
    void SetState(TTrayState state);
    void SetVisible(bool visible);
    bool IsVisible() const;

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// The index status window: the log of indexing states, newest last.
class TStatusWindow {
public:
    TStatusWindow();
    ~TStatusWindow();
    void SetTitle(const std::string& title);
    void AppendLine(const std::string& line);
    std::vector<std::string> Lines() const;
    void Show();
    bool IsShown() const;

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace platform::shell
