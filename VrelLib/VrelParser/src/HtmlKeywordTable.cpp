// The HTML tag names with their kinds and the spacing of the block tags.
#include "VrelParser/HtmlKeywordTable.h"

namespace VrelNewParser {
namespace {

// Answers what kind a tag name is and which white space goes around a block tag, from two constant
// arrays that the constructor copies into maps of one shared instance. The usual path has two
// steps: NodeType turns the name into a number, and that number selects the spacing row for
// IsSpaceTag and the two Keyword methods. The number is the only link between the arrays, so a
// kind changed in one must be changed in the other.
struct Keyword {
    const char16_t* name;
    NodeTypeEnum type;
};

// Some names share a kind, such as "sub" and "subscript" (89), so a kind does not lead back to one
// name. The "!" or "?" of a name is part of the key: "doctype" without it gives 0.
constexpr Keyword kKeywords[] = {
    {u"a", 1},
    {u"abbr", 2},
    {u"acronym", 3},
    {u"address", 4},
    {u"applet", 5},
    {u"area", 6},
    {u"asp", 7},
    {u"b", 8},
    {u"base", 9},
    {u"basefont", 10},
    {u"bdo", 11},
    {u"big", 12},
    {u"blockquote", 13},
    {u"body", 14},
    {u"br", 15},
    {u"button", 16},
    {u"caption", 17},
    {u"center", 18},
    {u"cite", 19},
    {u"code", 20},
    {u"col", 21},
    {u"colgroup", 22},
    {u"!--", 23},
    {u"dd", 24},
    {u"del", 25},
    {u"dfn", 26},
    {u"dir", 27},
    {u"div", 28},
    {u"dl", 29},
    {u"!doctype", 30},
    {u"dt", 31},
    {u"em", 32},
    {u"embed", 33},
    {u"fieldset", 34},
    {u"font", 35},
    {u"form", 36},
    {u"frame", 37},
    {u"frameset", 38},
    {u"h1", 39},
    {u"h2", 40},
    {u"h3", 41},
    {u"h4", 42},
    {u"h5", 43},
    {u"h6", 44},
    {u"head", 45},
    {u"hidden", 46},
    {u"hr", 47},
    {u"html", 48},
    {u"i", 49},
    {u"ins", 50},
    {u"iframe", 51},
    {u"ilayer", 52},
    {u"img", 54},
    {u"image", 55},
    {u"input", 53},
    {u"kbd", 56},
    {u"label", 57},
    {u"layer", 58},
    {u"legend", 59},
    {u"li", 60},
    {u"link", 61},
    {u"listing", 62},
    {u"map", 63},
    {u"marquee", 64},
    {u"menu", 65},
    {u"meta", 66},
    {u"nobr", 67},
    {u"noembed", 68},
    {u"noindex", 69},
    {u"noframes", 70},
    {u"nolayer", 71},
    {u"noscript", 72},
    {u"object", 73},
    {u"option", 75},
    {u"ol", 74},
    {u"p", 76},
    {u"param", 77},
    {u"plaintext", 78},
    {u"pre", 79},
    {u"s", 80},
    {u"script", 81},
    {u"select", 82},
    {u"small", 83},
    {u"span", 84},
    {u"spacer", 85},
    {u"strike", 86},
    {u"strong", 87},
    {u"style", 88},
    {u"sub", 89},
    {u"subscript", 89},
    {u"sup", 90},
    {u"superscript", 90},
    {u"table", 91},
    {u"tbody", 92},
    {u"td", 93},
    {u"textarea", 94},
    {u"tfoot", 95},
    {u"th", 96},
    {u"thead", 97},
    {u"title", 98},
    {u"tr", 99},
    {u"tt", 100},
    {u"u", 101},
    {u"ul", 102},
    {u"var", 103},
    {u"xhtml", 104},
    {u"?xml", 105},
    {u"?xml:namespace", 105},
    {u"xmlcomment", 106},
    {u"xmp", 107},
};

// The strings are the white space itself, and either may be empty: kind 93 (td) has only a
// postfix, kind 4 (address) only a prefix.
struct Spacing {
    NodeTypeEnum type;
    const char16_t* prefix;
    const char16_t* postfix;
};

// Rows are found by kind, so their order is free, but a second row for the same kind would be
// ignored by emplace.
constexpr Spacing kSpacing[] = {
    {4, u"\n", u""},           {13, u"\n\n\t", u"\n\n"}, {15, u"\n", u""},
    {18, u"\n\t", u"\n"},      {24, u"\n\t", u""},       {27, u"\n\n\t", u"\n\n"},
    {28, u"\n", u"\n"},        {29, u"\n\n", u"\n\n"},   {31, u"\n", u""},
    {36, u"\n\n", u"\n\n"},    {39, u"\n\n", u"\n\n"},   {40, u"\n\n", u"\n\n"},
    {41, u"\n\n", u"\n\n"},    {42, u"\n\n", u"\n\n"},   {43, u"\n\n", u"\n\n"},
    {44, u"\n\n", u"\n\n"},    {47, u"\n\n", u""},       {54, u" ", u""},
    {60, u"\n\t", u""},        {62, u"\n\n", u"\n\n"},   {64, u"\n\t", u"\n"},
    {65, u"\n\n\t", u"\n\n"},  {74, u"\n\n\t", u"\n\n"}, {75, u"\t", u"\n"},
    {76, u"\n\n", u"\n"},      {79, u"\n\n", u"\n\n"},   {82, u"\n\n", u"\n\n"},
    {91, u"\n", u"\n"},        {92, u"\n", u"\n"},       {93, u"", u"\n"},
    {95, u"\n", u"\n"},        {97, u"\n", u"\n"},       {99, u"\n", u"\n"},
    {102, u"\n\n\t", u"\n\n"}, {107, u"\n\n", u"\n\n"},
};

}  // namespace

HtmlKeywordTable* HtmlKeywordTable::ms_pInstance = nullptr;
VrelThread::CriticalSection HtmlKeywordTable::ms_Lock;

// Destroys the instance when the library is unloaded.
struct HtmlKeywordTableOwner {
    // Strings returned by reference from the table die with it, so they must not be used once this
    // has run.
    ~HtmlKeywordTableOwner() {
        delete HtmlKeywordTable::ms_pInstance;
        HtmlKeywordTable::ms_pInstance = nullptr;
    }
};

namespace {
HtmlKeywordTableOwner g_owner;
}  // namespace

HtmlKeywordTable* HtmlKeywordTable::GetInstance() {
    if (ms_pInstance == nullptr) {
        const VrelThread::Lock hold(ms_Lock);
        // Another thread may have created the table between the first test and the lock; without
        // this test it would be built twice.
        if (ms_pInstance == nullptr) {
            ms_pInstance = new HtmlKeywordTable();
        }
    }
    return ms_pInstance;
}

bool HtmlKeywordTable::IsCreated() {
    return ms_pInstance != nullptr;
}

HtmlKeywordTable::HtmlKeywordTable() {
    for (const Keyword& keyword : kKeywords) {
        m_NodeTypes.emplace(keyword.name, keyword.type);
    }
    for (const Spacing& row : kSpacing) {
        m_Spacing.emplace(row.type,
                          std::make_pair(Vrel::WString(row.prefix), Vrel::WString(row.postfix)));
    }
}

// Uses find and not operator[], which would insert unknown names and is not available in a const
// method.
NodeTypeEnum HtmlKeywordTable::NodeType(const Vrel::WString& name) const {
    const auto found = m_NodeTypes.find(name);
    return found == m_NodeTypes.end() ? 0 : found->second;
}

bool HtmlKeywordTable::IsSpaceTag(const NodeTypeEnum& type) const {
    return m_Spacing.count(type) != 0;
}

// False both for a kind without a row and for an empty string in an existing one: kind 93 gives
// true for the postfix and false for the prefix, although the other overload returns true for it.
bool HtmlKeywordTable::IsSpaceTag(const NodeTypeEnum& type, bool postfix) const {
    const auto found = m_Spacing.find(type);
    if (found == m_Spacing.end()) {
        return false;
    }
    return !(postfix ? found->second.second : found->second.first).empty();
}

// The result is a reference into the table. A missing row, such as that of kind 96 (th), therefore
// yields the member m_Empty, which lives as long as the table; a local empty string would be gone
// on return.
const Vrel::WString& HtmlKeywordTable::KeywordPrefixSpaces(const NodeTypeEnum& type) const {
    const auto found = m_Spacing.find(type);
    return found == m_Spacing.end() ? m_Empty : found->second.first;
}

// The second string of the pair, by the same rules as the prefix: kind 76 (p) gives one line feed
// here, against two before the text.
const Vrel::WString& HtmlKeywordTable::KeywordPostfixSpaces(const NodeTypeEnum& type) const {
    const auto found = m_Spacing.find(type);
    return found == m_Spacing.end() ? m_Empty : found->second.second;
}

}  // namespace VrelNewParser
