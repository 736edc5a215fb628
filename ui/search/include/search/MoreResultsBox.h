// The more-results box of a result search frame: how many documents of each other category
// match the query text, one row per category with a link that searches there, or one grey row
// when no other category has any. The rows are counted through the index on the UI thread;
// what shows them is the frame's host. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/Bitmap.h"
#include "search/SearchFrame.h"

namespace IndexEngine {
class TDesktopIndex;
}

namespace search {

struct TMoreResultsRow {
    // The category's index in the registered list; -1 for the row that says no other category
    // has results.
    std::int32_t categoryIndex = -1;
    std::string categoryName;
    // "<caption without its accelerator> (<count with thousands separators>)", or the grey text.
    std::string caption;
    std::int32_t count = 0;
    // The category's tab icon at 16 x 16 (empty when it has none).
    std::shared_ptr<gui::TIcon> icon;
};

class TMoreResultsBox {
public:
    static constexpr std::int32_t kRowHeight = 20;

    bool Visible() const { return m_visible; }
    const std::vector<TMoreResultsRow>& Rows() const { return m_rows; }
    // The inner height the rows take.
    std::int32_t ClientHeight() const {
        return static_cast<std::int32_t>(m_rows.size()) * kRowHeight;
    }
    void Hide() { m_visible = false; }
    // Replaces the rows and shows the box (one grey row when there are none).
    void Show(std::vector<TMoreResultsRow> rows);

private:
    bool m_visible = false;
    std::vector<TMoreResultsRow> m_rows;
};

// The rows of the registered categories other than ownClass that search the index, are shown,
// have a category name and a topic clause, and match "(<free-text query>) and (<clause>)" at
// least once, in list order. A query the index refuses ends the walk; the rows so far stay.
std::vector<TMoreResultsRow> CountOtherCategories(const TSearchFrameClass& ownClass,
                                                  IndexEngine::TDesktopIndex& index,
                                                  const std::string& queryText);

// The text of the row shown when no other category matches.
extern const char kNoOtherResultsText[];

// A count with thousands separators and no decimals ("%.0n").
std::string FormatCount(std::int64_t count);
// The format with its first "%.0n" filled with the count.
std::string FormatCountIn(const std::string& format, std::int64_t count);

}  // namespace search
