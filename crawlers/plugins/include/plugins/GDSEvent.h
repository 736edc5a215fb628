// The objects handed to an indexing plug-in: the event factory, bound to one component, and the
// events it makes, with their validation rules and failure codes, reachable from plug-ins
// through the C table of GDSPluginApi.h. Each factory and event guards its state with its own
// lock, so a plug-in may call them from any thread; OnSend runs on the thread that sends.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Com.h"
#include "plugins/GDSEventSchema.h"
#include "plugins/GDSPluginApi.h"
#include "plugins/GDSValue.h"

namespace crawlers::plugins {

using platform::HRESULT;

constexpr HRESULT kErrorSchemaNotDefined = static_cast<HRESULT>(0x80040003u);
constexpr HRESULT kErrorPropertyNotDefined = static_cast<HRESULT>(0x80040004u);
constexpr HRESULT kErrorTypeMismatch = static_cast<HRESULT>(0x80020005u);
constexpr HRESULT kErrorInvalidEventFlags = static_cast<HRESULT>(0x8004000Au);

// The failure message of the calling thread's last failed call (the OLE error of the call);
// a call that fails sets it, one that succeeds leaves it alone.
std::u16string LastGDSErrorMessage();
// Sets the message and returns the code, for the callers of failing calls.
HRESULT SetGDSError(HRESULT code, std::u16string message);

class TGDSEventImpl;
using TGDSEventRef = std::shared_ptr<TGDSEventImpl>;
using TGDSOnSend = std::function<void(const TGDSEventRef& event, std::uint32_t flags)>;

class TGDSEventImpl : public std::enable_shared_from_this<TGDSEventImpl> {
public:
    explicit TGDSEventImpl(const TGDSEventSchema& schema);
    virtual ~TGDSEventImpl();
    TGDSEventImpl(const TGDSEventImpl&) = delete;
    TGDSEventImpl& operator=(const TGDSEventImpl&) = delete;

    // Hook called once when the event is sent, before OnSend.
    virtual void DoSend(std::uint32_t flags);

    HRESULT AddProperty(std::u16string_view name, const TGDSValue& value);
    HRESULT Send(std::uint32_t flags);

    void SetOnSend(TGDSOnSend handler);
    const TGDSEventSchema& Schema() const { return m_schema; }
    bool Sent() const;
    // The stored value of a property, found without regard to case.
    bool GetProperty(std::u16string_view name, TGDSValue& value) const;
    // The stored value itself, once the event is sent (it no longer changes then); null before
    // or when absent.
    const TGDSValue* FindSentProperty(std::u16string_view name) const;
    // The schema's properties, sorted by name.
    const TGDSEventPropertyInfoList& PropertyInfos() const { return m_propertyInfos; }

    // The handle plug-ins know the event by.
    GDSEvent* Handle() { return reinterpret_cast<GDSEvent*>(this); }
    static TGDSEventRef FromHandle(GDSEvent* handle);

private:
    const TGDSEventSchema& m_schema;            // constant after construction
    TGDSEventPropertyInfoList m_propertyInfos;  // constant after construction
    mutable std::recursive_mutex m_mutex;
    std::vector<std::pair<std::u16string, TGDSValue>> m_properties;  // guarded by m_mutex
    bool m_sent = false;                                             // guarded by m_mutex
    TGDSOnSend m_onSend;                                             // guarded by m_mutex
};

class TGDSEventFactoryImpl {
public:
    // A factory for one component (its class identifier); its program identifier is taken from
    // the system's class registrations.
    static std::shared_ptr<TGDSEventFactoryImpl> Create(std::u16string componentClassID);
    ~TGDSEventFactoryImpl();
    TGDSEventFactoryImpl(const TGDSEventFactoryImpl&) = delete;
    TGDSEventFactoryImpl& operator=(const TGDSEventFactoryImpl&) = delete;

    HRESULT CreateEvent(std::u16string_view componentId, std::u16string_view schemaName,
                        TGDSEventRef& event);
    void SetOnSend(TGDSOnSend handler);

    const std::u16string& ComponentClassID() const { return m_componentClassID; }
    const std::u16string& ComponentProgID() const { return m_componentProgID; }

    // What a plug-in is handed: the factory's handle and the host's table of calls.
    GDSEventFactory* Handle() { return reinterpret_cast<GDSEventFactory*>(this); }
    static const GDSHostApi* HostApi();

private:
    explicit TGDSEventFactoryImpl(std::u16string componentClassID);
    static std::shared_ptr<TGDSEventFactoryImpl> FromHandle(GDSEventFactory* handle);
    friend struct GDSHostCalls;

    const std::u16string m_componentClassID;
    const std::u16string m_componentProgID;
    std::mutex m_mutex;
    TGDSOnSend m_onSend;                 // guarded by m_mutex
    std::vector<TGDSEventRef> m_events;  // guarded by m_mutex: alive while the factory is
};

}  // namespace crawlers::plugins
