// The settings every index test runs with: Windows-1252 and the short date format yyyy-mm-dd,
// whatever the machine's locale, and the registry store in a folder of the test run's own.
#include <gtest/gtest.h>

#include <memory>

#include "appconfig/AppConfig.h"
#include "platform/Locale.h"
#include "vreltest/SettingsSandbox.h"

namespace {

class SettingsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        platform::SetAnsiCodePageOverride(1252);
        platform::SetShortDateFormatOverride(
            platform::ShortDateFormat{platform::DateOrder::kYearMonthDay, '-'});
        m_settings = std::make_unique<vreltest::SettingsSandbox>("index-settings");
    }
    void TearDown() override {
        App::FreeAppConfig();
        m_settings.reset();
    }

private:
    std::unique_ptr<vreltest::SettingsSandbox> m_settings;
};

[[maybe_unused]] ::testing::Environment* const g_settings =
    ::testing::AddGlobalTestEnvironment(new SettingsEnvironment);

}  // namespace
