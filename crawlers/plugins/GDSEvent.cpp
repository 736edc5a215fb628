// Events and event factories, and the C calls of the host table that reach them. Handles are
// the objects' addresses, looked up in a table of live objects before any use, so that a stale
// or forged handle from a plug-in is refused instead of followed.
#include "plugins/GDSEvent.h"

#include <algorithm>
#include <map>

#include "Zem/WideLowerCase.h"
#include "platform/Utf16.h"
#include "plugins/GDSPluginInfo.h"

namespace crawlers::plugins {

namespace {

// The longest name or identifier, text and byte array a plug-in may hand over.
constexpr std::uint32_t kMaxNameLength = 4096;
// The shift gives 67,108,864, so a text at the limit takes 128 MiB as UTF-16. Both limits are
// inclusive: ReadValue refuses just the lengths above them.
constexpr std::uint32_t kMaxTextLength = 64u << 20;   // characters
constexpr std::uint32_t kMaxBytesLength = 64u << 20;  // bytes

// Kept per thread, so a message can be read back only on the thread whose call failed. A later
// successful call does not clear it; TGDSPluginWrapper::HandleFile resets it before it runs a
// plug-in.
thread_local std::u16string t_lastError;

std::u16string Quoted(const char16_t* before, std::u16string_view name, const char16_t* after) {
    return std::u16string(before) + std::u16string(name) + after;
}

// Maps addresses to weak references, so being listed does not keep an object alive. A handle
// serves purely as a search key and is never dereferenced here. The factories' code adds the
// entries, and the objects' destructors remove them.
template <typename T>
class LiveTable {
public:
    void Add(void* handle, const std::shared_ptr<T>& object) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_objects[handle] = object;
    }
    // Called from the destructors, while the object's memory is still taken. The address therefore
    // cannot have been reused, and the erase cannot hit the entry of a newer object.
    void Remove(void* handle) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_objects.erase(handle);
    }
    std::shared_ptr<T> Find(void* handle) {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_objects.find(handle);
        // lock() yields null once the last owner is gone, even if the destructor has not yet
        // reached Remove. Otherwise the caller becomes a co-owner, so the object outlasts the host
        // call although another thread may drop it meanwhile.
        return found == m_objects.end() ? nullptr : found->second.lock();
    }

private:
    std::mutex m_mutex;
    std::map<void*, std::weak_ptr<T>> m_objects;
};

LiveTable<TGDSEventImpl>& LiveEvents() {
    static LiveTable<TGDSEventImpl> table;
    return table;
}

LiveTable<TGDSEventFactoryImpl>& LiveFactories() {
    static LiveTable<TGDSEventFactoryImpl> table;
    return table;
}

// Lengths count UTF-16 units and no terminator is expected. A null pointer with length 0 reads as
// an empty name, and 4096 units pass where 4097 do not. No message is set on refusal, so the
// caller must supply one that fits its argument.
bool ReadName(const std::uint16_t* chars, std::uint32_t length, std::u16string& name) {
    if (length > kMaxNameLength || (chars == nullptr && length != 0)) {
        return false;
    }
    name.assign(reinterpret_cast<const char16_t*>(chars), length);
    return true;
}

// The plug-in's value as an event value; a failure code with its message when it is not one.
HRESULT ReadValue(const GDSValue* source, TGDSValue& value) {
    if (source == nullptr) {
        return SetGDSError(platform::E_POINTER, u"No property value.");
    }
    // The plug-in's type code is stored unchanged as the variant type, and before the switch.
    // After a failure the value may thus carry an unsupported type and must be dropped, as the
    // host's AddProperty does.
    value.VarType = source->type;
    switch (source->type) {
        case GDS_VALUE_EMPTY:
            return platform::S_OK;
        case GDS_VALUE_I4:
            // Keeps the low 32 bits of the wide field, with their sign: 0xFFFFFFFF there becomes
            // -1, while the unsigned case below makes 4294967295 of it.
            value.Integer = static_cast<std::int32_t>(source->u.i8);
            return platform::S_OK;
        case GDS_VALUE_I8:
            value.Integer = source->u.i8;
            return platform::S_OK;
        case GDS_VALUE_UI4:
            value.Unsigned = static_cast<std::uint32_t>(source->u.ui8);
            return platform::S_OK;
        case GDS_VALUE_UI8:
            value.Unsigned = source->u.ui8;
            return platform::S_OK;
        case GDS_VALUE_BOOL:
            // Variant booleans use -1 for true, so 1, 2 or another nonzero value is stored alike.
            value.Integer = source->u.boolean != 0 ? -1 : 0;
            return platform::S_OK;
        case GDS_VALUE_R8:
        case GDS_VALUE_DATE:
            // A date travels as a floating-point number in the same field as a real; VarType alone
            // tells them apart later.
            value.Real = source->u.r8;
            return platform::S_OK;
        case GDS_VALUE_TEXT:
            if (source->length > kMaxTextLength) {
                return SetGDSError(platform::E_INVALIDARG, u"Text value too long.");
            }
            // Null text and empty text stay distinct: null with length 0 sets NullText, while a
            // real pointer with length 0 gives an empty Text. CreateContentStream in the bridge
            // refuses the first as content and accepts the second.
            if (source->u.text == nullptr) {
                if (source->length != 0) {
                    return SetGDSError(platform::E_POINTER, u"Text value without characters.");
                }
                value.NullText = true;
                return platform::S_OK;
            }
            value.Text.assign(reinterpret_cast<const char16_t*>(source->u.text), source->length);
            return platform::S_OK;
        case GDS_VALUE_BYTES:
            if (source->length > kMaxBytesLength) {
                return SetGDSError(platform::E_INVALIDARG, u"Array value too long.");
            }
            if (source->u.bytes == nullptr && source->length != 0) {
                return SetGDSError(platform::E_POINTER, u"Array value without bytes.");
            }
            // An empty array may come with a null pointer, so the pointer arithmetic is left out
            // and Bytes stays empty.
            if (source->length != 0) {
                value.Bytes.assign(source->u.bytes, source->u.bytes + source->length);
            }
            return platform::S_OK;
        default:
            return SetGDSError(kErrorTypeMismatch, u"Invalid variant type.");
    }
}

// Runs a host call for a plug-in: nothing raised inside reaches the plug-in.
template <typename Body>
std::int32_t Guarded(Body body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return SetGDSError(platform::E_OUTOFMEMORY, u"Out of memory.");
    } catch (...) {
        return SetGDSError(platform::E_UNEXPECTED, u"Unexpected failure.");
    }
}

}  // namespace

std::u16string LastGDSErrorMessage() {
    return t_lastError;
}

// Hands the code back unchanged, so a failing path can record its message and return in one
// statement. Called with S_OK and an empty text, it clears the message.
HRESULT SetGDSError(HRESULT code, std::u16string message) {
    t_lastError = std::move(message);
    return code;
}

// ---- events

TGDSEventImpl::TGDSEventImpl(const TGDSEventSchema& schema) : m_schema(schema) {
    // The schema chain is flattened once into the event's own list. The event is not listed as
    // live here, because no shared_ptr owns it yet; the factory does that after construction.
    schema.AddProperties(m_propertyInfos);
    // Orders by lower-cased name; for the file schema that gives author, content, format,
    // last_modified_time, native_size, thumbnail, thumbnail_format, title, uri. Names differing
    // just in case would keep the parent's row first, which is the one AddProperty finds.
    std::stable_sort(m_propertyInfos.begin(), m_propertyInfos.end(),
                     [](const TGDSEventPropertyInfo& a, const TGDSEventPropertyInfo& b) {
                         return Zem::WideLowerCase(a.Name) < Zem::WideLowerCase(b.Name);
                     });
}

TGDSEventImpl::~TGDSEventImpl() {
    LiveEvents().Remove(this);
}

// Does nothing by default. Send calls it before the handler, with the event already marked as sent
// and its lock released, and swallows what it throws.
void TGDSEventImpl::DoSend(std::uint32_t) {}

TGDSEventRef TGDSEventImpl::FromHandle(GDSEvent* handle) {
    return LiveEvents().Find(handle);
}

// Send copies the handler when it marks the event as sent, so one set after that is not called.
void TGDSEventImpl::SetOnSend(TGDSOnSend handler) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_onSend = std::move(handler);
}

bool TGDSEventImpl::Sent() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_sent;
}

// Copies the value out under the lock, before or after sending. When the name is not found, the
// caller's value is left untouched.
bool TGDSEventImpl::GetProperty(std::u16string_view name, TGDSValue& value) const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (const auto& [stored, storedValue] : m_properties) {
        if (SameWideText(stored, name)) {
            value = storedValue;
            return true;
        }
    }
    return false;
}

// Gives a pointer into the event instead of a copy, which is why an unsent event yields null:
// AddProperty could still replace the value or move the storage. Once sent, the pointer holds for
// as long as the event lives, so the caller must keep a reference to the event.
const TGDSValue* TGDSEventImpl::FindSentProperty(std::u16string_view name) const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_sent) {
        return nullptr;
    }
    for (const auto& [stored, storedValue] : m_properties) {
        if (SameWideText(stored, name)) {
            return &storedValue;
        }
    }
    return nullptr;
}

// The name must appear in the flattened schema, and the value is converted to the type declared
// there before it is stored. A failure at either step leaves the earlier properties as they were.
HRESULT TGDSEventImpl::AddProperty(std::u16string_view name, const TGDSValue& value) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_sent) {
        return SetGDSError(platform::E_FAIL, u"An event cannot be changed after it was sent.");
    }
    const auto info = std::find_if(
        m_propertyInfos.begin(), m_propertyInfos.end(),
        [&](const TGDSEventPropertyInfo& candidate) { return SameWideText(candidate.Name, name); });
    if (info == m_propertyInfos.end()) {
        return SetGDSError(kErrorPropertyNotDefined,
                           Quoted(u"Property \"", name, u"\" is not defined in schema."));
    }
    TGDSValue converted;
    if (!ConvertGDSValue(value, info->VarType, converted)) {
        return SetGDSError(kErrorTypeMismatch, u"Invalid variant type.");
    }
    for (auto& [stored, storedValue] : m_properties) {
        if (SameWideText(stored, name)) {
            // A repeated name replaces the entry, spelling included: "Title" followed by "TITLE"
            // leaves one property, named "TITLE", with the second value.
            stored = std::u16string(name);
            storedValue = std::move(converted);
            return platform::S_OK;
        }
    }
    m_properties.emplace_back(std::u16string(name), std::move(converted));
    return platform::S_OK;
}

HRESULT TGDSEventImpl::Send(std::uint32_t flags) {
    // The indexable flag is required, the historical flag is optional, and another bit refuses the
    // call. This comes before the state check, so the event stays unsent and can be sent again
    // with proper flags.
    if ((flags & GDS_EVENT_FLAG_INDEXABLE) == 0 ||
        (flags & ~std::uint32_t(GDS_EVENT_FLAG_INDEXABLE | GDS_EVENT_FLAG_HISTORICAL)) != 0) {
        return SetGDSError(kErrorInvalidEventFlags, u"Invalid event flags.");
    }
    TGDSOnSend onSend;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_sent) {
            return SetGDSError(platform::E_FAIL, u"Cannot send event twice.");
        }
        for (const TGDSEventPropertyInfo& info : m_propertyInfos) {
            TGDSValue ignored;
            // GetProperty takes the same mutex that is held here, so the mutex has to be
            // recursive. Presence is what counts: a null text satisfies a mandatory property.
            if (info.Mandatory && !GetProperty(info.Name, ignored)) {
                return SetGDSError(platform::E_FAIL, u"Some mandatory properties are missing.");
            }
        }
        // Marked before the receiver runs, so a second Send fails even when it comes from inside
        // the handler, and the contents are already frozen when the receiver reads them. The mark
        // stays if the receiver throws.
        m_sent = true;
        onSend = m_onSend;
    }
    try {
        DoSend(flags);
        if (onSend) {
            // The receiver gets a shared reference and may keep the event beyond the factory's
            // life, as the bridge does. shared_from_this needs an event owned by a shared_ptr,
            // which CreateEvent provides.
            onSend(shared_from_this(), flags);
        }
    } catch (...) {
        // The receiver's failure is not the plug-in's.
    }
    return platform::S_OK;
}

// ---- factories

TGDSEventFactoryImpl::TGDSEventFactoryImpl(std::u16string componentClassID)
    : m_componentClassID(std::move(componentClassID)),
      m_componentProgID(ProgIDFromClassID(platform::Utf16ToUtf8(m_componentClassID))) {}

std::shared_ptr<TGDSEventFactoryImpl> TGDSEventFactoryImpl::Create(
    std::u16string componentClassID) {
    std::shared_ptr<TGDSEventFactoryImpl> factory(
        new TGDSEventFactoryImpl(std::move(componentClassID)));
    // Listed before the pointer is handed out, so the handle is already known when a plug-in first
    // uses it.
    LiveFactories().Add(factory.get(), factory);
    return factory;
}

TGDSEventFactoryImpl::~TGDSEventFactoryImpl() {
    LiveFactories().Remove(this);
}

std::shared_ptr<TGDSEventFactoryImpl> TGDSEventFactoryImpl::FromHandle(GDSEventFactory* handle) {
    return LiveFactories().Find(handle);
}

// Reaches just the events created afterwards, since CreateEvent copies the handler into each one.
// It must be set before the plug-in runs.
void TGDSEventFactoryImpl::SetOnSend(TGDSOnSend handler) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_onSend = std::move(handler);
}

HRESULT TGDSEventFactoryImpl::CreateEvent(std::u16string_view componentId,
                                          std::u16string_view schemaName, TGDSEventRef& event) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Either the class identifier or the program identifier is accepted, without regard to case.
    // The emptiness test matters: a class without a program identifier would otherwise match an
    // empty component identifier.
    const bool known = SameWideText(componentId, m_componentClassID) ||
                       (!m_componentProgID.empty() && SameWideText(componentId, m_componentProgID));
    if (!known) {
        return SetGDSError(platform::E_INVALIDARG, u"The component identifier is not valid.");
    }
    const TGDSEventSchema* schema = FindSchemaClass(schemaName);
    if (schema == nullptr) {
        return SetGDSError(kErrorSchemaNotDefined,
                           Quoted(u"Schema \"", schemaName, u"\" is not defined."));
    }
    auto created = std::make_shared<TGDSEventImpl>(*schema);
    created->SetOnSend(m_onSend);
    LiveEvents().Add(created->Handle(), created);
    // The factory keeps a reference because the plug-in holds a bare handle. Without it the event
    // would die as soon as the host call returned, and the next call with that handle would be
    // refused.
    m_events.push_back(created);
    event = std::move(created);
    return platform::S_OK;
}

// ---- the host table

struct GDSHostCalls {
    static std::int32_t CreateEvent(GDSEventFactory* handle, const std::uint16_t* componentId,
                                    std::uint32_t componentIdLength,
                                    const std::uint16_t* schemaName, std::uint32_t schemaNameLength,
                                    GDSEvent** event) {
        return Guarded([&]() -> std::int32_t {
            if (event == nullptr) {
                return SetGDSError(platform::E_POINTER, u"No place for the event.");
            }
            *event = nullptr;
            // The shared reference keeps the factory alive until this call ends. The output was
            // set to null beforehand, so a failure from here on leaves no stale handle with the
            // plug-in.
            const auto factory = TGDSEventFactoryImpl::FromHandle(handle);
            if (factory == nullptr) {
                return SetGDSError(platform::E_POINTER, u"Unknown event factory.");
            }
            std::u16string id;
            std::u16string schema;
            if (!ReadName(componentId, componentIdLength, id)) {
                return SetGDSError(platform::E_INVALIDARG,
                                   u"The component identifier is not valid.");
            }
            if (!ReadName(schemaName, schemaNameLength, schema)) {
                return SetGDSError(kErrorSchemaNotDefined, u"Schema name not valid.");
            }
            TGDSEventRef created;
            const HRESULT result = factory->CreateEvent(id, schema, created);
            if (platform::Succeeded(result)) {
                *event = created->Handle();
            }
            return result;
        });
    }

    static std::int32_t AddProperty(GDSEvent* handle, const std::uint16_t* name,
                                    std::uint32_t nameLength, const GDSValue* value) {
        return Guarded([&]() -> std::int32_t {
            const TGDSEventRef event = TGDSEventImpl::FromHandle(handle);
            if (event == nullptr) {
                return SetGDSError(platform::E_POINTER, u"Unknown event.");
            }
            std::u16string propertyName;
            if (!ReadName(name, nameLength, propertyName)) {
                return SetGDSError(kErrorPropertyNotDefined, u"Property name not valid.");
            }
            // Name and value are copied out of the plug-in's memory before the event is touched,
            // so the plug-in may free its buffers once the call returns.
            TGDSValue propertyValue;
            const HRESULT read = ReadValue(value, propertyValue);
            if (!platform::Succeeded(read)) {
                return read;
            }
            return event->AddProperty(propertyName, propertyValue);
        });
    }

    static std::int32_t Send(GDSEvent* handle, std::uint32_t flags) {
        return Guarded([&]() -> std::int32_t {
            const TGDSEventRef event = TGDSEventImpl::FromHandle(handle);
            if (event == nullptr) {
                return SetGDSError(platform::E_POINTER, u"Unknown event.");
            }
            return event->Send(flags);
        });
    }

    // Returns the full length without the terminator, however much was copied. For a message of 14
    // characters and a capacity of 10, it writes 9 and a zero and returns 14, so a result not
    // below the capacity means the text was cut. A null buffer or zero capacity just asks for the
    // length.
    static std::uint32_t LastErrorMessage(std::uint16_t* buffer, std::uint32_t capacity) {
        try {
            const std::u16string& message = t_lastError;
            if (buffer != nullptr && capacity != 0) {
                const std::size_t copied = std::min<std::size_t>(message.size(), capacity - 1);
                std::copy_n(message.data(), copied, reinterpret_cast<char16_t*>(buffer));
                buffer[copied] = 0;
            }
            return static_cast<std::uint32_t>(message.size());
        } catch (...) {
            return 0;
        }
    }
};

const GDSHostApi* TGDSEventFactoryImpl::HostApi() {
    // One constant table serves all plug-ins for the life of the process. It starts with its own
    // size, and the functions must follow in the order of the structure's members.
    static const GDSHostApi api = {sizeof(GDSHostApi), &GDSHostCalls::CreateEvent,
                                   &GDSHostCalls::AddProperty, &GDSHostCalls::Send,
                                   &GDSHostCalls::LastErrorMessage};
    return &api;
}

}  // namespace crawlers::plugins
