// The e-mail tab over an index the Thunderbird crawler filled from a profile that Thunderbird
// made (testdata/thunderbird): what a search finds through the free text and the sender,
// recipient, subject and attachment criteria, the properties and details of a message, the
// e-mail orders, the sender query of the contacts tab, when indexing counts as switched off,
// and the tab's picture.
#include "search/categories/email/EmailSearchFrame.h"

#include "Zem/StringHelpers.h"
#include "Zem/SystemHelpers.h"
#include "Zem/ZemRegistry.h"
#include "crawlers/mail/EudoraIndexing.h"
#include "crawlers/mail/OutlookExpressIndexing.h"
#include "search/MailCompose.h"
#include "search/ShellOpen.h"
#include "search/categories/email/EmailContentExtractor.h"
#include "search/categories/email/EmailDetailsFrame.h"
#include "search/categories/email/InlineImages.h"
#include "search/categories/email/MboxEmailCommander.h"
#include "search/categories/email/OutlookExpressMessages.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include "EmailTestSupport.h"
#include "appconfig/AppConfig.h"
#include "crawlers/mail/MailFolderFilters.h"
#include "crawlers/mail/ThunderbirdCrawler.h"
#include "crawlers/mail/ThunderbirdIndexing.h"
#include "crawlerstest/MailCrawlerTestSupport.h"
#include "gui/PopupMenu.h"
#include "gui/Screen.h"
#include "platform/Utf16.h"
#include "readers/mail/MailFolderTrees.h"
#include "uisearchtest/FakeSearchEnvironment.h"

namespace search::email {
namespace {

namespace fs = std::filesystem;
using testing::ExtractPreview;
using testing::FileText;
using testing::TCommanderSandbox;

TEST(EmailSubjectTest, LeadingReplyAndForwardMarksGoInExactCaseOnly) {
    const std::pair<const char*, const char*> cases[] = {{"RE: FW: RE: tides", "tides"},
                                                         {"  RE:RE:  tides ", "tides"},
                                                         {"re: tides", "re: tides"},
                                                         {"Fwd: tides", "Fwd: tides"},
                                                         {"RE:", ""},
                                                         {"", ""}};
    for (const auto& [subject, cleaned] : cases) {
        EXPECT_EQ(CleanSubject(subject), cleaned) << subject;
    }
}

TEST(EmailClientTest, TheLocationsPrefixNamesTheClientInExactCase) {
    const std::pair<const char*, std::int32_t> cases[] = {
        {"thunderbird:/home/u/Mail/Inbox/0", kThunderbirdMail},
        {"eudora:/x/In.mbx/12", kEudoraMail},
        {"outlook:abc", kOutlookMail},
        {"OUTLOOK:abc", -1},
        {"zeruvuvodever:outlookexpress/Main/Inbox", kOutlookExpressMail},
        {"/home/u/file.txt", -1},
        {"", -1}};
    for (const auto& [location, client] : cases) {
        EXPECT_EQ(MailClientOfLocation(location), client) << location;
    }
}

TEST(EmailPreviewTextTest, PlainTextLinesAndMarkupCharactersAreEscaped) {
    EXPECT_EQ(EscapePlainTextToHtml("a<b\r\n&c\n\"d\"\r\t\xC3\xA9"),
              "a&lt;b<br>&amp;c&quot;d&quot;<br>\t\xC3\xA9");
    EXPECT_EQ(PlainTextPage("x<y"),
              "<HTML><BODY><font face=\"Courier New\" size=\"2\">x&lt;y</font></BODY></FONT>");
}

TEST(EmailPreviewTextTest, AStoredTextGivesItsBodyAndAnythingElseNoPage) {
    struct TCase {
        std::string stored;
        bool ok;
        std::string page;
    };
    const TCase cases[] = {
        {"H0|11|<b>hi</b>!!", true, "<b>hi</b>!!"},
        // The attachment names are skipped; a plain body is escaped into the fixed-width page.
        {"T2|9|tides.txt3|a.b5|x<y\r\n", true, PlainTextPage("x<y\r\n")},
        // A body cut short shows as far as it goes.
        {"H0|100|short", true, "short"},
        {"T0|0|", true, PlainTextPage("")},
        {"X0|2|hi", false, ""},
        {"", false, ""},
        {"H", false, ""},
        {"H1|50|name", false, ""},
        {"H99999999|", false, ""},
        {"H0|abc|x", false, ""},
        {"H-1|2|hi", false, ""},
    };
    for (const TCase& c : cases) {
        std::string page;
        EXPECT_EQ(StoredTextPage(c.stored, page), c.ok) << c.stored;
        if (c.ok) {
            EXPECT_EQ(page, c.page) << c.stored;
        }
    }
}

class EmailSearchFrameTest : public Crawlers::testing::MailCrawlerTest {
protected:
    void SetUp() override {
        MailCrawlerTest::SetUp();
        ASSERT_TRUE(gui::EnsureHeadlessApplication());
        Crawlers::RegisterThunderbirdOperations();
        fs::copy(std::string(VREL_TESTDATA_DIR) + "/thunderbird", m_home + ".thunderbird",
                 fs::copy_options::recursive);
        m_profile = Readers::GetThunderbirdDefaultProfileFolder();
        ASSERT_FALSE(m_profile.empty());
        PrepareProfile();
        App::GetAppConfig().UserSection().SetBoolean(App::UserKeys::IndexThunderbirdMails, true);
        Crawlers::TOptionEmailsFrm::SaveThunderbirdFoldersFilters({"thunderbird:Local Folders"},
                                                                  {});
        Queue(new Crawlers::TThunderbirdMailCrawlingOperation(m_profile));
        RunQueued();
        environment.index = m_index.get();
    }
    void TearDown() override {
        frame.reset();
        MailCrawlerTest::TearDown();
    }
    // Changes the copied profile before it is crawled.
    virtual void PrepareProfile() {}
    void MakeFrame() {
        frame = std::make_unique<TEmailSearchFrm>(nullptr, environment);
        frame->InitializeFrame();
        frame->Activate(nullptr);
        frame->SetClientSize(900, 700);
    }
    void Settle() {
        environment.Advance(4000);
        environment.Advance(125 * 20);
    }
    void SearchNow(const std::string& text) {
        frame->QuerySearchListFrm().TypeText(text);
        Settle();
    }
    // The listed items (not the group rows).
    std::vector<TEmailViewItem*> Items() {
        std::vector<TEmailViewItem*> out;
        toolkit::TCustomViewGroupedObjectList& list = frame->ResultFrm().List();
        for (std::int32_t i = 0; i < list.GetCount(); ++i) {
            if (auto* item =
                    list.IsGroup(i) ? nullptr : dynamic_cast<TEmailViewItem*>(list.GetItem(i))) {
                out.push_back(item);
            }
        }
        return out;
    }
    // The subjects listed, sorted.
    std::vector<std::string> Subjects() {
        std::vector<std::string> out;
        for (TEmailViewItem* item : Items()) {
            out.push_back(item->Subject());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<std::string> Groups() {
        std::vector<std::string> out;
        toolkit::TCustomViewGroupedObjectList& list = frame->ResultFrm().List();
        for (std::int32_t i = 0; i < list.GetCount(); ++i) {
            if (list.IsGroup(i)) {
                out.push_back(static_cast<TViewGroupItem*>(list.GetItem(i))->GetGroupIdentifier());
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    TEmailViewItem* Find(const std::string& subject) {
        for (TEmailViewItem* item : Items()) {
            if (item->Subject() == subject) {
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
        return "<none>";
    }

    std::string m_profile;
    search::testing::TFakeClockEnvironment environment;
    std::unique_ptr<TEmailSearchFrm> frame;
};

TEST_F(EmailSearchFrameTest, AMessageIsFoundByBodyWordAndShowsItsHeaders) {
    MakeFrame();
    SearchNow("harbour");
    TEmailViewItem* report = Find("Harbour report");
    ASSERT_NE(report, nullptr) << ::testing::PrintToString(Subjects());
    TItemPropertyList props;
    report->GetProperties(props);
    EXPECT_EQ(Property(props, "Type"), "email");
    // The crawler stores the names; the addresses are search keys only.
    EXPECT_EQ(Property(props, "EmailFrom"), "Carol Cooper");
    EXPECT_EQ(Property(props, "EmailTo"), "Bob Baker; Dan Drake");
    EXPECT_EQ(Property(props, "Folder"), "Local Folders\\Inbox");
    EXPECT_EQ(Property(props, "IsAttachment"), "False");
    EXPECT_EQ(Property(props, "HasAttachments"), "True");
    EXPECT_EQ(Property(props, "Importance"), "Normal");
    // 14:05 at +0100 is 13:05 UTC (the tests run in UTC).
    EXPECT_EQ(Property(props, "DateReceived"), "1/16/2024 1:05:00 PM");
    EXPECT_EQ(report->EmailProfile(), "From: " + report->EmailFrom());
    EXPECT_EQ(report->URL().rfind("thunderbird:/", 0), 0u) << report->URL();
    // Thunderbird opens no message of its own here: only what its commander carries out.
    std::unique_ptr<TViewItemCommander> commander = report->CreateCommander();
    for (std::int32_t action : {1, 1002, 1008, 1009, 1010, 1011}) {
        EXPECT_FALSE(commander->CanExecute(action, {})) << action;
    }
    // The text attachment is a result of its own, under its name.
    SearchNow("lighthouse");
    EXPECT_EQ(Subjects(), std::vector<std::string>{"tides.txt"});
    TEmailViewItem* tides = Find("tides.txt");
    ASSERT_NE(tides, nullptr);
    EXPECT_TRUE(tides->IsAttachment());
    EXPECT_EQ(tides->AttachmentExtension(), ".txt");

    TEmailDetailsFrm details;
    details.ShowItem(*report);
    EXPECT_EQ(details.FolderEdt().text, "Local Folders\\Inbox");
    EXPECT_EQ(details.FromEdt().text, report->EmailFrom());
    // The attachment names the crawler stored with the message.
    EXPECT_EQ(report->AttachmentNames(), std::vector<std::string>{"tides.txt"});
    EXPECT_EQ(details.AttachmentKeys(), std::vector<std::string>{"tides.txt"});
    EXPECT_TRUE(tides->AttachmentNames().empty());
    // The attachments' panel below the header lines: the frame grows by it (and tells its
    // host), and shrinks back for a result without attachments.
    std::int32_t resized = 0;
    details.onResize = [&resized](TCustomFileDetailsFrm&) { ++resized; };
    details.ShowItem(*report);
    EXPECT_TRUE(details.AttachmentsPanelVisible());
    EXPECT_EQ(details.AttachmentsPanelRect().top, TPanelDetailsFrm::kFrameHeight);
    EXPECT_EQ(details.Height(), details.AttachmentsPanelRect().bottom);
    details.ShowItem(*tides);
    EXPECT_FALSE(details.AttachmentsPanelVisible());
    EXPECT_EQ(details.Height(), TPanelDetailsFrm::kFrameHeight);
    EXPECT_EQ(resized, 1);
}

TEST_F(EmailSearchFrameTest, CriteriaNarrowTheSearchToTheirOwnField) {
    MakeFrame();
    struct TCase {
        TSearchListFrm* criterion;
        const char* text;
        bool attachments;
        std::vector<std::string> subjects;
    };
    const TCase cases[] = {
        {&frame->FromSearchListFrm(), "alice", true, {"Quarterly figures"}},
        // Dan is a recipient of the report; its attachment carries the message's addresses.
        {&frame->ToSearchListFrm(), "dan", true, {"Harbour report", "tides.txt"}},
        {&frame->ToSearchListFrm(), "dan", false, {"Harbour report"}},
        {&frame->SubjectSearchListFrm(), "quarterly figures", true, {"Quarterly figures"}},
        // Both words in the subject: "figures" alone is not in the report's subject.
        {&frame->SubjectSearchListFrm(), "harbour figures", true, {}},
        {&frame->FromSearchListFrm(), "bob", false, {}},
    };
    for (const TCase& c : cases) {
        frame->ResetSearchControls();
        frame->SetSearchInAttachments(c.attachments);
        c.criterion->TypeText(c.text);
        Settle();
        EXPECT_EQ(Subjects(), c.subjects) << c.text << " " << c.attachments;
    }
    // The attachment choice is stored, and the other tabs' counts of this tab follow it.
    EXPECT_FALSE(
        App::GetAppConfig().UserSection().GetBoolean(App::UserKeys::EmailsSearchInAttachments));
    std::string clause;
    ASSERT_TRUE(EmailSearchFrameClass().GetTopicClause(clause));
    EXPECT_NE(clause.find("EmailIsAttachment"), std::string::npos) << clause;
    std::vector<std::int32_t> ids;
    ASSERT_TRUE(m_index->Search(platform::Utf8ToUtf16("dan AND " + clause), &ids)) << clause;
    EXPECT_EQ(ids.size(), 1u) << clause;
    frame->SetSearchInAttachments(true);
    ASSERT_TRUE(EmailSearchFrameClass().GetTopicClause(clause));
    EXPECT_EQ(clause.find("EmailIsAttachment"), std::string::npos) << clause;
    ids.clear();
    ASSERT_TRUE(m_index->Search(platform::Utf8ToUtf16("dan AND " + clause), &ids)) << clause;
    EXPECT_EQ(ids.size(), 2u) << clause;
    std::string query;
    frame->ResetSearchControls();
    frame->SetImportanceIndex(3);
    frame->BuildIndexQuery(query);
    EXPECT_NE(query.find("EmailImportance"), std::string::npos) << query;
    EXPECT_NE(query.find("\"2\""), std::string::npos) << query;
    EXPECT_EQ(query.find("EmailIsAttachment"), std::string::npos) << query;
}

TEST_F(EmailSearchFrameTest, TheOrdersGroupBySenderSubjectAndType) {
    MakeFrame();
    frame->ChangeArrangeBy(kArrangeByType);
    SearchNow("@EmailType=\"3\"");
    EXPECT_EQ(Groups(), (std::vector<std::string>{"Type: Attachment", "Type: Email"}));
    frame->ChangeArrangeBy(kArrangeByFrom);
    SearchNow("@EmailType=\"3\" OR harbour");
    const std::vector<std::string> senders = Groups();
    EXPECT_TRUE(std::any_of(senders.begin(), senders.end(), [](const std::string& g) {
        return g.find("From: Alice") == 0;
    })) << ::testing::PrintToString(senders);
    frame->ChangeArrangeBy(kArrangeBySubject);
    SearchNow("@EmailType=\"3\"");
    const std::vector<std::string> subjects = Groups();
    EXPECT_NE(std::find(subjects.begin(), subjects.end(), "Subject: Harbour report"),
              subjects.end())
        << ::testing::PrintToString(subjects);
    // An order the tab does not have becomes the date.
    EXPECT_EQ(frame->SetArrangeBy(7), frame->SetArrangeBy(kArrangeByDate));
    EXPECT_EQ(frame->ArrangeBy(), kArrangeByDate);
}

TEST_F(EmailSearchFrameTest, ASingleSenderTermFillsTheSenderCriterion) {
    MakeFrame();
    // The user hid the criteria.
    if (frame->FindGroupBox().visible) {
        frame->OptionsLinkClick();
    }
    ASSERT_FALSE(frame->FindGroupBox().visible);
    frame->SetQueryText("@EmailFrom=\"erin@example.org\"");
    Settle();
    EXPECT_EQ(frame->QuerySearchListFrm().GetText(), "");
    EXPECT_EQ(frame->FromSearchListFrm().GetText(), "erin@example.org");
    // The criterion that now filters shows, without the user's choice being stored.
    EXPECT_TRUE(frame->FindGroupBox().visible);
    EXPECT_FALSE(
        App::GetAppConfig().UserSection().GetBoolean(App::UserKeys::EmailsMoreOptionsAvailable));
    ASSERT_FALSE(Subjects().empty());
    for (TEmailViewItem* item : Items()) {
        EXPECT_EQ(item->EmailFrom(), "Erin Ember") << item->Subject();
    }
    // With a second term it is a plain query.
    frame->SetQueryText("@EmailFrom=\"erin@example.org\" marzipan");
    EXPECT_EQ(frame->FromSearchListFrm().GetText(), "");
    EXPECT_EQ(frame->QuerySearchListFrm().GetText(), "@EmailFrom=\"erin@example.org\" marzipan");
}

TEST_F(EmailSearchFrameTest, TheFolderPickerLimitsTheSearchToTheChosenFolderOrClient) {
    MakeFrame();
    TZemOutlookFoldersComboBox& picker = frame->FolderPicker();
    EXPECT_EQ(picker.Text(), kAnyFolderCaption);
    EXPECT_TRUE(frame->SearchControlsAreEmpty());
    frame->SetSearchInAttachments(false);
    SearchNow("@EmailType=\"3\"");
    const std::vector<std::string> all = Subjects();
    // Messages only: the attached invitation is an attachment.
    ASSERT_EQ(all.size(), 5u) << ::testing::PrintToString(all);
    // Choosing each folder: EmailFolderChoiceTest.
    // The client's root searches by its type, a folder by its location.
    std::string query;
    picker.SetSelectedFolder(kThunderbirdCaption);
    frame->BuildIndexQuery(query);
    EXPECT_NE(query.find("EmailType"), std::string::npos) << query;
    EXPECT_EQ(query.find("DocLocation"), std::string::npos) << query;
    // Reset: any folder again, and the tree's size goes to the settings with the tab.
    frame->ResetSearchControls();
    EXPECT_EQ(picker.Text(), kAnyFolderCaption);
    picker.treeViewWidth = 333;
    picker.treeViewHeight = 222;
    frame->Deactivate();
    App::TAppConfigUserConfigSection& user = App::GetAppConfig().UserSection();
    EXPECT_EQ(user.GetInteger(App::UserKeys::OutlookFolderTreeViewWidth), 333);
    EXPECT_EQ(user.GetInteger(App::UserKeys::OutlookFolderTreeViewHeight), 222);
}

TEST_F(EmailSearchFrameTest, IndexingIsOffUnlessAnAvailableClientIsEnabled) {
    MakeFrame();
    App::TAppConfigUserConfigSection& user = App::GetAppConfig().UserSection();
    for (std::int32_t key :
         {App::UserKeys::IndexOutlookMails, App::UserKeys::IndexOutlookExpressMails,
          App::UserKeys::IndexEudoraMails}) {
        user.SetBoolean(key, true);
    }
    // Only Thunderbird is here: the other clients' switches do not count.
    EXPECT_FALSE(frame->IsIndexingDisabled());
    user.SetBoolean(App::UserKeys::IndexThunderbirdMails, false);
    EXPECT_TRUE(frame->IsIndexingDisabled());
    user.SetBoolean(App::UserKeys::IndexThunderbirdMails, true);
    fs::remove_all(m_home + ".thunderbird");
    EXPECT_TRUE(frame->IsIndexingDisabled());
}

TEST_F(EmailSearchFrameTest, TheSelectedMessageIsPreviewedFromItsStoredText) {
    MakeFrame();
    SearchNow("@EmailType=\"3\"");
    // What the preview thread writes for the listed result: "<MIME type> <page>".
    struct TNeverCancelled : IPreviewCancelCheck {
        bool IsCancelled() const override { return false; }
    } never;
    const auto preview = [&](const std::string& subject) {
        TEmailViewItem* item = Find(subject);
        if (item == nullptr) {
            return std::string("<not listed>");
        }
        EXPECT_NE(dynamic_cast<const TPreviewFrameClassOf<TEmailPreviewFrm>*>(
                      item->GetPreviewFrameClass()),
                  nullptr);
        std::unique_ptr<TViewItemContentExtractor> extractor = item->CreateContentExtractor();
        if (extractor == nullptr) {
            return std::string("<no extractor>");
        }
        vcl::TMemoryStream stream;
        std::string mimeType = "text/plain";
        EXPECT_EQ(TViewItemContentExtractor::ExtractInto(*extractor, stream, never, mimeType),
                  kPreviewShown);
        std::string bytes(static_cast<std::size_t>(stream.GetSize()), '\0');
        stream.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        return mimeType + " " + bytes;
    };
    // The HTML body as it stands.
    const std::string report = preview("Harbour report");
    EXPECT_EQ(report.rfind("text/html <", 0), 0u) << report;
    EXPECT_NE(report.find("arbour"), std::string::npos) << report;
    // A plain body in the fixed-width page.
    const std::string figures = preview("Quarterly figures");
    EXPECT_NE(figures.find("<font face=\"Courier New\""), std::string::npos) << figures;
    // A text attachment's content block: its flag, then the file as text.
    EXPECT_EQ(preview("tides.txt"), std::string("text/plain ") + std::string("\x01\0\0\0", 4) +
                                        "Tide tables for the lighthouse keepers.\n");
    // A message the index no longer holds gets the page that says so, not an empty one.
    TEmailViewItem* gone = Find("Budget meeting");
    ASSERT_NE(gone, nullptr);
    m_index->DeleteDocument(gone->DocumentId());
    m_index->Commit();
    const std::string missing = preview("Budget meeting");
    EXPECT_NE(missing.find("cannot be found"), std::string::npos) << missing;
}

TEST_F(EmailSearchFrameTest, TheTabIsDrawnWithItsRows) {
    MakeFrame();
    SearchNow("@EmailType=\"3\"");
    EXPECT_EQ(frame->ResultCount(), 7);
    gui::TBitmap picture;
    frame->PaintTo(picture);
    const fs::path folder = UI_SEARCH_ARTIFACT_DIR;
    fs::create_directories(folder);
    EXPECT_TRUE(picture.SaveToPng((folder / "emails-tab.png").string()));
}

TEST(MboxStoreIDTest, FieldsPartPathsAndBrokenTextsAreTold) {
    struct TCase {
        const char* text;
        bool ok;
        std::int64_t offset;
        std::int64_t length;
        std::vector<std::int32_t> path;
    };
    const TCase cases[] = {
        {"/m/Inbox|45000.5|1A2|300", true, 0x1A2, 300, {}},
        {"/m/Inbox|45000.5|0|10|2", true, 0, 10, {2}},
        {"/m/Inbox|45000.5|ff|10|3|0|1", true, 0xff, 10, {3, 0, 1}},
        // A time that is no number counts as none; the place still holds.
        {"/m/Inbox|later|10|5", true, 0x10, 5, {}},
        {"/m/Inbox|1|10", false, 0, 0, {}},
        {"/m/Inbox|1", false, 0, 0, {}},
        {"/m/Inbox", false, 0, 0, {}},
        {"/m/Inbox|1|xyz|5", false, 0, 0, {}},
        {"/m/Inbox|1|10|5|a", false, 0, 0, {}},
        {"/m/Inbox|1|10|5|", false, 0, 0, {}},
        {"/m/Inbox|1|10|-5", false, 0, 0, {}},
        {"/m/Inbox|1|-10|5", false, 0, 0, {}},
    };
    for (const TCase& c : cases) {
        TMboxStoreID id;
        EXPECT_EQ(ParseStoreID(c.text, id), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(id.file, "/m/Inbox") << c.text;
            EXPECT_EQ(id.offset, c.offset) << c.text;
            EXPECT_EQ(id.length, c.length) << c.text;
            EXPECT_EQ(id.partPath, c.path) << c.text;
        }
    }
}

TEST(MboxStoreIDTest, AMessageIsAtItsOffsetWhileItsSeparatorsAreWhereStored) {
    const fs::path folder =
        fs::temp_directory_path() / ("mbox-offsets-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string file = (folder / "box").string();
    const std::string body(50, 'x');
    {
        std::ofstream out(file, std::ios::binary);
        // Two messages of 61 bytes: a 9-byte separator line, 51 bytes of text, a blank line.
        out << "From - a\n" << body << "\n\nFrom - b\n" << body << "\n\n";
    }
    const std::string tb = kThunderbirdSeparator;
    struct TCase {
        std::int64_t offset;
        std::int64_t length;
        bool at;
    };
    const TCase cases[] = {
        {0, 61, true},
        // Up to the blank line that ends it.
        {0, 60, true},
        // A summary's length: after the separator line, without the blank line.
        {0, 51, true},
        {0, 50, true},
        {0, 52, true},
        {0, 49, false},
        {0, 30, false},
        {0, 70, false},
        {1, 60, false},
        // The last message: the file ends where it does.
        {61, 61, true},
        {61, 51, true},
        {61, 40, false},
        {61, 62, false},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(IsMessageAtOffset(file, c.offset, c.length, tb), c.at)
            << c.offset << " " << c.length;
    }
    EXPECT_FALSE(IsMessageAtOffset(file, 0, 61, kEudoraSeparator));
    EXPECT_FALSE(IsMessageAtOffset((folder / "none").string(), 0, 61, tb));
    fs::remove_all(folder);
}

TEST(MboxAttachmentNameTest, NamesFromAMessageStayInsideTheirFolder) {
    const std::pair<const char*, const char*> cases[] = {
        {"notes.txt", "notes.txt"},
        {"../../notes.txt", ".. .. notes.txt"},
        {"..", ""},
        {".", ""},
        {"  ..  ", ""},
        {"", ""},
        {"a:b?c*.txt", "a b c .txt"},
        {"\x01"
         "x\ty",
         "x y"},
        {"/etc/passwd", "etc passwd"},
        {"..\\..\\boot.ini", ".. .. boot.ini"},
    };
    for (const auto& [name, safe] : cases) {
        EXPECT_EQ(SafeAttachmentFileName(name), safe) << name;
    }
}

TEST(MailComposeTest, EveryValueIsAnArgumentOfItsOwnAndOptionLikeAddressesAreLeftOut) {
    // A ";" inside a quoted name splits the list there, as the list's own rule says.
    EXPECT_EQ(AddressesOfList("\"Baker; Bob\" <bob@example.org>"),
              (std::vector<std::string>{"Baker", "bob@example.org"}));
    EXPECT_EQ(AddressesOfList("Bob Baker <bob@example.org>; carol@example.org;;  "),
              (std::vector<std::string>{"bob@example.org", "carol@example.org"}));
    TMailDraft draft;
    draft.subject = "a; rm -rf ~ `x`";
    draft.body = "line one\nline two";
    draft.to = {"carol@example.org",
                "--attach=/etc/passwd",
                "dan@example.org?attach=/etc/passwd",
                "eve@example.org&cc=x@example.org",
                "not an address",
                "fay@example.org\n"};
    draft.cc = {"bob@example.org"};
    draft.attachments = {"/nonexistent/file.txt", "relative.txt"};
    EXPECT_EQ(ComposeMailCommand(draft),
              (std::vector<std::string>{"xdg-email", "--utf8", "--cc", "bob@example.org",
                                        "--subject", "a; rm -rf ~ `x`", "--body",
                                        "line one\nline two", "carol@example.org"}));
}

// Fault: a "mailto:" address (a contact's "new message") was refused as no URL and nothing opened.
TEST(MailComposeTest, AMailAddressOpensThroughTheDesktopsHandler) {
    std::vector<std::vector<std::string>> started;
    SetProgramStarterForTesting([&started](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return true;
    });
    EXPECT_TRUE(ShellOpen("mailto:bob@example.org"));
    EXPECT_FALSE(ShellOpen("mailto:-x@example.org"));
    EXPECT_FALSE(ShellOpen("mailto:"));
    EXPECT_FALSE(ShellOpen("-mailto:bob@example.org"));
    SetProgramStarterForTesting(nullptr);
    EXPECT_EQ(started,
              (std::vector<std::vector<std::string>>{{"xdg-open", "mailto:bob@example.org"}}));
}

// The inbox of the fixture profile with one more message
// (tools/testdata/thunderbird/make_inline.py): an HTML body showing a picture by content ID,
// "../../notes.txt", "chart.png" and an attached message with "reef.txt".
class MboxCommanderTest : public EmailSearchFrameTest {
protected:
    // The message appended to the Inbox, under testdata/.
    virtual const char* AppendedMessage() const { return "thunderbird-inline/lighthouse.mbox"; }
    void PrepareProfile() override {
        const std::string inbox = m_profile + "Mail/Local Folders/Inbox";
        std::ifstream in(std::string(VREL_TESTDATA_DIR) + "/" + AppendedMessage(),
                         std::ios::binary);
        std::ofstream out(inbox, std::ios::binary | std::ios::app);
        out << in.rdbuf();
        ASSERT_TRUE(out.good());
        sandbox = std::make_unique<TCommanderSandbox>(m_home + "run");
    }
    void TearDown() override {
        sandbox.reset();
        EmailSearchFrameTest::TearDown();
    }
    TEmailViewItem& Listed(const std::string& subject) {
        TEmailViewItem* item = Find(subject);
        EXPECT_NE(item, nullptr) << subject << " in " << ::testing::PrintToString(Subjects());
        static TEmailViewItem none;
        return item != nullptr ? *item : none;
    }
    static std::string Run(TEmailViewItem& item, std::int32_t action,
                           const std::string& argument = "") {
        TActionResult result;
        item.ExecuteAction(action, result,
                           argument.empty() ? TActionArgs() : TActionArgs{argument});
        return result;
    }
    // The whole inbox's text between two markers of the fixture message.
    static std::string FixtureBetween(const std::string& from, const std::string& to) {
        const std::string text =
            FileText(std::string(VREL_TESTDATA_DIR) + "/thunderbird-inline/lighthouse.mbox");
        const std::size_t start = text.find(from);
        return text.substr(start, text.find(to, start) - start);
    }
    std::unique_ptr<TCommanderSandbox> sandbox;
};

TEST_F(MboxCommanderTest, CommandersOfferOnlyWhatTheyCarryOut) {
    MakeFrame();
    SearchNow("@EmailType=\"3\"");
    struct TCase {
        const char* subject;
        std::vector<std::int32_t> offered;
    };
    // 1002, 1008, 1010 and 1011 are never carried out for Thunderbird.
    const TCase cases[] = {
        {"Lighthouse chart", {1003, 1004, 1005, 1006}},
        {"../../notes.txt", {1, 1003, 1007, 1009}},
    };
    for (const TCase& c : cases) {
        TEmailViewItem& item = Listed(c.subject);
        std::vector<std::int32_t> offered;
        for (std::int32_t action :
             {1, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011}) {
            if (item.CanExecuteAction(action)) {
                offered.push_back(action);
            }
        }
        EXPECT_EQ(offered, c.offered) << c.subject;
    }
}

TEST_F(MboxCommanderTest, TheDetailsAttachmentsOpenSaveAndGiveTheirContent) {
    MakeFrame();
    SearchNow("@EmailType=\"3\"");
    TEmailViewItem& chart = Listed("Lighthouse chart");
    TEmailDetailsFrm details;
    details.SetBounds(0, 0, 900, details.Height());
    details.SetItem(&chart);
    std::vector<std::string> captions;
    for (const TAttachmentListEntry& entry : details.Attachments()) {
        captions.push_back(entry.caption + "|" + entry.subItem);
    }
    // As the crawler stored them; the attached message has an extension of its own.
    EXPECT_EQ(captions,
              (std::vector<std::string>{"Reef survey.eml|", "chart.png|", "../../notes.txt|"}));
    const auto pointOf = [&details](const std::string& key) {
        const std::vector<std::string> keys = details.AttachmentKeys();
        const auto at = std::find(keys.begin(), keys.end(), key);
        EXPECT_NE(at, keys.end()) << key;
        const gui::TRect& cell =
            details.Attachments().at(static_cast<std::size_t>(at - keys.begin())).bounds;
        return gui::TPoint{details.AttachmentListRect().left + cell.left + 4,
                           details.AttachmentListRect().top + cell.top + 4};
    };
    // A double click opens the attachment with the desktop's program, from a temporary file.
    const gui::TPoint picture = pointOf("chart.png");
    details.MouseDown(gui::TMouseButton::mbLeft, 0, picture.x, picture.y);
    details.DblClick(gui::TMouseButton::mbLeft, 0, picture.x, picture.y);
    ASSERT_EQ(sandbox->started.size(), 1u);
    const std::string opened = sandbox->started[0].back();
    EXPECT_EQ(fs::path(opened).filename(), "chart.png");
    const std::string pictureBytes = FileText(opened);
    EXPECT_EQ(pictureBytes.substr(1, 3), "PNG");
    // Enter opens the selected one, found by the name the message gives it (the one stored);
    // that name cannot climb out of the temporary folder.
    const gui::TPoint notes = pointOf("../../notes.txt");
    details.MouseDown(gui::TMouseButton::mbLeft, 0, notes.x, notes.y);
    char32_t enter = U'\r';
    details.KeyPress(enter);
    EXPECT_EQ(enter, 0u);
    ASSERT_EQ(sandbox->started.size(), 2u);
    const fs::path notesPath = sandbox->started[1].back();
    EXPECT_EQ(notesPath.parent_path().parent_path(), fs::path(opened).parent_path().parent_path());
    // The drag's content: the attachment's bytes.
    details.MouseDown(gui::TMouseButton::mbLeft, 0, picture.x, picture.y);
    std::unique_ptr<vcl::TStream> content = details.GetAttachmentContent();
    ASSERT_NE(content, nullptr);
    std::string read(static_cast<std::size_t>(content->GetSize()), '\0');
    content->Read(read.data(), static_cast<std::int32_t>(read.size()));
    EXPECT_EQ(read, pictureBytes);
    content.reset();
    // Save as, from the context menu: the chooser proposes the name with the file's type.
    std::int32_t menus = 0;
    gui::SetPopupTrackerForTesting(
        [&menus](const std::vector<gui::TPopupEntry>& entries, gui::TPoint) {
            ++menus;
            EXPECT_EQ(entries.size(), 1u);
            return TEmailDetailsFrm::kSaveAsCommand;
        });
    environment.saveAnswer = m_home + "kept.png";
    details.MouseDown(gui::TMouseButton::mbRight, 0, picture.x, picture.y);
    EXPECT_EQ(menus, 1);
    ASSERT_EQ(environment.saveRequests.size(), 1u);
    EXPECT_EQ(environment.saveRequests[0].fileName, "chart.png");
    ASSERT_EQ(environment.saveRequests[0].filters.size(), 2u);
    EXPECT_EQ(environment.saveRequests[0].filters[0].second, "*");
    EXPECT_EQ(environment.saveRequests[0].filters[1].second, "*.png");
    EXPECT_EQ(FileText(m_home + "kept.png"), pictureBytes);
    // A cancelled chooser saves nothing.
    environment.saveAnswer.clear();
    details.MouseDown(gui::TMouseButton::mbRight, 0, picture.x, picture.y);
    EXPECT_EQ(environment.saveRequests.size(), 2u);
    // No menu without a selection.
    details.MouseDown(gui::TMouseButton::mbLeft, 0, 1, 1);
    EXPECT_EQ(details.SelectedAttachment(), -1);
    details.MouseDown(gui::TMouseButton::mbRight, 0, 1, 1);
    EXPECT_EQ(menus, 2);
    gui::SetPopupTrackerForTesting(nullptr);
    // With the mail file gone, the attachment cannot be had: the user is told.
    fs::remove(m_profile + "Mail/Local Folders/Inbox");
    details.MouseDown(gui::TMouseButton::mbLeft, 0, picture.x, picture.y);
    EXPECT_EQ(details.GetAttachmentContent(), nullptr);
    EXPECT_EQ(environment.errors, std::vector<std::string>{kCannotOpenAttachmentText});
}

TEST_F(MboxCommanderTest, MenuKeysAndActionStripOfferTheCommandersActions) {
    MakeFrame();
    SearchNow("@EmailType=\"3\"");
    TEmailViewItem& chart = Listed("Lighthouse chart");
    TContextualCommanderOperationList actions;
    chart.GetActions(actions);
    std::vector<std::int32_t> ids;
    for (std::int32_t i = 0; i < actions.Count(); ++i) {
        ids.push_back(actions.Get(i).ActionId);
    }
    EXPECT_EQ(ids, (std::vector<std::int32_t>{1008, 1009, 1005, 1004, 1002, 1010, 1011}));
    // The menu: open, reply, forward, print, delete; only reply and forward can run here.
    std::vector<gui::TPopupEntry> shown;
    gui::SetPopupTrackerForTesting(
        [&shown](const std::vector<gui::TPopupEntry>& entries, gui::TPoint) {
            shown = entries;
            return 0;
        });
    chart.ShowPopupMenu(gui::TPoint{});
    gui::SetPopupTrackerForTesting(nullptr);
    std::vector<std::pair<std::int32_t, bool>> entries;
    for (const gui::TPopupEntry& entry : shown) {
        if (!entry.separator) {
            entries.emplace_back(entry.command, entry.enabled);
        }
    }
    EXPECT_EQ(entries, (std::vector<std::pair<std::int32_t, bool>>{
                           {1, false}, {1005, true}, {1004, true}, {1010, false}, {1011, false}}));
    // Ctrl+R replies; Ctrl+C copies nothing here.
    sandbox->started.clear();
    TKeyMessage reply{0x52, gui::ssCtrl};
    bool handled = false;
    chart.HandleKeyDown(reply, handled);
    EXPECT_TRUE(handled);
    ASSERT_EQ(sandbox->started.size(), 1u);
    EXPECT_EQ(sandbox->started[0][0], "xdg-email");
    TKeyMessage copy{0x43, gui::ssCtrl};
    handled = false;
    chart.HandleKeyDown(copy, handled);
    EXPECT_FALSE(handled);
    EXPECT_EQ(sandbox->started.size(), 1u);
}

TEST_F(MboxCommanderTest, AttachmentsAreSavedInsideFreshTemporaryFolders) {
    MakeFrame();
    SearchNow("@EmailType=\"3\"");
    // Fault: the name from the message was joined to the folder as it stood, "../../notes.txt"
    // writing two folders up.
    const std::string notes = Run(Listed("../../notes.txt"), 1007);
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(fs::path(notes).filename(), "notes.txt");
    EXPECT_EQ(fs::path(notes).parent_path().parent_path().string() + "/", Zem::GetTempFolder());
    EXPECT_EQ(fs::path(notes).parent_path().filename().string().rfind("AttachmentsTemp", 0), 0u);
    EXPECT_EQ(FileText(notes), "keeper notes: lamp checked\n");
    EXPECT_FALSE(
        fs::exists(fs::path(Zem::GetTempFolder()).parent_path().parent_path() / "notes.txt"));
    // One part of the message by name; a name that matches no part writes nothing.
    TEmailViewItem& chart = Listed("Lighthouse chart");
    const std::string png = Run(chart, 1006, "chart.png");
    ASSERT_FALSE(png.empty());
    EXPECT_EQ(FileText(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_NE(fs::path(png).parent_path(), fs::path(notes).parent_path());
    EXPECT_EQ(Run(chart, 1006, "nothing.txt"), "");
    // Opening an attachment writes it and hands the file to the desktop.
    sandbox->started.clear();
    Run(Listed("../../notes.txt"), 1);
    ASSERT_EQ(sandbox->started.size(), 1u);
    EXPECT_EQ(sandbox->started[0][0], "xdg-open");
    EXPECT_EQ(fs::path(sandbox->started[0][1]).filename(), "notes.txt");
}

TEST_F(MboxCommanderTest, PartsOfAnAttachedMessageAreFoundThroughItsPartPath) {
    MakeFrame();
    SearchNow("@EmailType=\"3\"");
    // The attached message's own attachment, found by walking the parts (not the top-level
    // message's part of the same index).
    const std::string reef = Run(Listed("reef.txt"), 1007);
    ASSERT_FALSE(reef.empty());
    EXPECT_EQ(FileText(reef), "reef depth 12 metres\n");
    // The attached message saved as its own bytes.
    const std::string eml = Run(Listed("Reef survey"), 1007);
    ASSERT_FALSE(eml.empty());
    EXPECT_EQ(fs::path(eml).filename(), "Reef survey.eml");
    const std::string saved = FileText(eml);
    EXPECT_EQ(saved.rfind("From: Dana Diver <dana@example.org>", 0), 0u) << saved.substr(0, 80);
    EXPECT_NE(saved.find("The reef survey is attached."), std::string::npos);
    // One of the attached message's parts by name.
    EXPECT_EQ(FileText(Run(Listed("Reef survey"), 1006, "reef.txt")), "reef depth 12 metres\n");
}

TEST_F(MboxCommanderTest, ReplyAndForwardGoToTheMailProgramWithTheStoredRecipients) {
    MakeFrame();
    SearchNow("@EmailType=\"3\"");
    TEmailViewItem& chart = Listed("Lighthouse chart");
    sandbox->started.clear();
    Run(chart, 1005);
    ASSERT_EQ(sandbox->started.size(), 1u);
    const std::vector<std::string>& reply = sandbox->started[0];
    // To the sender, with the stored CC, without attachments.
    EXPECT_EQ(reply.back(), "carol@example.org");
    EXPECT_NE(std::find(reply.begin(), reply.end(), "bob@example.org"), reply.end());
    EXPECT_EQ(std::find(reply.begin(), reply.end(), "--attach"), reply.end());
    EXPECT_NE(std::find(reply.begin(), reply.end(), "Lighthouse chart"), reply.end());
    sandbox->started.clear();
    Run(chart, 1004);
    ASSERT_EQ(sandbox->started.size(), 1u);
    const std::vector<std::string>& forward = sandbox->started[0];
    // No recipient; the attachments go along as files (the body's picture has no file name).
    std::vector<std::string> attached;
    for (std::size_t i = 0; i + 1 < forward.size(); ++i) {
        if (forward[i] == "--attach") {
            attached.push_back(fs::path(forward[i + 1]).filename().string());
        }
    }
    EXPECT_EQ(attached, (std::vector<std::string>{"notes.txt", "chart.png", "Reef survey.eml"}))
        << ::testing::PrintToString(forward);
    EXPECT_EQ(std::find(forward.begin(), forward.end(), "carol@example.org"), forward.end());
    EXPECT_EQ(std::find(forward.begin(), forward.end(), "alice@example.org"), forward.end());
}

TEST_F(MboxCommanderTest, ThePreviewServesTheMessagesPicturesAndAttachmentContent) {
    MakeFrame();
    SearchNow("@EmailType=\"3\"");
    std::string mimeType;
    const std::string page = ExtractPreview(Listed("Lighthouse chart"), mimeType);
    EXPECT_NE(page.find("cid:beacon@fixture.invalid"), std::string::npos) << page;
    std::string type;
    std::string data;
    ASSERT_TRUE(ServeInlineImage("cid:beacon@fixture.invalid", type, data));
    EXPECT_EQ(type, "image/png");
    EXPECT_EQ(data.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // Only the message's own parts: no other name, no path.
    EXPECT_FALSE(ServeInlineImage("cid:chart.png", type, data));
    EXPECT_FALSE(ServeInlineImage("cid:/etc/passwd", type, data));
    EXPECT_FALSE(ServeInlineImage("http:beacon@fixture.invalid", type, data));
    // Fault: the attachment block's flag was skipped for one client only, so a picture began
    // with four stray bytes. The picture attachment's block, then the preview's skip.
    const std::string block = ExtractPreview(Listed("chart.png"), mimeType);
    EXPECT_EQ(mimeType, "image/png");
    ASSERT_GE(block.size(), 12u);
    EXPECT_EQ(block.substr(0, 4), std::string("\x01\0\0\0", 4));
    vcl::TMemoryStream stream;
    stream.Write(block.data(), static_cast<std::int32_t>(block.size()));
    stream.SetPosition(0);
    EXPECT_TRUE(SkipAttachmentFlag(stream));
    char head[8] = {};
    stream.Read(head, 8);
    EXPECT_EQ(std::string(head, 8), "\x89PNG\r\n\x1a\n");
    // A page without a flag is left as it is.
    vcl::TMemoryStream plain;
    plain.Write("<html>", 6);
    plain.SetPosition(0);
    EXPECT_FALSE(SkipAttachmentFlag(plain));
    EXPECT_EQ(plain.GetPosition(), 0);
}

// Fault: a summary's message length leaves out the separator line, so the check after the
// length failed for every message once new mail changed the folder's time.
TEST_F(MboxCommanderTest, AFolderTouchedWithoutChangeStillFindsItsMessages) {
    MakeFrame();
    SearchNow("@EmailType=\"3\"");
    // New mail appended after the crawl changes the folder's time, not its messages' places.
    const std::string inbox = m_profile + "Mail/Local Folders/Inbox";
    {
        std::ofstream out(inbox, std::ios::binary | std::ios::app);
        out << "From - Fri Jan 19 10:00:00 2024\nSubject: later\n\nlater\n\n";
    }
    SetModified(inbox, 1800000000);
    EXPECT_EQ(FileText(Run(Listed("tides.txt"), 1007)),
              "Tide tables for the lighthouse keepers.\n");
    EXPECT_EQ(FileText(Run(Listed("../../notes.txt"), 1007)), "keeper notes: lamp checked\n");
}

TEST_F(MboxCommanderTest, AMessageNoLongerAtItsPlaceIsNotOpened) {
    MakeFrame();
    SearchNow("@EmailType=\"3\"");
    TEmailViewItem& notes = Listed("../../notes.txt");
    // The inbox rewritten with other bytes before the message: the stored offset is stale.
    const std::string inbox = m_profile + "Mail/Local Folders/Inbox";
    const std::string text = FileText(inbox);
    {
        std::ofstream out(inbox, std::ios::binary | std::ios::trunc);
        out << "From - Fri Jan 19 10:00:00 2024\nSubject: new\n\nnew\n\n" << text;
    }
    EXPECT_EQ(Run(notes, 1007), "");
    std::string mimeType;
    EXPECT_NE(ExtractPreview(notes, mimeType).find("quick preview"), std::string::npos);
}

// The inbox with one more message (tools/testdata/thunderbird/make-documents.sh): a Word
// 97-2003 document and a PDF made by LibreOffice from the same text, and "damaged.doc", plain
// bytes under a Word name.
class MboxDocumentAttachmentTest : public MboxCommanderTest {
protected:
    const char* AppendedMessage() const override {
        return "thunderbird-documents/keeper-documents.mbox";
    }
    // The conversion outputs left in the temporary folder.
    static std::vector<std::string> LeftConversions() {
        std::vector<std::string> left;
        const std::string folder = Zem::GetTempFolder();
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
            const std::string name = entry.path().filename().string();
            if (name.size() == 8 && name.substr(4) == ".htm") {
                left.push_back(name);
            }
        }
        return left;
    }
};

TEST_F(MboxDocumentAttachmentTest, DocumentAttachmentsArePreviewedThroughTheConverters) {
    MakeFrame();
    SearchNow("@EmailType=\"3\"");
    struct TCase {
        const char* name;
        const char* asText;  // the extension the settings index as text
        const char* mimeType;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const std::string noPreview = "quick preview of the selected file is not available";
    const TCase cases[] = {
        {"logbook.doc", "", "text/html", {"foghorn sounded twice", "Keeper Morwenna"}, {noPreview}},
        {"logbook.pdf", "", "text/html", {"foghorn sounded twice", "Keeper Morwenna"}, {noPreview}},
        // Converted, but its text may not be copied: the page that says so.
        {"sealed.pdf", "", "text/html", {"protected against copying"}, {"foghorn", noPreview}},
        // Converted in vain: the error page, never the raw bytes.
        {"damaged.doc",
         "",
         "text/html",
         {"An error occurred while previewing"},
         {"this is not a word document", noPreview}},
        // Indexed as text: shown as the type the system gives it, unless that is an
        // application's type.
        {"tides.tex", ".tex", "text/x-tex", {"High water at noon."}, {noPreview}},
        {"tides.json", ".json", "text/html", {noPreview}, {"high water"}},
        {"tides.json", "", "text/html", {noPreview}, {"high water"}},
    };
    for (const TCase& c : cases) {
        environment.asTextExtension = c.asText;
        TEmailViewItem* item = Find(c.name);
        ASSERT_NE(item, nullptr) << c.name << " in " << ::testing::PrintToString(Subjects());
        std::string mimeType;
        const std::string block = ExtractPreview(*item, mimeType, true);
        EXPECT_EQ(mimeType, c.mimeType) << c.name;
        ASSERT_GE(block.size(), 4u) << c.name;
        if (*c.asText == '\0') {
            EXPECT_EQ(block.substr(0, 4), std::string("\x01\0\0\0", 4)) << c.name;
        }
        for (const std::string& text : c.present) {
            EXPECT_NE(block.find(text), std::string::npos) << c.name << ": " << text;
        }
        for (const std::string& text : c.absent) {
            EXPECT_EQ(block.find(text), std::string::npos) << c.name << ": " << text;
        }
    }
    EXPECT_EQ(LeftConversions(), std::vector<std::string>());
}

TEST(OutlookExpressDataTest, TheStoredFieldsAreSplitWithALengthPrefixedBody) {
    TOutlookExpressData fields;
    ASSERT_TRUE(SplitOutlookExpressData(".txt|5|a|b|c|/s/Inbox.dbx|OE:/s/Inbox.dbx^<m>|2", fields));
    EXPECT_EQ(fields.kind, ".txt");
    EXPECT_EQ(fields.body, "a|b|c");
    EXPECT_EQ(fields.messageFile, "/s/Inbox.dbx");
    EXPECT_EQ(fields.reference, "OE:/s/Inbox.dbx^<m>|2");
    // A length past the end, or a missing field after the body, is no document data.
    EXPECT_FALSE(SplitOutlookExpressData(".txt|99|abc", fields));
    EXPECT_FALSE(SplitOutlookExpressData(".txt|3|abc", fields));
    EXPECT_FALSE(SplitOutlookExpressData("", fields));
    vcl::TMemoryStream stream;
    std::string mimeType;
    ASSERT_TRUE(WriteOutlookExpressBody(".TXT|5|hello|f|k", stream, mimeType));
    EXPECT_EQ(mimeType, "text/plain");
    EXPECT_EQ(stream.GetSize(), 5);
    vcl::TMemoryStream html;
    ASSERT_TRUE(WriteOutlookExpressBody(".html|4|<b>x|f|k", html, mimeType));
    EXPECT_EQ(mimeType, "text/html");
    EXPECT_FALSE(WriteOutlookExpressBody("no fields", html, mimeType));
}

// Results of the Outlook Express store of testdata/oe-crawl, crawled into the index.
class OutlookExpressCommanderTest : public Crawlers::testing::MailCrawlerTest {
protected:
    void SetUp() override {
        MailCrawlerTest::SetUp();
        ASSERT_TRUE(gui::EnsureHeadlessApplication());
        Crawlers::RegisterOutlookExpressOperations();
        m_store = m_root + "store/";
        fs::create_directories(m_store);
        for (const char* name :
             {"Folders.dbx", "Inbox.dbx", "Projects.dbx", "Deleted.dbx", "Sent.dbx", "Evil.dbx"}) {
            fs::copy_file(std::string(VREL_TESTDATA_DIR) + "/oe-crawl/" + name, m_store + name);
        }
        namespace reg = platform::registry;
        Write(reg::HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Microsoft\\Outlook Express\\Version Info",
              "Current", "6,0,2900,5512");
        Write(reg::HKEY_CURRENT_USER, "Identities", "Default User ID", "{A}");
        Write(reg::HKEY_CURRENT_USER, "Identities\\{A}", "Username", "Main Identity");
        Write(reg::HKEY_CURRENT_USER, "Identities\\{A}\\Software\\Microsoft\\Outlook Express\\5.0",
              "Store Root", m_store);
        Crawlers::TOptionEmailsFrm::SaveOutlookExpressFoldersFilters(
            {"Main Identity\\Local Folders"}, {});
        Queue(new Crawlers::TOutlookExpressMailCrawlingOperation());
        RunQueued();
        sandbox = std::make_unique<TCommanderSandbox>(m_home + "run");
        environment.index = m_index.get();
        frame = std::make_unique<TEmailSearchFrm>(nullptr, environment);
        frame->InitializeFrame();
        frame->Activate(nullptr);
        frame->QuerySearchListFrm().TypeText("@EmailType=\"1\"");
        environment.Advance(4000);
        environment.Advance(125 * 20);
    }
    void TearDown() override {
        frame.reset();
        sandbox.reset();
        MailCrawlerTest::TearDown();
    }
    static void Write(platform::registry::HKEY root, const std::string& key,
                      const std::string& name, const std::string& value) {
        Zem::TZemRegistry registry(root, platform::registry::KEY_ALL_ACCESS);
        registry.OpenKey(key, true);
        registry.WriteString(name, value);
    }
    TEmailViewItem& Listed(const std::string& subject) {
        toolkit::TCustomViewGroupedObjectList& list = frame->ResultFrm().List();
        for (std::int32_t i = 0; i < list.GetCount(); ++i) {
            auto* item = list.IsGroup(i) ? nullptr : dynamic_cast<TEmailViewItem*>(list.GetItem(i));
            // The store's subjects begin with a blank.
            if (item != nullptr && Zem::Trim(item->Subject()) == subject) {
                return *item;
            }
        }
        std::string listed;
        for (std::int32_t i = 0; i < list.GetCount(); ++i) {
            if (auto* item =
                    list.IsGroup(i) ? nullptr : dynamic_cast<TEmailViewItem*>(list.GetItem(i))) {
                listed += "[" + item->Subject() + "]";
            }
        }
        ADD_FAILURE() << subject << " is not listed in " << listed;
        static TEmailViewItem none;
        return none;
    }
    std::string m_store;
    std::unique_ptr<TCommanderSandbox> sandbox;
    search::testing::TFakeClockEnvironment environment;
    std::unique_ptr<TEmailSearchFrm> frame;
};

TEST_F(OutlookExpressCommanderTest, AMessageOpensAsItsOwnSourceAndAnAttachedMessageAsItsOwnBytes) {
    TEmailViewItem& meeting = Listed("Meeting notes");
    TEmailViewItem& agenda = Listed("Forwarded agenda");
    TEmailViewItem& notes = Listed("notes.txt");
    // Only what the commander carries out.
    EXPECT_TRUE(meeting.CanExecuteAction(1));
    EXPECT_FALSE(meeting.CanExecuteAction(1002));
    for (std::int32_t action : {1003, 1004, 1005, 1006, 1007, 1010, 1011}) {
        EXPECT_FALSE(meeting.CanExecuteAction(action)) << action;
        EXPECT_EQ(notes.CanExecuteAction(action), action == 1007) << action;
    }
    sandbox->started.clear();
    meeting.Open();
    ASSERT_EQ(sandbox->started.size(), 1u);
    const std::string eml = sandbox->started[0][1];
    EXPECT_EQ(fs::path(eml).extension(), ".eml");
    const std::string source = FileText(eml);
    EXPECT_NE(source.find("Subject: Meeting notes"), std::string::npos);
    EXPECT_EQ(source.find('\0'), std::string::npos);
    // Fault: the attached message was written as UTF-16 without a byte order mark.
    TActionResult saved;
    agenda.ExecuteAction(1007, saved, {});
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(fs::path(saved).filename(), "OEMessage.eml");
    const std::string own = FileText(saved);
    EXPECT_EQ(own.rfind("From: Dora Dean <dora@example.org>\r\nSubject: Forwarded agenda\r\n", 0),
              0u)
        << own;
    EXPECT_EQ(own.find('\0'), std::string::npos);
    TActionResult text;
    notes.ExecuteAction(1007, text, {});
    EXPECT_EQ(FileText(text), "Attachment words: quokkaberry marmalade.");
    // The message that holds an attachment opens as a whole.
    sandbox->started.clear();
    notes.ExecuteAction(1002, text, {});
    ASSERT_EQ(sandbox->started.size(), 1u);
    EXPECT_NE(FileText(sandbox->started[0][1]).find("Subject: Meeting notes"), std::string::npos);
}

TEST_F(OutlookExpressCommanderTest, TheFolderPickerListsTheIdentitysFoldersAndLimitsTheSearch) {
    TZemOutlookFoldersComboBox& picker = frame->FolderPicker();
    TZemOutlookFoldersCheckBoxTreeView& tree = picker.TreeView();
    tree.EnsureLoaded();
    toolkit::TTreeNode& express = *tree.Tree().Root(0).children.at(1);
    ASSERT_EQ(express.text, kOutlookExpressCaption);
    EXPECT_EQ(express.stateIndex, toolkit::kStateEmpty);
    ASSERT_EQ(express.children.size(), 1u);
    toolkit::TTreeNode& identity = *express.children[0];
    EXPECT_EQ(identity.text, "Main Identity");
    EXPECT_EQ(tree.DataOf(identity)->value, "@Main Identity\\");
    std::vector<std::string> values;
    for (toolkit::TTreeNode* node : tree.DataNodes()) {
        const std::string& value = tree.DataOf(*node)->value;
        if (value.rfind("@", 0) == 0) {
            values.push_back(value);
        }
    }
    // The deleted items are left out; a folder's name stays its own, quotes and all.
    EXPECT_EQ(values,
              (std::vector<std::string>{"@Main Identity\\", "@Main Identity\\Local Folders",
                                        "@Main Identity\\Local Folders\\Inbox",
                                        "@Main Identity\\Local Folders\\Inbox\\Projects/2006",
                                        "@Main Identity\\Local Folders\\Sent Items",
                                        "@Main Identity\\Local Folders\\Evil\") OR (@Topic=\"6"}));
    // Choosing each folder: EmailFolderChoiceTest.
}

// The messages that the initial identity's store held before identities were recorded carry
// none: with that identity chosen they are found beside its own, in the folder chosen and
// matching the words, and never another client's.
TEST_F(OutlookExpressCommanderTest, TheInitialIdentityAlsoFindsItsMessagesWithoutIdentity) {
    TZemOutlookFoldersComboBox& picker = frame->FolderPicker();
    const std::int32_t legacy =
        AddMail("legacy:1", "Local Folders/Inbox/legacy1", 1, {}, 0, "quokkaberry zebrafinch");
    const std::int32_t legacyWithoutWord =
        AddMail("legacy:2", "Local Folders/Inbox/legacy2", 1, {}, 0, "wombat");
    const std::int32_t legacyElsewhere =
        AddMail("legacy:3", "Local Folders/Sent Items/legacy3", 1, {}, 0, "zebrafinch");
    const std::int32_t thunderbird =
        AddMail("thunderbird:4", "Local Folders/Inbox/4", 3, {}, 0, "zebrafinch");
    const auto choose = [&](const std::string& value) {
        gui::SendKeyForTesting(picker.Control(), gui::VK_F4);
        toolkit::TTreeNode* node = picker.TreeView().FindByValue(value);
        ASSERT_NE(node, nullptr) << value;
        picker.TreeView().Tree().View().PressForTesting(node->view);
        ASSERT_EQ(picker.IdentityName(), "Main Identity");
    };
    const auto found = [&]() {
        std::string query;
        frame->BuildIndexQuery(query);
        std::vector<std::int32_t> ids;
        EXPECT_TRUE(m_index->Search(platform::Utf8ToUtf16(query), &ids)) << query;
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    const auto with = [](std::vector<std::int32_t> ids, std::vector<std::int32_t> more) {
        ids.insert(ids.end(), more.begin(), more.end());
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    App::TAppConfigUserConfigSection& user = App::GetAppConfig().UserSection();
    frame->QuerySearchListFrm().SetText("");
    choose("@Main Identity\\Local Folders\\Inbox");
    // Another identity is the initial one: the identity's own messages only.
    user.SetString(App::UserKeys::InitialDefaultIdentity, "Someone Else");
    const std::vector<std::int32_t> own = found();
    ASSERT_FALSE(own.empty());
    user.SetString(App::UserKeys::InitialDefaultIdentity, "Main Identity");
    EXPECT_EQ(found(), with(own, {legacy, legacyWithoutWord}));
    // With words: only the messages that hold them.
    frame->QuerySearchListFrm().SetText("zebrafinch");
    EXPECT_EQ(found(), (std::vector<std::int32_t>{legacy}));
    // The identity as a whole: its messages of every folder.
    frame->QuerySearchListFrm().SetText("");
    choose("@Main Identity\\");
    user.SetString(App::UserKeys::InitialDefaultIdentity, "Someone Else");
    const std::vector<std::int32_t> all = found();
    EXPECT_GT(all.size(), own.size());
    user.SetString(App::UserKeys::InitialDefaultIdentity, "Main Identity");
    const std::vector<std::int32_t> allWithLegacy = found();
    EXPECT_EQ(allWithLegacy, with(all, {legacy, legacyWithoutWord, legacyElsewhere}));
    EXPECT_EQ(std::find(allWithLegacy.begin(), allWithLegacy.end(), thunderbird),
              allWithLegacy.end());
}

TEST_F(OutlookExpressCommanderTest, ThePreviewShowsTheStoredBodyOrSaysWhyNot) {
    std::string mimeType;
    EXPECT_EQ(ExtractPreview(Listed("Party invitation"), mimeType),
              "<html><body><p>Come to the <b>gazebo</b> party.</p></body></html>");
    EXPECT_EQ(mimeType, "text/html");
    EXPECT_NE(ExtractPreview(Listed("notes.txt"), mimeType).find("quick preview"),
              std::string::npos);
    // A message gone from its folder file: the not-found page, and opening marks it offline.
    TEmailViewItem& meeting = Listed("Meeting notes");
    fs::copy_file(std::string(VREL_TESTDATA_DIR) + "/oe-crawl/Inbox-less.dbx",
                  m_store + "Inbox.dbx", fs::copy_options::overwrite_existing);
    TEmailViewItem& plain = Listed("Quarterly figures");
    EXPECT_NE(ExtractPreview(plain, mimeType).find("cannot be found"), std::string::npos);
    sandbox->started.clear();
    plain.Open();
    EXPECT_TRUE(sandbox->started.empty());
    EXPECT_TRUE(plain.MailIsOffline());
    EXPECT_FALSE(plain.CanExecuteAction(1));
    EXPECT_NE(ExtractPreview(plain, mimeType).find("offline"), std::string::npos);
    EXPECT_TRUE(meeting.CanExecuteAction(1));
}

// Results of the Eudora mail folder of testdata/eudora, crawled into the index.
class EudoraCommanderTest : public Crawlers::testing::MailCrawlerTest {
protected:
    void SetUp() override {
        MailCrawlerTest::SetUp();
        ASSERT_TRUE(gui::EnsureHeadlessApplication());
        Crawlers::RegisterEudoraOperations();
        m_mail = m_root + "Eudora/";
        fs::copy(std::string(VREL_TESTDATA_DIR) + "/eudora/Eudora", m_mail,
                 fs::copy_options::recursive);
        SetModified(m_mail + "In.mbx", 1146474000);
        Zem::TZemRegistry registry(platform::registry::HKEY_CURRENT_USER,
                                   platform::registry::KEY_ALL_ACCESS);
        registry.OpenKey("\\Software\\Qualcomm\\Eudora\\CommandLine", true);
        registry.WriteString("current",
                             VREL_TESTDATA_DIR "/eudora/programs/Eudora-6.2.exe " + m_mail);
        Crawlers::TOptionEmailsFrm::SaveEudoraFoldersFilters({"eudora:Eudora"}, {});
        Queue(new Crawlers::TEudoraMailCrawlingOperation(m_mail));
        RunQueued();
        sandbox = std::make_unique<TCommanderSandbox>(m_home + "run");
        environment.index = m_index.get();
        frame = std::make_unique<TEmailSearchFrm>(nullptr, environment);
        frame->InitializeFrame();
        frame->Activate(nullptr);
        frame->QuerySearchListFrm().TypeText("@EmailType=\"4\"");
        environment.Advance(4000);
        environment.Advance(125 * 20);
    }
    void TearDown() override {
        frame.reset();
        sandbox.reset();
        MailCrawlerTest::TearDown();
    }
    TEmailViewItem* Listed(const std::string& subject) {
        toolkit::TCustomViewGroupedObjectList& list = frame->ResultFrm().List();
        for (std::int32_t i = 0; i < list.GetCount(); ++i) {
            auto* item = list.IsGroup(i) ? nullptr : dynamic_cast<TEmailViewItem*>(list.GetItem(i));
            if (item != nullptr && item->Subject() == subject) {
                return item;
            }
        }
        return nullptr;
    }
    static std::string Run(TEmailViewItem* item, std::int32_t action,
                           const std::string& argument = "") {
        TActionResult result;
        if (item != nullptr) {
            item->ExecuteAction(action, result,
                                argument.empty() ? TActionArgs() : TActionArgs{argument});
        }
        return result;
    }

    std::string m_mail;
    std::unique_ptr<TCommanderSandbox> sandbox;
    search::testing::TFakeClockEnvironment environment;
    std::unique_ptr<TEmailSearchFrm> frame;
};

TEST_F(EudoraCommanderTest, ThePickerListsTheMailFolderTreeAndAFolderLimitsTheSearch) {
    TZemOutlookFoldersComboBox& picker = frame->FolderPicker();
    TZemOutlookFoldersCheckBoxTreeView& tree = picker.TreeView();
    tree.EnsureLoaded();
    toolkit::TTreeNode& root = tree.Tree().Root(0);
    toolkit::TTreeNode* eudora = nullptr;
    for (const auto& child : root.children) {
        if (child->text == kEudoraCaption) {
            eudora = child.get();
        }
    }
    ASSERT_NE(eudora, nullptr);
    EXPECT_EQ(tree.DataOf(*eudora)->value, kEudoraCaption);
    // Every folder below the client's node: caption, value, display path.
    struct TFolder {
        std::string caption;
        std::string value;
        std::string displayPath;
        std::string parent;
    };
    std::vector<TFolder> folders;
    const std::function<void(const toolkit::TTreeNode&)> walk = [&](const toolkit::TTreeNode& n) {
        for (const auto& child : n.children) {
            const TFolderNodeData* data = tree.DataOf(*child);
            folders.push_back({child->text, data->value, data->displayPath, n.text});
            walk(*child);
        }
    };
    walk(*eudora);
    std::string listed;
    for (const TFolder& f : folders) {
        listed += "[" + f.caption + "|" + f.value + "|" + f.displayPath + "|" + f.parent + "]";
    }
    const auto find = [&](const std::string& value) -> const TFolder* {
        for (const TFolder& f : folders) {
            if (f.value == value) {
                return &f;
            }
        }
        return nullptr;
    };
    struct TExpected {
        const char* value;
        const char* caption;
        const char* parent;
    };
    const TExpected expected[] = {
        {"Eudora", "Eudora", kEudoraCaption}, {"Eudora\\In", "In", "Eudora"},
        {"Eudora\\Trash", "Trash", "Eudora"}, {"Eudora\\Say \"hi\"", "Say \"hi\"", "Eudora"},
        {"Eudora\\Work", "Work", "Eudora"},   {"Eudora\\Work\\Projects", "Projects", "Work"},
    };
    EXPECT_EQ(folders.size(), std::size(expected)) << listed;
    for (const TExpected& e : expected) {
        const TFolder* folder = find(e.value);
        ASSERT_NE(folder, nullptr) << e.value << " in " << listed;
        EXPECT_EQ(folder->caption, e.caption) << e.value;
        EXPECT_EQ(folder->displayPath, std::string("Eudora:") + e.value);
        EXPECT_EQ(folder->parent, e.parent) << e.value;
    }
    // Choosing a folder: its messages only (not those of its sub-folders), found by their
    // location and not by the client. The messages alone: the attached "Hello" stays out.
    frame->SetSearchInAttachments(false);
    frame->QuerySearchListFrm().SetText("");
    // Choosing each folder: EmailFolderChoiceTest.
    // The client's node: the client's type, no folder.
    gui::SendKeyForTesting(picker.Control(), gui::VK_F4);
    tree.Tree().View().PressForTesting(eudora->view);
    EXPECT_EQ(picker.Text(), kEudoraCaption);
    std::string query;
    frame->BuildIndexQuery(query);
    EXPECT_NE(query.find("(@EmailType=\"4\")"), std::string::npos) << query;
    EXPECT_EQ(query.find("@DocLocation"), std::string::npos) << query;
}

// Fault: a part of an attached message was looked for at an offset counted from the top-level
// message, so the wrong part (or none) was written.
TEST_F(EudoraCommanderTest, PartsOfAttachedMessagesAreFoundAsTheCrawlerFoundThem) {
    ASSERT_NE(Listed("inner.txt"), nullptr);
    EXPECT_EQ(FileText(Run(Listed("inner.txt"), 1007)), "The inner attachment says okapiloom.");
    EXPECT_EQ(FileText(Run(Listed("Hello"), 1006, "inner.txt")),
              "The inner attachment says okapiloom.");
    EXPECT_EQ(FileText(Run(Listed("report.txt"), 1007)), "The report speaks of lemurfig.");
    // Eudora opens one attachment result (1003 is carried out, as 1 is) and no message.
    TEmailViewItem* inner = Listed("inner.txt");
    EXPECT_TRUE(inner->CanExecuteAction(1003));
    EXPECT_FALSE(Listed("Fwd: Hello")->CanExecuteAction(1003));
    EXPECT_FALSE(Listed("Fwd: Hello")->CanExecuteAction(1));
    sandbox->started.clear();
    Run(inner, 1003, "inner.txt");
    ASSERT_EQ(sandbox->started.size(), 1u);
    EXPECT_EQ(FileText(sandbox->started[0][1]), "The inner attachment says okapiloom.");
    // The mailbox compacted (every offset moved, a later time): nothing is written.
    fs::copy_file(std::string(VREL_TESTDATA_DIR) + "/eudora/In-compacted.mbx", m_mail + "In.mbx",
                  fs::copy_options::overwrite_existing);
    SetModified(m_mail + "In.mbx", 1146475000);
    EXPECT_EQ(Run(inner, 1007), "");
}

// ---- choosing a folder, for every client whose folders the picker lists ----

// One choice in the picker: the node's value, what the combo then shows, the folder path
// (null: not told) and identity it gives, the start of the location clause the search then goes
// by instead of the client's type clause (null: not told), and the subjects then listed
// (sorted, trimmed).
struct TFolderChoice {
    const char* value;
    const char* text;
    const char* folderPath;
    const char* identity;
    const char* location;
    std::vector<std::string> subjects;
};

// The Thunderbird profile: a folder holds its own messages, not those of its sub-folders; a
// whole client or any folder gives everything (messages only: the attached invitation is an
// attachment).
class ThunderbirdFolders : public EmailSearchFrameTest {
public:
    static constexpr char kClient[] = "Thunderbird";
    static constexpr char kClientType[] = "@EmailType=\"3\"";

protected:
    void PrepareFolderSearch() {
        MakeFrame();
        frame->SetSearchInAttachments(false);
        SearchNow("@EmailType=\"3\"");
    }
    static std::vector<TFolderChoice> FolderChoices() {
        const std::vector<std::string> all = {"Budget meeting", "Fwd: invitation", "Harbour report",
                                              "Project zeppelin", "Quarterly figures"};
        return {
            {"Local Folders\\Work",
             "Local Folders\\Work",
             nullptr,
             "",
             nullptr,
             {"Budget meeting"}},
            {"Local Folders\\Work\\Projects",
             "Local Folders\\Work\\Projects",
             nullptr,
             "",
             nullptr,
             {"Project zeppelin"}},
            {"Local Folders\\Inbox",
             "Local Folders\\Inbox",
             nullptr,
             "",
             nullptr,
             {"Fwd: invitation", "Harbour report", "Quarterly figures"}},
            {"Local Folders\\Trash", "Local Folders\\Trash", nullptr, "", nullptr, {}},
            {kThunderbirdCaption, kThunderbirdCaption, nullptr, "", nullptr, all},
            {kAnyFolderCaption, kAnyFolderCaption, nullptr, "", nullptr, all},
        };
    }
};

// The Outlook Express identity: a folder's own messages, its name read like an Outlook path;
// a name written to break out of its clause finds its own folder only.
class OutlookExpressFolders : public OutlookExpressCommanderTest {
public:
    static constexpr char kClient[] = "OutlookExpress";
    static constexpr char kClientType[] = "@EmailType=\"1\"";

protected:
    void PrepareFolderSearch() { frame->SetSearchInAttachments(false); }
    static std::vector<TFolderChoice> FolderChoices() {
        return {
            {"@Main Identity\\Local Folders\\Sent Items",
             "\\\\Main Identity\\Local Folders\\Sent Items",
             nullptr,
             "Main Identity",
             nullptr,
             {"Sent reply"}},
            {"@Main Identity\\Local Folders\\Inbox\\Projects/2006",
             "\\\\Main Identity\\Local Folders\\Inbox\\Projects/2006",
             nullptr,
             "Main Identity",
             nullptr,
             {"Budget"}},
            {"@Main Identity\\Local Folders\\Evil\") OR (@Topic=\"6",
             "\\\\Main Identity\\Local Folders\\Evil\") OR (@Topic=\"6",
             nullptr,
             "Main Identity",
             nullptr,
             {"Evil one"}},
        };
    }
};

// The Eudora mail folder: a folder's messages only (not those of its sub-folders), found by
// their location and not by the client; the messages alone (the attached "Hello" stays out);
// the trash is not indexed by default.
class EudoraFolders : public EudoraCommanderTest {
public:
    static constexpr char kClient[] = "Eudora";
    static constexpr char kClientType[] = "@EmailType=\"4\"";

protected:
    void PrepareFolderSearch() {
        frame->SetSearchInAttachments(false);
        frame->QuerySearchListFrm().SetText("");
    }
    static std::vector<TFolderChoice> FolderChoices() {
        static constexpr char kEudoraLocation[] = "@DocLocation=\"eudora:";
        return {
            {"Eudora\\Work\\Projects",
             "Eudora\\Work\\Projects",
             "Eudora:Eudora\\Work\\Projects",
             "",
             kEudoraLocation,
             {"Projects"}},
            {"Eudora\\Work", "Eudora\\Work", "Eudora:Eudora\\Work", "", kEudoraLocation, {}},
            {"Eudora\\Trash", "Eudora\\Trash", "Eudora:Eudora\\Trash", "", kEudoraLocation, {}},
            {"Eudora\\Say \"hi\"",
             "Eudora\\Say \"hi\"",
             "Eudora:Eudora\\Say \"hi\"",
             "",
             kEudoraLocation,
             {"Quoted"}},
            {"Eudora\\In",
             "Eudora\\In",
             "Eudora:Eudora\\In",
             "",
             kEudoraLocation,
             {"Budget plans", "Fwd: Hello", "Party", "Report attached"}},
        };
    }
};

template <class Client>
class EmailFolderChoiceTest : public Client {};

struct TClientName {
    template <class Client>
    static std::string GetName(int) {
        return Client::kClient;
    }
};

using TFolderClients = ::testing::Types<ThunderbirdFolders, OutlookExpressFolders, EudoraFolders>;
TYPED_TEST_SUITE(EmailFolderChoiceTest, TFolderClients, TClientName);

// The user opens the picker and clicks the folder: it is chosen, the tree closes, and the
// search lists that folder's messages.
TYPED_TEST(EmailFolderChoiceTest, AClickedFolderIsChosenAndLimitsTheSearch) {
    this->PrepareFolderSearch();
    TZemOutlookFoldersComboBox& picker = this->frame->FolderPicker();
    for (const TFolderChoice& c : TypeParam::FolderChoices()) {
        gui::SendKeyForTesting(picker.Control(), gui::VK_F4);
        ASSERT_TRUE(picker.ListVisible()) << c.value;
        toolkit::TTreeNode* node = picker.TreeView().FindByValue(c.value);
        ASSERT_NE(node, nullptr) << c.value;
        picker.TreeView().Tree().View().PressForTesting(node->view);
        EXPECT_FALSE(picker.ListVisible()) << c.value;
        EXPECT_EQ(picker.Text(), c.text);
        EXPECT_EQ(picker.IdentityName(), c.identity) << c.value;
        if (c.folderPath != nullptr) {
            EXPECT_EQ(picker.FolderPath(), c.folderPath);
        }
        if (c.location != nullptr) {
            std::string query;
            this->frame->BuildIndexQuery(query);
            EXPECT_NE(query.find(c.location), std::string::npos) << query;
            EXPECT_EQ(query.find(TypeParam::kClientType), std::string::npos) << query;
        }
        this->environment.Advance(4000);
        this->environment.Advance(125 * 20);
        std::vector<std::string> subjects;
        toolkit::TCustomViewGroupedObjectList& list = this->frame->ResultFrm().List();
        for (std::int32_t i = 0; i < list.GetCount(); ++i) {
            if (auto* item =
                    list.IsGroup(i) ? nullptr : dynamic_cast<TEmailViewItem*>(list.GetItem(i))) {
                subjects.push_back(Zem::Trim(item->Subject()));
            }
        }
        std::sort(subjects.begin(), subjects.end());
        EXPECT_EQ(subjects, c.subjects) << c.value;
        EXPECT_EQ(this->frame->SearchControlsAreEmpty(), std::string(c.value) == kAnyFolderCaption)
            << c.value;
    }
}

}  // namespace
}  // namespace search::email
