// TZemRegistry: the program's registry accessor over the platform's registry store, with
// strict type and size checks, typed exceptions, and raising, Try, Def and Safe read forms.
// Not thread-safe: an accessor and its current key belong to one thread (the store itself is
// safe to share between accessors).
#pragma once

#include <cstdint>
#include <string>

#include "Zem/ZemException.h"
#include "platform/RegistryStore.h"
#include "vcl/Stream.h"
#include "vcl/Strings.h"

namespace Zem {

using platform::registry::HKEY;

enum class TRegistryValueType {
    rtUnknown,
    rtBinary,
    rtInteger,
    rtString,
    rtExpandString,
    rtStringList,
    rtInt64
};

std::uint32_t RegistryValueTypeToRegType(TRegistryValueType type);
TRegistryValueType RegTypeToRegistryValueType(std::uint32_t regType);
// The enumeration name, such as "rtString".
const char* RegistryValueTypeName(TRegistryValueType type);

class EZemRegistryException : public ZemExceptionT<EZemRegistryException, EZemException> {
public:
    static constexpr char kClassName[] = "EZemRegistryException";
    using ExceptionT::ExceptionT;
};

class EZemRegistryWindowsError
    : public ZemExceptionT<EZemRegistryWindowsError, EZemRegistryException> {
public:
    static constexpr char kClassName[] = "EZemRegistryWindowsError";
    explicit EZemRegistryWindowsError(std::uint32_t errorCode);
    std::uint32_t ErrorCode() const { return m_errorCode; }

private:
    std::uint32_t m_errorCode;
};

class EZemRegistryTypeMismatch
    : public ZemExceptionT<EZemRegistryTypeMismatch, EZemRegistryException> {
public:
    static constexpr char kClassName[] = "EZemRegistryTypeMismatch";
    explicit EZemRegistryTypeMismatch(TRegistryValueType actual);
    TRegistryValueType ActualType() const { return m_actual; }

private:
    TRegistryValueType m_actual;
};

struct TRegKeyInfo {
    std::uint32_t numSubKeys = 0;
    std::uint32_t maxSubKeyLen = 0;
    std::uint32_t numValues = 0;
    std::uint32_t maxValueLen = 0;
    std::uint32_t maxDataLen = 0;
    std::uint64_t lastWriteTime = 0;  // FILETIME
};

class TZemRegistry : public vcl::TObject {
public:
    TZemRegistry(HKEY rootKey, std::uint32_t access);
    ~TZemRegistry() override;

    HKEY GetRootKey() const { return m_rootKey; }
    void SetRootKey(HKEY key);
    std::uint32_t GetAccess() const { return m_access; }
    void SetAccess(std::uint32_t mask);
    bool HasCurrentKey() const { return m_currentKey != nullptr; }
    HKEY GetCurrentKey() const { return m_currentKey; }
    const std::string& GetCurrentPath() const { return m_currentPath; }

    // A path with a leading backslash is taken from the root key, one without it from the
    // current key (the root key when none is open). A missing key raises code 2.
    void OpenKey(const std::string& key, bool canCreate);
    bool TryOpenKey(const std::string& key);
    void CloseKey();
    bool KeyExists(const std::string& key);
    // Deletes the key with all its sub-keys; false when it does not exist.
    bool DeleteKey(const std::string& key);
    void GetKeyInfo(TRegKeyInfo& info);
    void GetKeyNames(vcl::TStrings& list);
    void GetValueNames(vcl::TStrings& list);
    bool HasSubKeys();

    bool ValueExists(const std::string& name);
    bool DeleteValue(const std::string& name);
    bool TryGetDataInfo(const std::string& name, TRegistryValueType& type, std::uint32_t& size);
    void GetDataInfo(const std::string& name, TRegistryValueType& type, std::uint32_t& size);
    // Raw read into buffer (size in: room, out: bytes); a buffer too small raises.
    bool TryGetData(const std::string& name, void* buffer, TRegistryValueType& type,
                    std::uint32_t& size);
    // The raw data of a value of any type, appended to the stream at its position.
    bool TryReadStream(const std::string& name, vcl::TStream& stream, TRegistryValueType& type);

    bool TryReadBinaryData(const std::string& name, void* buffer, std::uint32_t& size);
    std::uint32_t ReadBinaryData(const std::string& name, void* buffer, std::uint32_t size);
    bool TryReadBinaryStream(const std::string& name, vcl::TStream& stream);

    bool TryReadBool(const std::string& name, bool& value);
    bool ReadBoolDef(const std::string& name, bool def);
    bool ReadBoolSafe(const std::string& name, bool def);
    bool ReadBool(const std::string& name);

    bool TryReadFloat(const std::string& name, double& value);
    double ReadFloatDef(const std::string& name, double def);

    bool TryReadInteger(const std::string& name, std::int32_t& value);
    std::int32_t ReadIntegerDef(const std::string& name, std::int32_t def);
    std::int32_t ReadIntegerSafe(const std::string& name, std::int32_t def);

    bool TryReadInt64(const std::string& name, std::int64_t& value);
    std::int64_t ReadInt64(const std::string& name);

    // Expand: environment references of an expandable string are replaced. The text ends at
    // its first zero character.
    bool TryReadString(const std::string& name, std::string& value, bool expand = false);
    std::string ReadStringDef(const std::string& name, const std::string& def, bool expand = false);
    std::string ReadStringSafe(const std::string& name, const std::string& def,
                               bool expand = false);
    std::string ReadString(const std::string& name, bool expand = false);

    bool TryReadWideString(const std::string& name, std::u16string& value, bool expand = false);
    std::u16string ReadWideString(const std::string& name, bool expand = false);

    void PutData(const std::string& name, const void* buffer, TRegistryValueType type,
                 std::uint32_t size);
    // The stream from its position, or (FromPosition false) the whole stream from 0.
    void WriteStreamData(const std::string& name, vcl::TStream& stream, bool fromPosition,
                         TRegistryValueType type);
    void WriteBinaryStream(const std::string& name, vcl::TStream& stream, bool fromPosition);
    void WriteBool(const std::string& name, bool value);
    void WriteBoolSafe(const std::string& name, bool value);
    void WriteInteger(const std::string& name, std::int32_t value);
    void WriteIntegerSafe(const std::string& name, std::int32_t value);
    void WriteInt64(const std::string& name, std::int64_t value);
    void WriteString(const std::string& name, const std::string& value);
    void WriteStringSafe(const std::string& name, const std::string& value);
    void WriteWideString(const std::string& name, const std::u16string& value);

private:
    // Opens below the root or the current key: the handle or the error code.
    std::uint32_t OpenRaw(const std::string& key, bool canCreate, HKEY& handle,
                          std::string& path) const;
    HKEY RequireKey() const;
    // Type and size of a value checked against one or two allowed types and a size (0: any).
    bool CheckedInfo(const std::string& name, TRegistryValueType allowed1,
                     TRegistryValueType allowed2, std::uint32_t requiredSize, std::uint32_t& size);
    // A value of one type and exactly size (4 or 8) bytes, little-endian.
    bool TryReadFixed(const std::string& name, TRegistryValueType type, std::uint32_t size,
                      std::uint64_t& bits);
    void DeleteTree(HKEY parent, const std::string& key);

    HKEY m_rootKey;
    HKEY m_currentKey = nullptr;
    std::string m_currentPath;
    std::uint32_t m_access;
};

// The name of a predefined root key ("HKEY_CURRENT_USER" ...); empty for any other key.
std::string RegistryRootKeyName(HKEY key);

// Raises EZemRegistryWindowsError for a code other than 0.
void CheckRegistryResult(std::uint32_t code);

}  // namespace Zem
