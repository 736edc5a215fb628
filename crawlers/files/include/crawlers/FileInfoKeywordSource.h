// Keyword sources over an extractor's content stream: the text is read in 32,768-byte blocks
// and handed to the index one word at a time, so that a document of any size is indexed in
// constant memory. A word cut by the end of a block is held back and comes out whole, once.
// Not thread-safe: a source is read by the one indexing thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "index/KeywordSources.h"
#include "index/WordSeparators.h"
#include "readers/FileInfo.h"

namespace Crawlers {

constexpr std::int32_t kContentBlockBytes = 32768;

// The words of the current block and the word held back from the previous one.
template <typename Word>
struct TBlockWords {
    std::vector<Word> words;
    std::size_t index = 0;
    Word pendingWord;
    bool hasPendingWord = false;

    // The next word, filling blocks with fill (false when the content is used up).
    template <typename Fill>
    bool Next(Word& word, Fill fill) {
        while (index >= words.size()) {
            if (!fill()) {
                break;
            }
        }
        if (index < words.size()) {
            word = std::move(words[index++]);
            return true;
        }
        if (hasPendingWord) {
            word = std::move(pendingWord);
            pendingWord.clear();
            hasPendingWord = false;
            return true;
        }
        word.clear();
        return false;
    }
};

// UTF-16LE content.
class TZemFileInfoKeywordSource : public IndexEngine::TDesktopIndexKeywordSourceBaseWide {
public:
    // The source owns the extractor when owns is true (it is then freed with the source).
    TZemFileInfoKeywordSource(Readers::TZemFileInfo* fileInfo, bool owns);
    ~TZemFileInfoKeywordSource() override;
    bool ReadWide(std::u16string& word) override;

private:
    bool FillBlock();

    Readers::TZemFileInfo* m_fileInfo;
    bool m_ownsFileInfo;
    std::vector<char> m_buffer;
    std::int32_t m_carry = 0;  // bytes of an odd read kept for the next block
    TBlockWords<std::u16string> m_words;
};

// Content in the system 8-bit code page.
class TZemFileInfoKeywordSourceAnsi : public IndexEngine::TDesktopIndexKeywordSourceBaseAnsi {
public:
    TZemFileInfoKeywordSourceAnsi(Readers::TZemFileInfo* fileInfo, bool owns);
    ~TZemFileInfoKeywordSourceAnsi() override;
    bool ReadAnsi(std::string& word) override;

private:
    bool FillBlock();

    Readers::TZemFileInfo* m_fileInfo;
    bool m_ownsFileInfo;
    std::vector<char> m_buffer;
    TBlockWords<std::string> m_words;
};

}  // namespace Crawlers
