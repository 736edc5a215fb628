/*
 * Holds the state behind the search controls and turns it into query clauses and result captions.
 * Setters check or limit a value, store it, and in many cases report it through DoChange; the
 * methods that restore or load state stay silent. The date and size controls then extend a query
 * string in AppendClause by way of the IndexEngine composers. The text control instead trades its
 * search history as comma text, read on load and rebuilt on save. The free functions at the end
 * sort a file size or a date into a named group, with the same size limits as the size clauses.
 */
#include "search/SearchControls.h"

#include <algorithm>
#include <cmath>

#include "Zem/DateTimeHelpers.h"
#include "Zem/FileHelpers.h"
#include "appconfig/AppConfig.h"
#include "index/QueryComposer.h"
#include "platform/Utf16.h"
#include "search/BaseViewItem.h"
#include "search/SearchTexts.h"

namespace search {
namespace {

constexpr std::size_t kMaxQueryCodePoints = 256;

// Strips blanks and control characters at both ends. The cast to unsigned keeps UTF-8 bytes from
// 0x80 up from looking negative, and so being trimmed, where char is signed.
std::string Trim(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) {
        ++begin;
    }
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) {
        --end;
    }
    return text.substr(begin, end - begin);
}

// The first 256 code points of a UTF-8 text.
std::string CapCodePoints(const std::string& text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Continuation bytes (10xxxxxx) are not counted, so the cut falls just before the lead
        // byte of the 257th code point and never splits a character.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (count == kMaxQueryCodePoints) {
                return text.substr(0, i);
            }
            ++count;
        }
    }
    return text;
}

// Comma text: entries separated by commas; an entry holding a comma, a blank or a quote is
// double-quoted with its quotes doubled.
std::vector<std::string> SplitCommaText(const std::string& text) {
    // An empty text gives no entries and a trailing comma adds none: "a,,b" yields three entries,
    // the middle one empty, while "a," yields one.
    std::vector<std::string> entries;
    std::size_t i = 0;
    while (i < text.size()) {
        std::string entry;
        if (text[i] == '"') {
            ++i;
            while (i < text.size()) {
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        entry += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                entry += text[i++];
            }
            // Anything between the closing quote and the next comma is dropped.
            while (i < text.size() && text[i] != ',') {
                ++i;
            }
        } else {
            while (i < text.size() && text[i] != ',') {
                entry += text[i++];
            }
        }
        entries.push_back(entry);
        ++i;  // the comma
    }
    return entries;
}

std::string JoinCommaText(const std::vector<std::string>& entries) {
    std::string out;
    for (const std::string& entry : entries) {
        if (!out.empty()) {
            out += ',';
        }
        // An empty entry is written as two quotes. That keeps it visible to SplitCommaText in last
        // place, and keeps out non-empty so that the separator test above also works after an
        // empty first entry.
        if (entry.find_first_of(", \"") != std::string::npos || entry.empty()) {
            out += '"';
            for (char c : entry) {
                out += c;
                if (c == '"') {
                    out += '"';
                }
            }
            out += '"';
        } else {
            out += entry;
        }
    }
    return out;
}

}  // namespace

// ---- TSearchListFrm ----

std::string TSearchListFrm::GetText() const {
    return Trim(m_text);
}

// Typed text no longer stands for a list item, so the index is cleared. SetText does the same
// without notifying.
void TSearchListFrm::TypeText(const std::string& text) {
    m_text = CapCodePoints(text);
    m_itemIndex = -1;
    DoChange(1, m_text, false);
}

void TSearchListFrm::SetText(const std::string& text) {
    m_text = CapCodePoints(text);
    m_itemIndex = -1;
}

void TSearchListFrm::SetItemIndex(std::int32_t index) {
    // An index outside the list clears the selection but leaves the text as it is.
    if (index < 0 || static_cast<std::size_t>(index) >= m_items.size()) {
        m_itemIndex = -1;
        return;
    }
    m_itemIndex = index;
    m_text = m_items[static_cast<std::size_t>(index)];
}

void TSearchListFrm::LoadHistory(const std::string& commaText, std::int32_t maximum) {
    m_items.clear();
    std::vector<std::string> entries = SplitCommaText(commaText);
    std::size_t n = entries.size();
    // A maximum of zero or less means no limit.
    if (maximum > 0 && static_cast<std::size_t>(maximum) <= n) {
        n = static_cast<std::size_t>(maximum);
    }
    // With the setting off the list stays empty, because it was cleared above.
    if (App::GetAppConfig().UserSection().GetBoolean(App::UserKeys::RememberSearchedWords)) {
        m_items.assign(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(n));
    }
}

// Returns the given history with the current text moved to the front: "a,b,c" with the text b
// becomes "b,a,c". The loaded items are not touched and no maximum is applied; LoadHistory does
// the limiting.
std::string TSearchListFrm::SaveHistory(const std::string& commaText) {
    std::vector<std::string> entries = SplitCommaText(commaText);
    const std::string text = GetText();
    if (!text.empty()) {
        entries.erase(
            std::remove_if(entries.begin(), entries.end(),
                           [&](const std::string& e) { return CompareTextUtf8(e, text) == 0; }),
            entries.end());
        entries.insert(entries.begin(), text);
    }
    return JoinCommaText(entries);
}

// ---- TDateSearchFrm ----

void TDateSearchFrm::SetRange(double minimum, double maximum, double defaultFrom,
                              double defaultTo) {
    // The minimum must not exceed the maximum, since the date setters pass both to std::clamp,
    // which requires that order.
    m_minimum = minimum;
    m_maximum = maximum;
    m_defaultFrom = defaultFrom;
    m_defaultTo = defaultTo;
    m_from = defaultFrom;
    m_to = defaultTo;
}

void TDateSearchFrm::SetKind(std::int32_t kind) {
    if (kind < 0 || kind > 9 || kind == m_kind) {
        return;
    }
    m_kind = kind;
    DoChange(0, std::string(), false);
}

void TDateSearchFrm::SetFromDate(double date) {
    m_from = std::clamp(date, m_minimum, m_maximum);
    // Only kind 9 keeps the two dates in order, by dragging the other end along: with 10 to 20
    // set, a from date of 25 also moves the to date to 25.
    if (m_kind == 9 && m_to < m_from) {
        m_to = m_from;
    }
    DoChange(m_kind == 9 ? 1 : 0, std::string(), false);
}

void TDateSearchFrm::SetToDate(double date) {
    m_to = std::clamp(date, m_minimum, m_maximum);
    if (m_kind == 9 && m_from > m_to) {
        m_from = m_to;
    }
    DoChange(m_kind == 9 ? 1 : 0, std::string(), false);
}

// Returns to the defaults given to SetRange, without calling DoChange.
void TDateSearchFrm::Reset() {
    m_kind = 0;
    m_from = m_defaultFrom;
    m_to = m_defaultTo;
}

std::string TDateSearchFrm::AppendClause(const std::string& query,
                                         const std::string& fieldName) const {
    return IndexEngine::ComposeDateClause(query, fieldName, m_kind, m_from, m_to);
}

// ---- TFileSizeSearchFrm ----

void TFileSizeSearchFrm::SetSizeKind(std::int32_t kind) {
    if (kind < 0 || kind > 4 || kind == m_kind) {
        return;
    }
    m_kind = kind;
    DoChange(0, std::string(), false);
}

TFileSizeSearchFrm::~TFileSizeSearchFrm() = default;

toolkit::TNumInp& TFileSizeSearchFrm::SpecificSizeEdit() {
    // The edit is created on first use and filled before onChange is attached, so the first fill
    // is not reported as a user change. The handler captures this, which ties the edit to the
    // frame that owns it.
    if (!m_sizeEdit) {
        m_sizeEdit = std::make_unique<toolkit::TNumInp>();
        m_sizeEdit->SetMax(kMaximumKilobytes);
        m_sizeEdit->Edit().SetBounds(0, 0, 60, 22);
        ShowKilobytes();
        m_sizeEdit->onChange = [this](toolkit::TCustomNumInp& edit) {
            // A change of the edit: the size follows its value (kept in range as it is typed).
            if (!m_showing && edit.Value() != m_kilobytes) {
                m_kilobytes = edit.Value();
                DoChange(1, std::string(), false);
            }
        };
    }
    return *m_sizeEdit;
}

void TFileSizeSearchFrm::ShowKilobytes() {
    if (!m_sizeEdit) {
        return;
    }
    // While the flag is set, onChange ignores changes made by SetMin and SetValue, so showing the
    // stored size cannot overwrite it or notify again.
    m_showing = true;
    m_sizeEdit->SetMin(m_mode == 1 ? 1 : 0);
    m_sizeEdit->SetValue(m_kilobytes);
    m_showing = false;
}

void TFileSizeSearchFrm::SetSpecificMode(std::int32_t mode) {
    if (mode < 0 || mode > 1) {
        return;
    }
    m_mode = mode;
    // Mode 1 asks for sizes up to the value and has a lower limit of 1, so a stored 0 is raised
    // before it is shown.
    if (m_mode == 1 && m_kilobytes < 1) {
        m_kilobytes = 1;
    }
    ShowKilobytes();
    DoChange(0, std::string(), false);
}

void TFileSizeSearchFrm::SetSpecificKilobytes(std::int32_t value) {
    m_kilobytes = std::clamp(value, m_mode == 1 ? 1 : 0, kMaximumKilobytes);
    ShowKilobytes();
    DoChange(1, std::string(), false);
}

void TFileSizeSearchFrm::StepSpecificSize(std::int32_t steps) {
    // Computed in 64 bits so that a large step count cannot overflow before the clamp.
    const std::int64_t stepped =
        static_cast<std::int64_t>(m_kilobytes) + static_cast<std::int64_t>(steps) * kSizeIncrement;
    std::int32_t target = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(stepped, m_mode == 1 ? 1 : 0, kMaximumKilobytes));
    // A single step up from 1 lands on the increment itself: if the increment were 10, 1 would go
    // to 10 and not 11, keeping later steps on round values.
    if (m_kilobytes == 1 && target == 1 + kSizeIncrement) {
        target = kSizeIncrement;
    }
    if (target != m_kilobytes) {
        SetSpecificKilobytes(target);
    }
}

void TFileSizeSearchFrm::Reset() {
    m_kind = 0;
    m_mode = 0;
    m_kilobytes = 0;
    ShowKilobytes();
}

std::string TFileSizeSearchFrm::AppendClause(const std::string& query,
                                             const std::string& fieldName) const {
    // The bound kinds of the size clause: 0 ">=", 1 "<=", 2 ">", 3 "<". Small, medium and large
    // are composed from them so that every size falls into exactly one of the three, the one
    // whose group caption it gets.
    using IndexEngine::ComposeSizeClause;
    switch (m_kind) {
        case 1:
            return ComposeSizeClause(query, fieldName, 4, 3, kSmallFileLimit);
        case 2:
            // The inner call adds the lower bound, and its result is the query to which the outer
            // call adds the upper one.
            return ComposeSizeClause(ComposeSizeClause(query, fieldName, 4, 0, kSmallFileLimit),
                                     fieldName, 4, 3, kLargeFileStart);
        case 3:
            return ComposeSizeClause(query, fieldName, 4, 0, kLargeFileStart);
        case 4:
            // Mode 1 selects "<=", mode 0 selects ">=".
            return ComposeSizeClause(query, fieldName, 4, m_mode == 1 ? 1 : 0, GetSpecificSize());
        default:
            return query;
    }
}

// ---- Group captions ----

std::string GetSizeGroupCaption(std::int64_t size) {
    // A size equal to a limit belongs to the larger group, as in AppendClause.
    if (size < kSmallFileLimit) {
        return texts::kSizeSmall;
    }
    if (size < kLargeFileStart) {
        return texts::kSizeMedium;
    }
    return texts::kSizeLarge;
}

std::string GetFileSizeGroupCaption(const std::string& path) {
    return GetSizeGroupCaption(Zem::GetFileSizeByName(path));
}

// Numbers months consecutively across years: December 2023 gives 24288 and January 2024 gives
// 24289.
std::int32_t YearMonthIndex(double date) {
    const Zem::TDateTimeFields fields = Zem::DecodeDateTime(date);
    return fields.year * 12 + fields.month;
}

std::string GetDateGroupCaption(double x, double now) {
    // Dates count days, with the time as the fraction. The tests below depend on their order, each
    // assuming that the earlier ones failed.
    const double today = std::floor(now);
    if (std::floor(x) == today) {
        return texts::kDateToday;
    }
    if (x >= today + 1) {
        return texts::kDateAfterToday;
    }
    if (std::floor(x) >= today - 1) {
        return texts::kDateYesterday;
    }
    // 1899-12-30 was a Saturday: Monday = 1 ... Sunday = 7.
    const std::int64_t day = static_cast<std::int64_t>(today);
    // Day 2, 1900-01-01, gives (2 + 5) % 7 + 1 = 1, a Monday. Adding 7 and taking the remainder
    // again handles days before 1899-12-30, where % can be negative.
    const std::int64_t isoWeekDay = ((day + 5) % 7 + 7) % 7 + 1;
    const double s = static_cast<double>(day - isoWeekDay);  // the day before this week's Monday
    if (x >= s) {
        const std::int64_t xDay = static_cast<std::int64_t>(std::floor(x));
        const std::int64_t weekDay = ((xDay + 5) % 7 + 7) % 7;  // Monday = 0
        return texts::kWeekDays[weekDay];
    }
    // Counts whole weeks back from s: with s = 100, x = 95 gives 0, 90 gives 1 and 80 gives 2.
    const std::int64_t weeks = static_cast<std::int64_t>(std::trunc(std::fabs(s - x) / 7));
    if (weeks < 1) {
        return texts::kDateLastWeek;
    }
    if (weeks < 2) {
        return texts::kDateTwoWeeksAgo;
    }
    if (weeks < 3) {
        return texts::kDateThreeWeeksAgo;
    }
    if (YearMonthIndex(x) == YearMonthIndex(now)) {
        return texts::kDateEarlierThisMonth;
    }
    // Tested before the year, so in January a December date is captioned as last month and not
    // last year.
    if (YearMonthIndex(x) + 1 == YearMonthIndex(now)) {
        return texts::kDateLastMonth;
    }
    const Zem::TDateTimeFields nowFields = Zem::DecodeDateTime(now);
    const double firstOfYear = Zem::EncodeDate(nowFields.year, 1, 1);
    if (x < firstOfYear) {
        return Zem::DecodeDateTime(x).year + 1 == nowFields.year ? texts::kDateLastYear
                                                                 : texts::kDateOlder;
    }
    return texts::kDateThisYear;
}

}  // namespace search
