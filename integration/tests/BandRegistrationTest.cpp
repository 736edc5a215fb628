#include "integration/BandRegistration.h"

#include <gtest/gtest.h>

#include <vector>

#include "Zem/ZemRegistry.h"
#include "appconfig/ToolbarConfig.h"
#include "configtest/ConfigTestFolder.h"

namespace Integration {
namespace {

namespace reg = platform::registry;

class BandRegistrationTest : public App::testing::ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        FreeToolbarConfig();
        SetLibraryPathForTesting("/opt/program/libTalvorenDesktopSearchIntegration.so");
    }
    void TearDown() override {
        SetLibraryPathForTesting(std::string());
        FreeToolbarConfig();
        ConfigTest::TearDown();
    }
    static void WriteLayout(const std::vector<std::uint8_t>& bytes) {
        Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
        registry.OpenKey(std::string("\\") + kTaskbarStreamsKey, true);
        registry.PutData("Taskbar", bytes.data(), Zem::TRegistryValueType::rtBinary,
                         static_cast<std::uint32_t>(bytes.size()));
    }
    static std::vector<std::uint8_t> ReadLayout() {
        Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_READ);
        EXPECT_TRUE(registry.TryOpenKey(std::string("\\") + kTaskbarStreamsKey));
        Zem::TRegistryValueType type{};
        std::uint32_t size = 0;
        EXPECT_TRUE(registry.TryGetDataInfo("Taskbar", type, size));
        std::vector<std::uint8_t> bytes(size);
        registry.TryReadBinaryData("Taskbar", bytes.data(), size);
        return bytes;
    }
};

TEST_F(BandRegistrationTest, TheBandRecordIsAppendedOnceToATaskbarLayout) {
    const auto record = DeskBandRecord();
    struct Case {
        const char* name;
        std::size_t size;
        std::uint8_t countByte;
        std::size_t classIdAt;  // 0: the layout does not hold the band
        bool appended;
    };
    const Case cases[] = {
        {"plain", 100, 3, 0, true},
        {"count wraps", 100, 255, 0, true},
        {"band already in it", 100, 3, 40, false},
        {"band at the last offset", 100, 3, 84, false},
        {"short value", 9, 0, 0, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        std::vector<std::uint8_t> layout(row.size, 0x11);
        layout[8] = row.countByte;
        if (row.classIdAt != 0) {
            std::copy(record.begin() + 4, record.begin() + 20,
                      layout.begin() + static_cast<std::ptrdiff_t>(row.classIdAt));
        }
        WriteLayout(layout);
        ActivateDeskBand();
        const std::vector<std::uint8_t> after = ReadLayout();
        if (!row.appended) {
            EXPECT_EQ(after, layout);
            continue;
        }
        ASSERT_EQ(after.size(), row.size + 56);
        EXPECT_EQ(after[8], static_cast<std::uint8_t>(row.countByte + 1));
        EXPECT_EQ(after[row.size], row.countByte);
        EXPECT_TRUE(std::equal(record.begin() + 1, record.end(),
                               after.begin() + static_cast<std::ptrdiff_t>(row.size) + 1));
    }
}

TEST_F(BandRegistrationTest, ANewActivationEntryTakesTheFirstFreeNumber) {
    struct Case {
        std::vector<const char*> existing;
        const char* expected;
    };
    const Case cases[] = {
        {{}, "0001"},
        {{"0001", "0002"}, "0003"},
        {{"0001", "0003"}, "0004"},
    };
    for (const Case& row : cases) {
        Zem::TZemRegistry machine(reg::HKEY_LOCAL_MACHINE, reg::KEY_ALL_ACCESS);
        machine.DeleteKey(std::string("\\") + kRunOnceExKey);
        for (const char* name : row.existing) {
            machine.OpenKey(std::string("\\") + kRunOnceExKey + "\\" + name, true);
            machine.WriteString("Other", "/usr/bin/other|Run|");
            machine.CloseKey();
        }
        RegisterDeskBand(true);
        SCOPED_TRACE(row.expected);
        ASSERT_TRUE(machine.TryOpenKey(std::string("\\") + kRunOnceExKey + "\\" + row.expected));
        EXPECT_EQ(machine.ReadString("ActivateDeskBandOnLoad"), ActivationCommand());
        // The same command in another letter case counts as present.
        machine.WriteString(
            "ActivateDeskBandOnLoad",
            "/OPT/program/libTalvorenDesktopSearchIntegration.so|activatedeskbandonload|");
        EXPECT_TRUE(FindRunOnceExEntry(ActivationCommand()));
        RemoveRunOnceExEntries();
        machine.CloseKey();
        EXPECT_FALSE(machine.KeyExists(std::string("\\") + kRunOnceExKey + "\\" + row.expected));
    }
}

TEST_F(BandRegistrationTest, KeyPermissionsWalkUpToTheNearestExistingKey) {
    {
        Zem::TZemRegistry registry(reg::HKEY_LOCAL_MACHINE, reg::KEY_ALL_ACCESS);
        registry.OpenKey("SOFTWARE\\Present", true);
    }
    EXPECT_TRUE(
        CheckKeyPermissions(reg::HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Present", 0x1000F, false));
    EXPECT_TRUE(
        CheckKeyPermissions(reg::HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Missing\\Deeper", 0x1000F, true));
    EXPECT_THROW(
        CheckKeyPermissions(reg::HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Missing", 0x1000F, false),
        ECheckKeyPermissionsError);
    EXPECT_TRUE(CanRegisterBands());
}

TEST_F(BandRegistrationTest, AWebPageBandIsRegisteredAsAHostedPage) {
    RegisterBand(TBandKind::VerticalBar, "{11111111-2222-3333-4444-555555555555}", "Page", 0,
                 "https://example.org/band");
    Zem::TZemRegistry classes(reg::HKEY_CLASSES_ROOT, reg::KEY_READ);
    ASSERT_TRUE(classes.TryOpenKey(
        "\\CLSID\\{11111111-2222-3333-4444-555555555555}\\Instance\\InitPropertyBag"));
    EXPECT_EQ(classes.ReadString("Url"), "https://example.org/band");
    classes.CloseKey();
    EXPECT_FALSE(
        classes.KeyExists("\\CLSID\\{11111111-2222-3333-4444-555555555555}\\LocalServer32"));
    UnregisterBand("{11111111-2222-3333-4444-555555555555}");
    EXPECT_FALSE(classes.KeyExists("\\CLSID\\{11111111-2222-3333-4444-555555555555}"));
    EXPECT_FALSE(ExplorerBarKeyExists("{11111111-2222-3333-4444-555555555555}"));
}

}  // namespace
}  // namespace Integration
