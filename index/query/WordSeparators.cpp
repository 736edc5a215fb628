#include "index/WordSeparators.h"

namespace IndexEngine {

namespace {

constexpr char16_t kDefaultSeparators[] = {
    // blanks and controls
    0x0020, 0x0009, 0x000A, 0x000D, 0x0000,
    // ASCII punctuation and symbols
    u'-', u'.', u',', u';', u'_', u'=', u'/', u'\\', u'&', u'?', u'!', u'(', u')', u'[', u']', u'{',
    u'}', u'<', u'>', u'@', u'"', u'\'', u':', u'+', u'*', u'|', u'#', u'$', u'%', u'`', u'^', u'~',
    // Latin-1
    0x00B8, 0x00A8, 0x00B4, 0x00AB, 0x00BB, 0x00A0,
    // Windows-1252 punctuation bytes taken as code units
    0x0085, 0x0092, 0x0091, 0x0096, 0x0097, 0x0093, 0x0094, 0x0084, 0x0082,
    // typographic punctuation
    0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2026,
    // byte-order marks
    0xFEFF, 0xFFFE};

static_assert(sizeof(kDefaultSeparators) / sizeof(kDefaultSeparators[0]) == 61);

template <typename Char, typename Word>
bool SplitBuffer(const Char* text, std::int32_t length, bool glue, std::vector<Word>& words,
                 IStopCheck* stop, const TDesktopIndexWordSeparatorsList* separators) {
    const TDesktopIndexWordSeparatorsList& table =
        separators != nullptr ? *separators : GetDefaultWordSeparators();
    auto isSeparator = [&table](Char c) {
        return table.IsSeparator(static_cast<char16_t>(static_cast<std::make_unsigned_t<Char>>(c)));
    };
    std::int32_t pos = 0;
    while (pos < length) {
        if (stop != nullptr && stop->StopRequested()) {
            return false;
        }
        std::int32_t start = pos;
        while (pos < length && isSeparator(text[pos])) {
            ++pos;
        }
        if (pos > start) {
            glue = false;
        }
        if (stop != nullptr && stop->StopRequested()) {
            return false;
        }
        start = pos;
        while (pos < length && !isSeparator(text[pos])) {
            ++pos;
        }
        if (pos > start) {
            if (glue && !words.empty()) {
                words.back().append(text + start, pos - start);
            } else {
                words.emplace_back(text + start, pos - start);
            }
            glue = false;
        }
    }
    return true;
}

constexpr std::int32_t kBlockSize = 65536;

}  // namespace

TDesktopIndexWordSeparatorsList::TDesktopIndexWordSeparatorsList() = default;

TDesktopIndexWordSeparatorsList::TDesktopIndexWordSeparatorsList(
    std::initializer_list<char16_t> separators) {
    for (char16_t c : separators) {
        AddSeparator(c);
    }
}

const TDesktopIndexWordSeparatorsList& GetDefaultWordSeparators() {
    static const TDesktopIndexWordSeparatorsList table = [] {
        TDesktopIndexWordSeparatorsList t;
        for (char16_t c : kDefaultSeparators) {
            t.AddSeparator(c);
        }
        return t;
    }();
    return table;
}

bool SplitWideTextIntoWords(const char16_t* text, std::int32_t length, bool glue, TWideWords& words,
                            IStopCheck* stop, const TDesktopIndexWordSeparatorsList* separators) {
    return SplitBuffer(text, length, glue, words, stop, separators);
}

bool SplitAnsiTextIntoWords(const char* text, std::int32_t length, bool glue, TAnsiWords& words,
                            IStopCheck* stop, const TDesktopIndexWordSeparatorsList* separators) {
    return SplitBuffer(text, length, glue, words, stop, separators);
}

bool SplitTextIntoWords(const std::string& text, TAnsiWords& words) {
    if (text.empty()) {
        return true;
    }
    return SplitAnsiTextIntoWords(text.data(), static_cast<std::int32_t>(text.size()), false,
                                  words);
}

bool SplitWideStreamIntoWords(vcl::TStream& stream, TWideWords& words,
                              const TDesktopIndexWordSeparatorsList* separators, IStopCheck* stop) {
    const TDesktopIndexWordSeparatorsList& table =
        separators != nullptr ? *separators : GetDefaultWordSeparators();
    std::vector<std::uint8_t> block(kBlockSize);
    std::u16string chars;
    bool glue = false;
    for (;;) {
        std::int32_t read = stream.Read(block.data(), kBlockSize);
        std::int32_t count = read / 2;  // an odd trailing byte is ignored
        if (count <= 0) {
            return true;
        }
        chars.resize(count);
        for (std::int32_t i = 0; i < count; ++i) {
            chars[i] = static_cast<char16_t>(block[2 * i] | (block[2 * i + 1] << 8));
        }
        if (!SplitBuffer(chars.data(), count, glue, words, stop, &table)) {
            return false;
        }
        glue = !table.IsSeparator(chars[count - 1]);
    }
}

bool SplitAnsiStreamIntoWords(vcl::TStream& stream, TAnsiWords& words,
                              const TDesktopIndexWordSeparatorsList* separators, IStopCheck* stop) {
    const TDesktopIndexWordSeparatorsList& table =
        separators != nullptr ? *separators : GetDefaultWordSeparators();
    std::string block(kBlockSize, '\0');
    bool glue = false;
    for (;;) {
        std::int32_t read = stream.Read(block.data(), kBlockSize);
        if (read <= 0) {
            return true;
        }
        if (!SplitBuffer(block.data(), read, glue, words, stop, &table)) {
            return false;
        }
        glue = !table.IsAnsiSeparator(static_cast<unsigned char>(block[read - 1]));
    }
}

}  // namespace IndexEngine
