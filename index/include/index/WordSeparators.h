// Text analysis shared by the index and the query language: the table of word separators and
// the functions that cut wide or 8-bit text, in memory or from a stream, into words.
// Thread-safe: the default table is built once and only read; the functions keep no state.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "vcl/Stream.h"

namespace IndexEngine {

// One flag per UTF-16 code unit; an 8-bit character is tested with its byte value as the index.
class TDesktopIndexWordSeparatorsList {
public:
    TDesktopIndexWordSeparatorsList();
    explicit TDesktopIndexWordSeparatorsList(std::initializer_list<char16_t> separators);

    void AddSeparator(char16_t c) { m_flags[c] = 1; }
    bool IsSeparator(char16_t c) const { return m_flags[c] != 0; }
    bool IsAnsiSeparator(unsigned char c) const { return m_flags[c] != 0; }

private:
    std::array<std::uint8_t, 65536> m_flags{};
};

// The process-wide default table (61 separators).
const TDesktopIndexWordSeparatorsList& GetDefaultWordSeparators();

// Asked before each run of separators and each word; true stops the splitting.
class IStopCheck {
public:
    virtual bool StopRequested() = 0;

protected:
    ~IStopCheck() = default;
};

using TWideWords = std::vector<std::u16string>;
using TAnsiWords = std::vector<std::string>;

// Each returns false when stopped (the words found so far stay), else true. With glue set, a
// first run that starts at the buffer's beginning is appended to the list's last word.
bool SplitWideTextIntoWords(const char16_t* text, std::int32_t length, bool glue, TWideWords& words,
                            IStopCheck* stop = nullptr,
                            const TDesktopIndexWordSeparatorsList* separators = nullptr);
bool SplitAnsiTextIntoWords(const char* text, std::int32_t length, bool glue, TAnsiWords& words,
                            IStopCheck* stop = nullptr,
                            const TDesktopIndexWordSeparatorsList* separators = nullptr);
bool SplitTextIntoWords(const std::string& text, TAnsiWords& words);
// UTF-16LE text read in 65,536-byte blocks; words cut by a block boundary are joined again.
bool SplitWideStreamIntoWords(vcl::TStream& stream, TWideWords& words,
                              const TDesktopIndexWordSeparatorsList* separators = nullptr,
                              IStopCheck* stop = nullptr);
bool SplitAnsiStreamIntoWords(vcl::TStream& stream, TAnsiWords& words,
                              const TDesktopIndexWordSeparatorsList* separators = nullptr,
                              IStopCheck* stop = nullptr);

}  // namespace IndexEngine
