#include "services/update/InstalledComponentsRegistry.h"

#include <algorithm>
#include <functional>

#include "Zem/ZemRegistry.h"
#include "vcl/Stream.h"
#include "vcl/Strings.h"

namespace Services::Update {

namespace reg = platform::registry;
using Zem::TRegistryValueType;
using Zem::TZemRegistry;

const char kDescriptionKey[] = "{5B0E1C7A-93D2-4F1B-8E47-2A6C9D3F0B81}";

std::string ScrambleText(const std::string& text) {
    std::string out = text;
    for (std::size_t n = 0; n < out.size(); ++n) {
        out[n] = static_cast<char>(out[n] ^ kDescriptionKey[n % 37]);
    }
    return out;
}

namespace {

std::vector<std::string> KeyNames(TZemRegistry& registry) {
    vcl::TStringList names;
    registry.GetKeyNames(names);
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < names.GetCount(); ++i) {
        out.push_back(names.Get(i));
    }
    return out;
}

std::string ReadString(TZemRegistry& registry, const std::string& name) {
    std::string value;
    if (!registry.TryReadString(name, value)) {
        return std::string();
    }
    return value;
}

std::int32_t ReadInteger(TZemRegistry& registry, const std::string& name) {
    std::int32_t value = -1;
    if (!registry.TryReadInteger(name, value)) {
        return -1;
    }
    return value;
}

// A binary value of lines ending CR LF.
std::vector<std::string> ReadLines(TZemRegistry& registry, const std::string& name) {
    vcl::TMemoryStream stream;
    std::vector<std::string> lines;
    if (!registry.TryReadBinaryStream(name, stream)) {
        return lines;
    }
    const std::string text(static_cast<const char*>(stream.Memory()),
                           static_cast<std::size_t>(stream.GetSize()));
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            lines.push_back(line);
        }
        start = end + 1;
    }
    return lines;
}

void WriteLines(TZemRegistry& registry, const std::string& name,
                const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    vcl::TMemoryStream stream;
    stream.WriteBuffer(text.data(), static_cast<std::int32_t>(text.size()));
    try {
        registry.WriteBinaryStream(name, stream, false);
    } catch (const vcl::Exception&) {
        throw EUpdaterRegistryException("Could not write string to registry");
    }
}

// The scrambled text is kept byte for byte: it may hold any byte, NUL included.
std::string ReadScrambled(TZemRegistry& registry, const std::string& name) {
    vcl::TMemoryStream stream;
    TRegistryValueType type;
    if (!registry.TryReadStream(name, stream, type)) {
        return std::string();
    }
    std::string value(static_cast<const char*>(stream.Memory()),
                      static_cast<std::size_t>(stream.GetSize()));
    if (!value.empty() && value.back() == '\0') {
        value.pop_back();
    }
    return value;
}

bool OpenKey(TZemRegistry& registry, const std::string& path) {
    try {
        return registry.TryOpenKey(path);
    } catch (const vcl::Exception&) {
        return false;
    }
}

void OpenOrCreate(TZemRegistry& registry, const std::string& path) {
    try {
        registry.OpenKey(path, true);
    } catch (const vcl::Exception&) {
        throw EUpdaterRegistryException("Could not create the requested key");
    }
}

std::string Join(const std::string& a, const std::string& b) {
    if (a.empty()) {
        return b;
    }
    return a.back() == '\\' ? a + b : a + "\\" + b;
}

void LoadComponentsOfApplication(const std::string& appId, const std::string& componentsKey,
                                 TSoftwareComponentList& list) {
    TZemRegistry registry(reg::HKEY_LOCAL_MACHINE, reg::KEY_READ);
    if (!OpenKey(registry, componentsKey)) {
        return;
    }
    for (const std::string& guid : KeyNames(registry)) {
        if (TSoftwareComponentItem* existing = list.FindByGUID(guid)) {
            if (existing->GetApplicationVersion(appId) == nullptr) {
                existing->AddApplication(appId);
            }
            continue;
        }
        TZemRegistry key(reg::HKEY_LOCAL_MACHINE, reg::KEY_READ);
        if (!OpenKey(key, Join(componentsKey, guid))) {
            continue;
        }
        auto item = std::make_unique<TSoftwareComponentItem>();
        item->GUID = guid;
        item->Name = ReadString(key, "");
        item->DestinationPath = ReadString(key, "InstalledPath");
        item->Version = ReadInteger(key, "ComponentVersion");
        item->AddApplication(appId);
        item->InstalledFileList = ReadLines(key, "InstalledFiles");
        item->RegisterDllList = ReadLines(key, "ComDLL");
        for (const std::string& app : ReadLines(key, "AppList")) {
            if (item->GetApplicationVersion(app) == nullptr) {
                item->AddApplication(app);
            }
        }
        list.Add(item.release());
    }
}

bool Present(const TSoftwareComponentItem& e) {
    return e.NewStatus == TUpdateStatus::usInstall ||
           ((e.CurrentStatus == TUpdateStatus::usInstall ||
             e.CurrentStatus == TUpdateStatus::usInstalledNewVersionNotAvailable ||
             e.CurrentStatus == TUpdateStatus::usNewVersionAvailable) &&
            e.NewStatus != TUpdateStatus::usNotInstalled);
}

void SaveComponentsOfApplication(const std::string& appId, const std::string& componentsKey,
                                 std::int32_t build, TSoftwareComponentList& list) {
    TZemRegistry registry(reg::HKEY_LOCAL_MACHINE, reg::KEY_ALL_ACCESS);
    OpenOrCreate(registry, componentsKey);
    const std::vector<std::string> existing = KeyNames(registry);
    for (std::size_t i = 0; i < list.Count(); ++i) {
        TSoftwareComponentItem& e = *list[i];
        const TApplicationVersion* v = e.GetApplicationVersion(appId);
        if (v == nullptr || (v->MinVersion != 0 && build < v->MinVersion) ||
            (v->MaxVersion != 0 && v->MaxVersion < build) || e.SoftwareUpdate) {
            if (v != nullptr && !e.SoftwareUpdate) {
                registry.DeleteKey(e.GUID);
            }
            continue;
        }
        if (!Present(e)) {
            continue;
        }
        TZemRegistry key(reg::HKEY_LOCAL_MACHINE, reg::KEY_ALL_ACCESS);
        OpenOrCreate(key, Join(componentsKey, e.GUID));
        try {
            key.WriteString("", e.Name);
            key.WriteString("InstalledPath", e.DestinationPath);
            key.WriteInteger("ComponentVersion", e.Version);
        } catch (const vcl::Exception&) {
            throw EUpdaterRegistryException("Could not write string to registry");
        }
        if (!e.InstalledFileList.empty()) {
            WriteLines(key, "InstalledFiles", e.InstalledFileList);
        }
        if (!e.RegisterDllList.empty()) {
            WriteLines(key, "ComDLL", e.RegisterDllList);
        }
        if (!e.Applications.empty()) {
            std::vector<std::string> apps;
            for (const TApplicationVersion& a : e.Applications) {
                apps.push_back(a.GUID);
            }
            WriteLines(key, "AppList", apps);
        }
    }
    for (const std::string& name : existing) {
        TSoftwareComponentItem* e = list.FindByGUID(name);
        if (e == nullptr || e->GetApplicationVersion(appId) == nullptr) {
            registry.DeleteKey(name);
        }
    }
}

// Calls fn with the key path and the open "System" key of every application below baseKey.
void ForEachApplication(const std::string& baseKey,
                        const std::function<void(const std::string&, TZemRegistry&)>& fn) {
    TZemRegistry base(reg::HKEY_LOCAL_MACHINE, reg::KEY_READ);
    if (!OpenKey(base, baseKey)) {
        return;
    }
    for (const std::string& name : KeyNames(base)) {
        const std::string appKey = Join(baseKey, name);
        TZemRegistry system(reg::HKEY_LOCAL_MACHINE, reg::KEY_READ);
        if (OpenKey(system, Join(appKey, "System"))) {
            fn(appKey, system);
        }
    }
}

}  // namespace

std::string TApplicationInfo::UpdateInformationPath() const {
    return ScrambleText(m_storedPath);
}

std::string TApplicationInfo::UpdateInformationFile() const {
    return ScrambleText(m_storedFile);
}

void TApplicationInfo::Store(const std::string& name, const std::string& text,
                             std::string& stored) {
    if (text.empty()) {
        return;
    }
    stored = ScrambleText(text);
    if (!Writable) {
        return;
    }
    TZemRegistry registry(reg::HKEY_LOCAL_MACHINE, reg::KEY_ALL_ACCESS);
    OpenOrCreate(registry, Join(KeyPath, "System"));
    std::string data = stored + '\0';
    try {
        registry.PutData(name, data.data(), TRegistryValueType::rtString,
                         static_cast<std::uint32_t>(data.size()));
    } catch (const vcl::Exception&) {
        throw EUpdaterRegistryException("Could not write string to registry");
    }
}

void TApplicationInfo::SetUpdateInformationPath(const std::string& text) {
    Store("UpdateInformationPath", text, m_storedPath);
}

void TApplicationInfo::SetUpdateInformationFile(const std::string& text) {
    Store("UpdateInformationFile", text, m_storedFile);
}

void TApplicationInfoList::Add(std::unique_ptr<TApplicationInfo> info) {
    m_items.push_back(std::move(info));
    m_sorted = false;
}

TApplicationInfo* TApplicationInfoList::FindByAppId(const std::string& appId) {
    if (m_items.empty() || appId.empty()) {
        return nullptr;
    }
    if (!m_sorted) {
        std::stable_sort(m_items.begin(), m_items.end(),
                         [](const auto& a, const auto& b) { return a->AppId < b->AppId; });
        m_sorted = true;
    }
    const auto at =
        std::lower_bound(m_items.begin(), m_items.end(), appId,
                         [](const auto& a, const std::string& id) { return a->AppId < id; });
    return at != m_items.end() && (*at)->AppId == appId ? at->get() : nullptr;
}

void TApplicationInfoList::Replace(TApplicationInfo* old, std::unique_ptr<TApplicationInfo> info) {
    for (auto& item : m_items) {
        if (item.get() == old) {
            item = std::move(info);
            return;
        }
    }
}

void TUpdateInformationRegistry::LoadApplications(TApplicationInfoList& list, bool writable) {
    ForEachApplication(BaseKey, [&](const std::string& appKey, TZemRegistry& system) {
        try {
            auto info = std::make_unique<TApplicationInfo>();
            info->KeyPath = appKey;
            info->Writable = writable;
            info->AppId = ReadString(system, "AppId");
            info->RootFolder = ReadString(system, "RootFolder");
            info->BuildNumber = ReadInteger(system, "BuildNumber");
            info->m_storedPath = ReadScrambled(system, "UpdateInformationPath");
            info->m_storedFile = ReadScrambled(system, "UpdateInformationFile");
            LoadComponentsOfApplication(info->AppId, Join(appKey, "Components"), info->Components);
            TApplicationInfo* existing = list.FindByAppId(info->AppId);
            if (existing == nullptr) {
                list.Add(std::move(info));
            } else if (existing->BuildNumber <= info->BuildNumber) {
                list.Replace(existing, std::move(info));
            }
        } catch (const vcl::Exception&) {
            // This application's record is skipped; the others are read.
        }
    });
}

void TUpdateInformationRegistry::LoadComponents(TSoftwareComponentList& list) {
    list.Clear();
    ForEachApplication(BaseKey, [&](const std::string& appKey, TZemRegistry& system) {
        LoadComponentsOfApplication(ReadString(system, "AppId"), Join(appKey, "Components"), list);
    });
}

void TUpdateInformationRegistry::SaveComponents(TSoftwareComponentList& list) {
    ForEachApplication(BaseKey, [&](const std::string& appKey, TZemRegistry& system) {
        const std::string appId = ReadString(system, "AppId");
        if (!appId.empty()) {
            SaveComponentsOfApplication(appId, Join(appKey, "Components"),
                                        ReadInteger(system, "BuildNumber"), list);
        }
    });
}

std::string FindApplicationRootFolder(const std::string& appId, const std::string& baseKey) {
    std::string folder;
    ForEachApplication(baseKey, [&](const std::string&, TZemRegistry& system) {
        if (folder.empty() && ReadString(system, "AppId") == appId) {
            folder = ReadString(system, "RootFolder");
        }
    });
    return folder;
}

}  // namespace Services::Update
