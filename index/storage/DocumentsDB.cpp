/*
 * Stores documents under consecutive IDs in six files: fixed-size ID map records, a fast data file
 * with URIs and fast fields, a slow one with data blobs and the other fields, a map sorted by URI,
 * the deleted-ID bits and an info file. An add reserves room in the data files, fills it, writes
 * the record and then enters the URI into the map. A delete drops the map entry and sets a bit.
 * PreCommit and then Commit make changes lasting, and the constructor reads the files' states to
 * keep, finish or undo what it finds.
 */
#include "index/DocumentsDB.h"

#include <algorithm>
#include <bit>

#include "Zem/ZemList.h"
#include "index/IndexEncoding.h"
#include "index/IndexErrors.h"
#include "index/IndexFileSystem.h"
#include "index/IndexLocks.h"
#include "platform/Utf16.h"

namespace IndexEngine {

namespace {

using ReadHold = TReadHold<Zem::IZemReadWriteSyncEx>;
using WriteHold = TWriteHold<Zem::IZemReadWriteSyncEx>;
using FileLock = TFileLockHold<TDesktopIndexDataFile>;

std::string Utf8(const std::u16string& text) {
    return platform::Utf16ToUtf8(text);
}

// Compares by UTF-16 code unit, so \"A\" and \"a\" are different URIs. The stored URI map is
// sorted by this order; with another order the binary search would miss entries in existing files.
std::int32_t CompareOrdinal(const std::u16string& a, const std::u16string& b) {
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

// ---- small recoverable files ----

TDesktopIndexDocURIMap::TDesktopIndexDocURIMap(platform::FileEnv& env, const std::string& name)
    : TDesktopIndexRecoverableFile(env, name, kPlainStreamClass) {
    // Its size grows with the documents and only finding a location needs it: read on first use.
    Open(true);
}

// Each entry takes 12 bytes: URI offset, URI length and document ID. Just the file's size is
// checked here; URIMapEntries checks the values against the documents, and the order is taken as
// stored.
void TDesktopIndexDocURIMap::LoadFromStream(vcl::TStream& stream) {
    const std::int64_t size = stream.GetSize();
    if (size % kURIMapEntrySize != 0) {
        throw EDesktopIndexFileError(
            vcl::FormatText("Error: damaged URI map file \"%s\" (size %lld)", ValidName().c_str(),
                            static_cast<long long>(size)));
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    stream.SetPosition(0);
    stream.ReadBuffer(bytes.data(), static_cast<std::int32_t>(size));
    entries.clear();
    // Leaves places free in a small map, so that the first adds need not move the entries.
    entries.reserve(std::max<std::size_t>(bytes.size() / kURIMapEntrySize, kDeletedIDsGrowth));
    for (std::size_t at = 0; at < bytes.size(); at += kURIMapEntrySize) {
        entries.push_back(
            {GetInt32(&bytes[at]), GetInt32(&bytes[at + 4]), GetInt32(&bytes[at + 8])});
    }
}

// Writes the entries as they stand in memory. Adds insert at the sorted place, so the file is in
// URI order and loading needs no sort.
void TDesktopIndexDocURIMap::SaveToStream(vcl::TStream& stream) {
    std::vector<std::uint8_t> bytes(entries.size() * kURIMapEntrySize);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        PutInt32(&bytes[i * 12], entries[i].uriOffset);
        PutInt32(&bytes[i * 12 + 4], entries[i].uriLength);
        PutInt32(&bytes[i * 12 + 8], entries[i].documentID);
    }
    stream.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

void TDesktopIndexDocURIMap::Clear() {
    entries.clear();
    TDesktopIndexRecoverableFile::Clear();
}

TDesktopIndexDeletedIDs::TDesktopIndexDeletedIDs(platform::FileEnv& env, const std::string& name)
    : TDesktopIndexRecoverableFile(env, name, kPlainStreamClass) {
    Open();
}

void TDesktopIndexDeletedIDs::LoadFromStream(vcl::TStream& stream) {
    bits.SetSize(0);
    // A stream error becomes the index's own file error, so callers see one kind of exception for
    // damaged files.
    try {
        bits.LoadFromStream(stream, false);
    } catch (const vcl::EStreamError&) {
        throw EDesktopIndexFileError(
            vcl::FormatText("Error: damaged deleted IDs file \"%s\"", ValidName().c_str()));
    }
    // Rounds the size up to whole growth steps. With a step of G, a size of 1 or G gives G and a
    // size of G + 1 gives 2G; an empty set gets one step as well.
    std::int32_t size = bits.Size();
    std::int32_t rounded =
        size <= 0 ? kDeletedIDsGrowth
                  : ((size + kDeletedIDsGrowth - 1) / kDeletedIDsGrowth) * kDeletedIDsGrowth;
    bits.SetSize(rounded);
}

void TDesktopIndexDeletedIDs::SaveToStream(vcl::TStream& stream) {
    bits.SaveToStream(stream, false);
}

void TDesktopIndexDeletedIDs::Clear() {
    bits.SetSize(0);
    TDesktopIndexRecoverableFile::Clear();
}

// Grows the set in whole steps until the ID fits: with a step of G and a size of G, ID 2G + 5
// takes two steps and ends at 3G. The new bits in between stand for live documents. Callers hold
// the database's write hold, since growing may move the words that readers look at.
void TDesktopIndexDeletedIDs::MarkDeleted(std::int32_t id) {
    while (id >= bits.Size()) {
        bits.SetSize(bits.Size() + kDeletedIDsGrowth);
    }
    bits.SetBit(id, true);
    MarkChanged();
}

TDesktopIndexDocumentsDBInfoFile::TDesktopIndexDocumentsDBInfoFile(platform::FileEnv& env,
                                                                   const std::string& name)
    : TDesktopIndexRecoverableFile(env, name, kPlainStreamClass) {
    Open();
}

// An empty file means no documents; otherwise the file has exactly 8 bytes. The first four are
// written as zero and not looked at, the last four hold the live count.
void TDesktopIndexDocumentsDBInfoFile::LoadFromStream(vcl::TStream& stream) {
    liveCount = 0;
    const std::int64_t size = stream.GetSize();
    if (size == 0) {
        return;
    }
    std::uint8_t bytes[8];
    if (size != 8) {
        throw EDesktopIndexFileError(
            vcl::FormatText("Error: damaged documents DB info file \"%s\"", ValidName().c_str()));
    }
    stream.SetPosition(0);
    stream.ReadBuffer(bytes, 8);
    liveCount = GetInt32(bytes + 4);
}

void TDesktopIndexDocumentsDBInfoFile::SaveToStream(vcl::TStream& stream) {
    std::uint8_t bytes[8];
    PutInt32(bytes, 0);
    PutInt32(bytes + 4, liveCount);
    stream.WriteBuffer(bytes, 8);
}

void TDesktopIndexDocumentsDBInfoFile::Clear() {
    liveCount = 0;
    TDesktopIndexRecoverableFile::Clear();
}

// ---- the database ----

TDesktopIndexDocumentsDB::TDesktopIndexDocumentsDB(platform::FileEnv& env,
                                                   const std::string& folder,
                                                   TDesktopIndexStreamClass streamClass,
                                                   const std::string& prefix)
    : m_env(env),
      m_base(IndexFiles::IncludeTrailingDelimiter(folder) + prefix),
      m_lock(new Zem::TReadWriteSemaphore()) {
    if (!IndexFiles::ForceFolders(m_env, folder)) {
        throw EDesktopIndexFolderError(vcl::FormatText(
            "Error: cannot force folder \"%s\" to exist for documents DB", folder.c_str()));
    }
    // Opening these files also brings back the state in which each was left, and the choice below
    // rests on those states.
    m_info = std::make_unique<TDesktopIndexDocumentsDBInfoFile>(m_env, m_base + ".dif");
    m_idMap =
        std::make_unique<TOpenAlwaysFileDesktopIndexDataFile>(m_env, m_base + ".did", streamClass);
    m_fast =
        std::make_unique<TOpenAlwaysFileDesktopIndexDataFile>(m_env, m_base + ".dfd", streamClass);
    m_slow = std::make_unique<TOpenAlwaysFileDesktopIndexDataFile>(m_env, m_base + ".dsd",
                                                                   kPlainStreamClass);
    m_uriMap = std::make_unique<TDesktopIndexDocURIMap>(m_env, m_base + ".dur");
    m_deleted = std::make_unique<TDesktopIndexDeletedIDs>(m_env, m_base + ".ddi");
    // Both files pre-committed means that a pre-commit was completed and no commit began. The
    // database stays in that state, and a later Commit or Rollback by the owner decides.
    if (m_idMap->State() == 1 && m_info->State() == 1) {
        m_state = 1;
        ReloadCounts();
    } else if (m_info->State() == 1) {
        // The info file is pre-committed but the ID map is not: CommitHeaders had begun, as it
        // takes the ID map first and the info file is committed last. The commit is carried
        // through.
        m_state = 1;
        Commit();
    } else {
        // Without a pre-committed info file, whatever the other files hold beyond their last
        // commit is undone.
        Rollback();
    }
}

TDesktopIndexDocumentsDB::~TDesktopIndexDocumentsDB() = default;

// Does not return: the checks that call it rely on the throw to end the read.
void TDesktopIndexDocumentsDB::Damaged(const std::string& file, const char* what) const {
    throw EDesktopIndexFileError(
        vcl::FormatText("Error: damaged documents DB file \"%s\": %s", file.c_str(), what));
}

// Sets the ID count from the ID map's size and the live count from the deleted bits. It must run
// after both files have reached their committed or rolled back state.
void TDesktopIndexDocumentsDB::ReloadCounts() {
    if (m_idMap->DataSize() % kIDMapRecordSize != 0) {
        Damaged(m_idMap->FileName(), "the ID map's size is no multiple of its record size");
    }
    m_idCount = m_idMap->DataSize() / kIDMapRecordSize;
    // The deleted-ID bits decide which documents live; a stored count that disagrees with them
    // (a damaged info file) gives way to theirs, which the next commit stores.
    const TDesktopIndexBits& deleted = m_deleted->bits;
    std::int32_t live = m_idCount;
    const std::vector<std::uint32_t>& words = deleted.Words();
    // Bits at or beyond the ID count belong to no document and must not lower the live count; IDs
    // beyond the set's size are live without being looked at.
    const std::int32_t counted = std::min(m_idCount, deleted.Size());
    const std::size_t whole = std::min(static_cast<std::size_t>(counted / 32), words.size());
    // Two words a count: without a count instruction of the processor's own each count is a call.
    std::size_t w = 0;
    // For 70 IDs and a set of 128 bits, words 0 and 1 are counted as one pair here, no single word
    // is left over, and the last 6 IDs come from word 2.
    for (; w + 1 < whole; w += 2) {
        const std::uint64_t pair =
            static_cast<std::uint64_t>(words[w]) | (static_cast<std::uint64_t>(words[w + 1]) << 32);
        if (pair != 0) {  // most documents live
            live -= std::popcount(pair);
        }
    }
    if (w < whole) {
        live -= std::popcount(words[w]);
    }
    // The mask keeps the bits of the remaining IDs: with 70 % 32 = 6 it is (1 << 6) - 1 = 63, so
    // bits 6 to 31 of the word are left out.
    if (counted % 32 != 0 && whole < words.size()) {
        live -= std::popcount(words[whole] & ((1u << (counted % 32)) - 1u));
    }
    m_liveCount = live;
    m_info->liveCount = live;
}

std::vector<TDocURIMapEntry>& TDesktopIndexDocumentsDB::URIMapEntries() {
    // The acquire load pairs with the release store below: a reader that sees true also sees the
    // loaded entries, without taking the mutex.
    if (m_uriMapReady.load(std::memory_order_acquire)) {
        return m_uriMap->entries;
    }
    // Readers hold the read hold only: the first of them loads the map, the others wait here.
    std::lock_guard lock(m_uriMapLoadMutex);
    // Another reader may have loaded the map while this one waited. The mutex orders the two, so a
    // relaxed load is enough.
    if (!m_uriMapReady.load(std::memory_order_relaxed)) {
        // Bounds are checked just when the entries come from the file; a map that was already in
        // memory was built or checked before.
        const bool unread = !m_uriMap->IsLoaded();
        m_uriMap->EnsureLoaded();
        if (unread) {
            // Bounds of what the map says, checked once as it is read; a damaged map is read
            // (and refused) again at its next use.
            const std::int64_t fastSize = m_fast->DataSize();
            for (const TDocURIMapEntry& e : m_uriMap->entries) {
                // A URI takes two bytes a unit, so an odd length is damage. The sum is formed in
                // 64 bits, because two large 32-bit values could otherwise wrap to a small one and
                // pass.
                if (e.uriOffset < 0 || e.uriLength < 0 || e.uriLength % 2 != 0 ||
                    static_cast<std::int64_t>(e.uriOffset) + e.uriLength > fastSize ||
                    e.documentID < 0 || e.documentID >= m_idCount) {
                    // The entries are dropped before the throw and the ready flag stays false, so
                    // no later call gets the unchecked map.
                    m_uriMap->Clear();
                    Damaged(m_uriMap->ValidName(), "an entry lies outside the documents");
                }
            }
        }
        m_uriMapReady.store(true, std::memory_order_release);
    }
    return m_uriMap->entries;
}

// To be called after a commit or rollback, under the write hold: the map may have been unloaded by
// it, and a flag that stayed true would hand out entries that are not there.
void TDesktopIndexDocumentsDB::NoteURIMapState() {
    std::lock_guard lock(m_uriMapLoadMutex);
    m_uriMapReady.store(m_uriMap->IsLoaded(), std::memory_order_release);
}

// Has to precede every use of a stored URI place, since the length sets the size of a buffer.
// Offset 10 with length 6 needs at least 16 bytes of data; length 0 passes as an empty URI.
void TDesktopIndexDocumentsDB::CheckURI(std::int32_t offset, std::int32_t length) const {
    if (offset < 0 || length < 0 || length % 2 != 0 ||
        static_cast<std::int64_t>(offset) + length > m_fast->DataSize()) {
        Damaged(m_fast->FileName(), "a URI lies outside the file");
    }
}

// The length is in bytes, the result in UTF-16 units: 6 bytes give 3 units.
std::u16string TDesktopIndexDocumentsDB::ReadURI(std::int32_t offset, std::int32_t length) {
    CheckURI(offset, length);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    m_fast->ReadAt(bytes.data(), offset, length);
    return DecodeUtf16LE(bytes.data(), bytes.size() / 2);
}

namespace {

// Binary searches over a million URIs take 20 steps; the first 12 (4,095 places of the map) are
// kept in slots of their own. The deeper steps share a few slots: the adds of one folder, and
// the duplicate check and the insertion of one add, walk the same deep places one after the
// other, while searches far apart only replace each other there.
constexpr std::int32_t kCachedURISteps = 12;
// 8192 is 2 to the 13th, as many values as the hash in CompareURI yields. More slots would stay
// unused unless its shift changes too.
constexpr std::size_t kURICacheSlots = 8192;
constexpr std::size_t kDeepURICacheSlots = 512;

}  // namespace

// Compares the stored URI with the wanted one: negative means that the stored URI comes first. The
// depth of the search step chooses the part of the cache. A cached slot saves a file read; a miss
// loads the URI into the slot and replaces what was there.
std::int32_t TDesktopIndexDocumentsDB::CompareURI(const TDocURIMapEntry& entry,
                                                  const std::u16string& uri, std::int32_t depth) {
    // Searches run side by side under read holds, so the cache needs a mutex of its own. It also
    // covers the file read of a miss and the comparison, since another thread could replace the
    // slot.
    std::lock_guard lock(m_uriCacheMutex);
    if (m_uriCache.empty()) {
        m_uriCache.resize(kURICacheSlots + kDeepURICacheSlots);
    }
    // Multiplies first, wrapping at 32 bits, and keeps the top 13 bits. Offset 100 gives 6581:
    // slot 6581 for an early step, or 8192 + 6581 % 512 = 8629 for a deep one.
    const std::uint32_t mixed = static_cast<std::uint32_t>(entry.uriOffset) * 2654435761u >> 19;
    CachedURI& slot = depth < kCachedURISteps
                          ? m_uriCache[mixed % kURICacheSlots]
                          : m_uriCache[kURICacheSlots + mixed % kDeepURICacheSlots];
    if (slot.offset != entry.uriOffset || slot.length != entry.uriLength) {
        // Marks the slot empty while it is refilled. If ReadURI throws, the slot matches no entry,
        // as valid offsets are not negative, instead of pairing an old place with a wrong text.
        slot.offset = -1;
        slot.uri = ReadURI(entry.uriOffset, entry.uriLength);
        slot.offset = entry.uriOffset;
        slot.length = entry.uriLength;
    }
    return CompareOrdinal(slot.uri, uri);
}

// Binary search that returns the place of the URI or, when it is absent, the place where it
// belongs. Among \"a\", \"c\", \"e\" a search for \"d\" goes past place 1, stops before place 2
// and returns 2. An empty map gives 0. The result holds as long as no writer changes the map.
std::int32_t TDesktopIndexDocumentsDB::LocateURI(const std::u16string& uri, bool& found) {
    const auto& entries = URIMapEntries();
    std::int32_t lo = 0;
    std::int32_t hi = static_cast<std::int32_t>(entries.size()) - 1;
    found = false;
    for (std::int32_t depth = 0; lo <= hi; ++depth) {
        std::int32_t mid = lo + (hi - lo) / 2;
        std::int32_t c = CompareURI(entries[mid], uri, depth);
        if (c == 0) {
            found = true;
            return mid;
        }
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return lo;
}

// Returns -1 for an unknown URI. Deleting a document takes its entry out of the map, so a deleted
// document is not found here either.
std::int32_t TDesktopIndexDocumentsDB::FindDocument(const std::u16string& uri) {
    ReadHold hold(*m_lock);
    bool found = false;
    std::int32_t at = LocateURI(uri, found);
    return found ? URIMapEntries()[at].documentID : -1;
}

// IDs run from 0 to the ID count less one; an ID outside that range is not live, rather than an
// error.
bool TDesktopIndexDocumentsDB::IsLive(std::int32_t id) {
    ReadHold hold(*m_lock);
    return id >= 0 && id < m_idCount && !m_deleted->bits.GetBit(id);
}

void TDesktopIndexDocumentsDB::ReadRecord(std::int32_t id, Record& r) {
    std::uint8_t bytes[kIDMapRecordSize];
    // The position is computed in 64 bits, since the ID times the record size can exceed 32 bits.
    m_idMap->ReadAt(bytes, static_cast<std::int64_t>(id) * kIDMapRecordSize, kIDMapRecordSize);
    DecodeRecord(bytes, id, r);
}

void TDesktopIndexDocumentsDB::DecodeRecord(const std::uint8_t* bytes, std::int32_t id,
                                            Record& r) const {
    r.id = GetInt32(bytes);
    r.date = GetDouble(bytes + 4);
    r.uriOffset = GetInt32(bytes + 12);
    r.uriLength = GetInt32(bytes + 16);
    r.blobOffset = GetInt32(bytes + 20);
    r.blobLength = GetInt32(bytes + 24);
    r.fastTable = GetInt32(bytes + 28);
    r.fastCount = GetInt32(bytes + 32);
    r.slowTable = GetInt32(bytes + 36);
    r.slowCount = GetInt32(bytes + 40);
    // A record repeats the ID that its place implies. A mismatch shows that the bytes belong
    // elsewhere, and none of the offsets just decoded may be used.
    if (r.id != id) {
        Damaged(m_idMap->FileName(), "a record carries another ID");
    }
}

// Loads the 12-byte entries of a field table but not the strings behind them, which DecodeEntry
// reads one by one. A count of 3 must find 36 bytes within the file.
void TDesktopIndexDocumentsDB::ReadTable(TDesktopIndexDataFile& file, std::int32_t offset,
                                         std::int32_t count, std::vector<std::uint8_t>& table) {
    table.clear();
    // Returns before the offset is looked at: a document without fields stores 0 there, and a
    // record made for a deleted document stores -1.
    if (count == 0) {
        return;
    }
    if (count < 0 || offset < 0 ||
        static_cast<std::int64_t>(offset) + static_cast<std::int64_t>(count) * kFieldEntrySize >
            file.DataSize()) {
        Damaged(file.FileName(), "a field table lies outside the file");
    }
    table.resize(static_cast<std::size_t>(count) * kFieldEntrySize);
    file.ReadAt(table.data(), offset, static_cast<std::int32_t>(table.size()));
}

// Turns one table entry into a field value. A text entry holds a length and an offset counted from
// the end of the table; integers and dates lie in the entry itself. An unknown kind gives an
// absent field and false, so callers can pass over it.
bool TDesktopIndexDocumentsDB::DecodeEntry(TDesktopIndexDataFile& file, const std::uint8_t* table,
                                           std::int32_t count, std::int32_t tableOffset,
                                           std::int32_t index, bool fast,
                                           TDesktopIndexCustomFieldInfo& info) {
    const std::uint8_t* e = table + static_cast<std::size_t>(index) * kFieldEntrySize;
    // The low 24 bits are the field ID, the top 8 the kind.
    const std::uint32_t head = static_cast<std::uint32_t>(GetInt32(e));
    info.fieldID = static_cast<std::int32_t>(head & 0xFFFFFF);
    info.kind = static_cast<std::uint8_t>(head >> 24);
    info.fast = fast;
    switch (info.kind) {
        case kTextKind: {
            const std::int32_t length = GetInt32(e + 4);
            const std::int32_t offset = GetInt32(e + 8);
            // A fast string is UTF-16 and its length counts units; a slow string is UTF-8 and its
            // length counts bytes.
            const std::int64_t bytes = fast ? 2LL * length : length;
            // For a table of 2 entries at 100 and a string offset of 6 this gives 100 + 24 + 6 =
            // 130. A fast string of length 5 then takes bytes 130 to 139.
            const std::int64_t at = static_cast<std::int64_t>(tableOffset) +
                                    static_cast<std::int64_t>(count) * 12 + offset;
            if (length < 0 || offset < 0 || at + bytes > file.DataSize()) {
                Damaged(file.FileName(), "a field string lies outside the file");
            }
            std::vector<std::uint8_t> text(static_cast<std::size_t>(bytes));
            if (bytes > 0) {
                file.ReadAt(text.data(), at, static_cast<std::int32_t>(bytes));
            }
            info.value = fast ? DecodeUtf16LE(text.data(), static_cast<std::size_t>(length))
                              : platform::Utf8ToUtf16(std::string_view(
                                    reinterpret_cast<const char*>(text.data()), text.size()));
            return true;
        }
        case kIntegerKind:
            info.value = GetInt32(e + 4);
            return true;
        case kDateKind:
            info.value = TDateValue{GetDouble(e + 4)};
            return true;
        default:
            info.fieldID = kAbsentFieldID;
            info.kind = kNoKind;
            info.value = std::monostate{};
            return false;
    }
}

// Serves two callers: GetDocument passes a list to be filled with the stored fields,
// GetDocumentFields passes wanted IDs and an array for the answers. When the wanted IDs are given,
// the array must be given too. The read hold spans the whole call, so record, texts and deleted
// bit belong together.
bool TDesktopIndexDocumentsDB::ReadDocument(std::int32_t id, bool withURI,
                                            TDesktopIndexCustomFieldsList* fields,
                                            TDesktopIndexCustomFieldInfoDynArray* out,
                                            const std::vector<std::int32_t>* fieldIDs,
                                            std::string& data, bool withData, double& date,
                                            std::u16string& uri) {
    ReadHold hold(*m_lock);
    // Cleared before the check, so an unknown or deleted ID leaves no text of an earlier call. The
    // date and the field outputs keep their old content in that case.
    data.clear();
    uri.clear();
    if (id < 0 || id >= m_idCount || m_deleted->bits.GetBit(id)) {
        return false;
    }
    Record r;
    ReadRecord(id, r);
    if (withURI) {
        uri = ReadURI(r.uriOffset, r.uriLength);
    }
    date = r.date;
    if (withData && r.blobLength > 0) {
        if (r.blobOffset < 0 ||
            static_cast<std::int64_t>(r.blobOffset) + r.blobLength > m_slow->DataSize()) {
            Damaged(m_slow->FileName(), "a data blob lies outside the file");
        }
        data.resize(static_cast<std::size_t>(r.blobLength));
        m_slow->ReadAt(data.data(), r.blobOffset, r.blobLength);
    }
    // Spares the table reads when no fields were asked for.
    if (fields == nullptr && fieldIDs == nullptr) {
        return true;
    }
    std::vector<std::uint8_t> fastTable;
    std::vector<std::uint8_t> slowTable;
    ReadTable(*m_fast, r.fastTable, r.fastCount, fastTable);
    ReadTable(*m_slow, r.slowTable, r.slowCount, slowTable);
    if (fields != nullptr) {
        fields->Clear();
        for (std::int32_t i = 0; i < r.fastCount; ++i) {
            TDesktopIndexCustomFieldInfo info;
            // Fast fields are taken before slow ones, and an ID that is already in the list is
            // passed over, so the first value counts.
            if (DecodeEntry(*m_fast, fastTable.data(), r.fastCount, r.fastTable, i, true, info) &&
                fields->IndexOfID(info.fieldID) < 0) {
                fields->Add(info);
            }
        }
        for (std::int32_t i = 0; i < r.slowCount; ++i) {
            TDesktopIndexCustomFieldInfo info;
            if (DecodeEntry(*m_slow, slowTable.data(), r.slowCount, r.slowTable, i, false, info) &&
                fields->IndexOfID(info.fieldID) < 0) {
                fields->Add(info);
            }
        }
    }
    if (fieldIDs != nullptr) {
        out->clear();
        // Finds a field by binary search, which works because Encode sorts the entries by ID
        // before they are written. An empty table gives -1 at once.
        auto search = [](const std::vector<std::uint8_t>& table, std::int32_t count,
                         std::int32_t fieldID) {
            std::int32_t lo = 0;
            std::int32_t hi = count - 1;
            while (lo <= hi) {
                std::int32_t mid = lo + (hi - lo) / 2;
                // The kind in the top byte must be masked off, or the values would be ordered by
                // kind before ID.
                std::int32_t got = static_cast<std::int32_t>(
                    static_cast<std::uint32_t>(GetInt32(&table[mid * 12])) & 0xFFFFFF);
                if (got == fieldID) {
                    return mid;
                }
                if (got < fieldID) {
                    lo = mid + 1;
                } else {
                    hi = mid - 1;
                }
            }
            return -1;
        };
        for (std::int32_t fieldID : *fieldIDs) {
            TDesktopIndexCustomFieldInfo info;
            std::int32_t at = search(fastTable, r.fastCount, fieldID);
            if (at >= 0) {
                DecodeEntry(*m_fast, fastTable.data(), r.fastCount, r.fastTable, at, true, info);
            } else if ((at = search(slowTable, r.slowCount, fieldID)) >= 0) {
                DecodeEntry(*m_slow, slowTable.data(), r.slowCount, r.slowTable, at, false, info);
            }
            // One answer is added for each wanted ID, also for a field that the document lacks, so
            // out[i] belongs to the i-th wanted ID.
            out->push_back(info);
        }
    }
    return true;
}

bool TDesktopIndexDocumentsDB::GetDocument(std::int32_t id, bool withURI,
                                           TDesktopIndexCustomFieldsList* fields, std::string& data,
                                           bool withData, double& date, std::u16string& uri) {
    return ReadDocument(id, withURI, fields, nullptr, nullptr, data, withData, date, uri);
}

bool TDesktopIndexDocumentsDB::GetDocumentFields(std::int32_t id, bool withURI,
                                                 TDesktopIndexCustomFieldInfoDynArray& out,
                                                 const std::vector<std::int32_t>& fieldIDs,
                                                 std::string& data, bool withData, double& date,
                                                 std::u16string& uri) {
    return ReadDocument(id, withURI, nullptr, &out, &fieldIDs, data, withData, date, uri);
}

bool TDesktopIndexDocumentsDB::GetDocumentDate(std::int32_t id, double& date) {
    ReadHold hold(*m_lock);
    if (id < 0 || id >= m_idCount || m_deleted->bits.GetBit(id)) {
        return false;
    }
    std::uint8_t bytes[8];
    // Reads the 8 date bytes, which follow the 4-byte ID, and not the whole record. The record's
    // own ID is therefore not compared here.
    m_idMap->ReadAt(bytes, static_cast<std::int64_t>(id) * kIDMapRecordSize + 4, 8);
    date = GetDouble(bytes);
    return true;
}

namespace {

// Pieces of a file that lie closer than this are read in one call: copying the bytes between
// out of the page cache costs less than another call and its file lock (a call costs about as
// much as copying 10 to 20 KiB).
constexpr std::int64_t kJoinGapBytes = 8 * 1024;
// The most that one joined read takes.
constexpr std::int64_t kJoinMaxBytes = 1024 * 1024;

struct TFilePiece {
    std::int64_t start;
    std::int32_t length;
    std::size_t slot;  // the index of the ID it answers
};

// Sorts the pieces by position and reads each run of close pieces in one ReadAt, then gives
// every piece of the run its bytes. The pieces must lie inside the file.
template <typename Visit>
void ReadJoined(TDesktopIndexDataFile& file, std::vector<TFilePiece>& pieces,
                std::vector<std::uint8_t>& buffer, Visit visit) {
    // Ties are broken by slot, so an ID given twice yields its two pieces in a fixed order.
    auto before = [](const TFilePiece& a, const TFilePiece& b) {
        return a.start != b.start ? a.start < b.start : a.slot < b.slot;
    };
    // Ids in order (a search's answer) mostly give pieces in order already.
    if (!std::is_sorted(pieces.begin(), pieces.end(), before)) {
        std::sort(pieces.begin(), pieces.end(), before);
    }
    for (std::size_t first = 0; first < pieces.size();) {
        const std::int64_t runStart = pieces[first].start;
        // The first piece joins its run untested, so a single piece above the limit for joined
        // reads is still read, alone.
        std::int64_t runEnd = runStart + pieces[first].length;
        std::size_t last = first + 1;
        while (last < pieces.size()) {
            // The larger end counts, because pieces may overlap or repeat: a shorter piece within
            // the run must not pull its end back.
            const std::int64_t end = std::max(runEnd, pieces[last].start + pieces[last].length);
            // Pieces at 0 to 44 and 88 to 132 are joined, the gap being 44 bytes. A next piece at
            // 20000 lies 19868 bytes further on, more than 8192, and starts a new run.
            if (pieces[last].start - runEnd > kJoinGapBytes || end - runStart > kJoinMaxBytes) {
                break;
            }
            runEnd = end;
            ++last;
        }
        buffer.resize(static_cast<std::size_t>(runEnd - runStart));
        // A run of empty URIs has no bytes, and nothing is read for it.
        if (!buffer.empty()) {
            file.ReadAt(buffer.data(), runStart, static_cast<std::int32_t>(buffer.size()));
        }
        for (std::size_t i = first; i < last; ++i) {
            // The pointer is good for this call only: the next run refills the same buffer.
            visit(pieces[i], buffer.data() + (pieces[i].start - runStart));
        }
        first = last;
    }
}

}  // namespace

// Fills one entry for each given ID, at the same index, with the URI texts joined in one string.
// Unknown and deleted IDs keep the blank entry from the assignment, so a caller tells them by the
// live flag. Duplicates get an entry each.
void TDesktopIndexDocumentsDB::GetDocumentLocations(const std::vector<std::int32_t>& ids,
                                                    TDesktopIndexDocumentLocations& out) {
    out.entries.assign(ids.size(), TDesktopIndexDocumentLocations::Entry{});
    out.uris.clear();
    ReadHold hold(*m_lock);
    // Through views of the two files where they can be mapped: a batch of many documents then
    // copies only the records' first fields and the URIs, where joined reads would copy the
    // whole span between them.
    const std::shared_ptr<const TDesktopIndexDataView> records = m_idMap->View();
    // The second view is asked for only when the first exists, as both are needed. The shared
    // pointers keep the views alive until the reading is done.
    const std::shared_ptr<const TDesktopIndexDataView> uris = records ? m_fast->View() : nullptr;
    if (records && uris) {
        ReadLocationsFromViews(ids, *records, *uris, out);
        return;
    }
    ReadLocationsJoined(ids, out);
}

// Works in two passes: the first reads the records and gives each URI its place in the joined
// text, the second copies the URIs to those places. The total length is known between them, so the
// text is allocated once. The caller holds the read hold.
void TDesktopIndexDocumentsDB::ReadLocationsFromViews(const std::vector<std::int32_t>& ids,
                                                      const TDesktopIndexDataView& records,
                                                      const TDesktopIndexDataView& uris,
                                                      TDesktopIndexDocumentLocations& out) {
    // The fields before the blob's: ID, date, URI offset and length.
    constexpr std::int32_t kLocationBytes = 20;
    // Records and URIs lie pages apart: each is fetched this many documents ahead of its read,
    // so that the waits for memory overlap.
    constexpr std::size_t kAhead = 16;
    std::vector<std::int32_t> uriOffsets(ids.size(), 0);
    std::size_t units = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i + kAhead < ids.size()) {
            // This ID has not been checked yet and may be negative or too large, so Prefetch must
            // accept positions outside the file.
            records.Prefetch(static_cast<std::int64_t>(ids[i + kAhead]) * kIDMapRecordSize);
        }
        const std::int32_t id = ids[i];
        if (id < 0 || id >= m_idCount || m_deleted->bits.GetBit(id)) {
            continue;
        }
        std::uint8_t record[kLocationBytes];
        if (!records.Read(record, static_cast<std::int64_t>(id) * kIDMapRecordSize,
                          kLocationBytes)) {
            Damaged(m_idMap->FileName(), "a record lies outside the file");
        }
        if (GetInt32(record) != id) {
            Damaged(m_idMap->FileName(), "a record carries another ID");
        }
        const std::int32_t uriOffset = GetInt32(record + 12);
        const std::int32_t uriLength = GetInt32(record + 16);
        CheckURI(uriOffset, uriLength);
        TDesktopIndexDocumentLocations::Entry& entry = out.entries[i];
        entry.live = true;
        entry.date = GetDouble(record + 4);
        // Places are counted in UTF-16 units, not bytes: URIs of 10 and 6 bytes start at 0 and 5,
        // and the text has 8 units.
        entry.uriStart = units;
        entry.uriLength = static_cast<std::size_t>(uriLength / 2);
        units += entry.uriLength;
        uriOffsets[i] = uriOffset;
    }
    // Appended in the order the entries were given their places, each copied out of the view
    // first (where a file cut short fails the copy, not the process).
    out.uris.reserve(units);
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i + kAhead < ids.size() && out.entries[i + kAhead].live) {
            uris.Prefetch(uriOffsets[i + kAhead]);
            // A URI of more than 32 units runs past its first 64 bytes, so the next 64 are fetched
            // too.
            uris.Prefetch(static_cast<std::int64_t>(uriOffsets[i + kAhead]) + 64);
        }
        const TDesktopIndexDocumentLocations::Entry& entry = out.entries[i];
        if (!entry.live) {
            continue;
        }
        bytes.resize(entry.uriLength * 2);
        if (!uris.Read(bytes.data(), uriOffsets[i], static_cast<std::int32_t>(bytes.size()))) {
            Damaged(m_fast->FileName(), "a URI lies outside the file");
        }
        if constexpr (std::endian::native == std::endian::little) {
            // UTF-16LE is the text's own layout here.
            out.uris.append(reinterpret_cast<const char16_t*>(bytes.data()), entry.uriLength);
        } else {
            for (std::size_t c = 0; c < entry.uriLength; ++c) {
                out.uris.push_back(static_cast<char16_t>(bytes[2 * c] | (bytes[2 * c + 1] << 8)));
            }
        }
    }
}

// Gives the same entries as the reading from views, but by file reads. Records and URIs are each
// read in file order, and the slot carried by a piece leads back to the ID it answers.
void TDesktopIndexDocumentsDB::ReadLocationsJoined(const std::vector<std::int32_t>& ids,
                                                   TDesktopIndexDocumentLocations& out) {
    std::vector<TFilePiece> records;
    records.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::int32_t id = ids[i];
        if (id >= 0 && id < m_idCount && !m_deleted->bits.GetBit(id)) {
            records.push_back(
                {static_cast<std::int64_t>(id) * kIDMapRecordSize, kIDMapRecordSize, i});
        }
    }
    std::vector<TFilePiece> uris;
    uris.reserve(records.size());
    std::size_t units = 0;
    std::vector<std::uint8_t> buffer;
    // The records arrive by position, so the URI places follow the order of the IDs' records, not
    // of the given list. That does no harm, as each entry holds its own start.
    ReadJoined(*m_idMap, records, buffer, [&](const TFilePiece& piece, const std::uint8_t* bytes) {
        Record r;
        DecodeRecord(bytes, ids[piece.slot], r);
        CheckURI(r.uriOffset, r.uriLength);
        TDesktopIndexDocumentLocations::Entry& entry = out.entries[piece.slot];
        entry.live = true;
        entry.date = r.date;
        entry.uriStart = units;
        entry.uriLength = static_cast<std::size_t>(r.uriLength / 2);
        units += entry.uriLength;
        uris.push_back({r.uriOffset, r.uriLength, piece.slot});
    });
    // Sized before the second read, because the URIs come in the order of the fast data file and
    // each is written straight to its place.
    out.uris.resize(units);
    ReadJoined(*m_fast, uris, buffer, [&](const TFilePiece& piece, const std::uint8_t* bytes) {
        const TDesktopIndexDocumentLocations::Entry& entry = out.entries[piece.slot];
        char16_t* to = out.uris.data() + entry.uriStart;
        for (std::size_t i = 0; i < entry.uriLength; ++i) {
            to[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        }
    });
}

void TDesktopIndexDocumentsDB::RemoveDeleted(TDesktopIndexBits& bits) {
    // Only the deleted IDs are cleared: an ID beyond the deleted set's size is live, and the work
    // is one pass over the words of the given set, not a copy of the deleted set.
    ReadHold hold(*m_lock);
    const std::vector<std::uint32_t>& words = bits.Words();
    const std::vector<std::uint32_t>& deleted = m_deleted->bits.Words();
    const std::size_t common = std::min(words.size(), deleted.size());
    for (std::size_t w = 0; w < common; ++w) {
        // The word is copied into a variable first, as SetBit changes the original during the
        // loop. With words 1110 and 0110 in binary, bits 1 and 2 are cleared and bit 3 stays.
        for (std::uint32_t both = words[w] & deleted[w]; both != 0; both &= both - 1) {
            bits.SetBit(static_cast<std::int32_t>(w * 32) + std::countr_zero(both), false);
        }
    }
}

// Drops negative and deleted IDs and keeps the order of the others. IDs beyond the deleted set's
// size stay, and this includes IDs that no document has: the ID count is not consulted.
void TDesktopIndexDocumentsDB::RemoveDeleted(std::vector<std::int32_t>& ids) {
    ReadHold hold(*m_lock);
    const TDesktopIndexBits& deleted = m_deleted->bits;
    const std::vector<std::uint32_t>& words = deleted.Words();
    const std::int32_t size = deleted.Size();
    ids.erase(std::remove_if(
                  ids.begin(), ids.end(),
                  [&](std::int32_t id) {
                      return id < 0 ||
                             (id < size &&
                              ((words[static_cast<std::size_t>(id) / 32] >> (id % 32)) & 1u) != 0);
                  }),
              ids.end());
}

// One field table in memory: entries and their strings.
struct TDesktopIndexDocumentsDB::FieldTable {
    struct Entry {
        std::int32_t fieldID;
        std::uint8_t kind;
        // A text puts its length in the first four bytes and its string offset in the others; an
        // integer uses the first four and leaves the rest zero; a date fills them as a double.
        std::uint8_t value[8];
    };
    std::vector<Entry> entries;
    std::string strings;

    bool Has(std::int32_t fieldID) const {
        return std::any_of(entries.begin(), entries.end(),
                           [fieldID](const Entry& e) { return e.fieldID == fieldID; });
    }
    std::int32_t Bytes() const {
        return static_cast<std::int32_t>(entries.size() * kFieldEntrySize + strings.size());
    }
    // Puts out the table as the file holds it: the entries, then the strings. Sorting moves
    // entries but no strings, so the string offsets stay right. ReadDocument's binary search
    // depends on this order.
    std::string Encode() {
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.fieldID < b.fieldID; });
        std::string out(entries.size() * kFieldEntrySize, '\0');
        for (std::size_t i = 0; i < entries.size(); ++i) {
            auto* p = reinterpret_cast<std::uint8_t*>(&out[i * kFieldEntrySize]);
            PutInt32(p, static_cast<std::int32_t>(
                            (static_cast<std::uint32_t>(entries[i].kind) << 24) |
                            (static_cast<std::uint32_t>(entries[i].fieldID) & 0xFFFFFF)));
            std::copy(entries[i].value, entries[i].value + 8, p + 4);
        }
        return out + strings;
    }
};

// A document on its way in: its URI and field tables encoded, and where its bytes go.
struct TDesktopIndexDocumentsDB::NewDocument {
    std::string uriText;  // for the messages
    std::string uriBytes;
    FieldTable fast;
    FieldTable slow;
    std::string fastBytes;
    std::string slowBytes;
    std::int32_t blobSize = 0;
    // Set by ReserveRoom. The fast room holds the URI and then the fast table; the slow room holds
    // the blob and then the slow table.
    std::int32_t fastStart = 0;
    std::int32_t slowStart = 0;
    std::int32_t UriLength() const { return static_cast<std::int32_t>(uriBytes.size()); }
};

// The value of one field as its table stores it; false for a value that is not stored (a text
// without stored text, a value of another kind than the field's, an unknown kind).
bool TDesktopIndexDocumentsDB::EncodeField(const TDesktopIndexCustomFieldInfo& info,
                                           FieldTable& table) {
    FieldTable::Entry entry{info.fieldID, info.kind, {}};
    if (info.kind == kTextKind) {
        std::u16string text;
        if (!GetStoredText(info.value, text)) {
            return false;
        }
        // Counted from the start of the strings, not the file, as the document's place is not
        // known yet.
        std::int32_t offset = static_cast<std::int32_t>(table.strings.size());
        std::int32_t length = 0;
        if (info.fast) {
            AppendUtf16LE(table.strings, text);
            // The length is in units here and in bytes below, as DecodeEntry expects: the text
            // \"é\" has length 1 in a fast table and 2 in a slow one.
            length = static_cast<std::int32_t>(text.size());
        } else {
            std::string utf8 = Utf8(text);
            table.strings += utf8;
            length = static_cast<std::int32_t>(utf8.size());
        }
        PutInt32(entry.value, length);
        PutInt32(entry.value + 4, offset);
    } else if (info.kind == kIntegerKind) {
        const auto* v = std::get_if<std::int32_t>(&info.value);
        if (v == nullptr) {
            return false;
        }
        PutInt32(entry.value, *v);
    } else if (info.kind == kDateKind) {
        const auto* v = std::get_if<TDateValue>(&info.value);
        if (v == nullptr) {
            return false;
        }
        PutDouble(entry.value, v->days);
    } else {
        return false;
    }
    // Reached only for a value that can be stored. A refused value leaves no entry, so a later
    // value with the same ID can still be taken.
    table.entries.push_back(entry);
    return true;
}

// Without a lock: the URI and the fields encoded (the first value of a field counts; IDs
// outside 24 bits are dropped).
void TDesktopIndexDocumentsDB::PrepareDocument(const std::u16string& uri, const void* data,
                                               std::int32_t dataSize,
                                               const TDesktopIndexCustomFieldsList* fields,
                                               NewDocument& doc) {
    // Nothing has been written yet, so an error here maintains integrity and needs no rollback.
    try {
        AppendUtf16LE(doc.uriBytes, uri);
        for (std::int32_t i = 0; fields != nullptr && i < fields->Count(); ++i) {
            const TDesktopIndexCustomFieldInfo& info = fields->GetItem(i);
            // IDs must fit the entry's 24 bits: 16777216 would be cut to 0 and pass for another
            // field. The test covers both tables, so a field does not end up in each of them.
            if (doc.fast.Has(info.fieldID) || doc.slow.Has(info.fieldID) || info.fieldID < 0 ||
                info.fieldID > 0xFFFFFF) {
                continue;
            }
            EncodeField(info, info.fast ? doc.fast : doc.slow);
        }
    } catch (const std::exception&) {
        throw EDesktopIndexMemoryWriteError(
            vcl::FormatText("Error: memory error occured during preprocessing of document \"%s\" "
                            "in documents DB",
                            doc.uriText.c_str()),
            true);
    }
    // Data without a pointer or with a size of zero or less is stored as no blob.
    doc.blobSize = (data != nullptr && dataSize > 0) ? dataSize : 0;
    doc.fastBytes = doc.fast.Encode();
    doc.slowBytes = doc.slow.Encode();
}

// Under the read hold: the place of the URI in the map; a location that is already there is
// refused before anything is written.
std::int32_t TDesktopIndexDocumentsDB::PlaceOfNewURI(const std::u16string& uri,
                                                     const NewDocument& doc) {
    bool found = false;
    const std::int32_t uriAt = LocateURI(uri, found);
    if (found) {
        throw EDesktopIndexMemoryWriteError(
            vcl::FormatText("Error: memory error occured while adding URI map item for "
                            "document \"%s\" in documents DB",
                            doc.uriText.c_str()),
            true);
    }
    return uriAt;
}

// Reserves the document's room at the end of both data files under a write hold; false when a
// writer let in while the hold waited may have changed the URI map.
bool TDesktopIndexDocumentsDB::ReserveRoom(NewDocument& doc) {
    // A URI of 20 units with one fast integer field needs 40 + 12 = 52 bytes in the fast file.
    const std::int64_t fastRoom =
        static_cast<std::int64_t>(doc.uriBytes.size()) + doc.fastBytes.size();
    const std::int64_t slowRoom = static_cast<std::int64_t>(doc.blobSize) + doc.slowBytes.size();
    // Raises the caller's read hold for the time of the resizing. Once the sizes have grown,
    // another add reserves its room behind this one.
    WriteHold write(*m_lock);
    {
        // The file lock covers reading the size and changing it, as the start of the room is wrong
        // if the size changes in between.
        FileLock lock(*m_fast);
        doc.fastStart = m_fast->DataSize();
        m_fast->SetSize(doc.fastStart + fastRoom);
    }
    {
        FileLock lock(*m_slow);
        doc.slowStart = m_slow->DataSize();
        m_slow->SetSize(doc.slowStart + slowRoom);
    }
    return write.Fresh();
}

// Under the read hold: no record points into the reserved room yet.
void TDesktopIndexDocumentsDB::FillRoom(const void* data, const NewDocument& doc) {
    const std::int32_t uriLength = doc.UriLength();
    // The read hold suffices, so other readers go on during the longest writes of an add. After a
    // failure the room stays reserved but no record refers to it, which is why integrity is
    // maintained.
    try {
        if (uriLength > 0) {
            m_fast->WriteAt(doc.uriBytes.data(), doc.fastStart, uriLength);
        }
        if (!doc.fastBytes.empty()) {
            m_fast->WriteAt(doc.fastBytes.data(), doc.fastStart + uriLength,
                            static_cast<std::int32_t>(doc.fastBytes.size()));
        }
        if (doc.blobSize > 0) {
            m_slow->WriteAt(data, doc.slowStart, doc.blobSize);
        }
        if (!doc.slowBytes.empty()) {
            m_slow->WriteAt(doc.slowBytes.data(), doc.slowStart + doc.blobSize,
                            static_cast<std::int32_t>(doc.slowBytes.size()));
        }
    } catch (const std::exception&) {
        throw EDesktopIndexMemoryWriteError(
            vcl::FormatText("Error: memory-related error while writing the data for document "
                            "\"%s\" in documents DB",
                            doc.uriText.c_str()),
            true);
    }
}

// Under the write hold: the ID map record of the next ID, pointing at the filled room.
std::int32_t TDesktopIndexDocumentsDB::WriteRecord(double date, const NewDocument& doc) {
    // The new ID equals the number of records and so names the record's place. Deleted IDs are not
    // given out again.
    const std::int32_t id = m_idCount;
    const std::int32_t uriLength = doc.UriLength();
    try {
        std::uint8_t record[kIDMapRecordSize] = {};
        PutInt32(record, id);
        PutDouble(record + 4, date);
        PutInt32(record + 12, doc.fastStart);
        PutInt32(record + 16, uriLength);
        // Parts that the document lacks get offset 0, with a length or count of 0 that keeps
        // readers from using it.
        PutInt32(record + 20, doc.blobSize > 0 ? doc.slowStart : 0);
        PutInt32(record + 24, doc.blobSize);
        PutInt32(record + 28, doc.fast.entries.empty() ? 0 : doc.fastStart + uriLength);
        PutInt32(record + 32, static_cast<std::int32_t>(doc.fast.entries.size()));
        PutInt32(record + 36, doc.slow.entries.empty() ? 0 : doc.slowStart + doc.blobSize);
        PutInt32(record + 40, static_cast<std::int32_t>(doc.slow.entries.size()));
        m_idMap->WriteAt(record, static_cast<std::int64_t>(id) * kIDMapRecordSize,
                         kIDMapRecordSize);
        // Raised after the write, because readers take an ID below the count as a complete record.
        ++m_idCount;
    } catch (const std::exception&) {
        throw EDesktopIndexDiskWriteError(
            vcl::FormatText("Error: disk error occured while writing ID map item for document "
                            "\"%s\" in documents DB",
                            doc.uriText.c_str()),
            false);
    }
    return id;
}

// Under the write hold: the URI map entry at its place (looked up again when the map may have
// changed since), the document live.
void TDesktopIndexDocumentsDB::PublishURI(const std::u16string& uri, std::int32_t uriAt,
                                          bool mapUnchanged, std::int32_t id,
                                          const NewDocument& doc) {
    try {
        // The place found earlier is still right if no writer came between; otherwise an insertion
        // there could break the order of the map.
        if (!mapUnchanged) {
            bool found = false;
            uriAt = LocateURI(uri, found);
            if (found) {
                // Another writer has added the same URI meanwhile. The catch below turns this into
                // an error without integrity, since the record is already written and has to be
                // rolled back.
                throw Zem::EZemListDuplicateError(std::string("List does not allow duplicates"));
            }
        }
        std::vector<TDocURIMapEntry>& entries = URIMapEntries();
        entries.insert(entries.begin() + uriAt, {doc.fastStart, doc.UriLength(), id});
        m_uriMap->MarkChanged();
        ++m_liveCount;
        // State 2 stands for changes not yet pre-committed; PreCommitInfo sets 1, CommitInfo and
        // Rollback set 0.
        m_state = 2;
    } catch (const std::exception&) {
        throw EDesktopIndexMemoryWriteError(
            vcl::FormatText("Error: memory error occured while adding URI map item for document "
                            "\"%s\" in documents DB",
                            doc.uriText.c_str()),
            false);
    }
}

// Encodes without a lock, then holds the read hold to the end and raises it twice: briefly to
// reserve room, and again to write record and map entry. The long data writes lie between the two,
// so readers are shut out for short spells. A URI that is already present is refused with an
// error, not replaced.
std::int32_t TDesktopIndexDocumentsDB::AddDocument(const std::u16string& uri, const void* data,
                                                   double date, std::int32_t dataSize,
                                                   const TDesktopIndexCustomFieldsList* fields) {
    NewDocument doc;
    doc.uriText = Utf8(uri);
    PrepareDocument(uri, data, dataSize, fields, doc);
    ReadHold read(*m_lock);
    // The URI's place is kept for the insertion: while this thread holds the read hold, only a
    // writer let in while one of the write holds below waits can change the map, and that hold
    // then says so.
    const std::int32_t uriAt = PlaceOfNewURI(uri, doc);
    bool mapUnchanged = ReserveRoom(doc);
    FillRoom(data, doc);
    WriteHold write(*m_lock);
    // The place from PlaceOfNewURI is kept only if no writer came in during either of the two
    // waits.
    mapUnchanged = mapUnchanged && write.Fresh();
    const std::int32_t id = WriteRecord(date, doc);
    PublishURI(uri, uriAt, mapUnchanged, id, doc);
    return id;
}

// Uses up one ID for a document that was never live here, so that the IDs after it keep their
// numbers. No URI goes into the map and the live count does not change.
std::int32_t TDesktopIndexDocumentsDB::AddDeletedDocument() {
    WriteHold write(*m_lock);
    std::uint8_t record[kIDMapRecordSize] = {};
    const std::int32_t id = m_idCount;
    try {
        PutInt32(record, id);
        PutDouble(record + 4, 0);
        // The offsets of the URI, the blob and the two field tables are set to -1, while their
        // lengths and counts stay 0.
        for (int offset : {12, 20, 28, 36}) {
            PutInt32(record + offset, -1);
        }
    } catch (const std::exception&) {
        throw EDesktopIndexMemoryWriteError(
            std::string("Error: unknown memory error occured during initialization of record for "
                        "deleted document in documents DB"),
            true);
    }
    try {
        m_idMap->WriteAt(record, static_cast<std::int64_t>(id) * kIDMapRecordSize,
                         kIDMapRecordSize);
        ++m_idCount;
    } catch (const std::exception&) {
        throw EDesktopIndexDiskWriteError(
            vcl::FormatText("Error: disk error occured while writing ID map item for new deleted "
                            "document %d in documents DB",
                            id),
            false);
    }
    try {
        // The ID already counts as a record at this point; until its bit is set it would pass for
        // a live document, so a failure here is reported as loss of integrity.
        m_deleted->MarkDeleted(id);
        m_state = 2;
    } catch (const std::exception&) {
        throw EDesktopIndexMemoryWriteError(
            vcl::FormatText("Error: memory error while trying to set bit in deleted IDs bitset for "
                            "new deleted document %d in documents DB",
                            id),
            false);
    }
    return id;
}

// Returns false for an ID that is unknown or already deleted. The record, the URI and the field
// data stay in their files; the document is gone because its map entry is erased and its bit is
// set.
bool TDesktopIndexDocumentsDB::DeleteDocument(std::int32_t id) {
    ReadHold read(*m_lock);
    if (id < 0 || id >= m_idCount || m_deleted->bits.GetBit(id)) {
        return false;
    }
    WriteHold write(*m_lock);
    // The check above was made under the read hold. If another writer came in during the wait, it
    // may have deleted the same document, and a second pass would lower the live count twice.
    if (!write.Fresh() && m_deleted->bits.GetBit(id)) {
        return false;
    }
    Record r;
    // The reads come before any change, so their errors maintain integrity.
    try {
        ReadRecord(id, r);
    } catch (const std::exception&) {
        throw EDesktopIndexDiskWriteError(
            vcl::FormatText("Error: cannot load ID map item for document %d in documents DB", id),
            true);
    }
    std::u16string uri;
    std::int32_t at = 0;
    bool found = false;
    try {
        uri = ReadURI(r.uriOffset, r.uriLength);
        at = LocateURI(uri, found);
    } catch (const std::exception&) {
        throw EDesktopIndexDiskWriteError(
            vcl::FormatText("Error: cannot locate URI for document %d in order to remove it from "
                            "documents DB",
                            id),
            true);
    }
    // A URI that the map does not hold does not stop the deletion; the bit alone makes the
    // document dead.
    if (found) {
        std::vector<TDocURIMapEntry>& entries = URIMapEntries();
        entries.erase(entries.begin() + at);
        m_uriMap->MarkChanged();
    }
    // The map entry may be gone by now, so a failure from here on needs a rollback.
    try {
        m_deleted->MarkDeleted(id);
        --m_liveCount;
    } catch (const std::exception&) {
        throw EDesktopIndexMemoryWriteError(
            vcl::FormatText("Error: cannot set bit in deleted IDs bitset for deleted document %d "
                            "in documents DB",
                            id),
            false);
    }
    return true;
}

// Copies the documents of another database behind the ones here and appends pairs of old and new
// ID. With source IDs 0 to 2, ID 1 deleted and this database empty, the pairs are (0,0) and (2,1),
// or (0,0), (1,1) and (2,2) with keepDeleted. A cancelled run returns false and leaves the
// documents copied so far, which the caller must undo or discard.
bool TDesktopIndexDocumentsDB::AddDocumentsOfDB(
    TDesktopIndexDocumentsDB& source, std::vector<std::pair<std::int32_t, std::int32_t>>& idMap,
    const IIndexingCancel* operation, bool keepDeleted) {
    WriteHold write(*m_lock);
    ReadHold read(*source.m_lock);
    // Tells whether an unexpected error struck while this database was being changed. Reading the
    // source changes nothing, so such an error maintains integrity.
    bool insideAdd = false;
    try {
        idMap.reserve(idMap.size() + static_cast<std::size_t>(source.m_idCount));
        for (std::int32_t id = 0; id < source.m_idCount; ++id) {
            if (operation != nullptr && operation->IsCancelled()) {
                return false;
            }
            if (!source.m_deleted->bits.GetBit(id)) {
                TDesktopIndexCustomFieldsList fields;
                std::string data;
                double date = 0;
                std::u16string uri;
                source.GetDocument(id, true, &fields, data, true, date, uri);
                // Asked again because reading a large document can take long, and nothing of it
                // has been added yet.
                if (operation != nullptr && operation->IsCancelled()) {
                    return false;
                }
                insideAdd = true;
                std::int32_t newID = AddDocument(uri, data.empty() ? nullptr : data.data(), date,
                                                 static_cast<std::int32_t>(data.size()), &fields);
                insideAdd = false;
                idMap.emplace_back(id, newID);
            } else if (keepDeleted) {
                insideAdd = true;
                std::int32_t newID = AddDeletedDocument();
                insideAdd = false;
                idMap.emplace_back(id, newID);
            }
        }
    } catch (const EDesktopIndexWriteError&) {
        throw;
    } catch (const std::exception&) {
        throw EDesktopIndexWriteError(
            std::string(
                "Error: unknown exception caught in TDesktopIndexDocumentsDB.AddDocumentsOfDB"),
            !insideAdd);
    }
    return true;
}

namespace {

constexpr char kPreCommitError[] =
    "Error: an error occured during documents DB's first pre-commit phase";
constexpr char kCommitError[] = "Error: an error occured during documents DB's commit phase";

}  // namespace

// First phase of a commit, with each step on disk before the next relies on it: contents, then
// headers and transit files, then the info file that vouches for them. The steps take the write
// hold one by one, so the waits for the disk run outside this class's own lock.
void TDesktopIndexDocumentsDB::PreCommit() {
    TIndexFileSyncs syncs;
    PreCommitWrite(syncs);
    syncs.WaitOrRaise(kPreCommitError);
    PreCommitHeaders(syncs);
    syncs.WaitOrRaise(kPreCommitError);
    TIndexFileSyncs::SyncFolderOrRaise(m_env, m_base, kPreCommitError);
    PreCommitInfo();
    TIndexFileSyncs::SyncFolderOrRaise(m_env, m_base, kPreCommitError);
}

// Second phase, which does nothing unless PreCommit has finished. The info file stays
// pre-committed until the other files are committed and synced; after a stop in between, the
// constructor finds it so and calls this again. The steps on the single files must therefore bear
// repeating.
void TDesktopIndexDocumentsDB::Commit() {
    if (m_info->State() != 1) {
        return;
    }
    TIndexFileSyncs syncs;
    CommitHeaders(syncs);
    syncs.WaitOrRaise(kCommitError);
    TIndexFileSyncs::SyncFolderOrRaise(m_env, m_base, kCommitError);
    CommitInfo();
    TIndexFileSyncs::SyncFolderOrRaise(m_env, m_base, kCommitError);
}

// These errors carry no integrity: some files may have moved on and others not.
void TDesktopIndexDocumentsDB::ThrowPreCommitError() {
    throw EDesktopIndexDiskWriteError(std::string(kPreCommitError), false);
}

void TDesktopIndexDocumentsDB::ThrowCommitError() {
    throw EDesktopIndexDiskWriteError(std::string(kCommitError), false);
}

void TDesktopIndexDocumentsDB::PreCommitWrite(TIndexFileSyncs& syncs) {
    WriteHold write(*m_lock);
    try {
        // The info file takes the live count kept in memory and is marked changed at each
        // pre-commit, because Commit acts on its state even when the count is the same.
        m_info->liveCount = m_liveCount;
        m_info->MarkChanged();
        for (TDesktopIndexDataFile* file : {m_idMap.get(), m_fast.get(), m_slow.get()}) {
            // The contents are handed over for syncing here, before PreCommitHeaders writes
            // headers that describe them.
            syncs.Add(file->GetStream());
        }
        URIMapEntries();  // checked before it is written again
        m_uriMap->WriteTemporary(syncs);
        m_deleted->WriteTemporary(syncs);
        m_info->WriteTemporary(syncs);
    } catch (const std::exception&) {
        ThrowPreCommitError();
    }
}

void TDesktopIndexDocumentsDB::PreCommitHeaders(TIndexFileSyncs& syncs) {
    WriteHold write(*m_lock);
    try {
        // The info file goes last: a database whose info is pre-committed is finished at the
        // next opening once its ID map is committed.
        for (TDesktopIndexDataFile* file : {m_idMap.get(), m_fast.get(), m_slow.get()}) {
            // Must run after the wait in PreCommit: a header on disk ahead of its contents could
            // point at bytes that a power loss has taken.
            file->PreCommitHeader();
            syncs.Add(file->GetStream());
        }
        m_uriMap->PublishTransit();
        m_deleted->PublishTransit();
    } catch (const std::exception&) {
        ThrowPreCommitError();
    }
}

void TDesktopIndexDocumentsDB::PreCommitInfo() {
    WriteHold write(*m_lock);
    try {
        // With this step the pre-commit counts as complete: the constructor judges the database by
        // this file's state.
        m_info->PublishTransit();
        m_state = 1;
    } catch (const std::exception&) {
        ThrowPreCommitError();
    }
}

// Commits the ID map first. An ID map that is no longer pre-committed beside an info file that
// still is tells the constructor that a commit was under way.
void TDesktopIndexDocumentsDB::CommitHeaders(TIndexFileSyncs& syncs) {
    WriteHold write(*m_lock);
    if (m_info->State() != 1) {
        return;
    }
    try {
        for (TDesktopIndexDataFile* file : {m_idMap.get(), m_fast.get(), m_slow.get()}) {
            file->CommitHeader();
            syncs.Add(file->GetStream());
        }
        m_uriMap->CommitUnsynced();
        m_deleted->CommitUnsynced();
    } catch (const std::exception&) {
        ThrowCommitError();
    }
}

void TDesktopIndexDocumentsDB::CommitInfo() {
    WriteHold write(*m_lock);
    if (m_info->State() != 1) {
        return;
    }
    try {
        // Ends the commit. From here on an opening finds nothing to finish.
        m_info->CommitUnsynced();
        // The counts are taken anew from the committed files, and the ready flag follows the URI
        // map, which may have been unloaded.
        ReloadCounts();
        NoteURIMapState();
        m_state = 0;
    } catch (const std::exception&) {
        ThrowCommitError();
    }
}

// Returns the files and the counts in memory to the last commit. It also runs from the constructor
// when no pre-commit was completed.
void TDesktopIndexDocumentsDB::Rollback() {
    WriteHold write(*m_lock);
    {
        // Places past the committed end of the fast data file are written again.
        std::lock_guard lock(m_uriCacheMutex);
        // The cache knows a URI by offset and length alone. After the rollback a new document can
        // get the same place with another text of equal length, and an old slot would answer for
        // it.
        m_uriCache.clear();
    }
    try {
        // The info file goes first and the ID map last. If the ID map were rolled back while the
        // info file was still pre-committed, a stop there would look like a commit under way, and
        // the constructor would finish it.
        m_info->Rollback();
        m_deleted->Rollback();
        m_uriMap->Rollback();
        m_slow->Rollback();
        m_fast->Rollback();
        m_idMap->Rollback();
        m_state = 0;
        // Needs both the ID map's size and the deleted bits after their rollback.
        ReloadCounts();
        NoteURIMapState();
    } catch (const std::exception&) {
        throw EDesktopIndexDiskWriteError(
            std::string("Error: an error occured during documents DB's commit phase"), false);
    }
}

// Works on names alone, without opening the database. Missing files are passed over, but the first
// one that cannot be deleted ends the work with an error and leaves the rest.
void TDesktopIndexDocumentsDB::DeleteDBFiles(platform::FileEnv& env, const std::string& folder,
                                             const std::string& prefix) {
    if (!IndexFiles::FolderExists(env, folder)) {
        return;
    }
    const std::string base = IndexFiles::IncludeTrailingDelimiter(folder) + prefix;
    for (const char* ext : {".did", ".dfd", ".dsd"}) {
        const std::string name = base + ext;
        if (IndexFiles::FileExists(env, name) && !IndexFiles::DeleteFile(env, name)) {
            throw EDesktopIndexFileError(vcl::FormatText(
                "Error: cannot cleanup file \"%s\" for documents DB in folder \"%s\" with prefix "
                "\"%s\"",
                name.c_str(), folder.c_str(), prefix.c_str()));
        }
    }
    // The recoverable files go through their own class, since each may exist under a temporary or
    // transit name besides its valid one.
    for (const char* ext : {".dur", ".ddi", ".dif"}) {
        TDesktopIndexRecoverableFile::DeleteFiles(env, base + ext);
    }
}

}  // namespace IndexEngine
