/*
 * Checks how Thunderbird and Eudora installations are found and how their folder trees are built,
 * using real files in a scratch home folder. MailHomeTest points HOME and the registry store there
 * before each test; the Thunderbird fixture adds a profile with two accounts, the Eudora fixture a
 * registry value with a command line. The code under test then finds these files through HOME or
 * the registry, or is given the folder. HOME and the store belong to the whole process, so these
 * tests must not run side by side in threads of one process.
 */
#include "readers/mail/MailFolderTrees.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "Zem/ZemRegistry.h"
#include "platform/RegistryStore.h"
#include "vreltest/TempFolder.h"

namespace Readers {
namespace {

// A home folder of its own for each test, with HOME pointed at it.
class MailHomeTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_scratch = std::make_unique<vreltest::TempFolder>("mailhome");
        m_home = m_scratch->Path();
        // The value is copied before setenv, which may invalidate the pointer. An unset HOME gives
        // null, which must not reach the string, so it is kept as empty text.
        const char* home = std::getenv("HOME");
        m_oldHome = home != nullptr ? home : "";
        ::setenv("HOME", m_home.c_str(), 1);
        // Folder builds on m_home, so this comes after m_home is set. The store starts empty in
        // each test; the Eudora test for a missing key depends on that.
        Folder(".registry");
        platform::registry::SetStoreFolder(m_home + "/.registry");
    }
    void TearDown() override {
        ::setenv("HOME", m_oldHome.c_str(), 1);
        m_scratch.reset();
    }
    // Creates each level of the path in turn: /tmp/h/a gives /tmp, /tmp/h and /tmp/h/a. The search
    // starts behind the leading slash, and the last round, where find gives npos, takes the whole
    // path. Results of mkdir are ignored because the upper levels normally exist already.
    std::string Folder(const std::string& relative) {
        const std::string path = m_home + "/" + relative;
        std::string partial;
        for (std::size_t pos = 0; pos != std::string::npos;) {
            pos = path.find('/', pos + 1);
            partial = path.substr(0, pos);
            ::mkdir(partial.c_str(), 0700);
        }
        return path;
    }
    // Makes the parent folders first, as a stream cannot create them. An existing file is
    // replaced, which lets a test write profiles.ini twice.
    std::string File(const std::string& relative, const std::string& content) {
        const std::size_t slash = relative.rfind('/');
        if (slash != std::string::npos) {
            Folder(relative.substr(0, slash));
        }
        const std::string path = m_home + "/" + relative;
        // The temporary stream is closed at the end of this statement, so the content is on disk
        // when the path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    std::unique_ptr<vreltest::TempFolder> m_scratch;
    std::string m_home;
    std::string m_oldHome;
};

TEST_F(MailHomeTest, ProfilesIniGivesTheProfilesAndTheDefault) {
    Folder(".thunderbird/abc.default");
    Folder(".thunderbird/def.work");
    Folder("elsewhere/profile");
    File(".thunderbird/profiles.ini",
         "[General]\nStartWithLastProfile=1\n\n"
         "[Profile0]\nName=default\nIsRelative=1\nPath=abc.default\n\n"
         "[Profile1]\nName=work\nIsRelative=1\nPath=def.work\nDefault=1\n\n"
         "[Profile2]\nIsRelative=0\nPath=" +
             m_home +
             "/elsewhere/profile\n\n"
             "[Profile3]\nName=gone\nIsRelative=1\nPath=missing\n");
    TThunderbirdProfiles profiles;
    std::string defaultName;
    ReadThunderbirdProfiles(profiles, defaultName);
    // Profile3 is left out because its folder does not exist. Profile2 has no Name and is listed
    // under its section name.
    ASSERT_EQ(profiles.size(), 3u);
    EXPECT_EQ(profiles["default"], m_home + "/.thunderbird/abc.default");
    EXPECT_EQ(profiles["Profile2"], m_home + "/elsewhere/profile");
    EXPECT_EQ(defaultName, "work");
    // The default folder ends in a slash, unlike the paths in the profile list.
    EXPECT_EQ(GetThunderbirdDefaultProfileFolder(), m_home + "/.thunderbird/def.work/");
    EXPECT_TRUE(IsThunderbirdInstalled());
    EXPECT_TRUE(IsThunderbirdMailAvailable());
}

TEST_F(MailHomeTest, TheInstallSectionNamesTheProfileInUse) {
    Folder(".thunderbird/old.default");
    Folder(".thunderbird/new.default-release");
    // As current versions write it: the old profile keeps Default=1, the install section names
    // the one in use by its path.
    File(".thunderbird/profiles.ini",
         "[Install4F96D1932A9F858E]\nDefault=new.default-release\nLocked=1\n\n"
         "[Profile1]\nName=default\nIsRelative=1\nPath=old.default\nDefault=1\n\n"
         "[Profile0]\nName=default-release\nIsRelative=1\nPath=new.default-release\n\n"
         "[General]\nStartWithLastProfile=1\nVersion=2\n");
    TThunderbirdProfiles profiles;
    std::string defaultName;
    // The install section stands before the profiles here, so its path can be matched to a name
    // only after the later sections are read.
    ReadThunderbirdProfiles(profiles, defaultName);
    EXPECT_EQ(profiles.size(), 2u);
    EXPECT_EQ(defaultName, "default-release");
    EXPECT_EQ(GetThunderbirdDefaultProfileFolder(), m_home + "/.thunderbird/new.default-release/");
    // An install section that names no listed profile leaves Default=1 in charge; Default=0 is
    // no default.
    File(".thunderbird/profiles.ini",
         "[Install1]\nDefault=gone\n\n"
         "[Profile0]\nName=a\nIsRelative=1\nPath=old.default\nDefault=0\n\n"
         "[Profile1]\nName=b\nIsRelative=1\nPath=new.default-release\nDefault=1\n");
    // Both variables still hold the first result, so this also shows that a second read replaces
    // the default name.
    ReadThunderbirdProfiles(profiles, defaultName);
    EXPECT_EQ(defaultName, "b");
}

TEST_F(MailHomeTest, OneProfileWithoutDefaultIsTheDefault) {
    Folder(".thunderbird/only");
    // The CR LF ends matter: a CR left on the Path value would name a folder that does not exist.
    File(".thunderbird/profiles.ini", "[Profile0]\r\nName=solo\r\nIsRelative=1\r\nPath=only\r\n");
    EXPECT_EQ(GetThunderbirdDefaultProfileFolder(), m_home + "/.thunderbird/only/");
}

TEST_F(MailHomeTest, NoProfilesIniGivesNothing) {
    TThunderbirdProfiles profiles;
    // Starts non-empty to show that the reader clears it when there is no file.
    std::string defaultName = "x";
    ReadThunderbirdProfiles(profiles, defaultName);
    EXPECT_TRUE(profiles.empty());
    EXPECT_EQ(defaultName, "");
    EXPECT_EQ(GetThunderbirdDefaultProfileFolder(), "");
    TTBFolderTree tree;
    EXPECT_EQ(tree.GetRootFolderCount(), 0);
}

class ThunderbirdTreeTest : public MailHomeTest {
protected:
    void SetUp() override {
        // The base must run first, because Folder and File need m_home. m_profile ends in a slash,
        // so the paths below are appended to it directly.
        MailHomeTest::SetUp();
        m_profile = Folder(".thunderbird/abc.default") + "/";
        File(".thunderbird/profiles.ini",
             "[Profile0]\nName=default\nIsRelative=1\nPath=abc.default\n");
        const std::string local = m_profile + "Mail/Local Folders";
        const std::string imap = m_profile + "ImapMail/imap.example.org";
        // Local folders: Inbox, Archives with a sub-folder 2004, Trash (summary only).
        File(".thunderbird/abc.default/Mail/Local Folders/Inbox", "");
        File(".thunderbird/abc.default/Mail/Local Folders/Inbox.msf", "");
        // Archives exists as a mail file, a summary and an .sbd directory, and must still appear
        // as one folder.
        File(".thunderbird/abc.default/Mail/Local Folders/Archives", "");
        File(".thunderbird/abc.default/Mail/Local Folders/Archives.msf", "");
        // File creates Archives.sbd on the way.
        File(".thunderbird/abc.default/Mail/Local Folders/Archives.sbd/2004.msf", "");
        File(".thunderbird/abc.default/Mail/Local Folders/Trash.msf", "");
        File(".thunderbird/abc.default/Mail/Local Folders/notes.txt", "");
        File(".thunderbird/abc.default/ImapMail/imap.example.org/INBOX.msf", "");
        // server1 gives its folder twice, absolute and relative to the profile. Mail/x is never
        // created, so the relative form leads to Mail/Local Folders only when its ".." is resolved
        // as text. server2 has the absolute form alone.
        File(".thunderbird/abc.default/prefs.js",
             "// Mozilla User Preferences\n"
             "user_pref(\"mail.server.server1.directory\", \"" +
                 local +
                 "\");\n"
                 "user_pref(\"mail.server.server1.directory-rel\", \"[ProfD]Mail/x/../Local "
                 "Folders\");\n"
                 "user_pref(\"mail.server.server1.hostname\", \"Local Folders\");\n"
                 "user_pref(\"mail.server.server1.name\", \"Local Folders\");\n"
                 "user_pref(\"mail.server.server2.directory\", \"" +
                 imap +
                 "\");\n"
                 "user_pref(\"mail.server.server2.name\", \"anna@example.org\");\n"
                 "user_pref(\"prefs.converted-to-utf8\", true);\n");
        m_local = local;
        m_imap = imap;
    }
    // Writes the cache as Mork text, built here because the paths change with the scratch folder.
    // The second dictionary gives the paths the ids C0 to C4, and a row refers to them: (^BA^C2)
    // sets the "key" column to the IMAP account's folder. Row 5 names a path outside both
    // accounts, which must not become a root. Call it before the tree is created.
    void WriteFolderCache() {
        File(".thunderbird/abc.default/panacea.dat",
             "// <!-- <mdb:mork:z v=\"1.4\"/> -->\n"
             "< <(a=c)> // (f=iso-8859-1)\n"
             "  (B8=ns:msg:db:row:scope:folders:all)(B9=ns:msg:db:table:kind:folders)\n"
             "  (BA=key)(BB=flags)(BC=folderName)>\n"
             "<(C0=" +
                 m_local + ")(C1=" + m_local + "/Inbox.msf)(C2=" + m_imap + ")(C3=" + m_imap +
                 "/INBOX.msf)(C4=/unrelated/path.msf)>\n"
                 "{1:^B8 {(k^B9:c)(s=9)}\n"
                 "  [1(^BA^C0)(^BB=1000)]\n"
                 "  [2(^BA^C1)(^BB=1004)]\n"
                 "  [3(^BA^C2)(^BB=80004)]\n"
                 "  [4(^BA^C3)(^BB=8081004)]\n"
                 "  [5(^BA^C4)(^BB=0)]}\n");
    }
    std::string m_profile;
    std::string m_local;
    std::string m_imap;
};

TEST_F(ThunderbirdTreeTest, FolderCacheGivesTheAccountRootsAndTheirFolders) {
    WriteFolderCache();
    auto* tree = new TTBFolderTree();
    // The count starts at 0, so AddRef gives 1 and the Release at the end gives 0. The folder
    // pointers taken from the tree are not used after that.
    EXPECT_EQ(tree->AddRef(), 1);
    ASSERT_EQ(tree->Accounts.size(), 2u);
    EXPECT_EQ(tree->Accounts[0]->Directory, m_local + "/");
    EXPECT_EQ(tree->Accounts[0]->Name, "Local Folders");
    EXPECT_EQ(tree->Accounts[1]->Name, "anna@example.org");

    ASSERT_EQ(tree->GetRootFolderCount(), 2);
    // With the cache the IMAP root comes first, although prefs.js and the cache rows both begin
    // with the local account. Without a cache the order is that of prefs.js.
    TTBFolder* imap = tree->GetRootFolder(0);
    TTBFolder* local = tree->GetRootFolder(1);
    EXPECT_EQ(imap->GetName(), "anna@example.org");
    EXPECT_TRUE(imap->ServerFolder);
    ASSERT_EQ(imap->GetSubFolderCount(), 1);
    EXPECT_TRUE(imap->GetSubFolder(0)->ServerFolder);
    // INBOX has only a summary file on disk, so this flag cannot come from a mail file beside it.
    EXPECT_TRUE(imap->GetSubFolder(0)->OfflineCopy);

    EXPECT_EQ(local->GetName(), "Local Folders");
    EXPECT_FALSE(local->ServerFolder);
    // Archives (from its .sbd directory, with 2004), Inbox, Trash; no notes.txt.
    ASSERT_EQ(local->GetSubFolderCount(), 3);
    TTBFolder* archives = local->GetSubFolder(0);
    EXPECT_EQ(archives->Name, "Archives.sbd");
    EXPECT_EQ(archives->GetName(), "Archives");
    ASSERT_EQ(archives->GetSubFolderCount(), 1);
    // The path joins the shown names, without .sbd or .msf, from the account's name down.
    EXPECT_EQ(archives->GetSubFolder(0)->GetPath(), "Local Folders\\Archives\\2004");
    EXPECT_EQ(local->GetSubFolder(1)->FilePath, m_local + "/Inbox.msf");
    EXPECT_EQ(local->GetSubFolder(2)->GetName(), "Trash");

    // The lookup takes the file path without .msf and returns the tree's own object. It respects
    // case, so "inbox" finds nothing.
    EXPECT_EQ(tree->FindFolder(m_local + "/Archives.sbd/2004"), archives->GetSubFolder(0));
    EXPECT_EQ(tree->FindFolder(m_local + "/Inbox"), local->GetSubFolder(1));
    EXPECT_EQ(tree->FindFolder(m_local + "/inbox"), nullptr);
    EXPECT_EQ(tree->Release(), 0);
}

TEST_F(ThunderbirdTreeTest, WithoutAFolderCacheEveryAccountIsARoot) {
    TTBFolderTree tree(m_profile);
    ASSERT_EQ(tree.GetRootFolderCount(), 2);
    EXPECT_EQ(tree.GetRootFolder(0)->GetName(), "Local Folders");
    EXPECT_EQ(tree.GetRootFolder(0)->GetSubFolderCount(), 3);
    EXPECT_EQ(tree.GetRootFolder(1)->GetName(), "anna@example.org");
}

TEST_F(ThunderbirdTreeTest, ADamagedFolderCacheGivesNoRoots) {
    // A cache that is present but unreadable is not treated like a missing one: prefs.js still
    // lists two accounts, yet they do not become roots.
    File(".thunderbird/abc.default/panacea.dat", "<<<{{{[[[(((");
    TTBFolderTree tree(m_profile);
    EXPECT_EQ(tree.GetRootFolderCount(), 0);
}

class EudoraTest : public MailHomeTest {
protected:
    // Sets the command line that the Eudora functions read. The key is not in the new store, so
    // OpenKey is told to create it; a later call replaces the value, as the version test does for
    // each row.
    void SetCommandLine(const std::string& commandLine) {
        Zem::TZemRegistry registry(platform::registry::HKEY_CURRENT_USER,
                                   platform::registry::KEY_ALL_ACCESS);
        registry.OpenKey("\\Software\\Qualcomm\\Eudora\\CommandLine", true);
        registry.WriteString("current", commandLine);
    }
    // A program file of the fixtures, copied into a folder whose name holds a blank.
    std::string Program(const std::string& fixture) {
        // The blank in the folder name makes the quotes around the program in the command line
        // necessary.
        const std::string folder = Folder("Program Files");
        const std::string path = folder + "/" + fixture;
        // The macro must be a string literal, since it is joined to "/" at compile time. A fixture
        // that cannot be opened leaves an empty program file and no error here.
        std::ifstream in(std::string(VREL_EUDORA_PROGRAMS "/") + fixture, std::ios::binary);
        std::ofstream(path, std::ios::binary) << in.rdbuf();
        return path;
    }
};

TEST_F(EudoraTest, AbsentWithoutItsConfigurationKey) {
    EXPECT_EQ(GetEudoraCommandLine(), "");
    EXPECT_FALSE(IsEudoraInstalled());
    EXPECT_FALSE(IsEudoraAvailable());
    // The questions above answer with empty text or false; calls that need an installation or an
    // existing mail folder throw instead.
    EXPECT_THROW(RequireEudoraMailFolder(), EEudoraNotFound);
    EXPECT_THROW(IsEudoraVersionAtLeast(5), EEudoraNotFound);
    EXPECT_THROW(GetEudoraMailFolder(m_home + "/nothing"), EEudoraNotFound);
}

TEST_F(EudoraTest, TheKeyNamesTheMailFolderAndItsTree) {
    const std::string mail = Folder("Eudora Mail");
    File("Eudora Mail/In.mbx", "");
    File("Eudora Mail/Work.fol/Projects.mbx", "");
    File("Eudora Mail/Work.fol/Old.fol/2003.mbx", "");
    // Only .fol directories count as folders, so this one and the mailbox in it must stay out of
    // the tree, as must readme.txt.
    Folder("Eudora Mail/Plain folder");
    File("Eudora Mail/Plain folder/Hidden.mbx", "");
    File("Eudora Mail/readme.txt", "");
    const std::string program = Program("Eudora-6.2.exe");
    SetCommandLine("\"" + program + "\" \"" + mail + "\"");
    EXPECT_EQ(GetEudoraProgramPath(), program);
    EXPECT_EQ(GetEudoraDetectedMailFolder(), mail + "/");
    EXPECT_TRUE(IsEudoraInstalled());
    EXPECT_TRUE(IsEudoraAvailable());
    EXPECT_EQ(GetEudoraMailFolder(""), mail + "/");
    const std::string configured = Folder("Configured");
    // A configured folder that exists wins over the one in the registry.
    EXPECT_EQ(GetEudoraMailFolder(configured), configured + "/");
    // Attach is not created by the test, so the path is given without the folder being there.
    EXPECT_EQ(GetEudoraAttachmentFolder(mail), mail + "/Attach/");

    auto* tree = new TEudoraFolderTree(GetEudoraMailFolder(""));
    tree->AddRef();
    ASSERT_EQ(tree->GetRootFolderCount(), 1);
    TEudoraFolder* root = tree->GetRootFolder(0);
    EXPECT_EQ(root->GetName(), "Eudora Mail");
    ASSERT_EQ(root->GetSubFolderCount(), 2);
    EXPECT_EQ(root->GetSubFolder(0)->GetName(), "In");
    TEudoraFolder* work = root->GetSubFolder(1);
    EXPECT_EQ(work->GetName(), "Work");
    // Old is a directory and Projects a mailbox, while in the root the mailbox In precedes the
    // directory Work: the order follows the names, not the kind.
    ASSERT_EQ(work->GetSubFolderCount(), 2);
    EXPECT_EQ(work->GetSubFolder(0)->GetPath(), "Eudora Mail\\Work\\Old");
    EXPECT_EQ(work->GetSubFolder(0)->GetSubFolderCount(), 1);
    EXPECT_EQ(tree->FindFolder(mail + "/Work.fol/Projects.mbx"), work->GetSubFolder(1));
    EXPECT_EQ(tree->FindFolder(mail + "/work.fol/Projects.mbx"), nullptr);
    tree->Release();
}

// The program's version decides: 5 and later are read, older ones and programs without a
// version are not; a command line whose program is missing is no installation.
TEST_F(EudoraTest, TheProgramsVersionDecidesWhetherEudoraIsAvailable) {
    const std::string mail = Folder("Eudora Mail");
    struct Case {
        const char* program;
        std::int32_t major;
        bool atLeast;
        bool available;
    };
    // The two answers are separate. Version 4.3 is at least 4 but still not available, and 6.2 is
    // not at least 7 but is available. Without a version, even 0 is not reached.
    const Case cases[] = {
        {"Eudora-4.3.exe", 5, false, false},  {"Eudora-4.3.exe", 4, true, false},
        {"Eudora-5.0.exe", 5, true, true},    {"Eudora-6.2.exe", 5, true, true},
        {"Eudora-6.2.exe", 6, true, true},    {"Eudora-6.2.exe", 7, false, true},
        {"Eudora-none.exe", 0, false, false},
    };
    for (const Case& c : cases) {
        SetCommandLine("\"" + Program(c.program) + "\" \"" + mail + "\"");
        EXPECT_TRUE(IsEudoraInstalled()) << c.program;
        EXPECT_EQ(IsEudoraVersionAtLeast(c.major), c.atLeast) << c.program << " " << c.major;
        EXPECT_EQ(IsEudoraAvailable(), c.available) << c.program;
    }
    // Only the program is missing here. The version question therefore throws, while the mail
    // folder is still taken from the second part of the command line.
    SetCommandLine("\"" + m_home + "/Program Files/Gone.exe\" \"" + mail + "\"");
    EXPECT_FALSE(IsEudoraInstalled());
    EXPECT_FALSE(IsEudoraAvailable());
    EXPECT_THROW(IsEudoraVersionAtLeast(5), EEudoraNotFound);
    EXPECT_EQ(GetEudoraMailFolder(""), mail + "/");
}

}  // namespace
}  // namespace Readers
