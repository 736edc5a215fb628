/*
 * The settings object is a view over the application's configuration: names the configuration
 * knows are read from it and written to it, so a change on either side shows on the other.
 */
#include "app/AppIndexingSettings.h"

#include <gtest/gtest.h>

#include "appconfig/AppConfig.h"
#include "configtest/ConfigTestFolder.h"

namespace App {
namespace {

using AppIndexingSettingsTest = testing::ConfigTest;

TEST_F(AppIndexingSettingsTest, TheQueueReadsTheUsersSettings) {
    TAppIndexingSettings settings;
    EXPECT_EQ(settings.GetInteger("PendingFileIndexInterval"), 10000);
    GetAppConfig().UserSection().SetInteger(UserKeys::PendingFileIndexInterval, 250);
    EXPECT_EQ(settings.GetInteger("PendingFileIndexInterval"), 250);
    // Booleans read as 0 and 1, refresh sections by their path.
    EXPECT_EQ(settings.GetInteger("EnableFileMonitoring"), 1);
    settings.SetBoolean("EnableFileMonitoring", false);
    EXPECT_FALSE(GetAppConfig().UserSection().GetBoolean(UserKeys::EnableFileMonitoring));
    EXPECT_TRUE(settings.GetBoolean("Autoupdates\\Files\\Enabled"));
    // The middle part of the path picks the refresh section and the last part its key.
    settings.SetInteger("Autoupdates\\Thunderbird\\Interval", 3);
    EXPECT_EQ(
        GetAppConfig().GetRefreshSection(kRefreshThunderbird).GetInteger(RefreshKeys::Interval), 3);
    // Keys the configuration does not know keep the queue's own values.
    settings.SetInteger("SomethingElse", 7);
    EXPECT_EQ(settings.GetInteger("SomethingElse"), 7);
    // A path with an unknown section, never stored, reads as 0.
    EXPECT_EQ(settings.GetInteger("Autoupdates\\Nowhere\\Enabled"), 0);
}

}  // namespace
}  // namespace App
