#include "platform/WebView.h"

#include <QLineEdit>
#include <QLoggingCategory>
#include <QTest>
#include <QWidget>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/DataTransfer.h"

extern char** environ;

// The engine's own code deletes some of its objects through a base of another size (seen in
// its page teardown); that is the engine's, not ours.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:alloc_dealloc_mismatch=0:detect_leaks=1:abort_on_error=1:"
           "new_delete_type_mismatch=0";
}

namespace platform {
namespace {

constexpr int kWait = 30000;  // a generous bound for the engine's own processes to start

class RecordingHost : public WebViewHost {
public:
    bool AcceptNavigation(const std::string& url, NavigationKind, bool mainFrame, bool) override {
        navigations.push_back(url);
        return mainFrame ? url.rfind("http", 0) != 0 || allowHttp : true;
    }
    bool AcceptNewWindow(const std::string& url, bool) override {
        popups.push_back(url);
        return false;
    }
    bool ShowMessage(const std::string& text) override {
        messages.push_back(text);
        return true;
    }
    void LoadFinished(bool ok) override {
        ++finished;
        lastOk = ok;
    }
    std::vector<std::string> navigations;
    std::vector<std::string> popups;
    std::vector<std::string> messages;
    int finished = 0;
    bool lastOk = false;
    bool allowHttp = false;
};

std::map<std::string, std::string>& Pages() {
    static std::map<std::string, std::string> pages;
    return pages;
}

class WebViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);  // the tests run as root
        EnsureWebApplication({"qvex"});
        SetWebSchemeServer("qvex",
                           [](const std::string& url, std::string& mime, std::string& data) {
                               const auto it = Pages().find(url);
                               if (it == Pages().end()) {
                                   return false;
                               }
                               mime = "text/html";
                               data = it->second;
                               Pages().erase(it);  // served once
                               return true;
                           });
    }

    // Loads a page and waits for its end.
    bool Load(WebView& view, RecordingHost& host, const std::string& url) {
        const int before = host.finished;
        view.Navigate(url);
        return RunWebEventsUntil([&] { return host.finished > before; }, kWait) && host.lastOk;
    }

    // The colour at a point once the view has painted something other than white.
    std::int32_t PaintedColour(WebView& view, int x, int y) {
        std::int32_t colour = -1;
        RunWebEventsUntil(
            [&] {
                colour = view.PixelAt(x, y);
                return colour != -1 && colour != 0xFFFFFF;
            },
            kWait);
        return colour;
    }
};

// The first preview printed the engine's start-up dump (its graphics settings, line by line)
// on the terminal: its debug and information categories are off unless the user's rules ask.
TEST_F(WebViewTest, TheEnginesDebugCategoriesAreOffUnlessTheUserAsks) {
    PrepareWebEngine();
    if (std::getenv("QT_LOGGING_RULES") == nullptr) {
        for (const char* name : {"qt.webenginecontext", "qt.webengine.compositor"}) {
            const QLoggingCategory category(name);
            EXPECT_FALSE(category.isDebugEnabled()) << name;
            EXPECT_FALSE(category.isInfoEnabled()) << name;
            EXPECT_TRUE(category.isWarningEnabled()) << name;
        }
        // Categories of other modules keep Qt's defaults.
        EXPECT_TRUE(QLoggingCategory("qt.qpa.xcb").isInfoEnabled());
    }
    EXPECT_EQ(QuietWebEngineLogRules(nullptr),
              "qt.webengine*.debug=false\nqt.webengine*.info=false");
    EXPECT_EQ(QuietWebEngineLogRules(""), QuietWebEngineLogRules(nullptr));
    // The user's rules decide alone.
    EXPECT_EQ(QuietWebEngineLogRules("qt.webenginecontext.debug=true"), "");
}

TEST_F(WebViewTest, OwnSchemePageIsShownOnceAndScriptsAreOffByDefault) {
    RecordingHost host;
    WebView view(&host);
    view.Resize(320, 200);
    view.Show();
    Pages()["qvex:00000001|0"] =
        "<html><body style='background:#ff0000'><h1>Own page</h1>"
        "<script>document.body.style.background='#00ff00'</script></body></html>";
    ASSERT_TRUE(Load(view, host, "qvex:00000001|0"));
    EXPECT_EQ(PaintedColour(view, 300, 190), 0xFF0000);  // the script did not run
    const std::string png = ::testing::TempDir() + "webview-own-page.png";
    EXPECT_TRUE(view.SaveToPng(png));
    EXPECT_TRUE(std::filesystem::exists(png));
    // Served once: the same address again finds nothing.
    EXPECT_FALSE(Load(view, host, "qvex:00000001|0"));
}

TEST_F(WebViewTest, ScriptsWhenAllowedPopupsAndMessagesGoToTheHost) {
    RecordingHost host;
    WebView view(&host);
    WebViewSettings settings;
    settings.Scripts = true;
    view.Apply(settings);
    view.Resize(320, 200);
    view.Show();
    Pages()["qvex:00000002|0"] =
        "<html><body style='background:#ff0000'><script>"
        "document.body.style.background='#00ff00';"
        "window.open('http://popup.invalid/ad');"
        "alert('hello');"
        "</script></body></html>";
    ASSERT_TRUE(Load(view, host, "qvex:00000002|0"));
    EXPECT_EQ(PaintedColour(view, 300, 190), 0x00FF00);
    RunWebEventsUntil([&] { return !host.popups.empty() && !host.messages.empty(); }, kWait);
    ASSERT_EQ(host.popups.size(), 1u);
    EXPECT_EQ(host.popups[0], "http://popup.invalid/ad");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "hello");
    EXPECT_EQ(view.Url(), "qvex:00000002|0");  // the refused popup did not replace the page

    std::string result;
    bool done = false;
    view.RunJavaScript("document.body.style.background", [&](const std::string& r) {
        result = r;
        done = true;
    });
    ASSERT_TRUE(RunWebEventsUntil([&] { return done; }, kWait));
    EXPECT_EQ(result, "rgb(0, 255, 0)");
}

TEST_F(WebViewTest, HostRefusesNavigations) {
    RecordingHost host;
    WebView view(&host);
    view.Navigate("http://refused.invalid/");
    RunWebEventsUntil([&] { return !host.navigations.empty(); }, kWait);
    ASSERT_FALSE(host.navigations.empty());
    EXPECT_EQ(host.navigations[0], "http://refused.invalid/");
}

TEST_F(WebViewTest, SelectAllAndCopyWorkWithScriptsOff) {
    RecordingHost host;
    WebView view(&host);
    view.Resize(320, 200);
    view.Show();
    EXPECT_FALSE(view.HasDocument());  // nothing loaded yet
    Pages()["qvex:00000003|0"] = "<html><body><p>Alpha beta</p><p>gamma</p></body></html>";
    ASSERT_TRUE(Load(view, host, "qvex:00000003|0"));
    EXPECT_TRUE(view.HasDocument());
    EXPECT_FALSE(view.HasSelection());
    EXPECT_EQ(view.SelectedText(), "");

    // Without a selection, Copy leaves the clipboard as it was.
    struct Text : TransferData {
        std::vector<std::string> MimeTypes() override { return {"text/plain"}; }
        bool GetBytes(const std::string&, std::string& bytes) override {
            bytes = "before";
            return true;
        }
    };
    ASSERT_TRUE(SetClipboardData(std::make_shared<Text>()));
    view.CopySelection();
    std::string clipboard;
    ASSERT_TRUE(GetClipboardBytes("text/plain", clipboard));
    EXPECT_EQ(clipboard, "before");

    view.SelectAll();
    ASSERT_TRUE(RunWebEventsUntil([&] { return view.HasSelection(); }, kWait));
    EXPECT_NE(view.SelectedText().find("Alpha beta"), std::string::npos);
    EXPECT_NE(view.SelectedText().find("gamma"), std::string::npos);

    view.CopySelection();
    ASSERT_TRUE(RunWebEventsUntil(
        [&] { return GetClipboardBytes("text/plain", clipboard) && clipboard != "before"; },
        kWait));
    EXPECT_EQ(clipboard, view.SelectedText());
}

// The keys the menus name for Select All and Copy are the engine's own in the view.
TEST_F(WebViewTest, CtrlAAndCtrlCInTheViewSelectAndCopy) {
    RecordingHost host;
    WebView view(&host);
    view.Resize(320, 200);
    view.Show();
    Pages()["qvex:00000004|0"] = "<html><body><p>Keyed text</p></body></html>";
    ASSERT_TRUE(Load(view, host, "qvex:00000004|0"));
    auto* widget = static_cast<QWidget*>(view.NativeWidget());
    QWidget* input = widget->focusProxy() != nullptr ? widget->focusProxy() : widget;
    input->setFocus();
    QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(RunWebEventsUntil([&] { return view.HasSelection(); }, kWait));
    EXPECT_EQ(view.SelectedText(), "Keyed text");
    QTest::keyClick(input, Qt::Key_C, Qt::ControlModifier);
    std::string clipboard;
    ASSERT_TRUE(RunWebEventsUntil(
        [&] { return GetClipboardBytes("text/plain", clipboard) && clipboard == "Keyed text"; },
        kWait))
        << clipboard;
}

// The engine runs select all and copy in its focused frame: in a window whose focus is on
// another control they once did nothing.
TEST_F(WebViewTest, SelectAllAndCopyWorkWhileAnotherControlHasTheFocus) {
    RecordingHost host;
    WebView view(&host);
    QWidget window;
    window.setGeometry(0, 0, 400, 300);
    auto* edit = new QLineEdit(&window);
    edit->setGeometry(0, 0, 400, 30);
    auto* widget = static_cast<QWidget*>(view.NativeWidget());
    widget->setParent(&window);
    widget->setGeometry(0, 40, 400, 260);
    window.show();
    edit->setFocus();
    Pages()["qvex:00000005|0"] = "<html><body><p>Unfocused text</p></body></html>";
    ASSERT_TRUE(Load(view, host, "qvex:00000005|0"));
    view.SelectAll();
    ASSERT_TRUE(RunWebEventsUntil([&] { return view.HasSelection(); }, kWait));
    EXPECT_EQ(view.SelectedText(), "Unfocused text");
    edit->setFocus();
    view.CopySelection();
    std::string clipboard;
    EXPECT_TRUE(RunWebEventsUntil(
        [&] { return GetClipboardBytes("text/plain", clipboard) && clipboard == "Unfocused text"; },
        kWait))
        << clipboard;
    widget->setParent(nullptr);  // the view deletes its own widget
}

TEST_F(WebViewTest, AFailedLoadStillShowsADocument) {
    RecordingHost host;
    WebView view(&host);
    EXPECT_FALSE(Load(view, host, "qvex:not-served"));
    EXPECT_TRUE(view.HasDocument());  // the engine's error page
}

TEST_F(WebViewTest, ViewPointsMapToTheScreen) {
    RecordingHost host;
    WebView view(&host);
    QWidget window;
    window.setGeometry(100, 50, 400, 300);
    auto* widget = static_cast<QWidget*>(view.NativeWidget());
    widget->setParent(&window);
    widget->setGeometry(30, 40, 320, 200);
    window.show();
    ASSERT_TRUE(RunWebEventsUntil([&] { return window.isVisible(); }, kWait));
    int x = 0;
    int y = 0;
    EXPECT_EQ(WebView::FromNativeWidget(widget), &view);
    EXPECT_EQ(WebView::FromNativeWidget(&window), nullptr);
    view.MapToScreen(10, 20, x, y);
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(x, origin.x() + 30 + 10);
    EXPECT_EQ(y, origin.y() + 40 + 20);
    widget->setParent(nullptr);  // the view deletes its own widget

    const void* gone = nullptr;
    {
        WebView other(&host);
        gone = other.NativeWidget();
        EXPECT_EQ(WebView::FromNativeWidget(gone), &other);
    }
    EXPECT_EQ(WebView::FromNativeWidget(gone), nullptr);
}

TEST(WebViewAddressTest, LocalNetworkAddresses) {
    const struct {
        const char* address;
        bool local;
    } rows[] = {
        {"http://127.0.0.1:8080/x", true}, {"http://127.8.9.1/", true},
        {"http://localhost/", true},       {"https://a.LOCALHOST/", true},
        {"http://[::1]/", true},           {"http://[::ffff:127.0.0.1]/", true},
        {"http://10.1.2.3/", true},        {"http://172.16.0.1/", true},
        {"http://172.31.255.255/", true},  {"http://192.168.1.1/", true},
        {"http://169.254.1.1/", true},     {"http://0.0.0.0/", true},
        {"http://[fe80::1]/", true},       {"http://[fd00::1]/", true},
        {"http://172.32.0.1/", false},     {"http://8.8.8.8/", false},
        {"https://example.org/", false},   {"file:///etc/passwd", false},
        {"qvex:00000001|0", false},        {"http://[2001:db8::1]/", false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(IsLocalNetworkAddress(row.address), row.local) << row.address;
    }
}

// The program sets nothing in its environment before it starts: the engine still starts for
// the superuser (whose engine refuses to run with its sandbox) and for everyone else. Its
// libraries are mapped only when a page is first wanted, after the application exists, and the
// program's scheme declared then still serves its pages (the probe's exit codes 3, 4 and 2).
TEST(WebEngineStartTest, StartsWithoutTheCallersEnvironment) {
    std::vector<std::string> kept;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (text.rfind("QTWEBENGINE_", 0) != 0) {
            kept.push_back(text);
        }
    }
    std::vector<char*> env;
    for (std::string& text : kept) {
        env.push_back(text.data());
    }
    env.push_back(nullptr);
    std::string program = VREL_ENGINE_START_PROBE;
    char* argv[] = {program.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, env.data()), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The compositing probe's line for a choice, offscreen or on an Xvfb of its own.
std::string CompositingProbeLine(bool onXvfb, const std::string& choice) {
    std::vector<std::string> kept;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (text.rfind("QT_QPA_PLATFORM=", 0) != 0 && text.rfind("DISPLAY=", 0) != 0) {
            kept.push_back(text);
        }
    }
    kept.push_back(onXvfb ? "QT_QPA_PLATFORM=xcb" : "QT_QPA_PLATFORM=offscreen");
    std::vector<char*> env;
    for (std::string& text : kept) {
        env.push_back(text.data());
    }
    env.push_back(nullptr);
    std::vector<std::string> words;
    if (onXvfb) {
        words = {VREL_XVFB_RUN, "-a", "-s", "-screen 0 640x480x24"};
    }
    words.insert(words.end(), {VREL_COMPOSITING_PROBE, choice});
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) {
        return "no pipe";
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string line;
    char buffer[256];
    for (ssize_t n; spawned == 0 && (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
        line.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    if (spawned != 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return "probe failed, status " + std::to_string(status) + ": " + line;
    }
    return line;
}

// The views composite in software unless the program chooses otherwise: a shown view's page is
// painted by Qt Quick's software renderer and no graphics driver is mapped, offscreen and on an
// X display without a GPU (where the driver is a software renderer with its compiler, tens of
// megabytes). The same probe told to use OpenGL there finds the driver, so its check sees one.
TEST(WebCompositingTest, ViewsCompositeInSoftwareWithNoGraphicsDriver) {
    EXPECT_EQ(WebCompositingInUse(), WebCompositing::Software);
    const struct {
        bool onXvfb;
        const char* choice;
        const char* line;
    } rows[] = {
        {false, "default", "api=software driver=none painted=yes\n"},
        {true, "default", "api=software driver=none painted=yes\n"},
        {true, "opengl", "api=opengl driver=mapped painted=yes\n"},
    };
    for (const auto& row : rows) {
        if (row.onXvfb && std::string(VREL_XVFB_RUN).empty()) {
            std::printf("no xvfb-run: the X display's case (%s) is not run\n", row.choice);
            continue;
        }
        EXPECT_EQ(CompositingProbeLine(row.onXvfb, row.choice), row.line)
            << (row.onXvfb ? "on Xvfb, " : "offscreen, ") << row.choice;
    }
}

}  // namespace
}  // namespace platform

// The browser engine's threads outlive the destruction of static objects at exit, so the
// process ends without it once the tests have reported.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::fflush(nullptr);
    std::_Exit(result);
}
