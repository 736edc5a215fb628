// Opening addresses in the user's own web browser: the desktop's default handler of a scheme
// and its command line, the process-wide list of known browsers with their detection and
// default test, and the one gate every address passes before another program gets it.
// Threading: the UI thread; the browser list is made once, on first use.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Object.h"

namespace Services {

// True for an http, https, ftp or mailto address without control characters: the only ones
// this program hands to another program (a file: address or a bare path could start one).
bool IsLaunchableURL(const std::string& url);

// Starts a program with an argument vector; tests put a recorder in its place.
using TProcessLauncher = std::function<bool(const std::vector<std::string>& argv)>;
void SetProcessLauncher(TProcessLauncher launcher);  // empty: the real one again

// The command of the default handler of a scheme ("http"): $BROWSER for http and https when
// it names a program, else the Exec line of the desktop's default handler. Desktops have no
// DDE: ddeApplication is never changed. A missing handler leaves command unchanged.
void GetUrlProtocolOpenCommand(const std::string& protocol, std::string& command,
                               std::string& ddeApplication);

// Trims the address. With "://": true for a known scheme (file, ftp, gopher, http, https) or
// one of extraSchemes (comma-separated, case ignored), blanks becoming "%20". Without: true when
// a file of that name exists, the address becoming its file: URL.
bool NormalizeURL(std::string& url, const std::string& extraSchemes);

// Desktops have no DDE: the browser counts as not running and its command line is used.
bool OpenURLByDDE(const std::string& url, const std::string& browserCommand);
// The desktop's opener (xdg-open), falling back to the browser command.
bool OpenURLWithShell(const std::string& url, const std::string& browserCommand);
// The browser command (empty: the http handler's) with the address put in as one argument.
bool OpenURLByCommand(const std::string& url, const std::string& browserCommand);
void FreeDDEConversation();
bool IsInternetExplorerDefaultBrowser();
// Whether the browser list finds Internet Explorer installed (never on the desktops here).
bool IsInternetExplorerInstalled();
void OpenURLInBrowser(const std::string& url);

class TExternalWebBrowser : public vcl::TObject {
public:
    virtual void GetVersion(bool& installed, std::string& name) = 0;
    virtual bool IsDefault() = 0;
    virtual std::uintptr_t GetWindowHandle() { return 0; }
    virtual bool OpenURL(const std::string& url, bool newWindow) = 0;

    // Detection runs at most once per browser and process.
    bool IsInstalled();
    const std::string& GetName() const { return m_name; }

private:
    bool m_detected = false;
    bool m_installed = false;
    std::string m_name;
};

// Internet Explorer does not exist here: never installed, never the default.
class TWebBrowserInternetExplorer : public TExternalWebBrowser {
public:
    void GetVersion(bool& installed, std::string& name) override;
    bool IsDefault() override { return false; }
    bool OpenURL(const std::string&, bool) override { return false; }
};

// A browser found as a program on PATH, the default when the http handler's command names it.
class TExecutableWebBrowser : public TExternalWebBrowser {
public:
    void GetVersion(bool& installed, std::string& name) override;
    bool IsDefault() override;
    bool OpenURL(const std::string& url, bool newWindow) override;
    const std::string& GetExePath() const { return m_exePath; }

protected:
    TExecutableWebBrowser(std::string displayName, std::vector<std::string> programs,
                          std::vector<std::string> defaultMarks)
        : m_displayName(std::move(displayName)),
          m_programs(std::move(programs)),
          m_defaultMarks(std::move(defaultMarks)) {}

private:
    std::string m_displayName;
    std::vector<std::string> m_programs;
    std::vector<std::string> m_defaultMarks;
    std::string m_exePath;
};

class TWebBrowserNetscape : public TExecutableWebBrowser {
public:
    TWebBrowserNetscape();
};
class TWebBrowserOpera : public TExecutableWebBrowser {
public:
    TWebBrowserOpera();
};
class TWebBrowserMozilla : public TExecutableWebBrowser {
public:
    TWebBrowserMozilla();
};
class TWebBrowserFirefox : public TExecutableWebBrowser {
public:
    TWebBrowserFirefox();
};

bool IsInstalledDefaultBrowser(TExternalWebBrowser& browser);

class TWebBrowserList : public vcl::TObject {
public:
    // The five browsers in their order, then the first installed default one.
    TWebBrowserList();

    TExternalWebBrowser* GetBrowser() const { return m_browser; }
    void SetBrowser(TExternalWebBrowser* browser);
    TExternalWebBrowser* GetDefaultBrowser();
    template <typename T>
    T* FindByClass() const {
        for (const auto& item : m_items) {
            if (auto* found = dynamic_cast<T*>(item.get())) {
                return found;
            }
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<TExternalWebBrowser>>& Items() const { return m_items; }
    bool OpenURL(const std::string& url, bool newWindow);

private:
    std::vector<std::unique_ptr<TExternalWebBrowser>> m_items;
    TExternalWebBrowser* m_browser = nullptr;
};

TWebBrowserList& GetWebBrowserList();
// Frees the process-wide list (tests; the next call makes a new one).
void FreeWebBrowserList();
bool OpenURLInDefaultBrowser(const std::string& url, bool newWindow);

}  // namespace Services
