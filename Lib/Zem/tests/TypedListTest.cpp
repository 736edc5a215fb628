/*
 * Exercises the typed lists and string maps: their ordering, lookups, ownership of objects and use
 * from several threads. A sorted container places each added item by its own comparison, and key
 * lookups rely on that order. Lists that own their objects are checked with TCounted, whose
 * counter shows how many are alive. The last two tests let eight threads work on one container and
 * examine it after all have been joined.
 */
#include "Zem/TypedList.h"

#include <gtest/gtest.h>

#include "CountedObject.h"

#include <atomic>
#include <thread>
#include <vector>

namespace Zem {
namespace {

TEST(TypedListTest, IntegerListComparesThreeWay) {
    // The values are more than 2^31 apart: a 32-bit difference would put them in wrapped order.
    TZemIntegerList list(false);
    list.Add(2000000000);
    list.Add(-2000000000);
    list.Add(0);
    list.SetSorted(true);
    // Subtracting the two outer values gives 4000000000, which wraps to -294967296 in 32 bits and
    // would make the larger one look smaller.
    EXPECT_EQ(list.Get(0), -2000000000);
    EXPECT_EQ(list.Get(2), 2000000000);
    TZemIntegerList copy(true);
    copy.Add(7);
    copy.Assign(list);
    // Assign replaces the contents: the 7 is gone, otherwise there would be four items.
    EXPECT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.Get(1), 0);
}

TEST(TypedListTest, DoubleIntegerListFindsByKey) {
    TZemDoubleIntegerList list(false);
    list.SetSorted(true);
    list.Add({9, 90});
    list.Add({3, 30});
    // Key 3 was added later but sorts to the front, which moves key 9 to index 1.
    EXPECT_EQ(list.IndexOfKey(9), 1);
    EXPECT_EQ(list.IndexOfKey(4), -1);
    TZemIntegerPair pair{};
    list.Get(0, pair);
    EXPECT_EQ(pair.value, 30);
}

TEST(TypedListTest, WideStringListCaseRule) {
    TWideStringList list(false);
    list.Add(u"Alpha");
    list.Add(u"beta");
    EXPECT_EQ(list.IndexOf(u"ALPHA"), -1);
    list.SetCaseSensitive(false);
    // The same text was looked up just before and not found. The cache is cleared so that this
    // answer does not outlive the change of the case rule.
    list.ClearLookupCache();
    EXPECT_EQ(list.IndexOf(u"ALPHA"), 0);
    EXPECT_EQ(list.Get(1), u"beta");
    list.DeleteRange(0, 1);
    EXPECT_EQ(list.Get(0), u"beta");
}

TEST(TypedListTest, StringsSurviveInsertsDeletesAndGrowth) {
    TWideStringList list(false);
    for (int i = 0; i < 20000; ++i) {
        // Inserting at the front moves every earlier string, and the lengths run from 1 to 40
        // characters, so moves and growth both meet strings of many sizes.
        list.Insert(0, std::u16string(static_cast<std::size_t>(i % 40), u'x') +
                           static_cast<char16_t>(u'A' + i % 26));
    }
    // The second argument is a count and not an end index: 20000 - 19000 leaves 1000.
    list.DeleteRange(100, 19000);
    EXPECT_EQ(list.Count(), 1000);
    // 19999 % 40 is 39, and 19999 % 26 is 5, which gives the letter F.
    EXPECT_EQ(list.Get(0), std::u16string(39, u'x') + u'F');  // i = 19999
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(TypedListTest, StringMapValuesAndMissingNames) {
    TZemStringMap map(false);
    map.SetSorted(true);  // TryGetValue searches with Find, which needs a sorted map
    EXPECT_EQ(map.GetValue("missing"), "");
    EXPECT_EQ(map.IndexOf("missing"), 0);  // GetValue adds the name
    // A failed lookup must clear this old text. Unlike GetValue, it does not add the name, so the
    // count stays 1.
    std::string value = "stale";
    EXPECT_FALSE(map.TryGetValue("absent", value));
    EXPECT_EQ(value, "");
    EXPECT_EQ(map.Count(), 1);
    map.SetValue("key", "one");
    map.SetValue("key", "two");
    // The second SetValue overwrites the first, which leaves "missing" and "key".
    EXPECT_EQ(map.Count(), 2);
    EXPECT_EQ(map.GetValue("key"), "two");
    EXPECT_EQ(map.GetNameAt(0), "key");
}

TEST(TypedListTest, StringValueMapRefusesANameTwice) {
    TZemStringValueMap map(true);
    map.Add("b", "1");
    map.Add("a", "2");
    // This map is in order without a call to SetSorted.
    EXPECT_EQ(map.GetNameAt(0), "a");
    try {
        map.Add("b", "3");
        FAIL();
    } catch (const EZemListDuplicateError& e) {
        EXPECT_EQ(e.Message(), "List does not allow duplicates");
    }
    std::string value;
    EXPECT_TRUE(map.TryGetValue("b", value));
    // The refused Add has not touched the value stored first.
    EXPECT_EQ(value, "1");
    EXPECT_FALSE(map.TryGetValue("B", value));  // names are case-sensitive
}

TEST(TypedListTest, OwningListsFreeTheirObjects) {
    int alive = 0;
    {
        TZemObjectList<> objects(true, false);
        TZemSimpleObjectList simple(true, false, 8);
        TZemStringItemList items(true, false);
        for (int i = 0; i < 3; ++i) {
            objects.Add(new TCounted(alive));
            simple.Add(new TCounted(alive));
            TStringItem item{TZemString::Make("s"), new TCounted(alive)};
            items.Add(item);
            // Drops the reference held by this loop; the list keeps its own, so the string lives
            // on.
            TZemString::Release(item.string);
        }
        // Three lists with three objects each. The two deletions below then remove 2 + 1.
        EXPECT_EQ(alive, 9);
        objects.DeleteRange(0, 2);
        simple.DeleteRange(0, 1);
        EXPECT_EQ(alive, 6);
        // An item starts with the object pointer, and the 8 extra bytes requested in the
        // constructor follow it.
        auto* extra = static_cast<std::uint8_t*>(simple.GetItemPointer(0)) + sizeof(void*);
        EXPECT_EQ(extra[0], 0);  // extra bytes of a new item start as zero
    }
    EXPECT_EQ(alive, 0);
}

TEST(TypedListTest, ThreadSafeStringMapUnderConcurrentUse) {
    TZemStringValueMap map(true);
    constexpr int kThreads = 8;
    constexpr int kNames = 200;
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kNames; ++i) {
                std::string name = "n" + std::to_string(i);
                map.SetValue(name, name);
                std::string value;
                // Each name is stored with itself as value, so any other value would mean that
                // entries got mixed up between threads.
                if (map.TryGetValue(name, value) && value != name) {
                    ++mismatches;
                }
                // The remainder yields only ten names, which all threads ask for at once; each may
                // be added only once.
                map.FindOrAddPair("shared" + std::to_string((i + t) % 10));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(map.Count(), kNames + 10);
    for (std::int32_t i = 1; i < map.Count(); ++i) {
        // Strictly less, so this rules out duplicates as well as a wrong order.
        EXPECT_LT(vcl::CompareStr(map.GetNameAt(i - 1), map.GetNameAt(i)), 0);
    }
}

TEST(TypedListTest, ThreadSafeIntegerListStress) {
    TZemIntegerList list(true);
    list.SetSorted(true);
    list.SetDuplicates(TDuplicates::dupAccept);
    constexpr int kThreads = 8;
    constexpr int kPerThread = 5000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // Gives each number from 0 to 39999 exactly once: round 2 of thread 3 adds 2 * 8 +
                // 3 = 19. Once sorted, the item at index i must therefore be i, and a lost or
                // misplaced one shows at once.
                list.Add(i * kThreads + t);
                if (i % 7 == 0) {
                    // Searches the list while other threads are inserting; only its running
                    // alongside them matters, not the result.
                    list.IndexOf(i);
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    ASSERT_EQ(list.Count(), kThreads * kPerThread);
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        ASSERT_EQ(list.Get(i), i);
    }
}

}  // namespace
}  // namespace Zem
