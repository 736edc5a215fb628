// The table mark-up: "<table ...><col ...><tr ...><td ...>text<element ...>text...</table>"
// parsed into tables, columns, rows, cells and the elements inside cells, each with its
// attribute lines ("name=value", or a bare name). Text is UTF-8; "&#N;", "&#xH;" and the
// entities lt, gt, amp, quot, apos and nbsp are decoded; CR and LF of the mark-up are dropped.
// Depends on nothing but the standard library (the fuzz target builds it alone). Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

using TAttributeLines = std::vector<std::string>;

// Attribute lookup, names compared without ASCII case. A bare name has an empty value.
bool HasAttribute(const TAttributeLines& lines, std::string_view name);
bool FindAttribute(const TAttributeLines& lines, std::string_view name, std::string& value);
std::string AttributeValue(const TAttributeLines& lines, std::string_view name);
// A line that is exactly the given bare word (case ignored).
bool HasBareWord(const TAttributeLines& lines, std::string_view word);

struct TMarkupElement {
    std::string tag;  // as written, "/b" for a closing tag
    TAttributeLines attributes;
    std::string content;  // the text after it, up to the next element of the cell
};

struct TMarkupCell {
    TAttributeLines attributes;
    std::string content;  // the text up to the first element
    std::vector<TMarkupElement> elements;
};

struct TMarkupRow {
    TAttributeLines attributes;
    std::vector<TMarkupCell> cells;
};

struct TMarkupTable {
    TAttributeLines attributes;
    std::vector<TAttributeLines> columns;
    std::vector<TMarkupRow> rows;
};

// Parses a whole definition; false with a message naming the fault and its offset.
bool ParseTableMarkup(std::string_view text, TMarkupTable& table, std::string& error);

// The text with "<", ">", "&" and the quotation mark written as "&#N;", so that it stands in
// mark-up as plain text.
std::string EscapeMarkupText(std::string_view text);
// Decodes the character references of a text (as the parser does for content and values).
std::string DecodeMarkupText(std::string_view text);

bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// UTF-8 to code points (a malformed byte becomes U+FFFD) and back; UI text counts code points.
std::u32string Utf8ToChars(std::string_view utf8);
std::string CharsToUtf8(std::u32string_view chars);
// A decimal integer (optional sign, surrounding blanks allowed); false when it is none or does
// not fit 32 bits.
bool TryParseInt(std::string_view text, std::int32_t& value);

}  // namespace toolkit
