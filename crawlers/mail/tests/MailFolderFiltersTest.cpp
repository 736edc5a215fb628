#include "crawlers/mail/MailFolderFilters.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "appconfig/AppConfig.h"
#include "platform/RegistryStore.h"
#include "readers/oe/OutlookExpressStore.h"
#include "vcl/Exception.h"
#include "vreltest/SettingsSandbox.h"

namespace Crawlers {
namespace {

TEST(MailFolderFiltersTest, ExcludedMailFolderTable) {
    struct Row {
        const char* path;
        bool excluded;
    };
    const Row rows[] = {
        {"Spam", true},
        {"Inbox\\Spam", true},
        {"Spam\\Sub", false},
        {"Junk E-mail", true},
        {"Inbox\\Junk Mail", true},
        {"Junkyard", true},
        {"Sync Issues\\Conflicts", true},
        {"Drafts", true},
        {"Antispam", false},
        {"A\\Trash\\B", true},
        {"Deleted Items", true},
        {"Inbox", false},
        {"Inbox\\Spam Folder", false},  // spam has no wildcard
        {"", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(IsExcludedMailFolder(row.path), row.excluded) << row.path;
    }
}

TEST(MailFolderFiltersTest, ThunderbirdOutbox) {
    for (const char* path : {"Unsent Messages", "Local Folders\\Unsent Messages",
                             "Local Folders\\unsent messages\\"}) {
        EXPECT_TRUE(IsThunderbirdOutbox(path)) << path;
    }
    for (const char* path :
         {"Unsent Messages\\Sub", "Unsent", "Inbox", "", "Old Unsent Messages"}) {
        EXPECT_FALSE(IsThunderbirdOutbox(path)) << path;
    }
}

TEST(MailFolderFiltersTest, MatchWalksFromTheFolderToItsAncestors) {
    const TFolderList included = {"thunderbird:Local Folders", "thunderbird:Other\\Keep"};
    const TFolderList excluded = {"THUNDERBIRD:local folders\\Private"};
    struct Row {
        const char* path;
        bool indexed;
    };
    const Row rows[] = {
        {"thunderbird:Local Folders", true},
        {"thunderbird:Local Folders\\Inbox\\Sub", true},
        {"thunderbird:local folders\\private\\Sub", false},  // the nearer exclusion decides
        {"thunderbird:Local Folders\\Trash", false},         // excluded by default
        {"thunderbird:Local Folders\\Trash\\Kept", false},
        {"thunderbird:Other", false},  // nothing decides
        {"thunderbird:Other\\Keep\\Drafts", false},
        {"thunderbird:Other\\Keep\\Mail", true},
        {"", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(TOptionEmailsFrm::MatchFolderFilters(included, excluded, row.path), row.indexed)
            << row.path;
    }
}

TEST(MailFolderFiltersTest, StreamBytesAreExact) {
    const std::string bytes = EncodeFolderFilters({"a", "b c", "q\"x"}, {});
    EXPECT_EQ(bytes, std::string("\x06\x0E"
                                 "a,\"b c\",\"q\"\"x\""
                                 "\x06\x00",
                                 18));
    const std::string longName(300, 'x');
    const std::string big = EncodeFolderFilters({longName}, {"y"});
    ASSERT_EQ(big.size(), 1u + 4 + 300 + 3);
    EXPECT_EQ(big.substr(0, 5), std::string("\x0C\x2C\x01\x00\x00", 5));
    TFolderList in, out;
    DecodeFolderFilters(big, in, out);
    EXPECT_EQ(in, TFolderList{longName});
    EXPECT_EQ(out, TFolderList{"y"});
    DecodeFolderFilters(bytes, in, out);
    EXPECT_EQ(in, (TFolderList{"a", "b c", "q\"x"}));
    EXPECT_TRUE(out.empty());
    DecodeFolderFilters("", in, out);
    EXPECT_TRUE(in.empty() && out.empty());
}

TEST(MailFolderFiltersTest, DamagedStreamsRaiseReadErrors) {
    TFolderList in, out;
    for (const std::string& bytes : {std::string("\x07\x01"
                                                 "a\x06\x00",
                                                 5),
                                     std::string("\x06\x05"
                                                 "ab",
                                                 4),
                                     std::string("\x06\x01"
                                                 "a",
                                                 3),
                                     std::string("\x0C\xFF\xFF\xFF\x7F", 5)}) {
        EXPECT_THROW(DecodeFolderFilters(bytes, in, out), vcl::EReadError);
    }
}

class MailFolderFilterSettingsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Settings() = std::make_unique<vreltest::SettingsSandbox>("mail-filters");
    }
    static void TearDownTestSuite() { Settings().reset(); }
    static std::unique_ptr<vreltest::SettingsSandbox>& Settings() {
        static std::unique_ptr<vreltest::SettingsSandbox> settings;
        return settings;
    }
};

TEST_F(MailFolderFilterSettingsTest, SavedFiltersJudgeFolders) {
    TFolderList in, out;
    TOptionEmailsFrm::LoadOutlookExpressFoldersFilters(in, out);
    EXPECT_TRUE(in.empty() && out.empty());

    // A name with a quotation mark and a comma survives the comma text.
    TOptionEmailsFrm::SaveOutlookExpressFoldersFilters({"Main\\Local Folders"},
                                                       {"Main\\Local Folders\\Say \"hi\", ok"});
    TOptionEmailsFrm::LoadOutlookExpressFoldersFilters(in, out);
    EXPECT_EQ(out, TFolderList{"Main\\Local Folders\\Say \"hi\", ok"});

    Readers::TOutlookExpressFolder top;
    top.Name = "Local Folders";
    Readers::TOutlookExpressFolder inbox;
    inbox.Name = "Inbox";
    inbox.Parent = &top;
    Readers::TOutlookExpressFolder quoted;
    quoted.Name = "Say \"hi\", ok";
    quoted.Parent = &top;
    EXPECT_TRUE(TOptionEmailsFrm::IsOutlookExpressFolderIndexed(inbox, "Main"));
    EXPECT_FALSE(TOptionEmailsFrm::IsOutlookExpressFolderIndexed(quoted, "Main"));
    EXPECT_FALSE(TOptionEmailsFrm::IsOutlookExpressFolderIndexed(inbox, ""));
    EXPECT_FALSE(TOptionEmailsFrm::IsOutlookExpressFolderIndexed(inbox, "Other"));

    // Each client has its own setting.
    TOptionEmailsFrm::SaveThunderbirdFoldersFilters({"thunderbird:Local Folders"}, {});
    TOptionEmailsFrm::LoadEudoraFoldersFilters(in, out);
    EXPECT_TRUE(in.empty());
    TOptionEmailsFrm::LoadThunderbirdFoldersFilters(in, out);
    EXPECT_EQ(in, TFolderList{"thunderbird:Local Folders"});
    TOptionEmailsFrm::SaveOutlookFoldersFilters({"\\\\Store\\"}, {"\\\\Store\\Inbox\\"});
    TOptionEmailsFrm::LoadOutlookFoldersFilters(in, out);
    EXPECT_EQ(out, TFolderList{"\\\\Store\\Inbox\\"});
}

}  // namespace
}  // namespace Crawlers
