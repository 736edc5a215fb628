// Search, insertion with splits on the way down, update in place, and erasure with borrowing and
// merging. Records live in leaves; inner pages hold copies of the keys that separate children.
#include <cstring>
#include <set>

#include "BTreeFormat.h"
#include "VrelBTree/BTree.h"
#include "VrelBTree/BTreeException.h"
#include "VrelBTreeMsg.h"

namespace VrelBTree {

using namespace Format;

namespace {

// Deeper than any tree of 65,536-byte pages can grow; a deeper walk meets a damaged file.
constexpr int kMaxDepth = 64;

bool IsLeaf(const BTree::PageHeader* page) {
    return Get8(page, kLeaf) != 0;
}

std::uint32_t CountOf(const BTree::PageHeader* page) {
    return Get32(page, kCount);
}

}  // namespace

// The record's key and value point into the mapped page and are not copies; Update relies on this
// when it writes through them.
BTree::Record BTree::GetRecord(std::uint64_t page, std::uint32_t record) const {
    CacheOperation operation(this);
    return GetRecord(LoadPage(page), record);
}

// A split keeps the lower records in the old page, and a merge empties the right page into the
// left one, so page 0 stays the leftmost leaf and its record 1 the smallest. An empty tree gives
// the end.
BTreeIterator BTree::Begin() {
    return m_recordCount == 0 ? m_end : BTreeIterator(0, 1, this);
}

BTreeConstIterator BTree::Begin() const {
    return m_recordCount == 0 ? m_constEnd : BTreeConstIterator(0, 1, this);
}

// Walks from the root to the leaf where the key belongs; `position` gets the number of the
// leaf's records that order before the key.
std::uint64_t BTree::Descend(const Record& key, std::uint32_t* position) const {
    std::uint64_t number = m_root;
    for (int depth = 0;; ++depth) {
        if (depth == kMaxDepth) {
            ThrowInvalid();
        }
        PageHeader* page = LoadPage(number);
        // A separator is a copy of a key from its left side, so a key equal to it goes left. With
        // separators 10 and 20, the key 20 has one smaller separator, so k = 1 and the walk takes
        // child 1, which covers the keys above 10 up to 20.
        const std::uint32_t k = FindLargestRecord(page, key);
        if (IsLeaf(page)) {
            *position = k;
            return number;
        }
        number = GetChild(page, k);
    }
}

BTreeIterator BTree::Bound(const Record& key, bool lower) {
    CacheOperation operation(this);
    std::uint32_t k = 0;
    const std::uint64_t leaf = Descend(key, &k);
    // Position k is the last smaller record, or 0 before the first, so one step gives the first
    // record not less than the key. If all records of this leaf are smaller, the step crosses to
    // the next leaf.
    BTreeIterator it(leaf, k, this);
    ++it;
    if (it.IsEnd()) {
        return it;
    }
    PageHeader* page = LoadPage(it.GetCurrentPage());
    // The record found is greater, so the key is absent and both bounds are this record.
    if (KeyLess(key, GetRecord(page, it.GetCurrentRecord()))) {
        return it;
    }
    if (!m_allowDuplicates) {
        // The record equals the key, and no other does.
        if (!lower) {
            ++it;
        }
        return it;
    }
    // The record equals the key: runs of equal records may span pages.
    if (lower) {
        // If even the left sibling's first record is not smaller than the key, the run may cover
        // whole leaves. FindPage then skips along them, and the walk back starts at the last
        // record of the leaf it returns.
        const std::uint64_t left = Get64(page, kLeft);
        if (left != kNone && CountOf(LoadPage(left)) != 0 &&
            !KeyLess(GetRecord(LoadPage(left), 1), key)) {
            const std::uint64_t first = FindPage(key, it.GetCurrentPage(), WALK_LEFT_TO_FIRST);
            it = BTreeIterator(first, CountOf(LoadPage(first)), this);
        }
        // The comparison with begin comes before the step, because stepping back from the first
        // record would give the end. For 5, 7, 7, 7 the walk stops on 5, and the step forward
        // below gives the first 7. If the tree starts with the run, no step forward is made.
        const BTreeIterator begin(0, 1, this);
        while (it != begin) {
            Record record = GetRecord(LoadPage(it.GetCurrentPage()), it.GetCurrentRecord());
            if (KeyLess(record, key)) {
                break;
            }
            --it;
        }
        if (KeyLess(GetRecord(LoadPage(it.GetCurrentPage()), it.GetCurrentRecord()), key)) {
            ++it;
        }
        return it;
    }
    // Leaves are skipped only if the right sibling's last record is still not greater than the
    // key. The loop below then goes record by record to the first greater one or the end.
    const std::uint64_t right = Get64(page, kRight);
    if (right != kNone) {
        PageHeader* next = LoadPage(right);
        if (CountOf(next) != 0 && !KeyLess(key, GetRecord(next, CountOf(next)))) {
            it = BTreeIterator(FindPage(key, it.GetCurrentPage(), WALK_RIGHT_PAST_EQUAL), 1, this);
        }
    }
    while (!it.IsEnd() &&
           !KeyLess(key, GetRecord(LoadPage(it.GetCurrentPage()), it.GetCurrentRecord()))) {
        ++it;
    }
    return it;
}

// Follows the sibling links from a given leaf to the page where the chosen kind of walk stops. A
// key that orders before the start page's last record ends the search there, whatever the kind.
std::uint64_t BTree::FindPage(const Record& key, std::uint64_t number,
                              FindPageOperation operation) {
    PageHeader* page = LoadPage(number);
    const std::uint32_t n = CountOf(page);
    if (n != 0 && KeyLess(key, GetRecord(page, n))) {
        return number;
    }
    // The key is not less than the last record at this point, so if the reverse holds too, the two
    // are equal and the key is on this page.
    if (operation == WALK_RIGHT_TO_KEY && n != 0 && !KeyLess(GetRecord(page, n), key)) {
        return number;
    }
    const std::uint64_t linkField = operation == WALK_LEFT_TO_FIRST ? kLeft : kRight;
    for (std::uint64_t steps = 0; steps <= m_pageCount; ++steps) {
        const std::uint64_t next = Get64(page, linkField);
        if (next == kNone) {
            return number;
        }
        // This must be asked before LoadPage, which maps the page itself. The offset is rounded
        // down to a multiple of the granularity, where a view starts.
        const bool wasMapped =
            m_file.IsViewExist(GetPageOffset(next) - GetPageOffset(next) % m_granularity);
        PageHeader* sibling = LoadPage(next);
        const std::uint32_t count = CountOf(sibling);
        // An empty page stops the walk because it has no record to compare. The last page in the
        // walk's direction is returned without a comparison, so callers still have to compare the
        // records.
        bool stop = Get64(sibling, linkField) == kNone || count == 0;
        if (!stop) {
            if (operation == WALK_LEFT_TO_FIRST) {
                stop = KeyLess(GetRecord(sibling, 1), key);
            } else if (operation == WALK_RIGHT_PAST_EQUAL) {
                stop = KeyLess(key, GetRecord(sibling, count));
            } else {
                stop = !KeyLess(GetRecord(sibling, count), key);
            }
        }
        if (stop) {
            return next;
        }
        // A step that mapped a new view gives one up, so a long run of leaves does not pile up
        // mappings. The page is then loaded again by its number.
        if (!wasMapped) {
            ReleaseLeastRecentView();
        }
        number = next;
        page = LoadPage(number);
    }
    ThrowInvalid();
}

BTreeIterator BTree::Find(const Record& key) {
    CacheOperation operation(this);
    if (!m_allowDuplicates) {
        // Keys are unique: the one record that may equal the key follows the place of the
        // descent.
        std::uint32_t k = 0;
        const std::uint64_t leaf = Descend(key, &k);
        return EqualAfter(leaf, k, key);
    }
    const BTreeIterator it = LowerBound(key);
    // The lower bound is never smaller than the key, so one comparison tells an equal record from
    // a greater one.
    if (it.IsEnd() ||
        KeyLess(key, GetRecord(LoadPage(it.GetCurrentPage()), it.GetCurrentRecord()))) {
        return m_end;
    }
    return it;
}

BTreeConstIterator BTree::Find(const Record& key) const {
    return const_cast<BTree*>(this)->Find(key);
}

// Searches from the hint's leaf to the right without a descent from the root. A key on a leaf
// before the hint's gives m_end even if it exists, so the hint must not lie past the key's leaf.
BTreeIterator BTree::FindEx(const BTreeIterator& hint, const Record& key) {
    if (hint.IsEnd()) {
        return m_end;
    }
    CacheOperation operation(this);
    const std::uint64_t number = FindPage(key, hint.GetCurrentPage(), WALK_RIGHT_TO_KEY);
    return EqualAfter(number, FindLargestRecord(LoadPage(number), key), key);
}

// The position is the number of the leaf's records before the key. The record after it, on the
// next leaf if need be, counts as equal only if neither key orders before the other.
BTreeIterator BTree::EqualAfter(std::uint64_t leaf, std::uint32_t position, const Record& key) {
    BTreeIterator it(leaf, position, this);
    ++it;
    if (it.IsEnd()) {
        return m_end;
    }
    const Record record = GetRecord(LoadPage(it.GetCurrentPage()), it.GetCurrentRecord());
    if (KeyLess(key, record) || KeyLess(record, key)) {
        return m_end;
    }
    return it;
}

BTreeIterator BTree::LowerBound(const Record& key) {
    return Bound(key, true);
}

BTreeIterator BTree::UpperBound(const Record& key) {
    return Bound(key, false);
}

std::pair<BTreeIterator, bool> BTree::Insert(const Record& record) {
    CheckWritable();
    if ((m_fixedKey && record.keyLength != m_fixedKeyLength) ||
        (m_hasValues && m_fixedValue && record.valueLength != m_fixedValueLength)) {
        ThrowMessage(VrelBTreeMsg::INVALID_FIXED_SIZE);
    }
    // The sum is taken in 64 bits, since two 32-bit lengths could wrap around and pass the test.
    if (static_cast<std::uint64_t>(record.keyLength) + record.valueLength > m_maxRecordSize) {
        ThrowRecordTooLargeException(m_file.GetFilename());
    }
    CheckEnoughDiskSpace();
    CacheOperation operation(this);
    m_path.Clear();
    PageHeader* root = LoadPage(m_root);
    // A root without room is split first, with an empty path because it has no parent. The split
    // sets m_root to the new root, where the insertion then starts.
    if (GetPageFreeSpace(root) < GetRequiredRecordSpace(root, record)) {
        SplitChildPage(m_root, FindMedianRecord(root), m_path);
    }
    std::pair<BTreeIterator, bool> result = InsertNonFullPage(m_root, record, m_path);
    // Without duplicates, an equal key gives false and the place of the existing record; nothing
    // was added, so the count stays.
    if (result.second) {
        ++m_recordCount;
    }
    return result;
}

std::pair<BTreeIterator, bool> BTree::InsertNonFullPage(std::uint64_t number, const Record& record,
                                                        Vrel::FastVector<std::uint64_t>& path) {
    // A turn goes down one level or starts over after a split, so there can be more turns than
    // levels. After 4 × 64 = 256 turns the tree is taken as damaged.
    for (int steps = 0;; ++steps) {
        if (steps == 4 * kMaxDepth) {
            ThrowInvalid();
        }
        path.PushBack(number);
        PageHeader* page = LoadPage(number);
        if (!IsLeaf(page)) {
            const std::uint64_t child = GetChild(page, FindLargestRecord(page, record));
            PageHeader* childPage = LoadPage(child);
            // A child without room is split before it is entered, while path still ends with its
            // parent. The split pops entries from path and may split ancestors or replace the
            // root, so the descent starts again from m_root.
            if (GetPageFreeSpace(childPage) < GetRequiredRecordSpace(childPage, record)) {
                SplitChildPage(child, FindMedianRecord(childPage), path);
                path.Clear();
                number = m_root;
            } else {
                number = child;
            }
            continue;
        }
        page = LoadPageForUpdate(number);
        const std::uint32_t k = FindLargestRecord(page, record);
        if (!m_allowDuplicates) {
            // The record after place k may be on the right sibling, hence the iterator. It is not
            // less than the new key, so if the new key is not less than it either, they are equal.
            BTreeIterator next(number, k, this);
            ++next;
            if (!next.IsEnd() && !KeyLess(record, GetRecord(LoadPage(next.GetCurrentPage()),
                                                            next.GetCurrentRecord()))) {
                return {next, false};
            }
            // The check may have loaded another leaf, so the pointer is taken again before the
            // write.
            page = LoadPageForUpdate(number);
        }
        if (GetPageFreeSpace(page) < GetRequiredRecordSpace(page, record)) {
            ThrowInvalid();  // a page that a split could not make room in
        }
        InsertRecord(record, page, k + 1);
        return {BTreeIterator(number, k + 1, this), true};
    }
}

// Moves the entries above m to a new right sibling and puts key m in the parent as separator. A
// leaf keeps record m and the parent gets a copy of its key; an inner page gives key m up. Unless
// the page is the root, path must end with its parent, which is popped.
void BTree::SplitChildPage(std::uint64_t number, std::uint32_t m,
                           Vrel::FastVector<std::uint64_t>& path) {
    PageHeader* page = LoadPageForUpdate(number);
    const bool leaf = IsLeaf(page);
    const std::uint64_t right = Get64(page, kRight);
    std::uint64_t newNumber = 0;
    PageHeader* fresh = NewPage(number, right, leaf, &newNumber);
    page = LoadPageForUpdate(number);
    if (right != kNone) {
        // The old right neighbour must link back to the new page, or an iterator crossing between
        // them would throw.
        Set64(LoadPageForUpdate(right), kLeft, newNumber);
    }
    Set64(page, kRight, newNumber);
    const std::uint32_t n = CountOf(page);
    if (leaf) {
        MoveRecords(page, m + 1, n, fresh, 1);
    } else {
        // Child m lies to the right of key m, so it becomes child 0 of the new page. With 5 keys
        // and m = 3, the page keeps keys 1 and 2 with children 0 to 2, and the new page gets keys
        // 4 and 5 with the old children 3 to 5.
        SetChild(fresh, 0, GetChild(page, m));
        if (m + 1 <= n) {
            MoveKeys(page, m + 1, n, fresh, 1);
        }
    }
    PageHeader* parent = nullptr;
    std::uint32_t link = 0;
    // Splitting the root adds a level: the new root has one key, between the old page as child 0
    // and the new page as child 1.
    if (number == m_root) {
        std::uint64_t rootNumber = 0;
        parent = NewPage(kNone, kNone, false, &rootNumber);
        m_root = rootNumber;
        SetChild(parent, 0, number);
        InsertKey(page, m, parent, 1);
        link = 1;
    } else {
        if (path.Empty()) {
            ThrowInvalid();
        }
        std::uint64_t parentNumber = path.Back();
        path.PopBack();
        parent = LoadPageForUpdate(parentNumber);
        std::uint32_t c = GetChildrenNumber(parent, number);
        std::uint32_t keyOffset = 0;
        std::uint32_t keyLength = 0;
        GetKeyInfo(page, m, keyOffset, keyLength);
        // A parent without room is split first, if need be up to the root. Its number is already
        // popped, so path ends with the grandparent, as the nested call needs.
        if (GetPageFreeSpace(parent) < KeyEncodingLength(keyLength) + kInnerSlot) {
            SplitChildPage(parentNumber, FindMedianRecord(parent), path);
            parent = LoadPageForUpdate(parentNumber);
            // The child may now hang under the parent's new sibling. If 5 parent keys are split at
            // 3, the left part keeps children 0 to 2, and the old child 4 is child 1 of the right
            // part.
            if (c > CountOf(parent)) {
                parentNumber = Get64(parent, kRight);
                parent = LoadPageForUpdate(parentNumber);
                c = GetChildrenNumber(parent, number);
            }
            page = LoadPageForUpdate(number);
            fresh = LoadPageForUpdate(newNumber);
        }
        InsertKey(page, m, parent, c + 1);
        link = c + 1;
    }
    SetChild(parent, link, newNumber);
    // Key m leaves an inner page only now, because InsertKey copied it from there.
    if (!leaf) {
        DeleteKey(page, m);
    }
}

BTreeIterator BTree::Update(const BTreeIterator& position, const Record& record) {
    CheckWritable();
    if (static_cast<std::uint64_t>(record.keyLength) + record.valueLength > m_maxRecordSize) {
        ThrowRecordTooLargeException(m_file.GetFilename());
    }
    CacheOperation operation(this);
    PageHeader* page = LoadPageForUpdate(position.GetCurrentPage());
    const std::uint32_t i = position.GetCurrentRecord();
    const Record old = GetRecord(page, i);
    if (IsLeaf(page) && m_hasValues && record.keyLength == old.keyLength &&
        record.valueLength == old.valueLength &&
        (record.keyLength == 0 || std::memcmp(record.key, old.key, record.keyLength) == 0)) {
        // The same key with a value of the same length: the value bytes are replaced where they
        // stand, the record's place and the page's free space unchanged.
        if (record.valueLength != 0) {
            std::memmove(const_cast<void*>(old.value), record.value, record.valueLength);
        }
        return position;
    }
    // Signed 64-bit values let a shorter record give a negative growth, which fits whatever the
    // free space.
    const std::int64_t growth =
        static_cast<std::int64_t>(record.valueLength) - static_cast<std::int64_t>(old.valueLength) +
        static_cast<std::int64_t>(record.keyLength) - static_cast<std::int64_t>(old.keyLength);
    if (growth <= static_cast<std::int64_t>(GetPageFreeSpace(page))) {
        // The record goes back to place i without a comparison with its neighbours here, so a
        // changed key must still sort between them.
        DeleteRecord(page, i);
        InsertRecord(record, page, i);
        return position;
    }
    // The page has too little room, so the record is erased and inserted again from the root. The
    // returned position may be on another page.
    bool nextValid = false;
    BTreeIterator next;
    Erase(position, nextValid, next);
    return Insert(record).first;
}

bool BTree::Erase(const BTreeIterator& position, bool& nextValid, BTreeIterator& next) {
    nextValid = false;
    next = m_end;
    CheckWritable();
    CacheOperation operation(this);
    const std::uint64_t number = position.GetCurrentPage();
    PageHeader* page = LoadPageForUpdate(number);
    const std::uint32_t i = position.GetCurrentRecord();
    if (i == 0 || i > CountOf(page)) {
        ThrowInvalid();
    }
    DeleteRecord(page, i);
    --m_recordCount;
    // The root, or a page whose free space is within the threshold, is not balanced, so the next
    // position is known. After erasing record 3 of 5, the old record 4 is record 3; after erasing
    // the last one, next is the right sibling's first record or the end.
    if (number == m_root || GetPageFreeSpace(page) <= m_underflowThreshold) {
        nextValid = true;
        if (i <= CountOf(page)) {
            next = BTreeIterator(number, i, this);
        } else if (Get64(page, kRight) != kNone) {
            next = BTreeIterator(Get64(page, kRight), 1, this);
        }
        return true;
    }
    // Balancing can move records to other pages or free a page, so nextValid stays false and the
    // caller has to search again.
    m_path.Clear();
    GetPath(page, m_path);
    BalanceSubTree(page, m_path, true);
    return true;
}

unsigned int BTree::Erase(const Record& key) {
    CheckWritable();
    unsigned int count = 0;
    // Each round searches anew, since an erasure may leave no valid next position.
    for (;;) {
        BTreeIterator it = Find(key);
        if (it.IsEnd()) {
            return count;
        }
        bool nextValid = false;
        BTreeIterator next;
        Erase(it, nextValid, next);
        ++count;
    }
}

void BTree::GetPath(PageHeader* page, Vrel::FastVector<std::uint64_t>& path) {
    const std::uint64_t target = Get64(page, kPageNumber);
    path.Clear();
    const std::uint32_t n = CountOf(page);
    if (n != 0 && !m_allowDuplicates) {
        // A descent with a middle key of the page should lead back to it. The maximum keeps the
        // index at 1 when n is 1 and n / 2 gives 0.
        Record key = IsLeaf(page) ? GetRecord(page, std::max<std::uint32_t>(1, n / 2)) : Record{};
        if (!IsLeaf(page)) {
            std::uint32_t offset = 0;
            GetKeyInfo(page, std::max<std::uint32_t>(1, n / 2), offset, key.keyLength);
            key.key = reinterpret_cast<unsigned char*>(page) + offset;
        }
        std::uint64_t number = m_root;
        for (int depth = 0; depth < kMaxDepth && number != target; ++depth) {
            PageHeader* current = LoadPage(number);
            if (IsLeaf(current)) {
                break;
            }
            // Only pages above the target are pushed, so path ends with its parent and is empty if
            // the target is the root.
            path.PushBack(number);
            number = GetChild(current, FindLargestRecord(current, key));
        }
        if (number == target) {
            return;
        }
        path.Clear();
    }
    // An empty page, or equal keys across pages: search the inner pages for the parent.
    std::set<std::uint64_t> visited;
    if (!FindPathTo(m_root, target, 0, path, visited)) {
        ThrowInvalid();
    }
}

bool BTree::FindPathTo(std::uint64_t from, std::uint64_t target, int depth,
                       Vrel::FastVector<std::uint64_t>& path, std::set<std::uint64_t>& visited) {
    // Each inner page once: a page that two links reach is damage.
    if (depth == kMaxDepth || !visited.insert(from).second) {
        ThrowInvalid();
    }
    PageHeader* page = LoadPage(from);
    if (IsLeaf(page)) {
        return false;
    }
    path.PushBack(from);
    const std::uint32_t n = CountOf(page);
    // The page's own children are compared before one is entered, so a parent is recognised
    // without loading its children.
    for (std::uint32_t i = 0; i <= n; ++i) {
        if (GetChild(page, i) == target) {
            return true;
        }
    }
    for (std::uint32_t i = 0; i <= n; ++i) {
        // The page is loaded again for each child, because the recursion loads other pages in
        // between.
        if (FindPathTo(GetChild(LoadPage(from), i), target, depth + 1, path, visited)) {
            return true;
        }
    }
    path.PopBack();
    return false;
}

// Brings an underfilled page back up with the help of a sibling; path must end with the page's
// parent. If a merge would not fit and the sibling has at least 3 entries, one entry is borrowed,
// first choice left. If a merge fits, the pages are merged. Otherwise the page stays as it is.
void BTree::BalanceSubTree(PageHeader* page, Vrel::FastVector<std::uint64_t>& path, bool mayRetry) {
    if (path.Empty()) {
        return;
    }
    const std::uint64_t number = Get64(page, kPageNumber);
    const std::uint64_t parentNumber = path.Back();
    PageHeader* parent = LoadPage(parentNumber);
    const std::uint32_t c = GetChildrenNumber(parent, number);
    const std::uint32_t parentKeys = CountOf(parent);
    const bool leaf = IsLeaf(page);
    // Sibling links also join pages of different parents, whose separator is not in this parent.
    // The tests on c keep to siblings under the same parent.
    const std::uint64_t left = Get64(page, kLeft) != kNone && c > 0 ? Get64(page, kLeft) : kNone;
    const std::uint64_t right =
        Get64(page, kRight) != kNone && c < parentKeys ? Get64(page, kRight) : kNone;
    auto separator = [&](std::uint32_t index) {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        GetKeyInfo(parent, index, offset, length);
        // An inner merge also takes in the separator, at the cost of its key and 4 slot bytes. A
        // source page with 3 keys has 8 + 3 × 12 = 44 slot bytes, while the target gains 4 slots
        // of 12, which is 48.
        return KeyEncodingLength(length) + kLeafSlot;
    };
    auto content = [&](const PageHeader* p) { return Get32(p, kSlotBytes) + Get32(p, kLive); };
    PageHeader* leftPage = left != kNone ? LoadPage(left) : nullptr;
    PageHeader* rightPage = right != kNone ? LoadPage(right) : nullptr;
    const std::uint32_t needLeft = content(page) + (leaf || !leftPage ? 0 : separator(c));
    const std::uint32_t needRight =
        rightPage ? content(rightPage) + (leaf ? 0 : separator(c + 1)) : 0;

    // The new separator must fit where the old one was.
    auto fits = [&](PageHeader* source, std::uint32_t index, std::uint32_t slot) {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        GetKeyInfo(source, index, offset, length);
        std::uint32_t oldOffset = 0;
        std::uint32_t oldLength = 0;
        GetKeyInfo(parent, slot, oldOffset, oldLength);
        return length <= GetPageFreeSpace(parent) + oldLength;
    };
    if (leftPage && needLeft > GetPageFreeSpace(leftPage) && CountOf(leftPage) >= 3) {
        const std::uint32_t nl = CountOf(leftPage);
        if (fits(leftPage, leaf ? nl - 1 : nl, c)) {
            leftPage = LoadPageForUpdate(left);
            parent = LoadPageForUpdate(parentNumber);
            page = LoadPageForUpdate(number);
            if (leaf) {
                // Left records 10, 20, 30 and page record 40 become 10, 20 and 30, 40. The
                // separator changes from 30 to 20, the left leaf's new last key.
                MoveRecords(leftPage, nl, nl, page, 1);
                ReplaceKey(leftPage, nl - 1, parent, c);
            } else {
                // Inner entries rotate through the parent: left keys 10, 20, 30, separator 40 and
                // page key 50 become 10, 20, then 30, then 40, 50. The old separator has to be
                // copied down before ReplaceKey overwrites it.
                InsertKey(parent, c, page, 1);
                SetChild(page, 1, GetChild(page, 0));
                SetChild(page, 0, GetChild(leftPage, nl));
                ReplaceKey(leftPage, nl, parent, c);
                DeleteKey(leftPage, nl);
            }
            return;
        }
    } else if (rightPage && needRight > GetPageFreeSpace(page) && CountOf(rightPage) >= 3) {
        if (fits(rightPage, 1, c + 1)) {
            rightPage = LoadPageForUpdate(right);
            parent = LoadPageForUpdate(parentNumber);
            page = LoadPageForUpdate(number);
            const std::uint32_t np = CountOf(page);
            if (leaf) {
                // The borrowed record becomes the page's last one, so its key is the new
                // separator.
                MoveRecords(rightPage, 1, 1, page, np + 1);
                ReplaceKey(page, np + 1, parent, c + 1);
            } else {
                // The same rotation from the right. The sibling's child 1 is copied to child 0
                // before DeleteKey drops key 1 with its child slot.
                InsertKey(parent, c + 1, page, np + 1);
                SetChild(page, np + 1, GetChild(rightPage, 0));
                ReplaceKey(rightPage, 1, parent, c + 1);
                SetChild(rightPage, 0, GetChild(rightPage, 1));
                DeleteKey(rightPage, 1);
            }
            return;
        }
    } else if (leftPage && needLeft <= GetPageFreeSpace(leftPage)) {
        MergePage(page, LoadPageForUpdate(left), path);
        return;
    } else if (rightPage && needRight <= GetPageFreeSpace(page)) {
        MergePage(rightPage, LoadPageForUpdate(number), path);
        return;
    } else {
        return;
    }
    // The new separator does not fit: split the parent, then balance once more.
    if (!mayRetry) {
        return;
    }
    // The split needs a path that ends with the grandparent. Afterwards the page may hang under a
    // new parent, so its path is found anew, and the false argument allows no second retry.
    path.PopBack();
    SplitChildPage(parentNumber, FindMedianRecord(LoadPage(parentNumber)), path);
    page = LoadPage(number);
    GetPath(page, path);
    BalanceSubTree(LoadPageForUpdate(number), path, false);
}

// Empties src into its left neighbour dst, so src must be the right one of the two, and path must
// end with their common parent.
void BTree::MergePage(PageHeader* src, PageHeader* dst, Vrel::FastVector<std::uint64_t>& path) {
    const std::uint64_t srcNumber = Get64(src, kPageNumber);
    const std::uint64_t dstNumber = Get64(dst, kPageNumber);
    const std::uint64_t parentNumber = path.Back();
    PageHeader* parent = LoadPageForUpdate(parentNumber);
    dst = LoadPageForUpdate(dstNumber);
    src = LoadPage(srcNumber);
    const std::uint32_t c = GetChildrenNumber(parent, srcNumber);
    const std::uint32_t nd = CountOf(dst);
    const std::uint32_t ns = CountOf(src);
    if (IsLeaf(dst)) {
        for (std::uint32_t j = 1; j <= ns; ++j) {
            InsertRecord(src, j, dst, nd + j);
        }
    } else {
        // The separator comes down between the two key sets, with src's child 0 on its right. With
        // 2 keys on each side, it becomes key 3 and src's keys become 4 and 5.
        InsertKey(parent, c, dst, nd + 1);
        SetChild(dst, nd + 1, GetChild(src, 0));
        for (std::uint32_t j = 1; j <= ns; ++j) {
            InsertKey(src, j, dst, nd + 1 + j);
            SetChild(dst, nd + 1 + j, GetChild(src, j));
        }
    }
    // This drops the separator together with the parent's link to src, so it must follow the copy
    // of the separator into dst.
    DeleteKey(parent, c);
    const std::uint64_t right = Get64(src, kRight);
    Set64(dst, kRight, right);
    if (right != kNone) {
        Set64(LoadPageForUpdate(right), kLeft, dstNumber);
    }
    FreePage(src);
    if (parentNumber == m_root || GetPageFreeSpace(parent) <= m_underflowThreshold) {
        // A parent without keys has dst as its one child, so dst becomes the root and the tree
        // loses a level.
        if (CountOf(parent) == 0) {
            FreePage(parent);
            m_root = dstNumber;
        }
        return;
    }
    // The parent itself is now underfilled and is balanced one level up, with a path that ends
    // with its own parent.
    path.PopBack();
    BalanceSubTree(parent, path, true);
}

}  // namespace VrelBTree
