// Positions in a B-tree: a leaf page number and a record number in it, moving along the leaf
// level through the sibling links. A position is valid until the tree changes. Each position
// counts the leaves it moved over (right less left): a sound leaf level has fewer leaves than the
// tree has pages, so a count beyond that is a damaged file whose sibling links go round.
// Not synchronised: an iterator belongs to the thread that owns its tree.
#pragma once

#include <cstdint>

namespace VrelBTree {

class BTree;
class BTreeConstIterator;

class BTreeIterator {
public:
    BTreeIterator() = default;
    BTreeIterator(std::uint64_t page, std::uint32_t record, BTree* tree)
        : m_tree(tree), m_page(page), m_record(record) {}
    BTreeIterator(const BTreeIterator& other) = default;
    BTreeIterator& operator=(const BTreeIterator& other) {
        m_tree = other.m_tree;
        m_page = other.m_page;
        m_record = other.m_record;
        m_crossed = other.m_crossed;
        m_changed = true;
        return *this;
    }
    virtual ~BTreeIterator() = default;

    bool operator==(const BTreeIterator& other) const {
        return m_tree == other.m_tree && m_page == other.m_page && m_record == other.m_record;
    }
    bool operator!=(const BTreeIterator& other) const { return !(*this == other); }
    BTreeIterator& operator++();
    BTreeIterator& operator--();
    BTreeIterator operator++(int) {
        BTreeIterator before(*this);
        ++*this;
        return before;
    }
    BTreeIterator operator--(int) {
        BTreeIterator before(*this);
        --*this;
        return before;
    }
    // The number of records from `other` (at or before this position) to this one.
    unsigned int operator-(const BTreeIterator& other) const;

    std::uint64_t GetCurrentPage() const { return m_page; }
    std::uint32_t GetCurrentRecord() const { return m_record; }
    BTree* GetBTree() const { return m_tree; }
    bool IsEnd() const { return m_page == ~0ull; }

protected:
    friend class BTree;
    friend class BTreeConstIterator;

    BTree* m_tree = nullptr;
    std::uint64_t m_page = 0;
    std::uint32_t m_record = 0;
    bool m_changed = true;
    std::int64_t m_crossed = 0;
};

class BTreeConstIterator {
public:
    BTreeConstIterator() = default;
    BTreeConstIterator(std::uint64_t page, std::uint32_t record, const BTree* tree)
        : m_tree(tree), m_page(page), m_record(record) {}
    BTreeConstIterator(const BTreeConstIterator& other) = default;
    BTreeConstIterator(const BTreeIterator& other)  // NOLINT: positions convert to const
        : m_tree(other.GetBTree()),
          m_page(other.GetCurrentPage()),
          m_record(other.GetCurrentRecord()),
          m_crossed(other.m_crossed) {}
    BTreeConstIterator& operator=(const BTreeConstIterator& other) {
        m_tree = other.m_tree;
        m_page = other.m_page;
        m_record = other.m_record;
        m_crossed = other.m_crossed;
        m_changed = true;
        return *this;
    }
    virtual ~BTreeConstIterator() = default;

    bool operator==(const BTreeConstIterator& other) const {
        return m_tree == other.m_tree && m_page == other.m_page && m_record == other.m_record;
    }
    bool operator!=(const BTreeConstIterator& other) const { return !(*this == other); }
    BTreeConstIterator& operator++();
    BTreeConstIterator& operator--();
    BTreeConstIterator operator++(int) {
        BTreeConstIterator before(*this);
        ++*this;
        return before;
    }
    BTreeConstIterator operator--(int) {
        BTreeConstIterator before(*this);
        --*this;
        return before;
    }
    unsigned int operator-(const BTreeConstIterator& other) const;

    std::uint64_t GetCurrentPage() const { return m_page; }
    std::uint32_t GetCurrentRecord() const { return m_record; }
    const BTree* GetBTree() const { return m_tree; }
    bool IsEnd() const { return m_page == ~0ull; }

protected:
    friend class BTree;

    const BTree* m_tree = nullptr;
    std::uint64_t m_page = 0;
    std::uint32_t m_record = 0;
    bool m_changed = true;
    std::int64_t m_crossed = 0;
};

}  // namespace VrelBTree
