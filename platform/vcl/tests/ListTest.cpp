/*
 * Checks the bounds errors and sorting of TList, and which objects a TObjectList frees. Ownership
 * is observed through a counter that each test object raises and lowers.
 */
#include "vcl/List.h"

#include <gtest/gtest.h>

#include "vcl/Exception.h"

namespace vcl {
namespace {

// Counts the living instances in a variable of the test, which must outlive them.
class TCounted : public TObject {
public:
    explicit TCounted(int& alive) : m_alive(alive) { ++m_alive; }
    ~TCounted() override { --m_alive; }

private:
    int& m_alive;
};

TEST(ListTest, IndexErrorsNameTheIndex) {
    TList list;
    list.Add(&list);
    try {
        list.Delete(1);
        FAIL();
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (1)");
    }
    EXPECT_THROW(list.Get(-1), EListError);
    // The list holds one entry, so position 2 would leave a gap.
    EXPECT_THROW(list.Insert(2, nullptr), EListError);
}

TEST(ListTest, SortOrdersByTheCompareFunction) {
    int values[] = {5, 1, 4, 1, 3};
    TList list;
    for (int& v : values) {
        list.Add(&v);
    }
    // The difference gives the sign Sort needs; values this small cannot overflow it.
    list.Sort([](void* a, void* b) { return *static_cast<int*>(a) - *static_cast<int*>(b); });
    std::vector<int> sorted;
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        sorted.push_back(*static_cast<int*>(list.Get(i)));
    }
    EXPECT_EQ(sorted, (std::vector<int>{1, 1, 3, 4, 5}));
}

TEST(ObjectListTest, OwnedObjectsAreFreedOnDeleteButNotOnExtract) {
    int alive = 0;
    auto* kept = new TCounted(alive);
    {
        TObjectList list(true);
        list.Add(new TCounted(alive));
        list.Add(kept);
        list.Add(new TCounted(alive));
        EXPECT_EQ(alive, 3);
        list.Delete(0);
        EXPECT_EQ(alive, 2);
        EXPECT_EQ(list.Extract(kept), kept);
        EXPECT_EQ(alive, 2);
    }
    // The list's destructor freed its last object. The extracted one belongs to the test again.
    EXPECT_EQ(alive, 1);
    delete kept;
}

}  // namespace
}  // namespace vcl
