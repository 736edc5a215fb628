// The embedded browser's side in the program: forwards to the engine module, which is loaded
// when the first view, scheme or address check needs it.
#include "platform/WebView.h"

#include <QApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QTimer>

#include <unistd.h>

#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "WebViewModule.h"
#include "platform/ProgramModule.h"

// Qt's own setter of the context that every context of the application shares (exported by
// QtGui, declared in its private headers), as the engine sets it itself when it loads before
// the application exists.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace platform {

std::string QuietWebEngineLogRules(const char* userRules) {
    if (userRules != nullptr && *userRules != '\0') {
        return {};
    }
    return "qt.webengine*.debug=false\nqt.webengine*.info=false";
}

void PrepareWebEngine() {
    // The engine's sandbox refuses to run for the superuser and ends the process; it stays on
    // for everyone else. Set before the engine's first use, which reads it once.
    if (::geteuid() == 0) {
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    }
    // The engine's own categories say nothing on the terminal unless the user asks for them.
    static const bool quiet = [] {
        const std::string rules = QuietWebEngineLogRules(std::getenv("QT_LOGGING_RULES"));
        if (!rules.empty()) {
            QLoggingCategory::setFilterRules(QString::fromUtf8(rules.c_str()));
        }
        return true;
    }();
    (void)quiet;
}

namespace {

// Composited through OpenGL, the engine draws through a graphics context shared with the
// application's. When it loads before the application exists, it asks for one itself; loaded
// later (the program's first page), the shared context is made here, before its first view.
void EnsureSharedGraphicsContext() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr ||
        QOpenGLContext::globalShareContext() != nullptr) {
        return;
    }
    static QOpenGLContext* shared = [] {
        auto* context = new QOpenGLContext();
        context->setFormat(QSurfaceFormat::defaultFormat());
        context->create();
        return context;
    }();
    qt_gl_set_global_share_context(shared);
    // An application made here for OpenGL asked for the sharing before it existed; asked for
    // later, Qt warns, so only an application made without it is told now.
    if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts)) {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
}

// Composited in software, the engine still reads the shared context's format as it starts: it
// is given a context that is never created, which loads no driver.
void EnsureUncreatedGraphicsContext() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr ||
        QOpenGLContext::globalShareContext() != nullptr) {
        return;
    }
    static QOpenGLContext* uncreated = new QOpenGLContext();
    qt_gl_set_global_share_context(uncreated);
}

// Composited in software, the process uses no OpenGL at all: the X display's OpenGL
// integration is turned off before the engine loads (the engine asks it, as it starts, whether
// contexts may be used from threads, and that question alone loads the driver). Qt reads the
// variable once, when it first needs the integration, which the question here makes it do; the
// variable is then put back, so that the programs started from here do not inherit it. A choice
// of the user's own in the variable stands.
void TurnOffDisplayOpenGL() {
    constexpr const char* kIntegration = "QT_XCB_GL_INTEGRATION";
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr ||
        std::getenv(kIntegration) != nullptr) {
        return;
    }
    ::setenv(kIntegration, "none", 1);
    (void)QOpenGLContext::supportsThreadedOpenGL();
    ::unsetenv(kIntegration);
}

WebCompositing g_compositing = WebCompositing::Software;

// Schemes declared before the module is loaded: it declares them when it loads, before its
// first profile exists (declaring one loads nothing at start).
std::vector<std::string>& PendingSchemes() {
    static auto* schemes = new std::vector<std::string>();
    return *schemes;
}
bool g_moduleLoaded = false;

// The module, loaded on first use: beside the program, or in the program's folder beside the
// tests' and benchmarks' folder.
webmodule::Module& EngineModule() {
    static webmodule::Module* module = [] {
        PrepareWebEngine();
        if (g_compositing == WebCompositing::OpenGL) {
            EnsureSharedGraphicsContext();
        } else {
            TurnOffDisplayOpenGL();
            EnsureUncreatedGraphicsContext();
        }
        std::string errors;
        auto entry = reinterpret_cast<webmodule::ModuleEntry>(platform::LoadProgramModuleEntry(
            webmodule::kModuleFileName, webmodule::kModuleEntryName, errors));
        if (entry != nullptr) {
            if (webmodule::Module* loaded = entry()) {
                loaded->UseCompositing(g_compositing);
                for (const std::string& scheme : PendingSchemes()) {
                    loaded->RegisterScheme(scheme);
                }
                PendingSchemes().clear();
                g_moduleLoaded = true;
                return loaded;
            }
            errors += std::string(webmodule::kModuleFileName) + ": the entry point failed; ";
        }
        throw std::runtime_error("Cannot load the browser engine module: " + errors);
    }();
    return *module;
}

// The live views by their widgets.
std::map<const void*, WebView*>& LiveViews() {
    static auto* views = new std::map<const void*, WebView*>();
    return *views;
}

}  // namespace

void ChooseWebCompositing(WebCompositing compositing) {
    if (!g_moduleLoaded) {
        g_compositing = compositing;
    }
}

WebCompositing WebCompositingInUse() {
    return g_compositing;
}

bool IsLocalNetworkAddress(const std::string& address) {
    return EngineModule().IsLocalNetworkAddress(address);
}

void RegisterWebScheme(const std::string& scheme) {
    if (!g_moduleLoaded) {
        PendingSchemes().push_back(scheme);
        return;
    }
    EngineModule().RegisterScheme(scheme);
}

void EnsureWebApplication(std::initializer_list<const char*> schemes) {
    for (const char* scheme : schemes) {
        RegisterWebScheme(scheme);
    }
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    if (g_compositing == WebCompositing::OpenGL) {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
    static int argc = 1;
    static char name[] = "TalvorenDesktopSearch";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

void SetWebSchemeServer(const std::string& scheme, WebSchemeServer server) {
    EngineModule().SetSchemeServer(scheme, std::move(server));
}

bool RunWebEventsUntil(const std::function<bool()>& done, int timeoutMs) {
    if (done()) {
        return true;
    }
    QEventLoop loop;
    QTimer check;
    QTimer deadline;
    bool finished = false;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done()) {
            finished = true;
            loop.quit();
        }
    });
    QObject::connect(&deadline, &QTimer::timeout, [&] { loop.quit(); });
    check.start(5);
    deadline.setSingleShot(true);
    deadline.start(timeoutMs);
    loop.exec();
    return finished || done();
}

struct WebView::Impl {
    std::unique_ptr<webmodule::ViewBackend> backend;
};

WebView::WebView(WebViewHost* host) : m_impl(std::make_unique<Impl>()) {
    m_impl->backend = EngineModule().CreateView(host);
    LiveViews()[m_impl->backend->NativeWidget()] = this;
}

WebView::~WebView() {
    LiveViews().erase(m_impl->backend->NativeWidget());
}

WebView* WebView::FromNativeWidget(const void* widget) {
    const auto it = LiveViews().find(widget);
    return it == LiveViews().end() ? nullptr : it->second;
}

void WebView::Apply(const WebViewSettings& settings) {
    m_impl->backend->Apply(settings);
}
const WebViewSettings& WebView::Settings() const {
    return m_impl->backend->Settings();
}
void WebView::Navigate(const std::string& url) {
    m_impl->backend->Navigate(url);
}
void WebView::SetHtml(const std::string& utf8Html, const std::string& baseUrl) {
    m_impl->backend->SetHtml(utf8Html, baseUrl);
}
std::string WebView::Url() const {
    return m_impl->backend->Url();
}
std::string WebView::Title() const {
    return m_impl->backend->Title();
}
bool WebView::IsLoading() const {
    return m_impl->backend->IsLoading();
}
void WebView::Stop() {
    m_impl->backend->Stop();
}
void WebView::RunJavaScript(const std::string& script,
                            std::function<void(const std::string&)> done) {
    m_impl->backend->RunJavaScript(script, std::move(done));
}
void WebView::Resize(int width, int height) {
    m_impl->backend->Resize(width, height);
}
void WebView::Show() {
    m_impl->backend->Show();
}
bool WebView::SaveToPng(const std::string& path) {
    return m_impl->backend->SaveToPng(path);
}
std::int32_t WebView::PixelAt(int x, int y) {
    return m_impl->backend->PixelAt(x, y);
}
bool WebView::ShowsColour(std::int32_t rgb) {
    return m_impl->backend->ShowsColour(rgb);
}
void WebView::ContextMenuAt(int x, int y) {
    m_impl->backend->ContextMenuAt(x, y);
}
void WebView::MapToScreen(int x, int y, int& screenX, int& screenY) const {
    m_impl->backend->MapToScreen(x, y, screenX, screenY);
}
bool WebView::HasSelection() const {
    return m_impl->backend->HasSelection();
}
std::string WebView::SelectedText() const {
    return m_impl->backend->SelectedText();
}
void WebView::CopySelection() {
    m_impl->backend->CopySelection();
}
void WebView::SelectAll() {
    m_impl->backend->SelectAll();
}
bool WebView::HasDocument() const {
    return m_impl->backend->HasDocument();
}
void* WebView::NativeWidget() const {
    return m_impl->backend->NativeWidget();
}

}  // namespace platform
