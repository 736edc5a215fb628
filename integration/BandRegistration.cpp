#include "integration/BandRegistration.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "Zem/ZemRegistry.h"
#include "appconfig/Branding.h"
#include "appconfig/GuidText.h"
#include "appconfig/ToolbarConfig.h"
#include "vcl/Strings.h"

namespace Integration {

namespace {
constexpr std::uint32_t kErrorSuccess = 0;
constexpr std::uint32_t kErrorFileNotFound = 2;
constexpr std::uint32_t kErrorAccessDenied = 5;
constexpr std::uint32_t kKeyCreateSubKey = 4;
}  // namespace

namespace reg = platform::registry;

namespace {

constexpr char kActivateEntry[] = "ActivateDeskBandOnLoad";
constexpr char kOldRegisterEntry[] = "talvorendesktopsearchintegration.dll|dllregisterserver";
constexpr std::uint32_t kInstalledDeskBand = 0x2;

const char* const kBandCategories[] = {
    "{00021493-0000-0000-C000-000000000046}",
    "{00021494-0000-0000-C000-000000000046}",
    "{00021492-0000-0000-C000-000000000046}",
};

std::string g_libraryPathForTesting;

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string ClassId(const char* brandingKey, const char* def) {
    platform::GUID guid{};
    try {
        App::ReadBrandingGuid(brandingKey, def, guid);
    } catch (const vcl::Exception&) {
        // A damaged brand value: the built-in class id.
        App::TextToGuid(def, guid);
    }
    return App::GuidToText(guid);
}

bool DeskBandInstalled() {
    return (static_cast<std::uint32_t>(
                GetToolbarConfig().GetInteger(ToolbarKeys::InstalledComponents)) &
            kInstalledDeskBand) != 0;
}

void OpenOrRaise(Zem::TZemRegistry& registry, const std::string& key) {
    if (!registry.TryOpenKey(key)) {
        try {
            registry.OpenKey(key, true);
        } catch (const Zem::EZemRegistryException&) {
            throw EIERegKeyOpenFailed(registry.GetRootKey(), key);
        }
    }
}

void DeleteKeyIfExists(Zem::TZemRegistry& registry, const std::string& key) {
    registry.CloseKey();
    if (registry.KeyExists(key) && !registry.DeleteKey(key)) {
        throw EIERegKeyDeleteFailed(registry.GetRootKey(), key);
    }
}

std::vector<std::string> Names(Zem::TZemRegistry& registry, bool keys) {
    vcl::TStringList list;
    if (keys) {
        registry.GetKeyNames(list);
    } else {
        registry.GetValueNames(list);
    }
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < list.GetCount(); ++i) {
        names.push_back(list.Get(i));
    }
    return names;
}

std::string RunOnceExSubKey(const std::string& name) {
    return std::string("\\") + kRunOnceExKey + "\\" + name;
}

}  // namespace

EIERegKeyError::EIERegKeyError(reg::HKEY root, const std::string& key)
    : Zem::EZemException("Error related to key " + key + " in root key " +
                         Zem::RegistryRootKeyName(root) + ".") {}

std::array<std::uint8_t, 56> DeskBandRecord() {
    std::array<std::uint8_t, 56> record{};
    const std::uint8_t classId[16] = {0x0A, 0x0B, 0xA4, 0x92, 0x0A, 0x74, 0x11, 0x4A,
                                      0x9D, 0xDB, 0x70, 0x46, 0x0C, 0x6D, 0xA3, 0x83};
    record[0] = 1;
    std::memcpy(record.data() + 4, classId, sizeof(classId));
    record[20] = 0x9A;
    record[24] = 0x20;
    record[25] = 0x05;
    record[32] = 0x17;
    record[52] = 1;
    return record;
}

std::string DeskBandClassId() {
    return ClassId("BrandingGUIDDeskband", kDeskBandGuid);
}

std::string BrowserToolbarClassId() {
    return ClassId("BrandingGUIDIEToolbar", kBrowserToolbarGuid);
}

std::string LibraryPath() {
    if (!g_libraryPathForTesting.empty()) {
        return g_libraryPathForTesting;
    }
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&LibraryPath), &info) != 0 && info.dli_fname != nullptr) {
        return info.dli_fname;
    }
    return std::string();
}

void SetLibraryPathForTesting(const std::string& path) {
    g_libraryPathForTesting = path;
}

std::string ActivationCommand() {
    return LibraryPath() + "|" + kActivateEntry + "|";
}

std::string ShortActivationCommand() {
    const std::string path = LibraryPath();
    const std::size_t slash = path.rfind('/');
    return (slash == std::string::npos ? path : path.substr(slash + 1)) + "|" + kActivateEntry +
           "|";
}

void RegisterBand(TBandKind kind, const std::string& classId, const std::string& caption,
                  std::uint64_t barSize, const std::string& serverPath) {
    Zem::TZemRegistry classes(reg::HKEY_CLASSES_ROOT, reg::KEY_ALL_ACCESS);
    const std::string clsid = "\\CLSID\\" + classId;
    std::FILE* file = serverPath.empty() ? nullptr : std::fopen(serverPath.c_str(), "rb");
    const bool inProcess = file != nullptr;
    if (file != nullptr) {
        std::fclose(file);
    }
    OpenOrRaise(classes, clsid);
    classes.WriteString("", caption);
    if (inProcess) {
        OpenOrRaise(classes, clsid + "\\InProcServer32");
        classes.WriteString("", serverPath);
        classes.WriteString("ThreadingModel", "Apartment");
        OpenOrRaise(classes, clsid + "\\LocalServer32");
        classes.WriteString("", serverPath);
    } else {
        // A web page hosted as a band.
        OpenOrRaise(classes, clsid + "\\Instance");
        classes.WriteString("CLSID", "{4D5C8C2A-D075-11d0-B416-00C04FB90376}");
        OpenOrRaise(classes, clsid + "\\InProcServer32");
        classes.WriteString("", "SHDOCVW.DLL");
        classes.WriteString("ThreadingModel", "Apartment");
        OpenOrRaise(classes, clsid + "\\Instance\\InitPropertyBag");
        classes.WriteString("Url", serverPath);
    }
    Zem::TZemRegistry machine(reg::HKEY_LOCAL_MACHINE, reg::KEY_ALL_ACCESS);
    if (kind == TBandKind::BrowserToolbar) {
        OpenOrRaise(machine, kBrowserToolbarKey);
        const std::uint8_t zero = 0;
        machine.PutData(classId, &zero, Zem::TRegistryValueType::rtBinary, 1);
    } else {
        const char* category = kBandCategories[static_cast<std::int32_t>(kind)];
        OpenOrRaise(classes, clsid + "\\Implemented Categories\\" + category);
        DeleteKeyIfExists(classes, std::string("\\Component Categories\\") + category + "\\Enum");
    }
    OpenOrRaise(machine, std::string(kExplorerBarsKey) + "\\" + classId);
    std::uint8_t size[8];
    for (std::int32_t i = 0; i < 8; ++i) {
        size[i] = static_cast<std::uint8_t>(barSize >> (8 * i));
    }
    machine.PutData("BarSize", size, Zem::TRegistryValueType::rtBinary, sizeof(size));
}

void UnregisterBand(const std::string& classId) {
    Zem::TZemRegistry classes(reg::HKEY_CLASSES_ROOT, reg::KEY_ALL_ACCESS);
    const std::string clsid = "\\CLSID\\" + classId;
    DeleteKeyIfExists(classes, clsid + "\\Instance\\InitPropertyBag");
    DeleteKeyIfExists(classes, clsid + "\\Instance");
    for (const char* category : kBandCategories) {
        DeleteKeyIfExists(classes, clsid + "\\Implemented Categories\\" + category);
    }
    DeleteKeyIfExists(classes, clsid + "\\Implemented Categories");
    DeleteKeyIfExists(classes, clsid + "\\InProcServer32");
    DeleteKeyIfExists(classes, clsid + "\\LocalServer32");
    DeleteKeyIfExists(classes, clsid);
    Zem::TZemRegistry machine(reg::HKEY_LOCAL_MACHINE, reg::KEY_ALL_ACCESS);
    if (machine.TryOpenKey(kBrowserToolbarKey)) {
        machine.DeleteValue(classId);
    }
    DeleteKeyIfExists(machine, std::string(kExplorerBarsKey) + "\\" + classId);
}

bool ExplorerBarKeyExists(const std::string& classId) {
    Zem::TZemRegistry machine(reg::HKEY_LOCAL_MACHINE, reg::KEY_READ);
    return machine.KeyExists(std::string(kExplorerBarsKey) + "\\" + classId);
}

bool IsDeskBandRegistered() {
    return ExplorerBarKeyExists(DeskBandClassId());
}

bool CheckKeyPermissions(reg::HKEY root, const std::string& path, std::uint32_t access,
                         bool walkUp) {
    std::string key = path;
    for (;;) {
        if (!key.empty() && key.front() == '\\') {
            key.erase(0, 1);
        }
        reg::HKEY opened = nullptr;
        const std::uint32_t code = reg::OpenKey(root, key, access, &opened);
        if (code == kErrorSuccess) {
            reg::CloseKey(opened);
            return true;
        }
        if (code == kErrorAccessDenied) {
            return false;
        }
        if (code != kErrorFileNotFound || !walkUp || key.empty()) {
            throw ECheckKeyPermissionsError(code);
        }
        const std::size_t slash = key.find_last_of('\\');
        key = slash == std::string::npos ? std::string() : key.substr(0, slash);
        access |= kKeyCreateSubKey;
    }
}

bool CanRegisterBands() {
    return CheckKeyPermissions(reg::HKEY_CLASSES_ROOT, "\\CLSID", 0x1000F, true) &&
           CheckKeyPermissions(reg::HKEY_LOCAL_MACHINE, kExplorerBarsKey, 0x1000F, true);
}

void RegisterDeskBand(bool addRunOnceEntry) {
    try {
        if (!DeskBandInstalled() || !CanRegisterBands()) {
            return;
        }
        const std::string caption =
            App::GetBrandingConfigLine(App::kBrandingDeskbandDescription, App::kProductName);
        try {
            RegisterBand(TBandKind::DeskBand, DeskBandClassId(), caption, 0, LibraryPath());
        } catch (...) {
        }
        if (!addRunOnceEntry) {
            return;
        }
        Zem::TZemRegistry machine(reg::HKEY_LOCAL_MACHINE, reg::KEY_ALL_ACCESS);
        machine.OpenKey(std::string("\\") + kRunOnceExKey, true);
        const std::size_t count = Names(machine, true).size();
        const std::string command = ActivationCommand();
        if (FindRunOnceExEntry(command)) {
            return;
        }
        std::size_t number = count + 1;
        char name[16];
        for (;; ++number) {
            std::snprintf(name, sizeof(name), "%.4zu", number);
            machine.CloseKey();
            if (!machine.KeyExists(RunOnceExSubKey(name))) {
                break;
            }
        }
        machine.OpenKey(RunOnceExSubKey(name), true);
        machine.WriteString(kActivateEntry, command);
        GetToolbarConfig().SetBoolean(ToolbarKeys::DeskbandActivated, true);
    } catch (...) {
    }
}

bool FindRunOnceExEntry(const std::string& command) {
    Zem::TZemRegistry machine(reg::HKEY_LOCAL_MACHINE, reg::KEY_READ);
    if (!machine.TryOpenKey(std::string("\\") + kRunOnceExKey)) {
        return false;
    }
    const std::string wanted = Lower(command);
    for (const std::string& key : Names(machine, true)) {
        Zem::TZemRegistry entry(reg::HKEY_LOCAL_MACHINE, reg::KEY_READ);
        if (!entry.TryOpenKey(RunOnceExSubKey(key))) {
            continue;
        }
        for (const std::string& value : Names(entry, false)) {
            std::string text;
            if (entry.TryReadString(value, text) && Lower(text) == wanted) {
                return true;
            }
        }
    }
    return false;
}

bool FixRunOnceExEntries() {
    bool inPlace = false;
    try {
        Zem::TZemRegistry machine(reg::HKEY_LOCAL_MACHINE, reg::KEY_READ);
        if (!machine.TryOpenKey(std::string("\\") + kRunOnceExKey)) {
            return false;
        }
        const std::string command = ActivationCommand();
        const std::string shortCommand = Lower(ShortActivationCommand());
        for (const std::string& key : Names(machine, true)) {
            Zem::TZemRegistry entry(reg::HKEY_LOCAL_MACHINE, reg::KEY_ALL_ACCESS);
            if (!entry.TryOpenKey(RunOnceExSubKey(key))) {
                continue;
            }
            for (const std::string& value : Names(entry, false)) {
                std::string text;
                if (!entry.TryReadString(value, text)) {
                    continue;
                }
                const std::string lower = Lower(text);
                if (EndsWith(lower, shortCommand)) {
                    if (lower != Lower(command)) {
                        entry.WriteString(value, command);
                    }
                    inPlace = true;
                } else if (EndsWith(lower, kOldRegisterEntry)) {
                    entry.WriteString(value, command);
                    GetToolbarConfig().SetBoolean(ToolbarKeys::DeskbandActivated, true);
                    return true;
                }
            }
        }
    } catch (const Zem::EZemRegistryException&) {
    }
    return inPlace;
}

void RemoveRunOnceExEntries() {
    Zem::TZemRegistry machine(reg::HKEY_LOCAL_MACHINE, reg::KEY_ALL_ACCESS);
    if (!machine.TryOpenKey(std::string("\\") + kRunOnceExKey)) {
        return;
    }
    const std::string shortCommand = Lower(ShortActivationCommand());
    for (const std::string& key : Names(machine, true)) {
        Zem::TZemRegistry entry(reg::HKEY_LOCAL_MACHINE, reg::KEY_ALL_ACCESS);
        if (!entry.TryOpenKey(RunOnceExSubKey(key))) {
            continue;
        }
        bool ours = false;
        for (const std::string& value : Names(entry, false)) {
            std::string text;
            ours =
                ours || (entry.TryReadString(value, text) && EndsWith(Lower(text), shortCommand));
        }
        entry.CloseKey();
        if (ours) {
            entry.DeleteKey(RunOnceExSubKey(key));
        }
    }
}

void UninstallDeskBand() {
    try {
        if (!DeskBandInstalled() || !IsDeskBandRegistered()) {
            return;
        }
        if (CanRegisterBands()) {
            UnregisterBand(DeskBandClassId());
        }
        RemoveRunOnceExEntries();
    } catch (...) {
    }
}

void AddBandToTaskbarStream(reg::HKEY root, const std::string& valueName) {
    try {
        Zem::TZemRegistry registry(root, 0x2001F);
        if (!registry.TryOpenKey(std::string("\\") + kTaskbarStreamsKey)) {
            return;
        }
        Zem::TRegistryValueType type{};
        std::uint32_t size = 0;
        if (!registry.TryGetDataInfo(valueName, type, size)) {
            return;
        }
        std::vector<std::uint8_t> buffer(std::size_t(size) + 57, 0);
        std::uint32_t read = size;
        if (!registry.TryReadBinaryData(valueName, buffer.data(), read)) {
            return;
        }
        const std::array<std::uint8_t, 56> record = DeskBandRecord();
        for (std::size_t offset = 4; offset <= std::size_t(size) + 3; ++offset) {
            if (std::memcmp(buffer.data() + offset, record.data() + 4, 16) == 0) {
                return;
            }
        }
        const std::uint8_t count = buffer[8];
        buffer[8] = static_cast<std::uint8_t>(count + 1);
        std::memcpy(buffer.data() + size, record.data(), record.size());
        buffer[size] = count;
        registry.PutData(valueName, buffer.data(), Zem::TRegistryValueType::rtBinary,
                         size + static_cast<std::uint32_t>(record.size()));
    } catch (const Zem::EZemRegistryException&) {
    }
}

void ActivateDeskBand() {
    std::string name;
    try {
        Zem::TZemRegistry user(reg::HKEY_CURRENT_USER, reg::KEY_READ);
        if (user.TryOpenKey(std::string("\\") + kTaskbarStreamsKey)) {
            name = user.ValueExists("TaskbarWinXP") ? "TaskbarWinXP" : "Taskbar";
        }
    } catch (const Zem::EZemRegistryException&) {
        name.clear();
    }
    if (!name.empty()) {
        AddBandToTaskbarStream(reg::HKEY_CURRENT_USER, name);
        GetToolbarConfig().SetBoolean(ToolbarKeys::DeskbandActivated, false);
    }
}

void RemoveRunValue(const std::string& name, bool machine) {
    Zem::TZemRegistry registry(machine ? reg::HKEY_LOCAL_MACHINE : reg::HKEY_CURRENT_USER,
                               reg::KEY_SET_VALUE);
    if (registry.TryOpenKey(std::string("\\") + kRunKey)) {
        registry.DeleteValue(name);
    }
}

}  // namespace Integration
