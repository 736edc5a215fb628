/*
 * Counts how many results a query has in the other search categories and holds the rows that
 * present them. CountOtherCategories runs one index search for each eligible registered frame and
 * builds the captions with FormatCount; Show takes over a list of rows and makes the box visible.
 */
#include "search/MoreResultsBox.h"

#include "index/DesktopIndex.h"
#include "index/QueryComposer.h"
#include "platform/Utf16.h"
#include "search/RegisteredSearchFrames.h"
#include "search/ResultSearchFrame.h"
#include "search/ToolbarFrame.h"

namespace search {

const char kNoOtherResultsText[] = "No results in other categories";

std::string FormatCount(std::int64_t count) {
    const bool negative = count < 0;
    std::string digits = std::to_string(negative ? -count : count);
    // Works from the right, so inserted commas do not shift the places still to come: 1234567
    // becomes 1234,567 and then 1,234,567. Numbers of up to three digits stay as they are.
    for (std::size_t at = digits.size(); at > 3;) {
        at -= 3;
        digits.insert(at, ",");
    }
    return negative ? "-" + digits : digits;
}

std::string FormatCountIn(const std::string& format, std::int64_t count) {
    std::string text = format;
    // Only the first placeholder is replaced; a format without one comes back unchanged. "%.0n
    // found" with 1234 gives "1,234 found".
    const std::size_t at = text.find("%.0n");
    if (at != std::string::npos) {
        text.replace(at, 4, FormatCount(count));
    }
    return text;
}

void TMoreResultsBox::Show(std::vector<TMoreResultsRow> rows) {
    m_rows = std::move(rows);
    // An empty list gets one explanatory row, so m_rows is never empty after this call.
    if (m_rows.empty()) {
        TMoreResultsRow none;
        none.caption = kNoOtherResultsText;
        m_rows.push_back(std::move(none));
    }
    m_visible = true;
}

std::vector<TMoreResultsRow> CountOtherCategories(const TSearchFrameClass& ownClass,
                                                  IndexEngine::TDesktopIndex& index,
                                                  const std::string& queryText) {
    std::vector<TMoreResultsRow> rows;
    const std::string freeText = IndexEngine::ComposeQuery(IndexEngine::TrimText(queryText), {});
    TRegisteredSearchFrameList& list = GetRegisteredSearchFrames();
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        TRegisteredSearchFrame& entry = list.GetItem(i);
        const auto* cls = dynamic_cast<const TResultSearchFrameClass*>(&entry.FrameClass());
        // The name is compared too, so another class object with the same name as the caller's is
        // also left out.
        if (cls == nullptr || &entry.FrameClass() == &ownClass ||
            cls->ClassName() == ownClass.ClassName() || !cls->GetTabVisible()) {
            continue;
        }
        std::string categoryName;
        cls->GetCategoryName(categoryName);
        std::string clause;
        if (categoryName.empty() || !cls->GetTopicClause(clause)) {
            continue;
        }
        // The parentheses keep an "or" in the user's text from pulling part of it out of the
        // category's condition.
        const std::string query = "(" + freeText + ") and (" + clause + ")";
        std::int32_t count = 0;
        if (!index.Search(platform::Utf8ToUtf16(query), nullptr, nullptr, nullptr, &count)) {
            // A failed search ends the counting, and the rows found so far are still returned.
            break;
        }
        if (count <= 0) {
            continue;
        }
        TMoreResultsRow row;
        // This is the position in the registered list, not in rows, since skipped categories leave
        // gaps.
        row.categoryIndex = i;
        row.categoryName = categoryName;
        row.count = count;
        row.caption = StripAccelerator(entry.GetCaption()) + " (" + FormatCount(count) + ")";
        auto icon = std::make_shared<gui::TIcon>();
        if (cls->GetTabIcon(*icon, 16, entry.CategoryName, 16)) {
            row.icon = std::move(icon);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace search
