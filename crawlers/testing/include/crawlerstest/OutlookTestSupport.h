// What the Outlook crawler tests share: a scratch index with the program's mail and contact
// fields, settings and a registry store of their own with a configured Outlook, the fixture
// messaging provider filled from a description, the test thread's MAPI session, and a runner
// that takes the operations the crawlers queue and runs them one by one on the test's thread.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "crawlers/CrawlerServices.h"
#include "index/DesktopIndex.h"
#include "index/IndexingOperation.h"
#include "mapi/fixture/MapiFixture.h"
#include "vreltest/SettingsSandbox.h"

namespace Crawlers::testing {

std::unique_ptr<IndexEngine::TDesktopIndexCustomFieldsDefinitionsList> MailFieldsSchema();

struct TQueued {
    std::unique_ptr<IndexEngine::TIndexingOperation> operation;
    std::uint32_t delayMs = 0;
};

class OutlookTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Fills the fixture session from a description (the layer's fixture format).
    void Load(const char* description);
    // Includes the folder paths in the Outlook folder filter (and excludes the others given).
    void IndexFolders(const std::vector<std::string>& included,
                      const std::vector<std::string>& excluded = {});
    // Runs what is queued (and what that queues) until nothing without a delay is left; the
    // class names of the operations that ran, in order.
    std::vector<std::string> RunQueued(int limit = 10000);
    // The class names and keys of what is queued, and of what is set aside with a delay.
    std::vector<std::string> QueuedKeys() const;
    std::vector<std::string> DelayedKeys() const;
    // Runs a crawl of every store (or of the contacts) and all it queues.
    void CrawlAll();
    void CrawlContacts();
    void Queue(IndexEngine::TIndexingOperation* operation) {
        m_queued.push_back({std::unique_ptr<IndexEngine::TIndexingOperation>(operation), 0});
    }

    // The operation (owned by the call) written into a queue file and read back; null when it
    // does not come back.
    std::unique_ptr<IndexEngine::TIndexingOperation> RoundTrip(
        std::unique_ptr<IndexEngine::TIndexingOperation> operation);
    std::int32_t Count(const std::string& query);
    std::int32_t Find(const std::string& uri);
    std::string FieldText(std::int32_t id, std::int32_t fieldID);
    double DocumentDate(std::int32_t id);
    // Every URI the index holds, sorted.
    std::vector<std::string> URIs();
    // A fixture object (store, folder or message) by its entry id in hex.
    MailReaders::fixture::TFixtureProp* Object(const std::string& hex);
    MailReaders::fixture::TFixtureFolder* Folder(const std::string& hex);

    std::unique_ptr<vreltest::SettingsSandbox> m_settings;
    std::string m_root;
    MailReaders::fixture::TFixtureProvider m_provider;
    std::unique_ptr<IndexEngine::TDesktopIndex> m_index;
    std::deque<TQueued> m_queued;
    std::vector<TQueued> m_delayed;
};

// One store with RTF, HTML and plain bodies, a message holding a file and an attached message
// that holds a file of its own, a junk folder, a contacts folder with a contact, a
// distribution list and an appointment, and a global address list; the folder filter indexes
// the whole store.
extern const char kOutlookStore[];
// The path of the store's inbox.
extern const char kInbox[];

class OutlookStoreTest : public OutlookTest {
protected:
    void SetUp() override;
    MailReaders::fixture::TFixtureMessage& Message(const std::string& hex);
};

}  // namespace Crawlers::testing
