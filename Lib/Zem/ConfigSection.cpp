#include "Zem/ConfigSection.h"

#include "Zem/EscapeString.h"
#include "vcl/Filer.h"

namespace Zem {

namespace {

constexpr std::int32_t kFilerBuffer = 4096;

}  // namespace

TBaseConfigSection::TBaseConfigSection(TBaseConfigStorageEx* storage) : m_storage(storage) {}

TBaseConfigSection::~TBaseConfigSection() = default;

vcl::TClass TBaseConfigSection::StaticClass() {
    static const vcl::TClassInfo info{"TBaseConfigSection", vcl::TPersistent::StaticClass(),
                                      vcl::TConstructorKind::kNone, nullptr, nullptr};
    return &info;
}

void TBaseConfigSection::EnsureKeys() const {
    if (m_keysReady.load(std::memory_order_acquire)) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_keysMutex);
    if (m_keysReady.load(std::memory_order_relaxed) || m_keysMaking) {
        return;  // made meanwhile by another thread, or being made by this one
    }
    m_keysMaking = true;
    m_keys = vcl::GetPropList(ClassType());
    const_cast<TBaseConfigSection*>(this)->InitDefaults();
    m_keysMaking = false;
    m_keysReady.store(true, std::memory_order_release);
}

std::int32_t TBaseConfigSection::KeyCount() const {
    EnsureKeys();
    return static_cast<std::int32_t>(m_keys.size());
}

const vcl::TPropInfo& TBaseConfigSection::Key(std::int32_t index) const {
    EnsureKeys();
    if (index < 0 || index >= static_cast<std::int32_t>(m_keys.size())) {
        throw vcl::EListError(vcl::FormatText("Key index out of bounds (%d)", index));
    }
    return *m_keys[static_cast<std::size_t>(index)];
}

void TBaseConfigSection::SetStringDefault(const std::string& name, const std::u16string& text) {
    m_stringDefaults[name] = text;
}

std::int64_t TBaseConfigSection::GetPropertyDefault(std::int32_t index) const {
    const vcl::TPropInfo& key = Key(index);
    return key.defaultValue.value_or(0);
}

std::string TBaseConfigSection::StringDefault(std::int32_t index) const {
    const auto it = m_stringDefaults.find(Key(index).name);
    return it == m_stringDefaults.end() ? std::string() : WideToUtf8(it->second);
}

std::int32_t TBaseConfigSection::GetInteger(std::int32_t index) const {
    return ReadInteger(Key(index).name, static_cast<std::int32_t>(GetPropertyDefault(index)));
}

void TBaseConfigSection::SetInteger(std::int32_t index, std::int32_t value) {
    WriteInteger(Key(index).name, value, static_cast<std::int32_t>(GetPropertyDefault(index)));
}

bool TBaseConfigSection::GetBoolean(std::int32_t index) const {
    return ReadBoolean(Key(index).name, GetPropertyDefault(index) != 0);
}

void TBaseConfigSection::SetBoolean(std::int32_t index, bool value) {
    WriteBoolean(Key(index).name, value, GetPropertyDefault(index) != 0);
}

double TBaseConfigSection::GetFloat(std::int32_t index) const {
    return ReadFloat(Key(index).name, 0);
}

void TBaseConfigSection::SetFloat(std::int32_t index, double value) {
    WriteFloat(Key(index).name, value, 0);
}

std::string TBaseConfigSection::GetString(std::int32_t index) const {
    return ReadString(Key(index).name, StringDefault(index));
}

void TBaseConfigSection::SetString(std::int32_t index, const std::string& value) {
    WriteString(Key(index).name, value, StringDefault(index));
}

std::int32_t TBaseConfigSection::ReadInteger(const std::string& name, std::int32_t def) const {
    std::int32_t value = def;
    return m_storage->ReadInteger(name, value) ? value : def;
}

bool TBaseConfigSection::ReadBoolean(const std::string& name, bool def) const {
    bool value = def;
    return m_storage->ReadBool(name, value) ? value : def;
}

double TBaseConfigSection::ReadFloat(const std::string& name, double def) const {
    double value = def;
    return m_storage->ReadFloat(name, value) ? value : def;
}

std::string TBaseConfigSection::ReadString(const std::string& name, const std::string& def) const {
    std::string value;
    return m_storage->ReadString(name, value) ? value : def;
}

void TBaseConfigSection::WriteInteger(const std::string& name, std::int32_t value,
                                      std::int32_t def) {
    if (value == def) {
        m_storage->DeleteValue(name);
    } else {
        m_storage->WriteInteger(name, value);
    }
}

void TBaseConfigSection::WriteBoolean(const std::string& name, bool value, bool def) {
    if (value == def) {
        m_storage->DeleteValue(name);
    } else {
        m_storage->WriteBool(name, value);
    }
}

void TBaseConfigSection::WriteFloat(const std::string& name, double value, double def) {
    if (value == def) {
        m_storage->DeleteValue(name);
    } else {
        m_storage->WriteFloat(name, value);
    }
}

void TBaseConfigSection::WriteString(const std::string& name, const std::string& value,
                                     const std::string& def) {
    if (value == def) {
        m_storage->DeleteValue(name);
    } else {
        m_storage->WriteString(name, value);
    }
}

void TBaseConfigSection::DeleteValue(const std::string& name) {
    m_storage->DeleteValue(name);
}

bool TBaseConfigSection::ReadStream(const std::string& name, vcl::TStream& stream) {
    return m_storage->ReadStream(name, stream);
}

bool TBaseConfigSection::WriteStream(const std::string& name, vcl::TStream* stream) {
    return m_storage->WriteStream(name, stream);
}

namespace {

bool LoadCollection(vcl::TMemoryStream& stream, vcl::TCollection& collection) {
    stream.SetPosition(0);
    try {
        vcl::TReader reader(stream, kFilerBuffer);
        reader.CheckValue(vcl::TValueType::vaCollection);
        reader.ReadCollection(&collection);
        return true;
    } catch (const vcl::Exception&) {
        return false;
    }
}

void SaveCollection(vcl::TCollection& collection, vcl::TMemoryStream& stream) {
    vcl::TWriter writer(stream, kFilerBuffer);
    writer.WriteCollection(&collection);
    writer.FlushBuffer();
}

}  // namespace

bool TBaseConfigSection::ReadCollection(const std::string& name, vcl::TCollection& collection) {
    vcl::TMemoryStream stream;
    if (!ReadStream(name, stream)) {
        return false;
    }
    return LoadCollection(stream, collection);
}

bool TBaseConfigSection::WriteCollection(const std::string& name, vcl::TCollection* collection) {
    if (collection == nullptr) {
        DeleteValue(name);
        return true;
    }
    vcl::TMemoryStream stream;
    SaveCollection(*collection, stream);
    return WriteStream(name, &stream);
}

bool TBaseConfigSection::ReadEncodedStream(const std::string& name, vcl::TStream& stream) {
    stream.SetSize(0);
    vcl::TMemoryStream stored;
    ReadStream(name, stored);
    stored.SetPosition(0);
    if (m_encoderClass == nullptr) {
        return false;
    }
    return m_encoderClass()->Decode(stored, stream);
}

bool TBaseConfigSection::WriteEncodedStream(const std::string& name, vcl::TStream& stream) {
    if (m_encoderClass == nullptr) {
        return false;
    }
    vcl::TMemoryStream encoded;
    if (!m_encoderClass()->Encode(stream, encoded)) {
        return false;
    }
    return WriteStream(name, &encoded);
}

bool TBaseConfigSection::ReadEncodedCollection(const std::string& name,
                                               vcl::TCollection& collection) {
    vcl::TMemoryStream stream;
    if (!ReadEncodedStream(name, stream)) {
        return false;
    }
    return LoadCollection(stream, collection);
}

bool TBaseConfigSection::WriteEncodedCollection(const std::string& name,
                                                vcl::TCollection* collection) {
    if (collection == nullptr) {
        DeleteValue(name);
        return true;
    }
    vcl::TMemoryStream stream;
    SaveCollection(*collection, stream);
    stream.SetPosition(0);
    return WriteEncodedStream(name, stream);
}

}  // namespace Zem
