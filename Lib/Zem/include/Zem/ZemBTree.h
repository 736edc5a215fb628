// TZemBTree: an insert-only B-tree in memory whose keys descendants make, free and compare;
// every insertion of existing data reports the stored key again. Nodes are carved from a
// chunk store and freed all at once with the tree.
// Node layout (pointers are 8 bytes here): order entries of (child i, key i), 16 bytes each,
// then one trailing child slot: order * 16 + 8 bytes, zero when allocated. A node with k keys
// uses keys 0 ... k - 1 in ascending order and children 0 ... k; child k lies in entry k's
// child field, or in the trailing slot when k = order.
// Not thread-safe: belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "Zem/ChainedMemoryChunks.h"
#include "Zem/ObjectIterator.h"

namespace Zem {

class TZemBTree : public vcl::TObject {
public:
    explicit TZemBTree(std::int32_t order);
    // Calls FreeKey for every key. Descendants free their keys by calling FreeAllKeys in their
    // own destructor, while their FreeKey is still theirs.
    ~TZemBTree() override;

    void Insert(const void* data, std::int32_t value);
    vcl::IPtr<IOneWayObjectIterator> GetIterator();
    std::int32_t Order() const { return m_order; }
    std::int32_t NodeSize() const { return m_nodeSize; }

    // Keys of a node as a test sees them: the root's keys, or those of the path of children.
    std::vector<void*> NodeKeys(const std::vector<std::int32_t>& childPath) const;

protected:
    virtual void CreateKey(const void* data, void*& key) = 0;
    virtual void FreeKey(void* key) = 0;
    virtual std::int32_t CompareKeys(void* keyA, void* keyB) = 0;
    virtual std::int32_t CompareWithKey(const void* data, void* key) = 0;
    virtual void KeyFound(std::int32_t value, void* key) = 0;
    void FreeAllKeys();

private:
    friend class TZemBTreeIterator;
    using Node = void**;  // 2 * order + 1 slots: child 0, key 0, ..., key order - 1, trailing

    Node NewNode();
    void*& Child(Node node, std::int32_t i) const { return node[2 * i]; }
    void*& Key(Node node, std::int32_t i) const { return node[2 * i + 1]; }
    template <typename Compare>
    std::int32_t Search(Node node, Compare compare, bool& found) const;
    bool InsertInto(Node node, const void* data, std::int32_t value);
    bool InsertKeyAt(Node node, std::int32_t i, void* key, Node leftChild);
    void Split(Node node, Node parent);
    void FreeKeys(Node node);

    const std::int32_t m_order;
    const std::int32_t m_nodeSize;
    TZemAllocableMemoryChunks m_chunks;
    Node m_root = nullptr;
    void* m_overflowKey = nullptr;
    Node m_overflowRight = nullptr;
    bool m_keysFreed = false;
};

class TZemBTreeIterator : public TIterator, public IOneWayObjectIterator {
public:
    explicit TZemBTreeIterator(TZemBTree& tree);
    bool IsAfterLast() override { return m_atEnd; }
    void* Current() override;
    void First() override;
    void Next() override;

private:
    struct Level {
        TZemBTree::Node node;
        std::int32_t entry;
    };
    void DescendLeft();
    bool Valid(const Level& level) const;

    TZemBTree& m_tree;
    std::vector<Level> m_stack;
    bool m_atEnd = true;
};

}  // namespace Zem
