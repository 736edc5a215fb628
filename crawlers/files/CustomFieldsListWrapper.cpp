#include "crawlers/CustomFieldsListWrapper.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "Zem/DateTimeHelpers.h"
#include "platform/Locale.h"
#include "platform/Utf16.h"

namespace Crawlers {

using namespace IndexEngine;

namespace {

std::u16string ValueText(const TFieldInput& value) {
    if (const auto* text = std::get_if<std::u16string>(&value)) {
        return *text;
    }
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
        return platform::Utf8ToUtf16(std::to_string(*number));
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.10g", std::get<TDateValue>(value).days);
    return platform::Utf8ToUtf16(buffer);
}

std::int32_t Clamp32(std::int64_t value) {
    if (value > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value < std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

bool TextToInteger(const std::u16string& text, std::int64_t& value) {
    const std::string narrow = platform::Utf16ToUtf8(text);
    if (narrow.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(narrow.c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != '\0') {
        return false;
    }
    value = parsed;
    return true;
}

}  // namespace

namespace {

// "yyyy-mm-dd", optionally with " hh:mm:ss" or "Thh:mm:ss".
bool IsoTextToDateTime(const std::string& narrow, double& value) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char separator = 0;
    int used = 0;
    const int read = std::sscanf(narrow.c_str(), "%4d-%2d-%2d%n%c%2d:%2d:%2d", &year, &month, &day,
                                 &used, &separator, &hour, &minute, &second);
    if (read < 3) {
        return false;
    }
    if (read == 3 && static_cast<std::size_t>(used) != narrow.size()) {
        return false;
    }
    if (read > 3 && (separator != ' ' && separator != 'T')) {
        return false;
    }
    if (read > 3 && read < 6) {
        return false;
    }
    if (hour > 23 || minute > 59 || second > 59 || hour < 0 || minute < 0 || second < 0) {
        return false;
    }
    Zem::TDateTime date = 0;
    if (!Zem::TryEncodeDate(year, month, day, date)) {
        return false;
    }
    value = date + (hour * 3600 + minute * 60 + second) / 86400.0;
    return true;
}

}  // namespace

bool TextToDateTime(const std::u16string& text, double& value) {
    const std::string narrow = platform::Utf16ToUtf8(text);
    if (narrow.empty()) {
        return false;
    }
    char* end = nullptr;
    const double days = std::strtod(narrow.c_str(), &end);
    if (end != nullptr && *end == '\0' && end != narrow.c_str()) {
        value = days;
        return true;
    }
    if (IsoTextToDateTime(narrow, value)) {
        return true;
    }
    // The platform's short date, the form the readers write (a picture's date).
    int year = 0, month = 0, day = 0;
    Zem::TDateTime date = 0;
    if (platform::ParseShortDate(narrow, platform::UserShortDateFormat(), year, month, day) &&
        Zem::TryEncodeDate(year, month, day, date)) {
        value = date;
        return true;
    }
    return false;
}

TDesktopIndexCustomFieldsListWrapper::TDesktopIndexCustomFieldsListWrapper(
    const TDesktopIndexCustomFieldsDefinitionsList& definitions,
    std::set<std::int32_t> wholeValueFields)
    : m_definitions(definitions), m_wholeValueFields(std::move(wholeValueFields)) {}

std::int32_t TDesktopIndexCustomFieldsListWrapper::AddField(std::int32_t fieldID,
                                                            const TFieldInput& value,
                                                            TKeywordExtractorClass extractor,
                                                            bool fast, IStopCheck* abort,
                                                            const std::u16string& suffix) {
    const TDesktopIndexCustomFieldDefinition* definition = m_definitions.FindDefinition(fieldID);
    if (definition == nullptr) {
        return -1;
    }
    TFieldValue stored;
    switch (definition->kind) {
        case kTextKind: {
            const std::u16string text = ValueText(value);
            if (!definition->indexed) {
                stored = text;
                break;
            }
            vcl::IPtr<IDesktopIndexStringsAdapter> keywords;
            if (m_wholeValueFields.count(fieldID) != 0) {
                keywords = vcl::IPtr<IDesktopIndexStringsAdapter>(
                    new TDesktopIndexWideStringListAdapter({text}));
            } else {
                keywords = ExtractWideKeywords(suffix.empty() ? text : text + u' ' + suffix,
                                               extractor, abort);
                if (!keywords) {
                    return -1;
                }
            }
            if (definition->stored) {
                stored =
                    vcl::IPtr<vcl::IInterface>(new TDesktopIndexStringCustomField(text, keywords));
            } else {
                stored = vcl::IPtr<vcl::IInterface>(keywords.Get());
            }
            break;
        }
        case kIntegerKind: {
            std::int64_t number = 0;
            if (const auto* n = std::get_if<std::int64_t>(&value)) {
                number = *n;
            } else if (const auto* text = std::get_if<std::u16string>(&value)) {
                if (!TextToInteger(*text, number)) {
                    return -1;
                }
            } else {
                number = static_cast<std::int64_t>(std::get<TDateValue>(value).days);
            }
            stored = Clamp32(number);
            break;
        }
        case kDateKind: {
            double days = 0;
            if (const auto* date = std::get_if<TDateValue>(&value)) {
                days = date->days;
            } else if (const auto* n = std::get_if<std::int64_t>(&value)) {
                days = static_cast<double>(*n);
            } else if (!TextToDateTime(std::get<std::u16string>(value), days)) {
                return -1;
            }
            stored = TDateValue{days};
            break;
        }
        default:
            return -1;
    }
    AddValue(fieldID, definition->kind, std::move(stored), fast);
    return IndexOfID(fieldID);
}

}  // namespace Crawlers
