#include "Zem/RTFParser.h"

#include <algorithm>
#include <array>
#include <limits>

#include "HexDigit.h"
#include "Zem/EscapeString.h"
#include "platform/Locale.h"

namespace Zem {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

char ToLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Lowered(std::string_view s) {
    std::string result(s);
    std::transform(result.begin(), result.end(), result.begin(), ToLower);
    return result;
}

// Upper case of ASCII and Latin-1 letters; other units stay.
char16_t UpperUnit(char16_t c) {
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) {
        return static_cast<char16_t>(c - 0x20);
    }
    return c == 0xFF ? char16_t{0x178} : c;
}

std::u16string FormatLabel(const std::u16string& format, const std::u16string& value) {
    const auto at = format.find(u"%s");
    if (at == std::u16string::npos) {
        return format;
    }
    return format.substr(0, at) + value + format.substr(at + 2);
}

// The registered words (lower case, sorted): their group-end actions are decided in RunWord.
constexpr std::array<std::string_view, 35> kRegistered = {
    "annotation", "ansicpg",    "author",   "bin",     "caps",    "category", "chbrdr",
    "comments",   "company",    "doccomm",  "fldrslt", "fonttbl", "footer",   "footerf",
    "footerl",    "footerr",    "fromhtml", "header",  "headerf", "headerl",  "headerr",
    "htmlrtf",    "htmltag",    "keywords", "line",    "manager", "operator", "par",
    "pntext",     "stylesheet", "subject",  "tab",     "title",   "u",        "uc"};

}  // namespace

struct TRTFParserMachine::Word {
    std::string name;  // lower case
    bool hasParameter = false;
    std::int32_t parameter = 0;
};

TRTFParserMachine::TRTFParserMachine() = default;
TRTFParserMachine::~TRTFParserMachine() = default;

std::u16string TRTFParserMachine::AnnotationLabelFormat() const {
    return u"[Annotation: %s]";
}
std::u16string TRTFParserMachine::FooterLabelFormat() const {
    return u"\r\nFooter: %s";
}
std::u16string TRTFParserMachine::HeaderLabelFormat() const {
    return u"Header: %s\r\n";
}

bool TRTFParserMachine::IsRegistered(std::string_view name) const {
    if (name.empty()) {
        return false;
    }
    const std::string lowered = Lowered(name);
    return std::find(kRegistered.begin(), kRegistered.end(), lowered) != kRegistered.end();
}

void TRTFParserMachine::BuildStates() {
    using Zem::TStateAction;
    const auto wordEnd = static_cast<TStateAction>(&TRTFParserMachine::WordEnd);
    const auto wordStar = static_cast<TStateAction>(&TRTFParserMachine::WordStar);
    const auto textDelimiter = static_cast<TStateAction>(&TRTFParserMachine::TextDelimiter);
    const auto skipped = static_cast<TStateAction>(&TRTFParserMachine::SkippedDelimiter);
    SetStateCapacity(6);
    for (std::int32_t s = kStart; s <= kSkippedGroup; ++s) {
        AddState(s, false);
    }
    AddTransition(kStart, '{', kStart, nullptr, 1);
    AddTransition(kStart, '\\', kBodyWord, textDelimiter, 1);
    for (const std::int32_t word : {kBodyWord, kDestinationWord}) {
        SetDefaultTransition(word, TextStateOf(word), wordEnd, 1);
        AddTransition(word, '-', word, nullptr, 1);
        AddRangeTransition(word, '0', '9', word, nullptr, 1);
        AddRangeTransition(word, 'a', 'z', word, nullptr, 1);
        AddRangeTransition(word, 'A', 'Z', word, nullptr, 1);
        AddTransition(word, '*', kDestinationWord, wordStar, 1);
        SetEndTransition(word, Zem::kStopState, wordEnd, 0);
    }
    for (const std::int32_t text : {kBodyText, kDestinationText}) {
        SetDefaultTransition(text, text, nullptr, 1);
        AddSetTransitions(text, "\\{}", text, textDelimiter, 1);
        SetEndTransition(text, Zem::kStopState, textDelimiter, 0);
    }
    SetDefaultTransition(kSkippedGroup, kSkippedGroup, nullptr, 1);
    AddSetTransitions(kSkippedGroup, "{} ", kSkippedGroup, skipped, 1);
}

void TRTFParserMachine::Reset() {
    m_mark = 0;
    m_textOut.clear();
    m_headers.clear();
    m_footers.clear();
    m_htmlOut.clear();
    m_groups.clear();
    m_pending = GroupEnd::None;
    m_pendingField = nullptr;
    m_textState = kBodyText;
    m_ucSkip = 1;
    m_codePageId = m_startCodePageId;
    if (m_codePage && m_codePage->FromId() != m_codePageId) {
        m_codePage.reset();
    }
    m_htmlSuppressed = false;
    m_encapsulatedHtml = false;
    m_unicodeWritten = false;
    m_inHtmlTag = false;
    m_highSurrogate = 0;
    m_skipStart = 0;
    m_info = TRTFDocumentInfo();
}

std::int32_t TRTFParserMachine::Parse(std::string_view rtf) {
    return Parse(rtf, nullptr);
}

std::int32_t TRTFParserMachine::Parse(std::string_view rtf, const std::atomic<bool>* stopFlag) {
    if (rtf.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        return Zem::kStateMachineBeforeText;
    }
    return Execute(kBodyText, rtf.data(), static_cast<std::int32_t>(rtf.size()), stopFlag);
}

std::int32_t TRTFParserMachine::Execute(std::int32_t startState, const char* text,
                                        std::int32_t length, const std::atomic<bool>* stopFlag) {
    m_text = text;
    m_length = length > 0 ? static_cast<std::size_t>(length) : 0;
    return TStateMachine::Execute(startState, text, length, stopFlag);
}

std::int32_t TRTFParserMachine::TextStateOf(std::int32_t state) const {
    return (state == kDestinationWord || state == kDestinationText) ? kDestinationText : kBodyText;
}

void TRTFParserMachine::FlushRun(std::size_t end, std::int32_t state) {
    std::size_t begin = std::min(m_mark, end);
    for (int pass = 0; pass < 2; ++pass) {
        if (begin < end && m_text[begin] == '\r') {
            ++begin;
        }
        if (begin < end && m_text[begin] == '\n') {
            ++begin;
        }
    }
    if (end > begin && m_text[end - 1] == '\n') {
        --end;
    }
    if (end > begin && m_text[end - 1] == '\r') {
        --end;
    }
    m_textState = TextStateOf(state);
    if (begin >= end) {
        return;
    }
    const std::string_view run(m_text + begin, end - begin);
    if (m_textState == kBodyText && m_produceText) {
        m_textOut += platform::AnsiToWide(run);
    }
    if (m_encapsulatedHtml) {
        EmitHtml(run);
    } else {
        // Plain RTF text is text, not markup: escaped for the HTML rendering.
        EmitHtml(Zem::TEscapeString::Convert<Zem::TEscapeStringAnsiToIso>(std::string(run)));
    }
}

void TRTFParserMachine::EmitHtml(std::string_view html) {
    if (m_produceHTML && !m_htmlSuppressed) {
        m_htmlOut += html;
    }
}

void TRTFParserMachine::EmitText(std::u16string_view text, std::int32_t textState) {
    if (m_produceText && textState == kBodyText) {
        m_textOut += text;
    }
}

void TRTFParserMachine::EmitChar(char16_t wide, std::int32_t textState) {
    EmitText(std::u16string_view(&wide, 1), textState);
    if (wide < 0x80) {
        EmitHtml(Zem::TEscapeString::Convert<Zem::TEscapeStringAnsiToIso>(
            std::string(1, static_cast<char>(wide))));
    } else {
        EmitHtml("&#" + std::to_string(static_cast<unsigned>(wide)) + ";");
    }
}

void TRTFParserMachine::EmitUnicode(char16_t unit, std::int32_t textState) {
    EmitText(std::u16string_view(&unit, 1), textState);
    m_unicodeWritten = true;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        m_highSurrogate = unit;
        return;
    }
    std::u16string units;
    if (unit >= 0xDC00 && unit <= 0xDFFF && m_highSurrogate != 0) {
        units.push_back(m_highSurrogate);
    }
    m_highSurrogate = 0;
    units.push_back(unit);
    EmitHtml(Zem::WideToUtf8(units));
}

std::size_t TRTFParserMachine::SkipReplacements(std::size_t at) const {
    for (int blanks = 0;
         blanks < 3 && at < m_length && (m_text[at] == ' ' || IsLineBreak(m_text[at])); ++blanks) {
        ++at;
    }
    for (std::int32_t n = 0; n < m_ucSkip && at < m_length; ++n) {
        const char c = m_text[at];
        if (c == '{' || c == '}') {
            break;
        }
        if (c != '\\') {
            ++at;
            continue;
        }
        if (at + 1 < m_length && m_text[at + 1] == '\'') {
            at = std::min(m_length, at + 4);
            continue;
        }
        std::size_t end = at + 1;
        while (end < m_length &&
               (IsLetter(m_text[end]) || IsDigit(m_text[end]) || m_text[end] == '-')) {
            ++end;
        }
        if (end == at + 1 && end < m_length) {
            ++end;  // a control symbol
        } else if (end < m_length && m_text[end] == ' ') {
            ++end;
        }
        at = end;
    }
    return at;
}

void TRTFParserMachine::WordStar(const char*, const char*, const char* cur, bool, std::int32_t,
                                 std::int32_t& step, std::int32_t&) {
    m_mark = PositionOf(cur) + static_cast<std::size_t>(step);
}

void TRTFParserMachine::WordEnd(const char*, const char*, const char* cur, bool atEnd,
                                std::int32_t state, std::int32_t& step, std::int32_t& nextState) {
    const std::size_t at = PositionOf(cur);
    const std::int32_t textState = TextStateOf(state);
    const std::size_t begin = std::min(m_mark, at);
    const char delimiter = atEnd ? '\0' : m_text[at];
    if (begin == at) {
        // A control symbol: \'hh, or a character standing for itself.
        if (atEnd) {
            return;
        }
        nextState = textState;
        if (delimiter == '\'') {
            const int high = at + 1 < m_length ? HexDigitValue(m_text[at + 1]) : -1;
            const int low = at + 2 < m_length ? HexDigitValue(m_text[at + 2]) : -1;
            if (high >= 0 && low >= 0) {
                const auto byte = static_cast<std::uint16_t>(high * 16 + low);
                if (!m_codePage) {
                    m_codePage = std::make_unique<TZemCodePage>(m_codePageId, cpiUnicode);
                }
                std::uint16_t wide = byte;
                m_codePage->Convert(byte, wide);
                EmitChar(static_cast<char16_t>(wide), textState);
                step = 3;
            }
        } else if (std::string_view("\\{}:_|~").find(delimiter) != std::string_view::npos) {
            EmitChar(delimiter == '~' ? u' ' : static_cast<char16_t>(delimiter), textState);
        }
        m_textState = textState;
        m_mark = at + static_cast<std::size_t>(step);
        return;
    }
    Word word;
    for (std::size_t i = begin; i < at; ++i) {
        const char c = m_text[i];
        if (IsDigit(c) || c == '-') {
            if (IsDigit(c)) {
                word.hasParameter = true;
                word.parameter =
                    word.parameter > 99999999 ? word.parameter : word.parameter * 10 + (c - '0');
            }
        } else {
            word.name.push_back(ToLower(c));
        }
    }
    if (word.hasParameter &&
        std::string_view(m_text + begin, at - begin).find('-') != std::string_view::npos) {
        word.parameter = -word.parameter;
    }
    m_textState = textState;
    if (word.name.empty() && std::string_view(m_text + begin, at - begin) == "-") {
        EmitChar(u'-', textState);
    }
    // Where the word leaves off: a blank delimiter belongs to it; "\", "{" and "}" are read on.
    switch (delimiter) {
        case '\\':
            nextState = state;
            m_mark = at + 1;
            break;
        case '{':
        case '}':
            step = 0;
            nextState = textState;
            break;
        default:
            m_mark = at + static_cast<std::size_t>(step);
            break;
    }
    const std::size_t wordEnd = at + (delimiter == ' ' ? 1 : 0);
    RunWord(word, wordEnd, state, step, nextState);
    if (atEnd) {
        nextState = Zem::kStopState;
        step = 0;
        return;
    }
    if (step == 0) {
        // The delimiter is read again in the state the word left.
        m_mark = at;
    }
}

bool TRTFParserMachine::RunWord(const Word& word, std::size_t end, std::int32_t state,
                                std::int32_t& step, std::int32_t& nextState) {
    if (!IsRegistered(word.name)) {
        return false;
    }
    const std::string& n = word.name;
    const std::int32_t textState = TextStateOf(state);
    // Where the word's delimiter stands (the blank that `end` is past, or `end` itself).
    const std::size_t delimiterAt = end - (end > 0 && m_text[end - 1] == ' ' ? 1 : 0);
    const auto setPending = [this](GroupEnd action, std::u16string* field = nullptr) {
        m_pending = action;
        m_pendingDepth = m_groups.size();
        m_pendingField = field;
    };
    const auto skipRest = [&]() {
        m_skipStart = end;
        nextState = kSkippedGroup;
    };
    if (n == "ansicpg") {
        std::uint8_t id = cpi1252;
        if (!word.hasParameter || !CodePageIdOf(word.parameter, id)) {
            id = cpi1252;
        }
        if (id != m_codePageId) {
            m_codePageId = id;
            m_codePage.reset();
        }
    } else if (n == "fonttbl" || n == "stylesheet") {
        skipRest();
    } else if (n == "par" || n == "line") {
        if (textState == kBodyText) {
            EmitText(u"\r\n", textState);
        }
        EmitHtml(m_encapsulatedHtml ? "\r\n" : "<br>\r\n");
    } else if (n == "tab") {
        if (m_produceText) {
            m_textOut += u'\t';
        }
        EmitHtml("\t");
    } else if (n == "htmltag") {
        m_inHtmlTag = true;
        setPending(GroupEnd::LeaveHtmlTag);
    } else if (n == "htmlrtf") {
        m_htmlSuppressed = !word.hasParameter || word.parameter != 0;
    } else if (n == "fromhtml") {
        m_encapsulatedHtml = true;
    } else if (n == "fldrslt") {
        nextState = kBodyText;
        m_textState = kBodyText;
    } else if (n == "pntext") {
        m_savedText = m_produceText;
        m_savedHTML = m_produceHTML;
        m_produceHTML = false;
        nextState = kBodyText;
        m_textState = kBodyText;
        setPending(GroupEnd::RestoreSwitches);
    } else if (n == "chbrdr") {
        EmitText(u" ", textState);
        setPending(GroupEnd::Blank);
    } else if (n == "u") {
        EmitUnicode(static_cast<char16_t>(static_cast<std::uint16_t>(word.parameter)), textState);
        // The replacement characters after the escape are read past; a delimiter that is
        // not one of them is read again as text.
        const std::size_t after = SkipReplacements(end);
        step = static_cast<std::int32_t>(after - delimiterAt);
        nextState = textState;
        m_mark = after;
    } else if (n == "uc") {
        m_ucSkip = word.hasParameter ? std::clamp(word.parameter, 0, 16) : 1;
    } else if (n == "bin") {
        if (delimiterAt < end && word.hasParameter && word.parameter > 0) {
            const std::size_t after =
                std::min(m_length, end + static_cast<std::size_t>(word.parameter));
            step = static_cast<std::int32_t>(after - delimiterAt);
            m_mark = after;
        }
    } else if (n == "annotation") {
        skipRest();
        setPending(GroupEnd::Annotation);
    } else if (n.rfind("header", 0) == 0) {
        skipRest();
        setPending(GroupEnd::Header);
    } else if (n.rfind("footer", 0) == 0) {
        skipRest();
        setPending(GroupEnd::Footer);
    } else if (n == "caps") {
        skipRest();
        setPending(GroupEnd::Caps);
    } else {
        std::u16string* field = nullptr;
        if (n == "title") {
            field = &m_info.Title;
        } else if (n == "subject") {
            field = &m_info.Subject;
        } else if (n == "author") {
            field = &m_info.Author;
        } else if (n == "manager") {
            field = &m_info.Manager;
        } else if (n == "company") {
            field = &m_info.Company;
        } else if (n == "operator") {
            field = &m_info.Operator;
        } else if (n == "category") {
            field = &m_info.Category;
        } else if (n == "keywords") {
            field = &m_info.Keywords;
        } else {
            field = &m_info.Comments;  // comments, doccomm
        }
        skipRest();
        setPending(GroupEnd::InfoField, field);
    }
    return true;
}

void TRTFParserMachine::TextDelimiter(const char*, const char*, const char* cur, bool atEnd,
                                      std::int32_t state, std::int32_t& step,
                                      std::int32_t& nextState) {
    const std::size_t at = PositionOf(cur);
    if (state == kStart) {
        m_mark = at + 1;
        return;
    }
    FlushRun(at, state);
    if (atEnd) {
        nextState = Zem::kStopState;
        return;
    }
    switch (m_text[at]) {
        case '\\':
            m_mark = at + 1;
            nextState = state == kBodyText ? kBodyWord : kDestinationWord;
            break;
        case '{':
            OpenGroup(at, state, step, nextState);
            break;
        default:
            CloseGroup(at, step, nextState);
            break;
    }
}

void TRTFParserMachine::SkippedDelimiter(const char*, const char*, const char* cur, bool,
                                         std::int32_t state, std::int32_t& step,
                                         std::int32_t& nextState) {
    const std::size_t at = PositionOf(cur);
    switch (m_text[at]) {
        case '{':
            OpenGroup(at, state, step, nextState);
            return;
        case '}':
            CloseGroup(at, step, nextState);
            return;
        default:
            break;
    }
    // A blank: after \binN the N bytes are passed over unread.
    std::size_t digits = at;
    while (digits > 0 && IsDigit(m_text[digits - 1])) {
        --digits;
    }
    if (digits == at || digits < 4 || std::string_view(m_text + digits - 4, 4) != "\\bin") {
        return;
    }
    std::uint64_t count = 0;
    for (std::size_t i = digits; i < at && count < m_length; ++i) {
        count = count * 10 + static_cast<std::uint64_t>(m_text[i] - '0');
    }
    const std::size_t after = static_cast<std::size_t>(
        std::min<std::uint64_t>(m_length, at + 1 + std::min<std::uint64_t>(count, m_length)));
    step = static_cast<std::int32_t>(after - at);
}

void TRTFParserMachine::OpenGroup(std::size_t at, std::int32_t state, std::int32_t& step,
                                  std::int32_t& nextState) {
    if (m_groups.size() >= kMaxGroupDepth) {
        nextState = Zem::kErrorState;
        return;
    }
    const bool skipping = state == kSkippedGroup;
    m_groups.push_back({skipping ? kSkippedGroup : TextStateOf(state), at, m_ucSkip});
    step = 1;
    m_mark = at + 1;
    if (skipping) {
        nextState = kSkippedGroup;
        return;
    }
    nextState = TextStateOf(state);
    if (m_length - at >= 4 && std::string_view(m_text + at, 4) == "{\\*\\") {
        std::size_t end = at + 4;
        while (end < m_length && IsLetter(m_text[end])) {
            ++end;
        }
        step = 4;
        m_mark = at + 4;
        nextState = IsRegistered(std::string_view(m_text + at + 4, end - at - 4)) ? kDestinationWord
                                                                                  : kSkippedGroup;
    }
}

void TRTFParserMachine::CloseGroup(std::size_t at, std::int32_t& step, std::int32_t& nextState) {
    step = 1;
    m_mark = at + 1;
    if (m_groups.empty()) {
        // An unbalanced "}": nothing to close.
        nextState = m_textState;
        return;
    }
    const StackedObject group = m_groups.back();
    const std::size_t depth = m_groups.size();
    m_groups.pop_back();
    GroupEnd pending = GroupEnd::None;
    if (m_pending != GroupEnd::None && m_pendingDepth >= depth) {
        // A group-end action belongs to the group whose word set it.
        if (m_pendingDepth == depth && group.returnState != kSkippedGroup) {
            pending = m_pending;
        }
        m_pending = GroupEnd::None;
    }
    m_ucSkip = group.ucSkip;
    nextState = group.returnState;
    if (nextState != kSkippedGroup) {
        m_textState = nextState;
    }
    RunGroupEnd(pending, at);
}

std::u16string TRTFParserMachine::NestedText(std::size_t begin, std::size_t end) const {
    if (m_nesting + 1 >= kMaxNestedParses || begin >= end) {
        return std::u16string();
    }
    std::string_view raw(m_text + begin, end - begin);
    const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!raw.empty() && isBlank(raw.front())) {
        raw.remove_prefix(1);
    }
    while (!raw.empty() && isBlank(raw.back())) {
        raw.remove_suffix(1);
    }
    if (!m_nested) {
        m_nested = std::make_unique<TRTFParserMachine>();
        m_nested->m_nesting = m_nesting + 1;
    }
    m_nested->m_startCodePageId = m_codePageId;
    m_nested->SetProduceText(true);
    m_nested->SetProduceHTML(false);
    m_nested->Parse(raw);
    return m_nested->GetWideText();
}

void TRTFParserMachine::RunGroupEnd(GroupEnd action, std::size_t groupEnd) {
    switch (action) {
        case GroupEnd::None:
            return;
        case GroupEnd::LeaveHtmlTag:
            m_inHtmlTag = false;
            return;
        case GroupEnd::RestoreSwitches:
            m_produceText = m_savedText;
            m_produceHTML = m_savedHTML;
            return;
        case GroupEnd::Blank:
            EmitText(u" ", m_textState);
            return;
        default:
            break;
    }
    const std::u16string text = NestedText(m_skipStart, groupEnd);
    switch (action) {
        case GroupEnd::Annotation: {
            const std::u16string label = FormatLabel(AnnotationLabelFormat(), text);
            if (m_produceText) {
                m_textOut += label;
            }
            EmitHtml(Zem::TEscapeString::Convert<Zem::TEscapeStringAnsiToIso>(
                platform::WideToAnsi(label)));
            break;
        }
        case GroupEnd::Header:
            m_headers.push_back(FormatLabel(HeaderLabelFormat(), text));
            break;
        case GroupEnd::Footer:
            m_footers.push_back(FormatLabel(FooterLabelFormat(), text));
            break;
        case GroupEnd::InfoField:
            if (m_pendingField != nullptr) {
                *m_pendingField = text;
            }
            break;
        case GroupEnd::Caps: {
            std::u16string upper = text;
            std::transform(upper.begin(), upper.end(), upper.begin(), UpperUnit);
            if (m_produceText) {
                m_textOut += upper;
            }
            std::string html = Zem::TEscapeString::Convert<Zem::TEscapeStringAnsiToIso>(
                platform::WideToAnsi(upper));
            std::string withBreaks;
            for (std::size_t i = 0; i < html.size(); ++i) {
                if (html.compare(i, 2, "\r\n") == 0) {
                    withBreaks += "<br>\r\n";
                    ++i;
                } else {
                    withBreaks.push_back(html[i]);
                }
            }
            EmitHtml(withBreaks);
            break;
        }
        default:
            break;
    }
}

std::string TRTFParserMachine::GetHTML() const {
    std::string html;
    if (!m_encapsulatedHtml) {
        html = m_unicodeWritten
                   ? "<html><head><meta content=\"text/html; charset=utf-8\"></head><body>"
                   : "<html><body>";
    }
    for (const auto& header : m_headers) {
        html +=
            Zem::TEscapeString::Convert<Zem::TEscapeStringAnsiToIso>(platform::WideToAnsi(header));
    }
    if (m_htmlOut.empty()) {
        html.clear();
    }
    html += m_htmlOut;
    for (const auto& footer : m_footers) {
        html +=
            Zem::TEscapeString::Convert<Zem::TEscapeStringAnsiToIso>(platform::WideToAnsi(footer));
    }
    if (!m_encapsulatedHtml) {
        html += "</body></html>";
    }
    return html;
}

std::u16string TRTFParserMachine::GetWideText() const {
    std::u16string text = m_textOut;
    for (const auto& header : m_headers) {
        text = header + text;
    }
    for (const auto& footer : m_footers) {
        text += footer;
    }
    return text;
}

std::string TRTFParserMachine::GetText() const {
    return platform::WideToAnsi(GetWideText());
}

}  // namespace Zem
