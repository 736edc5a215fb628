/*
 * Joins this process to the user's session bus: it exports an object under a claimed name, sends
 * signals and calls, and listens to another program's signals. The entry points that reach for the
 * connection keep one order: the address is checked, a core application is made if there is none,
 * and then QtDBus's shared session connection is taken. Values leave through ToVariant and return
 * through FromVariant, so nothing but booleans, 32-bit integers and strings crosses. Incoming
 * calls go from QtDBus to TBusService::Impl, which checks them against its interface table before
 * the handler runs. Incoming signals go through TSignalReceiver, which checks the sender first.
 */
#include "platform/SessionBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform::bus {

namespace {

// Error names that D-Bus itself defines, so callers in other programs can recognise them. The
// first two are sent as replies; kNoServer is filled in locally by CallMethod when there is no bus
// to ask.
const char kInvalidArgs[] = "org.freedesktop.DBus.Error.InvalidArgs";
const char kFailed[] = "org.freedesktop.DBus.Error.Failed";
const char kNoServer[] = "org.freedesktop.DBus.Error.NoServer";

// QtDBus needs an application object for its event delivery. An application that already exists is
// kept. Otherwise one is made and never deleted, so it outlives the connections that depend on it.
void EnsureCoreApplication() {
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    // QCoreApplication keeps a reference to argc and uses argv for its whole life, so these must
    // be static rather than locals of this call.
    static int argc = 1;
    static char name[] = "TalvorenDesktopSearch";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
}

// The length is passed explicitly, so the text does not end early at an embedded zero byte.
QString Text(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string Utf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The C++ type inside the QVariant decides the D-Bus type on the wire: bool goes out as "b", int
// as "i" and QString as "s". The value must hold one of the three alternatives, because the last
// line takes what is left to be a string.
QVariant ToVariant(const TValue& value) {
    if (const bool* b = std::get_if<bool>(&value)) {
        return QVariant(*b);
    }
    if (const std::int32_t* i = std::get_if<std::int32_t>(&value)) {
        return QVariant(static_cast<int>(*i));
    }
    return QVariant(Text(std::get<std::string>(value)));
}

// Accepts exactly the three types and converts nothing: a double or an unsigned integer gives
// false. On false the value is left as it was, so callers must look at the result before they use
// it.
bool FromVariant(const QVariant& variant, TValue& value) {
    switch (variant.metaType().id()) {
        case QMetaType::Bool:
            value = variant.toBool();
            return true;
        case QMetaType::Int:
            value = static_cast<std::int32_t>(variant.toInt());
            return true;
        case QMetaType::QString:
            value = Utf8(variant.toString());
            return true;
        default:
            return false;
    }
}

QList<QVariant> ToList(const std::vector<TValue>& values) {
    QList<QVariant> list;
    for (const TValue& value : values) {
        list << ToVariant(value);
    }
    return list;
}

// Each TArgType has its D-Bus type character as its value, so joining them gives the signature
// directly: a string followed by an int32 gives "si", and no arguments give an empty signature.
std::string Signature(const std::vector<TArg>& args) {
    std::string signature;
    for (const TArg& arg : args) {
        signature += static_cast<char>(arg.type);
    }
    return signature;
}

// The direction is "in" or "out" for method arguments and null for signal arguments, which then
// carry no direction attribute.
std::string XmlArgs(const std::vector<TArg>& args, const char* direction) {
    std::string xml;
    for (const TArg& arg : args) {
        xml += "      <arg name=\"" + arg.name + "\" type=\"" + static_cast<char>(arg.type) + "\"";
        if (direction != nullptr) {
            xml += std::string(" direction=\"") + direction + "\"";
        }
        xml += "/>\n";
    }
    return xml;
}

// A connection to the user's session bus only: an address that reaches a bus by network is
// refused.
bool LocalAddress(const char* address) {
    // An unset variable and an empty one both count as no bus.
    if (address == nullptr || *address == '\0') {
        return false;
    }
    std::string rest(address);
    // Several addresses may be listed, separated by ";": every one must be local.
    std::size_t at = 0;
    // For "unix:path=/a;tcp:host=b" the first piece ends at index 12 and passes, then the search
    // goes on at 13, where "tcp:host=b" makes the whole list fail. Without a further ";" the end
    // becomes the size and the position size + 1, which ends the loop. A trailing ";" yields an
    // empty piece, which is skipped.
    while (at <= rest.size()) {
        std::size_t end = rest.find(';', at);
        if (end == std::string::npos) {
            end = rest.size();
        }
        const std::string one = rest.substr(at, end - at);
        if (!one.empty() && one.rfind("unix:", 0) != 0) {
            return false;
        }
        at = end + 1;
    }
    return true;
}

}  // namespace

// Reads the environment anew on each call and does not connect. True says that the address is
// acceptable, not that a bus answers there, so callers still check isConnected.
bool SessionBusConfigured() {
    return LocalAddress(std::getenv("DBUS_SESSION_BUS_ADDRESS"));
}

// The exported object. As a virtual object it receives whole messages, so the methods can come
// from a table at run time instead of from compiled slots. QtDBus holds a plain pointer to it
// while it is registered, so it must be unregistered before it is destroyed.
class TBusService::Impl : public QDBusVirtualObject {
public:
    // Taking the session connection may open it, so EnsureCoreApplication has to run before an
    // Impl is built; Claim does so.
    Impl(std::string busName, std::string path, TInterface interface, THandler handler)
        : m_busName(std::move(busName)),
          m_path(std::move(path)),
          m_interface(std::move(interface)),
          m_handler(std::move(handler)),
          m_connection(QDBusConnection::sessionBus()) {}

    QString introspect(const QString&) const override { return Text(InterfaceXml()); }

    // True means that a reply has been sent from here; false hands the message back to QtDBus for
    // its own handling. A path that returns true without sending would leave the caller waiting
    // until its time-out.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.type() != QDBusMessage::MethodCallMessage) {
            return false;
        }
        const std::string iface = Utf8(message.interface());
        // Property reads are answered from the table without the handler, so they give the values
        // passed to Claim. Get is declared to return a variant, hence the QDBusVariant around the
        // value. A wrong interface name and an unknown property get the same error.
        if (iface == "org.freedesktop.DBus.Properties" && Utf8(message.member()) == "Get" &&
            message.arguments().size() == 2) {
            const std::string owner = Utf8(message.arguments()[0].toString());
            const std::string name = Utf8(message.arguments()[1].toString());
            for (const TProperty& property : m_interface.properties) {
                if (owner == m_interface.name && property.name == name) {
                    connection.send(message.createReply(
                        QVariant::fromValue(QDBusVariant(ToVariant(property.value)))));
                    return true;
                }
            }
            connection.send(message.createErrorReply("org.freedesktop.DBus.Error.UnknownProperty",
                                                     Text("No property " + name)));
            return true;
        }
        // D-Bus lets a caller leave the interface out; such a call is matched by its method name
        // alone.
        if (!iface.empty() && iface != m_interface.name) {
            return false;
        }
        const std::string member = Utf8(message.member());
        const TMethod* method = nullptr;
        // The search does not stop at a match, so if the table lists a name twice the last entry
        // counts.
        for (const TMethod& candidate : m_interface.methods) {
            if (candidate.name == member) {
                method = &candidate;
            }
        }
        if (method == nullptr) {
            // Reached for standard names when the call names no interface or this one. They are
            // left to QtDBus, but a method of the same name in the table has already taken
            // precedence.
            if (member == "Introspect" || member == "Get" || member == "GetAll" ||
                member == "Set" || member == "Ping" || member == "GetMachineId") {
                return false;
            }
            connection.send(message.createErrorReply("org.freedesktop.DBus.Error.UnknownMethod",
                                                     Text("No method " + member)));
            return true;
        }
        QDBusMessage reply;
        std::vector<TValue> args;
        // The signature settles both the number and the types of the arguments: for a method
        // declared with one string, "s" passes while "si" and an empty signature do not. Handlers
        // may therefore index the arguments by the declared order.
        bool typesMatch = Utf8(message.signature()) == Signature(method->in);
        for (const QVariant& variant : message.arguments()) {
            TValue value;
            // After a first mismatch the remaining values are no longer converted and stay at
            // their default. They never reach the handler, because the call is then answered with
            // the error.
            typesMatch = typesMatch && FromVariant(variant, value);
            args.push_back(std::move(value));
        }
        if (!typesMatch) {
            reply = message.createErrorReply(
                kInvalidArgs, Text("Expected arguments of signature \"" + Signature(method->in) +
                                   "\" for " + member));
        } else {
            TReply answer;
            // The handler runs inside Qt's event delivery, which exceptions must not cross.
            // Catching here also makes sure that the caller gets an answer.
            try {
                answer = m_handler(member, args);
            } catch (...) {
                answer.errorName = kFailed;
                answer.errorMessage = "The method failed";
            }
            if (answer.Failed()) {
                reply = message.createErrorReply(Text(answer.errorName), Text(answer.errorMessage));
            } else {
                reply = message.createReply(ToList(answer.values));
            }
        }
        connection.send(reply);
        return true;
    }

    // Describes the interface from the same table that handleMessage answers from, so a change to
    // the table shows up in both. It gives the interface element alone, without an enclosing node.
    std::string InterfaceXml() const {
        std::string xml = "  <interface name=\"" + m_interface.name + "\">\n";
        for (const TMethod& method : m_interface.methods) {
            xml += "    <method name=\"" + method.name + "\">\n" + XmlArgs(method.in, "in") +
                   XmlArgs(method.out, "out") + "    </method>\n";
        }
        for (const TProperty& property : m_interface.properties) {
            const char type = std::holds_alternative<bool>(property.value)           ? 'b'
                              : std::holds_alternative<std::int32_t>(property.value) ? 'i'
                                                                                     : 's';
            xml += "    <property name=\"" + property.name + "\" type=\"" + type +
                   "\" access=\"read\"/>\n";
        }
        for (const TSignal& signal : m_interface.events) {
            xml += "    <signal name=\"" + signal.name + "\">\n" + XmlArgs(signal.args, nullptr) +
                   "    </signal>\n";
        }
        return xml + "  </interface>\n";
    }

    std::string m_busName;
    std::string m_path;
    TInterface m_interface;
    THandler m_handler;
    QDBusConnection m_connection;
    // Set apart from m_owned because Claim can fail between the two steps; the destructor undoes
    // just what was achieved.
    bool m_registered = false;
    bool m_owned = false;
};

TBusService::TBusService(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

// The name is given up first, so that new calls to it stop being routed here before the object
// disappears. The object must go while m_impl still exists, since the connection points to it.
TBusService::~TBusService() {
    if (m_impl->m_owned && m_impl->m_connection.interface() != nullptr) {
        m_impl->m_connection.interface()->unregisterService(Text(m_impl->m_busName));
    }
    if (m_impl->m_registered) {
        m_impl->m_connection.unregisterObject(Text(m_impl->m_path));
    }
}

// The outcome starts as kNoBus and changes only once the bus has answered the request for the
// name. A path that cannot be registered is therefore reported as kNoBus too.
std::unique_ptr<TBusService> TBusService::Claim(const std::string& busName,
                                                const std::string& objectPath,
                                                const TInterface& interface, THandler handler,
                                                TClaim& outcome) {
    outcome = TClaim::kNoBus;
    if (!SessionBusConfigured()) {
        return nullptr;
    }
    EnsureCoreApplication();
    auto impl = std::make_unique<Impl>(busName, objectPath, interface, std::move(handler));
    if (!impl->m_connection.isConnected() || impl->m_connection.interface() == nullptr) {
        return nullptr;
    }
    // The object is exported before the name is requested, so a client that sees the name appear
    // can call it at once.
    impl->m_registered = impl->m_connection.registerVirtualObject(Text(objectPath), impl.get(),
                                                                  QDBusConnection::SingleNode);
    if (!impl->m_registered) {
        return nullptr;
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        impl->m_connection.interface()->registerService(
            Text(busName), QDBusConnectionInterface::DontQueueService,
            QDBusConnectionInterface::DontAllowReplacement);
    // Wrapped before the answer is examined, so that the early returns below run the destructor
    // and unregister the object. With m_owned still false, the destructor leaves the name alone.
    std::unique_ptr<TBusService> service(new TBusService(std::move(impl)));
    if (!reply.isValid()) {
        return nullptr;
    }
    if (reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        outcome = TClaim::kTaken;
        return nullptr;
    }
    service->m_impl->m_owned = true;
    outcome = TClaim::kOwned;
    return service;
}

// The signal name and arguments are not compared with the interface's events. True means that the
// message was handed to the connection, not that anyone received it.
bool TBusService::Emit(const std::string& signal, const std::vector<TValue>& args) {
    QDBusMessage message = QDBusMessage::createSignal(Text(m_impl->m_path),
                                                      Text(m_impl->m_interface.name), Text(signal));
    message.setArguments(ToList(args));
    return m_impl->m_connection.send(message);
}

std::string TBusService::Introspection() const {
    return m_impl->InterfaceXml();
}

namespace {

// Sends a message without waiting; false without a bus or when it cannot be sent.
bool SendWithoutWaiting(QDBusMessage message, const std::vector<TValue>& args) {
    // Checked before sessionBus() is called, because that call would itself connect to whatever
    // address is set.
    if (!SessionBusConfigured()) {
        return false;
    }
    EnsureCoreApplication();
    QDBusConnection connection = QDBusConnection::sessionBus();
    if (!connection.isConnected()) {
        return false;
    }
    message.setArguments(ToList(args));
    return connection.send(message);
}

}  // namespace

bool EmitSignal(const std::string& objectPath, const std::string& interface,
                const std::string& signal, const std::vector<TValue>& args) {
    return SendWithoutWaiting(
        QDBusMessage::createSignal(Text(objectPath), Text(interface), Text(signal)), args);
}

// The receiver of a watched signal: QtDBus delivers signals to a slot.
class TSignalReceiver : public QObject {
    Q_OBJECT

public:
    TSignalReceiver(std::string senderName, TSignalWatch::THandler handler)
        : m_senderName(std::move(senderName)),
          m_handler(std::move(handler)),
          m_connection(QDBusConnection::sessionBus()) {}

public Q_SLOTS:
    void Received(const QDBusMessage& message) {
        // The bus and QtDBus match the sender to the name's owner already; the owner is asked
        // once more, so that a signal sent while the name changed hands is not taken.
        QDBusConnectionInterface* bus = m_connection.interface();
        if (bus == nullptr) {
            return;
        }
        // A message carries the sender's unique connection name, such as ":1.42", and serviceOwner
        // turns the well-known name into the same form, so the two can be compared. If nobody owns
        // the name the reply is an error and the signal is dropped. The question blocks this
        // thread until the bus answers.
        const QDBusReply<QString> owner = bus->serviceOwner(Text(m_senderName));
        if (!owner.isValid() || owner.value() != message.service()) {
            return;
        }
        std::vector<TValue> args;
        for (const QVariant& variant : message.arguments()) {
            TValue value;
            // A value of another type is dropped and the later ones move up: a signal with an
            // int32, a double and a string reaches the handler as two values, the string at index
            // 1.
            if (FromVariant(variant, value)) {
                args.push_back(std::move(value));
            }
        }
        if (m_handler) {
            m_handler(args);
        }
    }

public:
    std::string m_senderName;
    TSignalWatch::THandler m_handler;
    QDBusConnection m_connection;
};

// Keeps the path, interface and signal given to connect, because disconnect finds the connection
// by the same values.
class TSignalWatch::Impl {
public:
    Impl(std::string senderName, THandler handler)
        : receiver(std::move(senderName), std::move(handler)) {}
    TSignalReceiver receiver;
    QString path;
    QString interface;
    QString signal;
    bool connected = false;
};

TSignalWatch::TSignalWatch(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

// Disconnects while the receiver is still alive; the receiver itself goes afterwards, together
// with m_impl. A watch that never connected has nothing to undo.
TSignalWatch::~TSignalWatch() {
    TSignalReceiver& receiver = m_impl->receiver;
    if (m_impl->connected) {
        receiver.m_connection.disconnect(Text(receiver.m_senderName), m_impl->path,
                                         m_impl->interface, m_impl->signal, &receiver,
                                         SLOT(Received(QDBusMessage)));
    }
}

// The name need not have an owner yet: the subscription is made by name, and Received looks the
// owner up for each signal. Null also covers an empty sender name and a refused connection.
std::unique_ptr<TSignalWatch> TSignalWatch::Watch(const std::string& senderName,
                                                  const std::string& objectPath,
                                                  const std::string& interface,
                                                  const std::string& signal, THandler handler) {
    // An empty name would take every sender.
    if (!SessionBusConfigured() || senderName.empty()) {
        return nullptr;
    }
    EnsureCoreApplication();
    auto impl = std::make_unique<Impl>(senderName, std::move(handler));
    QDBusConnection& connection = impl->receiver.m_connection;
    if (!connection.isConnected()) {
        return nullptr;
    }
    impl->path = Text(objectPath);
    impl->interface = Text(interface);
    impl->signal = Text(signal);
    // The slot takes the whole QDBusMessage, so a signal with any arguments can be delivered to
    // it. SLOT looks the method up by its text at run time, so renaming Received means changing
    // this string and the one in the destructor.
    impl->connected =
        connection.connect(Text(senderName), impl->path, impl->interface, impl->signal,
                           &impl->receiver, SLOT(Received(QDBusMessage)));
    if (!impl->connected) {
        return nullptr;
    }
    return std::unique_ptr<TSignalWatch>(new TSignalWatch(std::move(impl)));
}

bool CallMethodNoReply(const std::string& busName, const std::string& objectPath,
                       const std::string& interface, const std::string& method,
                       const std::vector<TValue>& args) {
    QDBusMessage call = QDBusMessage::createMethodCall(Text(busName), Text(objectPath),
                                                       Text(interface), Text(method));
    // Without this the bus could launch a program that offers the name just to deliver the call.
    call.setAutoStartService(false);
    return SendWithoutWaiting(call, args);
}

// Asks the bus daemon itself. False covers "no owner" as well as every failure, so it does not
// prove that the name is free. The wait in CallMethod applies here too, so other events can run
// before this returns.
bool NameHasOwner(const std::string& name, std::int32_t timeoutMs) {
    const TReply reply = CallMethod("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                    "org.freedesktop.DBus", "NameHasOwner", {name}, timeoutMs);
    return !reply.Failed() && !reply.values.empty() &&
           std::holds_alternative<bool>(reply.values[0]) && std::get<bool>(reply.values[0]);
}

// Failures come back in the result's errorName. Handlers, timers and signal receivers of this
// thread can run before it returns, so a caller must not rely on its own state staying unchanged
// across the call.
TReply CallMethod(const std::string& busName, const std::string& objectPath,
                  const std::string& interface, const std::string& method,
                  const std::vector<TValue>& args, std::int32_t timeoutMs) {
    TReply result;
    if (!SessionBusConfigured()) {
        result.errorName = kNoServer;
        result.errorMessage = "No session bus";
        return result;
    }
    EnsureCoreApplication();
    QDBusConnection connection = QDBusConnection::sessionBus();
    if (!connection.isConnected()) {
        result.errorName = kNoServer;
        result.errorMessage = "The session bus cannot be reached";
        return result;
    }
    // Auto-start keeps its QtDBus default here, which is on, so unlike CallMethodNoReply this call
    // may start a service for the name.
    QDBusMessage call = QDBusMessage::createMethodCall(Text(busName), Text(objectPath),
                                                       Text(interface), Text(method));
    call.setArguments(ToList(args));
    // The call waits in a loop of its own that serves this thread's events (so that a call
    // into this process's own objects is answered), and always ends at the time-out: a reply
    // that the connection's thread took before a blocking wait began must not leave the caller
    // waiting for ever.
    QDBusPendingCall pending = connection.asyncCall(call, timeoutMs);
    if (!pending.isFinished()) {
        QEventLoop loop;
        QDBusPendingCallWatcher watcher(pending);  // tells at once when the call has ended
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        // The bus's own time-out answers first; this one only ends a wait that lost its reply.
        limit.start((timeoutMs >= 0 ? timeoutMs : 25000) + 1000);
        // The reply can arrive on the connection's thread while the watcher and timer are being
        // set up; then there is nothing left to wait for.
        if (!pending.isFinished()) {
            // User input is held back until the loop ends, so a click cannot start another action
            // in the middle of the call.
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
    }
    // Must come before reply() is read: an unfinished call yields an invalid message, which is not
    // an error message and would pass below as a success without values.
    if (!pending.isFinished()) {
        result.errorName = "org.freedesktop.DBus.Error.NoReply";
        result.errorMessage = "No reply within the time-out";
        return result;
    }
    const QDBusMessage reply = pending.reply();
    if (reply.type() == QDBusMessage::ErrorMessage) {
        result.errorName = Utf8(reply.errorName());
        result.errorMessage = Utf8(reply.errorMessage());
        return result;
    }
    for (const QVariant& variant : reply.arguments()) {
        TValue value;
        // Values of other types are left out without an error, so a successful reply can hold
        // fewer values than the method returned; check the size before indexing.
        if (FromVariant(variant, value)) {
            result.values.push_back(std::move(value));
        }
    }
    return result;
}

// Handles what is already pending and returns without waiting. With no application object it does
// nothing.
void ProcessBusEvents() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::processEvents();
    }
}

// Returns at once, without waiting, when no application object exists.
void WaitForBusEvents(int wakeFd) {
    if (QCoreApplication::instance() == nullptr) {
        return;
    }
    // The notifier has no slot connected; its activity alone ends the wait. The descriptor is not
    // read here, so while it stays readable the next wait returns at once too. The notifier goes
    // away on return, and the descriptor remains the caller's.
    std::unique_ptr<QSocketNotifier> wake;
    if (wakeFd >= 0) {
        wake = std::make_unique<QSocketNotifier>(wakeFd, QSocketNotifier::Read);
        wake->setEnabled(true);
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace platform::bus

#include "SessionBus.moc"
