// The keyword collector of one document: the keywords of its short texts (paths, properties,
// headers), streams and text field values, gathered in order and handed to the index as one
// strings adapter. An empty item separates what two additions brought, so that no phrase
// spans them.
// Not thread-safe: it belongs to the one operation that builds the document.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "crawlers/KeywordExtractors.h"
#include "index/CustomFields.h"
#include "vcl/Stream.h"

namespace Crawlers {

class IDesktopIndexKeywordCollector : public virtual IndexEngine::IDesktopIndexStringsAdapter {
public:
    // Each returns false when the abort interface stopped it (nothing is added then).
    virtual bool AddText(const std::string& text, TKeywordExtractorClass extractor,
                         IStopCheck* abort) = 0;
    virtual bool AddWideText(const std::u16string& text, TKeywordExtractorClass extractor,
                             IStopCheck* abort) = 0;
    // The stream from its start: UTF-16LE text when wide, else 8-bit text.
    virtual bool AddStream(vcl::TStream& stream, bool wide, IStopCheck* abort) = 0;
    // The words of an indexed text field; values of other fields are ignored.
    virtual void AddCustomField(const IndexEngine::TDesktopIndexCustomFieldInfo& info) = 0;
    virtual void AddCustomFields(const IndexEngine::TDesktopIndexCustomFieldInfoDynArray& list) = 0;
};

class TDesktopIndexStringsAdapterWrapper : public vcl::TInterfacedObject,
                                           public IDesktopIndexKeywordCollector {
public:
    // Items are kept wide in wide mode, else in the system code page.
    TDesktopIndexStringsAdapterWrapper(
        const IndexEngine::TDesktopIndexCustomFieldsDefinitionsList& definitions, bool wideMode);

    std::int32_t GetCount() override;
    void GetItem(std::int32_t index, std::u16string& item) override;
    bool AddText(const std::string& text, TKeywordExtractorClass extractor,
                 IStopCheck* abort) override;
    bool AddWideText(const std::u16string& text, TKeywordExtractorClass extractor,
                     IStopCheck* abort) override;
    bool AddStream(vcl::TStream& stream, bool wide, IStopCheck* abort) override;
    void AddCustomField(const IndexEngine::TDesktopIndexCustomFieldInfo& info) override;
    void AddCustomFields(const IndexEngine::TDesktopIndexCustomFieldInfoDynArray& list) override;

    bool WideMode() const { return m_wideMode; }

private:
    void BeginGroup();
    void Append(const std::u16string& word);
    void AppendAdapter(IndexEngine::IDesktopIndexStringsAdapter& adapter);

    const IndexEngine::TDesktopIndexCustomFieldsDefinitionsList& m_definitions;
    const bool m_wideMode;
    std::vector<std::u16string> m_wideKeywords;
    std::vector<std::string> m_ansiKeywords;
};

}  // namespace Crawlers
