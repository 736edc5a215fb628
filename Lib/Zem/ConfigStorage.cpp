#include "Zem/ConfigStorage.h"

#include <cstring>
#include <vector>

#include "Zem/EscapeString.h"

namespace Zem {

// ---- TThreadSafeConfigStorage

TThreadSafeConfigStorage::TThreadSafeConfigStorage(TBaseConfigStorage* storage, bool ownsStorage)
    : m_storage(storage), m_ownsStorage(ownsStorage) {}

TThreadSafeConfigStorage::~TThreadSafeConfigStorage() {
    if (m_ownsStorage) {
        delete m_storage;
    }
}

namespace {

// Runs one call on the wrapped storage under the wrapper's lock.
template <typename F>
auto Locked(std::recursive_mutex& lock, F&& call) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return call();
}

}  // namespace

bool TThreadSafeConfigStorage::ReadBool(const std::string& name, bool& value) {
    return Locked(m_lock, [&] { return m_storage->ReadBool(name, value); });
}
bool TThreadSafeConfigStorage::ReadFloat(const std::string& name, double& value) {
    return Locked(m_lock, [&] { return m_storage->ReadFloat(name, value); });
}
bool TThreadSafeConfigStorage::ReadInteger(const std::string& name, std::int32_t& value) {
    return Locked(m_lock, [&] { return m_storage->ReadInteger(name, value); });
}
bool TThreadSafeConfigStorage::ReadStream(const std::string& name, vcl::TStream& stream) {
    return Locked(m_lock, [&] { return m_storage->ReadStream(name, stream); });
}
bool TThreadSafeConfigStorage::ReadString(const std::string& name, std::string& value) {
    return Locked(m_lock, [&] { return m_storage->ReadString(name, value); });
}
bool TThreadSafeConfigStorage::WriteBool(const std::string& name, bool value) {
    return Locked(m_lock, [&] { return m_storage->WriteBool(name, value); });
}
bool TThreadSafeConfigStorage::WriteFloat(const std::string& name, double value) {
    return Locked(m_lock, [&] { return m_storage->WriteFloat(name, value); });
}
bool TThreadSafeConfigStorage::WriteInteger(const std::string& name, std::int32_t value) {
    return Locked(m_lock, [&] { return m_storage->WriteInteger(name, value); });
}
bool TThreadSafeConfigStorage::WriteStream(const std::string& name, vcl::TStream* stream) {
    return Locked(m_lock, [&] { return m_storage->WriteStream(name, stream); });
}
bool TThreadSafeConfigStorage::WriteString(const std::string& name, const std::string& value) {
    return Locked(m_lock, [&] { return m_storage->WriteString(name, value); });
}
void TThreadSafeConfigStorage::DeleteValue(const std::string& name) {
    return Locked(m_lock, [&] { return m_storage->DeleteValue(name); });
}

bool TThreadSafeConfigStorage::ReadWideString(const std::string& name, std::u16string& value) {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    auto* ex = dynamic_cast<TBaseConfigStorageEx*>(m_storage);
    return ex != nullptr && ex->ReadWideString(name, value);
}

bool TThreadSafeConfigStorage::WriteWideString(const std::string& name,
                                               const std::u16string& value) {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    auto* ex = dynamic_cast<TBaseConfigStorageEx*>(m_storage);
    return ex != nullptr && ex->WriteWideString(name, value);
}

// ---- TRegistryConfigStorage

namespace {

std::string WithoutTrailingBackslash(std::string path) {
    if (!path.empty() && path.back() == '\\') {
        path.pop_back();
    }
    return path;
}

}  // namespace

TRegistryConfigStorage::TRegistryConfigStorage(HKEY rootKey, bool createKey,
                                               const std::string& keyPath)
    : m_createKey(createKey),
      m_keyPath(WithoutTrailingBackslash(keyPath)),
      m_registry(rootKey, platform::registry::KEY_QUERY_VALUE) {}

TRegistryConfigStorage::~TRegistryConfigStorage() = default;

bool TRegistryConfigStorage::OpenForAccess(bool write, bool noCreate) {
    const std::string absolute = "\\" + m_keyPath;
    try {
        if (!m_registry.KeyExists(absolute)) {
            m_registry.CloseKey();
            m_mode = Mode::kClosed;
            // Only a write that may create the key goes on; opening it again would fail.
            if (!write || noCreate || !m_createKey) {
                return false;
            }
        }
        if (m_mode == Mode::kWrite || (!write && m_mode == Mode::kRead)) {
            return true;
        }
        m_registry.CloseKey();
        m_mode = Mode::kClosed;
        if (write) {
            m_registry.SetAccess(platform::registry::KEY_QUERY_VALUE |
                                 platform::registry::KEY_SET_VALUE);
            if (m_createKey && !noCreate) {
                m_registry.OpenKey(absolute, true);
            } else if (!m_registry.TryOpenKey(absolute)) {
                return false;
            }
            m_mode = Mode::kWrite;
        } else {
            m_registry.SetAccess(platform::registry::KEY_QUERY_VALUE);
            if (!m_registry.TryOpenKey(absolute)) {
                return false;
            }
            m_mode = Mode::kRead;
        }
        return true;
    } catch (...) {
        m_registry.CloseKey();
        m_mode = Mode::kClosed;
        return false;
    }
}

bool TRegistryConfigStorage::OpenValue(const std::string& name) {
    return OpenForAccess(false, true) && m_registry.ValueExists(name);
}

template <typename F>
bool TRegistryConfigStorage::DoRead(const std::string& name, F&& read) {
    try {
        return OpenValue(name) && read();
    } catch (...) {
        return false;
    }
}

template <typename F>
bool TRegistryConfigStorage::DoWrite(F&& write) {
    try {
        if (!OpenForAccess(true, false)) {
            return false;
        }
        write();
        return true;
    } catch (...) {
        return false;
    }
}

bool TRegistryConfigStorage::ReadBool(const std::string& name, bool& value) {
    return DoRead(name, [&] {
        std::int32_t raw;
        if (!m_registry.TryReadInteger(name, raw)) {
            return false;
        }
        value = raw != 0;
        return true;
    });
}

bool TRegistryConfigStorage::ReadFloat(const std::string& name, double& value) {
    return DoRead(name, [&] { return m_registry.TryReadFloat(name, value); });
}

bool TRegistryConfigStorage::ReadInteger(const std::string& name, std::int32_t& value) {
    return DoRead(name, [&] { return m_registry.TryReadInteger(name, value); });
}

bool TRegistryConfigStorage::ReadStream(const std::string& name, vcl::TStream& stream) {
    return DoRead(name, [&] {
        if (!m_registry.TryReadBinaryStream(name, stream)) {
            return false;
        }
        stream.SetPosition(0);
        return true;
    });
}

bool TRegistryConfigStorage::ReadString(const std::string& name, std::string& value) {
    return DoRead(name, [&] { return m_registry.TryReadString(name, value); });
}

bool TRegistryConfigStorage::ReadWideString(const std::string& name, std::u16string& value) {
    return DoRead(name, [&] {
        std::string text;
        if (!m_registry.TryReadString(name, text)) {
            return false;
        }
        value = Utf8ToWide(text);
        return true;
    });
}

bool TRegistryConfigStorage::WriteBool(const std::string& name, bool value) {
    return DoWrite([&] { m_registry.WriteBool(name, value); });
}

bool TRegistryConfigStorage::WriteFloat(const std::string& name, double value) {
    return DoWrite([&] {
        std::uint64_t bits;
        std::memcpy(&bits, &value, 8);
        std::uint8_t bytes[8];
        for (int i = 0; i < 8; ++i) {
            bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
        }
        m_registry.PutData(name, bytes, TRegistryValueType::rtBinary, 8);
    });
}

bool TRegistryConfigStorage::WriteInteger(const std::string& name, std::int32_t value) {
    return DoWrite([&] { m_registry.WriteInteger(name, value); });
}

bool TRegistryConfigStorage::WriteStream(const std::string& name, vcl::TStream* stream) {
    if (stream == nullptr) {
        DeleteValue(name);
        return true;
    }
    return DoWrite([&] { m_registry.WriteBinaryStream(name, *stream, false); });
}

bool TRegistryConfigStorage::WriteString(const std::string& name, const std::string& value) {
    return DoWrite([&] { m_registry.WriteString(name, value); });
}

bool TRegistryConfigStorage::WriteWideString(const std::string& name, const std::u16string& value) {
    return DoWrite([&] { m_registry.WriteString(name, WideToUtf8(value)); });
}

void TRegistryConfigStorage::DeleteValue(const std::string& name) {
    // Deleting a value that cannot be deleted (a key the user may not write, a store that went
    // away) leaves the value as it was; the setting then keeps its stored value, which is what a
    // reader of the store sees anyway.
    try {
        if (OpenForAccess(true, true)) {
            m_registry.DeleteValue(name);
        }
    } catch (...) {
    }
}

}  // namespace Zem
