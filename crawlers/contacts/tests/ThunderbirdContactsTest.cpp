// Thunderbird's address books (hand-made Mork fixtures, see testdata/contacts/NOTES.txt): one
// contact document per card and mailing list of the default profile's books, found through the
// index by their fields.
#include "crawlers/contacts/ThunderbirdContacts.h"

#include <filesystem>

#include "appconfig/AppConfig.h"
#include "crawlers/browsers/BrowserDocuments.h"
#include "crawlers/mail/MailFields.h"
#include "crawlerstest/BrowserTestSupport.h"
#include "platform/Utf16.h"
#include "queue/ExecutionLists.h"
#include "queue/QueueFile.h"
#include "vcl/Stream.h"

namespace Crawlers::testing {
namespace {

using namespace IndexEngine;

class ThunderbirdContactsTest : public BrowserCrawlerTest {
protected:
    void SetUp() override {
        BrowserCrawlerTest::SetUp();
        WriteFile(m_home + ".thunderbird/profiles.ini",
                  "[General]\nStartWithLastProfile=1\n\n[Profile0]\nName=default\nIsRelative=1\n"
                  "Path=abc.default\nDefault=1\n");
        m_profile = m_home + ".thunderbird/abc.default/";
        WriteFile(m_profile + "abook.mab", ReadTestData("contacts/abook.mab"));
        WriteFile(m_profile + "abook-1.mab", ReadTestData("contacts/abook-1.mab"));
        WriteFile(m_profile + "prefs.js",
                  "user_pref(\"ldap_2.servers.pab.filename\", \"abook.mab\");\n"
                  "user_pref(\"ldap_2.servers.history.filename\", \"history.mab\");\n"
                  "user_pref(\"ldap_2.servers.work.description\", \"Work\");\n"
                  "user_pref(\"ldap_2.servers.work.filename\", \"abook-1.mab\");\n");
        SetThunderbirdContactsCheck([] { return true; });
    }
    void TearDown() override {
        SetThunderbirdContactsCheck(nullptr);
        BrowserCrawlerTest::TearDown();
    }
    std::string Uri(const std::string& book, std::int32_t key) {
        return m_profile + book + "/" + std::to_string(key);
    }
    std::string m_profile;
};

TEST_F(ThunderbirdContactsTest, CardsAndListsOfEveryBookAreIndexed) {
    Queue(new TTBContactsCrawlingOperation);
    const auto runs = RunQueued();
    // Each book read once (prefs.js names the personal book too; history.mab does not exist).
    std::vector<std::string> books;
    for (const TRun& run : runs) {
        if (run.className == "TTBContactsMABFileCrawlingOperation") {
            books.push_back(run.executed ? "read" : "skipped");
        }
    }
    EXPECT_EQ(books, (std::vector<std::string>{"read", "skipped", "read"}));
    EXPECT_EQ(
        Uris(TopicQuery(otContacts)),
        (std::vector<std::string>{Uri("abook-1.mab", 1), Uri("abook-1.mab", 10),
                                  Uri("abook.mab", 1), Uri("abook.mab", 10), Uri("abook.mab", 11),
                                  Uri("abook.mab", 2), Uri("abook.mab", 6)}));
    // Found through the index by their addresses.
    EXPECT_EQ(Uris("@ContactEmail=ann@example.org"),
              (std::vector<std::string>{Uri("abook.mab", 1)}));
    EXPECT_EQ(Uris("@ContactEmail=\"bob.jones@example.com\""),
              (std::vector<std::string>{Uri("abook.mab", 2)}));
    EXPECT_EQ(Uris("@ContactEmail2=a.smith@home.example").size(), 1u);
    EXPECT_EQ(Count("@ContactEmail=gone@example.net"), 0);
    EXPECT_EQ(Count("@ContactEmail=moved@example.net"), 0);

    const std::int32_t ann = Find(Uri("abook.mab", 1));
    EXPECT_EQ(FieldText(ann, Fields::kContactName), "Ann Smith");
    EXPECT_EQ(FieldText(ann, Fields::kContactFullName), "Smith, Ann");
    EXPECT_EQ(FieldText(ann, Fields::kContactWorkCity), "Z\xC3\xBCrich");
    EXPECT_EQ(FieldText(ann, Fields::kContactCompanyName), "Acme (Europe)");
    EXPECT_EQ(FieldText(ann, Fields::kContactOfficeLocation), "Main street 1 Floor 2");
    EXPECT_EQ(FieldText(ann, Fields::kContactWorkPhone), "+41 44 123 45 67");
    EXPECT_EQ(FieldText(ann, MailFields::kEmailStoreID), "1");
    EXPECT_EQ(FieldText(ann, Fields::kDisplayFolder), "Mozilla Thunderbird");
    EXPECT_EQ(FieldText(ann, Fields::kTopic), "7");
    EXPECT_EQ(FieldText(ann, MailFields::kContactType), "3");
    EXPECT_EQ(FieldText(ann, Fields::kDocLocation), m_profile + "abook.mab");
    // The free text: notes, screen name, custom fields.
    EXPECT_EQ(Uris("annsmith"), (std::vector<std::string>{Uri("abook.mab", 1)}));
    EXPECT_EQ(Uris("vip AND fair"), (std::vector<std::string>{Uri("abook.mab", 1)}));

    EXPECT_EQ(FieldText(Find(Uri("abook.mab", 2)), Fields::kContactName), "bob.jones");
    // From the row update that follows the tables.
    EXPECT_EQ(FieldText(Find(Uri("abook.mab", 2)), Fields::kContactHomePhone), "+1 555 0100");
    EXPECT_EQ(FieldText(Find(Uri("abook.mab", 6)), Fields::kContactFullName), ", Carl");
    EXPECT_EQ(FieldText(Find(Uri("abook.mab", 11)), Fields::kContactName), "Old list card");

    // The mailing list: its name, and its members' names and addresses as its words.
    const std::int32_t friends = Find(Uri("abook.mab", 10));
    EXPECT_EQ(FieldText(friends, Fields::kContactName), "Friends");
    EXPECT_EQ(FieldText(friends, MailFields::kEmailStoreID), "10");
    EXPECT_EQ(Uris("@ContactName=friends"), (std::vector<std::string>{Uri("abook.mab", 10)}));
    EXPECT_EQ(Uris("Bob"), (std::vector<std::string>{Uri("abook.mab", 10), Uri("abook.mab", 2)}));
}

// Two books' lists of one record key are two documents, each under its own book.
TEST_F(ThunderbirdContactsTest, ListsOfTwoBooksStayApart) {
    Queue(new TTBContactsCrawlingOperation);
    RunQueued();
    const std::int32_t friends = Find(Uri("abook.mab", 10));
    const std::int32_t colleagues = Find(Uri("abook-1.mab", 10));
    ASSERT_NE(friends, -1);
    ASSERT_NE(colleagues, -1);
    EXPECT_NE(friends, colleagues);
    EXPECT_EQ(FieldText(colleagues, Fields::kContactName), "Colleagues");
    EXPECT_EQ(FieldText(colleagues, Fields::kDocLocation), m_profile + "abook-1.mab");
    EXPECT_EQ(Uris("dora"),
              (std::vector<std::string>{Uri("abook-1.mab", 1), Uri("abook-1.mab", 10)}));
}

TEST_F(ThunderbirdContactsTest, DamagedOrEmptyBooksAreSkipped) {
    Queue(new TTBContactsCrawlingOperation);
    RunQueued();
    const std::size_t indexed = Uris(TopicQuery(otContacts)).size();
    const std::string book = ReadTestData("contacts/abook.mab");
    for (const std::string& bytes : {book.substr(0, book.size() / 2), std::string()}) {
        WriteFile(m_profile + "abook.mab", bytes);
        Queue(new TTBContactsCrawlingOperation);
        const auto runs = RunQueued();
        // Only the other book's card is indexed again; every book operation that ran finished
        // (the one of the book that prefs.js names but that does not exist does not run).
        std::int32_t cards = 0;
        for (const TRun& run : runs) {
            cards += run.className == "TTBContactsIndexingOperation" ? 1 : 0;
            EXPECT_EQ(run.executed, run.finished) << run.className;
        }
        EXPECT_EQ(cards, 1) << bytes.size();
        EXPECT_EQ(Uris(TopicQuery(otContacts)).size(), indexed);
    }
    // With the option off nothing runs.
    App::GetAppConfig().UserSection().SetBoolean(App::UserKeys::IndexContactsThunderbird, false);
    Queue(new TTBContactsCrawlingOperation);
    EXPECT_FALSE(RunQueued()[0].executed);
}

TEST_F(ThunderbirdContactsTest, AddressBooksNamedByThePreferences) {
    struct Case {
        std::string prefs;
        std::vector<std::string> books;
    } cases[] = {
        {"user_pref(\"ldap_2.servers.a.filename\", \"a.mab\");\n", {"a.mab"}},
        // The first line of a group names the file; the case is lowered; CR LF lines.
        {"USER_PREF(\"ldap_2.servers.Work.filename\", \"Work.MAB\");\r\n"
         "user_pref(\"ldap_2.servers.Work.uri\", \"x\");\r\n"
         "user_pref(\"ldap_2.servers.home.description\", \"Home\");\r\n",
         {"work.mab"}},
        // A server without a file name queues nothing; a line without "." is passed over.
        {"user_pref(\"ldap_2.servers.x.description\", \"X\");\n"
         "user_pref(\"ldap_2.servers\", 1);\n"
         "user_pref(\"ldap_2.servers.y.filename\", \"y.mab\");\n",
         {"y.mab"}},
        // A book outside the profile folder is not read.
        {"user_pref(\"ldap_2.servers.e.filename\", \"../../etc/passwd\");\n", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PrefsAddressBooks(c.prefs), c.books) << c.prefs;
    }
}

// Every value of a card and a list comes back from the queue file as it went in, in the
// order of the published properties.
TEST_F(ThunderbirdContactsTest, OperationsComeBackFromTheQueueFile) {
    RegisterContactsOperations();
    auto* card = new TTBContactsIndexingOperation(m_profile + "abook.mab");
    for (std::uint8_t i = 0; i < tbCardValueCount; ++i) {
        card->SetValue(static_cast<TTBCardValue>(i), "value " + std::to_string(i) + " \xC3\xA9");
    }
    card->SetRecordKey(-7);
    const double fileTime = card->GetFileModifiedTime();
    EXPECT_GT(fileTime, 0);
    auto* list =
        new TTBDistListContactsIndexingOperation(m_profile + "abook.mab", 10, "|1|2", "Friends");
    auto* book = new TTBContactsMABFileCrawlingOperation(m_profile + "abook-1.mab");
    TActiveExecutionList active;
    TPendingExecutionList pending;
    active.AddEntry({card, 1});
    pending.AddEntry({list, 46000});
    pending.AddEntry({book, 46001});
    vcl::TMemoryStream stream;
    WriteQueueStream(stream, active, pending);
    const std::string bytes(static_cast<const char*>(stream.Memory()),
                            static_cast<std::size_t>(stream.GetSize()));
    // The properties stand in their published order: the record key after the notes.
    EXPECT_LT(bytes.find("FileModifiedTime"), bytes.find("AddressbookFile"));
    EXPECT_LT(bytes.find("Notes"), bytes.find("RecordKey"));
    EXPECT_LT(bytes.find("RecordKey"), bytes.find("Nickname"));
    EXPECT_LT(bytes.find("WebPage2"), bytes.find("CustomField1"));
    stream.SetPosition(0);
    TActiveExecutionList readActive;
    TPendingExecutionList readPending;
    std::string error;
    std::int32_t skipped = 0;
    ASSERT_TRUE(ReadQueueStream(stream, readActive, readPending, error, skipped)) << error;
    EXPECT_EQ(skipped, 0);
    auto* readCard = dynamic_cast<TTBContactsIndexingOperation*>(readActive.Entry(0).operation);
    ASSERT_NE(readCard, nullptr);
    for (std::uint8_t i = 0; i < tbCardValueCount; ++i) {
        EXPECT_EQ(readCard->Value(static_cast<TTBCardValue>(i)),
                  "value " + std::to_string(i) + " \xC3\xA9");
    }
    EXPECT_EQ(readCard->GetRecordKey(), -7);
    EXPECT_EQ(readCard->GetFileModifiedTime(), fileTime);
    EXPECT_EQ(readCard->GetAddressbookFile(), m_profile + "abook.mab");
    EXPECT_EQ(readCard->GetTopics(), TopicBit(otContacts));
    EXPECT_EQ(readCard->GetPriority(), iopAboveNormal);
    auto* readList =
        dynamic_cast<TTBDistListContactsIndexingOperation*>(readPending.Entry(0).operation);
    ASSERT_NE(readList, nullptr);
    EXPECT_EQ(readList->GetRecordKey(), 10);
    EXPECT_EQ(readList->GetDistAddresses(), "|1|2");
    EXPECT_EQ(readList->GetListName(), "Friends");
    auto* readBook =
        dynamic_cast<TTBContactsMABFileCrawlingOperation*>(readPending.Entry(1).operation);
    ASSERT_NE(readBook, nullptr);
    EXPECT_EQ(readBook->GetFileToCrawl(), m_profile + "abook-1.mab");
}

}  // namespace
}  // namespace Crawlers::testing
