#include "mapi/MailProfiles.h"

#include <gtest/gtest.h>

#include "MapiTestProvider.h"

namespace MailReaders::testing {
namespace {

TEST(MailProfilesTest, OutlookIsConfiguredOnlyAfterItsFirstRun) {
    struct Case {
        const char* what;
        const char* version;
        const char* firstRun;
        bool any;
        bool from2000;
    } cases[] = {
        {"nothing installed", nullptr, nullptr, false, false},
        {"2003 never started", "11.0", "True", false, false},
        {"2003 set up", "11.0", "False", true, true},
        {"other case does not count", "11.0", "false", false, false},
        {"97 set up", "8.0", "False", true, false},
    };
    for (const auto& c : cases) {
        ScratchRegistry registry;
        if (c.version != nullptr) {
            registry.ConfigureOutlook(c.version, c.firstRun);
        }
        EXPECT_EQ(IsOutlookConfiguredAnyVersion(), c.any) << c.what;
        EXPECT_EQ(IsOutlookConfiguredFromVersion(1), c.from2000) << c.what;
    }
    ScratchRegistry registry;
    registry.ConfigureOutlook("10.0");
    EXPECT_FALSE(IsOutlookConfiguredFromVersion(3));
    EXPECT_TRUE(IsOutlookConfiguredFromVersion(2));
    EXPECT_FALSE(IsOutlookConfiguredFromVersion(4));
    EXPECT_TRUE(IsOfficeAppInstalled(3, 2));
    EXPECT_FALSE(IsOfficeAppInstalled(2, 2));
}

TEST(MailProfilesTest, InstalledVersionSkipsAMissingFolder) {
    ScratchRegistry registry;
    EXPECT_EQ(GetInstalledOutlookVersion(), 4);
    registry.Write(platform::registry::HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Microsoft\\Office\\11.0\\Outlook\\InstallRoot",
                   "Path", "/nonexistent/office11");
    registry.Write(platform::registry::HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Microsoft\\Office\\9.0\\Outlook\\InstallRoot",
                   "Path", "/tmp");
    EXPECT_EQ(GetInstalledOutlookVersion(), 1);
}

TEST(MailProfilesTest, MapiApplicationAndDefaultProfile) {
    ScratchRegistry registry;
    EXPECT_FALSE(RegisterMapiApplication("TalvorenDesktopSearch")) << "the key is not created";
    Zem::TZemRegistry check(platform::registry::HKEY_LOCAL_MACHINE, 0x20019);
    EXPECT_FALSE(check.KeyExists("\\SOFTWARE\\Microsoft\\Windows Messaging Subsystem\\MSMapiApps"));
    registry.Write(platform::registry::HKEY_LOCAL_MACHINE,
                   "\\SOFTWARE\\Microsoft\\Windows Messaging Subsystem\\MSMapiApps", "", "");
    EXPECT_TRUE(RegisterMapiApplication("TalvorenDesktopSearch"));
    EXPECT_EQ(GetDefaultMapiProfileName(), "");
    registry.Write(platform::registry::HKEY_CURRENT_USER, "\\Software\\Microsoft\\Windows Messaging Subsystem\\Profiles",
                   "DefaultProfile", "Old");
    EXPECT_EQ(GetDefaultMapiProfileName(), "Old");
    registry.Write(platform::registry::HKEY_CURRENT_USER,
                   "\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles",
                   "DefaultProfile", "Outlook");
    EXPECT_EQ(GetDefaultMapiProfileName(), "Outlook");
}

}  // namespace
}  // namespace MailReaders::testing
