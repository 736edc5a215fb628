// The user's session bus (D-Bus, through QtDBus): a program owns one well-known name and exports
// one object with one interface of methods and signals on it; another process calls those
// methods or listens to the signals of that name's owner. Owning the name is what makes a
// program the one running instance. Only the session
// bus of DBUS_SESSION_BUS_ADDRESS is used, never a bus of the system or one reached by network.
// UI thread only: calls reach the handler from the thread's event loop (a Qt application must
// exist; the module makes a core application when none does).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace platform::bus {

enum class TArgType : char { kBoolean = 'b', kInt32 = 'i', kString = 's' };

struct TArg {
    std::string name;
    TArgType type;
};

struct TMethod {
    std::string name;
    std::vector<TArg> in;
    std::vector<TArg> out;
};

struct TSignal {
    std::string name;
    std::vector<TArg> args;
};

using TValue = std::variant<bool, std::int32_t, std::string>;

// A method's answer: the out values, or an error (a D-Bus error name and its message).
struct TReply {
    std::string errorName;
    std::string errorMessage;
    std::vector<TValue> values;
    bool Failed() const { return !errorName.empty(); }
};

// Called for a method of the table with arguments of the declared types (others are answered
// with org.freedesktop.DBus.Error.InvalidArgs before the handler runs). An exception thrown by
// the handler becomes an org.freedesktop.DBus.Error.Failed reply.
using THandler = std::function<TReply(const std::string& method, const std::vector<TValue>& args)>;

// A read-only property, answered through org.freedesktop.DBus.Properties.Get.
struct TProperty {
    std::string name;
    TValue value;
};

struct TInterface {
    std::string name;
    std::vector<TMethod> methods;
    std::vector<TSignal> events;
    std::vector<TProperty> properties;
};

// True when DBUS_SESSION_BUS_ADDRESS names a session bus.
bool SessionBusConfigured();

enum class TClaim { kOwned, kTaken, kNoBus };

class TBusService {
public:
    // Exports the object and asks for the name, never queued and never replacing its owner.
    // Null with kTaken when another process owns it, kNoBus without a reachable bus.
    static std::unique_ptr<TBusService> Claim(const std::string& busName,
                                              const std::string& objectPath,
                                              const TInterface& interface, THandler handler,
                                              TClaim& outcome);
    ~TBusService();  // releases the name and the object
    TBusService(const TBusService&) = delete;
    TBusService& operator=(const TBusService&) = delete;

    // Broadcasts a signal of the interface; false when it cannot be sent.
    bool Emit(const std::string& signal, const std::vector<TValue>& args);
    // The introspection text of the exported object.
    std::string Introspection() const;

    class Impl;

private:
    explicit TBusService(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// Sends a signal of an interface as from the object path, from this process's connection (no
// object needs to be exported there); never waits. False without a bus or when it cannot be sent.
bool EmitSignal(const std::string& objectPath, const std::string& interface,
                const std::string& signal, const std::vector<TValue>& args);

// Receives one signal, and only from the current owner of a well-known name: a signal that any
// other connection of the bus sends never reaches the handler, and nothing arrives while nobody
// owns the name. The handler runs on this thread's event loop with the signal's arguments
// (values of other types than the three are left out).
class TSignalWatch {
public:
    using THandler = std::function<void(const std::vector<TValue>& args)>;
    // Null without a bus.
    static std::unique_ptr<TSignalWatch> Watch(const std::string& senderName,
                                               const std::string& objectPath,
                                               const std::string& interface,
                                               const std::string& signal, THandler handler);
    ~TSignalWatch();  // nothing arrives afterwards
    TSignalWatch(const TSignalWatch&) = delete;
    TSignalWatch& operator=(const TSignalWatch&) = delete;

    class Impl;

private:
    explicit TSignalWatch(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// Calls a method of the owner of busName without waiting for (or wanting) a reply, and without
// starting a service for the name; false without a bus or when it cannot be sent.
bool CallMethodNoReply(const std::string& busName, const std::string& objectPath,
                       const std::string& interface, const std::string& method,
                       const std::vector<TValue>& args);

// Whether a name has an owner on the session bus; false without a bus or without an answer
// within the time-out.
bool NameHasOwner(const std::string& name, std::int32_t timeoutMs);

// Calls a method of the owner of busName and waits up to timeoutMs, running this thread's
// events meanwhile; the reply or the error (no bus: org.freedesktop.DBus.Error.NoServer).
TReply CallMethod(const std::string& busName, const std::string& objectPath,
                  const std::string& interface, const std::string& method,
                  const std::vector<TValue>& args, std::int32_t timeoutMs);

// Runs the events that are waiting (tests).
void ProcessBusEvents();
// Waits for the next events and runs them; when wakeFd is given, also returns once that
// descriptor is readable (a process's pidfd, a signal's self-pipe). Tests.
void WaitForBusEvents(int wakeFd = -1);

}  // namespace platform::bus
