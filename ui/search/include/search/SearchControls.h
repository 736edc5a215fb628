// The criteria frames under a result search frame's query box: the criteria base with its change
// event, the list criterion (the query box and the remembered folders), the date criterion and
// the file size criterion with the clauses they add to a query; and the captions of the date and
// size groups. The controls' values are held here; what shows them is the frame's host.
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/controls/NumInp.h"

namespace search {

class TSearchControlFrm {
public:
    // kind 0: a choice was picked; 1: something was typed; commit: Enter.
    using TChangeEvent = std::function<void(TSearchControlFrm& sender, std::uint8_t kind,
                                            const std::string& value, bool commit)>;

    explicit TSearchControlFrm(std::string name) : m_name(std::move(name)) {}
    virtual ~TSearchControlFrm() = default;
    const std::string& Name() const { return m_name; }
    TChangeEvent OnChange;
    virtual bool KeepsHistory() const { return false; }
    virtual bool IsEmpty() const = 0;
    virtual void LoadHistory(const std::string&, std::int32_t) {}
    virtual std::string SaveHistory(const std::string&) { return std::string(); }
    virtual void Reset() = 0;

protected:
    void DoChange(std::uint8_t kind, const std::string& value, bool commit) {
        if (OnChange) {
            OnChange(*this, kind, value, commit);
        }
    }

private:
    std::string m_name;
};

// An editable text with remembered entries (at most 256 characters, counted in code points).
class TSearchListFrm : public TSearchControlFrm {
public:
    using TSearchControlFrm::TSearchControlFrm;
    bool KeepsHistory() const override { return true; }
    // The text, trimmed.
    std::string GetText() const;
    const std::string& RawText() const { return m_text; }
    // What the user typed: the text changes and the change is reported as typed.
    void TypeText(const std::string& text);
    // Enter: reported as a committed change with the trimmed text.
    void PressEnter() { DoChange(1, GetText(), true); }
    // The text set by the program (no change is reported).
    void SetText(const std::string& text);
    const std::vector<std::string>& Items() const { return m_items; }
    // Appends an entry to the drop-down list.
    void AddItem(const std::string& item) { m_items.push_back(item); }
    // Replaces the drop-down list's entries.
    void SetItems(std::vector<std::string> items) { m_items = std::move(items); }
    // The entry picked from the list; -1 when the text was typed or set.
    std::int32_t ItemIndex() const { return m_itemIndex; }
    void SetItemIndex(std::int32_t index);
    bool IsEmpty() const override { return GetText().empty(); }
    void Reset() override {
        m_text.clear();
        m_itemIndex = -1;
    }
    // Entries of a comma text, the first maximum of them (0: all), when RememberSearchedWords.
    void LoadHistory(const std::string& commaText, std::int32_t maximum) override;
    // The entries with the trimmed text moved (or added) to the front.
    std::string SaveHistory(const std::string& commaText) override;

private:
    std::string m_text;
    std::vector<std::string> m_items;
    std::int32_t m_itemIndex = -1;
};

// Kinds: 0 any date, 1 today, 2 yesterday, 3 this week, 4 this month, 5 this year, 6 on the
// date, 7 after it, 8 before it, 9 between two dates.
class TDateSearchFrm : public TSearchControlFrm {
public:
    using TSearchControlFrm::TSearchControlFrm;
    void SetRange(double minimum, double maximum, double defaultFrom, double defaultTo);
    std::int32_t GetKind() const { return m_kind; }
    void SetKind(std::int32_t kind);
    double GetFromDate() const { return m_from; }
    double GetToDate() const { return m_to; }
    // A picker changed; kind 9 keeps the range ordered.
    void SetFromDate(double date);
    void SetToDate(double date);
    bool IsEmpty() const override { return m_kind == 0; }
    void Reset() override;
    // The query with this criterion on the field appended.
    std::string AppendClause(const std::string& query, const std::string& fieldName) const;

private:
    std::int32_t m_kind = 0;
    double m_minimum = 2;
    double m_maximum = 2958446;
    double m_defaultFrom = 0;
    double m_defaultTo = 0;
    double m_from = 0;
    double m_to = 0;
};

// Kinds: 0 any size, 1 small (under 100 KB), 2 medium (100 KB to under 1 MB), 3 large (1 MB
// and more), 4 a specific size in KB, at least (mode 0) or at most (mode 1). The specific size
// is typed into a whole-number edit, made when a screen first shows it, and stepped by an
// up-down of increment 10.
class TFileSizeSearchFrm : public TSearchControlFrm {
public:
    static constexpr std::int32_t kSizeIncrement = 10;
    static constexpr std::int32_t kMaximumKilobytes = 32000;

    using TSearchControlFrm::TSearchControlFrm;
    ~TFileSizeSearchFrm() override;
    // The edit of the specific size (0 to 32000; at least 1 in at-most mode).
    toolkit::TNumInp& SpecificSizeEdit();
    // The up-down beside the edit: steps of the increment, within the edit's range; from 1 (the
    // least in at-most mode) one step up gives the increment itself, so that the values stay
    // multiples of it.
    void StepSpecificSize(std::int32_t steps);
    std::int32_t GetSizeKind() const { return m_kind; }
    void SetSizeKind(std::int32_t kind);
    std::int32_t GetSpecificMode() const { return m_mode; }
    void SetSpecificMode(std::int32_t mode);
    // The specific size in bytes (the KB value times 1024).
    std::int64_t GetSpecificSize() const { return static_cast<std::int64_t>(m_kilobytes) * 1024; }
    // 0 to 32000 (at least 1 in at-most mode).
    void SetSpecificKilobytes(std::int32_t value);
    bool IsEmpty() const override { return m_kind == 0; }
    void Reset() override;
    // The query with this criterion on the field appended. The three fixed kinds partition the
    // sizes exactly as the size groups do.
    std::string AppendClause(const std::string& query, const std::string& fieldName) const;

private:
    void ShowKilobytes();

    std::int32_t m_kind = 0;
    std::int32_t m_mode = 0;
    std::int32_t m_kilobytes = 0;
    std::unique_ptr<toolkit::TNumInp> m_sizeEdit;
    bool m_showing = false;
};

inline constexpr std::int64_t kSmallFileLimit = 102400;
inline constexpr std::int64_t kLargeFileStart = 1048576;

// Small below 102,400 bytes (negative sizes too), medium below 1,048,576, else large.
std::string GetSizeGroupCaption(std::int64_t size);
// The caption of a file's current size on disk (a missing file counts as size 0).
std::string GetFileSizeGroupCaption(const std::string& path);

std::int32_t YearMonthIndex(double date);
// The caption of the date group of a local date-time, "now" being the current local time.
std::string GetDateGroupCaption(double date, double now);

}  // namespace search
