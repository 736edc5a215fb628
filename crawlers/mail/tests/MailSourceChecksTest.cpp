#include "crawlers/mail/MailSourceChecks.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "Zem/ZemRegistry.h"
#include "platform/RegistryStore.h"
#include "vreltest/SettingsSandbox.h"

namespace Crawlers {
namespace {

namespace reg = platform::registry;

class MailSourceChecksTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_settings = std::make_unique<vreltest::SettingsSandbox>("mail-checks");
        m_root = m_settings->Root();
    }
    void TearDown() override { m_settings.reset(); }
    static void Write(reg::HKEY root, const std::string& key, const std::string& name,
                      const std::string& value) {
        Zem::TZemRegistry registry(root, reg::KEY_ALL_ACCESS);
        registry.OpenKey(key, true);
        registry.WriteString(name, value);
    }
    // An identity whose store root holds a folder database.
    void MakeIdentity(bool withFolders) {
        Write(reg::HKEY_CURRENT_USER, "Identities", "Default User ID", "{A}");
        Write(reg::HKEY_CURRENT_USER, "Identities\\{A}", "Username", "Main Identity");
        Write(reg::HKEY_CURRENT_USER, "Identities\\{A}\\Software\\Microsoft\\Outlook Express\\5.0",
              "Store Root", m_root + "store");
        std::filesystem::create_directories(m_root + "store");
        if (withFolders) {
            std::ofstream(m_root + "store/Folders.dbx") << "x";
        }
    }

    std::unique_ptr<vreltest::SettingsSandbox> m_settings;
    std::string m_root;
};

TEST_F(MailSourceChecksTest, OutlookExpressVersionEntries) {
    struct Case {
        const char* current;
        std::int32_t major;
        std::int32_t minor;
    } cases[] = {{"6,00,2900,5512", 6, 0}, {"5,6", 5, 6}, {"x,7", 0, 7}, {"4", 4, 0}, {"", 0, 0}};
    for (const Case& c : cases) {
        Write(reg::HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Microsoft\\Outlook Express\\Version Info",
              "Current", c.current);
        std::int32_t major = -1;
        std::int32_t minor = -1;
        GetOutlookExpressVersion(major, minor);
        EXPECT_EQ(major, c.major) << c.current;
        EXPECT_EQ(minor, c.minor) << c.current;
    }
}

TEST_F(MailSourceChecksTest, OutlookExpressNeedsVersionFiveIdentityAndFolders) {
    EXPECT_FALSE(IsOutlookExpressAvailable());
    MakeIdentity(false);
    Write(reg::HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Microsoft\\Outlook Express\\Version Info",
          "Current", "6,00");
    EXPECT_FALSE(IsOutlookExpressAvailable());
    std::ofstream(m_root + "store/Folders.dbx") << "x";
    EXPECT_TRUE(IsOutlookExpressAvailable());
    Write(reg::HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Microsoft\\Outlook Express\\Version Info",
          "Current", "4,72");
    EXPECT_FALSE(IsOutlookExpressAvailable());
}

TEST_F(MailSourceChecksTest,
       TheAddressBookNeedsVersionInfoItsLibraryAndTheDefaultIdentitysFolders) {
    const auto version = [](const char* current) {
        Write(reg::HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Microsoft\\Outlook Express\\Version Info",
              "Current", current);
    };
    const auto library = [](const std::string& file) {
        Write(reg::HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Microsoft\\WAB\\DLLPath", "", file);
    };
    EXPECT_FALSE(IsAddressBookAvailable());
    MakeIdentity(true);
    version("6,00");
    EXPECT_FALSE(IsAddressBookAvailable()) << "no library named";
    library(m_root + "wab32.dll");
    EXPECT_FALSE(IsAddressBookAvailable()) << "the library file is missing";
    std::ofstream(m_root + "wab32.dll") << "x";
    EXPECT_TRUE(IsAddressBookAvailable());
    // Any version information will do: the book does not need the mail reader's version 5.
    version("4,72");
    EXPECT_TRUE(IsAddressBookAvailable());
    std::filesystem::remove(m_root + "store/Folders.dbx");
    EXPECT_FALSE(IsAddressBookAvailable()) << "the default identity has no folder database";
}

TEST_F(MailSourceChecksTest, NoOutlookHere) {
    EXPECT_FALSE(IsOutlookAvailable());
}

}  // namespace
}  // namespace Crawlers
