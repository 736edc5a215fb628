// The settings every index test runs with: Windows-1252 and the short date format yyyy-mm-dd,
// whatever the machine's locale, and the registry store in a folder of the test run's own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "appconfig/AppConfig.h"
#include "platform/Locale.h"
#include "platform/RegistryStore.h"

namespace {

class SettingsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        platform::SetAnsiCodePageOverride(1252);
        platform::SetShortDateFormatOverride(
            platform::ShortDateFormat{platform::DateOrder::kYearMonthDay, '-'});
        std::string pattern = ::testing::TempDir() + "index-settings-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        platform::registry::SetStoreFolder(m_folder);
    }
    void TearDown() override {
        App::FreeAppConfig();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

private:
    std::string m_folder;
};

[[maybe_unused]] ::testing::Environment* const g_settings =
    ::testing::AddGlobalTestEnvironment(new SettingsEnvironment);

}  // namespace
