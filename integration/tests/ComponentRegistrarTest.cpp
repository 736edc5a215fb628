#include "integration/ComponentRegistrar.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Zem/ZemRegistry.h"
#include "appconfig/Branding.h"
#include "configtest/ConfigTestFolder.h"
#include "integration/BandRegistration.h"
#include "plugins/GDSPluginBridge.h"

namespace Integration {
namespace {

namespace reg = platform::registry;

const std::string kRegistrar = std::string("\\CLSID\\") + kRegistrarClassId;

class ComponentRegistrarTest : public App::testing::ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        m_library = m_root + "bin/libTalvorenDesktopSearchIntegration.so";
        std::ofstream(m_library) << "library";
        m_other = m_root + "other-service.so";
        std::ofstream(m_other) << "service";
        SetLibraryPathForTesting(m_library);
    }
    void TearDown() override {
        SetLibraryPathForTesting(std::string());
        ConfigTest::TearDown();
    }
    static void SetBridge(bool enabled) {
        Zem::TZemRegistry user(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
        user.OpenKey("\\" + App::GetBaseRegistryKey(), true);
        user.WriteBool("UseGDSPluginBridge", enabled);
    }
    static void RecordServer(const std::string& file) {
        Zem::TZemRegistry classes(reg::HKEY_CLASSES_ROOT, reg::KEY_ALL_ACCESS);
        classes.OpenKey(kRegistrar + "\\InprocServer32", true);
        classes.WriteString("", file);
    }
    static std::string Server() {
        std::string file;
        return IsComServerRegistered(kRegistrarClassId, &file) ? file : std::string("<none>");
    }
    static bool ProgIdRecorded() {
        Zem::TZemRegistry classes(reg::HKEY_CLASSES_ROOT, reg::KEY_READ);
        return classes.KeyExists(std::string("\\") + kRegistrarProgId + "\\CLSID");
    }
    std::string m_library;
    std::string m_other;
};

TEST_F(ComponentRegistrarTest, TheRegistrarIsTakenOnlyWhenEnabledAndFree) {
    enum TServer { None, Ours, Other, OtherMissingFile };
    struct Case {
        const char* name;
        bool enabled;
        TServer before;
        bool doRegister;
        const char* after;  // "library", "other" or "<none>"
    };
    const Case cases[] = {
        {"disabled", false, None, true, "<none>"},
        {"enabled, free", true, None, true, "library"},
        {"enabled, the service's own", true, Other, true, "other"},
        {"enabled, a stale record", true, OtherMissingFile, true, "library"},
        {"enabled, ours again", true, Ours, true, "library"},
        {"uninstall ours", false, Ours, false, "<none>"},
        {"uninstall keeps the service's", true, Other, false, "other"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Zem::TZemRegistry classes(reg::HKEY_CLASSES_ROOT, reg::KEY_ALL_ACCESS);
        classes.DeleteKey("\\CLSID");
        classes.DeleteKey(std::string("\\") + kRegistrarProgId);
        SetBridge(row.enabled);
        if (row.before == Ours) {
            RecordServer(m_library);
        } else if (row.before == Other) {
            RecordServer(m_other);
        } else if (row.before == OtherMissingFile) {
            RecordServer(m_root + "gone.so");
        }
        EXPECT_EQ(UpdateComponentRegistrar(row.doRegister), 0);
        const std::string expected = std::string(row.after) == "library" ? m_library
                                     : std::string(row.after) == "other" ? m_other
                                                                         : std::string("<none>");
        EXPECT_EQ(Server(), expected);
        EXPECT_EQ(ProgIdRecorded(), expected == m_library);
        // The bridge's own class is there exactly while installed.
        EXPECT_EQ(IsComServerRegistered(kBridgeClassId), row.doRegister);
    }
}

TEST_F(ComponentRegistrarTest, ThePluginBridgeReachesTheBuiltLibrary) {
    const std::string library = m_root + "bin/libTalvorenDesktopSearchIntegration.so";
    std::filesystem::remove(library);
    std::filesystem::copy_file(VREL_INTEGRATION_LIBRARY, library);
    SetLibraryPathForTesting(std::string());
    // The library's own store: its settings folder under the test's configuration home.
    const std::string configHome = m_root + "config";
    ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    reg::SetStoreFolder(configHome + "/TalvorenDesktopSearch/");
    WriteBrandingFile("branding.ini",
                      "[ApplicationCore]\nBrandingIntegrationLibname=" + library + "\n");
    SetBridge(true);
    EXPECT_TRUE(crawlers::plugins::UpdateComponentRegistrar(true));
    EXPECT_EQ(Server(), library);
    EXPECT_TRUE(crawlers::plugins::UpdateComponentRegistrar(false));
    EXPECT_EQ(Server(), "<none>");
    ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace Integration
