// The keywords database's posting reader: a key's postings from its lexicon value (short
// lists in the value, longer ones in ".kdl" blocks), their positions from ".kpf", the look-ups
// of the query evaluation, and the keys of a query's text.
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

// Bytes of the document lists: a short piece is copied out of the file's view where it holds it
// (a search reads many small blocks: a copy costs less than a read call each; the view reads a
// page that is not in memory yet alone), a longer one is read from the file in one call.
constexpr std::int32_t kViewReadLimit = 16384;
// A null view, a piece above kViewReadLimit and a view whose Read returns false all end in the
// same file read, so the callers need not know which way the bytes came. The buffer must have room
// for count bytes.
void ReadDocListBytes(TDesktopIndexDataFile& file, const TDesktopIndexDataView* view, void* buffer,
                      std::int64_t position, std::int32_t count) {
    if (view == nullptr || count > kViewReadLimit || !view->Read(buffer, position, count)) {
        file.ReadAt(buffer, position, count);
    }
}

// Accepts spaces, an optional sign directly followed by decimal digits, and spaces again: " -12 "
// gives -12, while "- 12", "12a" and "" are refused. value is written only when the result is
// true.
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
        // Tested after each digit, so result never passes 21474836489 and the 64-bit product
        // cannot overflow, however long the text. The bound is one above the largest int32 because
        // the sign is applied later: the digits of -2147483648 must get through.
        if (result > 2147483648LL) {
            return false;
        }
    }
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    // No digits refuses an empty text, blanks or a lone sign; an index short of the end means some
    // other character followed the number.
    if (digits == 0 || i != text.size()) {
        return false;
    }
    result = negative ? -result : result;
    // Only an unsigned or plus-signed 2147483648 is caught here; the same digits after a minus
    // fit.
    if (result > 2147483647LL) {
        return false;
    }
    value = static_cast<std::int32_t>(result);
    return true;
}

}  // namespace

// Decodes a list that starts at bytes, of which size bytes are at hand. The result is false when
// the codes run past those bytes, which tells the caller to come back with more; codes that are
// wrong in themselves are reported as damage. availableBytes is how much the list's whole source
// still holds from its start, so a buffer that is merely short is not taken for damage.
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
        // Reserved only after the count was held against the source: for a list kept in four bytes
        // the count can be 32 at most, so a damaged count cannot ask for a huge block of memory.
        positions.reserve(count);
        std::uint32_t previous = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t code = reader.Code();
            // The first code is the position plus one, as a delta code cannot express zero; the
            // later ones are distances from the position before. Codes 1, 3, 2 after the count
            // give the positions 0, 3, 5.
            const std::uint32_t value = i == 0 ? code - 1 : previous + code;
            positions.push_back(static_cast<std::int32_t>(value));
            previous = value;
        }
    } catch (const TCodesCutShort&) {
        // positions may hold the first part of the list now; the next decoding clears it before it
        // starts.
        return false;
    } catch (const Zem::EEliasDeltaCodesError&) {
        Damaged("a position list does not decode");
    }
    return true;
}

namespace {

// A prefetched list is read with this many bytes after its start; longer ones are read again.
constexpr std::int64_t kPrefetchListBytes = 64;
// A list that starts at most this many bytes after the end of the current span is read along with
// it, gap included.
constexpr std::int64_t kPrefetchGap = 4096;
// Limits what one joined read takes into memory, and keeps its length well within the 32-bit count
// of ReadAt.
constexpr std::int64_t kMaxPrefetchSpan = 1 << 20;

}  // namespace

// Reads the starts of many position lists ahead, in file order and with few read calls, for the
// ReadPositions that takes a prefetch. The result is a set of spans in three parallel vectors:
// start and end in the file, and the place in m_bytes where the span's bytes begin. The starts
// ascend, which the binary search in ReadPositions relies on. Earlier contents of prefetch are
// dropped.
void TDesktopIndexKeywordsDB::PrefetchPositions(std::vector<std::uint32_t> values,
                                                TPositionsPrefetch& prefetch) {
    prefetch.m_starts.clear();
    prefetch.m_ends.clear();
    prefetch.m_at.clear();
    prefetch.m_bytes.clear();
    // One hold covers the size and the reads, so the spans are cut to the same file size that is
    // kept in m_fileSize.
    TFileLockHold<TOpenAlwaysFileDesktopIndexDataFile> lock(*m_positions);
    const std::int64_t fileSize = m_positions->DataSize();
    prefetch.m_fileSize = fileSize;
    std::vector<std::int64_t> offsets;
    offsets.reserve(values.size());
    for (std::uint32_t value : values) {
        // Only lists in the file are worth fetching: an odd value carries its list in itself, and
        // an offset at or past the file size belongs to the unwritten tail. ReadPositions deals
        // with both without the prefetch.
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
        // With offsets 100, 150 and 5000 in a large file, the first span starts as 100 to 164 and
        // grows to 214 for the second list; 5000 lies beyond 214 + 4096, so it opens a span of its
        // own.
        for (; j < offsets.size() && offsets[j] <= end + kPrefetchGap &&
               offsets[j] + kPrefetchListBytes - start <= kMaxPrefetchSpan;
             ++j) {
            end = std::max(end, std::min(offsets[j] + kPrefetchListBytes, fileSize));
        }
        // The spans lie end to end in m_bytes without the gaps between them, so each needs its own
        // start there.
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

// Tries the prefetched bytes first and falls back to the other overload when the list was not
// prefetched or its codes run past the span. The caller must hold the read lock already, since the
// fallback is told that it is held.
void TDesktopIndexKeywordsDB::ReadPositions(std::uint32_t positionsValue,
                                            const TPositionsPrefetch& prefetch,
                                            TDesktopIndexPositionsList& positions) {
    if (positionsValue != kNoPositions && (positionsValue & 1u) == 0) {
        const std::int64_t at = positionsValue / 2;
        // The search finds the first span that starts after the list, so the candidate is the one
        // before it: with starts 100 and 5000, offset 150 finds the second span and k becomes 0.
        // No span before it means the list starts ahead of them all.
        const auto span = std::upper_bound(prefetch.m_starts.begin(), prefetch.m_starts.end(), at);
        if (span != prefetch.m_starts.begin()) {
            const auto k = static_cast<std::size_t>(span - prefetch.m_starts.begin() - 1);
            // The decoder gets everything up to the end of the span, not just kPrefetchListBytes,
            // so a longer list still decodes when joined neighbours brought its remaining bytes
            // along.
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

// Replaces positions with the list that the value stands for. An odd value is the list itself in
// four bytes; an even one is twice the list's offset, counted through the file and on into the
// tail in memory. kNoPositions gives an empty list. readHeld says whether the caller holds the
// read lock.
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
        // The bytes go to the decoder with the most significant first, which leaves the marking
        // bit as the last bit of the fourth byte.
        const std::uint8_t four[4] = {static_cast<std::uint8_t>(positionsValue >> 24),
                                      static_cast<std::uint8_t>(positionsValue >> 16),
                                      static_cast<std::uint8_t>(positionsValue >> 8),
                                      static_cast<std::uint8_t>(positionsValue)};
        // There are no further bytes to fetch for such a list, so a decoding cut short is damage
        // here and not a reason to read on.
        if (!decode(four, 4, 4)) {
            Damaged("a position list does not decode");
        }
        return;
    }
    // The lock is needed from here on because the file size and the tail must belong together; a
    // list kept in its value was handled above without it.
    std::optional<ReadHold> read;
    if (!readHeld) {
        read.emplace(*m_lock);
    }
    // Half the value is the offset, for example 2000 stands for byte 1000. With a file of 900
    // bytes that would be byte 100 of the tail.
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
    // Each attempt starts again from the list's first byte with four times as much, cut to what
    // the file has left. With 300 bytes left the attempts read 64, 256 and 300 bytes, and a list
    // still cut short after the last one is damage.
    for (std::int64_t want = sizeof small;; want *= 4) {
        std::int64_t available = 0;
        std::uint8_t* bytes = small;
        // The file's lock is held for the size and the read only and is given back before
        // decoding; the catch block releases it when either of them throws.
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

// Appends the entries of one lexicon value in ascending document order and leaves what entries
// already held in place. The first word is the count, with the top bit telling whether positions
// go with the documents. Up to two entries with positions, or four without, lie in the words that
// follow; above that the words name the newest block of a chain. A block begins with the position
// and size of the block before it, eight bytes in all, and then holds its entries.
void TDesktopIndexKeywordsDB::ReadEntries(const TLexiconValue& value,
                                          TDocIDWithPositions& entries) {
    const bool withPositions = (value.words[0] & kPositionsFlag) != 0;
    const std::int64_t count = value.words[0] & ~kPositionsFlag;
    const std::int32_t capacity = withPositions ? 2 : 4;
    // The same limit as in IsBlockForm; the two must agree, or block places would be read as
    // document IDs.
    if (count <= capacity) {
        for (std::int64_t i = 0; i < count; ++i) {
            if (withPositions) {
                // Document and position value alternate: entry 0 is in words 1 and 2, entry 1 in
                // words 3 and 4.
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
    // A negative position or a size of zero ends the chain.
    while (position >= 0 && size != 0) {
        segments.push_back(entries.size());
        CheckBlock(position, size, used, count, entrySize, fileSize);
        // The used part only: the newest block's tail holds no entries yet.
        block.resize(static_cast<std::size_t>(used));
        ReadDocListBytes(*m_docLists, view.get(), block.data(), position,
                         static_cast<std::int32_t>(used));
        // With positions, a block with 40 bytes used holds (40 - 8) / 8 = 4 entries; without them,
        // 8.
        const std::int64_t n = (used - kBlockHeaderSize) / entrySize;
        // Tested before the entries are appended, so a damaged chain cannot make the list grow
        // past the count in the value.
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
        // Only the newest block can be partly filled, so an older one counts as used to its full
        // size; its header keeps no separate figure for it.
        position = previous;
        size = previousSize;
        used = previousSize;
    }
    // Catches a chain that ends too early; one that holds too much was stopped inside the loop.
    if (read != count) {
        Damaged("a keyword's blocks hold another number of documents than its count");
    }
    // Oldest block first: the documents in ascending order.
    if (segments.size() > 1) {
        // The segments are copied out from last to first. With 3 entries in the newest block and 5
        // in the older one, segments is 0, 3 relative to firstEntry: the entries from 3 to 8 go
        // first, then those from 0 to 3. Entries from before the call stay untouched.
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

// Has to run before a block's bytes are read, because the callers size their buffers and reads by
// these figures. A block may be larger than kMaxBlockSize only as far as the value's whole count
// needs it: 10000 entries of 8 bytes allow 80008. The used part must cover the header and a whole
// number of entries.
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
// Upper limit for a read that joins several blocks; a single block larger than this is still read
// in one piece.
constexpr std::int64_t kMaxJoinedRead = 1 << 20;
// Blocks up to this size are read whole at once; larger ones first by their first and last entry.
constexpr std::int64_t kSmallBlock = 16384;

}  // namespace

// Adds up the counts in the values without reading any block. A document found under two keys
// counts twice, so this is an upper bound for the distinct documents and not their number.
std::int64_t TKeywordPostings::Count() const {
    std::int64_t count = static_cast<std::int64_t>(pending.size());
    for (const TLexiconValue& value : values) {
        count += value.words[0] & ~kPositionsFlag;
    }
    return count;
}

// Reads the chains of many values together, to go over the file in few forward passes. The first
// round holds the newest block of each chain, the next one the blocks before those, and so on
// until the chains end. The entries are appended as the blocks are met, so they are in no document
// order: a caller that needs one must sort or use a bit set.
void TDesktopIndexKeywordsDB::ReadEntriesInBlockOrder(const std::vector<TLexiconValue>& values,
                                                      TDocIDWithPositions& entries) {
    // value is an index into values: blocks of different keys are mixed in a round, and each needs
    // its own count and entry size again when it is taken apart.
    struct Block {
        std::size_t value;
        std::int64_t position, size, used;
    };
    std::vector<Block> round;
    // Entries read so far per value. They can be compared with the value's count only over all
    // rounds, since a round takes one block of a chain.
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
            // A short list needs no block and goes to entries at once, so round holds block-form
            // values only and an empty one ends the work here.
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
        // File order lets neighbouring blocks be joined below, and makes the offsets from the
        // run's start positive.
        std::sort(round.begin(), round.end(),
                  [](const Block& a, const Block& b) { return a.position < b.position; });
        next.clear();
        for (std::size_t i = 0; i < round.size();) {
            // One read from the first block of the run to the end of the last one joined to it.
            const std::int64_t start = round[i].position;
            std::int64_t end = start;
            std::size_t j = i;
            // Extends the run as long as the next block is near enough. A block at 1000 with 500
            // bytes used and one at 9000 with 100 used leave a gap of 7500, below kJoinGap, so a
            // single read of 8100 bytes serves both. The test for j > i lets the first block in
            // whatever its size, so the loop always moves on. A block that breaks the run is
            // checked again when it opens the next one.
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
                // Positions are file offsets; less the run's start they are offsets into the bytes
                // read.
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
                // Besides finding damage, this makes the rounds end: the positions in a chain can
                // only fall, so no chain can lead back into itself.
                if (previous >= b.position) {
                    Damaged("a document block chain does not run backwards");
                }
                // A chain that ended simply adds nothing to the next round.
                if (previous >= 0 && previousSize != 0) {
                    next.push_back(Block{b.value, previous, previousSize, previousSize});
                }
            }
        }
        round.swap(next);
    }
    // Values held in their words are left out, as their entries were not counted in read. For the
    // others, a lower figure here means the chain broke off early.
    for (std::size_t v = 0; v < values.size(); ++v) {
        if (IsBlockForm(values[v]) &&
            read[v] != static_cast<std::int64_t>(values[v].words[0] & ~kPositionsFlag)) {
            Damaged("a keyword's blocks hold another number of documents than its count");
        }
    }
}

// The first step of a query on a key: it collects the matching lexicon values and the pending
// entries, but reads no blocks. ReadPostingBits, ReadPostingDocs or FilterByPostings then work on
// the result. Unlike FindKeywordDocs it takes no hold on m_lock around these calls, so the caller
// must have one: FindPending walks the buffer that additions change under the write lock.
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

// Turns entries in any order, duplicates included, into a set of document IDs. Going through size
// 0 drops what the set held before. Without entries highest stays -1 and the set ends up empty;
// negative IDs are passed over.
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

// Compares word by word and in order, so the same keys' values in another order count as
// different.
bool SameValues(const std::vector<TLexiconValue>& a, const std::vector<TLexiconValue>& b) {
    return a.size() == b.size() &&
           std::equal(
               a.begin(), a.end(), b.begin(), [](const TLexiconValue& x, const TLexiconValue& y) {
                   return std::equal(std::begin(x.words), std::end(x.words), std::begin(y.words));
               });
}

}  // namespace

// Gives the documents of the postings as a bit set, with a small store of decoded sets in front of
// DecodePostingBits. Small postings go past the store, as decoding them again costs little and
// needs no mutex.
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
        // Held for the search and the hand-over of the bits, since another thread may drop the
        // kept set as soon as it is released.
        std::lock_guard lock(m_keptBitsMutex);
        for (KeptPostingBits& kept : m_keptBits) {
            if (kept.generation == generation && kept.pending == postings.pending.size() &&
                SameValues(kept.values, postings.values)) {
                // The running clock stamps the set at each use, which decides what gives way when
                // the store is full.
                kept.used = ++m_keptBitsClock;
                bits.Assign(kept.bits.get());
                return;
            }
        }
    }
    // Decoded without the mutex, so that a long decoding does not hold up queries whose sets are
    // kept already.
    DecodePostingBits(postings, bits);
    std::lock_guard lock(m_keptBitsMutex);
    // Sets of another generation go first; otherwise an outdated one could take a place and push
    // out one that is still of use.
    std::erase_if(m_keptBits,
                  [&](const KeptPostingBits& kept) { return kept.generation != generation; });
    if (m_keptBits.size() >= kKeptPostingsSets) {
        // The set with the lowest stamp was used longest ago: of the stamps 7 and 9, the set with
        // 7 goes.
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

// Goes over the values twice: first for the highest ID, so that the bit set gets its size once,
// then to set the bits. Inline IDs 3 and 12 with a pending 20 give a size of 21.
void TDesktopIndexKeywordsDB::DecodePostingBits(const TKeywordPostings& postings,
                                                TDesktopIndexBits& bits) {
    // A range over a field with a value per document finds a key per document, each with its
    // entries inline: those go to the bits straight from the values; the block chains and the
    // pending entries through the list as before.
    std::vector<TLexiconValue> chained;
    std::int32_t highest = -1;
    // Calls each for the IDs a value holds in its words and skips the position values: words 1 and
    // 3 with positions, words 1 to 4 without.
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
        // The mixed order of the result does no harm, as a bit set keeps none.
        ReadEntriesInBlockOrder(chained, entries);
    }
    // Joined before the highest ID is taken, because a pending document can lie above the written
    // ones.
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

// Gives the documents in ascending order without duplicates. With positions asked for, only
// entries that have them count, and positions runs parallel to documents: the value at an index
// belongs to the document at the same index.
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
        // One key's entries come in ascending order, so unless the pending ones break it, the
        // tests below find the list sorted and nothing has to be ordered. No value at all takes
        // the other branch, which then adds nothing.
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
    // Reached unsorted only when positions are wanted: a bit set would lose them, so the pairs are
    // sorted, by document and then by position value.
    if (!std::is_sorted(entries.begin(), entries.end())) {
        std::sort(entries.begin(), entries.end());
    }
    documents.reserve(entries.size());
    for (const auto& [id, coded] : entries) {
        // A skipped entry leaves no trace in documents, so the same document can still be taken
        // from another key where it has positions. Of several such entries the first in the sorted
        // order stays.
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

// Narrows candidates in place to those the postings hold, or with keep false to those they do not.
// candidates must be in ascending order, as the searches depend on it. When positions is given,
// only an entry with positions counts as holding a document, and the remaining candidates' values
// are put there; with keep false these are all kNoPositions. The vectors in alongside run parallel
// to candidates and lose the same elements.
void TDesktopIndexKeywordsDB::FilterByPostings(
    const TKeywordPostings& postings, std::vector<std::int32_t>& candidates,
    std::vector<std::uint32_t>* positions,
    const std::vector<std::vector<std::uint32_t>*>& alongside, bool keep) {
    const std::size_t n = candidates.size();
    // Returns with everything as it was, positions included. The block loop further down needs at
    // least one candidate for its candidates.front().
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
            // The mark only rises: an entry with positions replaces one without, and the first one
            // with positions is kept against later ones. The order in which keys and pending
            // entries arrive therefore cannot lose positions.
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
        // k only moves forward, since candidates and entries both ascend. Each search begins where
        // the last one ended.
        std::int64_t k = 0;
        for (std::size_t i = lo; i < hi && k < count; ++i) {
            // Gallop from k to the first entry not below the candidate, then halve.
            const std::int32_t c = candidates[i];
            if (idAt(k) < c) {
                std::int64_t below = k;  // idAt(below) < c
                std::int64_t step = 1;
                // The step doubles until an entry reaches the candidate or the block ends. With
                // IDs 2, 4, 6 and so on, k at 0 and candidate 21, it looks at the entries 1, 3 and
                // 7 and stops at 15, which holds 32; the halving between 8 and 15 then finds entry
                // 10 with ID 22.
                while (below + step < count && idAt(below + step) < c) {
                    below += step;
                    step *= 2;
                }
                // Entry below is known to be lower, so the search starts after it; h is either an
                // entry that is not lower or the end of the block, and is a valid result itself.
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
            // k may have reached count in the search, so the bound is tested again before the
            // entry is read.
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
            // An inline value is answered from its words, so no block is read for it.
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
            // Checked only against too many entries: the walk may stop before the oldest block, so
            // a total below the count proves nothing here.
            seen += entries;
            if (seen > count) {
                Damaged("a keyword holds more documents than its count");
            }
            const bool whole = size <= kSmallBlock;
            // Of a large block only the header and the first entry are fetched at first: the way
            // to the older block and the lowest ID are enough, with the last ID, to decide whether
            // the rest is needed.
            bytes.resize(static_cast<std::size_t>(whole ? used : kBlockHeaderSize + entrySize));
            ReadDocListBytes(*m_docLists, view.get(), bytes.data(), position,
                             static_cast<std::int32_t>(bytes.size()));
            const std::int64_t previous = GetInt32(bytes.data());
            const std::int64_t previousSize = GetInt32(bytes.data() + 4);
            if (previous >= position) {
                Damaged("a document block chain does not run backwards");
            }
            // A block with nothing but its header has no first or last ID to compare; the walk
            // goes on with the block before it.
            if (entries > 0) {
                const std::int32_t firstID = GetInt32(bytes.data() + kBlockHeaderSize);
                std::int32_t lastID = 0;
                if (whole) {
                    lastID = GetInt32(bytes.data() + used - entrySize);
                } else {
                    std::uint8_t last[4];
                    // The last entry starts entrySize bytes before the end of the used part, and
                    // its ID is its first four bytes.
                    ReadDocListBytes(*m_docLists, view.get(), last, position + used - entrySize, 4);
                    lastID = GetInt32(last);
                }
                // Cuts the candidates to those within the block's ID range: for candidates 5, 40
                // and 90 and a block from 30 to 80, lo is 1 and hi is 2. If none is left, the
                // remainder of a large block is not read at all.
                const auto lo = static_cast<std::size_t>(
                    std::lower_bound(candidates.begin(), candidates.end(), firstID) -
                    candidates.begin());
                const auto hi = static_cast<std::size_t>(
                    std::upper_bound(candidates.begin(), candidates.end(), lastID) -
                    candidates.begin());
                if (lo < hi) {
                    if (!whole) {
                        // Growing the vector keeps the header and the first entry read above, so
                        // only what follows them is fetched.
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
    // Pending entries may come from several keys and in any order; mark searches the candidates
    // anew for each of them.
    for (const auto& [id, value] : postings.pending) {
        mark(id, value);
    }
    // Moves the remaining candidates to the front in place. kept never passes i, so nothing is
    // overwritten before it was read.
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

// Collects the lexicon's values for the keys that match under the operator. The pending buffer is
// not searched here, so callers pair this with FindPending. An operator outside 0 to 6 finds
// nothing and leaves values as they are.
void TDesktopIndexKeywordsDB::Lookup(std::int32_t fieldID, const TLexiconKey& key, std::int32_t op,
                                     TDesktopIndexLexiconValueList& values) {
    using LexiconLibrary::TLookup;
    // Indexed by the operator number, so the order must stay in step with the cases of KeyMatches,
    // which decides the same for pending keys; otherwise written and pending documents would
    // answer different questions.
    static const TLookup kLookups[] = {
        TLookup::kFind,   TLookup::kNotEqual,      TLookup::kLower, TLookup::kLowerOrEqual,
        TLookup::kHigher, TLookup::kHigherOrEqual, TLookup::kPrefix};
    if (op < 0 || op > 6) {
        return;
    }
    // Covers the lexicon search alone and is released on return, also when the search throws.
    SemaphoreHold hold(*m_lexiconSemaphore);
    LexiconLibrary::Find(m_lexicon, kLookups[op], fieldID, key, &values);
}

// Appends the documents of the matching keys, written and pending, in no particular order. A
// document under two matching keys is appended twice, so a caller that needs a set has to make
// them distinct.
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

// Appends the matching entries with their position values. Entries without positions are passed on
// only with acceptWithoutPositions. The keys are read one after another, so the documents ascend
// within a written key but not over several, and one under two keys appears twice.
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

// Counts the distinct keys, written and pending, but gives up with false where the lock or the
// lexicon is busy, or when the lexicon throws. count is 0 in those cases.
bool TDesktopIndexKeywordsDB::TryGetKeywordCount(std::int32_t& count) {
    count = 0;
    if (!m_lock->TryBeginRead()) {
        return false;
    }
    bool ok = false;
    if (m_lexiconSemaphore->TryWait()) {
        try {
            // A pending key adds to the count only if the lexicon does not have it yet: of three
            // uncounted keys with one already there, two are added. A key leaves the list after
            // its look-up, so an exception keeps it for the next call and no key is counted twice.
            // The numbers index m_pending and stay valid because the read hold keeps a flush out.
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
        // Reached after an exception too, since the catch block swallows it; the semaphore and
        // then the read hold are given back on this path as well.
        m_lexiconSemaphore->Release(1);
    }
    m_lock->EndRead();
    return ok;
}

// Turns the text of a query into a key of the field's kind. value is set only when the result is
// true; a kind outside the three is refused.
bool TDesktopIndexKeywordsDB::ParseFieldValue(const std::u16string& text, std::uint8_t kind,
                                              TLexiconKey& value) {
    switch (kind) {
        case kTextKind:
            // A text is accepted as it is, an empty one included.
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
            // Any fraction of a day is left in the key; FindPending cuts it off itself before it
            // compares with the pending keys.
            value = TLexiconDate{date};
            return true;
        }
        default:
            return false;
    }
}

}  // namespace IndexEngine
