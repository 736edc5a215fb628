// The e-mail tab over an index the Thunderbird crawler filled from a profile that Thunderbird
// made (testdata/thunderbird): what a search finds through the free text and the sender,
// recipient, subject and attachment criteria, the properties and details of a message, the
// e-mail orders, the sender query of the contacts tab, when indexing counts as switched off,
// and the tab's picture.
#include "EmailSearchFrame.h"

#include "EmailContentExtractor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "FakeSearchEnvironment.h"
#include "MailCrawlerTestSupport.h"
#include "appconfig/AppConfig.h"
#include "crawlers/mail/MailFolderFilters.h"
#include "crawlers/mail/ThunderbirdCrawler.h"
#include "crawlers/mail/ThunderbirdIndexing.h"
#include "gui/Screen.h"
#include "platform/Utf16.h"
#include "readers/mail/MailFolderTrees.h"

namespace search::email {
namespace {

namespace fs = std::filesystem;

TEST(EmailSubjectTest, LeadingReplyAndForwardMarksGoInExactCaseOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"RE: FW: RE: tides", "tides"}, {"  RE:RE:  tides ", "tides"}, {"re: tides", "re: tides"},
        {"Fwd: tides", "Fwd: tides"},   {"RE:", ""},                    {"", ""}};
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
    EXPECT_EQ(EscapePlainTextToHtml("a<b\r\n&c\n\"d\"\r\t\xC3\xA9"), "a&lt;b<br>&amp;c&quot;d&quot;<br>\t\xC3\xA9");
    EXPECT_EQ(PlainTextPage("x<y"), "<HTML><BODY><font face=\"Courier New\" size=\"2\">x&lt;y</font></BODY></FONT>");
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
        fs::copy(std::string(VREL_TESTDATA_DIR) + "/thunderbird", m_home + ".thunderbird", fs::copy_options::recursive);
        m_profile = Readers::GetThunderbirdDefaultProfileFolder();
        ASSERT_FALSE(m_profile.empty());
        App::GetAppConfig().UserSection().SetBoolean(App::UserKeys::IndexThunderbirdMails, true);
        Crawlers::TOptionEmailsFrm::SaveThunderbirdFoldersFilters({"thunderbird:Local Folders"}, {});
        Queue(new Crawlers::TThunderbirdMailCrawlingOperation(m_profile));
        RunQueued();
        environment.index = m_index.get();
    }
    void TearDown() override {
        frame.reset();
        MailCrawlerTest::TearDown();
    }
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
            if (auto* item = list.IsGroup(i) ? nullptr : dynamic_cast<TEmailViewItem*>(list.GetItem(i))) {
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
    // No mail client's commander is built yet: the plain one offers nothing.
    std::unique_ptr<TViewItemCommander> commander = report->CreateCommander();
    for (std::int32_t action : {1, 1008, 1009, 1004}) {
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
    EXPECT_EQ(details.AttachmentsEdt().text, "tides.txt");
    EXPECT_TRUE(tides->AttachmentNames().empty());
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
    EXPECT_FALSE(App::GetAppConfig().UserSection().GetBoolean(App::UserKeys::EmailsSearchInAttachments));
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
    EXPECT_TRUE(std::any_of(senders.begin(), senders.end(),
                            [](const std::string& g) { return g.find("From: Alice") == 0; }))
        << ::testing::PrintToString(senders);
    frame->ChangeArrangeBy(kArrangeBySubject);
    SearchNow("@EmailType=\"3\"");
    const std::vector<std::string> subjects = Groups();
    EXPECT_NE(std::find(subjects.begin(), subjects.end(), "Subject: Harbour report"), subjects.end())
        << ::testing::PrintToString(subjects);
    // An order the tab does not have becomes the date.
    EXPECT_EQ(frame->SetArrangeBy(7), frame->SetArrangeBy(kArrangeByDate));
    EXPECT_EQ(frame->ArrangeBy(), kArrangeByDate);
}

TEST_F(EmailSearchFrameTest, ASingleSenderTermFillsTheSenderCriterion) {
    MakeFrame();
    frame->SetQueryText("@EmailFrom=\"erin@example.org\"");
    Settle();
    EXPECT_EQ(frame->QuerySearchListFrm().GetText(), "");
    EXPECT_EQ(frame->FromSearchListFrm().GetText(), "erin@example.org");
    ASSERT_FALSE(Subjects().empty());
    for (TEmailViewItem* item : Items()) {
        EXPECT_EQ(item->EmailFrom(), "Erin Ember") << item->Subject();
    }
    // With a second term it is a plain query.
    frame->SetQueryText("@EmailFrom=\"erin@example.org\" marzipan");
    EXPECT_EQ(frame->FromSearchListFrm().GetText(), "");
    EXPECT_EQ(frame->QuerySearchListFrm().GetText(), "@EmailFrom=\"erin@example.org\" marzipan");
}

TEST_F(EmailSearchFrameTest, IndexingIsOffUnlessAnAvailableClientIsEnabled) {
    MakeFrame();
    App::TAppConfigUserConfigSection& user = App::GetAppConfig().UserSection();
    for (std::int32_t key : {App::UserKeys::IndexOutlookMails, App::UserKeys::IndexOutlookExpressMails,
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
        EXPECT_NE(dynamic_cast<const TPreviewFrameClassOf<TEmailPreviewFrm>*>(item->GetPreviewFrameClass()), nullptr);
        std::unique_ptr<TViewItemContentExtractor> extractor = item->CreateContentExtractor();
        if (extractor == nullptr) {
            return std::string("<no extractor>");
        }
        vcl::TMemoryStream stream;
        std::string mimeType = "text/plain";
        EXPECT_EQ(TViewItemContentExtractor::ExtractInto(*extractor, stream, never, mimeType), kPreviewShown);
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
    // An attachment's content needs its client's commander: no quick preview, said so.
    EXPECT_NE(preview("tides.txt").find("quick preview"), std::string::npos);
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

}  // namespace
}  // namespace search::email
