// The main window's files tab over the files search frame and a real index of fixture files,
// offscreen: the tab lists what the frame finds, through the window and through the automation.
#include "app/CategoryFrames.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "OffscreenWindowTest.h"
#include "FileIndexFixture.h"
#include "app/AutomationKernel.h"
#include "app/MainWindow.h"

namespace App {
namespace {

class CategoryFramesTest : public testing::OffscreenWindowTest {
protected:
    void SetUp() override {
        OffscreenWindowTest::SetUp();
        std::string pattern = ::testing::TempDir() + "app-frames-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        m_fixture.Open(m_root);
        m_fixture.Add({"notes/zebra plan.txt", "striped zebra plans", 19, 45000.0});
        m_fixture.Add({"notes/other.txt", "nothing striped here", 20, 45001.0});
        m_fixture.index->Commit();
        m_frames = std::make_unique<TCategoryFrames>(*m_fixture.index);
        m_frm = std::make_unique<TMainFrm>(TMainFrmServices{});
        m_frm->RegisterSearchFrames(SearchFramesInOrder());
        m_frm->Start(false);
    }
    void TearDown() override {
        m_frm.reset();
        m_frames.reset();
        m_fixture.index.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
        OffscreenWindowTest::TearDown();
    }

    std::string m_root;
    search::testing::FileIndexFixture m_fixture;
    std::unique_ptr<TCategoryFrames> m_frames;
    std::unique_ptr<TMainFrm> m_frm;
};

TEST_F(CategoryFramesTest, OnlyTheFilesCategoryHasAFrameOfItsOwn) {
    EXPECT_NE(m_frames->Create("files"), nullptr);
    for (const char* other : {"theweb", "emails", "music", "pictures", "videos", "contacts",
                              "favorites", "history"}) {
        EXPECT_EQ(m_frames->Create(other), nullptr) << other;
    }
}

TEST_F(CategoryFramesTest, ASearchInTheFilesTabListsTheMatchingFixtureFile) {
    // No placeholder search is installed: whatever the tab lists comes from the files frame.
    m_frm->ExecuteCommandLine({"files", "zebra"});
    ASSERT_EQ(m_frm->ActiveCategory(), "files");
    IResultFrame* frame = m_frm->FindResultFrame("files");
    ASSERT_NE(frame, nullptr);
    std::vector<std::string> locations;
    frame->ForEachResult([&locations](const TResultEntry& entry) {
        if (!entry.group) {
            locations.push_back(entry.location);
        }
        return true;
    });
    EXPECT_EQ(locations, std::vector<std::string>{m_fixture.PathOf("notes/zebra plan.txt")});
    // The window's files tab shows the frame's result.
    const std::vector<std::string> shown = m_frm->Window().Results(m_frm->ActiveCategoryIndex());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("zebra plan.txt"), std::string::npos) << shown[0];

    // Both files have the word; the automation reads the same frame.
    TQuorDesktopSearchKernel kernel(m_frm.get(), "/prog", nullptr);
    ASSERT_EQ(kernel.ExecuteSearch(tabFiles, "striped"), platform::S_OK);
    std::string xml;
    ASSERT_EQ(kernel.RetrieveXMLResults(tabFiles, 10, xml), platform::S_OK);
    EXPECT_NE(xml.find("<Title>zebra plan.txt</Title>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Title>other.txt</Title>"), std::string::npos) << xml;
    // A category without a frame of its own keeps its placeholder, which finds nothing here.
    ASSERT_EQ(kernel.ExecuteSearch(tabMusic, "zebra"), platform::S_OK);
    ASSERT_EQ(kernel.RetrieveXMLResults(tabMusic, 10, xml), platform::S_OK);
    EXPECT_EQ(xml.find("zebra plan"), std::string::npos) << xml;
}

}  // namespace
}  // namespace App
