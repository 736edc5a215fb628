#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Zem/ZemRegistry.h"
#include "appconfig/AppConfig.h"
#include "crawlers/filter/OptionFilesFrm.h"
#include "crawlers/mail/ConfigUpdate.h"
#include "crawlers/mail/OutlookChangeMonitor.h"
#include "crawlers/mail/OutlookContacts.h"
#include "crawlers/mail/OutlookCrawling.h"
#include "crawlers/mail/OutlookMailIndexing.h"
#include "crawlers/mail/OutlookSources.h"
#include "crawlerstest/OutlookTestSupport.h"
#include "mapi/Attachments.h"
#include "mapi/MapiFolder.h"
#include "mapi/MapiSession.h"
#include "platform/MainLoop.h"
#include "platform/RegistryStore.h"
#include "queue/ExecutionLists.h"
#include "queue/QueueFile.h"
#include "vcl/Stream.h"

namespace Crawlers::testing {
namespace {

using MailReaders::fixture::TFixtureFolder;
using MailReaders::fixture::TFixtureMessage;
using ::testing::ElementsAre;

// A message can name any local file as an attachment by reference: only a file inside a folder
// indexed for files is read; any other is indexed by its name only.
class ReferenceFilter : public IFileIndexingFilter {
public:
    std::string root;  // with a trailing "/"
    bool ShouldIndexFile(IndexEngine::TOperationTopic, const std::string& path) override {
        return path.starts_with(root);
    }
    TFileIndexingMode GetExtensionIndexingModeForTopics(IndexEngine::TOperationTopics,
                                                        const std::string&) override {
        return fimContent;
    }
    bool IsIndexedFolder(const std::string& folder) override { return folder.starts_with(root); }
    bool IsIndexedFolderForTopic(IndexEngine::TOperationTopic, const std::string& folder) override {
        return IsIndexedFolder(folder);
    }
    IndexEngine::TOperationTopics GetFolderTopics(const std::string& folder) override {
        return IsIndexedFolder(folder) ? kFileTopics : 0;
    }
    void AddMusicGenre(const std::string&) override {}
};

TEST_F(OutlookStoreTest, AReferencedFileIsReadOnlyInsideAnIndexedFolder) {
    const std::string indexed = m_root + "indexed/";
    std::filesystem::create_directories(indexed);
    const auto write = [](const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    };
    write(indexed + "shared.txt", "sharedwords");
    write(m_root + "secret.txt", "topsecret");
    std::filesystem::create_symlink(m_root + "secret.txt", indexed + "link.txt");
    ReferenceFilter filter;
    filter.root = indexed;
    SetFileIndexingFilter(&filter);
    InstallAttachmentReferenceFilter();
    TFixtureMessage& message = Message("0022");
    message.Set(MailReaders::PR_HASATTACH, true);
    const struct {
        const char* key;
        std::string path;
    } references[] = {{"C1", indexed + "shared.txt"},
                      {"C2", m_root + "secret.txt"},
                      {"C3", indexed + "link.txt"},
                      {"C4", indexed + "../secret.txt"}};
    for (const auto& reference : references) {
        auto attach = message.AddAttachment();
        attach->Set(MailReaders::PR_ATTACH_METHOD, std::int32_t{MailReaders::ATTACH_BY_REFERENCE});
        attach->Set(MailReaders::PR_RECORD_KEY,
                    MailReaders::TZemEntryID::CreateFromHex(reference.key).Bytes());
        attach->Set(MailReaders::PR_ATTACH_LONG_FILENAME, std::string(reference.key) + "name.txt");
        attach->Set(MailReaders::PR_ATTACH_EXTENSION, std::string(".txt"));
        attach->Set(MailReaders::PR_ATTACH_LONG_PATHNAME, reference.path);
    }
    CrawlAll();
    MailReaders::TZemAttachment::SetReferenceFilter(nullptr);
    SetFileIndexingFilter(nullptr);
    EXPECT_EQ(Count("sharedwords"), 1);
    EXPECT_EQ(Count("topsecret"), 0);
    // Each refused file still has its document, by name.
    for (const char* key : {"C2", "C3", "C4"}) {
        const std::int32_t id = Find(std::string("outlook:0022|") + key);
        ASSERT_NE(id, -1) << key;
        EXPECT_EQ(FieldText(id, 4004), "1") << key;
        EXPECT_EQ(FieldText(id, 6003), std::string(key) + "name.txt");
    }
}

TEST_F(OutlookStoreTest, InlinePicturesAreNoAttachmentsAndATooLargeFileKeepsItsName) {
    // An HTML message whose only attachment is a picture shown in its body.
    TFixtureMessage& html = Message("0022");
    html.Set(MailReaders::PR_HASATTACH, true);
    html.Set(MailReaders::PR_MSG_EDITOR_FORMAT, std::int32_t{2});
    auto picture = html.AddAttachment();
    picture->Set(MailReaders::PR_ATTACH_METHOD, std::int32_t{MailReaders::ATTACH_BY_VALUE});
    picture->Set(MailReaders::PR_RECORD_KEY, MailReaders::TEntryIdBytes{0xD1});
    picture->Set(MailReaders::PR_ATTACH_LONG_FILENAME, std::string("logo.gif"));
    picture->Set(MailReaders::PR_ATTACH_CONTENT_ID_W, std::u16string(u"logo@mail"));
    picture->Set(MailReaders::PR_ATTACH_MIME_TAG, std::string("image/gif"));
    picture->SetStream(MailReaders::PR_ATTACH_DATA_BIN, "GIF89a");
    // The plain message gets a text file above the size limit.
    App::GetAppConfig().UserSection().SetInteger(App::UserKeys::SkipDocumentsLargerThanXMB, 1);
    TFixtureMessage& plain = Message("0023");
    plain.Set(MailReaders::PR_HASATTACH, true);
    auto big = plain.AddAttachment();
    big->Set(MailReaders::PR_ATTACH_METHOD, std::int32_t{MailReaders::ATTACH_BY_VALUE});
    big->Set(MailReaders::PR_RECORD_KEY, MailReaders::TEntryIdBytes{0xD2});
    big->Set(MailReaders::PR_ATTACH_LONG_FILENAME, std::string("huge.txt"));
    big->Set(MailReaders::PR_ATTACH_EXTENSION, std::string(".txt"));
    std::string bytes;
    while (bytes.size() < (2u << 20)) {
        bytes += "overflowing ";
    }
    big->SetStream(MailReaders::PR_ATTACH_DATA_BIN, bytes);

    CrawlAll();
    EXPECT_EQ(Find("outlook:0022|D1"), -1);
    EXPECT_EQ(FieldText(Find("outlook:0022"), 6013), "0");
    const std::int32_t huge = Find("outlook:0023|D2");
    ASSERT_NE(huge, -1);
    EXPECT_EQ(FieldText(huge, 4004), "2");
    EXPECT_EQ(FieldText(huge, 6003), "huge.txt");
    EXPECT_EQ(Count("overflowing"), 0);
    EXPECT_EQ(Count("huge"), 1);
    EXPECT_EQ(FieldText(Find("outlook:0023"), 6013), "1");
}

TEST_F(OutlookStoreTest, WithoutALoggedOnSessionAMessageKeepsItsDocuments) {
    CrawlAll();
    ASSERT_NE(Find("outlook:0021"), -1);
    MailReaders::GetThreadMapiSession().Logoff();
    m_provider.logonResult = MailReaders::MAPI_E_NO_ACCESS;
    Queue(new TOutlookMailIndexingOperation("0001", 0, "0021"));
    RunQueued();
    EXPECT_NE(Find("outlook:0021"), -1);
    EXPECT_NE(Find("outlook:0021|AA01"), -1);
    ASSERT_EQ(DelayedKeys(), (std::vector<std::string>{"TOutlookMailIndexingOperation0021"}));
    EXPECT_EQ(m_delayed.front().delayMs, 3600000u);
}

TEST_F(OutlookStoreTest, AHiddenOrVanishedMessageLeavesTheIndexWhenItsOperationRuns) {
    CrawlAll();
    Message("0021").Set(MailReaders::PR_ATTR_HIDDEN, true);
    Queue(new TOutlookMailIndexingOperation("0001", 0, "0021"));
    Queue(new TOutlookMailIndexingOperation("0001", 0, "0022"));
    m_provider.session->entries.erase({0x00, 0x22});
    RunQueued();
    EXPECT_EQ(URIs(), (std::vector<std::string>{"outlook:0023"}));
}

TEST_F(OutlookStoreTest, NewerMailRunsFirst) {
    TOutlookMailIndexingOperation older("0001", 100, "0021");
    TOutlookMailIndexingOperation newer("0001", 200, "0022");
    EXPECT_EQ(older.Compare(newer), 1);
    EXPECT_EQ(newer.Compare(older), -1);
    EXPECT_EQ(older.Compare(older), 0);
}

}  // namespace
}  // namespace Crawlers::testing
