// Global hot keys over a portal of the test's own on a private session bus (the executable runs
// under dbus-run-session): the trigger texts, the answer without a portal, and a bound key
// that the portal reports pressed.
#include "platform/HotKeys.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>

namespace platform {
namespace {

// Creates the application on first call and never deletes it, so it lasts through all tests.
// QCoreApplication keeps references to argc and argv, which is why these are static.
QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "hotkeys_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

// The first two rows are one key written as a character and as its code, 67. The 0x70 and 0x7B
// rows are the two ends of the function key range, and an empty text stands for a key that is
// refused.
TEST(HotKeysTest, TriggerTexts) {
    struct Row {
        std::uint32_t modifiers;
        std::uint32_t key;
        const char* text;
    };
    const Row rows[] = {
        {kModWin, 'C', "LOGO+C"},
        {kModWin, 67, "LOGO+C"},
        {kModControl | kModAlt, 'S', "CTRL+ALT+S"},
        {kModShift | kModWin, '7', "SHIFT+LOGO+7"},
        {0, 0x70, "F1"},
        {kModControl, 0x7B, "CTRL+F12"},
        {kModWin, 0x0D, ""},  // Enter: no name the portal takes
        {kModWin, 'c', ""},   // virtual keys are upper case
    };
    for (const Row& row : rows) {
        // The key code is added to the message because the loop would otherwise not show which row
        // failed.
        EXPECT_EQ(PortalTriggerText(row.modifiers, row.key), row.text) << row.key;
    }
}

// The desktop's portal as the tests play it: sessions, bindings, and presses on demand.
class FakePortal : public QDBusVirtualObject {
public:
    // Nothing is described to introspection; calls are answered in handleMessage alone.
    QString introspect(const QString&) const override { return QString(); }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // Answers the engine's probe for the shortcuts interface. The engine looks only at whether
        // a reply comes, so the number sent back has no effect.
        if (message.interface() == "org.freedesktop.DBus.Properties" && message.member() == "Get") {
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(1u))));
            return true;
        }
        if (message.member() == "CreateSession") {
            // The options may arrive still marshalled as a QDBusArgument or already as a map, so
            // both forms are unpacked.
            const QVariant first = message.arguments().value(0);
            const QVariantMap options = first.canConvert<QDBusArgument>()
                                            ? qdbus_cast<QVariantMap>(first.value<QDBusArgument>())
                                            : first.toMap();
            // Must give the same text as the engine's own derivation: ":1.7" becomes "1_7". With
            // any other path the Response would miss the engine's relay and no key would be bound.
            QString sender = message.service().mid(1).replace('.', '_');
            const QString request = "/org/freedesktop/portal/desktop/request/" + sender + "/" +
                                    options.value("handle_token").toString();
            session = "/org/freedesktop/portal/desktop/session/" + sender + "/" +
                      options.value("session_handle_token").toString();
            // The reply goes out before the Response signal. The engine already listens on the
            // request path by then, so it cannot miss the signal.
            connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
            QDBusMessage response =
                QDBusMessage::createSignal(request, "org.freedesktop.portal.Request", "Response");
            QVariantMap results;
            results["session_handle"] = session;
            // The Response carries a code, where 0 means success, and then the results.
            response << 0u << results;
            connection.send(response);
            ++sessions;
            return true;
        }
        if (message.member() == "BindShortcuts") {
            // The path and signature are kept so that the test can check what the engine really
            // sent.
            boundSession = message.arguments().value(0).value<QDBusObjectPath>().path();
            bindSignature = message.signature();
            // The engine checks only the type of this reply, so any valid object path will do.
            connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath("/r"))));
            ++binds;
            return true;
        }
        if (message.member() == "Close") {
            connection.send(message.createReply());
            return true;
        }
        // Returning false leaves the message to QtDBus, which answers the caller with an error.
        return false;
    }
    // Imitates the portal's signal: session, shortcut id, timestamp, options. The engine's relays
    // match on the second argument, so the id decides which handler runs.
    void Press(const QString& id) {
        QDBusMessage pressed =
            QDBusMessage::createSignal("/org/freedesktop/portal/desktop",
                                       "org.freedesktop.portal.GlobalShortcuts", "Activated");
        pressed << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(1)
                << QVariantMap();
        QDBusConnection::sessionBus().send(pressed);
    }
    // Path of the latest session; a second engine's CreateSession replaces it.
    QString session;
    QString boundSession;
    QString bindSignature;
    int sessions = 0;
    int binds = 0;
};

// Runs the loop until done says so (each round waits for the next event: no sleeping).
template <typename Done>
bool RunUntil(Done done) {
    // The limit of 200 rounds bounds the number of events handled, not the time, since a round
    // blocks until an event comes. The final call to done also counts success reached in the last
    // round.
    for (int round = 0; round < 200 && !done(); ++round) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return done();
}

TEST(HotKeysTest, NoPortalOnTheBusMeansNoKeyAndSaysWhy) {
    // The application object must exist first, or the engine would stop at its bus check and not
    // get as far as the portal.
    App();
    auto engine = CreateDesktopHotKeyEngine();
    EXPECT_FALSE(engine->Add(0, kModWin, 'C', [] {}));
    EXPECT_NE(engine->LastError().find("portal"), std::string::npos) << engine->LastError();
    // Enter has no trigger text, so this is refused before the bus is asked.
    EXPECT_FALSE(engine->Add(0, kModWin, 0x0D, [] {}));
}

TEST(HotKeysTest, NoBusAddressMeansNoBusIsAsked) {
    App();
    // Copied into a string because the pointer from getenv need not stay valid once the variable
    // is removed.
    const std::string address = std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr
                                    ? std::getenv("DBUS_SESSION_BUS_ADDRESS")
                                    : std::string();
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // The process may already hold an open bus connection from another test; the engine must still
    // refuse on account of the missing address.
    auto engine = CreateDesktopHotKeyEngine();
    EXPECT_FALSE(engine->Add(0, kModWin, 'C', [] {}));
    EXPECT_NE(engine->LastError().find("session bus"), std::string::npos) << engine->LastError();
    if (!address.empty()) {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
}

// Follows a key from request to press, then a second key in the same session, then silence after
// Clear. The fake portal and the engine share this process and its session bus connection.
TEST(HotKeysTest, AKeyBoundThroughThePortalRunsItsHandlerWhenPressed) {
    App();
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    ASSERT_TRUE(bus.registerService("org.freedesktop.portal.Desktop"));
    FakePortal portal;
    ASSERT_TRUE(bus.registerVirtualObject("/org/freedesktop/portal/desktop", &portal,
                                          QDBusConnection::SingleNode));
    int pressed = 0;
    int other = 0;
    {
        auto engine = CreateDesktopHotKeyEngine();
        ASSERT_TRUE(engine->Add(0, kModWin, 'C', [&pressed] { ++pressed; })) << engine->LastError();
        // The binding follows the session's answer.
        ASSERT_TRUE(RunUntil([&] { return portal.binds == 1; }));
        EXPECT_EQ(portal.sessions, 1);
        // The engine computes the session path itself, so this shows that its result agrees with
        // the portal's.
        EXPECT_EQ(portal.boundSession, portal.session);
        // Session path, array of id and properties, parent window string, options map.
        EXPECT_EQ(portal.bindSignature, "oa(sa{sv})sa{sv}");
        // The session exists now, so this key is bound directly within Add, which makes it the
        // second bind.
        ASSERT_TRUE(engine->Add(5, kModWin, 'S', [&other] { ++other; }));
        portal.Press("0");
        ASSERT_TRUE(RunUntil([&] { return pressed == 1; }));
        EXPECT_EQ(other, 0);
        portal.Press("5");
        ASSERT_TRUE(RunUntil([&] { return other == 1; }));
        EXPECT_EQ(pressed, 1);
        engine->Clear();
        // A press after Clear reaches no handler: signals arrive in order, so once a later
        // press of another engine's key has run, the earlier one has been seen.
        auto marker = CreateDesktopHotKeyEngine();
        int marked = 0;
        ASSERT_TRUE(marker->Add(9, kModWin, 'M', [&marked] { ++marked; }));
        // The third bind is the marker's: keys 0 and 5 accounted for the first two.
        ASSERT_TRUE(RunUntil([&] { return portal.binds == 3; }));
        portal.Press("0");
        portal.Press("9");
        ASSERT_TRUE(RunUntil([&] { return marked == 1; }));
        EXPECT_EQ(pressed, 1);
    }
    // The portal is a local object, so it is taken off the bus before it is destroyed. The engines
    // are already gone with the inner scope.
    bus.unregisterObject("/org/freedesktop/portal/desktop");
    bus.unregisterService("org.freedesktop.portal.Desktop");
}

}  // namespace
}  // namespace platform

// No application object is made here; the tests that need one call App().
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
