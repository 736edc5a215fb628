// The least a program of this kind can be: a Qt Widgets window that owns the program's name on
// the session bus and answers its status call (always idle) and its quit call; every other
// method fails. The start-up benchmark runs it as its peer (--peer) to show what the toolkit and
// the bus cost before the program's own work.
// Usage: bench_bare_window
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>
#include <cstdio>

namespace {

const char kName[] = "org.talvoren.DesktopSearch";
const char kPath[] = "/org/talvoren/DesktopSearch";
const char kIface[] = "org.talvoren.ITalvorenDesktopSearch";

class TBareObject : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return QString(); }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.type() != QDBusMessage::MethodCallMessage || message.interface() != kIface) {
            return false;
        }
        if (message.member() == QLatin1String("GetStatus")) {
            connection.send(message.createReply(QVariant::fromValue<qint32>(0)));
        } else if (message.member() == QLatin1String("Quit")) {
            connection.send(message.createReply());
            QTimer::singleShot(0, qApp, [] { QApplication::quit(); });
        } else {
            connection.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                         QStringLiteral("not in the bare window")));
        }
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    TBareObject object;
    if (!bus.registerVirtualObject(kPath, &object) || !bus.registerService(kName)) {
        std::fprintf(stderr, "the name %s cannot be owned\n", kName);
        return 1;
    }
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.setCentralWidget(new QLabel(QStringLiteral("Idle")));
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    window.resize(911, 608);
    window.show();
    return application.exec();
}
