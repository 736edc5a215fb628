// Reads an RTF document and sends it to an output device as the conversion's events:
// paragraphs with their alignment and indents, runs with their font, size, colour, bold, italic
// and underline, tables with their rows and cells, sections, and the document's information.
// Pictures, embedded objects, field instructions and the ignorable destinations (\*) are passed
// over; headers, footers, footnotes and annotations are written after the body when asked for.
// Every read is bounded: groups nest at most kMaxDepth deep and \bin never reaches past the
// text. One reader for one document, on one thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "OutputDevice.h"

namespace Zem {
class TZemCodePage;
}

namespace DudovOduvuzaruvNS {

class RTFDocumentReader {
public:
    static constexpr std::size_t kMaxDepth = 512;

    RTFDocumentReader(OutputDevice& device, const std::atomic<bool>* stop, bool secondary);
    ~RTFDocumentReader();
    RTFDocumentReader(const RTFDocumentReader&) = delete;
    RTFDocumentReader& operator=(const RTFDocumentReader&) = delete;

    // Reads the whole document as events between StartDocument and EndDocument (the document
    // starts at its first text, once the information group and the tables were read) and
    // stores its information in the device's DocumentInfo.
    void Read(std::string_view rtf);
    // True when the text held nothing that the reader could use (no group, no text).
    bool Empty() const { return !m_sawText; }

private:
    enum class Destination : std::uint8_t {
        Body,
        Skip,
        FontTable,
        FontEntry,
        ColorTable,
        Info,
        InfoText,
        InfoDate,
        Side,  // headers, footers, notes: written after the body
    };
    struct CharacterState {
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool hidden = false;
        bool caps = false;
        bool smallCaps = false;
        std::int32_t font = -1;
        std::int32_t halfPoints = 24;
        std::int32_t color = 0;
        bool operator==(const CharacterState&) const = default;
    };
    struct GroupState {
        Destination destination = Destination::Body;
        CharacterState character;
        std::int32_t ucSkip = 1;
        std::uint8_t codePageId = 0;
        unsigned sideAttributes = 0;
        std::u16string* infoText = nullptr;
        int infoDate = -1;  // 0 created, 1 revised
    };
    struct ParagraphState {
        unsigned alignment = ALIGN_LEFT;
        std::int32_t left = 0;
        std::int32_t right = 0;
        std::int32_t firstLine = 0;
        bool inTable = false;
    };
    struct Font {
        std::string name;
        bool fixedPitch = false;
        bool serif = false;
        std::uint8_t codePageId = 0;
        unsigned nameId = kNotSet;
    };
    struct SideRun {
        std::u16string text;
        unsigned attributes;
    };

    // Starts the document and its body's section.
    void EnsureStarted();
    void StartSection();
    void EndSection();
    void StoreInformation();
    char16_t Decode(std::uint16_t code, std::uint8_t codePageId, bool& lead);
    void ControlWord(std::string_view name, bool hasParameter, std::int32_t parameter);
    void ControlSymbol(char symbol);
    void Character(char16_t unit);
    void Byte(std::uint8_t byte);
    void OpenGroup();
    void CloseGroup();
    void SkipGroup();
    bool Stopped() const { return m_stop != nullptr && m_stop->load(std::memory_order_relaxed); }

    // Events of the body.
    void EnsureParagraph();
    void EndParagraph(bool mark);
    void EnsureCell();
    void EndCell();
    void EndRow();
    void EndTable();
    void FlushRun();
    void WriteSide();
    void StoreDates();

    OutputDevice& m_device;
    const std::atomic<bool>* m_stop;
    const bool m_secondary;
    bool m_started = false;
    bool m_sawText = false;

    std::string_view m_text;
    std::size_t m_at = 0;
    std::vector<GroupState> m_groups;
    GroupState m_state;
    ParagraphState m_paragraph;
    std::int32_t m_skipUnits = 0;  // replacement characters of \u still to pass over
    std::uint16_t m_leadByte = 0;  // a double-byte code page's lead byte, waiting
    std::uint8_t m_documentCodePage = 0;
    std::int32_t m_defaultFont = -1;
    std::map<std::uint8_t, std::unique_ptr<Zem::TZemCodePage>> m_codePages;

    std::map<std::int32_t, Font> m_fonts;
    std::int32_t m_fontEntry = -1;
    std::vector<std::uint32_t> m_colors;
    std::uint32_t m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorSet = false;

    std::u16string m_title, m_author, m_subject, m_keywords, m_company, m_manager, m_category,
        m_comments, m_operator;
    std::int32_t m_date[2][5] = {{-1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1}};

    // The run being gathered and the paragraph, table, row and cell that are open.
    std::u16string m_run;
    CharacterState m_runState;
    // Page widths in twips (0: not given); whether a section (the body's or the one of the
    // headers, footers and notes) is open.
    std::int32_t m_paperWidth = 0;
    std::int32_t m_sectionWidth = 0;
    bool m_sectionOpen = false;
    bool m_paragraphOpen = false;
    bool m_paragraphHasText = false;
    bool m_aligned = false;
    bool m_tableOpen = false;
    bool m_rowOpen = false;
    bool m_cellOpen = false;
    std::size_t m_rowIndex = 0;
    std::size_t m_cellIndex = 0;
    std::vector<SideRun> m_side;
};

}  // namespace DudovOduvuzaruvNS
