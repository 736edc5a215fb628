#include "services/WebBrowserFrame.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "Zem/ZemRegistry.h"
#include "appconfig/Branding.h"
#include "platform/RegistryStore.h"
#include "services/ProtocolPages.h"
#include "servicestest/LoopbackHttpServer.h"
#include "vreltest/SettingsSandbox.h"

// The engine's own code deletes some of its objects through a base of another size (seen in
// its page teardown); that is the engine's, not ours.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:alloc_dealloc_mismatch=0:detect_leaks=1:abort_on_error=1:"
           "new_delete_type_mismatch=0";
}

namespace Services {
namespace {

constexpr int kWait = 30000;

class WebBrowserFrameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);  // the tests run as root
        // The settings the frame reads and writes live in a store of the tests' own.
        Settings() = std::make_unique<vreltest::SettingsSandbox>("web-frame-settings");
    }
    static void TearDownTestSuite() { Settings().reset(); }
    static std::unique_ptr<vreltest::SettingsSandbox>& Settings() {
        static std::unique_ptr<vreltest::SettingsSandbox> settings;
        return settings;
    }

    // Shows html in the frame and waits until the page is complete.
    void Show(TWebBrowserFrm& frame, const std::string& html) {
        bool complete = false;
        auto previous = frame.Browser().OnDocumentComplete;
        frame.Browser().OnDocumentComplete = [&, previous](bool ok) {
            if (previous) {
                previous(ok);
            }
            complete = true;
        };
        frame.LoadHtml(html);
        ASSERT_TRUE(platform::RunWebEventsUntil([&] { return complete; }, kWait));
        frame.Browser().OnDocumentComplete = previous;
    }

    std::string Eval(TWebBrowserFrm& frame, const std::string& script) {
        std::string result;
        bool done = false;
        frame.Browser().View().RunJavaScript(script, [&](const std::string& r) {
            result = r;
            done = true;
        });
        EXPECT_TRUE(platform::RunWebEventsUntil([&] { return done; }, kWait));
        return result;
    }
};

TEST_F(WebBrowserFrameTest, KeywordsAreHighlightedAtWordStarts) {
    TWebBrowserFrm frame;
    frame.OnGetKeyWords = [](std::vector<std::string>& words) { words = {"alpha", "Gamma"}; };
    frame.OnGetHighlightColors = [](std::vector<std::uint32_t>& c) { c = {0xFFFF00, 0x00FFFF}; };
    Show(frame,
         "<p>Alpha beta alphabet xalpha</p><p>gamma &lt;alpha&gt;</p>"
         "<script>document.write('<p>alpha</p>')</script>");
    ASSERT_TRUE(platform::RunWebEventsUntil([&] { return frame.HighlightedCount() > 0; }, kWait));
    // "Alpha", "alphabet", "gamma", "alpha" inside the brackets; not "xalpha"; the script that
    // would add one more did not run.
    EXPECT_EQ(frame.HighlightedCount(), 4);
    EXPECT_EQ(Eval(frame, "document.querySelectorAll('span[data-kw]').length"), "4");
    EXPECT_EQ(Eval(frame, "document.querySelector('span[data-kw]').style.backgroundColor"),
              "rgb(255, 255, 0)");
    EXPECT_EQ(Eval(frame, "document.body.innerText.indexOf('xalpha') >= 0"), "true");
    frame.Browser().View().Resize(480, 160);
    frame.Browser().View().Show();
    // A picture of the highlighted page for the build's artifacts (retried until painted).
    const std::string png = ::testing::TempDir() + "web-frame-highlight.png";
    EXPECT_TRUE(platform::RunWebEventsUntil(
        [&] {
            return frame.Browser().View().ShowsColour(0xFFFF00) &&
                   frame.Browser().View().SaveToPng(png);
        },
        kWait));
}

TEST_F(WebBrowserFrameTest, StatusPagesAndEscapedMessages) {
    EXPECT_EQ(MessagePageHtml(0), "<html><body bgcolor=#FFFFFF></body></html>");
    EXPECT_EQ(MessagePageHtml(15), MessagePageHtml(0));
    // Why a document shows no preview.
    EXPECT_NE(MessagePageHtml(12).find("encrypted (protected by a password)"), std::string::npos);
    EXPECT_NE(MessagePageHtml(13).find("damaged or incomplete"), std::string::npos);
    EXPECT_NE(MessagePageHtml(14).find("format or version that cannot be read"), std::string::npos);
    EXPECT_EQ(MessagePageHtml(255), MessagePageHtml(0));
    EXPECT_EQ(MessagePageHtml(1), MessagePageHtml(6));
    EXPECT_NE(MessagePageHtml(7).find("class=\"subtitle\""), std::string::npos);
    TWebBrowserFrm frame;
    bool complete = false;
    frame.Browser().OnDocumentComplete = [&](bool) { complete = true; };
    frame.ShowMessageText("<b>\"a\" & 'b'</b>");
    ASSERT_TRUE(platform::RunWebEventsUntil([&] { return complete; }, kWait));
    EXPECT_EQ(Eval(frame, "document.querySelector('font').textContent"), "<b>\"a\" & 'b'</b>");
}

// A page that cannot be had (here a refused connection, as with no network): a frame without
// scripts, whose engine page for it would stay blank, says so.
TEST_F(WebBrowserFrameTest, APageThatCannotBeLoadedIsSaidSo) {
    // A port of the loopback address that was free a moment ago: nothing listens there.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(probe, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ::close(probe);
    const std::string url =
        "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/news.html";
    TWebBrowserFrm frame;
    bool failed = false;
    bool shown = false;
    auto tell = frame.Browser().OnLoadFailed;
    frame.Browser().OnLoadFailed = [&, tell](const std::string& at, const std::string& error) {
        failed = true;
        tell(at, error);
    };
    frame.Browser().OnDocumentComplete = [&](bool ok) { shown = failed && ok; };
    frame.Navigate(url);
    ASSERT_TRUE(platform::RunWebEventsUntil([&] { return shown; }, kWait));
    const std::string text = Eval(frame, "document.body.innerText");
    EXPECT_EQ(text.rfind("The page " + url + " cannot be loaded (", 0), 0u) << text;
    EXPECT_EQ(LoadFailedText("http://a.invalid/", ""),
              "The page http://a.invalid/ cannot be loaded. It may need a network connection "
              "that is not there now.");
}

TEST_F(WebBrowserFrameTest, ClickedLinksLeaveAndPopupsAreRefused) {
    TWebBrowserFrm frame(true);  // active content: the page's script may try a popup
    std::vector<std::string> external;
    frame.OnOpenExternal = [&](const std::string& url) { external.push_back(url); };
    Show(frame,
         "<a id=l href='http://example.invalid/page'>link</a>"
         "<script>window.open('http://popup.invalid/');alert('x');</script>");
    const std::string shown = frame.Browser().View().Url();
    EXPECT_EQ(shown.rfind("qvex:", 0), 0u) << shown;
    Eval(frame, "document.getElementById('l').click(); 'clicked'");
    ASSERT_TRUE(platform::RunWebEventsUntil([&] { return !external.empty(); }, kWait));
    EXPECT_EQ(external, (std::vector<std::string>{"http://example.invalid/page"}));
    EXPECT_EQ(frame.Browser().View().Url(), shown);  // the page stays
}

TEST_F(WebBrowserFrameTest, KeywordSteppingWrapsAndFindKeywordHonoursExact) {
    TWebBrowserFrm frame;
    frame.OnGetKeyWords = [](std::vector<std::string>& words) { words = {"note", "=pad"}; };
    frame.OnHighlight = [](bool& allow) { allow = false; };
    // Steps from the top: the page is not scrolled to its first keyword first.
    frame.OnAutoScrollToKeyword = [](bool& allow) { allow = false; };
    Show(frame, "<p>note notebook pad padding keynote</p>");
    auto step = [&](bool backward) {
        std::string selected;
        bool done = false;
        auto finish = [&](bool) {
            frame.SelectedText([&](const std::string& text) {
                selected = text;
                done = true;
            });
        };
        if (backward) {
            frame.FindPreviousKeyword(finish);
        } else {
            frame.FindNextKeyword(finish);
        }
        EXPECT_TRUE(platform::RunWebEventsUntil([&] { return done; }, kWait));
        return selected;
    };
    // note, note(book), pad; not the "pad" of padding (a marked word stands alone), not keynote.
    EXPECT_EQ(step(false), "note");
    EXPECT_EQ(Eval(frame, "String(window.__keywordFind.index)"), "0");
    EXPECT_EQ(step(false), "note");
    EXPECT_EQ(Eval(frame, "String(window.__keywordFind.index)"), "1");
    EXPECT_EQ(step(false), "pad");
    EXPECT_EQ(step(false), "note");  // wrapped around
    EXPECT_EQ(Eval(frame, "String(window.__keywordFind.index)"), "0");
    EXPECT_EQ(step(true), "pad");  // backward from the first wraps to the last

    bool found = true;
    bool done = false;
    frame.FindKeyword("noteb", true, false, [&](bool f) {
        found = f;
        done = true;
    });
    ASSERT_TRUE(platform::RunWebEventsUntil([&] { return done; }, kWait));
    EXPECT_FALSE(found);  // exact: only where it stands alone
    done = false;
    frame.FindKeyword("noteb", false, false, [&](bool f) {
        found = f;
        done = true;
    });
    ASSERT_TRUE(platform::RunWebEventsUntil([&] { return done; }, kWait));
    EXPECT_TRUE(found);  // at the start of a longer word
}

TEST_F(WebBrowserFrameTest, ACompletePageScrollsToItsFirstKeywordWhenTheHostAllows) {
    // Far below the fold, the second occurrence further still; "shiplamp" holds no word start.
    const std::string page =
        "<body style='margin:0'><div style='height:3000px'>top shiplamp</div>"
        "<p id=first>the lamp</p><div style='height:3000px'></div><p>lamp again</p></body>";
    struct TCase {
        bool highlight;
        bool scroll;
    };
    for (const TCase c : {TCase{true, true}, TCase{false, true}, TCase{true, false}}) {
        TWebBrowserFrm frame;
        frame.Browser().View().Resize(400, 200);
        frame.Browser().View().Show();
        frame.OnGetKeyWords = [](std::vector<std::string>& words) { words = {"lamp"}; };
        frame.OnHighlight = [&](bool& allow) { allow = c.highlight; };
        frame.OnAutoScrollToKeyword = [&](bool& allow) { allow = c.scroll; };
        Show(frame, page);
        // Scripts run in order: once this one answers, the frame's own have run.
        EXPECT_EQ(Eval(frame, "String(document.querySelectorAll('span[data-kw]').length)"),
                  c.highlight ? "2" : "0");
        const std::string atTop = Eval(frame,
                                       "String(Math.abs(document.getElementById('first')"
                                       ".getBoundingClientRect().top) < 40)");
        const std::string selected = Eval(frame, "String(document.getSelection())");
        if (c.scroll) {
            EXPECT_NE(Eval(frame, "String(window.scrollY)"), "0") << c.highlight;
            EXPECT_EQ(atTop, "true") << c.highlight;  // the hit at the top of the view
            EXPECT_EQ(selected, "lamp") << c.highlight;
            // The steps go on from the first occurrence.
            bool done = false;
            frame.FindNextKeyword([&](bool) { done = true; });
            ASSERT_TRUE(platform::RunWebEventsUntil([&] { return done; }, kWait));
            EXPECT_EQ(Eval(frame, "String(window.__keywordFind.index)"), "1");
        } else {
            EXPECT_EQ(Eval(frame, "String(window.scrollY)"), "0");
            EXPECT_EQ(selected, "");
        }
    }
}

TEST_F(WebBrowserFrameTest, RightClicksGoToTheFrameUnlessTheBrowsersMenuIsAsked) {
    TWebBrowserFrm frame;
    std::vector<std::pair<int, int>> asked;
    frame.OnContextPopup = [&](int x, int y, bool& handled) {
        asked.emplace_back(x, y);
        handled = true;
    };
    frame.Browser().View().ContextMenuAt(12, 34);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], (std::pair<int, int>(12, 34)));
    EXPECT_TRUE(frame.Browser().ContextMenu(1, 2));  // the frame's (here: the host's) menu
    frame.ShowBrowserPopup = true;
    EXPECT_FALSE(frame.Browser().ContextMenu(1, 2));  // the engine's own menu
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(WebBrowserFrameTest, BlockedPopupsAreCountedInTheUsersSettings) {
    TWebBrowserFrm frame(true);
    frame.BlockPopups = true;
    Show(frame, "<script>window.open('http://popup.invalid/');</script><p>page</p>");
    ASSERT_TRUE(platform::RunWebEventsUntil(
        [&] {
            Zem::TZemRegistry registry(platform::registry::HKEY_CURRENT_USER,
                                       platform::registry::KEY_READ);
            return registry.TryOpenKey(App::GetPopupBlockerRegistryKey()) &&
                   registry.ReadIntegerDef("BlockedUrls", 0) == 1;
        },
        kWait));
    Zem::TZemRegistry registry(platform::registry::HKEY_CURRENT_USER, platform::registry::KEY_READ);
    ASSERT_TRUE(registry.TryOpenKey(App::GetPopupBlockerRegistryKey()));
    EXPECT_EQ(registry.ReadStringDef("BlockedSites", ""), frame.Browser().View().Url());
}

// Hostile pages previewed as files or as the program's own pages: what they name of the
// machine's files (a page that would paint the view red) and of a loopback server never shows
// or is requested; the file pages in a frame that is not confined do show the file, which
// shows that each is the attack it is.
TEST_F(WebBrowserFrameTest, APreviewShowsItsOwnDocumentOnly) {
    namespace fs = std::filesystem;
    const vreltest::TempFolder scratch("web-frame-pages");
    const std::string& folder = scratch.Path();
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(folder + "/" + name) << text;
        return "file://" + folder + "/" + name;
    };
    const std::string secret = write("secret.html",
                                     "<html><body style='margin:0;background:#ff0000'>"
                                     "<div style='height:2000px'>private</div></body></html>");
    std::mutex mutex;
    std::vector<std::string> requested;
    testing::LoopbackHttpServer server(
        [&](const testing::Request& request, testing::Connection& connection) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                requested.push_back(request.target);
            }
            connection.Send(
                "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 58\r\n"
                "Connection: close\r\n\r\n"
                "<html><body style='background:#ff0000'>served</body></html>");
        },
        true);
    auto requestedPath = [&](const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex);
        return std::find(requested.begin(), requested.end(), path) != requested.end();
    };
    struct Row {
        const char* name;
        std::string body;
        std::string path;  // the server's path it names; empty: it names the secret file
    };
    const std::string big = " style='width:600px;height:400px;border:0'";
    const Row rows[] = {
        {"iframe", "<iframe src='" + secret + "'" + big + "></iframe>", ""},
        {"object", "<object data='" + secret + "' type='text/html'" + big + "></object>", ""},
        {"embed", "<embed src='" + secret + "' type='text/html'" + big + ">", ""},
        {"refresh", "<meta http-equiv='refresh' content='0;url=" + secret + "'>", ""},
        {"srcdoc",
         "<iframe" + big + " srcdoc=\"<iframe src='" + secret + "'" + big +
             "></iframe>\"></iframe>",
         ""},
        {"server frame", "<iframe src='" + server.Url("/frame") + "'" + big + "></iframe>",
         "/frame"},
        {"server refresh",
         "<meta http-equiv='refresh' content='0;url=" + server.Url("/refresh") + "'>", "/refresh"},
    };
    for (const Row& row : rows) {
        const bool meta = row.body.find("<meta") == 0;
        const std::string html = "<html><head>" + (meta ? row.body : std::string()) +
                                 "</head><body style='margin:0;background:#00ff00'>" +
                                 (meta ? std::string() : row.body) + "</body></html>";
        // A file is previewed at its own address; a message's text as a page of the program's.
        const std::string page = row.path.empty() ? write("hostile.html", html) : std::string();
        for (const bool confined : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (confined ? " confined" : " not confined"));
            TWebBrowserFrm frame;
            if (!confined) {
                frame.SetConfinedToDocument(false);
            }
            auto& view = frame.Browser().View();
            view.Resize(640, 480);
            view.Show();
            std::vector<std::string> refused;
            bool complete = false;
            frame.Browser().OnRequestRefused = [&](const std::string& url) {
                refused.push_back(url);
            };
            frame.Browser().OnDocumentComplete = [&](bool) { complete = true; };
            if (page.empty()) {
                frame.LoadHtml(html);
            } else {
                frame.Navigate(page);
            }
            const auto reached = [&] {
                return row.path.empty() ? view.ShowsColour(0xFF0000) : requestedPath(row.path);
            };
            if (confined) {
                // Refused before any request is made; the page itself is still shown.
                ASSERT_TRUE(platform::RunWebEventsUntil(
                    [&] { return !refused.empty() && complete && view.ShowsColour(0x00FF00); },
                    kWait));
                EXPECT_FALSE(reached());
                if (!page.empty()) {
                    EXPECT_EQ(view.Url(), page);
                }
            } else if (row.path.empty()) {
                // (The engine keeps the program's own pages from the network by itself.)
                EXPECT_TRUE(platform::RunWebEventsUntil(reached, kWait));
            }
        }
    }
}

// The file's own pictures and style sheets beside it still show in a confined preview.
TEST_F(WebBrowserFrameTest, APreviewStillShowsItsOwnPicturesAndStyles) {
    namespace fs = std::filesystem;
    const vreltest::TempFolder scratch("web-frame-own");
    const std::string& folder = scratch.Path();
    std::ofstream(folder + "/style.css") << "body { background: #0000ff; }";
    // A 1x1 GIF.
    static const unsigned char kGif[] = {
        0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xff, 0xff,
        0xff, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00,
        0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
    std::ofstream(folder + "/dot.gif", std::ios::binary)
        .write(reinterpret_cast<const char*>(kGif), sizeof kGif);
    std::ofstream(folder + "/page.html")
        << "<html><head><link rel='stylesheet' href='style.css'></head><body>"
           "<img id='dot' src='dot.gif'></body></html>";
    TWebBrowserFrm frame;
    auto& view = frame.Browser().View();
    view.Resize(320, 200);
    view.Show();
    frame.Navigate("file://" + folder + "/page.html");
    ASSERT_TRUE(platform::RunWebEventsUntil([&] { return view.ShowsColour(0x0000FF); }, kWait));
    ASSERT_TRUE(platform::RunWebEventsUntil(
        [&] { return Eval(frame, "String(document.getElementById('dot').naturalWidth)") == "1"; },
        kWait));
}

// A hostile page names local files outside its folder (directly, by "..", and through a link
// inside its folder): none is shown, each refusal is told, and its own pictures still show. The
// program's own pages show no local file but from the folder named for them.
TEST_F(WebBrowserFrameTest, APreviewShowsNoLocalFileFromOutsideItsFolder) {
    namespace fs = std::filesystem;
    const vreltest::TempFolder scratch("web-frame-hostile");
    const std::string& root = scratch.Path();
    const std::string outside = root + "/private/";
    const std::string inside = root + "/previewed/";
    fs::create_directories(outside);
    fs::create_directories(inside + "pictures");
    static const unsigned char kGif[] = {
        0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xff, 0xff,
        0xff, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00,
        0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
    for (const std::string& file : {outside + "secret.gif", inside + "pictures/own.gif"}) {
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(kGif), sizeof kGif);
    }
    std::ofstream(outside + "red.css") << "body { background: #ff0000; }";
    fs::create_symlink(outside + "secret.gif", inside + "linked.gif");
    const std::string secret = "file://" + outside + "secret.gif";
    std::ofstream(inside + "page.html")
        << "<html><head><link rel='stylesheet' href='file://" << outside << "red.css'></head>"
        << "<body><img id='direct' src='" << secret << "'><img id='up' src='../private/secret.gif'>"
        << "<img id='linked' src='linked.gif'><img id='own' src='pictures/own.gif'></body></html>";
    const auto width = [&](TWebBrowserFrm& frame, const std::string& id) {
        return Eval(frame, "String(document.getElementById('" + id + "').naturalWidth)");
    };
    {
        TWebBrowserFrm frame;
        auto& view = frame.Browser().View();
        view.Resize(320, 200);
        view.Show();
        std::vector<std::string> refused;
        frame.Browser().OnRequestRefused = [&](const std::string& url) { refused.push_back(url); };
        frame.Navigate("file://" + inside + "page.html");
        const auto wasRefused = [&](const std::string& url) {
            return std::find(refused.begin(), refused.end(), url) != refused.end();
        };
        // The direct and the ".." address are one address: the engine asks for it once.
        const std::string linked = "file://" + inside + "linked.gif";
        const std::string css = "file://" + outside + "red.css";
        ASSERT_TRUE(platform::RunWebEventsUntil(
            [&] {
                return width(frame, "own") == "1" && wasRefused(secret) && wasRefused(linked) &&
                       wasRefused(css);
            },
            kWait))
            << "own " << width(frame, "own") << ", " << refused.size() << " refused";
        for (const char* id : {"direct", "up", "linked"}) {
            EXPECT_EQ(width(frame, id), "0") << id;
        }
        EXPECT_FALSE(view.ShowsColour(0xFF0000));
    }
    // A page of the program's own: no local file, then only those of the folder named for it.
    const std::string page = "<html><body><img id='direct' src='" + secret + "'></body></html>";
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "folder named" : "no folder");
        TWebBrowserFrm frame;
        frame.Browser().View().Resize(320, 200);
        frame.Browser().View().Show();
        std::vector<std::string> refused;
        frame.Browser().OnRequestRefused = [&](const std::string& url) { refused.push_back(url); };
        if (named) {
            frame.SetLocalFolder(outside);
        }
        Show(frame, page);
        if (named) {
            EXPECT_TRUE(
                platform::RunWebEventsUntil([&] { return width(frame, "direct") == "1"; }, kWait));
        } else {
            ASSERT_TRUE(platform::RunWebEventsUntil([&] { return !refused.empty(); }, kWait));
            EXPECT_EQ(width(frame, "direct"), "0");
        }
    }
}

}  // namespace
}  // namespace Services

// The browser engine's threads outlive the destruction of static objects at exit, so the
// process ends without it once the tests have reported.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::fflush(nullptr);
    std::_Exit(result);
}
