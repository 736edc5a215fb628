// What the indexing queue, its pause conditions and the change monitor read of the application
// configuration (user section): typed values by key name, and the user data folder. Until the
// application's configuration is plugged in, a default provider answers with each key's declared
// default (values set through it are kept in memory) and the core library's data folder.
// Threading: the provider is installed once at start-up; the default one has its own lock.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace IndexEngine {

class IIndexingSettings {
public:
    virtual ~IIndexingSettings() = default;
    virtual std::int32_t GetInteger(const std::string& key) = 0;
    virtual bool GetBoolean(const std::string& key) = 0;
    virtual std::string GetString(const std::string& key) = 0;
    virtual double GetFloat(const std::string& key) = 0;
    virtual void SetInteger(const std::string& key, std::int32_t value) = 0;
    virtual void SetBoolean(const std::string& key, bool value) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual void SetFloat(const std::string& key, double value) = 0;
    // The user data folder with a trailing "/".
    virtual std::string DataFolder() = 0;
};

// The keys' declared defaults; a key without one reads as 0, false or empty. Keys of a
// settings section are written "Section\Key" (the refresh schedules: "Autoupdates\Files\...").
class TDefaultIndexingSettings : public IIndexingSettings {
public:
    TDefaultIndexingSettings();
    std::int32_t GetInteger(const std::string& key) override;
    bool GetBoolean(const std::string& key) override;
    std::string GetString(const std::string& key) override;
    double GetFloat(const std::string& key) override;
    void SetInteger(const std::string& key, std::int32_t value) override;
    void SetBoolean(const std::string& key, bool value) override;
    void SetString(const std::string& key, const std::string& value) override;
    void SetFloat(const std::string& key, double value) override;
    // The core library's data folder unless one was set.
    std::string DataFolder() override;
    void SetDataFolder(const std::string& folder);

private:
    std::mutex m_mutex;
    std::map<std::string, std::int32_t> m_integers;  // booleans as 0 and 1
    std::map<std::string, std::string> m_strings;
    std::map<std::string, double> m_floats;
    std::string m_dataFolder;
};

IIndexingSettings& GetIndexingSettings();
// Installs a provider (not owned); null restores the process-wide default one.
void SetIndexingSettings(IIndexingSettings* settings);

}  // namespace IndexEngine
