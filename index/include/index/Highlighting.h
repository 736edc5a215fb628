// Search-term highlighting: scanners that read 8-bit text in the system code page that may hold
// HTML mark-up (tags skipped, "<br>" read as a blank, character entities decoded, runs of white
// space read as one blank) and find every occurrence of the searched words in it, and the
// ranges of a result cell's text to paint in each word's colour.
// Positions count bytes of the text from 1. Not thread-safe: a scanner serves one thread; the
// entity tables are built once and then only read.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "index/Stemmer.h"
#include "vcl/Stream.h"

namespace IndexEngine {

// The Windows-1252 code of an HTML character entity name (case-sensitive), 0 when unknown.
std::uint8_t EntityCode(const std::string& name);
// The entity name of a code (at most 6 characters), empty when it has none.
std::string EntityName(std::uint8_t code);

class TScanner {
public:
    virtual ~TScanner() = default;
    virtual void ScanHook() {}
    // Read-only; the text is replaced. False when the file cannot be read.
    virtual bool LoadFromFile(const std::string& fileName);
    // The rest of the stream becomes the text.
    virtual void LoadFromStream(vcl::TStream& stream);
    virtual void SetText(const std::string& text);
    virtual void Reset() { position_ = 1; }
    virtual void SaveToFile(const std::string& fileName);
    virtual void SaveToStream(vcl::TStream& stream);

    const std::string& Text() const { return text_; }
    std::int32_t Length() const { return static_cast<std::int32_t>(text_.size()); }
    std::int32_t Position() const { return position_; }
    void SetPosition(std::int32_t position) { position_ = position; }
    void PushPosition() { saved_.push_back(position_); }
    void PopPosition();

protected:
    std::string text_;
    std::int32_t position_ = 1;
    std::vector<std::int32_t> saved_;
};

class TWordScanner : public TScanner {
public:
    // One logical character: its byte and the text positions [start, end) it was read from.
    struct TLogicalChar {
        unsigned char ch;
        std::int32_t start;
        std::int32_t end;
        // The second byte of a double-byte character of the ANSI code page: no match begins or
        // ends before it, and it neither folds nor separates.
        bool trail = false;
    };

    void SetText(const std::string& text) override;
    // The next occurrence of word from the current position (word lower-cased unless
    // case-sensitive); true with MatchStart/MatchText set and the position just after the first
    // character of the occurrence, so that overlapping ones are found next.
    bool FindWord(const std::string& word);

    // Word characters: digits, ASCII letters, "_" and every byte of 128 and above. A word
    // character starts a word after a non-word character; a non-word character only after white
    // space.
    virtual bool IsWordStart(unsigned char previous, unsigned char current) const;
    static bool IsWordChar(unsigned char c);
    static bool IsWhite(unsigned char c);

    const std::vector<TLogicalChar>& LogicalChars();
    std::int32_t MatchStart() const { return matchStart_; }
    const std::string& MatchText() const { return matchText_; }
    // The logical characters just before and after the last match (0 at the text's ends), and
    // whether they exist.
    bool MatchHasBefore() const { return matchFirst_ > 0; }
    bool MatchHasAfter() const;
    unsigned char MatchBefore() const;
    unsigned char MatchAfter() const;

    bool skipTags = true;
    bool decodeEntities = true;
    bool caseSensitive = false;
    bool wholeWordsOnly = false;
    bool stemmedMatching = false;

protected:
    void Build();
    bool Boundary(std::size_t before, std::size_t at) const;
    std::size_t IndexOfPosition(std::int32_t position) const;

    std::vector<TLogicalChar> chars_;
    bool built_ = false;
    bool builtSkipTags_ = true;
    bool builtDecode_ = true;
    std::int32_t matchStart_ = 0;
    std::size_t matchFirst_ = 0;
    std::size_t matchLast_ = 0;  // one past the match's last logical character
    std::string matchText_;
    TStemmerENG stemmer_;
};

// One occurrence: first position, length and text of the match, whether a separator (or the
// text's start) stands before it, and whether it stands between separators.
struct TOffsetItem {
    std::int32_t position = 0;
    std::int32_t length = 0;
    std::string text;
    bool wordStart = false;
    bool wholeWord = false;
};

struct TExprItem {
    std::string word;
    std::int32_t length = 0;
    std::vector<TOffsetItem> offsets;
};

// The searched words in the order they were first searched.
using TExprList = std::vector<TExprItem>;

class TNearScanner : public TWordScanner {
public:
    // Records every occurrence of the word (once per word and scanner); true when it has any.
    // Occurrences between separators are recorded as whole words; others only when
    // wholeWord is false.
    bool FindAll(const std::string& word, bool wholeWord);
    // The separator test of the searched words' boundaries: a blank.
    virtual bool IsSeparator(unsigned char c) const { return c == ' '; }
    const TExprList& Exprs() const { return exprs_; }

private:
    TExprList exprs_;
};

// The scanner of the result list: word boundaries by the index's default separators.
class TIndexWordsScanner : public TNearScanner {
public:
    bool IsSeparator(unsigned char c) const override;
};

using TNearScannerFactory = std::function<std::unique_ptr<TNearScanner>()>;
std::unique_ptr<TNearScanner> MakeIndexWordsScanner();

struct THighlightWord {
    std::string word;  // 8-bit text in the system code page
    bool wholeWord = false;
};

// The words a search reported for highlighting (8-bit text), none of them whole words only.
std::vector<THighlightWord> ToHighlightWords(const std::vector<std::string>& words);

struct THighlightRange {
    std::int32_t start = 0;  // first position (from 1)
    std::int32_t end = 0;    // start plus length
    std::int32_t colorIndex = -1;
    std::int32_t color = 0;  // the colour at colorIndex (when colours were given)
};

// The ranges of the words' occurrences in the text, word by word in the order of first search;
// occurrences of more than one character that begin a word (any, when wordStartsOnly is
// false); the colour of the k-th distinct word is colors[k mod count].
std::vector<THighlightRange> FindHighlightRanges(const std::string& text,
                                                 const std::vector<THighlightWord>& words,
                                                 const std::vector<std::int32_t>& colors,
                                                 const TNearScannerFactory& scannerFactory,
                                                 bool wordStartsOnly, bool wholeWords);

}  // namespace IndexEngine
