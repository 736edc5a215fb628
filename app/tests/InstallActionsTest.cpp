/*
 * Checks what installing, uninstalling and activating leave behind in the registry, the file
 * system and the requests sent to the update server. The tests work in the configuration folders
 * of ConfigTest, call one action or a pair that undoes itself, and then read the result back
 * through a registry object or the file system. The activation test runs against a local HTTP
 * server that a branding file names as the update address. The last test takes the session bus
 * address away and expects the toolbar calls to return false.
 */
#include "app/InstallActions.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "Zem/ZemRegistry.h"
#include "app/AppUpdates.h"
#include "app/IntegrationInstaller.h"
#include "appconfig/AppConfig.h"
#include "appconfig/Branding.h"
#include "appconfig/InstallId.h"
#include "configtest/ConfigTestFolder.h"
#include "servicestest/LoopbackHttpServer.h"

namespace App {
namespace {

namespace fs = std::filesystem;
namespace reg = platform::registry;

// The configuration home of the test's settings sandbox takes the autostart entry.
using InstallActionsTest = testing::ConfigTest;

TEST_F(InstallActionsTest, AppPathsAndTheAutostartEntryComeAndGo) {
    const std::string program = "/opt/tds/bin/TalvorenDesktopSearch";
    RegisterAppPaths(program);
    RegisterInstallation(program);
    {
        // The block closes this registry object before the key is removed below.
        Zem::TZemRegistry registry(reg::HKEY_LOCAL_MACHINE, reg::KEY_READ);
        ASSERT_TRUE(registry.TryOpenKey("\\" + AppPathsKey(program)));
        EXPECT_EQ(registry.ReadString(""), program);
        EXPECT_EQ(registry.ReadString("Path"), program);
    }
    const std::string entry = m_root + "config/autostart/Talvoren Desktop Search.desktop";
    EXPECT_TRUE(fs::exists(entry));
    EXPECT_TRUE(GetAppConfig().UserSection().GetBoolean(UserKeys::AppUninstalled));
    UnregisterAppPaths(program);
    MarkUninstalled();
    // Opened anew after the removal, so the lookup does not lean on a key opened earlier.
    Zem::TZemRegistry registry(reg::HKEY_LOCAL_MACHINE, reg::KEY_READ);
    EXPECT_FALSE(registry.TryOpenKey("\\" + AppPathsKey(program)));
    EXPECT_FALSE(fs::exists(entry));
}

TEST_F(InstallActionsTest, NoAutostartEntryWhenRunAtStartupIsOff) {
    // Must be set before RegisterInstallation, which decides by it whether to write the entry. The
    // test above leaves the option alone and gets one.
    GetAppConfig().UserSection().SetBoolean(UserKeys::RunAtStartup, false);
    RegisterInstallation("/opt/tds/bin/TalvorenDesktopSearch");
    EXPECT_FALSE(fs::exists(m_root + "config/autostart/Talvoren Desktop Search.desktop"));
}

TEST_F(InstallActionsTest, OldChunkFoldersGoUpToTheFirstMissingNumber) {
    const std::string index = GetIndexFolder();
    // Chunk1 is missing on purpose. The deletion counts up from 0, removes Chunk0 with the file in
    // its subfolder, finds no Chunk1 and stops, so Chunk2 stays.
    for (const char* name : {"Chunk0/sub", "Chunk2"}) {
        fs::create_directories(index + name);
    }
    std::ofstream(index + "Chunk0/sub/file") << "x";
    DeleteOldChunkFolders();
    EXPECT_FALSE(fs::exists(index + "Chunk0"));
    EXPECT_TRUE(fs::exists(index + "Chunk2"));
}

TEST_F(InstallActionsTest, DeletingTheUserFilesKeepsAParentThatHoldsMore) {
    // Kept in a variable, so that the check after the deletion looks at the same path as before
    // it.
    const std::string data = GetUserDataFolder();
    fs::create_directories(GetIndexFolder());
    std::ofstream(data + "Operations.dat") << "q";
    // Lies outside the data folder, so it must outlive the deletion.
    std::ofstream(m_dataHome + "other-program-file") << "keep";
    DeleteUserFiles();
    EXPECT_FALSE(fs::exists(data));
    EXPECT_TRUE(fs::exists(m_dataHome + "other-program-file"));
}

TEST_F(InstallActionsTest, OldDisplayLayoutValuesGo) {
    {
        Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
        registry.OpenKey("\\" + GetBaseRegistryKey(), true);
        registry.WriteString("DisplayLayoutEmailSearchFrame", "x");
        // A value under the same key with an unrelated name: it shows that the values are picked
        // by name and the key itself is not dropped.
        registry.WriteString("Keep", "y");
    }
    DeleteOldDisplayLayoutValues();
    Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_READ);
    ASSERT_TRUE(registry.TryOpenKey("\\" + GetBaseRegistryKey()));
    EXPECT_FALSE(registry.ValueExists("DisplayLayoutEmailSearchFrame"));
    EXPECT_TRUE(registry.ValueExists("Keep"));
}

// The activate command sends the activation report once: its forced update check asks the
// brand's update server with the install id and without the system fields, and the command
// returns only once that request was answered.
TEST_F(InstallActionsTest, TheActivateCommandSendsTheActivationReportOnce) {
    // Declared before the server, so the mutex and the list outlive it and its handler, which uses
    // both by reference.
    std::mutex mutex;
    std::vector<std::string> requests;
    Services::testing::LoopbackHttpServer server(
        [&](const Services::testing::Request& request, Services::testing::Connection& c) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                requests.push_back(request.target);
            }
            // The report counts as sent even when the answer is 404 with an empty body:
            // UserActivated is expected to be 1 below.
            c.Send(Services::testing::Response(404, ""));
        });
    // Sends the update check to the local server. This has to be in place before the first
    // SendActivationReport.
    WriteBrandingFile("branding.ini", "[Application]\nSUDAddress=" + server.Url("/") + "\n");
    SetBrandingFolderForTesting(m_branding);
    Zem::TZemRegistry user(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
    user.OpenKey(GetBaseRegistryKey(), true);
    // The id has to exist before it is read, since the request is searched for it.
    EnsureInstallID();
    const std::string installId = GetInstallID();
    // The reporter of an earlier test knew another registry.
    FreeSoftwareUpdaterCtrl();

    SendActivationReport();
    {
        std::lock_guard<std::mutex> lock(mutex);
        ASSERT_EQ(requests.size(), 1u) << ::testing::PrintToString(requests);
        // rfind with position 0 tests for a prefix. The "&" on both sides of the m parameter below
        // makes sure that the whole id was sent, not just its beginning.
        EXPECT_EQ(requests[0].rfind("/sud.aspx?v=", 0), 0u) << requests[0];
        EXPECT_NE(requests[0].find("&m=" + installId + "&"), std::string::npos) << requests[0];
        EXPECT_EQ(requests[0].find("osp="), std::string::npos) << requests[0];
    }
    // Starts at 0, so a failed read cannot pass for an activated user.
    std::int32_t activated = 0;
    Zem::TZemRegistry check(reg::HKEY_CURRENT_USER, reg::KEY_READ);
    ASSERT_TRUE(check.TryOpenKey(GetBaseRegistryKey()));
    EXPECT_TRUE(check.TryReadInteger("UserActivated", activated));
    EXPECT_EQ(activated, 1);

    // Once activated, the command sends nothing more.
    SendActivationReport();
    // Still one request in total after two calls. The lock is declared last and so is released
    // before the server is destroyed.
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(requests.size(), 1u);
}

// Without a session bus the toolbar notices go nowhere, no band is taken as shown, and nothing
// waits or fails (the options' OK and the history's clear link go on as before).
TEST_F(InstallActionsTest, WithoutASessionBusTheToolbarNoticesGoNowhere) {
    const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // A copy, because the pointer from getenv may not survive unsetenv. The variable is put back
    // only if it was set, as an empty value would differ from none.
    const std::string keep = saved != nullptr ? saved : "";
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_FALSE(FindTaskbandToolbarWindow());
    EXPECT_FALSE(NotifyToolbarsSettingsChanged());
    EXPECT_FALSE(NotifyToolbarsHistoryCleared());
    EXPECT_FALSE(NotifyTaskbandSettingsChanged());
    EXPECT_FALSE(CloseTaskbandWindow());
    if (saved != nullptr) {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", keep.c_str(), 1);
    }
}

}  // namespace
}  // namespace App
