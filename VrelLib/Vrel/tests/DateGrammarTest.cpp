/*
 * Checks the date grammar from two sides: the token numbers and names of the generated parser, and
 * the format that RecogniseDateFormat derives from a text. A recognised text must give exactly the
 * listed format, and a text outside the grammar must end in an ANTLRException rather than a
 * partial format.
 */
#include <gtest/gtest.h>

#include <antlr/ANTLRException.hpp>

#include <sstream>
#include <string>

#include "../src/DateGrammar.h"
#include "DateTimeFormatLexer.hpp"
#include "DateTimeFormatParser.hpp"
#include "DateTimeFormatParserTokenTypes.hpp"

namespace {

using Vrel::detail::RecogniseDateFormat;

TEST(DateGrammarTest, TokenNumbers) {
    using namespace VrelDateGrammar;
    EXPECT_EQ(DateTimeFormatParserTokenTypes::DIGIT_, 4);
    EXPECT_EQ(DateTimeFormatParserTokenTypes::ALPHA_, 6);
    EXPECT_EQ(DateTimeFormatParserTokenTypes::JAN_, 9);
    EXPECT_EQ(DateTimeFormatParserTokenTypes::DEC_, 20);
    EXPECT_EQ(DateTimeFormatParserTokenTypes::PERIOD_, 26);
    EXPECT_EQ(DateTimeFormatParserTokenTypes::POD_, 34);
    // The lexer needs an input stream, but nothing is parsed here; the parser is built only to ask
    // for its token table.
    std::istringstream text("1");
    DateTimeFormatLexer lexer(text);
    DateTimeFormatParser parser(lexer);
    // Numbers start at 0 and POD_ is the last at 34, which makes 35 entries.
    ASSERT_EQ(parser.getNumTokens(), 35);
    const char* const* names = parser.getTokenNames();
    EXPECT_STREQ(names[0], "<0>");
    EXPECT_STREQ(names[1], "EOF");
    EXPECT_STREQ(names[2], "<2>");
    EXPECT_STREQ(names[3], "NULL_TREE_LOOKAHEAD");
    EXPECT_STREQ(names[4], "DIGIT_");
    EXPECT_STREQ(names[34], "POD_");
}

struct FormatCase {
    const char* text;
    const char* format;
};

TEST(DateGrammarTest, Layouts) {
    // The width of a number decides its letter: day "05" gives %d and "5" gives %D, hour "10"
    // gives %H and "9" gives %h, and a year gives %Y or %y. Months give %m at either width.
    // Weekday names, separators and "am" are copied as they stand, while "pm" becomes %p.
    const FormatCase cases[] = {
        {"2004/01/05 10:30:00", "%Y/%m/%d %H:%M:%S"},
        {"2004/1/5", "%Y/%m/%D"},
        {"2004-01-05", "%Y-%m-%d"},
        {"Mon, 05 Jan 2004 10:30:00 GMT", "Mon, %d %o %Y %H:%M:%S %G"},
        {"Mon, 05 Jan 2004 10:30:00 +0100", "Mon, %d %o %Y %H:%M:%S %G"},
        {"Mon, 05 Jan 2004 10:30:00 +0100 (CET)", "Mon, %d %o %Y %H:%M:%S %G"},
        {"Mon, 05 Jan 2004 10:30:00 NZST", "Mon, %d %o %Y %H:%M:%S %G"},
        {"Mon Jan  5 10:30:00 2004", "Mon %o  %D %H:%M:%S %Y"},
        {"01/05/04", "%m/%d/%y"},
        {"1/5/2004 10:30", "%m/%D/%Y %H:%M"},
        {"Jan 05 2004 9:30pm", "%o %d %Y %h:%M%p"},
        {"Jan 05 2004 9:30am", "%o %d %Y %h:%Mam"},
        {"JAN 05 2004 09:30PM", "%o %d %Y %H:%M%p"},
        {"5 Jan 2004", "%D %o %Y"},
        {"05 Jan 04", "%d %o %y"},
        {"05-jan-2004 10:30", "%d-%o-%Y %H:%M"},
        {"Tuesday, 1.6.2004", "Tuesday, %m.%D.%Y"},
    };
    for (const FormatCase& c : cases) {
        // Catching inside the loop lets the remaining texts run after one is refused.
        try {
            EXPECT_EQ(RecogniseDateFormat(c.text), c.format) << c.text;
        } catch (const antlr::ANTLRException& e) {
            ADD_FAILURE() << c.text << ": " << e.toString();
        }
    }
}

TEST(DateGrammarTest, TextsThatFail) {
    // Many of these differ from an accepted text by one detail, such as a space at either end, a
    // tab as separator, or a space before "pm".
    for (const char* text :
         {"2004-01-05T10:30", " 2004/01/05", "2004/01/05 ", "2004/01/05/", "January 5 2004",
          "Jakarta", "05 Jan 2004 10:30:00 +01:00", "2004/01/05 9:30:00",
          "Mon, 05 Jan 2004 10:30:00(CET)", "2004/01/05\t10:30", "", "Jan 05 2004 9:30 pm",
          "\xC3\xA9 5 Jan 2004"}) {
        EXPECT_THROW(RecogniseDateFormat(text), antlr::ANTLRException) << text;
    }
}

}  // namespace
