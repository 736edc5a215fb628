#include "Zem/WideLowerCase.h"

#include <gtest/gtest.h>

namespace Zem {
namespace {

TEST(WideLowerCaseTest, MapsEachRangeOfTheTableAndOnlyThose) {
    struct Case {
        char16_t in;
        char16_t out;
    };
    const Case cases[] = {
        {u'A', u'a'},   {u'Z', u'z'},   {u'@', u'@'},     {u'[', u'['},     {u'a', u'a'},
        {0xC0, 0xE0},   {0xD6, 0xF6},   {0xD7, 0xD7},     {0xD8, 0xF8},     {0xDE, 0xFE},
        {0xDF, 0xDF},   {0x100, 0x101}, {0x101, 0x101},   {0x136, 0x137},   {0x138, 0x138},
        {0x139, 0x13A}, {0x147, 0x148}, {0x148, 0x148},   {0x149, 0x149},   {0x14A, 0x14B},
        {0x176, 0x177}, {0x178, 0x178}, {0x179, 0x17A},   {0x17D, 0x17E},   {0x17F, 0x17F},
        {0x4D4, 0x4D5}, {0x410, 0x410}, {0xFF21, 0xFF41}, {0xFF3A, 0xFF5A}, {0xFF3B, 0xFF3B},
    };
    for (const Case& c : cases) {
        char16_t unit = c.in;
        WideCharToLower(unit);
        EXPECT_EQ(static_cast<int>(unit), static_cast<int>(c.out)) << std::hex << int(c.in);
    }
}

TEST(WideLowerCaseTest, LowerCasesAWholeString) {
    EXPECT_EQ(WideLowerCase(u"HeLLo \u00C9T\u00C9 \u0100"), u"hello \u00E9t\u00E9 \u0101");
    EXPECT_EQ(WideLowerCase(u""), u"");
}

}  // namespace
}  // namespace Zem
