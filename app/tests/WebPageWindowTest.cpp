// The main window with its own browser view: a web category's page, served over HTTP on the
// loopback interface, shown over the category pages in the engine's real view; and the files
// preview's menu over a real view. An executable of its own: the engine's web application must
// exist before the window's.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PlaceholderFrames.h"
#include "Zem/ZemRegistry.h"
#include "app/CategoryFrames.h"
#include "app/MainWindow.h"
#include "app/SearchFrames.h"
#include "appconfig/AppConfig.h"
#include "appconfig/Branding.h"
#include "configtest/ConfigTestFolder.h"
#include "gui/Control.h"
#include "gui/PopupMenu.h"
#include "platform/DataTransfer.h"
#include "platform/RegistryStore.h"
#include "platform/ShellWindow.h"
#include "platform/WebView.h"
#include "readers/extractors/DocumentFileInfo.h"
#include "search/PreviewFrame.h"
#include "search/SearchEnvironment.h"
#include "search/categories/files/FilesSearchFrame.h"
#include "search/categories/music/MusicSearchFrame.h"
#include "search/categories/videos/VideosSearchFrame.h"
#include "services/ProtocolPages.h"
#include "servicestest/LoopbackHttpServer.h"
#include "uisearchtest/FileIndexFixture.h"
#include "vreltest/TempFolder.h"

// The engine's own code deletes some of its objects through a base of another size (seen in
// its page teardown); that is the engine's, not ours.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:alloc_dealloc_mismatch=0:detect_leaks=1:abort_on_error=1:"
           "new_delete_type_mismatch=0";
}

namespace App {
namespace {

namespace http = Services::testing;

constexpr int kWait = 30000;  // a generous bound for the engine's own processes to start

// The home page of the test's web category: a link, and a script that asks for a popup before
// it names the page.
constexpr char kHomePage[] =
    "<html><head><title>Local home</title></head><body>"
    "<a id='next' href='/next'>next</a>"
    "<script>window.open('/popup'); document.title = 'Local home ready';</script>"
    "</body></html>";

class WebPageWindowTest : public testing::ConfigTest {
protected:
    static void SetUpTestSuite() {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);  // the tests run as root
        // The engine's application (with the program's scheme) first; the window then finds it.
        platform::EnsureWebApplication({Services::kOwnProtocol});
        static int argc = 1;
        static char name[] = "app_webview_tests";
        static char* argv[] = {name, nullptr};
        platform::shell::InitApplication(argc, argv);
    }

    void SetUp() override {
        ConfigTest::SetUp();
        testing::InstallPlaceholderFrames();
        m_server = std::make_unique<http::LoopbackHttpServer>(
            [this](const http::Request& request, http::Connection& connection) {
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_requested.push_back(request.target);
                }
                if (request.target == "/home") {
                    connection.Send(http::Response(200, kHomePage, "Content-Type: text/html\r\n"));
                } else {
                    connection.Send(http::Response(404, "", "Content-Type: text/html\r\n"));
                }
            },
            true);  // the engine opens connections ahead of its requests
        // The brand's one web category, whose home page is the server's.
        WriteBrandingFile("branding.ini",
                          "[CustomWebSearchCategories]\nlocal=" + m_server->Url("/?q=%QUERY%") +
                              "|" + m_server->Url("/home") + "|&Local|local||\n");
    }

    void TearDown() override {
        m_frm.reset();
        m_server.reset();
        SetSearchFrameFactory(nullptr);
        ConfigTest::TearDown();
    }

    // The window over the files frame of an index of one text file ("striped zebra plans"),
    // searched with the first result selected (so that it is previewed); body runs with it.
    void WithZebraIndex(const std::function<void()>& body) {
        const vreltest::TempFolder scratch("app-webview-files");
        const std::string& root = scratch.Path();
        Readers::RegisterDocumentExtractors();
        GetAppConfig().UserSection().SetBoolean(UserKeys::AutoSelectFirstResultOnSearch, true);
        {
            search::testing::FileIndexFixture fixture;
            fixture.Open(root);
            fixture.Add({"notes/zebra plan.txt", "striped zebra plans", 19, 45000.0});
            fixture.index->Commit();
            auto frames = std::make_unique<TCategoryFrames>(*fixture.index);
            Make();
            body();
            m_frm.reset();
            frames.reset();
        }
    }

    // The window with its default web page view; only the user's browser is a test's hook.
    void Make() {
        TMainFrmServices services;
        services.openUrlInBrowser = [this](const std::string& url) { m_external.push_back(url); };
        services.postLater = [this](std::function<void()> fn, std::int32_t) {
            m_later.push_back(std::move(fn));
        };
        m_frm = std::make_unique<TMainFrm>(services);
        m_frm->RegisterSearchFrames(SearchFramesInOrder());
        m_frm->Start(false);
    }

    // The index of the category button with this caption; -1 when none.
    std::int32_t ButtonOf(const std::string& text) {
        const auto buttons = m_frm->Window().CategoryButtons();
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            if (buttons[i].text == text) {
                return static_cast<std::int32_t>(i);
            }
        }
        return -1;
    }

    // Clicks the web category and waits until its page is shown (named by its script) in the
    // view the window shows.
    platform::WebView* ShowWebCategory() {
        const std::int32_t web = ButtonOf("&Local");
        EXPECT_GE(web, 0);
        EXPECT_TRUE(m_frm->Window().ClickCategoryButton(web));
        platform::WebView* view = platform::WebView::FromNativeWidget(m_frm->Window().HostedView());
        if (view == nullptr) {
            ADD_FAILURE() << "the window shows no browser view";
            return nullptr;
        }
        EXPECT_TRUE(platform::RunWebEventsUntil(
            [&] { return view->Title() == "Local home ready" && !view->IsLoading(); }, kWait))
            << view->Url() << " " << view->Title();
        return view;
    }

    std::string Eval(platform::WebView& view, const std::string& script) {
        std::string result;
        bool done = false;
        view.RunJavaScript(script, [&](const std::string& r) {
            result = r;
            done = true;
        });
        EXPECT_TRUE(platform::RunWebEventsUntil([&] { return done; }, kWait));
        return result;
    }

    std::vector<std::string> Requested() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requested;
    }

    bool WasRequested(const std::string& target) {
        for (const std::string& t : Requested()) {
            if (t == target) {
                return true;
            }
        }
        return false;
    }

    std::unique_ptr<http::LoopbackHttpServer> m_server;
    std::mutex m_mutex;
    std::vector<std::string> m_requested;  // guarded by m_mutex
    std::unique_ptr<TMainFrm> m_frm;
    std::vector<std::string> m_external;
    std::deque<std::function<void()>> m_later;
};

TEST_F(WebPageWindowTest, TheCategorysPageShowsInTheWindowLinksLeaveAndPopupsAreRefused) {
    Make();
    const std::int32_t files = ButtonOf("Files");
    ASSERT_GE(files, 0);
    platform::WebView* view = ShowWebCategory();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Url(), m_server->Url("/home"));
    EXPECT_EQ(Eval(*view, "document.getElementById('next').textContent"), "next");
    // The web category is no tab: the files category stays the active one.
    EXPECT_EQ(m_frm->ActiveCategory(), "files");

    // A clicked link goes to the user's browser; the view keeps its page.
    Eval(*view, "document.getElementById('next').click(); 'clicked'");
    ASSERT_TRUE(platform::RunWebEventsUntil([&] { return !m_external.empty(); }, kWait));
    EXPECT_EQ(m_external, std::vector<std::string>{m_server->Url("/next")});
    EXPECT_EQ(view->Url(), m_server->Url("/home"));
    EXPECT_EQ(Eval(*view, "document.title"), "Local home ready");
    // The script's popup (asked for before the click) opened nowhere.
    EXPECT_FALSE(WasRequested("/popup"));
    EXPECT_FALSE(WasRequested("/next"));
    EXPECT_EQ(m_frm->Window().HostedView(), view->NativeWidget());

    // An index category brings the category pages back.
    ASSERT_TRUE(m_frm->Window().ClickCategoryButton(files));
    EXPECT_EQ(m_frm->Window().HostedView(), nullptr);
    EXPECT_EQ(m_frm->ActiveCategory(), "files");
}

// The user's choice not to load other navigations in previews once kept the web categories'
// pages (the window's own navigations) from loading at all.
TEST_F(WebPageWindowTest, TheWindowsOwnNavigationsLoadWhateverThePreviewNavigationChoice) {
    GetAppConfig().UserSection().SetBoolean(UserKeys::LoadFramesInMailPreview, false);
    // With the user's popup blocking on, the page's refused popup is counted as blocked.
    GetAppConfig().UserSection().SetBoolean(UserKeys::BlockPreviewPopups, true);
    Make();
    platform::WebView* view = ShowWebCategory();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Url(), m_server->Url("/home"));
    EXPECT_TRUE(platform::RunWebEventsUntil(
        [&] {
            Zem::TZemRegistry registry(platform::registry::HKEY_CURRENT_USER,
                                       platform::registry::KEY_READ);
            return registry.TryOpenKey(GetPopupBlockerRegistryKey()) &&
                   registry.ReadIntegerDef("BlockedUrls", 0) == 1;
        },
        kWait));
    EXPECT_FALSE(WasRequested("/popup"));
    // A second click shows the page again in the same view.
    ASSERT_TRUE(m_frm->Window().ClickCategoryButton(ButtonOf("Files")));
    platform::WebView* again = ShowWebCategory();
    EXPECT_EQ(again, view);
    std::size_t homes = 0;
    for (const std::string& target : Requested()) {
        homes += target == "/home" ? 1 : 0;
    }
    EXPECT_EQ(homes, 2u);
    EXPECT_TRUE(m_external.empty());
}

// The files preview's menu over the engine's real view: a right click in the view shows it at
// the click's screen point; Select All and Copy reach the page and the clipboard.
TEST_F(WebPageWindowTest, TheFilesPreviewsMenuSelectsAndCopiesThePage) {
    search::TGuiSearchEnvironment environment(nullptr);
    search::files::TFilePreviewFrm preview(environment, environment.PreviewThread(),
                                           search::CreateWebPreviewBrowser(false));
    search::IPreviewBrowser& browser = preview.Browser();
    platform::WebView* view = platform::WebView::FromNativeWidget(browser.NativeWidget());
    ASSERT_NE(view, nullptr);
    view->Resize(320, 200);
    view->Show();
    browser.LoadHtml("<html><body><p>Alpha beta</p></body></html>");
    ASSERT_TRUE(platform::RunWebEventsUntil(
        [&] {
            return !view->IsLoading() && view->Url().rfind(Services::kOwnProtocol, 0) == 0 &&
                   Eval(*view, "document.body ? document.body.textContent : ''") == "Alpha beta";
        },
        kWait));

    std::vector<gui::TPopupEntry> shown;
    gui::TPoint shownAt{};
    std::int32_t choice = 0;
    gui::SetPopupTrackerForTesting(
        [&](const std::vector<gui::TPopupEntry>& entries, gui::TPoint at) {
            shown = entries;
            shownAt = at;
            return choice;
        });
    int x = 0;
    int y = 0;
    view->MapToScreen(15, 25, x, y);

    choice = search::files::TFilePreviewFrm::kSelectAllMenuItem;
    view->ContextMenuAt(15, 25);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shownAt, (gui::TPoint{x, y}));
    EXPECT_FALSE(shown[0].enabled);  // nothing selected yet
    EXPECT_TRUE(shown[2].enabled);   // a page is shown
    ASSERT_TRUE(platform::RunWebEventsUntil([&] { return view->HasSelection(); }, kWait));
    EXPECT_EQ(view->SelectedText(), "Alpha beta");

    choice = search::files::TFilePreviewFrm::kCopyMenuItem;
    shown.clear();
    view->ContextMenuAt(15, 25);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_TRUE(shown[0].enabled);
    std::string clipboard;
    ASSERT_TRUE(platform::RunWebEventsUntil(
        [&] {
            return platform::GetClipboardBytes("text/plain", clipboard) &&
                   clipboard == "Alpha beta";
        },
        kWait))
        << clipboard;
    gui::SetPopupTrackerForTesting(nullptr);
}

// The program's files tab with a real index: the first result of a search is previewed in the
// window's preview place, in the engine's view, and the preview's menu copies its text.
// ffmpeg's AVI (Motion JPEG) cannot play in the engine: the video preview says so instead of
// an empty player; an Ogg Vorbis sound plays, and its player stays.
TEST_F(WebPageWindowTest, AMediaFileThePreviewCannotPlayShowsAMessage) {
    search::TGuiSearchEnvironment environment(nullptr);
    search::videos::TVideoPreviewFrm video(environment, environment.PreviewThread(),
                                           search::CreateWebPreviewBrowser(true));
    platform::WebView* view = platform::WebView::FromNativeWidget(video.Browser().NativeWidget());
    ASSERT_NE(view, nullptr);
    view->Resize(320, 200);
    view->Show();
    const std::string media = std::string(VREL_TESTDATA_DIR) + "/media/";
    ASSERT_EQ(video.ShowMediaFile(media + "clip.avi"), search::kPreviewShown);
    const std::string shown =
        "document.getElementById('cannot') ? getComputedStyle(document.getElementById('cannot'))"
        ".display + ' ' + getComputedStyle(document.getElementById('player')).display : ''";
    ASSERT_TRUE(platform::RunWebEventsUntil(
        [&] { return !view->IsLoading() && Eval(*view, shown) == "block none"; }, kWait))
        << Eval(*view, shown);
    EXPECT_NE(Eval(*view, "document.body.innerText").find("This video cannot be played"),
              std::string::npos);
    // A picture of it for the build's artifacts, once the player's black is gone from the view.
    EXPECT_TRUE(platform::RunWebEventsUntil(
        [&] {
            return !view->ShowsColour(0x000000) &&
                   view->SaveToPng(::testing::TempDir() + "video-preview-cannot-play.png");
        },
        kWait));

    search::music::TMusicPreviewFrm sound(environment, environment.PreviewThread(),
                                          search::CreateWebPreviewBrowser(true));
    platform::WebView* player = platform::WebView::FromNativeWidget(sound.Browser().NativeWidget());
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(sound.ShowMediaFile(media + "tone.ogg"), search::kPreviewShown);
    ASSERT_TRUE(platform::RunWebEventsUntil(
        [&] {
            return !player->IsLoading() &&
                   Eval(*player,
                        "document.getElementById('player') ? "
                        "String(document.getElementById('player').readyState) : ''") != "0" &&
                   Eval(*player, "document.getElementById('player') ? 'y' : ''") == "y";
        },
        kWait));
    EXPECT_EQ(Eval(*player, shown), "none inline");
}

TEST_F(WebPageWindowTest, TheFilesTabsPreviewInTheWindowCopiesItsText) {
    WithZebraIndex([&] {
        m_frm->ExecuteCommandLine({"files", "zebra"});
        ASSERT_EQ(m_frm->ActiveCategory(), "files");
        const std::int32_t files = m_frm->ActiveCategoryIndex();

        // The first result is selected; after the preview delay its text shows.
        platform::WebView* view = nullptr;
        ASSERT_TRUE(platform::RunWebEventsUntil(
            [&] {
                view = platform::WebView::FromNativeWidget(m_frm->Window().CategoryPreview(files));
                return view != nullptr && !view->IsLoading() &&
                       Eval(*view, "document.body ? document.body.innerText : ''")
                               .find("striped zebra plans") != std::string::npos;
            },
            kWait));
        // The query's word is marked in the page.
        EXPECT_TRUE(platform::RunWebEventsUntil(
            [&] {
                return Eval(*view, "String(document.querySelectorAll('span[data-kw]').length)") !=
                       "0";
            },
            kWait));
        // The tab hosts the frame's own control, and the page shows inside its preview pane (it
        // stood beside the bare result list, without the pane, the strip and the details).
        auto* frame = dynamic_cast<ISearchFrame*>(m_frm->FindResultFrame("files"));
        ASSERT_NE(frame, nullptr);
        platform::shell::TCategoryScreen screen;
        ASSERT_TRUE(frame->Screen(screen));
        EXPECT_TRUE(gui::ShowsWidgetForTesting(screen.resultView, view->NativeWidget()));
        EXPECT_GT(gui::WidgetRectForTesting(screen.resultView, view->NativeWidget()).top, 0);

        std::int32_t choice = search::files::TFilePreviewFrm::kSelectAllMenuItem;
        std::vector<gui::TPopupEntry> shown;
        gui::SetPopupTrackerForTesting(
            [&](const std::vector<gui::TPopupEntry>& entries, gui::TPoint) {
                shown = entries;
                return choice;
            });
        view->ContextMenuAt(10, 10);
        ASSERT_EQ(shown.size(), 3u);
        EXPECT_TRUE(shown[2].enabled);
        ASSERT_TRUE(platform::RunWebEventsUntil([&] { return view->HasSelection(); }, kWait));
        choice = search::files::TFilePreviewFrm::kCopyMenuItem;
        view->ContextMenuAt(10, 10);
        EXPECT_TRUE(shown[0].enabled);
        std::string clipboard;
        EXPECT_TRUE(platform::RunWebEventsUntil(
            [&] {
                return platform::GetClipboardBytes("text/plain", clipboard) &&
                       clipboard.find("striped zebra plans") != std::string::npos;
            },
            kWait))
            << clipboard;
        gui::SetPopupTrackerForTesting(nullptr);
    });
}

// A file of /proc, empty when its process has gone meanwhile.
std::string ReadProcFile(const std::string& path) {
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
            text.append(buffer, n);
        }
        std::fclose(file);
    }
    return text;
}

// The browser engine's page processes below this process: those its zygote forked (they keep
// the zygote's command line).
int RendererProcesses() {
    const auto parentOf = [](const std::string& pid) {
        const std::string text = ReadProcFile("/proc/" + pid + "/stat");
        const std::size_t close = text.rfind(')');
        std::string state;
        std::string parent;
        if (close != std::string::npos) {
            std::istringstream fields(text.substr(close + 2));
            fields >> state >> parent;
        }
        return parent;
    };
    const auto isZygote = [](const std::string& pid) {
        return ReadProcFile("/proc/" + pid + "/cmdline").find("--type=zygote") != std::string::npos;
    };
    const std::string self = std::to_string(::getpid());
    int count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos ||
            !isZygote(name)) {
            continue;
        }
        // A zygote's child below a zygote that this process started.
        const std::string parent = parentOf(name);
        if (isZygote(parent) && parentOf(parent) == self) {
            ++count;
        }
    }
    return count;
}

// In the notification area the preview's page goes and the engine's page process with it;
// shown again, the preview is made again and shows the next result.
TEST_F(WebPageWindowTest, ThePreviewsPageGoesWhileTheWindowIsInTheNotificationArea) {
    WithZebraIndex([&] {
        const auto previewShows = [this](const std::string& text) {
            return platform::RunWebEventsUntil(
                [&] {
                    const std::int32_t files = m_frm->ActiveCategoryIndex();
                    platform::WebView* view =
                        platform::WebView::FromNativeWidget(m_frm->Window().CategoryPreview(files));
                    return view != nullptr && !view->IsLoading() &&
                           Eval(*view, "document.body ? document.body.innerText : ''").find(text) !=
                               std::string::npos;
                },
                kWait);
        };
        m_frm->ExecuteCommandLine({"files", "zebra"});
        ASSERT_EQ(m_frm->ActiveCategory(), "files");
        ASSERT_TRUE(previewShows("striped zebra plans"));
        ASSERT_TRUE(platform::RunWebEventsUntil([] { return RendererProcesses() > 0; }, kWait));

        m_frm->MinimizeToTray(true);
        EXPECT_EQ(m_frm->Window().CategoryPreview(m_frm->ActiveCategoryIndex()), nullptr);
        EXPECT_TRUE(platform::RunWebEventsUntil([] { return RendererProcesses() == 0; }, kWait))
            << RendererProcesses() << " page processes left";

        m_frm->ShowMainWindow(true);
        m_frm->ExecuteCommandLine({"files", "plans"});
        EXPECT_TRUE(previewShows("striped zebra plans"));
    });
}

}  // namespace
}  // namespace App

// The browser engine's threads outlive the destruction of static objects at exit, so the
// process ends without it once the tests have reported.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::fflush(nullptr);
    std::_Exit(result);
}
