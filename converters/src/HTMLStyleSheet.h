// The CSS of the XHTML output: the built-in default, a file the document only links to, or a
// text loaded from a file or a stream and embedded; and the fixed class names that the
// converters and the writer put on their elements. Loaded before it is shared, read-only after;
// the count is atomic.
#pragma once

#include <memory>
#include <string>

#include "OutputDevice.h"
#include "VrelBase/BinaryStreamBuf.h"
#include "VrelBase/RefCount.h"

namespace DudovOduvuzaruvNS {

class HTMLGenerator;

class HTMLStyleSheet : public Vrel::CountedObject<HTMLStyleSheet> {
public:
    static const std::string CSS_PAGE_HEADER, CSS_PAGE_HEADER_SEPERATOR, CSS_COLUMN_HEADER,
        CSS_ROW_HEADER, CSS_WORD_DOCUMENT, CSS_EXCEL_WORK_BOOK, CSS_EXCEL_SPREAD_SHEET,
        CSS_PDF_DOCUMENT, CSS_PDF_PAGE, CSS_PPT_DOCUMENT, CSS_PPT_PAGE, CSS_WP_DOCUMENT,
        CSS_ALIGN_LEFT, CSS_ALIGN_RIGHT, CSS_ALIGN_CENTER, CSS_ALIGN_JUSTIFY, CSS_VERT_ALIGN_TOP,
        CSS_VERT_ALIGN_BOTTOM, CSS_VERT_ALIGN_MIDDLE, CSS_CELL_BORDER_TOP, CSS_CELL_BORDER_BOTTOM,
        CSS_CELL_BORDER_LEFT, CSS_CELL_BORDER_RIGHT, CSS_CELL_BORDER_TOP_BOTTOM,
        CSS_CELL_BORDER_TOP_LEFT, CSS_CELL_BORDER_TOP_RIGHT, CSS_CELL_BORDER_BOTTOM_LEFT,
        CSS_CELL_BORDER_BOTTOM_RIGHT, CSS_CELL_BORDER_LEFT_RIGHT, CSS_CELL_BORDER_TOP_BOTTOM_LEFT,
        CSS_CELL_BORDER_TOP_BOTTOM_RIGHT, CSS_CELL_BORDER_TOP_LEFT_RIGHT,
        CSS_CELL_BORDER_BOTTOM_LEFT_RIGHT, CSS_CELL_BORDER_TOP_BOTTOM_LEFT_RIGHT;

    HTMLStyleSheet();
    HTMLStyleSheet(const HTMLStyleSheet&) = delete;
    HTMLStyleSheet& operator=(const HTMLStyleSheet&) = delete;

    void LoadDefault();
    // With merge: the whole file becomes the embedded text (the file library's exception when
    // it cannot be read). Without: the document links to the name; the file is not opened.
    void LoadFromFile(const std::string& fileName, bool merge);
    // The bytes from the buffer's read position become the embedded text.
    void LoadFromBuffer(Vrel::BinaryStreamBuf& buffer);
    // Puts the text's bytes, unchanged, to the writer's stream.
    void Output(HTMLGenerator& writer) const;

    bool IsMerged() const { return m_merged; }
    const std::string& FileName() const { return m_fileName; }
    const char* Text() const { return m_text; }
    unsigned TextLength() const { return m_length; }

    static const std::string& CSS_CellBorder(bool top, bool bottom, bool left, bool right);
    static const std::string& CSS_Alignment(unsigned alignment);
    static const std::string& CSS_VertAlignment(unsigned alignment);

protected:
    ~HTMLStyleSheet() = default;

private:
    friend class Vrel::CountedObject<HTMLStyleSheet>;

    mutable Vrel::SPRefCounter m_refCount;
    std::string m_fileName;
    bool m_merged;
    std::unique_ptr<char[]> m_owned;
    const char* m_text;
    unsigned m_length;
};

}  // namespace DudovOduvuzaruvNS
