#include "integration/ComponentRegistrar.h"

#include <sys/stat.h>

#include "Zem/ZemRegistry.h"
#include "appconfig/Branding.h"
#include "integration/BandRegistration.h"

namespace Integration {

namespace reg = platform::registry;

namespace {

bool FileExists(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string Key(const std::string& classId) {
    return std::string("\\CLSID\\") + classId;
}

}  // namespace

bool IsGDSPluginBridgeEnabled() {
    Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_READ);
    std::string key = App::GetBaseRegistryKey();
    if (!key.empty() && key.back() == '\\') {
        key.pop_back();
    }
    return registry.TryOpenKey("\\" + key) && registry.ReadBoolSafe("UseGDSPluginBridge", false);
}

bool IsComServerRegistered(const std::string& classId, std::string* serverFile) {
    Zem::TZemRegistry classes(reg::HKEY_CLASSES_ROOT, reg::KEY_READ);
    for (const char* kind : {"InprocServer32", "LocalServer32"}) {
        classes.CloseKey();
        std::string file;
        if (classes.TryOpenKey(Key(classId) + "\\" + kind) && classes.TryReadString("", file) &&
            FileExists(file)) {
            if (serverFile != nullptr) {
                *serverFile = file;
            }
            return true;
        }
    }
    return false;
}

std::int32_t UpdateComponentRegistrar(bool doRegister) {
    const std::string library = LibraryPath();
    Zem::TZemRegistry classes(reg::HKEY_CLASSES_ROOT, reg::KEY_ALL_ACCESS);
    // The bridge's own class.
    if (doRegister) {
        classes.OpenKey(Key(kBridgeClassId) + "\\InprocServer32", true);
        classes.WriteString("", library);
        classes.WriteString("ThreadingModel", "Both");
    } else {
        classes.CloseKey();
        classes.DeleteKey(Key(kBridgeClassId));
    }
    std::string registered;
    const bool taken = IsComServerRegistered(kRegistrarClassId, &registered);
    const bool ours = taken && registered == library;
    classes.CloseKey();
    if (doRegister) {
        if (!IsGDSPluginBridgeEnabled() || (taken && !ours)) {
            return 0;
        }
        classes.DeleteKey(Key(kRegistrarClassId));
        classes.OpenKey(Key(kRegistrarClassId) + "\\InprocServer32", true);
        classes.WriteString("", library);
        classes.WriteString("ThreadingModel", "Both");
        classes.OpenKey(std::string("\\") + kRegistrarProgId + "\\CLSID", true);
        classes.WriteString("", kRegistrarClassId);
        classes.OpenKey(Key(kRegistrarClassId) + "\\ProgID", true);
        classes.WriteString("", kRegistrarProgId);
    } else if (ours) {
        classes.DeleteKey(Key(kRegistrarClassId));
        classes.DeleteKey(std::string("\\") + kRegistrarProgId);
    }
    return 0;
}

}  // namespace Integration
