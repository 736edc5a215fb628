#include "crawlers/KeywordCollector.h"

#include "platform/Locale.h"

namespace Crawlers {

using namespace IndexEngine;

TDesktopIndexStringsAdapterWrapper::TDesktopIndexStringsAdapterWrapper(
    const TDesktopIndexCustomFieldsDefinitionsList& definitions, bool wideMode)
    : m_definitions(definitions), m_wideMode(wideMode) {}

std::int32_t TDesktopIndexStringsAdapterWrapper::GetCount() {
    return static_cast<std::int32_t>(m_wideMode ? m_wideKeywords.size() : m_ansiKeywords.size());
}

void TDesktopIndexStringsAdapterWrapper::GetItem(std::int32_t index, std::u16string& item) {
    if (m_wideMode) {
        item = m_wideKeywords.at(static_cast<std::size_t>(index));
    } else {
        item = platform::AnsiToWide(m_ansiKeywords.at(static_cast<std::size_t>(index)));
    }
}

void TDesktopIndexStringsAdapterWrapper::BeginGroup() {
    if (GetCount() > 0) {
        Append(std::u16string());
    }
}

void TDesktopIndexStringsAdapterWrapper::Append(const std::u16string& word) {
    if (m_wideMode) {
        m_wideKeywords.push_back(word);
    } else {
        m_ansiKeywords.push_back(platform::WideToAnsi(word));
    }
}

void TDesktopIndexStringsAdapterWrapper::AppendAdapter(IDesktopIndexStringsAdapter& adapter) {
    const std::int32_t count = adapter.GetCount();
    std::u16string word;
    for (std::int32_t i = 0; i < count; ++i) {
        adapter.GetItem(i, word);
        Append(word);
    }
}

bool TDesktopIndexStringsAdapterWrapper::AddText(const std::string& text,
                                                 TKeywordExtractorClass extractor,
                                                 IStopCheck* abort) {
    BeginGroup();
    vcl::IPtr<IDesktopIndexStringsAdapter> words = ExtractKeywords(text, extractor, abort);
    if (!words) {
        return false;
    }
    AppendAdapter(*words);
    return true;
}

bool TDesktopIndexStringsAdapterWrapper::AddWideText(const std::u16string& text,
                                                     TKeywordExtractorClass extractor,
                                                     IStopCheck* abort) {
    BeginGroup();
    vcl::IPtr<IDesktopIndexStringsAdapter> words = ExtractWideKeywords(text, extractor, abort);
    if (!words) {
        return false;
    }
    AppendAdapter(*words);
    return true;
}

bool TDesktopIndexStringsAdapterWrapper::AddStream(vcl::TStream& stream, bool wide,
                                                   IStopCheck* abort) {
    BeginGroup();
    stream.SetPosition(0);
    if (wide) {
        TWideWords words;
        if (!SplitWideStreamIntoWords(stream, words, nullptr, abort)) {
            return false;
        }
        for (const std::u16string& word : words) {
            Append(word);
        }
        return true;
    }
    TAnsiWords words;
    if (!SplitAnsiStreamIntoWords(stream, words, nullptr, abort)) {
        return false;
    }
    for (std::string& word : words) {
        if (m_wideMode) {
            m_wideKeywords.push_back(platform::AnsiToWide(word));
        } else {
            m_ansiKeywords.push_back(std::move(word));
        }
    }
    return true;
}

void TDesktopIndexStringsAdapterWrapper::AddCustomField(const TDesktopIndexCustomFieldInfo& info) {
    BeginGroup();
    const TDesktopIndexCustomFieldDefinition* definition =
        m_definitions.FindDefinition(info.fieldID);
    if (definition == nullptr || definition->kind != kTextKind || !definition->indexed) {
        return;
    }
    const auto* object = std::get_if<vcl::IPtr<vcl::IInterface>>(&info.value);
    if (object == nullptr || !*object) {
        return;
    }
    if (definition->stored) {
        if (auto* field = dynamic_cast<IDesktopIndexStringCustomField*>(object->Get())) {
            vcl::IPtr<IDesktopIndexStringsAdapter> strings;
            field->GetStrings(strings);
            if (strings) {
                AppendAdapter(*strings);
            }
        }
    } else if (auto* adapter = dynamic_cast<IDesktopIndexStringsAdapter*>(object->Get())) {
        AppendAdapter(*adapter);
    }
}

void TDesktopIndexStringsAdapterWrapper::AddCustomFields(
    const TDesktopIndexCustomFieldInfoDynArray& list) {
    for (const TDesktopIndexCustomFieldInfo& info : list) {
        AddCustomField(info);
    }
}

}  // namespace Crawlers
