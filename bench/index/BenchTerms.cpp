// The index's own word cutting and folding, applied as its chunk applies them to the document
// text (flags of the schema) and to the file name field.
#include "BenchTerms.h"

#include "app/IndexFieldSchema.h"
#include "index/CustomFields.h"
#include "index/IndexChunk.h"
#include "index/WordSeparators.h"
#include "platform/Utf16.h"

namespace IndexBench {

namespace {

using namespace IndexEngine;

constexpr std::int32_t kFileNameField = 4003;

struct Flags {
    std::uint32_t text = 0;
    std::uint32_t name = 0;
};

const Flags& SchemaFlags() {
    // The schema is built once, at the first call, and only the two flag values are kept; C++
    // makes this initialisation safe between threads.
    static const Flags flags = [] {
        Flags f;
        auto schema = App::CreateIndexFieldSchema();
        f.text = schema->GetFlags();
        const TDesktopIndexCustomFieldDefinition* name = schema->FindDefinition(kFileNameField);
        // A schema without the file name field gives flags of 0 instead of failing.
        f.name = name != nullptr ? name->flags : 0;
        return f;
    }();
    return flags;
}

std::vector<std::string> Terms(const std::u16string& text, std::uint32_t flags,
                               std::size_t maxLength) {
    TWideWords words;
    SplitWideTextIntoWords(text.data(), static_cast<std::int32_t>(text.size()), false, words);
    std::vector<std::string> terms;
    terms.reserve(words.size());
    for (std::u16string& word : words) {
        // The length is measured before folding, in UTF-16 units. A dropped word leaves no gap in
        // the list, so its neighbours become adjacent terms.
        if (word.empty() || word.size() > maxLength) {
            continue;
        }
        FoldIndexWord(word, flags);
        terms.push_back(platform::Utf16ToUtf8(word));
    }
    return terms;
}

}  // namespace

std::vector<std::string> TextTerms(const std::u16string& text) {
    // Text words longer than the index's content limit are dropped.
    return Terms(text, SchemaFlags().text, static_cast<std::size_t>(kMaxContentWordLength));
}

std::vector<std::string> NameTerms(const std::u16string& name) {
    // npos as the limit means that no word of a name is too long.
    return Terms(name, SchemaFlags().name, std::u16string::npos);
}

}  // namespace IndexBench
