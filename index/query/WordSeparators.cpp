#include "index/WordSeparators.h"

#include <string_view>

#include "platform/Locale.h"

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

// Whether the character at `at` is a separator, and its size in units. Wide text and 8-bit
// text of a single-byte code page test each unit in the table. In a double-byte code page a
// lead byte with its trail byte is one word character, never tested byte by byte; a lead byte
// that stands alone reads as "?", a separator, as its conversion to wide text does.
template <typename Char>
bool SeparatorAt(const Char* text, std::int32_t length, std::int32_t at,
                 const TDesktopIndexWordSeparatorsList& table, std::uint32_t doubleByteCodePage,
                 std::int32_t& size) {
    size = 1;
    const auto unit = static_cast<std::make_unsigned_t<Char>>(text[at]);
    if constexpr (sizeof(Char) == 1) {
        if (doubleByteCodePage != 0 && platform::IsLeadByteOf(doubleByteCodePage, unit)) {
            size = static_cast<std::int32_t>(platform::CharSizeOf(
                doubleByteCodePage, std::string_view(text, static_cast<std::size_t>(length)),
                static_cast<std::size_t>(at)));
            return size == 1;
        }
    }
    return table.IsSeparator(static_cast<char16_t>(unit));
}

// The ANSI code page when it is a double-byte one, else 0.
std::uint32_t DoubleByteAnsiCodePage() {
    const std::uint32_t codePage = platform::AnsiCodePage();
    return platform::IsDoubleByteCodePage(codePage) ? codePage : 0;
}

template <typename Char, typename Word>
bool SplitBuffer(const Char* text, std::int32_t length, bool glue, std::vector<Word>& words,
                 IStopCheck* stop, const TDesktopIndexWordSeparatorsList* separators) {
    const TDesktopIndexWordSeparatorsList& table =
        separators != nullptr ? *separators : GetDefaultWordSeparators();
    const std::uint32_t doubleByte = sizeof(Char) == 1 ? DoubleByteAnsiCodePage() : 0;
    std::int32_t size = 1;
    auto isSeparator = [&](std::int32_t at) {
        return SeparatorAt(text, length, at, table, doubleByte, size);
    };
    std::int32_t pos = 0;
    while (pos < length) {
        if (stop != nullptr && stop->StopRequested()) {
            return false;
        }
        std::int32_t start = pos;
        while (pos < length && isSeparator(pos)) {
            pos += size;
        }
        if (pos > start) {
            glue = false;
        }
        if (stop != nullptr && stop->StopRequested()) {
            return false;
        }
        start = pos;
        while (pos < length && !isSeparator(pos)) {
            pos += size;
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
    const std::uint32_t doubleByte = DoubleByteAnsiCodePage();
    // One byte more than a block: the lead byte that ends a block waits for its trail byte at
    // the start of the next one.
    std::string block(kBlockSize + 1, '\0');
    std::int32_t held = 0;
    bool glue = false;
    for (;;) {
        const std::int32_t read = stream.Read(block.data() + held, kBlockSize);
        const std::int32_t total = held + (read > 0 ? read : 0);
        if (total <= 0) {
            return true;
        }
        // The block up to the end of its last whole character; whether that one is a separator.
        std::int32_t usable = total;
        bool lastIsSeparator = false;
        if (doubleByte == 0) {
            lastIsSeparator = table.IsAnsiSeparator(static_cast<unsigned char>(block[total - 1]));
        }
        for (std::int32_t at = 0, size = 1; doubleByte != 0 && at < total; at += size) {
            const bool separator = SeparatorAt(block.data(), total, at, table, doubleByte, size);
            if (read > 0 && at == total - 1 && size == 1 &&
                platform::IsLeadByteOf(doubleByte, static_cast<unsigned char>(block[at]))) {
                usable = at;
                break;
            }
            lastIsSeparator = separator;
        }
        if (usable > 0) {
            if (!SplitBuffer(block.data(), usable, glue, words, stop, &table)) {
                return false;
            }
            glue = !lastIsSeparator;
        }
        if (read <= 0) {
            return true;
        }
        held = total - usable;
        if (held > 0) {
            block[0] = block[usable];
        }
    }
}

}  // namespace IndexEngine
