// The byte-stream scanner.
#include "VrelFile/BinaryStreamParser.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace VrelFile {
namespace {

constexpr unsigned kSinkMinimumChunk = 128;

unsigned char CaseTwin(unsigned char byte) {
    if (byte >= 'A' && byte <= 'Z') {
        return static_cast<unsigned char>(byte + 32);
    }
    if (byte >= 'a' && byte <= 'z') {
        return static_cast<unsigned char>(byte - 32);
    }
    return byte;
}

using ByteTable = std::array<bool, 256>;

// The bytes of `set`, with their case twins when `fold` is set.
ByteTable MakeTable(const std::string& set, bool fold) {
    ByteTable table{};
    for (const char c : set) {
        const auto byte = static_cast<unsigned char>(c);
        table[byte] = true;
        if (fold) {
            table[CaseTwin(byte)] = true;
        }
    }
    return table;
}

}  // namespace

struct BinaryStreamParser::SinkTarget {
    Vrel::RefCount<MemoryBuffer>& buffer;
    bool skipping;
    ByteTable skip;
    bool dropNulls;
    bool spaceOnSkip;
    bool appended;
};

BinaryStreamParser::BinaryStreamParser(Vrel::BinaryStreamBuf& source, bool caseSensitive)
    : m_source(source),
      m_block(kBlockSize),
      m_blockCount(0),
      m_current(0),
      m_keyword{},
      m_keywordLength(0),
      m_unsaved{},
      m_unsavedLength(0),
      m_caseSensitive(caseSensitive),
      m_streamOffset(0),
      m_sourcePosition(0),
      m_recordFetching(false),
      m_ignoreNulls(false) {
    Reset();
}

BinaryStreamParser::BinaryStreamParser(Vrel::BinaryStreamT<unsigned>& stream, bool caseSensitive)
    : BinaryStreamParser(*stream.GetBuffer(), caseSensitive) {}

BinaryStreamParser::~BinaryStreamParser() = default;

void BinaryStreamParser::Reset() {
    m_blockCount = 0;
    m_current = 0;
    ClearKeyword();
    m_unsavedLength = 0;
    m_unsaved[0] = '\0';
    m_source.ClearLookAhead();
    m_source.SeekG(0, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
    m_streamOffset = 0;
    m_sourcePosition = 0;
}

void BinaryStreamParser::SetRecordFetching(bool on) {
    m_recordFetching = on;
    if (!on) {
        ClearFetchingBuffer();
    }
}

unsigned BinaryStreamParser::Left() const {
    return m_blockCount - m_current;
}

bool BinaryStreamParser::ReadBlock(bool keepRest) {
    const unsigned keep = keepRest ? Left() : 0;
    if (keep != 0) {
        std::memmove(m_block.data(), m_block.data() + m_current, keep);
    }
    m_current = 0;
    m_blockCount = keep;
    if (m_block.size() < keep + kBlockSize) {
        m_block.resize(keep + kBlockSize);
    }
    while (!m_source.EndOfFile()) {
        unsigned char* start = m_block.data() + keep;
        const unsigned got = m_source.Get(start, kBlockSize);
        if (got == 0) {
            break;
        }
        unsigned kept = got;
        if (m_ignoreNulls) {
            kept = static_cast<unsigned>(std::remove(start, start + got, 0) - start);
        }
        m_blockCount = keep + kept;
        if (kept != 0) {
            break;
        }
    }
    m_sourcePosition = m_source.TellG();
    return m_blockCount > keep;
}

bool BinaryStreamParser::HasData() {
    return Left() != 0 || ReadBlock(false);
}

unsigned char BinaryStreamParser::GetCurrentChar() {
    return HasData() ? m_block[m_current] : 0;
}

bool BinaryStreamParser::Matches(unsigned char byte, unsigned char wanted, bool fold) const {
    return byte == wanted || (fold && CaseTwin(byte) == wanted);
}

void BinaryStreamParser::ClearKeyword() {
    m_keywordLength = 0;
    m_keyword[0] = '\0';
}

void BinaryStreamParser::Collect(const unsigned char* piece, unsigned length) {
    const unsigned fit = std::min(kKeywordSize - m_keywordLength, length);
    if (fit != 0) {
        std::memcpy(m_keyword + m_keywordLength, piece, fit);
        m_keywordLength += fit;
        m_keyword[m_keywordLength] = '\0';
        m_unsavedLength = 0;
        m_unsaved[0] = '\0';
    }
    if (fit == length) {
        return;
    }
    // The tail of an overflowing piece, keeping the last kUnsavedSize bytes seen.
    const unsigned tail = std::min(length, kUnsavedSize);
    const unsigned keep = std::min(m_unsavedLength, kUnsavedSize - tail);
    std::memmove(m_unsaved, m_unsaved + m_unsavedLength - keep, keep);
    std::memcpy(m_unsaved + keep, piece + length - tail, tail);
    m_unsavedLength = keep + tail;
    m_unsaved[m_unsavedLength] = '\0';
}

void BinaryStreamParser::Record(const unsigned char* piece, unsigned length) {
    if (m_record.IsNull()) {
        m_record = Vrel::RefCount<MemoryBuffer>(new MemoryBuffer(1024));
    }
    m_record->Put(piece, length);
}

void BinaryStreamParser::Pass(const unsigned char* piece, unsigned length, bool collect,
                              SinkTarget* sink, bool stopFound) {
    m_streamOffset += length;
    if (collect) {
        Collect(piece, length);
    }
    if (m_recordFetching) {
        Record(piece, length);
    }
    if (sink == nullptr) {
        return;
    }
    std::vector<unsigned char> kept;
    if (sink->dropNulls) {
        kept.reserve(length);
        std::copy_if(piece, piece + length, std::back_inserter(kept),
                     [](unsigned char byte) { return byte != 0; });
        piece = kept.data();
        length = static_cast<unsigned>(kept.size());
    }
    bool skipped = false;
    if (!sink->appended && sink->skipping) {
        unsigned leading = 0;
        while (leading < length && sink->skip[piece[leading]]) {
            ++leading;
        }
        skipped = leading != 0;
        piece += leading;
        length -= leading;
    }
    if (length == 0) {
        return;
    }
    if (sink->buffer.IsNull()) {
        unsigned chunk = std::min(length + 1, kBlockSize);
        if (!stopFound) {
            chunk = std::max(chunk, kSinkMinimumChunk);
        }
        sink->buffer = Vrel::RefCount<MemoryBuffer>(new MemoryBuffer(chunk));
    }
    if (skipped && sink->spaceOnSkip) {
        sink->buffer->Put(" ", 1);
    }
    sink->buffer->Put(piece, length);
    sink->appended = true;
}

void BinaryStreamParser::PassStopByte(unsigned char byte, bool collect, SinkTarget* sink) {
    ++m_streamOffset;
    if (m_recordFetching) {
        Record(&byte, 1);
    }
    if (collect) {
        Collect(&byte, 1);
    }
    if (sink != nullptr) {
        if (sink->buffer.IsNull()) {
            sink->buffer = Vrel::RefCount<MemoryBuffer>(new MemoryBuffer(kSinkMinimumChunk));
        }
        sink->buffer->Put(&byte, 1);
        sink->appended = true;
    }
}

bool BinaryStreamParser::Scan(FetchMode mode, const std::string& pattern, bool collect,
                              SinkTarget* sink) {
    ClearFetchingBuffer();
    ClearKeyword();
    const bool fold = !m_caseSensitive;
    ByteTable stop = MakeTable(mode == TO ? pattern.substr(0, 1) : pattern, fold);
    if (mode == UNTIL_NOT) {
        for (bool& entry : stop) {
            entry = !entry;
        }
    }
    const bool single = mode != TO || pattern.size() < 2;
    while (HasData()) {
        const unsigned start = m_current;
        unsigned at = start;
        while (at < m_blockCount && !stop[m_block[at]]) {
            ++at;
        }
        const bool located = at < m_blockCount;
        if (at > start) {
            Pass(m_block.data() + start, at - start, collect, sink, located);
        }
        m_current = at;
        if (!located) {
            continue;
        }
        if (single) {
            return true;
        }
        // A pattern that runs past the block is compared on into the next one.
        while (Left() < pattern.size() && ReadBlock(true)) {
        }
        bool match = Left() >= pattern.size();
        for (std::size_t i = 1; match && i < pattern.size(); ++i) {
            match = Matches(m_block[m_current + i], static_cast<unsigned char>(pattern[i]), true);
        }
        if (match) {
            const auto rest = static_cast<unsigned>(pattern.size() - 1);
            m_current += rest;
            m_streamOffset += rest;
            return true;
        }
        PassStopByte(m_block[m_current], collect, sink);
        ++m_current;
    }
    return false;
}

bool BinaryStreamParser::Fetch(unsigned n, bool collect, bool clearRecord) {
    if (!HasData()) {
        return false;
    }
    if (collect) {
        ClearKeyword();
    }
    if (clearRecord) {
        ClearFetchingBuffer();
    }
    for (;;) {
        const unsigned take = std::min(n, Left());
        Pass(m_block.data() + m_current, take, collect, nullptr, false);
        m_current += take;
        n -= take;
        if (n == 0) {
            return true;
        }
        if (!ReadBlock(false)) {
            return false;
        }
    }
}

bool BinaryStreamParser::FetchTo(unsigned char c, bool collect) {
    return Scan(TO, std::string(1, static_cast<char>(c)), collect, nullptr);
}

bool BinaryStreamParser::FetchTo(unsigned char c, std::string& out) {
    const bool found = FetchTo(c, true);
    out.assign(m_keyword, m_keywordLength);
    return found;
}

bool BinaryStreamParser::FetchBeyond(const std::string& pattern, bool collect) {
    const bool found = Scan(TO, pattern, collect, nullptr);
    if (found) {
        Fetch(1, false, true);
    }
    return found;
}

bool BinaryStreamParser::FetchBeyond(const std::string& pattern, std::string& out) {
    const bool found = FetchBeyond(pattern, true);
    out.assign(m_keyword, m_keywordLength);
    return found;
}

bool BinaryStreamParser::FetchUntil(const std::string& set, bool collect) {
    return Scan(UNTIL, set, collect, nullptr);
}

bool BinaryStreamParser::FetchUntil(const std::string& set, std::string& out) {
    const bool found = FetchUntil(set, true);
    out.assign(m_keyword, m_keywordLength);
    return found;
}

bool BinaryStreamParser::FetchUntilNot(const std::string& set, bool collect) {
    return Scan(UNTIL_NOT, set, collect, nullptr);
}

bool BinaryStreamParser::FetchUntilNot(const std::string& set, std::string& out) {
    const bool found = FetchUntilNot(set, true);
    out.assign(m_keyword, m_keywordLength);
    return found;
}

bool BinaryStreamParser::ScanInto(FetchMode mode, const std::string& pattern,
                                  Vrel::RefCount<MemoryBuffer>& sink, const char* skipChars,
                                  bool dropNulls, bool spaceOnSkip) {
    SinkTarget target{sink,
                      skipChars != nullptr,
                      MakeTable(skipChars != nullptr ? skipChars : "", !m_caseSensitive),
                      dropNulls,
                      spaceOnSkip,
                      false};
    return Scan(mode, pattern, false, &target);
}

bool BinaryStreamParser::FetchIntoTo(Vrel::RefCount<MemoryBuffer>& sink, const std::string& pattern,
                                     const char* skipChars, bool dropNulls, bool spaceOnSkip) {
    return ScanInto(TO, pattern, sink, skipChars, dropNulls, spaceOnSkip);
}

bool BinaryStreamParser::FetchIntoBeyond(Vrel::RefCount<MemoryBuffer>& sink,
                                         const std::string& pattern, const char* skipChars,
                                         bool dropNulls, bool spaceOnSkip) {
    const bool found = ScanInto(TO, pattern, sink, skipChars, dropNulls, spaceOnSkip);
    if (found) {
        Fetch(1, false, true);
    }
    return found;
}

bool BinaryStreamParser::FetchIntoUntil(Vrel::RefCount<MemoryBuffer>& sink, const std::string& set,
                                        const char* skipChars, bool dropNulls, bool spaceOnSkip) {
    // A set of one byte is searched as that byte.
    const FetchMode mode = set.size() == 1 ? TO : UNTIL;
    return ScanInto(mode, set, sink, skipChars, dropNulls, spaceOnSkip);
}

bool BinaryStreamParser::FetchIntoUntilNot(Vrel::RefCount<MemoryBuffer>& sink,
                                           const std::string& set, const char* skipChars,
                                           bool dropNulls, bool spaceOnSkip) {
    return ScanInto(UNTIL_NOT, set, sink, skipChars, dropNulls, spaceOnSkip);
}

void BinaryStreamParser::Seek(unsigned offset) {
    constexpr std::uint8_t seekable = Vrel::BinaryStreamBuf::kSeekableFlags;
    Reset();
    if ((m_source.Flags() & seekable) != seekable) {
        Fetch(offset, false, true);
        return;
    }
    unsigned block = offset - offset % kBlockSize;
    unsigned rest = offset - block;
    if (rest == 0 && offset != 0) {
        block -= kBlockSize;
        rest = kBlockSize;
    }
    m_source.SeekG(block, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
    m_streamOffset = block;
    m_sourcePosition = block;
    if (rest != 0) {
        Fetch(rest, false, true);
    }
}

void BinaryStreamParser::SetKeywordBuffer(const char* text, unsigned length) {
    if (length == 0) {
        length = static_cast<unsigned>(std::strlen(text));
    }
    m_keywordLength = std::min(length, kKeywordSize);
    std::memcpy(m_keyword, text, m_keywordLength);
    m_keyword[m_keywordLength] = '\0';
}

unsigned BinaryStreamParser::GetRecordFetchingSize() const {
    return m_record.IsNull() ? 0 : m_record->Size();
}

namespace {

// Copies `length` recorded bytes from `offset` on (all the rest for 0) into `out`.
template <class Out>
void CopyRecorded(const Vrel::RefCount<MemoryBuffer>& record, Out& out, unsigned offset,
                  unsigned length) {
    if (record.IsNull()) {
        return;
    }
    record->SeekG(offset, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
    record->Copy(out, length != 0 ? length : record->Size() - offset);
}

}  // namespace

void BinaryStreamParser::GetRecordFetchingContent(MemoryBuffer& out, unsigned offset,
                                                  unsigned length) {
    CopyRecorded(m_record, static_cast<Vrel::BaseBinaryStreamBuf&>(out), offset, length);
}

void BinaryStreamParser::GetRecordFetchingContent(std::string& out, unsigned offset,
                                                  unsigned length) {
    CopyRecorded(m_record, out, offset, length);
}

void BinaryStreamParser::ClearFetchingBuffer() {
    if (!m_record.IsNull() && m_record->Size() != 0) {
        m_record->Clear();
    }
}

}  // namespace VrelFile
