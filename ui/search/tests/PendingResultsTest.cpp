#include "search/PendingResults.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include "platform/Collation.h"
#include "search/BaseViewItem.h"
#include "search/ResultIdsDiff.h"

namespace search {
namespace {

using Ids = std::vector<std::int32_t>;

// The sort keys of one document, as a category would read them from the index.
struct Keys {
    Keys(std::int32_t f = 0, std::string t = {}, std::int32_t s = 0)
        : first(f), text(std::move(t)), second(s) {}
    std::int32_t first;
    std::string text;
    std::int32_t second;
};

// A category over a fixed set of documents: it reads keys (counting what it is asked for) and
// makes items with the same keys, keeping them as the frame's item cache does.
class FakeCategory {
public:
    explicit FakeCategory(std::map<std::int32_t, Keys> documents)
        : m_documents(std::move(documents)) {}

    bool ReadKeys(const Ids& ids, std::vector<TPendingResults::TSortKey>& keys,
                  std::u16string& texts) {
        keys.assign(ids.size(), {});
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const Keys& k = m_documents.at(ids[i]);
            keys[i].first = k.first;
            keys[i].second = k.second;
            keys[i].textAt = texts.size();
            TViewItem::AppendSortTextKey(k.text, texts);
            keys[i].textLength = texts.size() - keys[i].textAt;
            read.push_back(ids[i]);
        }
        return readable;
    }

    std::vector<TViewItem*> MakeItems(const Ids& ids) {
        makeCalls.push_back(ids);
        if (failMaking) {
            throw std::runtime_error("the index went away");
        }
        std::vector<TViewItem*> made;
        for (std::int32_t id : ids) {
            made.push_back(Item(id));
        }
        return made;
    }

    TViewItem* Item(std::int32_t id) {
        auto& item = m_items[id];
        if (!item) {
            item = std::make_unique<TViewItem>();
            const Keys& k = m_documents.at(id);
            item->SetDocumentId(id);
            item->sortedFieldInt = k.first;
            item->sortedFieldText = k.text;
            item->sortedFieldInt2 = k.second;
        }
        return item.get();
    }

    // A search whose answer is ids, with the shown ids listed and the cached ones made.
    void Search(TPendingResults& pending, const Ids& ids, const Ids& shown = {},
                const std::set<std::int32_t>& cached = {}, std::int32_t arrangeBy = 0) {
        for (std::int32_t id : cached) {
            Item(id);
        }
        const TResultIdsDiff diff(ids, shown, [&](std::int32_t id) { return cached.count(id); });
        pending.Assign(
            diff, arrangeBy,
            [&](std::int32_t id) {
                fromCache.push_back(id);
                return Item(id);
            },
            [this](const Ids& fresh, std::vector<TPendingResults::TSortKey>& keys,
                   std::u16string& texts) { return ReadKeys(fresh, keys, texts); },
            [this](const Ids& fresh) { return MakeItems(fresh); });
    }

    TPendingResults::TItemMaker Maker() {
        return [this](const Ids& ids) { return MakeItems(ids); };
    }

    bool readable = true;
    bool failMaking = false;
    Ids read;
    Ids fromCache;
    std::vector<Ids> makeCalls;

private:
    std::map<std::int32_t, Keys> m_documents;
    std::map<std::int32_t, std::unique_ptr<TViewItem>> m_items;
};

Ids PendingIds(const TPendingResults& pending, std::size_t count = SIZE_MAX) {
    Ids ids;
    for (std::size_t i = 0; i < std::min(count, pending.Size()); ++i) {
        ids.push_back(pending[i].id);
    }
    return ids;
}

struct OrderCase {
    const char* name;
    std::map<std::int32_t, Keys> documents;
    std::set<std::int32_t> cached;  // results that come with their items
    Ids expected;
};

TEST(PendingResultsTest, ResultsArePlacedByTheirKeysWithOrWithoutItems) {
    const std::vector<OrderCase> cases = {
        {"first key, larger first", {{1, {5}}, {2, {9}}, {3, {7}}}, {}, {2, 3, 1}},
        {"text, ascending and without case",
         {{1, {0, "b/ x"}}, {2, {0, "A/ y"}}, {3, {0, "a/ x"}}},
         {},
         {3, 2, 1}},
        {"first key before text", {{1, {1, "a"}}, {2, {2, "z"}}}, {}, {2, 1}},
        {"second key, larger first, after the text",
         {{1, {0, "t", 1}}, {2, {0, "t", 3}}, {3, {0, "s", 0}}},
         {},
         {3, 2, 1}},
        {"long texts, by their first differing unit",
         {{1, {0, "/home/user/documents/projects/alpha/ b.txt"}},
          {2, {0, "/home/user/documents/projects/alpha/ a.txt"}},
          {3, {0, "/home/user/documents/projects/alpha/ a"}},
          {4, {0, "/home/user/documents/projects/alpha0/ a"}},
          {5, {0, "/home/user/documents/projects/alph\xc3\xa9/ a"}},
          {6, {0, "/home/user/documents/projects/alphz/ a"}}},
         {},
         {3, 2, 1, 4, 6, 5}},
        {"ties by document id",
         {{9, {4, "same"}}, {2, {4, "same"}}, {5, {4, "same"}}},
         {},
         {2, 5, 9}},
        {"items and keys compare alike",
         {{1, {3, "b"}}, {2, {3, "a"}}, {3, {8, ""}}, {4, {3, "a"}}},
         {2, 3},
         {3, 2, 4, 1}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCategory category(c.documents);
        TPendingResults pending;
        Ids ids;
        for (const auto& [id, keys] : c.documents) {
            ids.push_back(id);
        }
        category.Search(pending, ids, {}, c.cached);
        pending.SortFront(pending.Size());
        EXPECT_EQ(PendingIds(pending), c.expected);
        EXPECT_EQ(pending.SortedCount(), pending.Size());
        for (std::size_t i = 0; i < pending.Size(); ++i) {
            EXPECT_EQ(pending[i].item != nullptr, c.cached.count(pending[i].id) != 0);
        }
    }
}

// Names order by the user's collation, case ignored, whether a result has its item (ordered by
// its key) or not (by its text): by the French rules accented letters go with their base
// letters, by the C rules after z.
TEST(PendingResultsTest, TextsOrderByTheUsersCollationWithOrWithoutItems) {
    const std::map<std::int32_t, Keys> documents = {
        {1, {0, "Zo\xC3\xAB"}},
        {2,
         {0,
          "\xC3\x9Ftra\xC3\x9F"
          "e"}},
        {3, {0, "\xC3\x89mile"}},
        {4, {0, "zebra"}},
        {5, {0, "\xC3\x98rsted"}},
        {6, {0, "emma"}},
    };
    struct Case {
        const char* locale;
        Ids expected;
    };
    const Case cases[] = {{"fr_FR.UTF-8", {3, 6, 5, 2, 4, 1}}, {"C", {6, 4, 1, 2, 3, 5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        platform::SetCollationLocaleOverride(c.locale);
        for (const std::set<std::int32_t>& cached :
             {std::set<std::int32_t>{}, std::set<std::int32_t>{1, 3, 5}}) {
            FakeCategory category(documents);
            TPendingResults pending;
            category.Search(pending, {1, 2, 3, 4, 5, 6}, {}, cached);
            pending.SortFront(pending.Size());
            EXPECT_EQ(PendingIds(pending), c.expected);
        }
    }
    platform::SetCollationLocaleOverride(std::nullopt);
}

TEST(PendingResultsTest, OnlyTheFirstScreenIsPutInOrderAndGetsItems) {
    std::map<std::int32_t, Keys> documents;
    Ids ids;
    for (std::int32_t id = 0; id < 20; ++id) {
        // Keys in a pattern that the search's order does not follow: 7 x id mod 20, larger
        // first.
        documents[id] = Keys{(id * 7) % 20};
        ids.push_back(id);
    }
    FakeCategory category(documents);
    TPendingResults pending;
    category.Search(pending, ids);
    ASSERT_EQ(pending.Size(), 20u);
    EXPECT_EQ(category.read.size(), 20u);  // every key, in one read
    EXPECT_TRUE(category.makeCalls.empty());

    pending.SortFront(3);
    EXPECT_EQ(pending.SortedCount(), 3u);
    // Keys 19, 18, 17: ids 17, 14, 11.
    EXPECT_EQ(PendingIds(pending, 3), (Ids{17, 14, 11}));
    pending.MakeItems(3, category.Maker());
    ASSERT_EQ(category.makeCalls.size(), 1u);
    EXPECT_EQ(category.makeCalls[0], (Ids{17, 14, 11}));
    for (std::size_t i = 0; i < pending.Size(); ++i) {
        EXPECT_EQ(pending[i].item != nullptr, i < 3) << i;
    }
    // A smaller front is in order already; nothing is made twice.
    pending.SortFront(2);
    pending.MakeItems(3, category.Maker());
    EXPECT_EQ(category.makeCalls.size(), 1u);

    pending.DropFront(3);
    EXPECT_EQ(pending.Size(), 17u);
    EXPECT_EQ(pending.SortedCount(), 0u);
    pending.SortFront(pending.Size());
    Ids rest = PendingIds(pending);
    Ids expected;
    for (std::int32_t key = 16; key >= 0; --key) {
        expected.push_back((key * 3) % 20);  // 3 x 7 = 21: 3 undoes 7 modulo 20
    }
    EXPECT_EQ(rest, expected);
    // The front asked for can be larger than what is left.
    pending.MakeItems(100, category.Maker());
    EXPECT_EQ(category.makeCalls.back().size(), 17u);
    pending.DropFront(100);
    EXPECT_TRUE(pending.Empty());
}

TEST(PendingResultsTest, AfterTheIndexChangedOnlyNewDocumentsAreRead) {
    FakeCategory category({{1, {0, "d/ one"}},
                           {2, {0, "c/ two"}},
                           {3, {0, "b/ three"}},
                           {4, {0, "a/ four"}},
                           {5, {0, "e/ five"}}});
    TPendingResults pending;
    category.Search(pending, {1, 2, 3});
    EXPECT_EQ(category.read, (Ids{1, 2, 3}));
    pending.SortFront(1);
    pending.MakeItems(1, category.Maker());
    EXPECT_EQ(PendingIds(pending, 1), (Ids{3}));
    pending.DropFront(1);  // 3 is listed, 1 and 2 wait

    // The index changed: 2 was deleted, 4 and 5 were added. The refresh lists what is new; the
    // keys of 1 are the ones read before, with their texts.
    category.read.clear();
    category.Search(pending, {1, 3, 4, 5}, {3});
    EXPECT_EQ(category.read, (Ids{4, 5}));
    pending.SortFront(pending.Size());
    EXPECT_EQ(PendingIds(pending), (Ids{4, 1, 5}));
    EXPECT_EQ(
        std::u16string(pending.Texts().substr(pending[1].key.textAt, pending[1].key.textLength)),
        u"d/ one");

    // Another arrangement reads every key again; so does the first one after that.
    category.read.clear();
    category.Search(pending, {1, 4}, {}, {}, 1);
    EXPECT_EQ(category.read, (Ids{1, 4}));
    category.read.clear();
    category.Search(pending, {1, 4}, {}, {}, 0);
    EXPECT_EQ(category.read, (Ids{1, 4}));
    // Forgotten keys are read again as well.
    pending.ForgetKeys();
    category.read.clear();
    category.Search(pending, {5});
    EXPECT_EQ(category.read, (Ids{5}));
}

TEST(PendingResultsTest, CachedResultsComeWithTheirItemsAndTheRestWithKeys) {
    FakeCategory category({{1, {1}}, {2, {2}}, {3, {3}}});
    TPendingResults pending;
    category.Search(pending, {1, 2, 3}, {}, {2});
    EXPECT_EQ(category.fromCache, (Ids{2}));
    EXPECT_EQ(category.read, (Ids{1, 3}));
    EXPECT_TRUE(category.makeCalls.empty());
    ASSERT_EQ(pending.Size(), 3u);
    EXPECT_EQ(pending[0].item, nullptr);
    EXPECT_NE(pending[1].item, nullptr);
    EXPECT_EQ(pending[2].item, nullptr);
}

TEST(PendingResultsTest, WhereKeysNeedTheItemsTheItemsAreMadeAtOnce) {
    FakeCategory category({{1, {1}}, {2, {2}}, {3, {3}}});
    category.readable = false;
    TPendingResults pending;
    category.Search(pending, {1, 2, 3}, {}, {2});
    ASSERT_EQ(category.makeCalls.size(), 1u);
    EXPECT_EQ(category.makeCalls[0], (Ids{1, 3}));
    for (std::size_t i = 0; i < pending.Size(); ++i) {
        EXPECT_NE(pending[i].item, nullptr);
    }
    pending.SortFront(pending.Size());
    EXPECT_EQ(PendingIds(pending), (Ids{3, 2, 1}));

    // Items that cannot be made: the error goes on, and only the cached result waits.
    category.failMaking = true;
    EXPECT_THROW(category.Search(pending, {1, 2, 3}, {}, {2}), std::runtime_error);
    EXPECT_EQ(PendingIds(pending), (Ids{2}));
}

TEST(PendingResultsTest, ClearDropsTheResultsAndKeepsTheKeys) {
    FakeCategory category({{1, {1}}, {2, {2}}});
    TPendingResults pending;
    category.Search(pending, {1, 2});
    pending.SortFront(1);
    pending.Clear();
    EXPECT_TRUE(pending.Empty());
    EXPECT_EQ(pending.SortedCount(), 0u);
    category.read.clear();
    category.Search(pending, {1, 2});
    EXPECT_TRUE(category.read.empty());
    EXPECT_EQ(pending.Size(), 2u);
}

}  // namespace
}  // namespace search
