#include "Zem/ZemRegistry.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "ScratchFolder.h"

namespace Zem {
namespace {

namespace reg = platform::registry;

class ZemRegistryTest : public Zem::testing::RegistryTest {
protected:
    TZemRegistry m_registry{reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS};
};

TEST_F(ZemRegistryTest, TypedValuesRoundTrip) {
    m_registry.OpenKey("Software\\Zem\\Test", true);
    m_registry.WriteInteger("Int", -7);
    m_registry.WriteBool("Bool", true);
    m_registry.WriteInt64("Big", 0x123456789ABCLL);
    m_registry.WriteString("Text", "caf\xC3\xA9");
    m_registry.WriteWideString("Wide", u"\u4E2D\U0001F600");
    const double pi = 3.141592653589793;
    m_registry.PutData("Float", &pi, TRegistryValueType::rtBinary, 8);

    TZemRegistry other(reg::HKEY_CURRENT_USER, reg::KEY_READ);
    other.OpenKey("\\Software\\Zem\\Test", false);
    std::int32_t i = 0;
    EXPECT_TRUE(other.TryReadInteger("Int", i));
    EXPECT_EQ(i, -7);
    EXPECT_TRUE(other.ReadBool("Bool"));
    EXPECT_EQ(other.ReadInt64("Big"), 0x123456789ABCLL);
    EXPECT_EQ(other.ReadString("Text"), "caf\xC3\xA9");
    EXPECT_EQ(other.ReadWideString("Text"), u"caf\u00E9");
    EXPECT_EQ(other.ReadWideString("Wide"), u"\u4E2D\U0001F600");
    EXPECT_EQ(other.ReadFloatDef("Float", 0), pi);
    EXPECT_EQ(other.ReadIntegerDef("Missing", 42), 42);
    EXPECT_FALSE(other.TryReadInteger("Missing", i));
    try {
        other.ReadString("Missing");
        FAIL();
    } catch (const EZemRegistryWindowsError& e) {
        EXPECT_EQ(e.ErrorCode(), 2u);
    }
}

TEST_F(ZemRegistryTest, TypeAndSizeMismatchesNameTheActualType) {
    m_registry.OpenKey("Software\\Zem", true);
    m_registry.WriteString("Text", "12");
    std::uint8_t four[4] = {1, 2, 3, 4};
    m_registry.PutData("Four", four, TRegistryValueType::rtBinary, 4);
    std::int32_t i;
    try {
        m_registry.TryReadInteger("Text", i);
        FAIL();
    } catch (const EZemRegistryTypeMismatch& e) {
        EXPECT_EQ(e.ActualType(), TRegistryValueType::rtString);
        EXPECT_NE(e.Message().find("rtString"), std::string::npos);
    }
    EXPECT_THROW(m_registry.ReadFloatDef("Four", 0), EZemRegistryTypeMismatch);
    EXPECT_THROW(m_registry.ReadIntegerDef("Text", 1), EZemRegistryTypeMismatch);
    EXPECT_EQ(m_registry.ReadIntegerSafe("Text", 5), 5);
    EXPECT_EQ(m_registry.ReadIntegerSafe("Missing", 6), 6);
    EXPECT_EQ(m_registry.ReadStringSafe("Four", "d"), "d");

    // An access error: a key opened for setting values only cannot be queried.
    TZemRegistry writer(reg::HKEY_CURRENT_USER, reg::KEY_SET_VALUE);
    writer.OpenKey("Software\\Zem", false);
    EXPECT_EQ(writer.ReadIntegerSafe("Text", 8), 8);
}

TEST_F(ZemRegistryTest, StringsEndAtTheirFirstZeroAndExpandOnRequest) {
    m_registry.OpenKey("Software\\Zem", true);
    const char withZero[] = "abc\0def";
    m_registry.PutData("Zero", withZero, TRegistryValueType::rtString, sizeof withZero);
    EXPECT_EQ(m_registry.ReadString("Zero"), "abc");
    ::setenv("ZEM_TEST_HOME", "/home/zem", 1);
    const char expandable[] = "%ZEM_TEST_HOME%/x %ZEM_NOT_SET%";
    m_registry.PutData("Exp", expandable, TRegistryValueType::rtExpandString, sizeof expandable);
    EXPECT_EQ(m_registry.ReadString("Exp", true), "/home/zem/x %ZEM_NOT_SET%");
    EXPECT_EQ(m_registry.ReadString("Exp", false), expandable);
    EXPECT_EQ(m_registry.ReadWideString("Exp", true), u"/home/zem/x %ZEM_NOT_SET%");
}

TEST_F(ZemRegistryTest, PathsAreRelativeToTheCurrentKeyUnlessAbsolute) {
    m_registry.OpenKey("A", true);
    m_registry.OpenKey("B", true);
    EXPECT_EQ(m_registry.GetCurrentPath(), "A\\B");
    m_registry.OpenKey("\\C", true);
    EXPECT_EQ(m_registry.GetCurrentPath(), "C");
    EXPECT_TRUE(m_registry.KeyExists("\\A\\B"));
    EXPECT_FALSE(m_registry.KeyExists("\\C\\B"));
    EXPECT_FALSE(m_registry.TryOpenKey("\\Nowhere"));
    try {
        m_registry.OpenKey("\\Nowhere", false);
        FAIL();
    } catch (const EZemRegistryWindowsError& e) {
        EXPECT_EQ(e.ErrorCode(), 2u);
    }
}

TEST_F(ZemRegistryTest, DeleteKeyRemovesNestedKeysAndClosesTheCurrentKeyInside) {
    m_registry.OpenKey("\\Top\\Mid\\Leaf", true);
    m_registry.WriteInteger("v", 1);
    m_registry.OpenKey("\\Top\\Other", true);
    m_registry.OpenKey("\\Top\\Mid\\Leaf", false);
    EXPECT_TRUE(m_registry.DeleteKey("\\Top"));
    EXPECT_FALSE(m_registry.HasCurrentKey());
    EXPECT_FALSE(m_registry.KeyExists("\\Top"));
    EXPECT_FALSE(m_registry.DeleteKey("\\Top"));

    m_registry.OpenKey("\\Keep", true);
    m_registry.OpenKey("\\Gone\\Sub", true);
    m_registry.OpenKey("\\Keep", false);
    EXPECT_TRUE(m_registry.DeleteKey("\\Gone"));
    EXPECT_TRUE(m_registry.HasCurrentKey());
}

TEST_F(ZemRegistryTest, EnumeratesNamesAndStreams) {
    m_registry.OpenKey("\\E", true);
    m_registry.OpenKey("\\E\\K1", true);
    m_registry.OpenKey("\\E\\K2", true);
    m_registry.OpenKey("\\E", false);
    m_registry.WriteInteger("V1", 1);
    vcl::TMemoryStream data;
    data.WriteBuffer("\x00\x01\x02", 3);
    m_registry.WriteBinaryStream("V2", data, false);
    vcl::TStringList keys;
    m_registry.GetKeyNames(keys);
    EXPECT_EQ(keys.GetTextStr(), "K1\r\nK2\r\n");
    vcl::TStringList values;
    m_registry.GetValueNames(values);
    EXPECT_EQ(values.GetTextStr(), "V1\r\nV2\r\n");
    EXPECT_TRUE(m_registry.HasSubKeys());
    vcl::TMemoryStream back;
    back.WriteBuffer("x", 1);
    EXPECT_TRUE(m_registry.TryReadBinaryStream("V2", back));
    EXPECT_EQ(back.GetSize(), 4);  // appended at the position
    EXPECT_EQ(std::string(static_cast<const char*>(back.Memory()), 4), std::string("x\0\1\2", 4));
    EXPECT_TRUE(m_registry.DeleteValue("V1"));
    EXPECT_FALSE(m_registry.DeleteValue("V1"));
    EXPECT_FALSE(m_registry.ValueExists("V1"));
}

TEST(RegistryValueTypeTest, MapsBothWays) {
    EXPECT_EQ(RegistryValueTypeToRegType(TRegistryValueType::rtInt64), 11u);
    EXPECT_EQ(RegTypeToRegistryValueType(7), TRegistryValueType::rtStringList);
    EXPECT_EQ(RegTypeToRegistryValueType(5), TRegistryValueType::rtUnknown);
    EXPECT_EQ(RegTypeToRegistryValueType(0), TRegistryValueType::rtUnknown);
}

}  // namespace
}  // namespace Zem
