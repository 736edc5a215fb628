/*
 * Checks how TResultIdsDiff compares a search's answer with the ids on show and a cache lookup.
 * Ids of the answer not yet shown are added, and those without a cached item are also fresh; shown
 * ids are either kept or gone. A table covers the small cases and a generated list of 1000 ids the
 * link between fresh ids and their places.
 */
#include "search/ResultIdsDiff.h"

#include <gtest/gtest.h>

#include <set>

namespace search {
namespace {

using Ids = std::vector<std::int32_t>;

struct DiffCase {
    const char* name;
    Ids ids;    // the search's answer, in its order
    Ids shown;  // the ids the list shows
    // Ids the lookup passed to the diff reports as cached.
    std::set<std::int32_t> cache;
    Ids added;  // expected: not shown, in the answer's order
    Ids fresh;  // expected: added without a cached item
    // Places in added, not in ids. In the interleaved case id 4 is at index 3 of the answer but at
    // index 2 of added, as the shown id 3 drops out.
    std::vector<std::size_t> freshAt;
    Ids kept;  // expected, sorted
    Ids gone;  // expected: the shown ids that go
};

TEST(ResultIdsDiffTest, KeptGoneAndFreshAsTheTableSays) {
    // A shown id in the answer is kept whether or not it is cached: the interleaved case keeps 3
    // with a cache of just 2.
    const std::vector<DiffCase> cases = {
        {"new search, nothing cached", {5, 3, 9}, {}, {}, {5, 3, 9}, {5, 3, 9}, {0, 1, 2}, {}, {}},
        {"new search, some cached", {5, 3, 9}, {}, {3}, {5, 3, 9}, {5, 9}, {0, 2}, {}, {}},
        {"new search, all cached", {7, 1}, {}, {1, 7}, {7, 1}, {}, {}, {}, {}},
        {"empty answer clears the list", {}, {4, 2}, {4, 2}, {}, {}, {}, {}, {4, 2}},
        {"refresh, nothing changed", {2, 4, 6}, {6, 2, 4}, {2, 4, 6}, {}, {}, {}, {2, 4, 6}, {}},
        {"refresh, one new and one gone",
         {8, 2, 4},
         {2, 4, 6},
         {2, 4, 6},
         {8},
         {8},
         {0},
         {2, 4},
         {6}},
        {"refresh, a gone item comes back from the cache",
         {6, 2},
         {2},
         {2, 6},
         {6},
         {},
         {},
         {2},
         {}},
        {"refresh, the answer replaced",
         {10, 11},
         {1, 2},
         {1, 2},
         {10, 11},
         {10, 11},
         {0, 1},
         {},
         {1, 2}},
        {"cached and fresh interleaved",
         {1, 2, 3, 4},
         {3},
         {2},
         {1, 2, 4},
         {1, 4},
         {0, 2},
         {3},
         {}},
        {"negative and large ids",
         {-1, 2147483647, 0},
         {0},
         {-1},
         {-1, 2147483647},
         {2147483647},
         {1},
         {0},
         {}},
    };
    for (const DiffCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TResultIdsDiff diff(c.ids, c.shown,
                                  [&](std::int32_t id) { return c.cache.count(id) != 0; });
        EXPECT_EQ(diff.Added(), c.added);
        EXPECT_EQ(diff.Fresh(), c.fresh);
        EXPECT_EQ(diff.FreshAt(), c.freshAt);
        EXPECT_EQ(diff.Kept(), c.kept);
        for (std::size_t i = 0; i < diff.Added().size(); ++i) {
            EXPECT_EQ(diff.IsCached(i), c.cache.count(diff.Added()[i]) != 0) << "at " << i;
        }
        Ids gone;
        // The diff is asked id by id, so the result follows the shown order, which is the order
        // gone is written in.
        for (std::int32_t id : c.shown) {
            if (diff.IsGone(id)) {
                gone.push_back(id);
            }
        }
        EXPECT_EQ(gone, c.gone);
        EXPECT_EQ(diff.AnyGone(), !c.gone.empty());
    }
}

// A fresh id's place points at its own id in the added list, however cached and fresh mix.
TEST(ResultIdsDiffTest, FreshPlacesNameTheirIds) {
    Ids ids;
    std::set<std::int32_t> cache;
    for (std::int32_t id = 0; id < 1000; ++id) {
        // 7919 shares no factor with 1000, so this yields each id from 0 to 999 once, in scattered
        // order: 0, 919, 838 and so on. The largest product, 7911081, fits 32 bits.
        ids.push_back((id * 7919) % 1000);
        if (id % 3 == 0) {
            cache.insert(id);
        }
    }
    const TResultIdsDiff diff(ids, {}, [&](std::int32_t id) { return cache.count(id) != 0; });
    ASSERT_EQ(diff.Fresh().size(), diff.FreshAt().size());
    // Nothing is shown, so all 1000 ids are added. The 334 multiples of 3 are cached, which leaves
    // 666 fresh; a repeated id would upset this count.
    ASSERT_EQ(diff.Fresh().size(), ids.size() - cache.size());
    for (std::size_t i = 0; i < diff.Fresh().size(); ++i) {
        EXPECT_EQ(diff.Added()[diff.FreshAt()[i]], diff.Fresh()[i]);
        EXPECT_FALSE(diff.IsCached(diff.FreshAt()[i]));
    }
}

}  // namespace
}  // namespace search
