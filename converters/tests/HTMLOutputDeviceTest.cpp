/*
 * Drives HTMLOutputDevice through the calls a converter makes, from StartDocument to EndDocument,
 * and checks the resulting page and the stack of open elements. The Device fixture owns the output
 * buffer, the style sheet and the device that uses both. Markup is examined after EndDocument,
 * which also closes whatever is still open. Most checks search for a fragment, so they don't
 * depend on the full text of the style sheet.
 */
#include "HTMLOutputDevice.h"

#include <gtest/gtest.h>

#include "TestStreams.h"
#include "VrelFile/MemoryBuffer.h"

namespace DudovOduvuzaruvNS {
namespace {

// Members are built in declaration order and destroyed in reverse. The device must stay last: it
// is given the address of out and the sheet, and so goes away before the buffer does.
struct Device {
    Device()
        : sheet(new HTMLStyleSheet()),
          device(new HTMLOutputDevice(
              &out, "", 0, Vrel::SmartPtrToConst<HTMLStyleSheet>(sheet.Get()), "dtd", 0)) {}
    std::string Out() { return testing::Contents(out); }
    void Write(const char16_t* text) {
        ConverterString run(text);
        device->WriteString(run, u"", u"");
    }
    VrelFile::MemoryBuffer out{4096};
    Vrel::SmartPtr<HTMLStyleSheet> sheet;
    Vrel::SmartPtr<HTMLOutputDevice> device;
};

TEST(HTMLOutputDeviceTest, ADocumentOfFontsAloneWritesNothing) {
    Device d;
    d.device->StartDocument(OutputDevice::StartDocumentParams());
    OutputDevice::DefineFontNameParams name;
    name.name = "Arial";
    OutputDevice::DefineFontParams font;
    // Definitions chain by handle: the name's handle goes into the font, and the font's handle
    // into StartFont.
    font.fontName = d.device->DefineFontName(name);
    d.device->StartFont(d.device->DefineFont(font));
    d.device->EndFont();
    // Defining, starting and ending a font doesn't count as content. EndDocument then leaves the
    // buffer at zero bytes, without even the byte order mark or an empty page frame.
    EXPECT_TRUE(d.device->IsEmptyDocument());
    d.device->EndDocument();
    EXPECT_EQ(d.out.Size(), 0u);
}

TEST(HTMLOutputDeviceTest, TheFinishedDocumentHasItsFormAndClosesWhatIsOpen) {
    Device d;
    OutputDevice::StartDocumentParams start;
    start.title.push_back(u'T');
    start.classes = {"wordDocument"};
    d.device->StartDocument(start);
    d.device->StartSection(OutputDevice::StartSectionParams());
    d.device->StartAlignment(ALIGN_CENTER);
    d.Write(u"x");
    // The section and the alignment are left open: the end closes them.
    d.device->EndDocument();
    const std::string html = d.Out();
    ASSERT_GE(html.size(), 3u);
    // These three bytes are the UTF-8 byte order mark, which comes before the DOCTYPE.
    EXPECT_EQ(html.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(html.find("<title>T</title>"), std::string::npos);
    // The sheet's text starts right after the opening style tag, so it is embedded in the page and
    // not linked.
    EXPECT_NE(html.find("\t\t<style type=\"text/css\">\n/***"), std::string::npos);
    // Closing runs from the inside out: the alignment's div, the section's table, then the outer
    // table that carries the document's class, and last the body.
    const std::string tail =
        "<table class=\"wordDocument\"><tr><td><table><tr><td><div "
        "class=\"aC\">x</div></td></tr></table></td></tr></table>\t</body>\n"
        "</html>\n";
    EXPECT_EQ(html.substr(html.size() - tail.size()), tail);
    EXPECT_NE(html.find("\t\t</style>\n\t</head>\n\t<body>\n"), std::string::npos);
}

TEST(HTMLOutputDeviceTest, ElementStackCountsBulletsAndCellContent) {
    Device d;
    d.device->StartDocument(OutputDevice::StartDocumentParams());
    d.device->StartBullet();
    d.device->StartBullet();
    EXPECT_EQ(d.device->GetElementCount(HTMLOutputDevice::BULLET), 2u);
    d.device->StartTable(OutputDevice::StartTableParams());
    d.device->StartRow(OutputDevice::StartRowParams());
    d.device->StartCell(OutputDevice::StartCellParams());
    // A new cell starts without content. Text written inside a font must still mark the cell,
    // which is checked once the font has ended.
    EXPECT_FALSE(d.device->Elements().back().content);
    d.device->StartFont(0);
    d.Write(u"a");
    d.device->EndFont();
    EXPECT_TRUE(d.device->Elements().back().content);
    const HTMLOutputDevice::ElementInfo* outer = d.device->GetElement(HTMLOutputDevice::BULLET);
    // Addresses are compared, so GetElement has to return the entry on the stack itself and not a
    // copy of it.
    EXPECT_EQ(outer, &d.device->Elements()[1]);
    d.device->EndDocument();
    // Cell, row, table and both bullets are still open here; EndDocument has to pop them all.
    EXPECT_TRUE(d.device->Elements().empty());
}

TEST(HTMLOutputDeviceTest, ABulletParagraphIsAOneRowTableWithTheBulletCell) {
    Device d;
    d.device->StartDocument(OutputDevice::StartDocumentParams());
    d.device->StartBullet();
    d.device->StartParagraph(OutputDevice::StartParagraphParams());
    d.Write(u"item");
    d.device->EndParagraph();
    d.device->EndBullet();
    d.device->EndDocument();
    const std::string html = d.Out();
    // The paragraph inside the bullet opens the table: a first cell with the bullet sign and four
    // hard spaces, and a second for the text. The 40 pixel width goes through a generated cell
    // style, which gets id 0 as the first in this document.
    EXPECT_NE(html.find("<table><tr><td class=\"cS0 aC vaT\"><div class=\"aR\">&bull;&nbsp;&nbsp;"
                        "&nbsp;&nbsp;</div></td><td>item</td></tr></table>"),
              std::string::npos);
    EXPECT_NE(html.find(".cS0 { width:40px; }"), std::string::npos);
}

TEST(HTMLOutputDeviceTest, AnEmptyTableStillHoldsARow) {
    Device d;
    d.device->StartDocument(OutputDevice::StartDocumentParams());
    d.device->StartTable(OutputDevice::StartTableParams());
    d.device->StartRow(OutputDevice::StartRowParams());
    d.device->EndRow();
    d.device->EndTable();
    d.device->StartTable(OutputDevice::StartTableParams());
    d.device->EndTable();
    d.device->EndDocument();
    const std::string html = d.Out();
    // Both tables give the same markup: a row without cells gets an empty cell, and a table
    // without rows gets a row and a cell. XHTML doesn't allow an empty table or tr element.
    EXPECT_NE(html.find("<table><tr><td></td></tr></table><table><tr><td></td></tr></table>"),
              std::string::npos);
}

}  // namespace
}  // namespace DudovOduvuzaruvNS
