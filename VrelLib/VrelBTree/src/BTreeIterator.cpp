// Moves of B-tree positions along the leaf level.
#include <cstddef>

#include "BTreeFormat.h"
#include "VrelBTree/BTree.h"

namespace VrelBTree {

using namespace Format;

// The moves of both iterator kinds, over the tree's private page access.
struct IteratorMoves {
    // A move onto a sibling: counted, and the sibling must link back to the page it was
    // reached from.
    static const BTree::PageHeader* Cross(const BTree* tree, std::uint64_t from, std::uint64_t to,
                                          std::size_t backLink, std::int64_t& crossed,
                                          std::int64_t step) {
        // The count is signed and net: two moves right and one left leave 1. A net distance beyond
        // the tree's page count cannot come from a sound chain of siblings, so it is treated as
        // damage, which also ends a walk around a ring of links.
        crossed += step;
        const auto limit = static_cast<std::int64_t>(tree->m_pageCount);
        if (crossed > limit || crossed < -limit) {
            tree->ThrowInvalid();
        }
        const BTree::PageHeader* page = tree->LoadPage(to);
        if (Get64(page, backLink) != from) {
            tree->ThrowInvalid();
        }
        return page;
    }

    static void Next(const BTree* tree, std::uint64_t& page, std::uint32_t& record,
                     std::int64_t& crossed) {
        if (page == BTree::kNone) {
            return;  // the end stays the end
        }
        // The quick path loads no page, as the count is read from the page mapped last. On the
        // leaf's last record it falls through, because the successor lies on another leaf.
        if (page == tree->m_lastPage && record < Get32(tree->m_lastAddress, kCount)) {
            ++record;  // within the page mapped last, which stays mapped
            return;
        }
        CacheOperation operation(tree);
        std::uint64_t number = page;
        // Record 0 stands for the place before a leaf's first record, as a descent can give it;
        // adding 1 makes it record 1.
        std::uint32_t next = record + 1;
        const BTree::PageHeader* current = tree->LoadPage(number);
        for (;;) {
            if (next <= Get32(current, kCount)) {
                page = number;
                record = next;
                return;
            }
            const std::uint64_t right = Get64(current, kRight);
            if (right == BTree::kNone) {
                page = BTree::kNone;
                record = 0;
                return;
            }
            // On each further leaf the candidate is record 1. An empty leaf fails the test 1 <= 0,
            // so the loop goes on to its right sibling. The position is written only on a result,
            // so a throw leaves page and record as they were.
            current = Cross(tree, number, right, kLeft, crossed, 1);
            number = right;
            next = 1;
        }
    }

    static void Previous(const BTree* tree, std::uint64_t& page, std::uint32_t& record,
                         std::int64_t& crossed) {
        CacheOperation operation(tree);
        // Stepping back from the end follows the last child of each inner page, whose number
        // equals the key count, down to the last leaf. An empty tree has no last record, so the
        // end stays.
        if (page == BTree::kNone) {
            if (tree->m_recordCount == 0) {
                return;
            }
            std::uint64_t number = tree->m_root;
            for (int depth = 0; depth < 64; ++depth) {
                const BTree::PageHeader* current = tree->LoadPage(number);
                const std::uint32_t count = Get32(current, kCount);
                if (Get8(current, kLeaf) != 0) {
                    page = number;
                    record = count;
                    // With record at 0, the nested call goes on to the left siblings until it
                    // meets a leaf that has records.
                    if (count == 0) {
                        Previous(tree, page, record, crossed);
                    }
                    return;
                }
                number = tree->GetChild(current, count);
            }
            tree->ThrowInvalid();
        }
        // Page 0 is the leftmost leaf, where Begin starts, so stepping back from its record 1
        // gives the end. A loop that walks back must compare with the begin position before it
        // steps.
        if (page == 0 && record == 1) {
            page = BTree::kNone;
            record = 0;
            return;
        }
        if (record > 1) {
            --record;
            return;
        }
        std::uint64_t number = page;
        const BTree::PageHeader* current = tree->LoadPage(number);
        for (;;) {
            const std::uint64_t left = Get64(current, kLeft);
            if (left == BTree::kNone) {
                return;  // the first record of the tree: the position stays
            }
            current = Cross(tree, number, left, kRight, crossed, -1);
            const std::uint32_t count = Get32(current, kCount);
            if (count != 0) {
                page = left;
                record = count;
                return;
            }
            number = left;
        }
    }

    // Counts the forward steps from the other position to this one, which must not come earlier.
    // The end is replaced by the last record plus one step: with 5 records on a single leaf, the
    // end minus record 2 is 1 + 5 - 2 = 4.
    static unsigned int Difference(const BTree* tree, std::uint64_t page, std::uint32_t record,
                                   std::uint64_t otherPage, std::uint32_t otherRecord) {
        unsigned int count = 0;
        if (page == BTree::kNone) {
            std::int64_t crossed = 0;
            Previous(tree, page, record, crossed);
            if (page == BTree::kNone) {
                return 0;
            }
            count = 1;
        }
        if (page == otherPage) {
            return count + record - otherRecord;
        }
        CacheOperation operation(tree);
        // On different leaves, the records before this one are counted, then whole leaves to the
        // left, then the rest of the other leaf. From record 4 of a leaf with 6 records to record
        // 3 of its right sibling, that is 2 + 6 - 4 + 1 = 5.
        count += record - 1;
        std::uint64_t number = Get64(tree->LoadPage(page), kLeft);
        for (std::uint64_t steps = 0; number != BTree::kNone && steps <= tree->m_pageCount;
             ++steps) {
            const BTree::PageHeader* current = tree->LoadPage(number);
            const std::uint32_t records = Get32(current, kCount);
            if (number == otherPage) {
                return count + records - otherRecord + 1;
            }
            count += records;
            number = Get64(current, kLeft);
        }
        return count;
    }
};

BTreeIterator& BTreeIterator::operator++() {
    IteratorMoves::Next(m_tree, m_page, m_record, m_crossed);
    // The flag is set even if the move left the position where it was, as at the end.
    m_changed = true;
    return *this;
}

BTreeIterator& BTreeIterator::operator--() {
    IteratorMoves::Previous(m_tree, m_page, m_record, m_crossed);
    m_changed = true;
    return *this;
}

unsigned int BTreeIterator::operator-(const BTreeIterator& other) const {
    return IteratorMoves::Difference(m_tree, m_page, m_record, other.m_page, other.m_record);
}

BTreeConstIterator& BTreeConstIterator::operator++() {
    IteratorMoves::Next(m_tree, m_page, m_record, m_crossed);
    m_changed = true;
    return *this;
}

BTreeConstIterator& BTreeConstIterator::operator--() {
    IteratorMoves::Previous(m_tree, m_page, m_record, m_crossed);
    m_changed = true;
    return *this;
}

unsigned int BTreeConstIterator::operator-(const BTreeConstIterator& other) const {
    return IteratorMoves::Difference(m_tree, m_page, m_record, other.m_page, other.m_record);
}

}  // namespace VrelBTree
