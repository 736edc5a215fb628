#include <gtest/gtest.h>

#include "VrelDetection/CharsetLanguageDetection.h"

namespace {

using VrelDetection::CharsetLanguageDetection;

TEST(LanguageNamesTest, EveryValueHasItsNameAndTheNameGivesItBack) {
    int named = 0;
    for (int value = -1; value <= 36; ++value) {
        const auto language = static_cast<Vrel::LANGUAGE>(value);
        const Vrel::WString& name = CharsetLanguageDetection::LanguageName(language);
        ASSERT_FALSE(name.empty()) << value;
        EXPECT_EQ(CharsetLanguageDetection::LanguageID(name), language) << value;
        ++named;
    }
    EXPECT_EQ(named, 38);
}

TEST(LanguageNamesTest, NamesOfTheTable) {
    const struct {
        Vrel::LANGUAGE language;
        const char16_t* name;
    } cases[] = {
        {Vrel::LANGUAGE_UNSUPPORTED, u"Unsupported"}, {Vrel::LANGUAGE_UNSURE, u"Unsure"},
        {Vrel::LANGUAGE_ENGLISH, u"English"},         {Vrel::LANGUAGE_CATALAN, u"Catalan"},
        {Vrel::LANGUAGE_PORTUGUESE, u"Portuguese"},   {Vrel::LANGUAGE_YIDDISH, u"Yiddish"},
        {Vrel::LANGUAGE_ESPERANTO, u"Esperanto"},     {Vrel::LANGUAGE_DUTCH, u"Dutch"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CharsetLanguageDetection::LanguageName(c.language), c.name);
    }
}

TEST(LanguageNamesTest, LookupIgnoresCaseAndRefusesOtherNames) {
    const struct {
        const char16_t* name;
        Vrel::LANGUAGE expected;
    } cases[] = {
        {u"English", Vrel::LANGUAGE_ENGLISH},  {u"english", Vrel::LANGUAGE_ENGLISH},
        {u"ENGLISH", Vrel::LANGUAGE_ENGLISH},  {u"eNgLiSh", Vrel::LANGUAGE_ENGLISH},
        {u"unsure", Vrel::LANGUAGE_UNSURE},    {u"Klingon", Vrel::LANGUAGE_UNSUPPORTED},
        {u"", Vrel::LANGUAGE_UNSUPPORTED},     {u"English ", Vrel::LANGUAGE_UNSUPPORTED},
        {u"Engl", Vrel::LANGUAGE_UNSUPPORTED},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CharsetLanguageDetection::LanguageID(c.name), c.expected);
    }
}

TEST(LanguageNamesTest, ValueOutsideTheTableHasAnEmptyName) {
    EXPECT_TRUE(CharsetLanguageDetection::LanguageName(static_cast<Vrel::LANGUAGE>(37)).empty());
    EXPECT_TRUE(CharsetLanguageDetection::LanguageName(static_cast<Vrel::LANGUAGE>(-2)).empty());
}

}  // namespace
