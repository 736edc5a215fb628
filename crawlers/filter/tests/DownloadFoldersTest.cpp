#include "crawlers/filter/DownloadFolders.h"

#include <gtest/gtest.h>

#include "FilterTestSupport.h"

namespace {

using Crawlers::TFolderList;
namespace reg = platform::registry;

TEST(NormalizeFolderPathTest, DotSegmentsGoAndNamesThatBeginWithADotStay) {
    const struct {
        const char* path;
        const char* normalized;
    } rows[] = {
        {"/home/a/./b", "/home/a/b"},
        {"/home/a/x/../b/", "/home/a/b/"},
        {"/home/a/x/y/../../b", "/home/a/b"},
        {"\\home\\a\\.\\b", "/home/a/b"},
        {"/home/a/../../..", "/"},
        // A hidden folder is a name, not a "." segment.
        {"/home/a/.local/share/dl/", "/home/a/.local/share/dl/"},
        {"/home/a/..hidden/x", "/home/a/..hidden/x"},
        {"/home/a/b.", "/home/a/b."},
    };
    for (const auto& row : rows) {
        std::string normalized;
        Crawlers::NormalizeFolderPath(row.path, normalized);
        EXPECT_EQ(normalized, row.normalized) << row.path;
    }
}

class DownloadFoldersTest : public FilterTest::FilterWorld {};

TEST_F(DownloadFoldersTest, AbsentProgramsFindNothing) {
    TFolderList folders;
    for (auto discover : {Crawlers::GetKazaaDownloadFolders, Crawlers::GetEMuleIncomingFolders,
                          Crawlers::GetMovieMakerFolders, Crawlers::GetGoZillaDownloadFolders,
                          Crawlers::GetMsnMessengerReceiveFolders, Crawlers::GetAimUserFolders,
                          Crawlers::GetIcqLiteFolders, Crawlers::GetAimTalkFolders,
                          Crawlers::GetYahooMessengerFolders, Crawlers::GetDivXMovieFolders,
                          Crawlers::GetIEDownloadFolders, Crawlers::GetMircDownloadFolders}) {
        discover(folders);
    }
    EXPECT_TRUE(folders.empty());
}

TEST_F(DownloadFoldersTest, OnlyExistingFoldersOnAFixedDiskBelowItsRootAreFound) {
    const std::string shared = Folder("p2p/shared");
    const std::string usb = Folder("usb/incoming");
    const std::string net = Folder("net/incoming");
    const struct {
        std::string stored;
        std::string found;  // empty: nothing
    } rows[] = {
        {m_root + "p2p/x/../shared", shared},  // normalised
        {m_root + "p2p/./shared/", shared},
        {m_root + "p2p/missing", ""},
        {usb, ""},             // removable
        {net, ""},             // network
        {m_root, ""},          // the drive's root
        {"relative/dir", ""},  // not absolute
        {"/media/usb/x", ""},
    };
    for (const auto& row : rows) {
        WriteValue(reg::HKEY_CURRENT_USER, "\\Software\\Kazaa\\LocalContent", "DownloadDir",
                   row.stored);
        TFolderList folders;
        Crawlers::GetKazaaDownloadFolders(folders);
        if (row.found.empty()) {
            EXPECT_TRUE(folders.empty()) << row.stored;
        } else {
            EXPECT_EQ(folders, TFolderList{row.found}) << row.stored;
        }
    }
}

TEST_F(DownloadFoldersTest, MessengerFolderStoredAsWideTextIsRead) {
    const std::string received = Folder("received");
    std::string wide;
    for (char c : received) {
        wide.push_back(c);
        wide.push_back('\0');
    }
    wide += std::string(2, '\0');
    Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, 0xF003F);
    registry.OpenKey("\\Software\\Microsoft\\MSNMessenger", true);
    registry.PutData("FtReceiveFolder", wide.data(), Zem::TRegistryValueType::rtBinary,
                     static_cast<std::uint32_t>(wide.size()));
    TFolderList folders;
    Crawlers::GetMsnMessengerReceiveFolders(folders);
    EXPECT_EQ(folders, TFolderList{received});
}

TEST_F(DownloadFoldersTest, MessengerUsersAndOwnersAreEachRead) {
    const std::string one = Folder("aim/one");
    const std::string two = Folder("aim/two");
    const std::string users =
        "\\Software\\America Online\\AOL Instant Messenger (TM)\\CurrentVersion\\Users";
    WriteValue(reg::HKEY_CURRENT_USER, users + "\\alice\\XFer", "DirDownload", one);
    WriteValue(reg::HKEY_CURRENT_USER, users + "\\bob\\XFer", "DirFileLib", two);
    TFolderList folders;
    Crawlers::GetAimUserFolders(folders);
    EXPECT_EQ(folders, (TFolderList{one, two}));
    const std::string icq = Folder("icq");
    WriteValue(reg::HKEY_CURRENT_USER, "\\Software\\Mirabilis\\ICQ\\NewOwners\\123\\ICQLite",
               "SaveFilePath", icq);
    folders.clear();
    Crawlers::GetIcqLiteFolders(folders);
    EXPECT_EQ(folders, TFolderList{icq});
}

TEST_F(DownloadFoldersTest, ChatProgramExtensionFoldersRelativeToItsFolder) {
    const std::string program = Folder("mirc");
    const std::string sounds = Folder("mirc/sounds");
    const std::string absolute = Folder("elsewhere");
    std::ofstream(program + "mirc") << "";
    std::ofstream(program + "mirc.ini") << "[extensions]\nn0=*.wav,*.mid EXTDIR:sounds\n"
                                        << "n1=*.txt\nn2=*.jpg EXTDIR:" << absolute << "\n"
                                        << "n4=*.zip EXTDIR:" << program << "\n";
    WriteValue(reg::HKEY_CLASSES_ROOT, "\\ChatFile\\shell\\open\\command", "",
               "\"" + program + "mirc\" -noconnect %1");
    TFolderList folders;
    Crawlers::GetMircDownloadFolders(folders);
    // n3 is missing: the count stops there.
    EXPECT_EQ(folders, (TFolderList{sounds, absolute}));
}

TEST_F(DownloadFoldersTest, FileSharingIncomingFolderFromItsPreferences) {
    const std::string program = Folder("emule");
    const std::string incoming = Folder("emule/Incoming");
    std::filesystem::create_directories(program + "config");
    std::ofstream(program + "config/preferences.ini")
        << "[eMule]\nIncomingDir=" << incoming << "\n";
    WriteValue(reg::HKEY_CLASSES_ROOT, "\\ed2k\\shell\\open\\command", "",
               program + "emule \"%1\"");
    TFolderList folders;
    Crawlers::GetEMuleIncomingFolders(folders);
    EXPECT_EQ(folders, TFolderList{incoming});
}

TEST_F(DownloadFoldersTest, UserDownloadFolderWhenItExists) {
    TFolderList folders;
    Crawlers::GetUserDownloadFolders(folders);
    EXPECT_EQ(folders, TFolderList{m_home + "Downloads/"});
    std::filesystem::remove_all(m_home + "Downloads");
    folders.clear();
    Crawlers::GetUserDownloadFolders(folders);
    EXPECT_TRUE(folders.empty());
}

TEST_F(DownloadFoldersTest, MountKindsComeFromTheTable) {
    using Crawlers::TDriveType;
    EXPECT_EQ(Crawlers::DriveTypeOf("ext4", "/"), TDriveType::dtFixed);
    EXPECT_EQ(Crawlers::DriveTypeOf("vfat", "/media/usb/"), TDriveType::dtRemovable);
    EXPECT_EQ(Crawlers::DriveTypeOf("fuse.sshfs", "/mnt/x/"), TDriveType::dtRemote);
    EXPECT_EQ(Crawlers::DriveTypeOf("iso9660", "/media/cdrom/"), TDriveType::dtCdRom);
    EXPECT_EQ(Crawlers::DriveTypeOf("tmpfs", "/run/"), TDriveType::dtRamDisk);
    EXPECT_EQ(Crawlers::DriveTypeOf("proc", "/proc/"), TDriveType::dtUnknown);
    Crawlers::TMountPoint mount;
    ASSERT_TRUE(Crawlers::FindMountPoint(m_root + "usb/a/b", mount));
    EXPECT_EQ(mount.root, m_root + "usb/");
    EXPECT_EQ(mount.driveType, TDriveType::dtRemovable);
    EXPECT_FALSE(Crawlers::FindMountPoint("/elsewhere/x", mount));
    ASSERT_TRUE(Crawlers::FindMountPoint(m_root + "with space/x", mount));  // "\040" in the table
    EXPECT_EQ(mount.root, m_root + "with space/");
}

TEST(SystemMountTableTest, TheRootIsAMountPoint) {
    bool root = false;
    for (const Crawlers::TMountPoint& mount : Crawlers::ReadMountPoints()) {
        root = root || mount.root == "/";
    }
    EXPECT_TRUE(root);
}

}  // namespace
