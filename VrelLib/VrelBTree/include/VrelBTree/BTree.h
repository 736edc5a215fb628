// A paged, transactional B-tree in one memory-mapped file: records (a key and an optional value,
// byte strings) ordered by a derived class's Less, copy-on-write pages, two-phase commits and
// recovery on open. The file layout is written once, in BTreeFormat.h.
// Not synchronised: a tree and its iterators belong to one thread at a time.
#pragma once

#include <cstdint>
#include <cstring>
#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "VrelBTree/BTreeIterator.h"
#include "VrelBase/FastVector.h"
#include "VrelFile/EmptyList.h"
#include "VrelFile/MemoryMapFile.h"

namespace VrelBTree {

class CacheOperation;

class BTree {
public:
    // A view of one record. Pointers handed out by the tree point into a mapped page and stay
    // valid until the outermost cache operation ends.
    struct Record {
        const void* key = nullptr;
        std::uint32_t keyLength = 0;
        const void* value = nullptr;
        std::uint32_t valueLength = 0;
    };
    // A page as it is mapped; its fields are read and written through BTreeFormat.h.
    struct PageHeader;
    // The system block at the start of the file.
    struct BTreeInfo;

    enum FindPageOperation {
        WALK_LEFT_TO_FIRST = 0,
        WALK_RIGHT_PAST_EQUAL = 1,
        WALK_RIGHT_TO_KEY = 2
    };

    static constexpr std::uint64_t kNone = ~0ull;

    // The key orders of the typed maps, which the tree compares without a virtual call;
    // kVirtual asks the derived class's Less.
    enum class KeyOrder : std::uint8_t { kVirtual, kFieldString, kFieldInteger, kFieldDate };

    Record GetRecord(std::uint64_t page, std::uint32_t record) const;
    // Record `record` of leaf `page` when that leaf is the page mapped last, read in place with
    // no call and no cache operation (nothing is mapped or released); its pointers stay valid
    // until the tree next maps, releases or moves a page. False when the page is not the one
    // mapped last or has no such record: GetRecord then reads it (or refuses it).
    bool ReadMappedRecord(std::uint64_t page, std::uint32_t record, Record& out) const;
    // Asks for record `record` of leaf `page` ahead of its read when that leaf is the page mapped
    // last (a walk along a leaf reads records that lie anywhere in its page).
    void PrefetchMappedRecord(std::uint64_t page, std::uint32_t record) const {
        if (record - 1 < MappedLeafCount(page)) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(m_lastAddress);
            __builtin_prefetch(bytes +
                               Load32(bytes + m_pageSize - 4 * static_cast<std::size_t>(record)));
        }
    }
    // Moves a position of this tree on by one record: along the leaf mapped last with no call,
    // otherwise as the position's own step does.
    void Advance(BTreeIterator& position) const;
    void Advance(BTreeConstIterator& position) const;
    std::uint32_t GetMaxRecordSize() const { return m_maxRecordSize; }
    std::uint64_t GetDiskSpaceUsed() const { return m_file.Size(); }
    void SetEnoughSpaceCheckInterval(unsigned int records) { m_checkInterval = records; }
    bool ReadOnly() const { return m_readOnly; }
    void ReadOnly(bool readOnly);
    const std::string& GetFilename() const { return m_file.GetFilename(); }

    // Makes the changes of the transaction durable without making them current.
    void PreCommit();
    // Makes a pre-committed transaction current; nothing happens without one.
    void Commit();
    // The same for several trees at once (a lexicon's): each step's syncs of all the trees are
    // started together, so that their waits overlap. Null entries are skipped.
    static void PreCommit(BTree* const trees[], std::size_t count);
    static void Commit(BTree* const trees[], std::size_t count);
    // Returns to the last committed state.
    void Rollback();
    // Checks the whole tree and its file; raises BTreeException with the first finding.
    void ValidateTree();

protected:
    // The tree's file is on `env` (which outlives the tree), by default on the POSIX file system.
    BTree(const std::string& path, bool allowDuplicates, bool fixedKeyLength, bool hasValues,
          bool fixedValueLength, std::uint32_t pageSize, std::uint32_t cacheSize, bool readOnly,
          bool deleteOnDestroy, platform::FileEnv& env = platform::PosixFileEnv());
    virtual ~BTree();
    BTree(const BTree&) = delete;
    BTree& operator=(const BTree&) = delete;

    virtual bool Less(const Record& a, const Record& b) const = 0;

    BTreeIterator Begin();
    BTreeConstIterator Begin() const;
    const BTreeIterator& End() { return m_end; }
    const BTreeConstIterator& End() const { return m_constEnd; }
    unsigned int Size() const { return m_recordCount; }
    BTreeIterator Find(const Record& key);
    BTreeConstIterator Find(const Record& key) const;
    BTreeIterator FindEx(const BTreeIterator& hint, const Record& key);
    BTreeIterator LowerBound(const Record& key);
    BTreeIterator UpperBound(const Record& key);
    std::pair<BTreeIterator, bool> Insert(const Record& record);
    BTreeIterator Update(const BTreeIterator& position, const Record& record);
    bool Erase(const BTreeIterator& position, bool& nextValid, BTreeIterator& next);
    unsigned int Erase(const Record& key);
    void Clear();

    int Add() const;
    int Remove() const;
    int Count() const { return m_depth; }

    [[noreturn]] static void ThrowRecordTooLargeException(const std::string& path);

    // Set by derived classes right after construction.
    std::uint32_t m_fixedKeyLength = 0;
    std::uint32_t m_fixedValueLength = 0;
    // Scratch buffers of page size / 5 bytes for encoding a key and a value.
    unsigned char* m_keyBuffer = nullptr;
    unsigned char* m_valueBuffer = nullptr;
    std::uint32_t m_scratchSize = 0;
    // Set by a derived class whose Less is one of the known orders.
    KeyOrder m_keyOrder = KeyOrder::kVirtual;

private:
    friend class BTreeIterator;
    friend class BTreeConstIterator;
    friend class CacheOperation;
    friend struct IteratorMoves;

    struct CachedView {
        std::uint64_t unit;
        void* address;
        // The committed page found sound in this mapping, or kNone.
        std::uint64_t checkedPage;
        // Searches of the checked page, and once they are many, an ordered prefix of each of
        // its keys (KeyPrefix), searched before the keys themselves.
        std::uint32_t searches = 0;
        std::vector<std::uint64_t> prefixes;
        // The first prefix of every run of 16 (kPrefixRun), searched before the run itself: a
        // search reads a few cache lines where one over all the prefixes reads a dozen.
        std::vector<std::uint64_t> runs;
        // The offset of each key's record in the page, as its slot gives it: read beside the
        // prefixes, where the slots would be one more wait for memory.
        std::vector<std::uint16_t> offsets;
        void Forget(std::uint64_t page) {
            checkedPage = page;
            searches = 0;
            prefixes.clear();
            runs.clear();
            offsets.clear();
        }
    };

    // Page store.
    bool Exist() const;
    void Init() const;
    void Create();
    void CreateSystemBlock();
    void Load();
    void LoadPageIndexBlock(const unsigned char* info) const;
    void LoadPageInfoCommittedBlock(const unsigned char* info) const;
    bool IsCommittedBlockApplied(const unsigned char* info) const;
    std::uint64_t* GetStablePageOffset(std::uint64_t page) const;
    std::uint64_t GetPageOffset(std::uint64_t page) const;
    PageHeader* LoadPage(std::uint64_t page) const;
    // Maps a new copy for a page number that has none (a new page), unchecked and unwritten.
    PageHeader* LoadFreshPage(std::uint64_t page) const;
    PageHeader* LoadPageForUpdate(std::uint64_t page);
    PageHeader* NewPage(std::uint64_t left, std::uint64_t right, bool leaf, std::uint64_t* number);
    void FreePage(PageHeader* page);
    std::uint64_t GetFreeDataSpace(std::uint64_t length) const;
    unsigned char* Info() const;
    void FlushInfo(std::uint32_t bytes) const;
    CachedView& MapView(std::uint64_t unit) const;
    void* MapUnit(std::uint64_t unit) const;
    void DropCachedUnit(std::uint64_t unit) const;
    void ReleaseLeastRecentView() const;
    void EmptyViewCache() const;
    void ForgetLastPage() const {
        m_lastPage = kNone;
        m_lastView = nullptr;
    }
    void Grow() const;
    void AddPageIndexBlock() const;
    void CheckWritable() const;
    void CheckEnoughDiskSpace() const;
    [[noreturn]] void ThrowMessage(int id) const;
    [[noreturn]] void ThrowInvalid() const;
    void OpenFile();

    // Transactions.
    void WriteCommittedBlock();
    // Sets the index entries of the committed block; once the caller made the index blocks
    // durable, TakeCommittedCounts sets the committed counts in the system block (not flushed:
    // the caller flushes them with its flags).
    void ApplyCommittedBlock(bool freeOldCopies);
    void TakeCommittedCounts();
    // Each step of a commit, run on every writable tree and guarded: a failure marks the tree.
    template <typename Step>
    static void ForEachTree(BTree* const trees[], std::size_t count, Step step);
    std::uint64_t MapCommittedBlock(std::uint64_t offset, const unsigned char** block) const;

    // Records inside a page.
    void GetKeyInfo(const PageHeader* page, std::uint32_t i, std::uint32_t& offset,
                    std::uint32_t& length) const;
    void GetValueInfo(const PageHeader* page, std::uint32_t i, std::uint32_t& offset,
                      std::uint32_t& length) const;
    Record GetRecord(PageHeader* page, std::uint32_t i) const;
    void ValueAfterKey(const PageHeader* page, std::uint32_t start, std::uint32_t& offset,
                       std::uint32_t& length) const;
    std::uint32_t EncodingLength(const PageHeader* page, std::uint32_t i) const;
    std::uint32_t KeyEncodingLength(std::uint32_t keyLength) const;
    std::uint32_t RecordEncodingLength(const Record& record) const;
    std::uint32_t GetRequiredRecordSpace(const PageHeader* page, const Record& record) const;
    std::uint32_t GetPageFreeSpace(const PageHeader* page) const;
    void InsertRecord(const Record& record, PageHeader* page, std::uint32_t i);
    void InsertRecord(PageHeader* src, std::uint32_t j, PageHeader* dst, std::uint32_t i);
    void DeleteRecord(PageHeader* page, std::uint32_t i) const;
    void MoveRecords(PageHeader* src, std::uint32_t first, std::uint32_t last, PageHeader* dst,
                     std::uint32_t i);
    void InsertKey(const Record& record, PageHeader* page, std::uint32_t i) const;
    void InsertKey(PageHeader* src, std::uint32_t j, PageHeader* dst, std::uint32_t i) const;
    void DeleteKey(PageHeader* page, std::uint32_t i) const;
    void MoveKeys(PageHeader* src, std::uint32_t first, std::uint32_t last, PageHeader* dst,
                  std::uint32_t i) const;
    void ReplaceKey(PageHeader* src, std::uint32_t j, PageHeader* dst, std::uint32_t i) const;
    std::uint64_t GetChild(const PageHeader* page, std::uint32_t i) const;
    void SetChild(PageHeader* page, std::uint32_t i, std::uint64_t child) const;
    std::uint32_t GetChildrenNumber(const PageHeader* page, std::uint64_t child) const;
    void ShrinkPage(PageHeader* page) const;
    std::uint32_t FindMedianRecord(const PageHeader* page) const;
    std::uint32_t FindLargestRecord(PageHeader* page, const Record& key) const;
    template <class Order>
    std::uint32_t CountBefore(PageHeader* page, const Record& key, Order less, std::uint32_t low,
                              std::uint32_t high) const;
    std::uint32_t CountBeforeByPrefix(PageHeader* page, const Record& key) const;
    // CountBefore over keys whose records start at `offsets` (a checked committed page's).
    std::uint32_t CountBeforeAt(PageHeader* page, const Record& key, const std::uint16_t* offsets,
                                std::uint32_t low, std::uint32_t high) const;
    // Keeps the key prefixes of a page of this transaction in step with a key inserted at,
    // erased from or replaced at position i (the page already changed).
    enum class KeyChange : std::uint8_t { kInserted, kErased, kReplaced };
    void PrefixesFollow(const PageHeader* page, std::uint32_t i, KeyChange change) const;
    // Forgets the prefixes of a page of this transaction.
    void ForgetPrefixes(std::uint64_t page) const {
        if (page < m_changedPrefixes.size()) {
            m_changedPrefixes[page] = ChangedPrefixes();
        }
    }
    // Less through the known order when there is one.
    bool KeyLess(const Record& a, const Record& b) const;
    void CheckPage(const PageHeader* page, std::uint64_t number) const;
    // Checks every record (or key) of a page read from the file against the page: after it, the
    // records are read with no check of their own.
    void CheckRecords(const PageHeader* page) const;
    // Where the key (and the value) of record i of a sound page stands.
    void KeyAt(const PageHeader* page, std::uint32_t i, Record& record) const;
    // The key of the record (or inner key) that starts at `at` in a sound page.
    void KeyFrom(const PageHeader* page, std::uint32_t at, Record& record) const;
    void AppendEncoding(PageHeader* page, const Record& record, bool withValue) const;

    // Tree operations.
    BTreeIterator Bound(const Record& key, bool lower);
    std::uint64_t FindPage(const Record& key, std::uint64_t page, FindPageOperation operation);
    std::pair<BTreeIterator, bool> InsertNonFullPage(std::uint64_t page, const Record& record,
                                                     Vrel::FastVector<std::uint64_t>& path);
    void SplitChildPage(std::uint64_t page, std::uint32_t m, Vrel::FastVector<std::uint64_t>& path);
    void GetPath(PageHeader* page, Vrel::FastVector<std::uint64_t>& path);
    bool FindPathTo(std::uint64_t from, std::uint64_t target, int depth,
                    Vrel::FastVector<std::uint64_t>& path, std::set<std::uint64_t>& visited);
    void BalanceSubTree(PageHeader* page, Vrel::FastVector<std::uint64_t>& path, bool mayRetry);
    void MergePage(PageHeader* src, PageHeader* dst, Vrel::FastVector<std::uint64_t>& path);
    std::uint64_t Descend(const Record& key, std::uint32_t* position) const;
    // The record after `position` of the leaf when it equals the key, else the end.
    BTreeIterator EqualAfter(std::uint64_t leaf, std::uint32_t position, const Record& key);

    // Validation.
    void ValidateOffset() const;
    void ValidatePage(std::uint64_t page, int depth, std::set<std::uint64_t>& visited) const;

    // Constant after construction.
    bool m_allowDuplicates;
    bool m_fixedKey;
    bool m_hasValues;
    bool m_fixedValue;
    bool m_deleteOnDestroy;
    std::uint32_t m_pageSize;
    std::uint32_t m_granularity;
    std::uint32_t m_maxRecordSize;
    std::uint32_t m_viewCapacity;
    std::uint32_t m_entriesPerIndexBlock;
    std::uint32_t m_underflowThreshold;

    bool m_readOnly;
    unsigned int m_checkInterval = 20000;
    mutable VrelFile::MemoryMapFile m_file;
    mutable VrelFile::EmptyListT<std::uint64_t> m_free;
    mutable std::uint64_t m_root = 0;
    mutable std::uint32_t m_recordCount = 0;
    mutable std::uint64_t m_pageCount = 1;
    mutable Vrel::FastVector<std::uint64_t> m_reusable;
    mutable Vrel::FastVector<std::uint64_t> m_indexBlocks;
    mutable std::uint64_t m_mappedIndexBlock = kNone;
    // The pages of this transaction: by page number, the offset of each one's new copy, in
    // order for the committed block, and looked up by number in a table beside it.
    class ChangedPages {
    public:
        // The offset of the page's new copy, or kNone.
        std::uint64_t Find(std::uint64_t page) const {
            return page < m_offsets.size() ? m_offsets[page] : kNone;
        }
        bool Contains(std::uint64_t page) const { return Find(page) != kNone; }
        void Set(std::uint64_t page, std::uint64_t offset) {
            m_ordered[page] = offset;
            if (page >= m_offsets.size()) {
                m_offsets.resize(static_cast<std::size_t>(page) + 1, kNone);
            }
            m_offsets[page] = offset;
        }
        void Erase(std::uint64_t page) {
            m_ordered.erase(page);
            if (page < m_offsets.size()) {
                m_offsets[page] = kNone;
            }
        }
        void Clear() {
            m_ordered.clear();
            m_offsets.clear();
        }
        std::size_t Size() const { return m_ordered.size(); }
        bool Empty() const { return m_ordered.empty(); }
        std::map<std::uint64_t, std::uint64_t>::const_iterator begin() const {
            return m_ordered.begin();
        }
        std::map<std::uint64_t, std::uint64_t>::const_iterator end() const {
            return m_ordered.end();
        }

    private:
        std::map<std::uint64_t, std::uint64_t> m_ordered;
        std::vector<std::uint64_t> m_offsets;
    };
    mutable ChangedPages m_changed;
    mutable Vrel::FastVector<std::uint64_t> m_freed;
    Vrel::FastVector<std::uint64_t> m_path;
    mutable std::list<CachedView> m_views;  // least recently used first
    // The view of each unit by unit number (m_views.end(): not mapped).
    mutable std::vector<std::list<CachedView>::iterator> m_viewTable;
    mutable int m_depth = 0;
    // Fields of the page header that the inline readers above use (BTreeFormat.h has them all).
    static constexpr std::uint32_t kHeaderCountField = 24;
    static constexpr std::uint32_t kHeaderLeafField = 40;
    static std::uint32_t Load32(const unsigned char* at) {
        std::uint32_t value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
    template <class Position>
    void AdvanceAny(Position& position) const;
    // The number of records of the page mapped last when `page` is that page and a leaf, else 0.
    std::uint32_t MappedLeafCount(std::uint64_t page) const {
        if (page == kNone || page != m_lastPage) {
            return 0;
        }
        const auto* bytes = reinterpret_cast<const unsigned char*>(m_lastAddress);
        return bytes[kHeaderLeafField] != 0 ? Load32(bytes + kHeaderCountField) : 0;
    }

    // The page that LoadPage gave last and where it is mapped; forgotten whenever a view is
    // released or a page moves (ForgetLastPage).
    mutable std::uint64_t m_lastPage = kNone;
    mutable PageHeader* m_lastAddress = nullptr;
    // The view of that page when it is a committed copy checked in it, else null.
    mutable CachedView* m_lastView = nullptr;
    // By page number, the offset of the committed copy whose records were checked (kNone: not
    // yet). A committed copy stays as it is until a commit, a rollback or a growth empties the
    // view cache, which forgets these too; a view released in between needs no new check.
    mutable std::vector<std::uint64_t> m_checkedCopies;
    // The key prefixes of the pages of this transaction, by page number, as CachedView keeps
    // them for committed copies: kept in step with every change of the page's keys, forgotten
    // with the view cache, and when the page is freed or made anew.
    struct ChangedPrefixes {
        std::uint32_t searches = 0;
        bool built = false;
        std::vector<std::uint64_t> prefixes;
    };
    // By page number (a page number beyond the table has none).
    mutable std::vector<ChangedPrefixes> m_changedPrefixes;
    ChangedPrefixes& PrefixesOf(std::uint64_t page) const {
        if (page >= m_changedPrefixes.size()) {
            m_changedPrefixes.resize(static_cast<std::size_t>(page) + 1);
        }
        return m_changedPrefixes[page];
    }
    mutable void* m_mappedIndexAddress = nullptr;
    mutable bool m_growthAllowed = true;
    // Set when a flush of a commit failed: nothing more is written until the file is reopened.
    mutable bool m_failed = false;
    // Set by every change, commit and growth after the last Load: a rollback with nothing set
    // and no commit pending on the file has nothing to undo.
    mutable bool m_changedSinceLoad = false;
    // Set by every change and growth, cleared once a load or a commit has flushed all that was
    // written: a close with nothing set unmaps its views without syncing them.
    mutable bool m_unflushed = false;
    BTreeIterator m_end;
    BTreeConstIterator m_constEnd;
};

// A record of a sound page is read with no check of its own (see BTreePage.cpp): pages read
// from the file had all their records checked when first read, and the pages of a transaction
// are kept sound by the functions that change them.
inline bool BTree::ReadMappedRecord(std::uint64_t page, std::uint32_t record, Record& out) const {
    if (record - 1 >= MappedLeafCount(page)) {  // record 0 wraps round
        return false;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_lastAddress);
    std::uint32_t at = Load32(bytes + m_pageSize - 4 * static_cast<std::size_t>(record));
    if (m_fixedKey) {
        out.keyLength = m_fixedKeyLength;
    } else {
        out.keyLength = Load32(bytes + at);
        at += 4;
    }
    out.key = bytes + at;
    const unsigned char* value = bytes + at + out.keyLength;
    if (!m_hasValues) {
        out.value = nullptr;
        out.valueLength = 0;
    } else if (m_fixedValue) {
        out.value = value;
        out.valueLength = m_fixedValueLength;
    } else {
        out.valueLength = Load32(value);
        out.value = value + 4;
    }
    return true;
}

template <class Position>
void BTree::AdvanceAny(Position& position) const {
    if (position.m_record < MappedLeafCount(position.m_page)) {
        ++position.m_record;
        position.m_changed = true;
        return;
    }
    ++position;
}

inline void BTree::Advance(BTreeIterator& position) const {
    AdvanceAny(position);
}

inline void BTree::Advance(BTreeConstIterator& position) const {
    AdvanceAny(position);
}

// Keeps every record pointer of a tree valid while it lives.
class CacheOperation {
public:
    explicit CacheOperation(const BTree* tree) : m_tree(tree) { m_tree->Add(); }
    ~CacheOperation() {
        m_tree->Remove();
        m_tree = nullptr;
    }
    CacheOperation(const CacheOperation&) = delete;
    CacheOperation& operator=(const CacheOperation&) = delete;

private:
    const BTree* m_tree;
};

}  // namespace VrelBTree
