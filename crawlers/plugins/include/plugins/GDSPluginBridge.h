// The plug-in bridge: every enabled indexing plug-in becomes a file extractor for its
// extensions; for each file the bridge hands the plug-in the path and an event factory and
// indexes the text of the file event it sends back. Plug-ins are shared libraries in the
// plug-in folder, named by their class registration. An extractor belongs to one thread; a
// plug-in may send its event from another thread while its call lasts.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "plugins/GDSEvent.h"
#include "plugins/GDSPluginInfo.h"
#include "readers/FileInfo.h"
#include "vcl/Stream.h"

namespace crawlers::plugins {

class EZemFileInfoGDSPluginBridgeError
    : public Zem::ZemExceptionT<EZemFileInfoGDSPluginBridgeError, Readers::EZemFileInfoError> {
public:
    static constexpr char kClassName[] = "EZemFileInfoGDSPluginBridgeError";
    using ExceptionT::ExceptionT;
};

// A plug-in that cannot be loaded or bound: not an extraction error (the file operation ends).
class EGDSPluginLoadError : public Zem::ZemExceptionT<EGDSPluginLoadError, Zem::EZemException> {
public:
    static constexpr char kClassName[] = "EGDSPluginLoadError";
    using ExceptionT::ExceptionT;
};

class EFixedMemoryStreamError
    : public Zem::ZemExceptionT<EFixedMemoryStreamError, Zem::EZemException> {
public:
    static constexpr char kClassName[] = "EFixedMemoryStreamError";
    using ExceptionT::ExceptionT;
};

// A read-only stream over a caller-owned block of fixed size.
class TFixedReadOnlyMemoryStream : public vcl::TCustomMemoryStream {
public:
    TFixedReadOnlyMemoryStream(const void* memory, std::int64_t size);
    std::int32_t Write(const void* buffer, std::int32_t count) override;
    void SetSize(std::int64_t newSize) override;
};

// One plug-in library, loaded from the plug-in folder: the library that HKEY_CLASSES_ROOT
// "\CLSID\<id>\InprocServer32" names (a plain file name inside the folder, never a path).
// A loaded plug-in stays loaded until the process ends: a thread it started may outlive its call.
class TGDSPluginWrapper {
public:
    // Raises EGDSPluginLoadError when the class is not registered, its library lies outside the
    // folder, does not load or lacks the export.
    TGDSPluginWrapper(const std::string& pluginFolder, const std::string& classID);
    ~TGDSPluginWrapper();
    TGDSPluginWrapper(const TGDSPluginWrapper&) = delete;
    TGDSPluginWrapper& operator=(const TGDSPluginWrapper&) = delete;

    // The plug-in's result; a failure's message is LastGDSErrorMessage.
    HRESULT HandleFile(const std::u16string& path, TGDSEventFactoryImpl& factory);

private:
    void* m_library = nullptr;
    GDSPluginHandleFileFunction m_handleFile = nullptr;
};

class TZemFileInfoGDSPluginBridge : public Readers::TZemFileInfo {
public:
    TZemFileInfoGDSPluginBridge(std::string pluginFolder, std::string componentClassID,
                                std::vector<std::string> handledExtensions);
    ~TZemFileInfoGDSPluginBridge() override;
    // A prototype for a component: its extensions with their leading ".".
    static std::unique_ptr<TZemFileInfoGDSPluginBridge> CreateFromPlugin(
        const TGDSPluginInfo& info, const std::string& pluginFolder);

    std::string ClassName() const override { return "TZemFileInfoGDSPluginBridge"; }
    Readers::TZemFileInfoKind GetKind() const override {
        return Readers::TZemFileInfoKind::fikDocument;
    }
    void RegisterExtensions(std::vector<std::string>& extensions) const override;
    void LoadFromStream(vcl::TStream& stream, const std::int32_t* cancelFlag) override;
    void LoadFromFile(const std::string& fileName, const std::int32_t* cancelFlag) override;
    void FillProperties() override;

    // The OnSend handler given to the factory: keeps an acceptable file event.
    void OnEventSent(const TGDSEventRef& event, std::uint32_t flags);
    TGDSEventRef ReceivedEvent() const;
    const std::string& ComponentClassID() const { return m_componentClassID; }

protected:
    std::unique_ptr<Readers::TZemFileInfo> NewInstance() const override;
    void CopyConfiguration(const Readers::TZemFileInfo& source) override;
    std::unique_ptr<vcl::TStream> CreateContentStream() override;

private:
    std::string m_pluginFolder;
    std::string m_componentClassID;
    std::vector<std::string> m_handledExtensions;
    // What the events of one file reach: a new one for each file, held by the events' handler
    // only weakly, so that an event a plug-in sends late from a thread of its own finds no one.
    struct TReceiver {
        std::u16string fileName;  // constant after construction
        std::mutex mutex;
        TGDSEventRef event;  // guarded by mutex
    };
    static void Offer(TReceiver& receiver, const TGDSEventRef& event);
    std::shared_ptr<TReceiver> m_receiver;
};

// Registers a bridge for every enabled component of the plug-in component keys of the current
// user (the plug-ins' own key, then the program's key + "PluginBridge\Google"), when the bridge
// is switched on. A component whose plug-in does not load is logged and skipped; a registry
// failure stops the registration silently. Returns how many were registered.
int RegisterGDSPlugins(Readers::TZemFileInfoRepository& repository, bool useBridge,
                       const std::string& pluginFolder, const std::string& programKey);

// Tells the integration library (branding.ini [ApplicationCore] BrandingIntegrationLibname, by
// default "lib" + the program's name + "Integration.so"; a plain file name is looked for in the
// program folder) to register itself as the plug-ins'
// component registrar ("InstallComponentRegister") or to unregister ("UninstallComponentRegister"),
// following the option. False when the library or the export is missing.
bool UpdateComponentRegistrar(bool useBridge);

}  // namespace crawlers::plugins
