// Configuration storages over one section of an INI file (read and written through the file,
// or held in memory), and the registry storage whose reads an INI text among the module's
// resources can override, so that a branded build ships fixed values.
// Not thread-safe: wrap a storage in TThreadSafeConfigStorage to share it.
#pragma once

#include <memory>
#include <string>

#include "Zem/ConfigStorage.h"
#include "Zem/IniFile.h"
#include "vcl/Strings.h"

namespace Zem {

// Reads of the file have no fixed buffer here, so values of any length come back whole.
class TIniFileEx : public TIniFile {
public:
    using TIniFile::TIniFile;
};

class TCustomIniFileConfigStorage : public TBaseConfigStorageEx {
public:
    // Takes ownership of the INI object.
    TCustomIniFileConfigStorage(TCustomIniFile* iniFile, std::string section);
    ~TCustomIniFileConfigStorage() override;

    std::string GetFileName() const { return m_iniFile->GetFileName(); }
    const std::string& GetSection() const { return m_section; }
    virtual void UpdateFile();

    bool ReadBool(const std::string& name, bool& value) override;
    bool ReadFloat(const std::string& name, double& value) override;
    bool ReadInteger(const std::string& name, std::int32_t& value) override;
    // The value's text decoded as Base64 into the stream, which is then rewound.
    bool ReadStream(const std::string& name, vcl::TStream& stream) override;
    bool ReadString(const std::string& name, std::string& value) override;
    bool WriteBool(const std::string& name, bool value) override;
    // Nineteen mantissa digits and an exponent, without a decimal separator, so that the text
    // reads back alike under every locale.
    bool WriteFloat(const std::string& name, double value) override;
    bool WriteInteger(const std::string& name, std::int32_t value) override;
    // One line of Base64; a null stream deletes the value.
    bool WriteStream(const std::string& name, vcl::TStream* stream) override;
    bool WriteString(const std::string& name, const std::string& value) override;
    void DeleteValue(const std::string& name) override;
    bool ReadWideString(const std::string& name, std::u16string& value) override;
    bool WriteWideString(const std::string& name, const std::u16string& value) override;

    bool HasValue(const std::string& name);

protected:
    std::unique_ptr<TCustomIniFile> m_iniFile;
    std::string m_section;
};

class TIniFileConfigStorage : public TCustomIniFileConfigStorage {
public:
    TIniFileConfigStorage(const std::string& fileName, const std::string& section);
};

class TMemIniFileConfigStorage : public TCustomIniFileConfigStorage {
public:
    TMemIniFileConfigStorage(const std::string& fileName, const std::string& section);
    static std::unique_ptr<TMemIniFileConfigStorage> CreateFromStrings(const vcl::TStrings& lines,
                                                                       const std::string& section);
    static std::unique_ptr<TMemIniFileConfigStorage> CreateFromStream(vcl::TStream& stream,
                                                                      const std::string& section);
    // Writes only when the storage has a file name.
    void UpdateFile() override;
};

// The INI text of value number 1.5 in the float format: "1500000000000000000E-18 ".
std::string FormatIniFloat(double value);

class TRessourceOverridenRegistryConfigStorage : public TBaseConfigStorage {
public:
    // Takes ownership of the registry storage. A resource of type "RC_DATA" named
    // resourceName, when the module has one, is the INI text whose section named after the
    // registry path ("HKEY_CURRENT_USER\<key path>") overrides the reads.
    TRessourceOverridenRegistryConfigStorage(TRegistryConfigStorage* registryStorage,
                                             const std::string& resourceName);
    ~TRessourceOverridenRegistryConfigStorage() override;

    bool HasOverride() const { return m_override != nullptr; }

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

private:
    // The storage that answers a read of name.
    TBaseConfigStorage& Reader(const std::string& name);

    std::unique_ptr<TMemIniFileConfigStorage> m_override;
    std::unique_ptr<TRegistryConfigStorage> m_registry;
};

}  // namespace Zem
