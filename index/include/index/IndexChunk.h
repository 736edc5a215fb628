// A chunk: one complete index in one folder: the documents database, the keywords database,
// the version file (".cvf": format version 11 and the schema value, 8 bytes little-endian) and
// the info file (".cif", empty; its state is the chunk's commit state).
//
// Commit states and transitions:
//   0 committed --(AddDocument, DeleteDocument, AddDataOfChunk)--> 2 changed
//   2 --Commit, first phase: documents, keywords, info pre-commit--> 1 pre-committed
//   1 --Commit, second phase: documents, keywords, info commit--> 0
//   2 --Rollback--> 0
// Invariants:
//   1. Once the info file is pre-committed (its transit name exists: the commit point), the
//      commit is completed, never rolled back: Rollback and the opening finish it.
//   2. A failed second phase is retried at once; when it fails again the chunk refuses every
//      change until it is reopened, and the opening completes the commit.
//   3. An open chunk is never left in state 1 or 2 by the opening.
// Threading: no lock of its own; the index's locks serialise writers and keep readers out of
// commits; each database has its own read-write lock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "index/CustomFields.h"
#include "index/DesktopIndexBits.h"
#include "index/DocumentsDB.h"
#include "index/FlatHashIndex.h"
#include "index/IndexingOperation.h"
#include "index/KeywordSources.h"
#include "index/KeywordsDB.h"
#include "index/RecoverableFile.h"

namespace IndexEngine {

constexpr std::int32_t kChunkFormatVersion = 11;
constexpr std::int32_t kMaxContentWordLength = 50;
// A word's case as the field's flags ask: kept, lower-cased only, or folded (the default).
void FoldIndexWord(std::u16string& word, std::uint32_t flags);

class TDesktopIndexChunkVersionFile : public TDesktopIndexRecoverableFile {
public:
    TDesktopIndexChunkVersionFile(platform::FileEnv& env, const std::string& name);
    void LoadFromStream(vcl::TStream& stream) override;
    void SaveToStream(vcl::TStream& stream) override;
    std::int32_t version = -1;
    std::int32_t schema = 0;
};

// The distinct keys of one document or field value, UTF-8, with their positions when added with
// one (the position of an add is the count of earlier adds with a position). The keys are kept in
// the order of their first add behind an open-addressing table of their numbers; Sorted() gives
// them in byte order, the order in which they are written.
class TDesktopIndexKeywordsWithPositions {
public:
    struct Item {
        std::string key;
        bool hasPositions = false;
        TDesktopIndexPositionsList positions;
        std::size_t hash = 0;  // KeyTextHash of the key
    };
    void Add(std::string_view key, bool withPosition);
    std::size_t Count() const { return m_count; }
    // The items in byte order of their keys; valid until the next Add.
    std::vector<const Item*> Sorted() const;
    // Empties the table, keeping the memory of a table of ordinary size for the next document.
    void Clear();

private:
    std::vector<Item> m_items;  // the first m_count are in use
    std::size_t m_count = 0;
    TFlatHashIndex m_index;
    std::int32_t m_nextPosition = 0;
};

class TDesktopIndexChunk {
public:
    // Its files are on `env`, which outlives the chunk.
    TDesktopIndexChunk(platform::FileEnv& env, std::int32_t schema,
                       TDesktopIndexStreamClass streamClass,
                       const TDesktopIndexCustomFieldsDefinitionsList* definitions,
                       const std::string& keywordsPrefix, const std::string& documentsPrefix,
                       const std::string& chunkPrefix, const std::string& folder);
    ~TDesktopIndexChunk();

    bool WasReset() const { return m_wasReset; }
    std::int32_t GetDocumentIDCount() const { return m_documents->GetIDCount(); }
    std::int32_t GetDocumentCount() const { return m_documents->GetLiveCount(); }
    bool TryGetCounts(std::int32_t& idCount, std::int32_t& liveCount, std::int32_t& keywordCount);

    std::int32_t FindDocument(const std::u16string& uri) { return m_documents->FindDocument(uri); }
    bool GetDocumentDate(std::int32_t id, double& date) {
        return m_documents->GetDocumentDate(id, date);
    }
    bool GetDocument(std::int32_t id, bool withURI, TDesktopIndexCustomFieldsList* fields,
                     std::string& data, bool withData, double& date, std::u16string& uri) {
        return m_documents->GetDocument(id, withURI, fields, data, withData, date, uri);
    }
    bool GetDocumentFields(std::int32_t id, bool withURI, TDesktopIndexCustomFieldInfoDynArray& out,
                           const std::vector<std::int32_t>& fieldIDs, std::string& data,
                           bool withData, double& date, std::u16string& uri) {
        return m_documents->GetDocumentFields(id, withURI, out, fieldIDs, data, withData, date,
                                              uri);
    }
    void GetDocumentLocations(const std::vector<std::int32_t>& ids,
                              TDesktopIndexDocumentLocations& out) {
        m_documents->GetDocumentLocations(ids, out);
    }

    // -1 when the document was not added (cancelled).
    std::int32_t AddDocument(const std::u16string& uri, const void* data, double date,
                             std::int32_t dataSize, const TDesktopIndexCustomFieldsList* fields,
                             TDesktopIndexKeywordSourceBase* source,
                             const IIndexingCancel* operation);
    void DeleteDocument(std::int32_t id);
    void Commit();
    void Rollback();
    bool AddDataOfChunk(TDesktopIndexChunk& source, bool keepDeleted,
                        const IIndexingCancel* operation, TDocIDMap* idMap);

    void BeginRead();
    void EndRead();
    // The documents whose key in the field relates to the text under the operator (0 to 6);
    // false when the text does not convert to the field's kind.
    bool QueryField(std::int32_t fieldID, const std::u16string& text,
                    std::vector<std::int32_t>& documents, std::int32_t op);
    bool QueryFieldWithPositions(std::int32_t fieldID, const std::u16string& text,
                                 TDocIDWithPositions& documents);
    // The postings of QueryField (or, withPositions, of QueryFieldWithPositions' exact look-up),
    // their lists not read yet; false when the text does not convert. REQUIRES: BeginRead until
    // the postings are read.
    bool PrepareField(std::int32_t fieldID, const std::u16string& text, std::int32_t op,
                      bool withPositions, TKeywordPostings& postings);
    void ReadPostingDocs(const TKeywordPostings& postings, std::vector<std::int32_t>& documents,
                         std::vector<std::uint32_t>* positions) {
        m_keywords->ReadPostingDocs(postings, documents, positions);
    }
    void ReadPostingBits(const TKeywordPostings& postings, TDesktopIndexBits& bits) {
        m_keywords->ReadPostingBits(postings, bits);
    }
    void FilterByPostings(const TKeywordPostings& postings, std::vector<std::int32_t>& candidates,
                          std::vector<std::uint32_t>* positions,
                          const std::vector<std::vector<std::uint32_t>*>& alongside,
                          bool keep = true) {
        m_keywords->FilterByPostings(postings, candidates, positions, alongside, keep);
    }
    // readHeld: the caller holds BeginRead for the whole of its reads.
    void ReadPositions(std::uint32_t value, TDesktopIndexPositionsList& positions,
                       bool readHeld = false) {
        m_keywords->ReadPositions(value, positions, readHeld);
    }
    void PrefetchPositions(std::vector<std::uint32_t> values, TPositionsPrefetch& prefetch) {
        m_keywords->PrefetchPositions(std::move(values), prefetch);
    }
    void ReadPositions(std::uint32_t value, const TPositionsPrefetch& prefetch,
                       TDesktopIndexPositionsList& positions) {
        m_keywords->ReadPositions(value, prefetch, positions);
    }
    void RemoveDeleted(TDesktopIndexBits& bits) { m_documents->RemoveDeleted(bits); }
    void RemoveDeleted(std::vector<std::int32_t>& ids) { m_documents->RemoveDeleted(ids); }
    const TDesktopIndexCustomFieldsDefinitionsList& Definitions() const { return *m_definitions; }

    static void DeleteChunkFiles(platform::FileEnv& env, const std::string& folder,
                                 const std::string& chunkPrefix, bool withVersionFile,
                                 const std::string& keywordsPrefix,
                                 const std::string& documentsPrefix);

private:
    // Folds the word in place and adds its keys to the table.
    void IndexWord(TDesktopIndexKeywordsWithPositions& table, std::int32_t fieldID,
                   std::u16string& word, std::uint32_t flags);
    void Flush(std::int32_t documentID, std::int32_t fieldID,
               TDesktopIndexKeywordsWithPositions& table, const IIndexingCancel* operation,
               bool& cancelled);
    void FirstPhase();
    void SecondPhase();
    void CheckWritable() const;

    std::int32_t m_schema;
    platform::FileEnv& m_env;
    std::string m_folder;
    std::string m_chunkBase;
    const TDesktopIndexCustomFieldsDefinitionsList* m_definitions;
    std::unique_ptr<TDesktopIndexDocumentsDB> m_documents;
    std::unique_ptr<TDesktopIndexKeywordsDB> m_keywords;
    std::unique_ptr<TDesktopIndexEmptyRecoverableFile> m_info;
    bool m_wasReset = false;
    bool m_commitFailed = false;
    // The words of the field being added (writers are serialised), kept for the next one.
    TDesktopIndexKeywordsWithPositions m_wordTable;
    std::string m_utf8Word;  // IndexWord's UTF-8 form of the word, kept for its memory
};

}  // namespace IndexEngine
