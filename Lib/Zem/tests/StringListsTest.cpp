// The TStrings lists over a typed store, and the smart string list.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "CountedObject.h"
#include "Zem/SmartStringList.h"
#include "Zem/ZemStringList.h"

namespace Zem {
namespace {

TEST(ZemStringListTest, TextCutsOnlyAtTheSeparator) {
    TZemStringList list(false, true);
    list.Add("a");
    list.Add("b");
    EXPECT_EQ(list.GetTextStr(), "a\r\nb\r\n");
    // The text ends with a separator, and what follows it counts as an item, even when empty. Two
    // items therefore come back as three, while a wholly empty text gives none.
    list.SetTextStr(list.GetTextStr());
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.Get(2), "");
    list.SetTextStr("a\rb\nc");
    EXPECT_EQ(list.GetCount(), 1);
    list.SetTextStr("");
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(ZemStringListTest, LoadFromStreamStopsAtAZeroByte) {
    TZemStringList list(false, false);
    vcl::TMemoryStream stream;
    // The 15 bytes include the literal's own terminator. Loading starts at position 5, behind
    // "skip|", so the items are "x" and "y", and "tail" lies beyond the zero byte.
    stream.WriteBuffer("skip|x\r\ny\0tail", 15);
    stream.SetPosition(5);
    list.LoadFromStream(stream);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.Get(1), "y");
    EXPECT_EQ(stream.GetPosition(), 5);  // read in place
}

TEST(ZemStringListTest, ObjectsAndSortedStores) {
    int alive = 0;
    {
        TZemStringList list(true, false);
        auto* held = new TCounted(alive);
        list.AddObject("one", held);
        // Freeing the old object before comparing would leave the list holding a dead pointer.
        list.PutObject(0, held);  // the same object: not freed
        EXPECT_EQ(alive, 1);
        list.PutObject(0, new TCounted(alive));
        EXPECT_EQ(alive, 1);
        // From here on the order decides where an item goes. Insert names an index, which could
        // break that order, so it throws; Add finds the place itself.
        list.Store().SetSorted(true);
        try {
            list.Insert(0, "zero");
            FAIL();
        } catch (const EZemListInsertSortedListError& e) {
            EXPECT_EQ(e.Message(), "Cannot call Insert on sorted list");
        }
        list.Add("b");
        list.Add("a");
        EXPECT_EQ(list.Get(0), "a");
        // The order is now "a", "b", "one"; the refused "zero" left nothing behind.
        EXPECT_EQ(list.IndexOf("one"), 2);
        EXPECT_LT(list.CompareStrings("A", "a"), 0);  // the store's case-sensitive order
    }
    EXPECT_EQ(alive, 0);
}

TEST(SmartStringListTest, EqualityAndExactMatch) {
    TSmartStringList a(true);
    TSmartStringList b(true);
    for (const char* s : {"x", "y"}) {
        a.AddObject(s, nullptr);
    }
    b.AddObject("x", nullptr);
    b.AddObject("Y", nullptr);
    // The lists differ only in the case of their second item, which is enough when the constructor
    // was given true.
    EXPECT_FALSE(a.Equals(b));
    b.Delete(1);
    b.AddObject("y", nullptr);
    EXPECT_TRUE(a.Equals(b));
    EXPECT_EQ(a.IndexOf("Y"), -1);
    TSmartStringList loose(false);
    loose.AddObject("y", nullptr);
    EXPECT_EQ(loose.IndexOf("Y"), 0);
}

TEST(SmartStringListTest, OwningAndNotOwningAndFiles) {
    int alive = 0;
    auto* kept = new TCounted(alive);
    {
        TSmartStringList owning(true);
        owning.AddObject("a", new TCounted(alive));
        owning.AddObject("b", new TCounted(alive));
        // Three objects were alive, counting the one in kept; deleting the item frees its object.
        owning.Delete(0);
        EXPECT_EQ(alive, 2);
        TSmartStringList notOwning(true, false);
        notOwning.AddObject("k", kept);
        std::string path = testing::TempDir() + "smart-string-list.txt";
        owning.SaveToFile(path);
        // Loading replaces the old item "k". Its object must survive, since this list does not own
        // it, and the test deletes it at the end.
        notOwning.LoadFromFile(path);
        EXPECT_EQ(notOwning.GetCount(), 1);
        EXPECT_EQ(notOwning.GetString(0), "b");
        std::remove(path.c_str());
    }
    EXPECT_EQ(alive, 1);
    delete kept;
}

}  // namespace
}  // namespace Zem
