#include "platform/Utf16.h"

#include <gtest/gtest.h>

#include "Utf8Cases.h"

namespace {

TEST(Utf16, RoundTripsEveryPlane) {
    const std::u16string text = u"a\u00E9\u20AC\U0001F600z";
    const std::string utf8 = platform::Utf16ToUtf8(text);
    EXPECT_EQ(utf8, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z");
    EXPECT_EQ(platform::Utf8ToUtf16(utf8), text);
}

TEST(Utf16, MalformedInputGivesReplacementCharacters) {
    struct Case {
        std::string utf8;
        std::u16string expected;
    };
    const Case cases[] = {
        {"\x80", u"\uFFFD"},                                // lone continuation byte
        {"a\xC3", u"a\uFFFD"},                              // truncated sequence
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong form
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
        {"\xE2\x82x", u"\uFFFDx"},                          // interrupted sequence
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::Utf8ToUtf16(c.utf8), c.expected);
    }
}

TEST(Utf16, OneReplacementPerMaximalBadPrefix) {
    for (const auto& c : VrelTest::kUtf8Cases) {
        const std::u16string expected = c.wide + (c.tail > 0 ? u"\uFFFD" : u"");
        EXPECT_EQ(platform::Utf8ToUtf16(c.utf8), expected) << c.utf8;
    }
}

TEST(Utf16, LoneSurrogatesBecomeReplacementCharacters) {
    const std::u16string lone = {u'a', char16_t(0xD800), u'b', char16_t(0xDC00)};
    EXPECT_EQ(platform::Utf16ToUtf8(lone),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
}

}  // namespace
