#include "crawlers/KeywordExtractors.h"

#include "platform/Locale.h"

namespace Crawlers {

using IndexEngine::GetDefaultWordSeparators;
using IndexEngine::SplitWideTextIntoWords;
using IndexEngine::TDesktopIndexWordSeparatorsList;

namespace {

constexpr char16_t kFolderDelimiter = u'/';

TDesktopIndexWordSeparatorsList MakeExtractorSeparators() {
    const TDesktopIndexWordSeparatorsList& defaults = GetDefaultWordSeparators();
    TDesktopIndexWordSeparatorsList table{std::initializer_list<char16_t>{}};
    for (std::uint32_t c = 0; c < 65536; ++c) {
        const char16_t ch = static_cast<char16_t>(c);
        if (defaults.IsSeparator(ch) && ch != u'.' && ch != u'@' && ch != u'_') {
            table.AddSeparator(ch);
        }
    }
    return table;
}

bool SplitWith(const std::u16string& text, IStopCheck* abort, TWideWords& list,
               const TDesktopIndexWordSeparatorsList& separators) {
    return SplitWideTextIntoWords(text.data(), static_cast<std::int32_t>(text.size()), false, list,
                                  abort, &separators);
}

std::u16string TrimBlanks(const std::u16string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && text[begin] <= u' ') {
        ++begin;
    }
    while (end > begin && text[end - 1] <= u' ') {
        --end;
    }
    return text.substr(begin, end - begin);
}

void AddFolderTreeKeyword(const std::u16string& prefix, char16_t delimiter, TWideWords& list) {
    std::u16string folder = TrimBlanks(prefix);
    if (folder.empty()) {
        return;
    }
    if (folder.back() != delimiter) {
        folder += delimiter;
    }
    list.push_back(folder + u'*');
}

// The folder keywords of a location whose folders end with delimiter.
void ExtractFolderKeywords(const std::u16string& text, char16_t delimiter, TWideWords& list) {
    if (text.empty()) {
        return;
    }
    if (text.back() != delimiter) {
        list.push_back(text);
    }
    const std::size_t last = text.rfind(delimiter);
    if (last == std::u16string::npos) {
        return;
    }
    const std::u16string folder = text.substr(0, last + 1);
    list.push_back(folder);
    std::u16string prefix;
    for (std::size_t i = 0; i + 1 < folder.size(); ++i) {
        prefix += folder[i];
        if (folder[i] == delimiter) {
            AddFolderTreeKeyword(prefix, delimiter, list);
        }
    }
    AddFolderTreeKeyword(prefix, delimiter, list);
}

}  // namespace

const TDesktopIndexWordSeparatorsList& GetExtractorSeparators() {
    static const TDesktopIndexWordSeparatorsList table = MakeExtractorSeparators();
    return table;
}

bool TMiniKeywordExtractor::Extract(const std::u16string& text, IStopCheck* abort,
                                    TWideWords& list) {
    return SplitWith(text, abort, list, GetDefaultWordSeparators());
}

bool TEmailMiniKeywordExtractor::Extract(const std::u16string& text, IStopCheck* abort,
                                         TWideWords& list) {
    if (!SplitWith(text, abort, list, GetExtractorSeparators())) {
        return false;
    }
    return TMiniKeywordExtractor::Extract(text, abort, list);
}

bool TOEIdentityKeywordExtractor::Extract(const std::u16string& text, IStopCheck*,
                                          TWideWords& list) {
    list.push_back(text);
    return true;
}

bool TDocLocationKeywordExtractor::Extract(const std::u16string& text, IStopCheck*,
                                           TWideWords& list) {
    ExtractFolderKeywords(text, kFolderDelimiter, list);
    return true;
}

bool TOutlookMailDocLocationKeywordExtractor::Extract(const std::u16string& text, IStopCheck*,
                                                      TWideWords& list) {
    // Mail folder paths are not file-system paths: their folders end with a backslash.
    ExtractFolderKeywords(text, u'\\', list);
    const std::size_t cut = text.find_last_of(u"\\:");
    std::u16string element = cut == std::u16string::npos ? text : text.substr(cut + 1);
    element = element.substr(0, element.find(u'|'));
    if (!element.empty()) {
        list.push_back(element + u"|*");
    }
    return true;
}

bool TMailDocLocationKeywordExtractor::Extract(const std::u16string& text, IStopCheck* abort,
                                               TWideWords& list) {
    TDocLocationKeywordExtractor::Extract(text, abort, list);
    list.push_back(text.substr(0, text.find(u'|')) + u"|*");
    return true;
}

vcl::IPtr<IndexEngine::IDesktopIndexStringsAdapter> ExtractWideKeywords(
    const std::u16string& text, TKeywordExtractorClass extractor, IStopCheck* abort) {
    std::unique_ptr<TQuorKeywordExtractor> instance =
        (extractor != nullptr ? extractor : kMiniKeywordExtractor)();
    TWideWords words;
    if (!instance->Extract(text, abort, words)) {
        return {};
    }
    return vcl::IPtr<IndexEngine::IDesktopIndexStringsAdapter>(
        new IndexEngine::TDesktopIndexWideStringListAdapter(std::move(words)));
}

vcl::IPtr<IndexEngine::IDesktopIndexStringsAdapter> ExtractKeywords(
    const std::string& text, TKeywordExtractorClass extractor, IStopCheck* abort) {
    return ExtractWideKeywords(platform::AnsiToWide(text), extractor, abort);
}

}  // namespace Crawlers
