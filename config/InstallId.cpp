#include "appconfig/InstallId.h"

#include <sys/stat.h>

#include <algorithm>

#include "Zem/ZemRegistry.h"
#include "appconfig/Branding.h"
#include "appconfig/GuidText.h"
#include "vcl/StringCompare.h"
#include "vcl/Strings.h"

namespace App {

namespace reg = platform::registry;

namespace {

constexpr char kInstallIDValue[] = "InstallID";
constexpr char kBrandsKey[] = "SOFTWARE\\ZoderizEderer";

// The stored id, empty when the key or the value is missing; false when the key did not open.
bool ReadStoredID(std::string& id) {
    Zem::TZemRegistry registry(reg::HKEY_LOCAL_MACHINE, reg::KEY_READ);
    if (!registry.TryOpenKey(GetInstallIDRegistryKey())) {
        return false;
    }
    id = registry.ReadStringDef(kInstallIDValue, std::string());
    return true;
}

bool IsFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string GetInstallID() {
    std::string id;
    try {
        ReadStoredID(id);
        if (id.empty()) {
            EnsureInstallID();
            // A key that does not open, or a value that is empty even now, holds no id.
            if (!ReadStoredID(id) || id.empty()) {
                id = kFixedInstallID;
            }
        }
    } catch (const std::exception&) {
        // The id as far as it was read.
    }
    return id;
}

void EnsureInstallID() {
    try {
        Zem::TZemRegistry registry(reg::HKEY_LOCAL_MACHINE, reg::KEY_READ | reg::KEY_WRITE);
        if (!registry.TryOpenKey(GetInstallIDRegistryKey()) ||
            !registry.ValueExists(kInstallIDValue)) {
            CreateInstallID();
        }
    } catch (const Zem::EZemRegistryException&) {
        CreateInstallID();
    }
}

void CreateInstallID() {
    platform::GUID guid{};
    if (!NewGuid(guid)) {
        return;
    }
    try {
        Zem::TZemRegistry registry(reg::HKEY_LOCAL_MACHINE, reg::KEY_READ | reg::KEY_WRITE);
        registry.OpenKey(GetInstallIDRegistryKey(), true);
        registry.WriteString(kInstallIDValue, GuidToText(guid));
    } catch (const Zem::EZemRegistryException&) {
        // Ignored: the caller falls back to the fixed id.
    }
}

void GetInstalledBrandNames(std::vector<std::string>& list) {
    list.clear();
    try {
        Zem::TZemRegistry registry(reg::HKEY_LOCAL_MACHINE, reg::KEY_READ);
        if (!registry.TryOpenKey(kBrandsKey)) {
            return;
        }
        vcl::TStringList brands;
        registry.GetKeyNames(brands);
        const std::string own = GetBrandShortName();
        for (std::int32_t i = 0; i < brands.GetCount(); ++i) {
            const std::string brand = brands.Get(i);
            if (vcl::CompareText(brand, own) == 0) {
                continue;
            }
            Zem::TZemRegistry sub(reg::HKEY_LOCAL_MACHINE, reg::KEY_READ);
            if (!sub.TryOpenKey(std::string(kBrandsKey) + "\\" + brand)) {
                continue;
            }
            const std::string path = sub.ReadStringSafe("Path", std::string());
            if (!path.empty() && IsFile(path)) {
                list.push_back(path);
            }
        }
    } catch (const Zem::EZemRegistryException&) {
        // The brands found so far.
    }
    std::sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
        return vcl::CompareText(a, b) < 0;
    });
    list.erase(std::unique(list.begin(), list.end(),
                           [](const std::string& a, const std::string& b) {
                               return vcl::CompareText(a, b) == 0;
                           }),
               list.end());
}

}  // namespace App
