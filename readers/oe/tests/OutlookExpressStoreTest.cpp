#include "readers/oe/OutlookExpressStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "Zem/ZemRegistry.h"
#include "platform/Locale.h"
#include "vcl/Exception.h"
#include "vreltest/SettingsSandbox.h"

// The fixtures are written by tools/testdata/oe/make-dbx.py (its header says what each one
// exercises); testdata/oe/oracle holds the bodies undbx extracted from Inbox.dbx.

namespace Readers {
namespace {

std::string Fixture(const std::string& name) {
    return std::string(VREL_OE_TESTDATA) + "/" + name;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

using TMessages = std::vector<std::unique_ptr<TOutlookExpressSMMessage>>;

class OutlookExpressStoreTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetAnsiCodePageOverride(1252); }
    void TearDown() override {
        platform::SetAnsiCodePageOverride(std::nullopt);
        TOutlookExpressSMMessage::FileDate = m_fileDate;
    }

    TMessages Read(const std::string& name, bool bodies, bool parse) {
        TDBXFileReader reader;
        TMessages messages;
        reader.ReadMessages(Fixture(name), messages, bodies, parse);
        return messages;
    }

private:
    std::function<double(const std::string&)> m_fileDate = TOutlookExpressSMMessage::FileDate;
};

void Describe(const TOutlookExpressFolder& folder, std::string& out) {
    out += GetOutlookExpressFolderPath(folder) + " #" + std::to_string(folder.ID) + " " +
           std::filesystem::path(folder.FileName).filename().string() + "\n";
    for (const auto& sub : folder.SubFolders) {
        EXPECT_EQ(sub->Parent, &folder);
        Describe(*sub, out);
    }
}

TEST_F(OutlookExpressStoreTest, LoadsTheFolderTree) {
    TDBXFileReader reader;
    ASSERT_TRUE(reader.LoadFolders(Fixture("Folders.dbx"), false));
    std::string tree;
    for (const auto& root : reader.RootFolders) {
        Describe(*root, tree);
    }
    // Sorted by id; the record without id and name is a nameless root; the orphan is dropped.
    EXPECT_EQ(tree,
              " #0 \n"
              "Local Folders #1 \n"
              "Local Folders\\Inbox #2 Inbox.dbx\n"
              "Local Folders\\Inbox\\Quote \" and \\ back #5 Sub.dbx\n"
              "Local Folders\\Sent Items #3 Sent Items.dbx\n");
    EXPECT_EQ(reader.RootFolders[1]->SubFolders[0]->FileName, Fixture("Inbox.dbx"));
    // Loaded: a second call reads nothing; a forced one adds the folders again.
    EXPECT_TRUE(reader.LoadFolders(Fixture("Folders.dbx"), false));
    EXPECT_EQ(reader.RootFolders.size(), 2u);
    EXPECT_TRUE(reader.LoadFolders(Fixture("Folders.dbx"), true));
    EXPECT_EQ(reader.RootFolders.size(), 4u);
}

TEST_F(OutlookExpressStoreTest, FolderLoadRefusesOtherFiles) {
    TDBXFileReader reader;
    EXPECT_FALSE(reader.LoadFolders(Fixture("Inbox.dbx"), false));  // a message file
    EXPECT_FALSE(reader.LoadFolders(Fixture("missing.dbx"), false));
    EXPECT_FALSE(reader.Loaded);
    EXPECT_TRUE(Read("Folders.dbx", false, false).empty());
    EXPECT_TRUE(Read("missing.dbx", false, false).empty());
}

TEST_F(OutlookExpressStoreTest, ReadsMessagesInTreeOrderWithTheirFields) {
    TMessages messages = Read("Inbox.dbx", false, false);
    ASSERT_EQ(messages.size(), 4u);
    const TOutlookExpressSMMessage& plain = *messages[0];
    EXPECT_EQ(plain.MessageIndex, 1u);
    EXPECT_EQ(plain.Subject, u"Caf\u00e9 plans");
    EXPECT_EQ(plain.SenderName, u"Doe, Jane");
    EXPECT_EQ(plain.SenderAddress, u"jane@example.org");
    EXPECT_EQ(plain.Priority, 2);
    EXPECT_TRUE(plain.BodyInFile);
    EXPECT_FALSE(plain.BodyLoaded);
    // 2006-03-04 10:30 as days since 1899-12-30.
    EXPECT_NEAR(plain.DateSent, 38780.0 + 10.5 / 24, 1e-6);
    EXPECT_NEAR(plain.DateReceived, 38780.0 + 11.0 / 24, 1e-6);
    EXPECT_EQ(plain.GetUniqueKey(), "OE:" + Fixture("Inbox.dbx") + "^<plain@example.org>");

    EXPECT_EQ(messages[1]->MessageIndex, 2u);
    EXPECT_EQ(messages[1]->Priority, 0);
    EXPECT_EQ(messages[1]->ReceiverAddresses, u"bob@example.org");
    EXPECT_EQ(messages[2]->Subject, u"No body here");
    EXPECT_EQ(messages[2]->Priority, 1);
    EXPECT_FALSE(messages[2]->BodyInFile);
    EXPECT_EQ(messages[3]->Priority, 1);  // 4 is no priority value
    EXPECT_EQ(messages[3]->GetUniqueKey(), "OE:" + Fixture("Inbox.dbx") + "^77");
}

TEST_F(OutlookExpressStoreTest, BodiesMatchWhatUndbxExtracts) {
    TMessages messages = Read("Inbox.dbx", true, true);
    ASSERT_EQ(messages.size(), 4u);  // bodiless messages are kept
    EXPECT_EQ(messages[0]->Source, ReadFile(Fixture("oracle/__iso_8859_1_Q_Caf_E9___plans.eml")));
    EXPECT_EQ(messages[1]->Source, ReadFile(Fixture("oracle/Report.eml")));
    EXPECT_FALSE(messages[2]->BodyLoaded);
    EXPECT_TRUE(messages[2]->LoadBody(true));
    EXPECT_EQ(messages[2]->Source, "");
}

TEST_F(OutlookExpressStoreTest, ParsesPartsAndHeaders) {
    TMessages messages = Read("Inbox.dbx", true, true);
    ASSERT_EQ(messages.size(), 4u);
    const TOutlookExpressSMMessage& multi = *messages[1];
    ASSERT_EQ(multi.Parts.size(), 3u);
    auto* text = dynamic_cast<TOutlookExpressTextBodyPart*>(multi.Parts[0].get());
    ASSERT_NE(text, nullptr);
    EXPECT_NE(text->GetText().find(u"See the attached report."), std::u16string::npos);
    auto* binary = dynamic_cast<TOutlookExpressBinaryBodyPart*>(multi.Parts[2].get());
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(binary->GetText(), u"report.bin");
    EXPECT_EQ(binary->Content.GetSize(), 5);
    auto* inner = dynamic_cast<TOutlookExpressMessageBodyPart*>(multi.Parts[1].get());
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(std::find(inner->Headers.begin(), inner->Headers.end(), "Subject: Inner"),
              inner->Headers.end());
    ASSERT_EQ(inner->Parts.size(), 1u);
    EXPECT_NE(inner->Parts[0]->GetText().find(u"Inner text."), std::u16string::npos);
    EXPECT_EQ(multi.Subject, u"Report");  // the inner Subject changes nothing

    // Header values of a parsed source: encoded words decoded, addresses split.
    TOutlookExpressSMMessage message;
    TOutlookExpressPartList parts;
    message.ParseMessageSource(messages[0]->Source, parts);
    EXPECT_EQ(message.Subject, u" Caf\u00e9 plans");
    EXPECT_EQ(message.SenderName, u"\"Doe; Jane");  // the comma of the display name splits it
    EXPECT_EQ(message.SenderAddress, u" ; jane@example.org");
    EXPECT_EQ(message.ReceiverNames, u"Bob; carol@example.org");
    EXPECT_EQ(message.ReceiverAddresses, u"bob@example.org;  ");
}

// A text part that names a file (by a Content-Type name only, or an inline disposition) was
// taken for the message's text. The messages are the mail readers' Python-made fixture.
TEST_F(OutlookExpressStoreTest, TextFilesSentAlongAreAttachments) {
    const std::string mbox = ReadFile(Fixture("../mail/text-attachments.mbox"));
    std::vector<std::string> sources;
    for (std::size_t at = mbox.find("From - "); at != std::string::npos;) {
        const std::size_t start = mbox.find('\n', at) + 1;
        const std::size_t next = mbox.find("\nFrom - ", start);
        sources.push_back(
            mbox.substr(start, next == std::string::npos ? std::string::npos : next + 1 - start));
        at = next == std::string::npos ? next : next + 1;
    }
    const std::vector<std::pair<std::u16string, std::u16string>> expected = {
        {u"The minutes follow as a file.", u"minutes.txt"},
        {u"The recipe is attached.", u"recipe.txt"},
        {u"The poem is below.", u"poem.txt"},
        {u"The page is attached.", u"page.html"},
    };
    ASSERT_EQ(sources.size(), expected.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        SCOPED_TRACE(i);
        TOutlookExpressSMMessage message;
        TOutlookExpressPartList parts;
        message.ParseMessageSource(sources[i], parts);
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_EQ(dynamic_cast<TOutlookExpressBinaryBodyPart*>(parts[0].get()), nullptr);
        EXPECT_EQ(parts[0]->GetText(), expected[i].first);
        auto* file = dynamic_cast<TOutlookExpressBinaryBodyPart*>(parts[1].get());
        ASSERT_NE(file, nullptr) << "a text file sent along is an attachment";
        EXPECT_EQ(file->GetText(), expected[i].second);
        EXPECT_GT(file->Content.GetSize(), 20);
    }
}

TEST_F(OutlookExpressStoreTest, SplitAddressListTable) {
    struct Row {
        std::u16string value, names, addresses;
    };
    const Row rows[] = {
        {u"Ann <a@x>", u"Ann", u"a@x"},
        {u"\"Doe, J\" <j@x>", u"\"Doe; J", u" ; j@x"},  // quotes go only where "<" is
        {u"  plain@x  ", u"plain@x", u" "},
        {u"A <a@x>, B <b@x>,", u"A; B", u"a@x; b@x"},
        {u"A <a@x>,,B <b@x>", u"A; ; B", u"a@x;  ; b@x"},
        {u"x > y < z", u"x > y < z", u" "},
        {u"", u"", u""},
    };
    for (const Row& row : rows) {
        std::u16string names, addresses;
        SplitAddressList(row.value, names, addresses);
        EXPECT_EQ(names, row.names);
        EXPECT_EQ(addresses, row.addresses);
    }
}

// A node pointing back at itself made the walk loop for ever; an outside offset read past the
// file; both are reported as a damaged store instead of a short (or endless) list.
TEST_F(OutlookExpressStoreTest, DamagedTreesAreReportedNotWalked) {
    for (const char* name : {"loop.dbx", "outside.dbx"}) {
        TDBXFileReader reader;
        TMessages messages;
        EXPECT_THROW(reader.ReadMessages(Fixture(name), messages, false, false), EDBXFileDamaged)
            << name;
    }
    TDBXFileReader reader;
    TMessages messages;
    EXPECT_THROW(reader.ReadMessages(Fixture("truncated.dbx"), messages, false, false),
                 EZemOutlookExpressException);
}

// A count of 200 ran 52 entries past the 648-byte node; it is taken as 52.
TEST_F(OutlookExpressStoreTest, EntryCountIsBoundedByTheNode) {
    TMessages messages = Read("overcount.dbx", false, false);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0]->MessageIndex, 1u);
    EXPECT_LE(messages.size(), 4u);
}

// A value offset past the record body was read from beyond it, and index 40 was taken for
// index 8 (presence kept modulo 32).
TEST_F(OutlookExpressStoreTest, ValuesOutsideTheBodyAndHighIndexes) {
    TMessages messages = Read("badvalue.dbx", false, false);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0]->MessageIndex, 1u);
    EXPECT_EQ(messages[0]->Subject, u"");
}

// A chain whose second block leads back to the first was followed for ever.
TEST_F(OutlookExpressStoreTest, BodyChainLoopFailsTheLoad) {
    TMessages messages = Read("blockloop.dbx", false, false);
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_FALSE(messages[0]->LoadBody(false));
    EXPECT_THROW(messages[0]->GetBodySource(), ELoadMessageBodyFailed);
    EXPECT_EQ(Read("blockloop.dbx", true, false).size(), 3u);  // a body that fails drops it
}

// Entries naming one record 511 times, and 30 records naming one 8 KiB body, made a 17 KiB
// file load and parse about 4.5 MB: a record is read once, and the bodies of one file
// together take at most the file's size.
TEST_F(OutlookExpressStoreTest, SharedRecordsAndBodiesAreReadOnce) {
    const std::string path = Fixture("shared.dbx");
    const auto fileSize = static_cast<std::size_t>(std::filesystem::file_size(path));
    TMessages listed = Read("shared.dbx", false, false);
    std::set<std::uint32_t> indexes;
    for (const auto& message : listed) {
        indexes.insert(message->MessageIndex);
    }
    EXPECT_EQ(listed.size(), 30u);
    EXPECT_EQ(indexes.size(), 30u);

    TMessages loaded = Read("shared.dbx", true, true);
    ASSERT_FALSE(loaded.empty());
    std::size_t total = 0;
    for (const auto& message : loaded) {
        ASSERT_TRUE(message->BodyLoaded);
        EXPECT_NE(message->Source.find("Subject: Shared"), std::string::npos);
        total += message->Source.size();
    }
    EXPECT_LE(total, fileSize);
    EXPECT_LT(loaded.size(), listed.size());
}

// Tree nodes overlapping each other (each at its own offset, so never met twice) are more
// than the file's bytes hold.
TEST_F(OutlookExpressStoreTest, OverlappingNodesAreDamage) {
    std::string bytes = ReadFile(Fixture("Inbox.dbx"));
    const std::uint32_t rootAt = static_cast<std::uint32_t>(bytes.size());
    const std::size_t nodes = bytes.size() / 648 + 2;
    bytes.resize(bytes.size() + nodes * 4 + 648, '\0');
    // Node k starts 4 bytes after node k-1, and names it as its left child at offset 8.
    for (std::size_t k = 0; k < nodes; ++k) {
        const std::uint32_t at = rootAt + static_cast<std::uint32_t>(k * 4);
        const std::uint32_t left = k + 1 < nodes ? at + 4 : 0;
        std::memcpy(&bytes[at + 8], &left, 4);
    }
    std::memcpy(&bytes[0xE4], &rootAt, 4);
    const std::string path = (std::filesystem::path(::testing::TempDir()) / "overlap.dbx").string();
    {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    TDBXFileReader reader;
    TMessages messages;
    EXPECT_THROW(reader.ReadMessages(path, messages, false, false), EDBXFileDamaged);
    std::filesystem::remove(path);
}

TEST_F(OutlookExpressStoreTest, FileChangedDuringTheBodyReadFailsTheLoad) {
    TMessages messages = Read("Inbox.dbx", false, false);
    int calls = 0;
    TOutlookExpressSMMessage::FileDate = [&calls](const std::string&) {
        return ++calls > 2 ? 2.0 : 1.0;  // the date changes after the first block
    };
    EXPECT_FALSE(messages[0]->LoadBody(false));
    calls = 0;
    TOutlookExpressSMMessage::FileDate = [](const std::string&) { return 0.0; };
    EXPECT_FALSE(messages[1]->LoadBody(false));  // no date: nothing is read
    TOutlookExpressSMMessage::FileDate = [](const std::string&) { return 5.0; };
    EXPECT_TRUE(messages[1]->LoadBody(false));
    EXPECT_EQ(messages[1]->FileDateAtLoad, 5.0);
}

TEST_F(OutlookExpressStoreTest, EveryTruncationOfTheFilesFailsCleanly) {
    for (const char* name : {"Inbox.dbx", "Folders.dbx"}) {
        const std::string bytes = ReadFile(Fixture(name));
        const std::string path =
            (std::filesystem::temp_directory_path() / ("oe-cut-" + std::to_string(getpid())))
                .string();
        for (std::size_t size = 0; size < bytes.size(); size += 7) {
            std::ofstream(path, std::ios::binary | std::ios::trunc)
                .write(bytes.data(), static_cast<std::streamsize>(size));
            TDBXFileReader reader;
            TMessages messages;
            try {
                reader.ReadMessages(path, messages, true, true);
                reader.LoadFolders(path, true);
            } catch (const vcl::Exception&) {
            }
        }
        std::filesystem::remove(path);
    }
}

}  // namespace
}  // namespace Readers

namespace Readers {
namespace {

namespace reg = platform::registry;

class OutlookExpressIdentitiesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Settings() = std::make_unique<vreltest::SettingsSandbox>("oe-identities");
    }
    static void TearDownTestSuite() { Settings().reset(); }
    static std::unique_ptr<vreltest::SettingsSandbox>& Settings() {
        static std::unique_ptr<vreltest::SettingsSandbox> settings;
        return settings;
    }

    static void Write(const std::string& key, const std::string& name, const std::string& value) {
        Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
        registry.OpenKey(key, true);
        registry.WriteString(name, value);
    }
};

TEST_F(OutlookExpressIdentitiesTest, IdentitiesStoreRootsAndAccounts) {
    TDBXFileReader reader;
    vcl::TStringList none;
    EXPECT_EQ(reader.GetIdentityCount(&none), 0);
    EXPECT_EQ(reader.GetDefaultIdentityID(), "");
    EXPECT_EQ(reader.GetStoreRoot("{A}"), "");

    Write("Identities", "Default User ID", "{A}");
    Write("Identities\\{A}", "Username", "Main Identity");
    Write("Identities\\{B}", "Username", "Second");
    setenv("OE_TEST_HOME", "/home/user", 1);
    Write("Identities\\{A}\\Software\\Microsoft\\Outlook Express\\5.0", "Store Root",
          "%OE_TEST_HOME%//mail//store/");
    Write("Identities\\{A}\\Software\\Microsoft\\Internet Account Manager\\Accounts\\00000001",
          "SMTP Email Address", "main@example.org");
    Write("Software\\Microsoft\\Internet Account Manager\\Accounts\\00000002", "SMTP Email Address",
          "shared@example.org");

    vcl::TStringList names;
    EXPECT_EQ(reader.GetIdentityCount(&names), 2);
    EXPECT_EQ(names.GetTextStr(), "Main Identity\r\nSecond\r\n");
    EXPECT_EQ(reader.GetDefaultIdentityID(), "{A}");
    EXPECT_EQ(reader.GetIdentityUserName("{B}"), "Second");
    EXPECT_EQ(reader.GetIdentityUserName("{C}"), "");
    EXPECT_EQ(reader.GetStoreRoot("{A}"), "/home/user/mail/store");
    EXPECT_EQ(TDBXFileReader::GetFoldersFileName("/home/user/mail/store/"),
              "/home/user/mail/store/Folders.dbx");
    EXPECT_FALSE(reader.IdentityHasPassword("{A}"));

    vcl::TStringList own, shared;
    EXPECT_TRUE(reader.GetIdentityEmailAddresses("{A}", own));
    EXPECT_EQ(own.GetTextStr(), "main@example.org\r\n");
    // Without accounts of its own an identity has the user's.
    EXPECT_TRUE(reader.GetIdentityEmailAddresses("{B}", shared));
    EXPECT_EQ(shared.GetTextStr(), "shared@example.org\r\n");
}

}  // namespace
}  // namespace Readers
