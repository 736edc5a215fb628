/*
 * Turns table mark-up into a TMarkupTable of columns, rows, cells and elements, and supplies the
 * text helpers around it: UTF-8 conversion, integer parsing, attribute lookup and escaping.
 * ParseTableMarkup runs a Parser, whose Run alternates ReadText and ReadTag over one shared
 * position and hangs what they return on the last row and cell. An attribute is kept as one line,
 * either name=value with its references decoded or a bare word, and the lookup helpers depend on
 * that form. The first error stops the parse with a message and a byte offset.
 */
#include "toolkit/viewbase/TableMarkup.h"

#include <cctype>
#include <cstdint>

namespace toolkit {
namespace {

// The cast matters: tolower is undefined for a negative char, which bytes from 0x80 up are where
// char is signed.
char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Bytes from 0x80 up count as name characters, so a UTF-8 name is not cut in the middle of a
// character.
bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-' || c == ':' ||
           c == '.' || (static_cast<unsigned char>(c) >= 0x80);
}

// Surrogates and values past U+10FFFF become U+FFFD, so the output stays valid UTF-8. Example:
// U+00A0 takes the two-byte branch, 0xC0 | 2 and 0x80 | 0x20, giving C2 A0.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        cp = 0xFFFD;
    }
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one reference starting at text[i] == '&'; false (nothing consumed) when it is none.
bool DecodeReference(std::string_view text, std::size_t& i, std::string& out) {
    const std::size_t semi = text.find(';', i + 1);
    // At most 11 characters may stand between "&" and ";". A longer run is taken as plain text
    // that happens to hold an ampersand.
    if (semi == std::string_view::npos || semi - i > 12) {
        return false;
    }
    const std::string_view body = text.substr(i + 1, semi - i - 1);
    if (body.size() >= 2 && body[0] == '#') {
        std::uint32_t cp = 0;
        const bool hex = body[1] == 'x' || body[1] == 'X';
        const std::size_t from = hex ? 2 : 1;
        // "&#x;" has no digits and is no reference. "&#;" fails the size test above and matches no
        // name below.
        if (from >= body.size()) {
            return false;
        }
        for (std::size_t k = from; k < body.size(); ++k) {
            const char c = body[k];
            std::uint32_t digit;
            if (c >= '0' && c <= '9') {
                digit = static_cast<std::uint32_t>(c - '0');
            } else if (hex && Lower(c) >= 'a' && Lower(c) <= 'f') {
                digit = static_cast<std::uint32_t>(Lower(c) - 'a' + 10);
            } else {
                return false;
            }
            // "&#x41;" gives 4 * 16 + 1 = 65, the letter A.
            cp = cp * (hex ? 16 : 10) + digit;
            // Pinning the value just past the Unicode range keeps a long run of digits from
            // wrapping round 32 bits to a valid character. AppendUtf8 then writes U+FFFD.
            if (cp > 0x10FFFF) {
                cp = 0x110000;
            }
        }
        // "&#0;" would end the text early wherever it is passed on: it stands for U+FFFD.
        AppendUtf8(out, cp == 0 ? 0xFFFD : cp);
        i = semi + 1;
        return true;
    }
    struct Named {
        const char* name;
        std::uint32_t cp;
    };
    static const Named kNamed[] = {{"lt", '<'},   {"gt", '>'},    {"amp", '&'},
                                   {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0}};
    for (const Named& n : kNamed) {
        // Names match without regard to case, so "&LT;" works too.
        if (EqualsIgnoreCase(body, n.name)) {
            AppendUtf8(out, n.cp);
            i = semi + 1;
            return true;
        }
    }
    return false;
}

// One parse of one text. The view and both references must outlive the parser, and Run is meant
// for a fresh one, as m_pos starts at 0 and is not reset.
class Parser {
public:
    Parser(std::string_view text, TMarkupTable& table, std::string& error)
        : m_text(text), m_table(table), m_error(error) {}

    bool Run();

private:
    // Returns false so that callers can write "return Fail(...)". The offset is where reading
    // stood, which for checks made after ReadTag is just past the tag.
    bool Fail(const char* what) {
        m_error = std::string(what) + " at offset " + std::to_string(m_pos);
        return false;
    }
    // Text up to the next "<" (CR and LF dropped, references decoded).
    std::string ReadText();
    bool ReadTag(std::string& name, TAttributeLines& attributes);
    void SkipBlanks() {
        while (m_pos < m_text.size() && IsBlank(m_text[m_pos])) {
            ++m_pos;
        }
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    TMarkupTable& m_table;
    std::string& m_error;
};

std::string Parser::ReadText() {
    std::string out;
    while (m_pos < m_text.size() && m_text[m_pos] != '<') {
        const char c = m_text[m_pos];
        // Just the raw characters are dropped. A line break written as "&#10;" is decoded below
        // and stays in the text.
        if (c == '\r' || c == '\n') {
            ++m_pos;
        } else if (c == '&' && DecodeReference(m_text, m_pos, out)) {
            // DecodeReference has already moved m_pos past the ";". When it declines, the "&" is
            // kept as an ordinary character.
            continue;
        } else {
            out += c;
            ++m_pos;
        }
    }
    return out;
}

// Reads one tag and leaves m_pos after its ">". An end tag is returned with its slash in the name,
// as in "/td". A false result means m_error is already set.
bool Parser::ReadTag(std::string& name, TAttributeLines& attributes) {
    // At "<".
    ++m_pos;
    // Run moves the attributes out after a tag, so the vector is emptied here before it is filled
    // again.
    name.clear();
    attributes.clear();
    if (m_pos < m_text.size() && m_text[m_pos] == '/') {
        name += '/';
        ++m_pos;
    }
    while (m_pos < m_text.size() && IsNameChar(m_text[m_pos])) {
        name += m_text[m_pos++];
    }
    if (name.empty() || name == "/") {
        return Fail("A tag without a name");
    }
    for (;;) {
        SkipBlanks();
        if (m_pos >= m_text.size()) {
            return Fail("A tag that is not closed");
        }
        const char c = m_text[m_pos];
        if (c == '>') {
            ++m_pos;
            return true;
        }
        // "/>" closes the tag just as ">" does, and the caller is not told which it was.
        if (c == '/' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '>') {
            m_pos += 2;
            return true;
        }
        std::string attr;
        while (m_pos < m_text.size() && !IsBlank(m_text[m_pos]) && m_text[m_pos] != '=' &&
               m_text[m_pos] != '>' && m_text[m_pos] != '<' && m_text[m_pos] != '"' &&
               m_text[m_pos] != '\'') {
            attr += m_text[m_pos++];
        }
        // Reached on a stray "=", quote or "<". Failing here also stops the loop from spinning
        // without moving on.
        if (attr.empty()) {
            return Fail("An attribute without a name");
        }
        SkipBlanks();
        if (m_pos < m_text.size() && m_text[m_pos] == '=') {
            ++m_pos;
            SkipBlanks();
            if (m_pos >= m_text.size()) {
                return Fail("An attribute value that is not closed");
            }
            std::string raw;
            const char quote = m_text[m_pos];
            if (quote == '"' || quote == '\'') {
                // The search runs to the same kind of quote, so a quoted value may hold ">", "<"
                // and the other quote.
                const std::size_t end = m_text.find(quote, m_pos + 1);
                if (end == std::string_view::npos) {
                    return Fail("A quoted value that is not closed");
                }
                raw = std::string(m_text.substr(m_pos + 1, end - m_pos - 1));
                m_pos = end + 1;
            } else {
                // An unquoted value ends at a blank or ">", so a slash right before ">" belongs to
                // it: "width=5/>" gives "5/".
                while (m_pos < m_text.size() && !IsBlank(m_text[m_pos]) && m_text[m_pos] != '>') {
                    raw += m_text[m_pos++];
                }
            }
            std::string value;
            // Decoding comes before the line breaks are dropped, so "&#10;" goes too and an
            // attribute stays a single line.
            for (char ch : DecodeMarkupText(raw)) {
                if (ch != '\r' && ch != '\n') {
                    value += ch;
                }
            }
            attributes.push_back(attr + "=" + value);
        } else {
            attributes.push_back(attr);
        }
    }
}

// A small state machine: inTable is set by the table tag and stays set, ended is set by its end
// tag. On failure the table holds whatever was read up to then, so callers must not use it.
bool Parser::Run() {
    m_table = TMarkupTable();
    bool inTable = false;
    bool ended = false;
    std::string name;
    TAttributeLines attributes;
    while (m_pos < m_text.size()) {
        std::string text = ReadText();
        if (m_pos >= m_text.size()) {
            // Blank text is let through. When the table is still open, the check after the loop
            // reports the missing end instead.
            if ((!inTable || ended) && text.find_first_not_of(" \t") != std::string::npos) {
                return Fail("Text outside the table");
            }
            break;
        }
        // Attach the text to where the mark-up stands.
        if (inTable && !m_table.rows.empty() && !m_table.rows.back().cells.empty()) {
            // Text goes to the last element once the cell has one: "a<b>c" gives content "a" and
            // an element b with content "c". End tags of cells change no state, so text after one
            // still lands here.
            TMarkupCell& cell = m_table.rows.back().cells.back();
            if (cell.elements.empty()) {
                cell.content += text;
            } else {
                cell.elements.back().content += text;
            }
        } else if (text.find_first_not_of(" \t") != std::string::npos && (!inTable || ended)) {
            return Fail("Text outside the table");
        }
        if (m_text.compare(m_pos, 4, "<!--") == 0) {
            const std::size_t end = m_text.find("-->", m_pos + 4);
            if (end == std::string_view::npos) {
                return Fail("A comment that is not closed");
            }
            m_pos = end + 3;
            // A comment adds no element, so the text on both sides of it joins up.
            continue;
        }
        if (!ReadTag(name, attributes)) {
            return false;
        }
        if (ended) {
            return Fail("Mark-up after the end of the table");
        }
        if (EqualsIgnoreCase(name, "table")) {
            if (inTable) {
                return Fail("A table inside a table");
            }
            inTable = true;
            m_table.attributes = std::move(attributes);
        } else if (EqualsIgnoreCase(name, "/table")) {
            if (!inTable) {
                return Fail("The end of a table that was not begun");
            }
            ended = true;
        } else if (!inTable) {
            return Fail("Mark-up before the table");
        } else if (EqualsIgnoreCase(name, "col")) {
            // Columns must come before the rows.
            if (!m_table.rows.empty()) {
                return Fail("A column after the first row");
            }
            m_table.columns.push_back(std::move(attributes));
        } else if (EqualsIgnoreCase(name, "tr")) {
            m_table.rows.push_back(TMarkupRow{std::move(attributes), {}});
        } else if (EqualsIgnoreCase(name, "td")) {
            if (m_table.rows.empty()) {
                return Fail("A cell outside a row");
            }
            TMarkupCell cell;
            cell.attributes = std::move(attributes);
            m_table.rows.back().cells.push_back(std::move(cell));
        } else if (EqualsIgnoreCase(name, "/td") || EqualsIgnoreCase(name, "/tr") ||
                   EqualsIgnoreCase(name, "/col")) {
            // Ends of structural elements carry nothing.
        } else {
            // Any other tag becomes an element of the current cell. The list is flat: "</b>" is
            // added as an element of its own, named "/b", and takes the text after it.
            if (m_table.rows.empty() || m_table.rows.back().cells.empty()) {
                return Fail("An element outside a cell");
            }
            m_table.rows.back().cells.back().elements.push_back(
                TMarkupElement{name, std::move(attributes), {}});
        }
    }
    if (!inTable) {
        return Fail("No table");
    }
    if (!ended) {
        return Fail("A table that is not ended");
    }
    return true;
}

}  // namespace

// Malformed input does not fail: a bad byte becomes U+FFFD and decoding resumes at the next byte.
// A cut-off E2 82 at the end thus gives two U+FFFD.
std::u32string Utf8ToChars(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        std::uint32_t cp = 0xFFFD;
        // C0, C1, F5 and up, and stray continuation bytes cannot start a sequence, so they count
        // as length 1 and keep U+FFFD.
        std::size_t len = b < 0x80                  ? 1
                          : (b >= 0xC2 && b < 0xE0) ? 2
                          : (b >= 0xE0 && b < 0xF0) ? 3
                          : (b >= 0xF0 && b < 0xF5) ? 4
                                                    : 1;
        if (b < 0x80) {
            cp = b;
        } else if (len > 1 && i + len <= utf8.size()) {
            // The mask keeps the payload of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2, 3 and
            // 4. E2 82 AC gives 2, then 0x82, then 0x20AC.
            cp = b & (0xFFu >> (len + 1));
            bool ok = true;
            for (std::size_t k = 1; k < len && ok; ++k) {
                const auto c = static_cast<unsigned char>(utf8[i + k]);
                ok = (c & 0xC0) == 0x80;
                cp = (cp << 6) | (c & 0x3F);
            }
            // A value below the minimum for its length is an overlong form and is refused like a
            // surrogate.
            const std::uint32_t minimum = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
            if (!ok || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
                cp = 0xFFFD;
                len = 1;
            }
        } else {
            len = 1;
        }
        out += static_cast<char32_t>(cp);
        i += len;
    }
    return out;
}

// Invalid values come out as U+FFFD through AppendUtf8. The reserve is a lower bound, as a
// character takes up to four bytes.
std::string CharsToUtf8(std::u32string_view chars) {
    std::string out;
    out.reserve(chars.size());
    for (char32_t c : chars) {
        AppendUtf8(out, static_cast<std::uint32_t>(c));
    }
    return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // Equal sizes also keep the index into b in range below.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

// Takes blanks around the number and one sign. On failure value is left as it was, which callers
// use to keep a default.
bool TryParseInt(std::string_view text, std::int32_t& value) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    std::size_t end = text.size();
    while (end > i && IsBlank(text[end - 1])) {
        --end;
    }
    bool negative = false;
    if (i < end && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= end) {
        return false;
    }
    std::int64_t v = 0;
    for (; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        v = v * 10 + (text[i] - '0');
        // Stops before 64 bits can overflow. 2147483648 itself must pass here, because with a
        // minus sign it is the lowest 32-bit value; without one it is refused below.
        if (v > 0x80000000LL) {
            return false;
        }
    }
    if (negative) {
        v = -v;
    }
    if (v > 0x7FFFFFFFLL) {
        return false;
    }
    value = static_cast<std::int32_t>(v);
    return true;
}

// The first line with the name wins. A bare word counts as found with an empty value; when nothing
// matches, value is not touched.
bool FindAttribute(const TAttributeLines& lines, std::string_view name, std::string& value) {
    for (const std::string& line : lines) {
        const std::size_t eq = line.find('=');
        // With no "=", eq is npos and the key is the whole line.
        const std::string_view key = std::string_view(line).substr(0, eq);
        if (EqualsIgnoreCase(key, name)) {
            value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
            return true;
        }
    }
    return false;
}

bool HasAttribute(const TAttributeLines& lines, std::string_view name) {
    std::string value;
    return FindAttribute(lines, name, value);
}

// Gives an empty string both for a missing attribute and for an empty one; HasAttribute tells them
// apart.
std::string AttributeValue(const TAttributeLines& lines, std::string_view name) {
    std::string value;
    FindAttribute(lines, name, value);
    return value;
}

// Compares the whole line, so "nowrap" matches but "nowrap=1" does not.
bool HasBareWord(const TAttributeLines& lines, std::string_view word) {
    for (const std::string& line : lines) {
        if (EqualsIgnoreCase(line, word)) {
            return true;
        }
    }
    return false;
}

bool ParseTableMarkup(std::string_view text, TMarkupTable& table, std::string& error) {
    Parser parser(text, table, error);
    return parser.Run();
}

// Writes numeric references, "<" as "&#60;". Since "&" is escaped as well, DecodeMarkupText gives
// back the same text.
std::string EscapeMarkupText(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '<' || c == '>' || c == '&' || c == '"') {
            out += "&#" + std::to_string(static_cast<int>(c)) + ";";
        } else {
            out += c;
        }
    }
    return out;
}

std::string DecodeMarkupText(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '&' && DecodeReference(text, i, out)) {
            continue;
        }
        out += text[i++];
    }
    return out;
}

}  // namespace toolkit
