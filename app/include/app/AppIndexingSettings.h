// The indexing settings the queue and its monitors read, taken from the program's configuration:
// a key is a key of the user section by name, "Autoupdates\<category>\<key>" a key of that
// refresh section; a key the configuration does not know reads the queue's own default.
// Thread-safe: the configuration's storage serialises every access.
#pragma once

#include <string>

#include "queue/IndexingSettings.h"

namespace App {

class TAppIndexingSettings : public IndexEngine::IIndexingSettings {
public:
    std::int32_t GetInteger(const std::string& key) override;
    bool GetBoolean(const std::string& key) override;
    std::string GetString(const std::string& key) override;
    double GetFloat(const std::string& key) override;
    void SetInteger(const std::string& key, std::int32_t value) override;
    void SetBoolean(const std::string& key, bool value) override;
    void SetString(const std::string& key, const std::string& value) override;
    void SetFloat(const std::string& key, double value) override;
    std::string DataFolder() override;

private:
    IndexEngine::TDefaultIndexingSettings m_defaults;
};

}  // namespace App
