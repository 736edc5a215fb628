#include "platform/AutostartEntry.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "vreltest/TempFolder.h"

namespace platform {
namespace {

class AutostartEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = std::make_unique<vreltest::TempFolder>("autostart");
        m_root = m_folder->Path() + "/";
        ::setenv("XDG_CONFIG_HOME", (m_root + "user").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (m_root + "system:/etc/xdg").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_CONFIG_DIRS");
        m_folder.reset();
    }
    static std::string Read(const std::string& path) {
        std::ifstream file(path);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    std::unique_ptr<vreltest::TempFolder> m_folder;
    std::string m_root;
};

TEST_F(AutostartEntryTest, WritesAndRemovesTheDesktopEntry) {
    EXPECT_EQ(AutostartFolder(false), m_root + "user/autostart/");
    EXPECT_EQ(AutostartFolder(true), m_root + "system/autostart/");
    ASSERT_EQ(WriteAutostartEntry("Search", "\"/opt/search/run\" tray 100%", false), 0u);
    EXPECT_EQ(Read(m_root + "user/autostart/Search.desktop"),
              "[Desktop Entry]\nType=Application\nName=Search\nExec=\"/opt/search/run\" tray "
              "100%%\nX-GNOME-Autostart-enabled=true\n");
    ASSERT_EQ(WriteAutostartEntry("Search", "run", true), 0u);
    EXPECT_TRUE(std::filesystem::exists(m_root + "system/autostart/Search.desktop"));
    EXPECT_EQ(RemoveAutostartEntry("Search", false), 0u);
    EXPECT_FALSE(std::filesystem::exists(m_root + "user/autostart/Search.desktop"));
    EXPECT_EQ(RemoveAutostartEntry("Search", false), 2u);
}

TEST_F(AutostartEntryTest, RefusesNamesAndLinesThatWouldEscape) {
    EXPECT_EQ(WriteAutostartEntry("../evil", "run", false), 123u);
    EXPECT_EQ(WriteAutostartEntry("..", "run", false), 123u);
    EXPECT_EQ(WriteAutostartEntry("", "run", false), 123u);
    EXPECT_EQ(WriteAutostartEntry("ok", "run\nHidden=true", false), 87u);
    EXPECT_EQ(RemoveAutostartEntry("a/b", false), 123u);
    EXPECT_FALSE(std::filesystem::exists(m_root + "user/autostart/ok.desktop"));
}

}  // namespace
}  // namespace platform
