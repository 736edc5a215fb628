// TBaseConfigSection: a group of settings declared once as published properties (the keys:
// position, name, kind, default), read from and written to a configuration storage that the
// section owns. A get returns the stored value or the default; a set that equals the default
// removes the stored value, so values are stored only where the user differs.
// Not thread-safe by itself: thread safety comes from the storage (TThreadSafeConfigStorage).
//
// A subclass declares its keys in its class's property table, in position order, with
// accessors that call GetInteger/SetInteger ... with the key's position; string defaults are
// registered in InitDefaults, which runs before the first key is used.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Zem/Base64Encoder.h"
#include "Zem/ConfigStorage.h"
#include "vcl/Persistent.h"

namespace Zem {

class TBaseConfigSection : public vcl::TPersistent {
public:
    // Takes ownership of the storage.
    explicit TBaseConfigSection(TBaseConfigStorageEx* storage);
    ~TBaseConfigSection() override;
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    TBaseConfigStorageEx& Storage() const { return *m_storage; }
    void SetEncoderClass(TEncoderClass encoderClass) { m_encoderClass = encoderClass; }

    void SetStringDefault(const std::string& name, const std::u16string& text);

    // Key accessors by position.
    std::int32_t GetInteger(std::int32_t index) const;
    void SetInteger(std::int32_t index, std::int32_t value);
    bool GetBoolean(std::int32_t index) const;
    void SetBoolean(std::int32_t index, bool value);
    double GetFloat(std::int32_t index) const;
    void SetFloat(std::int32_t index, double value);
    std::string GetString(std::int32_t index) const;
    void SetString(std::int32_t index, const std::string& value);
    // The declared default of an ordinal key (0 for other kinds).
    std::int64_t GetPropertyDefault(std::int32_t index) const;
    std::int32_t KeyCount() const;
    const vcl::TPropInfo& Key(std::int32_t index) const;

    // Values by name.
    std::int32_t ReadInteger(const std::string& name, std::int32_t def) const;
    bool ReadBoolean(const std::string& name, bool def) const;
    double ReadFloat(const std::string& name, double def) const;
    std::string ReadString(const std::string& name, const std::string& def) const;
    void WriteInteger(const std::string& name, std::int32_t value, std::int32_t def);
    void WriteBoolean(const std::string& name, bool value, bool def);
    void WriteFloat(const std::string& name, double value, double def);
    void WriteString(const std::string& name, const std::string& value, const std::string& def);
    void DeleteValue(const std::string& name);
    bool ReadStream(const std::string& name, vcl::TStream& stream);
    bool WriteStream(const std::string& name, vcl::TStream* stream);
    // Collections in the filers' binary property form; a damaged value reads as false.
    bool ReadCollection(const std::string& name, vcl::TCollection& collection);
    // A null collection deletes the value.
    bool WriteCollection(const std::string& name, vcl::TCollection* collection);
    // Through an instance of the encoder class; a missing value decodes an empty stream.
    bool ReadEncodedStream(const std::string& name, vcl::TStream& stream);
    bool WriteEncodedStream(const std::string& name, vcl::TStream& stream);
    bool ReadEncodedCollection(const std::string& name, vcl::TCollection& collection);
    bool WriteEncodedCollection(const std::string& name, vcl::TCollection* collection);

protected:
    // Registers the subclass's string defaults; runs once, before the first key is used.
    virtual void InitDefaults() {}

private:
    void EnsureKeys() const;
    std::string StringDefault(std::int32_t index) const;

    TEncoderClass m_encoderClass = nullptr;
    std::unique_ptr<TBaseConfigStorageEx> m_storage;
    // Made once, on the first use from any thread (m_keysMutex guards the making; a key used
    // from InitDefaults on the same thread sees the keys already listed).
    mutable std::vector<const vcl::TPropInfo*> m_keys;
    mutable std::atomic<bool> m_keysReady{false};
    mutable bool m_keysMaking = false;
    mutable std::recursive_mutex m_keysMutex;
    std::map<std::string, std::u16string> m_stringDefaults;  // by name, as registered
};

}  // namespace Zem
