// The system mail client's address book and the messenger's contacts through fake providers
// (the services themselves do not exist here; their default providers answer "not
// installed").
#include "crawlers/contacts/ContactsCrawling.h"

#include <map>

#include "crawlers/browsers/BrowserDocuments.h"
#include "crawlers/mail/MailFields.h"
#include "crawlerstest/BrowserTestSupport.h"
#include "mapi/MapiBinding.h"

namespace Crawlers::testing {
namespace {

using namespace IndexEngine;

TWabValue Text(std::uint16_t prop, const std::string& text) {
    TWabValue value;
    value.propId = prop;
    value.bytes = text;
    return value;
}

TWabValue Time(double time) {
    TWabValue value;
    value.propId = WabProps::kLastModificationTime;
    value.type = TWabValueType::kSysTime;
    value.time = time;
    return value;
}

class TFakeWab : public IWabProvider {
public:
    bool opens = true;
    bool readable = true;
    std::map<std::string, std::vector<TWabValue>> entries;  // by entry id

    bool Open() override { return opens; }
    bool ReadContents(std::vector<TWabRow>& rows) override {
        for (const auto& [id, values] : entries) {
            TWabRow row;
            row.entryId = id;
            for (const TWabValue& value : values) {
                if (value.propId == WabProps::kDisplayName) {
                    row.displayName = value.bytes;
                }
            }
            rows.push_back(row);
        }
        return readable;
    }
    std::vector<TWabValue> ReadEntry(const std::string& entryId) override {
        std::vector<TWabValue> values = entries.at(entryId);
        TWabValue id;
        id.propId = WabProps::kEntryId;
        id.type = TWabValueType::kBinary;
        id.bytes = entryId;
        values.push_back(id);
        return values;
    }
};

class TFakeMessenger : public IMessengerProvider {
public:
    std::vector<TMessengerContact> contacts;
    bool Available() override { return true; }
    std::vector<std::string> ReadSigninNames() override {
        std::vector<std::string> names;
        for (const auto& contact : contacts) {
            names.push_back(contact.signinName);
        }
        names.push_back("");
        return names;
    }
    bool FindContact(const std::string& name, TMessengerContact& contact) override {
        for (const auto& c : contacts) {
            if (c.signinName == name) {
                contact = c;
                return true;
            }
        }
        return false;
    }
};

class ContactsCrawlingTest : public BrowserCrawlerTest {
protected:
    void SetUp() override {
        BrowserCrawlerTest::SetUp();
        m_wab = std::make_shared<TFakeWab>();
        m_wab->entries[std::string("\x01\x02\xAB", 3)] = {
            Text(WabProps::kDisplayName, "Eve Adams"),
            Text(WabProps::kEmailAddress, "eve@example.org"),
            Text(WabProps::kEmailAddress, "second@example.org"),
            Text(WabProps::kGivenName, "Eve"),
            Text(WabProps::kMiddleName, "M."),
            Text(WabProps::kSurname, "Adams"),
            Text(WabProps::kComment, "Plays the cello"),
            Text(0x3A27, "Gen\xE8ve"),
            Time(45000.5)};
        m_wab->entries["\x07"] = {Text(WabProps::kDisplayName, "Only Name")};
        SetWabProvider(m_wab);
    }
    void TearDown() override {
        SetWabProvider(nullptr);
        SetMessengerProvider(nullptr);
        BrowserCrawlerTest::TearDown();
    }
    std::shared_ptr<TFakeWab> m_wab;
};

TEST_F(ContactsCrawlingTest, AddressBookContactsAreIndexed) {
    Queue(new TWABContactsCrawlingOperation);
    RunQueued();
    EXPECT_EQ(Uris(TopicQuery(otContacts)), (std::vector<std::string>{"wab0102AB", "wab07"}));
    EXPECT_EQ(Uris("@ContactEmail=eve@example.org"), (std::vector<std::string>{"wab0102AB"}));
    // Two values of one field keep the first.
    EXPECT_EQ(Count("@ContactEmail=second@example.org"), 0);
    const std::int32_t eve = Find("wab0102AB");
    EXPECT_EQ(FieldText(eve, Fields::kContactFullName), "Eve M. Adams");
    EXPECT_EQ(FieldText(eve, Fields::kContactWorkCity), "Gen\xC3\xA8ve");
    EXPECT_EQ(FieldText(eve, MailFields::kContactType), "1");
    EXPECT_EQ(FieldText(eve, Fields::kDisplayFolder), "Microsoft Outlook Express");
    double date = 0;
    ASSERT_TRUE(m_index->GetDocumentDate(eve, date));
    EXPECT_DOUBLE_EQ(date, 45000.5);
    EXPECT_EQ(Uris("cello"), (std::vector<std::string>{"wab0102AB"}));
    // A contact with a display name only.
    const std::int32_t only = Find("wab07");
    EXPECT_EQ(FieldText(only, Fields::kContactName), "Only Name");
    EXPECT_EQ(FieldText(only, Fields::kTopic), "7");
}

TEST_F(ContactsCrawlingTest, UnchangedContactsStayChangedOnesAreWrittenAgainGoneOnesGo) {
    Queue(new TWABContactsCrawlingOperation);
    RunQueued();
    const std::int32_t eve = Find("wab0102AB");
    Queue(new TWABContactsCrawlingOperation);
    RunQueued();
    EXPECT_EQ(Find("wab0102AB"), eve);

    m_wab->entries[std::string("\x01\x02\xAB", 3)].back() = Time(45001);
    m_wab->entries.erase("\x07");
    Queue(new TWABContactsCrawlingOperation);
    RunQueued();
    EXPECT_NE(Find("wab0102AB"), eve);
    EXPECT_EQ(Uris(TopicQuery(otContacts)), (std::vector<std::string>{"wab0102AB"}));
}

// An address book that cannot be opened or read is not an empty one: its contacts stay.
TEST_F(ContactsCrawlingTest, AnUnopenedAddressBookKeepsItsContacts) {
    Queue(new TWABContactsCrawlingOperation);
    RunQueued();
    ASSERT_EQ(Uris(TopicQuery(otContacts)).size(), 2u);
    m_wab->opens = false;
    Queue(new TWABContactsCrawlingOperation);
    RunQueued();
    EXPECT_EQ(Uris(TopicQuery(otContacts)).size(), 2u);
    m_wab->opens = true;
    m_wab->readable = false;
    Queue(new TWABContactsCrawlingOperation);
    RunQueued();
    EXPECT_EQ(Uris(TopicQuery(otContacts)).size(), 2u);
    // The default provider: not installed, nothing found, nothing removed.
    SetWabProvider(nullptr);
    Queue(new TWABContactsCrawlingOperation);
    const auto runs = RunQueued();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].finished);
    EXPECT_EQ(Uris(TopicQuery(otContacts)).size(), 2u);
    // A damaged queue entry's entry id reads nothing.
    TWABContactsIndexingOperation damaged("0z1", u"x");
    std::uint32_t delay = 0;
    EXPECT_TRUE(damaged.Execute(delay));
}

TEST_F(ContactsCrawlingTest, MessengerContactsWithPhonesOnlyWhenPaging) {
    auto messenger = std::make_shared<TFakeMessenger>();
    TMessengerContact paging{
        "Fay", "fay@example.org", "fay@messenger.example", true, {"111", "222", "333"}};
    TMessengerContact quiet{"Gus", "", "gus@messenger.example", false, {"444", "", ""}};
    messenger->contacts = {paging, quiet};
    SetMessengerProvider(messenger);
    Queue(new TMSNContactsCrawlingOperation);
    RunQueued();
    EXPECT_EQ(Uris(TopicQuery(otContacts)),
              (std::vector<std::string>{"msnfay@messenger.example", "msngus@messenger.example"}));
    const std::int32_t fay = Find("msnfay@messenger.example");
    EXPECT_EQ(FieldText(fay, Fields::kContactCellPhone), "333");
    EXPECT_EQ(FieldText(fay, Fields::kContactHomePhone), "111");
    EXPECT_EQ(FieldText(fay, MailFields::kContactType), "0");
    EXPECT_EQ(Uris("@ContactEmail=fay@example.org"),
              (std::vector<std::string>{"msnfay@messenger.example"}));
    const std::int32_t gus = Find("msngus@messenger.example");
    EXPECT_EQ(FieldText(gus, Fields::kContactHomePhone), "");
    EXPECT_EQ(FieldText(gus, Fields::kContactSigninName), "gus@messenger.example");
    // Not installed: nothing.
    SetMessengerProvider(nullptr);
    Queue(new TMSNContactsCrawlingOperation);
    EXPECT_TRUE(RunQueued()[0].finished);
}

}  // namespace
}  // namespace Crawlers::testing
