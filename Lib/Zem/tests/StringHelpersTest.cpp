/*
 * Checks the string helpers on literal inputs, chiefly at their edges: empty patterns, missing
 * fields, quoted blanks and numbers that overflow. Positions and field numbers count from 1, with
 * 0 for no match, while command-line parameters count from 0 with the program first. TSplitter is
 * the helper that carries state between calls, so SplitterInit has to come before SplitterNext or
 * SplitterSkip. The table tests print the input of a failing row.
 */
#include "Zem/StringHelpers.h"

#include <gtest/gtest.h>

#include "vcl/Exception.h"

namespace Zem {
namespace {

TEST(StringHelpersTest, PrefixesSuffixesAndSearches) {
    EXPECT_TRUE(StartsWith("Hello", "he", true));
    EXPECT_FALSE(StartsWith("Hello", "he", false));
    EXPECT_TRUE(StartsWith("x", "", false));
    EXPECT_FALSE(StartsWith("x", "xy", true));
    EXPECT_TRUE(EndsWith("File.TXT", ".txt", true));
    EXPECT_FALSE(EndsWith("File.TXT", ".txt", false));
    // The explicit length puts a third bar behind the zero byte. The result is 2 because counting
    // ends at that zero.
    EXPECT_EQ(CountChar(std::string("a|b|c\0|", 7), '|'), 2);
    EXPECT_STREQ(FindSubString("abcabc", "ca"), "cabc");
    EXPECT_EQ(FindSubString("abc", ""), nullptr);
    // The search begins at position 3 and the result is still counted from the start of the text.
    // A start of 5, past the end, or of 0 finds nothing.
    EXPECT_EQ(PosFrom("b", "abab", 3), 4);
    EXPECT_EQ(PosFrom("b", "abab", 5), 0);
    EXPECT_EQ(PosFrom("b", "abab", 0), 0);
    // Here true means case-sensitive, the reverse of the flag of StartsWith and EndsWith, where
    // true ignores case.
    EXPECT_EQ(LastPos("AB", "abxab", false), 4);
    EXPECT_EQ(LastPos("AB", "abxab", true), 0);
    EXPECT_EQ(LastPosStr("ab", "abxab"), 4);
    // Gives the position of the match's last character: 4 + 2 - 1 = 5.
    EXPECT_EQ(LastPosEnd("ab", "abxab"), 5);
    EXPECT_EQ(LastPosEnd("q", "abxab"), 0);
}

TEST(StringHelpersTest, Replacements) {
    EXPECT_EQ(ReplaceAllIgnoreCase("aXbxc", "x", "--"), "a--b--c");
    // The scan takes the first two letters as a match and goes on behind them, so one "a" is left
    // over.
    EXPECT_EQ(ReplaceAllIgnoreCase("aaa", "aa", "b"), "ba");
    EXPECT_EQ(ReplaceAllIgnoreCase("abc", "", "z"), "abc");
    // The patterns are applied in one pass over the input. Replacing them one after another would
    // escape the new "&" of "&lt;" again.
    EXPECT_EQ(ReplaceStrings("a<b>&c", {"<", ">", "&"}, {"&lt;", "&gt;", "&amp;"}),
              "a&lt;b&gt;&amp;c");
    // The first pattern in the array wins when two complete on the same character.
    EXPECT_EQ(ReplaceStrings("xab", {"ab", "b"}, {"1", "2"}), "x1");
    EXPECT_EQ(ReplaceStrings("xab", {"b", "ab"}, {"2", "1"}), "xa2");
    // The character that breaks a partial match is not tried again as a new start.
    EXPECT_EQ(ReplaceStrings("aab", {"ab"}, {"X"}), "aab");
    EXPECT_EQ(EscapeAmpersands("A&B&&"), "A&&B&&&&");
}

TEST(StringHelpersTest, FieldsAndSplitter) {
    EXPECT_EQ(GetSplitField("a,b,c", 2, ','), "b");
    EXPECT_EQ(GetSplitField("a,,c", 2, ','), "");
    EXPECT_EQ(GetSplitField("a,,c", 3, ','), "c");
    EXPECT_EQ(GetSplitField("a,b", 4, ','), "");
    // The delimiter is matched without regard to case, so "AND" and "and" both cut.
    EXPECT_EQ(GetDelimitedField(2, "oneANDtwoandthree", "and"), "two");
    EXPECT_EQ(GetDelimitedField(3, "oneANDtwoandthree", "AND"), "three");
    EXPECT_EQ(GetDelimitedField(4, "oneANDtwo", "and"), "");
    vcl::TStringList lines;
    // The value begins after the first "=", so later ones belong to it.
    lines.Add("k=v=w");
    lines.Add("none");
    EXPECT_EQ(GetValueFromIndex(lines, 0), "v=w");
    EXPECT_EQ(GetValueFromIndex(lines, 1), "");

    TSplitter splitter;
    SplitterInit(splitter, "x||yz", '|');
    const char* start;
    std::int32_t length;
    EXPECT_TRUE(SplitterNext(splitter, start, length));
    EXPECT_EQ(std::string(start, 1), "x");
    EXPECT_TRUE(SplitterNext(splitter, start, length));
    // An empty piece comes back as a null start with length 0. The return value is still true,
    // because more text follows.
    EXPECT_EQ(start, nullptr);
    EXPECT_EQ(length, 0);
    // The last piece arrives together with false. A loop that stops on false before using the
    // piece would lose "yz"; only the call after it yields a null start.
    EXPECT_FALSE(SplitterNext(splitter, start, length));
    EXPECT_EQ(std::string(start, static_cast<std::size_t>(length)), "yz");
    EXPECT_FALSE(SplitterNext(splitter, start, length));
    EXPECT_EQ(start, nullptr);
    SplitterInit(splitter, "a|b", '|');
    EXPECT_FALSE(SplitterSkip(splitter, 3));
}

TEST(StringHelpersTest, CommandLines) {
    const std::string line = "prog.exe \"first arg\" \"\"  second  ";
    // The count includes the program but not the empty quoted parameter, so "second" has index 2.
    EXPECT_EQ(CommandLineParamCount(line), 3);
    EXPECT_EQ(CommandLineParamStr(line, 0), "prog.exe");
    EXPECT_EQ(CommandLineParamStr(line, 1), "first arg");
    EXPECT_EQ(CommandLineParamStr(line, 2), "second");
    EXPECT_EQ(CommandLineParamStr(line, 3), "");
    EXPECT_EQ(CommandLineParams(line),
              (std::vector<std::string>{"prog.exe", "first arg", "second"}));
    EXPECT_TRUE(CommandLineParams("  \"\"  ").empty());

    struct Row {
        std::string line;
        std::string program;
        std::string params;
    };
    // Inner blanks of the parameters are kept and outer ones cut. An unquoted program may hold a
    // blank: "C:\\a b\\tool x" is cut after "tool", not after "a".
    const Row rows[] = {
        {"\"C:\\Program Files\\App\\app.EXE\" /tray  -x ", "C:\\Program Files\\App\\app.EXE",
         "/tray  -x"},
        {"\"/opt/my app/run\" --flag", "/opt/my app/run", "--flag"},
        {"/usr/bin/tool arg1 arg2", "/usr/bin/tool", "arg1 arg2"},
        {"C:\\a b\\tool x", "C:\\a b\\tool", "x"},
        {"", "", ""},
    };
    for (const Row& row : rows) {
        // The markers show that both outputs are written, even for an empty line.
        std::string program = "?";
        std::string params = "?";
        SplitCommandLine(row.line, program, params);
        EXPECT_EQ(program, row.program) << row.line;
        EXPECT_EQ(params, row.params) << row.line;
    }
}

TEST(StringHelpersTest, HexAndBooleans) {
    struct HexRow {
        std::string text;
        bool ok;
        std::int32_t value;
    };
    // Values wrap to 32 bits: "FFFFFFFF" becomes -1, and the nine digits of "100000000" keep only
    // their low 32 bits, which are 0. A minus sign counts only in front.
    const HexRow hexRows[] = {{"1A", true, 26},      {"-ff", true, -255}, {"1g", false, 0},
                              {"", false, 0},        {"a-1", false, 0},   {"FFFFFFFF", true, -1},
                              {"100000000", true, 0}};
    for (const HexRow& row : hexRows) {
        std::int32_t value = 0;
        EXPECT_EQ(TryHexToInt(row.text, value), row.ok) << row.text;
        if (row.ok) {
            EXPECT_EQ(value, row.value) << row.text;
        }
    }
    struct BoolRow {
        std::string text;
        bool ok;
        bool value;
    };
    const BoolRow boolRows[] = {{"0.0", true, false},   {"yes", false, false}, {"TRUE", true, true},
                                {"false", true, false}, {"-2", true, true},    {"", false, false}};
    for (const BoolRow& row : boolRows) {
        // Starts as the opposite of the expected result, so a successful call that forgets to set
        // it is noticed.
        bool value = !row.value;
        EXPECT_EQ(TryStrToBoolean(row.text, value), row.ok) << row.text;
        if (row.ok) {
            EXPECT_EQ(value, row.value) << row.text;
        }
    }
    EXPECT_THROW(StrToBoolean("maybe"), vcl::EConvertError);
    EXPECT_TRUE(StrToBooleanDef("maybe", true));
    // The second argument chooses between the numeric form and the words.
    EXPECT_EQ(BoolToString(true, false), "-1");
    EXPECT_EQ(BoolToString(false, true), "False");
}

}  // namespace
}  // namespace Zem
