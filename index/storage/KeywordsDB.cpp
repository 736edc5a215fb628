#include "index/KeywordsDB.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <optional>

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

namespace {

constexpr std::uint32_t kPositionsFlag = 0x80000000u;
constexpr std::int32_t kBlockHeaderSize = 8;
constexpr std::int32_t kMaxBlockSize = 65536;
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

// The place of a block-form value's newest block: position, size and bytes used.
struct TBlockPlace {
    std::int64_t position, size, used;
};
TBlockPlace NewestBlock(const TLexiconValue& value) {
    return TBlockPlace{static_cast<std::int32_t>(value.words[1]),
                       static_cast<std::int32_t>(value.words[2]),
                       static_cast<std::int32_t>(value.words[3])};
}

bool IsBlockForm(const TLexiconValue& value) {
    const bool withPositions = (value.words[0] & kPositionsFlag) != 0;
    return (value.words[0] & ~kPositionsFlag) > (withPositions ? 2u : 4u);
}

// Bytes of the document lists: a short piece is copied out of the file's view where it holds it
// (a search reads many small blocks: a copy costs less than a read call each; the view reads a
// page that is not in memory yet alone), a longer one is read from the file in one call.
constexpr std::int32_t kViewReadLimit = 16384;
void ReadDocListBytes(TDesktopIndexDataFile& file, const TDesktopIndexDataView* view, void* buffer,
                      std::int64_t position, std::int32_t count) {
    if (view == nullptr || count > kViewReadLimit || !view->Read(buffer, position, count)) {
        file.ReadAt(buffer, position, count);
    }
}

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
    const std::vector<std::uint8_t>& bytes = m_codeBuffer;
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
    m_positionsTail.clear();
}

bool TDesktopIndexKeywordsDB::DecodePositions(const std::uint8_t* bytes, std::size_t size,
                                              std::int64_t availableBytes,
                                              TDesktopIndexPositionsList& positions) const {
    positions.clear();
    TDeltaCodeReader reader(bytes, size);
    try {
        const std::uint32_t count = reader.Code();
        // Each position takes at least one bit.
        if (static_cast<std::int64_t>(count) > availableBytes * 8) {
            Damaged("a position list is longer than its file");
        }
        positions.reserve(count);
        std::uint32_t previous = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t code = reader.Code();
            const std::uint32_t value = i == 0 ? code - 1 : previous + code;
            positions.push_back(static_cast<std::int32_t>(value));
            previous = value;
        }
    } catch (const TCodesCutShort&) {
        return false;
    } catch (const Zem::EEliasDeltaCodesError&) {
        Damaged("a position list does not decode");
    }
    return true;
}

namespace {

// A prefetched list is read with this many bytes after its start; longer ones are read again.
constexpr std::int64_t kPrefetchListBytes = 64;
constexpr std::int64_t kPrefetchGap = 4096;
constexpr std::int64_t kMaxPrefetchSpan = 1 << 20;

}  // namespace

void TDesktopIndexKeywordsDB::PrefetchPositions(std::vector<std::uint32_t> values,
                                                TPositionsPrefetch& prefetch) {
    prefetch.m_starts.clear();
    prefetch.m_ends.clear();
    prefetch.m_at.clear();
    prefetch.m_bytes.clear();
    TFileLockHold<TOpenAlwaysFileDesktopIndexDataFile> lock(*m_positions);
    const std::int64_t fileSize = m_positions->DataSize();
    prefetch.m_fileSize = fileSize;
    std::vector<std::int64_t> offsets;
    offsets.reserve(values.size());
    for (std::uint32_t value : values) {
        if (value != kNoPositions && (value & 1u) == 0 && value / 2 < fileSize) {
            offsets.push_back(value / 2);
        }
    }
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    for (std::size_t i = 0; i < offsets.size();) {
        const std::int64_t start = offsets[i];
        std::int64_t end = std::min(start + kPrefetchListBytes, fileSize);
        std::size_t j = i + 1;
        for (; j < offsets.size() && offsets[j] <= end + kPrefetchGap &&
               offsets[j] + kPrefetchListBytes - start <= kMaxPrefetchSpan;
             ++j) {
            end = std::max(end, std::min(offsets[j] + kPrefetchListBytes, fileSize));
        }
        const std::size_t at = prefetch.m_bytes.size();
        prefetch.m_bytes.resize(at + static_cast<std::size_t>(end - start));
        m_positions->ReadAt(prefetch.m_bytes.data() + at, start,
                            static_cast<std::int32_t>(end - start));
        prefetch.m_starts.push_back(start);
        prefetch.m_ends.push_back(end);
        prefetch.m_at.push_back(at);
        i = j;
    }
}

void TDesktopIndexKeywordsDB::ReadPositions(std::uint32_t positionsValue,
                                            const TPositionsPrefetch& prefetch,
                                            TDesktopIndexPositionsList& positions) {
    if (positionsValue != kNoPositions && (positionsValue & 1u) == 0) {
        const std::int64_t at = positionsValue / 2;
        const auto span = std::upper_bound(prefetch.m_starts.begin(), prefetch.m_starts.end(), at);
        if (span != prefetch.m_starts.begin()) {
            const auto k = static_cast<std::size_t>(span - prefetch.m_starts.begin() - 1);
            if (at < prefetch.m_ends[k] &&
                DecodePositions(
                    prefetch.m_bytes.data() + prefetch.m_at[k] + (at - prefetch.m_starts[k]),
                    static_cast<std::size_t>(prefetch.m_ends[k] - at), prefetch.m_fileSize - at,
                    positions)) {
                return;
            }
        }
    }
    ReadPositions(positionsValue, positions, true);
}

void TDesktopIndexKeywordsDB::ReadPositions(std::uint32_t positionsValue,
                                            TDesktopIndexPositionsList& positions, bool readHeld) {
    positions.clear();
    if (positionsValue == kNoPositions) {
        return;
    }
    auto decode = [&](const std::uint8_t* bytes, std::size_t size, std::int64_t availableBytes) {
        return DecodePositions(bytes, size, availableBytes, positions);
    };
    if ((positionsValue & 1u) != 0) {
        const std::uint8_t four[4] = {static_cast<std::uint8_t>(positionsValue >> 24),
                                      static_cast<std::uint8_t>(positionsValue >> 16),
                                      static_cast<std::uint8_t>(positionsValue >> 8),
                                      static_cast<std::uint8_t>(positionsValue)};
        if (!decode(four, 4, 4)) {
            Damaged("a position list does not decode");
        }
        return;
    }
    std::optional<ReadHold> read;
    if (!readHeld) {
        read.emplace(*m_lock);
    }
    const std::int64_t at = positionsValue / 2;
    const std::int64_t fileSize = m_positions->DataSize();
    if (at >= fileSize) {
        // A list in the tail not written to the file yet.
        const std::int64_t offset = at - fileSize;
        const std::int64_t available = static_cast<std::int64_t>(m_positionsTail.size()) - offset;
        if (available <= 0 || !decode(m_positionsTail.data() + offset,
                                      static_cast<std::size_t>(available), available)) {
            Damaged("a position list lies outside its file");
        }
        return;
    }
    // Most lists are short: read a little (into a buffer on the stack), and more only when the
    // codes run past it.
    std::uint8_t small[64];
    std::vector<std::uint8_t> large;
    for (std::int64_t want = sizeof small;; want *= 4) {
        std::int64_t available = 0;
        std::uint8_t* bytes = small;
        m_positions->Lock();
        try {
            available = m_positions->DataSize() - at;
            if (available <= 0) {
                Damaged("a position list lies outside its file");
            }
            want = std::min(want, available);
            if (want > static_cast<std::int64_t>(sizeof small)) {
                large.resize(static_cast<std::size_t>(want));
                bytes = large.data();
            }
            m_positions->ReadAt(bytes, at, static_cast<std::int32_t>(want));
        } catch (...) {
            m_positions->Unlock();
            throw;
        }
        m_positions->Unlock();
        if (decode(bytes, static_cast<std::size_t>(want), available)) {
            return;
        }
        if (want >= available) {
            Damaged("a position list does not decode");
        }
    }
}

std::int64_t TDesktopIndexKeywordsDB::DocListsEnd() const {
    return static_cast<std::int64_t>(m_docLists->DataSize()) +
           static_cast<std::int64_t>(m_docListsTail.size());
}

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
    if (m_docListsTail.capacity() > kDocListsTailBytes) {
        m_docListsTail.shrink_to_fit();
    }
}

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
        std::uint8_t* block = m_docListsTail.data() + tailAt;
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
    if (m_docListsTail.size() >= kDocListsTailBytes) {
        WriteDocListsTail();
    }
}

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
    std::vector<std::uint32_t>& words = m_entryWords;
    words.clear();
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
            std::vector<std::uint32_t>& all = m_blockWords;
            all.clear();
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
    Changed();
}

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
    FlushPending();
    WriteHold write(*m_lock);
    std::vector<Entry> entries;
    entries.reserve(documentIDs.size());
    for (std::int32_t id : documentIDs) {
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
        entries.push_back(Entry{id, positions.empty() ? nullptr : &positions, kNoPositions});
    }
    AddEntries(fieldID, key, entries, true);
    WriteGatheredBlocks();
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
    auto [position, size, used] = NewestBlock(value);
    std::int64_t read = 0;
    const std::int64_t fileSize = m_docLists->DataSize();
    // The count is checked against the blocks as they are read: room for no more than the file
    // can hold.
    entries.reserve(entries.size() +
                    static_cast<std::size_t>(std::min(count, fileSize / entrySize + 1)));
    std::vector<std::uint8_t> block;
    const std::shared_ptr<const TDesktopIndexDataView> view = m_docLists->View(true);
    // Where each block's entries start: the blocks come newest first, each in ascending order.
    std::vector<std::size_t> segments;
    const std::size_t firstEntry = entries.size();
    while (position >= 0 && size != 0) {
        segments.push_back(entries.size());
        CheckBlock(position, size, used, count, entrySize, fileSize);
        // The used part only: the newest block's tail holds no entries yet.
        block.resize(static_cast<std::size_t>(used));
        ReadDocListBytes(*m_docLists, view.get(), block.data(), position,
                         static_cast<std::int32_t>(used));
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
    // Oldest block first: the documents in ascending order.
    if (segments.size() > 1) {
        TDocIDWithPositions ordered;
        ordered.reserve(entries.size() - firstEntry);
        std::size_t end = entries.size();
        for (std::size_t i = segments.size(); i-- > 0;) {
            ordered.insert(ordered.end(),
                           entries.begin() + static_cast<std::ptrdiff_t>(segments[i]),
                           entries.begin() + static_cast<std::ptrdiff_t>(end));
            end = segments[i];
        }
        std::copy(ordered.begin(), ordered.end(),
                  entries.begin() + static_cast<std::ptrdiff_t>(firstEntry));
    }
}

void TDesktopIndexKeywordsDB::CheckBlock(std::int64_t position, std::int64_t size,
                                         std::int64_t used, std::int64_t count,
                                         std::int32_t entrySize, std::int64_t fileSize) const {
    if (size < kBlockHeaderSize ||
        size > std::max<std::int64_t>(kMaxBlockSize, count * entrySize + 8) || position < 0 ||
        position + size > fileSize || used < kBlockHeaderSize || used > size ||
        (used - kBlockHeaderSize) % entrySize != 0) {
        Damaged("a document block lies outside the file");
    }
}

namespace {

// Blocks closer than this are read together: one read of the gap costs less than a second call.
constexpr std::int64_t kJoinGap = 8192;
constexpr std::int64_t kMaxJoinedRead = 1 << 20;
// Blocks up to this size are read whole at once; larger ones first by their first and last entry.
constexpr std::int64_t kSmallBlock = 16384;

}  // namespace

std::int64_t TKeywordPostings::Count() const {
    std::int64_t count = static_cast<std::int64_t>(pending.size());
    for (const TLexiconValue& value : values) {
        count += value.words[0] & ~kPositionsFlag;
    }
    return count;
}

void TDesktopIndexKeywordsDB::ReadEntriesInBlockOrder(const std::vector<TLexiconValue>& values,
                                                      TDocIDWithPositions& entries) {
    struct Block {
        std::size_t value;
        std::int64_t position, size, used;
    };
    std::vector<Block> round;
    std::vector<std::int64_t> read(values.size(), 0);
    // Room for every entry at once: a list of many documents would otherwise be copied as it
    // grows, into memory that is new each time. No more than the file can hold (the counts are
    // checked against the blocks as they are read).
    std::size_t total = 0;
    for (const TLexiconValue& value : values) {
        total += value.words[0] & ~kPositionsFlag;
    }
    entries.reserve(entries.size() +
                    std::min(total, static_cast<std::size_t>(m_docLists->DataSize()) / 4 + 8));
    for (std::size_t v = 0; v < values.size(); ++v) {
        const TLexiconValue& value = values[v];
        if (!IsBlockForm(value)) {
            ReadEntries(value, entries);
            continue;
        }
        const TBlockPlace newest = NewestBlock(value);
        round.push_back(Block{v, newest.position, newest.size, newest.used});
    }
    const std::int64_t fileSize = m_docLists->DataSize();
    const std::shared_ptr<const TDesktopIndexDataView> view = m_docLists->View(true);
    std::vector<Block> next;
    std::vector<std::uint8_t> bytes;
    while (!round.empty()) {
        std::sort(round.begin(), round.end(),
                  [](const Block& a, const Block& b) { return a.position < b.position; });
        next.clear();
        for (std::size_t i = 0; i < round.size();) {
            // One read from the first block of the run to the end of the last one joined to it.
            const std::int64_t start = round[i].position;
            std::int64_t end = start;
            std::size_t j = i;
            for (; j < round.size(); ++j) {
                const Block& b = round[j];
                const TLexiconValue& value = values[b.value];
                const bool withPositions = (value.words[0] & kPositionsFlag) != 0;
                CheckBlock(b.position, b.size, b.used, value.words[0] & ~kPositionsFlag,
                           withPositions ? 8 : 4, fileSize);
                if (j > i &&
                    (b.position - end > kJoinGap || b.position + b.used - start > kMaxJoinedRead)) {
                    break;
                }
                end = std::max(end, b.position + b.used);
            }
            bytes.resize(static_cast<std::size_t>(end - start));
            ReadDocListBytes(*m_docLists, view.get(), bytes.data(), start,
                             static_cast<std::int32_t>(end - start));
            for (; i < j; ++i) {
                const Block& b = round[i];
                const TLexiconValue& value = values[b.value];
                const bool withPositions = (value.words[0] & kPositionsFlag) != 0;
                const std::int32_t entrySize = withPositions ? 8 : 4;
                const std::uint8_t* block = bytes.data() + (b.position - start);
                const std::int64_t n = (b.used - kBlockHeaderSize) / entrySize;
                read[b.value] += n;
                if (read[b.value] > static_cast<std::int64_t>(value.words[0] & ~kPositionsFlag)) {
                    Damaged("a keyword holds more documents than its count");
                }
                for (std::int64_t k = 0; k < n; ++k) {
                    const std::uint8_t* e = block + kBlockHeaderSize + k * entrySize;
                    entries.emplace_back(
                        GetInt32(e),
                        withPositions ? static_cast<std::uint32_t>(GetInt32(e + 4)) : kNoPositions);
                }
                const std::int64_t previous = GetInt32(block);
                const std::int64_t previousSize = GetInt32(block + 4);
                if (previous >= b.position) {
                    Damaged("a document block chain does not run backwards");
                }
                if (previous >= 0 && previousSize != 0) {
                    next.push_back(Block{b.value, previous, previousSize, previousSize});
                }
            }
        }
        round.swap(next);
    }
    for (std::size_t v = 0; v < values.size(); ++v) {
        if (IsBlockForm(values[v]) &&
            read[v] != static_cast<std::int64_t>(values[v].words[0] & ~kPositionsFlag)) {
            Damaged("a keyword's blocks hold another number of documents than its count");
        }
    }
}

void TDesktopIndexKeywordsDB::PrepareKeywordDocs(std::int32_t fieldID, const TLexiconKey& key,
                                                 std::int32_t op, TKeywordPostings& postings) {
    postings.values.clear();
    postings.pending.clear();
    TDesktopIndexLexiconValueList values;
    Lookup(fieldID, key, op, values);
    postings.values = std::move(values.values);
    FindPending(fieldID, key, op, postings.pending);
}

namespace {

void EntriesToBits(const TDocIDWithPositions& entries, TDesktopIndexBits& bits) {
    std::int32_t highest = -1;
    for (const auto& entry : entries) {
        highest = std::max(highest, entry.first);
    }
    bits.SetSize(0);
    bits.SetSize(highest + 1);
    for (const auto& entry : entries) {
        if (entry.first >= 0) {
            bits.SetBit(entry.first, true);
        }
    }
}

}  // namespace

namespace {

// Postings of at least this many documents are kept decoded; two sets at most.
constexpr std::int64_t kKeptPostingsMinimum = 10000;
constexpr std::size_t kKeptPostingsSets = 2;

bool SameValues(const std::vector<TLexiconValue>& a, const std::vector<TLexiconValue>& b) {
    return a.size() == b.size() &&
           std::equal(
               a.begin(), a.end(), b.begin(), [](const TLexiconValue& x, const TLexiconValue& y) {
                   return std::equal(std::begin(x.words), std::end(x.words), std::begin(y.words));
               });
}

}  // namespace

void TDesktopIndexKeywordsDB::ReadPostingBits(const TKeywordPostings& postings,
                                              TDesktopIndexBits& bits) {
    if (postings.Count() < kKeptPostingsMinimum) {
        DecodePostingBits(postings, bits);
        return;
    }
    // Within one generation the values name their documents: a value inline holds them, a
    // value of block form points at its own chain, which only grows by a change.
    const std::uint64_t generation = m_generation.load(std::memory_order_relaxed);
    {
        std::lock_guard lock(m_keptBitsMutex);
        for (KeptPostingBits& kept : m_keptBits) {
            if (kept.generation == generation && kept.pending == postings.pending.size() &&
                SameValues(kept.values, postings.values)) {
                kept.used = ++m_keptBitsClock;
                bits.Assign(kept.bits.get());
                return;
            }
        }
    }
    DecodePostingBits(postings, bits);
    std::lock_guard lock(m_keptBitsMutex);
    std::erase_if(m_keptBits,
                  [&](const KeptPostingBits& kept) { return kept.generation != generation; });
    if (m_keptBits.size() >= kKeptPostingsSets) {
        m_keptBits.erase(std::min_element(
            m_keptBits.begin(), m_keptBits.end(),
            [](const KeptPostingBits& a, const KeptPostingBits& b) { return a.used < b.used; }));
    }
    KeptPostingBits& kept = m_keptBits.emplace_back();
    kept.generation = generation;
    kept.values = postings.values;
    kept.pending = postings.pending.size();
    kept.bits->Assign(&bits);
    kept.used = ++m_keptBitsClock;
}

void TDesktopIndexKeywordsDB::DecodePostingBits(const TKeywordPostings& postings,
                                                TDesktopIndexBits& bits) {
    // A range over a field with a value per document finds a key per document, each with its
    // entries inline: those go to the bits straight from the values; the block chains and the
    // pending entries through the list as before.
    std::vector<TLexiconValue> chained;
    std::int32_t highest = -1;
    const auto inlineIDs = [](const TLexiconValue& value, auto&& each) {
        const bool withPositions = (value.words[0] & kPositionsFlag) != 0;
        const std::uint32_t count = value.words[0] & ~kPositionsFlag;
        for (std::uint32_t i = 0; i < count; ++i) {
            each(static_cast<std::int32_t>(value.words[withPositions ? 1 + 2 * i : 1 + i]));
        }
    };
    for (const TLexiconValue& value : postings.values) {
        if (IsBlockForm(value)) {
            chained.push_back(value);
        } else {
            inlineIDs(value, [&](std::int32_t id) { highest = std::max(highest, id); });
        }
    }
    TDocIDWithPositions entries;
    if (!chained.empty()) {
        ReadEntriesInBlockOrder(chained, entries);
    }
    entries.insert(entries.end(), postings.pending.begin(), postings.pending.end());
    for (const auto& entry : entries) {
        highest = std::max(highest, entry.first);
    }
    bits.SetSize(0);
    bits.SetSize(highest + 1);
    const auto set = [&](std::int32_t id) {
        if (id >= 0) {
            bits.SetBit(id, true);
        }
    };
    for (const TLexiconValue& value : postings.values) {
        if (!IsBlockForm(value)) {
            inlineIDs(value, set);
        }
    }
    for (const auto& entry : entries) {
        set(entry.first);
    }
}

void TDesktopIndexKeywordsDB::ReadPostingDocs(const TKeywordPostings& postings,
                                              std::vector<std::int32_t>& documents,
                                              std::vector<std::uint32_t>* positions) {
    documents.clear();
    if (positions != nullptr) {
        positions->clear();
    }
    if (positions == nullptr && postings.values.size() > 1) {
        // The documents of several keys: ordered and made distinct through a bit set, in time
        // linear in the entries and the highest ID.
        TDesktopIndexBits bits;
        DecodePostingBits(postings, bits);
        bits.ToList(documents);
        return;
    }
    TDocIDWithPositions entries;
    if (postings.values.size() == 1) {
        ReadEntries(postings.values[0], entries);
    } else {
        ReadEntriesInBlockOrder(postings.values, entries);
    }
    entries.insert(entries.end(), postings.pending.begin(), postings.pending.end());
    if (positions == nullptr && !std::is_sorted(entries.begin(), entries.end())) {
        // The documents of several keys: ordered and made distinct through a bit set, in time
        // linear in the entries and the highest ID.
        TDesktopIndexBits bits;
        EntriesToBits(entries, bits);
        bits.ToList(documents);
        return;
    }
    if (!std::is_sorted(entries.begin(), entries.end())) {
        std::sort(entries.begin(), entries.end());
    }
    documents.reserve(entries.size());
    for (const auto& [id, coded] : entries) {
        if (positions != nullptr && coded == kNoPositions) {
            continue;
        }
        // A document under two keys counts once.
        if (!documents.empty() && documents.back() == id) {
            continue;
        }
        documents.push_back(id);
        if (positions != nullptr) {
            positions->push_back(coded);
        }
    }
}

void TDesktopIndexKeywordsDB::FilterByPostings(
    const TKeywordPostings& postings, std::vector<std::int32_t>& candidates,
    std::vector<std::uint32_t>* positions,
    const std::vector<std::vector<std::uint32_t>*>& alongside, bool keep) {
    const std::size_t n = candidates.size();
    if (n == 0) {
        return;
    }
    // found[i]: 0 not found, else 1 + whether the entry had positions; coded[i] its value.
    std::vector<std::uint8_t> found(n, 0);
    std::vector<std::uint32_t> coded(positions != nullptr ? n : 0, kNoPositions);
    auto mark = [&](std::int32_t id, std::uint32_t value) {
        auto it = std::lower_bound(candidates.begin(), candidates.end(), id);
        if (it != candidates.end() && *it == id) {
            const std::size_t i = static_cast<std::size_t>(it - candidates.begin());
            if (found[i] == 0 || (found[i] == 1 && value != kNoPositions)) {
                found[i] = value != kNoPositions ? 2 : 1;
                if (positions != nullptr) {
                    coded[i] = value;
                }
            }
        }
    };
    // Marks the candidates in [lo, hi) that the sorted entries hold.
    auto markRange = [&](const std::uint8_t* first, std::int64_t count, std::int32_t entrySize,
                         bool withPositions, std::size_t lo, std::size_t hi) {
        auto idAt = [&](std::int64_t k) { return GetInt32(first + k * entrySize); };
        std::int64_t k = 0;
        for (std::size_t i = lo; i < hi && k < count; ++i) {
            // Gallop from k to the first entry not below the candidate, then halve.
            const std::int32_t c = candidates[i];
            if (idAt(k) < c) {
                std::int64_t below = k;  // idAt(below) < c
                std::int64_t step = 1;
                while (below + step < count && idAt(below + step) < c) {
                    below += step;
                    step *= 2;
                }
                std::int64_t l = below + 1;
                std::int64_t h = std::min(below + step, count);
                while (l < h) {
                    const std::int64_t mid = l + (h - l) / 2;
                    if (idAt(mid) < c) {
                        l = mid + 1;
                    } else {
                        h = mid;
                    }
                }
                k = l;
            }
            if (k < count && idAt(k) == candidates[i]) {
                const std::uint32_t value =
                    withPositions ? static_cast<std::uint32_t>(GetInt32(first + k * entrySize + 4))
                                  : kNoPositions;
                if (found[i] == 0 || (found[i] == 1 && value != kNoPositions)) {
                    found[i] = value != kNoPositions ? 2 : 1;
                    if (positions != nullptr) {
                        coded[i] = value;
                    }
                }
            }
        }
    };
    const std::int64_t fileSize = m_docLists->DataSize();
    const std::shared_ptr<const TDesktopIndexDataView> view = m_docLists->View(true);
    std::vector<std::uint8_t> bytes;
    TDocIDWithPositions inlineEntries;
    for (const TLexiconValue& value : postings.values) {
        const bool withPositions = (value.words[0] & kPositionsFlag) != 0;
        const std::int64_t count = value.words[0] & ~kPositionsFlag;
        if (!IsBlockForm(value)) {
            inlineEntries.clear();
            ReadEntries(value, inlineEntries);
            for (const auto& [id, coded] : inlineEntries) {
                mark(id, coded);
            }
            continue;
        }
        const std::int32_t entrySize = withPositions ? 8 : 4;
        auto [position, size, used] = NewestBlock(value);
        std::int64_t seen = 0;
        // Newest block first: each older block holds smaller IDs.
        while (position >= 0 && size != 0) {
            CheckBlock(position, size, used, count, entrySize, fileSize);
            const std::int64_t entries = (used - kBlockHeaderSize) / entrySize;
            seen += entries;
            if (seen > count) {
                Damaged("a keyword holds more documents than its count");
            }
            const bool whole = size <= kSmallBlock;
            bytes.resize(static_cast<std::size_t>(whole ? used : kBlockHeaderSize + entrySize));
            ReadDocListBytes(*m_docLists, view.get(), bytes.data(), position,
                             static_cast<std::int32_t>(bytes.size()));
            const std::int64_t previous = GetInt32(bytes.data());
            const std::int64_t previousSize = GetInt32(bytes.data() + 4);
            if (previous >= position) {
                Damaged("a document block chain does not run backwards");
            }
            if (entries > 0) {
                const std::int32_t firstID = GetInt32(bytes.data() + kBlockHeaderSize);
                std::int32_t lastID = 0;
                if (whole) {
                    lastID = GetInt32(bytes.data() + used - entrySize);
                } else {
                    std::uint8_t last[4];
                    ReadDocListBytes(*m_docLists, view.get(), last, position + used - entrySize, 4);
                    lastID = GetInt32(last);
                }
                const auto lo = static_cast<std::size_t>(
                    std::lower_bound(candidates.begin(), candidates.end(), firstID) -
                    candidates.begin());
                const auto hi = static_cast<std::size_t>(
                    std::upper_bound(candidates.begin(), candidates.end(), lastID) -
                    candidates.begin());
                if (lo < hi) {
                    if (!whole) {
                        bytes.resize(static_cast<std::size_t>(used));
                        ReadDocListBytes(
                            *m_docLists, view.get(), bytes.data() + kBlockHeaderSize + entrySize,
                            position + kBlockHeaderSize + entrySize,
                            static_cast<std::int32_t>(used - kBlockHeaderSize - entrySize));
                    }
                    markRange(bytes.data() + kBlockHeaderSize, entries, entrySize, withPositions,
                              lo, hi);
                }
                if (firstID <= candidates.front()) {
                    break;  // the older blocks hold only smaller IDs
                }
            }
            position = previous;
            size = previousSize;
            used = previousSize;
        }
    }
    for (const auto& [id, value] : postings.pending) {
        mark(id, value);
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const bool held = positions != nullptr ? found[i] == 2 : found[i] != 0;
        if (held != keep) {
            continue;
        }
        candidates[kept] = candidates[i];
        for (std::vector<std::uint32_t>* other : alongside) {
            (*other)[kept] = (*other)[i];
        }
        if (positions != nullptr) {
            coded[kept] = coded[i];
        }
        ++kept;
    }
    candidates.resize(kept);
    for (std::vector<std::uint32_t>* other : alongside) {
        other->resize(kept);
    }
    if (positions != nullptr) {
        coded.resize(kept);
        *positions = std::move(coded);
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
    ReadEntriesInBlockOrder(values.values, entries);
    FindPending(fieldID, key, op, entries);
    for (const auto& entry : entries) {
        documents.push_back(entry.first);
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
    auto take = [&]() {
        for (const auto& entry : entries) {
            if (entry.second != kNoPositions || acceptWithoutPositions) {
                documents.push_back(entry);
            }
        }
    };
    for (const TLexiconValue& value : values.values) {
        entries.clear();
        ReadEntries(value, entries);
        take();
    }
    entries.clear();
    FindPending(fieldID, key, op, entries);
    take();
}

bool TDesktopIndexKeywordsDB::TryGetKeywordCount(std::int32_t& count) {
    count = 0;
    if (!m_lock->TryBeginRead()) {
        return false;
    }
    bool ok = false;
    if (m_lexiconSemaphore->TryWait()) {
        try {
            for (; !m_uncountedKeys.empty(); m_uncountedKeys.pop_back()) {
                const PendingKey& key = m_pending[m_uncountedKeys.back()].key;
                TDesktopIndexLexiconValueList found;
                LexiconLibrary::Find(m_lexicon, LexiconLibrary::TLookup::kFind, key.fieldID,
                                     key.key, &found);
                m_pendingNewKeys += found.values.empty() ? 1 : 0;
            }
            count = LexiconLibrary::GetCount(m_lexicon) + m_pendingNewKeys;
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
        FlushPending();
        WritePositionsTail();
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
    Changed();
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
