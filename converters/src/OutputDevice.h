// The receiver of a conversion's events: document, section, page, paragraph, alignment, bullet,
// table, row, cell, font events and text runs, each with its parameter record. Devices are
// counted objects; one conversion, on one thread, uses a device at a time. In every numeric
// parameter the value 0xFFFFFFFF means not set.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "ConverterString.h"
#include "DocumentInfo.h"
#include "VrelBase/BinaryStreamBuf.h"
#include "VrelBase/RefCount.h"
#include "VrelDetection/DocumentTypes.h"

namespace DudovOduvuzaruvNS {

class HTMLStyleManager;

// Also the result of the font definitions in a device that keeps no fonts, so it must not be used
// as a real identifier.
constexpr unsigned kNotSet = 0xFFFFFFFFu;

// The numbering starts at 2, so the value 1 that StartCellParams begins with matches none of these
// and selects no alignment class.
enum AlignmentTypes : unsigned {
    ALIGN_LEFT = 2,
    ALIGN_RIGHT = 3,
    ALIGN_CENTER = 4,
    ALIGN_JUSTIFY = 5
};
// Not the same numbering as the horizontal values: 3 is bottom here but right there, and both are
// plain unsigned in the parameters, so the compiler does not notice a mix-up.
enum VerticalAlignmentTypes : unsigned {
    VALIGN_NONE = 1,
    VALIGN_TOP = 2,
    VALIGN_BOTTOM = 3,
    VALIGN_MIDDLE = 4
};

using CSSClassV = std::vector<std::string>;

// A concrete device supplies the format, the output kinds and vWriteString; the other events have
// empty bodies, so it overrides only those it needs. WriteString, StartDocument and EndDocument
// carry state that the class relies on, so the usual place to add output for them is the matching
// v-method. An override of the public method has to call the base version or keep that state in
// another way.
class OutputDevice : public Vrel::CountedObject<OutputDevice> {
public:
    // Output kinds.
    static constexpr unsigned kTextOutput = 1;
    // The kinds are separate bits so that they can be combined with OR; a further kind would need
    // the next free bit, 4.
    static constexpr unsigned kHtmlOutput = 2;
    static const Vrel::WString DEFAULT_DOCUMENT_TITLE;
    static constexpr float DEFAULT_X_FACTOR = 1.0f;
    static constexpr float DEFAULT_Y_FACTOR = 1.0f;
    static const CSSClassV EMPTY_CSS_CLASSV;
    using ExtraBuffers = std::array<Vrel::BinaryStreamBuf*, 5>;

    // The device keeps a copy of this record from StartDocument on, so the caller's object need
    // not outlive the call.
    struct StartDocumentParams {
        Vrel::WString title = DEFAULT_DOCUMENT_TITLE;
        bool positionedText = false;
        float xFactor = DEFAULT_X_FACTOR;
        float yFactor = DEFAULT_Y_FACTOR;
        CSSClassV classes;
        bool alwaysShowHeader = false;
    };
    struct StartSectionParams {
        unsigned width = kNotSet;  // points
        CSSClassV classes;
    };
    struct StartPageParams {
        unsigned height = kNotSet;
        unsigned width = kNotSet;
        Vrel::WString header;
        CSSClassV classes;
        bool pageNumber = false;
    };
    struct StartParagraphParams {
        unsigned firstLine = kNotSet;
        unsigned left = kNotSet;
        unsigned right = kNotSet;
        CSSClassV classes;
    };
    struct StartTableParams {
        unsigned width = kNotSet;
        unsigned borderWidth = kNotSet;
        unsigned borderColor = kNotSet;
        unsigned left = kNotSet;
        unsigned top = kNotSet;
        CSSClassV classes;
    };
    struct StartRowParams {
        unsigned height = kNotSet;
        CSSClassV classes;
    };
    struct StartCellParams {
        unsigned width = kNotSet;
        // 1 is below the first AlignmentTypes value and stands for no horizontal alignment, as
        // VALIGN_NONE does for the vertical one.
        unsigned horizontalAlignment = 1;
        unsigned verticalAlignment = VALIGN_NONE;
        unsigned reserved = kNotSet;
        unsigned columnSpan = kNotSet;
        unsigned rowSpan = kNotSet;
        std::array<unsigned, 9> more = {kNotSet, kNotSet, kNotSet, kNotSet, kNotSet,
                                        kNotSet, kNotSet, kNotSet, kNotSet};
        CSSClassV classes;
    };
    struct DefineFontNameParams {
        std::string name;
        bool fixedPitch = false;
        bool serif = false;
    };
    struct DefineFontParams {
        unsigned fontName = kNotSet;
        unsigned size = kNotSet;   // points
        // Red is in the lowest byte, the reverse of the CSS order: 0x000000FF is pure red, which
        // CSS writes as #FF0000.
        unsigned color = kNotSet;  // 0x00BBGGRR
    };

    static const StartPageParams DEFAULT_START_PAGE_PARAMS;
    static const StartRowParams DEFAULT_START_ROW_PARAMS;
    static const StartCellParams DEFAULT_START_CELL_PARAMS;
    static const StartTableParams DEFAULT_START_TABLE_PARAMS;

    // The main buffer may be null; the size then counts as 0 and OverrideOutputBuffer copies
    // nothing. Buffers are held as plain pointers and must outlive their use by the device. A
    // maxOutputSize of 0 turns the limit off.
    OutputDevice(Vrel::BinaryStreamBuf* main, const std::string& tempFolder, unsigned outputFlags,
                 unsigned maxOutputSize, const ExtraBuffers& extra = {});
    OutputDevice(const OutputDevice&) = delete;
    OutputDevice& operator=(const OutputDevice&) = delete;
    virtual ~OutputDevice();

    virtual VrelDetection::DocumentTypes GetOutputFileFormat() const = 0;
    virtual unsigned GetOutputTypes() const = 0;
    unsigned GetOutputFlags() const { return m_outputFlags; }

    // Returns the member itself and not a copy. Assigning through the reference bypasses
    // SetDocumentInfo, so a device that passes the record on to others would not do so.
    Vrel::SmartPtr<DocumentInfo>& GetDocumentInfo();
    const Vrel::SmartPtr<DocumentInfo>& GetDocumentInfo() const;
    // Virtual so that a device made of others can hand the record on; SetStyleManager is not, and
    // affects this device alone.
    virtual void SetDocumentInfo(const Vrel::SmartPtr<DocumentInfo>& info);
    void SetStyleManager(const Vrel::SmartPtr<HTMLStyleManager>& manager);
    const Vrel::SmartPtr<HTMLStyleManager>& GetStyleManager() const { return m_styleManager; }

    // Being a set, it holds a link once however often it was written, and in sorted order, not in
    // the order of the document.
    const std::set<Vrel::WString>& GetLinkS() const { return m_links; }
    void AddLink(const Vrel::WString& link) { m_links.insert(link); }
    // Set by the base WriteString at overflow and not cleared again, so a device that was full
    // once stays full.
    bool IsFull() const { return m_full; }
    unsigned MaxOutputSize() const { return m_maxOutputSize; }
    bool IsOutputOverridden() const { return m_overridden; }
    // Replaces the main buffer by `source` when `type` is this device's own format; the device
    // then ignores the conversion's events. True once that happened.
    virtual bool OverrideOutputBuffer(Vrel::BinaryStreamBuf& source,
                                      VrelDetection::DocumentTypes type);

    // Writes a run (cleaned first); throws OverflowException once the output passed the
    // maximum size.
    virtual void WriteString(ConverterString& run, const Vrel::WString& link,
                             const Vrel::WString& second);
    // Sets the flag that EndDocument checks and stores the parameters before it calls
    // vStartDocument, so the hook can already use DocumentParams.
    virtual void StartDocument(const StartDocumentParams& params);
    // Ends a started document once; later calls do nothing.
    virtual void EndDocument();
    bool IsDocumentStarted() const { return m_started; }
    bool IsDocumentEnded() const { return m_ended; }
    Vrel::WString GenerateDocumentTitle() const;

    virtual void StartSection(const StartSectionParams&) {}
    virtual void EndSection() {}
    virtual void StartPage(const StartPageParams&) {}
    virtual void EndPage() {}
    virtual void StartParagraph(const StartParagraphParams&) {}
    virtual void EndParagraph() {}
    virtual void StartAlignment(unsigned) {}
    virtual void EndAlignment() {}
    virtual void StartBullet() {}
    virtual void EndBullet() {}
    virtual void StartTable(const StartTableParams&) {}
    virtual void EndTable() {}
    virtual void StartRow(const StartRowParams&) {}
    virtual void EndRow() {}
    virtual void StartCell(const StartCellParams&) {}
    virtual void EndCell() {}
    // Returning kNotSet rather than 0 lets a caller tell a device without fonts from one that gave
    // a real identifier.
    virtual unsigned DefineFontName(const DefineFontNameParams&) { return kNotSet; }
    virtual unsigned DefineFont(const DefineFontParams&) { return kNotSet; }
    virtual void StartFont(unsigned) {}
    virtual void EndFont() {}
    virtual void AddAnchor(const Vrel::WString&) {}

protected:
    // Gets the run already cleaned, with the link already recorded. The size is checked after it
    // returns, so an implementation need not test the limit itself.
    virtual void vWriteString(ConverterString& run, const Vrel::WString& link,
                              const Vrel::WString& second) = 0;
    virtual void vStartDocument(const StartDocumentParams&) {}
    // Called at most once by the base EndDocument, and only after a start; it also runs when a
    // document is ended early because of an overflow.
    virtual void vEndDocument() {}
    // The bytes written so far, compared with the maximum size.
    virtual unsigned OutputSize() const;

    // Null for a device built without a main buffer, so code that can run in such a device has to
    // check.
    Vrel::BinaryStreamBuf* MainBuffer() const { return m_main; }
    const std::string& TempFolder() const { return m_tempFolder; }
    const StartDocumentParams& DocumentParams() const { return m_documentParams; }
    // For a derived class that replaces its output in its own way; from then on the base
    // OverrideOutputBuffer returns true and leaves the main buffer alone.
    void SetOverridden() { m_overridden = true; }

private:
    friend class Vrel::CountedObject<OutputDevice>;

    // Mutable so that holding a const device can still change the count.
    mutable Vrel::SPRefCounter m_refCount;
    unsigned m_outputFlags;
    bool m_full;
    bool m_overridden;
    bool m_started;
    // Becomes true only after m_started, and neither flag is reset, so a device serves one
    // document.
    bool m_ended;
    // Not owned: the destructor does not delete it.
    Vrel::BinaryStreamBuf* m_main;
    ExtraBuffers m_extra;
    std::string m_tempFolder;
    // Mutable because the const getter creates the record on first use.
    mutable Vrel::SmartPtr<DocumentInfo> m_documentInfo;
    Vrel::SmartPtr<HTMLStyleManager> m_styleManager;
    unsigned m_maxOutputSize;
    std::set<Vrel::WString> m_links;
    // Kept for GenerateDocumentTitle and the derived classes; holds the defaults until
    // StartDocument.
    StartDocumentParams m_documentParams;
};

}  // namespace DudovOduvuzaruvNS
