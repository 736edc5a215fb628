#include "rtf/RTFDocumentReader.h"

#include <algorithm>
#include <cstring>

#include "HTMLStyleSheet.h"
#include "VrelBase/StringUtil.h"
#include "Zem/CodePage.h"

namespace DudovOduvuzaruvNS {

namespace {

constexpr std::size_t kMaxWordLength = 32;
constexpr std::size_t kMaxDigits = 10;

// Destinations whose text is never the document's: pictures, objects, tables of the format,
// field instructions, bookmarks, shapes' properties, list and revision tables.
constexpr const char* kSkipped[] = {
    "aftnsep",      "aftnsepc",
    "atnauthor",    "atnid",
    "atrfend",      "atrfstart",
    "bkmkend",      "bkmkstart",
    "buptim",       "colorschememapping",
    "comment",      "datafield",
    "datastore",    "docvar",
    "falt",         "filetbl",
    "fldinst",      "fontemb",
    "fontfile",     "ftnsep",
    "ftnsepc",      "generator",
    "latentstyles", "listoverridetable",
    "listtable",    "mmathPr",
    "nonesttables", "nonshppict",
    "object",       "objdata",
    "panose",       "passwordhash",
    "pgdsctbl",     "pict",
    "printim",      "revtbl",
    "rsidtbl",      "shpinst",
    "sp",           "stylesheet",
    "tc",           "template",
    "themedata",    "txe",
    "userprops",    "wgrffmtfilter",
    "xe",           "xmlnstbl",
    "hlinkbase",
};

// Starred destinations that still hold the document's information.
constexpr const char* kStarredInfo[] = {"company", "manager", "category"};

bool In(std::string_view name, const auto& list) {
    return std::any_of(std::begin(list), std::end(list),
                       [&](const char* entry) { return name == entry; });
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int Hex(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The code page of a font's \fcharset, 0 (the document's) when it names none with a table.
std::uint8_t CodePageOfCharset(std::int32_t charset) {
    struct Entry {
        std::int32_t charset;
        std::int32_t codePage;
    };
    static constexpr Entry kEntries[] = {
        {128, 932},  {129, 949},  {134, 936},  {136, 950},  {161, 1253}, {162, 1254}, {163, 1258},
        {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}, {0, 1252},
    };
    for (const Entry& entry : kEntries) {
        std::uint8_t id = 0;
        if (entry.charset == charset && Zem::CodePageIdOf(entry.codePage, id)) {
            return static_cast<std::uint8_t>(id + 1);
        }
    }
    return 0;
}

bool IsDoubleByte(std::uint8_t id) {
    return id == Zem::cpi932 || id == Zem::cpi936 || id == Zem::cpi949 || id == Zem::cpi950;
}

// A paragraph indent in the unit of the paragraph events, or not set.
unsigned Indent(std::int32_t twips) {
    if (twips <= 0 || twips >= 32767 || twips / 10 == 0) {
        return kNotSet;
    }
    return static_cast<unsigned>(twips / 10);
}

}  // namespace

RTFDocumentReader::RTFDocumentReader(OutputDevice& device, const std::atomic<bool>* stop,
                                     bool secondary)
    : m_device(device), m_stop(stop), m_secondary(secondary) {
    std::uint8_t id = Zem::cpi1252;
    Zem::CodePageIdOf(1252, id);
    m_documentCodePage = id;
    m_state.codePageId = 0;
}

RTFDocumentReader::~RTFDocumentReader() = default;

void RTFDocumentReader::Read(std::string_view rtf) {
    m_text = rtf;
    m_at = 0;
    std::uint32_t count = 0;
    while (m_at < m_text.size()) {
        if ((++count & 0x3FF) == 0 && Stopped()) {
            return;
        }
        const char c = m_text[m_at];
        if (c == '{') {
            ++m_at;
            OpenGroup();
        } else if (c == '}') {
            ++m_at;
            CloseGroup();
        } else if (c == '\\') {
            ++m_at;
            if (m_at >= m_text.size()) {
                break;
            }
            const char next = m_text[m_at];
            if (IsLetter(next)) {
                const std::size_t begin = m_at;
                while (m_at < m_text.size() && IsLetter(m_text[m_at]) &&
                       m_at - begin < kMaxWordLength) {
                    ++m_at;
                }
                const std::string_view name = m_text.substr(begin, m_at - begin);
                bool negative = false;
                if (m_at + 1 < m_text.size() && m_text[m_at] == '-' && IsDigit(m_text[m_at + 1])) {
                    negative = true;
                    ++m_at;
                }
                std::int64_t value = 0;
                const std::size_t digits = m_at;
                while (m_at < m_text.size() && IsDigit(m_text[m_at])) {
                    if (m_at - digits < kMaxDigits) {
                        value = value * 10 + (m_text[m_at] - '0');
                    }
                    ++m_at;
                }
                const bool hasParameter = m_at > digits;
                value = std::clamp<std::int64_t>(negative ? -value : value, INT32_MIN, INT32_MAX);
                if (m_at < m_text.size() && m_text[m_at] == ' ') {
                    ++m_at;
                }
                if (m_skipUnits > 0 && name != "bin") {
                    --m_skipUnits;
                    continue;
                }
                ControlWord(name, hasParameter, static_cast<std::int32_t>(value));
            } else if (next == '\'') {
                const int high = m_at + 1 < m_text.size() ? Hex(m_text[m_at + 1]) : -1;
                const int low = m_at + 2 < m_text.size() ? Hex(m_text[m_at + 2]) : -1;
                m_at += high >= 0 && low >= 0 ? 3 : 1;
                if (m_skipUnits > 0) {
                    --m_skipUnits;
                } else if (high >= 0 && low >= 0) {
                    Byte(static_cast<std::uint8_t>(high * 16 + low));
                }
            } else {
                ++m_at;
                if (m_skipUnits > 0) {
                    --m_skipUnits;
                } else {
                    ControlSymbol(next);
                }
            }
        } else if (c == '\r' || c == '\n') {
            ++m_at;
        } else {
            ++m_at;
            if (m_skipUnits > 0) {
                --m_skipUnits;
            } else {
                Byte(static_cast<std::uint8_t>(c));
            }
        }
    }
    if (Stopped()) {
        return;
    }
    EnsureStarted();
    EndTable();
    EndParagraph(false);
    EndSection();
    WriteSide();
    StoreInformation();
    m_device.EndDocument();
}

void RTFDocumentReader::OpenGroup() {
    m_skipUnits = 0;
    if (m_groups.size() >= kMaxDepth) {
        // Deeper groups are passed over whole.
        m_groups.push_back(m_state);
        SkipGroup();
        return;
    }
    m_groups.push_back(m_state);
    if (m_state.destination == Destination::FontTable) {
        m_state.destination = Destination::FontEntry;
    }
}

void RTFDocumentReader::CloseGroup() {
    m_skipUnits = 0;
    m_leadByte = 0;
    if (m_groups.empty()) {
        return;
    }
    const GroupState closed = m_state;
    m_state = m_groups.back();
    m_groups.pop_back();
    if (closed.destination == Destination::Side && m_state.destination != Destination::Side &&
        !m_side.empty() && !m_side.back().text.empty()) {
        m_side.push_back({std::u16string(), 0});
    }
}

// Passes over the rest of the current group, up to (not past) its closing brace.
void RTFDocumentReader::SkipGroup() {
    std::size_t depth = 1;
    while (m_at < m_text.size()) {
        const char c = m_text[m_at];
        if (c == '\\') {
            if (m_text.compare(m_at, 4, "\\bin") == 0) {
                std::size_t at = m_at + 4;
                std::uint64_t count = 0;
                while (at < m_text.size() && IsDigit(m_text[at]) && count < (1u << 31)) {
                    count = count * 10 + static_cast<unsigned>(m_text[at] - '0');
                    ++at;
                }
                if (at < m_text.size() && m_text[at] == ' ') {
                    ++at;
                }
                m_at = static_cast<std::size_t>(std::min<std::uint64_t>(m_text.size(), at + count));
                continue;
            }
            m_at += 2;
            continue;
        }
        if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            return;
        }
        ++m_at;
    }
    m_at = std::min(m_at, m_text.size());
}

void RTFDocumentReader::ControlSymbol(char symbol) {
    switch (symbol) {
        case '*': {
            // An ignorable destination: known ones are read, the others passed over.
            std::size_t at = m_at;
            while (at < m_text.size() &&
                   (m_text[at] == ' ' || m_text[at] == '\r' || m_text[at] == '\n')) {
                ++at;
            }
            std::size_t end = at + 1;
            while (end < m_text.size() && IsLetter(m_text[end])) {
                ++end;
            }
            const std::string_view name = at < m_text.size() && m_text[at] == '\\'
                                              ? m_text.substr(at + 1, end - at - 1)
                                              : std::string_view();
            if (!(m_state.destination == Destination::Info && In(name, kStarredInfo))) {
                SkipGroup();
            }
            break;
        }
        case '~':
            Character(u' ');
            break;
        case '_':
            Character(u'-');
            break;
        case '\\':
        case '{':
        case '}':
            Character(static_cast<char16_t>(symbol));
            break;
        case '\r':
        case '\n':
            ControlWord("par", false, 0);
            break;
        case '\t':
            Character(u'\t');
            break;
        default:
            break;  // \- \: \| and unknown symbols
    }
}

void RTFDocumentReader::ControlWord(std::string_view name, bool hasParameter,
                                    std::int32_t parameter) {
    GroupState& s = m_state;
    CharacterState& c = s.character;
    const bool on = !hasParameter || parameter != 0;
    const Destination d = s.destination;
    const bool inText = d == Destination::Body || d == Destination::Side;
    if (name == "bin") {
        const std::size_t count = hasParameter && parameter > 0 ? parameter : 0;
        m_at = std::min(m_text.size(), m_at + count);
        return;
    }
    if (In(name, kSkipped)) {
        SkipGroup();
        return;
    }
    // Destinations.
    if (name == "fonttbl") {
        s.destination = Destination::FontTable;
        return;
    }
    if (name == "colortbl") {
        s.destination = Destination::ColorTable;
        m_colorSet = false;
        m_red = m_green = m_blue = 0;
        return;
    }
    if (name == "info") {
        s.destination = Destination::Info;
        return;
    }
    if (d == Destination::Info) {
        struct Field {
            const char* name;
            std::u16string* text;
        };
        const Field fields[] = {
            {"title", &m_title},       {"author", &m_author},    {"subject", &m_subject},
            {"keywords", &m_keywords}, {"company", &m_company},  {"manager", &m_manager},
            {"category", &m_category}, {"doccomm", &m_comments}, {"operator", &m_operator},
        };
        for (const Field& field : fields) {
            if (name == field.name) {
                s.destination = Destination::InfoText;
                s.infoText = field.text;
                field.text->clear();
                return;
            }
        }
        if (name == "creatim" || name == "revtim") {
            s.destination = Destination::InfoDate;
            s.infoDate = name == "creatim" ? 0 : 1;
        }
        return;
    }
    if (d == Destination::InfoDate) {
        static constexpr const char* kParts[] = {"yr", "mo", "dy", "hr", "min"};
        for (int i = 0; i < 5; ++i) {
            if (name == kParts[i] && s.infoDate >= 0) {
                m_date[s.infoDate][i] = parameter;
            }
        }
        return;
    }
    if (d == Destination::ColorTable) {
        if (name == "red") {
            m_red = static_cast<std::uint32_t>(parameter) & 0xFF;
            m_colorSet = true;
        } else if (name == "green") {
            m_green = static_cast<std::uint32_t>(parameter) & 0xFF;
            m_colorSet = true;
        } else if (name == "blue") {
            m_blue = static_cast<std::uint32_t>(parameter) & 0xFF;
            m_colorSet = true;
        }
        return;
    }
    if (d == Destination::FontTable || d == Destination::FontEntry) {
        if (name == "f" && m_fonts.size() < 4096) {
            m_fontEntry = parameter;
            m_fonts[parameter] = Font();
        } else if (m_fontEntry >= 0 && m_fonts.count(m_fontEntry) != 0) {
            Font& font = m_fonts[m_fontEntry];
            if (name == "froman") {
                font.serif = true;
            } else if (name == "fmodern" || (name == "fprq" && parameter == 1)) {
                font.fixedPitch = true;
            } else if (name == "fcharset") {
                font.codePageId = CodePageOfCharset(parameter);
            }
        }
        return;
    }
    if (name == "header" || name == "headerl" || name == "headerr" || name == "headerf" ||
        name == "footer" || name == "footerl" || name == "footerr" || name == "footerf" ||
        name == "footnote" || name == "annotation") {
        if (!m_secondary || d == Destination::Side) {
            SkipGroup();
            return;
        }
        s.destination = Destination::Side;
        const bool headerFooter = name.starts_with("header") || name.starts_with("footer");
        s.sideAttributes = headerFooter ? ConverterString::kHeaderFooter | ConverterString::kNote
                                        : ConverterString::kNote;
        if (m_side.empty() || !m_side.back().text.empty()) {
            m_side.push_back({std::u16string(), s.sideAttributes});
        } else {
            m_side.back().attributes = s.sideAttributes;
        }
        return;
    }
    // The document's settings.
    if (name == "ansicpg") {
        std::uint8_t id = 0;
        if (hasParameter && Zem::CodePageIdOf(parameter, id)) {
            m_documentCodePage = id;
        }
        return;
    }
    if (name == "deff") {
        m_defaultFont = parameter;
        c.font = parameter;
        return;
    }
    if (name == "uc") {
        s.ucSkip = std::clamp(parameter, 0, 8);
        return;
    }
    if (name == "u") {
        const auto unit = static_cast<char16_t>(static_cast<std::uint16_t>(parameter));
        Character(unit);
        m_skipUnits = s.ucSkip;
        return;
    }
    // Character formatting.
    if (name == "plain") {
        c = CharacterState();
        c.font = m_defaultFont;
    } else if (name == "b") {
        c.bold = on;
    } else if (name == "i") {
        c.italic = on;
    } else if (name == "ul" || name == "uld" || name == "uldb" || name == "ulw" ||
               name == "uldash" || name == "ulth" || name == "ulwave" || name == "strike" ||
               name == "striked") {
        c.underline = on;
    } else if (name == "ulnone") {
        c.underline = false;
    } else if (name == "v") {
        c.hidden = on;
    } else if (name == "caps") {
        c.caps = on;
    } else if (name == "scaps") {
        c.smallCaps = on;
    } else if (name == "f") {
        c.font = parameter;
    } else if (name == "fs") {
        c.halfPoints = hasParameter && parameter > 0 ? std::min(parameter, 3276) : 24;
    } else if (name == "cf") {
        c.color = std::max(parameter, 0);
    }
    // Page widths, of the document and of the section.
    else if (name == "paperw") {
        m_paperWidth = hasParameter && parameter > 0 ? parameter : 0;
    } else if (name == "sectd") {
        m_sectionWidth = 0;
    } else if (name == "pgwsxn") {
        m_sectionWidth = hasParameter && parameter > 0 ? parameter : 0;
    }
    // Paragraphs and tables.
    else if (name == "pard") {
        m_paragraph = ParagraphState();
    } else if (name == "ql") {
        m_paragraph.alignment = ALIGN_LEFT;
    } else if (name == "qr") {
        m_paragraph.alignment = ALIGN_RIGHT;
    } else if (name == "qc") {
        m_paragraph.alignment = ALIGN_CENTER;
    } else if (name == "qj") {
        m_paragraph.alignment = ALIGN_JUSTIFY;
    } else if (name == "li") {
        m_paragraph.left = parameter;
    } else if (name == "ri") {
        m_paragraph.right = parameter;
    } else if (name == "fi") {
        m_paragraph.firstLine = parameter;
    } else if (name == "intbl") {
        m_paragraph.inTable = true;
    } else if (!inText) {
        return;
    }
    // Text.
    else if (name == "par" || name == "page" || name == "sect") {
        if (d == Destination::Side) {
            Character(u'\r');
        } else {
            // Page and section breaks end their paragraph, as the Word converter's do: the
            // body stays one section, of the first section's page width.
            EndParagraph(true);
        }
    } else if (name == "line") {
        Character(u'\r');
    } else if (name == "tab") {
        Character(u'\t');
    } else if (name == "cell") {
        if (d == Destination::Body) {
            EndCell();
        } else {
            Character(u'\t');
        }
    } else if (name == "row") {
        if (d == Destination::Body) {
            EndRow();
        } else {
            Character(u'\r');
        }
    } else if (name == "nestcell" || name == "nestrow") {
        Character(u' ');
    } else {
        struct Symbol {
            const char* name;
            char16_t unit;
        };
        static constexpr Symbol kSymbols[] = {
            {"emdash", u'\u2014'},    {"endash", u'\u2013'}, {"emspace", u' '},
            {"enspace", u' '},        {"qmspace", u' '},     {"bullet", u'\u2022'},
            {"lquote", u'\u2018'},    {"rquote", u'\u2019'}, {"ldblquote", u'\u201C'},
            {"rdblquote", u'\u201D'},
        };
        for (const Symbol& symbol : kSymbols) {
            if (name == symbol.name) {
                Character(symbol.unit);
                return;
            }
        }
    }
}

char16_t RTFDocumentReader::Decode(std::uint16_t code, std::uint8_t codePageId, bool& lead) {
    lead = false;
    auto& page = m_codePages[codePageId];
    if (!page) {
        page = std::make_unique<Zem::TZemCodePage>(codePageId, Zem::cpiUnicode);
    }
    std::uint16_t wide = code;
    bool found = false;
    try {
        found = page->Convert(code, wide);
    } catch (...) {
        found = false;
    }
    if (!found) {
        if (code < 0x100 && code >= 0x81 && IsDoubleByte(codePageId)) {
            lead = true;
            return 0;
        }
        return code < 0x80 ? static_cast<char16_t>(code) : u' ';
    }
    return static_cast<char16_t>(wide);
}

void RTFDocumentReader::Byte(std::uint8_t byte) {
    const Destination d = m_state.destination;
    if (d == Destination::FontTable || d == Destination::FontEntry) {
        if (m_fontEntry < 0 || m_fonts.count(m_fontEntry) == 0) {
            return;
        }
        Font& font = m_fonts[m_fontEntry];
        // The trail byte of a double-byte character is no letter of the name.
        const std::uint8_t page = font.codePageId != 0
                                      ? static_cast<std::uint8_t>(font.codePageId - 1)
                                      : m_documentCodePage;
        if (m_leadByte != 0) {
            m_leadByte = 0;
            return;
        }
        if (byte >= 0x81 && IsDoubleByte(page)) {
            m_leadByte = byte;
            return;
        }
        // The name goes into the style sheet: letters, digits, blanks, '-', '_' and '.' only
        // (a name in another script is left without those letters).
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == ' ' || byte == '-' ||
                           byte == '_' || byte == '.';
        if (byte == ';') {
            while (!font.name.empty() && font.name.back() == ' ') {
                font.name.pop_back();
            }
            m_fontEntry = -1;
        } else if (plain && font.name.size() < 128 && !(font.name.empty() && byte == ' ')) {
            font.name += static_cast<char>(byte);
        }
        return;
    }
    if (d == Destination::ColorTable) {
        if (byte == ';' && m_colors.size() < 4096) {
            m_colors.push_back(m_colorSet ? (m_red | (m_green << 8) | (m_blue << 16)) : 0u);
            m_colorSet = false;
            m_red = m_green = m_blue = 0;
        }
        return;
    }
    if (byte < 0x80 && m_leadByte == 0) {
        Character(byte);
        return;
    }
    std::uint8_t id = m_documentCodePage;
    const auto font = m_fonts.find(m_state.character.font);
    if (font != m_fonts.end() && font->second.codePageId != 0) {
        id = static_cast<std::uint8_t>(font->second.codePageId - 1);
    }
    bool lead = false;
    char16_t unit = 0;
    if (m_leadByte != 0) {
        unit = Decode(static_cast<std::uint16_t>(m_leadByte << 8 | byte), id, lead);
        m_leadByte = 0;
        lead = false;
    } else {
        unit = Decode(byte, id, lead);
    }
    if (lead) {
        m_leadByte = byte;
        return;
    }
    Character(unit);
}

void RTFDocumentReader::Character(char16_t unit) {
    switch (m_state.destination) {
        case Destination::Body:
            if (m_run.size() >= 4096 || (!m_run.empty() && !(m_runState == m_state.character))) {
                FlushRun();
            }
            EnsureParagraph();
            m_run += unit;
            m_runState = m_state.character;
            m_paragraphHasText = true;
            m_sawText = true;
            break;
        case Destination::Side:
            if (!m_side.empty() && m_side.back().text.size() < (1u << 20)) {
                m_side.back().text += unit;
            }
            m_sawText = true;
            break;
        case Destination::InfoText:
            if (m_state.infoText != nullptr && m_state.infoText->size() < 4096 && unit != u'\r') {
                *m_state.infoText += unit;
            }
            break;
        default:
            break;
    }
}

void RTFDocumentReader::EnsureStarted() {
    if (m_started) {
        return;
    }
    m_started = true;
    StoreInformation();
    OutputDevice::StartDocumentParams start;
    start.title = m_device.GetDocumentInfo()->Title();
    // An RTF document shows as the word processor documents do.
    start.classes.push_back(HTMLStyleSheet::CSS_WORD_DOCUMENT);
    m_device.StartDocument(start);
    StartSection();
}

void RTFDocumentReader::StartSection() {
    // The page width in points (twips / 20): the section's own (of the first section, for the
    // body) before the document's; none given: the word processor's default of 8.5 inches.
    const std::int32_t twips =
        m_sectionWidth > 0 ? m_sectionWidth : (m_paperWidth > 0 ? m_paperWidth : 12240);
    OutputDevice::StartSectionParams section;
    const auto points = static_cast<std::uint16_t>(twips / 20);
    section.width = points == 0 ? kNotSet : points;
    m_device.StartSection(section);
    m_sectionOpen = true;
}

void RTFDocumentReader::EndSection() {
    if (m_sectionOpen) {
        m_device.EndSection();
        m_sectionOpen = false;
    }
}

void RTFDocumentReader::StoreInformation() {
    DocumentInfo& info = *m_device.GetDocumentInfo();
    auto trimmed = [](std::u16string text) {
        while (!text.empty() && text.back() == u' ') {
            text.pop_back();
        }
        return text;
    };
    if (!m_title.empty()) {
        info.Title(trimmed(m_title));
    }
    if (!m_author.empty()) {
        info.Author(trimmed(m_author));
    }
    const std::pair<const std::string*, const std::u16string*> fields[] = {
        {&DocumentInfo::SUBJECT, &m_subject},      {&DocumentInfo::KEYWORDS, &m_keywords},
        {&DocumentInfo::COMPANY, &m_company},      {&DocumentInfo::MANAGER, &m_manager},
        {&DocumentInfo::CATEGORY, &m_category},    {&DocumentInfo::COMMENTS, &m_comments},
        {&DocumentInfo::LAST_AUTHOR, &m_operator},
    };
    for (const auto& [name, value] : fields) {
        if (!value->empty()) {
            info.Field(*name, Vrel::Variant(Vrel::WString(trimmed(*value))));
        }
    }
    StoreDates();
}

void RTFDocumentReader::StoreDates() {
    DocumentInfo& info = *m_device.GetDocumentInfo();
    Vrel::DateTime dates[2];
    bool have[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
        const std::int32_t* d = m_date[i];
        if (d[0] < 1900 || d[0] > 9999 || d[1] < 1 || d[1] > 12 || d[2] < 1 || d[2] > 31) {
            continue;
        }
        const int hour = d[3] >= 0 && d[3] < 24 ? d[3] : 0;
        const int minute = d[4] >= 0 && d[4] < 60 ? d[4] : 0;
        try {
            dates[i] = Vrel::DateTime(d[0], d[1] - 1, d[2], hour, minute, 0, false);
            have[i] = true;
        } catch (...) {
        }
    }
    if (have[0]) {
        info.Field(DocumentInfo::CREATION_DATE, Vrel::Variant(dates[0]));
    }
    if (have[1]) {
        info.Field(DocumentInfo::MODIFICATION_DATE, Vrel::Variant(dates[1]));
    }
    if (have[0] || have[1]) {
        info.Date(have[1] ? dates[1] : dates[0]);
    }
}

void RTFDocumentReader::EnsureParagraph() {
    if (m_paragraph.inTable) {
        EnsureCell();
    } else if (m_tableOpen) {
        EndTable();
    }
    EnsureStarted();
    if (m_paragraphOpen) {
        return;
    }
    OutputDevice::StartParagraphParams params;
    const unsigned left = Indent(m_paragraph.left);
    const unsigned first = Indent(m_paragraph.left + m_paragraph.firstLine);
    params.firstLine = std::max(first, left);
    params.left = left;
    params.right = Indent(m_paragraph.right);
    m_device.StartParagraph(params);
    m_device.StartAlignment(m_paragraph.alignment);
    m_paragraphOpen = true;
    m_paragraphHasText = false;
}

void RTFDocumentReader::EndParagraph(bool mark) {
    FlushRun();
    const bool inCell = m_cellOpen;
    if (m_paragraphOpen) {
        m_device.EndAlignment();
        m_device.EndParagraph();
        m_paragraphOpen = false;
    }
    if (!mark) {
        return;
    }
    if (!m_paragraph.inTable && m_tableOpen) {
        EndTable();
    }
    if (m_paragraph.inTable && !inCell) {
        return;
    }
    EnsureStarted();
    // The paragraph's mark; within a cell its paragraphs stay on the row's line.
    ConverterString run(Vrel::WString(inCell ? u" " : u"\r"));
    m_device.WriteString(run, Vrel::WString(), Vrel::WString());
}

void RTFDocumentReader::EnsureCell() {
    EnsureStarted();
    if (!m_tableOpen) {
        OutputDevice::StartTableParams table;
        table.borderWidth = 1;
        table.borderColor = 0;
        m_device.StartTable(table);
        m_tableOpen = true;
        m_rowIndex = 0;
    }
    if (!m_rowOpen) {
        m_device.StartRow(OutputDevice::DEFAULT_START_ROW_PARAMS);
        m_rowOpen = true;
        m_cellIndex = 0;
    }
    if (!m_cellOpen) {
        OutputDevice::StartCellParams cell;
        const std::string& border =
            HTMLStyleSheet::CSS_CellBorder(m_rowIndex == 0, true, m_cellIndex == 0, true);
        if (!border.empty()) {
            cell.classes.push_back(border);
        }
        m_device.StartCell(cell);
        m_cellOpen = true;
    }
}

void RTFDocumentReader::EndCell() {
    EndParagraph(false);
    EnsureCell();
    m_device.EndCell();
    m_cellOpen = false;
    ++m_cellIndex;
}

void RTFDocumentReader::EndRow() {
    EndParagraph(false);
    if (m_cellOpen) {
        EndCell();
    }
    if (m_rowOpen) {
        m_device.EndRow();
        m_rowOpen = false;
        ++m_rowIndex;
    }
}

void RTFDocumentReader::EndTable() {
    if (!m_tableOpen) {
        return;
    }
    EndRow();
    m_device.EndTable();
    m_tableOpen = false;
}

void RTFDocumentReader::FlushRun() {
    if (m_run.empty()) {
        return;
    }
    const CharacterState& c = m_runState;
    bool font = false;
    const auto found = m_fonts.find(c.font);
    if (found != m_fonts.end() && !found->second.name.empty()) {
        Font& entry = found->second;
        if (entry.nameId == kNotSet) {
            OutputDevice::DefineFontNameParams params;
            params.name = entry.name;
            params.fixedPitch = entry.fixedPitch;
            params.serif = entry.serif;
            entry.nameId = m_device.DefineFontName(params);
        }
        if (entry.nameId != kNotSet) {
            OutputDevice::DefineFontParams params;
            params.fontName = entry.nameId;
            params.size = c.halfPoints / 2 != 0 ? static_cast<unsigned>(c.halfPoints / 2) : 10u;
            params.color = c.color > 0 && static_cast<std::size_t>(c.color) < m_colors.size()
                               ? m_colors[c.color]
                               : 0u;
            const unsigned id = m_device.DefineFont(params);
            if (id != kNotSet) {
                m_device.StartFont(id);
                font = true;
            }
        }
    }
    ConverterString run{Vrel::WString(m_run)};
    m_run.clear();
    unsigned& attributes = run.StringAttributes();
    if (c.bold) {
        attributes |= ConverterString::kBold;
    }
    if (c.italic) {
        attributes |= ConverterString::kItalic;
    }
    if (c.underline) {
        attributes |= ConverterString::kUnderline;
    }
    if (c.hidden) {
        attributes |= ConverterString::kHidden;
    }
    if (c.smallCaps) {
        Vrel::ToLowerInPlace(run.String());
    } else if (c.caps) {
        Vrel::ToUpperInPlace(run.String());
    }
    m_device.WriteString(run, Vrel::WString(), Vrel::WString());
    if (font) {
        m_device.EndFont();
    }
}

void RTFDocumentReader::WriteSide() {
    // Headers, footers and notes: a section of their own after the body's.
    const bool any = std::any_of(m_side.begin(), m_side.end(),
                                 [](const SideRun& side) { return !side.text.empty(); });
    if (!any) {
        return;
    }
    StartSection();
    for (const SideRun& side : m_side) {
        std::size_t at = 0;
        while (at < side.text.size()) {
            std::size_t end = side.text.find(u'\r', at);
            end = end == std::u16string::npos ? side.text.size() : end;
            if (end > at) {
                m_device.StartParagraph(OutputDevice::StartParagraphParams());
                ConverterString run(Vrel::WString(side.text, at, end - at));
                run.StringAttributes() = side.attributes;
                m_device.WriteString(run, Vrel::WString(), Vrel::WString());
                m_device.EndParagraph();
                ConverterString mark(Vrel::WString(u"\r"));
                m_device.WriteString(mark, Vrel::WString(), Vrel::WString());
            }
            at = end + 1;
        }
    }
    EndSection();
}

}  // namespace DudovOduvuzaruvNS
