/*
 * Checks where HTMLStyleSheet takes its text from (built in, file or buffer), whether that text is
 * merged into the page or linked by name, and which class names its static helpers build. Output
 * runs a sheet through a generator into memory, so that the tests can compare bytes.
 */
#include "HTMLStyleSheet.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

#include "HTMLGenerator.h"
#include "TestStreams.h"
#include "VrelFile/MemoryBuffer.h"

namespace DudovOduvuzaruvNS {
namespace {

std::string Output(const HTMLStyleSheet& sheet) {
    // 1024 is just a starting size: the default sheet takes 1730 bytes, so the buffer has to grow.
    VrelFile::MemoryBuffer buffer(1024);
    HTMLGenerator writer(buffer);
    sheet.Output(writer);
    return testing::Contents(buffer);
}

// The built-in sheet against the one written from its description
// (tools/testdata/docfilters/write_default_style_sheet.py).
TEST(HTMLStyleSheetTest, TheDefaultIsTheDescribedTextByteForByte) {
    Vrel::OnTheStack<HTMLStyleSheet> sheet;
    const std::string expected =
        testing::ReadFile(DOCFILTERS_TESTDATA "/docfilters/default-style-sheet.css");
    ASSERT_EQ(expected.size(), 1730u);
    EXPECT_TRUE(sheet.IsMerged());
    EXPECT_EQ(sheet.FileName(), "");
    EXPECT_EQ(Output(sheet), expected);
    // The last five bytes: line ends are CR LF and the sheet closes with a blank line.
    EXPECT_EQ(Output(sheet).substr(1725), "}\r\n\r\n");
}

TEST(HTMLStyleSheetTest, LinkedEmbeddedAndEmptySheets) {
    Vrel::OnTheStack<HTMLStyleSheet> sheet;
    // With false the file is not opened, so a missing path is no error; it is kept as the name to
    // link, and Output writes nothing.
    sheet.LoadFromFile("/no/such/sheet.css", false);
    EXPECT_FALSE(sheet.IsMerged());
    EXPECT_EQ(sheet.FileName(), "/no/such/sheet.css");
    EXPECT_EQ(Output(sheet), "");
    sheet.LoadDefault();
    EXPECT_TRUE(sheet.IsMerged());
    EXPECT_EQ(sheet.FileName(), "");
    EXPECT_EQ(Output(sheet).size(), 1730u);

    // An empty buffer still counts as merged and replaces the default text; it doesn't fall back
    // to it.
    VrelFile::MemoryBuffer empty(64);
    sheet.LoadFromBuffer(empty);
    EXPECT_TRUE(sheet.IsMerged());
    EXPECT_EQ(Output(sheet), "");

    // This must be a writable array, because mkstemp replaces the X's in place.
    char path[] = "/tmp/docfilters-sheet-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "p { }", 5), 5);
    close(fd);
    sheet.LoadFromFile(path, true);
    EXPECT_TRUE(sheet.IsMerged());
    EXPECT_EQ(Output(sheet), "p { }");
    std::remove(path);
    // With true the file is read during the call, so now that it is removed the same path throws.
    EXPECT_THROW(sheet.LoadFromFile(path, true), Vrel::Exception);
}

TEST(HTMLStyleSheetTest, ClassNamesOfBordersAndAlignments) {
    // Letters come in the fixed order T, B, L, R for the sides that are set. With no side set the
    // result is empty, not the bare "cellBorder".
    EXPECT_EQ(HTMLStyleSheet::CSS_CellBorder(false, false, false, false), "");
    EXPECT_EQ(HTMLStyleSheet::CSS_CellBorder(true, false, false, true), "cellBorderTR");
    EXPECT_EQ(HTMLStyleSheet::CSS_CellBorder(true, true, true, true), "cellBorderTBLR");
    EXPECT_EQ(HTMLStyleSheet::CSS_CellBorder(false, true, true, false), "cellBorderBL");
    EXPECT_EQ(HTMLStyleSheet::CSS_Alignment(ALIGN_JUSTIFY), "aJ");
    EXPECT_EQ(HTMLStyleSheet::CSS_Alignment(1), "");
    EXPECT_EQ(HTMLStyleSheet::CSS_VertAlignment(VALIGN_MIDDLE), "vaM");
    EXPECT_EQ(HTMLStyleSheet::CSS_VertAlignment(VALIGN_NONE), "");
}

}  // namespace
}  // namespace DudovOduvuzaruvNS
