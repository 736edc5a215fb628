#include "index/IndexChunk.h"

#include <algorithm>
#include <functional>

#include "Zem/EscapeString.h"
#include "index/IndexEncoding.h"
#include "index/IndexErrors.h"
#include "index/IndexFileSystem.h"
#include "index/IndexLocks.h"
#include "index/Stemmer.h"
#include "Zem/WideLowerCase.h"
#include "platform/Utf16.h"

namespace IndexEngine {

// ---- version file and keyword table ----

TDesktopIndexChunkVersionFile::TDesktopIndexChunkVersionFile(const std::string& name)
    : TDesktopIndexRecoverableFile(name, kPlainStreamClass) {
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
    const auto hash = static_cast<std::uint32_t>(std::hash<std::string_view>()(key));
    const std::size_t number =
        m_index
            .FindOrAppend(
                m_items, hash, [&](std::uint32_t i) { return m_items[i].key == key; },
                [&] { return Item{std::string(key), false, {}}; })
            .first;
    Item& item = m_items[number];
    if (withPosition) {
        item.hasPositions = true;
        item.positions.push_back(m_nextPosition++);
    }
}

std::vector<const TDesktopIndexKeywordsWithPositions::Item*>
TDesktopIndexKeywordsWithPositions::Sorted() const {
    std::vector<const Item*> sorted;
    sorted.reserve(m_items.size());
    for (const Item& item : m_items) {
        sorted.push_back(&item);
    }
    std::sort(sorted.begin(), sorted.end(),
              [](const Item* a, const Item* b) { return a->key < b->key; });
    return sorted;
}

// ---- the chunk ----

TDesktopIndexChunk::TDesktopIndexChunk(std::int32_t schema, TDesktopIndexStreamClass streamClass,
                                       const TDesktopIndexCustomFieldsDefinitionsList* definitions,
                                       const std::string& keywordsPrefix,
                                       const std::string& documentsPrefix,
                                       const std::string& chunkPrefix, const std::string& folder)
    : m_schema(schema),
      m_folder(folder),
      m_chunkBase(IndexFiles::IncludeTrailingDelimiter(folder) + chunkPrefix),
      m_definitions(definitions) {
    const bool existed = IndexFiles::FolderExists(folder);
    if (!IndexFiles::ForceFolders(folder) || !IndexFiles::FolderExists(folder)) {
        throw EDesktopIndexFolderError(vcl::FormatText(
            "Error: cannot force folder \"%s\" to exist for chunk", folder.c_str()));
    }
    {
        TDesktopIndexChunkVersionFile versionFile(m_chunkBase + ".cvf");
        if (versionFile.State() == 1) {
            versionFile.Commit();
        }
        if (versionFile.version != kChunkFormatVersion || versionFile.schema != schema) {
            if (existed) {
                DeleteChunkFiles(folder, chunkPrefix, false, keywordsPrefix, documentsPrefix);
                m_wasReset = true;
            }
            versionFile.version = kChunkFormatVersion;
            versionFile.schema = schema;
            versionFile.MarkChanged();
            versionFile.PreCommit();
            versionFile.Commit();
        }
    }
    m_documents = std::make_unique<TDesktopIndexDocumentsDB>(folder, streamClass, documentsPrefix);
    m_keywords = std::make_unique<TDesktopIndexKeywordsDB>(folder, streamClass, keywordsPrefix);
    m_info = std::make_unique<TDesktopIndexEmptyRecoverableFile>(m_chunkBase + ".cif");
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

void TDesktopIndexChunk::IndexWord(TDesktopIndexKeywordsWithPositions& table, std::int32_t fieldID,
                                   std::u16string word, std::uint32_t flags) {
    if (word.empty() || (fieldID == kDocumentTextFieldID &&
                         word.size() > static_cast<std::size_t>(kMaxContentWordLength))) {
        return;
    }
    if ((flags & kFlagKeepCase) != 0) {
        // kept as it is
    } else if ((flags & kFlagLowerCaseOnly) != 0) {
        word = Zem::WideLowerCase(word);
    } else {
        Zem::FoldWideString(word);
    }
    const bool positions = (flags & kFlagPositions) != 0;
    switch (flags & kWordModeMask) {
        case kWordModeExact:
            table.Add(platform::Utf16ToUtf8(word), positions);
            if ((flags & kFlagShortPrefixes) != 0 && word[0] < 0x80) {
                table.Add(platform::Utf16ToUtf8(word.substr(0, 1)) + "*", false);
                if (word.size() > 1 && word[1] < 0x80) {
                    table.Add(platform::Utf16ToUtf8(word.substr(0, 2)) + "*", false);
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
    for (const TDesktopIndexKeywordsWithPositions::Item* item : table.Sorted()) {
        if (operation != nullptr && operation->IsCancelled()) {
            cancelled = true;
            return;
        }
        if (item->hasPositions) {
            m_keywords->AddKeywordWithPositions(documentID, item->positions, item->key, fieldID);
        } else {
            m_keywords->AddKeyword(documentID, fieldID, item->key);
        }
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
            TDesktopIndexKeywordsWithPositions table;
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
                TDesktopIndexKeywordsWithPositions table;
                const std::int32_t count = strings->GetCount();
                for (std::int32_t k = 0; k < count; ++k) {
                    if (isCancelled()) {
                        cancelled = true;
                        break;
                    }
                    std::u16string word;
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

void TDesktopIndexChunk::SecondPhase() {
    m_documents->Commit();
    m_keywords->Commit();
    m_info->Commit();
}

void TDesktopIndexChunk::Commit() {
    try {
        if (m_info->State() == 2) {
            m_documents->PreCommit();
            m_keywords->PreCommit();
            m_info->PreCommit();  // the commit point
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

void TDesktopIndexChunk::DeleteChunkFiles(const std::string& folder, const std::string& chunkPrefix,
                                          bool withVersionFile, const std::string& keywordsPrefix,
                                          const std::string& documentsPrefix) {
    if (!IndexFiles::FolderExists(folder)) {
        return;
    }
    const std::string base = IndexFiles::IncludeTrailingDelimiter(folder) + chunkPrefix;
    TDesktopIndexDocumentsDB::DeleteDBFiles(folder, documentsPrefix);
    TDesktopIndexKeywordsDB::DeleteDBFiles(folder, keywordsPrefix);
    TDesktopIndexRecoverableFile::DeleteFiles(base + ".cif");
    if (withVersionFile) {
        TDesktopIndexRecoverableFile::DeleteFiles(base + ".cvf");
    }
}

}  // namespace IndexEngine
