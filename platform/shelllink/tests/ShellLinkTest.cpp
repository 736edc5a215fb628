/*
 * Checks how link files resolve to a local path. The first test hands desktop-entry text straight
 * to the parser; the second puts symbolic links and plain files in a scratch folder and resolves
 * them by path. Both also look at the output string after a failed call, which has to come back
 * empty.
 */
#include "platform/ShellLink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "vreltest/TempFolder.h"

namespace {

TEST(ShellLinkTest, DesktopEntriesPointToLocalPaths) {
    struct Case {
        const char* text;
        bool found;
        const char* target;
    };
    // A file URL needs an empty host or localhost; %20 becomes a space while %00 is refused. An
    // absolute Exec gives the program without its arguments, and a bare name gives Path.
    const Case cases[] = {
        {"[Desktop Entry]\nType=Link\nURL=file:///home/u/My%20Report.pdf\n", true,
         "/home/u/My Report.pdf"},
        {"[Desktop Entry]\nType=Link\nURL=https://example.org/\n", false, ""},
        {"[Desktop Entry]\nType=Link\nURL=file://localhost/srv/a\n", true, "/srv/a"},
        {"[Desktop Entry]\nType=Application\nExec=/usr/bin/tool --x %f\n", true, "/usr/bin/tool"},
        {"[Desktop Entry]\nType=Application\nExec=tool\nPath=/opt/tool\n", true, "/opt/tool"},
        {"[Other]\nType=Link\nURL=file:///a\n", false, ""},
        {"[Desktop Entry]\nType=Link\nURL=file:///a%00b\n", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        // Starts non-empty, so a failing row passes only if the call clears it.
        std::string target = "x";
        EXPECT_EQ(platform::DesktopEntryTarget(c.text, target), c.found) << c.text;
        EXPECT_EQ(target, c.target) << c.text;
    }
}

TEST(ShellLinkTest, SymbolicLinksAndLinkFiles) {
    const vreltest::TempFolder scratch("vrel-link");
    const std::string& folder = scratch.Path();
    // The file target.txt is never made: a dangling link must still resolve, joined to the folder
    // of the link.
    std::filesystem::create_symlink("target.txt", folder + "/relative");
    std::filesystem::create_symlink("/etc/hostname", folder + "/absolute");
    std::ofstream(folder + "/entry.desktop") << "[Desktop Entry]\nType=Link\nURL=file:///tmp/x\n";
    std::ofstream(folder + "/plain.txt") << "text";
    std::string target;
    EXPECT_TRUE(platform::ReadShellLinkTarget(folder + "/relative", target));
    EXPECT_EQ(target, folder + "/target.txt");
    EXPECT_TRUE(platform::ReadShellLinkTarget(folder + "/absolute", target));
    EXPECT_EQ(target, "/etc/hostname");
    EXPECT_TRUE(platform::ReadShellLinkTarget(folder + "/entry.desktop", target));
    EXPECT_EQ(target, "/tmp/x");
    EXPECT_FALSE(platform::ReadShellLinkTarget(folder + "/plain.txt", target));
    EXPECT_FALSE(platform::ReadShellLinkTarget(folder + "/missing.lnk", target));
    EXPECT_EQ(target, "");
}

}  // namespace
