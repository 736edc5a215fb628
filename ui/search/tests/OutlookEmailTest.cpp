// Outlook results in the e-mail tab, over the fixture messaging provider: what their commander
// offers and carries out, and what their preview shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "EmailTestSupport.h"
#include "VrelFile/MemoryBuffer.h"
#include "VrelFile/Storage.h"
#include "crawlerstest/OutlookTestSupport.h"
#include "gui/Screen.h"
#include "mapi/Attachments.h"
#include "mapi/MapiBinding.h"
#include "mapi/MsgOnStorage.h"
#include "mapi/fixture/MapiFixture.h"
#include "platform/RegistryStore.h"
#include "platform/Utf16.h"
#include "search/ShellOpen.h"
#include "search/categories/email/EmailContentExtractor.h"
#include "search/categories/email/EmailDetailsFrame.h"
#include "search/categories/email/EmailSearchFrame.h"
#include "search/categories/email/InlineImages.h"
#include "search/categories/email/OutlookMessages.h"
#include "search/categories/email/SaveMessage.h"
#include "uisearchtest/FakeSearchEnvironment.h"
#include "vcl/Stream.h"
#include "vcl/Strings.h"

namespace search::email {
namespace {

namespace fs = std::filesystem;

using testing::ExtractPreview;
using testing::FileText;
using testing::TCommanderSandbox;

// The crawled store of the Outlook crawler tests in the e-mail tab, with the commanders'
// sandbox.
class OutlookEmailTest : public Crawlers::testing::OutlookStoreTest {
protected:
    void SetUp() override {
        OutlookStoreTest::SetUp();
        ASSERT_TRUE(gui::EnsureHeadlessApplication());
        sandbox = std::make_unique<TCommanderSandbox>(m_root + "run");
    }
    void TearDown() override {
        frame.reset();
        sandbox.reset();
        OutlookStoreTest::TearDown();
    }
    // Crawls the store and lists its messages and attachments in the tab.
    void CrawlAndList() {
        CrawlAll();
        environment.index = m_index.get();
        frame = std::make_unique<TEmailSearchFrm>(nullptr, environment);
        frame->InitializeFrame();
        frame->Activate(nullptr);
        frame->QuerySearchListFrm().TypeText("@EmailType=\"0\"");
        environment.Advance(4000);
        environment.Advance(125 * 20);
    }
    TEmailViewItem& Listed(const std::string& subject) {
        toolkit::TCustomViewGroupedObjectList& list = frame->ResultFrm().List();
        std::string listed;
        for (std::int32_t i = 0; i < list.GetCount(); ++i) {
            auto* item = list.IsGroup(i) ? nullptr : dynamic_cast<TEmailViewItem*>(list.GetItem(i));
            if (item != nullptr && item->Subject() == subject) {
                return *item;
            }
            if (item != nullptr) {
                listed += "[" + item->Subject() + "]";
            }
        }
        ADD_FAILURE() << subject << " is not listed in " << listed;
        static TEmailViewItem none;
        return none;
    }
    static std::vector<std::int32_t> Offered(TEmailViewItem& item) {
        std::vector<std::int32_t> offered;
        for (std::int32_t action :
             {1, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011}) {
            if (item.CanExecuteAction(action)) {
                offered.push_back(action);
            }
        }
        return offered;
    }
    static std::string Run(TEmailViewItem& item, std::int32_t action,
                           const std::string& argument = "") {
        TActionResult result;
        item.ExecuteAction(action, result,
                           argument.empty() ? TActionArgs() : TActionArgs{argument});
        return result;
    }
    static std::string Preview(TEmailViewItem& item, std::string& mimeType,
                               bool ownThread = false) {
        return ExtractPreview(item, mimeType, ownThread);
    }
    // A file attachment by value with a name, a record key and content.
    void AddFile(const std::string& message, const std::string& name, std::uint8_t key,
                 const std::string& content) {
        auto attach = Message(message).AddAttachment();
        attach->Set(MailReaders::PR_ATTACH_METHOD, std::int32_t{MailReaders::ATTACH_BY_VALUE});
        attach->Set(MailReaders::PR_RECORD_KEY, MailReaders::TEntryIdBytes{key});
        attach->Set(MailReaders::PR_ATTACH_LONG_FILENAME, name);
        attach->SetStream(MailReaders::PR_ATTACH_DATA_BIN, content);
        Message(message).Set(MailReaders::PR_HASATTACH, true);
    }

    search::testing::TFakeClockEnvironment environment;
    std::unique_ptr<TEmailSearchFrm> frame;
    std::unique_ptr<TCommanderSandbox> sandbox;
};

TEST_F(OutlookEmailTest, OnlyWhatTheMessagingLayerCarriesOutIsOffered) {
    CrawlAndList();
    struct TCase {
        const char* subject;
        std::vector<std::int32_t> offered;
    };
    // Showing, answering, printing and deleting a message need the mail program itself.
    const TCase cases[] = {
        {"Budget review", {1003, 1006, 1007}}, {"Forecast", {1007}},
        {"figures.txt", {1, 1007, 1009}},      {"Inner note", {1003, 1006, 1007}},
        {"deep.txt", {1, 1007, 1009}},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Offered(Listed(c.subject)), c.offered) << c.subject;
    }
    // Without Outlook set up, as on a desktop without it, nothing is offered.
    platform::registry::SetStoreFolder(m_root + "registry-without-outlook");
    for (const TCase& c : cases) {
        EXPECT_EQ(Offered(Listed(c.subject)), std::vector<std::int32_t>{}) << c.subject;
    }
    platform::registry::SetStoreFolder(m_root + "registry");
}

TEST_F(OutlookEmailTest, AttachmentsAreWrittenToFreshFoldersAndOpened) {
    CrawlAndList();
    TEmailViewItem& figures = Listed("figures.txt");
    const std::string saved = Run(figures, 1007);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(fs::path(saved).filename(), "figures.txt");
    EXPECT_NE(fs::path(saved).parent_path().filename().string().find("AttachmentsTemp"),
              std::string::npos)
        << saved;
    EXPECT_EQ(FileText(saved), "spreadsheet numbers");
    // Each save gets a folder of its own.
    EXPECT_NE(fs::path(Run(figures, 1007)).parent_path(), fs::path(saved).parent_path());
    // The attachment of an attached message, through the message.
    EXPECT_EQ(FileText(Run(Listed("deep.txt"), 1007)), "deepest layer");
    // One attachment of a message by its record key; an attached message or an unknown key
    // gives nothing.
    TEmailViewItem& budget = Listed("Budget review");
    EXPECT_EQ(FileText(Run(budget, 1006, "AB01")), "spreadsheet numbers");
    EXPECT_EQ(Run(budget, 1006, "AA01"), "");
    EXPECT_EQ(Run(budget, 1006, "FFFF"), "");
    EXPECT_EQ(Run(budget, 1006), "");
    sandbox->started.clear();
    figures.Open();
    Run(budget, 1003, "AB01");
    ASSERT_EQ(sandbox->started.size(), 2u);
    for (const std::vector<std::string>& argv : sandbox->started) {
        ASSERT_EQ(argv.size(), 2u);
        EXPECT_EQ(FileText(argv[1]), "spreadsheet numbers");
    }
    // Without a messaging provider nothing is written.
    MailReaders::SetMapiProvider(nullptr);
    EXPECT_EQ(Run(figures, 1007), "");
    MailReaders::SetMapiProvider(&m_provider);
}

// A message file read again through the messaging layer's own message-on-storage functions.
std::unique_ptr<MailReaders::TZemMapiMessageMail> OpenMessageFile(const std::string& path) {
    std::shared_ptr<MailReaders::IMapiStorage> storage;
    std::shared_ptr<MailReaders::IMsgSessionObject> session;
    std::shared_ptr<MailReaders::IMapiMessage> message;
    if (MailReaders::StgOpenStorage(path, MailReaders::STGM_READ, storage) < 0 ||
        MailReaders::OpenIMsgSession(nullptr, 0, session) < 0 ||
        MailReaders::OpenIMsgOnIStg(session.get(), nullptr, storage.get(), 0, message) < 0) {
        return nullptr;
    }
    std::unique_ptr<MailReaders::TZemMapiMessage> opened =
        MailReaders::TZemMapiMessage::Create(MailReaders::motMailMessage, nullptr, message);
    return std::unique_ptr<MailReaders::TZemMapiMessageMail>(
        static_cast<MailReaders::TZemMapiMessageMail*>(opened.release()));
}

std::string BodyText(MailReaders::TZemMapiMessage& message) {
    vcl::TStringList lines;
    message.GetBodyText(lines);
    std::string text = lines.GetTextStr();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

TEST_F(OutlookEmailTest, AMessageIsSavedAsAMessageFileThatOpensAgainWithItsContents) {
    CrawlAndList();
    const std::string saved = Run(Listed("Budget review"), 1007);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(fs::path(saved).filename(), "Budget review.msg");
    EXPECT_NE(fs::path(saved).parent_path().filename().string().find("AttachmentsTemp"),
              std::string::npos)
        << saved;
    std::unique_ptr<MailReaders::TZemMapiMessageMail> mail = OpenMessageFile(saved);
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->Subject(), "Budget review");
    EXPECT_EQ(mail->GetSender().Name, "Ann Archer");
    EXPECT_EQ(mail->GetSender().EmailAddress, "ann@example.org");
    ASSERT_EQ(mail->GetRecipients().GetCount(), 1);
    EXPECT_EQ(mail->GetRecipients().GetRecipient(0)->DisplayName, "Dana Dale");
    // The body from the RTF the message carries (whose "\b0 " takes its blank).
    EXPECT_EQ(BodyText(*mail), "Please review the budgetfigures.");
    MailReaders::TZemAttachments& attachments = mail->GetAttachments();
    ASSERT_EQ(attachments.GetCount(), 2);
    std::shared_ptr<MailReaders::IMapiStream> content;
    ASSERT_NE(FindOutlookFileAttachment(*mail, "AB01", content), nullptr);
    std::string data;
    ASSERT_TRUE(ReadMapiStream(*content, 1024, data));
    EXPECT_EQ(data, "spreadsheet numbers");
    MailReaders::TZemAttachment* inner = attachments.FindByRecordKey("AA01");
    ASSERT_NE(inner, nullptr);
    MailReaders::TZemAttachmentContent opened = inner->Open();
    ASSERT_NE(opened.Message, nullptr);
    EXPECT_EQ(opened.Message->Subject(), "Inner note");
    EXPECT_EQ(BodyText(*opened.Message), "innermost thoughts");  // kept inside attachments

    // The file leaves out the excluded properties of the message itself.
    Message("0021").Set(MailReaders::PR_BODY, std::string("plain copy"));
    Message("0021").Set(0x0FF40003, std::int32_t(3));  // PR_ACCESS
    const std::string again = Run(Listed("Budget review"), 1007);
    std::unique_ptr<MailReaders::TZemMapiMessageMail> reread = OpenMessageFile(again);
    ASSERT_NE(reread, nullptr);
    MailReaders::TMapiRow values;
    reread->GetInterface()->GetProps({MailReaders::PR_BODY, 0x0FF40003}, 0, values);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(MailReaders::PROP_TYPE(values[0].tag), MailReaders::PT_ERROR);
    EXPECT_EQ(MailReaders::PROP_TYPE(values[1].tag), MailReaders::PT_ERROR);

    // An attached message is saved the same way.
    std::unique_ptr<MailReaders::TZemMapiMessageMail> note =
        OpenMessageFile(Run(Listed("Inner note"), 1007));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->Subject(), "Inner note");
    EXPECT_EQ(note->GetAttachments().GetCount(), 1);
}

// What a compound file holds, listed as tools/testdata/mail/list_saved_msg.py lists it from
// what olefile reads: the root's class id, every stream with its size (paths from the root,
// sorted), and the data of the streams asked for, in hexadecimal.
std::string ListCompoundFile(const std::string& path, const std::vector<std::string>& dataOf) {
    const std::string bytes = FileText(path);
    std::ostringstream out;
    // The root directory entry's class id (at 80 of the first entry of the directory).
    auto u16 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes.at(at)) |
                                          static_cast<unsigned char>(bytes.at(at + 1)) << 8);
    };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    const std::size_t root = (static_cast<std::size_t>(u32(48)) + 1) << u16(30);
    char clsid[40];
    std::snprintf(clsid, sizeof clsid, "%08X-%04X-%04X-%02X%02X-", u32(root + 80), u16(root + 84),
                  u16(root + 86), static_cast<unsigned char>(bytes.at(root + 88)),
                  static_cast<unsigned char>(bytes.at(root + 89)));
    out << "clsid " << clsid;
    for (std::size_t i = 90; i < 96; ++i) {
        std::snprintf(clsid, sizeof clsid, "%02X", static_cast<unsigned char>(bytes.at(root + i)));
        out << clsid;
    }
    out << "\n";
    VrelFile::StaticMemoryBuffer input(bytes.data(), static_cast<unsigned>(bytes.size()));
    Vrel::SmartPtr<VrelFile::OLE::Storage> top(new VrelFile::OLE::Storage("", input));
    std::map<std::string, std::string> streams;  // path: size
    std::map<std::string, std::string> data;
    std::function<void(const VrelFile::OLE::Storage&, const std::string&)> walk =
        [&](const VrelFile::OLE::Storage& storage, const std::string& prefix) {
            for (const auto& stream : storage.Streams()) {
                const std::string name = prefix + platform::Utf16ToUtf8(stream.name);
                streams[name] = std::to_string(stream.size);
                if (std::find(dataOf.begin(), dataOf.end(), name) != dataOf.end()) {
                    VrelFile::MemoryBuffer content(64);
                    storage.ReadStream(stream.entry, content);
                    std::string read(content.Size(), '\0');
                    content.SeekG(0, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
                    read.resize(content.Read(read.data(), static_cast<unsigned>(read.size())));
                    std::string hex;
                    for (unsigned char c : read) {
                        char two[3];
                        std::snprintf(two, sizeof two, "%02x", c);
                        hex += two;
                    }
                    data[name] = hex;
                }
            }
            for (const auto& member : storage.Storages()) {
                walk(*storage.OpenStorage(member.entry),
                     prefix + platform::Utf16ToUtf8(member.name) + "/");
            }
        };
    walk(*top, "");
    for (const auto& [name, size] : streams) {
        out << "stream " << name << " " << size << "\n";
    }
    for (const std::string& name : dataOf) {
        out << "data " << name << " " << data[name] << "\n";
    }
    return out.str();
}

// A saved message file reads in an outside compound-file reader (olefile; its reading kept as
// testdata/mail/saved-message.olefile.txt by tools/testdata/mail/record-saved-message.sh) as
// the file written now reads here: the message file's class id, the same streams of the same
// sizes, and the same subject, RTF body and attachment data.
TEST_F(OutlookEmailTest, ASavedMessageReadsInAnOutsideReaderAsWritten) {
    CrawlAndList();
    const std::string saved = Run(Listed("Budget review"), 1007);
    ASSERT_FALSE(saved.empty());
    if (const char* keep = std::getenv("VREL_KEEP_SAVED_MESSAGE")) {
        fs::copy_file(saved, keep, fs::copy_options::overwrite_existing);
    }
    const std::string expected = FileText(VREL_MAIL_TESTDATA "/saved-message.olefile.txt");
    ASSERT_FALSE(expected.empty());
    const std::vector<std::string> dataOf = {"__substg1.0_0037001E", "__substg1.0_10090102",
                                             "__attach_version1.0_#00000000/__substg1.0_37010102"};
    EXPECT_EQ(ListCompoundFile(saved, dataOf), expected);
}

TEST_F(OutlookEmailTest, SavingAMessageReportsTheStepThatFailed) {
    CrawlAndList();
    auto message = std::make_shared<MailReaders::fixture::TFixtureMessage>();
    message->Set(MailReaders::PR_SUBJECT, std::string("lost"));
    struct TCase {
        bool provider;
        std::string path;
        std::string text;
    };
    const TCase cases[] = {
        {true, m_root + "no-such-folder/lost.msg",
         "Error occured while creating compound file ($80030003)"},
        // The messaging entry points answer "not installed" without a provider.
        {false, m_root + "lost.msg", "Error occured while opening IMsg Session ($80004001)"},
    };
    for (const TCase& c : cases) {
        MailReaders::SetMapiProvider(c.provider ? &m_provider : nullptr);
        try {
            SaveMessageAsMsg(*message, c.path);
            ADD_FAILURE() << c.path;
        } catch (const ESaveMessageError& e) {
            EXPECT_EQ(std::string(e.what()), c.text);
        }
    }
    // The commander answers an empty path instead.
    MailReaders::SetMapiProvider(nullptr);
    EXPECT_EQ(Run(Listed("Budget review"), 1007), "");
    MailReaders::SetMapiProvider(&m_provider);
}

TEST_F(OutlookEmailTest, AnAttachmentsNameFromTheMessageStaysInsideItsFolder) {
    AddFile("0022", "../../escaped.txt", 0xE1, "outside?");
    AddFile("0022", "..", 0xE2, "dots");
    CrawlAndList();
    const std::string saved = Run(Listed("../../escaped.txt"), 1007);
    ASSERT_FALSE(saved.empty());
    EXPECT_NE(fs::path(saved).parent_path().filename().string().find("AttachmentsTemp"),
              std::string::npos)
        << saved;
    EXPECT_EQ(fs::path(saved).filename(), ".. .. escaped.txt");
    EXPECT_EQ(FileText(saved), "outside?");
    EXPECT_EQ(Run(Listed(".."), 1007), "");
}

TEST_F(OutlookEmailTest, AMessageWrittenAsPlainTextIsShownAsPlainTextWhateverItAlsoHolds) {
    // Written as plain text, with an HTML body as well: the plain text, escaped.
    Message("0023").Set(MailReaders::PR_MSG_EDITOR_FORMAT, std::int32_t{1});
    Message("0023").SetStream(MailReaders::PR_HTML, "<p>html twin</p>");
    Message("0023").SetStream(MailReaders::PR_BODY, "a < b & c");
    CrawlAndList();
    std::string mimeType;
    EXPECT_EQ(Preview(Listed("Plain one"), mimeType), PlainTextPage("a < b & c"));
    EXPECT_NE(PlainTextPage("a < b & c").find("a &lt; b &amp; c"), std::string::npos);
    // An RTF message without an HTML body: its text in the plain-text page.
    const std::string budget = Preview(Listed("Budget review"), mimeType);
    EXPECT_NE(budget.find("budget"), std::string::npos) << budget;
    EXPECT_EQ(budget.find("\\rtf1"), std::string::npos) << budget;
}

TEST_F(OutlookEmailTest, ThePreviewShowsTheBodyItsPicturesAndAttachments) {
    // A picture the HTML body shows by content ID.
    auto picture = Message("0022").AddAttachment();
    picture->Set(MailReaders::PR_ATTACH_METHOD, std::int32_t{MailReaders::ATTACH_BY_VALUE});
    picture->Set(MailReaders::PR_RECORD_KEY, MailReaders::TEntryIdBytes{0xD1});
    picture->Set(MailReaders::PR_ATTACH_LONG_FILENAME, std::string("logo.gif"));
    picture->Set(MailReaders::PR_ATTACH_CONTENT_ID_W, std::u16string(u"logo@mail"));
    picture->Set(MailReaders::PR_ATTACH_MIME_TAG, std::string("image/gif"));
    picture->SetStream(MailReaders::PR_ATTACH_DATA_BIN, "GIF89a-bytes");
    Message("0022").Set(MailReaders::PR_HASATTACH, true);
    CrawlAndList();
    std::string mimeType;
    EXPECT_EQ(Preview(Listed("Forecast"), mimeType),
              "<html><body><p>quarterly forecast</p></body></html>");
    EXPECT_EQ(mimeType, "text/html");
    std::string type;
    std::string data;
    ASSERT_TRUE(ServeInlineImage("cid:logo@mail", type, data));
    EXPECT_EQ(type, "image/gif");
    EXPECT_EQ(data, "GIF89a-bytes");
    EXPECT_EQ(Preview(Listed("Plain one"), mimeType), PlainTextPage("plainspoken words"));
    EXPECT_FALSE(ServeInlineImage("cid:logo@mail", type, data));
    // An attachment: the flag, then its content.
    const std::string figures = Preview(Listed("figures.txt"), mimeType);
    ASSERT_GE(figures.size(), 4u);
    EXPECT_EQ(figures.substr(4), "spreadsheet numbers");
    EXPECT_EQ(mimeType, "text/plain");
    // The preview thread logs on by itself.
    EXPECT_EQ(Preview(Listed("Forecast"), mimeType, true),
              "<html><body><p>quarterly forecast</p></body></html>");
    // No provider, as on a desktop without one: the not-found page, not a blank one.
    MailReaders::SetMapiProvider(nullptr);
    EXPECT_EQ(Preview(Listed("Forecast"), mimeType, true), EmailNotFoundPage());
    EXPECT_EQ(Preview(Listed("figures.txt"), mimeType, true), EmailNotFoundPage());
    MailReaders::SetMapiProvider(&m_provider);
}

TEST_F(OutlookEmailTest, TheDetailsListTheMessagesAttachmentsAndHoldTheMessageWhileShown) {
    // A picture the HTML body shows inline and a hidden attachment are not listed.
    auto picture = Message("0022").AddAttachment();
    picture->Set(MailReaders::PR_ATTACH_METHOD, std::int32_t{MailReaders::ATTACH_BY_VALUE});
    picture->Set(MailReaders::PR_RECORD_KEY, MailReaders::TEntryIdBytes{0xD1});
    picture->Set(MailReaders::PR_ATTACH_LONG_FILENAME, std::string("logo.gif"));
    picture->Set(MailReaders::PR_ATTACH_CONTENT_ID_W, std::u16string(u"logo@mail"));
    picture->Set(MailReaders::PR_ATTACH_MIME_TAG, std::string("image/gif"));
    picture->SetStream(MailReaders::PR_ATTACH_DATA_BIN, "GIF89a-bytes");
    Message("0022").Set(MailReaders::PR_HASATTACH, true);
    auto hidden = Message("0021").AddAttachment();
    hidden->Set(MailReaders::PR_ATTACH_METHOD, std::int32_t{MailReaders::ATTACH_BY_VALUE});
    hidden->Set(MailReaders::PR_RECORD_KEY, MailReaders::TEntryIdBytes{0xD2});
    hidden->Set(MailReaders::PR_ATTACH_LONG_FILENAME, std::string("hidden.bin"));
    hidden->Set(MailReaders::PR_ATTACHMENT_HIDDEN, true);
    hidden->SetStream(MailReaders::PR_ATTACH_DATA_BIN, "secret");
    CrawlAndList();
    struct TCase {
        const char* subject;
        std::vector<std::string> shown;
        std::vector<std::string> keys;
    };
    const TCase cases[] = {
        // The file and the attached message, in table order, by record key.
        {"Budget review", {"figures.txt", "Inner note.msg"}, {"AB01", "AA01"}},
        {"Inner note", {"deep.txt"}, {"AA02"}},
        // An attachment that is a file lists nothing of its own.
        {"figures.txt", {}, {}},
        {"Plain one", {}, {}},
        // Its only attachment is the picture its body shows.
        {"Forecast", {}, {}},
    };
    const auto captions = [](const TEmailDetailsFrm& frame) {
        std::vector<std::string> shown;
        for (const TAttachmentListEntry& entry : frame.Attachments()) {
            shown.push_back(entry.caption + entry.subItem);
        }
        return shown;
    };
    TEmailDetailsFrm details;
    for (const TCase& c : cases) {
        details.ShowItem(Listed(c.subject));
        EXPECT_EQ(captions(details), c.shown) << c.subject;
        EXPECT_EQ(details.AttachmentKeys(), c.keys) << c.subject;
        // Without attachments the panel is hidden and the frame ends at its top.
        EXPECT_EQ(details.AttachmentsPanelVisible(), !c.shown.empty()) << c.subject;
        EXPECT_EQ(details.Height(), c.shown.empty() ? details.AttachmentsPanelRect().top
                                                    : details.AttachmentsPanelRect().bottom)
            << c.subject;
        // The message stays open while the item is shown; a file attachment's own message too.
        EXPECT_NE(GetDetailsMessage(), nullptr) << c.subject;
    }
    // The attached message without an extension shows as a message.
    details.ShowItem(Listed("Budget review"));
    ASSERT_EQ(details.Attachments().size(), 2u);
    EXPECT_EQ(details.Attachments()[1].subItem, ".msg");
    EXPECT_EQ(details.Attachments()[0].subItem, "");
    details.ClearItem();
    EXPECT_EQ(GetDetailsMessage(), nullptr);
    EXPECT_TRUE(details.AttachmentKeys().empty());
    EXPECT_FALSE(details.AttachmentsPanelVisible());
    // Without a provider, as on a desktop without one: nothing is held or listed.
    MailReaders::SetMapiProvider(nullptr);
    details.ShowItem(Listed("Budget review"));
    EXPECT_EQ(GetDetailsMessage(), nullptr);
    EXPECT_TRUE(details.Attachments().empty());
    MailReaders::SetMapiProvider(&m_provider);
}

TEST_F(OutlookEmailTest, SevenAttachmentsThreeToARowShowInTwoRows) {
    for (int i = 0; i < 7; ++i) {
        auto part = Message("0023").AddAttachment();
        part->Set(MailReaders::PR_ATTACH_METHOD, std::int32_t{MailReaders::ATTACH_BY_VALUE});
        part->Set(MailReaders::PR_RECORD_KEY,
                  MailReaders::TEntryIdBytes{0xE0, static_cast<unsigned char>(i)});
        part->Set(MailReaders::PR_ATTACH_LONG_FILENAME, "part" + std::to_string(i) + ".txt");
        part->Set(MailReaders::PR_ATTACH_EXTENSION, std::string(".txt"));
        part->SetStream(MailReaders::PR_ATTACH_DATA_BIN, "part");
    }
    Message("0023").Set(MailReaders::PR_HASATTACH, true);
    CrawlAndList();
    TEmailDetailsFrm details;
    details.ShowItem(Listed("Plain one"));
    ASSERT_EQ(details.Attachments().size(), 7u);
    const gui::TRect first = details.Attachments()[0].bounds;
    const std::int32_t cell = first.Width() + TEmailDetailsFrm::kAttachmentCellGap;
    // Room for three cells and a half.
    details.SetBounds(0, 0, details.AttachmentListRect().left + 3 * cell + cell / 2,
                      details.Height());
    EXPECT_EQ(details.Attachments()[3].bounds.left, 0);
    EXPECT_EQ(details.Attachments()[3].bounds.top, first.Height());
    EXPECT_EQ(details.Attachments()[6].bounds.top, 2 * first.Height());
    // Three rows of entries, two shown: the list is two rows and its frame high.
    EXPECT_EQ(details.AttachmentListRect().Height(),
              2 * first.Height() + TEmailDetailsFrm::kAttachmentListFrame);
    EXPECT_EQ(details.Height(), details.AttachmentsPanelRect().bottom);
    const gui::TRect list = details.AttachmentListRect();
    const auto at = [&](std::size_t k) {
        const gui::TRect& b = details.Attachments()[k].bounds;
        return details.AttachmentAt(gui::TPoint{list.left + b.left + 2, list.top + b.top + 2});
    };
    EXPECT_EQ(at(4), 4);
    // The seventh lies under the rows shown and cannot be reached.
    EXPECT_EQ(at(6), -1);
    // Wide enough for all of them: one row.
    details.SetBounds(0, 0, details.AttachmentListRect().left + 8 * cell, details.Height());
    EXPECT_EQ(details.AttachmentListRect().Height(),
              first.Height() + TEmailDetailsFrm::kAttachmentListFrame);
    EXPECT_EQ(at(6), 6);
}

TEST_F(OutlookEmailTest, TheDetailsMessagesFileAttachmentsAnswerTheBodysPictureAddresses) {
    auto chart = Message("0021").AddAttachment();
    chart->Set(MailReaders::PR_ATTACH_METHOD, std::int32_t{MailReaders::ATTACH_BY_VALUE});
    chart->Set(MailReaders::PR_RECORD_KEY, MailReaders::TEntryIdBytes{0xC1});
    chart->Set(MailReaders::PR_ATTACH_LONG_FILENAME, std::string("chart.png"));
    chart->Set(MailReaders::PR_ATTACH_CONTENT_ID_W, std::u16string(u"Chart@mail"));
    chart->Set(MailReaders::PR_ATTACH_MIME_TAG, std::string("image/png"));
    chart->SetStream(MailReaders::PR_ATTACH_DATA_BIN, "PNG-bytes");
    CrawlAndList();
    std::string mimeType;
    std::string data;
    // Nothing is held before a message is shown.
    EXPECT_FALSE(ServeDetailsAttachment("cid:Chart@mail", mimeType, data));
    TEmailDetailsFrm details;
    details.ShowItem(Listed("Budget review"));
    struct TCase {
        const char* url;
        bool served;
    };
    const TCase cases[] = {
        {"cid:Chart@mail", true},
        {"CID:<Chart@mail>", true},
        // The content ID is compared exactly.
        {"cid:chart@mail", false},
        {"cid:none@mail", false},
        {"file:Chart@mail", false},
        {"cid:", false},
    };
    for (const TCase& c : cases) {
        data.clear();
        EXPECT_EQ(ServeDetailsAttachment(c.url, mimeType, data), c.served) << c.url;
        if (c.served) {
            EXPECT_EQ(data, "PNG-bytes") << c.url;
            EXPECT_EQ(mimeType, "image/png") << c.url;
        }
    }
    details.ClearItem();
    EXPECT_FALSE(ServeDetailsAttachment("cid:Chart@mail", mimeType, data));
}

TEST_F(OutlookEmailTest, TheFolderPickerListsTheStoresAndTheirMailFolders) {
    Load(R"(
store 0002 "Archive"
folder 0041 0002 - "Calendar" IPF.Appointment
folder 0042 0002 - "Tasks" IPF.Task
store 0003 "Another"
folder 0051 0003 - "Calendar" IPF.Appointment
folder 0052 0003 0051 "Kept" IPF.Note
store 0004 "Mailbox - Boss" exchange
folder 0061 0004 - "Inbox" IPF.Note
store 0005 "Public Folders" public
folder 0071 0005 - "Inbox" IPF.Note
)");
    CrawlAndList();
    TZemOutlookFoldersComboBox& picker = frame->FolderPicker();
    TZemOutlookFoldersCheckBoxTreeView& tree = picker.TreeView();
    tree.EnsureLoaded();
    toolkit::TTreeNode& outlook = *tree.Tree().Root(0).children.at(0);
    ASSERT_EQ(outlook.text, kOutlookCaption);
    EXPECT_EQ(outlook.stateIndex, toolkit::kStateEmpty);
    // The default store first, the others by name (an Exchange mailbox among them); the public
    // folders are left out.
    std::vector<std::string> stores;
    for (const auto& store : outlook.children) {
        stores.push_back(store->text);
    }
    EXPECT_EQ(stores, (std::vector<std::string>{"Personal Folders", "Another", "Archive",
                                                "Mailbox - Boss"}));
    ASSERT_EQ(stores.size(), 4u);
    EXPECT_EQ(outlook.children[0]->imageIndex, kFolderImageDefaultStore);
    EXPECT_EQ(outlook.children[1]->imageIndex, kFolderImageStore);
    // Mail folders by name; a contacts folder or a calendar only with mail folders below it.
    std::vector<std::string> personal;
    for (const auto& folder : outlook.children[0]->children) {
        personal.push_back(folder->text);
    }
    EXPECT_EQ(personal, (std::vector<std::string>{"Inbox", "Junk E-mail", "Sent Items"}));
    EXPECT_TRUE(outlook.children[2]->children.empty());
    ASSERT_EQ(outlook.children[1]->children.size(), 1u);
    EXPECT_EQ(outlook.children[1]->children[0]->text, "Calendar");
    EXPECT_EQ(outlook.children[1]->children[0]->children.at(0)->text, "Kept");
    ASSERT_NE(tree.FindByValue("\\\\Personal Folders\\Inbox\\Projects\\"), nullptr);
    EXPECT_EQ(tree.DataOf(*outlook.children[0])->value, "\\\\Personal Folders\\");

    // Chosen, a folder limits the search to its own messages.
    frame->SetSearchInAttachments(false);
    struct TCase {
        const char* folder;
        std::vector<std::string> subjects;
    };
    const TCase cases[] = {
        {"\\\\Personal Folders\\Sent Items\\", {"Forecast"}},
        {"\\\\Personal Folders\\Inbox\\Projects\\", {"Plain one"}},
        {"\\\\Personal Folders\\Inbox\\", {"Budget review"}},
    };
    for (const TCase& c : cases) {
        gui::SendKeyForTesting(picker.Control(), gui::VK_F4);
        toolkit::TTreeNode* node = tree.FindByValue(c.folder);
        ASSERT_NE(node, nullptr) << c.folder;
        tree.Tree().View().PressForTesting(node->view);
        EXPECT_EQ(picker.Text(), c.folder);
        environment.Advance(4000);
        environment.Advance(125 * 20);
        std::vector<std::string> subjects;
        toolkit::TCustomViewGroupedObjectList& list = frame->ResultFrm().List();
        for (std::int32_t i = 0; i < list.GetCount(); ++i) {
            if (auto* item =
                    list.IsGroup(i) ? nullptr : dynamic_cast<TEmailViewItem*>(list.GetItem(i))) {
                subjects.push_back(item->Subject());
            }
        }
        std::sort(subjects.begin(), subjects.end());
        EXPECT_EQ(subjects, c.subjects) << c.folder;
    }
}

}  // namespace
}  // namespace search::email
