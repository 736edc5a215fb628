// The consistency check of a tree and its file.
#include <cstring>
#include <set>
#include <vector>

#include "BTreeFormat.h"
#include "VrelBTree/BTree.h"
#include "VrelBTree/BTreeException.h"

namespace VrelBTree {

using namespace Format;

namespace {

// Checks a tree in three passes and throws at the first finding. ValidateTree first has
// ValidateOffset account for the page-sized units of the file, then walks the records in iterator
// order and counts them against the stored count, and last has ValidatePage descend from the root,
// comparing pages with their children and siblings. Growth is switched off for the whole run and
// put back on every way out.
[[noreturn]] void Finding(const char16_t* text) {
    throw BTreeException(text);
}

// A copy of a record that outlives the views it was read from.
struct RecordCopy {
    std::vector<unsigned char> key;
    std::vector<unsigned char> value;
    // Remembers whether the value pointer was non-null, which a length of 0 alone would not tell.
    bool hasValue = false;

    // Replaces whatever was held before, so one copy can serve a whole walk.
    void Take(const BTree::Record& record) {
        const auto* k = static_cast<const unsigned char*>(record.key);
        key.assign(k, k + record.keyLength);
        hasValue = record.value != nullptr;
        const auto* v = static_cast<const unsigned char*>(record.value);
        // Without a value the range is empty, whatever valueLength says.
        value.assign(v, v + (hasValue ? record.valueLength : 0));
    }
    // The record points into the two vectors: it holds only until the next Take or the end of this
    // copy.
    BTree::Record View() const {
        BTree::Record record;
        record.key = key.data();
        record.keyLength = static_cast<std::uint32_t>(key.size());
        record.value = hasValue ? value.data() : nullptr;
        record.valueLength = static_cast<std::uint32_t>(value.size());
        return record;
    }
};

}  // namespace

void BTree::ValidateTree() {
    // Restores the flag in its destructor, so a finding thrown by any step below puts it back too.
    struct NoGrowth {
        const BTree* tree;
        bool before;
        ~NoGrowth() { tree->m_growthAllowed = before; }
    } noGrowth{this, m_growthAllowed};
    // Comes after the guard is built, which has to read the old value first.
    m_growthAllowed = false;
    ValidateOffset();
    RecordCopy previous;
    unsigned int count = 0;
    for (BTreeIterator it = Begin(); !it.IsEnd(); ++it) {
        // Ends with each turn of the loop, which is why the previous record is compared through a
        // copy.
        CacheOperation operation(this);
        const Record record = GetRecord(LoadPage(it.GetCurrentPage()), it.GetCurrentRecord());
        if (count != 0) {
            // With duplicates, equal neighbours pass; without them each record must be strictly
            // greater. Keys 5, 5 are accepted in the first case and reported in the second.
            const bool ordered =
                m_allowDuplicates ? !Less(record, previous.View()) : Less(previous.View(), record);
            if (!ordered) {
                Finding(u"The B-Tree is invalid. RecordBefore > recordCurrent");
            }
        }
        previous.Take(record);
        ++count;
        // One record too many settles it: with a stored count of 3 the fourth record ends the walk
        // and 4 != 3 is reported below. A walk caught in a cycle of links stops here as well.
        if (count > m_recordCount) {
            break;
        }
    }
    if (count != m_recordCount) {
        Finding(u"The B-Tree is invalid. Bad size!");
    }
    // Each page once: a page that two links reach (a cycle, or children shared) is damage,
    // found before the walk could grow with the number of paths rather than of pages.
    std::set<std::uint64_t> visited;
    ValidatePage(m_root, 0, visited);
}

// Collects the offset of each page-sized unit that has an owner. A second claim of the same offset
// throws at once; gaps show up in the final pass over the set.
void BTree::ValidateOffset() const {
    CacheOperation operation(this);
    std::set<std::uint64_t> claimed;
    auto claim = [&](std::uint64_t offset) {
        if (!claimed.insert(offset).second) {
            Finding(u"The B-Tree is invalid. more than 1 offset value");
        }
    };
    for (std::uint64_t unit = 0; unit < m_granularity; unit += m_pageSize) {
        claim(unit);
    }
    for (const std::uint64_t block : m_indexBlocks) {
        for (std::uint64_t unit = block; unit < block + m_granularity; unit += m_pageSize) {
            claim(unit);
        }
    }
    for (std::uint64_t page = 0; page < m_pageCount; ++page) {
        std::uint64_t offset;
        std::memcpy(&offset, GetStablePageOffset(page), sizeof offset);
        // A page number holding kNone has no place in the file to claim.
        if (offset != kNone) {
            claim(offset);
        }
    }
    // A changed page takes up its new copy besides the stable offset claimed above.
    for (const auto& [page, copy] : m_changed) {
        claim(copy);
    }
    // The new copies of a transaction that was pre-committed before the file was opened (a
    // block already applied, opened read-only, lists the tree's own pages).
    const unsigned char* info = Info();
    if (Get8(info, kPreCommitted) != 0 && m_changed.Empty() && !IsCommittedBlockApplied(info)) {
        const std::uint64_t blockOffset = Get64(info, kCommittedBlock);
        const unsigned char* block = nullptr;
        const std::uint64_t entries = MapCommittedBlock(blockOffset, &block);
        for (std::uint64_t i = 0; i < entries; ++i) {
            // Entries lie 16 bytes apart, so the copies are read at 12, 28, 44 and so on.
            const std::uint64_t copy = Get64(block, 12 + 16 * i);
            if (copy != kNone) {
                claim(copy);
            }
        }
        m_file.ReleaseView(blockOffset, false);
    }
    // A free block can span several pages and is claimed page by page.
    for (const auto& [offset, length] : m_free.BlocksByOffset()) {
        for (std::uint64_t unit = offset; unit < offset + length; unit += m_pageSize) {
            claim(unit);
        }
    }
    const std::uint64_t length = m_file.Size();
    std::uint64_t expected = 0;
    // The set runs in ascending order, so the offsets must be exactly 0, one page, two pages and
    // so on. With pages of 4096, the claims 0, 4096, 12288 fail at the third, where 8192 is
    // expected.
    for (const std::uint64_t offset : claimed) {
        if (offset != expected) {
            Finding(u"The B-Tree is invalid. unused block");
        }
        expected += m_pageSize;
    }
    // Bytes after the last whole page need no owner: a length of 10000 with pages of 4096 asks for
    // claims up to 8192 only.
    if (expected < length - length % m_pageSize) {
        Finding(u"The B-Tree is invalid. unused block");
    }
}

void BTree::ValidatePage(std::uint64_t number, int depth, std::set<std::uint64_t>& visited) const {
    // The root has depth 0. The limit bounds the recursion, and the set is shared by all branches,
    // so a page met again anywhere in the tree throws.
    if (depth > 64 || !visited.insert(number).second) {
        ThrowInvalid();
    }
    CacheOperation operation(this);
    PageHeader* page = LoadPage(number);
    const std::uint32_t n = Get32(page, kCount);
    const bool leaf = Get8(page, kLeaf) != 0;
    // Records are numbered from 1, so a page with fewer than two has no pair to compare.
    for (std::uint32_t i = 2; i <= n; ++i) {
        const Record before = GetRecord(page, i - 1);
        const Record current = GetRecord(page, i);
        const bool ordered = m_allowDuplicates ? !Less(current, before) : Less(before, current);
        if (!ordered) {
            Finding(u"The B-Tree is invalid. KeyBefore > KeyCurrent");
        }
    }
    if (leaf) {
        return;
    }
    const std::uint64_t left = Get64(page, kLeft);
    const std::uint64_t right = Get64(page, kRight);
    // Record i stands between child i - 1 and child i, so n records go with n + 1 children.
    for (std::uint32_t i = 1; i <= n; ++i) {
        const Record key = GetRecord(page, i);
        PageHeader* before = LoadPage(GetChild(page, i - 1));
        PageHeader* after = LoadPage(GetChild(page, i));
        const std::uint32_t beforeCount = Get32(before, kCount);
        const std::uint32_t afterCount = Get32(after, kCount);
        if (beforeCount != 0) {
            const Record last = GetRecord(before, beforeCount);
            // Only a strictly greater record is reported; one equal to the parent passes, with or
            // without duplicates.
            if (Less(key, last)) {
                Finding(u"The B-Tree is invalid. LastRecordChildren > ParentRecord");
            }
            if (left != kNone) {
                PageHeader* leftPage = LoadPage(left);
                const std::uint32_t leftCount = Get32(leftPage, kCount);
                if (leftCount != 0 && Less(last, GetRecord(leftPage, leftCount))) {
                    Finding(u"The B-Tree is invalid. LeftSiblingRecord > ChildrenRecord");
                }
            }
        }
        if (afterCount != 0) {
            const Record first = GetRecord(after, 1);
            if (Less(first, key)) {
                Finding(u"The B-Tree is invalid. FirstRecordChildren < ParentRecord");
            }
            if (right != kNone) {
                PageHeader* rightPage = LoadPage(right);
                const std::uint32_t rightCount = Get32(rightPage, kCount);
                if (rightCount != 0 && Less(GetRecord(rightPage, rightCount), first)) {
                    Finding(u"The B-Tree is invalid. RightSiblingRecord < ChildrenRecord");
                }
            }
        }
    }
    // Child 0 is included, hence n + 1 calls. The operation opened above stays alive across them,
    // as the page is read again after each return.
    for (std::uint32_t i = 0; i <= n; ++i) {
        ValidatePage(GetChild(page, i), depth + 1, visited);
    }
}

}  // namespace VrelBTree
