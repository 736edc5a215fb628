/*
 * Runs the browser-opening functions against a scratch desktop and compares the argument vectors
 * that would have been started. Each test writes the programs and desktop files it needs, calls
 * into the module, and reads what the recording launcher collected, so no real program starts. The
 * launcher and the browser list are shared by the whole process, as is the environment; SetUp
 * therefore replaces them before a test looks for a browser, and TearDown takes the launcher out
 * again.
 */
#include "services/ExternalBrowsers.h"
#include "vreltest/TempFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

namespace Services {
namespace {

namespace fs = std::filesystem;

// A scratch desktop: programs on PATH, desktop entries and the user's mimeapps.list, and a
// launcher that records what would have been started.
class ExternalBrowsersTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = std::make_unique<vreltest::TempFolder>("browsers-test");
        m_root = m_folder->Path();
        fs::create_directories(m_root + "/bin");
        const char* path = std::getenv("PATH");
        m_savedPath = path != nullptr ? path : "";
        // PATH holds nothing but the scratch folder, so a browser installed on the machine cannot
        // be found and change a result. The old value is kept for TearDown.
        setenv("PATH", (m_root + "/bin").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_root + "/config").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (m_root + "/none").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_root + "/data").c_str(), 1);
        setenv("XDG_DATA_DIRS", (m_root + "/none").c_str(), 1);
        unsetenv("BROWSER");
        // The launcher captures this fixture, so it must be replaced before the fixture is gone;
        // TearDown does that.
        SetProcessLauncher([this](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return launchResult;
        });
        // Drops a list that was filled under another environment, so that the next
        // GetWebBrowserList looks at this one.
        FreeWebBrowserList();
    }
    void TearDown() override {
        SetProcessLauncher({});
        FreeWebBrowserList();
        m_folder.reset();
        setenv("PATH", m_savedPath.c_str(), 1);
    }
    std::string Program(const std::string& name) {
        const std::string path = m_root + "/bin/" + name;
        std::ofstream(path) << "#!/bin/sh\n";
        // The temporary stream is closed at the end of its statement, so the script is complete by
        // now. The execute bits make it count as a program.
        chmod(path.c_str(), 0755);
        return path;
    }
    // Makes exec the desktop's command for http in two linked files: mimeapps.list names the
    // desktop entry, and the entry's Exec line holds the command.
    void DefaultHttpHandler(const std::string& desktopFile, const std::string& exec) {
        fs::create_directories(m_root + "/config");
        std::ofstream(m_root + "/config/mimeapps.list")
            << "[Default Applications]\nx-scheme-handler/http=" << desktopFile << "\n";
        fs::create_directories(m_root + "/data/applications");
        std::ofstream(m_root + "/data/applications/" + desktopFile)
            << "[Desktop Entry]\nType=Application\nExec=" << exec << "\n";
    }

    std::unique_ptr<vreltest::TempFolder> m_folder;
    std::string m_root;
    std::string m_savedPath;
    std::vector<std::vector<std::string>> launched;
    bool launchResult = true;
};

TEST_F(ExternalBrowsersTest, OnlyWebAndMailAddressesAreLaunched) {
    struct Row {
        std::string url;
        bool launchable;
    };
    // The scheme decides, in either case of letters. An address with a line break in it is
    // refused, and so is a bare scheme with nothing after it.
    const Row rows[] = {
        {"http://example.com/", true},
        {"HTTPS://example.com/a?b", true},
        {"ftp://ftp.example.com/x", true},
        {"mailto:someone@example.com", true},
        {"file:///usr/bin/xterm", false},
        {"/usr/bin/xterm", false},
        {"javascript:alert(1)", false},
        {"smb://host/share", false},
        {"http://a\nb", false},
        {"http:", false},
        {"mailto:", false},
        {"", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(IsLaunchableURL(row.url), row.launchable) << row.url;
        // Emptied for each row, so the size below is 0 or 1 for this address alone.
        launched.clear();
        OpenURLInBrowser(row.url);
        EXPECT_EQ(launched.size(), row.launchable ? 1u : 0u) << row.url;
    }
}

TEST_F(ExternalBrowsersTest, TheAddressIsOneArgumentWhateverItHolds) {
    const std::string browser = Program("browser");
    // Blanks, both kinds of quotes and something that looks like a switch: split at any of them,
    // the address would add arguments of its own to the browser's command line.
    const std::string url = "http://h/?q=\"a\" --profile /tmp/evil 'b'";
    struct Row {
        std::string command;
        std::vector<std::string> argv;
    };
    // The address takes the place of %u, %U or %1, quoted or not. Without a placeholder it goes
    // right after the program, and a -h is dropped. Of the other codes, %% becomes a single % and
    // %i leaves no argument behind.
    const Row rows[] = {
        {browser + " %u", {browser, url}},
        {browser + " \"%1\"", {browser, url}},
        {browser + " %1 --x", {browser, url, "--x"}},
        {browser, {browser, url}},
        {browser + " -h", {browser, url}},
        {browser + " --new-window", {browser, url, "--new-window"}},  // address, then the switch
        {browser + " --title=100%% %U %i", {browser, "--title=100%", url}},
        {"browser %u", {browser, url}},  // found on PATH
    };
    for (const Row& row : rows) {
        launched.clear();
        EXPECT_TRUE(OpenURLByCommand(url, row.command)) << row.command;
        ASSERT_EQ(launched.size(), 1u) << row.command;
        EXPECT_EQ(launched[0], row.argv) << row.command;
    }
    // A missing program, a scheme that may not be launched and an empty address each fail before
    // the launcher is called.
    launched.clear();
    EXPECT_FALSE(OpenURLByCommand(url, m_root + "/bin/missing %u"));
    EXPECT_FALSE(OpenURLByCommand("file:///etc/passwd", browser + " %u"));
    EXPECT_FALSE(OpenURLByCommand("", browser + " %u"));
    EXPECT_TRUE(launched.empty());
}

TEST_F(ExternalBrowsersTest, NormalizesAddressesAndFiles) {
    const std::string file = m_root + "/my page.html";
    std::ofstream(file) << "<p>x</p>";
    struct Row {
        std::string in;
        std::string extra;
        bool result;
        std::string out;
    };
    // Outer blanks are cut and inner ones become %20. A scheme such as irc passes when the extra
    // list names it, and a path passes when the file exists. In the refused rows the text comes
    // back as it went in.
    const Row rows[] = {
        {"  http://h/a b  ", "", true, "http://h/a%20b"},
        {"HTTPS://h", "", true, "HTTPS://h"},
        {"irc://h/x y", "", false, "irc://h/x y"},
        {"irc://h/x y", "news, IRC", true, "irc://h/x%20y"},
        {file, "", true, "file://" + file},  // the blank is kept
        {m_root + "/none.html", "", false, m_root + "/none.html"},
        {"example.com", "", false, "example.com"},
    };
    for (const Row& row : rows) {
        std::string url = row.in;
        EXPECT_EQ(NormalizeURL(url, row.extra), row.result) << row.in;
        EXPECT_EQ(url, row.out) << row.in;
    }
}

TEST_F(ExternalBrowsersTest, DefaultBrowserFromTheDesktop) {
    const std::string firefox = Program("firefox");
    // The entry's Exec has a bare program name; the launch below still gets the full path in the
    // scratch folder.
    DefaultHttpHandler("firefox-esr.desktop", "firefox %u");
    TWebBrowserList& list = GetWebBrowserList();
    ASSERT_NE(list.GetBrowser(), nullptr);
    EXPECT_NE(dynamic_cast<TWebBrowserFirefox*>(list.GetBrowser()), nullptr);
    EXPECT_FALSE(IsInternetExplorerDefaultBrowser());
    EXPECT_TRUE(OpenURLInDefaultBrowser("https://example.org/x", false));
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], (std::vector<std::string>{firefox, "https://example.org/x"}));

    // A text that is neither an address nor a file reaches no program.
    launched.clear();
    EXPECT_FALSE(OpenURLInDefaultBrowser("rm -rf ~", false));
    EXPECT_FALSE(OpenURLInDefaultBrowser("file:///usr/bin/xterm", false));
    EXPECT_TRUE(launched.empty());
}

TEST_F(ExternalBrowsersTest, MozillaComesBeforeFirefoxInTheList) {
    Program("firefox");
    Program("seamonkey");
    // This command holds both words, mozilla in its folder and firefox as its program, so the
    // order in which the known browsers are tried decides the class.
    DefaultHttpHandler("ff.desktop", "/opt/mozilla/firefox %u");
    EXPECT_NE(dynamic_cast<TWebBrowserMozilla*>(GetWebBrowserList().GetBrowser()), nullptr);
}

TEST_F(ExternalBrowsersTest, WithoutAKnownBrowserTheDesktopOpenerIsUsed) {
    DefaultHttpHandler("unknown.desktop", "somebrowser %u");  // not on PATH
    EXPECT_EQ(GetWebBrowserList().GetBrowser(), nullptr);
    EXPECT_TRUE(OpenURLInDefaultBrowser("http://h/", false));
    ASSERT_EQ(launched.size(), 1u);
    // The opener is passed by its bare name. The scratch folder has no such program, which does
    // not matter as the launcher merely records it.
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", "http://h/"}));
}

TEST_F(ExternalBrowsersTest, BrowserVariableComesFirst) {
    const std::string mine = Program("mybrowser");
    DefaultHttpHandler("firefox.desktop", "firefox %u");
    // A list separated by colons: nothere is not on PATH and is passed over, so the second entry
    // wins, ahead of the desktop's firefox. Its %s comes back as %u. SetUp unsets the variable, so
    // it does not reach the fixture's next test.
    setenv("BROWSER", "nothere:mybrowser --tab %s", 1);
    std::string command;
    // Filled beforehand to show that the call leaves this argument alone.
    std::string dde = "unchanged";
    GetUrlProtocolOpenCommand("http", command, dde);
    EXPECT_EQ(command, "mybrowser --tab %u");
    EXPECT_EQ(dde, "unchanged");
    // An empty command stands for the one registered for the address's protocol, here the one from
    // BROWSER.
    EXPECT_TRUE(OpenURLByCommand("http://h/", std::string()));
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], (std::vector<std::string>{mine, "--tab", "http://h/"}));
}

}  // namespace
}  // namespace Services
