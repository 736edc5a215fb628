/*
 * Binds global hot keys through the desktop portal on the session bus and runs a handler when the
 * portal signals a press. Adding the first key opens a portal session, and the keys are bound when
 * that request's Response signal arrives; later keys are bound at once in the same session.
 * Signals reach the engine through relay objects that turn a D-Bus delivery into a timer callback,
 * so the handlers need a running Qt event loop. Clearing drops the relays before it closes the
 * session, after which a new key starts over with a new session.
 */
#include "platform/HotKeys.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTimer>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>

// One shortcut of the portal's BindShortcuts: its id and its properties, "(sa{sv})".
struct TShortcut {
    QString id;
    QVariantMap properties;
};
using TShortcutList = QList<TShortcut>;
// Both types need this at global scope before a QVariant can carry them, as Bind does with the
// list.
Q_DECLARE_METATYPE(TShortcut)
Q_DECLARE_METATYPE(TShortcutList)

QDBusArgument& operator<<(QDBusArgument& argument, const TShortcut& shortcut) {
    // The structure markers group the two fields into one (sa{sv}); the reading operator must take
    // them in the same order.
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

// Registration with QtDBus needs both directions, although the engine itself only sends shortcuts.
const QDBusArgument& operator>>(const QDBusArgument& argument, TShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

namespace platform {

namespace {

const char kPortalService[] = "org.freedesktop.portal.Desktop";
const char kPortalPath[] = "/org/freedesktop/portal/desktop";
const char kShortcutsInterface[] = "org.freedesktop.portal.GlobalShortcuts";
const char kRequestInterface[] = "org.freedesktop.portal.Request";

// Has to run before a shortcut list is sent, since QtDBus cannot marshal an unregistered type. The
// flag makes repeated calls from Bind harmless.
void RegisterTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        qDBusRegisterMetaType<TShortcut>();
        qDBusRegisterMetaType<TShortcutList>();
    });
}

QString Text(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string Utf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The portal names its request and session objects after the caller's unique name.
QString SenderPart(const QDBusConnection& bus) {
    // A unique name such as ":1.42" becomes "1_42", because colons and dots are not allowed in an
    // object path.
    QString sender = bus.baseService();
    if (sender.startsWith(':')) {
        sender.remove(0, 1);
    }
    return sender.replace('.', '_');
}

// The process id and a running counter keep request and session paths distinct, also between two
// engines in one process: process 1234 gets "talvoren1234_1", then "talvoren1234_2".
QString NextToken() {
    static std::atomic<int> counter{0};
    return QString("talvoren%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
}

// Runs fn on the UI thread when the bus delivers a signal that matches: QtDBus hands a signal
// to a slot, and a single-shot timer's start slot is one that takes no arguments.
class TSignalRelay {
public:
    TSignalRelay(const QString& path, const QString& interface, const QString& name,
                 const QStringList& argumentMatch, std::function<void()> fn)
        : m_path(path), m_interface(interface), m_name(name), m_match(argumentMatch) {
        m_timer.setSingleShot(true);
        // With interval 0 the callback runs from the event loop and not inside the signal's
        // delivery. Starting a timer that is already pending only restarts it, so signals that
        // arrive before it fires lead to one call.
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, std::move(fn));
        m_connected = QDBusConnection::sessionBus().connect(
            QString(), m_path, m_interface, m_name, m_match, QString(), &m_timer, SLOT(start()));
    }
    // The disconnect must repeat the arguments of the connect exactly to find the same match;
    // change the two together.
    ~TSignalRelay() {
        if (m_connected) {
            QDBusConnection::sessionBus().disconnect(QString(), m_path, m_interface, m_name,
                                                     m_match, QString(), &m_timer, SLOT(start()));
        }
    }
    bool Connected() const { return m_connected; }

private:
    QString m_path;
    QString m_interface;
    QString m_name;
    QStringList m_match;
    QTimer m_timer;
    bool m_connected = false;
};

struct TKey {
    std::string trigger;
    std::function<void()> pressed;
};

// A non-empty m_session means that the portal accepted a session. m_keys holds what Bind sends,
// and m_relays holds one signal subscription for each key under the same id.
class TPortalHotKeyEngine : public IHotKeyEngine {
public:
    void Clear() override {
        // The relays go first, so no press can look for a key that is being removed. Dropping the
        // session relay keeps a late Response from calling Bind.
        m_relays.clear();
        m_keys.clear();
        m_sessionRelay.reset();
        CloseSession();
    }

    bool Add(std::int32_t id, std::uint32_t modifiers, std::uint32_t virtualKey,
             std::function<void()> pressed) override {
        // A key without a trigger text is refused before the bus is touched.
        const std::string trigger = PortalTriggerText(modifiers, virtualKey);
        if (trigger.empty()) {
            m_error = "The key cannot be named to the desktop.";
            return false;
        }
        // Only the user's own bus, as its address names it (never one started on demand).
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        // The order of the tests matters: sessionBus() opens the connection on first use, so it is
        // reached only when an application object and a non-empty address exist.
        if (QCoreApplication::instance() == nullptr || address == nullptr || *address == '\0' ||
            !QDBusConnection::sessionBus().isConnected()) {
            m_error = "There is no session bus, so no global hot key.";
            return false;
        }
        QDBusConnectionInterface* names = QDBusConnection::sessionBus().interface();
        if (names == nullptr || !names->isServiceRegistered(kPortalService).value()) {
            m_error = "The desktop has no portal on the session bus, so no global hot key.";
            return false;
        }
        QDBusMessage probe = QDBusMessage::createMethodCall(
            kPortalService, kPortalPath, "org.freedesktop.DBus.Properties", "Get");
        probe << QString(kShortcutsInterface) << QString("version");
        // Reading the version property only tests whether the interface is there; its value is not
        // used. The call blocks the UI thread for at most 5 seconds.
        const QDBusMessage version = QDBusConnection::sessionBus().call(probe, QDBus::Block, 5000);
        if (version.type() != QDBusMessage::ReplyMessage) {
            m_error = "The desktop's portal offers no global shortcuts.";
            return false;
        }
        const QString shortcutId = QString::number(id);
        // The key is stored before any binding because Bind sends the whole of m_keys. If the
        // relay cannot connect, both entries are taken out again.
        m_keys[id] = {trigger, pressed};
        // A press of this key: the portal's Activated signal with its id as the second argument.
        m_relays[id] =
            std::make_unique<TSignalRelay>(kPortalPath, kShortcutsInterface, "Activated",
                                           QStringList{QString(), shortcutId}, [this, id] {
                                               // The key is looked up when the press arrives, so
                                               // the handler stored under the id at that moment
                                               // runs. Capturing this is sound because the engine
                                               // owns the relay.
                                               auto at = m_keys.find(id);
                                               if (at != m_keys.end() && at->second.pressed) {
                                                   at->second.pressed();
                                               }
                                           });
        if (!m_relays[id]->Connected()) {
            m_error = "The portal's signals cannot be received.";
            m_relays.erase(id);
            m_keys.erase(id);
            return false;
        }
        // For the first key, true means that a session was requested; the binding itself follows
        // from the event loop.
        if (m_session.isEmpty()) {
            return CreateSession();
        }
        return Bind();
    }

    std::string LastError() const override { return m_error; }

private:
    // The request path is worked out in advance from the sender name and token, so that the relay
    // can listen before the call is made. Subscribing after the call could miss a Response that
    // comes quickly.
    bool CreateSession() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        const QString requestToken = NextToken();
        const QString sessionToken = NextToken();
        const QString request =
            QString("%1/request/%2/%3").arg(kPortalPath, SenderPart(bus), requestToken);
        // The session exists once the request answers; the keys are bound then.
        m_sessionRelay = std::make_unique<TSignalRelay>(request, kRequestInterface, "Response",
                                                        QStringList(), [this] { Bind(); });
        QVariantMap options;
        options["handle_token"] = requestToken;
        options["session_handle_token"] = sessionToken;
        QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath,
                                                           kShortcutsInterface, "CreateSession");
        call << options;
        const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            m_error = "The portal refused a shortcuts session: " + Utf8(reply.errorMessage());
            m_sessionRelay.reset();
            return false;
        }
        // Set only once the portal has accepted, so after a refusal the next Add tries a new
        // session. The relay's timer cannot fire during the blocking call, so Bind finds the path
        // in place.
        m_session = QString("%1/session/%2/%3").arg(kPortalPath, SenderPart(bus), sessionToken);
        return true;
    }

    // Sends every stored key each time, not just the newest. True means that the portal accepted
    // the request.
    bool Bind() {
        if (m_session.isEmpty()) {
            return false;
        }
        RegisterTypes();
        TShortcutList list;
        for (const auto& [id, key] : m_keys) {
            TShortcut shortcut;
            shortcut.id = QString::number(id);
            shortcut.properties["description"] = QString("Show the search window");
            shortcut.properties["preferred_trigger"] = Text(key.trigger);
            list << shortcut;
        }
        const QString token = NextToken();
        QVariantMap options;
        options["handle_token"] = token;
        QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath,
                                                           kShortcutsInterface, "BindShortcuts");
        // The arguments go out in the order the portal expects: session path, shortcuts, parent
        // window identifier (left empty) and options.
        call << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariant::fromValue(list)
             << QString() << options;
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            m_error = "The portal refused the shortcut: " + Utf8(reply.errorMessage());
            return false;
        }
        return true;
    }

    void CloseSession() {
        if (m_session.isEmpty()) {
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            kPortalService, m_session, "org.freedesktop.portal.Session", "Close");
        // Sent without waiting for the answer, so clearing does not stall the UI; the path is
        // forgotten whatever the portal replies.
        QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
        m_session.clear();
    }

    std::map<std::int32_t, TKey> m_keys;
    std::map<std::int32_t, std::unique_ptr<TSignalRelay>> m_relays;
    std::unique_ptr<TSignalRelay> m_sessionRelay;
    QString m_session;
    std::string m_error;
};

}  // namespace

std::string PortalTriggerText(std::uint32_t modifiers, std::uint32_t virtualKey) {
    std::string key;
    // Virtual key codes of letters and digits equal their upper-case ASCII characters. A
    // lower-case 'c' (0x63) is in neither this range nor the function key range and gives an empty
    // text.
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9')) {
        key = std::string(1, static_cast<char>(virtualKey));
    } else if (virtualKey >= 0x70 && virtualKey <= 0x7B) {
        // 0x70 gives 1 and so "F1"; 0x7B gives 12 and so "F12".
        key = "F" + std::to_string(virtualKey - 0x70 + 1);
    } else {
        return std::string();
    }
    // Modifiers are written in a fixed order whatever the caller combined: control and alt with
    // 'S' give "CTRL+ALT+S". No modifier gives the bare key, and unknown bits are ignored.
    std::string text;
    if ((modifiers & kModControl) != 0) {
        text += "CTRL+";
    }
    if ((modifiers & kModAlt) != 0) {
        text += "ALT+";
    }
    if ((modifiers & kModShift) != 0) {
        text += "SHIFT+";
    }
    if ((modifiers & kModWin) != 0) {
        text += "LOGO+";
    }
    return text + key;
}

std::unique_ptr<IHotKeyEngine> CreateDesktopHotKeyEngine() {
    return std::make_unique<TPortalHotKeyEngine>();
}

}  // namespace platform
