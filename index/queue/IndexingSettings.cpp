#include "queue/IndexingSettings.h"

#include <atomic>

#include "Zem/AppConfigProvider.h"

namespace IndexEngine {

TDefaultIndexingSettings::TDefaultIndexingSettings()
    : m_integers{
          {"CommitThresholdDocCount", 1000},
          {"CommitThresholdTime", 1800000},
          {"IndexingPausedByUser", 0},
          {"IndexStartupDelay", 5000},
          {"TrayStartupDelay", 300000},
          {"PauseIndexingWhenRunningOnBatteries", 0},
          {"BackgroundIndexingOnlyWhenUserInactive", 1},
          {"BackgroundIndexingInactiveDelay", 120000},
          {"ForegroundIndexingOnlyWhenUserInactive", 1},
          {"ForegroundIndexingInactiveDelay", 5000},
          {"LowResourcesIndexingInactiveDelay", 2000},
          {"BackgroundIndexingOnlyWhenLowCPUUsage", 1},
          {"BackgroundIndexingCPUUsageRefreshDelayWinNT", 1000},
          {"BackgroundIndexingCPUUsageMaxWinNT", 40},
          {"BackgroundIndexingCPUUsageRefreshDelayWin9X", 1000},
          {"BackgroundIndexingCPUUsageMaxWin9X", 99},
          {"BackgroundIndexingCPUUsageSleepTimeWin9X", 150},
          {"EnableFileMonitoring", 1},
          {"PendingFileIndexInterval", 10000},
          {"ForegroundIndexingSleepTimeBetweenItems", 0},
          {"BackgroundIndexingSleepTimeBetweenItems", 0},
      } {
    for (const char* category : {"Files", "Outlook", "OutlookExpress", "Thunderbird", "Eudora",
                                 "Contacts", "FavoritesHistory"}) {
        m_integers[std::string("Autoupdates\\") + category + "\\Enabled"] = 1;
    }
}

std::int32_t TDefaultIndexingSettings::GetInteger(const std::string& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_integers.find(key);
    return it == m_integers.end() ? 0 : it->second;
}

bool TDefaultIndexingSettings::GetBoolean(const std::string& key) {
    return GetInteger(key) != 0;
}

std::string TDefaultIndexingSettings::GetString(const std::string& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_strings.find(key);
    return it == m_strings.end() ? std::string() : it->second;
}

double TDefaultIndexingSettings::GetFloat(const std::string& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_floats.find(key);
    return it == m_floats.end() ? 0.0 : it->second;
}

void TDefaultIndexingSettings::SetFloat(const std::string& key, double value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_floats[key] = value;
}

void TDefaultIndexingSettings::SetInteger(const std::string& key, std::int32_t value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_integers[key] = value;
}

void TDefaultIndexingSettings::SetBoolean(const std::string& key, bool value) {
    SetInteger(key, value ? 1 : 0);
}

void TDefaultIndexingSettings::SetString(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strings[key] = value;
}

std::string TDefaultIndexingSettings::DataFolder() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_dataFolder.empty()) {
            return m_dataFolder;
        }
    }
    return Zem::GetAppConfigProvider().UserDataFolder();
}

void TDefaultIndexingSettings::SetDataFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dataFolder = folder;
    if (!m_dataFolder.empty() && m_dataFolder.back() != '/') {
        m_dataFolder.push_back('/');
    }
}

namespace {
std::atomic<IIndexingSettings*> g_settings{nullptr};
}

IIndexingSettings& GetIndexingSettings() {
    static TDefaultIndexingSettings defaults;
    IIndexingSettings* installed = g_settings.load();
    return installed != nullptr ? *installed : defaults;
}

void SetIndexingSettings(IIndexingSettings* settings) {
    g_settings.store(settings);
}

}  // namespace IndexEngine
