// The program's start-up registration of indexing plug-ins: the plug-in folder setting (empty
// by default: none) and the bridge option decide whether the enabled plug-ins become extractors.
#include <gtest/gtest.h>

#include "Zem/ZemRegistry.h"
#include "app/FileCrawl.h"
#include "appconfig/AppConfig.h"
#include "configtest/ConfigTestFolder.h"
#include "plugins/GDSPluginInfo.h"
#include "readers/FileInfo.h"

namespace App {
namespace {

constexpr char kClassID[] = "{6A1D3C52-0F43-4C1B-9E2A-5B7D8C9E0F22}";

class PlugInStartTest : public testing::ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        Zem::TZemRegistry classes(platform::registry::HKEY_CLASSES_ROOT,
                                  platform::registry::KEY_ALL_ACCESS);
        classes.OpenKey(std::string("\\CLSID\\") + kClassID + "\\InprocServer32", true);
        classes.WriteString("", "libTextPlugin.so");
        crawlers::plugins::TGDSPluginInfo info(kClassID, platform::registry::HKEY_CURRENT_USER,
                                               crawlers::plugins::kGDSComponentsKey);
        info.Title = u"Notes";
        info.Enabled = true;
        info.Extensions = {u"note"};
        info.Save();
    }
};

TEST_F(PlugInStartTest, TheFolderSettingAndTheBridgeOptionDecide) {
    TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
    user.SetBoolean(UserKeys::UseGDSPluginBridge, true);
    {
        // No folder set: no plug-in, whatever is registered.
        Readers::TZemFileInfoRepository repository;
        EXPECT_EQ(PlugInFolder(), "");
        EXPECT_EQ(RegisterPlugInExtractors(repository), 0);
        EXPECT_EQ(repository.CreateFileInfo(".note"), nullptr);
    }
    user.WriteString(kPlugInFolderValue, VREL_TEST_PLUGIN_FOLDER, "");
    {
        Readers::TZemFileInfoRepository repository;
        EXPECT_EQ(RegisterPlugInExtractors(repository), 1);
        auto extractor = repository.CreateFileInfo(".note");
        ASSERT_NE(extractor, nullptr);
        EXPECT_EQ(extractor->ClassName(), "TZemFileInfoGDSPluginBridge");
    }
    user.SetBoolean(UserKeys::UseGDSPluginBridge, false);
    {
        Readers::TZemFileInfoRepository repository;
        EXPECT_EQ(RegisterPlugInExtractors(repository), 0);
    }
    // A folder without the plug-in's library: skipped, nothing registered.
    user.SetBoolean(UserKeys::UseGDSPluginBridge, true);
    user.WriteString(kPlugInFolderValue, m_root, "");
    {
        Readers::TZemFileInfoRepository repository;
        EXPECT_EQ(RegisterPlugInExtractors(repository), 0);
    }
}

}  // namespace
}  // namespace App
