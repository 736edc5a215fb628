// What the two halves of the keywords database share: KeywordsDB.cpp opens it, writes the
// flushed postings and commits; KeywordsPostings.cpp reads postings and positions back. The
// form of a lexicon value (a short list in its words, or the place of its newest block) and the
// holds on the database's locks.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "Zem/ReadWriteSemaphore.h"
#include "index/IndexLocks.h"
#include "index/KeywordsDB.h"
#include "vcl/Exception.h"

namespace IndexEngine::KeywordsDBParts {

constexpr std::uint32_t kPositionsFlag = 0x80000000u;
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

inline std::string KeyText(const TLexiconKey& key) {
    if (const auto* s = std::get_if<std::string>(&key)) {
        return *s;
    }
    if (const auto* i = std::get_if<std::int32_t>(&key)) {
        return std::to_string(*i);
    }
    return vcl::FormatText("%g", std::get<TLexiconDate>(key).days);
}

// The place of a block-form value's newest block: position, size and bytes used.
struct TBlockPlace {
    std::int64_t position, size, used;
};
inline TBlockPlace NewestBlock(const TLexiconValue& value) {
    return TBlockPlace{static_cast<std::int32_t>(value.words[1]),
                       static_cast<std::int32_t>(value.words[2]),
                       static_cast<std::int32_t>(value.words[3])};
}

inline bool IsBlockForm(const TLexiconValue& value) {
    const bool withPositions = (value.words[0] & kPositionsFlag) != 0;
    return (value.words[0] & ~kPositionsFlag) > (withPositions ? 2u : 4u);
}

}  // namespace IndexEngine::KeywordsDBParts
