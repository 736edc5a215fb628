// The indexing plug-in components registered under a registry key: one sub-key per component,
// named by its braced class identifier, holding its title, state, status and extensions.
// A component info belongs to one thread; a list guards its loading with its own lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/RegistryStore.h"

namespace crawlers::plugins {

using platform::registry::HKEY;

constexpr char kGDSComponentsKey[] = "\\Software\\Google\\Google Desktop\\Components";

// True for a class identifier in its braced registry form.
bool IsClassIDText(const std::string& text);
// The program identifier registered for a class identifier (the default value of
// HKEY_CLASSES_ROOT "\CLSID\<id>\ProgID"); empty when the text is no class identifier or
// none is registered.
std::u16string ProgIDFromClassID(const std::string& classID);

// The "extension" value: count, then per extension its byte length and UTF-16 characters.
std::vector<std::uint8_t> EncodeExtensions(const std::vector<std::u16string>& extensions);
// Raises the registry accessor's Windows error 11 for a truncated or overlong value.
std::vector<std::u16string> DecodeExtensions(const std::vector<std::uint8_t>& data);

class TGDSPluginInfo {
public:
    TGDSPluginInfo(std::string classID, HKEY rootKey, std::string baseKey);
    // Created and loaded; a missing key raises when it must exist.
    static std::unique_ptr<TGDSPluginInfo> Create(std::string classID, HKEY rootKey,
                                                  std::string baseKey, bool mustExist);
    virtual ~TGDSPluginInfo() = default;

    virtual std::string GetKeyPath() const;
    virtual void Save();
    // Raises the registry accessor's errors for a missing or mistyped value.
    virtual void Load(bool mustExist);

    HKEY RootKey;
    std::string BaseKey;
    std::string ClassID;
    std::u16string ProgID;
    std::u16string Title;
    std::u16string Description;
    std::u16string Icon;
    bool Enabled = false;
    std::int64_t Status = 0;
    std::vector<std::u16string> Extensions;

private:
    void Clear();
};

class TGDSPluginInfoList {
public:
    TGDSPluginInfoList(HKEY rootKey, std::string baseKey);
    virtual ~TGDSPluginInfoList() = default;

    // Reads the components again; a component whose values cannot be read is left out.
    void Load();
    virtual std::unique_ptr<TGDSPluginInfo> CreateItem(const std::string& keyName, HKEY rootKey,
                                                       const std::string& baseKey);

    std::size_t Count() const { return m_items.size(); }
    TGDSPluginInfo& operator[](std::size_t index) const { return *m_items[index]; }

private:
    const HKEY m_rootKey;
    const std::string m_baseKey;
    std::mutex m_mutex;  // held while loading
    std::vector<std::unique_ptr<TGDSPluginInfo>> m_items;
};

}  // namespace crawlers::plugins
