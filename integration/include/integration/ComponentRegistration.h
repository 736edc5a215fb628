// The component registrar's objects: an indexing plug-in of the other desktop-search service
// registers itself (its class id or ProgID with a description, then each extension it handles);
// once the user accepts it, its record lands under the bridge key that the program's plug-in
// host reads. The service's own list of components and the user's answer come from a provider.
// Thread-safe: none; the objects live on the caller's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Zem/ZemException.h"
#include "platform/RegistryStore.h"
#include "platform/Variant.h"
#include "plugins/GDSPluginInfo.h"

namespace Integration {

constexpr std::int32_t kComponentAlreadyRegistered = static_cast<std::int32_t>(0x80040006u);
constexpr std::int32_t kInvalidClassString = static_cast<std::int32_t>(0x800401F3u);
constexpr std::int32_t kInvalidArgument = static_cast<std::int32_t>(0x80070057u);
constexpr std::int32_t kCancelledByUser = static_cast<std::int32_t>(0x80004005u);
constexpr std::int32_t kComponentNotRegistered = static_cast<std::int32_t>(0x80040002u);
constexpr std::int32_t kExtensionAlreadyRegistered = static_cast<std::int32_t>(0x80040001u);

// A failure of the registrar: the result the caller receives, with a short message.
class EComponentRegistrarError
    : public Zem::ZemExceptionT<EComponentRegistrarError, Zem::EZemException> {
public:
    static constexpr char kClassName[] = "EComponentRegistrarError";
    EComponentRegistrarError(std::int32_t result, const std::string& message)
        : ExceptionT(message), m_result(result) {}
    std::int32_t Result() const { return m_result; }

private:
    std::int32_t m_result;
};

// What the other service gives the registrar.
class TComponentRegisterProvider {
public:
    virtual ~TComponentRegisterProvider() = default;
    // True when the service itself has the component in its own list.
    virtual bool IsServiceComponent(const std::string& classId) = 0;
    // The user's answer to the installation question: true for OK.
    virtual bool ConfirmInstall(const std::string& caption, const std::string& text) = 0;
};

// The provider of a system where the service is not installed: its component list is the
// registry store's (empty unless a plug-in wrote to it), and the question is a message box
// (declined where no box can be shown).
TComponentRegisterProvider& NotInstalledComponentRegisterProvider();

// Reads the description's "Title", "Description" and "Icon" from an array of alternating names
// and values (text); false when it is no such array, has an odd count or a non-text entry.
bool ParseComponentDescription(const platform::VARIANT& description, std::u16string& title,
                               std::u16string& text, std::u16string& icon);

// The class id (braced, upper case) that the text names, as a class id or as a ProgID; with
// checkRegistered a class id must have a server of its own. Raises kInvalidClassString.
std::string NormalizeComponentGuid(const std::string& text, bool checkRegistered);

// The registration of one accepted plug-in: adds the extensions it handles to its record.
class TComponentRegistration {
public:
    explicit TComponentRegistration(std::unique_ptr<crawlers::plugins::TGDSPluginInfo> record);
    // Raises kExtensionAlreadyRegistered (the list unchanged) or kInvalidArgument (empty).
    void RegisterExtension(const std::u16string& extension);
    const crawlers::plugins::TGDSPluginInfo& Record() const { return *m_record; }

private:
    std::unique_ptr<crawlers::plugins::TGDSPluginInfo> m_record;
};

class TComponentRegister {
public:
    // Records go under root + keyPath + "\<class id>"; checkService also refuses a component
    // that the service itself knows.
    TComponentRegister(TComponentRegisterProvider& provider, platform::registry::HKEY root,
                       std::string keyPath, bool checkService);

    // Raises EComponentRegistrarError with the results of the table of the header's constants.
    std::unique_ptr<TComponentRegistration> RegisterComponent(
        const std::string& componentGuidOrProgId, const platform::VARIANT& description);
    void UnregisterComponent(const std::string& componentGuidOrProgId);

private:
    bool RecordExists(const std::string& classId) const;

    TComponentRegisterProvider& m_provider;
    platform::registry::HKEY m_root;
    std::string m_keyPath;
    bool m_checkService;
};

// The bridge's registrar: records under the current user's "PluginBridge\Google" key of the
// program, components of the service refused.
std::unique_ptr<TComponentRegister> CreateComponentRegisterBridge(
    TComponentRegisterProvider& provider = NotInstalledComponentRegisterProvider());

}  // namespace Integration
