/*
 * Checks how the installed Outlook version, the default MAPI profile and the account settings are
 * read from the registry. The tests write keys into a scratch registry, call the lookup functions
 * and add further keys to see which place takes precedence. Versions are passed as small indexes,
 * not as Office numbers: 9.0 is 1, 10.0 is 2, and 4 means that none was found. Account lookups
 * depend on both the installed version and the default profile, so the order in which a test
 * writes its keys matters.
 */
#include "mapi/MailProfiles.h"

#include <gtest/gtest.h>

#include "MapiTestProvider.h"

namespace MailReaders::testing {
namespace {

TEST(MailProfilesTest, OutlookIsConfiguredOnlyAfterItsFirstRun) {
    struct Case {
        const char* what;
        const char* version;
        const char* firstRun;
        bool any;
        bool from2000;
    } cases[] = {
        {"nothing installed", nullptr, nullptr, false, false},
        {"2003 never started", "11.0", "True", false, false},
        {"2003 set up", "11.0", "False", true, true},
        {"other case does not count", "11.0", "false", false, false},
        {"97 set up", "8.0", "False", true, false},
    };
    for (const auto& c : cases) {
        // A registry for each case keeps the keys of one from counting in the next.
        ScratchRegistry registry;
        if (c.version != nullptr) {
            registry.ConfigureOutlook(c.version, c.firstRun);
        }
        EXPECT_EQ(IsOutlookConfiguredAnyVersion(), c.any) << c.what;
        // Index 1 is the lower limit, so version 8.0 counts as configured in general but not from
        // this version on.
        EXPECT_EQ(IsOutlookConfiguredFromVersion(1), c.from2000) << c.what;
    }
    ScratchRegistry registry;
    registry.ConfigureOutlook("10.0");
    // With 10.0 configured the answer turns between index 2 and index 3, and an index past the
    // known versions is answered with false.
    EXPECT_FALSE(IsOutlookConfiguredFromVersion(3));
    EXPECT_TRUE(IsOutlookConfiguredFromVersion(2));
    EXPECT_FALSE(IsOutlookConfiguredFromVersion(4));
    EXPECT_TRUE(IsOfficeAppInstalled(3, 2));
    EXPECT_FALSE(IsOfficeAppInstalled(2, 2));
}

TEST(MailProfilesTest, InstalledVersionSkipsAMissingFolder) {
    ScratchRegistry registry;
    EXPECT_EQ(GetInstalledOutlookVersion(), 4);
    // This newer version is registered, but its folder does not exist on disk. The search passes
    // over it and settles on 9.0, whose path /tmp is there, and returns 1.
    registry.Write(platform::registry::HKEY_LOCAL_MACHINE,
                   "\\SOFTWARE\\Microsoft\\Office\\11.0\\Outlook\\InstallRoot", "Path",
                   "/nonexistent/office11");
    registry.Write(platform::registry::HKEY_LOCAL_MACHINE,
                   "\\SOFTWARE\\Microsoft\\Office\\9.0\\Outlook\\InstallRoot", "Path", "/tmp");
    EXPECT_EQ(GetInstalledOutlookVersion(), 1);
}

TEST(MailProfilesTest, MapiApplicationAndDefaultProfile) {
    ScratchRegistry registry;
    EXPECT_FALSE(RegisterMapiApplication("TalvorenDesktopSearch")) << "the key is not created";
    Zem::TZemRegistry check(platform::registry::HKEY_LOCAL_MACHINE, 0x20019);
    // The failed registration must leave no trace, so the key itself is looked for.
    EXPECT_FALSE(check.KeyExists("\\SOFTWARE\\Microsoft\\Windows Messaging Subsystem\\MSMapiApps"));
    // Writing an empty default value serves to create the key.
    registry.Write(platform::registry::HKEY_LOCAL_MACHINE,
                   "\\SOFTWARE\\Microsoft\\Windows Messaging Subsystem\\MSMapiApps", "", "");
    EXPECT_TRUE(RegisterMapiApplication("TalvorenDesktopSearch"));
    EXPECT_EQ(GetDefaultMapiProfileName(), "");
    registry.Write(platform::registry::HKEY_CURRENT_USER,
                   "\\Software\\Microsoft\\Windows Messaging Subsystem\\Profiles", "DefaultProfile",
                   "Old");
    EXPECT_EQ(GetDefaultMapiProfileName(), "Old");
    // Both places now name a profile, and the one under Windows NT wins over the older one.
    registry.Write(
        platform::registry::HKEY_CURRENT_USER,
        "\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles",
        "DefaultProfile", "Outlook");
    EXPECT_EQ(GetDefaultMapiProfileName(), "Outlook");
}

// A value as a profile keeps it: UTF-16LE bytes, zero-terminated.
std::string Utf16Bytes(const std::u16string& text) {
    std::string bytes;
    for (char16_t unit : text) {
        // The low byte goes first, so U+00E9 is stored as E9 00.
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    bytes.append(2, '\0');
    // The value is longer than its text, so a reader that goes by the stored length instead of the
    // terminator returns this as well.
    bytes += "junk after the terminator";
    return bytes;
}

constexpr char kProfiles[] =
    "\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles";

TEST(MailProfilesTest, AccountValuesOfTheDefaultProfile) {
    ScratchRegistry registry;
    std::string text = "stale";
    GetMailAccountValue(4, "", text);
    EXPECT_EQ(text, "") << "no profile store";
    registry.Write(platform::registry::HKEY_CURRENT_USER, kProfiles, "DefaultProfile", "Outlook");
    const std::string account =
        std::string(kProfiles) + "\\Outlook\\9375CFF0413111d3B88A00104B2A6676\\00000002";
    registry.Write(platform::registry::HKEY_CURRENT_USER, account, "Account Name", "Work");
    {
        // The block closes the writer's key before the lookups begin.
        Zem::TZemRegistry writer(platform::registry::HKEY_CURRENT_USER, 0xF003F);
        writer.OpenKey(account, false);
        const std::string email = Utf16Bytes(u"jos\u00E9@example.org");
        writer.PutData("Email", email.data(), Zem::TRegistryValueType::rtBinary,
                       static_cast<std::uint32_t>(email.size()));
        writer.WriteString("SMTP Server", "smtp.example.org");
        // An integer under a name where text is expected; the lookup must leave the text empty and
        // not convert the 7.
        writer.WriteInteger("POP3 Server", 7);
    }
    struct Case {
        std::int32_t field;
        const char* text;
    } cases[] = {
        {4, "jos\xC3\xA9@example.org"},  // binary UTF-16, read as text
        {7, "smtp.example.org"},         // a plain string reads the same
        {0, "Work"},
        {1, ""},  // another type: the text stays empty
        {6, ""},  // missing
        {8, ""},  // no such field
        {-1, ""},
    };
    for (const auto& c : cases) {
        // Set again before each lookup, so an empty result proves that the function cleared the
        // text.
        text = "stale";
        GetMailAccountValue(c.field, "", text);
        EXPECT_EQ(text, c.text) << c.field;
    }
    GetMailAccountValue(4, "Other", text);
    EXPECT_EQ(text, "") << "another profile";

    // Outlook 2000 keeps its accounts in the account manager, under the other value names.
    registry.Write(platform::registry::HKEY_LOCAL_MACHINE,
                   "\\SOFTWARE\\Microsoft\\Office\\9.0\\Outlook\\InstallRoot", "Path", "/tmp");
    // With version 9.0 now installed the same field number is looked up here, under "SMTP Email
    // Address" instead of "Email".
    registry.Write(
        platform::registry::HKEY_CURRENT_USER,
        "\\Software\\Microsoft\\Office\\Outlook\\OMI Account Manager\\Accounts\\00000001",
        "SMTP Email Address", "old@example.org");
    GetMailAccountValue(4, "", text);
    EXPECT_EQ(text, "") << "an account without its name is a registry error";
    // The missing name was the one thing that failed the previous lookup; once it is there, the
    // address written earlier is returned.
    registry.Write(
        platform::registry::HKEY_CURRENT_USER,
        "\\Software\\Microsoft\\Office\\Outlook\\OMI Account Manager\\Accounts\\00000001",
        "Account Name", "Home");
    GetMailAccountValue(4, "", text);
    EXPECT_EQ(text, "old@example.org");
}

// The lower-level reader raises an exception for a missing value, where GetMailAccountValue leaves
// the text empty.
TEST(MailProfilesTest, AMissingAccountValueRaises) {
    ScratchRegistry registry;
    registry.Write(platform::registry::HKEY_CURRENT_USER, "\\Software\\Test", "Name", "x");
    Zem::TZemRegistry reader(platform::registry::HKEY_CURRENT_USER, 0x20019);
    ASSERT_TRUE(reader.TryOpenKey("\\Software\\Test"));
    std::string text = "kept";
    EXPECT_THROW(ReadAccountRegistryValue(reader, "Missing", text), Zem::EZemRegistryException);
    ReadAccountRegistryValue(reader, "Name", text);
    EXPECT_EQ(text, "x");
}

}  // namespace
}  // namespace MailReaders::testing
