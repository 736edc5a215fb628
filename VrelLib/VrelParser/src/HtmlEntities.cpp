// The HTML character references: the HTML 4.01 entity sets, a few further names that are only
// decoded, the Windows-1252 reading of numeric references 128-159, and the escape and decode
// rules over them.
#include "VrelParser/HtmlEntities.h"

#include <mutex>

#include "VrelBase/StringUtil.h"

namespace VrelParser {
namespace {

// Turns characters into HTML references and back, over tables that the constructor fills once for
// a single shared instance. Two lookups face opposite ways: m_NameToCode maps a whole reference
// such as "&lt;" to its code, and m_CodeToName, indexed by code, points back at the map entry to
// be written. The Escape pair reads the second; Unescape and UnescapeURI both run UnescapeInternal
// over the first and differ in how strict it is about semicolons and high codes. Results are
// appended to the output string, so text already in it stays.
constexpr std::uint32_t kLetter = 0x1;
constexpr std::uint32_t kDigit = 0x2;
constexpr std::uint32_t kHexDigit = 0x4;
constexpr std::uint32_t kTagDelimiter = 0x8;

// The largest code in kPreferred (diams) and the last index of m_CodeToName. A preferred entity
// with a higher code would be decoded but not written by name unless this is raised too.
constexpr std::uint16_t kHighestCode = 9830;
// The length of the longest name, "thetasym". A longer name added to the tables would not be
// found, because UnescapeInternal gives up on longer runs of letters.
constexpr std::size_t kMaxNameLetters = 8;
// Leading zeros count towards both digit limits: "&#x000020AC;" has eight hex digits and is
// decoded, while one more zero leaves it as plain text.
constexpr std::size_t kMaxHexDigits = 8;
constexpr std::size_t kMaxDecimalDigits = 10;

// The name stands without "&" and ";", which AddEntity puts around it. Upper and lower case
// differ: "Agrave" is 192 and "agrave" 224.
struct Entity {
    const char16_t* name;
    std::uint16_t code;
};

// The character entity references of HTML 4.01 (Latin-1, special and symbol sets), in the order
// they are added; each is the reference written for its code.
constexpr Entity kPreferred[] = {
    {u"quot", 34},     {u"amp", 38},       {u"lt", 60},        {u"gt", 62},       {u"nbsp", 160},
    {u"iexcl", 161},   {u"cent", 162},     {u"pound", 163},    {u"curren", 164},  {u"yen", 165},
    {u"brvbar", 166},  {u"sect", 167},     {u"uml", 168},      {u"copy", 169},    {u"ordf", 170},
    {u"laquo", 171},   {u"not", 172},      {u"shy", 173},      {u"reg", 174},     {u"macr", 175},
    {u"deg", 176},     {u"plusmn", 177},   {u"sup2", 178},     {u"sup3", 179},    {u"acute", 180},
    {u"micro", 181},   {u"para", 182},     {u"middot", 183},   {u"cedil", 184},   {u"sup1", 185},
    {u"ordm", 186},    {u"raquo", 187},    {u"frac14", 188},   {u"frac12", 189},  {u"frac34", 190},
    {u"iquest", 191},  {u"Agrave", 192},   {u"Aacute", 193},   {u"Acirc", 194},   {u"Atilde", 195},
    {u"Auml", 196},    {u"Aring", 197},    {u"AElig", 198},    {u"Ccedil", 199},  {u"Egrave", 200},
    {u"Eacute", 201},  {u"Ecirc", 202},    {u"Euml", 203},     {u"Igrave", 204},  {u"Iacute", 205},
    {u"Icirc", 206},   {u"Iuml", 207},     {u"ETH", 208},      {u"Ntilde", 209},  {u"Ograve", 210},
    {u"Oacute", 211},  {u"Ocirc", 212},    {u"Otilde", 213},   {u"Ouml", 214},    {u"times", 215},
    {u"Oslash", 216},  {u"Ugrave", 217},   {u"Uacute", 218},   {u"Ucirc", 219},   {u"Uuml", 220},
    {u"Yacute", 221},  {u"THORN", 222},    {u"szlig", 223},    {u"agrave", 224},  {u"aacute", 225},
    {u"acirc", 226},   {u"atilde", 227},   {u"auml", 228},     {u"aring", 229},   {u"aelig", 230},
    {u"ccedil", 231},  {u"egrave", 232},   {u"eacute", 233},   {u"ecirc", 234},   {u"euml", 235},
    {u"igrave", 236},  {u"iacute", 237},   {u"icirc", 238},    {u"iuml", 239},    {u"eth", 240},
    {u"ntilde", 241},  {u"ograve", 242},   {u"oacute", 243},   {u"ocirc", 244},   {u"otilde", 245},
    {u"ouml", 246},    {u"divide", 247},   {u"oslash", 248},   {u"ugrave", 249},  {u"uacute", 250},
    {u"ucirc", 251},   {u"uuml", 252},     {u"yacute", 253},   {u"thorn", 254},   {u"yuml", 255},
    {u"OElig", 338},   {u"oelig", 339},    {u"Scaron", 352},   {u"scaron", 353},  {u"Yuml", 376},
    {u"fnof", 402},    {u"circ", 710},     {u"tilde", 732},    {u"Alpha", 913},   {u"Beta", 914},
    {u"Gamma", 915},   {u"Delta", 916},    {u"Epsilon", 917},  {u"Zeta", 918},    {u"Eta", 919},
    {u"Theta", 920},   {u"Iota", 921},     {u"Kappa", 922},    {u"Lambda", 923},  {u"Mu", 924},
    {u"Nu", 925},      {u"Xi", 926},       {u"Omicron", 927},  {u"Pi", 928},      {u"Rho", 929},
    {u"Sigma", 931},   {u"Tau", 932},      {u"Upsilon", 933},  {u"Phi", 934},     {u"Chi", 935},
    {u"Psi", 936},     {u"Omega", 937},    {u"alpha", 945},    {u"beta", 946},    {u"gamma", 947},
    {u"delta", 948},   {u"epsilon", 949},  {u"zeta", 950},     {u"eta", 951},     {u"theta", 952},
    {u"iota", 953},    {u"kappa", 954},    {u"lambda", 955},   {u"mu", 956},      {u"nu", 957},
    {u"xi", 958},      {u"omicron", 959},  {u"pi", 960},       {u"rho", 961},     {u"sigmaf", 962},
    {u"sigma", 963},   {u"tau", 964},      {u"upsilon", 965},  {u"phi", 966},     {u"chi", 967},
    {u"psi", 968},     {u"omega", 969},    {u"thetasym", 977}, {u"upsih", 978},   {u"piv", 982},
    {u"ensp", 8194},   {u"emsp", 8195},    {u"thinsp", 8201},  {u"zwnj", 8204},   {u"zwj", 8205},
    {u"lrm", 8206},    {u"rlm", 8207},     {u"ndash", 8211},   {u"mdash", 8212},  {u"lsquo", 8216},
    {u"rsquo", 8217},  {u"sbquo", 8218},   {u"ldquo", 8220},   {u"rdquo", 8221},  {u"bdquo", 8222},
    {u"dagger", 8224}, {u"Dagger", 8225},  {u"bull", 8226},    {u"hellip", 8230}, {u"permil", 8240},
    {u"prime", 8242},  {u"Prime", 8243},   {u"lsaquo", 8249},  {u"rsaquo", 8250}, {u"oline", 8254},
    {u"frasl", 8260},  {u"euro", 8364},    {u"image", 8465},   {u"weierp", 8472}, {u"real", 8476},
    {u"trade", 8482},  {u"alefsym", 8501}, {u"larr", 8592},    {u"uarr", 8593},   {u"rarr", 8594},
    {u"darr", 8595},   {u"harr", 8596},    {u"crarr", 8629},   {u"lArr", 8656},   {u"uArr", 8657},
    {u"rArr", 8658},   {u"dArr", 8659},    {u"hArr", 8660},    {u"forall", 8704}, {u"part", 8706},
    {u"exist", 8707},  {u"empty", 8709},   {u"nabla", 8711},   {u"isin", 8712},   {u"notin", 8713},
    {u"ni", 8715},     {u"prod", 8719},    {u"sum", 8721},     {u"minus", 8722},  {u"lowast", 8727},
    {u"radic", 8730},  {u"prop", 8733},    {u"infin", 8734},   {u"ang", 8736},    {u"and", 8743},
    {u"or", 8744},     {u"cap", 8745},     {u"cup", 8746},     {u"int", 8747},    {u"there4", 8756},
    {u"sim", 8764},    {u"cong", 8773},    {u"asymp", 8776},   {u"ne", 8800},     {u"equiv", 8801},
    {u"le", 8804},     {u"ge", 8805},      {u"sub", 8834},     {u"sup", 8835},    {u"nsub", 8836},
    {u"sube", 8838},   {u"supe", 8839},    {u"oplus", 8853},   {u"otimes", 8855}, {u"perp", 8869},
    {u"sdot", 8901},   {u"lceil", 8968},   {u"rceil", 8969},   {u"lfloor", 8970}, {u"rfloor", 8971},
    {u"lang", 9001},   {u"rang", 9002},    {u"loz", 9674},     {u"spades", 9824}, {u"clubs", 9827},
    {u"hearts", 9829}, {u"diams", 9830},
};

// Names that are decoded but never written; the misspelt ones are met in real pages.
constexpr Entity kDecodedOnly[] = {
    {u"shyp", 32},     {u"quote", 34},    {u"QUOT", 34},    {u"QUOTE", 34},   {u"percnt", 37},
    {u"percent", 37},  {u"apos", 39},     {u"APOS", 39},    {u"AMP", 38},     {u"LT", 60},
    {u"GT", 62},       {u"NBSP", 160},    {u"COPY", 169},   {u"copia", 169},  {u"laqno", 171},
    {u"NOT", 172},     {u"REG", 174},     {u"degree", 176}, {u"raqno", 187},  {u"Ecicr", 202},
    {u"egraves", 232}, {u"EACUTE", 233},  {u"eactue", 233}, {u"Nacute", 323}, {u"nacute", 324},
    {u"endash", 8211}, {u"emdash", 8212}, {u"ldots", 8230}, {u"TRADE", 8482},
};

// Windows-1252 bytes 0x80-0x9F; numeric references to them mean these characters.
constexpr std::uint16_t kWindows1252[][2] = {
    {0x80, 0x20AC}, {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E}, {0x85, 0x2026}, {0x86, 0x2020},
    {0x87, 0x2021}, {0x88, 0x02C6}, {0x89, 0x2030}, {0x8A, 0x0160}, {0x8B, 0x2039}, {0x8C, 0x0152},
    {0x8E, 0x017D}, {0x91, 0x2018}, {0x92, 0x2019}, {0x93, 0x201C}, {0x94, 0x201D}, {0x95, 0x2022},
    {0x96, 0x2013}, {0x97, 0x2014}, {0x98, 0x02DC}, {0x99, 0x2122}, {0x9A, 0x0161}, {0x9B, 0x203A},
    {0x9C, 0x0153}, {0x9E, 0x017E}, {0x9F, 0x0178},
};

// Writes the code in decimal. The code must not be 0, for which the loop would produce no digit;
// both callers pass values above 255.
void AppendNumericReference(char32_t code, Vrel::WString& out) {
    out.append(u"&#");
    Vrel::WString digits;
    for (std::uint32_t value = code; value != 0; value /= 10) {
        // The lowest digit comes out first, so each one goes in at the front: 322 gives "2", "22",
        // "322".
        digits.insert(digits.begin(), static_cast<Vrel::WChar>(u'0' + value % 10));
    }
    out.append(digits);
    out.push_back(u';');
}

}  // namespace

HtmlEntities* HtmlEntities::ms_pInstance = nullptr;
VrelThread::CriticalSection HtmlEntities::ms_Lock;

// Destroys the instance when the library is unloaded.
struct HtmlEntitiesOwner {
    // Deleting a null pointer does nothing, so this also holds when the instance was never asked
    // for. Clearing the pointer makes IsCreated return false from then on.
    ~HtmlEntitiesOwner() {
        delete HtmlEntities::ms_pInstance;
        HtmlEntities::ms_pInstance = nullptr;
    }
};

namespace {
// Exists only for its destructor, which runs with those of the other static objects. Pointers
// obtained from GetInstance must not be used after that.
HtmlEntitiesOwner g_owner;
}  // namespace

HtmlEntities* HtmlEntities::GetInstance() {
    if (ms_pInstance == nullptr) {
        const VrelThread::Lock hold(ms_Lock);
        // Tested again under the lock: a thread that waited here while another one built the
        // instance must not build a second and leak the first.
        if (ms_pInstance == nullptr) {
            ms_pInstance = new HtmlEntities();
        }
    }
    return ms_pInstance;
}

bool HtmlEntities::IsCreated() {
    return ms_pInstance != nullptr;
}

HtmlEntities::HtmlEntities() : m_CharClasses{}, m_CodeToName(kHighestCode + 1, nullptr) {
    // The class tests use the same bound of 127, so a change here has to be made in them as well.
    for (int c = 0; c < 127; ++c) {
        std::uint32_t flags = 0;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            flags |= kLetter;
        }
        if (c >= '0' && c <= '9') {
            flags |= kDigit | kHexDigit;
        }
        if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) {
            flags |= kHexDigit;
        }
        if (c == '<' || c == '>' || c == '&') {
            flags |= kTagDelimiter;
        }
        m_CharClasses[c] = flags;
    }
    // Control characters are written as a space; the entry can never be decoded, since a
    // reference starts with "&".
    const auto space = m_NameToCode.emplace(u" ", 0).first;
    // Codes 0-31 and 127-159 get the space entry, except tab, line feed and carriage return, which
    // stay without an entry and are therefore copied unchanged. No preferred entity has a code in
    // these ranges, so the loop below does not overwrite them.
    for (std::uint16_t c = 0; c < 160; ++c) {
        const bool control = (c < 32 && c != 9 && c != 10 && c != 13) || c >= 127;
        if (control) {
            // The address of the map element is stored, not a copy of its text, so elements must
            // stay in m_NameToCode as long as the object lives.
            m_CodeToName[c] = &*space;
        }
    }
    for (const Entity& entity : kPreferred) {
        AddEntity(entity.name, entity.code, true);
    }
    for (const Entity& entity : kDecodedOnly) {
        AddEntity(entity.name, entity.code, false);
    }
    // 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no row; numeric references to them keep their own
    // value.
    for (const auto& pair : kWindows1252) {
        m_Windows1252.emplace(pair[0], pair[1]);
    }
}

// With preferred false the name is only readable: "&quote;" decodes to code 34, but that code is
// still written as "&quot;". Code 39 has only such names, so an apostrophe is written as itself.
void HtmlEntities::AddEntity(const Vrel::WString& name, std::uint16_t code, bool preferred) {
    // emplace keeps an entry that already exists, so of two equal names the first one added
    // decides the code.
    const auto entry = m_NameToCode.emplace(u"&" + name + u";", code).first;
    if (preferred && code <= kHighestCode) {
        m_CodeToName[code] = &*entry;
    }
}

// The range test comes first because it guards the array index; characters from 127 up belong to
// no class, so accented letters are not letters here.
bool HtmlEntities::IsAlpha(Vrel::WChar c) const {
    return c < 127 && (m_CharClasses[c] & kLetter) != 0;
}

bool HtmlEntities::IsDigit(Vrel::WChar c) const {
    return c < 127 && (m_CharClasses[c] & kDigit) != 0;
}

bool HtmlEntities::IsHexDigit(Vrel::WChar c) const {
    return c < 127 && (m_CharClasses[c] & kHexDigit) != 0;
}

// The quotation mark is not in this class. Escape therefore writes it as "&quot;" even when tag
// delimiters are to be left alone.
bool HtmlEntities::IsTagDelimiter(Vrel::WChar c) const {
    return c < 127 && (m_CharClasses[c] & kTagDelimiter) != 0;
}

// The name table is asked first, then the numeric form, and what remains is copied. With
// numericAbove255 set, code 233 gives "&eacute;", code 322, which has no name, gives "&#322;", and
// "a" stays "a".
void HtmlEntities::Escape(Vrel::WChar c, Vrel::WString& out, bool escapeTagDelimiters,
                          bool numericAbove255) const {
    if (c <= kHighestCode && m_CodeToName[c] != nullptr) {
        if (!escapeTagDelimiters && IsTagDelimiter(c)) {
            out.push_back(c);
        } else {
            out.append(m_CodeToName[c]->first);
        }
        return;
    }
    // Codes 160-255 all have names and 127-159 became a space above, so without a name only ASCII
    // and codes above 255 get this far.
    if (numericAbove255 && c > 255) {
        // A lone surrogate is no character: its reference would not be XML.
        AppendNumericReference(c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c, out);
        return;
    }
    // Also taken by the halves of a surrogate pair when numericAbove255 is off; they are copied
    // one by one and remain a valid pair.
    out.push_back(c);
}

void HtmlEntities::Escape(const Vrel::WString& in, Vrel::WString& out, bool escapeTagDelimiters,
                          bool numericAbove255) const {
    // Five per cent is only a guess at the growth, 210 units for 200; the string still grows by
    // itself when many references are written.
    out.reserve(out.size() + static_cast<std::size_t>(static_cast<double>(in.size()) * 1.05));
    const std::size_t size = in.size();
    for (std::size_t i = 0; i < size; ++i) {
        const Vrel::WChar c = in[i];
        // A surrogate pair is one character beyond U+FFFF and gets one reference.
        if (numericAbove255 && c >= 0xD800 && c <= 0xDBFF && i + 1 < size && in[i + 1] >= 0xDC00 &&
            in[i + 1] <= 0xDFFF) {
            // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as
            // "&#128512;".
            AppendNumericReference(
                0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (in[i + 1] - 0xDC00), out);
            // Passes over the low surrogate, which would otherwise be written a second time as a
            // lone one.
            ++i;
            continue;
        }
        Escape(c, out, escapeTagDelimiters, numericAbove255);
    }
}

// Copies the text up to each "&", tries to read a reference there, and appends either its
// character or the examined text unchanged. Returns true when at least one reference was decoded.
// Without requireSemicolon "&lt b" becomes "< b"; below255Only refuses references whose code is
// 255 or more.
bool HtmlEntities::UnescapeInternal(const Vrel::WString& in, Vrel::WString& out,
                                    bool requireSemicolon, bool below255Only) const {
    out.reserve(out.size() + in.size());
    bool changed = false;
    const std::size_t length = in.size();
    std::size_t pos = 0;
    while (pos < length) {
        const std::size_t amp = in.find(u'&', pos);
        if (amp == Vrel::WString::npos) {
            break;
        }
        out.append(in, pos, amp - pos);
        // A final "&" has nothing after it. Leaving here keeps the read of in[end] below inside
        // the string.
        if (amp + 1 == length) {
            out.push_back(u'&');
            return changed;
        }
        // [amp, end) is examined; on success value holds the character.
        std::size_t end = amp + 1;
        bool ok = false;
        std::int32_t value = 0;
        const Vrel::WChar next = in[end];
        if (IsAlpha(next)) {
            while (end < length && end - (amp + 1) <= kMaxNameLetters && IsAlpha(in[end])) {
                ++end;
            }
            const std::size_t letters = end - (amp + 1);
            const bool semicolon = end < length && in[end] == u';';
            if (letters <= kMaxNameLetters && (semicolon || !requireSemicolon)) {
                // The keys of the map end in ";", so it is added even when the input has none. The
                // whole run of letters must match: "&ampx" is looked up as "&ampx;" and not found.
                Vrel::WString name = u"&";
                name.append(in, amp + 1, letters);
                name.push_back(u';');
                const auto found = m_NameToCode.find(name);
                if (found != m_NameToCode.end() && !(below255Only && found->second >= 255)) {
                    ok = true;
                    value = found->second;
                }
            }
        } else if (next == u'#' && end + 1 < length) {
            const bool hex = in[end + 1] == u'x' || in[end + 1] == u'X';
            const std::size_t first = hex ? end + 2 : end + 1;
            const std::size_t maxDigits = hex ? kMaxHexDigits : kMaxDecimalDigits;
            end = first;
            // As with names, one digit beyond the limit is read so that an overlong number fails
            // the test below instead of being cut.
            while (end < length && end - first <= maxDigits &&
                   (hex ? IsHexDigit(in[end]) : IsDigit(in[end]))) {
                ++end;
            }
            const std::size_t digits = end - first;
            const bool semicolon = end < length && in[end] == u';';
            if (digits > 0 && digits <= maxDigits && (semicolon || !requireSemicolon)) {
                value = Vrel::StringToInt(in.data() + first, static_cast<unsigned>(digits),
                                          hex ? 16 : 10);
                // Zero and negative results are refused, so "&#0;" stays as text. The limit
                // applies to the number as written, before the Windows-1252 mapping: "&#150;"
                // passes it and then becomes U+2013.
                ok = value > 0 && !(below255Only && value >= 255);
                // Keeps the cast to 16 bits from cutting the value: 65664 (0x10080) would
                // otherwise be looked up as 0x80.
                if (ok && value <= 0xFFFF) {
                    const auto mapped = m_Windows1252.find(static_cast<std::uint16_t>(value));
                    if (mapped != m_Windows1252.end()) {
                        value = mapped->second;
                    }
                }
            }
        }
        if (ok) {
            const auto code = static_cast<std::uint32_t>(value);
            if (code >= 0x10000 && code <= 0x10FFFF) {
                // A character beyond U+FFFF is one character: its surrogate pair.
                out.push_back(static_cast<Vrel::WChar>(0xD800 + ((code - 0x10000) >> 10)));
                out.push_back(static_cast<Vrel::WChar>(0xDC00 + ((code - 0x10000) & 0x3FF)));
            } else {
                out.push_back(static_cast<Vrel::WChar>(code & 0xFFFF));
            }
            changed = true;
            // The semicolon belongs to a decoded reference and is dropped. After a failed one it
            // stays and is copied with the text that follows.
            if (end < length && in[end] == u';') {
                ++end;
            }
        } else {
            // When neither a letter nor a usable "#" followed, this is the "&" alone, and the
            // search resumes right behind it: "&&lt;" gives "&<".
            out.append(in, amp, end - amp);
        }
        // end is always beyond amp, so the loop advances. Decoded characters are not read again,
        // so "&amp;lt;" becomes "&lt;" and not "<".
        pos = end;
    }
    // Copies what follows the last reference, or the whole input when it contains no "&".
    if (pos < length) {
        out.append(in, pos, length - pos);
    }
    return changed;
}

bool HtmlEntities::Unescape(const Vrel::WString& in, Vrel::WString& out) const {
    return UnescapeInternal(in, out, false, false);
}

// The semicolon is required because "&" also separates parameters: in "a?x=1&lt=2" the "&lt" is
// the start of a parameter and stays. From the first "?" on, codes of 255 and more are refused
// too, so "&eacute;" is decoded there but "&euro;" is not.
bool HtmlEntities::UnescapeURI(const Vrel::WString& in, Vrel::WString& out) const {
    const std::size_t question = in.find(u'?');
    if (question == Vrel::WString::npos) {
        return UnescapeInternal(in, out, true, false);
    }
    bool changed = false;
    if (question > 0) {
        changed = UnescapeInternal(in.substr(0, question), out, true, false);
    }
    if (question + 1 < in.size()) {
        // The call stands before "||" on purpose: the other way round, a change in the path would
        // skip it and the query would be missing from the output.
        changed = UnescapeInternal(in.substr(question), out, true, true) || changed;
    }
    return changed;
}

}  // namespace VrelParser
