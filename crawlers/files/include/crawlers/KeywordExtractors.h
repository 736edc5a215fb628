// Keyword extractors: each splits one text into the keywords that suit its kind (plain text,
// e-mail addresses, document locations and their folders, identities), and ExtractKeywords,
// which runs one over a text into a strings adapter the index accepts.
// Thread-safe: extractors keep no state; the separator tables are built once and only read.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "index/CustomFields.h"
#include "index/WordSeparators.h"

namespace Crawlers {

using IndexEngine::IStopCheck;
using IndexEngine::TWideWords;

// The default separators without ".", "@" and "_": addresses, host and file names stay whole.
const IndexEngine::TDesktopIndexWordSeparatorsList& GetExtractorSeparators();

class TQuorKeywordExtractor {
public:
    virtual ~TQuorKeywordExtractor() = default;
    // Appends the keywords of text; false when abort asked to stop (abort may be null).
    virtual bool Extract(const std::u16string& text, IStopCheck* abort, TWideWords& list) = 0;
};

// A class reference: makes a fresh extractor.
using TKeywordExtractorClass = std::unique_ptr<TQuorKeywordExtractor> (*)();

// The words of the text at the default separators.
class TMiniKeywordExtractor : public TQuorKeywordExtractor {
public:
    bool Extract(const std::u16string& text, IStopCheck* abort, TWideWords& list) override;
};

// The words at the extractor separators (an address stays one word), then those at the
// default separators.
class TEmailMiniKeywordExtractor : public TMiniKeywordExtractor {
public:
    bool Extract(const std::u16string& text, IStopCheck* abort, TWideWords& list) override;
};

// The whole text as one keyword.
class TOEIdentityKeywordExtractor : public TQuorKeywordExtractor {
public:
    bool Extract(const std::u16string& text, IStopCheck* abort, TWideWords& list) override;
};

// The location itself (unless it ends with "/"), its folder, and each folder of the path with
// "*" after its "/": "/a/b/f.txt" gives /a/b/f.txt, /a/b/, /*, /a/*, /a/b/*. A query on
// "/a/*" then finds every document below /a, and "/a/b/" those directly in it.
class TDocLocationKeywordExtractor : public TQuorKeywordExtractor {
public:
    bool Extract(const std::u16string& text, IStopCheck* abort, TWideWords& list) override;
};

// The folder keywords of a mail folder location (its folders end with "\"), then the message
// keyword: the last element of the location (after its last "\" or ":") up to its first "|",
// followed by "|*", when that is not empty.
class TOutlookMailDocLocationKeywordExtractor : public TDocLocationKeywordExtractor {
public:
    bool Extract(const std::u16string& text, IStopCheck* abort, TWideWords& list) override;
};

// The folder keywords, then the part of the location before its first "|" (all of it when it
// has none) followed by "|*": it finds every document of one message, attachments included.
class TMailDocLocationKeywordExtractor : public TDocLocationKeywordExtractor {
public:
    bool Extract(const std::u16string& text, IStopCheck* abort, TWideWords& list) override;
};

template <typename T>
std::unique_ptr<TQuorKeywordExtractor> MakeKeywordExtractor() {
    return std::make_unique<T>();
}
inline constexpr TKeywordExtractorClass kMiniKeywordExtractor =
    &MakeKeywordExtractor<TMiniKeywordExtractor>;
inline constexpr TKeywordExtractorClass kEmailMiniKeywordExtractor =
    &MakeKeywordExtractor<TEmailMiniKeywordExtractor>;
inline constexpr TKeywordExtractorClass kOEIdentityKeywordExtractor =
    &MakeKeywordExtractor<TOEIdentityKeywordExtractor>;
inline constexpr TKeywordExtractorClass kDocLocationKeywordExtractor =
    &MakeKeywordExtractor<TDocLocationKeywordExtractor>;
inline constexpr TKeywordExtractorClass kOutlookMailDocLocationKeywordExtractor =
    &MakeKeywordExtractor<TOutlookMailDocLocationKeywordExtractor>;
inline constexpr TKeywordExtractorClass kMailDocLocationKeywordExtractor =
    &MakeKeywordExtractor<TMailDocLocationKeywordExtractor>;

// Runs a fresh extractor of the class (TMiniKeywordExtractor when null) over the text: null
// when it was aborted, else an adapter owning the keywords. The 8-bit form takes text in the
// system code page; locations and other wide values keep every character with the wide form.
vcl::IPtr<IndexEngine::IDesktopIndexStringsAdapter> ExtractKeywords(
    const std::string& text, TKeywordExtractorClass extractor, IStopCheck* abort);
vcl::IPtr<IndexEngine::IDesktopIndexStringsAdapter> ExtractWideKeywords(
    const std::u16string& text, TKeywordExtractorClass extractor, IStopCheck* abort);

}  // namespace Crawlers
