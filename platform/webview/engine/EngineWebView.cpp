// The browser engine behind the embedded browser: the module that the program loads when it
// first shows a page.
#include "WebViewModule.h"

#include <QBuffer>
#include <QHostAddress>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <QCoreApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <climits>
#include <cstdlib>
#include <map>
#include <set>

namespace platform {

namespace {

// The address as text, percent escapes decoded (the program's own addresses hold a "|").
std::string UrlText(const QUrl& url) {
    return QUrl::fromPercentEncoding(url.toEncoded()).toStdString();
}

class SchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    explicit SchemeHandler(WebSchemeServer server) : m_server(std::move(server)) {}

    void requestStarted(QWebEngineUrlRequestJob* job) override {
        const std::string url = UrlText(job->requestUrl());
        std::string mimeType;
        std::string data;
        bool served = false;
        try {
            served = m_server && m_server(url, mimeType, data);
        } catch (...) {
            served = false;
        }
        if (!served) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* buffer = new QBuffer(job);
        buffer->setData(QByteArray(data.data(), static_cast<qsizetype>(data.size())));
        buffer->open(QIODevice::ReadOnly);
        job->reply(QByteArray::fromStdString(mimeType.empty() ? "text/html" : mimeType), buffer);
    }

private:
    WebSchemeServer m_server;
};

// The profile keeps pointers to its scheme handlers until the engine shuts down, so they live
// as long as the process.
std::map<std::string, std::unique_ptr<SchemeHandler>>& Handlers() {
    static auto* handlers = new std::map<std::string, std::unique_ptr<SchemeHandler>>();
    return *handlers;
}

WebViewHost::NavigationKind KindOf(QWebEnginePage::NavigationType type) {
    switch (type) {
        case QWebEnginePage::NavigationTypeLinkClicked:
            return WebViewHost::NavigationKind::Link;
        case QWebEnginePage::NavigationTypeTyped:
            return WebViewHost::NavigationKind::Typed;
        case QWebEnginePage::NavigationTypeFormSubmitted:
            return WebViewHost::NavigationKind::Form;
        case QWebEnginePage::NavigationTypeBackForward:
            return WebViewHost::NavigationKind::BackForward;
        case QWebEnginePage::NavigationTypeReload:
            return WebViewHost::NavigationKind::Reload;
        case QWebEnginePage::NavigationTypeRedirect:
            return WebViewHost::NavigationKind::Redirect;
        default:
            return WebViewHost::NavigationKind::Other;
    }
}

// A path with its links and "." and ".." resolved; empty when it names nothing.
std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// The real path of a folder, with a trailing "/"; empty when there is none.
std::string RealFolder(const std::string& folder) {
    std::string real = RealPath(folder);
    if (!real.empty() && real.back() != '/') {
        real += '/';
    }
    return real;
}

// What a confined view (a preview) keeps to: the document the program opened, and the local
// files it may show: those inside its own folder.
struct Confinement {
    bool on = false;
    std::string document;    // the program's last address, without its fragment, as text
    std::string folder;      // the real folder whose files the document may load; empty: none
    std::string pageFolder;  // the folder named for the program's own pages (LocalFolder)

    static std::string Key(const QUrl& url) { return UrlText(url.adjusted(QUrl::RemoveFragment)); }
    bool IsDocument(const QUrl& url) const { return !document.empty() && Key(url) == document; }
    // A file document's folder; the named one for the program's own pages.
    void Opened(const QUrl& url) {
        document = Key(url);
        if (url.isLocalFile()) {
            const std::string path = url.toLocalFile().toStdString();
            folder = RealFolder(path.substr(0, path.find_last_of('/') + 1));
        } else {
            folder = pageFolder.empty() ? std::string() : RealFolder(pageFolder);
        }
    }
    // Whether a local file lies inside the document's folder or the program's own.
    bool MayLoad(const QUrl& url) const {
        const std::string path = RealPath(url.toLocalFile().toStdString());
        if (path.empty()) {
            return false;
        }
        static const std::string program =
            RealFolder(QCoreApplication::applicationDirPath().toStdString());
        return (!folder.empty() && path.rfind(folder, 0) == 0) ||
               (!program.empty() && path.rfind(program, 0) == 0);
    }
};

// A host of the machine itself or of a private network (loopback, link-local, private ranges,
// the "localhost" names): no preview reaches one.
bool IsLocalNetworkHost(const QUrl& url) {
    const QString host = url.host().toLower();
    if (host.isEmpty()) {
        return false;
    }
    if (host == "localhost" || host.endsWith(".localhost")) {
        return true;
    }
    QHostAddress address;
    if (!address.setAddress(host)) {
        return false;  // a name: resolved by the engine, which a page cannot steer to here
    }
    if (address.isLoopback() || address.isNull() || address == QHostAddress::AnyIPv4 ||
        address == QHostAddress::AnyIPv6 || address.isLinkLocal() ||
        address.isUniqueLocalUnicast()) {
        return true;
    }
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4) {
        const quint32 a = v4 >> 24;
        const quint32 b = (v4 >> 16) & 0xFF;
        return a == 10 || a == 127 || a == 0 || (a == 172 && b >= 16 && b <= 31) ||
               (a == 192 && b == 168) || (a == 169 && b == 254) ||
               (a == 100 && b >= 64 && b <= 127);
    }
    return false;
}

// Whether a confined view refuses a request the engine is about to make.
bool RefusedRequest(const Confinement& confinement, const QUrl& url,
                    QWebEngineUrlRequestInfo::ResourceType type) {
    if (!confinement.on || confinement.IsDocument(url)) {
        return false;
    }
    if (IsLocalNetworkHost(url)) {
        return true;
    }
    if (url.scheme().compare("file", Qt::CaseInsensitive) != 0) {
        return false;
    }
    switch (type) {
        case QWebEngineUrlRequestInfo::ResourceTypeImage:
        case QWebEngineUrlRequestInfo::ResourceTypeStylesheet:
        case QWebEngineUrlRequestInfo::ResourceTypeFontResource:
        case QWebEngineUrlRequestInfo::ResourceTypeMedia:
        case QWebEngineUrlRequestInfo::ResourceTypeFavicon:
            // Shown as what they are, never as the page's text, and only from the document's
            // own folder: no page shows a file from anywhere else.
            return !confinement.MayLoad(url);
        default:
            return true;  // a frame, an object, a navigation, a script's request
    }
}

// Tells the host of a refusal on the UI thread, never inside the engine's call.
void ReportRefused(QObject* page, WebViewHost* const* host, const QUrl& url) {
    QMetaObject::invokeMethod(
        page,
        [host, text = UrlText(url)] {
            if (*host != nullptr) {
                try {
                    (*host)->Refused(text);
                } catch (...) {
                }
            }
        },
        Qt::QueuedConnection);
}

class ConfiningInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    ConfiningInterceptor(const Confinement* confinement, WebViewHost* const* host, QObject* page)
        : QWebEngineUrlRequestInterceptor(page),
          m_confinement(confinement),
          m_host(host),
          m_page(page) {}
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (RefusedRequest(*m_confinement, info.requestUrl(), info.resourceType())) {
            info.block(true);
            ReportRefused(m_page, m_host, info.requestUrl());
        }
    }

private:
    const Confinement* m_confinement;
    WebViewHost* const* m_host;
    QObject* m_page;
};

// The page of a view: hands navigations and script message boxes to the host.
class HostedPage : public QWebEnginePage {
public:
    HostedPage(WebViewHost* const* host, const Confinement* confinement, QObject* parent)
        : QWebEnginePage(parent), m_host(host), m_confinement(confinement) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        if (m_confinement->on && !m_confinement->IsDocument(url)) {
            const bool blank = url.scheme() == "about";
            // A frame shows the document only; the page itself goes elsewhere only where the
            // program or the user (a click, which the host decides on) sends it.
            const bool asked = type == NavigationTypeTyped || type == NavigationTypeLinkClicked ||
                               type == NavigationTypeReload || type == NavigationTypeBackForward;
            if ((!isMainFrame && !blank) || (isMainFrame && !asked)) {
                ReportRefused(this, m_host, url);
                return false;
            }
        }
        WebViewHost* host = *m_host;
        if (host == nullptr) {
            return true;
        }
        try {
            return host->AcceptNavigation(UrlText(url), KindOf(type), isMainFrame,
                                          type == NavigationTypeLinkClicked);
        } catch (...) {
            return false;
        }
    }
    void javaScriptAlert(const QUrl& origin, const QString& message) override {
        bool handled = true;
        if (*m_host != nullptr) {
            try {
                handled = (*m_host)->ShowMessage(message.toStdString());
            } catch (...) {
                handled = true;
            }
        }
        if (!handled) {
            QWebEnginePage::javaScriptAlert(origin, message);
        }
    }
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override {
        return false;
    }

private:
    WebViewHost* const* m_host;  // the view's host, null once the view goes
    const Confinement* m_confinement;
};

}  // namespace

class EngineView final : public webmodule::ViewBackend {
public:
    explicit EngineView(WebViewHost* host);
    ~EngineView() override;
    EngineView(const EngineView&) = delete;
    EngineView& operator=(const EngineView&) = delete;

    void Apply(const WebViewSettings& settings) override;
    const WebViewSettings& Settings() const override;
    void Navigate(const std::string& url) override;
    void SetHtml(const std::string& utf8Html, const std::string& baseUrl) override;
    std::string Url() const override;
    std::string Title() const override;
    bool IsLoading() const override;
    void Stop() override;
    void RunJavaScript(const std::string& script,
                       std::function<void(const std::string&)> done) override;
    void Resize(int width, int height) override;
    void Show() override;
    bool SaveToPng(const std::string& path) override;
    std::int32_t PixelAt(int x, int y) override;
    bool ShowsColour(std::int32_t rgb) override;
    void ContextMenuAt(int x, int y) override;
    void MapToScreen(int x, int y, int& screenX, int& screenY) const override;
    bool HasSelection() const override;
    std::string SelectedText() const override;
    void CopySelection() override;
    void SelectAll() override;
    bool HasDocument() const override;
    void* NativeWidget() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

struct EngineView::Impl {
    WebViewHost* host = nullptr;
    WebViewSettings settings;
    QWebEngineView* view = nullptr;
    HostedPage* page = nullptr;
    Confinement confinement;
    bool loading = false;
    bool documentShown = false;
};

EngineView::EngineView(WebViewHost* host) : m_impl(std::make_unique<Impl>()) {
    m_impl->host = host;
    m_impl->view = new QWebEngineView();
    m_impl->page = new HostedPage(&m_impl->host, &m_impl->confinement, m_impl->view);
    m_impl->page->setUrlRequestInterceptor(
        new ConfiningInterceptor(&m_impl->confinement, &m_impl->host, m_impl->page));
    m_impl->view->setPage(m_impl->page);
    Impl* impl = m_impl.get();
    QObject::connect(impl->page, &QWebEnginePage::loadStarted, [impl] {
        impl->loading = true;
        if (impl->host != nullptr) {
            impl->host->LoadStarted();
        }
    });
    QObject::connect(impl->page, &QWebEnginePage::loadFinished, [impl](bool ok) {
        impl->loading = false;
        impl->documentShown = !impl->view->url().isEmpty();
        if (impl->host != nullptr) {
            impl->host->LoadFinished(ok);
        }
    });
    // A page the network could not give (its failure page needs scripts, which a view may not
    // run, and would stay blank): the host hears which and why.
    QObject::connect(
        impl->page, &QWebEnginePage::loadingChanged, [impl](const QWebEngineLoadingInfo& info) {
            if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus || impl->host == nullptr) {
                return;
            }
            switch (info.errorDomain()) {
                case QWebEngineLoadingInfo::ConnectionErrorDomain:
                case QWebEngineLoadingInfo::CertificateErrorDomain:
                case QWebEngineLoadingInfo::HttpErrorDomain:
                case QWebEngineLoadingInfo::FtpErrorDomain:
                case QWebEngineLoadingInfo::DnsErrorDomain:
                    impl->host->LoadFailed(info.url().toString().toStdString(),
                                           info.errorString().toStdString());
                    break;
                default:
                    break;
            }
        });
    // A page's process that dies (crashed, killed, out of memory) leaves the view empty: the
    // host hears of a failed load and the program goes on.
    QObject::connect(impl->page, &QWebEnginePage::renderProcessTerminated,
                     [impl](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                         if (status == QWebEnginePage::NormalTerminationStatus) {
                             return;
                         }
                         impl->loading = false;
                         impl->documentShown = false;
                         if (impl->host != nullptr) {
                             impl->host->LoadFinished(false);
                         }
                     });
    QObject::connect(impl->page, &QWebEnginePage::titleChanged, [impl](const QString& title) {
        if (impl->host != nullptr) {
            impl->host->TitleChanged(title.toStdString());
        }
    });
    QObject::connect(impl->page, &QWebEnginePage::newWindowRequested,
                     [impl](QWebEngineNewWindowRequest& request) {
                         const QUrl url = request.requestedUrl();
                         bool accept = false;
                         if (impl->host != nullptr) {
                             try {
                                 accept = impl->host->AcceptNewWindow(UrlText(url),
                                                                      request.isUserInitiated());
                             } catch (...) {
                                 accept = false;
                             }
                         }
                         if (accept) {
                             impl->view->load(url);
                         }
                     });
    QObject::connect(impl->view, &QWidget::customContextMenuRequested,
                     [this](const QPoint& point) { ContextMenuAt(point.x(), point.y()); });
    Apply(m_impl->settings);
}

void EngineView::ContextMenuAt(int x, int y) {
    if (!m_impl->settings.ContextMenu) {
        return;
    }
    bool handled = false;
    if (m_impl->host != nullptr) {
        try {
            handled = m_impl->host->ContextMenu(x, y);
        } catch (...) {
            handled = true;
        }
    }
    if (!handled) {
        QMenu* menu = m_impl->view->createStandardContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_impl->view->mapToGlobal(QPoint(x, y)));
    }
}

void EngineView::MapToScreen(int x, int y, int& screenX, int& screenY) const {
    const QPoint global = m_impl->view->mapToGlobal(QPoint(x, y));
    screenX = global.x();
    screenY = global.y();
}

bool EngineView::HasSelection() const {
    return m_impl->page->hasSelection();
}

std::string EngineView::SelectedText() const {
    return m_impl->page->selectedText().toStdString();
}

// The engine runs its document commands in the frame that has the focus: without one (the
// view not focused in its window) they do nothing, so a command focuses the view first.
void EngineView::CopySelection() {
    if (HasSelection()) {
        m_impl->view->setFocus(Qt::OtherFocusReason);
        m_impl->page->triggerAction(QWebEnginePage::Copy);
    }
}

void EngineView::SelectAll() {
    m_impl->view->setFocus(Qt::OtherFocusReason);
    m_impl->page->triggerAction(QWebEnginePage::SelectAll);
}

bool EngineView::HasDocument() const {
    return m_impl->documentShown;
}

EngineView::~EngineView() {
    m_impl->host = nullptr;
    delete m_impl->view;  // deletes its page
}

void EngineView::Apply(const WebViewSettings& settings) {
    m_impl->settings = settings;
    QWebEngineSettings* s = m_impl->page->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, settings.Scripts);
    s->setAttribute(QWebEngineSettings::AutoLoadImages, settings.Images);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, settings.Plugins);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls,
                    settings.LocalContentCanReachRemote);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, settings.Scripts);
    m_impl->confinement.on = settings.ConfineToDocument;
    m_impl->confinement.pageFolder = settings.LocalFolder;
    m_impl->view->setContextMenuPolicy(settings.ContextMenu ? Qt::CustomContextMenu
                                                            : Qt::NoContextMenu);
}

const WebViewSettings& EngineView::Settings() const {
    return m_impl->settings;
}

void EngineView::Navigate(const std::string& url) {
    m_impl->loading = true;
    const QUrl address(QString::fromStdString(url));
    m_impl->confinement.Opened(address);
    m_impl->view->load(address);
}

void EngineView::SetHtml(const std::string& utf8Html, const std::string& baseUrl) {
    m_impl->loading = true;
    m_impl->confinement.Opened(QUrl(QString::fromStdString(baseUrl)));
    m_impl->view->setHtml(
        QString::fromUtf8(utf8Html.data(), static_cast<qsizetype>(utf8Html.size())),
        QUrl(QString::fromStdString(baseUrl)));
}

std::string EngineView::Url() const {
    return UrlText(m_impl->view->url());
}

std::string EngineView::Title() const {
    return m_impl->view->title().toStdString();
}

bool EngineView::IsLoading() const {
    return m_impl->loading;
}

void EngineView::Stop() {
    m_impl->view->stop();
}

void EngineView::RunJavaScript(const std::string& script,
                               std::function<void(const std::string&)> done) {
    // The program's scripts run in a world of their own: they see the page's document whether or
    // not the page's own scripts may run.
    m_impl->page->runJavaScript(QString::fromStdString(script), QWebEngineScript::ApplicationWorld,
                                [done](const QVariant& result) {
                                    if (done) {
                                        done(result.toString().toStdString());
                                    }
                                });
}

void EngineView::Resize(int width, int height) {
    m_impl->view->resize(width, height);
}

void EngineView::Show() {
    m_impl->view->show();
}

bool EngineView::SaveToPng(const std::string& path) {
    const QPixmap picture = m_impl->view->grab();
    return !picture.isNull() && picture.save(QString::fromStdString(path), "PNG");
}

std::int32_t EngineView::PixelAt(int x, int y) {
    const QImage image = m_impl->view->grab().toImage();
    if (image.isNull() || x < 0 || y < 0 || x >= image.width() || y >= image.height()) {
        return -1;
    }
    return static_cast<std::int32_t>(image.pixel(x, y) & 0xFFFFFF);
}

bool EngineView::ShowsColour(std::int32_t rgb) {
    const QImage image = m_impl->view->grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (static_cast<std::int32_t>(image.pixel(x, y) & 0xFFFFFF) == rgb) {
                return true;
            }
        }
    }
    return false;
}

void* EngineView::NativeWidget() const {
    return m_impl->view;
}

namespace {

// The engine's own switches for software compositing: no GPU thread, no graphics context.
constexpr const char* kSoftwareSwitches = "--disable-gpu --disable-gpu-compositing";

// The engine reads its switches from this variable once, when its context starts.
constexpr const char* kSwitchesVariable = "QTWEBENGINE_CHROMIUM_FLAGS";

class EngineModule final : public webmodule::Module {
public:
    void UseCompositing(WebCompositing compositing) override {
        m_software = compositing == WebCompositing::Software;
        if (m_software) {
            // Read when the first view's window is made; no Qt Quick window exists before it.
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        }
    }

    void RegisterScheme(const std::string& scheme) override {
        if (!m_registered.insert(scheme).second) {
            return;
        }
        QWebEngineUrlScheme own(QByteArray::fromStdString(scheme));
        own.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        own.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
        QWebEngineUrlScheme::registerScheme(own);
    }

    void SetSchemeServer(const std::string& scheme, WebSchemeServer server) override {
        auto& handlers = Handlers();
        QWebEngineProfile* profile = DefaultProfile();
        const QByteArray name = QByteArray::fromStdString(scheme);
        if (handlers.count(scheme) != 0) {
            profile->removeUrlScheme(name);
        }
        auto handler = std::make_unique<SchemeHandler>(std::move(server));
        profile->installUrlSchemeHandler(name, handler.get());
        handlers[scheme] = std::move(handler);
    }

    bool IsLocalNetworkAddress(const std::string& address) override {
        return IsLocalNetworkHost(QUrl(QString::fromStdString(address)));
    }

    std::unique_ptr<webmodule::ViewBackend> CreateView(WebViewHost* host) override {
        DefaultProfile();
        return std::make_unique<EngineView>(host);
    }

private:
    // The profile of every view; its first use starts the engine. For software compositing the
    // engine's switches say so while it starts, and the variable is put back as it was: the
    // programs this one starts do not inherit it.
    QWebEngineProfile* DefaultProfile() {
        if (m_started || !m_software) {
            m_started = true;
            return QWebEngineProfile::defaultProfile();
        }
        const char* before = std::getenv(kSwitchesVariable);
        const std::string kept = before != nullptr ? before : "";
        ::setenv(kSwitchesVariable,
                 (kept.empty() ? std::string() : kept + " ").append(kSoftwareSwitches).c_str(), 1);
        QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
        if (before != nullptr) {
            ::setenv(kSwitchesVariable, kept.c_str(), 1);
        } else {
            ::unsetenv(kSwitchesVariable);
        }
        m_started = true;
        return profile;
    }

    std::set<std::string> m_registered;
    bool m_software = true;
    bool m_started = false;
};

}  // namespace

}  // namespace platform

// The module's one entry point: the process-wide module, which lives as long as the process
// (the engine keeps pointers into it until it shuts down).
extern "C" __attribute__((visibility("default"))) platform::webmodule::Module* VrelWebViewModule() {
    static auto* module = new platform::EngineModule();
    return module;
}
