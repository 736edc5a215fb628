// The XHTML device: the body is written through an HTMLGenerator into a disk buffer while the
// document is converted; at the document end the finished document (byte-order mark, head,
// style sheet, generated rules, body) goes to the caller's buffer, unless nothing but fonts was
// ever started. A stack of the open elements tells pages, bullets and cell contents and lets
// the end close what is still open. One conversion, one thread.
#pragma once

#include <memory>
#include <vector>

#include "HTMLGenerator.h"
#include "HTMLStyleManager.h"
#include "HTMLStyleSheet.h"
#include "OutputDevice.h"
#include "VrelFile/DiskBuffer.h"

namespace DudovOduvuzaruvNS {

class HTMLOutputDevice : public OutputDevice {
public:
    enum ELEMENT : unsigned {
        DOCUMENT = 1,
        SECTION,
        PAGE,
        PARAGRAPH,
        ALIGNMENT,
        BULLET,
        TABLE,
        ROW,
        CELL,
        FONT,
        PREFORMATTED
    };
    struct ElementInfo {
        ELEMENT element;
        unsigned first;
        unsigned second;
        unsigned third;
        bool content;
        bool wrapped;   // a paragraph written inside a one-cell table
        bool hasChild;  // a table that got a row, a row that got a cell
    };

    HTMLOutputDevice(Vrel::BinaryStreamBuf* main, const std::string& tempFolder,
                     unsigned outputFlags, const Vrel::SmartPtrToConst<HTMLStyleSheet>& styleSheet,
                     const std::string& docType, unsigned maxOutputSize,
                     const ExtraBuffers& extra = {});
    ~HTMLOutputDevice() override;

    VrelDetection::DocumentTypes GetOutputFileFormat() const override {
        return VrelDetection::DOCTYPE_HTML;
    }
    unsigned GetOutputTypes() const override { return kHtmlOutput; }

    void StartSection(const StartSectionParams& params) override;
    void EndSection() override;
    void StartPage(const StartPageParams& params) override;
    void EndPage() override;
    void StartParagraph(const StartParagraphParams& params) override;
    void EndParagraph() override;
    void StartAlignment(unsigned alignment) override;
    void EndAlignment() override;
    void StartBullet() override;
    void EndBullet() override;
    void StartTable(const StartTableParams& params) override;
    void EndTable() override;
    void StartRow(const StartRowParams& params) override;
    void EndRow() override;
    void StartCell(const StartCellParams& params) override;
    void EndCell() override;
    unsigned DefineFontName(const DefineFontNameParams& params) override;
    unsigned DefineFont(const DefineFontParams& params) override;
    void StartFont(unsigned font) override;
    void EndFont() override;
    void AddAnchor(const Vrel::WString& name) override;
    void StartPreformatted();
    void EndPreformatted();

    unsigned GetElementCount(ELEMENT element) const;
    // The outermost entry of that kind, or null.
    const ElementInfo* GetElement(ELEMENT element) const;
    const std::vector<ElementInfo>& Elements() const { return m_elements; }
    bool IsEmptyDocument() const { return m_emptyDocument; }

protected:
    void vWriteString(ConverterString& run, const Vrel::WString& link,
                      const Vrel::WString& second) override;
    void vStartDocument(const StartDocumentParams& params) override;
    void vEndDocument() override;
    unsigned OutputSize() const override { return m_body->Size(); }

private:
    void StartElement(ELEMENT element, unsigned first = kNotSet, unsigned second = kNotSet,
                      unsigned third = kNotSet);
    void EndElement(ELEMENT element);
    void EndInnermost();
    void NoteChild(ELEMENT parent);
    unsigned ScaleX(unsigned value) const;
    unsigned ScaleY(unsigned value) const;
    void OpenOneCellTable(const CSSClassV& classes);
    void CloseOneCellTable();

    Vrel::SmartPtrToConst<HTMLStyleSheet> m_styleSheet;
    std::string m_docType;
    std::unique_ptr<VrelFile::DiskBuffer> m_body;
    std::unique_ptr<HTMLGenerator> m_writer;
    Vrel::SmartPtr<HTMLStyleManager> m_styles;
    std::vector<ElementInfo> m_elements;
    bool m_emptyDocument;
    unsigned m_pageCount;
};

}  // namespace DudovOduvuzaruvNS
