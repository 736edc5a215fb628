#include "integration/ProgramClient.h"

#include <chrono>
#include <thread>

#include "Zem/ErrorLog.h"
#include "Zem/ZemRegistry.h"
#include "appconfig/AutomationNames.h"
#include "appconfig/Branding.h"
#include "appconfig/WebSearchUrl.h"
#include "integration/BandRegistration.h"
#include "platform/Launch.h"
#include "platform/ShellWindow.h"
#include "services/reports/UsageReporting.h"
#include "vcl/StringCompare.h"

namespace Integration {

namespace {

namespace bus = platform::bus;

constexpr std::int32_t kCallTimeoutMs = 5000;
constexpr std::int32_t kStartWaitMs = 20000;
constexpr std::int32_t kOptionsIntegrationsPage = 4;
constexpr char kProgramFile[] = "TalvorenDesktopSearch";

TProgramClientHooks& Hooks() {
    static TProgramClientHooks hooks;
    return hooks;
}

bus::TReply Call(const std::string& method, const std::vector<bus::TValue>& args) {
    if (Hooks().call) {
        return Hooks().call(method, args);
    }
    return bus::CallMethod(App::AutomationBusName(), App::kAutomationObjectPath,
                           App::kAutomationInterface, method, args, kCallTimeoutMs);
}

// The program is not there (its name has no owner, or it does not answer).
bool NotRunning(const bus::TReply& reply) {
    return reply.errorName == "org.freedesktop.DBus.Error.ServiceUnknown" ||
           reply.errorName == "org.freedesktop.DBus.Error.NameHasNoOwner" ||
           reply.errorName == "org.freedesktop.DBus.Error.NoReply";
}

// Starts the program beside this library and waits until its interface answers.
bool StartProgram() {
    if (Hooks().startProgram) {
        return Hooks().startProgram();
    }
    if (!platform::bus::SessionBusConfigured() ||
        !platform::SpawnDetached({App::GetProgramFolder() + kProgramFile})) {
        return false;
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartWaitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        const bus::TReply reply =
            bus::CallMethod(App::AutomationBusName(), App::kAutomationObjectPath,
                            App::kAutomationInterface, "GetStatus", {}, 1000);
        if (!reply.Failed()) {
            return true;
        }
        if (!NotRunning(reply)) {
            return false;
        }
        // The name has no owner yet: the program is still starting.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

void ShowError() {
    const std::string text = ProgramStartErrorText();
    Zem::LogError("ProgramClient", text);
    if (Hooks().showError) {
        Hooks().showError(text);
    } else {
        platform::shell::ShowMessageBox("", text, platform::shell::TBoxKind::kError);
    }
}

// A sequence of calls; the first starts the program when it is not running. False when any
// call fails.
class TSession {
public:
    bool Call(const std::string& method, const std::vector<bus::TValue>& args,
              bus::TReply* out = nullptr) {
        if (m_failed) {
            return false;
        }
        bus::TReply reply = Integration::Call(method, args);
        if (reply.Failed() && NotRunning(reply) && !m_started) {
            m_started = true;
            if (StartProgram()) {
                reply = Integration::Call(method, args);
            }
        }
        m_started = true;  // only the first call may start it
        if (out != nullptr) {
            *out = reply;
        }
        m_failed = reply.Failed();
        return !m_failed;
    }
    // A call whose failure does not end the session.
    bool Try(const std::string& method, bus::TReply& out) {
        out = Integration::Call(method, {});
        return !out.Failed();
    }
    bool Failed() const { return m_failed; }

private:
    bool m_started = false;
    bool m_failed = false;
};

bool Finish(const TSession& session) {
    if (session.Failed()) {
        ShowError();
        return false;
    }
    return true;
}

std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '"') {
            out += "%22";
        } else {
            out += c;
        }
    }
    return out;
}

bool ShowWindowThen(const std::string& method, const std::vector<bus::TValue>& args) {
    TSession session;
    bus::TReply visible;
    if (session.Call("GetVisible", {}, &visible) && !visible.values.empty() &&
        std::holds_alternative<bool>(visible.values[0]) && !std::get<bool>(visible.values[0])) {
        session.Call("MinimizeToTray", {});
    }
    session.Call(method, args);
    bus::TReply handle;
    session.Call("GetMainWindowHandle", {}, &handle);
    return Finish(session);
}

}  // namespace

std::string ProgramSearchCommandLine(const std::string& category, const std::string& query) {
    return "\"" + Escaped(category) + "\" \"" + Escaped(query) + "\"";
}

std::string ProgramStartErrorText() {
    const std::string product =
        App::GetBrandingConfigLine(App::kBrandingAppTitle, App::kProductName);
    return "An error occurred while starting " + product +
           ". Please reinstall the product. If the problem persists, please contact technical "
           "support.";
}

bool RunProgramCommand(const std::string& category, const std::string& query) {
    TSession session;
    session.Call("ExecuteCommandLine", {bus::TValue(std::in_place_type<std::string>,
                                                    ProgramSearchCommandLine(category, query))});
    session.Call("SetVisible", {bus::TValue(true)});
    // The search box's window, else the main window, is the one brought to the front; the
    // program raises itself when it is made visible, so either answer ends here.
    bus::TReply handle;
    if (!session.Failed() && !session.Try("GetActiveFrameSearchComboHandle", handle)) {
        session.Call("GetMainWindowHandle", {}, &handle);
    }
    return Finish(session);
}

bool ShowOptions() {
    // Whatever page a caller wants, the integrations page opens.
    return ShowWindowThen("ShowOptionsDialog",
                          {bus::TValue(std::int32_t{kOptionsIntegrationsPage})});
}

bool ShowAbout() {
    return ShowWindowThen("ShowAboutDialog", {});
}

namespace {

// The library's own counter of web searches (under the base key's "SUD", as the program's).
class TWebSearchReporter : public Services::Reports::TReportingManager {
public:
    TWebSearchReporter() : TReportingManager(App::GetBaseRegistryKey() + "\\SUD") {
        SetKeyByte(kWebSearchReportKeyByte);
    }
    std::string EncodeName(const std::string& name) const override {
        return WebSearchReportName(name);
    }
};

TWebSearchReporter& WebSearchReporter() {
    static TWebSearchReporter reporter;
    return reporter;
}

}  // namespace

std::string WebSearchReportName(const std::string& name) {
    if (name == "date") {
        return "d";
    }
    std::string blanks = name;
    for (char& c : blanks) {
        if (c == ' ') {
            c = '_';
        }
    }
    App::TEscapeStringToolbarURL escaper;
    return "wcd_" + escaper.Escape(blanks);
}

void ReportWebSearch(const std::string& report, const std::string& category) {
    try {
        if (App::GetBrandingSUDOff()) {
            return;
        }
        if (App::IsReportSearchCountEnabled()) {
            WebSearchReporter().StampDate(report, category);
        }
        if (App::IsReportActivationEnabled()) {
            StartProgramForActivation();
        }
    } catch (...) {
        // A search is never refused for its report.
    }
}

std::string ActivationProgramPath(const std::string& libraryPath) {
    const std::size_t slash = libraryPath.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : libraryPath.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? libraryPath : libraryPath.substr(slash + 1);
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos) {
        name.resize(dot);
    }
    if (name.rfind("lib", 0) == 0) {
        name.erase(0, 3);
    }
    const std::size_t cut = vcl::AsciiLowerCase(name).find("integration");
    if (cut != std::string::npos) {
        name.resize(cut);
    }
    return folder + name;
}

void StartProgramForActivation() {
    try {
        Zem::TZemRegistry registry(platform::registry::HKEY_CURRENT_USER,
                                   platform::registry::KEY_ALL_ACCESS);
        if (!registry.TryOpenKey(App::GetBaseRegistryKey())) {
            return;
        }
        std::int32_t activated = 0;
        if (registry.TryReadInteger("UserActivated", activated) && activated == 1) {
            return;
        }
        const std::vector<std::string> argv = {ActivationProgramPath(LibraryPath()), "/activate"};
        if (Hooks().spawn) {
            Hooks().spawn(argv);
        } else {
            platform::SpawnDetached(argv);
        }
    } catch (...) {
    }
}

void SetProgramClientHooksForTesting(TProgramClientHooks hooks) {
    Hooks() = std::move(hooks);
}

}  // namespace Integration
