/*
 * Holds the CSS text that goes with the XHTML output and maps cell borders and alignments to class
 * names found in that text. A sheet is in one of two states: embedded, with text to be written
 * out, or linked, with only a file name and no text. The constructor starts it with the built-in
 * text; a later load replaces that, and a merged file takes the same path as a stream. Output then
 * writes whatever text is held. The static lookups use no instance state and return references to
 * strings of static life.
 */
#include "HTMLStyleSheet.h"

#include <cstring>

#include "HTMLGenerator.h"
#include "VrelFile/CFile.h"
#include "VrelFile/MemoryBuffer.h"

namespace DudovOduvuzaruvNS {

namespace {

// 1,730 bytes of ASCII, CR LF line ends, an empty line at the end.
constexpr char kDefaultStyleSheet[] =
    "/***************************\r\n"
    "        Alignment\r\n"
    "***************************/\r\n"
    ".aL  { text-align: left;       }\r\n"
    ".aR  { text-align: right;      }\r\n"
    ".aC  { text-align: center;     }\r\n"
    ".aJ  { text-align: justify;    }\r\n"
    ".vaT { vertical-align: top;    }\r\n"
    ".vaB { vertical-align: bottom; }\r\n"
    ".vaM { vertical-align: middle; }\r\n"
    "\r\n"
    "/***************************\r\n"
    "        Borders\r\n"
    "***************************/\r\n"
    ".cellBorderT,\r\n"
    ".cellBorderTB,\r\n"
    ".cellBorderTL,\r\n"
    ".cellBorderTR,\r\n"
    ".cellBorderTBL,\r\n"
    ".cellBorderTBR,\r\n"
    ".cellBorderTLR,\r\n"
    ".cellBorderTBLR\r\n"
    "{\r\n"
    "  border-top:1px solid #000000;\r\n"
    "}\r\n"
    "\r\n"
    ".cellBorderB,\r\n"
    ".cellBorderTB,\r\n"
    ".cellBorderBL,\r\n"
    ".cellBorderBR,\r\n"
    ".cellBorderTBL,\r\n"
    ".cellBorderTBR,\r\n"
    ".cellBorderBLR,\r\n"
    ".cellBorderTBLR\r\n"
    "{\r\n"
    "  border-bottom:1px solid #000000;\r\n"
    "}\r\n"
    "\r\n"
    ".cellBorderL,\r\n"
    ".cellBorderTL,\r\n"
    ".cellBorderBL,\r\n"
    ".cellBorderLR,\r\n"
    ".cellBorderTBL,\r\n"
    ".cellBorderTLR,\r\n"
    ".cellBorderBLR,\r\n"
    ".cellBorderTBLR\r\n"
    "{\r\n"
    "  border-left:1px solid #000000;\r\n"
    "}\r\n"
    "\r\n"
    ".cellBorderR,\r\n"
    ".cellBorderTR,\r\n"
    ".cellBorderBR,\r\n"
    ".cellBorderLR,\r\n"
    ".cellBorderTBR,\r\n"
    ".cellBorderTLR,\r\n"
    ".cellBorderBLR,\r\n"
    ".cellBorderTBLR\r\n"
    "{\r\n"
    "  border-right:1px solid #000000;\r\n"
    "}\r\n"
    "\r\n"
    "/***************************\r\n"
    "        Page header\r\n"
    "***************************/\r\n"
    ".documentPageHeader\r\n"
    "{\r\n"
    "  border-collapse: collapse;\r\n"
    "}\r\n"
    "\r\n"
    ".documentPageHeader td\r\n"
    "{\r\n"
    "  font-family: Verdana;\r\n"
    "  font-size: smaller;\r\n"
    "}\r\n"
    "\r\n"
    ".documentPageHeaderSeperator\r\n"
    "{\r\n"
    "  color: darkgray;\r\n"
    "}\r\n"
    "\r\n"
    "/***************************\r\n"
    "        Excel WorkBook\r\n"
    "***************************/\r\n"
    ".excelSpreadSheet\r\n"
    "{\r\n"
    "  border-collapse: collapse;\r\n"
    "}\r\n"
    "\r\n"
    ".excelSpreadSheet .columnHeader td,\r\n"
    ".excelSpreadSheet .rowHeader\r\n"
    "{\r\n"
    "  background: #efefef;\r\n"
    "  border: solid 1px darkgray;\r\n"
    "  text-align: center;\r\n"
    "  vertical-align: bottom;\r\n"
    "  font-family:arial;\r\n"
    "  font-size: 8pt;\r\n"
    "}\r\n"
    "\r\n";

// The lookups return references, so "no class" needs an object that outlives the call; a local
// empty string would dangle.
const std::string kNoClass;

}  // namespace

// These names must match the selectors in the sheet text letter for letter, case included. A
// changed name still compiles, but its elements silently lose their style.
const std::string HTMLStyleSheet::CSS_PAGE_HEADER = "documentPageHeader";
const std::string HTMLStyleSheet::CSS_PAGE_HEADER_SEPERATOR = "documentPageHeaderSeperator";
const std::string HTMLStyleSheet::CSS_COLUMN_HEADER = "columnHeader";
const std::string HTMLStyleSheet::CSS_ROW_HEADER = "rowHeader";
// The built-in text has no rule for this name, so it has an effect only with a sheet that defines
// one; the same goes for the workbook, PDF, PowerPoint and WordPerfect names below.
const std::string HTMLStyleSheet::CSS_WORD_DOCUMENT = "wordDocument";
const std::string HTMLStyleSheet::CSS_EXCEL_WORK_BOOK = "excelWorkBook";
const std::string HTMLStyleSheet::CSS_EXCEL_SPREAD_SHEET = "excelSpreadSheet";
const std::string HTMLStyleSheet::CSS_PDF_DOCUMENT = "pdfDocument";
const std::string HTMLStyleSheet::CSS_PDF_PAGE = "pdfPage";
const std::string HTMLStyleSheet::CSS_PPT_DOCUMENT = "powerPointDocument";
const std::string HTMLStyleSheet::CSS_PPT_PAGE = "powerPointPage";
const std::string HTMLStyleSheet::CSS_WP_DOCUMENT = "wordPerfectDocument";
const std::string HTMLStyleSheet::CSS_ALIGN_LEFT = "aL";
const std::string HTMLStyleSheet::CSS_ALIGN_RIGHT = "aR";
const std::string HTMLStyleSheet::CSS_ALIGN_CENTER = "aC";
const std::string HTMLStyleSheet::CSS_ALIGN_JUSTIFY = "aJ";
const std::string HTMLStyleSheet::CSS_VERT_ALIGN_TOP = "vaT";
const std::string HTMLStyleSheet::CSS_VERT_ALIGN_BOTTOM = "vaB";
const std::string HTMLStyleSheet::CSS_VERT_ALIGN_MIDDLE = "vaM";
// The suffix lists the drawn sides in the fixed order T, B, L, R. The sheet names each combination
// in the rule of every side it contains: cellBorderTL stands in both the top and the left group,
// so one class on a cell draws both lines.
const std::string HTMLStyleSheet::CSS_CELL_BORDER_TOP = "cellBorderT";
const std::string HTMLStyleSheet::CSS_CELL_BORDER_BOTTOM = "cellBorderB";
const std::string HTMLStyleSheet::CSS_CELL_BORDER_LEFT = "cellBorderL";
const std::string HTMLStyleSheet::CSS_CELL_BORDER_RIGHT = "cellBorderR";
const std::string HTMLStyleSheet::CSS_CELL_BORDER_TOP_BOTTOM = "cellBorderTB";
const std::string HTMLStyleSheet::CSS_CELL_BORDER_TOP_LEFT = "cellBorderTL";
const std::string HTMLStyleSheet::CSS_CELL_BORDER_TOP_RIGHT = "cellBorderTR";
const std::string HTMLStyleSheet::CSS_CELL_BORDER_BOTTOM_LEFT = "cellBorderBL";
const std::string HTMLStyleSheet::CSS_CELL_BORDER_BOTTOM_RIGHT = "cellBorderBR";
const std::string HTMLStyleSheet::CSS_CELL_BORDER_LEFT_RIGHT = "cellBorderLR";
const std::string HTMLStyleSheet::CSS_CELL_BORDER_TOP_BOTTOM_LEFT = "cellBorderTBL";
const std::string HTMLStyleSheet::CSS_CELL_BORDER_TOP_BOTTOM_RIGHT = "cellBorderTBR";
const std::string HTMLStyleSheet::CSS_CELL_BORDER_TOP_LEFT_RIGHT = "cellBorderTLR";
const std::string HTMLStyleSheet::CSS_CELL_BORDER_BOTTOM_LEFT_RIGHT = "cellBorderBLR";
const std::string HTMLStyleSheet::CSS_CELL_BORDER_TOP_BOTTOM_LEFT_RIGHT = "cellBorderTBLR";

// The initial values only keep the members defined until LoadDefault sets them, so a new sheet
// already has text to write.
HTMLStyleSheet::HTMLStyleSheet() : m_merged(true), m_text(nullptr), m_length(0) {
    LoadDefault();
}

// The text points straight at the static array and m_owned stays empty, so nothing is copied and
// nothing has to be freed.
void HTMLStyleSheet::LoadDefault() {
    m_owned.reset();
    m_text = kDefaultStyleSheet;
    // One less than the array's size, because the literal's closing zero byte is not part of the
    // CSS.
    m_length = sizeof kDefaultStyleSheet - 1;
    m_merged = true;
    m_fileName.clear();
}

// Both branches leave a consistent state: a merged file ends with text and no file name, a linked
// one with a file name and no text.
void HTMLStyleSheet::LoadFromFile(const std::string& fileName, bool merge) {
    m_merged = merge;
    if (merge) {
        VrelFile::CFileT<unsigned> file(fileName, VrelFile::CFileT<unsigned>::SEQUENTIAL, true,
                                        false);
        file.Open(VrelFile::CFileT<unsigned>::READ_ONLY);
        std::string content(file.Size(), '\0');
        // An empty file skips the read and goes on as an empty buffer, which gives an embedded
        // sheet of length 0.
        if (!content.empty()) {
            file.Read(content.data(), 1, static_cast<unsigned>(content.size()), true);
        }
        file.Close();
        VrelFile::StaticMemoryBuffer buffer(content.data(), static_cast<unsigned>(content.size()));
        // LoadFromBuffer copies the bytes into a block of its own, so the local string may go when
        // this method returns.
        LoadFromBuffer(buffer);
        return;
    }
    m_fileName = fileName;
    m_owned.reset();
    // The old block was just freed and m_text may have pointed into it, so pointer and length are
    // cleared together with it.
    m_text = nullptr;
    m_length = 0;
}

void HTMLStyleSheet::LoadFromBuffer(Vrel::BinaryStreamBuf& buffer) {
    const unsigned size = buffer.Size();
    // The extra byte stays zero, since make_unique clears the array; the text is thus followed by
    // a zero that TextLength does not count.
    auto block = std::make_unique<char[]>(size + 1);
    const unsigned got = size != 0 ? buffer.Get(block.get(), size) : 0;
    // The old text is given up only after the read, so an exception from the allocation or from
    // Get leaves the previous sheet in place. m_text must be set after the move, as it points into
    // the block m_owned now holds.
    m_owned = std::move(block);
    m_text = m_owned.get();
    // The count really read, not the buffer's size: when the read position is not at the start,
    // fewer bytes than the size can arrive.
    m_length = got;
    m_fileName.clear();
}

void HTMLStyleSheet::Output(HTMLGenerator& writer) const {
    // A linked sheet has a null text and length 0; the check keeps that null pointer away from the
    // string constructor.
    if (m_length != 0) {
        writer.WriteRaw(std::string(m_text, m_length));
    }
}

const std::string& HTMLStyleSheet::CSS_CellBorder(bool top, bool bottom, bool left, bool right) {
    // The order of the entries is the bit pattern computed below: top 8, bottom 4, left 2, right
    // 1. Moving an entry gives cells the wrong borders. The table holds addresses, not copies, so
    // the returned reference is the constant itself.
    static const std::string* const kBySides[16] = {
        &kNoClass,
        &CSS_CELL_BORDER_RIGHT,
        &CSS_CELL_BORDER_LEFT,
        &CSS_CELL_BORDER_LEFT_RIGHT,
        &CSS_CELL_BORDER_BOTTOM,
        &CSS_CELL_BORDER_BOTTOM_RIGHT,
        &CSS_CELL_BORDER_BOTTOM_LEFT,
        &CSS_CELL_BORDER_BOTTOM_LEFT_RIGHT,
        &CSS_CELL_BORDER_TOP,
        &CSS_CELL_BORDER_TOP_RIGHT,
        &CSS_CELL_BORDER_TOP_LEFT,
        &CSS_CELL_BORDER_TOP_LEFT_RIGHT,
        &CSS_CELL_BORDER_TOP_BOTTOM,
        &CSS_CELL_BORDER_TOP_BOTTOM_RIGHT,
        &CSS_CELL_BORDER_TOP_BOTTOM_LEFT,
        &CSS_CELL_BORDER_TOP_BOTTOM_LEFT_RIGHT,
    };
    // For example, top and left give 8 | 2 = 10, the entry for cellBorderTL; all four sides give
    // 15, and no side gives 0, the empty name.
    const int index = (top ? 8 : 0) | (bottom ? 4 : 0) | (left ? 2 : 0) | (right ? 1 : 0);
    return *kBySides[index];
}

// Values outside the four alignments, such as the 1 that a cell's parameters start with, give the
// empty name and not an error.
const std::string& HTMLStyleSheet::CSS_Alignment(unsigned alignment) {
    switch (alignment) {
        case ALIGN_LEFT:
            return CSS_ALIGN_LEFT;
        case ALIGN_RIGHT:
            return CSS_ALIGN_RIGHT;
        case ALIGN_CENTER:
            return CSS_ALIGN_CENTER;
        case ALIGN_JUSTIFY:
            return CSS_ALIGN_JUSTIFY;
        default:
            return kNoClass;
    }
}

// VALIGN_NONE has no case of its own and falls to the default, so a cell without a vertical
// alignment gets no class.
const std::string& HTMLStyleSheet::CSS_VertAlignment(unsigned alignment) {
    switch (alignment) {
        case VALIGN_TOP:
            return CSS_VERT_ALIGN_TOP;
        case VALIGN_BOTTOM:
            return CSS_VERT_ALIGN_BOTTOM;
        case VALIGN_MIDDLE:
            return CSS_VERT_ALIGN_MIDDLE;
        default:
            return kNoClass;
    }
}

}  // namespace DudovOduvuzaruvNS
