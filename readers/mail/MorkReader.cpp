#include "readers/mail/MorkReader.h"

#include <algorithm>

#include "HexDigit.h"
#include "Zem/StringHelpers.h"
#include "platform/Locale.h"
#include "vcl/StringCompare.h"

namespace Readers {

namespace {

// States of the grammar.
enum : std::int32_t {
    kFileStart = 0,
    kFirstDictionary = 1,
    kNestedHeader = 2,
    kColumnId = 3,
    kColumnName = 4,
    kContent = 5,
    kAtomDictionary = 6,
    kAtomId = 7,
    kAtomValue = 8,
    kTableBody = 9,
    kTableHeaderBlock = 10,
    kAfterRow = 11,
    kComment = 12,
    kDictionaryComment = 13,
    kGroupMarker = 14,
    kTopLevelRow = 15,
    kRow = 16,
    kCellColumn = 17,
    kCellValue = 18,
};

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

int HexDigit(char c) {
    return Mail::HexDigitValue(static_cast<unsigned char>(c));
}

// The hexadecimal number of a text (blanks around it and one leading "^" ignored); false
// when it is none.
bool ParseHex(const std::string& text, std::int64_t& value) {
    std::string s = Zem::Trim(text);
    if (!s.empty() && s[0] == '^') {
        s.erase(0, 1);
    }
    if (s.empty() || s.size() > 15) {
        return false;
    }
    value = 0;
    for (char c : s) {
        const int digit = HexDigit(c);
        if (digit < 0) {
            return false;
        }
        value = value * 16 + digit;
    }
    return true;
}

std::int32_t HexId(const std::string& text) {
    std::int64_t value = 0;
    return ParseHex(text, value) ? static_cast<std::int32_t>(value & 0x7FFFFFFF) : 0;
}

// The numeric id of a row id text: hexadecimal after an optional "-", before any ":".
std::int64_t NumericRowId(const std::string& rowId) {
    std::string s = Zem::Trim(rowId.substr(0, rowId.find(':')));
    if (!s.empty() && s[0] == '-') {
        s.erase(0, 1);
    }
    std::int64_t value = -1;
    return !s.empty() && s[0] != '^' && ParseHex(s, value) ? value : -1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void TColumnRecordList::Add(std::int32_t id, std::string text) {
    m_records.push_back({id, std::move(text)});
    m_sorted = m_records.size() <= 1;
}

bool TColumnRecordList::Find(std::int32_t id, std::string& text) {
    if (!m_sorted) {
        std::stable_sort(m_records.begin(), m_records.end(),
                         [](const TColumnRecord& a, const TColumnRecord& b) {
                             return a.Id != b.Id ? a.Id < b.Id : a.Text < b.Text;
                         });
        m_sorted = true;
    }
    const auto it = std::lower_bound(
        m_records.begin(), m_records.end(), id,
        [](const TColumnRecord& record, std::int32_t key) { return record.Id < key; });
    if (it == m_records.end() || it->Id != id) {
        return false;
    }
    text = it->Text;
    return true;
}

TColumnRecord* TColumnRecordList::FindInOrder(std::int32_t id) {
    for (TColumnRecord& record : m_records) {
        if (record.Id == id) {
            return &record;
        }
    }
    return nullptr;
}

void TEscapeWideStringMozilla::EscapeUnit(const std::uint8_t* src, std::int32_t remaining,
                                          std::int32_t& consumed, std::int32_t& outLen,
                                          const std::uint8_t*& out) {
    if (src[0] == '$' && remaining >= 3 && HexDigit(static_cast<char>(src[1])) >= 0 &&
        HexDigit(static_cast<char>(src[2])) >= 0) {
        std::uint8_t* buffer = GetBuffer(1);
        buffer[0] = static_cast<std::uint8_t>(HexDigit(static_cast<char>(src[1])) * 16 +
                                              HexDigit(static_cast<char>(src[2])));
        consumed = 3;
        outLen = 1;
        out = buffer;
        return;
    }
    if (src[0] == '\\' && remaining >= 2) {
        if (src[1] == '\r' || src[1] == '\n') {
            consumed = remaining >= 3 && src[1] == '\r' && src[2] == '\n' ? 3 : 2;
            outLen = 0;
            return;
        }
        consumed = 2;
        outLen = 1;
        out = src + 1;
    }
}

// ---------------------------------------------------------------------------------------------

template <TMorkDatabaseReader::Action A>
void TMorkDatabaseReader::Call(const char* text, const char*, const char* cur, bool, std::int32_t,
                               std::int32_t&, std::int32_t&) {
    (this->*A)(text, cur);
}

void TMorkDatabaseReader::BuildStates() {
    using Zem::TStateAction;
    using Self = TMorkDatabaseReader;
    const auto markAfter = static_cast<TStateAction>(&Self::Call<&Self::MarkAfter>);
    const auto takeId = static_cast<TStateAction>(&Self::Call<&Self::TakeIdMarkAfter>);
    const auto storeColumn = static_cast<TStateAction>(&Self::Call<&Self::StoreColumn>);
    const auto openTable = static_cast<TStateAction>(&Self::Call<&Self::OpenTable>);
    const auto rowReference = static_cast<TStateAction>(&Self::Call<&Self::RowReference>);
    const auto bodyReferences = static_cast<TStateAction>(&Self::Call<&Self::BodyReferences>);
    const auto closeTable = static_cast<TStateAction>(&Self::Call<&Self::CloseTable>);
    const auto updateRow = static_cast<TStateAction>(&Self::Call<&Self::UpdateRow>);
    const auto openRow = static_cast<TStateAction>(&Self::Call<&Self::OpenRow>);
    const auto storeCell = static_cast<TStateAction>(&Self::Call<&Self::StoreCell>);
    const auto skipEscape = static_cast<TStateAction>(&Self::SkipEscape);
    const auto storeAtom = static_cast<TStateAction>(&Self::StoreAtom);
    const auto tableStart = static_cast<TStateAction>(&Self::TableStartTest);
    const auto headerBlock = static_cast<TStateAction>(&Self::ReadHeaderBlock);
    const auto cellColumn = static_cast<TStateAction>(&Self::CellColumnMark);

    SetStateCapacity(19);
    for (std::int32_t state = 0; state <= 18; ++state) {
        AddState(state, state == kContent);
        SetDefaultTransition(state, state, nullptr, 1);
    }
    AddTransition(kFileStart, '<', kFirstDictionary, nullptr, 1);
    AddTransition(kFileStart, '/', kComment, nullptr, 1);
    // Comments end at a CR or an LF.
    AddSetTransitions(kComment, "\r\n", kFileStart, nullptr, 1);
    AddTransition(kFirstDictionary, '/', kDictionaryComment, nullptr, 1);
    AddTransition(kFirstDictionary, '(', kColumnId, markAfter, 1);
    AddTransition(kFirstDictionary, '<', kNestedHeader, nullptr, 1);
    AddTransition(kFirstDictionary, '>', kContent, nullptr, 1);
    AddSetTransitions(kDictionaryComment, "\r\n", kFirstDictionary, nullptr, 1);
    AddTransition(kNestedHeader, '>', kFirstDictionary, nullptr, 1);
    AddTransition(kColumnId, '=', kColumnName, takeId, 1);
    AddTransition(kColumnName, ')', kFirstDictionary, storeColumn, 1);
    AddTransition(kColumnName, '\\', kColumnName, skipEscape, 1);

    AddTransition(kContent, '<', kAtomDictionary, markAfter, 1);
    AddTransition(kContent, '{', kTableBody, tableStart, 1);
    AddTransition(kContent, '@', kGroupMarker, nullptr, 1);
    AddTransition(kContent, '[', kTopLevelRow, markAfter, 1);
    AddTransition(kGroupMarker, '@', kContent, nullptr, 1);

    AddTransition(kAtomDictionary, '(', kAtomId, markAfter, 1);
    AddTransition(kAtomDictionary, '=', kAtomValue, markAfter, 1);
    AddTransition(kAtomDictionary, '>', kContent, nullptr, 1);
    AddTransition(kAtomId, '=', kAtomValue, takeId, 1);
    AddTransition(kAtomValue, ')', kAtomDictionary, storeAtom, 1);
    AddTransition(kAtomValue, '\\', kAtomValue, skipEscape, 1);

    AddTransition(kTableBody, '[', kRow, rowReference, 1);
    AddTransition(kTableBody, '{', kTableHeaderBlock, openTable, 1);
    AddSetTransitions(kTableBody, " \t\r\n", kTableBody, rowReference, 1);
    AddTransition(kTableBody, '}', kContent, closeTable, 1);
    AddTransition(kTableBody, '@', kGroupMarker, nullptr, 1);
    AddTransition(kTableHeaderBlock, '}', kTableBody, headerBlock, 1);
    AddTransition(kAfterRow, '[', kRow, bodyReferences, 1);
    AddTransition(kAfterRow, '}', kContent, closeTable, 1);

    AddTransition(kTopLevelRow, ']', kContent, updateRow, 1);
    AddTransition(kTopLevelRow, '\\', kTopLevelRow, skipEscape, 1);
    AddTransition(kRow, '(', kCellColumn, openRow, 1);
    AddTransition(kRow, ']', kAfterRow, markAfter, 1);
    AddTransition(kCellColumn, '=', kCellValue, cellColumn, 1);
    AddTransition(kCellColumn, '^', kCellValue, cellColumn, 1);
    AddTransition(kCellColumn, '\\', kCellColumn, skipEscape, 1);
    AddTransition(kCellValue, ')', kRow, storeCell, 1);
    AddTransition(kCellValue, '\\', kCellValue, skipEscape, 1);
}

void TMorkDatabaseReader::Reset() {
    Columns = {};
    Atoms = {};
    Tables.clear();
    m_currentTable = nullptr;
    m_currentRow = nullptr;
    m_currentColumn = 0;
    m_pendingId = 0;
    m_mark = 0;
    m_tableMark = 0;
}

std::int32_t TMorkDatabaseReader::Read(const char* buffer, std::int32_t length,
                                       const std::atomic<bool>* stopFlag) {
    // Moving referenced rows between tables is the one step whose cost is not linear in the
    // input: it gets a budget in proportion to the file.
    m_budget = 64 * static_cast<std::int64_t>(std::max(0, length)) + 100000;
    return RunBufferStoppable(buffer, length, stopFlag);
}

bool TMorkDatabaseReader::Spend(std::int64_t steps) {
    m_budget -= steps;
    return m_budget >= 0 && !StopRequested();
}

std::string TMorkDatabaseReader::GetColumnName(std::int32_t columnId) {
    std::string name;
    Columns.Find(columnId, name);
    return name;
}

bool TMorkDatabaseReader::IsUnicodeColumn(std::int32_t) {
    return false;
}

bool TBrowserMorkDatabaseReader::IsUnicodeColumn(std::int32_t columnId) {
    const std::string name = GetColumnName(columnId);
    return vcl::SameText(name, "referrer") || vcl::SameText(name, "name");
}

// ---------------------------------------------------------------------------------------------
// Actions

std::string TMorkDatabaseReader::TextFromMark(const char* text, const char* cur) const {
    const std::int64_t at = cur - text;
    if (m_mark >= at || m_mark < 0) {
        return {};
    }
    return std::string(text + m_mark, static_cast<std::size_t>(at - m_mark));
}

void TMorkDatabaseReader::MarkAfter(const char* text, const char* cur) {
    m_mark = cur - text + 1;
}

void TMorkDatabaseReader::MarkHere(const char* text, const char* cur) {
    m_mark = cur - text;
}

void TMorkDatabaseReader::TakeId(const char* text, const char* cur) {
    m_pendingId = HexId(TextFromMark(text, cur));
}

void TMorkDatabaseReader::TakeIdMarkAfter(const char* text, const char* cur) {
    TakeId(text, cur);
    MarkAfter(text, cur);
}

void TMorkDatabaseReader::StoreColumn(const char* text, const char* cur) {
    Columns.Add(m_pendingId, Zem::ReplaceStrings(TextFromMark(text, cur), {"\\)"}, {")"}));
}

void TMorkDatabaseReader::SkipEscape(const char*, const char* last, const char* cur, bool,
                                     std::int32_t, std::int32_t& step, std::int32_t&) {
    step = 2;
    if (cur + 2 <= last && cur[1] == '\r' && cur[2] == '\n') {
        step = 3;
    }
}

void TMorkDatabaseReader::StoreAtom(const char* text, const char* last, const char* cur, bool,
                                    std::int32_t, std::int32_t&, std::int32_t& nextState) {
    const bool dollarNext = cur < last && cur[1] == '$';
    const std::int64_t at = cur - text;
    const bool escaped = at >= 1 && cur[-1] == '\\' && !(at >= 2 && cur[-2] == '\\');
    if (dollarNext || escaped) {
        nextState = kAtomValue;
        return;
    }
    Atoms.Add(m_pendingId, Zem::ReplaceStrings(TextFromMark(text, cur), {"\\)"}, {")"}));
}

void TMorkDatabaseReader::TableStartTest(const char* text, const char*, const char* cur, bool,
                                         std::int32_t, std::int32_t&, std::int32_t& nextState) {
    // A table follows a dictionary, another table, a row or a group marker, on the same line
    // or after line ends of any kind.
    const char* p = cur;
    while (p > text && IsSpace(p[-1])) {
        --p;
    }
    if (p != text && p[-1] != '>' && p[-1] != '}' && p[-1] != ']' && p[-1] != '@') {
        nextState = kContent;
        return;
    }
    MarkAfter(text, cur);
    m_tableMark = m_mark;
    m_currentTable = nullptr;
    m_currentRow = nullptr;
    nextState = kTableBody;
}

void TMorkDatabaseReader::OpenTableFromHeader(const std::string& header) {
    auto table = std::make_unique<TMorkTable>();
    ParseTableHeader(header, table->Id, table->Scope, table->ScopeAtom);
    m_currentTable = table.get();
    Tables.push_back(std::move(table));
}

void TMorkDatabaseReader::ParseTableHeader(const std::string& header, std::string& id,
                                           std::string& scope, std::int32_t& scopeAtom) {
    const std::string trimmed = Zem::Trim(header);
    const std::size_t colon = trimmed.find(':');
    id = Zem::Trim(trimmed.substr(0, std::min(colon, trimmed.find('('))));
    if (!id.empty() && id[0] == '-') {
        id.erase(0, 1);
    }
    scope.clear();
    scopeAtom = 0;
    if (colon == std::string::npos) {
        return;
    }
    const std::string scopeText =
        Zem::Trim(trimmed.substr(colon + 1, trimmed.find('(', colon + 1) - (colon + 1)));
    if (scopeText.size() > 1 && scopeText[0] == '^') {
        const std::int32_t atom = HexId(scopeText);
        std::string name;
        if (Columns.Find(atom, name)) {
            scopeAtom = atom;
            scope = name;
        }
        return;
    }
    scope = scopeText;
}

void TMorkDatabaseReader::OpenTable(const char* text, const char* cur) {
    if (m_currentTable == nullptr) {
        const std::string header(text + m_tableMark,
                                 static_cast<std::size_t>(cur - text - m_tableMark));
        if (!Zem::Trim(header).empty()) {
            OpenTableFromHeader(header);
        }
    }
    MarkAfter(text, cur);
}

void TMorkDatabaseReader::ReadHeaderBlock(const char* text, const char*, const char* cur, bool,
                                          std::int32_t, std::int32_t&, std::int32_t& nextState) {
    if (m_currentTable == nullptr) {
        MarkAfter(text, cur);
        return;
    }
    if (m_currentTable->HeaderRead) {
        nextState = kContent;
        return;
    }
    const std::string block = TextFromMark(text, cur);
    for (std::size_t open = block.find('['); open != std::string::npos;
         open = block.find('[', open + 1)) {
        const std::size_t close = block.find(']', open);
        if (close == std::string::npos) {
            break;
        }
        m_currentTable->HeaderRows.push_back(block.substr(open, close - open + 1));
        open = close;
    }
    const std::string trimmed = Zem::Trim(block);
    m_currentTable->Kind = trimmed;
    if (Zem::StartsWith(trimmed, "(k^", true)) {
        const std::size_t end = trimmed.find_first_of("):", 3);
        const std::int32_t column =
            HexId(trimmed.substr(3, end == std::string::npos ? std::string::npos : end - 3));
        std::string name;
        if (Columns.Find(column, name)) {
            m_currentTable->Kind = name;
        }
    }
    m_currentTable->HeaderRead = true;
    MarkAfter(text, cur);
}

void TMorkDatabaseReader::RowReference(const char* text, const char* cur) {
    if (m_currentTable == nullptr) {
        // The table's header ("1:^80") ends at the first blank or row after it.
        const std::string header(text + m_tableMark,
                                 static_cast<std::size_t>(cur - text - m_tableMark));
        if (!Zem::Trim(header).empty()) {
            OpenTableFromHeader(header);
        }
        MarkAfter(text, cur);
        return;
    }
    if (*cur == '[') {
        BodyReferences(text, cur);
        return;
    }
    {
        const char* start = cur;
        while (start > text + m_mark && !IsSpace(start[-1]) && start[-1] != '}' &&
               start[-1] != '^' && start[-1] != '{' && start[-1] != ']') {
            --start;
        }
        const std::string id = Zem::Trim(std::string(start, cur));
        if (!id.empty()) {
            MoveReferencedRows(id);
        }
    }
    MarkAfter(text, cur);
}

void TMorkDatabaseReader::BodyReferences(const char* text, const char* cur) {
    const std::string references = Zem::Trim(TextFromMark(text, cur));
    if (!references.empty() && m_currentTable != nullptr) {
        MoveReferencedRows(references);
    }
    MarkAfter(text, cur);
}

void TMorkDatabaseReader::CloseTable(const char* text, const char* cur) {
    if (m_currentTable == nullptr) {
        const std::string header(text + m_tableMark,
                                 static_cast<std::size_t>(cur - text - m_tableMark));
        if (!Zem::Trim(header).empty()) {
            OpenTableFromHeader(header);
        }
    } else {
        BodyReferences(text, cur);
    }
    m_currentRow = nullptr;
    MarkAfter(text, cur);
}

void TMorkDatabaseReader::UpdateRow(const char* text, const char* cur) {
    if (!ApplyRowUpdates) {
        return;
    }
    const std::string rowText = TextFromMark(text, cur);
    std::string id;
    std::string scope;
    std::int32_t scopeAtom = 0;
    ParseTableHeader(rowText.substr(0, rowText.find('(')), id, scope, scopeAtom);
    for (const auto& table : Tables) {
        if (!Spend(1 + static_cast<std::int64_t>(table->Rows.size()))) {
            return;
        }
        if (table->ScopeAtom != scopeAtom) {
            continue;
        }
        for (const auto& row : table->Rows) {
            if (row->RowId == id) {
                m_currentTable = table.get();
                ParseRowText(rowText, row.get());
                return;
            }
        }
    }
}

void TMorkDatabaseReader::OpenRow(const char* text, const char* cur) {
    const std::string rowId = Zem::Trim(TextFromMark(text, cur));
    if (!rowId.empty()) {
        m_currentRow = nullptr;
        if (m_currentTable != nullptr) {
            auto row = std::make_unique<TTableRow>();
            row->RowId = rowId;
            row->NumericId = NumericRowId(rowId);
            m_currentRow = row.get();
            m_currentTable->Rows.push_back(std::move(row));
            m_currentTable->RowsSorted = false;
        }
    }
    MarkAfter(text, cur);
}

void TMorkDatabaseReader::CellColumnMark(const char* text, const char*, const char* cur, bool,
                                         std::int32_t, std::int32_t&, std::int32_t& nextState) {
    const std::string column = TextFromMark(text, cur);
    if (*cur == '^' && Zem::Trim(column).empty()) {
        nextState = kCellColumn;  // the "^" of "(^81=...)": part of the column
        return;
    }
    m_currentColumn = HexId(column);
    if (*cur == '=') {
        MarkAfter(text, cur);
    } else {
        MarkHere(text, cur);
    }
}

std::string TMorkDatabaseReader::CellValue(std::int32_t column, const std::string& raw) {
    std::string value = raw;
    if (!value.empty() && value[0] == '^') {
        std::string atom;
        if (Atoms.Find(HexId(value), atom)) {
            value = atom;
        }
    }
    if (!value.empty()) {
        value = Zem::TEscapeString::Convert<TEscapeWideStringMozilla>(value);
    }
    if (IsUnicodeColumn(column)) {
        std::u16string wide;
        for (std::size_t i = 0; i + 1 < value.size(); i += 2) {
            wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(value[i]) |
                                                 (static_cast<unsigned char>(value[i + 1]) << 8)));
        }
        value = platform::WideToAnsi(wide);
    }
    return value;
}

void TMorkDatabaseReader::StoreCell(const char* text, const char* cur) {
    const std::string raw = TextFromMark(text, cur);
    if (m_currentRow != nullptr) {
        m_currentRow->Cells.Add(m_currentColumn, CellValue(m_currentColumn, raw));
    }
    MarkAfter(text, cur);
}

// ---------------------------------------------------------------------------------------------

void TMorkDatabaseReader::MoveReferencedRows(const std::string& text) {
    if (m_currentTable == nullptr) {
        return;
    }
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && IsSpace(text[pos])) {
            ++pos;
        }
        std::size_t end = pos;
        while (end < text.size() && !IsSpace(text[end])) {
            ++end;
        }
        if (end == pos) {
            break;
        }
        const std::string token = text.substr(pos, end - pos);
        pos = end;
        const std::int64_t id = NumericRowId(token);
        const std::string prefix = "[" + token + "(";
        // A row written in the table's own header block.
        const auto& own = m_currentTable->HeaderRows;
        if (!Spend(1 + static_cast<std::int64_t>(own.size()))) {
            return;
        }
        const auto written = std::find_if(own.begin(), own.end(), [&](const std::string& r) {
            return r.compare(0, prefix.size(), prefix) == 0;
        });
        if (written != own.end()) {
            const std::string rowText = written->substr(1, written->size() - 2);
            ParseRowText(rowText, nullptr);
            continue;
        }
        for (std::size_t t = 0; t < Tables.size(); ++t) {
            TMorkTable* table = Tables[t].get();
            if (!Spend(1)) {
                return;
            }
            if (table == m_currentTable || table->ScopeAtom != m_currentTable->ScopeAtom) {
                continue;
            }
            if (!table->RowsSorted) {
                if (!Spend(static_cast<std::int64_t>(table->Rows.size()) * 4)) {
                    return;
                }
                std::stable_sort(
                    table->Rows.begin(), table->Rows.end(),
                    [](const auto& a, const auto& b) { return a->NumericId < b->NumericId; });
                table->RowsSorted = true;
            }
            const auto found = std::lower_bound(
                table->Rows.begin(), table->Rows.end(), id,
                [](const auto& row, std::int64_t key) { return row->NumericId < key; });
            if (id >= 0 && found != table->Rows.end() && (*found)->NumericId == id) {
                m_currentTable->Rows.push_back(std::move(*found));
                m_currentTable->RowsSorted = false;
                table->Rows.erase(found);
                if (table->Rows.empty()) {
                    Tables.erase(Tables.begin() + static_cast<std::ptrdiff_t>(t));
                }
                break;
            }
            if (!Spend(static_cast<std::int64_t>(table->HeaderRows.size()))) {
                return;
            }
            const auto header = std::find_if(
                table->HeaderRows.begin(), table->HeaderRows.end(),
                [&](const std::string& r) { return r.compare(0, prefix.size(), prefix) == 0; });
            if (header != table->HeaderRows.end()) {
                const std::string rowText = header->substr(1, header->size() - 2);
                ParseRowText(rowText, nullptr);
                break;
            }
        }
    }
}

void TMorkDatabaseReader::ParseRowText(const std::string& rowText, TTableRow* existing) {
    TTableRow* row = existing;
    const std::size_t firstCell = rowText.find('(');
    if (row == nullptr) {
        if (m_currentTable == nullptr) {
            return;
        }
        auto made = std::make_unique<TTableRow>();
        made->RowId = Zem::Trim(rowText.substr(0, firstCell));
        made->NumericId = NumericRowId(made->RowId);
        row = made.get();
        m_currentTable->Rows.push_back(std::move(made));
        m_currentTable->RowsSorted = false;
    }
    std::size_t pos = firstCell;
    while (pos != std::string::npos && pos < rowText.size()) {
        // "(" column "=" value ")" or "(" column "^" atom ")"; the column may be "^id".
        std::size_t p = pos + 1;
        std::size_t separator = std::string::npos;
        for (std::size_t k = p; k < rowText.size(); ++k) {
            if (rowText[k] == '\\') {
                ++k;
            } else if (rowText[k] == '=' || (rowText[k] == '^' && k > p)) {
                separator = k;
                break;
            } else if (rowText[k] == ')') {
                break;
            }
        }
        if (separator == std::string::npos) {
            break;
        }
        std::size_t close = std::string::npos;
        for (std::size_t k = separator + 1; k < rowText.size(); ++k) {
            if (rowText[k] == '\\') {
                ++k;
            } else if (rowText[k] == ')') {
                close = k;
                break;
            }
        }
        if (close == std::string::npos) {
            break;
        }
        const std::int32_t column = HexId(rowText.substr(p, separator - p));
        const std::size_t valueStart = rowText[separator] == '=' ? separator + 1 : separator;
        std::string value = CellValue(column, rowText.substr(valueStart, close - valueStart));
        if (TColumnRecord* cell = existing != nullptr ? row->Cells.FindInOrder(column) : nullptr) {
            cell->Text = std::move(value);
        } else {
            row->Cells.Add(column, std::move(value));
        }
        pos = rowText.find('(', close + 1);
    }
}

}  // namespace Readers
