// A fixture tree of real files and an index of them, its documents added directly through the
// index as the file crawler adds them (topic 3, folder, location prefixes, date, size,
// extension, name and the words of the content).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "index/CustomFields.h"
#include "index/DesktopIndex.h"
#include "index/KeywordSources.h"
#include "index/LexiconLibrary.h"
#include "index/WordSeparators.h"
#include "platform/Utf16.h"

namespace search::testing {

inline std::unique_ptr<IndexEngine::TDesktopIndexCustomFieldsDefinitionsList> FilesSchema() {
    using namespace IndexEngine;
    auto defs = std::make_unique<TDesktopIndexCustomFieldsDefinitionsList>();
    defs->SetFlags(0xC0001);
    defs->AddDefinition(0, "DisplayFolder", kTextKind, 0x50001, true, true, true);
    defs->AddDefinition(1, "Topic", kIntegerKind, 0x1, true, true, false);
    defs->AddDefinition(2, "DocLocation", kTextKind, 0x10001, true, true, false);
    defs->AddDefinition(4000, "FileDate", kDateKind, 0x1, true, true, false);
    defs->AddDefinition(4001, "FileSize", kIntegerKind, 0x1, true, true, false);
    defs->AddDefinition(4002, "FileExtension", kTextKind, 0x50001, true, true, false);
    defs->AddDefinition(4003, "FileName", kTextKind, 0x50001, true, true, false);
    return defs;
}

// A document's text as its keyword source: its words, cut at the index's word separators.
inline IndexEngine::TDesktopIndexStringsAdapterKeywordSource TextSource(
    const std::u16string& text) {
    IndexEngine::TWideWords words;
    IndexEngine::SplitWideTextIntoWords(text.data(), static_cast<std::int32_t>(text.size()), false,
                                        words);
    return IndexEngine::TDesktopIndexStringsAdapterKeywordSource(
        vcl::IPtr<IndexEngine::IDesktopIndexStringsAdapter>(
            new IndexEngine::TDesktopIndexWideStringListAdapter(std::move(words))));
}

inline vcl::IPtr<vcl::IInterface> IndexWords(const std::vector<std::u16string>& words) {
    std::u16string shown;
    for (const auto& w : words) {
        shown += (shown.empty() ? u"" : u" ") + w;
    }
    vcl::IPtr<IndexEngine::IDesktopIndexStringsAdapter> adapter(
        new IndexEngine::TDesktopIndexWideStringListAdapter(words));
    return vcl::IPtr<vcl::IInterface>(
        new IndexEngine::TDesktopIndexStringCustomField(shown, adapter));
}

struct TFixtureFile {
    std::string relativePath;
    std::string content;
    std::int64_t size;  // on disk (a sparse file when larger than the content)
    double utcDate;
    std::int32_t topic = 3;
};

// The location prefixes of a document in the folder, as the file crawler makes them: the folder
// and each folder above it, each followed by "/*".
inline std::vector<std::u16string> LocationPrefixes(const std::string& folder) {
    std::vector<std::u16string> locations;
    for (std::string prefix = folder; !prefix.empty();
         prefix = prefix.substr(0, prefix.rfind('/'))) {
        locations.push_back(platform::Utf8ToUtf16(prefix + "/*"));
    }
    return locations;
}

class FileIndexFixture {
public:
    void Open(const std::string& root) {
        m_root = root;
        IndexEngine::LexiconLibrary::SetFolder(VREL_PROGRAM_LEXICON_DIR);
        IndexEngine::LexiconLibrary::SetFileName(VREL_PROGRAM_LEXICON_NAME);
        IndexEngine::LexiconLibrary::EnsureLoaded();
        index = std::make_unique<IndexEngine::TDesktopIndex>(root + "/Index", FilesSchema(), 0);
    }
    // Writes the file and adds its document; the document id.
    std::int32_t Add(const TFixtureFile& file, bool writeFile = true) {
        using namespace IndexEngine;
        const std::string path = m_root + "/tree/" + file.relativePath;
        if (writeFile) {
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            std::ofstream(path, std::ios::binary) << file.content;
            if (file.size > static_cast<std::int64_t>(file.content.size())) {
                EXPECT_EQ(::truncate(path.c_str(), file.size), 0);
            }
        }
        const std::string folder = path.substr(0, path.rfind('/'));
        const std::string name = path.substr(path.rfind('/') + 1);
        TDesktopIndexCustomFieldsList fields;
        fields.AddValue(0, kTextKind, platform::Utf8ToUtf16(folder));
        fields.AddValue(1, kIntegerKind, file.topic);
        fields.AddValue(2, kTextKind, IndexWords(LocationPrefixes(folder)));
        fields.AddValue(4000, kDateKind, TDateValue{file.utcDate});
        // The index keeps a 32-bit size: larger files are stored at its largest value.
        fields.AddValue(4001, kIntegerKind,
                        static_cast<std::int32_t>(std::min<std::int64_t>(file.size, INT32_MAX)));
        const std::string extension =
            name.find('.') == std::string::npos ? "" : name.substr(name.rfind('.') + 1);
        fields.AddValue(4002, kTextKind, IndexWords({platform::Utf8ToUtf16(extension)}));
        fields.AddValue(4003, kTextKind, IndexWords({platform::Utf8ToUtf16(name)}));
        auto source = TextSource(platform::Utf8ToUtf16(file.content));
        // The location as the crawler makes it: lossless for names that are not UTF-8.
        return index->AddDocument(platform::PathToUtf16(path), nullptr, file.utcDate, 0, &fields,
                                  &source, nullptr);
    }
    std::string PathOf(const std::string& relativePath) const {
        return m_root + "/tree/" + relativePath;
    }

    std::unique_ptr<IndexEngine::TDesktopIndex> index;

private:
    std::string m_root;
};

}  // namespace search::testing
