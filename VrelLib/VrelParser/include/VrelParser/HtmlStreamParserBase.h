// The base of the HTML tokenizer: the characters it looks for, in the stream's own charset, and
// the taking apart of a tag text into its lower-case name, its end and empty-element marks and
// a normalised attribute string. The operations write work strings: one object, one thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "VrelBase/WString.h"
#include "VrelCharset/Charset.h"

namespace VrelParser {

// Positions in the special-character string.
enum SpecialChar : unsigned {
    kLess = 0,
    kGreater = 1,
    kApostrophe = 2,
    kQuote = 3,
    kExclamation = 4,
    kQuestion = 5,
    kDash = 6,
    kEqual = 7,
    kSlash = 8,
    kHash = 9,
    kPercent = 10,
    kOpenBracket = 11,
    kCloseBracket = 12,
    kSpace = 13,
    kAmpersand = 14,
};

template <class CharT>
class HtmlStreamParserBaseT {
public:
    using String = std::basic_string<CharT>;

    explicit HtmlStreamParserBaseT(Vrel::CHARSET charset);
    HtmlStreamParserBaseT(const HtmlStreamParserBaseT& other);
    HtmlStreamParserBaseT& operator=(const HtmlStreamParserBaseT& other);
    virtual ~HtmlStreamParserBaseT() = default;

    // `tag` runs from its "<" to its final ">". The name is wide and lower-case; the attributes
    // stay in the stream's charset as records ` key="value"`. A name that is empty or starts
    // with "!" gets the rest of the tag, unparsed, as its attributes.
    void ParseTag(const String& tag, Vrel::WString& name, String& attributes, bool& endTag,
                  bool& emptyElement) const;
    // The records of a normalised attribute string; the first of a repeated key wins.
    void ParseAttributes(const String& attributes, std::map<String, String>& out) const;
    // The value of the first record whose key equals `key` (lower-case, in the charset).
    bool FindSingleAttributeKey(const String& key, const String& attributes, String& value) const;

    Vrel::CHARSET Charset() const { return m_Charset; }
    CharT Special(SpecialChar which) const { return m_SpecialChars[which]; }
    bool IsWhiteSpace(CharT unit) const { return m_WhiteSpaces.find(unit) != String::npos; }
    // An ASCII letter (after the byte swap of a big-endian stream).
    bool IsLetter(CharT unit) const;
    // Lower-cases ASCII letters (narrow) or every character (wide) in place.
    void LowerInPlace(String& text) const;
    // A wide text in the stream's charset; one unit per character of `text`.
    String FromWide(const Vrel::WString& text) const;

protected:
    void AppendKeyValue(const std::pair<String, String>& keyValue, String& out) const;

private:
    // Reads the records; `visit` returns true to stop.
    template <class Visit>
    void WalkRecords(const String& attributes, Visit visit) const;
    bool IsSwapped() const { return m_Charset == Vrel::CHARSET_UCS2BE; }
    std::uint32_t UnitValue(CharT unit) const;

    Vrel::CHARSET m_Charset;
    String m_SpecialChars;
    String m_WhiteSpaces;
    mutable String m_Key;
    mutable String m_Value;
};

extern template class HtmlStreamParserBaseT<char>;
extern template class HtmlStreamParserBaseT<char16_t>;

}  // namespace VrelParser
