/*
 * Runs the temporary-files clerk against real files, with its records in an ini file or in the
 * registry store. The clerk creates files and folders, notes their names under ActiveFiles and
 * ActiveFolders, and deletes them when it is destroyed. Initialize first removes what an earlier
 * run had recorded, and until it is called nothing is recorded or deleted. Forked children play
 * the runs that are killed or exit, and the parent inspects what they leave on disk.
 */
#include "Zem/TempFilesClerk.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "ScratchFolder.h"
#include "Zem/ConfigStorage.h"
#include "Zem/IniConfigStorage.h"
#include "Zem/SystemHelpers.h"

namespace Zem {
namespace {

bool Exists(const std::string& path) {
    struct stat st {};
    // Looks at a link itself and not at its target, so a link counts as present whatever it points
    // to.
    return ::lstat(path.c_str(), &st) == 0;
}

class TempFilesClerkTest : public ::testing::Test {
protected:
    // Directs the temporary folder into the scratch folder, so that no test touches the user's
    // real one.
    void SetUp() override { ::setenv("XDG_RUNTIME_DIR", m_folder.Path().c_str(), 1); }
    void TearDown() override { ::unsetenv("XDG_RUNTIME_DIR"); }
    // Each call opens a new storage over the same settings file. It is handed to Initialize and
    // not deleted by the tests.
    TBaseConfigStorageEx* Storage() { return new TIniFileConfigStorage(m_settings, "TempFiles"); }
    // Reads through a storage of its own, so it sees what has reached the file and not what the
    // clerk holds in memory. A missing key gives an empty string too.
    std::string Recorded(const std::string& key) {
        TIniFileConfigStorage storage(m_settings, "TempFiles");
        std::string value;
        storage.ReadString(key, value);
        return value;
    }
    Zem::testing::ScratchFolder m_folder;
    // Built from m_folder, which must therefore be declared before it.
    std::string m_settings = m_folder.Path() + "settings.ini";
};

TEST_F(TempFilesClerkTest, HandsOutRecordsAndCleansUpAtTheEnd) {
    std::string file;
    std::string withExt;
    std::string folder1;
    std::string folder2;
    std::string blank;
    {
        TTempFilesClerk clerk;
        clerk.Initialize(Storage());
        file = clerk.CreateTempFile("msg");
        withExt = clerk.CreateTempFileWithExt("att", ".pdf");
        folder1 = clerk.CreateTempFolder("Mail.parts");
        folder2 = clerk.CreateTempFolder("Mail.parts");
        blank = clerk.CreateTempFolder("  ");
        // A name already in use gets a number in front of its extension; a blank name becomes
        // "Default".
        EXPECT_EQ(folder2.substr(folder2.rfind('/') + 1), "Mail(1).parts");
        EXPECT_EQ(blank.substr(blank.rfind('/') + 1), "Default");
        // Makes the folder non-empty, so the clean-up has to delete its contents as well.
        std::ofstream(folder1 + "/inner.txt") << "x";
        EXPECT_TRUE(Exists(file));
        // The record is written while the clerk is still working. Were it written only at the end,
        // a killed run would leave no trace to clean up from.
        EXPECT_EQ(Recorded("ActiveFolders"), "Mail.parts|Mail(1).parts|Default");
        vcl::TStringList files;
        clerk.GetActiveFiles(files);
        EXPECT_EQ(files.GetCount(), 2);
        // Such a name would place a folder outside the temporary one, where the later clean-up
        // would delete it.
        EXPECT_THROW(clerk.CreateTempFolder("../escape"), ECouldNotCreateTempFolder);
        EXPECT_THROW(clerk.CreateTempFolder(".."), ECouldNotCreateTempFolder);
    }
    EXPECT_FALSE(Exists(file));
    EXPECT_FALSE(Exists(withExt));
    EXPECT_FALSE(Exists(folder1));
    EXPECT_FALSE(Exists(blank));
    EXPECT_EQ(Recorded("ActiveFiles"), "");
    EXPECT_EQ(Recorded("ActiveFolders"), "");
}

// A run that is killed leaves its files; the next initialisation removes them.
TEST_F(TempFilesClerkTest, RemovesWhatAKilledRunLeftBehind) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TTempFilesClerk clerk;
        clerk.Initialize(Storage());
        const std::string folder = clerk.CreateTempFolder("Killed");
        std::ofstream(folder + "/part.bin") << "data";
        clerk.CreateTempFile("kil");
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::string temp = GetTempFolder();
    // These checks come first because the later ones would also pass if the child had created
    // nothing.
    ASSERT_TRUE(Exists(temp + "Killed/part.bin"));
    const std::string leftFile = Recorded("ActiveFiles");
    ASSERT_FALSE(leftFile.empty());
    // The record holds a bare name, so the folder has to be put in front.
    ASSERT_TRUE(Exists(temp + leftFile));

    TTempFilesClerk clerk;
    clerk.Initialize(Storage());
    EXPECT_FALSE(Exists(temp + "Killed"));
    EXPECT_FALSE(Exists(temp + leftFile));
    EXPECT_EQ(Recorded("ActiveFiles"), "");
    EXPECT_EQ(Recorded("ActiveFolders"), "");
}

// The process-wide clerk over the registry cleans up when the program ends normally, while the
// registry store is still there.
TEST_F(TempFilesClerkTest, TheProcessWideClerkCleansUpAtExit) {
    const std::string marker = m_folder.Path() + "created";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Set before the clerk is first used, so its records go to the scratch folder. The parent
        // repeats this below, since a child's settings do not reach it.
        platform::registry::SetStoreFolder(m_folder.Path() + "registry");
        GetTempFilesClerk().Initialize(new TRegistryConfigStorage(
            platform::registry::HKEY_CURRENT_USER, true, "Software\\Zem\\TempFiles"));
        // The file carries the name to the parent, which shares no memory with the child. The
        // temporary stream is closed at the end of this statement, before the exit.
        std::ofstream(marker) << GetTempFilesClerk().CreateTempFile("end");
        // Runs the destructors of static objects, which the clean-up relies on; _exit would skip
        // them.
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(marker);
    std::string created;
    std::getline(in, created);
    ASSERT_FALSE(created.empty());
    EXPECT_FALSE(Exists(created));
    platform::registry::SetStoreFolder(m_folder.Path() + "registry");
    TRegistryConfigStorage storage(platform::registry::HKEY_CURRENT_USER, false,
                                   "Software\\Zem\\TempFiles");
    std::string recorded = "?";
    storage.ReadString("ActiveFiles", recorded);
    EXPECT_EQ(recorded, "?");  // written back empty, which is its default: removed
}

TEST_F(TempFilesClerkTest, RefusesNamesThatLeaveTheTemporaryFolder) {
    const std::string outside = m_folder.Path() + "precious";
    ::mkdir(outside.c_str(), 0700);
    std::ofstream(outside + "/keep.txt") << "x";
    const std::string temp = GetTempFolder();
    ::symlink(outside.c_str(), (temp + "link").c_str());
    {
        TIniFileConfigStorage storage(m_settings, "TempFiles");
        // Only "gone.tmp" is a plain name inside the folder. The others climb out of it, name the
        // folder itself or its parent, or are empty.
        storage.WriteString("ActiveFiles", "gone.tmp|../precious/keep.txt|.|..|");
        // Covers a relative way out, a link inside the folder that leads out, the dot names, an
        // empty name and an absolute path.
        storage.WriteString("ActiveFolders", "../precious|link|..|.||" + outside);
    }
    std::ofstream(temp + "gone.tmp") << "x";
    TTempFilesClerk clerk;
    clerk.Initialize(Storage());
    EXPECT_FALSE(Exists(temp + "gone.tmp"));
    EXPECT_TRUE(Exists(outside + "/keep.txt"));
    EXPECT_TRUE(Exists(temp + "link"));  // a link is never followed
    // Refused names are dropped from the record too, so the next start does not meet them again.
    EXPECT_EQ(Recorded("ActiveFiles"), "");
    EXPECT_EQ(Recorded("ActiveFolders"), "");
}

TEST_F(TempFilesClerkTest, AnUninitialisedClerkRecordsAndDeletesNothing) {
    TTempFilesClerk clerk;
    EXPECT_FALSE(clerk.IsInitialized());
    const std::string file = clerk.CreateTempFile("abc");
    vcl::TStringList files;
    clerk.GetActiveFiles(files);
    // One empty line: the list holds a single empty item, although a file was created.
    EXPECT_EQ(files.GetTextStr(), "\r\n");
    EXPECT_TRUE(Exists(file));
}

}  // namespace
}  // namespace Zem
