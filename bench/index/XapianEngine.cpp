// Xapian as a benchmark engine: the terms that our index makes of the text (with their
// positions) and of the name (under the term prefix "N"), so that both engines search the same
// words; the location as a unique "Q" term and the document data, size and date as sortable
// values; queries built as query objects, their words folded alike, run with boolean weights.
#include <xapian.h>

#include "BenchEngine.h"
#include "BenchTerms.h"
#include "platform/Utf16.h"

namespace IndexBench {

namespace {

constexpr Xapian::valueno kSizeSlot = 0;
constexpr Xapian::valueno kDateSlot = 1;

class XapianEngine : public BenchEngine {
public:
    explicit XapianEngine(const std::string& folder)
        : m_path(folder + "/xapian"),
          m_writer(std::make_unique<Xapian::WritableDatabase>(m_path, Xapian::DB_CREATE_OR_OPEN)) {}

    void Add(const BenchDocument& doc) override {
        Xapian::Document document;
        Xapian::termpos position = 0;
        for (const std::string& term : TextTerms(doc.wideText)) {
            document.add_posting(term, ++position);
        }
        for (const std::string& term : NameTerms(doc.wideName)) {
            document.add_term("N" + term);
        }
        document.add_boolean_term("Q" + doc.uri);
        document.set_data(doc.uri);
        document.add_value(kSizeSlot, Xapian::sortable_serialise(doc.size));
        document.add_value(kDateSlot, Xapian::sortable_serialise(doc.date));
        m_writer->add_document(document);
    }

    void Commit() override { m_writer->commit(); }

    void Reopen() override {
        if (m_writer) {
            m_writer->close();
            m_writer.reset();
        }
        m_reader.reset();
        m_reader = std::make_unique<Xapian::Database>(m_path);
    }

    std::string Describe(const BenchQuery& query) override {
        return BuildQuery(query).get_description();
    }

    std::int64_t Run(const BenchQuery& query, std::vector<std::int64_t>& ids) override {
        Xapian::Enquire enquire(*m_reader);
        enquire.set_query(BuildQuery(query));
        enquire.set_weighting_scheme(Xapian::BoolWeight());
        enquire.set_docid_order(Xapian::Enquire::ASCENDING);
        const Xapian::doccount all = m_reader->get_doccount();
        Xapian::MSet matches = enquire.get_mset(0, all, all);
        ids.clear();
        for (auto it = matches.begin(); it != matches.end(); ++it) {
            ids.push_back(static_cast<std::int64_t>(*it) - 1);  // docids count from 1
        }
        return static_cast<std::int64_t>(ids.size());
    }

    void Close() override {
        m_reader.reset();
        if (m_writer) {
            m_writer->close();
            m_writer.reset();
        }
    }

private:
    static Xapian::Query BuildQuery(const BenchQuery& query) {
        // A query word is one word of ASCII letters: one term, folded as the index folds it.
        const auto first = [](const std::vector<std::string>& folded) {
            return folded.empty() ? std::string() : folded[0];
        };
        std::vector<std::string> terms;
        for (const std::string& word : query.words) {
            const std::u16string wide = platform::Utf8ToUtf16(word);
            terms.push_back(query.queryClass == QueryClass::kName ? first(NameTerms(wide))
                                                                  : first(TextTerms(wide)));
        }
        switch (query.queryClass) {
            case QueryClass::kWord:
                return Xapian::Query(terms[0]);
            case QueryClass::kAnd:
                return Xapian::Query(Xapian::Query::OP_AND, Xapian::Query(terms[0]),
                                     Xapian::Query(terms[1]));
            case QueryClass::kOr:
                return Xapian::Query(Xapian::Query::OP_OR, Xapian::Query(terms[0]),
                                     Xapian::Query(terms[1]));
            case QueryClass::kNot:
                return Xapian::Query(Xapian::Query::OP_AND_NOT, Xapian::Query(terms[0]),
                                     Xapian::Query(terms[1]));
            case QueryClass::kPhrase:
                return Xapian::Query(Xapian::Query::OP_PHRASE, terms.begin(), terms.end());
            case QueryClass::kPrefix:
                return Xapian::Query(Xapian::Query::OP_WILDCARD, terms[0]);
            case QueryClass::kName:
                return Xapian::Query(Xapian::Query::OP_WILDCARD, "N" + terms[0]);
            case QueryClass::kSize:
                return Xapian::Query(Xapian::Query::OP_VALUE_GE, kSizeSlot,
                                     Xapian::sortable_serialise(query.size));
            case QueryClass::kDate:
                return Xapian::Query(Xapian::Query::OP_VALUE_GE, kDateSlot,
                                     Xapian::sortable_serialise(query.date));
        }
        return Xapian::Query();
    }

    std::string m_path;
    std::unique_ptr<Xapian::WritableDatabase> m_writer;
    std::unique_ptr<Xapian::Database> m_reader;
};

}  // namespace

std::unique_ptr<BenchEngine> CreateXapianEngine(const std::string& folder) {
    return std::make_unique<XapianEngine>(folder);
}

}  // namespace IndexBench
