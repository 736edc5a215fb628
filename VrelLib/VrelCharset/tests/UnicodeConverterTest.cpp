#include "VrelCharset/UnicodeConverter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace {

using VrelCharset::UnicodeConverter;
using VrelCharset::UnicodeConverterMappings;

UnicodeConverter Load(const std::string& text) {
    std::istringstream stream(text);
    return UnicodeConverter(stream);
}

TEST(UnicodeConverterTest, TextFormat) {
    const UnicodeConverter table = Load(
        "# 0041 : 0043 a comment before any digit\n"
        "  0041 : 0042\n"
        "x0061 : 0062 0063\n"
        "0028 0054 004D 0029 : 2122\n");
    EXPECT_FALSE(table.HasAConversion(0x0043));
    EXPECT_EQ(table.Convert(0x0042), "A");
    EXPECT_EQ(table.Convert(0x0062), "a");
    EXPECT_EQ(table.Convert(0x0063), "a");
    EXPECT_EQ(table.Convert(0x2122), "(TM)");
    EXPECT_EQ(table.MinValue(), 0x0042);
    EXPECT_FALSE(table.HasAConversion(0x0041));
    EXPECT_TRUE(table.HasAConversion(0xFFFF));
    EXPECT_EQ(table.Convert(0x1234), "");
}

TEST(UnicodeConverterTest, Failures) {
    EXPECT_THROW(Load(" : 0042\n"), std::out_of_range);
    std::istringstream failed;
    failed.setstate(std::ios::failbit);
    try {
        UnicodeConverter table(failed);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Could not load character map.");
    }
    const UnicodeConverter empty = Load("?? xyz ??\n\n");
    EXPECT_EQ(empty.MinValue(), 0xFFFF);
    EXPECT_TRUE(empty.HasAConversion(0xFFFF));
    EXPECT_FALSE(empty.HasAConversion(0xFFFE));
    EXPECT_EQ(UnicodeConverter().MinValue(), 0);
}

TEST(UnicodeConverterMappingsTest, BuiltInTable) {
    const UnicodeConverter& latin1 =
        UnicodeConverterMappings::GetInstance()->FindMapping(Vrel::CHARSET_ISO_8859_1);
    EXPECT_TRUE(UnicodeConverterMappings::IsCreated());
    EXPECT_EQ(latin1.Convert(0x2013), "--");
    EXPECT_EQ(latin1.Convert(0x203D), "!");
    EXPECT_EQ(latin1.Convert(0x2014), "---");
    EXPECT_EQ(latin1.Convert(0x2026), "...");
    EXPECT_EQ(latin1.Convert(0x00A0), " ");
    EXPECT_EQ(latin1.Convert(0xFB01), "fi");
    EXPECT_EQ(latin1.MinValue(), 0x0092);
    EXPECT_FALSE(latin1.HasAConversion(0x0041));
    EXPECT_FALSE(latin1.HasAConversion(0x20AC));
    // A second table for the charset leaves the first in force.
    std::istringstream other("0058 : 2013\n");
    UnicodeConverterMappings::GetInstance()->LoadCharacterMapping(Vrel::CHARSET_ISO_8859_1, other);
    EXPECT_EQ(UnicodeConverterMappings::GetInstance()
                  ->FindMapping(Vrel::CHARSET_ISO_8859_1)
                  .Convert(0x2013),
              "--");
    try {
        UnicodeConverterMappings::GetInstance()->FindMapping(Vrel::CHARSET_MAC);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "No character mapping data loaded for this charset");
    }
}

TEST(UnicodeConverterMappingsTest, DuplicateCodesTakeTheLongestThenTheFirst) {
    const UnicodeConverter table =
        Load("0021 : 203D\n003F : 203D\n002D : 2013\n002D 002D : 2013\n");
    EXPECT_EQ(table.Convert(0x203D), "!");
    EXPECT_EQ(table.Convert(0x2013), "--");
}

}  // namespace
