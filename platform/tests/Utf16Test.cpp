#include "platform/Utf16.h"

#include <gtest/gtest.h>

#include "vreltest/Utf8Cases.h"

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

// File names need not be UTF-8: each bad byte was one U+FFFD, so two names that differ in such a
// byte had one location, and the location turned back into another name than the file's.
TEST(Utf16, PathsMapLosslesslyToLocations) {
    struct Case {
        std::string path;
        std::u16string location;
    };
    const Case cases[] = {
        {"/home/a/caf\xC3\xA9.txt", u"/home/a/caf\u00E9.txt"},
        {"/x/\xE9t\xE9", u"/x/\xDCE9t\xDCE9"},  // Latin-1 names
        {"/x/\xFF\xFE", u"/x/\xDCFF\xDCFE"},
        {"/x/\xC3", u"/x/\xDCC3"},                            // truncated sequence
        {"/x/\xE2\x82x", u"/x/\xDCE2\xDC82x"},                // interrupted sequence
        {"/x/\xC0\xAF", u"/x/\xDCC0\xDCAF"},                  // overlong
        {"/x/\xED\xB2\x80", u"/x/\xDCED\xDCB2\xDC80"},        // an encoded U+DC80
        {"/x/\xF0\x9F\x98\x80\x80", u"/x/\U0001F600\xDC80"},  // a pair, then a byte
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::PathToUtf16(c.path), c.location) << c.path;
        EXPECT_EQ(platform::Utf16ToPath(c.location), c.path) << c.path;
    }
    EXPECT_NE(platform::PathToUtf16("/x/\xE9"), platform::PathToUtf16("/x/\xE8"));
    // Every byte string of two bytes comes back as it was.
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const std::string path{static_cast<char>(a), static_cast<char>(b)};
            ASSERT_EQ(platform::Utf16ToPath(platform::PathToUtf16(path)), path) << a << " " << b;
        }
    }
    // Surrogates that no path gives become U+FFFD, as in other text.
    EXPECT_EQ(platform::Utf16ToPath(std::u16string{u'a', char16_t(0xD800), u'b', char16_t(0xDC7F)}),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
}

// ASCII before, after and around other characters, each encoded as it stands.
TEST(Utf16, AsciiRunsAroundOtherCharacters) {
    const struct {
        std::u16string text;
        std::string utf8;
        std::u16string back;  // the decoded bytes
    } cases[] = {
        {u"", "", u""},
        {u"plain words", "plain words", u"plain words"},
        {u"caf\u00e9", "caf\xC3\xA9", u"caf\u00e9"},
        {u"\u00e9t\u00e9 end", "\xC3\xA9t\xC3\xA9 end", u"\u00e9t\u00e9 end"},
        {u"ab\u20ACcd",
         "ab\xE2\x82\xAC"
         "cd",
         u"ab\u20ACcd"},
        {u"x\U0001F600y", "x\xF0\x9F\x98\x80y", u"x\U0001F600y"},
        {std::u16string(u"ab") + static_cast<char16_t>(0xD800) + u"c",
         "ab\xEF\xBF\xBD"
         "c",
         u"ab\uFFFDc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::Utf16ToUtf8(c.text), c.utf8);
        EXPECT_EQ(platform::Utf8ToUtf16(c.utf8), c.back);
    }
}

}  // namespace
