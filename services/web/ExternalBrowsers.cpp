/*
 * Opens web addresses in an external program. TWebBrowserList tidies the address, hands it to the
 * default browser it found when it was built, and falls back to xdg-open or the system's http
 * command. The browser objects build a command line and pass it to OpenURLByCommand, which turns
 * it into an argument list. Every start goes through Launch, after IsLaunchableURL has accepted
 * the address. The replaceable launcher and the browser list are shared by the whole process.
 */
#include "services/ExternalBrowsers.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>
#include <sstream>

#include "platform/Launch.h"
#include "vcl/StringCompare.h"

namespace Services {

namespace {

std::string Trim(const std::string& s) {
    const std::size_t begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) {
        return {};
    }
    const std::size_t end = s.find_last_not_of(" \t\r\n");
    return s.substr(begin, end - begin + 1);
}

// A static inside a function is built on first use, so the launcher can be set or used while other
// static objects are still being constructed.
std::mutex& LauncherMutex() {
    static std::mutex mutex;
    return mutex;
}

TProcessLauncher& Launcher() {
    static TProcessLauncher launcher;
    return launcher;
}

// Works on a copy taken under the lock and calls it after the lock is released. A launcher that
// itself calls SetProcessLauncher would otherwise block on the mutex it already holds.
bool Launch(const std::vector<std::string>& argv) {
    TProcessLauncher launcher;
    {
        std::lock_guard<std::mutex> lock(LauncherMutex());
        launcher = Launcher();
    }
    return launcher ? launcher(argv) : platform::SpawnDetached(argv);
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool IsLaunchableURL(const std::string& url) {
    // The cast matters where char is signed: bytes of 128 and above, as in UTF-8 text, would be
    // negative there and count as control characters.
    if (std::any_of(url.begin(), url.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; })) {
        return false;
    }
    const std::size_t colon = url.find(':');
    if (colon == std::string::npos) {
        return false;
    }
    const std::string scheme = vcl::AsciiLowerCase(url.substr(0, colon));
    if (scheme == "mailto") {
        return colon + 1 < url.size();
    }
    return (scheme == "http" || scheme == "https" || scheme == "ftp") &&
           url.compare(colon, 3, "://") == 0 && colon + 3 < url.size();
}

// An empty launcher brings platform::SpawnDetached back. A launch already under way keeps the copy
// it took.
void SetProcessLauncher(TProcessLauncher launcher) {
    std::lock_guard<std::mutex> lock(LauncherMutex());
    Launcher() = std::move(launcher);
}

// For http and https the BROWSER variable comes before the desktop's registered handler. When
// neither gives a result, command keeps what the caller put in, so callers start with an empty
// string.
void GetUrlProtocolOpenCommand(const std::string& protocol, std::string& command,
                               std::string& /*ddeApplication*/) {
    const std::string scheme = vcl::AsciiLowerCase(protocol);
    if (scheme == "http" || scheme == "https") {
        if (const char* browsers = std::getenv("BROWSER"); browsers != nullptr && *browsers != 0) {
            std::stringstream list(browsers);
            std::string entry;
            // The variable is a list parted by colons; the first entry whose program can be found
            // is taken and the rest are ignored.
            while (std::getline(list, entry, ':')) {
                std::vector<std::string> words = platform::SplitExecLine(entry);
                if (!words.empty() && !platform::FindExecutable(words[0]).empty()) {
                    // $BROWSER marks the address with "%s".
                    for (std::string& word : words) {
                        // OpenURLByCommand knows "%u" but not "%s" as the place for the address.
                        // Only a word that is exactly "%s" is changed.
                        if (word == "%s") {
                            word = "%u";
                        }
                    }
                    std::string joined;
                    for (const std::string& word : words) {
                        // The command will be split into words again later, so a word with a space
                        // needs quotes to stay whole.
                        joined += (joined.empty() ? "" : " ") +
                                  (word.find(' ') != std::string::npos ? "\"" + word + "\"" : word);
                    }
                    command = joined;
                    return;
                }
            }
        }
    }
    const std::string desktopFile = platform::DefaultHandlerDesktopFile(scheme);
    if (!desktopFile.empty()) {
        command = Trim(platform::DesktopEntryExec(desktopFile));
    }
}

// Returns true for a known scheme or an existing file. The url is trimmed in place even when the
// result is false, and TWebBrowserList::OpenURL passes that trimmed text on. Text without "://",
// such as a mailto address, is accepted only if it names a regular file.
bool NormalizeURL(std::string& url, const std::string& extraSchemes) {
    url = Trim(url);
    const std::size_t marker = url.find("://");
    if (marker != std::string::npos) {
        const std::string scheme = vcl::AsciiLowerCase(url.substr(0, marker));
        bool known = false;
        for (const char* s : {"file", "ftp", "gopher", "http", "https"}) {
            known = known || scheme == s;
        }
        // Further schemes come as a comma list, such as "news, irc"; blanks and case do not
        // matter.
        std::stringstream extras(extraSchemes);
        std::string extra;
        while (!known && std::getline(extras, extra, ',')) {
            known = vcl::AsciiLowerCase(Trim(extra)) == scheme;
        }
        if (known) {
            std::string escaped;
            // Spaces alone are escaped, so an address that already holds percent codes is not
            // encoded twice.
            for (char c : url) {
                escaped += c == ' ' ? std::string("%20") : std::string(1, c);
            }
            url = escaped;
        }
        return known;
    }
    if (FileExists(url)) {
        // An absolute path already begins with the third slash.
        url = (url.front() == '/' ? "file://" : "file:///") + url;
        return true;
    }
    return false;
}

// Takes the same route as OpenURLByCommand, so the callers that choose between the two by
// newWindow end up in one place.
bool OpenURLByDDE(const std::string& url, const std::string& browserCommand) {
    return OpenURLByCommand(url, browserCommand);
}

// The command is tried only when xdg-open could not be started; if it is empty, OpenURLByCommand
// looks up the http handler.
bool OpenURLWithShell(const std::string& url, const std::string& browserCommand) {
    if (!IsLaunchableURL(url)) {
        return false;
    }
    if (Launch({"xdg-open", url})) {
        return true;
    }
    return OpenURLByCommand(url, browserCommand);
}

// Returns false before anything starts if the address is refused, the command has no words or its
// program cannot be found. The address stays a single element of argv, whatever characters it
// holds.
bool OpenURLByCommand(const std::string& url, const std::string& browserCommand) {
    if (url.empty() || !IsLaunchableURL(url)) {
        return false;
    }
    std::string command = browserCommand;
    if (command.empty()) {
        std::string dde;
        GetUrlProtocolOpenCommand("http", command, dde);
    }
    std::vector<std::string> words = platform::SplitExecLine(command);
    if (words.empty()) {
        return false;
    }
    const std::string program = platform::FindExecutable(words[0]);
    if (program.empty()) {
        return false;
    }
    std::vector<std::string> params(words.begin() + 1, words.end());
    std::vector<std::string> argv{program};
    const bool help = std::any_of(params.begin(), params.end(), [](const std::string& p) {
        return vcl::AsciiLowerCase(p) == "-h";
    });
    // Here the command's own parameters are dropped: "demo -h" starts demo with the address alone.
    if (params.empty() || help) {
        argv.push_back(url);
        return Launch(argv);
    }
    // Field codes of desktop entries and "%1" of older command lines take the address, as one
    // argument of its own; the other field codes carry nothing here.
    bool placed = false;
    for (const std::string& p : params) {
        if (p == "%u" || p == "%U" || p == "%f" || p == "%F" || p == "%1") {
            // The first placeholder receives the address; further ones vanish, so it is not opened
            // twice.
            if (!placed) {
                argv.push_back(url);
                placed = true;
            }
        } else if (p == "%i" || p == "%c" || p == "%k") {
        } else {
            std::string word;
            for (std::size_t i = 0; i < p.size(); ++i) {
                // A doubled percent sign stands for one: "50%%" becomes "50%". The extra step of i
                // keeps the second sign from being read again.
                if (p[i] == '%' && i + 1 < p.size() && p[i + 1] == '%') {
                    word += '%';
                    ++i;
                } else {
                    word += p[i];
                }
            }
            argv.push_back(word);
        }
    }
    if (!placed) {
        // Without a placeholder the address goes right after the program: "demo --new" becomes
        // demo, address, --new.
        argv.insert(argv.begin() + 1, url);
    }
    return Launch(argv);
}

void FreeDDEConversation() {}

bool IsInternetExplorerDefaultBrowser() {
    TWebBrowserInternetExplorer* ie =
        GetWebBrowserList().FindByClass<TWebBrowserInternetExplorer>();
    return ie != nullptr && IsInstalledDefaultBrowser(*ie);
}

bool IsInternetExplorerInstalled() {
    TWebBrowserInternetExplorer* ie =
        GetWebBrowserList().FindByClass<TWebBrowserInternetExplorer>();
    return ie != nullptr && ie->IsInstalled();
}

void OpenURLInBrowser(const std::string& url) {
    if (IsLaunchableURL(url)) {
        Launch({"xdg-open", url});
    }
}

// Detection runs once per object and the answer is kept, so a browser installed later is noticed
// only after FreeWebBrowserList and a new list. For executable browsers this call also fills
// m_exePath.
bool TExternalWebBrowser::IsInstalled() {
    if (!m_detected) {
        GetVersion(m_installed, m_name);
        m_detected = true;
    }
    return m_installed;
}

// Reports "not installed" in every case, so GetDefaultBrowser passes this entry over and goes on
// to the next.
void TWebBrowserInternetExplorer::GetVersion(bool& installed, std::string& name) {
    installed = false;
    name = "Microsoft Internet Explorer (4.0)";
}

// The first program found wins, so the order of m_programs is an order of preference.
void TExecutableWebBrowser::GetVersion(bool& installed, std::string& name) {
    name = m_displayName;
    m_exePath.clear();
    for (const std::string& program : m_programs) {
        m_exePath = platform::FindExecutable(program);
        if (!m_exePath.empty()) {
            break;
        }
    }
    installed = !m_exePath.empty();
}

// Looks for a mark anywhere in the lowered http command: "/usr/bin/firefox %u" contains "firefox".
// The marks themselves are not lowered and must be written in lower case.
bool TExecutableWebBrowser::IsDefault() {
    std::string command;
    std::string dde;
    GetUrlProtocolOpenCommand("http", command, dde);
    const std::string lowered = vcl::AsciiLowerCase(command);
    return std::any_of(m_defaultMarks.begin(), m_defaultMarks.end(), [&](const std::string& mark) {
        return lowered.find(mark) != std::string::npos;
    });
}

// Needs m_exePath, so IsInstalled must have run before. The quotes keep a path with spaces one
// word when the command is split.
bool TExecutableWebBrowser::OpenURL(const std::string& url, bool newWindow) {
    const std::string command = "\"" + m_exePath + "\" %u";
    return newWindow ? OpenURLByCommand(url, command) : OpenURLByDDE(url, command);
}

TWebBrowserNetscape::TWebBrowserNetscape()
    : TExecutableWebBrowser("Netscape Navigator (4.0)", {"netscape"}, {"netscape"}) {}
TWebBrowserOpera::TWebBrowserOpera() : TExecutableWebBrowser("Opera (4.0)", {"opera"}, {"opera"}) {}
TWebBrowserMozilla::TWebBrowserMozilla()
    : TExecutableWebBrowser("Mozilla (1.0)", {"seamonkey", "mozilla"}, {"mozilla", "seamonkey"}) {}
TWebBrowserFirefox::TWebBrowserFirefox()
    : TExecutableWebBrowser("Firefox (0.9)", {"firefox", "firefox-esr"}, {"firefox"}) {}

bool IsInstalledDefaultBrowser(TExternalWebBrowser& browser) {
    return browser.IsInstalled() && browser.IsDefault();
}

// The order of the items decides which browser GetDefaultBrowser returns if several match, and the
// list must be full before that call. Nothing called from here may use GetWebBrowserList: its slot
// is still empty, so it would start building another list without end.
TWebBrowserList::TWebBrowserList() {
    m_items.push_back(std::make_unique<TWebBrowserInternetExplorer>());
    m_items.push_back(std::make_unique<TWebBrowserNetscape>());
    m_items.push_back(std::make_unique<TWebBrowserOpera>());
    m_items.push_back(std::make_unique<TWebBrowserMozilla>());
    m_items.push_back(std::make_unique<TWebBrowserFirefox>());
    SetBrowser(GetDefaultBrowser());
}

// The pointer is not owned; GetDefaultBrowser hands out one that lives in m_items. Null is allowed
// and means that no browser is preferred.
void TWebBrowserList::SetBrowser(TExternalWebBrowser* browser) {
    FreeDDEConversation();
    m_browser = browser;
}

TExternalWebBrowser* TWebBrowserList::GetDefaultBrowser() {
    for (const auto& item : m_items) {
        if (IsInstalledDefaultBrowser(*item)) {
            return item.get();
        }
    }
    return nullptr;
}

bool TWebBrowserList::OpenURL(const std::string& url, bool newWindow) {
    std::string address = url;
    // An address that was not recognised still gets a chance here: mailto passes IsLaunchableURL
    // and reaches xdg-open, while a bare host name is refused for want of a colon.
    if (!NormalizeURL(address, std::string())) {
        return OpenURLWithShell(address, std::string());
    }
    if (!IsLaunchableURL(address)) {
        return false;  // a file: address is never handed to another program
    }
    // With no preferred browser, the empty command makes OpenURLByCommand use the http handler.
    // The fallback to the shell applies only when no new window was asked for.
    if (m_browser == nullptr) {
        if (newWindow) {
            return OpenURLByCommand(address, std::string());
        }
        return OpenURLByDDE(address, std::string()) || OpenURLWithShell(address, std::string());
    }
    bool result = false;
    // An exception counts as a failed start, so the fallback below still runs.
    try {
        result = m_browser->OpenURL(address, newWindow);
    } catch (const std::exception&) {
        result = false;
    }
    return result || OpenURLWithShell(address, std::string());
}

namespace {

std::unique_ptr<TWebBrowserList>& ListSlot() {
    static std::unique_ptr<TWebBrowserList> list;
    return list;
}

}  // namespace

// Built on the first call and without a lock, so callers on several threads must take turns around
// creation and FreeWebBrowserList.
TWebBrowserList& GetWebBrowserList() {
    auto& list = ListSlot();
    if (!list) {
        list = std::make_unique<TWebBrowserList>();
    }
    return *list;
}

// References and browser pointers taken from the list are invalid afterwards. The next
// GetWebBrowserList builds a new one and detects the browsers again.
void FreeWebBrowserList() {
    ListSlot().reset();
}

bool OpenURLInDefaultBrowser(const std::string& url, bool newWindow) {
    return GetWebBrowserList().OpenURL(url, newWindow);
}

}  // namespace Services
