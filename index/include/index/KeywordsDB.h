// The keywords database of a chunk, the inverted index: for every key (a word of the document
// text or of a text field, or an integer or date field value) the documents that hold it and,
// for keys indexed with positions, where each word stands.
//
// Keys live in the lexicon's three B-trees (".ksb" text, ".kib" integer, ".kdb" date keys),
// each with a 20-byte value of five 32-bit words:
//   word 0: bit 31 entries carry positions values; bits 0-30 the document count N
//   inline (N <= 4, or <= 2 with positions): the entries from word 1 (IDs, or ID and positions
//     value pairs); the last ID added stays in word 4 (word 3 with positions)
//   block form: word 1 data position of the newest block in ".kdl", word 2 its size, word 3 the
//     bytes used (header included), word 4 the last ID added
// ".kdl" blocks: 8-byte header (position and size of the previous block; -1 and 0 for the
//   first), then 4-byte (ID) or 8-byte (ID, positions value) entries. A new block has
//   max(min(max(2 x previous size, 8 x entry size), 65,536), remaining entries x size + 8) bytes.
// Positions value: 1 none; odd: the Elias-delta coded list (count, first + 1, gaps) of at most
//   31 bits, as the big-endian number of its first four bytes with bit 0 set; even: twice the
//   data position of the coded list in ".kpf".
// ".kif" is empty; its state is the database's commit state.
// The documents added one at a time are gathered in memory per (field, key) and written to the
// lexicon and ".kdl" in key order at the pre-commit, or earlier once they pass a memory budget;
// look-ups see them as if written, and a rollback drops them. Long position lists go to ".kpf"
// as they are added.
// Every block position, size and count read back is checked against ".kdl" before use.
// Threading: a TReadWriteSemaphore (read holds for lookups, the write hold for adds and
// commits) and a semaphore around every lexicon look-up, count and iteration call.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Zem/ReadWriteSemaphore.h"
#include "index/DataFile.h"
#include "index/DesktopIndexBits.h"
#include "index/FlatHashIndex.h"
#include "index/GatheredWrites.h"
#include "index/IndexingOperation.h"
#include "index/LexiconLibrary.h"
#include "index/RecoverableFile.h"

namespace IndexEngine {

using TDesktopIndexPositionsList = std::vector<std::int32_t>;
// (document ID, positions value) pairs.
using TDocIDWithPositions = std::vector<std::pair<std::int32_t, std::uint32_t>>;
// Sorted by old ID: (old ID, new ID).
using TDocIDMap = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Collects the values that a lexicon look-up delivers; not reference counted.
class TDesktopIndexLexiconValueList : public ILexiconValueSink {
public:
    std::int32_t QueryInterface(const void*, void** object) override;
    std::uint32_t AddRef() override { return 2; }
    std::uint32_t Release() override { return 1; }
    std::int32_t Reserve(std::int32_t count) override;
    std::int32_t Add(const void* value) override;
    std::vector<TLexiconValue> values;
};

// The keys of one look-up as the lexicon and the gathered documents hold them, before any list
// is read: what a query needs to order its words from the rarest up.
struct TKeywordPostings {
    std::vector<TLexiconValue> values;
    TDocIDWithPositions pending;  // gathered documents, ascending within each key
    // The documents counted over every key (the distinct documents are at most this many).
    std::int64_t Count() const;
};

// The coded position lists of many positions values read at once (PrefetchPositions).
class TPositionsPrefetch {
    friend class TDesktopIndexKeywordsDB;
    std::vector<std::int64_t> m_starts;  // the spans read, in ascending order of file offset
    std::vector<std::int64_t> m_ends;
    std::vector<std::size_t> m_at;  // where each span's bytes begin in m_bytes
    std::vector<std::uint8_t> m_bytes;
    std::int64_t m_fileSize = 0;
};

class TDesktopIndexKeywordsDB {
public:
    // Its own files are on `env`, which outlives the database; the lexicon's files are on the
    // file system of the lexicon library (its interface carries none).
    TDesktopIndexKeywordsDB(platform::FileEnv& env, const std::string& folder,
                            TDesktopIndexStreamClass streamClass, const std::string& prefix);
    ~TDesktopIndexKeywordsDB();

    void BeginRead() { m_lock->BeginRead(); }
    void EndRead() { m_lock->EndRead(); }

    // One document, no positions. A date key is converted from UTC to local time.
    void AddKeyword(std::int32_t documentID, std::int32_t fieldID, const TLexiconKey& key);
    void AddKeywordWithPositions(std::int32_t documentID,
                                 const TDesktopIndexPositionsList& positions,
                                 const TLexiconKey& key, std::int32_t fieldID);
    // A text key of one document, textHash being KeyTextHash of its text: as AddKeyword (positions
    // null) or AddKeywordWithPositions, without making a key object.
    void AddTextKeyword(std::int32_t documentID, std::int32_t fieldID, std::string_view key,
                        std::size_t textHash, const TDesktopIndexPositionsList* positions);
    // Before AddTextKeyword is given the key: reads the gathered table's slot (slotOnly), or the
    // gathered items that the slots name, so that they are in the cache. Done for many keys in a
    // row, the reads overlap.
    void LoadTextKeyword(std::int32_t fieldID, std::size_t textHash, bool slotOnly) const;
    // Several documents in ascending ID order (no date conversion).
    void AddKeywordDocs(const std::vector<std::int32_t>& documentIDs, const TLexiconKey& key,
                        std::int32_t fieldID);
    void AddKeywordDocsWithPositions(
        const std::vector<std::pair<std::int32_t, TDesktopIndexPositionsList>>& documents,
        const TLexiconKey& key, std::int32_t fieldID);

    // Appends the documents of every key of the field that matches under the operator (0 equal,
    // 1 not equal, 2 lower, 3 lower or equal, 4 higher, 5 higher or equal, 6 prefix).
    void FindKeywordDocs(std::int32_t fieldID, const TLexiconKey& key, std::int32_t op,
                         std::vector<std::int32_t>& documents);
    // Entries of keys without positions come as (ID, 1), kept only when accepted.
    void FindKeywordDocsWithPositions(std::int32_t fieldID, const TLexiconKey& key, std::int32_t op,
                                      TDocIDWithPositions& documents, bool acceptWithoutPositions);
    // The keys of the field that match under the operator, their lists not read yet. REQUIRES: a
    // read hold (BeginRead) until the postings are read.
    void PrepareKeywordDocs(std::int32_t fieldID, const TLexiconKey& key, std::int32_t op,
                            TKeywordPostings& postings);
    // Every document of the postings, ascending and distinct; with positions given, each one's
    // positions value beside it, and the documents without positions left out.
    void ReadPostingDocs(const TKeywordPostings& postings, std::vector<std::int32_t>& documents,
                         std::vector<std::uint32_t>* positions);
    // The documents of the postings as a bit set sized to the highest one + 1. The sets of the
    // last large postings read are kept until the database next changes (a category's key,
    // which every query of its tab asks for, is decoded once).
    void ReadPostingBits(const TKeywordPostings& postings, TDesktopIndexBits& bits);
    // Keeps the candidates (ascending, distinct) that the postings hold, reading only the blocks
    // whose first and last entries enclose a candidate and stopping at the first block older than
    // every candidate. With positions given (one per candidate, kept in step), the positions
    // value of each kept candidate is appended and candidates without positions are dropped;
    // every other vector in alongside is compacted in step with the candidates. With keep false
    // the candidates that the postings hold are dropped instead (no positions then).
    void FilterByPostings(const TKeywordPostings& postings, std::vector<std::int32_t>& candidates,
                          std::vector<std::uint32_t>* positions,
                          const std::vector<std::vector<std::uint32_t>*>& alongside,
                          bool keep = true);
    // readHeld: the caller holds a read hold (BeginRead) for the whole of its reads.
    void ReadPositions(std::uint32_t positionsValue, TDesktopIndexPositionsList& positions,
                       bool readHeld = false);
    // Reads the lists of the values that lie in ".kpf" in ascending order of offset, neighbouring
    // lists joined into one read, so that ReadPositions with the prefetch decodes them without a
    // call. REQUIRES: a read hold (BeginRead) while the prefetch is used.
    void PrefetchPositions(std::vector<std::uint32_t> values, TPositionsPrefetch& prefetch);
    void ReadPositions(std::uint32_t positionsValue, const TPositionsPrefetch& prefetch,
                       TDesktopIndexPositionsList& positions);
    bool TryGetKeywordCount(std::int32_t& count);

    // Query text to a key of the field's kind: 1 text, 2 integer, 3 date (query date syntax).
    static bool ParseFieldValue(const std::u16string& text, std::uint8_t kind, TLexiconKey& value);

    // Copies every key; the IDs go through the map (absent ones dropped). False when cancelled.
    bool AddKeywordsOfDB(TDesktopIndexKeywordsDB& source, const TDocIDMap* idMap,
                         const IIndexingCancel* operation);

    // Each syncs what it wrote (and the folder after its renames).
    void PreCommit();
    void Commit();
    void Rollback();
    // The same in the chunk's steps, for a chunk that syncs the files of its databases together
    // (TIndexFileSyncs) and its folder once per step. In this order, the files added to `syncs`
    // waited for before the next step and the folder synced after steps 2, 3 and 4:
    //   1 PreCommitWrite: the data and the recoverable files' new copies written;
    //   2 PreCommitHeaders: the data files' pre-commit headers, the copies under transit names;
    //   3 PreCommitInfo: the info file's transit name (the database is pre-committed);
    //   4 CommitHeaders: the data files' commit headers, the recoverable files committed;
    //   5 CommitInfo: the info file committed.
    void PreCommitWrite(TIndexFileSyncs& syncs);
    void PreCommitHeaders(TIndexFileSyncs& syncs);
    void PreCommitInfo();
    void CommitHeaders(TIndexFileSyncs& syncs);
    void CommitInfo();
    bool IsPreCommitted() const { return m_info->State() == 1; }

    static void DeleteDBFiles(platform::FileEnv& env, const std::string& folder,
                              const std::string& prefix);

    // Holds the write hold across the adds of one document's keys (on the writer's thread).
    class TAddBatch {
    public:
        explicit TAddBatch(TDesktopIndexKeywordsDB& db) : m_db(db) {
            m_db.m_lock->BeginWrite();
            m_db.m_batchHeld = true;
        }
        ~TAddBatch() {
            m_db.m_batchHeld = false;
            m_db.m_lock->EndWrite();
        }
        TAddBatch(const TAddBatch&) = delete;
        TAddBatch& operator=(const TAddBatch&) = delete;

    private:
        TDesktopIndexKeywordsDB& m_db;
    };

    // Bytes of gathered documents after which they are written before the commit.
    void SetPendingBudget(std::size_t bytes) { m_pendingBudget = bytes; }
    std::size_t PendingBytes() const { return m_pendingBytes; }
    // Writes the gathered documents to the lexicon and ".kdl" (under the write hold).
    void FlushPending();

private:
    [[noreturn]] static void ThrowPreCommitError();
    [[noreturn]] static void ThrowCommitError();
    struct PendingKey {
        std::int32_t fieldID;
        TLexiconKey key;  // a date cut to its day, as the lexicon stores it
        bool operator==(const PendingKey&) const = default;
    };
    static std::uint32_t PendingHash(std::int32_t fieldID, const TLexiconKey& key);
    static std::uint32_t PendingTextHash(std::int32_t fieldID, std::size_t textHash);
    static constexpr std::uint32_t kNoPendingEntry = 0xFFFFFFFFu;
    // The entries of every gathered key lie in one array in the order of their adds, each
    // naming the one added before it under its key: an add appends, with no allocation of its
    // own and without touching the key's earlier entries.
    struct PendingEntry {
        std::int32_t id;
        std::uint32_t coded;     // positions value, 1 for none
        std::uint32_t previous;  // of the key, in m_pendingEntries; kNoPendingEntry for none
        std::uint32_t item;      // the key's number in m_pending
    };
    struct PendingList {
        bool withPositions = false;  // how the first gathered document came
        std::int32_t lastID = -1;    // of the entries, kept here so that an add reads no entry
        std::uint32_t newest = kNoPendingEntry;  // in m_pendingEntries
        std::uint32_t count = 0;
    };
    // One cache line: a look-up that finds its key reads no other line of the item.
    struct alignas(64) PendingItem {
        PendingKey key;
        PendingList list;
    };
    // Appends the gathered entries of the list, ascending.
    void AppendPendingEntries(const PendingList& list, TDocIDWithPositions& entries) const;
    // The gathered list of the key (in its lexicon form), or null.
    const PendingList* FindPendingList(std::int32_t fieldID, const TLexiconKey& key) const;
    void AddPending(std::int32_t documentID, std::int32_t fieldID, const TLexiconKey& key,
                    const TDesktopIndexPositionsList* positions);
    // The entry of a document under the gathered key that equal accepts, else under a new one,
    // make(), holding textBytes of text.
    template <typename Equal, typename Make>
    void AddPendingEntry(std::int32_t documentID, std::uint32_t hash, Equal equal, Make make,
                         std::size_t textBytes, const TDesktopIndexPositionsList* positions);
    void ClearPending();
    // The gathered documents of every key that matches under the operator.
    void FindPending(std::int32_t fieldID, const TLexiconKey& key, std::int32_t op,
                     TDocIDWithPositions& entries) const;

    struct Entry {
        std::int32_t id;
        const TDesktopIndexPositionsList* positions;  // null: none
        std::uint32_t codedPositions;                 // used when positions is null
    };
    // REQUIRES: the write hold.
    void AddEntries(std::int32_t fieldID, const TLexiconKey& key, const std::vector<Entry>& entries,
                    bool withPositions);
    // Room kept from one key's add to the next: its entries' words, a block's words and bytes.
    std::vector<std::uint32_t> m_entryWords;
    std::vector<std::uint32_t> m_blockWords;
    std::vector<std::uint8_t> m_blockBytes;
    std::uint32_t CodePositions(const TDesktopIndexPositionsList& positions);
    void AppendToBlocks(TLexiconValue& value, const std::vector<std::uint32_t>& words,
                        std::int32_t entrySize);
    // The entries of a value: IDs, or (ID, positions value) pairs.
    void ReadEntries(const TLexiconValue& value, TDocIDWithPositions& entries);
    // The entries of several values, their blocks read in ascending order of position with
    // neighbouring blocks joined into one read; the entries come in no particular order.
    void ReadEntriesInBlockOrder(const std::vector<TLexiconValue>& values,
                                 TDocIDWithPositions& entries);
    // Checks a block's place and use against the file and the value's count.
    void CheckBlock(std::int64_t position, std::int64_t size, std::int64_t used, std::int64_t count,
                    std::int32_t entrySize, std::int64_t fileSize) const;
    void Lookup(std::int32_t fieldID, const TLexiconKey& key, std::int32_t op,
                TDesktopIndexLexiconValueList& values);
    [[noreturn]] void Damaged(const char* what) const;
    // Decodes a coded list from the bytes given; false when the codes run past them.
    bool DecodePositions(const std::uint8_t* bytes, std::size_t size, std::int64_t availableBytes,
                         TDesktopIndexPositionsList& positions) const;

    platform::FileEnv& m_env;
    std::string m_base;
    vcl::IPtr<Zem::IZemReadWriteSyncEx> m_lock;
    std::unique_ptr<Zem::TZemSimpleSemaphore> m_lexiconSemaphore;
    LexiconHandle* m_lexicon = nullptr;
    std::unique_ptr<TOpenAlwaysFileDesktopIndexDataFile> m_docLists;
    std::unique_ptr<TOpenAlwaysFileDesktopIndexDataFile> m_positions;
    std::unique_ptr<TDesktopIndexEmptyRecoverableFile> m_info;
    // The gathered keys in the order of their first document, found through their hashes.
    std::vector<PendingItem> m_pending;
    std::vector<PendingEntry> m_pendingEntries;
    TFlatHashIndex m_pendingIndex;
    std::size_t m_pendingBytes = 0;
    // Raised by every change of the keys or their documents (an add, a flush, a commit, a
    // rollback): a kept set of another generation is stale.
    std::atomic<std::uint64_t> m_generation{0};
    // Only a writer, under the write hold, changes the generation: a plain increment (no locked
    // instruction, which every add of a key would pay); readers see it through the lock.
    void Changed() {
        m_generation.store(m_generation.load(std::memory_order_relaxed) + 1,
                           std::memory_order_relaxed);
    }
    void DecodePostingBits(const TKeywordPostings& postings, TDesktopIndexBits& bits);
    struct KeptPostingBits {
        std::uint64_t generation = ~0ull;
        std::vector<TLexiconValue> values;
        std::size_t pending = 0;
        std::unique_ptr<TDesktopIndexBits> bits = std::make_unique<TDesktopIndexBits>();
        std::uint64_t used = 0;  // when last given, on the kept sets' own clock
    };
    std::mutex m_keptBitsMutex;
    std::vector<KeptPostingBits> m_keptBits;  // guarded by m_keptBitsMutex
    std::uint64_t m_keptBitsClock = 0;        // guarded by m_keptBitsMutex
    bool m_batchHeld = false;                 // the writer holds the write hold through a TAddBatch
    std::vector<std::uint8_t> m_codeBuffer;
    // Coded position lists appended after the end of ".kpf", written at the pre-commit or once
    // they fill a piece.
    std::vector<std::uint8_t> m_positionsTail;
    void WritePositionsTail();
    // New ".kdl" blocks appended after its end, written at the end of every flush or add (or once
    // they fill a piece): one call for many keys' blocks instead of one each.
    std::vector<std::uint8_t> m_docListsTail;
    std::int64_t DocListsEnd() const;
    // Fills of blocks already in ".kdl", written with the tail: one call for many neighbouring
    // fills instead of one each.
    TGatheredWrites m_docListsFills;
    // Bytes at a data position of ".kdl", into the gathered tail where they fall in it, else
    // into the gathered fills.
    void WriteDocLists(const std::uint8_t* bytes, std::int64_t position, std::size_t count);
    void WriteDocListsTail();
    // WriteDocListsTail and the gathered fills, a failure raised as a write error.
    void WriteGatheredBlocks();
    // Gathered keys not yet looked up in the lexicon, and those found missing there: the keyword
    // count includes the keys that the next flush adds.
    std::vector<std::uint32_t> m_uncountedKeys;  // numbers in m_pending
    std::int32_t m_pendingNewKeys = 0;
    std::size_t m_pendingBudget = 32u << 20;
};

// The Elias-delta coded list of the positions (count, first + 1, gaps), most significant bit
// first; the number of bits. Raises EEliasDeltaCodesError for positions that do not increase.
std::int32_t CodePositionList(const TDesktopIndexPositionsList& positions,
                              std::vector<std::uint8_t>& bytes);

// A date-time in UTC to local time through the tz database; unchanged when that fails.
double UtcToLocalDateTime(double utc);

}  // namespace IndexEngine
