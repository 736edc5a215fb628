#include "Zem/IniFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <optional>

#include "Zem/StringHelpers.h"
#include "platform/AtomicFile.h"
#include "vcl/Exception.h"
#include "vcl/StringCompare.h"

namespace Zem {

namespace {

std::string Unquote(const std::string& value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

}  // namespace

void TCustomIniFile::LoadText(const std::string& text) {
    m_leading.clear();
    m_sections.clear();
    // Lines end at CR LF, CR or LF; a zero byte is kept as part of its line, so that nothing
    // after it is lost when the file is written again.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    for (const std::string& raw : lines) {
        const std::string line = Trim(raw);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            m_sections.push_back(Section{Trim(line.substr(1, line.size() - 2)), {}});
            continue;
        }
        Entry entry{{}, {}, raw};
        const std::size_t eq = line.find('=');
        if (!line.empty() && line[0] != ';' && eq != std::string::npos && eq > 0) {
            entry.key = Trim(line.substr(0, eq));
            entry.value = Trim(line.substr(eq + 1));
        }
        if (m_sections.empty()) {
            m_leading.push_back(raw);
        } else {
            m_sections.back().entries.push_back(entry);
        }
    }
}

std::string TCustomIniFile::SaveText() const {
    std::string text;
    for (const std::string& line : m_leading) {
        text += line + "\r\n";
    }
    for (const Section& section : m_sections) {
        text += "[" + section.name + "]\r\n";
        for (const Entry& entry : section.entries) {
            text += (entry.modified ? entry.key + "=" + entry.value : entry.raw) + "\r\n";
        }
    }
    return text;
}

TCustomIniFile::Section* TCustomIniFile::FindSection(const std::string& name) {
    for (Section& section : m_sections) {
        if (vcl::SameText(section.name, name)) {
            return &section;
        }
    }
    return nullptr;
}

TCustomIniFile::Entry* TCustomIniFile::FindEntry(const std::string& section,
                                                 const std::string& ident) {
    Section* found = FindSection(section);
    if (found == nullptr) {
        return nullptr;
    }
    for (Entry& entry : found->entries) {
        if (!entry.key.empty() && vcl::SameText(entry.key, ident)) {
            return &entry;
        }
    }
    return nullptr;
}

std::string TCustomIniFile::ReadString(const std::string& section, const std::string& ident,
                                       const std::string& def) {
    Refresh();
    const Entry* entry = FindEntry(section, ident);
    return entry == nullptr ? def : Unquote(entry->value);
}

void TCustomIniFile::WriteString(const std::string& section, const std::string& ident,
                                 const std::string& value) {
    Refresh();
    // A line break would make a value of several lines: it cannot be kept in one entry.
    std::string oneLine = value;
    for (char& c : oneLine) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    if (Entry* entry = FindEntry(section, ident)) {
        entry->value = oneLine;
        entry->modified = true;
    } else {
        Section* found = FindSection(section);
        if (found == nullptr) {
            m_sections.push_back(Section{section, {}});
            found = &m_sections.back();
        }
        found->entries.push_back(Entry{ident, oneLine, {}, true});
    }
    Changed();
}

std::int32_t TCustomIniFile::ReadInteger(const std::string& section, const std::string& ident,
                                         std::int32_t def) {
    const std::string text = Trim(ReadString(section, ident, ""));
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    int base = 10;
    if (!digits.empty() && digits[0] == '$') {
        base = 16;
        digits.remove_prefix(1);
    } else if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    std::int64_t value = 0;
    const auto [end, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
        return def;
    }
    value = negative ? -value : value;
    if (value < INT32_MIN ||
        value > (base == 16 ? static_cast<std::int64_t>(UINT32_MAX) : INT32_MAX)) {
        return def;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

void TCustomIniFile::WriteInteger(const std::string& section, const std::string& ident,
                                  std::int32_t value) {
    WriteString(section, ident, std::to_string(value));
}

bool TCustomIniFile::ReadBool(const std::string& section, const std::string& ident, bool def) {
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

bool TCustomIniFile::ValueExists(const std::string& section, const std::string& ident) {
    Refresh();
    return FindEntry(section, ident) != nullptr;
}

bool TCustomIniFile::SectionExists(const std::string& section) {
    Refresh();
    return FindSection(section) != nullptr;
}

void TCustomIniFile::DeleteKey(const std::string& section, const std::string& ident) {
    Refresh();
    Section* found = FindSection(section);
    if (found == nullptr) {
        return;
    }
    for (auto it = found->entries.begin(); it != found->entries.end(); ++it) {
        if (!it->key.empty() && vcl::SameText(it->key, ident)) {
            found->entries.erase(it);
            Changed();
            return;
        }
    }
}

void TCustomIniFile::ReadSection(const std::string& section, vcl::TStrings& keys) {
    Refresh();
    keys.Clear();
    if (const Section* found = FindSection(section)) {
        for (const Entry& entry : found->entries) {
            if (!entry.key.empty()) {
                keys.Add(entry.key);
            }
        }
    }
}

void TCustomIniFile::UpdateFile() {
    if (m_fileName.empty()) {
        return;
    }
    if (!platform::WriteFileAtomically(m_fileName, SaveText())) {
        throw vcl::EFCreateError(vcl::FormatText("Cannot create file \"%s\"", m_fileName.c_str()));
    }
}

void TCustomIniFile::GetStrings(vcl::TStrings& lines) const {
    lines.SetTextStr(SaveText());
}

void TCustomIniFile::SetStrings(const vcl::TStrings& lines) {
    LoadText(lines.GetTextStr());
}

TMemIniFile::TMemIniFile(const std::string& fileName) : TCustomIniFile(fileName) {
    std::string text;
    if (!fileName.empty() && platform::ReadWholeFile(fileName, text)) {
        LoadText(text);
    }
}

template <class Call>
auto TIniFile::Locked(bool exclusive, Call call) {
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    };
    std::optional<platform::FileLock> lock;
    if (m_lockDepth == 0 && !m_fileName.empty()) {
        lock.emplace(m_fileName, exclusive);
    }
    Depth depth(m_lockDepth);
    return call();
}

std::string TIniFile::ReadString(const std::string& section, const std::string& ident,
                                 const std::string& def) {
    return Locked(false, [&] { return TCustomIniFile::ReadString(section, ident, def); });
}

void TIniFile::WriteString(const std::string& section, const std::string& ident,
                           const std::string& value) {
    Locked(true, [&] { TCustomIniFile::WriteString(section, ident, value); });
}

bool TIniFile::ValueExists(const std::string& section, const std::string& ident) {
    return Locked(false, [&] { return TCustomIniFile::ValueExists(section, ident); });
}

bool TIniFile::SectionExists(const std::string& section) {
    return Locked(false, [&] { return TCustomIniFile::SectionExists(section); });
}

void TIniFile::DeleteKey(const std::string& section, const std::string& ident) {
    Locked(true, [&] { TCustomIniFile::DeleteKey(section, ident); });
}

void TIniFile::ReadSection(const std::string& section, vcl::TStrings& keys) {
    Locked(false, [&] { TCustomIniFile::ReadSection(section, keys); });
}

void TIniFile::UpdateFile() {
    Locked(true, [&] { TCustomIniFile::UpdateFile(); });
}

void TIniFile::Refresh() {
    std::string text;
    if (platform::ReadWholeFile(m_fileName, text)) {
        LoadText(text);
    } else {
        LoadText("");
    }
}

}  // namespace Zem
