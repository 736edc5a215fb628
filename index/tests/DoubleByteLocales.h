// The locales of the double-byte code pages (Japanese, Chinese, Korean) for the tests, with
// words whose bytes are the material of the faults that a byte-by-byte reading makes.
#pragma once

#include <string>

#include "platform/Locale.h"

namespace IndexEngine::testing {

// Pins the code page of a locale for one test and gives back the tests' 1252 afterwards.
class LocaleCodePage {
public:
    explicit LocaleCodePage(const char* locale) {
        platform::SetAnsiCodePageOverride(platform::AnsiCodePageOfLocale(locale));
    }
    ~LocaleCodePage() { platform::SetAnsiCodePageOverride(1252); }
    LocaleCodePage(const LocaleCodePage&) = delete;
    LocaleCodePage& operator=(const LocaleCodePage&) = delete;
};

// Trail bytes that are ASCII separators ("\", "|", "@"), letters or an "s"; lead bytes that
// the 8-bit separators list (0x97, 0xBB, 0xA0).
struct LocaleWords {
    const char* locale;
    std::u16string first;
    std::u16string second;
    std::u16string subject;
};

inline const LocaleWords kDoubleByteLocales[] = {
    // Japanese: "software" (so is 83 5C), "display" (hyo is 95 5C), "point" (po is 83 7C).
    {"ja_JP.UTF-8", u"\u30BD\u30D5\u30C8", u"\u8868\u793A", u"\u30DD\u30A4\u30F3\u30C8"},
    // Simplified Chinese: cherry blossom (97 40, BB A8), Chinese, passenger (81 5C).
    {"zh_CN.UTF-8", u"\u685C\u82B1", u"\u4E2D\u6587", u"\u4E57\u5BA2"},
    // Traditional Chinese: function (A5 5C), permission (B3 5C), lid (BB 5C).
    {"zh_TW.UTF-8", u"\u529F\u80FD", u"\u8A31\u53EF", u"\u84CB\u5B50"},
    // Korean: search (BB F6), document, and two syllables of which the second ends in "s".
    {"ko_KR.UTF-8", u"\uAC80\uC0C9", u"\uBB38\uC11C", u"\uAC00\uAC4C"},
};

}  // namespace IndexEngine::testing
