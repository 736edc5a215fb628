// The Mork database reader: folder summaries, address books and the browser history of the
// Mozilla family are text files of dictionaries, tables, rows and cells; the reader reads one
// in one pass over a buffer and gives its tables, their rows and each row's cells as (column
// id, text) pairs, with the names of the columns. CR, LF and CR LF line ends are all read.
// Not thread-safe: a reader belongs to one thread; the stop flag may be set from another.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Zem/EscapeString.h"
#include "Zem/StateMachine.h"

namespace Readers {

struct TColumnRecord {
    std::int32_t Id = 0;
    std::string Text;
};

// Records in the order added; Find sorts them by id, then text, on first use after a change.
class TColumnRecordList {
public:
    void Add(std::int32_t id, std::string text);
    // The text of the first record with that id.
    bool Find(std::int32_t id, std::string& text);
    // The first record with that id in the order added, or null (no sorting).
    TColumnRecord* FindInOrder(std::int32_t id);
    const std::vector<TColumnRecord>& Records() const { return m_records; }
    std::size_t Count() const { return m_records.size(); }
    bool Sorted() const { return m_sorted; }

private:
    std::vector<TColumnRecord> m_records;
    bool m_sorted = true;
};

struct TTableRow {
    std::string RowId;
    std::int64_t NumericId = -1;
    TColumnRecordList Cells;
};

struct TMorkTable {
    std::string Id;
    std::string Scope;
    std::string Kind;
    bool HeaderRead = false;
    std::vector<std::unique_ptr<TTableRow>> Rows;
    std::vector<std::string> HeaderRows;
    bool RowsSorted = false;
    std::int32_t ScopeAtom = 0;
};

// Cell values: "$" and two hexadecimal digits is that byte; a backslash before a line end
// goes; a backslash before any other character is that character.
class TEscapeWideStringMozilla : public Zem::TEscapeString {
public:
    void EscapeUnit(const std::uint8_t* src, std::int32_t remaining, std::int32_t& consumed,
                    std::int32_t& outLen, const std::uint8_t*& out) override;
};

class TMorkDatabaseReader : public Zem::TStateMachine {
public:
    TColumnRecordList Columns;
    TColumnRecordList Atoms;
    std::vector<std::unique_ptr<TMorkTable>> Tables;
    // Rows written outside any table update rows of earlier tables.
    bool ApplyRowUpdates = false;

    // Runs over the buffer; the status of the state machine (done only when the input ends
    // where a Mork file may end). What was read stays usable either way.
    std::int32_t Read(const char* buffer, std::int32_t length,
                      const std::atomic<bool>* stopFlag = nullptr);
    std::string GetColumnName(std::int32_t columnId);
    virtual bool IsUnicodeColumn(std::int32_t columnId);

protected:
    void BuildStates() override;
    void Reset() override;

private:
    using Action = void (TMorkDatabaseReader::*)(const char* text, const char* cur);
    template <Action A>
    void Call(const char* text, const char* last, const char* cur, bool atEnd, std::int32_t state,
              std::int32_t& step, std::int32_t& nextState);

    void SkipEscape(const char* text, const char* last, const char* cur, bool atEnd,
                    std::int32_t state, std::int32_t& step, std::int32_t& nextState);
    void StoreAtom(const char* text, const char* last, const char* cur, bool atEnd,
                   std::int32_t state, std::int32_t& step, std::int32_t& nextState);
    void TableStartTest(const char* text, const char* last, const char* cur, bool atEnd,
                        std::int32_t state, std::int32_t& step, std::int32_t& nextState);
    void ReadHeaderBlock(const char* text, const char* last, const char* cur, bool atEnd,
                         std::int32_t state, std::int32_t& step, std::int32_t& nextState);
    void CellColumnMark(const char* text, const char* last, const char* cur, bool atEnd,
                        std::int32_t state, std::int32_t& step, std::int32_t& nextState);

    void MarkAfter(const char* text, const char* cur);
    void MarkHere(const char* text, const char* cur);
    void TakeId(const char* text, const char* cur);
    void TakeIdMarkAfter(const char* text, const char* cur);
    void StoreColumn(const char* text, const char* cur);
    void OpenTable(const char* text, const char* cur);
    void RowReference(const char* text, const char* cur);
    void BodyReferences(const char* text, const char* cur);
    void CloseTable(const char* text, const char* cur);
    void UpdateRow(const char* text, const char* cur);
    void OpenRow(const char* text, const char* cur);
    void StoreCell(const char* text, const char* cur);

    std::string TextFromMark(const char* text, const char* cur) const;
    // Opens the table whose header text is given (the text after its "{").
    void OpenTableFromHeader(const std::string& header);
    void ParseTableHeader(const std::string& header, std::string& id, std::string& scope,
                          std::int32_t& scopeAtom);
    void MoveReferencedRows(const std::string& text);
    void ParseRowText(const std::string& rowText, TTableRow* existing);
    // A cell's value as stored: atom references resolved, escapes decoded, UTF-16 columns
    // in the ANSI code page.
    std::string CellValue(std::int32_t column, const std::string& raw);
    bool Spend(std::int64_t steps);

    TMorkTable* m_currentTable = nullptr;
    TTableRow* m_currentRow = nullptr;
    std::int32_t m_currentColumn = 0;
    std::int32_t m_pendingId = 0;
    std::int64_t m_mark = 0;
    std::int64_t m_tableMark = 0;  // just after the "{" of the table being read
    std::int64_t m_budget = 0;
};

// The history reader: the "referrer" and "name" columns hold UTF-16 text.
class TBrowserMorkDatabaseReader : public TMorkDatabaseReader {
public:
    bool IsUnicodeColumn(std::int32_t columnId) override;
};

}  // namespace Readers
