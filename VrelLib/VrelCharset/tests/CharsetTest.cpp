/*
 * Checks charset lookup by name and number, the readers that turn bytes into the internal wide
 * form, the writers that turn it back, and the chains built from both. Most tests pass a function
 * or a ConversionClass to the Convert helper and compare two results: the bytes written and the
 * count of input bytes used. The used count matters as much as the output, because a caller
 * resumes from it when the output room runs out or a character is incomplete. Expected wide text
 * goes through Wide, so both sides are compared as bytes.
 */
#include "VrelCharset/Charset.h"

#include <gtest/gtest.h>

#include <string>

#include "ConvertHelpers.h"
#include "vreltest/Utf8Cases.h"

namespace {

using namespace VrelCharset::Conv;
using VrelTest::Convert;
using VrelTest::Wide;

TEST(CharsetNamesTest, IdentifiersAndNames) {
    const struct {
        const char16_t* name;
        Vrel::CHARSET id;
    } cases[] = {
        {u"Latin 1", Vrel::CHARSET_ISO_8859_1},
        {u"latin 1", Vrel::CHARSET_ISO_8859_1},
        {u"ISO-8559-1", Vrel::CHARSET_ISO_8859_1},
        {u"iso-8559-1", Vrel::CHARSET_ISO_8859_1},
        {u"UNICODE", Vrel::CHARSET_UCS2LE},
        {u"UCS2", Vrel::CHARSET_UCS2LE},
        {u"utf8", Vrel::CHARSET_UTF8},
        {u"Utf-8", Vrel::CHARSET_UTF8},
        {u"MacRomanEncoding", Vrel::CHARSET_MAC},
        {u"windows-1252", Vrel::CHARSET_CP1252},
        {u"Unsure", Vrel::CHARSET_UNSUPPORTED},
        {u"", Vrel::CHARSET_UNSUPPORTED},
        {u"Unsupported", Vrel::CHARSET_UNSUPPORTED},
    };
    for (const auto& c : cases) {
        // The lookup ignores case, and a name it does not know gives CHARSET_UNSUPPORTED instead
        // of an error, as does the empty name.
        EXPECT_EQ(CharsetID(c.name), c.id);
    }
    EXPECT_EQ(CharsetName(Vrel::CHARSET_UCS2), u"UCS2");
    EXPECT_EQ(CharsetName(Vrel::CHARSET_UCS2LE), u"UCS2LE");
    // This name does not lead back to its identifier: CharsetID gives CHARSET_UNSUPPORTED for
    // "Unsure".
    EXPECT_EQ(CharsetName(Vrel::CHARSET_UNSURE), u"Unsure");
    // A number without a name gives an empty string, so callers can ask about identifiers outside
    // the enumeration.
    EXPECT_EQ(CharsetName(static_cast<Vrel::CHARSET>(12345)), u"");
}

TEST(CharsetNamesTest, Predicates) {
    for (int id : {1, 2, 3, 437, 850, 1200, 1201, 1210, 1211, 1250, 1252, 10000, 20127, 28591,
                   28592, 65001, 65010}) {
        EXPECT_TRUE(IsImplemented(static_cast<Vrel::CHARSET>(id))) << id;
    }
    for (int id : {-1, 0, 1251, 65000}) {
        EXPECT_FALSE(IsImplemented(static_cast<Vrel::CHARSET>(id))) << id;
    }
    // UTF-16 does not count as the wide form although its units are 16 bits: its writer puts a
    // byte order mark first and the high byte of a unit before the low one.
    EXPECT_FALSE(IsWCCS(Vrel::CHARSET_UTF16));
    EXPECT_FALSE(IsWCCS(Vrel::CHARSET_UTF8));
    EXPECT_TRUE(IsWCCS(Vrel::CHARSET_UCS2LE));
    EXPECT_TRUE(IsWCCS(Vrel::CHARSET_UNSUPPORTED));
    // An identifier without a conversion counts as wide. This agrees with the functions chosen for
    // unknown charsets, which copy their input unchanged.
    EXPECT_TRUE(IsWCCS(static_cast<Vrel::CHARSET>(1251)));
}

struct ReadCase {
    Vrel::CHARSET charset;
    std::string in;
    std::u16string units;
    std::uint32_t used;
};

// Malformed UTF-8 and UTF-16 gives U+FFFD; characters beyond the BMP are surrogate pairs.
TEST(UnicodeFormsTest, Reading) {
    // Literals are split after an escape such as "\xC3" because a following "A" would be taken as
    // another hexadecimal digit, and those with zero bytes carry an explicit length. A broken
    // UTF-8 sequence costs one U+FFFD for its valid start: F0 9F before "A" gives one, while E0 80
    // 80 gives three, since 80 cannot follow E0. Without a mark UTF-16 is read high byte first; in
    // UCS-2 a mark in mid-text switches the order and leaves no unit, so 00 41 FF FE 42 00 reads
    // as "AB".
    const ReadCase cases[] = {
        {Vrel::CHARSET_UTF8, "\xC3\xA9", u"\u00E9", 2},
        {Vrel::CHARSET_UTF8,
         "\xC3"
         "A",
         u"\uFFFD"
         "A",
         2},
        {Vrel::CHARSET_UTF8, "a\xC3", u"a", 1},
        {Vrel::CHARSET_UTF8, "\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD", 3},
        {Vrel::CHARSET_UTF8, "\xF0\x9F\x98\x80", u"\U0001F600", 4},
        {Vrel::CHARSET_UTF8, "\xF0\x9F\x98", u"", 0},
        {Vrel::CHARSET_UTF8,
         "\xF0\x9F"
         "A",
         u"\uFFFD"
         "A",
         3},
        {Vrel::CHARSET_UTF8, "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", 3},
        {Vrel::CHARSET_UTF8, "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", 4},
        {Vrel::CHARSET_UTF8, "\xFF\xFE", u"\uFFFD\uFFFD", 2},
        {Vrel::CHARSET_UTF16,
         std::string("\xFF\xFE"
                     "A\0",
                     4),
         u"A", 4},
        {Vrel::CHARSET_UTF16, std::string("\xFE\xFF\0A", 4), u"A", 4},
        {Vrel::CHARSET_UTF16, std::string("\xD8\x3D\xDE\0", 4), u"\U0001F600", 4},
        {Vrel::CHARSET_UTF16, std::string("\xD8\x3D\0A", 4),
         u"\uFFFD"
         "A",
         4},
        {Vrel::CHARSET_UTF16, "\xD8\x3D", u"", 0},
        {Vrel::CHARSET_UTF16, std::string("\xDE\0", 2), u"\uFFFD", 2},
        {Vrel::CHARSET_UCS2,
         std::string("\0A\xFF\xFE"
                     "B\0",
                     6),
         u"AB", 6},
        {Vrel::CHARSET_UCS2, "\xD8\x3D", u" ", 2},
        {Vrel::CHARSET_UCS2BE, std::string("\0A\xDC\0", 4), u"A ", 4},
        {Vrel::CHARSET_UCS4, std::string("\0\0\0A\0\x01\xF6\0", 8), u"A\U0001F600", 8},
        {Vrel::CHARSET_UCS4,
         std::string("\xFF\xFE\0\0"
                     "A\0\0\0",
                     8),
         u"A", 8},
        {Vrel::CHARSET_UCS4, std::string("\0\0\0", 3), u"", 0},
    };
    for (const ReadCase& c : cases) {
        const auto result = Convert(MbToWcConversionFunction(c.charset), c.in);
        EXPECT_EQ(result.bytes, Wide(c.units)) << c.charset << " " << c.in;
        // An incomplete character at the end must not be counted: "a" followed by C3 uses 1 byte,
        // so the caller can offer C3 again with the bytes that follow.
        EXPECT_EQ(result.used, c.used) << c.charset << " " << c.in;
    }
}

// The reading function decodes as every decoder of the system and leaves an unfinished
// sequence at the end for the next call.
TEST(UnicodeFormsTest, Utf8ReadsAsEveryDecoderOfTheSystem) {
    for (const auto& c : VrelTest::kUtf8Cases) {
        const auto result = Convert(MbToWcConversionFunction(Vrel::CHARSET_UTF8), c.utf8);
        EXPECT_EQ(result.bytes, Wide(c.wide)) << c.utf8;
        // The tail is the length of the unfinished sequence at the end, which stays unused.
        EXPECT_EQ(result.used, c.utf8.size() - c.tail) << c.utf8;
    }
}

struct WriteCase {
    Vrel::CHARSET charset;
    std::u16string units;
    std::string bytes;
};

TEST(UnicodeFormsTest, Writing) {
    // Unpaired surrogates become EF BF BD in UTF-8 but a space in UCS-2. U+FFFE is replaced by a
    // space in the 16-bit and 32-bit forms, because its bytes would read as a mark of the opposite
    // order. In UTF-16 such a leading space comes out before the mark, which then precedes "A".
    const WriteCase cases[] = {
        {Vrel::CHARSET_UTF8, u"A\u00E9\u20AC", "A\xC3\xA9\xE2\x82\xAC"},
        {Vrel::CHARSET_UTF8, u"\U0001F600", "\xF0\x9F\x98\x80"},
        {Vrel::CHARSET_UTF8,
         u"\xD83D"
         "A",
         "\xEF\xBF\xBD"
         "A"},
        {Vrel::CHARSET_UTF16, u"AB", std::string("\xFE\xFF\0A\0B", 6)},
        {Vrel::CHARSET_UTF16, u"\U0001F600", std::string("\xFE\xFF\xD8\x3D\xDE\0", 6)},
        {Vrel::CHARSET_UTF16,
         u"\uFFFE"
         "A",
         std::string("\0 \xFE\xFF\0A", 6)},
        {Vrel::CHARSET_UCS2, u"A\uFFFE\xD800", std::string("\0A\0 \0 ", 6)},
        {Vrel::CHARSET_UCS2BE, u"A\xDC00", std::string("\0A\0 ", 4)},
        {Vrel::CHARSET_UCS4, u"A\U0001F600", std::string("\0\0\0A\0\x01\xF6\0", 8)},
        {Vrel::CHARSET_UCS4, u"\uFFFE", std::string("\0\0\0 ", 4)},
    };
    for (const WriteCase& c : cases) {
        const auto result = Convert(WcToMbConversionFunction(c.charset), Wide(c.units));
        EXPECT_EQ(result.bytes, c.bytes) << c.charset;
        // Replaced units count as used too, at two bytes per unit.
        EXPECT_EQ(result.used, c.units.size() * 2) << c.charset;
    }
}

TEST(UnicodeFormsTest, UnitsThatDoNotFitStayUnused) {
    // A pair needs four bytes of room, a UTF-8 sequence all its bytes.
    auto pair = Convert(MbToWcConversionFunction(Vrel::CHARSET_UTF8), "a\xF0\x9F\x98\x80", 4);
    // The "a" takes two of the four bytes of room, and the two that are left cannot hold the pair.
    EXPECT_EQ(pair.bytes, Wide(u"a"));
    EXPECT_EQ(pair.used, 1u);
    auto euro = Convert(WcToMbConversionFunction(Vrel::CHARSET_UTF8), Wide(u"a\u20AC"), 3);
    // One byte goes to "a", and the euro sign needs three where two are left. The used count is 2
    // because the input is wide.
    EXPECT_EQ(euro.bytes, "a");
    EXPECT_EQ(euro.used, 2u);
    // A high surrogate at the end of the input waits for its low half.
    auto half = Convert(WcToMbConversionFunction(Vrel::CHARSET_UTF8), Wide(u"a\xD83D"));
    EXPECT_EQ(half.bytes, "a");
    EXPECT_EQ(half.used, 2u);
    // The last argument limits the call to one character, so "b" stays unused despite the room.
    auto single = Convert(MbToWcConversionFunction(Vrel::CHARSET_UTF8), "ab", 256, false, true);
    EXPECT_EQ(single.used, 1u);
}

TEST(UnicodeFormsTest, TheWideFormIsCopied) {
    const auto odd =
        Convert(MbToWcConversionFunction(Vrel::CHARSET_UCS2LE), std::string("A\0B", 3));
    // With enough room the copy keeps an odd last byte, unlike the table writers, which leave it
    // unused.
    EXPECT_EQ(odd.bytes, std::string("A\0B", 3));
    EXPECT_EQ(odd.used, 3u);
    const auto even = Convert(MbToWcConversionFunction(Vrel::CHARSET_UCS2LE), "ABC", 3);
    // When the room is the limit, it is rounded down to whole units: three bytes of room take two.
    EXPECT_EQ(even.bytes, "AB");
    const auto single =
        Convert(WcToMbConversionFunction(Vrel::CHARSET_UCS2LE), "ABCD", 8, false, true);
    EXPECT_EQ(single.bytes, "AB");
}

TEST(ChooserTest, FastFunctions) {
    // The direct 1252-to-UTF-8 function writes a question mark for an undefined byte; the
    // chained converter writes a space.
    const auto fast =
        Convert(FastConversionFunction(Vrel::CHARSET_CP1252, Vrel::CHARSET_UTF8), "\x81\xE9\x80");
    EXPECT_EQ(fast.bytes, "?\xC3\xA9\xE2\x82\xAC");
    const ConversionClass chain(Vrel::CHARSET_CP1252, Vrel::CHARSET_UTF8);
    EXPECT_EQ(Convert(chain, "\x81\xE9").bytes, " \xC3\xA9");
    // Null means that there is no direct function for this pair of charsets, so a caller has to
    // test the result before calling it.
    EXPECT_EQ(FastConversionFunction(Vrel::CHARSET_UTF8, Vrel::CHARSET_CP1252), nullptr);
    // From the wide form a single step is enough, so the direct function is the writer itself.
    EXPECT_EQ(FastConversionFunction(Vrel::CHARSET_UCS2LE, Vrel::CHARSET_UTF8),
              WcToMbConversionFunction(Vrel::CHARSET_UTF8));
    EXPECT_EQ(Convert(FastConversionFunction(Vrel::CHARSET_MAC, Vrel::CHARSET_MAC), "xyz", 2).bytes,
              "xy");
    // Unknown charsets copy.
    EXPECT_EQ(Convert(MbToWcConversionFunction(static_cast<Vrel::CHARSET>(1251)), "ab").bytes,
              "ab");
}

TEST(ConversionClassTest, ChunksAndPartialOutput) {
    const ConversionClass chain(Vrel::CHARSET_CP1252, Vrel::CHARSET_UTF8);
    // Forty units do not fit in one 16-unit chunk, so the chain has to go round several times and
    // add up its counts.
    const std::string in(40, '\xE9');
    const auto all = Convert(chain, in, 200);
    EXPECT_EQ(all.used, 40u);
    EXPECT_EQ(all.bytes.size(), 80u);
    const auto part = Convert(chain, in, 5);
    // Two characters fill four of the five bytes. The fifth stays empty, and the used count covers
    // just the two bytes of input whose output was written.
    EXPECT_EQ(part.bytes, "\xC3\xA9\xC3\xA9");
    EXPECT_EQ(part.used, 2u);
    // A chain can also be filled by hand: m_toWide takes a reader and m_fromWide a writer, and
    // they meet in the wide form.
    ConversionClass filled;
    filled.m_toWide = MbToWcConversionFunction(Vrel::CHARSET_ISO_8859_2);
    filled.m_fromWide = WcToMbConversionFunction(Vrel::CHARSET_UTF8);
    EXPECT_EQ(Convert(filled, "\xA3").bytes, "\xC5\x81");  // L with stroke
    // A pair read from UTF-8 crosses the chain whole.
    const ConversionClass toUtf16(Vrel::CHARSET_UTF8, Vrel::CHARSET_UTF16);
    EXPECT_EQ(Convert(toUtf16, "\xF0\x9F\x98\x80").bytes, std::string("\xFE\xFF\xD8\x3D\xDE\0", 6));
}

// A caller that resumes from the counts gets the whole conversion, whatever its output room: a
// surrogate pair is never cut when the output fills, so no call reports input it did not write
// nor writes output for input it did not use.
TEST(ConversionClassTest, ResumesAtEveryOutputSize) {
    struct Case {
        Vrel::CHARSET from;
        Vrel::CHARSET to;
        std::string in;
        std::string expected;
    };
    const std::string pair = "\xF0\x9F\x98\x80";  // U+1F600
    // A byte charset gets two spaces for a pair, one per surrogate. In the second case, counting
    // units from 0, the first pair takes 15 and 16 and the next 31 and 32, so both lie across a
    // multiple of 16.
    const Case cases[] = {
        {Vrel::CHARSET_UTF8, Vrel::CHARSET_CP1252, "a" + pair + "b\xC3\xA9", "a  b\xE9"},
        // Pairs at the 16-unit chunk edges and side by side.
        {Vrel::CHARSET_UTF8, Vrel::CHARSET_ISO_8859_1,
         std::string(15, 'x') + pair + std::string(14, 'y') + pair + pair + "z",
         std::string(15, 'x') + "  " + std::string(14, 'y') + "    z"},
        {Vrel::CHARSET_UTF8, Vrel::CHARSET_IBM437, pair + "\xC3\xA9" + pair, "  \x82  "},
        {Vrel::CHARSET_UCS2BE, Vrel::CHARSET_CP1252,
         std::string("\x00\x61\xD8\x3D\xDE\x00\x00\x62", 8), "a  b"},
        {Vrel::CHARSET_UTF8, Vrel::CHARSET_UTF8, "a" + pair + "\xC3\xA9" + pair,
         "a" + pair + "\xC3\xA9" + pair},
    };
    for (const Case& c : cases) {
        const ConversionClass chain(c.from, c.to);
        ASSERT_EQ(Convert(chain, c.in, 256).bytes, c.expected);
        // The last round has one byte more than the whole output needs, to cover a room that is
        // never filled.
        for (std::uint32_t room = 1; room <= c.expected.size() + 1; ++room) {
            std::string out;
            std::size_t at = 0;
            while (at < c.in.size()) {
                const auto step = Convert(chain, c.in.substr(at), room);
                out += step.bytes;
                at += step.used;
                if (step.used == 0) {
                    // Only a character wider than the room may stop a caller, and then nothing
                    // is written for it.
                    EXPECT_EQ(step.bytes, "") << c.expected << " room " << room;
                    EXPECT_LT(room, 4u) << c.expected << " room " << room;
                    // Without this the loop would not end, as a call that uses nothing leaves the
                    // position where it was.
                    break;
                }
            }
            // A stalled run must still have written a correct beginning. Surplus output fails here
            // too, since the expected text is then shorter than what was written.
            EXPECT_EQ(out, c.expected.substr(0, out.size())) << c.expected << " room " << room;
            // Four bytes hold the widest character in these cases, U+1F600 in UTF-8, so from here
            // on no call may stall.
            if (room >= 4) {
                EXPECT_EQ(out, c.expected) << c.expected << " room " << room;
            }
        }
    }
    // The counts of one call for the case that was cut: one byte of room writes "a" and uses 1;
    // the pair then needs two bytes; two bytes of room write the pair's two spaces.
    const ConversionClass chain(Vrel::CHARSET_UTF8, Vrel::CHARSET_CP1252);
    const std::string text = "a" + pair + "b\xC3\xA9";
    const auto first = Convert(chain, text, 1);
    EXPECT_EQ(first.bytes, "a");
    EXPECT_EQ(first.used, 1u);
    const auto stalled = Convert(chain, text.substr(1), 1);
    EXPECT_EQ(stalled.bytes, "");
    EXPECT_EQ(stalled.used, 0u);
    const auto second = Convert(chain, text.substr(1), 2);
    EXPECT_EQ(second.bytes, "  ");
    EXPECT_EQ(second.used, 4u);
    // After "a" one byte of room is left, and the pair needs two. Writing a single space would
    // leave no used count that fits the output.
    const auto cut = Convert(chain, text, 2);
    EXPECT_EQ(cut.bytes, "a");
    EXPECT_EQ(cut.used, 1u);
    // One character at a time: a pair is one character, written whole or not at all.
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto step = Convert(chain, text.substr(at), 256, false, true);
        // The assertion also guards the loop, which could not advance on a count of 0.
        ASSERT_GT(step.used, 0u) << at;
        out += step.bytes;
        at += step.used;
    }
    EXPECT_EQ(out, "a  b\xE9");
    const auto pairOnly = Convert(chain, text.substr(1), 256, false, true);
    EXPECT_EQ(pairOnly.bytes, "  ");
    EXPECT_EQ(pairOnly.used, 4u);
    // The one-character limit does not loosen the rule on room: one byte cannot take the pair's
    // two spaces, so nothing is used.
    EXPECT_EQ(Convert(chain, text.substr(1), 1, false, true).used, 0u);
}

TEST(ConvertStringTest, AppendsInRounds) {
    std::string narrow = "x";
    Vrel::WString source(5000, u'\u00E9');
    source += u"\U0001F600";
    // The result counts source units, so the pair adds two to the 5000. In UTF-8 these become
    // 10000 bytes and 4 bytes, placed after the "x" that was already there.
    EXPECT_EQ(ConvertString(Vrel::CHARSET_UCS2LE, Vrel::CHARSET_UTF8, source, narrow), 5002u);
    EXPECT_EQ(narrow.size(), 1u + 10000u + 4u);
    Vrel::WString wide = u"y";
    // In this direction the count is in bytes of UTF-8, and the text already in the target is kept
    // again, which gives "yx" at the front.
    EXPECT_EQ(ConvertString(Vrel::CHARSET_UTF8, Vrel::CHARSET_UCS2LE, narrow, wide), narrow.size());
    EXPECT_EQ(wide, u"yx" + source);
    std::string latin;
    ConvertString(Vrel::CHARSET_UCS2LE, Vrel::CHARSET_CP1252, Vrel::WString(u"\u0153\u20AC\u4E00"),
                  latin);
    // U+4E00 has no byte in this charset and becomes a space.
    EXPECT_EQ(latin, "\x9C\x80 ");
    std::string none;
    EXPECT_EQ(ConvertString(Vrel::CHARSET_UCS2LE, Vrel::CHARSET_UTF8, Vrel::WString(), none), 0u);
}

}  // namespace
