/*
 * Stores, for each keyword of a field, the documents that hold it and, if wanted, the positions
 * inside them. The lexicon maps a key to a value of five words, which holds a few entries itself
 * or points to the newest of a chain of blocks in ".kdl"; longer position lists go to ".kpf".
 * AddEntries does the storing, gathering new blocks and position bytes in memory tails that are
 * written in larger pieces. PreCommit and then Commit make the changes durable step by step, and
 * Rollback drops them along with the tails. Writers hold m_lock throughout.
 */
#include "index/KeywordsDB.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <optional>

#include "KeywordsDBParts.h"
#include "PositionsCodec.h"
#include "Zem/BitsReaderWriter.h"
#include "index/CustomFieldClause.h"
#include "index/CustomFields.h"
#include "index/DesktopIndexBits.h"
#include "index/IndexEncoding.h"
#include "index/IndexErrors.h"
#include "index/IndexFileSystem.h"
#include "index/IndexLocks.h"
#include "platform/Locale.h"
#include "platform/Utf16.h"

namespace IndexEngine {

using namespace KeywordsDBParts;

namespace {

// The lexicon's view caches: its mapped pages count in the process's resident memory.
constexpr std::uint32_t kTextKeysCache = 10u << 20;
constexpr std::uint32_t kOtherKeysCache = 16u << 20;
// Position lists appended to ".kpf" are written in pieces of about this size.
constexpr std::size_t kPositionsTailBytes = 256u << 10;
// New ".kdl" blocks are gathered up to this many bytes and then written in one call.
constexpr std::size_t kDocListsTailBytes = 256u << 10;
// Fills of ".kdl" blocks no further apart than a page are written as one span, of at most a
// megabyte: the bytes between them are read and written back unchanged.
constexpr std::int64_t kFillsGap = 4096;
constexpr std::int64_t kFillsSpan = 1 << 20;

// The gathered fills' view of a data file.
class TDataFileWrites : public TGatheredWrites::IFile {
public:
    explicit TDataFileWrites(TDesktopIndexDataFile& file) : m_file(file) {}
    void ReadAt(void* buffer, std::int64_t position, std::int32_t count) override {
        m_file.ReadAt(buffer, position, count);
    }
    void WriteAt(const void* buffer, std::int64_t position, std::int32_t count) override {
        m_file.WriteAt(buffer, position, count);
    }

private:
    TDesktopIndexDataFile& m_file;
};

}  // namespace

double UtcToLocalDateTime(double utc) {
    const double seconds = (utc - 25569.0) * 86400.0;
    // Written as a negated range so that NaN fails it too. Converting NaN or a number too large
    // for time_t would be undefined.
    if (!(seconds > -9.0e15 && seconds < 9.0e15)) {
        return utc;
    }
    // Rounds down, not towards zero, so that times before 1970 fall in the right second.
    std::time_t t = static_cast<std::time_t>(std::floor(seconds));
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) {
        return utc;
    }
    return utc + static_cast<double>(local.tm_gmtoff) / 86400.0;
}

// Answers every request with this object, without looking at the identifier or counting a
// reference.
std::int32_t TDesktopIndexLexiconValueList::QueryInterface(const void*, void** object) {
    *object = this;
    return 0;
}

std::int32_t TDesktopIndexLexiconValueList::Reserve(std::int32_t count) {
    if (count > 0) {
        // The count is taken as values still to come, so it is added to those already held.
        values.reserve(values.size() + static_cast<std::size_t>(count));
    }
    return 1;
}

// The value must point to 20 readable bytes: five words of 4 bytes, copied out here, so the
// caller's buffer is free afterwards.
std::int32_t TDesktopIndexLexiconValueList::Add(const void* value) {
    const auto* bytes = static_cast<const std::uint8_t*>(value);
    TLexiconValue v;
    for (int i = 0; i < 5; ++i) {
        v.words[i] = static_cast<std::uint32_t>(GetInt32(bytes + 4 * i));
    }
    values.push_back(v);
    return 1;
}

TDesktopIndexKeywordsDB::TDesktopIndexKeywordsDB(platform::FileEnv& env, const std::string& folder,
                                                 TDesktopIndexStreamClass streamClass,
                                                 const std::string& prefix)
    : m_env(env),
      m_base(IndexFiles::IncludeTrailingDelimiter(folder) + prefix),
      m_lock(new Zem::TReadWriteSemaphore()),
      m_lexiconSemaphore(std::make_unique<Zem::TZemSimpleSemaphore>(true)),
      m_docListsFills(kFillsGap, kFillsSpan) {
    if (!IndexFiles::ForceFolders(m_env, folder)) {
        throw EDesktopIndexFolderError(vcl::FormatText(
            "Error: cannot force folder \"%s\" to exist for keywords DB", folder.c_str()));
    }
    // View caches large enough to keep the lexicon's hot pages mapped between look-ups.
    m_lexicon = LexiconLibrary::Create(m_base + ".ksb", m_base + ".kib", m_base + ".kdb",
                                       kTextKeysCache, kOtherKeysCache, kOtherKeysCache);
    try {
        m_docLists = std::make_unique<TOpenAlwaysFileDesktopIndexDataFile>(m_env, m_base + ".kdl",
                                                                           streamClass);
        // Read through one mapping of the whole file: a phrase reads many short lists.
        m_positions = std::make_unique<TOpenAlwaysFileDesktopIndexDataFile>(m_env, m_base + ".kpf",
                                                                            kMappedStreamClass);
        m_info = std::make_unique<TDesktopIndexEmptyRecoverableFile>(m_env, m_base + ".kif");
    } catch (...) {
        // The destructor does not run when the constructor throws, and m_lexicon is a bare handle,
        // so it has to be released here. The files opened so far are freed by their own pointers.
        LexiconLibrary::Destroy(m_lexicon);
        throw;
    }
}

TDesktopIndexKeywordsDB::~TDesktopIndexKeywordsDB() {
    // Waits until no one else holds the lock before the files go. Nothing is written here:
    // position bytes still in m_positionsTail are lost unless PreCommitWrite has run.
    WriteHold write(*m_lock);
    m_info.reset();
    m_positions.reset();
    m_docLists.reset();
    if (m_lexicon != nullptr) {
        try {
            LexiconLibrary::Destroy(m_lexicon);
        } catch (...) {
            // The library cannot be gone once a handle exists; nothing to free otherwise.
        }
    }
}

void TDesktopIndexKeywordsDB::Damaged(const char* what) const {
    throw EDesktopIndexFileError(vcl::FormatText("Error: damaged keywords DB file \"%s\": %s",
                                                 (m_base + ".kdl").c_str(), what));
}

// Packs a position list into one word of a document's entry. A code of at most 31 bits is stored
// in the word itself, from the top bit down, with the lowest bit set to 1. A longer one goes to
// ".kpf" and the word holds its offset times two, so the lowest bit is 0. A 10-bit code in the
// bytes A5 40 gives A5400001, and a list at offset 300 gives 600.
std::uint32_t TDesktopIndexKeywordsDB::CodePositions(const TDesktopIndexPositionsList& positions) {
    if (positions.empty()) {
        return kNoPositions;
    }
    const std::vector<std::uint8_t>& bytes = m_codeBuffer;
    // Fills m_codeBuffer, which bytes already refers to, and returns the length in bits. The
    // buffer may hold fewer than four bytes, hence the zeroed copy.
    if (CodePositionList(positions, m_codeBuffer) <= 31) {
        std::uint8_t four[4] = {0, 0, 0, 0};
        std::memcpy(four, bytes.data(), std::min<std::size_t>(bytes.size(), 4));
        std::uint32_t value = (static_cast<std::uint32_t>(four[0]) << 24) |
                              (static_cast<std::uint32_t>(four[1]) << 16) |
                              (static_cast<std::uint32_t>(four[2]) << 8) | four[3];
        return value | 1u;
    }
    // Appended to the end of ".kpf" through the tail kept in memory.
    const std::int64_t at = static_cast<std::int64_t>(m_positions->DataSize()) +
                            static_cast<std::int64_t>(m_positionsTail.size());
    // Keeps offsets within 31 bits, so that doubling one still fits in the 32-bit word.
    if (at + static_cast<std::int64_t>(bytes.size()) > 0x7FFFFFFF) {
        throw vcl::EConvertError(std::string("Range check error"));
    }
    m_positionsTail.insert(m_positionsTail.end(), bytes.begin(), bytes.end());
    if (m_positionsTail.size() >= kPositionsTailBytes) {
        WritePositionsTail();
    }
    return static_cast<std::uint32_t>(at) * 2u;
}

void TDesktopIndexKeywordsDB::WritePositionsTail() {
    if (m_positionsTail.empty()) {
        return;
    }
    m_positions->Lock();
    try {
        m_positions->WriteAt(m_positionsTail.data(), m_positions->DataSize(),
                             static_cast<std::int32_t>(m_positionsTail.size()));
    } catch (...) {
        m_positions->Unlock();
        throw;
    }
    m_positions->Unlock();
    // Cleared only after the write has succeeded; clearing it earlier would lose lists whose
    // offsets were already handed out.
    m_positionsTail.clear();
}

// The end of the lists as if the tail were already in the file. New blocks get their positions
// from here.
std::int64_t TDesktopIndexKeywordsDB::DocListsEnd() const {
    return static_cast<std::int64_t>(m_docLists->DataSize()) +
           static_cast<std::int64_t>(m_docListsTail.size());
}

// Overwrites part of an existing block, wherever it is at the moment. With 1000 bytes in the file,
// position 1040 is byte 40 of the tail and is changed in memory, while position 900 goes to the
// gathered fills. Blocks enter the file whole with the tail, so a fill does not straddle the two.
void TDesktopIndexKeywordsDB::WriteDocLists(const std::uint8_t* bytes, std::int64_t position,
                                            std::size_t count) {
    const std::int64_t tailStart = m_docLists->DataSize();
    if (position >= tailStart) {
        const auto at = static_cast<std::size_t>(position - tailStart);
        if (at + count > m_docListsTail.size()) {
            Damaged("a block lies beyond the end of the lists");
        }
        std::memcpy(m_docListsTail.data() + at, bytes, count);
        return;
    }
    m_docListsFills.Add(bytes, position, count);
}

void TDesktopIndexKeywordsDB::WriteDocListsTail() {
    if (m_docListsTail.empty()) {
        return;
    }
    m_docLists->WriteAt(m_docListsTail.data(), m_docLists->DataSize(),
                        static_cast<std::int32_t>(m_docListsTail.size()));
    m_docListsTail.clear();
    // A single large block can make the tail far bigger than its usual size, and that memory is
    // given back.
    if (m_docListsTail.capacity() > kDocListsTailBytes) {
        m_docListsTail.shrink_to_fit();
    }
}

// Adds entries to a key's chain of blocks and updates its value: words[1] is the newest block's
// position, words[2] its size, and words[3] the bytes used in it, header included. The newest
// block is filled first, and what is left goes into one new block. The words must make up whole
// entries of entrySize bytes.
void TDesktopIndexKeywordsDB::AppendToBlocks(TLexiconValue& value,
                                             const std::vector<std::uint32_t>& words,
                                             std::int32_t entrySize) {
    const std::int32_t wordsPerEntry = entrySize / 4;
    std::size_t next = 0;
    std::vector<std::uint8_t>& bytes = m_blockBytes;
    while (next < words.size()) {
        const std::int32_t position = static_cast<std::int32_t>(value.words[1]);
        const std::int32_t size = static_cast<std::int32_t>(value.words[2]);
        const std::int32_t used = static_cast<std::int32_t>(value.words[3]);
        const std::size_t remaining = (words.size() - next) / wordsPerEntry;
        if (position >= 0 && used < size) {
            // Fill the newest block.
            const std::size_t count =
                std::min(static_cast<std::size_t>((size - used) / entrySize), remaining);
            bytes.resize(count * entrySize);
            for (std::size_t i = 0; i < count * wordsPerEntry; ++i) {
                PutInt32(&bytes[i * 4], static_cast<std::int32_t>(words[next + i]));
            }
            WriteDocLists(bytes.data(), static_cast<std::int64_t>(position) + used, bytes.size());
            value.words[3] =
                static_cast<std::uint32_t>(used + static_cast<std::int32_t>(bytes.size()));
            next += count * wordsPerEntry;
            continue;
        }
        // A new block at the end of the file, made whole in the gathered tail: its header, the
        // entries that fit and zeros after them.
        std::int64_t newSize =
            std::max<std::int64_t>(2LL * (position < 0 ? 0 : size), 8LL * entrySize);
        newSize = std::min<std::int64_t>(newSize, kMaxBlockSize);
        newSize = std::max<std::int64_t>(
            newSize, static_cast<std::int64_t>(remaining) * entrySize + kBlockHeaderSize);
        const std::size_t count =
            std::min(static_cast<std::size_t>((newSize - kBlockHeaderSize) / entrySize), remaining);
        const std::int64_t end = DocListsEnd();
        if (end + newSize > 0x7FFFFFFF) {
            throw vcl::EConvertError(std::string("Range check error"));
        }
        const std::size_t tailAt = m_docListsTail.size();
        m_docListsTail.resize(tailAt + static_cast<std::size_t>(newSize), 0);
        // Taken after the resize, which may move the buffer.
        std::uint8_t* block = m_docListsTail.data() + tailAt;
        // The header links back to the previous block by position and size, with -1 and 0 in the
        // first block. How much of that block is used need not be kept, because a new one is
        // started only when it is full.
        PutInt32(block, position < 0 ? -1 : position);
        PutInt32(block + 4, position < 0 ? 0 : size);
        for (std::size_t i = 0; i < count * wordsPerEntry; ++i) {
            PutInt32(block + kBlockHeaderSize + i * 4, static_cast<std::int32_t>(words[next + i]));
        }
        const auto at = static_cast<std::int32_t>(end);
        value.words[1] = static_cast<std::uint32_t>(at);
        value.words[2] = static_cast<std::uint32_t>(newSize);
        value.words[3] = static_cast<std::uint32_t>(kBlockHeaderSize + count * entrySize);
        next += count * wordsPerEntry;
    }
    // Writing the tail does not disturb the positions just stored in value, since they were
    // counted from the end of the file.
    if (m_docListsTail.size() >= kDocListsTailBytes) {
        WriteDocListsTail();
    }
}

// Adds documents to one key. Entries must be in ascending order of id, since ids are compared with
// the last one stored and the final entry becomes the new last id. Blocks may still be in memory
// on return, so the caller has to run WriteGatheredBlocks before giving up the write lock. Errors
// raised before anything is stored say that integrity is maintained, later ones that it is not.
void TDesktopIndexKeywordsDB::AddEntries(std::int32_t fieldID, const TLexiconKey& key,
                                         const std::vector<Entry>& entries, bool withPositions) {
    TLexiconValue value;
    void* update = nullptr;
    bool exists = false;
    try {
        exists = LexiconLibrary::BeginUpdate(m_lexicon, fieldID, key, update, value);
    } catch (const std::exception&) {
        throw EDesktopIndexDiskWriteError(
            vcl::FormatText("Error: lexicon error while looking for keyword  to update \"%s\" "
                            "(field ID %d)",
                            KeyText(key).c_str(), fieldID),
            true);
    }
    // An update begun in the lexicon must be ended or cancelled on every way out. Setting the
    // pointer to null keeps it from being cancelled twice.
    auto cancel = [&]() {
        if (update != nullptr) {
            LexiconLibrary::CancelUpdate(m_lexicon, update);
            update = nullptr;
        }
    };
    if (!exists) {
        if (withPositions) {
            // An empty key has the last id -1, so that every id from 0 up counts as new.
            value.words[0] = kPositionsFlag;
            value.words[1] = 0xFFFFFFFFu;
            value.words[2] = 1;
            value.words[3] = 0xFFFFFFFFu;
            value.words[4] = 1;
        } else {
            value.words[0] = 0;
            for (int i = 1; i < 5; ++i) {
                value.words[i] = 0xFFFFFFFFu;
            }
        }
    }
    // The stored key decides the form, not withPositions. A key first stored without positions
    // goes on taking ids only, and one with positions takes a word for them with every entry.
    const bool keyHasPositions = (value.words[0] & kPositionsFlag) != 0;
    const std::int32_t capacity = keyHasPositions ? 2 : 4;
    const std::int32_t count = static_cast<std::int32_t>(value.words[0] & ~kPositionsFlag);
    const bool inlineForm = count <= capacity;
    // Where the last id is kept depends on the form: in words[3] for inline entries with
    // positions, otherwise in words[4].
    const std::int32_t lastID = static_cast<std::int32_t>(
        inlineForm ? value.words[keyHasPositions ? 3 : 4] : value.words[4]);
    std::size_t first = 0;
    std::vector<std::uint32_t>& words = m_entryWords;
    words.clear();
    try {
        // Skips documents the key already has, so adding the same ones again changes nothing. With
        // 9 as the last id, the entries 8, 9 and 12 leave only 12.
        while (first < entries.size() && entries[first].id <= lastID) {
            ++first;
        }
    } catch (...) {
        cancel();
        throw EDesktopIndexMemoryWriteError(
            std::string("Error: unknown error occured when preparing to associate documents to "
                        "keyword in keywords DB"),
            true);
    }
    const std::int32_t added = static_cast<std::int32_t>(entries.size() - first);
    if (added == 0) {
        cancel();
        return;
    }
    try {
        for (std::size_t i = first; i < entries.size(); ++i) {
            words.push_back(static_cast<std::uint32_t>(entries[i].id));
            if (keyHasPositions) {
                words.push_back(entries[i].positions != nullptr
                                    ? CodePositions(*entries[i].positions)
                                    : entries[i].codedPositions);
            }
        }
        const std::int32_t wordsPerEntry = keyHasPositions ? 2 : 1;
        if (count + added <= capacity) {
            // Inline entries follow each other from words[1]. Without positions, ids 7 and 9 are
            // stored in words[1] and words[2]; adding 12 puts it in words[3].
            std::copy(words.begin(), words.end(), value.words + 1 + count * wordsPerEntry);
        } else {
            std::vector<std::uint32_t>& all = m_blockWords;
            all.clear();
            // The key outgrows its value here: the inline entries are copied out before the words
            // are reset, and they go into the first block ahead of the new ones. Resetting
            // words[1] to -1 tells AppendToBlocks that there is no block yet.
            if (inlineForm && count > 0) {
                all.assign(value.words + 1, value.words + 1 + count * wordsPerEntry);
            }
            if (inlineForm) {
                value.words[1] = 0xFFFFFFFFu;
                value.words[2] = 0;
                value.words[3] = 0;
                value.words[4] = 0xFFFFFFFFu;
            }
            if (all.empty()) {
                AppendToBlocks(value, words, keyHasPositions ? 8 : 4);
            } else {
                all.insert(all.end(), words.begin(), words.end());
                AppendToBlocks(value, all, keyHasPositions ? 8 : 4);
            }
        }
        value.words[0] =
            (value.words[0] & kPositionsFlag) | static_cast<std::uint32_t>(count + added);
        const std::uint32_t last = static_cast<std::uint32_t>(entries.back().id);
        if (count + added <= capacity) {
            // The last inline slot doubles as the last id while it is unused. Ids 7, 9 and 12 are
            // held as 7, 9, 12, 12, and a fourth id, 15, then takes the place of the copy. With
            // positions, a single entry has its id in words[1] and again in words[3].
            value.words[keyHasPositions ? 3 : 4] = last;
            if (keyHasPositions && count + added == 1) {
                value.words[3] = last;
            }
        } else {
            value.words[4] = last;
        }
    } catch (const std::exception&) {
        cancel();
        throw EDesktopIndexWriteError(
            std::string("Error: cannot associate documents to keyword in keywords DB"), false);
    }
    // The lexicon is changed last, once the blocks and positions that the value points to have
    // their places. A failure before this leaves the key's old value, which does not refer to the
    // added bytes.
    try {
        if (update != nullptr) {
            LexiconLibrary::EndUpdate(m_lexicon, update, value);
            update = nullptr;
        } else {
            LexiconLibrary::Add(m_lexicon, fieldID, key, value);
        }
    } catch (const std::exception&) {
        cancel();
        throw EDesktopIndexDiskWriteError(
            vcl::FormatText(
                "Error: lexicon error while trying to update keyword \"%s\" (field ID %d)",
                KeyText(key).c_str(), fieldID),
            false);
    }
    m_info->MarkChanged();
    Changed();
}

// Brings the block data in memory to the file: first the new blocks, then the gathered changes to
// older ones. One call can serve many AddEntries, so that neighbouring changes are written
// together.
void TDesktopIndexKeywordsDB::WriteGatheredBlocks() {
    try {
        WriteDocListsTail();
        TDataFileWrites file(*m_docLists);
        m_docListsFills.WriteTo(file);
    } catch (const std::exception&) {
        throw EDesktopIndexWriteError(
            std::string("Error: cannot associate documents to keyword in keywords DB"), false);
    }
}

void TDesktopIndexKeywordsDB::AddKeyword(std::int32_t documentID, std::int32_t fieldID,
                                         const TLexiconKey& key) {
    AddPending(documentID, fieldID, key, nullptr);
}

void TDesktopIndexKeywordsDB::AddKeywordWithPositions(std::int32_t documentID,
                                                      const TDesktopIndexPositionsList& positions,
                                                      const TLexiconKey& key,
                                                      std::int32_t fieldID) {
    AddPending(documentID, fieldID, key, &positions);
}

void TDesktopIndexKeywordsDB::AddKeywordDocs(const std::vector<std::int32_t>& documentIDs,
                                             const TLexiconKey& key, std::int32_t fieldID) {
    // Pending additions go first. AddEntries skips ids not above the key's last one, so a lower id
    // still pending would be dropped if it came after these.
    FlushPending();
    WriteHold write(*m_lock);
    std::vector<Entry> entries;
    entries.reserve(documentIDs.size());
    for (std::int32_t id : documentIDs) {
        // If the stored key has positions, kNoPositions fills the extra word of the entry.
        entries.push_back(Entry{id, nullptr, kNoPositions});
    }
    AddEntries(fieldID, key, entries, false);
    WriteGatheredBlocks();
}

void TDesktopIndexKeywordsDB::AddKeywordDocsWithPositions(
    const std::vector<std::pair<std::int32_t, TDesktopIndexPositionsList>>& documents,
    const TLexiconKey& key, std::int32_t fieldID) {
    FlushPending();
    WriteHold write(*m_lock);
    std::vector<Entry> entries;
    entries.reserve(documents.size());
    for (const auto& [id, positions] : documents) {
        // The entries point into documents, which stays alive until AddEntries is done. An empty
        // list is passed as null and stored as kNoPositions.
        entries.push_back(Entry{id, positions.empty() ? nullptr : &positions, kNoPositions});
    }
    AddEntries(fieldID, key, entries, true);
    WriteGatheredBlocks();
}

// Copies every key of the source into this database, renumbering documents through idMap if one is
// given. The map must be sorted by its first member, because it is searched by halves. Returns
// false when cancelled; keys added before that stay in place until a rollback.
bool TDesktopIndexKeywordsDB::AddKeywordsOfDB(TDesktopIndexKeywordsDB& source,
                                              const TDocIDMap* idMap,
                                              const IIndexingCancel* operation) {
    // The add methods called below take this lock again on the same thread, so it has to allow
    // nested write holds.
    WriteHold write(*m_lock);
    ReadHold read(*source.m_lock);
    bool insideAdd = false;
    bool iterating = false;
    // Ends the source's iteration at most once. It takes the semaphore itself, so it must not be
    // called while this function holds it.
    auto finish = [&]() {
        if (iterating) {
            SemaphoreHold hold(*source.m_lexiconSemaphore);
            LexiconLibrary::IterationFinish(source.m_lexicon);
            iterating = false;
        }
    };
    try {
        std::int32_t fieldID = 0;
        TLexiconKey key;
        TLexiconValue value;
        bool atEnd = false;
        {
            SemaphoreHold hold(*source.m_lexiconSemaphore);
            LexiconLibrary::IterationStart(source.m_lexicon);
            iterating = true;
            atEnd = LexiconLibrary::IterationAtEnd(source.m_lexicon);
            if (!atEnd) {
                LexiconLibrary::IterationGetCurrent(source.m_lexicon, fieldID, key, value);
            }
        }
        TDocIDWithPositions entries;
        while (!atEnd) {
            if (operation != nullptr && operation->IsCancelled()) {
                finish();
                return false;
            }
            entries.clear();
            source.ReadEntries(value, entries);
            if (operation != nullptr && operation->IsCancelled()) {
                finish();
                return false;
            }
            if (idMap != nullptr) {
                // Runs backwards so that erasing an entry does not shift those still to be
                // visited. With the map 3 to 10 and 5 to 4, the entries 3, 5 and 8 become 10 and
                // 4, and 8 is dropped.
                for (std::size_t i = entries.size(); i-- > 0;) {
                    auto it = std::lower_bound(idMap->begin(), idMap->end(), entries[i].first,
                                               [](const std::pair<std::int32_t, std::int32_t>& p,
                                                  std::int32_t id) { return p.first < id; });
                    if (it == idMap->end() || it->first != entries[i].first) {
                        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
                    } else {
                        entries[i].first = it->second;
                    }
                }
            }
            if (!entries.empty()) {
                // New numbers need not follow the old order, and AddEntries needs ascending ids.
                std::sort(entries.begin(), entries.end());
                insideAdd = true;
                if ((value.words[0] & kPositionsFlag) != 0) {
                    std::vector<std::pair<std::int32_t, TDesktopIndexPositionsList>> documents;
                    documents.reserve(entries.size());
                    for (const auto& [id, coded] : entries) {
                        TDesktopIndexPositionsList positions;
                        // The coded word may be an offset into the source's ".kpf", which means
                        // nothing in this database, so the list is decoded here and coded anew by
                        // the add.
                        source.ReadPositions(coded, positions);
                        documents.emplace_back(id, std::move(positions));
                    }
                    AddKeywordDocsWithPositions(documents, key, fieldID);
                } else {
                    std::vector<std::int32_t> ids;
                    ids.reserve(entries.size());
                    for (const auto& entry : entries) {
                        ids.push_back(entry.first);
                    }
                    AddKeywordDocs(ids, key, fieldID);
                }
                insideAdd = false;
            }
            // Held only while the iterator moves and is read, not during the add. It is released
            // at the end of each pass, before finish() takes it.
            SemaphoreHold hold(*source.m_lexiconSemaphore);
            atEnd = LexiconLibrary::IterationNext(source.m_lexicon);
            if (!atEnd) {
                LexiconLibrary::IterationGetCurrent(source.m_lexicon, fieldID, key, value);
            }
        }
        finish();
    } catch (const EDesktopIndexWriteError&) {
        // The error already carries its own integrity flag, so it is passed on unchanged.
        finish();
        throw;
    } catch (const std::exception&) {
        try {
            finish();
        } catch (...) {
            // The iteration is dropped with the source's handle.
        }
        throw EDesktopIndexWriteError(
            std::string(
                "Error: unknown exception caught in TDesktopIndexKeywordsDB.AddKeywordsOfDB"),
            !insideAdd);
    }
    return true;
}

namespace {

constexpr char kPreCommitError[] = "Error: an error occured during keywords DB's PreCommit phase";
constexpr char kCommitError[] = "Error: an error occured during keywords DB's Commit phase";

}  // namespace

// The order matters: the data must be durable before the headers that describe it, and the headers
// before the marker that announces them. The new name of the marker is made durable by the folder
// sync at the end. Each step takes the write lock for itself, so the waits in between run without
// it.
void TDesktopIndexKeywordsDB::PreCommit() {
    TIndexFileSyncs syncs;
    PreCommitWrite(syncs);
    syncs.WaitOrRaise(kPreCommitError);
    PreCommitHeaders(syncs);
    syncs.WaitOrRaise(kPreCommitError);
    PreCommitInfo();
    TIndexFileSyncs::SyncFolderOrRaise(m_env, m_base, kPreCommitError);
}

void TDesktopIndexKeywordsDB::Commit() {
    // Without a completed PreCommit there is nothing to commit, and the call returns quietly. The
    // steps below repeat the test under the lock.
    if (m_info->State() != 1) {
        return;
    }
    TIndexFileSyncs syncs;
    CommitHeaders(syncs);
    syncs.WaitOrRaise(kCommitError);
    CommitInfo();
    TIndexFileSyncs::SyncFolderOrRaise(m_env, m_base, kCommitError);
}

// Called from handlers, so that the error is built while its cause is still the current exception.
void TDesktopIndexKeywordsDB::ThrowPreCommitError() {
    throw EDesktopIndexDiskWriteError(std::string(kPreCommitError), false);
}

void TDesktopIndexKeywordsDB::ThrowCommitError() {
    throw EDesktopIndexDiskWriteError(std::string(kCommitError), false);
}

// The streams are only added to syncs, so the caller has to wait on it before PreCommitHeaders.
// Passing the set in lets one wait cover several steps or databases.
void TDesktopIndexKeywordsDB::PreCommitWrite(TIndexFileSyncs& syncs) {
    WriteHold write(*m_lock);
    try {
        // Pending keywords can add position lists to the tail, so they are flushed before the tail
        // is written.
        FlushPending();
        WritePositionsTail();
        // The lexicon's files are durable when it returns.
        LexiconLibrary::PreCommit(m_lexicon);
        syncs.Add(m_docLists->GetStream());
        syncs.Add(m_positions->GetStream());
        m_info->WriteTemporary(syncs);
    } catch (const std::exception&) {
        ThrowPreCommitError();
    }
}

void TDesktopIndexKeywordsDB::PreCommitHeaders(TIndexFileSyncs& syncs) {
    WriteHold write(*m_lock);
    try {
        for (TDesktopIndexDataFile* file : {m_docLists.get(), m_positions.get()}) {
            file->PreCommitHeader();
            syncs.Add(file->GetStream());
        }
    } catch (const std::exception&) {
        ThrowPreCommitError();
    }
}

void TDesktopIndexKeywordsDB::PreCommitInfo() {
    WriteHold write(*m_lock);
    try {
        m_info->PublishTransit();
    } catch (const std::exception&) {
        ThrowPreCommitError();
    }
}

// Commits the lexicon and the headers of both data files. The caller must wait for syncs before
// CommitInfo, so that the marker does not change ahead of them.
void TDesktopIndexKeywordsDB::CommitHeaders(TIndexFileSyncs& syncs) {
    WriteHold write(*m_lock);
    if (m_info->State() != 1) {
        return;
    }
    Changed();
    try {
        LexiconLibrary::Commit(m_lexicon);
        for (TDesktopIndexDataFile* file : {m_docLists.get(), m_positions.get()}) {
            file->CommitHeader();
            syncs.Add(file->GetStream());
        }
    } catch (const std::exception&) {
        ThrowCommitError();
    }
}

void TDesktopIndexKeywordsDB::CommitInfo() {
    WriteHold write(*m_lock);
    if (m_info->State() != 1) {
        return;
    }
    try {
        m_info->CommitUnsynced();
    } catch (const std::exception&) {
        ThrowCommitError();
    }
}

// Discards everything since the last commit. The tails and fills must go too: their places were
// counted from file sizes that the rollback takes back, so writing them later would put them at
// wrong offsets.
void TDesktopIndexKeywordsDB::Rollback() {
    WriteHold write(*m_lock);
    Changed();
    ClearPending();
    m_positionsTail.clear();
    m_docListsTail.clear();
    m_docListsFills.Clear();
    try {
        LexiconLibrary::Rollback(m_lexicon);
        m_docLists->Rollback();
        m_positions->Rollback();
        m_info->Rollback();
    } catch (const std::exception&) {
        throw EDesktopIndexDiskWriteError(
            std::string("Error: an error occured during keywords DB's Rollback phase"), false);
    }
}

// Works on names alone, so no open database may be using them. The base name must be built as in
// the constructor. A missing folder or file is no error, but the first file that cannot be deleted
// stops the cleanup and leaves the rest.
void TDesktopIndexKeywordsDB::DeleteDBFiles(platform::FileEnv& env, const std::string& folder,
                                            const std::string& prefix) {
    if (!IndexFiles::FolderExists(env, folder)) {
        return;
    }
    const std::string base = IndexFiles::IncludeTrailingDelimiter(folder) + prefix;
    for (const char* ext : {".ksb", ".kib", ".kdb", ".kdl", ".kpf", ".kif", ".kdi"}) {
        const std::string name = base + ext;
        if (IndexFiles::FileExists(env, name) && !IndexFiles::DeleteFile(env, name)) {
            throw EDesktopIndexFileError(vcl::FormatText(
                "Error: cannot cleanup file \"%s\" for keywords DB in folder \"%s\" with prefix "
                "\"%s\"",
                name.c_str(), folder.c_str(), prefix.c_str()));
        }
    }
    // The ".kif" marker's temporary and transit names.
    TDesktopIndexRecoverableFile::DeleteFiles(env, base + ".kif");
}

}  // namespace IndexEngine
