// The videos tab over an index of real clips (AVI, MP4 and ASF made by ffmpeg): what a search
// finds, the properties and rows of a clip, the detailed layout of a new user, the arrangements,
// the video player preview, the details and the tab's picture.
#include "search/categories/videos/VideosSearchFrame.h"

#include <gtest/gtest.h>

#include "MediaFrameTestBase.h"

namespace search::videos {
namespace {

using VideosSearchFrameTest = search::testing::MediaFrameTest<TVideosSearchFrm, TVideosViewItem>;

TEST(VideoFormatTest, DurationsAndDimensions) {
    const std::pair<std::int32_t, const char*> durations[] = {
        {59, "0:59"}, {3600, "1:00:00"}, {3725, "1:02:05"}, {0, "0:00"}, {-1, "n/a"}};
    for (const auto& [seconds, text] : durations) {
        EXPECT_EQ(FormatVideoDuration(seconds), text) << seconds;
    }
    struct TDims {
        std::int32_t width, height;
        const char* text;
    };
    const TDims dims[] = {{64, 48, "64x48"}, {0, 48, "n/a"}, {64, 0, "n/a"}, {-1, -1, "n/a"}};
    for (const TDims& d : dims) {
        EXPECT_EQ(FormatVideoDimensions(d.width, d.height), d.text) << d.width << "x" << d.height;
    }
}

class VideosIndexTest : public VideosSearchFrameTest {
protected:
    void AddClips() {
        fixture.AddMedia("clip.avi", "Videos/avi/holiday clip.avi", kVideosTopic, 45400.0);
        fixture.AddMedia("clip.mp4", "Videos/mp4/holiday clip.mp4", kVideosTopic, 45401.0);
        fixture.AddMedia("clip.wmv", "Videos/asf/holiday clip.wmv", kVideosTopic, 45402.0);
        // A song with the same word is no video.
        fixture.AddMedia("tone.ogg", "Music/holiday.ogg", 0, 45402.0);
        fixture.index->Commit();
    }
};

TEST_F(VideosIndexTest, TheClipsAreFoundWithTheirDurationsAndDimensions) {
    AddClips();
    MakeFrame();
    // A new user sees the detailed rows.
    EXPECT_EQ(frame->LayoutType(), TLayoutType::ltDetailed);
    SearchNow("holiday");
    EXPECT_EQ(frame->ResultCount(), 3);
    TVideosViewItem* avi = Find("holiday clip.avi");
    ASSERT_NE(avi, nullptr);
    TItemPropertyList props;
    avi->GetProperties(props);
    EXPECT_EQ(Property(props, "Type"), "videos");
    EXPECT_EQ(Property(props, "VideoName"), "holiday clip.avi");
    EXPECT_EQ(Property(props, "Duration"), "0:03");
    EXPECT_EQ(Property(props, "Dimensions"), "64x48");
    EXPECT_EQ(Property(props, "Folder"), fixture.PathOf("Videos/avi"));
    EXPECT_EQ(Property(props, "VideoSize"), avi->VideoSize());
    EXPECT_EQ(avi->SizeAndDimensions(), "64x48 - " + avi->VideoSize());
    std::string details2;
    avi->GetDetails2(details2);
    EXPECT_EQ(details2, "0:03  -  " + avi->VideoSize());
    ASSERT_NE(Find("holiday clip.wmv"), nullptr);
    EXPECT_EQ(Find("holiday clip.wmv")->Duration(), "0:03");
    ASSERT_NE(Find("holiday clip.mp4"), nullptr);
    EXPECT_EQ(Find("holiday clip.mp4")->Duration(), "0:04");

    // The tags the reader gave are searchable words of the clip.
    SearchNow("wmv author");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"[Folder: " + fixture.PathOf("Videos/asf") + "/]",
                                                 "holiday clip.wmv"}));
    std::string query;
    frame->BuildIndexQuery(query);
    EXPECT_NE(query.find("@Topic=\"2\""), std::string::npos) << query;
}

TEST_F(VideosIndexTest, ArrangementsAreFolderDateAndSizeOnly) {
    AddClips();
    MakeFrame();
    EXPECT_EQ(frame->SetArrangeBy(9), kArrangeByFolder);
    EXPECT_EQ(frame->SetArrangeBy(11), kArrangeByFolder);
    frame->ChangeArrangeBy(kArrangeBySize);
    SearchNow("holiday");
    // Every clip is under 100 KB: one size group.
    const std::vector<std::string> shown = Shown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].rfind("[Size: ", 0), 0u) << shown[0];
    frame->ChangeArrangeBy(kArrangeByDate);
    SearchNow("avi");
    ASSERT_FALSE(Shown().empty());
    EXPECT_EQ(Shown()[0].rfind("[Date: ", 0), 0u) << Shown()[0];
}

TEST_F(VideosIndexTest, TheSelectedClipPlaysInTheVideoPlayerAndShowsItsDetails) {
    AddClips();
    MakeFrame();
    SearchNow("holiday");
    std::int32_t row = -1;
    ASSERT_NE(Find("holiday clip.avi", &row), nullptr);
    Select(row);
    const std::string html = LastHtml();
    EXPECT_NE(html.find("<video"), std::string::npos) << html;
    EXPECT_NE(html.find("holiday%20clip.avi"), std::string::npos) << html;
    auto* details = dynamic_cast<TVideoDetailsFrm*>(frame->CurrentDetails());
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->TypeEdt().text, Find("holiday clip.avi")->VideoType());
    EXPECT_EQ(details->ModifiedEdt().text, Find("holiday clip.avi")->DateModified());
    EXPECT_EQ(details->DurationEdt().text, "0:03");
    EXPECT_EQ(details->DimensionsEdt().text, "64x48");
    SavePicture("videos-tab.png");
}

}  // namespace
}  // namespace search::videos
