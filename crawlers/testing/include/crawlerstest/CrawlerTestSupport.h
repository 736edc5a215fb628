// A scratch index with the program's file fields, a settings store of its own, a filter over
// indexed roots, and a runner that takes the operations the crawler queues and runs them one by
// one on the test's thread (as the queue would, without its thread and clock).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "crawlers/CrawlerServices.h"
#include "crawlers/FileIndexingOperation.h"
#include "index/DesktopIndex.h"
#include "vreltest/SettingsSandbox.h"

namespace Crawlers::testing {

// The file fields of the program's schema (ids, kinds and flags as the program stores them).
std::unique_ptr<IndexEngine::TDesktopIndexCustomFieldsDefinitionsList> FileFieldsSchema();
// Loads the conversion library now (it is otherwise loaded at its first use); false when it
// cannot be loaded.
bool LoadConversionLibrary();

// Indexes everything below its roots for the four file topics; modes by extension.
class TTestFilter : public IFileIndexingFilter {
public:
    std::vector<std::string> roots;                  // with a trailing "/"
    std::map<std::string, TFileIndexingMode> modes;  // by extension, content otherwise
    std::vector<std::string> genres;

    bool ShouldIndexFile(IndexEngine::TOperationTopic, const std::string& path) override;
    TFileIndexingMode GetExtensionIndexingModeForTopics(IndexEngine::TOperationTopics,
                                                        const std::string& extension) override;
    bool IsIndexedFolder(const std::string& folder) override;
    bool IsChosenFolder(const std::string& folder) override;
    bool IsIndexedFolderForTopic(IndexEngine::TOperationTopic, const std::string& folder) override;
    IndexEngine::TOperationTopics GetFolderTopics(const std::string& folder) override;
    void AddMusicGenre(const std::string& genre) override;
};

// What became of one run of an operation.
struct TRun {
    std::string className;
    std::string key;
    bool executed = false;
    bool finished = false;
    std::uint32_t delayMs = 0;
    std::string doneText;  // of a finished run
};

class CrawlerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The fields of the scratch index (the file fields unless a fixture needs more).
    virtual std::unique_ptr<IndexEngine::TDesktopIndexCustomFieldsDefinitionsList> Schema() {
        return FileFieldsSchema();
    }
    // Runs the queued operations (and what they queue) until none is left; an unfinished one
    // without a delay runs again, one with a delay is set aside in `delayed`.
    std::vector<TRun> RunQueued(int limit = 100000);
    void Queue(IndexEngine::TIndexingOperation* operation) { m_queued.emplace_back(operation); }
    std::int32_t Count(const std::string& query);
    std::int32_t Find(const std::string& path);
    // A stored field of a document, as text ("" when absent).
    std::string FieldText(std::int32_t id, std::int32_t fieldID);
    void WriteFile(const std::string& path, const std::string& bytes);
    // Sets the file's modification time to the given Unix seconds.
    void SetModified(const std::string& path, std::int64_t seconds);
    // A document added as the file operation would, without a file behind it.
    std::int32_t AddDocument(const std::string& uri, IndexEngine::TOperationTopic topic,
                             std::int32_t contentState, std::int64_t size, double date = 45000);

    std::unique_ptr<vreltest::SettingsSandbox> m_settings;
    std::string m_root;  // scratch folder, with a trailing "/"
    std::string m_tree;  // the indexed tree, with a trailing "/"
    TTestFilter m_filter;
    std::unique_ptr<IndexEngine::TDesktopIndex> m_index;
    std::deque<std::unique_ptr<IndexEngine::TIndexingOperation>> m_queued;
    std::vector<std::unique_ptr<IndexEngine::TIndexingOperation>> m_delayed;
};

}  // namespace Crawlers::testing
