// The plug-in bridge: plug-in libraries bound by name, the events they send kept when they
// describe the file being indexed, and their content as the file's text.
#include "plugins/GDSPluginBridge.h"

#include <dlfcn.h>

#include <cstdio>

#include "Zem/ErrorLog.h"
#include "Zem/WideLowerCase.h"
#include "Zem/ZemRegistry.h"
#include "appconfig/Branding.h"
#include "platform/Locale.h"
#include "platform/Utf16.h"
#include "readers/extractors/ConversionTools.h"
#include "readers/extractors/StreamHelpers.h"

namespace crawlers::plugins {

namespace {

// Copies the property into the caller's value and returns its address, so the result lives as long
// as that variable. The two messages let the caller name the property that is missing or is not
// text.
const TGDSValue* TextProperty(const TGDSEventImpl& event, const char16_t* name, const char* missing,
                              const char* mistyped, TGDSValue& value) {
    if (!event.GetProperty(name, value)) {
        throw Readers::EZemFileInfoBadFormatError(missing);
    }
    if (value.VarType != platform::VT_BSTR) {
        throw Readers::EZemFileInfoBadFormatError(mistyped);
    }
    return &value;
}

}  // namespace

// ---- fixed memory stream

TFixedReadOnlyMemoryStream::TFixedReadOnlyMemoryStream(const void* memory, std::int64_t size) {
    // The memory is used in place and must outlive the stream. The cast merely suits SetPointer:
    // Write and SetSize both throw, so the constant memory is not changed through them.
    SetPointer(const_cast<void*>(memory), size);
}

std::int32_t TFixedReadOnlyMemoryStream::Write(const void*, std::int32_t) {
    throw EFixedMemoryStreamError("Cannot write to stream of class TFixedReadOnlyMemoryStream");
}

void TFixedReadOnlyMemoryStream::SetSize(std::int64_t) {
    throw EFixedMemoryStreamError("Cannot resize stream of class TFixedReadOnlyMemoryStream");
}

// ---- plug-in libraries

TGDSPluginWrapper::TGDSPluginWrapper(const std::string& pluginFolder, const std::string& classID) {
    std::string library;
    {
        Zem::TZemRegistry classes(platform::registry::HKEY_CLASSES_ROOT,
                                  platform::registry::KEY_READ);
        // The text is checked as a class identifier before it becomes part of a key path, and the
        // conditions stop at the first failure. The key's default value then names the library.
        if (!IsClassIDText(classID) ||
            !classes.TryOpenKey("\\CLSID\\" + classID + "\\InprocServer32") ||
            !classes.TryReadString("", library)) {
            throw EGDSPluginLoadError("Class not registered: " + classID);
        }
    }
    // Only a library of the plug-in folder is ever loaded.
    if (pluginFolder.empty() || library.empty() || library.find('/') != std::string::npos ||
        library == "." || library == "..") {
        throw EGDSPluginLoadError("Plug-in library not in the plug-in folder: " + library);
    }
    // The folder is known not to be empty here, so back() is valid. The path contains a slash in
    // either case, which makes dlopen open that very file instead of searching the system's
    // library folders.
    const std::string path = pluginFolder + (pluginFolder.back() == '/' ? "" : "/") + library;
    // Never unloaded: a thread the plug-in left running must still find its code.
    m_library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (m_library == nullptr) {
        // dlerror clears its state when read, so the text is fetched once and kept; it may be
        // null.
        const char* error = ::dlerror();
        throw EGDSPluginLoadError("Cannot load plug-in " + path + ": " + (error ? error : ""));
    }
    m_handleFile = reinterpret_cast<GDSPluginHandleFileFunction>(
        ::dlsym(m_library, GDS_PLUGIN_HANDLE_FILE_EXPORT));
    // The handle has to be closed before the throw, because the destructor does not run for an
    // object whose constructor fails. A finished wrapper therefore always has its entry function.
    if (m_handleFile == nullptr) {
        ::dlclose(m_library);
        throw EGDSPluginLoadError("Plug-in " + path + " lacks " GDS_PLUGIN_HANDLE_FILE_EXPORT);
    }
}

TGDSPluginWrapper::~TGDSPluginWrapper() {
    ::dlclose(m_library);
}

HRESULT TGDSPluginWrapper::HandleFile(const std::u16string& path, TGDSEventFactoryImpl& factory) {
    // Clears what an earlier file or call left on this thread, so that a message found after the
    // run belongs to this run.
    SetGDSError(platform::S_OK, u"");
    // Starts as a failure, so a plug-in that throws is reported as failed although it returned
    // nothing.
    HRESULT result = platform::E_FAIL;
    try {
        result = m_handleFile(reinterpret_cast<const std::uint16_t*>(path.data()),
                              static_cast<std::uint32_t>(path.size()), factory.Handle(),
                              TGDSEventFactoryImpl::HostApi());
    } catch (...) {
        // A plug-in's own exception ends at its boundary.
        SetGDSError(platform::E_FAIL, u"The plug-in raised an exception.");
    }
    // Covers a plug-in that fails without a failed host call behind it. E_FAIL then reads "The
    // plug-in failed (code 0x80004005)."
    if (!platform::Succeeded(result) && LastGDSErrorMessage().empty()) {
        char text[64];
        std::snprintf(text, sizeof text, "The plug-in failed (code 0x%08X).",
                      static_cast<unsigned>(result));
        SetGDSError(result, platform::Utf8ToUtf16(text));
    }
    return result;
}

// ---- the bridge

TZemFileInfoGDSPluginBridge::TZemFileInfoGDSPluginBridge(std::string pluginFolder,
                                                         std::string componentClassID,
                                                         std::vector<std::string> handledExtensions)
    : m_pluginFolder(std::move(pluginFolder)),
      m_componentClassID(std::move(componentClassID)),
      m_handledExtensions(std::move(handledExtensions)) {}

TZemFileInfoGDSPluginBridge::~TZemFileInfoGDSPluginBridge() = default;

std::unique_ptr<TZemFileInfoGDSPluginBridge> TZemFileInfoGDSPluginBridge::CreateFromPlugin(
    const TGDSPluginInfo& info, const std::string& pluginFolder) {
    std::vector<std::string> extensions;
    for (const std::u16string& extension : info.Extensions) {
        // The plug-in's list holds extensions without the dot, while the repository gets them with
        // it: "txt" becomes ".txt".
        extensions.push_back("." + platform::Utf16ToUtf8(extension));
    }
    return std::make_unique<TZemFileInfoGDSPluginBridge>(pluginFolder, info.ClassID,
                                                         std::move(extensions));
}

// The new bridge is blank and needs CopyConfiguration before LoadFromFile, since the wrapper
// refuses an empty plug-in folder.
std::unique_ptr<Readers::TZemFileInfo> TZemFileInfoGDSPluginBridge::NewInstance() const {
    return std::make_unique<TZemFileInfoGDSPluginBridge>(std::string(), std::string(),
                                                         std::vector<std::string>());
}

void TZemFileInfoGDSPluginBridge::CopyConfiguration(const Readers::TZemFileInfo& source) {
    // The cast is unchecked, so the source must be a bridge as well. The settings alone are
    // copied; a received event stays with its own instance.
    const auto& bridge = static_cast<const TZemFileInfoGDSPluginBridge&>(source);
    m_pluginFolder = bridge.m_pluginFolder;
    m_componentClassID = bridge.m_componentClassID;
    m_handledExtensions = bridge.m_handledExtensions;
}

void TZemFileInfoGDSPluginBridge::RegisterExtensions(std::vector<std::string>& extensions) const {
    extensions.insert(extensions.end(), m_handledExtensions.begin(), m_handledExtensions.end());
}

void TZemFileInfoGDSPluginBridge::LoadFromStream(vcl::TStream&, const std::int32_t*) {
    // A plug-in is handed a path and opens the file itself, so there is nothing to pass a stream
    // to.
    throw EZemFileInfoGDSPluginBridgeError("GDS cannot load from stream.");
}

// Null before the first load and as long as no matching event has arrived. The lock is needed
// because a plug-in may send from a thread of its own.
TGDSEventRef TZemFileInfoGDSPluginBridge::ReceivedEvent() const {
    if (m_receiver == nullptr) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(m_receiver->mutex);
    return m_receiver->event;
}

void TZemFileInfoGDSPluginBridge::OnEventSent(const TGDSEventRef& event, std::uint32_t) {
    if (m_receiver != nullptr) {
        Offer(*m_receiver, event);
    }
}

// Keeps an event for the receiver's file and silently drops the others. Of several that match, the
// last one sent wins.
void TZemFileInfoGDSPluginBridge::Offer(TReceiver& receiver, const TGDSEventRef& event) {
    const TGDSEventSchema* schema = &event->Schema();
    // Compares addresses, so the schemas derived from the file schema are not accepted, apart from
    // the text file one.
    if (schema != &TGDSFileEventSchema && schema != &TGDSTextFileEventSchema) {
        return;
    }
    TGDSValue format;
    TGDSValue uri;
    if (!event->GetProperty(u"format", format) || format.VarType != platform::VT_BSTR ||
        !(SameWideText(format.Text, u"text/plain") || SameWideText(format.Text, u"text/html"))) {
        return;
    }
    // Paths compare exactly: names differing in case are different files here.
    if (!event->GetProperty(u"uri", uri) || uri.VarType != platform::VT_BSTR ||
        uri.Text != receiver.fileName) {
        return;
    }
    TGDSEventRef previous;  // released after the lock
    std::lock_guard<std::mutex> lock(receiver.mutex);
    previous = std::exchange(receiver.event, event);
}

// Runs the plug-in on the file and returns once a matching event is held. A failed plug-in and a
// successful one that sent nothing suitable both end in a bad-format exception.
void TZemFileInfoGDSPluginBridge::LoadFromFile(const std::string& fileName,
                                               const std::int32_t* cancelFlag) {
    SetCancelFlag(cancelFlag);
    GetProperties().Clear();
    // Must precede the change of receiver below: a plain-text content stream reads straight from
    // the old event, which may be freed with the old receiver.
    ReleaseContentStream();
    SetFileName(fileName);
    // Each load gets a fresh receiver, so a late event from an earlier run cannot land in this
    // one.
    auto receiver = std::make_shared<TReceiver>();
    receiver->fileName = platform::Utf8ToUtf16(fileName);
    m_receiver = receiver;
    {
        TGDSPluginWrapper wrapper(m_pluginFolder, m_componentClassID);
        const auto factory =
            TGDSEventFactoryImpl::Create(platform::Utf8ToUtf16(m_componentClassID));
        // The handler holds the receiver weakly. The event stores the handler and the receiver
        // stores the event, so a strong reference would form a cycle that is never freed. Once the
        // receiver is gone, late events are ignored.
        factory->SetOnSend(
            [weak = std::weak_ptr<TReceiver>(receiver)](const TGDSEventRef& event, std::uint32_t) {
                if (const auto target = weak.lock()) {
                    Offer(*target, event);
                }
            });
        // Factory and wrapper end with this block, the factory first. Events nobody else holds go
        // with it, while the accepted one lives on in the receiver.
        const HRESULT result = wrapper.HandleFile(receiver->fileName, *factory);
        if (!platform::Succeeded(result)) {
            throw Readers::EZemFileInfoBadFormatError(platform::Utf16ToUtf8(LastGDSErrorMessage()));
        }
    }
    if (ReceivedEvent() == nullptr) {
        throw Readers::EZemFileInfoBadFormatError("No event received.");
    }
    FillProperties();
}

void TZemFileInfoGDSPluginBridge::FillProperties() {
    const TGDSEventRef event = ReceivedEvent();
    if (event == nullptr) {
        return;
    }
    static const std::pair<const char16_t*, const char*> kKeywords[] = {{u"title", "Title"},
                                                                        {u"author", "Author"}};
    for (const auto& [property, key] : kKeywords) {
        TGDSValue value;
        std::u16string text;
        // Neither property is mandatory, so a missing or unconvertible one is skipped and does not
        // fail the load.
        if (event->GetProperty(property, value) && GDSValueToText(value, text)) {
            // Properties are in the system code page, as every extractor gives them.
            GetProperties().SetValue(key, platform::WideToAnsi(text));
        }
    }
}

std::unique_ptr<vcl::TStream> TZemFileInfoGDSPluginBridge::CreateContentStream() {
    const TGDSEventRef event = ReceivedEvent();
    if (event == nullptr) {
        throw Readers::EZemFileInfoBadFormatError("No GDS event received.");
    }
    // A sent event no longer changes: its stored content can be read in place.
    const TGDSValue* content = event->FindSentProperty(u"content");
    if (content == nullptr) {
        throw Readers::EZemFileInfoBadFormatError("Content property not found.");
    }
    if (content->VarType != platform::VT_BSTR) {
        throw Readers::EZemFileInfoBadFormatError(
            "Content property value is not of the property type (BSTR)");
    }
    if (content->NullText) {
        throw Readers::EZemFileInfoBadFormatError("Unassigned content BSTR.");
    }
    TGDSValue format;
    TextProperty(*event, u"format", "Format property not found.",
                 "Format property value is not of the property type (BSTR)", format);
    // Applies to both paths below, the text in place and the converted HTML, so it is set before
    // they part.
    SetContentIsUnicode(true);
    // The size counts UTF-16 units and the stream counts bytes: "abc" gives 6.
    const std::int64_t bytes = static_cast<std::int64_t>(content->Text.size() * 2);
    if (SameWideText(format.Text, u"text/plain")) {
        // The stream points into the event's text. What keeps that text alive is the receiver, not
        // the stream, so the stream must be released before the next load replaces the receiver.
        return std::make_unique<TFixedReadOnlyMemoryStream>(content->Text.data(), bytes);
    }
    // Offer accepts just plain text and HTML, so this is HTML. The converted text goes into a
    // stream with memory of its own, which no longer depends on the event.
    TFixedReadOnlyMemoryStream source(content->Text.data(), bytes);
    auto text = std::make_unique<vcl::TMemoryStream>();
    {
        Readers::TStreamInterface sourceInterface(source);
        Readers::TStreamInterface textInterface(*text);
        const HRESULT result = Readers::GetConversionTools().Convert(
            u"text/html", sourceInterface.Get(), textInterface.Get(), nullptr, nullptr, nullptr);
        if (!platform::Succeeded(result)) {
            throw Readers::EZemFileInfoBadFormatError(
                "Converting the HTML content to text failed.");
        }
    }
    // The converter leaves the position behind the last byte it wrote; the reader starts at the
    // beginning.
    text->Seek(0, vcl::TSeekOrigin::soBeginning);
    return text;
}

// ---- registration

int RegisterGDSPlugins(Readers::TZemFileInfoRepository& repository, bool useBridge,
                       const std::string& pluginFolder, const std::string& programKey) {
    if (!useBridge) {
        return 0;
    }
    int registered = 0;
    try {
        std::string ownKey = programKey;
        // Adds the separator just when it is missing, so a program key may be given with or
        // without a trailing backslash.
        if (ownKey.empty() || ownKey.back() != '\\') {
            ownKey += "\\";
        }
        for (const std::string& baseKey :
             {std::string(kGDSComponentsKey), ownKey + "PluginBridge\\Google"}) {
            TGDSPluginInfoList list(platform::registry::HKEY_CURRENT_USER, baseKey);
            list.Load();
            for (std::size_t i = 0; i < list.Count(); ++i) {
                const TGDSPluginInfo& info = list[i];
                if (!info.Enabled) {
                    continue;
                }
                try {
                    // A trial load, dropped at once. A plug-in whose library or entry function is
                    // missing is logged and skipped here, instead of failing later for every file
                    // with its extensions.
                    TGDSPluginWrapper probe(pluginFolder, info.ClassID);
                } catch (const EGDSPluginLoadError& error) {
                    Zem::LogError("Indexing plug-in " + info.ClassID, error.Message());
                    continue;
                }
                repository.Register(
                    TZemFileInfoGDSPluginBridge::CreateFromPlugin(info, pluginFolder));
                ++registered;
            }
        }
    } catch (const Zem::EZemRegistryException&) {
        // The registration stops where the registry fails.
    }
    // Counts the bridges handed to the repository, including those registered before a registry
    // failure.
    return registered;
}

// Loads the integration library and calls its install or uninstall export, depending on whether
// the bridge is in use.
bool UpdateComponentRegistrar(bool useBridge) {
    std::string library =
        App::ReadBrandingIniString("ApplicationCore", "BrandingIntegrationLibname");
    if (library.empty()) {
        // The integration library built beside the program.
        library = "lib" + App::GetExeNameWithoutExtension() + "Integration.so";
    }
    // A bare name is taken from the program's folder, while a name with a slash is used as it
    // stands. No separator is added, so GetProgramFolder has to end in one.
    if (library.find('/') == std::string::npos) {
        library = App::GetProgramFolder() + library;
    }
    // Kept mapped: a library keeps process-wide state (settings, its registry view) that must
    // stay reachable until the process ends.
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle == nullptr) {
        return false;
    }
    // The exports return an HRESULT (called through their own type; the result is not used:
    // a registration that fails is tried again at the next start).
    using TRegistrarFunction = HRESULT (*)();
    const auto function = reinterpret_cast<TRegistrarFunction>(
        ::dlsym(handle, useBridge ? "InstallComponentRegister" : "UninstallComponentRegister"));
    if (function != nullptr) {
        static_cast<void>(function());
    }
    ::dlclose(handle);
    // True means that the export was found and called, not that the registration succeeded.
    return function != nullptr;
}

}  // namespace crawlers::plugins
