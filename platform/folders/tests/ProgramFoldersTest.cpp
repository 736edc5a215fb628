/*
 * Checks the folder functions against the real file system, steering them through environment
 * variables. Each test makes a fresh base folder, points HOME or the XDG variables into it with
 * ScopedEnvironment, and checks the paths it gets back, which end with a slash. The environment is
 * shared by the whole process, so the variables go back to their old values when a test's locals
 * are destroyed, also after a failed ASSERT.
 */
#include "platform/ProgramFolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <fstream>

#include "vreltest/TempFolder.h"

namespace {

// Sets a variable for one scope. It keeps the name as a pointer, so the name must outlive the
// object, as a string literal does.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            // Copied before setenv, which may invalidate the text getenv returned.
            m_old = old;
            m_had = true;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        // A variable that was unset is removed again, since an empty one is a different state.
        if (m_had) {
            setenv(m_name, m_old.c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }

private:
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

// A folder no earlier run left behind, removed when the test program ends; with a trailing "/".
std::string FreshFolder(const std::string& name) {
    // A deque adds at its end without moving the folders already there.
    static std::deque<vreltest::TempFolder> folders;
    return folders.emplace_back(name).Path() + "/";
}

TEST(ProgramFolders, DataAndSettingsFoldersFollowXdgAndAreCreated) {
    const std::string base = FreshFolder("xdg");
    ScopedEnvironment data("XDG_DATA_HOME", base + "data");
    ScopedEnvironment config("XDG_CONFIG_HOME", base + "config");
    EXPECT_EQ(platform::UserDataFolder(), base + "data/TalvorenDesktopSearch/");
    EXPECT_EQ(platform::SettingsFolder(), base + "config/TalvorenDesktopSearch/");
    struct stat info;
    // The path alone would not prove that the folder was made.
    EXPECT_EQ(stat((base + "config/TalvorenDesktopSearch").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
}

TEST(ProgramFolders, RelativeXdgValuesAreIgnored) {
    const std::string home = FreshFolder("home");
    ScopedEnvironment homeVariable("HOME", home);
    ScopedEnvironment data("XDG_DATA_HOME", "relative/path");
    EXPECT_EQ(platform::UserDataFolder(), home + ".local/share/TalvorenDesktopSearch/");
    EXPECT_EQ(platform::DataHomeFolder(), home + ".local/share/");
}

TEST(ProgramFolders, TheDataHomeIsNotCreated) {
    const std::string base = FreshFolder("xdg-home");
    ScopedEnvironment data("XDG_DATA_HOME", base + "not-yet");
    EXPECT_EQ(platform::DataHomeFolder(), base + "not-yet/");
    struct stat info;
    EXPECT_NE(stat((base + "not-yet").c_str(), &info), 0);
}

TEST(ProgramFolders, PrivateTempFolderIsOursAndPrivate) {
    const std::string base = FreshFolder("runtime");
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", base);
    const std::string folder = platform::PrivateTempFolder();
    ASSERT_FALSE(folder.empty());
    struct stat info;
    ASSERT_EQ(lstat(folder.c_str(), &info), 0);
    // The mask drops the file type bits, leaving the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, geteuid());
    EXPECT_EQ(platform::PrivateTempFolder(), folder);  // the same one again
}

TEST(ProgramFolders, APlantedFolderThatIsNotPrivateIsRefused) {
    const std::string base = FreshFolder("planted");
    const std::string planted = base + "TalvorenDesktopSearch-" + std::to_string(geteuid());
    ASSERT_EQ(mkdir(planted.c_str(), 0777), 0);
    // The umask trims the mode given to mkdir, for example 0777 to 0755 under 022, so it is set
    // again.
    chmod(planted.c_str(), 0777);
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", base);
    const std::string folder = platform::PrivateTempFolder();
    EXPECT_NE(folder, planted + "/");
    EXPECT_FALSE(folder.empty());
}

TEST(ProgramFolders, ASymbolicLinkInThePlaceOfTheFolderIsNotFollowed) {
    const std::string base = FreshFolder("symlinked");
    const std::string target = base + "elsewhere";
    // The target is private and ours, so the link alone can be the reason for the refusal.
    ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
    const std::string name = base + "TalvorenDesktopSearch-" + std::to_string(geteuid());
    ASSERT_EQ(symlink(target.c_str(), name.c_str()), 0);
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", base);
    const std::string folder = platform::PrivateTempFolder();
    EXPECT_NE(folder, name + "/");
    EXPECT_FALSE(folder.empty());
}

TEST(ProgramFolders, UserFoldersFromUserDirsAndDefaults) {
    const std::string home = FreshFolder("userdirs");
    ScopedEnvironment homeVariable("HOME", home);
    ScopedEnvironment config("XDG_CONFIG_HOME", home + "cfg");
    platform::CreateFolders(home + "cfg/");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // first lookup.
    std::ofstream(home + "cfg/user-dirs.dirs") << "# comment\nXDG_MUSIC_DIR=\"$HOME/Tunes\"\n"
                                                  "XDG_PICTURES_DIR=\"/srv/pics\"\n";
    EXPECT_EQ(platform::XdgUserFolder("MUSIC"), home + "Tunes/");
    EXPECT_EQ(platform::XdgUserFolder("PICTURES"), "/srv/pics/");
    EXPECT_EQ(platform::XdgUserFolder("VIDEOS"), home + "Videos/");
    EXPECT_EQ(platform::XdgUserFolder("NOPE"), "");
}

}  // namespace
