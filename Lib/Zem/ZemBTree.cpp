/*
 * Keeps keys in a B-tree whose nodes are flat pointer arrays, alternating child and key, with a
 * null key marking the end. An insertion descends to a leaf; a node that gets one key too many
 * parks the surplus in the overflow fields, and its caller splits it and passes the middle key up,
 * possibly to a new root. The iterator walks the keys in order with a stack of node positions, and
 * has to start over with First after an insertion, since that shifts and moves keys.
 */
#include "Zem/ZemBTree.h"

#include <cstring>

namespace Zem {

TZemBTree::TZemBTree(std::int32_t order)
    : m_order(order),
      m_nodeSize(order * static_cast<std::int32_t>(2 * sizeof(void*)) +
                 static_cast<std::int32_t>(sizeof(void*))) {}

// Keys are not freed here, so FreeAllKeys has to run before destruction gets this far if they own
// anything.
TZemBTree::~TZemBTree() = default;

void TZemBTree::FreeAllKeys() {
    if (!m_keysFreed && m_root != nullptr) {
        FreeKeys(m_root);
    }
    m_keysFreed = true;
}

void TZemBTree::FreeKeys(Node node) {
    std::int32_t i = 0;
    for (; i < m_order && Key(node, i) != nullptr; ++i) {
        FreeKey(Key(node, i));
        if (Child(node, i) != nullptr) {
            FreeKeys(static_cast<Node>(Child(node, i)));
        }
    }
    if (Child(node, i) != nullptr) {
        FreeKeys(static_cast<Node>(Child(node, i)));
    }
}

TZemBTree::Node TZemBTree::NewNode() {
    // The memory has to arrive zeroed, because null keys and children mark the unused part of a
    // node.
    return static_cast<Node>(m_chunks.Allocate(m_nodeSize));
}

// Gives the first key not below the sought one, which is also the child to descend into: among 10,
// 20, 30 the value 25 gives 2, the child between 20 and 30.
template <typename Compare>
std::int32_t TZemBTree::Search(Node node, Compare compare, bool& found) const {
    found = false;
    std::int32_t i = 0;
    for (; i < m_order && Key(node, i) != nullptr; ++i) {
        std::int32_t c = compare(Key(node, i));
        if (c <= 0) {
            found = c == 0;
            break;
        }
    }
    return i;
}

void TZemBTree::Insert(const void* data, std::int32_t value) {
    if (m_root == nullptr) {
        m_root = NewNode();
        void* key = nullptr;
        CreateKey(data, key);
        Key(m_root, 0) = key;
        KeyFound(value, key);
        return;
    }
    if (InsertInto(m_root, data, value)) {
        Split(m_root, nullptr);
    }
}

// Returns whether node overflowed; the caller, which knows the parent, splits it.
bool TZemBTree::InsertInto(Node node, const void* data, std::int32_t value) {
    bool found;
    std::int32_t i = Search(
        node, [&](void* key) { return CompareWithKey(data, key); }, found);
    if (found) {
        KeyFound(value, Key(node, i));
        return false;
    }
    if (Child(node, i) != nullptr) {
        Node child = static_cast<Node>(Child(node, i));
        if (InsertInto(child, data, value)) {
            Split(child, node);
        }
        // Split empties the overflow fields before it inserts into this node, so a key found in
        // them now is this node's own surplus.
        return m_overflowKey != nullptr;
    }
    void* key = nullptr;
    CreateKey(data, key);
    KeyFound(value, key);
    return InsertKeyAt(node, i, key, nullptr);
}

bool TZemBTree::InsertKeyAt(Node node, std::int32_t i, void* key, Node leftChild) {
    if (i == m_order) {
        m_overflowKey = key;
        // Split has already put the right half in the last child slot; it moves to the overflow,
        // and the left half takes its place.
        m_overflowRight = static_cast<Node>(Child(node, m_order));
        Child(node, m_order) = leftChild;
        return true;
    }
    const bool full = Key(node, m_order - 1) != nullptr;
    if (full) {
        m_overflowKey = Key(node, m_order - 1);
        m_overflowRight = static_cast<Node>(Child(node, m_order));
    }
    // Shifts child i and what follows by one child-key pair. The last key and last child fall out,
    // which is why a full node saves them first.
    std::memmove(&node[2 * i + 2], &node[2 * i],
                 static_cast<std::size_t>(2 * m_order - 2 * i - 1) * sizeof(void*));
    Child(node, i) = leftChild;
    Key(node, i) = key;
    return full;
}

// With order 4 and five keys, keys 0 and 1 stay, key 2 goes up, and key 3 and the overflow key
// form the right node.
void TZemBTree::Split(Node node, Node parent) {
    const std::int32_t h = m_order / 2;
    void* middle = Key(node, h);
    Node right = NewNode();
    const std::int32_t moved = m_order - 1 - h;  // keys h + 1 ... order - 1
    std::memcpy(right, &node[2 * (h + 1)], static_cast<std::size_t>(2 * moved + 1) * sizeof(void*));
    Key(right, moved) = m_overflowKey;
    Child(right, moved + 1) = m_overflowRight;
    m_overflowKey = nullptr;
    m_overflowRight = nullptr;
    std::memset(&node[2 * h + 1], 0, static_cast<std::size_t>(2 * (m_order - h)) * sizeof(void*));
    if (parent != nullptr) {
        bool found;
        std::int32_t j = Search(
            parent, [&](void* key) { return CompareKeys(middle, key); }, found);
        // The right half goes in at j first, since InsertKeyAt shifts that child to j + 1 and puts
        // the left half at j.
        Child(parent, j) = right;
        InsertKeyAt(parent, j, middle, node);
        return;
    }
    Node root = NewNode();
    Child(root, 0) = node;
    Key(root, 0) = middle;
    Child(root, 1) = right;
    m_root = root;
}

vcl::IPtr<IOneWayObjectIterator> TZemBTree::GetIterator() {
    return vcl::IPtr<IOneWayObjectIterator>(new TZemBTreeIterator(*this));
}

std::vector<void*> TZemBTree::NodeKeys(const std::vector<std::int32_t>& childPath) const {
    std::vector<void*> keys;
    Node node = m_root;
    for (std::int32_t child : childPath) {
        if (node == nullptr) {
            return keys;
        }
        node = static_cast<Node>(Child(node, child));
    }
    for (std::int32_t i = 0; node != nullptr && i < m_order && Key(node, i) != nullptr; ++i) {
        keys.push_back(Key(node, i));
    }
    return keys;
}

TZemBTreeIterator::TZemBTreeIterator(TZemBTree& tree) : m_tree(tree) {
    First();
}

void TZemBTreeIterator::DescendLeft() {
    for (;;) {
        Level& top = m_stack.back();
        void* child = m_tree.Child(top.node, top.entry);
        if (child == nullptr) {
            return;
        }
        m_stack.push_back({static_cast<TZemBTree::Node>(child), 0});
    }
}

bool TZemBTreeIterator::Valid(const Level& level) const {
    return level.entry < m_tree.m_order && m_tree.Key(level.node, level.entry) != nullptr;
}

void TZemBTreeIterator::First() {
    m_stack.clear();
    m_atEnd = m_tree.m_root == nullptr;
    if (m_atEnd) {
        return;
    }
    m_stack.push_back({m_tree.m_root, 0});
    DescendLeft();
}

void* TZemBTreeIterator::Current() {
    if (m_atEnd) {
        return nullptr;
    }
    const Level& top = m_stack.back();
    return m_tree.Key(top.node, top.entry);
}

void TZemBTreeIterator::Next() {
    if (m_atEnd) {
        return;
    }
    // The child at the new entry holds the keys between the old key and the next one, so it is
    // visited before that next key.
    ++m_stack.back().entry;
    std::size_t depth = m_stack.size();
    DescendLeft();
    if (m_stack.size() > depth) {
        return;  // the leftmost key below the new entry
    }
    while (!Valid(m_stack.back())) {
        if (m_stack.size() == 1) {
            m_atEnd = true;
            return;
        }
        m_stack.pop_back();  // the parent's key follows the subtree just finished
    }
}

}  // namespace Zem
