// The crawler over a folder with files that only a plug-in reads: the text of the plug-in's
// event is searchable; a file the plug-in fails on keeps its name and path only.
#include "Zem/ZemRegistry.h"
#include "crawlers/FileIndexingOperation.h"
#include "crawlerstest/CrawlerTestSupport.h"
#include "plugins/GDSPluginBridge.h"
#include "readers/FileInfo.h"

namespace crawlers::plugins {
namespace {

constexpr char kClassID[] = "{6A1D3C52-0F43-4C1B-9E2A-5B7D8C9E0F11}";

class PluginCrawlTest : public Crawlers::testing::CrawlerTest {
protected:
    void SetUp() override {
        CrawlerTest::SetUp();
        Zem::TZemRegistry classes(platform::registry::HKEY_CLASSES_ROOT,
                                  platform::registry::KEY_ALL_ACCESS);
        classes.OpenKey(std::string("\\CLSID\\") + kClassID + "\\InprocServer32", true);
        classes.WriteString("", "libTextPlugin.so");
        TGDSPluginInfo info(kClassID, platform::registry::HKEY_CURRENT_USER, kGDSComponentsKey);
        info.Title = u"Notes";
        info.Enabled = true;
        info.Extensions = {u"note", u"txt"};
        info.Save();
        // The process-wide repository keeps its prototypes: the built-in text extractor came
        // first and keeps ".txt".
        static const int registered = RegisterGDSPlugins(
            Readers::GetFileInfoRepository(), true, VREL_TEST_PLUGIN_FOLDER, "\\Software\\Test");
        ASSERT_EQ(registered, 1);
    }
};

TEST_F(PluginCrawlTest, TextOfThePluginsEventIsIndexed) {
    WriteFile(m_tree + "meeting.note", "agenda quarterly\n");
    WriteFile(m_tree + "fail.note", "unreadable\n");
    WriteFile(m_tree + "plain.txt", "ordinary words\n");
    Queue(new Crawlers::TFolderIndexingOperation(m_tree));
    RunQueued();
    EXPECT_EQ(m_index->GetDocumentCount(), 3);
    EXPECT_EQ(Count("quarterly"), 1);
    EXPECT_EQ(Count("ordinary"), 1);
    EXPECT_EQ(Count("unreadable"), 0);
    const std::int32_t meeting = Find(m_tree + "meeting.note");
    const std::int32_t failed = Find(m_tree + "fail.note");
    ASSERT_NE(meeting, -1);
    ASSERT_NE(failed, -1);
    EXPECT_EQ(FieldText(meeting, Crawlers::Fields::kFileIndexedContent), "3");
    EXPECT_EQ(FieldText(failed, Crawlers::Fields::kFileIndexedContent), "1");
    EXPECT_EQ(FieldText(failed, Crawlers::Fields::kFileName), "fail");
}

}  // namespace
}  // namespace crawlers::plugins
