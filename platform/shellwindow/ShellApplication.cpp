// The application and its event loop for the shell: start, posting to the UI thread, the end on a
// termination signal, and the message box. UI thread only, but for Post.
#include "platform/ShellWindow.h"

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QSocketNotifier>
#include <QTimer>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>

#include "ShellQt.h"
#include "gui/Screen.h"
#include "platform/MainLoop.h"

namespace platform::shell {

// The length is passed along, so a zero byte inside the string does not cut it short.
QString Text(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QPixmap PixmapOf(const TPicture& picture) {
    // The product is formed in size_t, so large sides do not overflow int. Surplus pixels are
    // accepted and ignored.
    if (picture.Empty() || picture.pixels.size() < static_cast<std::size_t>(picture.width) *
                                                       static_cast<std::size_t>(picture.height)) {
        return QPixmap();
    }
    QImage image(picture.width, picture.height, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height; ++y) {
        // Each row is addressed through scanLine, which knows the image's own row length. The
        // source is packed: with width 4, the pixel at x 1, y 2 is entry 2 * 4 + 1 = 9.
        auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < picture.width; ++x) {
            line[x] =
                picture
                    .pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                            static_cast<std::size_t>(x)];
        }
    }
    return QPixmap::fromImage(image);
}

std::string Utf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

bool Offscreen() {
    const QString platform = QGuiApplication::platformName();
    return platform == "offscreen" || platform == "minimal";
}

void InitApplication(int argc, char** argv) {
    // A second call keeps the application that is already there.
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    // QApplication holds a reference to the argument count, so the variable must live as long as
    // the application; the argv array must stay valid too.
    static int count = argc;
    // No graphics context is shared: an application asked for one makes it as it starts, which
    // loads the graphics driver (on a display without a GPU a software renderer of tens of
    // megabytes) at every start. The embedded browser composites in software
    // (platform/webview), and makes the context itself when it is told to use OpenGL.
    static QApplication* app = new QApplication(count, argv);
    // Closing or hiding the last window does not end the program; the loop runs until
    // QuitEventLoop.
    app->setQuitOnLastWindowClosed(false);
}

bool ApplicationExists() {
    // The cast tells a widget application from a plain core application, which could not show a
    // dialog.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

bool DialogsShown() {
    return ApplicationExists() && !Offscreen() && !gui::DisplayUnseen();
}

int RunEventLoop() {
    return QCoreApplication::exec();
}

// Has an effect only on a loop that is already running; a call made before RunEventLoop is lost.
void QuitEventLoop(int code) {
    QCoreApplication::exit(code);
}

// The function is queued and runs later on the application's thread, even when posted from that
// thread. Without an application it is dropped.
void Post(std::function<void()> fn, std::int32_t delayMs) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        return;
    }
    // A timer needs the event loop of its thread, so it is started from the UI thread, and the
    // delay counts from there: 200 ms posted while that thread is busy for 50 ms fires after about
    // 250 ms.
    if (delayMs > 0) {
        QMetaObject::invokeMethod(
            app,
            [fn = std::move(fn), delayMs]() {
                QTimer::singleShot(delayMs, QCoreApplication::instance(), fn);
            },
            Qt::QueuedConnection);
        return;
    }
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

namespace {

// The signal handler writes to the first end and the notifier reads the second; -1 means not set
// up yet.
int g_signalSocket[2] = {-1, -1};
bool g_endedBySignal = false;

void OnTerminationSignal(int) {
    const char byte = 1;
    // Only the write is safe in a signal handler; the loop ends from the notifier.
    if (::write(g_signalSocket[0], &byte, 1) < 0) {
        return;
    }
}

}  // namespace

void QuitOnTerminationSignals() {
    // The tests run in order, so a repeated call or a missing application makes no new socket
    // pair.
    if (g_signalSocket[0] >= 0 || QCoreApplication::instance() == nullptr ||
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalSocket) != 0) {
        return;
    }
    auto* notifier =
        new QSocketNotifier(g_signalSocket[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char byte = 0;
        if (::read(g_signalSocket[1], &byte, 1) == 1) {
            // Set here and not in the handler, so only the UI thread touches it. The exit code is
            // 0, as for a normal end, and EndedBySignal tells the two apart.
            g_endedBySignal = true;
            QuitEventLoop(0);
        }
    });
    // Handlers are installed last: by then the socket and its reader exist, so an early signal has
    // somewhere to go.
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // System calls that the signal interrupts are resumed where possible instead of failing.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

bool EndedBySignal() {
    return g_endedBySignal;
}

void ProcessEvents() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::processEvents();
    }
}

void WaitForEvents() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void DriveMainLoop(TMainLoop& loop) {
    // Call it on the UI thread: the timer fires there and so must match the bound thread. The loop
    // is held by reference and has to outlive the timer's last tick.
    loop.BindToCurrentThread();
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [&loop] { loop.ProcessPending(); });
    timer->start();
}

// Gives 1 for OK, Yes or Retry and 0 for No or Cancel. Without a display the text goes to stderr
// and the answer is the refusing one: 0 where there is a choice, 1 where there is only OK.
std::int32_t ShowMessageBox(const std::string& caption, const std::string& text, TBoxKind kind) {
    if (!DialogsShown()) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return kind == TBoxKind::kRetryCancel || kind == TBoxKind::kQuestion ? 0 : 1;
    }
    switch (kind) {
        case TBoxKind::kError:
            QMessageBox::critical(nullptr, Text(caption), Text(text));
            return 1;
        case TBoxKind::kInformation:
            QMessageBox::information(nullptr, Text(caption), Text(text));
            return 1;
        case TBoxKind::kQuestion:
            return QMessageBox::question(nullptr, Text(caption), Text(text)) == QMessageBox::Yes
                       ? 1
                       : 0;
        case TBoxKind::kRetryCancel:
            return QMessageBox::critical(nullptr, Text(caption), Text(text),
                                         QMessageBox::Retry | QMessageBox::Cancel) ==
                           QMessageBox::Retry
                       ? 1
                       : 0;
    }
    return 1;
}

}  // namespace platform::shell
