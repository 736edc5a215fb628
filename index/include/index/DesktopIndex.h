// The full-text index of the user's documents: one index folder with its main chunk (and, while
// a shrink runs or after one was cut off, a temp or transit chunk), the field schema, adds,
// deletes, reads, searches, commits and the shrink that compacts the main chunk.
//
// Folder states at creation: MainChunk only: open it; with TempChunk: delete TempChunk; with
// TransitChunk: delete MainChunk and rename TransitChunk to MainChunk (a shrink cut off between
// its renames); none: a new, empty MainChunk.
// Threading: the writer lock (one changing operation at a time: adds, deletes, commits,
// rollbacks, shrinks) and the index lock (read holds for searches, reads, adds and deletes;
// the write hold for commits, rollbacks and the swap of a shrink). Lock order: writer lock,
// index lock, the databases' locks, the data files' mutexes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Zem/ReadWriteSemaphore.h"
#include "index/CustomFields.h"
#include "index/IndexChunk.h"
#include "index/IndexingOperation.h"
#include "index/KeywordSources.h"
#include "index/QuerySyntaxTree.h"
#include "platform/FileEnv.h"
#include "vcl/SimpleRWSync.h"

namespace IndexEngine {

class TDesktopIndex {
public:
    // Takes the definitions over. Raises EDesktopIndexFolderError, file and lexicon errors.
    // The index's files and folders are on `env`, which outlives the index (the lexicon's files
    // are on the lexicon library's file system).
    TDesktopIndex(platform::FileEnv& env, const std::string& indexFolder,
                  std::unique_ptr<TDesktopIndexCustomFieldsDefinitionsList> definitions,
                  std::int32_t schema);
    // On the POSIX file system.
    TDesktopIndex(const std::string& indexFolder,
                  std::unique_ptr<TDesktopIndexCustomFieldsDefinitionsList> definitions,
                  std::int32_t schema)
        : TDesktopIndex(platform::PosixFileEnv(), indexFolder, std::move(definitions), schema) {}
    ~TDesktopIndex();

    bool IndexWasReset() const { return m_indexWasReset; }
    const std::string& IndexFolder() const { return m_indexFolder; }
    const TDesktopIndexCustomFieldsDefinitionsList& Definitions() const { return *m_definitions; }

    // False when the query does not parse; the matching live IDs ascending and their count.
    bool Search(const std::u16string& query, std::vector<std::int32_t>* documents,
                TQueryWordList* highlight = nullptr, TQueryWordList* negated = nullptr,
                std::int32_t* count = nullptr);
    std::int32_t GetDocumentIDCount();
    std::int32_t GetDocumentCount();
    // Never waits: false and three zeros when the index or the keywords are busy.
    bool TryGetCounts(std::int32_t& idCount, std::int32_t& liveCount, std::int32_t& keywordCount);
    std::int32_t FindDocument(const std::u16string& uri);
    bool GetDocumentDate(std::int32_t id, double& date);
    bool GetDocument(std::int32_t id, bool withURI, TDesktopIndexCustomFieldsList* fields,
                     std::string& data, bool withData, double& date, std::u16string& uri);
    bool GetDocumentFields(std::int32_t id, bool withURI, TDesktopIndexCustomFieldInfoDynArray& out,
                           const std::vector<std::int32_t>& fieldIDs, std::string& data,
                           bool withData, double& date, std::u16string& uri);
    // The URI and date of every ID at once (a result list's first read of its hits); entry i
    // answers ids[i], not live where GetDocument would give false.
    void GetDocumentLocations(const std::vector<std::int32_t>& ids,
                              TDesktopIndexDocumentLocations& out);

    // The new document's ID, or -1 when it was not added (cancelled).
    std::int32_t AddDocument(const std::u16string& uri, const void* data, double date,
                             std::int32_t dataSize, const TDesktopIndexCustomFieldsList* fields,
                             TDesktopIndexKeywordSourceBase* source,
                             const IIndexingCancel* operation);
    std::int32_t AddDocumentFromStrings(const std::u16string& uri, const void* data, double date,
                                        std::int32_t dataSize,
                                        const TDesktopIndexCustomFieldsList* fields,
                                        vcl::IPtr<IDesktopIndexStringsAdapter> strings,
                                        const IIndexingCancel* operation);
    void DeleteDocument(std::int32_t id);
    void Commit();
    void Rollback();
    // False when cancelled (nothing changes then).
    bool Shrink(const IIndexingCancel* operation);

    static void DeleteIndexFolder(platform::FileEnv& env, const std::string& indexFolder);
    static void DeleteIndexFolder(const std::string& indexFolder) {
        DeleteIndexFolder(platform::PosixFileEnv(), indexFolder);
    }

private:
    std::unique_ptr<TDesktopIndexChunk> OpenChunk(const std::string& folder);
    template <typename Change>
    auto RunChange(const char* operation, Change&& change) -> decltype(change());
    static void DeleteChunkFolder(platform::FileEnv& env, const std::string& folder);

    platform::FileEnv& m_env;
    std::string m_indexFolder;
    std::string m_mainFolder;
    std::string m_tempFolder;
    std::string m_transitFolder;
    vcl::IPtr<Zem::IZemReadWriteSyncEx> m_indexLock;
    vcl::IPtr<vcl::IReadWriteSync> m_writerLock;
    std::int32_t m_schema;
    std::unique_ptr<TDesktopIndexCustomFieldsDefinitionsList> m_definitions;
    std::unique_ptr<TDesktopIndexChunk> m_mainChunk;  // guarded by the index lock
    bool m_indexWasReset = false;
};

}  // namespace IndexEngine
