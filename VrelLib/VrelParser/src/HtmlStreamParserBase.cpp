// Taking a tag text apart, for byte streams and for 16-bit streams.
#include "VrelParser/HtmlStreamParserBase.h"

#include <array>

#include "Vrel/IsAlphaClass.h"
#include "VrelBase/StringUtil.h"

namespace VrelParser {
namespace {

// The characters that end a tag name: CR, LF, TAB, space, "/", ">", "#" and "%".
const std::array<bool, 128> kNameStops = [] {
    std::array<bool, 128> stops{};
    for (const char c : {'\r', '\n', '\t', ' ', '/', '>', '#', '%'}) {
        stops[static_cast<unsigned char>(c)] = true;
    }
    return stops;
}();

// Its own inverse, so it serves for both directions.
char16_t Swap(char16_t unit) {
    return static_cast<char16_t>((unit >> 8) | (unit << 8));
}

// The unnamed last parameter only selects the overload by unit type; FromWide passes CharT().
// Callers give ASCII text, for which a byte charset yields one byte per character, and another
// length shows that it does not.
std::string Convert(Vrel::CHARSET charset, const Vrel::WString& text, char) {
    std::string out;
    VrelCharset::Conv::ConvertString(Vrel::CHARSET_UCS2LE, charset, text, out);
    if (out.size() != text.size()) {
        // A charset whose units are not bytes: the ASCII forms.
        out.assign(text.begin(), text.end());
    }
    return out;
}

// For big-endian streams the constants are swapped once here, which spares converting each unit of
// the stream before comparing it.
std::u16string Convert(Vrel::CHARSET charset, const Vrel::WString& text, char16_t) {
    std::u16string out = text;
    if (charset == Vrel::CHARSET_UCS2BE) {
        for (char16_t& unit : out) {
            unit = Swap(unit);
        }
    }
    return out;
}

Vrel::WString NameToWide(Vrel::CHARSET charset, const std::string& run) {
    Vrel::WString name;
    VrelCharset::Conv::ConvertString(charset, Vrel::CHARSET_UCS2LE, run, name);
    return name;
}

Vrel::WString NameToWide(Vrel::CHARSET charset, const std::u16string& run) {
    Vrel::WString name = run;
    if (charset == Vrel::CHARSET_UCS2BE) {
        for (char16_t& unit : name) {
            unit = Swap(unit);
        }
    }
    return name;
}

}  // namespace

// FromWide reads m_Charset, so that member has to be declared ahead of the two strings: members
// are initialised in the order of their declaration, whatever the order in this list.
template <class CharT>
HtmlStreamParserBaseT<CharT>::HtmlStreamParserBaseT(Vrel::CHARSET charset)
    : m_Charset(charset),
      m_SpecialChars(FromWide(u"<>'\"!?-=/#%[] &")),
      m_WhiteSpaces(FromWide(u"\r\n\t ")) {
    m_Key.reserve(2000);
    m_Value.reserve(2000);
}

template <class CharT>
HtmlStreamParserBaseT<CharT>::HtmlStreamParserBaseT(const HtmlStreamParserBaseT& other)
    : m_Charset(other.m_Charset),
      m_SpecialChars(other.m_SpecialChars),
      m_WhiteSpaces(other.m_WhiteSpaces),
      m_Key(other.m_Key),
      m_Value(other.m_Value) {}

template <class CharT>
HtmlStreamParserBaseT<CharT>& HtmlStreamParserBaseT<CharT>::operator=(
    const HtmlStreamParserBaseT& other) {
    m_Charset = other.m_Charset;
    m_SpecialChars = other.m_SpecialChars;
    m_WhiteSpaces = other.m_WhiteSpaces;
    m_Key = other.m_Key;
    m_Value = other.m_Value;
    return *this;
}

template <class CharT>
typename HtmlStreamParserBaseT<CharT>::String HtmlStreamParserBaseT<CharT>::FromWide(
    const Vrel::WString& text) const {
    return Convert(m_Charset, text, CharT());
}

// The value of a unit as a character code, fit for comparing and indexing. Bytes go through
// unsigned char, because a plain char may be signed and 0xE9 would then turn into a huge number
// instead of 233.
template <class CharT>
std::uint32_t HtmlStreamParserBaseT<CharT>::UnitValue(CharT unit) const {
    if constexpr (sizeof(CharT) == 1) {
        return static_cast<unsigned char>(unit);
    } else {
        return IsSwapped() ? Swap(unit) : unit;
    }
}

template <class CharT>
bool HtmlStreamParserBaseT<CharT>::IsLetter(CharT unit) const {
    const std::uint32_t value = UnitValue(unit);
    // The range test must come first, as it bounds the table index to 122. Codes above "z" are not
    // letters here, so accented ones cannot begin a tag name.
    return value <= 'z' && Vrel::IsAlphaClass::ms_ISALPHA[value];
}

template <class CharT>
void HtmlStreamParserBaseT<CharT>::LowerInPlace(String& text) const {
    if constexpr (sizeof(CharT) == 1) {
        Vrel::ToLowerInPlace(text);
    } else {
        for (CharT& unit : text) {
            if (IsSwapped()) {
                // Lowering works on the real character code, so a swapped unit is put in order,
                // lowered and swapped back.
                unit = Swap(Vrel::ToLower(static_cast<Vrel::WChar>(Swap(unit))));
            } else {
                unit = Vrel::ToLower(static_cast<Vrel::WChar>(unit));
            }
        }
    }
}

// Splits a tag into its lower-case name, its attributes in one uniform notation and two flags. "<A
// HREF=x checked>" gives the name "a" and the attributes ' href="x" checked=""'. Though const, it
// works in the members m_Key and m_Value, so two threads must not use one object at the same time.
template <class CharT>
void HtmlStreamParserBaseT<CharT>::ParseTag(const String& tag, Vrel::WString& name,
                                            String& attributes, bool& endTag,
                                            bool& emptyElement) const {
    name.clear();
    attributes.clear();
    endTag = false;
    emptyElement = false;
    const std::size_t size = tag.size();
    // A tag may come without its ">", and then the whole text counts. For an empty tag last is 0
    // and q starts at 1, so nothing is read and all results stay empty.
    const std::size_t last = size > 0 && tag[size - 1] == Special(kGreater) ? size - 1 : size;
    std::size_t q = 1;
    if (q < last && tag[q] == Special(kSlash)) {
        endTag = true;
        ++q;
    }
    const std::size_t nameStart = q;
    if (IsSwapped()) {
        while (q < last && !IsWhiteSpace(tag[q]) && tag[q] != Special(kSlash) &&
               tag[q] != Special(kGreater) && tag[q] != Special(kHash) &&
               tag[q] != Special(kPercent)) {
            ++q;
        }
    } else {
        while (q < last) {
            const std::uint32_t value = UnitValue(tag[q]);
            // The test against 128 guards the table index; a higher code belongs to the name.
            if (value < 128 && kNameStops[value]) {
                break;
            }
            ++q;
        }
    }
    if (q > nameStart) {
        name = NameToWide(m_Charset, tag.substr(nameStart, q - nameStart));
        Vrel::ToLowerInPlace(name);
    }
    // Declarations and nameless tags keep their remainder as it stands: "<!DOCTYPE html>" gives
    // "!doctype" and " html", and "<%x%>" gives no name and "%x%".
    if (name.empty() || name[0] == u'!') {
        if (q < last) {
            attributes.assign(tag, q, last - q);
        }
        return;
    }
    // The name is not empty here, so q has stayed within the text and the difference cannot wrap.
    attributes.reserve(size - q);
    bool selfClosing = false;
    const auto skipWhite = [&] {
        while (q < last && IsWhiteSpace(tag[q])) {
            ++q;
        }
    };
    while (q < last && !selfClosing) {
        m_Key.clear();
        m_Value.clear();
        skipWhite();
        if (q >= last) {
            break;
        }
        const std::size_t keyStart = q;
        while (q < last && !IsWhiteSpace(tag[q]) && tag[q] != Special(kEqual) &&
               tag[q] != Special(kSlash)) {
            ++q;
        }
        m_Key.assign(tag, keyStart, q - keyStart);
        // A slash marks the element as empty only for the moment. If anything but white space
        // follows, the test below takes it back: "<br/ >" is empty, while in "<a/b>" the "b"
        // becomes an attribute.
        if (q < last && tag[q] == Special(kSlash)) {
            selfClosing = true;
            ++q;
        }
        skipWhite();
        if (q < last) {
            selfClosing = false;
        }
        if (q < last && tag[q] == Special(kEqual)) {
            ++q;
            skipWhite();
            if (q < last) {
                CharT quote = Special(kSpace);
                if (tag[q] == Special(kApostrophe) || tag[q] == Special(kQuote)) {
                    quote = tag[q];
                    ++q;
                }
                const std::size_t valueStart = q;
                // An unquoted value runs to the next white space and takes slashes with it: "<a
                // href=x/>" has the value "x/" and is not an empty element.
                if (quote == Special(kSpace)) {
                    while (q < last && !IsWhiteSpace(tag[q])) {
                        ++q;
                    }
                } else {
                    while (q < last && tag[q] != quote) {
                        ++q;
                    }
                }
                m_Value.assign(tag, valueStart, q - valueStart);
                // Steps over the closing quote or the white space. A value whose quote is missing
                // has run to the end, and there is nothing to step over.
                if (q < last) {
                    ++q;
                }
            }
        }
        // A value without a key, as in "<a =x>", is read and dropped.
        if (!m_Key.empty()) {
            LowerInPlace(m_Key);
            AppendKeyValue(std::make_pair(m_Key, m_Value), attributes);
        }
    }
    emptyElement = selfClosing && !endTag;
}

// Writes one record: a space, the key, "=" and the quoted value. WalkRecords relies on exactly
// this form, so the two have to change together.
template <class CharT>
void HtmlStreamParserBaseT<CharT>::AppendKeyValue(const std::pair<String, String>& keyValue,
                                                  String& out) const {
    const String& value = keyValue.second;
    out.push_back(Special(kSpace));
    out.append(keyValue.first);
    out.push_back(Special(kEqual));
    const CharT quote = Special(kQuote);
    const CharT apostrophe = Special(kApostrophe);
    // The quote mark is chosen so that it does not occur in the value, since WalkRecords ends the
    // value at its next occurrence. A value with double quotes gets apostrophes; one with both
    // kinds has its double quotes replaced, and is read back with "&quot;" still in it.
    if (value.find(quote) == String::npos) {
        out.push_back(quote);
        out.append(value);
        out.push_back(quote);
    } else if (value.find(apostrophe) == String::npos) {
        out.push_back(apostrophe);
        out.append(value);
        out.push_back(apostrophe);
    } else {
        const String entity = FromWide(u"&quot;");
        out.push_back(quote);
        for (const CharT unit : value) {
            if (unit == quote) {
                out.append(entity);
            } else {
                out.push_back(unit);
            }
        }
        out.push_back(quote);
    }
}

// Reads the records back one by one and stops when visit returns true. Visit receives the members
// m_Key and m_Value themselves, so it must copy what it keeps and must not start another walk or
// ParseTag on the same object.
template <class CharT>
template <class Visit>
void HtmlStreamParserBaseT<CharT>::WalkRecords(const String& attributes, Visit visit) const {
    const std::size_t size = attributes.size();
    std::size_t pos = 0;
    while (pos < size) {
        ++pos;  // the separator
        const std::size_t equal = attributes.find(Special(kEqual), pos);
        if (equal == String::npos) {
            return;
        }
        m_Key.assign(attributes, pos, equal - pos);
        // Without this, a record that ends right after "=" would show the value of the one before.
        m_Value.clear();
        pos = equal + 1;
        if (pos < size) {
            // Whatever unit follows "=" is taken as the quote, and the value ends where it occurs
            // again, or at the end of the string. If the string stops right behind the opening
            // quote, pos + 1 equals size, which assign accepts as an empty range.
            const CharT quote = attributes[pos];
            const std::size_t close = attributes.find(quote, pos + 1);
            const std::size_t end = close == String::npos ? size : close;
            m_Value.assign(attributes, pos + 1, end - (pos + 1));
            pos = close == String::npos ? size : close + 1;
        }
        LowerInPlace(m_Key);
        if (visit(m_Key, m_Value)) {
            return;
        }
    }
}

template <class CharT>
void HtmlStreamParserBaseT<CharT>::ParseAttributes(const String& attributes,
                                                   std::map<String, String>& out) const {
    out.clear();
    WalkRecords(attributes, [&](const String& key, const String& value) {
        // emplace leaves an existing key alone, so of ' id="1" id="2"' the first value stays.
        out.emplace(key, value);
        return false;
    });
}

// Returns the first match, as ParseAttributes does for repeated keys. The comparison is exact and
// record keys are lowered, so the key must come in lower case and in the stream's units. Only the
// result tells a missing key from one with an empty value.
template <class CharT>
bool HtmlStreamParserBaseT<CharT>::FindSingleAttributeKey(const String& key,
                                                          const String& attributes,
                                                          String& value) const {
    value.clear();
    bool found = false;
    WalkRecords(attributes, [&](const String& recordKey, const String& recordValue) {
        if (recordKey == key) {
            value = recordValue;
            found = true;
        }
        return found;
    });
    return found;
}

template class HtmlStreamParserBaseT<char>;
template class HtmlStreamParserBaseT<char16_t>;

}  // namespace VrelParser
