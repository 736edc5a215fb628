/*
 * Checks the XML report generator from template text to written bytes: layout of items, escaping,
 * refused names, malformed templates, block kinds and progress. Report and the strict tests use
 * the built-in template in binding mode 1, where an item is opened and its values section bound
 * before values are added. The tests with their own small templates leave the mode alone and let
 * repeated values form the records. Written renders a filled generator through a memory stream, so
 * results are compared byte by byte.
 */
#include "app/ReportGenerator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace App {
namespace {

std::string Written(TReportGenerator& generator) {
    vcl::TMemoryStream stream;
    generator.Generate(stream);
    // The length comes from the stream, so the bytes need no terminator and a zero byte would not
    // cut the text short.
    return std::string(static_cast<const char*>(stream.Memory()),
                       static_cast<std::size_t>(stream.GetSize()));
}

struct Result {
    std::string id;
    std::vector<std::pair<std::string, std::string>> properties;
};

// The program's calling order: mode 1, the built-in template, one bound record per result.
std::string Report(const std::vector<Result>& results) {
    auto generator = CreateXmlReportGenerator();
    generator->SetBindingMode(1);
    generator->LoadTemplateText(XmlReportTemplate());
    for (const Result& result : results) {
        const std::int32_t id = generator->NewItem("Items");
        // The values section is bound to the new item's id before any property is added. That ties
        // the properties to this item, so two results with two and one properties write two lines
        // and one line.
        generator->BindSection(generator->FindSection("ItemsValues"), id);
        generator->AddValue("Items", "ItemID", result.id);
        for (const auto& [name, value] : result.properties) {
            // A property takes two calls, name first and then value; together they make one
            // element such as <Size>12</Size>.
            generator->AddValue("ItemsValues", "Valuename", name);
            generator->AddValue("ItemsValues", "Value", value);
        }
    }
    return Written(*generator);
}

// The text before the first item. It ends with the two spaces of the item indent, so the expected
// strings below go on directly after them.
const char kHead[] =
    "<?xml version=\"1.0\" ?>\r\n"
    "<Talvoren:RQM xmlns:Talvoren=\"http://talvoren.example/ns\" "
    "xmlns:xsi=\"http://www.w3.org/2000/10/XMLSchema-instance\">\r\n  ";

TEST(ReportGeneratorTest, TheBuiltInTemplateIs398BytesWithCrLf) {
    const std::string& text = XmlReportTemplate();
    EXPECT_EQ(text.size(), 398u);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            // A newline at index 0 has nothing before it; the assertion ends the test before
            // text[i - 1] could read outside the string.
            ASSERT_GT(i, 0u);
            EXPECT_EQ(text[i - 1], '\r') << i;
        }
    }
}

TEST(ReportGeneratorTest, NoResultsWriteOneEmptyItem) {
    // With no item added the section still leaves <Item/>, so the root element is not empty.
    EXPECT_EQ(Report({}), std::string(kHead) + "<Item/>\r\n</Talvoren:RQM>\r\n");
}

TEST(ReportGeneratorTest, EachItemWritesExactlyItsOwnBoundValuesInOrder) {
    const std::string xml =
        Report({{"0", {{"Name", "a.txt"}, {"Size", "12"}}}, {"1", {{"Name", "b.txt"}}}});
    EXPECT_EQ(xml, std::string(kHead) +
                       "\r\n  <Item>\r\n    <ItemId>0</ItemId>\r\n"
                       "    <Name>a.txt</Name>\r\n    <Size>12</Size>\r\n    \r\n  </Item>\r\n  "
                       "\r\n  <Item>\r\n    <ItemId>1</ItemId>\r\n"
                       "    <Name>b.txt</Name>\r\n    \r\n  </Item>\r\n  "
                       "\r\n</Talvoren:RQM>\r\n");
}

TEST(ReportGeneratorTest, XmlEscapesUseUnicodeCodePoints) {
    // The values are UTF-8: "é" is U+00E9 and "€" U+20AC (the old escape wrote the ANSI byte,
    // 128 for the euro sign, which names a control character).
    const TReportGeneratorXml xml;
    // Bytes are decoded to code points first: F0 9F 98 80 is U+1F600 and gives 128512. Control
    // characters that XML 1.0 forbids are dropped, while carriage return, newline and tab become
    // references. A byte that is not valid UTF-8 gives 65533, and the encoded surrogate ED A0 80
    // gives it once for each of its three bytes. U+FFFE and U+FFFF are replaced too. The literal
    // with 01 and 1F is split because "b" would otherwise be read as another hex digit.
    const struct {
        std::string in;
        std::string out;
    } rows[] = {
        {"a&b<c>\"d\"", "a&amp;b&lt;c&gt;&quot;d&quot;"},
        {"caf\xC3\xA9", "caf&#233;"},
        {"\xE2\x82\xAC 5", "&#8364; 5"},
        {"\xF0\x9F\x98\x80", "&#128512;"},
        {"line\r\nnext\ttab", "line&#13;&#10;next&#9;tab"},
        {std::string("a\x01\x1F"
                     "b",
                     4),
         "ab"},
        {"\x7F", "&#127;"},
        {"bad\xFFz", "bad&#65533;z"},
        {"\xEF\xBF\xBE|\xEF\xBF\xBF|\xEF\xBF\xBD", "&#65533;|&#65533;|&#65533;"},
        {"\xED\xA0\x80", "&#65533;&#65533;&#65533;"},
        {"\xF4\x8F\xBF\xBF", "&#1114111;"},
        {"'~", "'~"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(xml.Escape(row.in), row.out) << row.in;
    }
}

TEST(ReportGeneratorTest, ReportWithHostileValuesIsWellFormedXml) {
    const std::string xml = Report(
        {{"7",
          {{"Title", "<b>&\"x\"</b>\r\n\x01\xC3\xA9"}, {"URL", "]]>\xEF\xBF\xBF\xEF\xBF\xBE"}}}});
    EXPECT_NE(xml.find("<Title>&lt;b&gt;&amp;&quot;x&quot;&lt;/b&gt;&#13;&#10;&#233;</Title>"),
              std::string::npos);
    // Without the tool the test is reported as skipped, but the check of the title above has run
    // by then.
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xmllint is not installed";
    }
    // A writable array, because mkstemp puts the real name in place of the X characters.
    char path[] = "/tmp/report-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, xml.data(), xml.size()), static_cast<ssize_t>(xml.size()));
    close(fd);
    const int status = std::system(("xmllint --noout " + std::string(path)).c_str());
    // The file is removed before the status is checked, so a failed check leaves nothing behind.
    std::remove(path);
    EXPECT_EQ(status, 0);
}

TEST(ReportGeneratorTest, StrictModeRefusesUnknownSectionsAndPlaceholders) {
    auto generator = CreateXmlReportGenerator();
    generator->SetBindingMode(1);
    generator->LoadTemplateText(XmlReportTemplate());
    try {
        // The spaces around the name are part of the test: the message shows it trimmed.
        generator->AddValue("Items", " Unknown ", "x");
        FAIL();
    } catch (const ETagNotFound& error) {
        EXPECT_EQ(error.Message(), "Tag not found: Unknown");
    }
    try {
        generator->AddValue("Nowhere", "ItemID", "x");
        FAIL();
    } catch (const ESectionNotFound& error) {
        EXPECT_EQ(error.Message(), "Section does not exists: Nowhere");
    }
}

TEST(ReportGeneratorTest, MalformedTemplatesRaise) {
    // In order: a section never closed, one never opened, two openings for one closing, a
    // placeholder without its closing %>, and an inner block still open when its section ends.
    const struct {
        const char* text;
        const char* message;
    } rows[] = {
        {"a<!SECTION!>b", "Starting and ending delimiters do not match"},
        {"a</!SECTION!>b", "Starting and ending delimiters do not match"},
        {"<!SECTION!>x<!SECTION!>y</!SECTION!>", "Starting and ending delimiters do not match"},
        {"<!SECTION!>x <%name </!SECTION!>", "Missing end tag in document"},
        {"<!SECTION!><!FIRST!>x</!SECTION!>", "Missing end tag in document"},
    };
    for (const auto& row : rows) {
        auto generator = CreateXmlReportGenerator();
        try {
            generator->LoadTemplateText(row.text);
            ADD_FAILURE() << row.text;
        } catch (const EReportGenerator& error) {
            EXPECT_EQ(error.Message(), row.message) << row.text;
        }
    }
}

TEST(ReportGeneratorTest, BlocksAndItemIndexInModeZero) {
    auto generator = CreateXmlReportGenerator();
    generator->LoadTemplateText(
        "[<!SECTION!><%sectionname%=Rows><!FIRST!>first <%ITEMINDEX%><%ITEMINDEX%>;</!FIRST!>"
        "row <%v%>;</!SECTION!>]"
        "<!SECTION!><%sectionname%=Count>n=<%SECTIONITEMCOUNT[Rows]%></!SECTION!>");
    // Adding the same name again starts a new record, so three calls make three records and
    // SECTIONITEMCOUNT gives 3.
    generator->AddValue("Rows", "v", "a");
    generator->AddValue("Rows", "v", "b");
    generator->AddValue("Rows", "v", "c");
    generator->AddValue("", "shared", "s");
    // Only FIRST and a body: record 0 writes the FIRST text, the others nothing. Only the first
    // marker is numbered; the second is then an unknown placeholder and writes nothing.
    EXPECT_EQ(Written(*generator), "[first 1;]n=3");
}

TEST(ReportGeneratorTest, UniqueAnyAndGlobalFallback) {
    auto generator = CreateXmlReportGenerator();
    // One has a single record, so its UNIQUE text is written and the plain body x is not. The name
    // g is unknown in One and is taken from the values added under the empty section name. Many
    // repeats its ANY text for each record, which gives (p)(q).
    generator->LoadTemplateText(
        "<!SECTION!><%sectionname%=One><!UNIQUE!>only <%v%> <%g%></!UNIQUE!>x</!SECTION!>"
        "<!SECTION!><%sectionname%=Many><!ANY!>(<%w%>)</!ANY!></!SECTION!>");
    generator->AddValue("One", "v", "1");
    generator->AddValue("", "g", "G");
    generator->AddValue("Many", "w", "p");
    generator->AddValue("Many", "w", "q");
    EXPECT_EQ(Written(*generator), "only 1 G(p)(q)");
}

TEST(ReportGeneratorTest, ProgressEndsAtOneHundred) {
    auto generator = CreateXmlReportGenerator();
    generator->SetBindingMode(1);
    generator->LoadTemplateText(XmlReportTemplate());
    std::vector<std::int32_t> seen;
    generator->SetOnProgress([&](std::int32_t percent) { seen.push_back(percent); });
    const std::int32_t id = generator->NewItem("Items");
    generator->BindSection(generator->FindSection("ItemsValues"), id);
    generator->AddValue("Items", "ItemID", "1");
    generator->AddValue("ItemsValues", "Valuename", "N");
    generator->AddValue("ItemsValues", "Value", "V");
    Written(*generator);
    // Checked first and fatally, since back() on an empty vector is undefined.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 100);
    // Sorted allows equal neighbours, so a percentage may be reported twice but may not go down.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

}  // namespace
}  // namespace App
