// The registry export format of one root.
#include "platform/RegistryFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/HexDigit.h"
#include "platform/Utf16.h"

namespace platform::registry {
namespace {

constexpr const char kHeader[] = "Windows Registry Editor Version 5.00";
// Starts with a semicolon, so that to other readers of the format the time is only a comment.
constexpr const char kLastWriteComment[] = ";LastWriteTime=";

// Folds ASCII letters only. The bytes of a multi-byte UTF-8 character stay as they are, so names
// that differ in the case of an accented letter are different names.
char Fold(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Fold(a[i]) != Fold(b[i])) {
            return false;
        }
    }
    return true;
}

// Joins byte pairs, low byte first: 41 00 becomes U+0041. An odd last byte is dropped.
std::u16string UnitsOf(const std::string& bytes) {
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    return units;
}

// A string value that can be written as "text": UTF-16 with one final zero, no other zero, no
// lone surrogate and no line break.
bool IsPlainString(const StoredValue& value, std::string* text) {
    // The size check also keeps units.back() below from being called on an empty string. Whatever
    // is refused here is written as hex bytes instead, so it loses nothing.
    if (value.type != 1 || value.data.size() < 2 || value.data.size() % 2 != 0) {
        return false;
    }
    const std::u16string units = UnitsOf(value.data);
    if (units.back() != 0) {
        return false;
    }
    const std::u16string body = units.substr(0, units.size() - 1);
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char16_t unit = body[i];
        if (unit == 0 || unit == u'\r' || unit == u'\n') {
            return false;
        }
        // A lone surrogate has no valid UTF-8 form and would not come back from the file as the
        // same unit.
        if (IsHighSurrogate(unit)) {
            if (i + 1 >= body.size() || !IsLowSurrogate(body[i + 1])) {
                return false;
            }
            // Steps over the low half of the pair just checked, which would otherwise be refused
            // as a lone one.
            ++i;
        } else if (IsLowSurrogate(unit)) {
            return false;
        }
    }
    *text = Utf16ToUtf8(body);
    return true;
}

// ReadQuoted undoes this escaping: C:\a becomes "C:\\a" in the file.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

// Two lower-case digits for each byte with commas between: the bytes 1 and 171 give "01,ab". The
// list stays on one line, as ReadHexBytes expects.
std::string HexBytes(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i != 0) {
            out += ',';
        }
        const auto b = static_cast<unsigned char>(bytes[i]);
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

// Takes the most readable form that ParseValue turns back into the same type and bytes: quoted
// text, dword, hex, and last hex(type), which can hold any value. The value without a name is
// written as "@".
std::string FormatValue(const StoredValue& value) {
    std::string line = value.name.empty() ? std::string("@") : Quoted(value.name);
    line += '=';
    std::string text;
    if (IsPlainString(value, &text)) {
        return line + Quoted(text);
    }
    // A value of type 4 with another size falls through to hex(4), which keeps its exact bytes.
    if (value.type == 4 && value.data.size() == 4) {
        std::uint32_t number = 0;
        // The data is little-endian, so the number is built from the last byte down: 2a 00 00 00
        // gives dword:0000002a.
        for (int i = 3; i >= 0; --i) {
            number = (number << 8) | static_cast<unsigned char>(value.data[i]);
        }
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "dword:%08x", number);
        return line + buffer;
    }
    if (value.type == 3) {
        return line + "hex:" + HexBytes(value.data);
    }
    // The longest prefix has eight digits: 14 characters and the final zero.
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "hex(%x):", value.type);
    return line + prefix + HexBytes(value.data);
}

// Writes a key before its subkeys, depth first. Each key gets its section even when it has no
// values, so empty keys and their times survive a round trip.
void FormatKey(const StoredKey& key, const std::string& path, std::string& out) {
    out += "\n[" + path + "]\n";
    out += kLastWriteComment + std::to_string(key.lastWriteTime) + "\n";
    for (const StoredValue& value : key.values) {
        out += FormatValue(value) + "\n";
    }
    for (const auto& [name, sub] : key.subKeys) {
        FormatKey(*sub, path + "\\" + sub->name, out);
    }
}

// Reads a quoted text at `at` (which holds the opening quotation mark); false when unclosed.
bool ReadQuoted(const std::string& line, std::size_t& at, std::string* text) {
    text->clear();
    // On success `at` ends just past the closing quotation mark, where the caller goes on reading.
    for (++at; at < line.size(); ++at) {
        const char c = line[at];
        // A backslash takes the next character literally, so an escaped quotation mark does not
        // end the text.
        if (c == '\\' && at + 1 < line.size()) {
            *text += line[++at];
        } else if (c == '"') {
            ++at;
            return true;
        } else {
            *text += c;
        }
    }
    return false;
}

using platform::HexDigitValue;

// Reads what HexBytes writes, with digits of either case as far as HexDigitValue takes them. Empty
// text is valid and gives no bytes, which is how a value without data is stored.
bool ReadHexBytes(const std::string& text, std::string* bytes) {
    bytes->clear();
    std::size_t i = 0;
    while (i < text.size()) {
        if (i + 1 >= text.size()) {
            return false;
        }
        const int high = HexDigitValue(text[i]);
        const int low = HexDigitValue(text[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        *bytes += static_cast<char>(high * 16 + low);
        i += 2;
        if (i < text.size()) {
            if (text[i] != ',') {
                return false;
            }
            ++i;
        }
    }
    return true;
}

// The inverse of UnitsOf: low byte first, two bytes for each unit.
std::string Utf16Bytes(const std::u16string& units) {
    std::string bytes;
    bytes.reserve(units.size() * 2);
    for (char16_t unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// The line must not be empty, since its first character is read at once. On false the value may be
// partly filled, so the caller must not use it.
bool ParseValue(const std::string& line, StoredValue* value) {
    std::size_t at = 0;
    if (line[0] == '@') {
        value->name.clear();
        at = 1;
    } else if (line[0] == '"') {
        if (!ReadQuoted(line, at, &value->name)) {
            return false;
        }
    } else {
        return false;
    }
    if (at >= line.size() || line[at] != '=') {
        return false;
    }
    const std::string data = line.substr(at + 1);
    if (!data.empty() && data[0] == '"') {
        std::size_t quote = 0;
        std::string text;
        // The closing quotation mark must be the last character; text after it makes the line
        // invalid.
        if (!ReadQuoted(data, quote, &text) || quote != data.size()) {
            return false;
        }
        value->type = 1;
        // Puts back the final zero that IsPlainString left out of the text: "A" is stored as 41 00
        // 00 00.
        value->data = Utf16Bytes(Utf8ToUtf16(text) + u'\0');
        return true;
    }
    if (data.compare(0, 6, "dword:") == 0) {
        const std::string digits = data.substr(6);
        // Exactly eight digits, so the number below cannot overflow 32 bits.
        if (digits.size() != 8) {
            return false;
        }
        std::uint32_t number = 0;
        for (char c : digits) {
            const int digit = HexDigitValue(c);
            if (digit < 0) {
                return false;
            }
            number = number * 16 + static_cast<std::uint32_t>(digit);
        }
        value->type = 4;
        value->data.clear();
        for (int i = 0; i < 4; ++i) {
            value->data += static_cast<char>((number >> (8 * i)) & 0xFF);
        }
        return true;
    }
    if (data.compare(0, 4, "hex:") == 0) {
        value->type = 3;
        return ReadHexBytes(data.substr(4), &value->data);
    }
    if (data.compare(0, 4, "hex(") == 0) {
        const std::size_t close = data.find("):");
        // The digits begin at index 4: a close of 4 means there are none, and one above 12 means
        // more than eight, too many for 32 bits. In "hex(2):" it is 5.
        if (close == std::string::npos || close == 4 || close > 12) {
            return false;
        }
        std::uint32_t type = 0;
        for (std::size_t i = 4; i < close; ++i) {
            const int digit = HexDigitValue(data[i]);
            if (digit < 0) {
                return false;
            }
            type = type * 16 + static_cast<std::uint32_t>(digit);
        }
        value->type = type;
        return ReadHexBytes(data.substr(close + 2), &value->data);
    }
    return false;
}

// The key of a [path] line, created with its parents; null when the path is not in this root.
StoredKey* KeyOfPath(const std::string& path, const std::string& rootName, StoredKey& root) {
    std::size_t start = 0;
    std::size_t slash = path.find('\\');
    // Without a backslash `slash` is npos, so the whole path is compared and the loop below is
    // skipped: the root itself is the answer.
    if (!EqualNoCase(path.substr(0, slash), rootName)) {
        return nullptr;
    }
    StoredKey* key = &root;
    while (slash != std::string::npos) {
        start = slash + 1;
        slash = path.find('\\', start);
        const std::string name =
            path.substr(start, slash == std::string::npos ? slash : slash - start);
        // Two backslashes in a row or one at the end leave an empty name, which no key may have.
        if (name.empty()) {
            return nullptr;
        }
        StoredKey* sub = key->FindSubKey(name);
        if (sub == nullptr) {
            auto created = std::make_unique<StoredKey>();
            created->name = name;
            // Taken before the move. The map then owns the key, whose address stays the same when
            // the map changes.
            sub = created.get();
            key->subKeys.emplace(name, std::move(created));
        }
        key = sub;
    }
    return key;
}

}  // namespace

// Agrees with EqualNoCase: names that differ only in ASCII case are equivalent here too. Bytes are
// compared as unsigned, so non-ASCII ones sort after ASCII whatever the sign of char, and a name
// that is a prefix of another comes first, as "App" before "apple".
bool NoCaseLess::operator()(const std::string& a, const std::string& b) const {
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
        const auto ca = static_cast<unsigned char>(Fold(a[i]));
        const auto cb = static_cast<unsigned char>(Fold(b[i]));
        if (ca != cb) {
            return ca < cb;
        }
    }
    return a.size() < b.size();
}

StoredKey* StoredKey::FindSubKey(const std::string& subName) const {
    auto it = subKeys.find(subName);
    return it == subKeys.end() ? nullptr : it->second.get();
}

// The pointer leads into the list of values and holds only until a value is added or erased.
StoredValue* StoredKey::FindValue(const std::string& valueName) {
    for (StoredValue& value : values) {
        if (EqualNoCase(value.name, valueName)) {
            return &value;
        }
    }
    return nullptr;
}

// FormatKey starts each section with a line break, which leaves a blank line after the header.
std::string FormatRegistryFile(const StoredKey& root, const std::string& rootName) {
    std::string out = kHeader;
    out += "\n";
    FormatKey(root, rootName, out);
    return out;
}

// Adds to what the tree already holds, so the caller passes an empty root for a fresh read. A line
// that cannot be understood is counted and passed over, and the rest of the file is still read.
void ParseRegistryFile(const std::string& text, const std::string& rootName, StoredKey& root,
                       int* skippedLines) {
    int skipped = 0;
    StoredKey* current = nullptr;
    bool sawHeader = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Accepts files with CR LF line ends as well.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        // Only the first non-empty line may be the header; when it is something else, it is
        // handled like the lines after it.
        if (!sawHeader) {
            sawHeader = true;
            if (line == kHeader) {
                continue;
            }
        }
        // Has to come before the general comment check, which would drop the time.
        if (line.compare(0, std::strlen(kLastWriteComment), kLastWriteComment) == 0) {
            if (current != nullptr) {
                current->lastWriteTime =
                    std::strtoull(line.c_str() + std::strlen(kLastWriteComment), nullptr, 10);
            }
            continue;
        }
        if (line[0] == ';') {
            continue;
        }
        if (line[0] == '[') {
            // A bad section line leaves no current key, so the values under it are skipped and
            // counted instead of landing in the key before it.
            current = line.back() == ']'
                          ? KeyOfPath(line.substr(1, line.size() - 2), rootName, root)
                          : nullptr;
            if (current == nullptr) {
                ++skipped;
            }
            continue;
        }
        StoredValue value;
        if (current == nullptr || !ParseValue(line, &value)) {
            ++skipped;
            continue;
        }
        // When a name occurs twice, in any ASCII case, the later line wins and takes the earlier
        // one's place in the order.
        if (StoredValue* existing = current->FindValue(value.name)) {
            *existing = std::move(value);
        } else {
            current->values.push_back(std::move(value));
        }
    }
    if (skippedLines != nullptr) {
        *skippedLines = skipped;
    }
}

}  // namespace platform::registry
