#include "crawlers/FileInfoKeywordSource.h"

#include <cstring>

#include "index/WordSeparators.h"

namespace Crawlers {

using namespace IndexEngine;

namespace {

// A word longer than the index keeps is cut here, so that content without separators is still
// read in constant memory (the index drops such a word anyway).
constexpr std::size_t kMaxPendingWord = 1024;

// Shared by both forms: fills the word list of the next block; the block's text is given by
// read (false when nothing was read).
template <typename Word, typename Split, typename IsSeparator>
bool FillWords(TBlockWords<Word>& block, const typename Word::value_type* text, std::int32_t length,
               Split split, IsSeparator isSeparator) {
    std::vector<Word>& words = block.words;
    Word& pending = block.pendingWord;
    bool& hasPending = block.hasPendingWord;
    std::size_t& index = block.index;
    words.clear();
    index = 0;
    if (length <= 0) {
        return false;
    }
    const bool glue = hasPending;
    if (hasPending) {
        words.push_back(std::move(pending));
        pending.clear();
        hasPending = false;
    }
    split(text, length, glue, words);
    if (!isSeparator(text[length - 1]) && !words.empty()) {
        pending = std::move(words.back());
        words.pop_back();
        if (pending.size() > kMaxPendingWord) {
            pending.resize(kMaxPendingWord);
        }
        hasPending = true;
    }
    return true;
}

}  // namespace

TZemFileInfoKeywordSource::TZemFileInfoKeywordSource(Readers::TZemFileInfo* fileInfo, bool owns)
    : m_fileInfo(fileInfo), m_ownsFileInfo(owns), m_buffer(kContentBlockBytes) {
    m_fileInfo->GetContentStream().SetPosition(0);
}

TZemFileInfoKeywordSource::~TZemFileInfoKeywordSource() {
    if (m_ownsFileInfo) {
        delete m_fileInfo;
    }
}

bool TZemFileInfoKeywordSource::FillBlock() {
    vcl::TStream& stream = m_fileInfo->GetContentStream();
    const std::int32_t read = stream.Read(m_buffer.data() + m_carry, kContentBlockBytes - m_carry);
    const std::int32_t bytes = m_carry + (read > 0 ? read : 0);
    const std::int32_t length = bytes / 2;
    std::u16string text(static_cast<std::size_t>(length), u'\0');
    if (length > 0) {
        std::memcpy(text.data(), m_buffer.data(), static_cast<std::size_t>(length) * 2);
    }
    m_carry = bytes - length * 2;
    if (m_carry > 0) {
        m_buffer[0] = m_buffer[static_cast<std::size_t>(bytes - 1)];
    }
    if (read <= 0) {
        m_carry = 0;  // an odd last byte is no character
    }
    const TDesktopIndexWordSeparatorsList& separators = GetDefaultWordSeparators();
    return FillWords(
               m_words, text.data(), length,
               [](const char16_t* t, std::int32_t n, bool glue, TWideWords& words) {
                   SplitWideTextIntoWords(t, n, glue, words);
               },
               [&separators](char16_t c) { return separators.IsSeparator(c); }) ||
           read > 0;
}

bool TZemFileInfoKeywordSource::ReadWide(std::u16string& word) {
    return m_words.Next(word, [this] { return FillBlock(); });
}

TZemFileInfoKeywordSourceAnsi::TZemFileInfoKeywordSourceAnsi(Readers::TZemFileInfo* fileInfo,
                                                             bool owns)
    : m_fileInfo(fileInfo), m_ownsFileInfo(owns), m_buffer(kContentBlockBytes) {
    m_fileInfo->GetContentStream().SetPosition(0);
}

TZemFileInfoKeywordSourceAnsi::~TZemFileInfoKeywordSourceAnsi() {
    if (m_ownsFileInfo) {
        delete m_fileInfo;
    }
}

bool TZemFileInfoKeywordSourceAnsi::FillBlock() {
    const std::int32_t read =
        m_fileInfo->GetContentStream().Read(m_buffer.data(), kContentBlockBytes);
    const TDesktopIndexWordSeparatorsList& separators = GetDefaultWordSeparators();
    return FillWords(
        m_words, m_buffer.data(), read,
        [](const char* t, std::int32_t n, bool glue, TAnsiWords& words) {
            SplitAnsiTextIntoWords(t, n, glue, words);
        },
        [&separators](char c) {
            return separators.IsAnsiSeparator(static_cast<unsigned char>(c));
        });
}

bool TZemFileInfoKeywordSourceAnsi::ReadAnsi(std::string& word) {
    return m_words.Next(word, [this] { return FillBlock(); });
}

}  // namespace Crawlers
