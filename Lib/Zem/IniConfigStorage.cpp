#include "Zem/IniConfigStorage.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "Zem/Base64Encoder.h"
#include "Zem/EscapeString.h"
#include "Zem/ModuleResource.h"
#include "Zem/StringHelpers.h"

namespace Zem {

namespace {

// Runs an operation, reporting any exception as false.
template <typename F>
bool Guarded(F&& operation) {
    try {
        return operation();
    } catch (...) {
        return false;
    }
}

}  // namespace

std::string FormatIniFloat(double value) {
    if (value == 0) {
        return "0000000000000000000E+00 ";
    }
    // Seventeen significant digits keep every double; the two digits after them are 0.
    char digits[64];
    const auto result =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific, 16);
    std::string text(digits, result.ptr);
    std::string sign;
    if (text[0] == '-') {
        sign = "-";
        text.erase(0, 1);
    }
    const std::size_t e = text.find('e');
    std::string mantissa = text.substr(0, 1) + text.substr(2, e - 2) + "00";
    const int exponent = std::atoi(text.c_str() + e + 1) - 18;
    char exponentText[16];
    std::snprintf(exponentText, sizeof exponentText, "E%c%02d", exponent < 0 ? '-' : '+',
                  exponent < 0 ? -exponent : exponent);
    return sign + mantissa + exponentText + " ";
}

// ---- TCustomIniFileConfigStorage

TCustomIniFileConfigStorage::TCustomIniFileConfigStorage(TCustomIniFile* iniFile,
                                                         std::string section)
    : m_iniFile(iniFile), m_section(std::move(section)) {}

TCustomIniFileConfigStorage::~TCustomIniFileConfigStorage() = default;

void TCustomIniFileConfigStorage::UpdateFile() {
    m_iniFile->UpdateFile();
}

bool TCustomIniFileConfigStorage::HasValue(const std::string& name) {
    return Guarded([&] { return m_iniFile->ValueExists(m_section, name); });
}

bool TCustomIniFileConfigStorage::ReadBool(const std::string& name, bool& value) {
    return Guarded([&] {
        if (!m_iniFile->ValueExists(m_section, name)) {
            return false;
        }
        value = m_iniFile->ReadBool(m_section, name, false);
        return true;
    });
}

bool TCustomIniFileConfigStorage::ReadFloat(const std::string& name, double& value) {
    return Guarded([&] {
        if (!m_iniFile->ValueExists(m_section, name)) {
            return false;
        }
        double parsed = 0;
        if (!TextToFloat(m_iniFile->ReadString(m_section, name, ""), parsed)) {
            parsed = 0;
        }
        value = parsed;
        return true;
    });
}

bool TCustomIniFileConfigStorage::ReadInteger(const std::string& name, std::int32_t& value) {
    return Guarded([&] {
        if (!m_iniFile->ValueExists(m_section, name)) {
            return false;
        }
        value = m_iniFile->ReadInteger(m_section, name, 0);
        return true;
    });
}

bool TCustomIniFileConfigStorage::ReadStream(const std::string& name, vcl::TStream& stream) {
    return Guarded([&] {
        std::string text;
        if (!ReadString(name, text)) {
            return false;
        }
        TBase64Encoder encoder;
        encoder.DecodeString(text, stream);
        stream.SetPosition(0);
        return true;
    });
}

bool TCustomIniFileConfigStorage::ReadString(const std::string& name, std::string& value) {
    return Guarded([&] {
        if (!m_iniFile->ValueExists(m_section, name)) {
            return false;
        }
        value = m_iniFile->ReadString(m_section, name, "");
        return true;
    });
}

bool TCustomIniFileConfigStorage::ReadWideString(const std::string& name, std::u16string& value) {
    return Guarded([&] {
        std::string text;
        if (!ReadString(name, text)) {
            return false;
        }
        value = Utf8ToWide(text);
        return true;
    });
}

bool TCustomIniFileConfigStorage::WriteBool(const std::string& name, bool value) {
    return Guarded([&] {
        m_iniFile->WriteBool(m_section, name, value);
        UpdateFile();
        return true;
    });
}

bool TCustomIniFileConfigStorage::WriteFloat(const std::string& name, double value) {
    return Guarded([&] {
        m_iniFile->WriteString(m_section, name, FormatIniFloat(value));
        UpdateFile();
        return true;
    });
}

bool TCustomIniFileConfigStorage::WriteInteger(const std::string& name, std::int32_t value) {
    return Guarded([&] {
        m_iniFile->WriteInteger(m_section, name, value);
        UpdateFile();
        return true;
    });
}

bool TCustomIniFileConfigStorage::WriteStream(const std::string& name, vcl::TStream* stream) {
    if (stream == nullptr) {
        DeleteValue(name);
        return true;
    }
    return Guarded([&] {
        std::string text;
        TBase64Encoder encoder;
        encoder.EncodeToString(*stream, text);
        m_iniFile->WriteString(m_section, name, text);
        UpdateFile();
        return true;
    });
}

bool TCustomIniFileConfigStorage::WriteString(const std::string& name, const std::string& value) {
    return Guarded([&] {
        m_iniFile->WriteString(m_section, name, "\"" + value + "\"");
        UpdateFile();
        return true;
    });
}

bool TCustomIniFileConfigStorage::WriteWideString(const std::string& name,
                                                  const std::u16string& value) {
    return Guarded([&] {
        m_iniFile->WriteString(m_section, name, "\"" + WideToUtf8(value) + "\"");
        UpdateFile();
        return true;
    });
}

void TCustomIniFileConfigStorage::DeleteValue(const std::string& name) {
    Guarded([&] {
        m_iniFile->DeleteKey(m_section, name);
        UpdateFile();
        return true;
    });
}

// ---- INI file and in-memory INI storages

TIniFileConfigStorage::TIniFileConfigStorage(const std::string& fileName,
                                             const std::string& section)
    : TCustomIniFileConfigStorage(new TIniFileEx(fileName), section) {}

TMemIniFileConfigStorage::TMemIniFileConfigStorage(const std::string& fileName,
                                                   const std::string& section)
    : TCustomIniFileConfigStorage(new TMemIniFile(fileName), section) {}

std::unique_ptr<TMemIniFileConfigStorage> TMemIniFileConfigStorage::CreateFromStrings(
    const vcl::TStrings& lines, const std::string& section) {
    auto storage = std::make_unique<TMemIniFileConfigStorage>(std::string(), section);
    storage->m_iniFile->SetStrings(lines);
    return storage;
}

std::unique_ptr<TMemIniFileConfigStorage> TMemIniFileConfigStorage::CreateFromStream(
    vcl::TStream& stream, const std::string& section) {
    vcl::TStringList lines;
    lines.LoadFromStream(stream);
    return CreateFromStrings(lines, section);
}

void TMemIniFileConfigStorage::UpdateFile() {
    if (!GetFileName().empty()) {
        m_iniFile->UpdateFile();
    }
}

// ---- TRessourceOverridenRegistryConfigStorage

TRessourceOverridenRegistryConfigStorage::TRessourceOverridenRegistryConfigStorage(
    TRegistryConfigStorage* registryStorage, const std::string& resourceName)
    : m_registry(registryStorage) {
    std::string text;
    if (FindModuleResource("RC_DATA", resourceName, text)) {
        vcl::TStringList lines;
        lines.SetTextStr(text);
        m_override = TMemIniFileConfigStorage::CreateFromStrings(
            lines, RegistryRootKeyName(m_registry->GetRootKey()) + "\\" + m_registry->GetKeyPath());
    }
}

TRessourceOverridenRegistryConfigStorage::~TRessourceOverridenRegistryConfigStorage() = default;

TBaseConfigStorage& TRessourceOverridenRegistryConfigStorage::Reader(const std::string& name) {
    if (m_override != nullptr && m_override->HasValue(name)) {
        return *m_override;
    }
    return *m_registry;
}

bool TRessourceOverridenRegistryConfigStorage::ReadBool(const std::string& name, bool& value) {
    return Reader(name).ReadBool(name, value);
}
bool TRessourceOverridenRegistryConfigStorage::ReadFloat(const std::string& name, double& value) {
    return Reader(name).ReadFloat(name, value);
}
bool TRessourceOverridenRegistryConfigStorage::ReadInteger(const std::string& name,
                                                           std::int32_t& value) {
    return Reader(name).ReadInteger(name, value);
}
bool TRessourceOverridenRegistryConfigStorage::ReadStream(const std::string& name,
                                                          vcl::TStream& stream) {
    return Reader(name).ReadStream(name, stream);
}
bool TRessourceOverridenRegistryConfigStorage::ReadString(const std::string& name,
                                                          std::string& value) {
    return Reader(name).ReadString(name, value);
}
bool TRessourceOverridenRegistryConfigStorage::WriteBool(const std::string& name, bool value) {
    return m_registry->WriteBool(name, value);
}
bool TRessourceOverridenRegistryConfigStorage::WriteFloat(const std::string& name, double value) {
    return m_registry->WriteFloat(name, value);
}
bool TRessourceOverridenRegistryConfigStorage::WriteInteger(const std::string& name,
                                                            std::int32_t value) {
    return m_registry->WriteInteger(name, value);
}
bool TRessourceOverridenRegistryConfigStorage::WriteStream(const std::string& name,
                                                           vcl::TStream* stream) {
    return m_registry->WriteStream(name, stream);
}
bool TRessourceOverridenRegistryConfigStorage::WriteString(const std::string& name,
                                                           const std::string& value) {
    return m_registry->WriteString(name, value);
}
void TRessourceOverridenRegistryConfigStorage::DeleteValue(const std::string& name) {
    m_registry->DeleteValue(name);
}

}  // namespace Zem
