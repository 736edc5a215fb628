// The tokenizer's element rules over the look-ahead reader, for byte and 16-bit streams.
#include "VrelParser/HtmlStreamParser.h"

#include <algorithm>

namespace VrelParser {
namespace {

// One unit more than "plaintext", the longest name looked for, which has nine. A name cut at ten
// therefore cannot pass for a shorter one: "plaintextual" is cut to "plaintextu" and matches
// nothing.
constexpr unsigned kHighPriorityNameUnits = 10;
constexpr unsigned kEndingUnits = 10;

// The states of a tag scan that decide its future: outside quotes, after "=" or white space or
// not; inside apostrophes; inside double quotes.
constexpr std::uint8_t kStatePlain = 1;
// Each state is a bit of its own, so that one byte per position can record failures in several
// states.
constexpr std::uint8_t kStateAfterEqual = 2;
constexpr std::uint8_t kStateApostrophe = 4;
constexpr std::uint8_t kStateQuote = 8;

}  // namespace

template <class CharT>
HtmlStreamParserT<CharT>::HtmlStreamParserT(Vrel::CHARSET charset, Vrel::BinaryStreamBuf& buffer)
    : Base(charset == Vrel::CHARSET_UNSURE ? Vrel::CHARSET_US_ASCII : charset) {
    m_Reader.SetNulFlag(true);
    m_Reader.Attach(buffer);
    InitConstants();
}

template <class CharT>
HtmlStreamParserT<CharT>::HtmlStreamParserT(Vrel::CHARSET charset)
    : Base(charset == Vrel::CHARSET_UNSURE ? Vrel::CHARSET_US_ASCII : charset) {
    m_Reader.SetNulFlag(true);
    InitConstants();
}

template <class CharT>
HtmlStreamParserT<CharT>::~HtmlStreamParserT() {
    m_Reader.Release();
}

template <class CharT>
void HtmlStreamParserT<CharT>::InitConstants() {
    // The order counts: GetNext takes entry 0 for "plaintext". The second half of a pair holds the
    // name in the stream's own units, so it can be compared with raw input. m_pOpenHighPriorityTag
    // points into this list, so the list must not change once parsing has begun.
    for (const char16_t* name : {u"plaintext", u"script", u"style"}) {
        m_HighPriorityTags.emplace_back(name, this->FromWide(name));
    }
    m_pOpenHighPriorityTag = nullptr;
    m_NameBuffer.reserve(2000);
}

// The remembered failures are positions in the attached buffer and would be wrong for another one,
// so both attaching and releasing have to come through here. ~0u stands for "no failure known",
// since real positions lie below it.
template <class CharT>
void HtmlStreamParserT<CharT>::ResetSearchMemory() {
    m_CommentFailsFrom = ~0u;
    m_ServerFailsFrom = ~0u;
    m_MarkedFailsFrom = ~0u;
    m_BracketFails.clear();
}

template <class CharT>
void HtmlStreamParserT<CharT>::SetBuffer(Vrel::BinaryStreamBuf& buffer) {
    m_Reader.Attach(buffer);
    ResetSearchMemory();
}

template <class CharT>
void HtmlStreamParserT<CharT>::ReleaseBuffer() {
    m_Reader.Release();
    ResetSearchMemory();
}

// Tells whether an element can begin at the current unit and leaves the reader where it was. With
// no raw tag open, a look at the unit after "<" is enough. Inside script or style, only the
// matching end tag or a comment or section that is really closed counts. Meeting that end tag also
// clears m_pOpenHighPriorityTag, so a call can change how the following input is read.
template <class CharT>
bool HtmlStreamParserT<CharT>::FoundTagBeginning() {
    if (m_PlainTextMode || m_Reader.AtEnd() || !IsUnit(m_Reader.CurrentUnit(), kLess)) {
        return false;
    }
    if (m_pOpenHighPriorityTag == nullptr) {
        CharT q[2] = {};
        if (m_Reader.Peek(q, 2) != 2) {
            return false;
        }
        return IsUnit(q[1], kQuestion) || IsUnit(q[1], kExclamation) || IsUnit(q[1], kSlash) ||
               IsUnit(q[1], kHash) || IsUnit(q[1], kPercent) || this->IsLetter(q[1]);
    }
    // Twelve units hold the longest end tag that could be compared: "</", nine letters of name and
    // the unit after it.
    CharT q[12] = {};
    const unsigned got = m_Reader.Peek(q, 12);
    const String& name = m_pOpenHighPriorityTag->second;
    const auto length = static_cast<unsigned>(name.size());
    // One unit has to follow the name, so "</script" at the very end of the input does not close
    // the script.
    if (got >= length + 3 && IsUnit(q[1], kSlash) && this->IsLetter(q[2])) {
        m_NameBuffer.assign(q + 2, length);
        this->LowerInPlace(m_NameBuffer);
        // The unit after the name keeps longer names out: in "</scripts>" it is "s", and the raw
        // text goes on.
        const CharT after = q[length + 2];
        if (m_NameBuffer == name &&
            (this->IsWhiteSpace(after) || IsUnit(after, kSlash) || IsUnit(after, kGreater))) {
            m_pOpenHighPriorityTag = nullptr;
            return true;
        }
    }
    const unsigned position = m_Reader.Position();
    bool found = false;
    if (got >= 4 && IsUnit(q[1], kExclamation) && IsUnit(q[2], kDash) && IsUnit(q[3], kDash)) {
        found = FindClosingComment();
    } else if (got >= 2 && IsUnit(q[1], kPercent)) {
        found = FindClosingSection(this->Special(kPercent));
    } else if (m_ParseSections && got >= 3 && IsUnit(q[1], kExclamation) &&
               IsUnit(q[2], kOpenBracket)) {
        found = FindClosingSection(this->Special(kCloseBracket));
    }
    // A successful search leaves the reader behind the closing mark. GetNext runs the search again
    // itself, so the position has to be put back here.
    m_Reader.Seek(position);
    return found;
}

// Moves the reader just past the next "-->" and returns true, or leaves it in place and returns
// false. The dashes of the opening mark may serve as the closing ones too: "<!-->" is a whole
// comment.
template <class CharT>
bool HtmlStreamParserT<CharT>::FindClosingComment() {
    const unsigned start = m_Reader.Position();
    // Without this test, input with many unclosed "<!--" would be read to its end again for each
    // of them.
    if (start >= m_CommentFailsFrom) {
        return false;
    }
    while (!m_Reader.AtEnd()) {
        const CharT c = m_Reader.Next();
        CharT next[2] = {};
        if (IsUnit(c, kDash) && m_Reader.Peek(next, 2) == 2 && IsUnit(next[0], kDash) &&
            IsUnit(next[1], kGreater)) {
            m_Reader.Skip(2);
            return true;
        }
    }
    // No "-->" follows this position, so none follows a later one either.
    m_CommentFailsFrom = std::min(m_CommentFailsFrom, start);
    m_Reader.Seek(start);
    return false;
}

// Looks for the closer directly followed by ">", with the same contract as FindClosingComment.
// Each of the two closers has its own failure memory, because a missing "%>" says nothing about
// "]>".
template <class CharT>
bool HtmlStreamParserT<CharT>::FindClosingSection(CharT closer) {
    unsigned& failsFrom = closer == this->Special(kPercent) ? m_ServerFailsFrom : m_MarkedFailsFrom;
    const unsigned start = m_Reader.Position();
    if (start >= failsFrom) {
        return false;
    }
    while (!m_Reader.AtEnd()) {
        // Only the closer is consumed before the test, so a doubled one works: in "]]>" the first
        // bracket is followed by another bracket, and the second one ends the section.
        if (m_Reader.Next() == closer && !m_Reader.AtEnd() &&
            IsUnit(m_Reader.CurrentUnit(), kGreater)) {
            m_Reader.Next();
            return true;
        }
    }
    failsFrom = std::min(failsFrom, start);
    m_Reader.Seek(start);
    return false;
}

// Finds the ">" that ends a tag, passing over those inside quoted values. On success the reader
// stands behind it, on failure where it began. How a scan goes on depends only on its position and
// state, so a pair that once ran to the end will do so again, and later scans can stop there.
template <class CharT>
bool HtmlStreamParserT<CharT>::FindClosingBracket() {
    const unsigned start = m_Reader.Position();
    bool inQuote = false;
    CharT quote = 0;
    bool afterEqualOrWhite = false;
    const auto isEqualOrWhite = [this](CharT unit) {
        return IsUnit(unit, kEqual) || this->IsWhiteSpace(unit);
    };
    m_BracketTrail.clear();
    while (!m_Reader.AtEnd()) {
        const unsigned position = m_Reader.Position();
        std::uint8_t state = afterEqualOrWhite ? kStateAfterEqual : kStatePlain;
        if (inQuote) {
            state = IsUnit(quote, kApostrophe) ? kStateApostrophe : kStateQuote;
        }
        if (position < m_BracketFails.size() && (m_BracketFails[position] & state) != 0) {
            break;
        }
        m_BracketTrail.emplace_back(position, state);
        const CharT c = m_Reader.Next();
        if (!inQuote && IsUnit(c, kGreater)) {
            return true;
        }
        if ((IsUnit(c, kApostrophe) || IsUnit(c, kQuote)) && !inQuote) {
            // A quote mark opens a value only after "=" or white space. In "<a title=it's>" the
            // apostrophe follows "t", so it is an ordinary unit and the ">" still ends the tag.
            inQuote = afterEqualOrWhite;
            quote = c;
        } else if (inQuote && c == quote) {
            inQuote = false;
            // Stray units after a closing quote are passed over, so in x="a""> the extra quote
            // mark does not open a new value and hide the ">".
            while (!m_Reader.AtEnd()) {
                const CharT unit = m_Reader.CurrentUnit();
                if (this->IsWhiteSpace(unit) || IsUnit(unit, kSlash) || IsUnit(unit, kGreater) ||
                    this->IsLetter(unit)) {
                    break;
                }
                m_Reader.Next();
            }
            // The flag is taken from the unit about to be read. At the end of the input the
            // closing quote stands in for it, which gives false.
            afterEqualOrWhite = isEqualOrWhite(m_Reader.AtEnd() ? c : m_Reader.CurrentUnit());
            continue;
        }
        afterEqualOrWhite = isEqualOrWhite(c);
    }
    // Every state this scan passed through leads to the end without a ">".
    for (const auto& [position, state] : m_BracketTrail) {
        if (position >= m_BracketFails.size()) {
            m_BracketFails.resize(position + 1, 0);
        }
        // The bits are added to those already there, as one position can fail in several states.
        m_BracketFails[position] |= state;
    }
    m_Reader.Seek(start);
    return false;
}

// Appends up to count units from the current position and moves the reader past them, in pieces of
// at most 64. It stops early if the input ends.
template <class CharT>
void HtmlStreamParserT<CharT>::Copy(String& out, unsigned count) {
    out.reserve(out.size() + count);
    CharT piece[64];
    while (count > 0) {
        const unsigned got = m_Reader.Peek(piece, std::min(count, 64u));
        if (got == 0) {
            return;
        }
        m_Reader.Skip(got);
        out.append(piece, got);
        count -= got;
    }
}

// Gives a cut element its ending back, so that the text still closes like one. Needs an end of at
// least kEndingUnits, or the first Seek would wrap below zero.
template <class CharT>
void HtmlStreamParserT<CharT>::AppendEndingTagCharacters(unsigned start, unsigned end,
                                                         String& out) {
    m_Reader.Seek(end - kEndingUnits);
    CharT tail[kEndingUnits] = {};
    const unsigned got = m_Reader.Peek(tail, kEndingUnits);
    unsigned keep = 0;
    while (keep < got) {
        const unsigned index = got - 1 - keep;
        const CharT unit = tail[index];
        // Units before this limit are already in the text from Copy and must not appear twice. If
        // the element is three units too long, at most three are added.
        const bool notCopied = end - kEndingUnits + index >= start + kMaxElementUnits;
        const bool ending = IsUnit(unit, kDash) || IsUnit(unit, kSlash) || IsUnit(unit, kGreater) ||
                            IsUnit(unit, kExclamation) || IsUnit(unit, kQuestion) ||
                            this->IsWhiteSpace(unit);
        if (!notCopied || !ending) {
            break;
        }
        ++keep;
    }
    // For a tail of "abcdef -->" the loop stops at "f" with keep at 4, and the four units from
    // index 6, " -->", are appended in their original order.
    out.append(tail + (got - keep), keep);
    // The next element has to begin behind the whole element, not behind the part that was copied.
    m_Reader.Seek(end);
}

template <class CharT>
const typename HtmlStreamParserT<CharT>::HighPriorityTag*
HtmlStreamParserT<CharT>::CheckHighPriorityTag(const String& tagText) {
    // "<style>" is the shortest possible match with seven units. The size test comes first, so
    // that index 1 exists; the letter test turns away end tags and comments.
    if (tagText.size() < 7 || !this->IsLetter(tagText[1])) {
        return nullptr;
    }
    m_NameBuffer.clear();
    for (std::size_t i = 1; i < tagText.size() && m_NameBuffer.size() < kHighPriorityNameUnits;
         ++i) {
        const CharT unit = tagText[i];
        if (this->IsWhiteSpace(unit) || IsUnit(unit, kSlash) || IsUnit(unit, kGreater) ||
            IsUnit(unit, kHash) || IsUnit(unit, kPercent)) {
            break;
        }
        m_NameBuffer.push_back(unit);
    }
    this->LowerInPlace(m_NameBuffer);
    // The loop must run over references: the address returned is that of the list's own entry,
    // which GetNext keeps.
    for (const HighPriorityTag& entry : m_HighPriorityTags) {
        if (entry.second == m_NameBuffer) {
            return &entry;
        }
    }
    return nullptr;
}

// Cuts off the next element: its type, its text up to kMaxElementUnits and its byte range. At
// least one unit is consumed while input is left, which is what lets the loop in Parse come to an
// end.
template <class CharT>
ElementType HtmlStreamParserT<CharT>::GetNext(unsigned& start, unsigned& end, String& text) {
    text.clear();
    ElementType type = Text;
    bool found = false;
    const unsigned first = m_Reader.Position();
    if (FoundTagBeginning()) {
        m_Reader.Next();
        CharT p[3] = {};
        const unsigned got = m_Reader.Peek(p, 3);
        const bool comment =
            got == 3 && IsUnit(p[0], kExclamation) && IsUnit(p[1], kDash) && IsUnit(p[2], kDash);
        const bool server = got >= 1 && IsUnit(p[0], kPercent);
        const bool marked =
            m_ParseSections && got >= 2 && IsUnit(p[0], kExclamation) && IsUnit(p[1], kOpenBracket);
        // If the raw tag is still open, the "<" began a comment or section rather than the end
        // tag, and the search for a plain ">" must not be tried.
        found = m_pOpenHighPriorityTag == nullptr;
        if (server) {
            found = FindClosingSection(this->Special(kPercent));
            if (found) {
                type = ServerSection;
            }
        } else if (marked) {
            found = FindClosingSection(this->Special(kCloseBracket));
            if (found) {
                type = MarkedSection;
            }
        } else if (comment && FindClosingComment()) {
            found = true;
            type = Comment;
        } else if (found) {
            found = FindClosingBracket();
            if (found) {
                type = Tag;
            }
        }
    }
    if (!found) {
        // The type has to be settled before the loop below, because FoundTagBeginning clears the
        // open tag when it meets the end tag. After a failed element the reader is already one
        // unit past its "<", so the same "<" is not tried again.
        if (!m_PlainTextMode && m_pOpenHighPriorityTag != nullptr) {
            type = RawText;
        }
        // A text longer than one element is cut there anyway; scanning on would read the
        // rest again for every piece.
        while (!m_Reader.AtEnd() && m_Reader.Position() - first < kMaxElementUnits &&
               !FoundTagBeginning()) {
            m_Reader.Next();
        }
    }
    const unsigned last = m_Reader.Position();
    m_Reader.Seek(first);
    const unsigned length = last - first;
    Copy(text, std::min(length, kMaxElementUnits));
    if (length > kMaxElementUnits && found) {
        AppendEndingTagCharacters(first, last, text);
    }
    // The null test keeps a script open across a comment inside it. Once "plaintext" is set,
    // FoundTagBeginning finds nothing more, so the rest of the input is Text.
    if (found && m_pOpenHighPriorityTag == nullptr) {
        m_pOpenHighPriorityTag = CheckHighPriorityTag(text);
        m_PlainTextMode = m_pOpenHighPriorityTag == &m_HighPriorityTags[0];
    }
    // Positions count units, while the caller gets bytes: unit 5 of a 16-bit stream is byte 10.
    start = first * static_cast<unsigned>(sizeof(CharT));
    end = m_Reader.Position() * static_cast<unsigned>(sizeof(CharT));
    return type;
}

template <class CharT>
void HtmlStreamParserT<CharT>::SkipBOM() {
    if constexpr (sizeof(CharT) == 1) {
        if (this->Charset() == Vrel::CHARSET_UTF8) {
            CharT mark[3] = {};
            if (m_Reader.Peek(mark, 3) == 3 && static_cast<unsigned char>(mark[0]) == 0xEF &&
                static_cast<unsigned char>(mark[1]) == 0xBB &&
                static_cast<unsigned char>(mark[2]) == 0xBF) {
                m_Reader.Skip(3);
            }
        }
    } else {
        // CurrentUnit is read here without a test for the end, so the caller must make sure that
        // input is left.
        if (this->Charset() == Vrel::CHARSET_UCS2LE &&
            (m_Reader.CurrentUnit() == 0xFEFF || m_Reader.CurrentUnit() == 0xFFFE)) {
            m_Reader.Skip(1);
        }
    }
}

// Hands the elements to the callback in stream order. If the callback returns false, parsing
// stops, OnEndParse is not called and the result is false. The text passed is one buffer used
// again for each element, so a callback has to copy what it wants to keep.
template <class CharT>
bool HtmlStreamParserT<CharT>::Parse(HtmlStreamParserCallback& callback) {
    String text;
    Vrel::WString wide;
    text.reserve(2000);
    wide.reserve(2000);
    callback.OnBeginParse();
    if (!EndOfFile()) {
        SkipBOM();
    }
    bool result = true;
    while (!EndOfFile()) {
        unsigned start = 0;
        unsigned end = 0;
        const ElementType type = GetNext(start, end, text);
        wide.clear();
        if constexpr (sizeof(CharT) == 1) {
            VrelCharset::Conv::ConvertString(this->Charset(), Vrel::CHARSET_UCS2LE, text, wide);
        } else {
            wide.assign(text.begin(), text.end());
            // Big-endian units stay swapped all through the scan, since the constants are swapped
            // to match them. Only here is 0x3C00 turned into 0x003C.
            if (this->Charset() == Vrel::CHARSET_UCS2BE) {
                for (char16_t& unit : wide) {
                    unit = static_cast<char16_t>((unit >> 8) | (unit << 8));
                }
            }
        }
        result = callback.OnElement(type, start, end, wide);
        if (!result) {
            break;
        }
    }
    if (result) {
        callback.OnEndParse();
    }
    return result;
}

// The member bodies are not in the header, so other sources can link only to the unit types
// instantiated here.
template class HtmlStreamParserT<char>;
template class HtmlStreamParserT<char16_t>;

}  // namespace VrelParser
