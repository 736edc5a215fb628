#include "appconfig/InstallId.h"

#include <gtest/gtest.h>

#include <regex>

#include "Zem/ZemRegistry.h"
#include "configtest/ConfigTestFolder.h"

namespace App {
namespace {

namespace reg = platform::registry;

class InstallIdTest : public testing::ConfigTest {
protected:
    static void WriteMachineValue(const std::string& key, const std::string& name,
                                  const std::string& value) {
        Zem::TZemRegistry registry(reg::HKEY_LOCAL_MACHINE, reg::KEY_ALL_ACCESS);
        registry.OpenKey(key, true);
        registry.WriteString(name, value);
    }
    static std::string ReadMachineValue(const std::string& key, const std::string& name) {
        Zem::TZemRegistry registry(reg::HKEY_LOCAL_MACHINE, reg::KEY_READ);
        return registry.TryOpenKey(key) ? registry.ReadStringDef(name, "") : std::string();
    }
};

TEST_F(InstallIdTest, IsMadeOnceAndKeptInTheBrandsKey) {
    const std::string id = GetInstallID();
    EXPECT_TRUE(std::regex_match(
        id,
        std::regex("\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}")))
        << id;
    EXPECT_NE(id, kFixedInstallID);
    EXPECT_EQ(ReadMachineValue("SOFTWARE\\ZoderizEderer\\Talvoren", "InstallID"), id);
    EXPECT_EQ(GetInstallID(), id);
    EnsureInstallID();
    EXPECT_EQ(GetInstallID(), id);
    CreateInstallID();
    EXPECT_NE(GetInstallID(), id);
}

TEST_F(InstallIdTest, AStoredIdIsKeptAndAnEmptyOneReplaced) {
    WriteMachineValue("SOFTWARE\\ZoderizEderer\\Talvoren", "InstallID", "{kept}");
    EXPECT_EQ(GetInstallID(), "{kept}");
    // An existing value is kept, even an empty one; an id that is empty even then is no id.
    WriteMachineValue("SOFTWARE\\ZoderizEderer\\Talvoren", "InstallID", "");
    EXPECT_EQ(GetInstallID(), kFixedInstallID);
    EXPECT_EQ(ReadMachineValue("SOFTWARE\\ZoderizEderer\\Talvoren", "InstallID"), "");
}

TEST_F(InstallIdTest, EachBrandHasItsOwnId) {
    const std::string ours = GetInstallID();
    WriteBrandingFile("branding.cfg", "\n\n\n\n\n\n\n\n\n\nAcme\n");
    SetBrandingFolderForTesting(m_branding);
    const std::string acme = GetInstallID();
    EXPECT_NE(acme, ours);
    EXPECT_EQ(ReadMachineValue("SOFTWARE\\ZoderizEderer\\Acme", "InstallID"), acme);
}

TEST_F(InstallIdTest, InstalledBrandsAreTheOtherBrandsExistingPrograms) {
    const std::string program = m_root + "bin/acme-program";
    const std::string other = m_root + "bin/Beta-program";
    WriteBrandingFile("../acme-program", "x");
    WriteBrandingFile("../Beta-program", "x");
    WriteMachineValue("SOFTWARE\\ZoderizEderer\\Acme", "Path", program);
    WriteMachineValue("SOFTWARE\\ZoderizEderer\\Beta", "Path", other);
    WriteMachineValue("SOFTWARE\\ZoderizEderer\\Beta2", "Path", other);  // the same file
    WriteMachineValue("SOFTWARE\\ZoderizEderer\\Gone", "Path", m_root + "missing");
    WriteMachineValue("SOFTWARE\\ZoderizEderer\\talvoren", "Path", program);  // this brand
    WriteMachineValue("SOFTWARE\\ZoderizEderer\\Folder", "Path", m_root);
    std::vector<std::string> list;
    GetInstalledBrandNames(list);
    EXPECT_EQ(list, (std::vector<std::string>{program, other}));
}

}  // namespace
}  // namespace App
