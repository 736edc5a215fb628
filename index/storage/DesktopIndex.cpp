/*
 * Keeps one searchable index in a folder: its data lies in a main chunk, and two further folder
 * names, temp and transit, serve to rebuild that chunk. The writer lock lets one changing
 * operation run at a time. The index lock is held for reading by searches, lookups, adds and
 * deletes, and for writing where the chunk is committed, rolled back, swapped or closed. Where a
 * method needs both, it takes the writer lock first. Adds and deletes run through RunChange, which
 * rolls back when a failure leaves the index inconsistent. The constructor completes or discards a
 * rebuild that was cut short.
 */
#include "index/DesktopIndex.h"

#include "index/IndexErrors.h"
#include "index/IndexFileSystem.h"
#include "index/IndexLocks.h"
#include "platform/Locale.h"
#include "platform/SystemError.h"

namespace IndexEngine {

namespace {

constexpr const char* kChunkPrefix = "Chunk";
constexpr const char* kDocumentsPrefix = "Documents";
constexpr const char* kKeywordsPrefix = "Keywords";

// The writer lock admits one changing operation at a time: its write hold serves.
using WriterHold = TWriteHold<vcl::IReadWriteSync>;
using ReadHold = TReadHold<Zem::IZemReadWriteSyncEx>;
using WriteHold = TWriteHold<Zem::IZemReadWriteSyncEx>;

}  // namespace

// The folders tell how far an earlier Shrink came. A temp folder is an unfinished copy and is
// dropped; a transit folder is a finished copy and replaces the main chunk. This has to be settled
// before OpenChunk, which would otherwise open the old data.
TDesktopIndex::TDesktopIndex(platform::FileEnv& env, const std::string& indexFolder,
                             std::unique_ptr<TDesktopIndexCustomFieldsDefinitionsList> definitions,
                             std::int32_t schema)
    : m_env(env),
      m_indexFolder(IndexFiles::IncludeTrailingDelimiter(indexFolder)),
      m_mainFolder(m_indexFolder + "MainChunk"),
      m_tempFolder(m_indexFolder + "TempChunk"),
      m_transitFolder(m_indexFolder + "TransitChunk"),
      m_indexLock(new Zem::TReadWriteSemaphore()),
      m_writerLock(new vcl::TSimpleRWSync()),
      m_schema(schema),
      m_definitions(std::move(definitions)) {
    if (!IndexFiles::ForceFolders(m_env, m_indexFolder) ||
        !IndexFiles::FolderExists(m_env, m_indexFolder)) {
        throw EDesktopIndexFolderError(vcl::FormatText(
            "Error: cannot create folder \"%s\" for Desktop index", m_indexFolder.c_str()));
    }
    DeleteChunkFolder(m_env, m_tempFolder);
    if (IndexFiles::FolderExists(m_env, m_transitFolder)) {
        // The main folder must give up its name before the rename. A stop between the two steps
        // leaves the transit folder standing, and the next creation repeats them.
        DeleteChunkFolder(m_env, m_mainFolder);
        if (!IndexFiles::RenameFile(m_env, m_transitFolder, m_mainFolder)) {
            throw EDesktopIndexFolderError(vcl::FormatText(
                "Error: cannot rename transit chunk folder \"%s\" to main chunk folder \"%s\" for "
                "chunk in folder \"%s\"",
                m_transitFolder.c_str(), m_mainFolder.c_str(), m_indexFolder.c_str()));
        }
    }
    m_mainChunk = OpenChunk(m_mainFolder);
    // Taken from the chunk opened here; Shrink opens another one later and leaves this flag alone.
    m_indexWasReset = m_mainChunk->WasReset();
}

TDesktopIndex::~TDesktopIndex() {
    // Waits until running readers have let go of the chunk. Calls that start after this point are
    // for the owner to prevent.
    WriteHold write(*m_indexLock);
    m_mainChunk.reset();
}

// The main chunk and Shrink's temp chunk get the same schema, definitions and prefixes, so a
// renamed temp folder opens as the main chunk. The chunk receives a bare pointer to the
// definitions, which this object keeps owning.
std::unique_ptr<TDesktopIndexChunk> TDesktopIndex::OpenChunk(const std::string& folder) {
    return std::make_unique<TDesktopIndexChunk>(m_env, m_schema, kMappedStreamClass,
                                                m_definitions.get(), kKeywordsPrefix,
                                                kDocumentsPrefix, kChunkPrefix, folder);
}

// Removes the chunk's own files, then the folder. A missing folder counts as done, and a folder
// that still holds other files stays without an error, so a normal return does not prove that the
// folder is gone.
void TDesktopIndex::DeleteChunkFolder(platform::FileEnv& env, const std::string& folder) {
    if (!IndexFiles::FolderExists(env, folder)) {
        return;
    }
    TDesktopIndexChunk::DeleteChunkFiles(env, folder, kChunkPrefix, true, kKeywordsPrefix,
                                         kDocumentsPrefix);
    if (!IndexFiles::RemoveFolder(env, folder)) {
        const std::uint32_t code = platform::GetLastError();
        if (code != kErrorDirNotEmpty) {
            throw EDesktopIndexFolderError(
                vcl::FormatText("Error: cannot delete old chunk folder \"%s\" (Error code: %u)",
                                folder.c_str(), code));
        }
    }
}

bool TDesktopIndex::Search(const std::u16string& query, std::vector<std::int32_t>* documents,
                           TQueryWordList* highlight, TQueryWordList* negated,
                           std::int32_t* count) {
    ReadHold read(*m_indexLock);
    return RunQueryOnChunk(platform::WideToAnsi(query), *m_mainChunk, *m_definitions, highlight,
                           negated, count, documents);
}

std::int32_t TDesktopIndex::GetDocumentIDCount() {
    ReadHold read(*m_indexLock);
    return m_mainChunk->GetDocumentIDCount();
}

std::int32_t TDesktopIndex::GetDocumentCount() {
    ReadHold read(*m_indexLock);
    return m_mainChunk->GetDocumentCount();
}

// Does not wait: if a read hold cannot be had at once, or the chunk declines in its turn, the
// answer is false. The counts are zeroed first, so a refusal at the index lock leaves zeros.
bool TDesktopIndex::TryGetCounts(std::int32_t& idCount, std::int32_t& liveCount,
                                 std::int32_t& keywordCount) {
    idCount = liveCount = keywordCount = 0;
    if (!m_indexLock->TryBeginRead()) {
        return false;
    }
    bool ok = false;
    // The hold from TryBeginRead has no guard object, so the failing and the normal path must each
    // end it by hand.
    try {
        ok = m_mainChunk->TryGetCounts(idCount, liveCount, keywordCount);
    } catch (...) {
        m_indexLock->EndRead();
        throw;
    }
    m_indexLock->EndRead();
    return ok;
}

std::int32_t TDesktopIndex::FindDocument(const std::u16string& uri) {
    ReadHold read(*m_indexLock);
    return m_mainChunk->FindDocument(uri);
}

bool TDesktopIndex::GetDocumentDate(std::int32_t id, double& date) {
    ReadHold read(*m_indexLock);
    return m_mainChunk->GetDocumentDate(id, date);
}

bool TDesktopIndex::GetDocument(std::int32_t id, bool withURI,
                                TDesktopIndexCustomFieldsList* fields, std::string& data,
                                bool withData, double& date, std::u16string& uri) {
    ReadHold read(*m_indexLock);
    return m_mainChunk->GetDocument(id, withURI, fields, data, withData, date, uri);
}

bool TDesktopIndex::GetDocumentFields(std::int32_t id, bool withURI,
                                      TDesktopIndexCustomFieldInfoDynArray& out,
                                      const std::vector<std::int32_t>& fieldIDs, std::string& data,
                                      bool withData, double& date, std::u16string& uri) {
    ReadHold read(*m_indexLock);
    return m_mainChunk->GetDocumentFields(id, withURI, out, fieldIDs, data, withData, date, uri);
}

void TDesktopIndex::GetDocumentLocations(const std::vector<std::int32_t>& ids,
                                         TDesktopIndexDocumentLocations& out) {
    ReadHold read(*m_indexLock);
    m_mainChunk->GetDocumentLocations(ids, out);
}

template <typename Change>
auto TDesktopIndex::RunChange(const char* operation, Change&& change) -> decltype(change()) {
    // REQUIRES: the writer lock and a read hold. A failure that did not keep the index
    // consistent rolls back every uncommitted change.
    try {
        return change();
    } catch (const EDesktopIndexWriteError& e) {
        // An error that maintains integrity passes through without a rollback, so earlier
        // uncommitted changes survive it.
        if (!e.MaintainsIntegrity()) {
            // Rollback takes the writer lock and a write hold while the caller's own holds still
            // stand, so both locks must admit a further hold by the same thread.
            Rollback();
        }
        throw;
    } catch (const std::exception&) {
        // Built before the rollback. If Rollback throws, its error leaves in place of this one.
        EDesktopIndexWriteError error(
            vcl::FormatText("Error: unknown error caught in TDesktopIndex.%s", operation), false);
        Rollback();
        throw error;
    }
}

std::int32_t TDesktopIndex::AddDocument(const std::u16string& uri, const void* data, double date,
                                        std::int32_t dataSize,
                                        const TDesktopIndexCustomFieldsList* fields,
                                        TDesktopIndexKeywordSourceBase* source,
                                        const IIndexingCancel* operation) {
    // A read hold on the index is enough for an add, so searches go on beside it, while the writer
    // hold keeps out Commit, Shrink and other changes.
    WriterHold writer(*m_writerLock);
    ReadHold read(*m_indexLock);
    return RunChange("AddDocument", [&] {
        return m_mainChunk->AddDocument(uri, data, date, dataSize, fields, source, operation);
    });
}

std::int32_t TDesktopIndex::AddDocumentFromStrings(const std::u16string& uri, const void* data,
                                                   double date, std::int32_t dataSize,
                                                   const TDesktopIndexCustomFieldsList* fields,
                                                   vcl::IPtr<IDesktopIndexStringsAdapter> strings,
                                                   const IIndexingCancel* operation) {
    // The source lives in this stack frame and must not be used once AddDocument has returned.
    TDesktopIndexStringsAdapterKeywordSource source(std::move(strings));
    return AddDocument(uri, data, date, dataSize, fields, &source, operation);
}

void TDesktopIndex::DeleteDocument(std::int32_t id) {
    WriterHold writer(*m_writerLock);
    ReadHold read(*m_indexLock);
    RunChange("DeleteDocument", [&] { m_mainChunk->DeleteDocument(id); });
}

void TDesktopIndex::Commit() {
    WriterHold writer(*m_writerLock);
    // Waits for the readers to leave before the chunk's files change state. Unlike RunChange, a
    // failure here starts no rollback; that step is left to the caller.
    WriteHold write(*m_indexLock);
    try {
        m_mainChunk->Commit();
    } catch (const EDesktopIndexWriteError&) {
        throw;
    } catch (const std::exception&) {
        throw EDesktopIndexWriteError(
            std::string("Error: unknown error caught in TDesktopIndex.Commit"), false);
    }
}

void TDesktopIndex::Rollback() {
    WriterHold writer(*m_writerLock);
    WriteHold write(*m_indexLock);
    try {
        m_mainChunk->Rollback();
    } catch (const EDesktopIndexWriteError&) {
        throw;
    } catch (const std::exception&) {
        throw EDesktopIndexWriteError(
            std::string("Error: unknown error caught in TDesktopIndex.Rollback"), false);
    }
}

// Copies the main chunk into a new temp chunk, commits that and swaps it in. The rename to the
// transit name is the turning point: a stop before it loses just the copy, a stop after it lets
// the next creation finish the swap. Copying needs a read hold, so searches continue, while the
// writer hold keeps out changes that the copy could miss. Returns false, with the main chunk
// unchanged, when the copy does not finish.
bool TDesktopIndex::Shrink(const IIndexingCancel* operation) {
    WriterHold writer(*m_writerLock);
    ReadHold read(*m_indexLock);
    bool swapping = false;
    try {
        bool finished = false;
        try {
            DeleteChunkFolder(m_env, m_tempFolder);
            {
                // The inner scope closes the temp chunk, and so its files, before the folder is
                // renamed or deleted.
                std::unique_ptr<TDesktopIndexChunk> temp = OpenChunk(m_tempFolder);
                try {
                    finished = temp->AddDataOfChunk(*m_mainChunk, false, operation, nullptr);
                    if (finished) {
                        temp->Commit();
                    }
                } catch (EDesktopIndexWriteError& e) {
                    e.SetMaintainsIntegrity(true);  // the main chunk is untouched
                    throw;
                }
            }
            if (finished) {
                DeleteChunkFolder(m_env, m_transitFolder);
                if (!IndexFiles::RenameFile(m_env, m_tempFolder, m_transitFolder)) {
                    throw EDesktopIndexFolderError(vcl::FormatText(
                        "Error: cannot rename temp chunk folder \"%s\" to transit chunk folder "
                        "\"%s\" for index \"%s\"",
                        m_tempFolder.c_str(), m_transitFolder.c_str(), m_indexFolder.c_str()));
                }
            } else {
                DeleteChunkFolder(m_env, m_tempFolder);
            }
        } catch (...) {
            try {
                DeleteChunkFolder(m_env, m_tempFolder);
            } catch (...) {
                // The caught error travels on; the next creation deletes the folder.
            }
            throw;
        }
        if (finished) {
            // Decides the integrity flag of an unexpected error: before this line the main chunk
            // was not touched, after it the chunk may be closed or its folder gone.
            swapping = true;
            WriteHold write(*m_indexLock);
            // The chunk closes its files before their folder is deleted. The write hold above
            // keeps readers from meeting the empty pointer.
            m_mainChunk.reset();
            try {
                DeleteChunkFolder(m_env, m_mainFolder);
                if (!IndexFiles::RenameFile(m_env, m_transitFolder, m_mainFolder)) {
                    throw EDesktopIndexFolderError(vcl::FormatText(
                        "Error: cannot rename transit chunk folder \"%s\" to main chunk folder "
                        "\"%s\" for index \"%s\"",
                        m_transitFolder.c_str(), m_mainFolder.c_str(), m_indexFolder.c_str()));
                }
            } catch (...) {
                // The transit folder completes the swap at the next creation.
                m_mainChunk = OpenChunk(m_mainFolder);
                throw;
            }
            m_mainChunk = OpenChunk(m_mainFolder);
            swapping = false;
        }
        return finished;
    } catch (const EDesktopIndexWriteError&) {
        throw;
    } catch (const std::exception&) {
        throw EDesktopIndexWriteError(
            std::string("Error: unknown exception caught in TDesktopIndex.Shrink"), !swapping);
    }
}

// A missing folder counts as deleted. The transit folder goes before the main one, because a
// transit folder left behind would be taken for a finished copy and become the main chunk at the
// next creation.
void TDesktopIndex::DeleteIndexFolder(platform::FileEnv& env, const std::string& indexFolder) {
    const std::string folder = IndexFiles::IncludeTrailingDelimiter(indexFolder);
    if (!IndexFiles::FolderExists(env, folder)) {
        return;
    }
    for (const char* chunk : {"TempChunk", "TransitChunk", "MainChunk"}) {
        try {
            DeleteChunkFolder(env, folder + chunk);
        } catch (...) {
            // Each chunk folder is removed as far as it can be.
        }
    }
    if (!IndexFiles::RemoveFolder(env, folder)) {
        const std::uint32_t code = platform::GetLastError();
        if (code != kErrorDirNotEmpty) {
            throw EDesktopIndexFolderError(
                vcl::FormatText("Error: cannot delete old index folder \"%s\" (Error code: %u)",
                                folder.c_str(), code));
        }
    }
}

}  // namespace IndexEngine
