#include "Zem/ComponentVars.h"

#include <gtest/gtest.h>

namespace Zem {
namespace {

TEST(ComponentVarsTest, ExpandsKnownNamesBetweenPercentSigns) {
    TZemComponentVars vars;
    vars.SetValue("APPNAME", "Finder");
    vars.SetValue("appname", "Seeker");  // names ignore case: this replaces the value
    vars.SetValue("Ver", "2");
    const std::pair<std::string, std::string> rows[] = {
        {"About %APPNAME%", "About Seeker"},
        {"50% of %APPNAME%", "50% of Seeker"},
        {"%%APPNAME%", "%Seeker"},
        {"%UNKNOWN% stays", "%UNKNOWN% stays"},
        {"ends with %", "ends with %"},
        {"%appname% %VER%", "Seeker 2"},
        {"", ""},
    };
    for (const auto& [text, expanded] : rows) {
        EXPECT_EQ(vars.Expand(text), expanded) << text;
    }
    EXPECT_EQ(vars.ExpandWide(u"\u00DCber %APPNAME%"), u"\u00DCber Seeker");
    std::u16string wide;
    EXPECT_TRUE(vars.GetValue(u"ver", wide));
    EXPECT_EQ(wide, u"2");
    std::string narrow;
    EXPECT_FALSE(vars.GetValue("none", narrow));
}

}  // namespace
}  // namespace Zem
