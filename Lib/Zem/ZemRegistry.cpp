#include "Zem/ZemRegistry.h"

#include <cstring>
#include <vector>

#include "Zem/SystemHelpers.h"
#include "platform/SystemError.h"

namespace Zem {

namespace reg = platform::registry;

namespace {

struct TypeMapEntry {
    TRegistryValueType type;
    std::uint32_t regType;
    const char* name;
};

constexpr TypeMapEntry kTypeMap[] = {
    {TRegistryValueType::rtUnknown, reg::REG_NONE, "rtUnknown"},
    {TRegistryValueType::rtBinary, reg::REG_BINARY, "rtBinary"},
    {TRegistryValueType::rtInteger, reg::REG_DWORD, "rtInteger"},
    {TRegistryValueType::rtString, reg::REG_SZ, "rtString"},
    {TRegistryValueType::rtExpandString, reg::REG_EXPAND_SZ, "rtExpandString"},
    {TRegistryValueType::rtStringList, reg::REG_MULTI_SZ, "rtStringList"},
    {TRegistryValueType::rtInt64, reg::REG_QWORD, "rtInt64"},
};

bool IsStringKind(TRegistryValueType type) {
    return type == TRegistryValueType::rtString || type == TRegistryValueType::rtExpandString;
}

}  // namespace

std::uint32_t RegistryValueTypeToRegType(TRegistryValueType type) {
    return kTypeMap[static_cast<int>(type)].regType;
}

TRegistryValueType RegTypeToRegistryValueType(std::uint32_t regType) {
    for (int i = static_cast<int>(std::size(kTypeMap)) - 1; i >= 0; --i) {
        if (kTypeMap[i].regType == regType) {
            return kTypeMap[i].type;
        }
    }
    return TRegistryValueType::rtUnknown;
}

const char* RegistryValueTypeName(TRegistryValueType type) {
    return kTypeMap[static_cast<int>(type)].name;
}

EZemRegistryWindowsError::EZemRegistryWindowsError(std::uint32_t errorCode)
    : ExceptionT(vcl::FormatText("Windows registry error %d", static_cast<int>(errorCode))),
      m_errorCode(errorCode) {}

EZemRegistryTypeMismatch::EZemRegistryTypeMismatch(TRegistryValueType actual)
    : ExceptionT(vcl::FormatText("The type of the stored registry value does not match: it is %s",
                                 RegistryValueTypeName(actual))),
      m_actual(actual) {}

std::string RegistryRootKeyName(HKEY key) {
    static const struct {
        HKEY key;
        const char* name;
    } kRoots[] = {
        {reg::HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},
        {reg::HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
        {reg::HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
        {reg::HKEY_USERS, "HKEY_USERS"},
        {reg::HKEY_PERFORMANCE_DATA, "HKEY_PERFORMANCE_DATA"},
        {reg::HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG"},
        {reg::HKEY_DYN_DATA, "HKEY_DYN_DATA"},
    };
    for (const auto& root : kRoots) {
        if (root.key == key) {
            return root.name;
        }
    }
    return {};
}

void CheckRegistryResult(std::uint32_t code) {
    if (code != platform::kErrorSuccess) {
        throw EZemRegistryWindowsError(code);
    }
}

TZemRegistry::TZemRegistry(HKEY rootKey, std::uint32_t access)
    : m_rootKey(rootKey), m_access(access) {}

TZemRegistry::~TZemRegistry() {
    CloseKey();
}

void TZemRegistry::SetRootKey(HKEY key) {
    if (key != m_rootKey) {
        CloseKey();
        m_rootKey = key;
    }
}

void TZemRegistry::SetAccess(std::uint32_t mask) {
    if (mask != m_access) {
        CloseKey();
        m_access = mask;
    }
}

std::uint32_t TZemRegistry::OpenRaw(const std::string& key, bool canCreate, HKEY& handle,
                                    std::string& path) const {
    const bool absolute = !key.empty() && key[0] == '\\';
    HKEY parent = m_rootKey;
    std::string subKey = key;
    if (absolute) {
        subKey = key.substr(1);
        path = subKey;
    } else {
        if (m_currentKey != nullptr) {
            parent = m_currentKey;
        }
        if (m_currentKey == nullptr) {
            path = key;
        } else if (key.empty()) {
            path = m_currentPath;
        } else {
            path = m_currentPath + "\\" + key;
        }
    }
    handle = nullptr;
    if (canCreate) {
        return reg::CreateKey(parent, subKey, m_access, &handle);
    }
    return reg::OpenKey(parent, subKey, m_access, &handle);
}

void TZemRegistry::OpenKey(const std::string& key, bool canCreate) {
    HKEY handle;
    std::string path;
    CheckRegistryResult(OpenRaw(key, canCreate, handle, path));
    CloseKey();
    m_currentKey = handle;
    m_currentPath = path;
}

bool TZemRegistry::TryOpenKey(const std::string& key) {
    HKEY handle;
    std::string path;
    const std::uint32_t code = OpenRaw(key, false, handle, path);
    if (code == platform::kErrorFileNotFound) {
        return false;
    }
    CheckRegistryResult(code);
    CloseKey();
    m_currentKey = handle;
    m_currentPath = path;
    return true;
}

void TZemRegistry::CloseKey() {
    if (m_currentKey != nullptr) {
        reg::CloseKey(m_currentKey);
        m_currentKey = nullptr;
    }
    m_currentPath.clear();
}

bool TZemRegistry::KeyExists(const std::string& key) {
    HKEY handle;
    std::string path;
    const std::uint32_t code = OpenRaw(key, false, handle, path);
    if (code == platform::kErrorFileNotFound) {
        return false;
    }
    CheckRegistryResult(code);
    reg::CloseKey(handle);
    return true;
}

void TZemRegistry::DeleteTree(HKEY parent, const std::string& key) {
    HKEY handle = nullptr;
    CheckRegistryResult(reg::OpenKey(parent, key, reg::KEY_ALL_ACCESS, &handle));
    std::vector<std::string> names;
    std::string name;
    std::uint32_t code;
    for (std::uint32_t i = 0; (code = reg::EnumKey(handle, i, &name)) == 0; ++i) {
        names.push_back(name);
    }
    try {
        if (code != platform::kErrorNoMoreItems) {
            CheckRegistryResult(code);
        }
        for (const std::string& sub : names) {
            DeleteTree(handle, sub);
        }
    } catch (...) {
        reg::CloseKey(handle);
        throw;
    }
    reg::CloseKey(handle);
    CheckRegistryResult(reg::DeleteKey(parent, key));
}

bool TZemRegistry::DeleteKey(const std::string& key) {
    HKEY handle;
    std::string path;
    const std::uint32_t code = OpenRaw(key, false, handle, path);
    if (code == platform::kErrorFileNotFound) {
        return false;
    }
    CheckRegistryResult(code);
    reg::CloseKey(handle);
    if (m_currentKey != nullptr && m_currentPath.compare(0, path.size(), path) == 0) {
        CloseKey();
    }
    DeleteTree(m_rootKey, path);
    return true;
}

HKEY TZemRegistry::RequireKey() const {
    if (m_currentKey == nullptr) {
        throw EZemRegistryWindowsError(platform::kErrorInvalidHandle);
    }
    return m_currentKey;
}

void TZemRegistry::GetKeyInfo(TRegKeyInfo& info) {
    reg::KeyInfo raw;
    CheckRegistryResult(reg::QueryKeyInfo(RequireKey(), &raw));
    info.numSubKeys = raw.subKeys;
    info.maxSubKeyLen = raw.maxSubKeyLength;
    info.numValues = raw.values;
    info.maxValueLen = raw.maxValueNameLength;
    info.maxDataLen = raw.maxValueLength;
    info.lastWriteTime = raw.lastWriteTime;
}

namespace {

// Appends every name that enumerate gives, up to "no more items".
template <typename Enumerate>
void AppendNames(vcl::TStrings& list, std::uint32_t expected, Enumerate&& enumerate) {
    list.SetCapacity(list.GetCount() + static_cast<std::int32_t>(expected));
    std::string name;
    std::uint32_t code;
    for (std::uint32_t i = 0; (code = enumerate(i, &name)) == 0; ++i) {
        list.Add(name);
    }
    if (code != platform::kErrorNoMoreItems) {
        CheckRegistryResult(code);
    }
}

}  // namespace

void TZemRegistry::GetKeyNames(vcl::TStrings& list) {
    TRegKeyInfo info;
    GetKeyInfo(info);
    AppendNames(list, info.numSubKeys, [this](std::uint32_t i, std::string* name) {
        return reg::EnumKey(m_currentKey, i, name);
    });
}

void TZemRegistry::GetValueNames(vcl::TStrings& list) {
    TRegKeyInfo info;
    GetKeyInfo(info);
    AppendNames(list, info.numValues, [this](std::uint32_t i, std::string* name) {
        return reg::EnumValue(m_currentKey, i, name);
    });
}

bool TZemRegistry::HasSubKeys() {
    TRegKeyInfo info;
    GetKeyInfo(info);
    return info.numSubKeys > 0;
}

bool TZemRegistry::ValueExists(const std::string& name) {
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    const std::uint32_t code = reg::QueryValue(RequireKey(), name, &type, nullptr, &size);
    if (code == 0 || code == platform::kErrorMoreData) {
        return true;
    }
    if (code == platform::kErrorFileNotFound) {
        return false;
    }
    throw EZemRegistryWindowsError(code);
}

bool TZemRegistry::DeleteValue(const std::string& name) {
    const std::uint32_t code = reg::DeleteValue(RequireKey(), name);
    if (code == platform::kErrorFileNotFound) {
        return false;
    }
    CheckRegistryResult(code);
    return true;
}

bool TZemRegistry::TryGetDataInfo(const std::string& name, TRegistryValueType& type,
                                  std::uint32_t& size) {
    std::uint32_t regType = 0;
    size = 0;
    const std::uint32_t code = reg::QueryValue(RequireKey(), name, &regType, nullptr, &size);
    if (code == platform::kErrorFileNotFound) {
        return false;
    }
    CheckRegistryResult(code);
    type = RegTypeToRegistryValueType(regType);
    return true;
}

void TZemRegistry::GetDataInfo(const std::string& name, TRegistryValueType& type,
                               std::uint32_t& size) {
    if (!TryGetDataInfo(name, type, size)) {
        throw EZemRegistryWindowsError(platform::kErrorFileNotFound);
    }
}

bool TZemRegistry::TryGetData(const std::string& name, void* buffer, TRegistryValueType& type,
                              std::uint32_t& size) {
    std::uint32_t regType = 0;
    const std::uint32_t code = reg::QueryValue(RequireKey(), name, &regType, buffer, &size);
    if (code == platform::kErrorFileNotFound) {
        return false;
    }
    CheckRegistryResult(code);
    type = RegTypeToRegistryValueType(regType);
    return true;
}

bool TZemRegistry::TryReadStream(const std::string& name, vcl::TStream& stream,
                                 TRegistryValueType& type) {
    std::uint32_t size = 0;
    if (!TryGetDataInfo(name, type, size)) {
        return false;
    }
    std::vector<std::uint8_t> data(size);
    if (!TryGetData(name, data.data(), type, size)) {
        return false;
    }
    stream.WriteBuffer(data.data(), static_cast<std::int32_t>(size));
    return true;
}

bool TZemRegistry::CheckedInfo(const std::string& name, TRegistryValueType allowed1,
                               TRegistryValueType allowed2, std::uint32_t requiredSize,
                               std::uint32_t& size) {
    TRegistryValueType type;
    if (!TryGetDataInfo(name, type, size)) {
        return false;
    }
    if ((type != allowed1 && type != allowed2) || (requiredSize != 0 && size != requiredSize)) {
        throw EZemRegistryTypeMismatch(type);
    }
    return true;
}

bool TZemRegistry::TryReadBinaryData(const std::string& name, void* buffer, std::uint32_t& size) {
    std::uint32_t stored;
    if (!CheckedInfo(name, TRegistryValueType::rtBinary, TRegistryValueType::rtBinary, 0, stored)) {
        return false;
    }
    TRegistryValueType type;
    return TryGetData(name, buffer, type, size);
}

std::uint32_t TZemRegistry::ReadBinaryData(const std::string& name, void* buffer,
                                           std::uint32_t size) {
    if (!TryReadBinaryData(name, buffer, size)) {
        throw EZemRegistryWindowsError(platform::kErrorFileNotFound);
    }
    return size;
}

bool TZemRegistry::TryReadBinaryStream(const std::string& name, vcl::TStream& stream) {
    std::uint32_t size;
    if (!CheckedInfo(name, TRegistryValueType::rtBinary, TRegistryValueType::rtBinary, 0, size)) {
        return false;
    }
    TRegistryValueType type;
    return TryReadStream(name, stream, type);
}

bool TZemRegistry::TryReadFixed(const std::string& name, TRegistryValueType type,
                                std::uint32_t size, std::uint64_t& bits) {
    std::uint32_t stored;
    if (!CheckedInfo(name, type, type, size, stored)) {
        return false;
    }
    std::uint8_t bytes[8] = {};
    TRegistryValueType actual;
    if (!TryGetData(name, bytes, actual, stored)) {
        return false;
    }
    bits = 0;
    for (int i = static_cast<int>(size) - 1; i >= 0; --i) {
        bits = bits << 8 | bytes[i];
    }
    return true;
}

bool TZemRegistry::TryReadInteger(const std::string& name, std::int32_t& value) {
    std::uint64_t bits;
    if (!TryReadFixed(name, TRegistryValueType::rtInteger, 4, bits)) {
        return false;
    }
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
    return true;
}

std::int32_t TZemRegistry::ReadIntegerDef(const std::string& name, std::int32_t def) {
    std::int32_t value;
    return TryReadInteger(name, value) ? value : def;
}

std::int32_t TZemRegistry::ReadIntegerSafe(const std::string& name, std::int32_t def) {
    try {
        return ReadIntegerDef(name, def);
    } catch (const EZemRegistryException&) {
        return def;
    }
}

bool TZemRegistry::TryReadBool(const std::string& name, bool& value) {
    std::int32_t raw;
    if (!TryReadInteger(name, raw)) {
        return false;
    }
    value = raw != 0;
    return true;
}

bool TZemRegistry::ReadBoolDef(const std::string& name, bool def) {
    bool value;
    return TryReadBool(name, value) ? value : def;
}

bool TZemRegistry::ReadBoolSafe(const std::string& name, bool def) {
    try {
        return ReadBoolDef(name, def);
    } catch (const EZemRegistryException&) {
        return def;
    }
}

bool TZemRegistry::ReadBool(const std::string& name) {
    bool value;
    if (!TryReadBool(name, value)) {
        throw EZemRegistryWindowsError(platform::kErrorFileNotFound);
    }
    return value;
}

bool TZemRegistry::TryReadFloat(const std::string& name, double& value) {
    std::uint64_t bits;
    if (!TryReadFixed(name, TRegistryValueType::rtBinary, 8, bits)) {
        return false;
    }
    std::memcpy(&value, &bits, 8);
    return true;
}

double TZemRegistry::ReadFloatDef(const std::string& name, double def) {
    double value;
    return TryReadFloat(name, value) ? value : def;
}

bool TZemRegistry::TryReadInt64(const std::string& name, std::int64_t& value) {
    std::uint64_t bits;
    if (!TryReadFixed(name, TRegistryValueType::rtInt64, 8, bits)) {
        return false;
    }
    value = static_cast<std::int64_t>(bits);
    return true;
}

std::int64_t TZemRegistry::ReadInt64(const std::string& name) {
    std::int64_t value;
    if (!TryReadInt64(name, value)) {
        throw EZemRegistryWindowsError(platform::kErrorFileNotFound);
    }
    return value;
}

bool TZemRegistry::TryReadString(const std::string& name, std::string& value, bool expand) {
    std::uint32_t size;
    TRegistryValueType type;
    if (!TryGetDataInfo(name, type, size)) {
        return false;
    }
    if (!IsStringKind(type)) {
        throw EZemRegistryTypeMismatch(type);
    }
    std::string data(size, '\0');
    if (!TryGetData(name, data.data(), type, size)) {
        return false;
    }
    data.resize(size);
    const std::size_t zero = data.find('\0');
    if (zero != std::string::npos) {
        data.resize(zero);
    }
    value =
        expand && type == TRegistryValueType::rtExpandString ? ExpandEnvironmentVars(data) : data;
    return true;
}

std::string TZemRegistry::ReadStringDef(const std::string& name, const std::string& def,
                                        bool expand) {
    std::string value;
    return TryReadString(name, value, expand) ? value : def;
}

std::string TZemRegistry::ReadStringSafe(const std::string& name, const std::string& def,
                                         bool expand) {
    try {
        return ReadStringDef(name, def, expand);
    } catch (const EZemRegistryException&) {
        return def;
    }
}

std::string TZemRegistry::ReadString(const std::string& name, bool expand) {
    std::string value;
    if (!TryReadString(name, value, expand)) {
        throw EZemRegistryWindowsError(platform::kErrorFileNotFound);
    }
    return value;
}

bool TZemRegistry::TryReadWideString(const std::string& name, std::u16string& value, bool expand) {
    std::uint32_t regType = 0;
    std::uint32_t size = 0;
    const HKEY key = RequireKey();
    std::uint32_t code = reg::QueryValueWide(key, name, &regType, nullptr, &size);
    if (code == platform::kErrorFileNotFound) {
        return false;
    }
    CheckRegistryResult(code);
    const TRegistryValueType type = RegTypeToRegistryValueType(regType);
    if (!IsStringKind(type)) {
        throw EZemRegistryTypeMismatch(type);
    }
    std::vector<std::uint8_t> data(size);
    code = reg::QueryValueWide(key, name, &regType, data.data(), &size);
    if (code == platform::kErrorFileNotFound) {
        return false;
    }
    CheckRegistryResult(code);
    std::u16string text(size / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    }
    const std::size_t zero = text.find(u'\0');
    if (zero != std::u16string::npos) {
        text.resize(zero);
    }
    value =
        expand && type == TRegistryValueType::rtExpandString ? ExpandEnvironmentVarsW(text) : text;
    return true;
}

std::u16string TZemRegistry::ReadWideString(const std::string& name, bool expand) {
    std::u16string value;
    if (!TryReadWideString(name, value, expand)) {
        throw EZemRegistryWindowsError(platform::kErrorFileNotFound);
    }
    return value;
}

void TZemRegistry::PutData(const std::string& name, const void* buffer, TRegistryValueType type,
                           std::uint32_t size) {
    CheckRegistryResult(
        reg::SetValue(RequireKey(), name, RegistryValueTypeToRegType(type), buffer, size));
}

void TZemRegistry::WriteStreamData(const std::string& name, vcl::TStream& stream, bool fromPosition,
                                   TRegistryValueType type) {
    if (!fromPosition) {
        stream.SetPosition(0);
    }
    const std::int64_t count = stream.GetSize() - stream.GetPosition();
    std::vector<std::uint8_t> data(static_cast<std::size_t>(count > 0 ? count : 0));
    if (!data.empty()) {
        stream.ReadBuffer(data.data(), static_cast<std::int32_t>(data.size()));
    }
    PutData(name, data.data(), type, static_cast<std::uint32_t>(data.size()));
}

void TZemRegistry::WriteBinaryStream(const std::string& name, vcl::TStream& stream,
                                     bool fromPosition) {
    WriteStreamData(name, stream, fromPosition, TRegistryValueType::rtBinary);
}

void TZemRegistry::WriteInteger(const std::string& name, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    const std::uint8_t bytes[4] = {
        static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
        static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
    PutData(name, bytes, TRegistryValueType::rtInteger, 4);
}

void TZemRegistry::WriteIntegerSafe(const std::string& name, std::int32_t value) {
    try {
        WriteInteger(name, value);
    } catch (const EZemRegistryException&) {
    }
}

void TZemRegistry::WriteBool(const std::string& name, bool value) {
    WriteInteger(name, value ? 1 : 0);
}

void TZemRegistry::WriteBoolSafe(const std::string& name, bool value) {
    try {
        WriteBool(name, value);
    } catch (const EZemRegistryException&) {
    }
}

void TZemRegistry::WriteInt64(const std::string& name, std::int64_t value) {
    std::uint8_t bytes[8];
    const auto bits = static_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    PutData(name, bytes, TRegistryValueType::rtInt64, 8);
}

void TZemRegistry::WriteString(const std::string& name, const std::string& value) {
    PutData(name, value.c_str(), TRegistryValueType::rtString,
            static_cast<std::uint32_t>(value.size() + 1));
}

void TZemRegistry::WriteStringSafe(const std::string& name, const std::string& value) {
    try {
        WriteString(name, value);
    } catch (const EZemRegistryException&) {
    }
}

void TZemRegistry::WriteWideString(const std::string& name, const std::u16string& value) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(value.size() * 2 + 2);
    for (char16_t unit : value) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    CheckRegistryResult(reg::SetValueWide(RequireKey(), name, reg::REG_SZ, bytes.data(),
                                          static_cast<std::uint32_t>(bytes.size())));
}

}  // namespace Zem
