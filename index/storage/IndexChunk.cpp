#include "index/IndexChunk.h"

#include <algorithm>

#include "Zem/EscapeString.h"
#include "Zem/WideLowerCase.h"
#include "index/IndexEncoding.h"
#include "index/IndexErrors.h"
#include "index/IndexFileSystem.h"
#include "index/IndexLocks.h"
#include "index/Stemmer.h"
#include "platform/Utf16.h"

namespace IndexEngine {

// ---- version file and keyword table ----

TDesktopIndexChunkVersionFile::TDesktopIndexChunkVersionFile(platform::FileEnv& env,
                                                             const std::string& name)
    : TDesktopIndexRecoverableFile(env, name, kPlainStreamClass) {
    Open();
}

void TDesktopIndexChunkVersionFile::LoadFromStream(vcl::TStream& stream) {
    std::uint8_t bytes[8] = {};
    const std::int64_t size = stream.GetSize();
    stream.SetPosition(0);
    const std::int32_t read = stream.Read(bytes, 8);
    version = size >= 4 && read >= 4 ? GetInt32(bytes) : -1;
    schema = size >= 8 && read >= 8 ? GetInt32(bytes + 4) : 0;
}

void TDesktopIndexChunkVersionFile::SaveToStream(vcl::TStream& stream) {
    std::uint8_t bytes[8];
    PutInt32(bytes, version);
    PutInt32(bytes + 4, schema);
    stream.SetSize(0);
    stream.WriteBuffer(bytes, 8);
}

void TDesktopIndexKeywordsWithPositions::Add(std::string_view key, bool withPosition) {
    const std::size_t hash = KeyTextHash(key);
    std::int64_t number = m_index.Find(static_cast<std::uint32_t>(hash),
                                       [&](std::uint32_t i) { return m_items[i].key == key; });
    if (number < 0) {
        // An item left by an earlier document is used again with its memory.
        if (m_count < m_items.size()) {
            Item& reused = m_items[m_count];
            reused.key.assign(key);
            reused.hasPositions = false;
            reused.positions.clear();
            reused.hash = hash;
        } else {
            m_items.push_back(Item{std::string(key), false, {}, hash});
        }
        m_index.Add(static_cast<std::uint32_t>(hash));
        number = static_cast<std::int64_t>(m_count++);
    }
    Item& item = m_items[static_cast<std::size_t>(number)];
    if (withPosition) {
        item.hasPositions = true;
        item.positions.push_back(m_nextPosition++);
    }
}

std::vector<const TDesktopIndexKeywordsWithPositions::Item*>
TDesktopIndexKeywordsWithPositions::Sorted() const {
    // Ordered by the first eight bytes as a big-endian number (zeros after a shorter key), the
    // whole keys compared only where those are equal.
    std::vector<std::pair<std::uint64_t, const Item*>> keyed;
    keyed.reserve(m_count);
    for (std::size_t i = 0; i < m_count; ++i) {
        keyed.emplace_back(BytePrefix8(m_items[i].key), &m_items[i]);
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second->key < b.second->key;
    });
    std::vector<const Item*> sorted;
    sorted.reserve(keyed.size());
    for (const auto& entry : keyed) {
        sorted.push_back(entry.second);
    }
    return sorted;
}

void TDesktopIndexKeywordsWithPositions::Clear() {
    // Tables of documents with this many distinct words or fewer keep their memory.
    constexpr std::size_t kKeptItems = 4096;
    m_index.Reset(2 * kKeptItems, [this](std::size_t item) {
        return static_cast<std::uint32_t>(m_items[item].hash);
    });
    if (m_items.size() > kKeptItems) {
        m_items.clear();
        m_items.shrink_to_fit();
    }
    m_count = 0;
    m_nextPosition = 0;
}

// ---- the chunk ----

TDesktopIndexChunk::TDesktopIndexChunk(platform::FileEnv& env, std::int32_t schema,
                                       TDesktopIndexStreamClass streamClass,
                                       const TDesktopIndexCustomFieldsDefinitionsList* definitions,
                                       const std::string& keywordsPrefix,
                                       const std::string& documentsPrefix,
                                       const std::string& chunkPrefix, const std::string& folder)
    : m_schema(schema),
      m_env(env),
      m_folder(folder),
      m_chunkBase(IndexFiles::IncludeTrailingDelimiter(folder) + chunkPrefix),
      m_definitions(definitions) {
    const bool existed = IndexFiles::FolderExists(m_env, folder);
    if (!IndexFiles::ForceFolders(m_env, folder) || !IndexFiles::FolderExists(m_env, folder)) {
        throw EDesktopIndexFolderError(vcl::FormatText(
            "Error: cannot force folder \"%s\" to exist for chunk", folder.c_str()));
    }
    {
        TDesktopIndexChunkVersionFile versionFile(m_env, m_chunkBase + ".cvf");
        if (versionFile.State() == 1) {
            versionFile.Commit();
        }
        if (versionFile.version != kChunkFormatVersion || versionFile.schema != schema) {
            if (existed) {
                DeleteChunkFiles(m_env, folder, chunkPrefix, false, keywordsPrefix,
                                 documentsPrefix);
                m_wasReset = true;
            }
            versionFile.version = kChunkFormatVersion;
            versionFile.schema = schema;
            versionFile.MarkChanged();
            versionFile.PreCommit();
            versionFile.Commit();
        }
    }
    m_documents =
        std::make_unique<TDesktopIndexDocumentsDB>(m_env, folder, streamClass, documentsPrefix);
    m_keywords =
        std::make_unique<TDesktopIndexKeywordsDB>(m_env, folder, streamClass, keywordsPrefix);
    m_info = std::make_unique<TDesktopIndexEmptyRecoverableFile>(m_env, m_chunkBase + ".cif");
    if (m_info->State() == 1) {
        Commit();  // a commit cut off after its commit point is finished
    } else {
        Rollback();  // whatever was not committed is discarded
    }
}

TDesktopIndexChunk::~TDesktopIndexChunk() {
    m_info.reset();
    m_keywords.reset();
    m_documents.reset();
}

bool TDesktopIndexChunk::TryGetCounts(std::int32_t& idCount, std::int32_t& liveCount,
                                      std::int32_t& keywordCount) {
    if (!m_keywords->TryGetKeywordCount(keywordCount)) {
        idCount = liveCount = keywordCount = 0;
        return false;
    }
    idCount = m_documents->GetIDCount();
    liveCount = m_documents->GetLiveCount();
    return true;
}

void TDesktopIndexChunk::CheckWritable() const {
    if (m_commitFailed) {
        throw EDesktopIndexWriteError(
            std::string("Error: a commit of the chunk was interrupted; the index must be reopened "
                        "to finish it"),
            true);
    }
}

void FoldIndexWord(std::u16string& word, std::uint32_t flags) {
    if ((flags & kFlagKeepCase) != 0) {
        return;  // kept as it is
    }
    if ((flags & kFlagLowerCaseOnly) != 0) {
        word = Zem::WideLowerCase(word);
    } else {
        Zem::FoldWideString(word);
    }
}

namespace {

// The UTF-8 form of a word into a buffer kept from word to word: ASCII byte by byte, anything
// else through the platform's encoder.
void AssignUtf8(std::string& out, std::u16string_view word) {
    out.resize(word.size());
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] >= 0x80) {
            out = platform::Utf16ToUtf8(word);
            return;
        }
        out[i] = static_cast<char>(word[i]);
    }
}

}  // namespace

void TDesktopIndexChunk::IndexWord(TDesktopIndexKeywordsWithPositions& table, std::int32_t fieldID,
                                   std::u16string& word, std::uint32_t flags) {
    if (word.empty() || (fieldID == kDocumentTextFieldID &&
                         word.size() > static_cast<std::size_t>(kMaxContentWordLength))) {
        return;
    }
    FoldIndexWord(word, flags);
    const bool positions = (flags & kFlagPositions) != 0;
    switch (flags & kWordModeMask) {
        case kWordModeExact:
            AssignUtf8(m_utf8Word, word);
            table.Add(m_utf8Word, positions);
            if ((flags & kFlagShortPrefixes) != 0 && word[0] < 0x80) {
                // ASCII letters are their own UTF-8 bytes.
                const char prefix[3] = {static_cast<char>(word[0]), '*', '*'};
                table.Add(std::string_view(prefix, 2), false);
                if (word.size() > 1 && word[1] < 0x80) {
                    const char longer[3] = {prefix[0], static_cast<char>(word[1]), '*'};
                    table.Add(std::string_view(longer, 3), false);
                }
            }
            break;
        case kWordModeStem:
            table.Add(platform::Utf16ToUtf8(StemWord(word)), positions);
            break;
        case kWordModePrefixes:
            table.Add(platform::Utf16ToUtf8(word), positions);
            for (std::size_t length = word.size(); length >= 1; --length) {
                table.Add(platform::Utf16ToUtf8(word.substr(0, length)) + "*", false);
            }
            break;
        default:
            break;
    }
}

void TDesktopIndexChunk::Flush(std::int32_t documentID, std::int32_t fieldID,
                               TDesktopIndexKeywordsWithPositions& table,
                               const IIndexingCancel* operation, bool& cancelled) {
    TDesktopIndexKeywordsDB::TAddBatch batch(*m_keywords);
    const std::vector<const TDesktopIndexKeywordsWithPositions::Item*> items = table.Sorted();
    // The gathered table of the whole batch is far larger than the cache: the slots of all the
    // document's keys are read first, then the items they name, then the keys are added, so
    // that the waits for memory overlap instead of each add waiting for its own.
    for (const TDesktopIndexKeywordsWithPositions::Item* item : items) {
        m_keywords->LoadTextKeyword(fieldID, item->hash, true);
    }
    for (const TDesktopIndexKeywordsWithPositions::Item* item : items) {
        m_keywords->LoadTextKeyword(fieldID, item->hash, false);
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (operation != nullptr && operation->IsCancelled()) {
            cancelled = true;
            return;
        }
        const TDesktopIndexKeywordsWithPositions::Item* item = items[i];
        m_keywords->AddTextKeyword(documentID, fieldID, item->key, item->hash,
                                   item->hasPositions ? &item->positions : nullptr);
    }
}

std::int32_t TDesktopIndexChunk::AddDocument(const std::u16string& uri, const void* data,
                                             double date, std::int32_t dataSize,
                                             const TDesktopIndexCustomFieldsList* fields,
                                             TDesktopIndexKeywordSourceBase* source,
                                             const IIndexingCancel* operation) {
    CheckWritable();
    auto isCancelled = [operation]() { return operation != nullptr && operation->IsCancelled(); };
    if (isCancelled()) {
        return -1;
    }
    // Stored fields: known, stored and of the definition's kind.
    TDesktopIndexCustomFieldsList stored;
    if (fields != nullptr) {
        for (std::int32_t i = 0; i < fields->Count(); ++i) {
            const TDesktopIndexCustomFieldInfo& value = fields->GetItem(i);
            const TDesktopIndexCustomFieldDefinition* def =
                m_definitions->FindDefinition(value.fieldID);
            if (def != nullptr && def->stored && def->kind == value.kind) {
                TDesktopIndexCustomFieldInfo copy = value;
                copy.fast = value.fast || def->fast;
                stored.Add(copy);
            }
        }
    }
    const std::int32_t id = m_documents->AddDocument(uri, data, date, dataSize, &stored);
    bool cancelled = false;
    try {
        if (isCancelled()) {
            cancelled = true;
        }
        if (!cancelled && source != nullptr) {
            TDesktopIndexKeywordsWithPositions& table = m_wordTable;
            table.Clear();
            std::u16string word;
            while (source->ReadWide(word)) {
                if (isCancelled()) {
                    cancelled = true;
                    break;
                }
                IndexWord(table, kDocumentTextFieldID, word, m_definitions->GetFlags());
            }
            if (!cancelled) {
                Flush(id, kDocumentTextFieldID, table, operation, cancelled);
            }
        }
        for (std::int32_t i = 0; !cancelled && fields != nullptr && i < fields->Count(); ++i) {
            if (isCancelled()) {
                cancelled = true;
                break;
            }
            const TDesktopIndexCustomFieldInfo& value = fields->GetItem(i);
            const TDesktopIndexCustomFieldDefinition* def =
                m_definitions->FindDefinition(value.fieldID);
            if (def == nullptr || !def->indexed || def->kind != value.kind) {
                continue;
            }
            if (value.kind == kIntegerKind) {
                if (const auto* v = std::get_if<std::int32_t>(&value.value)) {
                    m_keywords->AddKeyword(id, value.fieldID, *v);
                }
            } else if (value.kind == kDateKind) {
                if (const auto* v = std::get_if<TDateValue>(&value.value)) {
                    m_keywords->AddKeyword(id, value.fieldID, TLexiconDate{v->days});
                }
            } else if (value.kind == kTextKind) {
                vcl::IPtr<IDesktopIndexStringsAdapter> strings = GetIndexedStrings(value.value);
                if (!strings) {
                    continue;  // a plain string is stored, not indexed
                }
                TDesktopIndexKeywordsWithPositions& table = m_wordTable;
                table.Clear();
                const std::int32_t count = strings->GetCount();
                std::u16string word;
                for (std::int32_t k = 0; k < count; ++k) {
                    if (isCancelled()) {
                        cancelled = true;
                        break;
                    }
                    word.clear();
                    strings->GetItem(k, word);
                    IndexWord(table, value.fieldID, word, def->flags);
                }
                if (!cancelled) {
                    Flush(id, value.fieldID, table, operation, cancelled);
                }
            }
        }
        if (!cancelled) {
            m_info->MarkChanged();
            return id;
        }
    } catch (EDesktopIndexWriteError& e) {
        if (e.MaintainsIntegrity()) {
            try {
                m_documents->DeleteDocument(id);
                m_info->MarkChanged();
            } catch (...) {
                e.SetMaintainsIntegrity(false);
            }
        }
        throw;
    }
    // Cancelled after the document was written: its ID stays used and deleted.
    m_documents->DeleteDocument(id);
    m_info->MarkChanged();
    return -1;
}

void TDesktopIndexChunk::DeleteDocument(std::int32_t id) {
    CheckWritable();
    m_documents->DeleteDocument(id);
    m_info->MarkChanged();
}

// Both databases step by step: the files of a step are synced together and the folder once
// for the step's renames, before the next step that depends on them. The chunk's info under its
// transit name is the commit point.
void TDesktopIndexChunk::FirstPhase() {
    const std::string error = "Error: cannot sync the files of chunk \"" + m_chunkBase + "\"";
    TIndexFileSyncs syncs;
    m_documents->PreCommitWrite(syncs);
    m_keywords->PreCommitWrite(syncs);
    syncs.WaitOrRaise(error.c_str());
    m_documents->PreCommitHeaders(syncs);
    m_keywords->PreCommitHeaders(syncs);
    syncs.WaitOrRaise(error.c_str());
    TIndexFileSyncs::SyncFolderOrRaise(m_env, m_chunkBase, error.c_str());
    m_documents->PreCommitInfo();
    m_keywords->PreCommitInfo();
    TIndexFileSyncs::SyncFolderOrRaise(m_env, m_chunkBase, error.c_str());
    m_info->PreCommit();  // the commit point
}

void TDesktopIndexChunk::SecondPhase() {
    const std::string error = "Error: cannot sync the files of chunk \"" + m_chunkBase + "\"";
    TIndexFileSyncs syncs;
    m_documents->CommitHeaders(syncs);
    m_keywords->CommitHeaders(syncs);
    syncs.WaitOrRaise(error.c_str());
    TIndexFileSyncs::SyncFolderOrRaise(m_env, m_chunkBase, error.c_str());
    // A database's info committed while the chunk's is not yet, or the other way round, is
    // finished by the next opening either way: the databases' files are committed already.
    m_documents->CommitInfo();
    m_keywords->CommitInfo();
    m_info->Commit();
}

void TDesktopIndexChunk::Commit() {
    try {
        if (m_info->State() == 2) {
            FirstPhase();
        }
        if (m_info->State() == 1) {
            try {
                SecondPhase();
            } catch (const EDesktopIndexWriteError&) {
                // Past the commit point the commit is completed, never undone: once more at
                // once, else by the next opening.
                try {
                    SecondPhase();
                } catch (...) {
                    m_commitFailed = true;
                    throw;
                }
            }
            m_commitFailed = false;
        }
    } catch (EDesktopIndexWriteError& e) {
        e.SetMaintainsIntegrity(false);
        throw;
    }
}

void TDesktopIndexChunk::Rollback() {
    if (m_info->State() == 1) {
        // Past the commit point: finish the commit instead.
        Commit();
        return;
    }
    try {
        m_documents->Rollback();
        m_keywords->Rollback();
        m_info->Rollback();
    } catch (EDesktopIndexWriteError& e) {
        e.SetMaintainsIntegrity(false);
        throw;
    }
}

bool TDesktopIndexChunk::AddDataOfChunk(TDesktopIndexChunk& source, bool keepDeleted,
                                        const IIndexingCancel* operation, TDocIDMap* idMap) {
    CheckWritable();
    if (source.GetDocumentCount() == 0 && !(keepDeleted && source.GetDocumentIDCount() > 0)) {
        return true;
    }
    try {
        TDocIDMap local;
        TDocIDMap& map = idMap != nullptr ? *idMap : local;
        bool finished =
            m_documents->AddDocumentsOfDB(*source.m_documents, map, operation, keepDeleted);
        if (finished) {
            std::sort(map.begin(), map.end());
            finished = m_keywords->AddKeywordsOfDB(*source.m_keywords, &map, operation);
        }
        m_info->MarkChanged();
        return finished;
    } catch (EDesktopIndexWriteError& e) {
        e.SetMaintainsIntegrity(false);
        throw;
    } catch (const std::exception&) {
        throw EDesktopIndexWriteError(
            std::string("Error: unknown exception caught in TDesktopIndexChunk.AddDataOfChunk"),
            false);
    }
}

void TDesktopIndexChunk::BeginRead() {
    m_keywords->BeginRead();
    m_documents->BeginRead();
}

void TDesktopIndexChunk::EndRead() {
    m_documents->EndRead();
    m_keywords->EndRead();
}

bool TDesktopIndexChunk::QueryField(std::int32_t fieldID, const std::u16string& text,
                                    std::vector<std::int32_t>& documents, std::int32_t op) {
    documents.clear();
    TReadHold<TDesktopIndexKeywordsDB> read(*m_keywords);
    TKeywordPostings postings;
    if (!PrepareField(fieldID, text, op, false, postings)) {
        return false;
    }
    m_keywords->ReadPostingDocs(postings, documents, nullptr);
    return true;
}

bool TDesktopIndexChunk::PrepareField(std::int32_t fieldID, const std::u16string& text,
                                      std::int32_t op, bool withPositions,
                                      TKeywordPostings& postings) {
    postings.values.clear();
    postings.pending.clear();
    if (fieldID == kDocumentTextFieldID) {
        m_keywords->PrepareKeywordDocs(fieldID, platform::Utf16ToUtf8(text), withPositions ? 0 : op,
                                       postings);
        return true;
    }
    const TDesktopIndexCustomFieldDefinition* def = m_definitions->FindDefinition(fieldID);
    if (withPositions) {
        // Positions are kept for text keys only.
        if (def != nullptr && def->indexed && def->kind == kTextKind) {
            m_keywords->PrepareKeywordDocs(fieldID, platform::Utf16ToUtf8(text), 0, postings);
        }
        return true;
    }
    if (fieldID == kAbsentFieldID || def == nullptr || !def->indexed) {
        return true;
    }
    TLexiconKey key;
    if (!TDesktopIndexKeywordsDB::ParseFieldValue(text, def->kind, key)) {
        return false;
    }
    m_keywords->PrepareKeywordDocs(fieldID, key, op, postings);
    return true;
}

bool TDesktopIndexChunk::QueryFieldWithPositions(std::int32_t fieldID, const std::u16string& text,
                                                 TDocIDWithPositions& documents) {
    documents.clear();
    TReadHold<TDesktopIndexKeywordsDB> read(*m_keywords);
    TKeywordPostings postings;
    PrepareField(fieldID, text, 0, true, postings);
    std::vector<std::int32_t> ids;
    std::vector<std::uint32_t> positions;
    m_keywords->ReadPostingDocs(postings, ids, &positions);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        documents.emplace_back(ids[i], positions[i]);
    }
    return true;
}

void TDesktopIndexChunk::DeleteChunkFiles(platform::FileEnv& env, const std::string& folder,
                                          const std::string& chunkPrefix, bool withVersionFile,
                                          const std::string& keywordsPrefix,
                                          const std::string& documentsPrefix) {
    if (!IndexFiles::FolderExists(env, folder)) {
        return;
    }
    const std::string base = IndexFiles::IncludeTrailingDelimiter(folder) + chunkPrefix;
    TDesktopIndexDocumentsDB::DeleteDBFiles(env, folder, documentsPrefix);
    TDesktopIndexKeywordsDB::DeleteDBFiles(env, folder, keywordsPrefix);
    TDesktopIndexRecoverableFile::DeleteFiles(env, base + ".cif");
    if (withVersionFile) {
        TDesktopIndexRecoverableFile::DeleteFiles(env, base + ".cvf");
    }
}

}  // namespace IndexEngine
