/*
 * Checks the colour functions in three steps: parsing text, writing it back so that it parses to
 * the same value, and resolving system colours to plain RGB. Only the last needs the application,
 * because it reads the palette.
 */
#include "gui/Colors.h"

#include <gtest/gtest.h>

#include "gui/Screen.h"

namespace gui {
namespace {

TEST(ColorsTest, StringToColorReadsNamesAndNumbers) {
    struct Case {
        const char* text;
        std::optional<TColor> expected;
    };
    // Hexadecimal may use all 32 bits, so $80000005 gives the negative value of clWindow, while
    // $1FFFFFFFF needs 33 and is refused.
    const Case cases[] = {
        {"clRed", clRed},
        {"CLRED", clRed},
        {"clWindowText", clWindowText},
        {"clHyperlink", clHyperlink},
        {"clNone", clNone},
        {"$00FF00", 0x00FF00},
        {"$80000005", clWindow},
        {"0x10", 16},
        {"255", 255},
        {"-1", -1},
        {"", std::nullopt},
        {"$", std::nullopt},
        {"12a", std::nullopt},
        {"clNoSuchColour", std::nullopt},
        {"$1FFFFFFFF", std::nullopt},
        {"4294967295", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringToColor(c.text), c.expected) << c.text;
    }
}

TEST(ColorsTest, ColorToStringRoundTrips) {
    for (TColor color : {clRed, clBtnFace, clHoverLink, RGB(1, 2, 3), clNone}) {
        EXPECT_EQ(StringToColor(ColorToString(color)), color) << ColorToString(color);
    }
    // Red is the lowest byte, so RGB(1, 2, 3) is written blue first.
    EXPECT_EQ(ColorToString(RGB(1, 2, 3)), "$00030201");
}

TEST(ColorsTest, SystemColorsResolveFromThePaletteOrAnOverride) {
    EnsureHeadlessApplication();
    EXPECT_EQ(ResolveSystemColor(clRed), clRed);
    EXPECT_EQ(ResolveSystemColor(clNone), 0xFFFFFF);
    EXPECT_FALSE(IsSystemColor(ResolveSystemColor(clWindow)));
    SetSystemColorOverride(5, RGB(10, 20, 30));
    EXPECT_EQ(ResolveSystemColor(clWindow), RGB(10, 20, 30));
    // The override outlives the test unless removed, and later lookups of index 5 would still see
    // it.
    SetSystemColorOverride(5, -1);
    // An index with no meaning resolves to black rather than to a stray value.
    EXPECT_EQ(ResolveSystemColor(SystemColor(0x70)), clBlack);
}

}  // namespace
}  // namespace gui
