// A fresh start over a Thunderbird profile that Thunderbird made itself (testdata/thunderbird):
// the first run's default mail-folder choices let the refresh index the local folders' mail.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/IndexingSources.h"
#include "appconfig/AppConfig.h"
#include "crawlerstest/MailCrawlerTestSupport.h"

namespace Crawlers::testing {
namespace {

class FirstRunMailTest : public MailCrawlerTest {
protected:
    void SetUp() override {
        MailCrawlerTest::SetUp();
        std::filesystem::copy(std::string(VREL_TESTDATA_DIR) + "/thunderbird",
                              m_home + ".thunderbird", std::filesystem::copy_options::recursive);
        m_sources = std::make_unique<App::TIndexingSources>();
    }
    void TearDown() override {
        m_sources.reset();
        MailCrawlerTest::TearDown();
    }
    void RefreshMail() {
        App::RefreshIndexTopic(IndexEngine::otEMails, false, [] {});
        RunQueued();
    }
    std::unique_ptr<App::TIndexingSources> m_sources;
};

TEST_F(FirstRunMailTest, AFreshStartIndexesTheLocalFoldersMail) {
    // The mail option is on by default; nothing else is set before the first run.
    ASSERT_TRUE(App::GetAppConfig().UserSection().GetBoolean(App::UserKeys::IndexThunderbirdMails));
    App::ApplyDefaultMailFolderChoices();
    RefreshMail();
    EXPECT_EQ(Count("@EmailSubject=\"harbour\""), 1);
    EXPECT_EQ(Count("@EmailSubject=\"tides.txt\""), 1);
}

TEST_F(FirstRunMailTest, WithoutTheDefaultChoicesNoFolderIsIndexed) {
    RefreshMail();
    EXPECT_EQ(Count("@EmailSubject=\"harbour\""), 0);
}

}  // namespace
}  // namespace Crawlers::testing
