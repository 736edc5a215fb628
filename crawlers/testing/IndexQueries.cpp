/*
 * Converts a test's UTF-8 strings to the UTF-16 that the index takes, asks the index, and hands
 * the answer back as a number or UTF-8 text. The helpers work on whichever index is passed in and
 * keep nothing between calls.
 */
#include "crawlerstest/IndexQueries.h"

#include <variant>
#include <vector>

#include "index/CustomFields.h"
#include "platform/Utf16.h"

namespace Crawlers::testing {

using namespace IndexEngine;

std::int32_t CountMatches(TDesktopIndex& index, const std::string& query) {
    std::vector<std::int32_t> ids;
    if (!index.Search(platform::Utf8ToUtf16(query), &ids)) {
        return -1;
    }
    return static_cast<std::int32_t>(ids.size());
}

std::int32_t FindURI(TDesktopIndex& index, const std::string& uri) {
    return index.FindDocument(platform::PathToUtf16(uri));
}

std::string StoredFieldText(TDesktopIndex& index, std::int32_t id, std::int32_t fieldID,
                            const char* absent) {
    TDesktopIndexCustomFieldInfoDynArray values;
    std::string data;
    double date = 0;
    std::u16string uri;
    if (!index.GetDocumentFields(id, false, values, {fieldID}, data, false, date, uri)) {
        return absent;
    }
    // The first entry with the wanted id decides the result. If it is neither a number, a date nor
    // readable text, the answer is the same empty string as for a missing field, and later entries
    // are not tried.
    for (const auto& value : values) {
        if (value.fieldID != fieldID) {
            continue;
        }
        if (const auto* number = std::get_if<std::int32_t>(&value.value)) {
            return std::to_string(*number);
        }
        if (const auto* day = std::get_if<TDateValue>(&value.value)) {
            return std::to_string(day->days);
        }
        std::u16string text;
        if (GetStoredText(value.value, text)) {
            return platform::Utf16ToUtf8(text);
        }
        return {};
    }
    return {};
}

}  // namespace Crawlers::testing
