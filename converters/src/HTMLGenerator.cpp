/*
 * Writes a converted document as XHTML in UTF-8 to a stream. WriteTag only gathers markup in
 * m_pending, and Flush sends it on; text goes straight to the stream through PutUtf8 or WriteRaw,
 * so pending markup has to be flushed before text to keep the output in order. m_pending also
 * serves as scratch space for class lists and CSS rules, which is why the methods here flush
 * before they return or hand over to direct writes. WriteHead comes first and leaves the style
 * element open for the rule writers; pages, tables, rows, cells and text follow. Elements find
 * their rules through shared class prefixes plus a number: f for fonts, tS for tables, rS for rows
 * and cS for cells.
 */
#include "HTMLGenerator.h"

#include <cmath>
#include <cstdio>

#include "HTMLStyleSheet.h"
#include "VrelCharset/Charset.h"
#include "VrelParser/HtmlEntities.h"

namespace DudovOduvuzaruvNS {

namespace {

// Indexed by MARKUP_NAME, so the order here must match that enumeration exactly. Tag names and
// attribute names share the table, which is why "style" occurs twice.
const std::string kNames[] = {
    "a",           "b",
    "body",        "br",
    "div",         "!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\"",
    "head",        "html",
    "i",           "link",
    "meta",        "nobr",
    "span",        "style",
    "table",       "title",
    "td",          "tr",
    "u",           "pre",
    "hr",          "",
    "align",       "cellpadding",
    "cellspacing", "class",
    "colspan",     "content",
    "height",      "href",
    "http-equiv",  "name",
    "rel",         "rowspan",
    "style",       "type",
    "valign",      "width",
    "xmlns"};

// A tab is written as a character reference rather than as a raw tab.
const Vrel::WString kTabEntity = u"&#09;";
// This is finished markup, so it must be added after escaping; passed through EscapeChar, it would
// show up as text.
const Vrel::WString kLineBreak = u"<br />\n";
const std::string kXhtmlNamespace = "http://www.w3.org/1999/xhtml";

// Builds one CSS declaration from a name that already holds the leading space and colon, such as "
// left:", and a number held to kPixelCap: 40 gives " left:40px;" if the cap is not below 40.
std::string PixelStyle(const char* name, unsigned value) {
    std::string text = name;
    HTMLGenerator::AppendClampedNumber(value, text);
    text += "px;";
    return text;
}

// A float coordinate made whole by truncation toward zero; a negative one becomes 0.
unsigned Truncate(float value) {
    // Written as a negated test so that NaN, which fails every comparison, also becomes 0 instead
    // of reaching the cast.
    if (!(value > 0.0f)) {
        return 0;
    }
    // Converting a float outside the range of unsigned is undefined, so large values are cut off
    // here. The constant rounds to 4294967296 as a float; the next float below it, 4294967040,
    // still converts.
    if (value >= 4294967295.0f) {
        return 0xFFFFFFFFu;
    }
    return static_cast<unsigned>(value);
}

// A surrogate pair at text[i] is one character beyond U+FFFF: it is escaped whole (one
// reference) and i moves past its first unit.
bool EscapePairAt(const Vrel::WString& text, std::size_t& i, Vrel::WString& out) {
    // Needs a high unit followed by a low one. A lone surrogate, or a high one at the end of the
    // text, returns false with i unchanged, and the caller then escapes it as a single unit.
    if (i + 1 >= text.size() || text[i] < 0xD800 || text[i] > 0xDBFF || text[i + 1] < 0xDC00 ||
        text[i + 1] > 0xDFFF) {
        return false;
    }
    VrelParser::HtmlEntities::GetInstance()->Escape(text.substr(i, 2), out, true, true);
    // Only one step is taken here; the caller's loop increment moves past the second unit.
    ++i;
    return true;
}

}  // namespace

const std::string HTMLGenerator::GENERATOR_TEXT = "DudovOduvuzaruv 1.10 (Build 858)";

// Only the address of the stream is kept, so the stream must outlive this object.
HTMLGenerator::HTMLGenerator(Vrel::BinaryStreamBuf& output)
    : m_output(&output), m_preformatted(false) {}

const std::string& HTMLGenerator::Name(MARKUP_NAME name) {
    return kNames[name];
}

// Appends one tag to m_pending without sending it. Attribute values are put between the quotes as
// they come, so text from the document has to be escaped beforehand, as WriteText does with
// EscapeToUtf8.
void HTMLGenerator::WriteTag(MARKUP_NAME name, TAG_KIND kind, unsigned indent, unsigned lineFeeds,
                             const AttributeList& attributes) {
    m_pending.append(indent, '\t');
    m_pending += '<';
    if (kind == END_TAG) {
        m_pending += '/';
    }
    m_pending += kNames[name];
    for (const Attribute& attribute : attributes) {
        m_pending += ' ';
        // A NAMELESS attribute is written as a bare quoted string. The DOCTYPE line relies on this
        // for its second identifier, which has no name or equals sign.
        if (attribute.first != NAMELESS) {
            m_pending += kNames[attribute.first];
            m_pending += '=';
        }
        m_pending += '"';
        m_pending += attribute.second;
        m_pending += '"';
    }
    if (kind == EMPTY_TAG) {
        m_pending += " /";
    }
    m_pending += '>';
    m_pending.append(lineFeeds, '\n');
}

// Sends the gathered markup and empties the buffer, so a second call in a row writes nothing.
void HTMLGenerator::Flush() {
    if (!m_pending.empty()) {
        m_output->Write(m_pending.data(), static_cast<unsigned>(m_pending.size()));
        m_pending.clear();
    }
}

// Bypasses m_pending: markup still waiting there would come out after this text, so flush first.
void HTMLGenerator::WriteRaw(const std::string& text) {
    if (!text.empty()) {
        m_output->Write(text.data(), static_cast<unsigned>(text.size()));
    }
}

// The largest 32-bit value, 4294967295, takes ten digits and a terminator, which fits the buffer.
void HTMLGenerator::AppendNumber(unsigned value, std::string& out) {
    char digits[16];
    const int length = std::snprintf(digits, sizeof digits, "%u", value);
    out.append(digits, static_cast<std::size_t>(length));
}

void HTMLGenerator::AppendClampedNumber(unsigned value, std::string& out) {
    AppendNumber(value < kPixelCap ? value : kPixelCap, out);
}

// The tab is handled here because it gets a fixed reference; other characters are left to the
// entity table.
void HTMLGenerator::EscapeChar(Vrel::WChar ch, Vrel::WString& out) {
    if (ch == u'\t') {
        out += kTabEntity;
        return;
    }
    VrelParser::HtmlEntities::GetInstance()->Escape(ch, out, true, true);
}

void HTMLGenerator::EscapeText(const Vrel::WString& in, Vrel::WString& out) {
    // The extra tenth is only a guess at the growth from escaping; the string still grows if it
    // needs more.
    out.reserve(out.size() + in.size() + in.size() / 10);
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (!EscapePairAt(in, i, out)) {
            EscapeChar(in[i], out);
        }
    }
}

// Used for the title and for attribute values. Unlike WriteText it never turns line ends into
// break tags, which could not stand inside an attribute.
std::string HTMLGenerator::EscapeToUtf8(const Vrel::WString& in) {
    Vrel::WString escaped;
    EscapeText(in, escaped);
    std::string utf8;
    VrelCharset::Conv::ConvertString(Vrel::CHARSET_UCS2LE, Vrel::CHARSET_UTF8, escaped, utf8);
    return utf8;
}

// Converts straight into the stream, past m_pending, so the same flush-first rule applies as for
// WriteRaw. The text must already be escaped.
void HTMLGenerator::PutUtf8(const Vrel::WString& text) {
    VrelCharset::Conv::ConvertString(Vrel::CHARSET_UCS2LE, Vrel::CHARSET_UTF8, text, *m_output);
}

// Adds names to the class list being built in m_pending, with a blank between them. The buffer
// must be empty or hold only earlier names of the same list, since leftover markup would end up
// inside the attribute.
void HTMLGenerator::AppendClassNames(const CSSClassV& names) {
    for (const std::string& name : names) {
        if (!m_pending.empty()) {
            m_pending += ' ';
        }
        m_pending += name;
    }
}

bool HTMLGenerator::IsSafeLink(const Vrel::WString& link) {
    static const char* const kSchemes[] = {"http:", "https:", "ftp:", "mailto:", "file:"};
    std::size_t start = 0;
    while (start < link.size() && link[start] <= u' ') {
        ++start;
    }
    for (const char* scheme : kSchemes) {
        std::size_t i = 0;
        // A link shorter than the scheme ends the loop early with scheme characters left over, so
        // it does not count as a match.
        while (scheme[i] != '\0' && start + i < link.size()) {
            Vrel::WChar c = link[start + i];
            if (c >= u'A' && c <= u'Z') {
                c = static_cast<Vrel::WChar>(c - u'A' + u'a');
            }
            if (c != static_cast<Vrel::WChar>(scheme[i])) {
                break;
            }
            ++i;
        }
        if (scheme[i] == '\0') {
            return true;
        }
    }
    return false;
}

// On return the style, head and html elements are still open: CSS rules written next land inside
// the style element, and the caller has to close all three.
void HTMLGenerator::WriteHead(const Vrel::WString& title, const std::string& styleSheetLink,
                              const std::string& docType) {
    WriteTag(DOCTYPE, START_TAG, 0, 1, {{NAMELESS, docType}});
    WriteTag(HTML, START_TAG, 0, 1, {{XMLNS, kXhtmlNamespace}});
    WriteTag(HEAD, START_TAG, 1, 1);
    WriteTag(TITLE, START_TAG, 2, 0);
    m_pending += EscapeToUtf8(title);
    WriteTag(TITLE, END_TAG, 0, 1);
    WriteTag(META, EMPTY_TAG, 2, 1, {{NAME, "GENERATOR"}, {CONTENT, GENERATOR_TEXT}});
    WriteTag(META, EMPTY_TAG, 2, 1, {{NAME, "DESCRIPTION"}, {CONTENT, "Generated HTML Document"}});
    WriteTag(META, EMPTY_TAG, 2, 1,
             {{HTTP_EQUIV, "Content-Type"}, {CONTENT, "text/html; charset=UTF-8"}});
    // Without a link to an outside style sheet, only the rules written into the style element
    // apply.
    if (!styleSheetLink.empty()) {
        WriteTag(LINK, EMPTY_TAG, 2, 1, {{REL, "Stylesheet"}, {HREF, styleSheetLink}});
    }
    WriteTag(STYLE, START_TAG, 2, 1, {{TYPE, "text/css"}});
    Flush();
}

// Writes one run of text with its tags nested in a fixed order: bold, italic, underline, anchor.
// They are closed in exact reverse, which XHTML needs to be well formed. An anchor name and a link
// share one a element.
void HTMLGenerator::WriteText(ConverterString& run, const Vrel::WString& link,
                              const Vrel::WString& anchorName) {
    const unsigned attributes = run.StringAttributes();
    const bool bold = (attributes & ConverterString::kBold) != 0;
    const bool italic = (attributes & ConverterString::kItalic) != 0;
    const bool underline = (attributes & ConverterString::kUnderline) != 0;
    if (bold) {
        WriteTag(B, START_TAG, 0, 0);
    }
    if (italic) {
        WriteTag(I, START_TAG, 0, 0);
    }
    if (underline) {
        WriteTag(SPAN, START_TAG, 0, 0, {{STYLE_ATTR, "text-decoration:underline;"}});
    }
    // Only targets of the safe schemes become links; any other stays plain text, so that a
    // document cannot put script into the preview.
    const bool linked = !link.empty() && IsSafeLink(link);
    const bool anchored = linked || !anchorName.empty();
    if (anchored) {
        AttributeList list;
        if (!anchorName.empty()) {
            list.emplace_back(NAME, EscapeToUtf8(anchorName));
        }
        if (linked) {
            list.emplace_back(HREF, EscapeToUtf8(link));
        }
        WriteTag(A, START_TAG, 0, 0, list);
    }
    // The opening tags must reach the stream now, because PutUtf8 below writes to it directly.
    Flush();
    const Vrel::WString& text = run.String();
    Vrel::WString buffer;
    buffer.reserve(text.size() + text.size() / 10);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Vrel::WChar ch = text[i];
        // Outside preformatted text a browser treats line ends as blanks, so CR, LF and CR LF each
        // become one break tag; "a\r\nb" gives a single break. Inside a pre element they are
        // passed on as characters.
        if (!m_preformatted && (ch == u'\r' || ch == u'\n')) {
            buffer += kLineBreak;
            if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
            continue;
        }
        if (!EscapePairAt(text, i, buffer)) {
            EscapeChar(ch, buffer);
        }
    }
    PutUtf8(buffer);
    if (anchored) {
        WriteTag(A, END_TAG, 0, 0);
    }
    if (underline) {
        WriteTag(SPAN, END_TAG, 0, 0);
    }
    if (italic) {
        WriteTag(I, END_TAG, 0, 0);
    }
    if (bold) {
        WriteTag(B, END_TAG, 0, 0);
    }
    Flush();
}

// Wraps a run in a span that places it by its coordinates. If neither coordinate is set, the text
// stays in the normal flow and only wrapping is turned off.
void HTMLGenerator::WritePlacedText(ConverterString& run, const Vrel::WString& link, bool yFromTop,
                                    unsigned pageHeight, float xScale, float yScale) {
    std::string style = "white-space:nowrap;";
    const bool xPlaced = run.X() != ConverterString::kNotPlaced;
    const bool yPlaced = run.Y() != ConverterString::kNotPlaced;
    if (xPlaced || yPlaced) {
        style += " POSITION:absolute;";
        if (xPlaced) {
            style += PixelStyle(" left:", Truncate(run.X() * xScale));
        }
        if (yPlaced) {
            unsigned top;
            if (yFromTop) {
                top = Truncate(run.Y());
            } else {
                // Here y counts up from the bottom of the page, while CSS counts down from the top
                // to the upper edge, so the font size is taken off too. With height 792, y 700,
                // size 12 and scale 1.5, d is 80 and top is 120. The signed 64-bit sum keeps text
                // above the page edge from wrapping to a huge value; it is held at 0.
                const std::int64_t d = static_cast<std::int64_t>(pageHeight) -
                                       static_cast<std::int64_t>(Truncate(run.Y())) -
                                       static_cast<std::int64_t>(Truncate(run.FontSize()));
                top = Truncate(static_cast<float>(d > 0 ? d : 0) * yScale);
            }
            style += PixelStyle(" top:", top);
        }
    }
    WriteTag(SPAN, START_TAG, 0, 0, {{STYLE_ATTR, style}});
    Flush();
    WriteText(run, link, Vrel::WString());
    WriteTag(SPAN, END_TAG, 0, 0);
    Flush();
}

// Opens two nested divs: an outer one for the header and the page, and an inner one for the
// content. Both stay open until EndPage.
void HTMLGenerator::StartPage(unsigned pageNumber, unsigned height, unsigned width,
                              const Vrel::WString& headerText, const CSSClassV& classNames,
                              bool withHeader, bool withPageNumber) {
    WriteTag(DIV, START_TAG, 0, 1);
    Flush();
    if (withHeader) {
        WriteTag(TABLE, START_TAG, 0, 0, {{CLASS, HTMLStyleSheet::CSS_PAGE_HEADER}});
        WriteTag(TR, START_TAG, 0, 0);
        WriteTag(TD, START_TAG, 0, 0);
        Flush();
        if (withPageNumber) {
            m_pending = "Page ";
            AppendNumber(pageNumber, m_pending);
            // The number has to go out before the separator, which WriteRaw sends directly. The
            // separator appears only when there is both a number and a header text.
            Flush();
            if (!headerText.empty()) {
                WriteRaw(" - ");
            }
        }
        if (!headerText.empty()) {
            ConverterString header(headerText);
            header.Clean();
            WriteText(header, Vrel::WString(), Vrel::WString());
        }
        WriteTag(TD, END_TAG, 0, 0);
        WriteTag(TR, END_TAG, 0, 0);
        WriteTag(TABLE, END_TAG, 0, 1);
        Flush();
        WriteTag(HR, EMPTY_TAG, 0, 1, {{CLASS, HTMLStyleSheet::CSS_PAGE_HEADER_SEPERATOR}});
        WriteTag(BR, EMPTY_TAG, 0, 1);
        Flush();
    }
    AttributeList list;
    if (!classNames.empty()) {
        // m_pending is empty at this point because both paths above end in a flush, so it can hold
        // the class list. The list is copied into the attribute and cleared before WriteTag uses
        // the buffer for the tag.
        AppendClassNames(classNames);
        list.emplace_back(CLASS, m_pending);
        m_pending.clear();
    }
    // Relative positioning makes this div the origin for the absolute coordinates that
    // WritePlacedText and StartTable write; without it they would be measured from an outer
    // element.
    std::string style = "POSITION:relative;";
    if (height != kNotSet) {
        style += PixelStyle(" height:", height);
    }
    if (width != kNotSet) {
        style += PixelStyle(" width:", width);
    }
    list.emplace_back(STYLE_ATTR, style);
    WriteTag(DIV, START_TAG, 0, 0, list);
    Flush();
}

// Opens a table. A value of kNotSet leaves its attribute out, while 0 is a real value: left 0
// still makes the table absolutely placed.
void HTMLGenerator::StartTable(unsigned tableStyle, unsigned left, unsigned top,
                               const CSSClassV& classNames) {
    CSSClassV names = classNames;
    AttributeList list;
    if (!m_alignments.empty()) {
        const unsigned inner = m_alignments.back();
        // Only the innermost open alignment counts. For these three the table takes on the
        // alignment class and the full width.
        if (inner == ALIGN_RIGHT || inner == ALIGN_CENTER || inner == ALIGN_JUSTIFY) {
            names.push_back(HTMLStyleSheet::CSS_Alignment(inner));
            list.emplace_back(WIDTH, "100%");
        }
    }
    // Starts the class list from an empty buffer. The style number comes first, so style 3 with
    // class "x" gives "tS3 x", and "tS3" is the name that WriteTableRule(3, ...) defines.
    m_pending.clear();
    if (tableStyle != kNotSet) {
        m_pending = "tS";
        AppendNumber(tableStyle, m_pending);
    }
    AppendClassNames(names);
    if (!m_pending.empty()) {
        list.emplace_back(CLASS, m_pending);
        m_pending.clear();
    }
    if (tableStyle != kNotSet) {
        list.emplace_back(CELLSPACING, "0");
    }
    if (left != kNotSet || top != kNotSet) {
        std::string style = "POSITION:absolute;";
        if (left != kNotSet) {
            style += PixelStyle(" left:", left);
        }
        if (top != kNotSet) {
            style += PixelStyle(" top:", top);
        }
        list.emplace_back(STYLE_ATTR, style);
    }
    WriteTag(TABLE, START_TAG, 0, 0, list);
    Flush();
}

void HTMLGenerator::WriteAnchor(const Vrel::WString& name) {
    WriteTag(A, EMPTY_TAG, 0, 0, {{NAME, EscapeToUtf8(name)}});
    Flush();
}

// The lowest byte is red and the third is blue, the reverse of CSS order, so the bytes are picked
// from the bottom up: 0x112233 gives "#332211". The top byte is ignored.
void HTMLGenerator::AppendColor(unsigned colour, std::string& out) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour & 0xFF, (colour >> 8) & 0xFF,
                  (colour >> 16) & 0xFF);
    out += text;
}

// Defines the class that StartFontSpan and StartCell refer to by the same id. The size is in
// points, not pixels, and without a colour the text inherits one.
void HTMLGenerator::WriteFontRule(unsigned id, const std::string& family, unsigned size,
                                  unsigned colour) {
    m_pending = ".f";
    AppendNumber(id, m_pending);
    m_pending += " {";
    m_pending += " font-family:" + family + ";";
    m_pending += " font-size:";
    AppendNumber(size, m_pending);
    m_pending += "pt;";
    if (colour != kNotSet) {
        m_pending += " color:";
        AppendColor(colour, m_pending);
        m_pending += ";";
    }
    m_pending += " }\n";
    Flush();
}

// Without a width or background, id 2 with a border of width 1 and colour 0 gives ".tS2 {
// border:1px solid #000000; }".
void HTMLGenerator::WriteTableRule(unsigned id, unsigned width, unsigned borderWidth,
                                   unsigned borderColour, unsigned backgroundColour) {
    m_pending = ".tS";
    AppendNumber(id, m_pending);
    m_pending += " {";
    if (width != kNotSet) {
        m_pending += PixelStyle(" width:", width);
    }
    // A border needs both a nonzero width and a colour; if either is absent, no border is
    // declared.
    if (borderWidth != kNotSet && borderWidth != 0 && borderColour != kNotSet) {
        m_pending += " border:";
        AppendNumber(borderWidth, m_pending);
        m_pending += "px solid ";
        AppendColor(borderColour, m_pending);
        m_pending += ";";
    }
    if (backgroundColour != kNotSet) {
        m_pending += " background-color:";
        AppendColor(backgroundColour, m_pending);
        m_pending += ";";
    }
    m_pending += " }\n";
    Flush();
}

// Height is the only thing a row rule holds, so without one no rule is written. Rows may still
// carry the class name, which then has no effect.
void HTMLGenerator::WriteRowRule(unsigned id, unsigned height) {
    if (height == kNotSet) {
        return;
    }
    m_pending = ".rS";
    AppendNumber(id, m_pending);
    m_pending += " {" + PixelStyle(" height:", height) + " }\n";
    Flush();
}

void HTMLGenerator::WriteCellRule(unsigned id, const unsigned (&key)[10]) {
    // key: width, background, then width and colour of the left, right, top, bottom borders.
    m_pending = ".cS";
    AppendNumber(id, m_pending);
    m_pending += " {";
    if (key[0] != kNotSet) {
        m_pending += PixelStyle(" width:", key[0]);
    }
    if (key[1] != kNotSet) {
        m_pending += " background-color:";
        AppendColor(key[1], m_pending);
        m_pending += ";";
    }
    auto border = [&](const char* name, unsigned width, unsigned colour) {
        m_pending += name;
        AppendNumber(width, m_pending);
        m_pending += "px solid ";
        AppendColor(colour, m_pending);
        m_pending += ";";
    };
    // Four equal borders are written as one shorthand declaration. The left side is tested for
    // being set, and the others are compared with it, so they need no tests of their own.
    const bool uniform = key[2] != kNotSet && key[2] != 0 && key[3] != kNotSet &&
                         key[4] == key[2] && key[6] == key[2] && key[8] == key[2] &&
                         key[5] == key[3] && key[7] == key[3] && key[9] == key[3];
    if (uniform) {
        border(" border:", key[2], key[3]);
    } else {
        static const char* const kSides[] = {
            " border-left:", " border-right:", " border-top:", " border-bottom:"};
        // Each side has a pair of entries starting at key[2]: side 2, the top, reads its width
        // from key[6] and its colour from key[7]. The names in kSides must keep the same order.
        for (int side = 0; side < 4; ++side) {
            const unsigned width = key[2 + 2 * side];
            const unsigned colour = key[3 + 2 * side];
            if (width != kNotSet && width != 0 && colour != kNotSet) {
                border(kSides[side], width, colour);
            }
        }
    }
    m_pending += " }\n";
    Flush();
}

// The row takes its own class first, then the given ones; with neither, the tr is written without
// a class attribute.
void HTMLGenerator::StartRow(unsigned rowStyle, const CSSClassV& classNames) {
    m_pending.clear();
    if (rowStyle != kNotSet) {
        m_pending = "rS";
        AppendNumber(rowStyle, m_pending);
    }
    AppendClassNames(classNames);
    AttributeList list;
    if (!m_pending.empty()) {
        list.emplace_back(CLASS, m_pending);
        m_pending.clear();
    }
    WriteTag(TR, START_TAG, 0, 0, list);
    Flush();
}

// Joins up to four kinds of class into one attribute: the cell style, the given names, the font
// and the two alignments. An alignment whose class name is empty adds nothing.
void HTMLGenerator::StartCell(unsigned cellStyle, const CSSClassV& classNames, unsigned fontId,
                              unsigned alignment, unsigned verticalAlignment, unsigned columnSpan,
                              unsigned rowSpan) {
    m_pending.clear();
    if (cellStyle != kNotSet) {
        m_pending = "cS";
        AppendNumber(cellStyle, m_pending);
    }
    CSSClassV names = classNames;
    if (fontId != kNotSet) {
        std::string font = "f";
        AppendNumber(fontId, font);
        names.push_back(font);
    }
    const std::string& align = HTMLStyleSheet::CSS_Alignment(alignment);
    if (!align.empty()) {
        names.push_back(align);
    }
    const std::string& valign = HTMLStyleSheet::CSS_VertAlignment(verticalAlignment);
    if (!valign.empty()) {
        names.push_back(valign);
    }
    AppendClassNames(names);
    AttributeList list;
    if (!m_pending.empty()) {
        list.emplace_back(CLASS, m_pending);
        m_pending.clear();
    }
    // A span of 1 is what HTML assumes anyway, so it is left out, as for rows below.
    if (columnSpan != kNotSet && columnSpan != 1) {
        std::string value;
        AppendNumber(columnSpan, value);
        list.emplace_back(COLSPAN, value);
    }
    if (rowSpan != kNotSet && rowSpan != 1) {
        std::string value;
        AppendNumber(rowSpan, value);
        list.emplace_back(ROWSPAN, value);
    }
    WriteTag(TD, START_TAG, 0, 0, list);
    Flush();
}

// Closes the inner content div, then the outer one from StartPage, so elements opened within the
// page must be closed before this call.
void HTMLGenerator::EndPage() {
    WriteRaw("\n");
    WriteTag(DIV, END_TAG, 0, 0);
    WriteTag(BR, EMPTY_TAG, 0, 1);
    WriteTag(DIV, END_TAG, 0, 1);
    Flush();
}

void HTMLGenerator::StartAlignment(unsigned alignment) {
    AttributeList list;
    const std::string& name = HTMLStyleSheet::CSS_Alignment(alignment);
    if (!name.empty()) {
        list.emplace_back(CLASS, name);
    }
    WriteTag(DIV, START_TAG, 0, 0, list);
    Flush();
    // Pushed even when the alignment has no class, because its div was opened all the same and
    // EndAlignment pops one entry for each div it closes. StartTable reads the top entry.
    m_alignments.push_back(alignment);
}

void HTMLGenerator::EndAlignment() {
    WriteTag(DIV, END_TAG, 0, 0);
    Flush();
    // Popping an empty vector is undefined, so an extra call closes a div but leaves the stack
    // alone.
    if (!m_alignments.empty()) {
        m_alignments.pop_back();
    }
}

// The span is left open on return, so the caller must close it.
void HTMLGenerator::StartFontSpan(unsigned fontId) {
    std::string name = "f";
    AppendNumber(fontId, name);
    WriteTag(SPAN, START_TAG, 0, 0, {{CLASS, name}});
    Flush();
}

// The flag makes WriteText keep line ends as characters until EndPreformatted. It is a single
// flag, not a count: after nested calls the first end already switches break tags back on.
void HTMLGenerator::StartPreformatted() {
    m_preformatted = true;
    WriteTag(PRE, START_TAG, 0, 0);
    Flush();
}

void HTMLGenerator::EndPreformatted() {
    m_preformatted = false;
    WriteTag(PRE, END_TAG, 0, 0);
    Flush();
}

}  // namespace DudovOduvuzaruvNS
