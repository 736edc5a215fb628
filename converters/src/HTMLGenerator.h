// The XHTML 1.0 Strict writer: tags over a fixed name table, the document head, escaped text
// runs with line breaks and links, placed text, page frames, table start tags and the rules of
// the generated style classes, written as UTF-8 into a byte stream. It keeps no document model:
// every operation writes at once. One writer per device, used by one thread.
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "ConverterString.h"
#include "OutputDevice.h"
#include "VrelBase/BinaryStreamBuf.h"

namespace DudovOduvuzaruvNS {

class HTMLGenerator {
public:
    // clang-format off
    enum MARKUP_NAME : unsigned {
        A = 0, B, BODY, BR, DIV, DOCTYPE, HEAD, HTML, I, LINK, META, NOBR, SPAN, STYLE, TABLE,
        TITLE, TD, TR, U, PRE, HR, NAMELESS, ALIGN, CELLPADDING, CELLSPACING, CLASS, COLSPAN,
        CONTENT, HEIGHT, HREF, HTTP_EQUIV, NAME, REL, ROWSPAN, STYLE_ATTR, TYPE, VALIGN, WIDTH,
        XMLNS
    };
    // clang-format on
    enum TAG_KIND { START_TAG = 0, END_TAG = 1, EMPTY_TAG = 2 };
    using Attribute = std::pair<MARKUP_NAME, std::string>;
    using AttributeList = std::vector<Attribute>;

    static constexpr unsigned kPixelCap = 5000;
    static const std::string GENERATOR_TEXT;

    explicit HTMLGenerator(Vrel::BinaryStreamBuf& output);

    static const std::string& Name(MARKUP_NAME name);

    void WriteTag(MARKUP_NAME name, TAG_KIND kind, unsigned indent, unsigned lineFeeds,
                  const AttributeList& attributes = AttributeList());
    void Flush();
    void WriteRaw(const std::string& text);
    static void AppendNumber(unsigned value, std::string& out);
    static void AppendClampedNumber(unsigned value, std::string& out);
    static void EscapeChar(Vrel::WChar ch, Vrel::WString& out);
    static void EscapeText(const Vrel::WString& in, Vrel::WString& out);
    // UTF-8 of an escaped text, for attribute values.
    static std::string EscapeToUtf8(const Vrel::WString& in);
    void AppendClassNames(const CSSClassV& names);

    void WriteHead(const Vrel::WString& title, const std::string& styleSheetLink,
                   const std::string& docType);
    void WriteText(ConverterString& run, const Vrel::WString& link,
                   const Vrel::WString& anchorName);
    void WritePlacedText(ConverterString& run, const Vrel::WString& link, bool yFromTop,
                         unsigned pageHeight, float xScale, float yScale);
    void StartPage(unsigned pageNumber, unsigned height, unsigned width,
                   const Vrel::WString& headerText, const CSSClassV& classNames, bool withHeader,
                   bool withPageNumber);
    void StartTable(unsigned tableStyle, unsigned left, unsigned top, const CSSClassV& classNames);
    void WriteAnchor(const Vrel::WString& name);

    void WriteFontRule(unsigned id, const std::string& family, unsigned size, unsigned colour);
    void WriteTableRule(unsigned id, unsigned width, unsigned borderWidth, unsigned borderColour,
                        unsigned backgroundColour);
    void WriteRowRule(unsigned id, unsigned height);
    void WriteCellRule(unsigned id, const unsigned (&key)[10]);
    static void AppendColor(unsigned colour, std::string& out);

    // Pieces the output device builds from the primitives.
    void StartRow(unsigned rowStyle, const CSSClassV& classNames);
    void StartCell(unsigned cellStyle, const CSSClassV& classNames, unsigned fontId,
                   unsigned alignment, unsigned verticalAlignment, unsigned columnSpan,
                   unsigned rowSpan);
    void EndPage();
    void StartAlignment(unsigned alignment);
    void EndAlignment();
    void StartFontSpan(unsigned fontId);
    void StartPreformatted();
    void EndPreformatted();

    std::string& Pending() { return m_pending; }
    std::deque<unsigned>& AlignmentStack() { return m_alignments; }
    bool IsPreformatted() const { return m_preformatted; }
    // Link targets that may become href: http, https, ftp, mailto and file.
    static bool IsSafeLink(const Vrel::WString& link);

private:
    void PutUtf8(const Vrel::WString& text);

    Vrel::BinaryStreamBuf* m_output;
    std::string m_pending;
    AttributeList m_attributes;
    CSSClassV m_classNames;
    std::deque<unsigned> m_alignments;
    bool m_preformatted;
};

}  // namespace DudovOduvuzaruvNS
