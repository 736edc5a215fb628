#include "readers/NetscapeBookmarks.h"

#include <algorithm>
#include <cstring>

#include "Zem/StringHelpers.h"
#include "platform/Locale.h"
#include "platform/Utf16.h"
#include "vcl/StringCompare.h"

namespace Readers {

TNetscapeBookmarkStateMachine::TNetscapeBookmarkStateMachine() = default;
TNetscapeBookmarkStateMachine::~TNetscapeBookmarkStateMachine() = default;

void TNetscapeBookmarkStateMachine::BuildStates() {
    using M = TNetscapeBookmarkStateMachine;
    const auto mark = static_cast<Zem::TStateAction>(&M::MarkTokenStart);
    const auto text = static_cast<Zem::TStateAction>(&M::TextHandler);
    const auto tag = static_cast<Zem::TStateAction>(&M::TagHandler);
    SetStateCapacity(3);
    AddState(0, false);
    AddState(1, false);
    AddState(2, false);
    SetDefaultTransition(0, 1, mark, 0);
    AddTransition(1, '<', 1, text, 1);
    AddTransition(1, '>', 0, tag, 1);
    SetDefaultTransition(1, 1, nullptr, 1);
    SetEndTransition(1, Zem::kStopState, tag, 0);
}

void TNetscapeBookmarkStateMachine::Reset() {
    m_root = std::make_unique<TBookmarkItem>();
    m_current = m_root.get();
    m_depth = 0;
    m_excessDepth = 0;
    m_pendingText.clear();
    m_pendingURL.clear();
    m_charset.clear();
    m_skippingText = false;
}

std::unique_ptr<TBookmarkItem> TNetscapeBookmarkStateMachine::ExtractRoot() {
    m_current = nullptr;
    return std::move(m_root);
}

void TNetscapeBookmarkStateMachine::TextHandler(const char* text, const char* last, const char* cur,
                                                bool, std::int32_t, std::int32_t&, std::int32_t&) {
    if (last > text && !m_skippingText) {
        std::string piece = Zem::Trim(std::string(m_tokenStart, cur));
        if (m_charset == "utf-8") {
            piece = platform::WideToAnsi(platform::Utf8ToUtf16(piece));
        }
        m_pendingText += piece;
    }
    m_tokenStart = cur;
}

void TNetscapeBookmarkStateMachine::TagHandler(const char*, const char*, const char* cur, bool,
                                               std::int32_t, std::int32_t&, std::int32_t&) {
    HandleTag(Zem::Trim(std::string(m_tokenStart, cur)));
}

void TNetscapeBookmarkStateMachine::HandleTag(const std::string& token) {
    // Lower-casing keeps every byte in its place, so offsets found in t hold in the token.
    const std::string t = vcl::AnsiLowerCase(token);
    if (t.compare(0, 6, "<meta ") == 0) {
        const std::size_t at = t.find("charset=");
        if (at != std::string::npos) {
            const std::size_t from = at + 8;
            const std::size_t to = t.find_first_of("\";", from);
            m_charset = t.substr(from, to == std::string::npos ? std::string::npos : to - from);
        }
    }
    if (t.compare(0, 3, "<a ") == 0) {
        m_pendingURL.clear();
        const std::size_t at = t.find("href=\"");
        if (at != std::string::npos) {
            const std::size_t from = at + 6;
            const std::size_t to = t.find('"', from);
            m_pendingURL =
                token.substr(from, to == std::string::npos ? std::string::npos : to - from);
        }
        return;
    }
    if (t == "<dt") {
        m_skippingText = false;
    } else if (t == "<dl") {
        if (m_depth < kMaxBookmarkFolderDepth) {
            auto folder = std::make_unique<TBookmarkItem>();
            folder->SetCaption(m_pendingText);
            m_current = m_current->AddSubFolder(std::move(folder));
            ++m_depth;
        } else {
            ++m_excessDepth;
        }
        m_pendingText.clear();
        m_skippingText = false;
    } else if (t == "</dl") {
        if (m_excessDepth > 0) {
            --m_excessDepth;
        } else if (m_current->GetParent() != nullptr) {
            m_current = m_current->GetParent();
            --m_depth;
        }
        m_skippingText = false;
    } else if (t == "</a") {
        m_current->SetLinkURL(m_pendingText, m_pendingURL);
        m_pendingURL.clear();
        m_pendingText.clear();
        m_skippingText = false;
    } else if (t == "</title") {
        m_pendingText.clear();
    } else if (t == "<dd") {
        m_skippingText = true;
    }
}

namespace {

struct TEntityNames {
    std::int32_t code;
    const char* names;  // blank-separated, in the order they are added
};

// By code; within a code, the names in order. Names are stored in lower case, so the first
// entry of a name shared by an upper- and a lower-case letter wins.
constexpr TEntityNames kEntities[] = {
    {32, "sp nbsp"},
    {33, "excl"},
    {34, "quot"},
    {35, "num"},
    {36, "dollar"},
    {37, "percnt"},
    {38, "amp"},
    {39, "apos"},
    {40, "lpar"},
    {41, "rpar"},
    {42, "ast"},
    {43, "plus"},
    {44, "comma"},
    {45, "minus hyphen"},
    {46, "period"},
    {47, "sol"},
    {58, "colon"},
    {59, "semi"},
    {60, "lt"},
    {61, "equals"},
    {62, "gt"},
    {63, "quest"},
    {64, "commat"},
    {91, "lsqb"},
    {92, "bsol"},
    {93, "rsqb"},
    {94, "circ"},
    {95, "lowbar horbar"},
    {96, "grave"},
    {123, "lcub"},
    {124, "verbar"},
    {125, "rcub"},
    {126, "tilde"},
    {131, "fnof"},
    {133, "ldots hellip"},
    {134, "dagger"},
    {135, "Dagger"},
    {137, "permil"},
    {138, "Scaron"},
    {139, "lsaquo"},
    {140, "OElig"},
    {145, "rsquor lsquo"},
    {146, "rsquo"},
    {147, "rdquor ldquo"},
    {148, "rdquo"},
    {149, "bull"},
    {150, "endash ndash"},
    {151, "emdash mdash"},
    {152, "tilde"},
    {153, "trade"},
    {154, "scaron"},
    {155, "rsaquo"},
    {156, "oelig"},
    {159, "Yuml"},
    {161, "iexcl"},
    {162, "cent"},
    {163, "pound"},
    {164, "curren"},
    {165, "yen"},
    {166, "brkbar brvbar"},
    {167, "sect"},
    {168, "die uml"},
    {169, "copy"},
    {170, "ordf"},
    {171, "laquo"},
    {172, "not"},
    {173, "shy"},
    {174, "reg"},
    {175, "hibar macr"},
    {176, "deg"},
    {177, "plusmn"},
    {178, "sup2"},
    {179, "sup3"},
    {180, "acute"},
    {181, "micro"},
    {182, "para"},
    {183, "middot"},
    {184, "cedil"},
    {185, "sup1"},
    {186, "ordm"},
    {187, "raquo"},
    {188, "frac14"},
    {189, "half frac12"},
    {190, "frac34"},
    {191, "iquest"},
};

// Codes 192 to 255, in code order.
constexpr const char* kLatin1Letters[] = {
    "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig", "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc", "Iuml",
    "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",  "times",
    "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN", "szlig",
    "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig", "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc", "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",  "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn", "yuml",
};
static_assert(std::size(kLatin1Letters) == 64);

}  // namespace

void TEscapeStringHtmlToIso::FillBindings(Zem::THTMLBindingsList& list,
                                          std::int32_t& maxNameLength) {
    maxNameLength = 0;
    const auto add = [&](std::string name, std::int32_t code) {
        maxNameLength = std::max(maxNameLength, static_cast<std::int32_t>(name.size()));
        list.Add({vcl::AsciiLowerCase(name), code});
    };
    for (const TEntityNames& entry : kEntities) {
        const char* p = entry.names;
        while (*p != '\0') {
            const char* end = std::strchr(p, ' ');
            if (end == nullptr) {
                end = p + std::strlen(p);
            }
            add(std::string(p, end), entry.code);
            p = *end == ' ' ? end + 1 : end;
        }
    }
    for (std::size_t i = 0; i < std::size(kLatin1Letters); ++i) {
        add(kLatin1Letters[i], 192 + static_cast<std::int32_t>(i));
    }
}

}  // namespace Readers
