/*
 * Turns the text of a category file into name and value pairs, and one such value into category
 * fields. ReadCategoryFileLines picks the entries out of the categories section; ParseCategoryLine
 * then splits a value at its bars. Both work on the passed text alone and keep no state. Entries
 * that can't be used are skipped or answered with false.
 */
#include "integration/CategoryFile.h"

#include "Zem/StringHelpers.h"
#include "vcl/StringCompare.h"

namespace Integration {

namespace {

// Empty fields are kept, since position gives a field its meaning: "a||b" gives three fields, and
// an empty value gives one empty field.
std::vector<std::string> SplitFields(const std::string& value) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    while (true) {
        const std::size_t bar = value.find('|', from);
        fields.push_back(
            value.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
        if (bar == std::string::npos) {
            return fields;
        }
        from = bar + 1;
    }
}

// A decimal 32-bit number, with an optional sign.
bool ParseInt32(const std::string& text, std::int32_t& value) {
    std::size_t i = 0;
    const bool negative = !text.empty() && (text[0] == '-' || text[0] == '+') && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        i = 1;
    }
    // Empty text and a lone sign are refused.
    if (i >= text.size()) {
        return false;
    }
    std::int64_t number = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        number = number * 10 + (text[i] - '0');
        // Checked after each digit, so the 64-bit sum can't overflow however long the text is.
        // 2147483648 itself must pass here, because "-2147483648" is valid; without the minus, the
        // check after the loop refuses it.
        if (number > 2147483648LL) {
            return false;
        }
    }
    number = negative ? -number : number;
    if (number > 2147483647LL) {
        return false;
    }
    value = static_cast<std::int32_t>(number);
    return true;
}

bool BooleanText(const std::string& text) {
    const std::string lower = vcl::AsciiLowerCase(Zem::Trim(text));
    return lower == "1" || lower == "true" || lower == "yes" || lower == "-1";
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ReadCategoryFileLines(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> lines;
    bool inSection = false;
    std::size_t from = 0;
    // The limit counts accepted entries, not lines read.
    while (from < text.size() && lines.size() < kMaxCategoryLines) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(from, end - from);
        from = end + 1;
        // Measured before trimming; an overlong line is dropped whole, even a section header.
        if (line.size() > kMaxCategoryLineBytes) {
            continue;
        }
        line = Zem::Trim(line);
        if (line.empty() || line[0] == ';') {
            continue;
        }
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            // Any other header, or one without a closing bracket, ends the section; a second
            // categories header opens it again.
            inSection = close != std::string::npos &&
                        vcl::SameText(Zem::Trim(line.substr(1, close - 1)), "categories");
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inSection || equals == std::string::npos || equals == 0) {
            continue;
        }
        // Only the first equals sign separates, so a query address may contain more: "A=b=c" gives
        // the name A and the value "b=c".
        lines.emplace_back(Zem::Trim(line.substr(0, equals)), line.substr(equals + 1));
    }
    return lines;
}

bool ParseCategoryLine(const std::string& name, const std::string& value,
                       TTalvorenToolbarCategory::TFields& fields, std::string& iconUrl) {
    const std::vector<std::string> parts = SplitFields(value);
    // Ten fields are required; the two for posted data may be missing. The output arguments are
    // changed only after both checks pass.
    if (parts.size() < 10) {
        return false;
    }
    std::int32_t index = 0;
    if (!ParseInt32(Zem::Trim(parts[1]), index)) {
        return false;
    }
    fields = {};
    fields.name = name;
    fields.url = parts[0];
    fields.displayIndex = index;
    fields.shortDescription = parts[2];
    fields.longDescription = parts[3];
    iconUrl = parts[4];
    fields.flags = parts[5];
    fields.enabled = BooleanText(parts[6]);
    fields.iconResource = parts[7];
    fields.shortcutKey = Zem::Trim(parts[8]);
    fields.shortcutPrefix = parts[9];
    fields.postParams = parts.size() > 10 ? parts[10] : std::string();
    fields.postParamsContentType = parts.size() > 11 ? parts[11] : std::string();
    return true;
}

}  // namespace Integration
