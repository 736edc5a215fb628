// The user's locale as the program sees it: the ANSI code page (the Windows code page of the
// user's language, as Windows would choose it: single-byte, or double-byte for Japanese, Chinese
// and Korean) with conversions between it and UTF-16, and the short date format (order of day,
// month and year, and the separator) of the user's time locale, with the conversions of dates to
// and from short-date text. Thread-safe: the user's values are read once; the test overrides are
// atomic.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// The code page of a locale name ("cs_CZ.UTF-8", "ru", "pt_BR"): 1250 for cs, pl, hu, sk, sl,
// hr, ro; 1251 for ru, uk, bg, sr, be; 1253 el; 1254 tr; 1255 he; 1256 ar, fa; 1257 et, lv,
// lt; 1258 vi; 874 th; 932 ja; 936 zh (zh_CN, zh_SG); 950 zh_TW, zh_HK, zh_MO; 949 ko; 1252
// for every other name ("C" and "POSIX" included).
std::uint32_t AnsiCodePageOfLocale(std::string_view localeName);
// The code page of the user's language ($LC_ALL, else $LC_CTYPE, else $LANG).
std::uint32_t AnsiCodePage();
// Tests pin the code page; nothing restores the user's.
void SetAnsiCodePageOverride(std::optional<std::uint32_t> codePage);

// Double-byte code pages (932, 936, 949, 950): a lead byte and the trail byte after it are one
// character. The trail byte is tested too: a lead byte that ends the text or that is followed
// by a byte outside the code page's trail range stands alone (one character of its own), and
// the byte after it starts the next character, so that a damaged pair never swallows a blank,
// a quotation mark or a parenthesis. Trail bytes are 0x40 and above in every one of them.
bool IsDoubleByteCodePage(std::uint32_t codePage);
bool IsLeadByteOf(std::uint32_t codePage, unsigned char c);
// The codes of 128 and more of a double-byte code page, each entry the code (a single byte, or
// lead byte x 256 + trail byte) in its low half and its UTF-16 unit in its high half, in
// ascending order of the code; empty for any other code page. Constant data: the one copy of
// these tables in the program (the core library's code page streams are made from it).
std::span<const std::uint32_t> DoubleByteCodes(std::uint32_t codePage);
// The number of bytes (1 or 2) of the character that starts at `at` (below text.size()).
std::size_t CharSizeOf(std::uint32_t codePage, std::string_view text, std::size_t at);
// The same for the ANSI code page.
bool IsAnsiLeadByte(unsigned char c);
std::size_t AnsiCharSize(std::string_view text, std::size_t at);

// Conversions through the ANSI code page. A single byte that the code page leaves undefined
// becomes the code unit of its own value; a double-byte code that it leaves undefined, and a
// lead byte that stands alone, become "?"; a character that the code page cannot write becomes
// "?".
char16_t AnsiCharToWide(unsigned char c);
std::u16string AnsiToWide(std::string_view text);
std::string WideToAnsi(std::u16string_view text);
// The same over a named code page (one of those above; any other is taken as 1252).
std::u16string CodePageToWide(std::uint32_t codePage, std::string_view text);
std::string WideToCodePage(std::uint32_t codePage, std::u16string_view text);

// Case and accent folding of a code page's bytes, as the system's comparisons use them: each
// byte's lower case, upper case, and lower case without its accent (ASCII folds A to Z). A
// double-byte code page folds ASCII alone, and its callers leave trail bytes as they are.
struct AnsiCaseTables {
    std::array<unsigned char, 256> lower;
    std::array<unsigned char, 256> upper;
    std::array<unsigned char, 256> base;
};
const AnsiCaseTables& AnsiCaseTablesOf(std::uint32_t codePage);
// Those of AnsiCodePage().
const AnsiCaseTables& CurrentAnsiCaseTables();

enum class DateOrder { kMonthDayYear, kDayMonthYear, kYearMonthDay };

struct ShortDateFormat {
    DateOrder order = DateOrder::kMonthDayYear;
    char separator = '/';
    bool operator==(const ShortDateFormat&) const = default;
};

// The format of a strftime date pattern ("%d.%m.%Y", "%m/%d/%y", "%Y-%m-%d"): the order in
// which day, month and year appear and the first character between two of them; the C
// locale's month/day/year with "/" for a pattern without all three; "/" in place of a
// separator that is not printable ASCII.
ShortDateFormat ShortDateFormatOfPattern(std::string_view pattern);
// The format of the user's time locale ($LC_ALL, else $LC_TIME, else $LANG; the C locale's
// when the locale is not installed).
ShortDateFormat UserShortDateFormat();
// Tests pin the format; nothing restores the user's.
void SetShortDateFormatOverride(std::optional<ShortDateFormat> format);

// A calendar date as short-date text: day and month without leading zeros and a four-digit
// year, or, year first, "yyyy" then two-digit month and day ("2004-01-05").
std::string FormatShortDate(int year, int month, int day, const ShortDateFormat& format);
// The converse: three numbers of at most four digits separated by the format's separator, in
// its order; a year of one or two digits is 20xx below 50 and 19xx from 50. False unless the
// text is exactly that and names a date from 1 to 9999.
bool ParseShortDate(std::string_view text, const ShortDateFormat& format, int& year, int& month,
                    int& day);

}  // namespace platform
