#include "crawlers/mail/MailFolderFilters.h"

#include <algorithm>

#include "appconfig/AppConfig.h"
#include "readers/extractors/CommaText.h"
#include "readers/mail/MailFolderTrees.h"
#include "readers/oe/OutlookExpressStore.h"
#include "vcl/Exception.h"
#include "vcl/StringCompare.h"

namespace Crawlers {

const char kOutlookFoldersFilters[] = "IndexEmailsOutlookFoldersFilters";
const char kOutlookExpressFoldersFilters[] = "IndexEmailsOutlookExpressExcludeFolders";
const char kThunderbirdFoldersFilter[] = "IndexEmailsThunderbirdFoldersFilter";
const char kEudoraFoldersFilter[] = "IndexEmailsEudoraFoldersFilter";

namespace {

struct TExcludedPattern {
    const char* core;
    bool wildcard;
};

// "junk *", "sync issues", "sync issues\*", "virus", "quarantine", "spam", "draft",
// "deleted *", "bulk", "outbox", "drafts", "trash", "infected": a pattern ending in "*" is a
// wildcard whose core is the pattern without its last two characters.
constexpr TExcludedPattern kExcludedPatterns[] = {
    {"junk", true},        {"sync issues", false}, {"sync issues", true}, {"virus", false},
    {"quarantine", false}, {"spam", false},        {"draft", false},      {"deleted", true},
    {"bulk", false},       {"outbox", false},      {"drafts", false},     {"trash", false},
    {"infected", false},
};

constexpr std::uint8_t kStringTag = 6;
constexpr std::uint8_t kLongStringTag = 12;

void PutString(std::string& out, const std::string& text) {
    if (text.size() < 256) {
        out.push_back(static_cast<char>(kStringTag));
        out.push_back(static_cast<char>(text.size()));
    } else {
        out.push_back(static_cast<char>(kLongStringTag));
        const auto n = static_cast<std::uint32_t>(text.size());
        for (int shift = 0; shift < 32; shift += 8) {
            out.push_back(static_cast<char>((n >> shift) & 0xFF));
        }
    }
    out += text;
}

std::string TakeString(const std::string& bytes, std::size_t& at) {
    const auto fail = [] { throw vcl::EReadError(std::string("Stream read error")); };
    if (at >= bytes.size()) {
        fail();
    }
    const auto tag = static_cast<std::uint8_t>(bytes[at++]);
    std::size_t length = 0;
    if (tag == kStringTag) {
        if (at >= bytes.size()) {
            fail();
        }
        length = static_cast<std::uint8_t>(bytes[at++]);
    } else if (tag == kLongStringTag) {
        if (bytes.size() - at < 4) {
            fail();
        }
        for (int i = 0; i < 4; ++i) {
            length |= static_cast<std::size_t>(static_cast<std::uint8_t>(bytes[at + i])) << (8 * i);
        }
        at += 4;
    } else {
        throw vcl::EReadError(std::string("Invalid property value"));
    }
    if (length > bytes.size() - at) {
        fail();
    }
    std::string text = bytes.substr(at, length);
    at += length;
    return text;
}

void Load(const char* setting, TFolderList& included, TFolderList& excluded) {
    included.clear();
    excluded.clear();
    vcl::TMemoryStream stream;
    if (!App::GetAppConfig().UserSection().ReadStream(setting, stream)) {
        return;
    }
    std::string bytes(static_cast<std::size_t>(stream.GetSize()), '\0');
    stream.SetPosition(0);
    if (!bytes.empty()) {
        stream.ReadBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    }
    DecodeFolderFilters(bytes, included, excluded);
}

void Save(const char* setting, const TFolderList& included, const TFolderList& excluded) {
    const std::string bytes = EncodeFolderFilters(included, excluded);
    vcl::TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    stream.SetPosition(0);
    if (!App::GetAppConfig().UserSection().WriteStream(setting, &stream)) {
        throw vcl::EWriteError(std::string("Stream write error"));
    }
}

bool MatchOnFilter(const char* setting, const std::string& path) {
    TFolderList included;
    TFolderList excluded;
    Load(setting, included, excluded);
    return TOptionEmailsFrm::MatchFolderFilters(included, excluded, path);
}

bool Contains(const TFolderList& sorted, const std::string& path) {
    return std::binary_search(
        sorted.begin(), sorted.end(), path,
        [](const std::string& a, const std::string& b) { return vcl::AnsiCompareText(a, b) < 0; });
}

}  // namespace

bool IsExcludedMailFolder(const std::string& path) {
    const std::string lower = vcl::AnsiLowerCase(path);
    for (const TExcludedPattern& pattern : kExcludedPatterns) {
        const std::string core = pattern.core;
        const std::size_t at = lower.find(core);
        if (at == std::string::npos) {
            continue;
        }
        const std::size_t end = at + core.size();
        if (at == 0 && (end == lower.size() || pattern.wildcard)) {
            return true;
        }
        if (at > 0 && lower[at - 1] == '\\' &&
            (end == lower.size() || lower[end] == '\\' || pattern.wildcard)) {
            return true;
        }
    }
    return false;
}

bool IsThunderbirdOutbox(const std::string& path) {
    std::string last = path;
    while (!last.empty() && last.back() == '\\') {
        last.pop_back();
    }
    const std::size_t slash = last.rfind('\\');
    return vcl::AnsiLowerCase(slash == std::string::npos ? last : last.substr(slash + 1)) ==
           "unsent messages";
}

std::string EncodeFolderFilters(const TFolderList& included, const TFolderList& excluded) {
    std::string bytes;
    PutString(bytes, Readers::JoinCommaText(included));
    PutString(bytes, Readers::JoinCommaText(excluded));
    return bytes;
}

void DecodeFolderFilters(const std::string& bytes, TFolderList& included, TFolderList& excluded) {
    included.clear();
    excluded.clear();
    if (bytes.empty()) {
        return;
    }
    std::size_t at = 0;
    const std::string first = TakeString(bytes, at);
    const std::string second = TakeString(bytes, at);
    included = Readers::SplitCommaText(first);
    excluded = Readers::SplitCommaText(second);
}

void TOptionEmailsFrm::LoadOutlookFoldersFilters(TFolderList& included, TFolderList& excluded) {
    Load(kOutlookFoldersFilters, included, excluded);
}
void TOptionEmailsFrm::SaveOutlookFoldersFilters(const TFolderList& included,
                                                 const TFolderList& excluded) {
    Save(kOutlookFoldersFilters, included, excluded);
}
void TOptionEmailsFrm::LoadOutlookExpressFoldersFilters(TFolderList& included,
                                                        TFolderList& excluded) {
    Load(kOutlookExpressFoldersFilters, included, excluded);
}
void TOptionEmailsFrm::SaveOutlookExpressFoldersFilters(const TFolderList& included,
                                                        const TFolderList& excluded) {
    Save(kOutlookExpressFoldersFilters, included, excluded);
}
void TOptionEmailsFrm::LoadThunderbirdFoldersFilters(TFolderList& included, TFolderList& excluded) {
    Load(kThunderbirdFoldersFilter, included, excluded);
}
void TOptionEmailsFrm::SaveThunderbirdFoldersFilters(const TFolderList& included,
                                                     const TFolderList& excluded) {
    Save(kThunderbirdFoldersFilter, included, excluded);
}
void TOptionEmailsFrm::LoadEudoraFoldersFilters(TFolderList& included, TFolderList& excluded) {
    Load(kEudoraFoldersFilter, included, excluded);
}
void TOptionEmailsFrm::SaveEudoraFoldersFilters(const TFolderList& included,
                                                const TFolderList& excluded) {
    Save(kEudoraFoldersFilter, included, excluded);
}

bool TOptionEmailsFrm::MatchFolderFilters(const TFolderList& included, const TFolderList& excluded,
                                          const std::string& path) {
    const auto byText = [](const std::string& a, const std::string& b) {
        return vcl::AnsiCompareText(a, b) < 0;
    };
    TFolderList in = included;
    TFolderList out = excluded;
    std::sort(in.begin(), in.end(), byText);
    std::sort(out.begin(), out.end(), byText);
    std::string p = path;
    while (!p.empty()) {
        if (Contains(in, p)) {
            return true;
        }
        if (Contains(out, p)) {
            return false;
        }
        std::string last = p;
        while (!last.empty() && last.back() == '\\') {
            last.pop_back();
        }
        const std::size_t slash = last.rfind('\\');
        if (IsExcludedMailFolder(slash == std::string::npos ? last : last.substr(slash + 1))) {
            return false;
        }
        const std::size_t cut = p.rfind('\\');
        if (cut == std::string::npos) {
            break;
        }
        p.resize(cut);
    }
    return false;
}

bool TOptionEmailsFrm::IsOutlookExpressFolderIndexed(const Readers::TOutlookExpressFolder& folder,
                                                     const std::string& identity) {
    const std::string path = Readers::GetOutlookExpressFolderPath(folder);
    return MatchOnFilter(kOutlookExpressFoldersFilters,
                         identity.empty() ? path : identity + "\\" + path);
}

bool TOptionEmailsFrm::IsThunderbirdFolderIndexed(const Readers::TTBFolder& folder) {
    if (IsThunderbirdOutbox(folder.GetPath())) {
        return false;
    }
    return MatchOnFilter(kThunderbirdFoldersFilter, "thunderbird:" + folder.GetPath());
}

bool TOptionEmailsFrm::IsEudoraFolderIndexed(const Readers::TEudoraFolder& folder) {
    return MatchOnFilter(kEudoraFoldersFilter, "eudora:" + folder.GetPath());
}

}  // namespace Crawlers
