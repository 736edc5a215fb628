#include "appconfig/Branding.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "Zem/ErrorLog.h"
#include "configtest/ConfigTestFolder.h"
#include "vcl/Exception.h"

namespace App {
namespace {

class BrandingTest : public testing::ConfigTest {};

TEST_F(BrandingTest, WithoutABrandEveryReaderGivesItsDefault) {
    std::filesystem::remove_all(m_branding);
    EXPECT_EQ(GetBrandingConfigLine(kBrandingAppTitle, "Title"), "Title");
    EXPECT_EQ(GetBrandingConfigFile(kBrandingToolbarIniFile, "none"), "none");
    EXPECT_EQ(GetBaseRegistryKey(), "SOFTWARE\\Talvoren\\ZoderizEderer");
    EXPECT_EQ(GetBrandingCompanyRegistryKey(), "SOFTWARE\\Talvoren\\");
    EXPECT_EQ(GetQuorRegistryKey(), "SOFTWARE\\Talvoren\\ZoderizEderer\\Quor\\");
    EXPECT_EQ(GetInstallIDRegistryKey(), "SOFTWARE\\ZoderizEderer\\Talvoren");
    EXPECT_EQ(GetStartupEventName(), "QuorDesktopSearchStartupEvent");
    EXPECT_EQ(GetSoftwareUpdateAddress(), kDefaultUpdateServer);
    EXPECT_EQ(GetSoftwareUpdatePage(), "sud.aspx");
    EXPECT_EQ(ReadBrandingIniInteger("Application", "SUDOff"), -1);
    EXPECT_EQ(ReadBrandingIniString("Application", "BuildNumber"), "");
    EXPECT_EQ(ReadBrandingUserDataFolder(), "");
    EXPECT_FALSE(BrandingIniSectionExists("Application"));
    for (const auto& brandSwitch : std::vector<std::function<bool()>>{
             GetBrandingButtonsResetDefaultsVisible, IsIEToolbarDisabledByBrand,
             IsFirefoxToolbarDisabledByBrand, IsReportSearchCountEnabled, IsReportActivationEnabled,
             GetBrandingSUDOff, GetBrandingUseLastQueryForWebSearch, IsErrorReportingDisabled,
             IsRememberSearchTermsDisabled, IsHideSystrayIconOptionEnabled}) {
        EXPECT_FALSE(brandSwitch());
    }
    EXPECT_TRUE(IsWelcomePageEnabled());
    EXPECT_TRUE(IsCategoryVisibleByBrand("music"));
    std::vector<std::string> lines;
    EXPECT_FALSE(ReadCategoriesOrder(lines));
    std::uint32_t color = 7;
    EXPECT_FALSE(ReadBrandingColor("Header", color));
    EXPECT_EQ(color, 7u);
    EXPECT_EQ(GetBrandedCheckForUpdateDayDelay(3), 3);
    std::string value;
    EXPECT_FALSE(GetBrandedDefaultSearchCategory(value));
}

TEST_F(BrandingTest, ConfigLinesKeepTheirEscapesAndFallBackToTheDefault) {
    WriteBrandingFile("branding.cfg",
                      "Acme Finder\r\nAcme\r\n\r\nfirst\\nsecond\\rthird\nlast-LF-line\rCR\n");
    EXPECT_EQ(GetBrandingConfigLine(0, "d"), "Acme Finder");
    EXPECT_EQ(GetBrandingConfigLine(1, "d"), "Acme");
    EXPECT_EQ(GetBrandingConfigLine(2, "d"), "d");  // empty line
    EXPECT_EQ(GetBrandingConfigLine(3, "d"), "first\nsecond\rthird");
    EXPECT_EQ(GetBrandingConfigLine(4, "d"), "last-LF-line");
    EXPECT_EQ(GetBrandingConfigLine(5, "d"), "CR");
    EXPECT_EQ(GetBrandingConfigLine(6, "d"), "d");  // past the end
    EXPECT_EQ(GetBrandingConfigLine(-1, "d"), "d");
    EXPECT_EQ(GetBrandingConfigFile(1, "d"), m_branding + "Acme");
}

TEST_F(BrandingTest, ConfigIsReadOncePerProcess) {
    WriteBrandingFile("branding.cfg", "One\n");
    EXPECT_EQ(GetBrandingConfigLine(0, ""), "One");
    WriteBrandingFile("branding.cfg", "Two\n");
    EXPECT_EQ(GetBrandingConfigLine(0, ""), "One");
    EXPECT_EQ(BrandingConfigLoadCount(), 1);
}

// The readers are called from the indexing and crawling threads too: the first requests of
// many threads at once load the file once, and every thread sees the whole list.
TEST_F(BrandingTest, ConcurrentFirstRequestsLoadTheConfigOnce) {
    std::string text;
    for (int i = 0; i < 200; ++i) {
        text += "line " + std::to_string(i) + "\n";
    }
    WriteBrandingFile("branding.cfg", text);
    constexpr int kThreads = 16;
    std::atomic<int> ready{0};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < kThreads) {
                std::this_thread::yield();
            }
            for (int i = 0; i < 200; ++i) {
                const int line = (i + t * 13) % 200;
                if (GetBrandingConfigLine(line, "") != "line " + std::to_string(line)) {
                    wrong.fetch_add(1);
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(BrandingConfigLoadCount(), 1);
}

TEST_F(BrandingTest, DamagedConfigGivesDefaultsAndALogLine) {
    // More than a list of values can be: refused as a whole.
    WriteBrandingFile("branding.cfg", "Acme\n" + std::string((1 << 20) + 10, 'x'));
    const std::int32_t logged = Zem::GetErrorLogCount();
    EXPECT_EQ(GetBrandingConfigLine(0, "Default"), "Default");
    EXPECT_EQ(Zem::GetErrorLogCount(), logged + 1);

    // A folder in the file's place cannot be read.
    std::filesystem::remove(m_branding + "branding.cfg");
    std::filesystem::create_directory(m_branding + "branding.cfg");
    SetBrandingFolderForTesting(m_branding);
    EXPECT_EQ(GetBrandingConfigLine(0, "Default"), "Default");

    // Binary bytes are lines like any other; nothing is lost before them.
    std::filesystem::remove(m_branding + "branding.cfg");
    WriteBrandingFile("branding.cfg", std::string("Acme\n\0\xFF\xFE\n\n", 8));
    SetBrandingFolderForTesting(m_branding);
    EXPECT_EQ(GetBrandingConfigLine(0, "Default"), "Acme");
    EXPECT_EQ(GetBrandingConfigLine(1, "Default"), std::string("\0\xFF\xFE", 3));
    EXPECT_EQ(GetBrandingConfigLine(2, "Default"), "Default");
}

TEST_F(BrandingTest, BaseKeyAndCompanyKeyComeFromTheBrand) {
    const struct {
        const char* setting;
        const char* base;
        const char* company;
    } kCases[] = {
        {"Acme\\Finder\\", "SOFTWARE\\Acme\\Finder", "SOFTWARE\\Acme\\"},
        {"Acme\\Finder", "SOFTWARE\\Acme\\Finder", "SOFTWARE\\Acme\\"},
        {"Acme", "SOFTWARE\\Acme", "SOFTWARE\\Acme\\"},
        {"Acme\\", "SOFTWARE\\Acme", "SOFTWARE\\Acme\\"},
    };
    for (const auto& c : kCases) {
        WriteBrandingFile("branding.ini",
                          std::string("[Application]\nBaseRegistryKey=") + c.setting + "\n");
        EXPECT_EQ(GetBaseRegistryKey(), c.base) << c.setting;
        EXPECT_EQ(GetBrandingCompanyRegistryKey(), c.company) << c.setting;
    }
    EXPECT_EQ(GetDisplayRegistryKey(), "SOFTWARE\\Acme\\Display");
    EXPECT_EQ(GetSearchHistoryRegistryKey(), "SOFTWARE\\Acme\\SearchHistory");
    EXPECT_EQ(GetPopupBlockerRegistryKey(), "SOFTWARE\\Acme\\PopupBlocker");
    EXPECT_EQ(GetCustomExtractorsRegistryKey(), "SOFTWARE\\Acme\\CustomExtractors");
    EXPECT_EQ(GetGooglePluginBridgeRegistryKey(), "SOFTWARE\\Acme\\PluginBridge\\Google");
}

TEST_F(BrandingTest, UpdateAddressGetsAScheme) {
    const struct {
        const char* setting;
        const char* address;
    } kCases[] = {
        {"updates.acme.example", "http://updates.acme.example"},
        {"HTTP://Updates.Acme.example", "HTTP://Updates.Acme.example"},
        {"http://u.example/x", "http://u.example/x"},
        {"https://u.example", "http://https://u.example"},
    };
    for (const auto& c : kCases) {
        WriteBrandingFile("branding.ini",
                          std::string("[Application]\nSUDAddress=") + c.setting + "\nSUDPage=p\n");
        EXPECT_EQ(GetSoftwareUpdateAddress(), c.address) << c.setting;
    }
    EXPECT_EQ(GetSoftwareUpdatePage(), "p");
}

TEST_F(BrandingTest, SwitchesAreTrueOnlyForOne) {
    WriteBrandingFile("branding.ini",
                      "[Application]\nSUDOff=1\nDisableIEToolbar=2\nDisableFireFoxToolbar=yes\n"
                      "DisableWelcomePage=1\nEnableReportSearchCount=01\n");
    EXPECT_TRUE(GetBrandingSUDOff());
    EXPECT_FALSE(IsIEToolbarDisabledByBrand());
    EXPECT_FALSE(IsFirefoxToolbarDisabledByBrand());
    EXPECT_TRUE(IsReportSearchCountEnabled());
    EXPECT_FALSE(IsWelcomePageEnabled());
    EXPECT_EQ(ReadBrandingIniInteger("Application", "DisableFireFoxToolbar"), -1);
}

TEST_F(BrandingTest, ColoursNeedExactlyThreeNumbers) {
    WriteBrandingFile("branding.ini",
                      "[ApplicationColors]\nRed=255,0,0\nMixed= 1, 2 ,3\nTwo=255,0\nFour=1,2,3,4\n"
                      "Words=a,b,c\nEmpty=,,\nNegative=-1,0,0\n");
    const struct {
        const char* name;
        bool valid;
        std::uint32_t color;
    } kCases[] = {
        {"Red", true, 0x0000FF}, {"Mixed", true, 0x030201}, {"Two", false, 0},
        {"Four", false, 0},      {"Words", false, 0},       {"Empty", false, 0},
        {"Negative", false, 0},  {"Missing", false, 0},
    };
    for (const auto& c : kCases) {
        std::uint32_t color = 0xDEAD;
        EXPECT_EQ(ReadBrandingColor(c.name, color), c.valid) << c.name;
        EXPECT_EQ(color, c.valid ? c.color : 0xDEAD) << c.name;
    }
}

TEST_F(BrandingTest, CategoriesOrderIsUsedOnlyWhenComplete) {
    const std::string nine =
        "theweb=0\nMusic=1\npictures=2\nvideos=3\nfiles=4\nfavorites=5\nhistory=6\nemails=7\n";
    const struct {
        std::string section;
        bool used;
    } kCases[] = {
        {nine + "contacts=8\n", true},
        {nine, false},                            // eight lines
        {nine + "music=8\n", false},              // music twice, contacts missing
        {nine + "contacts=8\nextra=9\n", false},  // ten lines
    };
    for (const auto& c : kCases) {
        WriteBrandingFile("branding.ini", "[CategoriesOrder]\n" + c.section);
        std::vector<std::string> lines;
        EXPECT_EQ(ReadCategoriesOrder(lines), c.used) << c.section;
    }
    std::vector<std::string> defaults;
    GetDefaultCategoriesOrder(defaults);
    EXPECT_EQ(defaults, (std::vector<std::string>{"theweb", "music", "pictures", "videos", "files",
                                                  "favorites", "history", "emails", "contacts"}));
}

TEST_F(BrandingTest, SectionsChoicesHelpAndVisibility) {
    WriteBrandingFile("branding.ini",
                      "[InitialIndexing]\nMail=1\nMusic=0\nVideo=2\n"
                      "[HelpMenu]\nSupport=1\nFeedback=0\n"
                      "[Help]\n0=/opt/help/main.html\n3=topic3.html\n7=http://help.example/7\n"
                      "[CategoryVisibility]\nmusic=0\nvideos=1\n"
                      "[Application]\nUpdaterCheckForUpdateDayDelay=9\n"
                      "MainToolbarDefaultSearchCategory=TMusicSearchFrm\n"
                      "UserDataFolder=Acme\\Data\n");
    std::int32_t value = -5;
    EXPECT_TRUE(ReadInitialIndexingChoice("mail", value));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(ReadInitialIndexingChoice("Music", value));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(ReadInitialIndexingChoice("Video", value));
    EXPECT_FALSE(ReadInitialIndexingChoice("Absent", value));
    EXPECT_EQ(value, 0);

    EXPECT_TRUE(IsHelpMenuItemVisible("Support"));
    EXPECT_FALSE(IsHelpMenuItemVisible("Feedback"));
    EXPECT_TRUE(HasBrandingHelpSection());
    EXPECT_EQ(GetBrandedHelpFile(3), GetProgramFolder() + "topic3.html");
    EXPECT_EQ(GetBrandedHelpFile(5), "/opt/help/main.html");
    EXPECT_EQ(GetBrandedHelpFile(7), "http://help.example/7");

    EXPECT_FALSE(IsCategoryVisibleByBrand("Music"));
    EXPECT_TRUE(IsCategoryVisibleByBrand("videos"));
    EXPECT_TRUE(IsCategoryVisibleByBrand("files"));

    EXPECT_EQ(GetBrandedCheckForUpdateDayDelay(3), 9);
    EXPECT_EQ(GetBrandedCheckForUpdateDayDelay(5), 5);
    std::string category;
    EXPECT_TRUE(GetBrandedDefaultSearchCategory(category));
    EXPECT_EQ(category, "TMusicSearchFrm");
    EXPECT_EQ(ReadBrandingUserDataFolder(), "Acme/Data");

    std::vector<std::string> lines;
    EXPECT_TRUE(ReadBrandingIniSection("HelpMenu", lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"Support=1", "Feedback=0"}));
    EXPECT_EQ(ReadBrandingIniSectionLine("HelpMenu", 1), "Feedback=0");
    EXPECT_EQ(ReadBrandingIniSectionLine("HelpMenu", 2), "");
    EXPECT_FALSE(ReadBrandingIniSection("Nothing", lines));
}

TEST_F(BrandingTest, GuidsFromTheBrandOrTheDefault) {
    WriteBrandingFile(
        "branding.ini",
        "[ApplicationCore]\nBrandingGUIDCoRQM={01234567-89ab-CDEF-0123-456789ABCDEF}\n"
        "Bad={01234567-89ab-CDEF-0123-456789ABCDEG}\n");
    platform::GUID guid{};
    ReadBrandingGuid("BrandingGUIDCoRQM", "", guid);
    EXPECT_EQ(guid.Data1, 0x01234567u);
    EXPECT_EQ(guid.Data2, 0x89AB);
    EXPECT_EQ(guid.Data3, 0xCDEF);
    EXPECT_EQ(guid.Data4[0], 0x01);
    EXPECT_EQ(guid.Data4[7], 0xEF);
    ReadBrandingGuid("Missing", "{00000000-0000-0000-C000-000000000046}", guid);
    EXPECT_EQ(guid.Data4[0], 0xC0);
    EXPECT_THROW(ReadBrandingGuid("Bad", "", guid), vcl::EConvertError);
    EXPECT_THROW(ReadBrandingGuid("Missing", "01234567-89ab-CDEF-0123-456789ABCDEF", guid),
                 vcl::EConvertError);
}

TEST_F(BrandingTest, ADamagedIniGivesDefaults) {
    WriteBrandingFile("branding.ini", std::string("\0\xFF[Appl\nSUDOff=1\n[Application\n=\n", 30));
    EXPECT_FALSE(GetBrandingSUDOff());
    EXPECT_EQ(GetBaseRegistryKey(), "SOFTWARE\\Talvoren\\ZoderizEderer");
    std::filesystem::remove(m_branding + "branding.ini");
    std::filesystem::create_directory(m_branding + "branding.ini");
    EXPECT_EQ(ReadBrandingIniInteger("Application", "SUDOff"), -1);
}

TEST_F(BrandingTest, PlaceholdersAreReplacedWithoutCase) {
    WriteBrandingFile("branding.cfg", "\n\n\n\n\n\n\n\n\n\nAcme\n");
    SetLocalAddressLookupForTesting([] { return std::string("192.168.1.20"); });
    EXPECT_EQ(ExpandBrandingPlaceholders("e=%edition% l=%Language% ip=%LOCALIP% x=%EscapedIP% %"),
              "e=Acme l= ip=192.168.1.20 x=192%2E168%2E1%2E20 %");
    EXPECT_EQ(ExpandBrandingPlaceholders("%LOCALIP%%localip%"), "192.168.1.20192.168.1.20");
    // A host name that cannot be resolved gives empty addresses.
    SetLocalAddressLookupForTesting([] { return std::string(); });
    EXPECT_EQ(ExpandBrandingPlaceholders("[%LOCALIP%][%ESCAPEDIP%]"), "[][]");
    // The address is looked up only for a text that names it.
    static int lookups = 0;
    SetLocalAddressLookupForTesting([] {
        ++lookups;
        return std::string("10.0.0.1");
    });
    EXPECT_EQ(ExpandBrandingPlaceholders(""), "");
    EXPECT_EQ(ExpandBrandingPlaceholders("https://h.example/?e=%EDITION%"),
              "https://h.example/?e=Acme");
    EXPECT_EQ(lookups, 0);
    EXPECT_EQ(ExpandBrandingPlaceholders("%escapedip%"), "10%2E0%2E0%2E1");
    EXPECT_EQ(lookups, 1);
    SetLocalAddressLookupForTesting(nullptr);
    EXPECT_EQ(GetStartupEventName(), "Acme_DTS_StartupEvent");
    EXPECT_EQ(GetInstallIDRegistryKey(), "SOFTWARE\\ZoderizEderer\\Acme");
}

TEST_F(BrandingTest, ProgramNameAndPaths) {
    EXPECT_EQ(GetExeNameWithoutExtension(), "appconfig_tests");
    EXPECT_EQ(ResolveBrandingPath("/abs/x"), "/abs/x");
    EXPECT_EQ(ResolveBrandingPath("http://h/x"), "http://h/x");
    EXPECT_EQ(ResolveBrandingPath("HTTP://h/x"), GetProgramFolder() + "HTTP://h/x");
    EXPECT_EQ(ResolveBrandingPath("doc/x.html"), GetProgramFolder() + "doc/x.html");
    SetBrandingFolderForTesting(std::string());
    EXPECT_EQ(GetBrandingFolder(), GetProgramFolder() + "Branding/");
}

}  // namespace
}  // namespace App
