/*
 * Exercises the atomic counter and the holders built on reference counts. SmartPtr works with a
 * count kept inside the object, RefCount shares a separate counter between its copies, and
 * OnTheStack holds a reference of its own. Destructors add one to an int outside the object, so a
 * test can still see how often deletion happened after the object is gone.
 */
#include "VrelBase/RefCount.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// The defaulted copy operations go member by member, so SPRefCounter alone decides what happens to
// the count. Copies share the deletions pointer, and its int must outlive them.
struct Counted : Vrel::CountedObject<Counted> {
    explicit Counted(int* deletions) : deletions(deletions) {}
    Counted(const Counted&) = default;
    Counted& operator=(const Counted&) = default;
    ~Counted() { ++*deletions; }

    int* deletions;
    Vrel::SPRefCounter m_refCount;
};

TEST(InterlockedCounter, OperationsReturnTheDocumentedValues) {
    Vrel::InterlockedCounter counter(5);
    EXPECT_EQ(counter++, 5);
    EXPECT_EQ(counter.GetValue(), 6);
    EXPECT_EQ(counter--, 6);
    EXPECT_EQ(++counter, 6);
    EXPECT_EQ(--counter, 5);
    EXPECT_EQ(counter += 10, 15);
    EXPECT_EQ(counter -= 3, 12);
    EXPECT_EQ(counter.Exchange(1), 12);
    // The new value comes first and the expected one second. With 1 stored, (7, 99) changes
    // nothing and (7, 1) stores 7; both return the 1 they found.
    EXPECT_EQ(counter.CompareExchange(7, 99), 1);  // no match: unchanged
    EXPECT_TRUE(counter == 1);
    EXPECT_EQ(counter.CompareExchange(7, 1), 1);
    EXPECT_TRUE(counter == 7);
    EXPECT_EQ(counter = 3, 3);
}

TEST(InterlockedCounter, CountsExactlyAcrossThreads) {
    Vrel::InterlockedCounter counter;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            // Each pass adds one in total, so 8 threads of 10000 passes must end at 80000; a lost
            // update would show as another sum.
            for (int i = 0; i < 10000; ++i) {
                ++counter;
                counter--;
                ++counter;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(counter.GetValue(), 80000);
}

TEST(SPRefCounter, CopiesStartAtZeroAndAssignmentKeepsTheTarget) {
    int deletions = 0;
    Counted a(&deletions);
    a.AddRef();
    a.AddRef();
    // Nobody holds the new copy yet, so it starts at 0 although its source has 2. Assignment
    // likewise leaves the target's 1, because its holders stay the same.
    Counted copy(a);
    EXPECT_EQ(copy.NbRef(), 0);
    Counted target(&deletions);
    target.AddRef();
    target = a;
    EXPECT_EQ(target.NbRef(), 1);
    EXPECT_EQ(a.NbRef(), 2);
}

TEST(SmartPtr, LastHolderDeletesAndSelfAssignmentKeepsTheCount) {
    int deletions = 0;
    auto* object = new Counted(&deletions);
    EXPECT_EQ(object->NbRef(), 0);
    {
        Vrel::SmartPtr<Counted> first(object, true);
        EXPECT_EQ(object->NbRef(), 1);
        Vrel::SmartPtr<Counted> second(first);
        EXPECT_EQ(object->NbRef(), 2);
        first = first;
        first = second;
        EXPECT_EQ(object->NbRef(), 2);
        const Vrel::SmartPtrToConst<Counted>& view = second;
        EXPECT_EQ(view.Get(), object);
    }
    EXPECT_EQ(deletions, 1);
}

TEST(SmartPtr, AssignmentReleasesTheOldObject) {
    int deletions = 0;
    Vrel::SmartPtr<Counted> holder(new Counted(&deletions));
    // The first object loses its last holder here. The second outlives the temporary because
    // holder has taken its own reference.
    holder = Vrel::SmartPtr<Counted>(new Counted(&deletions));
    EXPECT_EQ(deletions, 1);
    holder = nullptr;
    EXPECT_EQ(deletions, 2);
    EXPECT_TRUE(holder.IsNull());
}

TEST(SmartPtr, WithoutAddRefTheHolderTakesNoReference) {
    int deletions = 0;
    Counted* object = new Counted(&deletions);
    object->AddRef();
    {
        // With false, the holder takes over the reference added by hand and gives it back at the
        // end of the scope. With true the count would be 2 and the object would never be deleted.
        Vrel::SmartPtr<Counted> adopted(object, false);
        EXPECT_EQ(object->NbRef(), 1);
    }
    EXPECT_EQ(deletions, 1);
}

TEST(RefCount, SharesOneCounterAndDeletesOnce) {
    struct Plain {
        explicit Plain(int* d) : d(d) {}
        ~Plain() { ++*d; }
        int* d;
    };
    int deletions = 0;
    {
        // Plain has no count of its own; the first holder sets up the counter that b and c then
        // share.
        Vrel::RefCount<Plain> a(new Plain(&deletions));
        EXPECT_EQ(a.Count(), 1);
        Vrel::RefCount<Plain> b(a);
        Vrel::RefCount<Plain> c;
        c = b;
        EXPECT_EQ(a.Count(), 3);
        c = c;
        EXPECT_EQ(a.Count(), 3);
    }
    EXPECT_EQ(deletions, 1);

    Vrel::RefCount<Plain> null(nullptr);
    Vrel::RefCount<Plain> copyOfNull(null);
    EXPECT_EQ(copyOfNull.Count(), 0);  // no counter was made
    EXPECT_TRUE(copyOfNull.IsNull());
}

TEST(OnTheStack, HoldersNeverDeleteIt) {
    int deletions = 0;
    {
        // The count starts at 1 for the object itself, so a holder moves it to 2 and back to 1. It
        // never reaches 0, which would delete memory that is not on the heap.
        Vrel::OnTheStack<Counted> object(&deletions);
        EXPECT_EQ(object.NbRef(), 1);
        {
            Vrel::SmartPtr<Counted> holder(&object);
            EXPECT_EQ(object.NbRef(), 2);
        }
        EXPECT_EQ(object.NbRef(), 1);
        EXPECT_EQ(deletions, 0);
    }
    EXPECT_EQ(deletions, 1);  // its own destruction
}

}  // namespace
