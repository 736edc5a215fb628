// The automation object that other programs drive the running program through: search a
// category, read its results as XML, show or hide the window, open the options, status and
// about windows, refresh a category, pause indexing, read the state, and the state-change
// events. Served on the session bus as one interface (BusInterface) whose methods keep their
// names and arguments; an HRESULT other than S_OK is the method's error reply.
// UI thread only; no exception leaves a method (E_FAIL).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/MainWindowSeam.h"
#include "appconfig/AutomationNames.h"
#include "platform/Com.h"
#include "platform/SessionBus.h"

namespace App {

// TalvorenDesktopSearchStatus.
enum : std::int32_t { statusIdle = 0, statusPaused = 1, statusIndexing = 2, statusCommiting = 3 };
// TalvorenDesktopSearchTab (category bits).
enum : std::int32_t {
    tabWeb = 1,
    tabFiles = 2,
    tabMusic = 4,
    tabPictures = 8,
    tabVideos = 16,
    tabEmails = 32,
    tabContacts = 64,
    tabFavorites = 128,
    tabHistory = 256
};
// TalvorenDesktopSearchOptionsTab.
enum : std::int32_t {
    tabOptionsGeneral = 0,
    tabOptionsFiles = 1,
    tabOptionsEmails = 2,
    tabOptionsFavorites = 3,
    tabOptionsIntegrations = 4,
    tabOptionsUpdate = 5,
    tabOptionsAdvanced = 6
};

// The identifier of a single category bit; empty for any other value.
std::string GetCategoryIdentifier(std::int32_t tab);
// The options page of a type-library page (e-mails open the e-mail page).
std::int32_t OptionsPageOfTab(std::int32_t tab);
// The refresh topic of a category bit, -1 for none.
std::int32_t TopicOfTab(std::int32_t tab);

class TQuorDesktopSearchKernel {
public:
    // The window may be null (none yet); fire sends an event to the clients (name, status).
    using TFire = std::function<void(const std::string& event, std::int32_t status)>;
    TQuorDesktopSearchKernel(IMainWindow* window, std::string programFile, TFire fire);

    void SetMainWindow(IMainWindow* window) { m_window = window; }

    platform::HRESULT MinimizeToTray();
    platform::HRESULT Quit();
    platform::HRESULT ExecuteCommandLine(const std::string& commandLine);
    platform::HRESULT ExecuteSearch(std::int32_t tab, const std::string& query);
    platform::HRESULT ExecuteSearch2(std::int32_t tab, const std::string& query,
                                     std::int32_t webTabIndex);
    platform::HRESULT RetrieveXMLResults(std::int32_t tab, std::int32_t numResults,
                                         std::string& xml);
    platform::HRESULT ShowOptionsDialog(std::int32_t tab);
    platform::HRESULT ShowStatusDialog();
    platform::HRESULT ShowAboutDialog();
    platform::HRESULT UpdateIndex(std::int32_t tab);
    platform::HRESULT GetMainWindowHandle(std::int32_t& handle);
    platform::HRESULT GetStatus(std::int32_t& status);
    platform::HRESULT GetStatusMessage(std::string& message);
    platform::HRESULT GetPaused(bool& paused);
    platform::HRESULT SetPaused(bool paused);
    platform::HRESULT GetVisible(bool& visible);
    platform::HRESULT SetVisible(bool visible);
    platform::HRESULT GetActiveFrameSearchComboHandle(std::int32_t& handle);
    // Why the last call failed, for its caller to read (an invalid query's error text); empty
    // when it did not fail or has nothing to say beyond its HRESULT.
    const std::string& LastErrorText() const { return m_errorText; }

    // The state sink the main window calls.
    void NotifyQuit();
    void NotifyPaused(bool paused);
    void NotifyIdle();
    void NotifyCommitting();
    void NotifyIndexing();

    // A session-bus call of the interface: arguments already of the declared types.
    platform::bus::TReply HandleBusCall(const std::string& method,
                                        const std::vector<platform::bus::TValue>& args);

private:
    bool HasWindow() const { return m_window != nullptr && m_window->Exists(); }
    void SetClientStatus(std::int32_t status);
    template <typename Body>
    platform::HRESULT Guard(Body body);

    IMainWindow* m_window;
    std::string m_programFile;
    TFire m_fire;
    std::int32_t m_lastStatus = statusIdle;
    std::string m_errorText;
};

// The interface's methods and signals on the bus.
platform::bus::TInterface AutomationBusInterface();
// The error name of an HRESULT ("org.talvoren.DesktopSearch.Error.E_FAIL" ...).
std::string HResultErrorName(platform::HRESULT hr);

}  // namespace App
