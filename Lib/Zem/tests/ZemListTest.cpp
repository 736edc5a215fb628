#include "Zem/ZemList.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstring>
#include <string>

namespace Zem {
namespace {

// A list of plain items of any size, compared by their first 32-bit field.
class TRawList : public TZemList {
public:
    TRawList(std::int32_t itemSize, bool threadSafe = false)
        : TZemList(itemSize, threadSafe, &CompareFirst, this) {}
    std::int32_t AddValue(std::int32_t value) {
        std::string item(static_cast<std::size_t>(ItemSize()), '\0');
        std::memcpy(item.data(), &value, 4);
        return Add(item.data());
    }
    std::int32_t ValueAt(std::int32_t index) {
        std::int32_t value;
        std::memcpy(&value, GetItemPointer(index), 4);
        return value;
    }
    static std::int32_t CompareFirst(void* context, const void* a, const void* b) {
        ++static_cast<TRawList*>(context)->compares;
        std::int32_t x;
        std::int32_t y;
        std::memcpy(&x, a, 4);
        std::memcpy(&y, b, 4);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    static std::int32_t CompareReversed(void* context, const void* a, const void* b) {
        return CompareFirst(context, b, a);
    }
    int compares = 0;

protected:
    void CopyItem(const void* source, void* dest) override {
        std::memcpy(dest, source, static_cast<std::size_t>(ItemSize()));
    }
};

template <typename E>
std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const E& e) {
        return e.Message();
    }
    return "no exception";
}

TEST(ZemListTest, CapacityGrowsByGranulesAndByTheCountRule) {
    TRawList list(4);
    EXPECT_EQ(list.Capacity(), 0);
    list.AddValue(1);
    EXPECT_GE(list.Capacity(), 65536 / 4);
    TRawList big(4);
    big.SetCount(131072);
    EXPECT_GE(big.Capacity(), 262144);
    big.SetCount(200000);  // within the capacity: no growth
    EXPECT_EQ(big.Capacity(), 262144);
    TRawList larger(4);
    larger.SetCount(200000);  // past 262,144 doubled: AlignUp(462,144, 262,144)
    EXPECT_GE(larger.Capacity(), 524288);
    EXPECT_LT(larger.Capacity(), 524288 + 65536 / 4);
}

TEST(ZemListTest, ItemsSurviveGrowthOfOddSizedItems) {
    // 12-byte items: the granule is no multiple of the item size.
    TRawList list(12);
    for (std::int32_t i = 0; i < 30000; ++i) {
        list.AddValue(i);
    }
    for (std::int32_t i = 0; i < 30000; i += 997) {
        EXPECT_EQ(list.ValueAt(i), i);
    }
    EXPECT_EQ(list.ValueAt(29999), 29999);
    list.DeleteRange(0, 29990);
    EXPECT_EQ(list.ValueAt(0), 29990);
    list.SetCapacity(list.Count());
    EXPECT_EQ(list.ValueAt(9), 29999);
}

// Takes the granule after a list's reservation (when nothing holds it yet), so that the list
// cannot grow in place.
class TAddressBlocker {
public:
    explicit TAddressBlocker(void* at) {
        m_address =
            ::mmap(at, kSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    }
    ~TAddressBlocker() {
        if (m_address != MAP_FAILED) {
            ::munmap(m_address, kSize);
        }
    }
    TAddressBlocker(const TAddressBlocker&) = delete;
    TAddressBlocker& operator=(const TAddressBlocker&) = delete;

private:
    static constexpr std::size_t kSize = 65536;
    void* m_address;
};

TEST(ZemListTest, RelocationKeepsItemsAcrossSeveralRegions) {
    TRawList list(4);
    list.SetCapacity(16384);  // one granule
    list.SetCapacity(32768);  // a second region, or a relocation when the next one is taken
    ASSERT_EQ(list.Capacity(), 32768);
    for (std::int32_t i = 0; i < 32768; ++i) {
        list.AddValue(i);
    }
    auto* base = static_cast<std::uint8_t*>(list.GetItemPointer(0));
    TAddressBlocker blocker(base + 32768 * 4);
    list.SetCount(32768 + 1000);  // the granule after the list is taken: relocates
    EXPECT_NE(list.GetItemPointer(0), base);
    for (std::int32_t i = 0; i < 32768; i += 611) {
        ASSERT_EQ(list.ValueAt(i), i);
    }
    EXPECT_EQ(list.ValueAt(32767), 32767);
    EXPECT_EQ(list.Count(), 32768 + 1000);
}

TEST(ZemListTest, SortedDuplicateRules) {
    TRawList list(4);
    list.SetSorted(true);
    list.AddValue(5);
    list.AddValue(1);
    list.AddValue(3);
    EXPECT_EQ(list.AddValue(3), 1);  // dupIgnore: the existing index
    EXPECT_EQ(list.Count(), 3);
    list.SetDuplicates(TDuplicates::dupError);
    EXPECT_EQ(MessageOf<EZemListDuplicateError>([&] { list.AddValue(5); }),
              "List does not allow duplicates");
    list.SetDuplicates(TDuplicates::dupAccept);
    list.ClearLookupCache();
    EXPECT_EQ(list.AddValue(3), 1);  // before every equal item
    EXPECT_EQ(list.Count(), 4);
}

TEST(ZemListTest, AscendingAddsAppendWithoutASearch) {
    TRawList list(4);
    list.SetSorted(true);
    for (std::int32_t i = 0; i < 100; ++i) {
        list.AddValue(i);
    }
    EXPECT_EQ(list.compares, 99);  // one comparison with the last item each time
}

TEST(ZemListTest, ErrorsAndTheirMessages) {
    TRawList list(4);
    EXPECT_EQ(MessageOf<EZemListIndexOutOfBounds>([&] { list.Last(); }),
              "List index out of bounds: -1");
    EXPECT_EQ(MessageOf<EZemListFindNotSortedListError>([&] {
                  std::int32_t index;
                  list.Find("\0\0\0\0", index);
              }),
              "Cannot call Find on not sorted list");
    for (std::int32_t i = 0; i < 4; ++i) {
        list.AddValue(i);
    }
    EXPECT_EQ(MessageOf<EZemListDeleteRangeError>([&] { list.DeleteRange(2, 5); }),
              "Delete range out of bounds: from 2 to 7");
    EXPECT_EQ(MessageOf<EZemListIndexOutOfBounds>([&] { list.DeleteRange(4, 0); }),
              "List index out of bounds: 4");
    EXPECT_EQ(MessageOf<EZemListInvalidCapacity>([&] { list.SetCapacity(3); }),
              "Invalid capacity: 3");
    TRawList sorted(4);
    sorted.SetSorted(true);
    EXPECT_EQ(MessageOf<EZemListInsertSortedListError>([&] { sorted.Insert(0, "\0\0\0\0"); }),
              "Cannot call Insert on sorted list");
    EXPECT_EQ(MessageOf<EZemListExchangeSortedListError>([&] { sorted.Exchange(0, 0); }),
              "Cannot call Exchange on sorted list");
}

TEST(ZemListTest, SameCompareFunctionKeepsTheOldContext) {
    TRawList list(4);
    int other = 0;
    list.SetCompareFunction(&TRawList::CompareFirst, &other);
    EXPECT_EQ(list.CompareContext(), &list);
    for (std::int32_t v : {2, 9, 4}) {
        list.AddValue(v);
    }
    list.SetSorted(true);
    list.SetCompareFunction(&TRawList::CompareReversed, &list);  // a sorted list sorts again
    EXPECT_EQ(list.ValueAt(0), 9);
    EXPECT_EQ(list.ValueAt(2), 2);
}

TEST(ZemListTest, FindAndIndexOfUseTheLookupCache) {
    TRawList list(4);
    list.SetSorted(true);
    for (std::int32_t v = 0; v < 64; ++v) {
        list.AddValue(v * 2);
    }
    std::int32_t value = 40;
    std::int32_t index = -1;
    ASSERT_TRUE(list.Find(&value, index));
    EXPECT_EQ(index, 20);
    list.compares = 0;
    EXPECT_EQ(list.IndexOf(&value), 20);
    EXPECT_EQ(list.compares, 1);
    value = 41;
    EXPECT_FALSE(list.Find(&value, index));
    EXPECT_EQ(index, 21);
}

TEST(ZemListTest, ExchangeRemoveAndSortOfAnUnsortedList) {
    TRawList list(8);
    for (std::int32_t v : {4, 1, 3, 1, 5, 9, 2, 6}) {
        list.AddValue(v);
    }
    list.Exchange(0, 7);
    EXPECT_EQ(list.ValueAt(0), 6);
    std::int32_t nine[2] = {9, 0};
    EXPECT_EQ(list.Remove(nine), 5);
    EXPECT_EQ(list.Remove(nine), -1);
    list.Sort();
    std::string order;
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        order += std::to_string(list.ValueAt(i));
    }
    EXPECT_EQ(order, "1123456");
}

}  // namespace
}  // namespace Zem
