// SQLite FTS5 as a benchmark engine: a contentless full-text table of the text and the name
// (the unicode61 tokenizer, no stemming) beside an ordinary table of location, size and date
// with indexes on each; write-ahead log with full syncs, a transaction per commit.
#include <sqlite3.h>

#include <stdexcept>

#include "BenchEngine.h"

namespace IndexBench {

namespace {

class Fts5Engine : public BenchEngine {
public:
    explicit Fts5Engine(const std::string& folder) : m_path(folder + "/fts5.db") {
        Open();
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=FULL");
        Exec("CREATE VIRTUAL TABLE body USING fts5(text, name, content='')");
        Exec(
            "CREATE TABLE docs(id INTEGER PRIMARY KEY, uri TEXT UNIQUE, size INTEGER, "
            "date REAL)");
        Exec("CREATE INDEX docs_size ON docs(size)");
        Exec("CREATE INDEX docs_date ON docs(date)");
        m_insertText = Prepare("INSERT INTO body(rowid, text, name) VALUES(?, ?, ?)");
        m_insertDoc = Prepare("INSERT INTO docs(id, uri, size, date) VALUES(?, ?, ?, ?)");
        Exec("BEGIN");
    }

    ~Fts5Engine() override { Close(); }

    void Add(const BenchDocument& doc) override {
        ++m_nextID;
        sqlite3_bind_int64(m_insertText, 1, m_nextID);
        sqlite3_bind_text(m_insertText, 2, doc.text.data(), static_cast<int>(doc.text.size()),
                          SQLITE_STATIC);
        sqlite3_bind_text(m_insertText, 3, doc.name.data(), static_cast<int>(doc.name.size()),
                          SQLITE_STATIC);
        Step(m_insertText);
        sqlite3_bind_int64(m_insertDoc, 1, m_nextID);
        sqlite3_bind_text(m_insertDoc, 2, doc.uri.data(), static_cast<int>(doc.uri.size()),
                          SQLITE_STATIC);
        sqlite3_bind_int(m_insertDoc, 3, doc.size);
        sqlite3_bind_double(m_insertDoc, 4, doc.date);
        Step(m_insertDoc);
    }

    void Commit() override {
        Exec("COMMIT");
        Exec("BEGIN");
    }

    void Reopen() override {
        if (sqlite3_get_autocommit(m_db) == 0) {
            Exec("COMMIT");
        }
        Close();
        Open();
        m_match = Prepare("SELECT rowid FROM body WHERE body MATCH ?");
        m_size = Prepare("SELECT id FROM docs WHERE size >= ?");
        m_date = Prepare("SELECT id FROM docs WHERE date >= ?");
    }

    std::string Describe(const BenchQuery& query) override {
        const auto quoted = [](const std::string& word) { return "\"" + word + "\""; };
        const auto& w = query.words;
        switch (query.queryClass) {
            case QueryClass::kWord:
                return "text : " + quoted(w[0]);
            case QueryClass::kAnd:
                return "text : (" + quoted(w[0]) + " AND " + quoted(w[1]) + ")";
            case QueryClass::kOr:
                return "text : (" + quoted(w[0]) + " OR " + quoted(w[1]) + ")";
            case QueryClass::kNot:
                return "text : (" + quoted(w[0]) + " NOT " + quoted(w[1]) + ")";
            case QueryClass::kPhrase:
                return "text : " + quoted(w[0] + " " + w[1]);
            case QueryClass::kPrefix:
                return "text : " + quoted(w[0]) + "*";
            case QueryClass::kName:
                return "name : " + quoted(w[0]) + "*";
            case QueryClass::kSize:
                return "size >= " + std::to_string(query.size);
            case QueryClass::kDate:
                return "date >= " + std::to_string(query.date);
        }
        return {};
    }

    std::int64_t Run(const BenchQuery& query, std::vector<std::int64_t>& ids) override {
        sqlite3_stmt* statement = m_match;
        if (query.queryClass == QueryClass::kSize) {
            statement = m_size;
            sqlite3_bind_int(statement, 1, query.size);
        } else if (query.queryClass == QueryClass::kDate) {
            statement = m_date;
            sqlite3_bind_double(statement, 1, query.date);
        } else {
            const std::string text = Describe(query);
            sqlite3_bind_text(statement, 1, text.data(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT);
        }
        ids.clear();
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            ids.push_back(sqlite3_column_int64(statement, 0) - 1);  // rowids count from 1
        }
        sqlite3_reset(statement);
        if (rc != SQLITE_DONE) {
            return -1;
        }
        return static_cast<std::int64_t>(ids.size());
    }

    void Close() override {
        for (sqlite3_stmt** statement : {&m_insertText, &m_insertDoc, &m_match, &m_size, &m_date}) {
            sqlite3_finalize(*statement);
            *statement = nullptr;
        }
        if (m_db != nullptr) {
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }

private:
    void Open() {
        if (sqlite3_open(m_path.c_str(), &m_db) != SQLITE_OK) {
            throw std::runtime_error("cannot open " + m_path);
        }
    }
    void Exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = error != nullptr ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error(std::string(sql) + ": " + message);
        }
    }
    sqlite3_stmt* Prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            throw std::runtime_error(std::string(sql) + ": " + sqlite3_errmsg(m_db));
        }
        return statement;
    }
    void Step(sqlite3_stmt* statement) {
        if (sqlite3_step(statement) != SQLITE_DONE) {
            throw std::runtime_error(std::string("insert: ") + sqlite3_errmsg(m_db));
        }
        sqlite3_reset(statement);
    }

    std::string m_path;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_insertText = nullptr;
    sqlite3_stmt* m_insertDoc = nullptr;
    sqlite3_stmt* m_match = nullptr;
    sqlite3_stmt* m_size = nullptr;
    sqlite3_stmt* m_date = nullptr;
    std::int64_t m_nextID = 0;
};

}  // namespace

std::unique_ptr<BenchEngine> CreateFts5Engine(const std::string& folder) {
    return std::make_unique<Fts5Engine>(folder);
}

}  // namespace IndexBench
