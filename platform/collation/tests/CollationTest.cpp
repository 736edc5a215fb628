#include "platform/Collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace platform {
namespace {

class CollationTest : public ::testing::Test {
protected:
    void TearDown() override { SetCollationLocaleOverride(std::nullopt); }

    // The names sorted by their keys, and checked against the comparison.
    static std::vector<std::u16string> SortedByKey(std::vector<std::u16string> names) {
        std::vector<std::pair<std::u16string, std::u16string>> keyed;
        for (const std::u16string& name : names) {
            std::u16string key;
            TextCollation::User().AppendKey(name, key);
            keyed.emplace_back(key, name);
        }
        std::sort(keyed.begin(), keyed.end());
        std::vector<std::u16string> sorted;
        for (std::size_t i = 0; i < keyed.size(); ++i) {
            sorted.push_back(keyed[i].second);
            if (i > 0) {
                EXPECT_LT(TextCollation::User().Compare(keyed[i - 1].second, keyed[i].second), 0);
            }
        }
        return sorted;
    }
};

// Lower-cased names, as the callers pass them. By the French and German rules accented letters
// sort with their base letters and ß as ss; by the C rules every name with a letter beyond
// ASCII comes after z.
TEST_F(CollationTest, NamesSortByTheLocalesRules) {
    const std::vector<std::u16string> names = {u"zoë",   u"ßtraße", u"émile",
                                               u"zebra", u"ørsted", u"emma"};
    struct Case {
        const char* locale;
        bool byCodeUnit;
        std::vector<std::u16string> order;
    };
    const Case cases[] = {
        {"fr_FR.UTF-8", false, {u"émile", u"emma", u"ørsted", u"ßtraße", u"zebra", u"zoë"}},
        {"de_DE.UTF-8@euro", false, {u"émile", u"emma", u"ørsted", u"ßtraße", u"zebra", u"zoë"}},
        {"C", true, {u"emma", u"zebra", u"zoë", u"ßtraße", u"émile", u"ørsted"}},
        {"POSIX", true, {u"emma", u"zebra", u"zoë", u"ßtraße", u"émile", u"ørsted"}},
        {"C.UTF-8", true, {u"emma", u"zebra", u"zoë", u"ßtraße", u"émile", u"ørsted"}},
    };
    for (const Case& c : cases) {
        SetCollationLocaleOverride(c.locale);
        EXPECT_EQ(TextCollation::User().LocaleName(), c.locale);
        EXPECT_EQ(TextCollation::User().ByCodeUnit(), c.byCodeUnit) << c.locale;
        EXPECT_EQ(SortedByKey(names), c.order) << c.locale;
    }
}

// Keys ignore case; accents count; a key that is a prefix of another's text sorts first.
TEST_F(CollationTest, KeysIgnoreCaseButNotAccents) {
    SetCollationLocaleOverride("fr_FR.UTF-8");
    const TextCollation& french = TextCollation::User();
    auto key = [&](std::u16string_view text) {
        std::u16string out = u"kept";
        french.AppendKey(text, out);
        return out.substr(4);
    };
    EXPECT_EQ(key(u"Zebra"), key(u"zebra"));
    EXPECT_EQ(french.Compare(u"ZEBRA", u"zebra"), 0);
    EXPECT_NE(key(u"emile"), key(u"émile"));
    EXPECT_LT(key(u"emile"), key(u"émile"));
    EXPECT_LT(key(u"report"), key(u"report 2"));
    EXPECT_LT(key(u""), key(u"a"));
    // A long text has a long key.
    const std::u16string longer(2000, u'x');
    EXPECT_LT(key(longer), key(longer + u"y"));
    // An unknown locale is the root collation: still by letters, not by code.
    SetCollationLocaleOverride("xx_YY");
    EXPECT_FALSE(TextCollation::User().ByCodeUnit());
    EXPECT_LT(TextCollation::User().Compare(u"émile", u"zebra"), 0);
    // A collation handed out stays usable after the override changed.
    EXPECT_LT(french.Compare(u"émile", u"zebra"), 0);
}

TEST_F(CollationTest, TheEnvironmentNamesTheLocale) {
    ::setenv("LC_ALL", "", 1);
    ::setenv("LC_COLLATE", "de_DE.UTF-8", 1);
    SetCollationLocaleOverride(std::nullopt);
    EXPECT_EQ(TextCollation::User().LocaleName(), "de_DE.UTF-8");
    ::setenv("LC_ALL", "C", 1);
    ::unsetenv("LC_COLLATE");
    SetCollationLocaleOverride(std::nullopt);
    EXPECT_EQ(TextCollation::User().LocaleName(), "C");
    EXPECT_TRUE(TextCollation::User().ByCodeUnit());
}

}  // namespace
}  // namespace platform
