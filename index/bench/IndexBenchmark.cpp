// Indexing and query benchmark of the desktop index against Xapian and SQLite FTS5 on one
// deterministic corpus: words of the system word list drawn with a Zipf distribution, a date, a
// size and a name per document, committed every 1,000 documents. Each engine runs in a child
// process of its own, so that its peak memory is its own. Prints documents per second, index
// bytes per corpus byte, peak memory, and query latencies (median, 99th percentile).
// Usage: index_benchmark [N ...] (default 10000 100000); the word list is /usr/share/dict/words.
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xapian.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "index/DesktopIndex.h"
#include "index/LexiconLibrary.h"
#include "index/QueryDateSettings.h"
#include "platform/Utf16.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace IndexEngine;

// ---- the corpus ----

struct Rng {
    // Must not be zero: shifts and XORs of zero give zero, so the generator would return nothing
    // else. The seeds used here are fixed and non-zero, so every run draws the same sequence.
    std::uint64_t state;
    std::uint64_t Next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    // The shift keeps the upper 53 bits, as many as a double holds exactly, and the divisor is
    // 2^53, so the result lies in [0, 1) and never reaches 1.
    double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
};

// The two vectors run in parallel: cumulative[i] is the sum of the weights of words 0 to i.
// LoadWords fills both, and Draw needs them non-empty.
struct Corpus {
    std::vector<std::string> words;
    std::vector<double> cumulative;  // Zipf weights 1/rank
    std::size_t Draw(Rng& rng) const {
        // Scales to the total weight, then finds the first running sum that is not below u. With
        // three words the sums are 1, 1.5 and 1.83; a Unit of 0.6 gives u = 1.1, which picks index
        // 1. As u never exceeds the last sum, the index stays in range.
        double u = rng.Unit() * cumulative.back();
        return static_cast<std::size_t>(std::lower_bound(cumulative.begin(), cumulative.end(), u) -
                                        cumulative.begin());
    }
};

struct Doc {
    std::string text;
    std::string name;
    // MakeDocs draws it from 0 to 9,999,999; the thresholds of the size queries are chosen to suit
    // that range.
    std::int32_t size;
    double date;  // days since 1899-12-30
};

// Returns false when no word is left, which also covers a word list that can't be opened, as
// getline then fails at once.
bool LoadWords(Corpus& corpus) {
    std::ifstream in("/usr/share/dict/words");
    std::string line;
    while (std::getline(in, line)) {
        // Only plain lower-case ASCII words pass, so they can go into the query texts of all three
        // engines without escaping, and no engine's case folding changes what matches.
        if (line.size() >= 2 &&
            std::all_of(line.begin(), line.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
            corpus.words.push_back(line);
        }
    }
    if (corpus.words.empty()) {
        return false;
    }
    // A Fisher-Yates shuffle with a fixed seed. Without it a word's rank, and so its frequency,
    // would follow the order of the list, and an alphabetical list would make the words at its
    // start the common ones. The loop's start of size - 1 relies on the check for an empty list
    // above.
    Rng shuffle{0x9E3779B97F4A7C15ull};
    for (std::size_t i = corpus.words.size() - 1; i > 0; --i) {
        std::swap(corpus.words[i], corpus.words[shuffle.Next() % (i + 1)]);
    }
    double sum = 0;
    for (std::size_t rank = 1; rank <= corpus.words.size(); ++rank) {
        sum += 1.0 / static_cast<double>(rank);
        corpus.cumulative.push_back(sum);
    }
    return true;
}

std::vector<Doc> MakeDocs(const Corpus& corpus, std::int32_t n) {
    // The documents are drawn one after another from one fixed seed, so a smaller corpus is the
    // beginning of a larger one.
    Rng rng{12345};
    std::vector<Doc> docs(static_cast<std::size_t>(n));
    for (Doc& doc : docs) {
        // 50 to 399 words.
        const std::size_t length = 50 + rng.Next() % 350;
        for (std::size_t i = 0; i < length; ++i) {
            doc.text += (i > 0 ? " " : "") + corpus.words[corpus.Draw(rng)];
        }
        doc.name = corpus.words[rng.Next() % corpus.words.size()];
        doc.size = static_cast<std::int32_t>(rng.Next() % 10000000);
        // Whole days from 36000 to 38999; MakeQueries takes its date thresholds from the last
        // hundred of them.
        doc.date = 36000 + static_cast<double>(rng.Next() % 3000);
    }
    return docs;
}

// ---- queries ----

enum QueryKind { kSingle, kAnd, kOr, kNot, kPhrase, kPrefix, kSize, kDate, kKinds };
// Indexed by QueryKind, so the order must follow the enum.
const char* const kKindNames[] = {"single", "AND",    "OR",          "NOT",
                                  "phrase", "prefix", "@FileSize>=", "@FileDate>="};

struct Query {
    QueryKind kind;
    std::string a;
    std::string b;
    // The lower bound for kSize and kDate; 0 and unused for the other kinds.
    std::int32_t number;
};

// Makes 100 queries of each kind, grouped by kind, and all engines get the same list, so their
// match totals can be compared.
std::vector<Query> MakeQueries(const Corpus& corpus, const std::vector<Doc>& docs) {
    Rng rng{777};
    std::vector<Query> queries;
    for (int kind = 0; kind < kKinds; ++kind) {
        for (int i = 0; i < 100; ++i) {
            // Both words are drawn for every kind, even where they go unused. Members in braces
            // are evaluated from left to right, so a gets its word before b, whatever the
            // compiler.
            Query q{static_cast<QueryKind>(kind), corpus.words[corpus.Draw(rng)],
                    corpus.words[corpus.Draw(rng)], 0};
            if (kind == kPhrase) {
                // Two neighbours of a document, so that phrases find something.
                const Doc& doc = docs[rng.Next() % docs.size()];
                // The search starts in the first half of the text, so that with at least 50 words
                // there are more words after the space found. In "ab cd ef" with at = 2 and end =
                // 5, a becomes "cd" and b "ef"; no space follows "ef", so end2 is npos and b takes
                // the rest of the text.
                std::size_t at = doc.text.find(' ', rng.Next() % (doc.text.size() / 2));
                std::size_t end = doc.text.find(' ', at + 1);
                std::size_t end2 = doc.text.find(' ', end + 1);
                q.a = doc.text.substr(at + 1, end - at - 1);
                q.b = doc.text.substr(
                    end + 1, end2 == std::string::npos ? std::string::npos : end2 - end - 1);
            } else if (kind == kPrefix) {
                // A two-letter word stays whole.
                q.a = q.a.substr(0, std::min<std::size_t>(q.a.size(), 3));
            } else if (kind == kSize) {
                // Thresholds from 9,000,000 to 9,999,999 against sizes spread evenly below
                // 10,000,000: a query matches at most about a tenth of the documents.
                q.number = static_cast<std::int32_t>(9000000 + rng.Next() % 1000000);
            } else if (kind == kDate) {
                // Thresholds from 38900 to 38999, so a query covers between 1 and 100 of the 3,000
                // possible days, about 3 percent of the documents at most.
                q.number = static_cast<std::int32_t>(38900 + rng.Next() % 100);
            }
            queries.push_back(q);
        }
    }
    return queries;
}

// ---- engines ----

struct Result {
    // Indexing time alone, with the commits; the queries are timed one by one in latencies.
    double seconds = 0;
    std::uint64_t indexBytes = 0;
    std::uint64_t matches = 0;
    // One list per query kind, in microseconds.
    std::vector<double> latencies[kKinds];
};

// Adds up the lengths of the files, not the disk blocks they take. Call it after the last commit,
// or data still in memory is missed.
std::uint64_t FolderBytes(const std::string& folder) {
    std::uint64_t total = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            total += entry.file_size();
        }
    }
    return total;
}

// run must carry out the query, read all its results and return their number. The time therefore
// includes building the query text and fetching the matches, for each engine alike.
template <typename Run>
void TimeQueries(const std::vector<Query>& queries, Result& result, Run run) {
    for (const Query& q : queries) {
        auto start = Clock::now();
        result.matches += run(q);
        result.latencies[q.kind].push_back(
            std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
}

void RunOurs(const std::vector<Doc>& docs, const std::vector<Query>& queries,
             const std::string& folder, Result& result) {
    // The numbers given to AddDefinition are the keys under which AddValue files the values below,
    // and the names are what the @ queries refer to; a change on one side needs the same on the
    // other.
    auto defs = std::make_unique<TDesktopIndexCustomFieldsDefinitionsList>();
    defs->SetFlags(0xC0001);
    defs->AddDefinition(4000, "FileDate", kDateKind, 0x1, true, true, false);
    defs->AddDefinition(4001, "FileSize", kIntegerKind, 0x1, true, true, false);
    defs->AddDefinition(4003, "FileName", kTextKind, 0x50001, true, true, false);
    TDesktopIndex index(folder, std::move(defs), 0);
    class Source : public TDesktopIndexKeywordSourceBaseWide {
    public:
        // Keeps a reference, so the document's text must outlive the source; here it belongs to
        // docs, which outlives the whole run.
        explicit Source(const std::string& text) : m_text(text) {}
        // Hands out one word per call and false with an empty word at the end. For "ab cd" the
        // first call returns "ab" and stops at 2; the second skips the space, finds no other and
        // takes "cd" up to the text's end at 5; the third returns false.
        bool ReadWide(std::u16string& word) override {
            while (m_at < m_text.size() && m_text[m_at] == ' ') {
                ++m_at;
            }
            if (m_at >= m_text.size()) {
                word.clear();
                return false;
            }
            std::size_t end = m_text.find(' ', m_at);
            end = end == std::string::npos ? m_text.size() : end;
            word = platform::Utf8ToUtf16(std::string_view(m_text).substr(m_at, end - m_at));
            m_at = end;
            return true;
        }

    private:
        const std::string& m_text;
        std::size_t m_at = 0;
    };
    auto start = Clock::now();
    for (std::size_t i = 0; i < docs.size(); ++i) {
        const Doc& doc = docs[i];
        TDesktopIndexCustomFieldsList fields;
        fields.AddValue(4000, kDateKind, TDateValue{doc.date});
        fields.AddValue(4001, kIntegerKind, doc.size);
        std::u16string name = platform::Utf8ToUtf16(doc.name);
        // The name goes in twice: whole as the field's value, and as a list of words, here with
        // the name as its single entry.
        vcl::IPtr<IDesktopIndexStringsAdapter> words(
            new TDesktopIndexWideStringListAdapter({name}));
        fields.AddValue(
            4003, kTextKind,
            vcl::IPtr<vcl::IInterface>(new TDesktopIndexStringCustomField(name, words)));
        Source source(doc.text);
        // The running number makes each path unique, so no two documents share one.
        index.AddDocument(u"/corpus/" + platform::Utf8ToUtf16(std::to_string(i)), nullptr, doc.date,
                          0, &fields, &source, nullptr);
        if ((i + 1) % 1000 == 0) {
            index.Commit();
        }
    }
    // Takes in the documents after the last full thousand: with 2,500 documents the loop commits
    // at 1,000 and 2,000, and this call adds the other 500. It belongs to the measured time.
    index.Commit();
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    result.indexBytes = FolderBytes(folder);
    // Declared outside the lambda so that its memory is reused from query to query.
    std::vector<std::int32_t> ids;
    TimeQueries(queries, result, [&](const Query& q) -> std::uint64_t {
        std::string text;
        switch (q.kind) {
            case kSingle:
                text = "\"" + q.a + "\"";
                break;
            case kAnd:
                // Two quoted words side by side stand for AND; there is no operator between them.
                text = "\"" + q.a + "\" \"" + q.b + "\"";
                break;
            case kOr:
                text = "\"" + q.a + "\" OR \"" + q.b + "\"";
                break;
            case kNot:
                text = "\"" + q.a + "\" NOT \"" + q.b + "\"";
                break;
            case kPhrase:
                text = "\"" + q.a + " " + q.b + "\"";
                break;
            case kPrefix:
                // Left without quotes, unlike the words of the other kinds.
                text = q.a;
                break;
            case kSize:
                text = "@FileSize>=" + std::to_string(q.number);
                break;
            case kDate: {
                int y = 0;
                int m = 0;
                int d = 0;
                // The field is queried by calendar date, so the day number is converted first:
                // 38900, counted from 1899-12-30, gives "2006-07-02".
                DecodeDate(q.number, y, m, d);
                char buffer[32];
                std::snprintf(buffer, sizeof buffer, "@FileDate>=\"%04d-%02d-%02d\"", y, m, d);
                text = buffer;
                break;
            }
            default:
                break;
        }
        // Keeps the previous query's ids out of the count.
        ids.clear();
        index.Search(platform::Utf8ToUtf16(text), &ids);
        return ids.size();
    });
}

void RunXapian(const std::vector<Doc>& docs, const std::vector<Query>& queries,
               const std::string& folder, Result& result) {
    auto start = Clock::now();
    {
        // The inner block destroys the writer before the clock stops and the folder is measured,
        // so closing the database counts as indexing and the size is that of a closed database.
        Xapian::WritableDatabase db(folder, Xapian::DB_CREATE_OR_OVERWRITE);
        // No stemmer is set, so the words are indexed as they stand and the bare terms of the
        // queries below match them exactly.
        Xapian::TermGenerator generator;
        for (std::size_t i = 0; i < docs.size(); ++i) {
            const Doc& doc = docs[i];
            Xapian::Document xdoc;
            generator.set_document(xdoc);
            generator.index_text(doc.text);
            // The capital N keeps names apart from the words of the text, which are all lower
            // case; otherwise a text query would also find documents by their name.
            xdoc.add_boolean_term("N" + doc.name);
            // Slot 0 holds the size and slot 1 the date, and the range queries below use the same
            // numbers. Value ranges compare bytes, so the serialised form is needed for byte order
            // to agree with numeric order.
            xdoc.add_value(0, Xapian::sortable_serialise(doc.size));
            xdoc.add_value(1, Xapian::sortable_serialise(doc.date));
            db.add_document(xdoc);
            if ((i + 1) % 1000 == 0) {
                db.commit();
            }
        }
        db.commit();
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    result.indexBytes = FolderBytes(folder);
    Xapian::Database db(folder);
    Xapian::Enquire enquire(db);
    // Boolean weights and document order turn off relevance ranking, so the engine does the same
    // work as the others: all matches, in order of id.
    enquire.set_weighting_scheme(Xapian::BoolWeight());
    enquire.set_docid_order(Xapian::Enquire::ASCENDING);
    TimeQueries(queries, result, [&](const Query& q) -> std::uint64_t {
        Xapian::Query query;
        switch (q.kind) {
            case kSingle:
                query = Xapian::Query(q.a);
                break;
            case kAnd:
                query =
                    Xapian::Query(Xapian::Query::OP_AND, Xapian::Query(q.a), Xapian::Query(q.b));
                break;
            case kOr:
                query = Xapian::Query(Xapian::Query::OP_OR, Xapian::Query(q.a), Xapian::Query(q.b));
                break;
            case kNot:
                query = Xapian::Query(Xapian::Query::OP_AND_NOT, Xapian::Query(q.a),
                                      Xapian::Query(q.b));
                break;
            case kPhrase: {
                std::vector<Xapian::Query> terms{Xapian::Query(q.a), Xapian::Query(q.b)};
                // A window of 2 for two terms means directly adjacent and in this order.
                query = Xapian::Query(Xapian::Query::OP_PHRASE, terms.begin(), terms.end(), 2);
                break;
            }
            case kPrefix:
                // Takes the text as the beginning of a term, so no star is added.
                query = Xapian::Query(Xapian::Query::OP_WILDCARD, q.a);
                break;
            case kSize:
                query = Xapian::Query(Xapian::Query::OP_VALUE_GE, 0,
                                      Xapian::sortable_serialise(q.number));
                break;
            case kDate:
                query = Xapian::Query(Xapian::Query::OP_VALUE_GE, 1,
                                      Xapian::sortable_serialise(q.number));
                break;
            default:
                break;
        }
        enquire.set_query(query);
        // Asks for as many results as there are documents, so that no match is cut off.
        Xapian::MSet mset = enquire.get_mset(0, db.get_doccount());
        std::uint64_t n = 0;
        // Walks through the results instead of asking for their number, as the other engines
        // deliver each match too.
        for (auto it = mset.begin(); it != mset.end(); ++it) {
            ++n;
        }
        return n;
    });
}

// Reports a failure on stderr and carries on. The message is allocated by SQLite and must be freed
// with sqlite3_free.
void Exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", error != nullptr ? error : "?");
        sqlite3_free(error);
    }
}

void RunSqlite(const std::vector<Doc>& docs, const std::vector<Query>& queries,
               const std::string& folder, Result& result) {
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/fts.db";
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // FTS5 keeps its own copy of the text by default, so the index size measured below includes
    // the documents themselves.
    Exec(db, "CREATE VIRTUAL TABLE docs USING fts5(body, name)");
    Exec(db, "CREATE TABLE meta(id INTEGER PRIMARY KEY, size INTEGER, date REAL)");
    // Both indexes exist before the first insert, so the cost of keeping them up to date is part
    // of the indexing time.
    Exec(db, "CREATE INDEX meta_size ON meta(size)");
    Exec(db, "CREATE INDEX meta_date ON meta(date)");
    sqlite3_stmt* addDoc = nullptr;
    sqlite3_stmt* addMeta = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO docs(rowid, body, name) VALUES(?, ?, ?)", -1, &addDoc,
                       nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO meta(id, size, date) VALUES(?, ?, ?)", -1, &addMeta,
                       nullptr);
    auto start = Clock::now();
    // Without an open transaction each INSERT would be committed on its own, which is far slower
    // and unlike the batches of the other engines.
    Exec(db, "BEGIN");
    for (std::size_t i = 0; i < docs.size(); ++i) {
        const Doc& doc = docs[i];
        // The same number serves as rowid in docs and as id in meta, which ties the two rows of a
        // document together; it starts at 1.
        sqlite3_bind_int64(addDoc, 1, static_cast<sqlite3_int64>(i + 1));
        // SQLITE_STATIC makes no copy; that holds because docs stays unchanged until the statement
        // has run.
        sqlite3_bind_text(addDoc, 2, doc.text.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(addDoc, 3, doc.name.c_str(), -1, SQLITE_STATIC);
        sqlite3_step(addDoc);
        // A statement that has been stepped must be reset before it can take new values.
        sqlite3_reset(addDoc);
        sqlite3_bind_int64(addMeta, 1, static_cast<sqlite3_int64>(i + 1));
        sqlite3_bind_int(addMeta, 2, doc.size);
        sqlite3_bind_double(addMeta, 3, doc.date);
        sqlite3_step(addMeta);
        sqlite3_reset(addMeta);
        if ((i + 1) % 1000 == 0) {
            Exec(db, "COMMIT");
            // Opens the next batch at once, so that a transaction is always open for the inserts
            // that follow and for the last COMMIT after the loop.
            Exec(db, "BEGIN");
        }
    }
    Exec(db, "COMMIT");
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    result.indexBytes = FolderBytes(folder);
    sqlite3_stmt* match = nullptr;
    sqlite3_stmt* bySize = nullptr;
    sqlite3_stmt* byDate = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid FROM docs WHERE docs MATCH ? ORDER BY rowid", -1, &match,
                       nullptr);
    sqlite3_prepare_v2(db, "SELECT id FROM meta WHERE size >= ? ORDER BY id", -1, &bySize, nullptr);
    sqlite3_prepare_v2(db, "SELECT id FROM meta WHERE date >= ? ORDER BY id", -1, &byDate, nullptr);
    TimeQueries(queries, result, [&](const Query& q) -> std::uint64_t {
        sqlite3_stmt* statement = match;
        std::string text;
        switch (q.kind) {
            case kSingle:
                // The column filter is needed because name is indexed in the same table; without
                // it names would match too.
                text = "body:\"" + q.a + "\"";
                break;
            case kAnd:
                text = "body:\"" + q.a + "\" AND body:\"" + q.b + "\"";
                break;
            case kOr:
                text = "body:\"" + q.a + "\" OR body:\"" + q.b + "\"";
                break;
            case kNot:
                text = "body:\"" + q.a + "\" NOT body:\"" + q.b + "\"";
                break;
            case kPhrase:
                text = "body:\"" + q.a + " " + q.b + "\"";
                break;
            case kPrefix:
                // The star stands outside any quotes, where FTS5 reads it as a prefix search.
                text = "body:" + q.a + "*";
                break;
            case kSize:
                statement = bySize;
                break;
            case kDate:
                statement = byDate;
                break;
            default:
                break;
        }
        if (statement == match) {
            // SQLite copies the text here, since the binding outlasts the lambda's local string.
            sqlite3_bind_text(statement, 1, text.c_str(), -1, SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int(statement, 1, q.number);
        }
        std::uint64_t n = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            ++n;
        }
        // Ends the read and makes the statement ready for the next query's value.
        sqlite3_reset(statement);
        return n;
    });
    // The statements must go before the connection: sqlite3_close refuses to close while any are
    // left.
    sqlite3_finalize(addDoc);
    sqlite3_finalize(addMeta);
    sqlite3_finalize(match);
    sqlite3_finalize(bySize);
    sqlite3_finalize(byDate);
    sqlite3_close(db);
}

// ---- running and reporting ----

struct Report {
    // Sent through a pipe as raw bytes, so it may hold only plain values: no strings, vectors or
    // pointers.
    double docsPerSecond;
    double bytesPerCorpusByte;
    // Filled in by the parent after the child has ended; the child sends 0.
    double peakMB;
    double median[kKinds];
    double p99[kKinds];
    std::uint64_t matches;
};

// Nearest-rank percentile on a sorted copy. With 100 values, 0.5 gives index 49, the 50th
// smallest, and 0.99 gives index 98. An empty list gives 0.
double Percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    std::size_t at =
        static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size()))) - 1;
    return values[std::min(at, values.size() - 1)];
}

// The resident set of this process in megabytes.
double ResidentMB() {
    // The first two numbers are the total and the resident size in pages: 25,600 resident pages of
    // 4,096 bytes give 100 MB. If the file can't be read, the result is 0.
    std::ifstream statm("/proc/self/statm");
    double pages = 0;
    double resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Runs one engine in a child process; the report comes back through a pipe. The peak memory is
// the child's peak resident set less what it shares of the parent (the corpus) at the fork.
bool RunEngine(const std::function<void(Result&)>& engine, std::uint64_t corpusBytes,
               std::size_t documents, Report& report) {
    int fds[2];
    if (::pipe(fds) != 0) {
        return false;
    }
    // Must be read before the fork, as it stands for the memory that the child starts with.
    const double parentMB = ResidentMB();
    const pid_t child = ::fork();
    // The child inherits the documents and queries through the fork, so nothing is built anew. It
    // leaves by _exit, which skips the flushing of stdio buffers, so output the parent has not yet
    // written is not printed twice.
    if (child == 0) {
        ::close(fds[0]);
        Result result;
        engine(result);
        Report r{};
        r.docsPerSecond = static_cast<double>(documents) / result.seconds;
        r.bytesPerCorpusByte =
            static_cast<double>(result.indexBytes) / static_cast<double>(corpusBytes);
        for (int k = 0; k < kKinds; ++k) {
            r.median[k] = Percentile(result.latencies[k], 0.5);
            r.p99[k] = Percentile(result.latencies[k], 0.99);
        }
        r.matches = result.matches;
        // The report is far smaller than a pipe's buffer, so it goes out in one piece without
        // waiting for the reader.
        ssize_t ignored = ::write(fds[1], &r, sizeof r);
        (void)ignored;
        ::_exit(0);
    }
    ::close(fds[1]);
    // Waits until the child reports or ends. The parent has closed its own write end, so a child
    // that dies first gives end of file, and ok becomes false instead of the read blocking for
    // ever.
    const bool ok = ::read(fds[0], &report, sizeof report) == static_cast<ssize_t>(sizeof report);
    ::close(fds[0]);
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    // Comes after the read, which overwrites the whole report. Linux gives ru_maxrss in kilobytes,
    // hence the single division.
    report.peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0 - parentMB;
    if (WIFSIGNALED(status)) {
        std::fprintf(stderr, "engine killed by signal %d\n", WTERMSIG(status));
    }
    // A full report is not enough: the child must also have exited normally with code 0. An
    // exception that leaves the engine ends the child by a signal and counts as failed.
    return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::int32_t> sizes;
    for (int i = 1; i < argc; ++i) {
        sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty()) {
        sizes = {10000, 100000};
    }
    // Compared exactly, with case. An engine left out is not run and appears as failed in the
    // table, with zeros in the latencies.
    const char* only = std::getenv("INDEX_BENCHMARK_ONLY");  // "ours", "xapian" or "sqlite"
    auto wanted = [only](const char* engine) {
        return only == nullptr || std::strcmp(only, engine) == 0;
    };
    Corpus corpus;
    if (!LoadWords(corpus)) {
        std::fprintf(stderr, "no word list at /usr/share/dict/words (Debian package wamerican)\n");
        return 1;
    }
    char exe[4096];
    // readlink adds no terminating zero, so the string is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    // The fallback has a slash so that cutting at the last one still works: "./x" leaves ".", the
    // current folder.
    std::string folder = n > 0 ? std::string(exe, static_cast<std::size_t>(n)) : std::string("./x");
    // Set in the parent before any fork, so that the child running the index inherits it.
    LexiconLibrary::SetFolder(folder.substr(0, folder.rfind('/')));
    const std::string work = (std::filesystem::temp_directory_path() / "index-benchmark").string();
    for (std::int32_t size : sizes) {
        // Clears what an earlier size or an aborted run left behind, which would otherwise count
        // in the index sizes.
        std::filesystem::remove_all(work);
        const std::vector<Doc> docs = MakeDocs(corpus, size);
        const std::vector<Query> queries = MakeQueries(corpus, docs);
        std::uint64_t corpusBytes = 0;
        for (const Doc& doc : docs) {
            // The spaces between words count, as they are part of the text.
            corpusBytes += doc.text.size() + doc.name.size();
        }
        const char* names[3] = {"ours", "Xapian", "SQLite FTS5"};
        Report reports[3] = {};
        std::filesystem::create_directories(work);
        // The entries are evaluated in order and RunEngine waits for its child, so the engines run
        // one after another and do not compete for processor or disk.
        bool ok[3] = {
            wanted("ours") &&
                RunEngine([&](Result& r) { RunOurs(docs, queries, work + "/ours", r); },
                          corpusBytes, docs.size(), reports[0]),
            wanted("xapian") &&
                RunEngine([&](Result& r) { RunXapian(docs, queries, work + "/xapian", r); },
                          corpusBytes, docs.size(), reports[1]),
            wanted("sqlite") &&
                RunEngine([&](Result& r) { RunSqlite(docs, queries, work + "/sqlite", r); },
                          corpusBytes, docs.size(), reports[2]),
        };
        std::printf("N = %d documents, %.1f MB of text\n", size,
                    static_cast<double>(corpusBytes) / 1e6);
        std::printf("%-12s %12s %14s %10s %12s\n", "engine", "docs/s", "index/corpus", "peak MB",
                    "matches");
        for (int e = 0; e < 3; ++e) {
            if (!ok[e]) {
                std::printf("%-12s failed\n", names[e]);
                continue;
            }
            std::printf("%-12s %12.0f %14.2f %10.1f %12llu\n", names[e], reports[e].docsPerSecond,
                        reports[e].bytesPerCorpusByte, reports[e].peakMB,
                        static_cast<unsigned long long>(reports[e].matches));
        }
        std::printf("query latency in microseconds, median / 99th percentile (ours / other)\n");
        std::printf("%-12s %20s %20s %20s %10s %10s\n", "query", names[0], names[1], names[2],
                    "vs Xap.", "vs FTS5");
        for (int k = 0; k < kKinds; ++k) {
            // The last two columns divide our median by the other engine's, so below 1 means ours
            // is faster. The lower limit of 1e-9 avoids a division by zero when an engine has no
            // latencies.
            std::printf("%-12s %9.0f /%9.0f %9.0f /%9.0f %9.0f /%9.0f %10.2f %10.2f\n",
                        kKindNames[k], reports[0].median[k], reports[0].p99[k],
                        reports[1].median[k], reports[1].p99[k], reports[2].median[k],
                        reports[2].p99[k],
                        reports[0].median[k] / std::max(reports[1].median[k], 1e-9),
                        reports[0].median[k] / std::max(reports[2].median[k], 1e-9));
        }
        // For speed a ratio above 1 favours ours, for index size one below 1.
        std::printf(
            "indexing speed ours / Xapian %.2f, / FTS5 %.2f; index size ours / Xapian %.2f, / FTS5 "
            "%.2f\n\n",
            reports[0].docsPerSecond / reports[1].docsPerSecond,
            reports[0].docsPerSecond / reports[2].docsPerSecond,
            reports[0].bytesPerCorpusByte / reports[1].bytesPerCorpusByte,
            reports[0].bytesPerCorpusByte / reports[2].bytesPerCorpusByte);
        // Shows each size's results as soon as they are there, even when the output goes to a
        // file, and leaves the buffer empty for the next forks.
        std::fflush(stdout);
    }
    std::filesystem::remove_all(work);
    return 0;
}
