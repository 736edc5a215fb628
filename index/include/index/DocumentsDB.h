// The documents database of a chunk: per document ID its URI, date, data blob and stored field
// values; the URI map that finds a document by URI; the deleted IDs; the live count.
//
// Files (base = folder + "/" + prefix):
//   .did  ID map, one 48-byte record per ID at data position ID x 48 (data file):
//         0 ID | 4 date (double) | 12 URI offset in .dfd | 16 URI length in bytes (UTF-16LE)
//         | 20 blob offset in .dsd | 24 blob length | 28 fast field table offset in .dfd
//         | 32 fast field count | 36 slow field table offset in .dsd | 40 slow field count | 44 0
//   .dfd  fast data: URIs, fast field tables and their UTF-16LE strings (data file)
//   .dsd  slow data: blobs, slow field tables and their UTF-8 strings (data file)
//         field table entry, 12 bytes, ascending by ID: 0 bits 0-23 field ID, 24-31 kind
//         | 4 text: length, offset (from table + count x 12) | integer | date (double)
//   .dur  URI map: 12-byte entries (URI offset, URI length in bytes, ID) sorted by URI
//   .ddi  deleted IDs: the bit bytes, then the number of bits (32-bit)
//   .dif  8 bytes: 0, live count
// URIs compare ordinally (code unit by code unit, case-sensitive): the file systems here are
// case-sensitive, so two locations that differ in case are two documents.
// Every offset and length read from a file is checked against the file before it is used.
// Threading: a TReadWriteSemaphore (read holds for lookups and reads, the write hold while
// room is reserved and records are published); data files add their own mutex.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Zem/ReadWriteSemaphore.h"
#include "index/CustomFields.h"
#include "index/DataFile.h"
#include "index/DesktopIndexBits.h"
#include "index/IndexingOperation.h"
#include "index/RecoverableFile.h"

namespace IndexEngine {

constexpr std::int32_t kIDMapRecordSize = 48;
constexpr std::int32_t kFieldEntrySize = 12;
constexpr std::int32_t kURIMapEntrySize = 12;
constexpr std::int32_t kDeletedIDsGrowth = 100000;

struct TDocURIMapEntry {
    std::int32_t uriOffset;
    std::int32_t uriLength;
    std::int32_t documentID;
};

class TDesktopIndexDocURIMap : public TDesktopIndexRecoverableFile {
public:
    TDesktopIndexDocURIMap(platform::FileEnv& env, const std::string& name);
    void LoadFromStream(vcl::TStream& stream) override;
    void SaveToStream(vcl::TStream& stream) override;
    void Clear() override;
    std::vector<TDocURIMapEntry> entries;
};

class TDesktopIndexDeletedIDs : public TDesktopIndexRecoverableFile {
public:
    TDesktopIndexDeletedIDs(platform::FileEnv& env, const std::string& name);
    void LoadFromStream(vcl::TStream& stream) override;
    void SaveToStream(vcl::TStream& stream) override;
    void Clear() override;
    // Grows the set by 100,000 bits first when the ID lies beyond it.
    void MarkDeleted(std::int32_t id);
    TDesktopIndexBits bits;
};

class TDesktopIndexDocumentsDBInfoFile : public TDesktopIndexRecoverableFile {
public:
    TDesktopIndexDocumentsDBInfoFile(platform::FileEnv& env, const std::string& name);
    void LoadFromStream(vcl::TStream& stream) override;
    void SaveToStream(vcl::TStream& stream) override;
    void Clear() override;
    std::int32_t liveCount = 0;
};

// Location and date of many documents, as GetDocumentLocations reads them: entry i answers the
// i-th ID asked for; the URIs lie side by side in one text, so a batch costs no allocation per
// document.
struct TDesktopIndexDocumentLocations {
    struct Entry {
        bool live = false;  // false for a deleted, unknown or negative ID (GetDocument's false)
        double date = 0;
        std::size_t uriStart = 0;  // in code units of uris
        std::size_t uriLength = 0;
    };
    std::vector<Entry> entries;
    std::u16string uris;

    std::u16string_view URI(std::size_t i) const {
        return std::u16string_view(uris).substr(entries[i].uriStart, entries[i].uriLength);
    }
};

class TDesktopIndexDocumentsDB {
public:
    // Its files are on `env`, which outlives the database.
    TDesktopIndexDocumentsDB(platform::FileEnv& env, const std::string& folder,
                             TDesktopIndexStreamClass streamClass, const std::string& prefix);
    ~TDesktopIndexDocumentsDB();

    void BeginRead() { m_lock->BeginRead(); }
    void EndRead() { m_lock->EndRead(); }

    std::int32_t FindDocument(const std::u16string& uri);
    bool IsLive(std::int32_t id);
    bool GetDocument(std::int32_t id, bool withURI, TDesktopIndexCustomFieldsList* fields,
                     std::string& data, bool withData, double& date, std::u16string& uri);
    bool GetDocumentFields(std::int32_t id, bool withURI, TDesktopIndexCustomFieldInfoDynArray& out,
                           const std::vector<std::int32_t>& fieldIDs, std::string& data,
                           bool withData, double& date, std::u16string& uri);
    bool GetDocumentDate(std::int32_t id, double& date);
    // GetDocument's URI and date for every ID at once, under one read hold: the records of
    // neighbouring IDs, and URIs that lie close together, are read in one piece each.
    void GetDocumentLocations(const std::vector<std::int32_t>& ids,
                              TDesktopIndexDocumentLocations& out);
    // Intersects the set with the complement of the deleted IDs.
    // Clears the deleted IDs in the set; its size stays.
    void RemoveDeleted(TDesktopIndexBits& bits);
    // Drops the deleted (and negative) IDs from the list, keeping its order.
    void RemoveDeleted(std::vector<std::int32_t>& ids);

    // Fields given with their fast flag already decided by the chunk.
    std::int32_t AddDocument(const std::u16string& uri, const void* data, double date,
                             std::int32_t dataSize, const TDesktopIndexCustomFieldsList* fields);
    std::int32_t AddDeletedDocument();
    bool DeleteDocument(std::int32_t id);
    // Appends (source ID, new ID) pairs to the map; false when cancelled.
    bool AddDocumentsOfDB(TDesktopIndexDocumentsDB& source,
                          std::vector<std::pair<std::int32_t, std::int32_t>>& idMap,
                          const IIndexingCancel* operation, bool keepDeleted);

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
    std::int32_t State() const { return m_state; }

    std::int32_t GetIDCount() const { return m_idCount; }
    std::int32_t GetLiveCount() const { return m_liveCount; }

    static void DeleteDBFiles(platform::FileEnv& env, const std::string& folder,
                              const std::string& prefix);

private:
    [[noreturn]] static void ThrowPreCommitError();
    [[noreturn]] static void ThrowCommitError();
    struct Record {
        std::int32_t id = 0;
        double date = 0;
        std::int32_t uriOffset = 0;
        std::int32_t uriLength = 0;
        std::int32_t blobOffset = 0;
        std::int32_t blobLength = 0;
        std::int32_t fastTable = 0;
        std::int32_t fastCount = 0;
        std::int32_t slowTable = 0;
        std::int32_t slowCount = 0;
    };
    struct FieldTable;
    struct NewDocument;

    // The steps of AddDocument, in their order.
    static bool EncodeField(const TDesktopIndexCustomFieldInfo& info, FieldTable& table);
    static void PrepareDocument(const std::u16string& uri, const void* data, std::int32_t dataSize,
                                const TDesktopIndexCustomFieldsList* fields, NewDocument& doc);
    std::int32_t PlaceOfNewURI(const std::u16string& uri, const NewDocument& doc);
    bool ReserveRoom(NewDocument& doc);
    void FillRoom(const void* data, const NewDocument& doc);
    std::int32_t WriteRecord(double date, const NewDocument& doc);
    void PublishURI(const std::u16string& uri, std::int32_t uriAt, bool mapUnchanged,
                    std::int32_t id, const NewDocument& doc);

    void ReadRecord(std::int32_t id, Record& record);
    // The record's fields from its 48 bytes; damaged when it carries another ID.
    void DecodeRecord(const std::uint8_t* bytes, std::int32_t id, Record& record) const;
    // Damaged unless the URI lies inside the fast data file.
    void CheckURI(std::int32_t offset, std::int32_t length) const;
    std::u16string ReadURI(std::int32_t offset, std::int32_t length);
    // depth: the step of the binary search; the URIs of its first steps, which every search
    // reads, are kept in memory.
    std::int32_t CompareURI(const TDocURIMapEntry& entry, const std::u16string& uri,
                            std::int32_t depth);
    // Index of the entry with the URI, or of its insertion place (found false).
    std::int32_t LocateURI(const std::u16string& uri, bool& found);
    void ReadTable(TDesktopIndexDataFile& file, std::int32_t offset, std::int32_t count,
                   std::vector<std::uint8_t>& table);
    bool DecodeEntry(TDesktopIndexDataFile& file, const std::uint8_t* table, std::int32_t count,
                     std::int32_t tableOffset, std::int32_t index, bool fast,
                     TDesktopIndexCustomFieldInfo& info);
    bool ReadDocument(std::int32_t id, bool withURI, TDesktopIndexCustomFieldsList* fields,
                      TDesktopIndexCustomFieldInfoDynArray* out,
                      const std::vector<std::int32_t>* fieldIDs, std::string& data, bool withData,
                      double& date, std::u16string& uri);
    void ReloadCounts();
    // GetDocumentLocations under its read hold: through views of the ID map and the fast data,
    // or by joined reads of both.
    void ReadLocationsFromViews(const std::vector<std::int32_t>& ids,
                                const TDesktopIndexDataView& records,
                                const TDesktopIndexDataView& uris,
                                TDesktopIndexDocumentLocations& out);
    void ReadLocationsJoined(const std::vector<std::int32_t>& ids,
                             TDesktopIndexDocumentLocations& out);
    // The URI map's entries, read from its file and checked on first use (damaged: an
    // EDesktopIndexFileError); callers hold the read or the write hold.
    std::vector<TDocURIMapEntry>& URIMapEntries();
    // After a commit or rollback, under the write hold: whether the map is still in memory.
    void NoteURIMapState();
    [[noreturn]] void Damaged(const std::string& file, const char* what) const;

    platform::FileEnv& m_env;
    std::string m_base;
    vcl::IPtr<Zem::IZemReadWriteSyncEx> m_lock;
    std::unique_ptr<TDesktopIndexDocumentsDBInfoFile> m_info;
    std::unique_ptr<TOpenAlwaysFileDesktopIndexDataFile> m_idMap;
    std::unique_ptr<TOpenAlwaysFileDesktopIndexDataFile> m_fast;
    std::unique_ptr<TOpenAlwaysFileDesktopIndexDataFile> m_slow;
    std::unique_ptr<TDesktopIndexDocURIMap> m_uriMap;
    std::atomic<bool> m_uriMapReady{false};  // loaded and checked
    std::mutex m_uriMapLoadMutex;
    std::unique_ptr<TDesktopIndexDeletedIDs> m_deleted;
    // The URIs that the first steps of the URI search read, by their place in the fast data
    // file (written once, so a place keeps its URI until a rollback cuts the file back).
    struct CachedURI {
        std::int32_t offset = -1;
        std::int32_t length = 0;
        std::u16string uri;
    };
    std::vector<CachedURI> m_uriCache;  // guarded by m_uriCacheMutex
    std::mutex m_uriCacheMutex;
    std::int32_t m_idCount = 0;    // guarded by m_lock
    std::int32_t m_liveCount = 0;  // guarded by m_lock
    std::int32_t m_state = 0;      // guarded by m_lock
};

}  // namespace IndexEngine
