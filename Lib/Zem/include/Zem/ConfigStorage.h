// Configuration storages: where the values of a settings section live. The abstract
// TBaseConfigStorage (and Ex, with wide strings kept as UTF-8), the registry storage, and the
// wrapper that makes any storage safe to share between threads. No operation raises: each
// reports false instead.
// Storages are not thread-safe; TThreadSafeConfigStorage serialises every call on its lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "Zem/ZemRegistry.h"
#include "vcl/Stream.h"

namespace Zem {

class TBaseConfigStorage : public vcl::TObject {
public:
    // Reads leave the out-parameter alone and return false when the value is absent or cannot
    // be read.
    virtual bool ReadBool(const std::string& name, bool& value) = 0;
    virtual bool ReadFloat(const std::string& name, double& value) = 0;
    virtual bool ReadInteger(const std::string& name, std::int32_t& value) = 0;
    virtual bool ReadStream(const std::string& name, vcl::TStream& stream) = 0;
    virtual bool ReadString(const std::string& name, std::string& value) = 0;
    virtual bool WriteBool(const std::string& name, bool value) = 0;
    virtual bool WriteFloat(const std::string& name, double value) = 0;
    virtual bool WriteInteger(const std::string& name, std::int32_t value) = 0;
    // A null stream deletes the value (where the storage says so).
    virtual bool WriteStream(const std::string& name, vcl::TStream* stream) = 0;
    virtual bool WriteString(const std::string& name, const std::string& value) = 0;
    virtual void DeleteValue(const std::string& name) = 0;
};

class TBaseConfigStorageEx : public TBaseConfigStorage {
public:
    virtual bool ReadWideString(const std::string& name, std::u16string& value) = 0;
    virtual bool WriteWideString(const std::string& name, const std::u16string& value) = 0;
};

class TThreadSafeConfigStorage : public TBaseConfigStorageEx {
public:
    // The wide-string operations report false when the wrapped storage is not of the Ex kind.
    TThreadSafeConfigStorage(TBaseConfigStorage* storage, bool ownsStorage);
    ~TThreadSafeConfigStorage() override;

    bool ReadBool(const std::string& name, bool& value) override;
    bool ReadFloat(const std::string& name, double& value) override;
    bool ReadInteger(const std::string& name, std::int32_t& value) override;
    bool ReadStream(const std::string& name, vcl::TStream& stream) override;
    bool ReadString(const std::string& name, std::string& value) override;
    bool WriteBool(const std::string& name, bool value) override;
    bool WriteFloat(const std::string& name, double value) override;
    bool WriteInteger(const std::string& name, std::int32_t value) override;
    bool WriteStream(const std::string& name, vcl::TStream* stream) override;
    bool WriteString(const std::string& name, const std::string& value) override;
    void DeleteValue(const std::string& name) override;
    bool ReadWideString(const std::string& name, std::u16string& value) override;
    bool WriteWideString(const std::string& name, const std::u16string& value) override;

private:
    std::recursive_mutex m_lock;
    TBaseConfigStorage* m_storage;
    bool m_ownsStorage;
};

// One registry key. Floats are 8 binary bytes, integers and Booleans REG_DWORD, streams
// REG_BINARY, strings REG_SZ (wide strings as UTF-8).
class TRegistryConfigStorage : public TBaseConfigStorageEx {
public:
    TRegistryConfigStorage(HKEY rootKey, bool createKey, const std::string& keyPath);
    ~TRegistryConfigStorage() override;

    HKEY GetRootKey() const { return m_registry.GetRootKey(); }
    const std::string& GetKeyPath() const { return m_keyPath; }

    bool ReadBool(const std::string& name, bool& value) override;
    bool ReadFloat(const std::string& name, double& value) override;
    bool ReadInteger(const std::string& name, std::int32_t& value) override;
    bool ReadStream(const std::string& name, vcl::TStream& stream) override;
    bool ReadString(const std::string& name, std::string& value) override;
    bool WriteBool(const std::string& name, bool value) override;
    bool WriteFloat(const std::string& name, double value) override;
    bool WriteInteger(const std::string& name, std::int32_t value) override;
    bool WriteStream(const std::string& name, vcl::TStream* stream) override;
    bool WriteString(const std::string& name, const std::string& value) override;
    void DeleteValue(const std::string& name) override;
    bool ReadWideString(const std::string& name, std::u16string& value) override;
    bool WriteWideString(const std::string& name, const std::u16string& value) override;

private:
    enum class Mode : std::uint8_t { kClosed = 0, kRead = 1, kWrite = 2 };
    bool OpenForAccess(bool write, bool noCreate);
    // Opens for reading and checks that the value exists.
    bool OpenValue(const std::string& name);
    // Runs a write with the key open for writing; false on any error.
    template <typename F>
    bool DoWrite(F&& write);
    template <typename F>
    bool DoRead(const std::string& name, F&& read);

    Mode m_mode = Mode::kClosed;
    bool m_createKey;
    std::string m_keyPath;
    TZemRegistry m_registry;
};

}  // namespace Zem
