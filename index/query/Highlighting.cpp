/*
 * Finds words in text that may hold tags, character entities and double-byte characters, and
 * reports where they stand in the raw text. TWordScanner turns text_ into logical characters, each
 * with the 1-based range of bytes it came from; FindWord matches against those and maps a hit back
 * to bytes. TNearScanner::FindAll repeats FindWord over the whole text and collects the hits per
 * word, and FindHighlightRanges turns them into coloured ranges. The text must be set before a
 * search, and the Match methods describe the last hit of FindWord.
 */
#include "index/Highlighting.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

#include "index/WordSeparators.h"
#include "platform/Locale.h"
#include "vcl/StringCompare.h"

namespace IndexEngine {
namespace {

struct Entity {
    const char* name;
    std::uint8_t code;
};

// The entity names of Windows-1252 codes; "tilde" stands for both 126 and 152 (a look-up of
// the name finds 126).
const Entity kEntities[] = {
    {"sp", 32},      {"nbsp", 32},    {"excl", 33},    {"quot", 34},    {"num", 35},
    {"dollar", 36},  {"percnt", 37},  {"amp", 38},     {"apos", 39},    {"lpar", 40},
    {"rpar", 41},    {"ast", 42},     {"plus", 43},    {"comma", 44},   {"minus", 45},
    {"hyphen", 45},  {"period", 46},  {"sol", 47},     {"colon", 58},   {"semi", 59},
    {"lt", 60},      {"equals", 61},  {"gt", 62},      {"quest", 63},   {"commat", 64},
    {"lsqb", 91},    {"bsol", 92},    {"rsqb", 93},    {"circ", 94},    {"lowbar", 95},
    {"horbar", 95},  {"grave", 96},   {"lcub", 123},   {"verbar", 124}, {"rcub", 125},
    {"tilde", 126},  {"#127", 127},   {"#128", 128},   {"#129", 129},   {"fnof", 131},
    {"ldots", 133},  {"hellip", 133}, {"dagger", 134}, {"Dagger", 135}, {"#136", 136},
    {"permil", 137}, {"Scaron", 138}, {"lsaquo", 139}, {"OElig", 140},  {"#141", 141},
    {"#142", 142},   {"#143", 143},   {"#144", 144},   {"rsquor", 145}, {"lsquo", 145},
    {"rsquo", 146},  {"rdquor", 147}, {"ldquo", 147},  {"rdquo", 148},  {"bull", 149},
    {"endash", 150}, {"ndash", 150},  {"emdash", 151}, {"mdash", 151},  {"tilde", 152},
    {"trade", 153},  {"scaron", 154}, {"rsaquo", 155}, {"oelig", 156},  {"#157", 157},
    {"#158", 158},   {"Yuml", 159},   {"iexcl", 161},  {"cent", 162},   {"pound", 163},
    {"curren", 164}, {"yen", 165},    {"brkbar", 166}, {"brvbar", 166}, {"sect", 167},
    {"die", 168},    {"uml", 168},    {"copy", 169},   {"ordf", 170},   {"laquo", 171},
    {"not", 172},    {"shy", 173},    {"reg", 174},    {"hibar", 175},  {"macr", 175},
    {"deg", 176},    {"plusmn", 177}, {"sup2", 178},   {"sup3", 179},   {"acute", 180},
    {"micro", 181},  {"para", 182},   {"middot", 183}, {"cedil", 184},  {"sup1", 185},
    {"ordm", 186},   {"raquo", 187},  {"frac14", 188}, {"half", 189},   {"frac12", 189},
    {"frac34", 190}, {"iquest", 191}, {"Agrave", 192}, {"Aacute", 193}, {"Acirc", 194},
    {"Atilde", 195}, {"Auml", 196},   {"Aring", 197},  {"AElig", 198},  {"Ccedil", 199},
    {"Egrave", 200}, {"Eacute", 201}, {"Ecirc", 202},  {"Euml", 203},   {"Igrave", 204},
    {"Iacute", 205}, {"Icirc", 206},  {"Iuml", 207},   {"ETH", 208},    {"Ntilde", 209},
    {"Ograve", 210}, {"Oacute", 211}, {"Ocirc", 212},  {"Otilde", 213}, {"Ouml", 214},
    {"times", 215},  {"Oslash", 216}, {"Ugrave", 217}, {"Uacute", 218}, {"Ucirc", 219},
    {"Uuml", 220},   {"Yacute", 221}, {"THORN", 222},  {"szlig", 223},  {"agrave", 224},
    {"aacute", 225}, {"acirc", 226},  {"atilde", 227}, {"auml", 228},   {"aring", 229},
    {"aelig", 230},  {"ccedil", 231}, {"egrave", 232}, {"eacute", 233}, {"ecirc", 234},
    {"euml", 235},   {"igrave", 236}, {"iacute", 237}, {"icirc", 238},  {"iuml", 239},
    {"eth", 240},    {"ntilde", 241}, {"ograve", 242}, {"oacute", 243}, {"ocirc", 244},
    {"otilde", 245}, {"ouml", 246},   {"divide", 247}, {"oslash", 248}, {"ugrave", 249},
    {"uacute", 250}, {"ucirc", 251},  {"uuml", 252},   {"yacute", 253}, {"thorn", 254},
    {"yuml", 255},
};

struct EntityTables {
    // Sorted by name (byte order), the first of equal names kept first.
    std::vector<Entity> byName;
    // Indexed by code; a code without a named entity keeps an empty string.
    std::array<std::string, 256> byCode;
};

const EntityTables& Tables() {
    // Built once, on the first call, and shared read-only by later look-ups in both directions.
    static const EntityTables tables = [] {
        EntityTables t;
        t.byName.assign(std::begin(kEntities), std::end(kEntities));
        // The sort must be stable: lower_bound in EntityCode lands on the first of equal names,
        // which has to be the one listed first in kEntities.
        std::stable_sort(t.byName.begin(), t.byName.end(), [](const Entity& a, const Entity& b) {
            return std::string_view(a.name) < std::string_view(b.name);
        });
        // Walks the list as written, not the sorted copy, so the first name listed for a code
        // wins: 32 gives "sp", although "nbsp" sorts before it.
        for (const Entity& e : kEntities) {
            if (t.byCode[e.code].empty() && e.name[0] != '#') {
                t.byCode[e.code] = e.name;
            }
        }
        return t;
    }();
    return tables;
}

unsigned char Lower(unsigned char c) {
    return vcl::AnsiLowerChar(c);
}

bool IsAsciiLetter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

// Binary search with the same byte order as the sort, so case counts: "dagger" is 134 and "Dagger"
// 135.
std::uint8_t EntityCode(const std::string& name) {
    const EntityTables& t = Tables();
    const auto found = std::lower_bound(
        t.byName.begin(), t.byName.end(), name,
        [](const Entity& e, const std::string& n) { return std::string_view(e.name) < n; });
    // 0 can stand for "unknown name" because the smallest code in the table is 32.
    return found != t.byName.end() && name == found->name ? found->code : 0;
}

std::string EntityName(std::uint8_t code) {
    return Tables().byCode[code];
}

bool TScanner::LoadFromFile(const std::string& fileName) {
    // Only regular files: a pipe would block the read.
    struct stat info {};
    if (::stat(fileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        return false;
    }
    SetText(std::string(std::istreambuf_iterator<char>(in), {}));
    return true;
}

void TScanner::LoadFromStream(vcl::TStream& stream) {
    std::string text;
    char buffer[65536];
    // Read may deliver less than a full buffer; only a count of 0 or below ends the loop.
    for (std::int32_t read; (read = stream.Read(buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(read));
    }
    SetText(text);
}

void TScanner::SetText(const std::string& text) {
    text_ = text;
    // The new text is in place before the reset, and ScanHook runs last, so it sees the new text.
    Reset();
    ScanHook();
}

void TScanner::SaveToFile(const std::string& fileName) {
    vcl::TFileStream out(fileName, vcl::fmCreate);
    SaveToStream(out);
}

void TScanner::SaveToStream(vcl::TStream& stream) {
    stream.WriteBuffer(text_.data(), static_cast<std::int32_t>(text_.size()));
}

void TScanner::PopPosition() {
    // Without a saved position the call leaves position_ as it is.
    if (!saved_.empty()) {
        position_ = saved_.back();
        saved_.pop_back();
    }
}

bool TWordScanner::IsWordChar(unsigned char c) {
    // Bytes from 128 up count as word characters, which covers accented letters and double-byte
    // pairs. 255 also passes IsWhite, but Build tests for white first, so a raw 255 becomes a
    // space.
    return (c >= '0' && c <= '9') || IsAsciiLetter(c) || c == '_' || c >= 128;
}

bool TWordScanner::IsWhite(unsigned char c) {
    return c == 0 || c == 8 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32 || c == 255;
}

// A word character starts a word after any non-word character, but other characters do so only
// after white: '+' starts one in " +", not in "a+" or "++".
bool TWordScanner::IsWordStart(unsigned char previous, unsigned char current) const {
    if (IsWordChar(current)) {
        return !IsWordChar(previous);
    }
    return IsWhite(previous);
}

void TWordScanner::SetText(const std::string& text) {
    // Cleared before the base call, because that runs ScanHook, and a hook that asks for the
    // logical characters must not get those of the old text.
    built_ = false;
    TScanner::SetText(text);
}

const std::vector<TWordScanner::TLogicalChar>& TWordScanner::LogicalChars() {
    // The list depends on the two options as well as on the text, so a change of either one forces
    // a rebuild at the next use.
    if (!built_ || builtSkipTags_ != skipTags || builtDecode_ != decodeEntities) {
        Build();
    }
    return chars_;
}

void TWordScanner::Build() {
    chars_.clear();
    built_ = true;
    builtSkipTags_ = skipTags;
    builtDecode_ = decodeEntities;
    const auto size = static_cast<std::int32_t>(text_.size());
    // Positions are 1-based and the end of a logical character is exclusive, while text_ is
    // 0-based; hence the - 1 here and in the substr calls.
    const auto at = [&](std::int32_t p) {
        return static_cast<unsigned char>(text_[static_cast<std::size_t>(p - 1)]);
    };
    std::int32_t p = 1;
    // Once no ">" follows a "<", none follows any later one: the search is not repeated.
    bool closeAhead = true;
    while (p <= size) {
        const unsigned char c = at(p);
        if (IsWhite(c)) {
            const std::int32_t start = p;
            while (p <= size && IsWhite(at(p))) {
                ++p;
            }
            // A run of white collapses into one space that spans it all, so a phrase typed with
            // one space also matches across line breaks. In "a \r\n b" the space gets the range 2
            // to 6.
            chars_.push_back({' ', start, p});
            continue;
        }
        if (skipTags && c == '<' && closeAhead) {
            const std::size_t close = text_.find('>', static_cast<std::size_t>(p));
            closeAhead = close != std::string::npos;
            if (closeAhead) {
                const std::string tag =
                    text_.substr(static_cast<std::size_t>(p), close - static_cast<std::size_t>(p));
                const std::int32_t start = p;
                // close is 0-based, so + 2 gives the 1-based position after the ">". In "a<br>b"
                // close is 4 and p becomes 6, the "b".
                p = static_cast<std::int32_t>(close) + 2;
                // Only "br" leaves a space behind. Other tags leave nothing, so "wo<b>rd</b>"
                // reads as "word".
                if (vcl::SameText(tag, "br")) {
                    chars_.push_back({' ', start, p});
                }
                continue;
            }
        }
        // An entity becomes one logical character that covers all its bytes: "&#65;" at p gives 65
        // with the range p to p + 5. The size test leaves at least three bytes after the "&", so
        // reading at(q) is within the text.
        if (decodeEntities && c == '&' && size - p >= 3) {
            std::int32_t q = p + 1;
            int code = 0;
            if (at(q) == '#') {
                ++q;
                const std::int32_t digits = q;
                while (q <= size && q - digits < 3 && at(q) >= '0' && at(q) <= '9') {
                    code = code * 10 + (at(q) - '0');
                    ++q;
                }
                // Three digits can name no byte past 255: the "&" is then an ordinary one.
                if (q == digits || code > 255) {
                    code = 0;
                }
            } else {
                const std::int32_t letters = q;
                while (q <= size && q - letters < 6 && IsAsciiLetter(at(q))) {
                    ++q;
                }
                code = EntityCode(text_.substr(static_cast<std::size_t>(letters - 1),
                                               static_cast<std::size_t>(q - letters)));
            }
            // A code of 0 means no entity was recognised; the "&" then falls through and is stored
            // as an ordinary character.
            if (code != 0) {
                // The semicolon is optional, but belongs to the entity's range when present.
                if (q <= size && at(q) == ';') {
                    ++q;
                }
                chars_.push_back({static_cast<unsigned char>(code), p, q});
                p = q;
                continue;
            }
        }
        // Both bytes of a pair are stored, so that they compare byte by byte with the wanted word.
        // Stepping over the two together keeps the trail byte from being tested as white, tag or
        // entity, and its flag keeps matches from starting or ending inside the pair.
        if (platform::AnsiCharSize(text_, static_cast<std::size_t>(p - 1)) == 2) {
            chars_.push_back({c, p, p + 1});
            chars_.push_back({at(p + 1), p + 1, p + 2, true});
            p += 2;
            continue;
        }
        chars_.push_back({c, p, p + 1});
        ++p;
    }
}

// Gives the first logical character that ends after position. In "a&amp;b" with entities decoded,
// position 4 lies inside the entity and gives index 1; a position inside a skipped tag gives the
// character after it, and one past the text gives chars_.size(). It reads chars_ as it stands, so
// LogicalChars must have run.
std::size_t TWordScanner::IndexOfPosition(std::int32_t position) const {
    const auto found =
        std::lower_bound(chars_.begin(), chars_.end(), position,
                         [](const TLogicalChar& ch, std::int32_t p) { return ch.end <= p; });
    return static_cast<std::size_t>(found - chars_.begin());
}

bool TWordScanner::Boundary(std::size_t before, std::size_t at) const {
    // Between the logical characters before and at (either may be past an end of the text).
    if (before == static_cast<std::size_t>(-1) || at >= chars_.size()) {
        return true;
    }
    // A trail byte reads as the word character that its pair is.
    const unsigned char a = chars_[before].trail ? 'a' : chars_[before].ch;
    const unsigned char b = chars_[at].trail ? 'a' : chars_[at].ch;
    // Two punctuation marks have no boundary between them, so a whole-word search for "c+" does
    // not match in "c++", while a space or a letter next to a "+" does make one.
    return IsWordStart(a, b) || IsWordStart(b, a) || IsWordChar(a) != IsWordChar(b);
}

bool TWordScanner::MatchHasAfter() const {
    // matchFirst_ and matchLast_ are indexes into chars_, the last one exclusive.
    return matchLast_ < chars_.size();
}

unsigned char TWordScanner::MatchBefore() const {
    if (matchFirst_ == 0) {
        return 0;
    }
    const TLogicalChar& before = chars_[matchFirst_ - 1];
    // As in Boundary, a trail byte is reported as a letter, so that its raw value cannot pass for
    // a separator.
    return before.trail ? 'a' : before.ch;
}

unsigned char TWordScanner::MatchAfter() const {
    // No trail test is needed here: FindWord rejects a match that is followed by a trail byte. 0
    // means the match reaches the end of the text.
    return matchLast_ < chars_.size() ? chars_[matchLast_].ch : 0;
}

// Searches from position_ on and tries each logical character as a start. A hit sets the match
// fields and moves position_ forward; an empty word fails and leaves position_ alone.
bool TWordScanner::FindWord(const std::string& word) {
    // Called for its side effect: it brings chars_ up to date, which IndexOfPosition and the loop
    // below read directly.
    LogicalChars();
    if (word.empty()) {
        return false;
    }
    const std::string wanted = caseSensitive ? word : vcl::AnsiLowerCase(word);
    const auto fold = [&](const TLogicalChar& c) {
        // A trail byte is compared unchanged, since its value may equal that of an ASCII letter
        // and lower-casing would make it another character.
        return caseSensitive || c.trail ? c.ch : Lower(c.ch);
    };
    for (std::size_t first = IndexOfPosition(position_); first < chars_.size(); ++first) {
        if (chars_[first].trail) {
            continue;
        }
        std::size_t matched = 0;
        std::size_t k = first;
        while (matched < wanted.size() && k < chars_.size() &&
               fold(chars_[k]) == static_cast<unsigned char>(wanted[matched])) {
            ++matched;
            ++k;
        }
        bool found = matched == wanted.size();
        // Stems are tried once three characters agree. For "runs" against "running", "run"
        // matches, the rest of the text word is gathered, and the hit counts if both words reduce
        // to the same stem; k then moves to the end of the text word so that all of it is
        // reported.
        if (stemmedMatching && matched >= 3 && (found || k < chars_.size())) {
            // The rest of the text word, then the stems compared.
            std::size_t end = k;
            while (end < chars_.size() && IsWordChar(chars_[end].ch)) {
                ++end;
            }
            std::string textWord;
            for (std::size_t i = first; i < end; ++i) {
                textWord.push_back(static_cast<char>(fold(chars_[i])));
            }
            if (stemmer_.Stem(textWord) == stemmer_.Stem(wanted)) {
                found = true;
                k = end;
            }
        }
        // A match that ends between a lead byte and its trail byte is none.
        if (!found || (k < chars_.size() && chars_[k].trail)) {
            continue;
        }
        // At the first character first - 1 wraps to the largest size_t, which Boundary takes as
        // the start of the text. k is at least 1 here because wanted is not empty.
        if (wholeWordsOnly && (!Boundary(first - 1, first) || !Boundary(k - 1, k))) {
            continue;
        }
        matchFirst_ = first;
        matchLast_ = k;
        matchStart_ = chars_[first].start;
        // Taken from the raw text, so it holds any tags or entities inside the match: "a&b" found
        // in "a&amp;b" gives all seven bytes when entities are decoded.
        matchText_ =
            text_.substr(static_cast<std::size_t>(chars_[first].start - 1),
                         static_cast<std::size_t>(chars_[k - 1].end - chars_[first].start));
        // Moves on by one logical character, not by the whole match, so overlapping hits are
        // found: "aa" occurs in "aaa" at 1 and at 2.
        position_ = chars_[first].end;
        return true;
    }
    // Parks the position behind the text, so a further call finds nothing until the position is
    // set back.
    position_ = Length() + 1;
    return false;
}

// Collects the hits of a word once per key; a repeated key is answered from the stored offsets
// without another scan. Unless case counts, the key is the lower-cased word, so spellings that
// differ in case share one entry.
bool TNearScanner::FindAll(const std::string& word, bool wholeWord) {
    const std::string key = caseSensitive ? word : vcl::AnsiLowerCase(word);
    auto item = std::find_if(exprs_.begin(), exprs_.end(),
                             [&](const TExprItem& e) { return e.word == key; });
    if (item != exprs_.end()) {
        return !item->offsets.empty();
    }
    // The entry is added before the search and stays even without hits, so a word that is not
    // found still takes up an index in exprs_.
    exprs_.push_back(TExprItem{key, static_cast<std::int32_t>(key.size()), {}});
    TExprItem& expr = exprs_.back();
    // Each word is searched from the start, since the search before it left the position behind
    // the text.
    SetPosition(1);
    while (FindWord(key)) {
        // Judged by IsSeparator and not by Boundary, so a derived scanner can decide what delimits
        // a word. The start or end of the text counts as a separator.
        const bool before = !MatchHasBefore() || IsSeparator(MatchBefore());
        const bool after = !MatchHasAfter() || IsSeparator(MatchAfter());
        TOffsetItem offset;
        offset.position = MatchStart();
        // Counts raw bytes, so it can exceed the length of the word when entities or tags lie
        // inside the hit.
        offset.length = static_cast<std::int32_t>(MatchText().size());
        offset.text = MatchText();
        offset.wordStart = before;
        if (before && after) {
            offset.wholeWord = true;
            expr.offsets.push_back(std::move(offset));
        } else if (!wholeWord) {
            expr.offsets.push_back(std::move(offset));
        }
    }
    return !expr.offsets.empty();
}

bool TIndexWordsScanner::IsSeparator(unsigned char c) const {
    // Build has already turned tabs and line breaks into spaces, so the test for a space covers
    // them too.
    return c == ' ' || GetDefaultWordSeparators().IsAnsiSeparator(c);
}

std::unique_ptr<TNearScanner> MakeIndexWordsScanner() {
    return std::make_unique<TIndexWordsScanner>();
}

std::vector<THighlightWord> ToHighlightWords(const std::vector<std::string>& words) {
    std::vector<THighlightWord> out;
    out.reserve(words.size());
    for (const std::string& word : words) {
        out.push_back({word, false});
    }
    return out;
}

std::vector<THighlightRange> FindHighlightRanges(const std::string& text,
                                                 const std::vector<THighlightWord>& words,
                                                 const std::vector<std::int32_t>& colors,
                                                 const TNearScannerFactory& scannerFactory,
                                                 bool wordStartsOnly, bool wholeWords) {
    std::unique_ptr<TNearScanner> scanner =
        scannerFactory ? scannerFactory() : std::make_unique<TNearScanner>();
    scanner->stemmedMatching = false;
    scanner->wholeWordsOnly = wholeWords;
    scanner->SetText(text);
    for (const THighlightWord& w : words) {
        // Words of one byte are left out here and get no entry in Exprs().
        if (w.word.size() > 1) {
            scanner->FindAll(w.word, w.wholeWord);
        }
    }
    std::vector<THighlightRange> ranges;
    const TExprList& exprs = scanner->Exprs();
    // Ranges come out grouped by word, not sorted by position, and those of different words may
    // overlap.
    for (std::size_t k = 0; k < exprs.size(); ++k) {
        for (const TOffsetItem& o : exprs[k].offsets) {
            if (o.length <= 1 || (wordStartsOnly && !o.wordStart)) {
                continue;
            }
            THighlightRange range;
            range.start = o.position;
            // The end is exclusive: a hit at 5 of length 3 gives 5 to 8.
            range.end = o.position + o.length;
            if (!colors.empty()) {
                // Colours go by entry and wrap around. For the words "ab", "x", "ab", "cd" the
                // entries are "ab" and "cd", so "cd" gets colour 1; with two colours a third entry
                // gets colour 0 again.
                range.colorIndex = static_cast<std::int32_t>(k % colors.size());
                range.color = colors[static_cast<std::size_t>(range.colorIndex)];
            }
            ranges.push_back(range);
        }
    }
    return ranges;
}

}  // namespace IndexEngine
