// Reading and writing plug-in components through the program's registry accessor.
#include "plugins/GDSPluginInfo.h"

#include <cctype>
#include <cstring>

#include "Zem/ZemRegistry.h"
#include "platform/SystemError.h"
#include "platform/Utf16.h"
#include "vcl/Strings.h"

namespace crawlers::plugins {

namespace {

constexpr std::uint32_t kErrorBadFormat = 11;
// No component names more than this many extensions or longer ones.
constexpr std::uint32_t kMaxExtensions = 65536;

void PutUint32(std::vector<std::uint8_t>& data, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        data.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

std::uint32_t GetUint32(const std::vector<std::uint8_t>& data, std::size_t& offset) {
    if (data.size() - offset < 4) {
        throw Zem::EZemRegistryWindowsError(kErrorBadFormat);
    }
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | data[offset + static_cast<std::size_t>(i)];
    }
    offset += 4;
    return value;
}

}  // namespace

bool IsClassIDText(const std::string& text) {
    static constexpr char kPattern[] = "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
    if (text.size() != sizeof kPattern - 1) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool ok = kPattern[i] == 'X' ? std::isxdigit(static_cast<unsigned char>(text[i])) != 0
                                           : text[i] == kPattern[i];
        if (!ok) {
            return false;
        }
    }
    return true;
}

std::u16string ProgIDFromClassID(const std::string& classID) {
    if (!IsClassIDText(classID)) {
        return {};
    }
    Zem::TZemRegistry registry(platform::registry::HKEY_CLASSES_ROOT, platform::registry::KEY_READ);
    std::u16string progID;
    if (!registry.TryOpenKey("\\CLSID\\" + classID + "\\ProgID") ||
        !registry.TryReadWideString("", progID)) {
        return {};
    }
    return progID;
}

std::vector<std::uint8_t> EncodeExtensions(const std::vector<std::u16string>& extensions) {
    std::vector<std::uint8_t> data;
    PutUint32(data, static_cast<std::uint32_t>(extensions.size()));
    for (const std::u16string& extension : extensions) {
        PutUint32(data, static_cast<std::uint32_t>(extension.size() * 2));
        for (const char16_t unit : extension) {
            data.push_back(static_cast<std::uint8_t>(unit));
            data.push_back(static_cast<std::uint8_t>(unit >> 8));
        }
    }
    return data;
}

std::vector<std::u16string> DecodeExtensions(const std::vector<std::uint8_t>& data) {
    std::size_t offset = 0;
    const std::uint32_t count = GetUint32(data, offset);
    // Every extension takes at least its 4-byte length.
    if (count > kMaxExtensions || count > (data.size() - offset) / 4) {
        throw Zem::EZemRegistryWindowsError(kErrorBadFormat);
    }
    std::vector<std::u16string> extensions;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t length = GetUint32(data, offset);
        if (length % 2 != 0 || length > data.size() - offset) {
            throw Zem::EZemRegistryWindowsError(kErrorBadFormat);
        }
        std::u16string extension;
        for (std::uint32_t at = 0; at < length; at += 2) {
            extension.push_back(
                static_cast<char16_t>(data[offset + at] | (data[offset + at + 1] << 8)));
        }
        offset += length;
        extensions.push_back(std::move(extension));
    }
    return extensions;
}

TGDSPluginInfo::TGDSPluginInfo(std::string classID, HKEY rootKey, std::string baseKey)
    : RootKey(rootKey), BaseKey(std::move(baseKey)), ClassID(std::move(classID)) {}

std::unique_ptr<TGDSPluginInfo> TGDSPluginInfo::Create(std::string classID, HKEY rootKey,
                                                       std::string baseKey, bool mustExist) {
    auto info = std::make_unique<TGDSPluginInfo>(std::move(classID), rootKey, std::move(baseKey));
    info->Load(mustExist);
    return info;
}

std::string TGDSPluginInfo::GetKeyPath() const {
    return BaseKey + "\\" + ClassID;
}

void TGDSPluginInfo::Clear() {
    ProgID.clear();
    Title.clear();
    Description.clear();
    Icon.clear();
    Enabled = false;
    Status = 0;
    Extensions.clear();
}

void TGDSPluginInfo::Load(bool mustExist) {
    Clear();
    Zem::TZemRegistry registry(RootKey, platform::registry::KEY_READ);
    if (!registry.TryOpenKey(GetKeyPath())) {
        if (mustExist) {
            throw Zem::EZemRegistryWindowsError(platform::kErrorFileNotFound);
        }
        return;
    }
    Title = registry.ReadWideString("title");
    Description = registry.ReadWideString("description");
    Icon = registry.ReadWideString("icon");
    Enabled = registry.ReadBool("state");
    Status = registry.ReadInt64("status");
    if (registry.ValueExists("extension")) {
        Zem::TRegistryValueType type;
        std::uint32_t size = 0;
        registry.GetDataInfo("extension", type, size);
        std::vector<std::uint8_t> data(size);
        const std::uint32_t read = registry.ReadBinaryData("extension", data.data(), size);
        data.resize(read);
        Extensions = DecodeExtensions(data);
    }
    ProgID = ProgIDFromClassID(ClassID);
}

void TGDSPluginInfo::Save() {
    Zem::TZemRegistry registry(
        RootKey, platform::registry::KEY_QUERY_VALUE | platform::registry::KEY_SET_VALUE);
    registry.OpenKey(GetKeyPath(), true);
    registry.WriteWideString("title", Title);
    registry.WriteWideString("description", Description);
    registry.WriteWideString("icon", Icon);
    registry.WriteInteger("state", Enabled ? 1 : 0);
    registry.WriteInt64("status", Status);
    if (Extensions.empty()) {
        registry.DeleteValue("extension");
        return;
    }
    const std::vector<std::uint8_t> data = EncodeExtensions(Extensions);
    registry.PutData("extension", data.data(), Zem::TRegistryValueType::rtBinary,
                     static_cast<std::uint32_t>(data.size()));
}

TGDSPluginInfoList::TGDSPluginInfoList(HKEY rootKey, std::string baseKey)
    : m_rootKey(rootKey), m_baseKey(std::move(baseKey)) {}

std::unique_ptr<TGDSPluginInfo> TGDSPluginInfoList::CreateItem(const std::string& keyName,
                                                               HKEY rootKey,
                                                               const std::string& baseKey) {
    return TGDSPluginInfo::Create(keyName, rootKey, baseKey, true);
}

void TGDSPluginInfoList::Load() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_items.clear();
    vcl::TStringList names;
    {
        Zem::TZemRegistry registry(m_rootKey, platform::registry::KEY_QUERY_VALUE |
                                                  platform::registry::KEY_ENUMERATE_SUB_KEYS);
        if (!registry.TryOpenKey(m_baseKey)) {
            return;
        }
        registry.GetKeyNames(names);
    }
    for (std::int32_t i = 0; i < names.GetCount(); ++i) {
        try {
            m_items.push_back(CreateItem(names.Get(i), m_rootKey, m_baseKey));
        } catch (const Zem::EZemRegistryException&) {
            // An incomplete or damaged component is not offered.
        }
    }
}

}  // namespace crawlers::plugins
