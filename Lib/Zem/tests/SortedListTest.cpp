#include "Zem/SortedList.h"

#include <gtest/gtest.h>

#include "CountedObject.h"

#include "Zem/ZemHelpers.h"
#include "vcl/Exception.h"

namespace Zem {
namespace {

std::int32_t CompareInts(void* object, void* entry, void* item) {
    ++*static_cast<int*>(object);
    return CompareValues(*static_cast<int*>(entry), *static_cast<int*>(item));
}

TEST(SortedListTest, AscendingAddsAppendAndAddIsRemembered) {
    int compares = 0;
    TSortedList list;
    list.SetCompareMethod(&CompareInts, &compares);
    int values[] = {1, 2, 3, 4, 5};
    for (int& v : values) {
        list.Add(&v);
    }
    EXPECT_EQ(compares, 4);  // one comparison with the last entry each time
    compares = 0;
    EXPECT_EQ(list.IndexOf(&values[4]), 4);
    EXPECT_EQ(compares, 0);  // the identity shortcut of the last-found memory
    int three = 3;
    EXPECT_EQ(list.IndexOf(&three), 2);
    int zero = 0;
    EXPECT_EQ(list.Add(&zero), 0);
}

TEST(SortedListTest, ResortMovesOneChangedEntry) {
    int compares = 0;
    TSortedList list;
    list.SetCompareMethod(&CompareInts, &compares);
    int values[] = {10, 20, 30, 40};
    for (int& v : values) {
        list.Add(&v);
    }
    values[0] = 35;
    list.Resort(&values[0]);
    EXPECT_EQ(list.GetItem(2), &values[0]);
    EXPECT_EQ(list.Count(), 4);
    values[3] = 5;
    list.Resort(nullptr);
    EXPECT_EQ(list.GetItem(0), &values[3]);
}

TEST(ObjectRecordListTest, KeysOrderLookupAndRemoval) {
    TObjectRecordList records(8);
    records.AddRecord(7);
    records.AddRecord(3);
    records.AddRecord(5);
    std::int32_t keys[3];
    for (std::int32_t i = 0; i < 3; ++i) {
        keys[i] = *static_cast<std::int32_t*>(records.GetItem(i));
    }
    EXPECT_EQ(keys[0], 3);
    EXPECT_EQ(keys[1], 5);
    EXPECT_EQ(keys[2], 7);
    EXPECT_EQ(records.IndexOfKey(5), 1);
    EXPECT_EQ(records.IndexOfKey(4), -1);
    // Keys far apart keep their order (a 32-bit difference would wrap).
    records.AddRecord(-2000000000);
    records.AddRecord(2000000000);
    EXPECT_EQ(*static_cast<std::int32_t*>(records.GetItem(0)), -2000000000);
    EXPECT_EQ(*static_cast<std::int32_t*>(records.GetItem(4)), 2000000000);
    records.Remove(TObjectRecordList::KeyItem(5));
    EXPECT_EQ(records.IndexOfKey(5), -1);
    EXPECT_THROW(records.Remove(TObjectRecordList::KeyItem(5)), vcl::EListError);
}

TEST(SortedObjectListTest, ExtractKeepsDeleteAndClearFree) {
    int alive = 0;
    auto* kept = new TCounted(alive);
    {
        TSortedObjectList list(true);
        list.Add(new TCounted(alive));
        list.Add(kept);
        list.Add(new TCounted(alive));
        EXPECT_EQ(list.Extract(kept), kept);
        EXPECT_EQ(alive, 3);
        list.Delete(0);
        EXPECT_EQ(alive, 2);
        list.Add(new TCounted(alive));
        list.Clear();
        EXPECT_EQ(alive, 1);
        list.Add(new TCounted(alive));
    }
    EXPECT_EQ(alive, 1);
    delete kept;
}

TEST(SortedListIteratorTest, WalksByIndex) {
    TSortedList list;
    int values[] = {1, 2, 3};
    for (int& v : values) {
        list.Add(&v);
    }
    vcl::IPtr<ISequentialObjectIterator> it(new TSortedListIterator(list, 0));
    int sum = 0;
    for (it->First(); !it->IsAfterLast(); it->Next()) {
        sum += *static_cast<int*>(it->Current());
    }
    EXPECT_EQ(sum, 6);
    it->Last();
    EXPECT_EQ(it->Current(), &values[2]);
    it->Prior();
    it->Prior();
    it->Prior();
    EXPECT_TRUE(it->IsBeforeFirst());
}

}  // namespace
}  // namespace Zem
