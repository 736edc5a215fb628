// Our index as a benchmark engine: the program's field schema, the document text cut into words
// by the index's word separators as the index reads it, the fields FileDate, FileSize and
// FileName, queries in the query language.
#include <cstdlib>
#include <stdexcept>

#include "BenchEngine.h"
#include "app/IndexFieldSchema.h"
#include "index/CustomFieldClause.h"
#include "index/DesktopIndex.h"
#include "index/KeywordSources.h"
#include "index/LexiconLibrary.h"
#include "index/WordSeparators.h"
#include "platform/Utf16.h"

namespace IndexBench {

namespace {

using namespace IndexEngine;

constexpr std::int32_t kFileDateField = 4000;
constexpr std::int32_t kFileSizeField = 4001;
constexpr std::int32_t kFileNameField = 4003;

// The words of a text, cut by the index's own word separators.
vcl::IPtr<IDesktopIndexStringsAdapter> SplitIntoWords(const std::u16string& text) {
    TWideWords words;
    SplitWideTextIntoWords(text.data(), static_cast<std::int32_t>(text.size()), false, words);
    return vcl::IPtr<IDesktopIndexStringsAdapter>(
        new TDesktopIndexWideStringListAdapter(std::move(words)));
}

// The words of a document's text handed over one by one as the text is read, each cut at the
// index's word separators as SplitWideTextIntoWords cuts them, into the caller's buffer.
class TextWordSource : public TDesktopIndexKeywordSourceBaseWide {
public:
    explicit TextWordSource(const std::u16string& text)
        : m_text(text), m_separators(GetDefaultWordSeparators()) {}

    bool ReadWide(std::u16string& piece) override {
        const std::size_t length = m_text.size();
        while (m_at < length && m_separators.IsSeparator(m_text[m_at])) {
            ++m_at;
        }
        const std::size_t start = m_at;
        while (m_at < length && !m_separators.IsSeparator(m_text[m_at])) {
            ++m_at;
        }
        piece.assign(m_text, start, m_at - start);
        return m_at > start;
    }

private:
    const std::u16string& m_text;
    const TDesktopIndexWordSeparatorsList& m_separators;
    std::size_t m_at = 0;
};

class DesktopIndexEngine : public BenchEngine {
public:
    explicit DesktopIndexEngine(const std::string& folder) : m_folder(folder + "/Index") {
        // A saved build's folder may be given, to measure it beside this one.
        const char* saved = std::getenv("BENCH_LEXICON_DIR");
        LexiconLibrary::SetFolder(saved != nullptr && *saved != 0 ? saved : BENCH_LEXICON_DIR);
        LexiconLibrary::EnsureLoaded();
        Open();
    }

    void Add(const BenchDocument& doc) override {
        const std::u16string& name = doc.wideName;
        TDesktopIndexCustomFieldsList fields;
        fields.AddValue(kFileDateField, kDateKind, TDateValue{doc.date});
        fields.AddValue(kFileSizeField, kIntegerKind, doc.size);
        fields.AddValue(kFileNameField, kTextKind,
                        vcl::IPtr<vcl::IInterface>(
                            new TDesktopIndexStringCustomField(name, SplitIntoWords(name))));
        TextWordSource source(doc.wideText);
        if (m_index->AddDocument(doc.wideURI, nullptr, doc.date, 0, &fields, &source, nullptr) <
            0) {
            throw std::runtime_error("the index refused " + doc.uri);
        }
    }

    void Commit() override { m_index->Commit(); }

    void Reopen() override {
        m_index.reset();
        Open();
    }

    std::string Describe(const BenchQuery& query) override {
        const auto quoted = [](const std::string& word) { return "\"" + word + "\""; };
        const auto& w = query.words;
        switch (query.queryClass) {
            case QueryClass::kWord:
                return quoted(w[0]);
            case QueryClass::kAnd:
                return quoted(w[0]) + " " + quoted(w[1]);
            case QueryClass::kOr:
                return quoted(w[0]) + " OR " + quoted(w[1]);
            case QueryClass::kNot:
                return quoted(w[0]) + " -" + quoted(w[1]);
            case QueryClass::kPhrase:
                return quoted(w[0] + " " + w[1]);
            case QueryClass::kPrefix:
                return w[0];  // a bare word of three or more letters is a prefix search
            case QueryClass::kName:
                return "@FileName=" + w[0];  // a prefix search: the field has short prefixes
            case QueryClass::kSize:
                return "@FileSize>=" + std::to_string(query.size);
            case QueryClass::kDate:
                return "@FileDate>=\"" + FormatShortDate(query.date) + "\"";
        }
        return {};
    }

    std::int64_t Run(const BenchQuery& query, std::vector<std::int64_t>& ids) override {
        if (!m_index->Search(platform::Utf8ToUtf16(Describe(query)), &m_found)) {
            return -1;
        }
        ids.assign(m_found.begin(), m_found.end());
        return static_cast<std::int64_t>(ids.size());
    }

    void Close() override { m_index.reset(); }

private:
    void Open() {
        m_index = std::make_unique<TDesktopIndex>(m_folder, App::CreateIndexFieldSchema(), 0);
    }

    std::string m_folder;
    std::unique_ptr<TDesktopIndex> m_index;
    std::vector<std::int32_t> m_found;
};

}  // namespace

std::unique_ptr<BenchEngine> CreateDesktopIndexEngine(const std::string& folder) {
    return std::make_unique<DesktopIndexEngine>(folder);
}

}  // namespace IndexBench
