// Linked list and stacks, bit sets, range lists, memory chunks and the in-memory B-tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Zem/ChainedMemoryChunks.h"
#include "Zem/LinkedList.h"
#include "Zem/ZemBTree.h"
#include "Zem/ZemFastBits.h"
#include "Zem/ZemRangeList.h"
#include "vcl/Exception.h"

namespace Zem {
namespace {

// Counts the nodes the list really creates: the override adds one and leaves the creation to the
// base class, so a node taken from the list's spare ones does not show in made.
class TCountingList : public TLinkedList {
public:
    ~TCountingList() override = default;
    int made = 0;

protected:
    TLinkedListNode* NewNode() override {
        ++made;
        return TLinkedList::NewNode();
    }
};

// The first round creates 1000 nodes; the pops keep them for reuse, so the second round adds none
// and made stays at 1000.
TEST(LinkedListTest, NodesAreReusedAfterWarmUp) {
    TCountingList list;
    for (int round = 0; round < 2; ++round) {
        // Starting at 0 makes the first item a null pointer, so null is a legal item and a null
        // result from Pop() does not by itself mean an empty list.
        for (std::intptr_t i = 0; i < 1000; ++i) {
            list.Push(reinterpret_cast<void*>(i));
        }
        for (std::intptr_t i = 999; i >= 0; --i) {
            ASSERT_EQ(list.Pop(), reinterpret_cast<void*>(i));
        }
    }
    EXPECT_EQ(list.made, 1000);
    EXPECT_EQ(list.Top(), nullptr);
    EXPECT_EQ(list.Bottom(), nullptr);
    list.Push(nullptr);
    list.RemoveBottom();
    EXPECT_EQ(list.Top(), nullptr);
    // Lowers the limit while the nodes of the rounds above are spare, so the list is destroyed
    // with a limit far below what it had gathered.
    list.SetFreeListLimit(2);
}

// The objects are locals declared after the stack and so are destroyed before it; both are popped
// by then.
TEST(LinkedListTest, StackPeekKeepsTheCount) {
    TZemObjectStack stack;
    vcl::TObject a;
    vcl::TObject b;
    stack.Push(&a);
    stack.Push(&b);
    EXPECT_EQ(stack.Peek(), &b);
    EXPECT_EQ(stack.Count(), 2);
    EXPECT_EQ(stack.Pop(), &b);
    EXPECT_EQ(stack.Pop(), &a);
    EXPECT_EQ(stack.Count(), 0);
}

TEST(FastBitsTest, SizesWordsAndSetOperations) {
    TZemFastBits bits;
    // Setting a bit past the end grows the set to index + 1: bit 40 gives size 41, which takes two
    // 32-bit words.
    bits.SetBit(40, true);
    EXPECT_EQ(bits.Size(), 41);
    EXPECT_EQ(bits.Words().size(), 2u);
    // Reading outside the set, past the end or at a negative index, gives false and does not grow
    // it.
    EXPECT_FALSE(bits.GetBit(41));
    EXPECT_FALSE(bits.GetBit(-1));

    TZemFastBits five;
    five.SetSize(5);
    // Only the five bits in use may turn on; counting the whole word would give 32.
    five.Invert();
    EXPECT_EQ(five.CountSetBits(), 5);

    TZemFastBits hundred;
    hundred.SetSize(100);
    hundred.Invert();
    TZemFastBits ten;
    ten.SetSize(10);
    ten.SetBit(3, true);
    // AND cuts the result to the shorter operand: 100 set bits with a set of 10 holding bit 3
    // leave size 10 and one bit.
    hundred.AndWith(ten);
    EXPECT_EQ(hundred.Size(), 10);
    EXPECT_EQ(hundred.CountSetBits(), 1);
    // OR grows to the longer operand instead, from 10 to 41, and keeps bit 3 beside the new bit
    // 40.
    ten.OrWith(bits);
    EXPECT_EQ(ten.Size(), 41);
    EXPECT_TRUE(ten.GetBit(3));
    EXPECT_TRUE(ten.GetBit(40));
    bits.SetSize(33);  // shrinking clears the bits beyond the size
    // 33 bits still need two words, so the word with bit 40 survives the shrinking. Growing again
    // would bring the old bit back if it had not been cleared inside that word.
    bits.SetSize(41);
    EXPECT_FALSE(bits.GetBit(40));
}

// The bits come first, lowest bit first in each byte, then the size as four bytes, low byte first.
// For size 41 that is 6 + 4 = 10 bytes; bit 9 is bit 1 of byte 1, hence 0x02, and byte 6 starts
// the size.
TEST(FastBitsTest, StreamForm) {
    TZemFastBits bits;
    bits.SetBit(0, true);
    bits.SetBit(9, true);
    bits.SetBit(40, true);
    vcl::TMemoryStream stream;
    bits.SaveToStream(stream, false);
    ASSERT_EQ(stream.GetSize(), 10);
    const auto* bytes = static_cast<const std::uint8_t*>(stream.Memory());
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[1], 0x02);
    EXPECT_EQ(bytes[5], 0x01);
    EXPECT_EQ(bytes[6], 41);
    TZemFastBits loaded;
    loaded.LoadFromStream(stream, false);
    EXPECT_EQ(loaded.Size(), 41);
    EXPECT_EQ(loaded.CountSetBits(), 3);
    EXPECT_TRUE(loaded.GetBit(40));

    // An empty set writes nothing, not even a size, and loading from an empty stream leaves the
    // target as it was, here still 41 bits.
    TZemFastBits empty;
    vcl::TMemoryStream nothing;
    empty.SaveToStream(nothing, false);
    EXPECT_EQ(nothing.GetSize(), 0);
    loaded.LoadFromStream(nothing, false);
    EXPECT_EQ(loaded.Size(), 41);
}

// Sizes around the byte and word edges: every bit comes back where it was, and bits that a file
// carries beyond its size in the last byte are not taken.
TEST(FastBitsTest, StreamFormAtByteAndWordEdges) {
    for (std::int32_t size : {1, 7, 8, 9, 31, 32, 33, 63, 64, 65, 100, 1000}) {
        TZemFastBits bits;
        bits.SetSize(size);
        for (std::int32_t i = 0; i < size; ++i) {
            // Sets every third bit, the last bit of the set and the last bit of each word, so a
            // shift or a lost edge bit changes the result.
            bits.SetBit(i, i % 3 == 0 || i == size - 1 || i % 32 == 31);
        }
        vcl::TMemoryStream stream;
        bits.SaveToStream(stream, false);
        const std::int32_t byteCount = (size + 7) / 8;
        ASSERT_EQ(stream.GetSize(), byteCount + 4) << size;
        if (size % 8 != 0) {
            // Set the bits past the end in the last byte.
            auto* bytes = static_cast<std::uint8_t*>(stream.Memory());
            // For size 9 the shift gives 0xFE in the second byte: bits 1 to 7 lie past the end,
            // while bit 0, the real bit 8, keeps its value.
            bytes[byteCount - 1] |= static_cast<std::uint8_t>(0xFF << (size % 8));
        }
        TZemFastBits loaded;
        // The target starts larger than any size in the list, so loading must replace its
        // contents; a merge would show in the size or in the bit count.
        loaded.SetBit(2000, true);
        loaded.LoadFromStream(stream, false);
        ASSERT_EQ(loaded.Size(), size);
        EXPECT_EQ(loaded.CountSetBits(), bits.CountSetBits()) << size;
        for (std::int32_t i = 0; i < size; ++i) {
            ASSERT_EQ(loaded.GetBit(i), bits.GetBit(i)) << size << " " << i;
        }
    }
}

TEST(FastBitsTest, DamagedCountIsRefusedAndLosesNothing) {
    TZemFastBits bits;
    bits.SetBit(3, true);
    // The first count is the largest signed 32-bit value, where rounding up to bytes could
    // overflow; the second is negative when read as signed; 100 bits would need 13 bytes, but two
    // are there. The same set serves all three rounds, so each refusal must leave size 4 and bit 3
    // intact.
    for (std::uint32_t count : {0x7FFFFFFFu, 0x80000000u, 100u}) {
        vcl::TMemoryStream stream;
        stream.WriteBuffer("\xFF\xFF", 2);
        std::uint8_t le[4] = {
            static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8),
            static_cast<std::uint8_t>(count >> 16), static_cast<std::uint8_t>(count >> 24)};
        stream.WriteBuffer(le, 4);
        EXPECT_THROW(bits.LoadFromStream(stream, false), vcl::EReadError) << count;
        EXPECT_EQ(bits.Size(), 4);
        EXPECT_TRUE(bits.GetBit(3));
    }
}

// Writes each range as its bounds and one letter per object, such as "[10,20]o". The letter tells
// the class, not which object it is, so the caller checks identity separately.
std::string Describe(TZemRangeList& list) {
    std::string s;
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        TRangeItem* item = list.Item(i);
        s += "[" + std::to_string(item->Low()) + "," + std::to_string(item->High()) + "]";
        for (std::int32_t k = 0; k < item->Objects().Count(); ++k) {
            s += item->Objects().GetItem(k)->ClassName() == "TObject" ? "o" : "?";
        }
    }
    return s;
}

// Orders by address, so an object equals only itself, even though the test objects carry no data
// to tell them apart.
std::int32_t CompareByTag(vcl::TObject* a, vcl::TObject* b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

TEST(RangeListTest, SplitsAndMerges) {
    TZemRangeList list(1, &CompareByTag);
    vcl::TObject a;
    vcl::TObject b;
    list.AddObject(10, 20, &a);
    list.AddObject(15, 30, &b);
    // The overlap is cut out as its own item: [10,14] with a, [15,20] with both, [21,30] with b.
    // Bounds are inclusive.
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Item(0)->Low(), 10);
    EXPECT_EQ(list.Item(0)->High(), 14);
    EXPECT_EQ(list.Item(1)->Objects().Count(), 2);
    EXPECT_EQ(list.Item(2)->Low(), 21);
    EXPECT_EQ(list.Item(2)->High(), 30);
    // Without b, [15,20] holds the same objects as its neighbour [10,14], so the two join; [21,30]
    // holds a different object and stays apart.
    list.RemoveObject(15, 20, &b);
    EXPECT_EQ(Describe(list), "[10,20]o[21,30]o");
    EXPECT_EQ(list.GetObjects(20)->GetItem(0), &a);
    EXPECT_EQ(list.GetObjects(21)->GetItem(0), &b);
}

TEST(RangeListTest, LookupsUseTheRingAndChangesEmptyIt) {
    TZemRangeList list(1, nullptr);
    vcl::TObject a;
    list.AddObject(0, 255, &a);
    // A lookup that finds nothing returns null and is not remembered.
    EXPECT_EQ(list.GetObjects(300), nullptr);
    EXPECT_EQ(list.CachedCount(), 0);
    EXPECT_NE(list.GetObjects(65), nullptr);
    EXPECT_EQ(list.CachedCount(), 1);
    EXPECT_NE(list.GetObjects(65), nullptr);
    // Even a range far from 65 empties the ring, since any change may split or replace items that
    // it remembers.
    list.AddObject(300, 300, &a);
    EXPECT_EQ(list.CachedCount(), 0);
    list.RemoveObject(0, 255, &a);
    EXPECT_EQ(list.GetObjects(65), nullptr);
    EXPECT_EQ(list.Count(), 1);
}

// Splitting works with the values next to a bound, and INT32_MAX + 1 would overflow. The expected
// items are a range up to INT32_MAX - 1 with a, and INT32_MAX alone with both.
TEST(RangeListTest, FullIntegerRangeDoesNotOverflow) {
    TZemRangeList list(2, nullptr);
    vcl::TObject a;
    vcl::TObject b;
    list.AddObject(INT32_MIN, INT32_MAX, &a);
    list.AddObject(INT32_MAX, INT32_MAX, &b);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetObjects(INT32_MAX)->Count(), 2);
}

TEST(MemoryChunksTest, WriteFillsChunksOfTheGranule) {
    const std::int32_t header = TZemChainedMemoryChunks::GetChunkHeaderSize();
    EXPECT_EQ(header, 16);
    TZemMemoryBuffer buffer;
    std::vector<std::uint8_t> data(140000);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(i * 7);
    }
    // 100000 bytes and the 16-byte header round up to two granules of 65536.
    buffer.Write(data.data(), 100000);
    ASSERT_EQ(buffer.ChunkCount(), 1);
    EXPECT_EQ(buffer.ChunkBlockSize(0), 131072);
    EXPECT_EQ(buffer.GetFreeInLastChunk(), 131072 - header - 100000);
    // The write first fills the 31056 bytes left in the first chunk; the other 8944 go to a new
    // one, which keeps 56576 free.
    buffer.Write(data.data() + 100000, 40000);
    ASSERT_EQ(buffer.ChunkCount(), 2);
    EXPECT_EQ(buffer.ChunkBlockSize(1), 65536);
    EXPECT_EQ(buffer.GetFreeInLastChunk(), 65536 - header - (40000 - (131072 - header - 100000)));
    std::vector<std::uint8_t> copy(static_cast<std::size_t>(buffer.Size()));
    buffer.CopyTo(copy.data());
    EXPECT_EQ(copy, data);
}

TEST(MemoryChunksTest, ResetKeepsOrReleasesChunks) {
    TZemMemoryBuffer buffer;
    std::vector<std::uint8_t> data(65536 * 2 + 100, 1);
    buffer.Write(data.data(), static_cast<std::int32_t>(data.size()));
    // One chunk for the whole write; then two more by Allocate-sized writes.
    TZemAllocableMemoryChunks store;
    // Unlike Write, an allocation is never split: after 60000 bytes a 65536-byte chunk has too
    // little room for the next, so each call takes its own chunk.
    store.Allocate(60000);
    store.Allocate(60000);
    store.Allocate(60000);
    ASSERT_EQ(store.ChunkCount(), 3);
    // The three chunks total 196608 bytes, below the limit passed, so they stay for reuse while
    // the size drops to 0. A limit of 0 releases them.
    store.Reset(1048576);
    EXPECT_EQ(store.ChunkCount(), 3);
    EXPECT_EQ(store.Size(), 0);
    store.Reset(0);
    EXPECT_EQ(store.ChunkCount(), 0);
    TZemAllocableMemoryChunks big;
    auto* block = static_cast<std::uint8_t*>(big.Allocate(200000));
    EXPECT_EQ(big.ChunkBlockSize(0), 262144);
    EXPECT_EQ(block[199999], 0);
}

// Keys are the integers themselves; KeyFound records what it is told.
class TIntTree : public TZemBTree {
public:
    explicit TIntTree(std::int32_t order) : TZemBTree(order) {}
    // The keys must be freed here: once this destructor has ended, virtual calls no longer reach
    // this class's FreeKey.
    ~TIntTree() override { FreeAllKeys(); }
    std::vector<std::string> events;
    int freed = 0;

protected:
    // Copies the integer to the heap, so callers may pass the address of a loop variable; FreeKey
    // is the matching delete.
    void CreateKey(const void* data, void*& key) override {
        key = new int(*static_cast<const int*>(data));
    }
    void FreeKey(void* key) override {
        ++freed;
        delete static_cast<int*>(key);
    }
    std::int32_t CompareKeys(void* a, void* b) override {
        return *static_cast<int*>(a) - *static_cast<int*>(b);
    }
    // Must give the same order as CompareKeys, with the caller's raw data on the left.
    std::int32_t CompareWithKey(const void* data, void* key) override {
        return *static_cast<const int*>(data) - *static_cast<int*>(key);
    }
    void KeyFound(std::int32_t value, void* key) override {
        events.push_back(std::to_string(*static_cast<int*>(key)) + ":" + std::to_string(value));
    }
};

std::vector<int> Keys(const std::vector<void*>& keys) {
    std::vector<int> values;
    for (void* key : keys) {
        values.push_back(*static_cast<int*>(key));
    }
    return values;
}

TEST(ZemBTreeTest, OrderFourSplitsAsDescribed) {
    TIntTree tree(4);
    for (int k = 1; k <= 5; ++k) {
        tree.Insert(&k, k * 10);
    }
    // NodeKeys takes the path of child indexes from the root: {} is the root and {1} its second
    // child.
    EXPECT_EQ(Keys(tree.NodeKeys({})), (std::vector<int>{3}));
    EXPECT_EQ(Keys(tree.NodeKeys({0})), (std::vector<int>{1, 2}));
    EXPECT_EQ(Keys(tree.NodeKeys({1})), (std::vector<int>{4, 5}));
    int again = 4;
    // Inserting a key that exists adds nothing; the tree reports the stored key and the new value
    // through KeyFound.
    tree.Insert(&again, 7);
    EXPECT_EQ(tree.events.back(), "4:7");
    EXPECT_EQ(Keys(tree.NodeKeys({1})), (std::vector<int>{4, 5}));
    EXPECT_EQ(tree.NodeSize(), 4 * 16 + 8);
}

TEST(ZemBTreeTest, IteratesEveryKeyInOrder) {
    for (std::int32_t order : {2, 3, 4, 7}) {
        TIntTree tree(order);
        std::vector<int> expected;
        for (int i = 0; i < 500; ++i) {
            // 7919 shares no factor with 1000, so the 500 keys all differ and arrive scattered: 0,
            // 919, 838 and so on.
            int k = (i * 7919) % 1000;
            tree.Insert(&k, i);
        }
        for (int i = 0; i < 500; ++i) {
            expected.push_back((i * 7919) % 1000);
        }
        std::sort(expected.begin(), expected.end());
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        std::vector<int> seen;
        auto it = tree.GetIterator();
        for (; !it->IsAfterLast(); it->Next()) {
            seen.push_back(*static_cast<int*>(it->Current()));
        }
        EXPECT_EQ(seen, expected) << order;
    }
}

TEST(ZemBTreeTest, EmptyTreeIteratesNothingAndFreesNothing) {
    int freed = 0;
    {
        TIntTree tree(4);
        // On an empty tree the iterator starts past the end, so a loop like the one above never
        // calls Current().
        EXPECT_TRUE(tree.GetIterator()->IsAfterLast());
        freed = tree.freed;
    }
    EXPECT_EQ(freed, 0);
}

}  // namespace
}  // namespace Zem
