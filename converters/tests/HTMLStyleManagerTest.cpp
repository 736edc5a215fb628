/*
 * Checks how HTMLStyleManager maps font names to a few CSS families and hands out style ids.
 * Styles are defined first and then written as rules through an HTMLGenerator, so the family
 * chosen shows up in the rule's text.
 */
#include "HTMLStyleManager.h"

#include <gtest/gtest.h>

#include "HTMLGenerator.h"
#include "OutputDevice.h"
#include "TestStreams.h"
#include "VrelFile/MemoryBuffer.h"

namespace DudovOduvuzaruvNS {
namespace {

TEST(HTMLStyleManagerTest, FamiliesByNameThenByFlags) {
    struct Case {
        const char* name;
        bool fixedPitch;
        bool serif;
        const char* family;
    };
    // The name decides first, ignoring case and matching anywhere in it ("My Arial"), even against
    // the flags: "Times New Roman" marked as fixed pitch stays times. For unknown names fixed
    // pitch wins over serif.
    const Case cases[] = {
        {"Times New Roman", true, false, "times"}, {"ARIAL Black", false, true, "arial"},
        {"Courier", false, false, "courier new"},  {"My Arial", false, false, "arial"},
        {"Unknown", true, true, "courier new"},    {"Unknown", false, true, "times"},
    };
    for (const Case& c : cases) {
        // A fresh manager per case makes the font's id 0, which the expected ".f0" relies on.
        Vrel::OnTheStack<HTMLStyleManager> styles;
        const unsigned family = styles.DefineFontName(c.name, c.fixedPitch, c.serif);
        styles.DefineFont(family, 10, kNotSet);
        VrelFile::MemoryBuffer buffer(256);
        HTMLGenerator writer(buffer);
        styles.WriteRules(writer);
        EXPECT_EQ(testing::Contents(buffer),
                  std::string(".f0 { font-family:") + c.family + "; font-size:10pt; }\n")
            << c.name;
    }
}

TEST(HTMLStyleManagerTest, IdsAreDenseAndSharedByEqualStyles) {
    Vrel::OnTheStack<HTMLStyleManager> styles;
    const unsigned times = styles.DefineFontName("Times", false, false);
    const unsigned arial = styles.DefineFontName("Arial", false, false);
    EXPECT_EQ(styles.DefineFontName("Times New Roman", false, false), times);
    // An unknown name falls back to a family already defined here, so the count stays at 2.
    styles.DefineFontName("Whatever", false, false);
    EXPECT_EQ(styles.FamilyCount(), 2u);
    EXPECT_EQ(styles.DefineFont(times, 10, 0), 0u);
    EXPECT_EQ(styles.DefineFont(arial, 10, 0), 1u);
    EXPECT_EQ(styles.DefineFont(times, 10, 0), 0u);
    // A style with nothing set gets kNotSet instead of an id and uses none up: the first real row
    // style below is still 0. That also shows rows are counted apart from the two fonts above.
    EXPECT_EQ(styles.TableStyle(kNotSet, kNotSet, kNotSet, kNotSet), kNotSet);
    EXPECT_EQ(styles.RowStyle(kNotSet), kNotSet);
    HTMLStyleManager::CellKey none;
    none.fill(kNotSet);
    EXPECT_EQ(styles.CellStyle(none), kNotSet);
    EXPECT_EQ(styles.RowStyle(20), 0u);
    EXPECT_EQ(styles.RowStyle(30), 1u);
    EXPECT_EQ(styles.RowStyle(20), 0u);
}

}  // namespace
}  // namespace DudovOduvuzaruvNS
