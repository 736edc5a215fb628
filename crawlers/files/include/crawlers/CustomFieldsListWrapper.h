// The custom-field list of a document under construction: raw values become the stored and
// indexed form that each field's definition asks for (a text with its keywords, an integer,
// a date).
// Not thread-safe: it belongs to the one operation that builds the document.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <variant>

#include "crawlers/KeywordExtractors.h"
#include "index/CustomFields.h"

namespace Crawlers {

// A raw value: a text, a whole number or a date-time (days since 1899-12-30).
using TFieldInput = std::variant<std::u16string, std::int64_t, IndexEngine::TDateValue>;

class TDesktopIndexCustomFieldsListWrapper : public IndexEngine::TDesktopIndexCustomFieldsList {
public:
    // wholeValueFields: the text fields whose value is indexed as one keyword.
    TDesktopIndexCustomFieldsListWrapper(
        const IndexEngine::TDesktopIndexCustomFieldsDefinitionsList& definitions,
        std::set<std::int32_t> wholeValueFields);

    // The index of the added value, or -1 when nothing was added: no such field, extraction
    // aborted, a date that does not convert. A text field takes its keywords from the
    // extractor (TMiniKeywordExtractor when null) over the value followed, when suffix is not
    // empty, by a blank and the suffix. An integer field takes a number clamped to 32 bits (a
    // text that is not a number adds nothing).
    std::int32_t AddField(std::int32_t fieldID, const TFieldInput& value,
                          TKeywordExtractorClass extractor = nullptr, bool fast = false,
                          IStopCheck* abort = nullptr, const std::u16string& suffix = {});

    const IndexEngine::TDesktopIndexCustomFieldsDefinitionsList& Definitions() const {
        return m_definitions;
    }

private:
    const IndexEngine::TDesktopIndexCustomFieldsDefinitionsList& m_definitions;
    const std::set<std::int32_t> m_wholeValueFields;
};

// A date text as a date-time: a number of days, or "yyyy-mm-dd" with an optional
// " hh:nn[:ss]" (or "T" between); false for anything else.
bool TextToDateTime(const std::u16string& text, double& value);

}  // namespace Crawlers
