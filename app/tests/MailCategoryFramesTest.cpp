// The e-mails tab of the program over the index the Thunderbird crawler filled from the
// committed profile: found through the window's command line and the automation, whose report
// gives each message's own headers.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <algorithm>

#include <filesystem>
#include <memory>

#include "CategoryWindowTestSupport.h"
#include "app/AutomationKernel.h"
#include "app/CategoryFrames.h"
#include "app/IndexingSources.h"
#include "app/MainWindow.h"
#include "app/SearchFrames.h"
#include "appconfig/AppConfig.h"
#include "crawlers/contacts/ThunderbirdContacts.h"
#include "crawlerstest/MailCrawlerTestSupport.h"
#include "platform/ShellWindow.h"

namespace App {
namespace {

class MailCategoryFramesTest : public Crawlers::testing::MailCrawlerTest {
protected:
    static void SetUpTestSuite() {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "app_tests";
        static char* argv[] = {name, nullptr};
        platform::shell::InitApplication(argc, argv);
    }
    void SetUp() override {
        MailCrawlerTest::SetUp();
        std::filesystem::copy(std::string(VREL_TESTDATA_DIR) + "/thunderbird",
                              m_home + ".thunderbird", std::filesystem::copy_options::recursive);
        m_sources = std::make_unique<TIndexingSources>();
        ApplyDefaultMailFolderChoices();
        RefreshIndexTopic(IndexEngine::otEMails, false, [] {});
        RunQueued();
        // The committed address books in the profile, crawled by the contacts crawler.
        for (const char* book : {"abook.mab", "abook-1.mab"}) {
            std::filesystem::copy_file(std::string(VREL_TESTDATA_DIR) + "/contacts/" + book,
                                       m_home + ".thunderbird/profile/" + book);
        }
        Crawlers::SetThunderbirdContactsCheck([] { return true; });
        Queue(new Crawlers::TTBContactsCrawlingOperation);
        RunQueued();
        testing::StartCategoryWindow(*m_index, m_frames, m_frm);
    }
    void TearDown() override {
        m_frm.reset();
        m_frames.reset();
        m_sources.reset();
        Crawlers::SetThunderbirdContactsCheck(nullptr);
        MailCrawlerTest::TearDown();
    }
    std::unique_ptr<TIndexingSources> m_sources;
    std::unique_ptr<TCategoryFrames> m_frames;
    std::unique_ptr<TMainFrm> m_frm;
};

TEST_F(MailCategoryFramesTest, TheEmailsTabFindsAMessageAndTheAutomationReportsItsHeaders) {
    m_frm->ExecuteCommandLine({"emails", "harbour"});
    ASSERT_EQ(m_frm->ActiveCategory(), "emails");
    EXPECT_TRUE(m_frm->Window().HasCategoryScreen(m_frm->ActiveCategoryIndex()));
    const std::vector<std::pair<std::string, std::string>> criteria =
        m_frm->Window().Criteria(m_frm->ActiveCategoryIndex());
    ASSERT_EQ(criteria.size(), 7u);
    EXPECT_EQ(criteria[0].first, "Subject");
    EXPECT_EQ(criteria[1].first, "From");
    EXPECT_EQ(criteria[4], (std::pair<std::string, std::string>{"Folder", "Any folder"}));

    TQuorDesktopSearchKernel kernel(m_frm.get(), "/prog", nullptr);
    struct TCase {
        const char* query;
        std::vector<const char*> expected;
        std::vector<const char*> absent;
    };
    const TCase cases[] = {
        // By a word of the body: the message with its headers, not its attachment.
        {"harbour",
         {"<Title>Harbour report</Title>", "<Type>email</Type>",
          "<Subject>Harbour report</Subject>", "<EmailFrom>Carol Cooper</EmailFrom>",
          "<EmailTo>Bob Baker; Dan Drake</EmailTo>",
          "<DateReceived>1/16/2024 1:05:00 PM</DateReceived>",
          "<Folder>Local Folders\\Inbox</Folder>", "<HasAttachments>True</HasAttachments>",
          "<IsAttachment>False</IsAttachment>"},
         {"tides.txt"}},
        // By the sender's address, kept as a search key only.
        {"@EmailFrom=\"alice@example.org\"",
         {"<Subject>Quarterly figures</Subject>", "<EmailFrom>Alice Archer</EmailFrom>"},
         {"Harbour"}},
        // By a word of the text attachment: the attachment, a result of its own.
        {"lighthouse",
         {"<Subject>tides.txt</Subject>", "<IsAttachment>True</IsAttachment>"},
         {"Harbour report"}},
    };
    for (const TCase& c : cases) {
        ASSERT_EQ(kernel.ExecuteSearch(tabEmails, c.query), platform::S_OK) << c.query;
        std::string xml;
        ASSERT_EQ(kernel.RetrieveXMLResults(tabEmails, 10, xml), platform::S_OK);
        for (const char* text : c.expected) {
            EXPECT_NE(xml.find(text), std::string::npos) << c.query << ": " << text << "\n" << xml;
        }
        for (const char* text : c.absent) {
            EXPECT_EQ(xml.find(text), std::string::npos) << c.query << ": " << text << "\n" << xml;
        }
    }
}

TEST_F(MailCategoryFramesTest, TheContactsTabReportsAContactsAddressAndPhones) {
    m_frm->ExecuteCommandLine({"contacts", "ann"});
    ASSERT_EQ(m_frm->ActiveCategory(), "contacts");
    EXPECT_TRUE(m_frm->Window().HasCategoryScreen(m_frm->ActiveCategoryIndex()));
    const std::vector<std::pair<std::string, std::string>> criteria =
        m_frm->Window().Criteria(m_frm->ActiveCategoryIndex());
    ASSERT_EQ(criteria.size(), 2u);
    EXPECT_EQ(criteria[0].first, "Name");

    TQuorDesktopSearchKernel kernel(m_frm.get(), "/prog", nullptr);
    ASSERT_EQ(kernel.ExecuteSearch(tabContacts, "acme"), platform::S_OK);
    std::string xml;
    ASSERT_EQ(kernel.RetrieveXMLResults(tabContacts, 10, xml), platform::S_OK);
    for (const char* text :
         {"<Title>Ann Smith</Title>", "<Type>contact</Type>", "<Contact>Ann Smith</Contact>",
          "<Email>ann@example.org</Email>", "<BusinessPhone>+41 44 123 45 67</BusinessPhone>",
          "<BusinessAddress>Main street 1 Floor 2</BusinessAddress>",
          "<Folder>Mozilla Thunderbird</Folder>"}) {
        EXPECT_NE(xml.find(text), std::string::npos) << text << "\n" << xml;
    }
    EXPECT_EQ(xml.find("bob.jones"), std::string::npos) << xml;
    // Mail is not a contact.
    ASSERT_EQ(kernel.ExecuteSearch(tabContacts, "harbour"), platform::S_OK);
    ASSERT_EQ(kernel.RetrieveXMLResults(tabContacts, 10, xml), platform::S_OK);
    EXPECT_EQ(xml.find("Harbour"), std::string::npos) << xml;
}

// A contact's "find e-mails from" sends its address as a single sender term: the e-mails tab
// takes it into its sender criterion and lists that sender's messages.
TEST_F(MailCategoryFramesTest, ASenderTermFillsTheEmailsTabsSenderCriterion) {
    m_frm->ExecuteCommandLine({"emails", "@EmailFrom=\"carol@example.org\""});
    ASSERT_EQ(m_frm->ActiveCategory(), "emails");
    // The term went to the sender criterion, not to the query box, and the window shows it.
    EXPECT_EQ(m_frm->Window().Query(m_frm->ActiveCategoryIndex()), "");
    const auto criteria = m_frm->Window().Criteria(m_frm->ActiveCategoryIndex());
    const auto from = std::find_if(
        criteria.begin(), criteria.end(),
        [](const std::pair<std::string, std::string>& c) { return c.first == "From"; });
    ASSERT_NE(from, criteria.end());
    EXPECT_EQ(from->second, "carol@example.org");
    TQuorDesktopSearchKernel kernel(m_frm.get(), "/prog", nullptr);
    ASSERT_EQ(kernel.ExecuteSearch(tabEmails, "@EmailFrom=\"carol@example.org\""), platform::S_OK);
    std::string xml;
    ASSERT_EQ(kernel.RetrieveXMLResults(tabEmails, 10, xml), platform::S_OK);
    EXPECT_NE(xml.find("<Subject>Harbour report</Subject>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("Quarterly"), std::string::npos) << xml;
}

}  // namespace
}  // namespace App
