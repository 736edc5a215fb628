// Lays out and paints a grouped result list of 10,000 fake items off screen (Qt's offscreen
// platform, DejaVu fonts) and prints rows per second and the time of a 50-row screen, cold (every
// row built from its mark-up) and warm (rows from the cache), as ratios to the 16 ms frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "FakeResults.h"
#include "gui/Screen.h"
#include "toolkit/render/CustomViewTable.h"

namespace {

using namespace toolkit;
using Clock = std::chrono::steady_clock;

// The mark-up of an item's row: four columns for four cells, which hold the check box, the title
// with its date, the path and the progress bar. Changing it changes the work that a cold row
// costs.
const char* const kItemTable =
    "<table alternatebg=Unread alternatebgcolor=\"$00E0F0FF\" horzgrid gridcolor=clSilver>"
    "<col width=22><col width=*><col width=150><col width=90>"
    "<tr><td valign=middle><property name=Checked checkbox>"
    "<td nowrap hottrack hotcolor=clRed Flaggedcolor=clMaroon><property name=Title style=[fsBold]> "
    "<property name=Modified datetimeformat=yyyy-mm-dd emptytext=\"(no date)\" color=clGray>"
    "<td nowrap ellipsis=begin><property name=Path>"
    "<td valign=middle><property name=Progress progressbar dropshadow bgcolor=clNavy></table>";
// The mark-up of a group's heading row: the expand button, then the caption with the item count in
// brackets.
const char* const kGroupTable =
    "<table groupbgcolor=clSkyBlue horzgrid><col width=20><col width=*>"
    "<tr><td valign=middle><property name=IsExpanded groupbutton>"
    "<td style=[fsBold]><property name=Caption> (<property name=ItemCount>)</table>";

constexpr std::int32_t kItems = 10000;
constexpr std::int32_t kRowsPerScreen = 50;
// About one frame at 60 frames per second (1000 / 60 is 16.7 ms).
constexpr double kFrameMs = 16.0;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main() {
    if (!gui::EnsureHeadlessApplication()) {
        std::fprintf(stderr, "bench_ui: the DejaVu fonts (fonts-dejavu-core) are needed\n");
        return 2;
    }
    // This vector owns the items, and the list is given plain pointers to them. It is declared
    // before the list and so destroyed after it.
    auto results = fakes::MakeResults(kItems, 50);
    TCustomViewGroupedObjectList list;
    fakes::CurrentList() = &list;
    fakes::TFakeGroupDefinition groups;
    TZemCustomViewTableRenderer renderer;
    renderer.SetBuilderClass(TableBuilderClass<fakes::TFakeRowBuilder>(), &kItemTable);
    // Lets the renderer ask whether an entry is a group heading or an item. The lambda keeps a
    // reference to the list, which must therefore outlive the renderer's use of it.
    renderer.onFetchItemType = [&list](TZemCustomViewTableRenderer&, std::int32_t index,
                                       bool& group) { group = list.IsGroup(index); };
    renderer.SetTableDefinition(kItemTable);
    renderer.SetGroupTableDefinition(kGroupTable);
    renderer.SetGrouped(true);
    list.SetGroupDefinition(&groups);
    // Sorts by title. The casts are unchecked, so the list may hold nothing but TFakeResult
    // objects.
    list.SetCompareMethod([](vcl::TObject* a, vcl::TObject* b) {
        return static_cast<fakes::TFakeResult*>(a)->title.compare(
            static_cast<fakes::TFakeResult*>(b)->title);
    });

    TCustomView view;
    view.SetRenderer(&renderer);
    // Read after the table definitions are set. The view is made 50 such heights tall: an item
    // height of 19 gives 20 a row and a view of 1000.
    const std::int32_t rowHeight = renderer.TableItems().itemRowHeight + 1;
    view.SetBounds(0, 0, 800, rowHeight * kRowsPerScreen);
    list.AttachView(&view);

    const auto fillStart = Clock::now();
    // The additions are bracketed as one update, and the time taken covers EndUpdate and the
    // layout as well as the additions.
    list.BeginUpdate();
    for (auto& r : results) {
        list.Add(r.get());
    }
    list.EndUpdate();
    view.Relayout();
    const double fillMs = Ms(Clock::now() - fillStart);
    const std::int32_t entries = list.GetCount();

    gui::TBitmap target(view.ClientWidth(), view.ClientHeight());
    gui::TCanvas& canvas = target.Canvas();
    const gui::TRect client{0, 0, view.ClientWidth(), view.ClientHeight()};

    // Screens spread over the whole list; cold: the row cache emptied before each screen.
    const std::int32_t screens = 120;
    std::vector<double> coldMs;
    std::vector<double> warmMs;
    std::int64_t rowsPainted = 0;
    const std::int32_t contentHeight = view.ContentHeight();
    for (std::int32_t s = 0; s < screens; ++s) {
        // The product is formed in 64 bits so that a tall list cannot overflow it, and divided
        // last to keep precision. With a content height of 204,000 and a view of 1,000, screen 60
        // starts at 101,500. Screen 0 is the top; the last one stops a little short of the bottom.
        const std::int32_t pos = static_cast<std::int32_t>(
            static_cast<std::int64_t>(contentHeight - view.ClientHeight()) * s / screens);
        view.SetVertScrollPos(pos);
        // Emptied after the scroll and before the clock starts, so neither rows built by scrolling
        // nor the clearing itself affect the cold time.
        renderer.TableItems().ClearCache();
        auto t0 = Clock::now();
        view.PaintRect(canvas, client);
        coldMs.push_back(Ms(Clock::now() - t0));
        t0 = Clock::now();
        // The same screen again at the same position, so its rows are already in the cache.
        view.PaintRect(canvas, client);
        warmMs.push_back(Ms(Clock::now() - t0));
        // Added once for each pair of paintings, so the total of 120 x 50 = 6000 rows serves the
        // cold and the warm rate alike.
        rowsPainted += kRowsPerScreen;
    }
    // Takes its argument by value, so the sort leaves the caller's times in order. Of 120 values
    // it returns the 61st, the upper of the two middle ones.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    auto total = [](const std::vector<double>& v) {
        double t = 0;
        for (double x : v) {
            t += x;
        }
        return t;
    };
    const double cold = median(coldMs);
    const double warm = median(warmMs);
    const double coldBest = *std::min_element(coldMs.begin(), coldMs.end());
    const double warmBest = *std::min_element(warmMs.begin(), warmMs.end());
    std::printf("bench_ui: %d items in %d groups (%d entries), screen %dx%d of %d rows\n", kItems,
                kItems / 50, entries, view.ClientWidth(), view.ClientHeight(), kRowsPerScreen);
    std::printf("  filling the grouped list: %.1f ms\n", fillMs);
    std::printf("  (in memory, no file read; cold: the row cache emptied before each screen)\n");
    std::printf("  %-28s %12s %10s %14s %18s\n", "", "median ms", "best ms", "rows/second",
                "16 ms / median");
    // Rows per second come from the total time, the last column from the median: 6000 rows in 480
    // ms are 12,500 per second, and a median of 4 ms gives 4.00. Above 1 a screen fits into a
    // frame.
    std::printf("  %-28s %12.2f %10.2f %14.0f %18.2f\n", "cold (rows built, painted)", cold,
                coldBest, static_cast<double>(rowsPainted) / (total(coldMs) / 1000.0),
                kFrameMs / cold);
    std::printf("  %-28s %12.2f %10.2f %14.0f %18.2f\n", "warm (rows from the cache)", warm,
                warmBest, static_cast<double>(rowsPainted) / (total(warmMs) / 1000.0),
                kFrameMs / warm);
    // The view is detached and the shared pointer cleared while the list still exists, so neither
    // is left referring to a destroyed list.
    list.DetachView(&view);
    fakes::CurrentList() = nullptr;
    return 0;
}
