// The record of installed applications and their components under HKEY_LOCAL_MACHINE below the
// company key: each application's "System" values (id, folder, build, scrambled update
// description address and file) and one "Components" sub-key per component GUID.
// Not thread-safe: one thread at a time (the registry store itself is locked per write).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "services/update/SoftwareComponent.h"
#include "vcl/Exception.h"

namespace Services::Update {

class EUpdaterRegistryException
    : public vcl::ExceptionT<EUpdaterRegistryException, vcl::Exception> {
public:
    static constexpr char kClassName[] = "EUpdaterRegistryException";
    using ExceptionT::ExceptionT;
};

// The key that scrambles stored description addresses and the local list (38 characters,
// of which the first 37 are used).
extern const char kDescriptionKey[];
// Byte n of the text XOR character n mod 37 of the key: its own inverse.
std::string ScrambleText(const std::string& text);

class TApplicationInfo {
public:
    TApplicationInfo() : Components(true) {}
    TSoftwareComponentList Components;
    std::string AppId;
    std::string RootFolder;
    std::int32_t BuildNumber = -1;
    std::string KeyPath;  // the application's key below HKEY_LOCAL_MACHINE
    bool Writable = false;

    std::string UpdateInformationPath() const;
    std::string UpdateInformationFile() const;
    // Scrambled and written to the "System" key (when writable); an empty text is ignored.
    void SetUpdateInformationPath(const std::string& text);
    void SetUpdateInformationFile(const std::string& text);

    std::string m_storedPath;  // scrambled
    std::string m_storedFile;

private:
    void Store(const std::string& name, const std::string& text, std::string& stored);
};

class TApplicationInfoList {
public:
    void Add(std::unique_ptr<TApplicationInfo> info);
    TApplicationInfo* FindByAppId(const std::string& appId);
    void Replace(TApplicationInfo* old, std::unique_ptr<TApplicationInfo> info);
    std::size_t Count() const { return m_items.size(); }
    TApplicationInfo* operator[](std::size_t i) const { return m_items[i].get(); }
    void Clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<TApplicationInfo>> m_items;
    bool m_sorted = true;
};

class TUpdateInformationRegistry {
public:
    explicit TUpdateInformationRegistry(std::string baseKey) : BaseKey(std::move(baseKey)) {}
    std::string BaseKey;

    void LoadApplications(TApplicationInfoList& list, bool writable);
    void LoadComponents(TSoftwareComponentList& list);
    // Writes the components of list for every recorded application; raises
    // EUpdaterRegistryException when a key or value cannot be written.
    void SaveComponents(TSoftwareComponentList& list);
};

// The root folder of the application with that id, or empty.
std::string FindApplicationRootFolder(const std::string& appId, const std::string& baseKey);

}  // namespace Services::Update
