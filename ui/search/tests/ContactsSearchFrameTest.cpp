// The contacts tab over an index the Thunderbird contacts crawler filled from the committed
// address books (testdata/contacts): a contact found by name and company, its properties,
// addresses and phones, the source label, the actions a contact offers and the search for the
// e-mails it sent, and the tab's picture.
#include "search/categories/contacts/ContactsSearchFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "appconfig/AppConfig.h"
#include "crawlers/contacts/ThunderbirdContacts.h"
#include "crawlerstest/MailCrawlerTestSupport.h"
#include "gui/PopupMenu.h"
#include "gui/Screen.h"
#include "uisearchtest/FakeSearchEnvironment.h"

namespace search::contacts {
namespace {

namespace fs = std::filesystem;

// Lines are joined by CRLF only between parts that exist, so an all-empty address gives "" and no
// stray line break. In the first case the empty state also drops the ", ", leaving the city, three
// spaces and the postal code.
TEST(ContactAddressTest, PartsMakeLinesWithoutTheEmptyOnes) {
    struct TCase {
        const char* street;
        const char* city;
        const char* state;
        const char* postalCode;
        const char* country;
        const char* address;
    };
    const TCase cases[] = {
        {"Main street 1", "Zurich", "", "8001", "", "Main street 1\r\nZurich   8001"},
        {"", "Springfield", "IL", "62701", "USA", "Springfield, IL   62701\r\nUSA"},
        // A postal code without city and state is dropped.
        {"", "", "", "8001", "Switzerland", "Switzerland"},
        {"", "", "ZH", "", "", "ZH"},
        {"", "", "", "", "", ""},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(FormatAddress(c.street, c.city, c.state, c.postalCode, c.country), c.address)
            << c.address;
    }
}

TEST(ContactSourceTest, EachKindHasItsOwnLabel) {
    EXPECT_EQ(ContactSourceLabel(ctThunderbird), "Thunderbird contact");
    EXPECT_EQ(ContactSourceLabel(ctOutlook), "Outlook contact");
    EXPECT_EQ(ContactSourceLabel(ctWab), "Address book contact");
    // A kind without a label gives an empty string, not a general caption.
    EXPECT_EQ(ContactSourceLabel(ctMsn), "");
}

// Binary mode keeps the bytes as committed. A file that cannot be opened raises no error here: the
// result is an empty string, and the mistake shows only later, as contacts that are not found.
std::string ReadTestData(const std::string& relative) {
    std::ifstream in(std::string(VREL_TESTDATA_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Each test gets a Thunderbird profile of its own in the test home, crawled into a fresh search
// environment. The frame is not made here: it is null until the test calls MakeFrame.
class ContactsSearchFrameTest : public Crawlers::testing::MailCrawlerTest {
protected:
    void SetUp() override {
        MailCrawlerTest::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on without the
        // headless application.
        ASSERT_TRUE(gui::EnsureHeadlessApplication());
        // IsRelative=1 makes Path count from the folder of profiles.ini, so the address books
        // below must go to .thunderbird/abc.default/.
        WriteFile(m_home + ".thunderbird/profiles.ini",
                  "[General]\nStartWithLastProfile=1\n\n[Profile0]\nName=default\nIsRelative=1\n"
                  "Path=abc.default\nDefault=1\n");
        const std::string profile = m_home + ".thunderbird/abc.default/";
        WriteFile(profile + "abook.mab", ReadTestData("contacts/abook.mab"));
        WriteFile(profile + "abook-1.mab", ReadTestData("contacts/abook-1.mab"));
        // The two preferences share the key part "work", which ties the name "Work" to the file
        // abook-1.mab.
        WriteFile(profile + "prefs.js",
                  "user_pref(\"ldap_2.servers.work.description\", \"Work\");\n"
                  "user_pref(\"ldap_2.servers.work.filename\", \"abook-1.mab\");\n");
        // This replaces a check shared by the whole process, so TearDown has to take the lambda
        // out again, or it would stay for later tests.
        Crawlers::SetThunderbirdContactsCheck([] { return true; });
        Queue(new Crawlers::TTBContactsCrawlingOperation);
        RunQueued();
        // Handed over after RunQueued, so the tab searches an index that already holds the crawled
        // contacts. The environment gets a plain pointer; the index stays with the base fixture.
        environment.index = m_index.get();
    }
    void TearDown() override {
        // The frame goes before the base fixture is torn down, since it searches through the
        // environment's plain pointer to the index.
        frame.reset();
        Crawlers::SetThunderbirdContactsCheck(nullptr);
        MailCrawlerTest::TearDown();
    }
    void MakeFrame() {
        frame = std::make_unique<TContactsSearchFrm>(nullptr, environment);
        frame->InitializeFrame();
        frame->Activate(nullptr);
        frame->SetClientSize(900, 700);
    }
    // Time is the fake clock's, so nothing happens by waiting. The two steps move it by 4000 and
    // by 2500 (125 * 20); a test calls this after typing and before it reads the list.
    void Settle() {
        environment.Advance(4000);
        environment.Advance(125 * 20);
    }
    // The pointers are borrowed from the result list. Fetch them again after another search
    // instead of keeping them.
    std::vector<TContactsViewItem*> Items() {
        std::vector<TContactsViewItem*> out;
        toolkit::TCustomViewGroupedObjectList& list = frame->ResultFrm().List();
        for (std::int32_t i = 0; i < list.GetCount(); ++i) {
            // Group rows share the list with the contacts, so they are ruled out before the cast;
            // a row of another item type gives null and is skipped too.
            if (auto* item =
                    list.IsGroup(i) ? nullptr : dynamic_cast<TContactsViewItem*>(list.GetItem(i))) {
                out.push_back(item);
            }
        }
        return out;
    }
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (TContactsViewItem* item : Items()) {
            out.push_back(item->Contact());
        }
        // Sorting makes comparisons independent of the tab's order. Duplicates stay, so a contact
        // listed twice fails an equality check.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Gives the first match, or null when the name is not listed; callers assert on it before
    // using the item.
    TContactsViewItem* Find(const std::string& name) {
        for (TContactsViewItem* item : Items()) {
            if (item->Contact() == name) {
                return item;
            }
        }
        return nullptr;
    }
    static std::string Property(const TItemPropertyList& list, const std::string& name) {
        for (const auto& [key, value] : list) {
            if (key == name) {
                return value;
            }
        }
        // A marker that differs from "", so a test can tell a property that is missing from one
        // that is present but empty.
        return "<none>";
    }

    // Declared before the frame, so it is destroyed after it: the frame is built on a reference to
    // this environment.
    search::testing::TFakeClockEnvironment environment;
    std::unique_ptr<TContactsSearchFrm> frame;
};

TEST_F(ContactsSearchFrameTest, AContactIsFoundWithItsAddressesAndPhones) {
    MakeFrame();
    frame->QuerySearchListFrm().TypeText("ann");
    Settle();
    TContactsViewItem* ann = Find("Ann Smith");
    ASSERT_NE(ann, nullptr) << ::testing::PrintToString(Names());
    TItemPropertyList props;
    ann->GetProperties(props);
    EXPECT_EQ(Property(props, "Type"), "contact");
    EXPECT_EQ(Property(props, "Email"), "ann@example.org");
    EXPECT_EQ(Property(props, "BusinessPhone"), "+41 44 123 45 67");
    EXPECT_EQ(Property(props, "CompanyName"), "Acme (Europe)");
    EXPECT_EQ(Property(props, "Folder"), "Mozilla Thunderbird");
    // The book's work address lines are the display form, which stands before the parts.
    EXPECT_EQ(Property(props, "BusinessAddress"), "Main street 1 Floor 2");
    EXPECT_EQ(Property(props, "HomeAddress"), "");
    // The preview page: the only address is the business one; markup in a value is escaped.
    const std::string page = ContactPreviewPage(*ann);
    for (const char* text :
         {"<b>Ann Smith</b>", "<b>Acme (Europe)</b>", "<b>ann@example.org</b>", "Business address",
          "Main street 1 Floor 2", "<b>+41 44 123 45 67</b>"}) {
        EXPECT_NE(page.find(text), std::string::npos) << text << "\n" << page;
    }
    // An empty address leaves out its heading as well, not just its lines.
    EXPECT_EQ(page.find("Home address"), std::string::npos) << page;
    // The preview frame shows that page at once, without the preview thread.
    const std::shared_ptr<TViewItem> shared = frame->SharedItem(ann);
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(
        dynamic_cast<const TPreviewFrameClassOf<TContactPreviewFrm>*>(ann->GetPreviewFrameClass()),
        nullptr);
    TContactPreviewFrm preview(environment, environment.PreviewThread());
    // Emptied first, so that the last entry can only come from the preview started on the next
    // line.
    environment.browserLog.clear();
    EXPECT_EQ(preview.StartPreview(shared), kPreviewShown);
    ASSERT_FALSE(environment.browserLog.empty());
    EXPECT_EQ(environment.browserLog.back(), "html " + page);
    EXPECT_EQ(ann->ContactType(), ctThunderbird);
    // A Thunderbird contact is the whole location.
    EXPECT_EQ(ann->UniqueID(), ann->URL());
}

TEST_F(ContactsSearchFrameTest, NameAndCompanyCriteriaNeedAllTheirWords) {
    MakeFrame();
    struct TCase {
        // Points at a criterion owned by the frame, so the frame must outlive the table.
        TSearchListFrm* criterion;
        const char* text;
        std::vector<std::string> names;
    };
    const TCase cases[] = {
        // Both words in the display name, or both in the full name ("Smith, Ann").
        {&frame->ContactNameSearchListFrm(), "ann smith", {"Ann Smith"}},
        {&frame->ContactNameSearchListFrm(), "smith carl", {}},
        {&frame->CompanySearchListFrm(), "acme", {"Ann Smith"}},
        {&frame->CompanySearchListFrm(), "acme asia", {}},
    };
    // "smith carl" mixes words of two contacts, and "acme asia" has only one word of "Acme
    // (Europe)", so both find nobody although a single word would match.
    for (const TCase& c : cases) {
        // Without the reset, "smith carl" of the second case would still stand in the name
        // criterion while the third case types "acme" into the company one.
        frame->ResetSearchControls();
        c.criterion->TypeText(c.text);
        Settle();
        EXPECT_EQ(Names(), c.names) << c.text;
    }
}

TEST_F(ContactsSearchFrameTest, AContactWithAnAddressFindsTheEmailsItSent) {
    MakeFrame();
    std::string category;
    std::string query;
    frame->OnSearchInCategory = [&](TSearchFrm*, const std::string& name, const std::string& text) {
        category = name;
        query = text;
    };
    // The OR lists both contacts in one result, so both item pointers can be used side by side
    // without a second search.
    frame->QuerySearchListFrm().TypeText("ann OR carl");
    Settle();
    TContactsViewItem* ann = Find("Ann Smith");
    TContactsViewItem* carl = Find("Carl");
    ASSERT_NE(ann, nullptr) << ::testing::PrintToString(Names());
    ASSERT_NE(carl, nullptr) << ::testing::PrintToString(Names());
    std::unique_ptr<TViewItemCommander> commander = ann->CreateCommander();
    struct TCase {
        std::int32_t action;
        // Whether Ann's commander should accept the action. 9999 stands for an action no commander
        // knows, which must be refused.
        bool ann;
    };
    // Open needs a program of this system that holds the contact: a Thunderbird contact has none.
    for (const TCase& c :
         {TCase{kActionOpen, false}, TCase{kActionCopy, true}, TCase{kActionNewMessage, true},
          TCase{kActionFindReceivedEmails, true}, TCase{9999, false}}) {
        EXPECT_EQ(commander->CanExecute(c.action, {}), c.ann) << c.action;
    }
    // The contact's own menu (not a file's): open cannot run; its find entry searches the
    // e-mails tab for what the contact sent.
    std::vector<std::pair<std::string, bool>> shown;
    // The tracker takes the place of the real menu: it notes the entries and returns the command
    // that a user would have chosen, so ShowPopupMenu goes on to run it.
    gui::SetPopupTrackerForTesting(
        [&shown](const std::vector<gui::TPopupEntry>& entries, gui::TPoint) {
            for (const gui::TPopupEntry& entry : entries) {
                shown.emplace_back(entry.separator ? "-" : entry.caption, entry.enabled);
            }
            return static_cast<std::int32_t>(kActionFindReceivedEmails);
        });
    ann->ShowPopupMenu(gui::TPoint{});
    // Removed as soon as the menu is done, because the lambda refers to a local of this test.
    gui::SetPopupTrackerForTesting(nullptr);
    const std::vector<std::pair<std::string, bool>> expected{
        {"&Open", false}, {"-", false},   {"&New message", true}, {"&Find e-mails from", true},
        {"-", false},     {"&Copy", true}};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(category, "emails");
    EXPECT_EQ(query, "@EmailFrom=\"ann@example.org\"");
    // Cleared so that the check below proves that Execute itself started the search, and not the
    // menu before it.
    category.clear();
    TActionResult result;
    commander->Execute(kActionFindReceivedEmails, result, {});
    EXPECT_EQ(category, "emails");
    // Carl has no address: nothing to write to or search for.
    if (carl->Email().empty()) {
        std::unique_ptr<TViewItemCommander> none = carl->CreateCommander();
        EXPECT_FALSE(none->CanExecute(kActionFindReceivedEmails, {}));
        EXPECT_FALSE(none->CanExecute(kActionCopy, {}));
    }
    TContactDetailsFrm details;
    details.ShowItem(*ann);
    EXPECT_EQ(details.EmailEdt().text, "ann@example.org");
    EXPECT_EQ(details.FolderEdt().text, "Mozilla Thunderbird");
}

TEST_F(ContactsSearchFrameTest, TheTabIsDrawnWithItsRows) {
    MakeFrame();
    frame->QuerySearchListFrm().TypeText("@Topic=7");
    Settle();
    // A lower bound: address books that gain contacts do not break the test.
    EXPECT_GE(frame->ResultCount(), 5);
    gui::TBitmap picture;
    frame->PaintTo(picture);
    const fs::path folder = UI_SEARCH_ARTIFACT_DIR;
    fs::create_directories(folder);
    // The picture is kept for people to look at; the test checks that it was saved, not what it
    // shows.
    EXPECT_TRUE(picture.SaveToPng((folder / "contacts-tab.png").string()));
}

}  // namespace
}  // namespace search::contacts
