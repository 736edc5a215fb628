// Plug-in components read from and written to the registry.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "PluginRegistryTest.h"
#include "Zem/ZemRegistry.h"
#include "platform/RegistryStore.h"
#include "plugins/GDSPluginInfo.h"

namespace crawlers::plugins {
namespace {

using platform::registry::HKEY_CURRENT_USER;

// The two identifiers differ from the first digit on, so their order as sub-keys is known: 1 comes
// before A.
constexpr char kFirst[] = "{11111111-2222-3333-4444-555555555555}";
constexpr char kSecond[] = "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}";

// Components are built in memory, saved into the store that the base class sets up for each test,
// and read back through TGDSPluginInfo or TGDSPluginInfoList. Tests that need a state Save() does
// not produce change the stored values directly.
class GDSPluginInfoTest : public testing::PluginRegistryTest {
protected:
    // Fills a component in memory; nothing reaches the store until the caller calls Save(). The
    // tests change one saved detail at a time, so a component left out of a list can be traced to
    // that detail.
    static TGDSPluginInfo Component(const char* classID) {
        TGDSPluginInfo info(classID, HKEY_CURRENT_USER, kGDSComponentsKey);
        info.Title = u"Notes indexer";
        info.Description = u"Indexes notes";
        info.Icon = u"notes.png,0";
        info.Enabled = true;
        // Needs more than 32 bits, so a status cut to its low half would come back as 0x23456789
        // and fail the comparison.
        info.Status = 0x123456789LL;
        info.Extensions = {u"note", u"nb"};
        return info;
    }
    // Replaces the extension value of a component that has already been saved. The bytes bypass
    // EncodeExtensions, which lets a test store a list whose count or lengths do not fit its data.
    void WriteRaw(const std::string& key, const std::vector<std::uint8_t>& extension) {
        Zem::TZemRegistry registry(HKEY_CURRENT_USER, platform::registry::KEY_ALL_ACCESS);
        registry.OpenKey(key, false);
        registry.PutData("extension", extension.data(), Zem::TRegistryValueType::rtBinary,
                         static_cast<std::uint32_t>(extension.size()));
    }
};

TEST_F(GDSPluginInfoTest, SavedComponentLoadsBackWithItsProgramIdentifier) {
    TGDSPluginInfo saved = Component(kFirst);
    saved.Save();
    {
        Zem::TZemRegistry classes(platform::registry::HKEY_CLASSES_ROOT,
                                  platform::registry::KEY_ALL_ACCESS);
        // Save() is not relied on for the program identifier: the test writes it under the class's
        // own key in HKEY_CLASSES_ROOT, and it has to be there before Create loads the component.
        classes.OpenKey(std::string("\\CLSID\\") + kFirst + "\\ProgID", true);
        classes.WriteWideString("", u"Notes.Indexer.1");
    }
    const auto loaded = TGDSPluginInfo::Create(kFirst, HKEY_CURRENT_USER, kGDSComponentsKey, true);
    EXPECT_EQ(loaded->GetKeyPath(), std::string(kGDSComponentsKey) + "\\" + kFirst);
    EXPECT_EQ(loaded->Title, saved.Title);
    EXPECT_EQ(loaded->Description, saved.Description);
    EXPECT_EQ(loaded->Icon, saved.Icon);
    EXPECT_TRUE(loaded->Enabled);
    EXPECT_EQ(loaded->Status, 0x123456789LL);
    EXPECT_EQ(loaded->Extensions, saved.Extensions);
    EXPECT_EQ(loaded->ProgID, u"Notes.Indexer.1");

    // Saved without extensions, the value goes.
    saved.Extensions.clear();
    saved.Enabled = false;
    saved.Save();
    // The loaded object still holds two extensions and Enabled set to true from its first load, so
    // the checks below pass only if Load replaces old values instead of adding to them.
    loaded->Load(true);
    EXPECT_TRUE(loaded->Extensions.empty());
    EXPECT_FALSE(loaded->Enabled);
    Zem::TZemRegistry registry(HKEY_CURRENT_USER, platform::registry::KEY_READ);
    registry.OpenKey(saved.GetKeyPath(), false);
    // Looks at the raw value because an absent value and a stored count of zero would both give an
    // empty list after loading.
    EXPECT_FALSE(registry.ValueExists("extension"));
}

TEST_F(GDSPluginInfoTest, ExtensionValueFormat) {
    const std::vector<std::uint8_t> data = EncodeExtensions({u"txt", u"é"});
    // The layout is a 32-bit little-endian count, then for each entry a 32-bit length in bytes and
    // the UTF-16 text without a terminator. Here the count is 2; "txt" takes 3 units, so its
    // length is 6; U+00E9 takes one unit, so its length is 2. That makes 4 + 4 + 6 + 4 + 2 = 20
    // bytes.
    const std::vector<std::uint8_t> expected = {2,   0, 0,   0, 6, 0, 0, 0, 't',  0,
                                                'x', 0, 't', 0, 2, 0, 0, 0, 0xE9, 0};
    EXPECT_EQ(data, expected);
    EXPECT_EQ(DecodeExtensions(data), (std::vector<std::u16string>{u"txt", u"é"}));
    // A count of zero is a valid empty list, unlike a buffer with no bytes at all, which the next
    // test expects to be refused.
    EXPECT_TRUE(DecodeExtensions({0, 0, 0, 0}).empty());
}

TEST_F(GDSPluginInfoTest, DamagedExtensionValueRaisesCodeEleven) {
    // Each entry breaks a different rule of the layout. The odd length is the subtle one: 3 bytes
    // are announced and 3 are present, so a bounds check alone would accept it although they
    // cannot form whole UTF-16 units.
    const std::vector<std::vector<std::uint8_t>> damaged = {
        {},                                      // no count
        {1, 0, 0},                               // short count
        {1, 0, 0, 0},                            // count without entries
        {1, 0, 0, 0, 4, 0, 0, 0, 'a', 0},        // length past the end
        {1, 0, 0, 0, 3, 0, 0, 0, 'a', 0, 'b'},   // odd byte length
        {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},    // count far past the data
        {2, 0, 0, 0, 2, 0, 0, 0, 'a', 0, 1, 0},  // second entry truncated
    };
    for (const auto& data : damaged) {
        try {
            DecodeExtensions(data);
            // Reached when decoding returns normally. An exception of another type is not caught
            // here and fails the test as well.
            ADD_FAILURE() << "accepted " << data.size() << " bytes";
        } catch (const Zem::EZemRegistryWindowsError& error) {
            EXPECT_EQ(error.ErrorCode(), 11u);
        }
    }
}

TEST_F(GDSPluginInfoTest, ListLeavesOutIncompleteAndDamagedComponents) {
    TGDSPluginInfoList empty(HKEY_CURRENT_USER, kGDSComponentsKey);
    // Loading before anything has been saved gives an empty list and no exception.
    empty.Load();
    EXPECT_EQ(empty.Count(), 0u);

    Component(kFirst).Save();
    Component(kSecond).Save();
    const std::string third = "{CCCCCCCC-0000-0000-0000-000000000000}";
    Component(third.c_str()).Save();
    const std::string notAnId = "notes";
    Component(notAnId.c_str()).Save();
    {
        // The second has no "status"; the third a truncated "extension".
        Zem::TZemRegistry registry(HKEY_CURRENT_USER, platform::registry::KEY_ALL_ACCESS);
        registry.OpenKey(std::string(kGDSComponentsKey) + "\\" + kSecond, false);
        // One missing value is enough to leave the whole component out; it is not listed with a
        // default status.
        registry.DeleteValue("status");
    }
    // Announces three entries, then ends after the first entry's length of 2, before its text.
    WriteRaw(std::string(kGDSComponentsKey) + "\\" + third, {3, 0, 0, 0, 2, 0, 0, 0});

    TGDSPluginInfoList list(HKEY_CURRENT_USER, kGDSComponentsKey);
    list.Load();
    // In the store's order of sub-keys (alphabetical).
    ASSERT_EQ(list.Count(), 2u);
    // The name "notes" sorts before the braced identifier because 'n' (0x6E) is less than '{'
    // (0x7B).
    EXPECT_EQ(list[0].ClassID, notAnId);
    EXPECT_EQ(list[1].ClassID, kFirst);
    EXPECT_TRUE(list[0].ProgID.empty());  // not a class identifier

    // A reload reads the store again.
    Zem::TZemRegistry registry(HKEY_CURRENT_USER, platform::registry::KEY_ALL_ACCESS);
    registry.DeleteKey(std::string(kGDSComponentsKey) + "\\" + kFirst);
    // The list still holds two entries here, so a count of 1 shows that Load drops the old ones
    // first.
    list.Load();
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list[0].ClassID, notAnId);
}

TEST_F(GDSPluginInfoTest, MissingComponentKey) {
    // The last argument decides what a missing key means: true makes it an error, false gives an
    // object with its fields at their defaults.
    EXPECT_THROW(TGDSPluginInfo::Create(kFirst, HKEY_CURRENT_USER, kGDSComponentsKey, true),
                 Zem::EZemRegistryWindowsError);
    const auto info = TGDSPluginInfo::Create(kFirst, HKEY_CURRENT_USER, kGDSComponentsKey, false);
    EXPECT_TRUE(info->Title.empty());
    EXPECT_FALSE(info->Enabled);
}

TEST_F(GDSPluginInfoTest, ClassIdentifierText) {
    EXPECT_TRUE(IsClassIDText(kFirst));
    EXPECT_TRUE(IsClassIDText("{abcdef01-2345-6789-abcd-ef0123456789}"));
    // In turn: empty, no braces, last group one digit short, a letter that is not hexadecimal, and
    // an underscore in place of a hyphen.
    for (const char* text :
         {"", "11111111-2222-3333-4444-555555555555", "{11111111-2222-3333-4444-55555555555}",
          "{11111111-2222-3333-4444-55555555555G}", "{11111111_2222-3333-4444-555555555555}"}) {
        EXPECT_FALSE(IsClassIDText(text)) << text;
    }
}

}  // namespace
}  // namespace crawlers::plugins
