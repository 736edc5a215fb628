#include "index/KeywordsDB.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "Zem/BitsReaderWriter.h"
#include "platform/Locale.h"
#include "index/CustomFieldClause.h"
#include "index/CustomFields.h"
#include "index/IndexEncoding.h"
#include "index/IndexErrors.h"
#include "index/IndexFileSystem.h"
#include "index/IndexLocks.h"
#include "platform/Utf16.h"

namespace IndexEngine {

namespace {

constexpr std::uint32_t kPositionsFlag = 0x80000000u;
constexpr std::uint32_t kNoPositions = 1;
constexpr std::int32_t kBlockHeaderSize = 8;
constexpr std::int32_t kMaxBlockSize = 65536;

using ReadHold = TReadHold<Zem::IZemReadWriteSyncEx>;
using WriteHold = TWriteHold<Zem::IZemReadWriteSyncEx>;

class SemaphoreHold {
public:
    explicit SemaphoreHold(Zem::TZemSimpleSemaphore& semaphore) : m_semaphore(semaphore) {
        m_semaphore.Wait();
    }
    ~SemaphoreHold() { m_semaphore.Release(1); }

private:
    Zem::TZemSimpleSemaphore& m_semaphore;
};

std::string KeyText(const TLexiconKey& key) {
    if (const auto* s = std::get_if<std::string>(&key)) {
        return *s;
    }
    if (const auto* i = std::get_if<std::int32_t>(&key)) {
        return std::to_string(*i);
    }
    return vcl::FormatText("%g", std::get<TLexiconDate>(key).days);
}

bool TryParseInt32(const std::string& text, std::int32_t& value) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    std::int64_t result = 0;
    std::size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        result = result * 10 + (text[i] - '0');
        if (result > 2147483648LL) {
            return false;
        }
    }
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    if (digits == 0 || i != text.size()) {
        return false;
    }
    result = negative ? -result : result;
    if (result > 2147483647LL) {
        return false;
    }
    value = static_cast<std::int32_t>(result);
    return true;
}

// A memory stream over a fixed buffer, for decoding inline position codes.
class TBufferStream : public vcl::TCustomMemoryStream {
public:
    TBufferStream(void* memory, std::int64_t size) { SetPointer(memory, size); }
    std::int32_t Write(const void*, std::int32_t) override { return 0; }
};

}  // namespace

double UtcToLocalDateTime(double utc) {
    const double seconds = (utc - 25569.0) * 86400.0;
    if (!(seconds > -9.0e15 && seconds < 9.0e15)) {
        return utc;
    }
    std::time_t t = static_cast<std::time_t>(std::floor(seconds));
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) {
        return utc;
    }
    return utc + static_cast<double>(local.tm_gmtoff) / 86400.0;
}

std::int32_t TDesktopIndexLexiconValueList::QueryInterface(const void*, void** object) {
    *object = this;
    return 0;
}

std::int32_t TDesktopIndexLexiconValueList::Reserve(std::int32_t count) {
    if (count > 0) {
        values.reserve(values.size() + static_cast<std::size_t>(count));
    }
    return 1;
}

std::int32_t TDesktopIndexLexiconValueList::Add(const void* value) {
    const auto* bytes = static_cast<const std::uint8_t*>(value);
    TLexiconValue v;
    for (int i = 0; i < 5; ++i) {
        v.words[i] = static_cast<std::uint32_t>(GetInt32(bytes + 4 * i));
    }
    values.push_back(v);
    return 1;
}

TDesktopIndexKeywordsDB::TDesktopIndexKeywordsDB(const std::string& folder,
                                                 TDesktopIndexStreamClass streamClass,
                                                 const std::string& prefix)
    : m_base(IndexFiles::IncludeTrailingDelimiter(folder) + prefix),
      m_lock(new Zem::TReadWriteSemaphore()),
      m_lexiconSemaphore(std::make_unique<Zem::TZemSimpleSemaphore>(true)) {
    if (!IndexFiles::ForceFolders(folder)) {
        throw EDesktopIndexFolderError(vcl::FormatText(
            "Error: cannot force folder \"%s\" to exist for keywords DB", folder.c_str()));
    }
    m_lexicon = LexiconLibrary::Create(m_base + ".ksb", m_base + ".kib", m_base + ".kdb", 0x80000,
                                       0x20000, 0x20000);
    try {
        m_docLists =
            std::make_unique<TOpenAlwaysFileDesktopIndexDataFile>(m_base + ".kdl", streamClass);
        m_positions = std::make_unique<TOpenAlwaysFileDesktopIndexDataFile>(m_base + ".kpf",
                                                                            kPlainStreamClass);
        m_info = std::make_unique<TDesktopIndexEmptyRecoverableFile>(m_base + ".kif");
    } catch (...) {
        LexiconLibrary::Destroy(m_lexicon);
        throw;
    }
}

TDesktopIndexKeywordsDB::~TDesktopIndexKeywordsDB() {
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

std::uint32_t TDesktopIndexKeywordsDB::CodePositions(const TDesktopIndexPositionsList& positions) {
    if (positions.empty()) {
        return kNoPositions;
    }
    vcl::TMemoryStream stream;
    std::int32_t bits = 0;
    {
        Zem::TBitsReaderWriter writer(&stream, false);
        std::vector<std::uint32_t> values(positions.begin(), positions.end());
        bits = Zem::EliasDeltaEncodeList(values.data(), static_cast<std::int32_t>(values.size()),
                                         writer, 0, true, false);
    }
    const auto* bytes = static_cast<const std::uint8_t*>(stream.Memory());
    const std::int64_t size = stream.GetSize();
    if (bits <= 31) {
        std::uint8_t four[4] = {0, 0, 0, 0};
        std::memcpy(four, bytes, static_cast<std::size_t>(std::min<std::int64_t>(size, 4)));
        std::uint32_t value = (static_cast<std::uint32_t>(four[0]) << 24) |
                              (static_cast<std::uint32_t>(four[1]) << 16) |
                              (static_cast<std::uint32_t>(four[2]) << 8) | four[3];
        return value | 1u;
    }
    std::int32_t at = 0;
    {
        m_positions->Lock();
        at = m_positions->DataSize();
        try {
            m_positions->WriteAt(bytes, at, static_cast<std::int32_t>(size));
        } catch (...) {
            m_positions->Unlock();
            throw;
        }
        m_positions->Unlock();
    }
    return static_cast<std::uint32_t>(at) * 2u;
}

void TDesktopIndexKeywordsDB::ReadPositions(std::uint32_t positionsValue,
                                            TDesktopIndexPositionsList& positions) {
    positions.clear();
    if (positionsValue == kNoPositions) {
        return;
    }
    auto decode = [&](vcl::TStream& stream, std::int64_t availableBytes) {
        Zem::TBitsReaderWriter reader(&stream, false);
        try {
            Zem::EliasDeltaDecodeList(
                reader, 0, true, false,
                [&](std::uint32_t count) {
                    // Each position takes at least one bit.
                    if (static_cast<std::int64_t>(count) > availableBytes * 8) {
                        Damaged("a position list is longer than its file");
                    }
                    positions.reserve(count);
                },
                [&](std::uint32_t value) {
                    positions.push_back(static_cast<std::int32_t>(value));
                });
        } catch (const EDesktopIndexFileError&) {
            throw;
        } catch (const std::exception&) {
            Damaged("a position list does not decode");
        }
    };
    if ((positionsValue & 1u) != 0) {
        std::uint8_t four[4] = {static_cast<std::uint8_t>(positionsValue >> 24),
                                static_cast<std::uint8_t>(positionsValue >> 16),
                                static_cast<std::uint8_t>(positionsValue >> 8),
                                static_cast<std::uint8_t>(positionsValue)};
        TBufferStream stream(four, 4);
        decode(stream, 4);
        return;
    }
    ReadHold read(*m_lock);
    const std::int64_t at = positionsValue / 2;
    m_positions->Lock();
    try {
        if (at >= m_positions->DataSize()) {
            Damaged("a position list lies outside its file");
        }
        m_positions->Seek(at, vcl::TSeekOrigin::soBeginning);
        decode(*m_positions, m_positions->DataSize() - at);
    } catch (...) {
        m_positions->Unlock();
        throw;
    }
    m_positions->Unlock();
}

void TDesktopIndexKeywordsDB::AppendToBlocks(TLexiconValue& value,
                                             const std::vector<std::uint32_t>& words,
                                             std::int32_t entrySize) {
    const std::int32_t wordsPerEntry = entrySize / 4;
    std::size_t next = 0;
    std::vector<std::uint8_t> bytes;
    while (next < words.size()) {
        const std::int32_t position = static_cast<std::int32_t>(value.words[1]);
        const std::int32_t size = static_cast<std::int32_t>(value.words[2]);
        const std::int32_t used = static_cast<std::int32_t>(value.words[3]);
        const std::size_t remaining = (words.size() - next) / wordsPerEntry;
        if (position >= 0 && used < size) {
            // Fill the newest block.
            const std::size_t count =
                std::min(static_cast<std::size_t>((size - used) / entrySize), remaining);
            bytes.assign(count * entrySize, 0);
            for (std::size_t i = 0; i < count * wordsPerEntry; ++i) {
                PutInt32(&bytes[i * 4], static_cast<std::int32_t>(words[next + i]));
            }
            m_docLists->WriteAt(bytes.data(), static_cast<std::int64_t>(position) + used,
                                static_cast<std::int32_t>(bytes.size()));
            value.words[3] =
                static_cast<std::uint32_t>(used + static_cast<std::int32_t>(bytes.size()));
            next += count * wordsPerEntry;
            continue;
        }
        // A new block at the end of the file, written whole in one go: its header, the entries
        // that fit and zeros after them.
        std::int64_t newSize =
            std::max<std::int64_t>(2LL * (position < 0 ? 0 : size), 8LL * entrySize);
        newSize = std::min<std::int64_t>(newSize, kMaxBlockSize);
        newSize = std::max<std::int64_t>(
            newSize, static_cast<std::int64_t>(remaining) * entrySize + kBlockHeaderSize);
        const std::size_t count =
            std::min(static_cast<std::size_t>((newSize - kBlockHeaderSize) / entrySize), remaining);
        bytes.assign(static_cast<std::size_t>(newSize), 0);
        PutInt32(bytes.data(), position < 0 ? -1 : position);
        PutInt32(bytes.data() + 4, position < 0 ? 0 : size);
        for (std::size_t i = 0; i < count * wordsPerEntry; ++i) {
            PutInt32(&bytes[kBlockHeaderSize + i * 4], static_cast<std::int32_t>(words[next + i]));
        }
        const std::int32_t at = m_docLists->DataSize();
        m_docLists->WriteAt(bytes.data(), at, static_cast<std::int32_t>(newSize));
        value.words[1] = static_cast<std::uint32_t>(at);
        value.words[2] = static_cast<std::uint32_t>(newSize);
        value.words[3] = static_cast<std::uint32_t>(kBlockHeaderSize + count * entrySize);
        next += count * wordsPerEntry;
    }
}

void TDesktopIndexKeywordsDB::AddEntries(std::int32_t fieldID, const TLexiconKey& key,
                                         const std::vector<Entry>& entries, bool withPositions) {
    WriteHold write(*m_lock);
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
    auto cancel = [&]() {
        if (update != nullptr) {
            LexiconLibrary::CancelUpdate(m_lexicon, update);
            update = nullptr;
        }
    };
    if (!exists) {
        if (withPositions) {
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
    const bool keyHasPositions = (value.words[0] & kPositionsFlag) != 0;
    const std::int32_t capacity = keyHasPositions ? 2 : 4;
    const std::int32_t count = static_cast<std::int32_t>(value.words[0] & ~kPositionsFlag);
    const bool inlineForm = count <= capacity;
    const std::int32_t lastID = static_cast<std::int32_t>(
        inlineForm ? value.words[keyHasPositions ? 3 : 4] : value.words[4]);
    std::size_t first = 0;
    std::vector<std::uint32_t> words;
    try {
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
            std::copy(words.begin(), words.end(), value.words + 1 + count * wordsPerEntry);
        } else {
            std::vector<std::uint32_t> all;
            if (inlineForm && count > 0) {
                all.assign(value.words + 1, value.words + 1 + count * wordsPerEntry);
            }
            if (inlineForm) {
                value.words[1] = 0xFFFFFFFFu;
                value.words[2] = 0;
                value.words[3] = 0;
                value.words[4] = 0xFFFFFFFFu;
            }
            all.insert(all.end(), words.begin(), words.end());
            AppendToBlocks(value, all, keyHasPositions ? 8 : 4);
        }
        value.words[0] =
            (value.words[0] & kPositionsFlag) | static_cast<std::uint32_t>(count + added);
        const std::uint32_t last = static_cast<std::uint32_t>(entries.back().id);
        if (count + added <= capacity) {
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
}

void TDesktopIndexKeywordsDB::AddKeyword(std::int32_t documentID, std::int32_t fieldID,
                                         const TLexiconKey& key) {
    TLexiconKey local = key;
    if (auto* d = std::get_if<TLexiconDate>(&local)) {
        d->days = UtcToLocalDateTime(d->days);
    }
    AddEntries(fieldID, local, {Entry{documentID, nullptr, kNoPositions}}, false);
}

void TDesktopIndexKeywordsDB::AddKeywordWithPositions(std::int32_t documentID,
                                                      const TDesktopIndexPositionsList& positions,
                                                      const TLexiconKey& key,
                                                      std::int32_t fieldID) {
    TLexiconKey local = key;
    if (auto* d = std::get_if<TLexiconDate>(&local)) {
        d->days = UtcToLocalDateTime(d->days);
    }
    AddEntries(fieldID, local, {Entry{documentID, &positions, kNoPositions}}, true);
}

void TDesktopIndexKeywordsDB::AddKeywordDocs(const std::vector<std::int32_t>& documentIDs,
                                             const TLexiconKey& key, std::int32_t fieldID) {
    std::vector<Entry> entries;
    entries.reserve(documentIDs.size());
    for (std::int32_t id : documentIDs) {
        entries.push_back(Entry{id, nullptr, kNoPositions});
    }
    AddEntries(fieldID, key, entries, false);
}

void TDesktopIndexKeywordsDB::AddKeywordDocsWithPositions(
    const std::vector<std::pair<std::int32_t, TDesktopIndexPositionsList>>& documents,
    const TLexiconKey& key, std::int32_t fieldID) {
    std::vector<Entry> entries;
    entries.reserve(documents.size());
    for (const auto& [id, positions] : documents) {
        entries.push_back(Entry{id, positions.empty() ? nullptr : &positions, kNoPositions});
    }
    AddEntries(fieldID, key, entries, true);
}

void TDesktopIndexKeywordsDB::ReadEntries(const TLexiconValue& value,
                                          TDocIDWithPositions& entries) {
    const bool withPositions = (value.words[0] & kPositionsFlag) != 0;
    const std::int64_t count = value.words[0] & ~kPositionsFlag;
    const std::int32_t capacity = withPositions ? 2 : 4;
    if (count <= capacity) {
        for (std::int64_t i = 0; i < count; ++i) {
            if (withPositions) {
                entries.emplace_back(static_cast<std::int32_t>(value.words[1 + 2 * i]),
                                     value.words[2 + 2 * i]);
            } else {
                entries.emplace_back(static_cast<std::int32_t>(value.words[1 + i]), kNoPositions);
            }
        }
        return;
    }
    const std::int32_t entrySize = withPositions ? 8 : 4;
    std::int64_t position = static_cast<std::int32_t>(value.words[1]);
    std::int64_t size = static_cast<std::int32_t>(value.words[2]);
    std::int64_t used = static_cast<std::int32_t>(value.words[3]);
    std::int64_t read = 0;
    const std::int64_t fileSize = m_docLists->DataSize();
    std::vector<std::uint8_t> block;
    while (position >= 0 && size != 0) {
        if (size < kBlockHeaderSize ||
            size > std::max<std::int64_t>(kMaxBlockSize, count * entrySize + 8) ||
            position + size > fileSize || used < kBlockHeaderSize || used > size ||
            (used - kBlockHeaderSize) % entrySize != 0) {
            Damaged("a document block lies outside the file");
        }
        block.resize(static_cast<std::size_t>(size));
        m_docLists->ReadAt(block.data(), position, static_cast<std::int32_t>(size));
        const std::int64_t n = (used - kBlockHeaderSize) / entrySize;
        if (read + n > count) {
            Damaged("a keyword holds more documents than its count");
        }
        for (std::int64_t i = 0; i < n; ++i) {
            const std::uint8_t* e = block.data() + kBlockHeaderSize + i * entrySize;
            entries.emplace_back(GetInt32(e), withPositions
                                                  ? static_cast<std::uint32_t>(GetInt32(e + 4))
                                                  : kNoPositions);
        }
        read += n;
        const std::int64_t previous = GetInt32(block.data());
        const std::int64_t previousSize = GetInt32(block.data() + 4);
        // Blocks are appended, so the chain runs strictly backwards; anything else is damage.
        if (previous >= position) {
            Damaged("a document block chain does not run backwards");
        }
        position = previous;
        size = previousSize;
        used = previousSize;
    }
    if (read != count) {
        Damaged("a keyword's blocks hold another number of documents than its count");
    }
}

void TDesktopIndexKeywordsDB::Lookup(std::int32_t fieldID, const TLexiconKey& key, std::int32_t op,
                                     TDesktopIndexLexiconValueList& values) {
    using LexiconLibrary::TLookup;
    static const TLookup kLookups[] = {
        TLookup::kFind,   TLookup::kNotEqual,      TLookup::kLower, TLookup::kLowerOrEqual,
        TLookup::kHigher, TLookup::kHigherOrEqual, TLookup::kPrefix};
    if (op < 0 || op > 6) {
        return;
    }
    SemaphoreHold hold(*m_lexiconSemaphore);
    LexiconLibrary::Find(m_lexicon, kLookups[op], fieldID, key, &values);
}

void TDesktopIndexKeywordsDB::FindKeywordDocs(std::int32_t fieldID, const TLexiconKey& key,
                                              std::int32_t op,
                                              std::vector<std::int32_t>& documents) {
    ReadHold read(*m_lock);
    TDesktopIndexLexiconValueList values;
    Lookup(fieldID, key, op, values);
    TDocIDWithPositions entries;
    for (const TLexiconValue& value : values.values) {
        entries.clear();
        ReadEntries(value, entries);
        for (const auto& entry : entries) {
            documents.push_back(entry.first);
        }
    }
}

void TDesktopIndexKeywordsDB::FindKeywordDocsWithPositions(std::int32_t fieldID,
                                                           const TLexiconKey& key, std::int32_t op,
                                                           TDocIDWithPositions& documents,
                                                           bool acceptWithoutPositions) {
    ReadHold read(*m_lock);
    TDesktopIndexLexiconValueList values;
    Lookup(fieldID, key, op, values);
    TDocIDWithPositions entries;
    for (const TLexiconValue& value : values.values) {
        entries.clear();
        ReadEntries(value, entries);
        for (const auto& entry : entries) {
            if (entry.second != kNoPositions || acceptWithoutPositions) {
                documents.push_back(entry);
            }
        }
    }
}

bool TDesktopIndexKeywordsDB::TryGetKeywordCount(std::int32_t& count) {
    count = 0;
    if (!m_lock->TryBeginRead()) {
        return false;
    }
    bool ok = false;
    if (m_lexiconSemaphore->TryWait()) {
        try {
            count = LexiconLibrary::GetCount(m_lexicon);
            ok = true;
        } catch (...) {
            ok = false;
        }
        m_lexiconSemaphore->Release(1);
    }
    m_lock->EndRead();
    return ok;
}

bool TDesktopIndexKeywordsDB::ParseFieldValue(const std::u16string& text, std::uint8_t kind,
                                              TLexiconKey& value) {
    switch (kind) {
        case kTextKind:
            value = platform::Utf16ToUtf8(text);
            return true;
        case kIntegerKind: {
            std::int32_t number = 0;
            if (!TryParseInt32(platform::WideToAnsi(text), number)) {
                return false;
            }
            value = number;
            return true;
        }
        case kDateKind: {
            double date = 0;
            if (!ParseQueryDate(platform::WideToAnsi(text), date)) {
                return false;
            }
            value = TLexiconDate{date};
            return true;
        }
        default:
            return false;
    }
}

bool TDesktopIndexKeywordsDB::AddKeywordsOfDB(TDesktopIndexKeywordsDB& source,
                                              const TDocIDMap* idMap,
                                              const IIndexingCancel* operation) {
    WriteHold write(*m_lock);
    ReadHold read(*source.m_lock);
    bool insideAdd = false;
    bool iterating = false;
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
                std::sort(entries.begin(), entries.end());
                insideAdd = true;
                if ((value.words[0] & kPositionsFlag) != 0) {
                    std::vector<std::pair<std::int32_t, TDesktopIndexPositionsList>> documents;
                    documents.reserve(entries.size());
                    for (const auto& [id, coded] : entries) {
                        TDesktopIndexPositionsList positions;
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
            SemaphoreHold hold(*source.m_lexiconSemaphore);
            atEnd = LexiconLibrary::IterationNext(source.m_lexicon);
            if (!atEnd) {
                LexiconLibrary::IterationGetCurrent(source.m_lexicon, fieldID, key, value);
            }
        }
        finish();
    } catch (const EDesktopIndexWriteError&) {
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

void TDesktopIndexKeywordsDB::PreCommit() {
    WriteHold write(*m_lock);
    try {
        LexiconLibrary::PreCommit(m_lexicon);
        m_docLists->PreCommit();
        m_positions->PreCommit();
        m_info->PreCommit();
    } catch (const std::exception&) {
        throw EDesktopIndexDiskWriteError(
            std::string("Error: an error occured during keywords DB's PreCommit phase"), false);
    }
}

void TDesktopIndexKeywordsDB::Commit() {
    WriteHold write(*m_lock);
    if (m_info->State() != 1) {
        return;
    }
    try {
        LexiconLibrary::Commit(m_lexicon);
        m_docLists->Commit();
        m_positions->Commit();
        m_info->Commit();
    } catch (const std::exception&) {
        throw EDesktopIndexDiskWriteError(
            std::string("Error: an error occured during keywords DB's Commit phase"), false);
    }
}

void TDesktopIndexKeywordsDB::Rollback() {
    WriteHold write(*m_lock);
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

void TDesktopIndexKeywordsDB::DeleteDBFiles(const std::string& folder, const std::string& prefix) {
    if (!IndexFiles::FolderExists(folder)) {
        return;
    }
    const std::string base = IndexFiles::IncludeTrailingDelimiter(folder) + prefix;
    for (const char* ext : {".ksb", ".kib", ".kdb", ".kdl", ".kpf", ".kif", ".kdi"}) {
        const std::string name = base + ext;
        if (IndexFiles::FileExists(name) && !IndexFiles::DeleteFile(name)) {
            throw EDesktopIndexFileError(vcl::FormatText(
                "Error: cannot cleanup file \"%s\" for keywords DB in folder \"%s\" with prefix "
                "\"%s\"",
                name.c_str(), folder.c_str(), prefix.c_str()));
        }
    }
    // The ".kif" marker's temporary and transit names.
    TDesktopIndexRecoverableFile::DeleteFiles(base + ".kif");
}

}  // namespace IndexEngine
