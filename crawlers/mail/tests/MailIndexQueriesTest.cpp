#include "crawlers/mail/MailIndexQueries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Zem/ZemRegistry.h"
#include "appconfig/AppConfig.h"
#include "crawlerstest/MailCrawlerTestSupport.h"
#include "platform/Utf16.h"

namespace Crawlers::testing {
namespace {

using namespace IndexEngine;

// Messages of the 5.x client (type 1) with and without an identity, and of another client in
// the same folder; all but one hold the word "otter".
class DefaultIdentityClauseTest : public MailCrawlerTest {
protected:
    void SetUp() override {
        MailCrawlerTest::SetUp();
        WriteIdentity("{A}", "Main Identity");
        WriteIdentity("{B}", "Other");
        mine = AddMail("oe:1", "Local Folders/Inbox/1", 1, "Main Identity", 0, "otter");
        legacy = AddMail("oe:2", "Local Folders/Inbox/2", 1, {}, 0, "otter");
        legacyWithoutWord = AddMail("oe:3", "Local Folders/Inbox/3", 1, {}, 0, "badger");
        legacyElsewhere = AddMail("oe:4", "Local Folders/Sent/4", 1, {}, 0, "otter");
        theirs = AddMail("oe:5", "Local Folders/Inbox/5", 1, "Other", 0, "otter");
        thunderbird = AddMail("tb:6", "Local Folders/Inbox/6", 3, {}, 0, "otter");
    }
    static void WriteIdentity(const std::string& id, const std::string& name) {
        namespace reg = platform::registry;
        Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
        registry.OpenKey("Identities\\" + id, true);
        registry.WriteString("Username", name);
    }
    static void SetInitialIdentity(const std::string& name) {
        App::GetAppConfig().UserSection().SetString(App::UserKeys::InitialDefaultIdentity, name);
    }
    // The e-mail tab's criteria with a folder, a client and an identity.
    static std::vector<TQueryCriterion> Criteria(const std::string& folder,
                                                 const std::string& client,
                                                 const std::string& identity) {
        return {{"Topic", "6", false, true, false},
                {"DocLocation", folder, false, true, false},
                {"EmailType", client, false, true, false},
                {"EmailOEIdentity", identity, false, true, false}};
    }
    std::vector<std::int32_t> Found(const std::string& query) {
        std::vector<std::int32_t> ids;
        EXPECT_TRUE(m_index->Search(platform::Utf8ToUtf16(query), &ids)) << query;
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    std::int32_t mine = 0;
    std::int32_t legacy = 0;
    std::int32_t legacyWithoutWord = 0;
    std::int32_t legacyElsewhere = 0;
    std::int32_t theirs = 0;
    std::int32_t thunderbird = 0;
};

TEST_F(DefaultIdentityClauseTest, TheInitialIdentityFindsItsLegacyMessagesThatMatchTheSearch) {
    SetInitialIdentity("Main Identity");
    const std::vector<TQueryCriterion> criteria =
        Criteria("Local Folders/Inbox/", "", "Main Identity");
    const std::string query =
        BuildDefaultIdentityClause("Main Identity", "Local Folders/Inbox/", "otter", criteria);
    ASSERT_FALSE(query.empty());
    // Its own message and the one without identity in the folder that holds the word; not the
    // one without the word, nor one in another folder, of another identity or another client.
    EXPECT_EQ(Found(query), (std::vector<std::int32_t>{mine, legacy})) << query;
    // The folder without its delimiter is the same folder.
    EXPECT_EQ(Found(BuildDefaultIdentityClause("Main Identity", "Local Folders/Inbox", "otter",
                                               criteria)),
              (std::vector<std::int32_t>{mine, legacy}));
    // Any folder of the identity: the message elsewhere too.
    EXPECT_EQ(Found(BuildDefaultIdentityClause("Main Identity", "", "otter",
                                               Criteria("", "", "Main Identity"))),
              (std::vector<std::int32_t>{mine, legacy, legacyElsewhere}));
}

TEST_F(DefaultIdentityClauseTest, ByDefaultTheClauseFindsNothingBeyondTheSearch) {
    // The default: no initial identity and no identity chosen.
    SetInitialIdentity("");
    struct TCase {
        const char* folder;
        const char* client;
        const char* words;
    };
    const TCase cases[] = {
        {"", "", "otter"},
        {"", "", ""},
        // Another client's root: the messages without identity of the 5.x client stay out.
        {"", "3", "otter"},
        {"Local Folders/Inbox/", "", "otter"},
        {"Local Folders/Inbox/", "", "badger"},
    };
    for (const TCase& c : cases) {
        const std::vector<TQueryCriterion> criteria = Criteria(c.folder, c.client, "");
        const std::string query = BuildDefaultIdentityClause("", c.folder, c.words, criteria);
        ASSERT_FALSE(query.empty()) << c.folder << c.client << c.words;
        EXPECT_EQ(Found(query), Found(ComposeQuery(c.words, criteria)))
            << c.folder << " " << c.client << " " << c.words << ": " << query;
    }
    EXPECT_EQ(Found(BuildDefaultIdentityClause("", "", "", Criteria("", "3", ""))),
              (std::vector<std::int32_t>{thunderbird}));
}

TEST_F(DefaultIdentityClauseTest, AnotherIdentityGetsNoClause) {
    SetInitialIdentity("Main Identity");
    EXPECT_EQ(BuildDefaultIdentityClause("Other", "Local Folders/Inbox/", "otter",
                                         Criteria("Local Folders/Inbox/", "", "Other")),
              "");
    EXPECT_EQ(BuildDefaultIdentityClause("", "", "otter", Criteria("", "", "")), "");
    SetInitialIdentity("");
    EXPECT_EQ(
        BuildDefaultIdentityClause("Main Identity", "", "otter", Criteria("", "", "Main Identity")),
        "");
}

}  // namespace
}  // namespace Crawlers::testing
