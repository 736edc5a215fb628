#include "Zem/RegistryPaths.h"

#include "Zem/FileHelpers.h"
#include "Zem/StringHelpers.h"
#include "platform/AutostartEntry.h"
#include "platform/ProgramFolders.h"
#include "platform/SystemError.h"
#include "vcl/StringCompare.h"

namespace Zem {

namespace reg = platform::registry;

void SplitRegistryPath(const std::string& path, HKEY& rootKey, std::string& subPath) {
    rootKey = reg::HKEY_CURRENT_USER;
    if (path.compare(0, 5, "HKEY_") != 0) {
        subPath = path;
        return;
    }
    const std::size_t slash = path.find('\\');
    const std::string name = vcl::AnsiUpperCase(path.substr(0, slash));
    subPath = slash == std::string::npos ? std::string() : path.substr(slash + 1);
    static const HKEY kRoots[] = {reg::HKEY_CURRENT_USER,   reg::HKEY_LOCAL_MACHINE,
                                  reg::HKEY_CLASSES_ROOT,   reg::HKEY_USERS,
                                  reg::HKEY_CURRENT_CONFIG, reg::HKEY_PERFORMANCE_DATA,
                                  reg::HKEY_DYN_DATA};
    for (HKEY root : kRoots) {
        if (name == RegistryRootKeyName(root)) {
            rootKey = root;
            return;
        }
    }
}

std::string GetAppPath(const std::string& exeName) {
    if (exeName.empty() || exeName.find('\\') != std::string::npos) {
        return std::string();
    }
    try {
        TZemRegistry registry(reg::HKEY_LOCAL_MACHINE, reg::KEY_QUERY_VALUE);
        std::string path;
        if (registry.TryOpenKey("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" +
                                exeName) &&
            registry.TryReadString(std::string(), path)) {
            return path;
        }
    } catch (const EZemRegistryException&) {
    }
    return std::string();
}

bool AddStartupRunEntry(const std::string& name, const std::string& commandLine, bool allUsers) {
    return platform::WriteAutostartEntry(Trim(name), Trim(commandLine), allUsers) == 0;
}

void RemoveStartupRunEntry(const std::string& name, bool allUsers) {
    platform::RemoveAutostartEntry(Trim(name), allUsers);
}

void GetShellFolderPath(std::int32_t folder, std::int32_t scope, std::string& path) {
    path.clear();
    if (scope == 1) {
        switch (folder) {
            case 3:
                path = platform::AutostartFolder(true);
                break;
            default:
                break;
        }
        return;
    }
    const char* kind = nullptr;
    switch (folder) {
        case 0:
            kind = "DESKTOP";
            break;
        case 7:
            kind = "TEMPLATES";
            break;
        case 14:
            kind = "PICTURES";
            break;
        case 16:
            kind = "DOCUMENTS";
            break;
        case 21:
            kind = "MUSIC";
            break;
        case 22:
            kind = "VIDEOS";
            break;
        case 3:
            path = platform::AutostartFolder(false);
            return;
        default:
            return;
    }
    path = platform::XdgUserFolder(kind);
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
}

const char* GlobalFolderValueName(std::int32_t folder) {
    switch (folder) {
        case 0:
            return "CommonFilesDir";
        case 1:
            return "ProgramFilesDir";
        case 2:
            return "WallPaperDir";
        default:
            return "";
    }
}

void GetGlobalFolderPath(std::int32_t folder, std::string& path) {
    path.clear();
    const std::string name = GlobalFolderValueName(folder);
    if (name.empty()) {
        throw EGetGlobalFolderPathError(platform::kErrorInvalidParameter);
    }
    TZemRegistry registry(reg::HKEY_LOCAL_MACHINE, reg::KEY_READ);
    if (registry.TryOpenKey("Software\\Microsoft\\Windows\\CurrentVersion")) {
        std::string value;
        if (registry.TryReadString(name, value) && !value.empty()) {
            path = IncludeTrailingPathDelimiter(value);
            return;
        }
    }
    switch (folder) {
        case 0:
            path = platform::DataHomeFolder();
            break;
        case 1: {
            // The installation: the folder above the program's "bin" folder.
            std::string exe = GetExeFileName();
            exe = exe.substr(0, exe.rfind('/'));
            path = IncludeTrailingPathDelimiter(exe.substr(0, exe.rfind('/')));
            break;
        }
        default:
            path = "/usr/share/backgrounds/";
            break;
    }
}

}  // namespace Zem
