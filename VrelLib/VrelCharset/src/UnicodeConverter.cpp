// Loading character mapping tables and the registry of tables.
//
// Text format: lines end with LF. A line's significant part starts at its first hexadecimal
// digit; a number sign before any digit makes it a comment, and a line without digits is
// ignored. Before the first colon: hexadecimal numbers whose low 8 bits are the output bytes;
// after it: the codes (16 bits) that are written as those bytes, each its own entry.
#include "VrelCharset/UnicodeConverter.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace VrelCharset {

namespace {

// The built-in table of ISO-8859-1.
const char kIso8859_1Table[] =
    "0020 : 00A0 200B 3000 FEFF 2000 200A\r\n"
    "0021 : 01C3 203C 203D 2762\r\n"
    "0022 : 0093 0094 201C 201D 02BA 2033 3003 2039 203A\r\n"
    "0027 : 0092 2018 2019 02B9 02BC 02C8 2032\r\n"
    "002A : 066D 2217 2731\r\n"
    "002C : 060C 201A 3001\r\n"
    "002D : 2010 2011 2012 2013 2212\r\n"
    "002D 002D : 0096 2013\r\n"
    "002D 002D 002D : 0097 2014\r\n"
    "003A : 0589 2236\r\n"
    "003B : 037E 061B\r\n"
    "003F : 203D 2048 2049\r\n"
    "004F 0045 : 0152\r\n"
    "006F 0065 : 0153\r\n"
    "0028 0054 004D 0029 : 2122\r\n"
    "00B7 : 2022\r\n"
    "002E 002E 002E : 2026\r\n"
    "002C 002C : 201E\r\n"
    "005E : 02C6\r\n"
    "0066 0069 : FB01 \r\n"
    "0066 006C : FB02\r\n";

bool IsHexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// The hexadecimal numbers of one side, in order; reading stops at a number that does not fit in
// 16 bits.
std::vector<std::uint16_t> ReadNumbers(const std::string& side) {
    std::vector<std::uint16_t> numbers;
    std::size_t i = 0;
    while (i < side.size()) {
        if (!IsHexDigit(side[i])) {
            ++i;
            continue;
        }
        std::uint32_t value = 0;
        while (i < side.size() && IsHexDigit(side[i])) {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(side[i])));
            value = value * 16 + static_cast<std::uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
            if (value > 0xFFFF) {
                return numbers;
            }
            ++i;
        }
        numbers.push_back(static_cast<std::uint16_t>(value));
    }
    return numbers;
}

// Of several entries for one code, the longest byte string wins, and of equally long ones the
// first line's: a longer transliteration is the more careful one. In the built-in table this
// gives U+2013 two hyphens and U+203D the exclamation mark.
void SortAndResolve(std::vector<std::pair<std::uint16_t, std::string>>& entries) {
    using Entry = std::pair<std::uint16_t, std::string>;
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.first < b.first; });
    std::vector<Entry> resolved;
    resolved.reserve(entries.size());
    for (Entry& entry : entries) {
        if (!resolved.empty() && resolved.back().first == entry.first) {
            if (entry.second.size() > resolved.back().second.size()) {
                resolved.back().second = std::move(entry.second);
            }
            continue;
        }
        resolved.push_back(std::move(entry));
    }
    entries = std::move(resolved);
}

std::atomic<UnicodeConverterMappings*> g_instance{nullptr};

}  // namespace

UnicodeConverter::UnicodeConverter() : m_minValue(0) {}

UnicodeConverter::UnicodeConverter(std::istream& stream) : m_minValue(0) {
    Init(stream);
}

void UnicodeConverter::Init(std::istream& stream) {
    if (!stream) {
        throw std::invalid_argument("Could not load character map.");
    }
    std::vector<Entry> entries;
    std::string line;
    while (std::getline(stream, line)) {
        const auto first = std::find_if(line.begin(), line.end(),
                                        [](char c) { return IsHexDigit(c) || c == '#'; });
        if (first == line.end() || *first == '#') {
            continue;
        }
        const std::string content(first, line.end());
        const std::size_t colon = content.find(':');
        // A significant line without a colon fails here with the standard range error.
        const std::string right = content.substr(colon);
        const std::vector<std::uint16_t> left = ReadNumbers(content.substr(0, colon));
        std::string bytes;
        for (std::uint16_t number : left) {
            bytes.push_back(static_cast<char>(number & 0xFF));
        }
        for (std::uint16_t code : ReadNumbers(right)) {
            entries.emplace_back(code, bytes);
        }
    }
    SortAndResolve(entries);
    entries.emplace_back(0xFFFF, std::string());
    m_minValue = entries.front().first;
    m_entries = std::move(entries);
}

const UnicodeConverter::Entry* UnicodeConverter::Find(std::uint16_t code) const {
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), code,
                                     [](const Entry& e, std::uint16_t c) { return e.first < c; });
    return it != m_entries.end() && it->first == code ? &*it : nullptr;
}

bool UnicodeConverter::HasAConversion(const std::uint16_t& code) const {
    if (code < m_minValue) {
        return false;
    }
    return Find(code) != nullptr;
}

const std::string& UnicodeConverter::Convert(const std::uint16_t& code) const {
    const Entry* entry = Find(code);
    return entry != nullptr ? entry->second : m_entries.back().second;
}

UnicodeConverterMappings* UnicodeConverterMappings::ms_pInstance = nullptr;
VrelThread::CriticalSection UnicodeConverterMappings::ms_Lock;

// Deletes the registry when the library is unloaded.
struct MappingsOwner {
    ~MappingsOwner() {
        delete UnicodeConverterMappings::ms_pInstance;
        UnicodeConverterMappings::ms_pInstance = nullptr;
        g_instance.store(nullptr);
    }
};

namespace {
MappingsOwner g_owner;
}  // namespace

UnicodeConverterMappings::UnicodeConverterMappings() {
    std::istringstream builtIn(std::string(kIso8859_1Table, sizeof kIso8859_1Table - 1));
    LoadCharacterMapping(Vrel::CHARSET_ISO_8859_1, builtIn);
}

UnicodeConverterMappings::~UnicodeConverterMappings() = default;

UnicodeConverterMappings* UnicodeConverterMappings::GetInstance() {
    UnicodeConverterMappings* instance = g_instance.load(std::memory_order_acquire);
    if (instance == nullptr) {
        VrelThread::Lock lock(ms_Lock);
        instance = g_instance.load(std::memory_order_relaxed);
        if (instance == nullptr) {
            instance = new UnicodeConverterMappings();
            ms_pInstance = instance;
            g_instance.store(instance, std::memory_order_release);
        }
    }
    return instance;
}

bool UnicodeConverterMappings::IsCreated() {
    return g_instance.load(std::memory_order_acquire) != nullptr;
}

void UnicodeConverterMappings::LoadCharacterMapping(Vrel::CHARSET charset, std::istream& stream) {
    VrelThread::Lock lock(m_lock);
    UnicodeConverter table(stream);
    m_mappings.emplace(charset, std::move(table));
}

void UnicodeConverterMappings::LoadCharacterMapping(Vrel::CHARSET charset,
                                                    const std::string& fileName) {
    std::ifstream file(fileName, std::ios::in | std::ios::binary);
    LoadCharacterMapping(charset, file);
}

const UnicodeConverter& UnicodeConverterMappings::FindMapping(Vrel::CHARSET charset) const {
    VrelThread::Lock lock(m_lock);
    const auto it = m_mappings.find(charset);
    if (it == m_mappings.end()) {
        throw std::invalid_argument("No character mapping data loaded for this charset");
    }
    return it->second;
}

}  // namespace VrelCharset
