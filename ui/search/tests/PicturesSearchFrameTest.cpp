// The pictures tab over an index of real pictures (JPEG with EXIF dates, camera and orientation,
// PNG, GIF, BMP and an icon, made by ImageMagick and exiftool): what a search finds, the size
// criterion, the properties, rows and arrangements of a picture, the thumbnails made for the
// rows on screen, the preview with its next and previous buttons, and the details.
#include "search/categories/pictures/PicturesSearchFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

#include "MediaFrameTestBase.h"
#include "gui/Screen.h"
#include "search/categories/pictures/PicturePreviewFrame.h"

namespace search::pictures {
namespace {

using PicturesSearchFrameTest =
    search::testing::MediaFrameTest<TPicturesSearchFrm, TPictureViewItem>;

TEST(PictureFormatTest, DimensionsAndTheSizeClause) {
    EXPECT_EQ(FormatPictureDimensions(640, 480), "640x480");
    EXPECT_EQ(FormatPictureDimensions(0, 480), "");
    EXPECT_EQ(FormatPictureDimensions(640, -1), "");
    const std::pair<std::int32_t, const char*> clauses[] = {
        {0, "q"},
        {1, "q AND (@PictureHeight<=100 OR @PictureWidth<=100)"},
        {2,
         "q AND ((@PictureHeight>100 AND @PictureHeight<=600) OR (@PictureWidth>100 AND "
         "@PictureWidth<=600))"},
        {3, "q AND (@PictureHeight>600 OR @PictureWidth>600)"},
        {4, "q"},
        {-1, "q"},
    };
    for (const auto& [entry, text] : clauses) {
        EXPECT_EQ(AddSizeClause("q", entry), text) << entry;
    }
}

TEST(PicturePreviewGeometryTest, JpegScaleAndFitting) {
    struct TScale {
        std::int32_t width, height, divisor;
    };
    // On a work area of 1024 x 768.
    const TScale scales[] = {{4000, 3000, 4}, {640, 480, 1}, {2000, 1500, 2},
                             {8000, 6000, 8}, {1, 1, 1},     {0, 0, 1}};
    for (const TScale& s : scales) {
        EXPECT_EQ(JpegScaleDivisor(s.width, s.height, 1024, 768), s.divisor)
            << s.width << "x" << s.height;
    }
    struct TFit {
        std::int32_t width, height, panelWidth, panelHeight;
        gui::TRect expected;
    };
    const TFit fits[] = {
        // Smaller than the panel: its own size, centred.
        {100, 50, 300, 200, gui::Bounds(100, 75, 100, 50)},
        // Wider: as wide as the panel.
        {600, 200, 300, 200, gui::Bounds(0, 50, 300, 100)},
        // Taller: as high as the panel.
        {200, 800, 300, 200, gui::Bounds(125, 0, 50, 200)},
        {0, 10, 300, 200, gui::TRect()},
    };
    for (const TFit& f : fits) {
        EXPECT_EQ(FitPicture(f.width, f.height, f.panelWidth, f.panelHeight), f.expected)
            << f.width << "x" << f.height;
    }
}

TEST_F(PicturesSearchFrameTest, TheToolbarFollowsTheHandlersAndTheImagePanelLeavesItsRoom) {
    TPicturePreviewFrm preview(environment, environment.PreviewThread());
    EXPECT_EQ(preview.PreviewDelay(), 500);
    preview.SetPanelSize(400, 300);
    EXPECT_FALSE(preview.ToolbarVisible());
    EXPECT_EQ(preview.ImagePanelRect(), gui::Bounds(0, 0, 400, 300));
    int next = 0;
    int previous = 0;
    preview.SetNextHandler([&next](TPreviewFrm&, vcl::TClass itemClass) {
        EXPECT_EQ(itemClass, TPictureViewItem::StaticClass());
        ++next;
    });
    EXPECT_TRUE(preview.ToolbarVisible());
    // The toolbar (22 high) at the bottom, centred, with 10 pixels above it.
    EXPECT_EQ(preview.ImagePanelRect(), gui::Bounds(0, 0, 400, 268));
    const gui::TRect toolbar = preview.ToolbarRect();
    EXPECT_EQ(toolbar.top, 278);
    EXPECT_EQ(toolbar.left, (400 - toolbar.Width()) / 2);
    preview.SetPreviousHandler([&previous](TPreviewFrm&, vcl::TClass) { ++previous; });
    preview.NextActionExecute();
    preview.PreviousActionExecute();
    EXPECT_EQ(next, 1);
    EXPECT_EQ(previous, 1);
    // The buttons run them as their arrows point: the first (left, the back arrow) previous,
    // the second (right, the forward arrow) next; the arrows were the other way round.
    preview.Toolbar().GetButton(0)->Click();
    EXPECT_EQ(previous, 2);
    EXPECT_EQ(preview.Toolbar().GetButton(0)->hint, "Previous picture");
    EXPECT_LT(preview.Toolbar().GetButton(0)->BoundsRect().left,
              preview.Toolbar().GetButton(1)->BoundsRect().left);
    preview.Toolbar().GetButton(1)->Click();
    EXPECT_EQ(preview.Toolbar().GetButton(1)->hint, "Next picture");
    EXPECT_EQ(next, 2);
    EXPECT_EQ(previous, 2);
    preview.SetNextHandler(nullptr);
    EXPECT_TRUE(preview.ToolbarVisible());
    preview.SetPreviousHandler(nullptr);
    EXPECT_FALSE(preview.ToolbarVisible());
    EXPECT_EQ(preview.ImagePanelRect(), gui::Bounds(0, 0, 400, 300));
    // Not a picture result: the no-preview text.
    auto other = std::make_shared<TViewItem>();
    preview.SetItem(other);
    EXPECT_EQ(preview.Caption(), "Loading preview...");
    const TPreviewStatus status = preview.StartPreview(other);
    EXPECT_EQ(status, kNotAPicture);
    preview.ShowPreviewStatus(other, status);
    EXPECT_EQ(preview.Caption(), "No preview available.");
    EXPECT_FALSE(preview.ImageVisible());
}

class PicturesIndexTest : public PicturesSearchFrameTest {
protected:
    void SetUp() override {
        PicturesSearchFrameTest::SetUp();
        const std::string names = m_root + "names.dat";
        const std::string index = m_root + "index.dat";
        const std::string data = m_root + "data.dat";
        for (const std::string& file : {names, index, data}) {
            std::ofstream(file, std::ios::binary);
        }
        toolkit::SetThumbnailCacheForTesting(
            std::make_unique<toolkit::TThumbnailCache>(names, index, data));
    }
    void TearDown() override {
        frame.reset();
        toolkit::SetThumbnailCacheForTesting(nullptr);
        PicturesSearchFrameTest::TearDown();
    }
    void AddPictures() {
        const std::pair<const char*, const char*> pictures[] = {
            {"beach.jpg", "Pictures/trip/holiday beach.jpg"},
            {"turned.jpg", "Pictures/trip/holiday turned.jpg"},
            {"tower.png", "Pictures/trip/holiday tower.png"},
            {"flags.gif", "Pictures/trip/holiday flags.gif"},
            {"square.bmp", "Pictures/other/holiday square.bmp"},
            {"badge.ico", "Pictures/other/holiday badge.ico"},
            {"broken.jpg", "Pictures/other/holiday broken.jpg"},
            {"tall.gif", "Pictures/other/holiday tall.gif"},
            {"small.jpg", "Pictures/other/holiday small.jpg"},
        };
        double date = 45400.0;
        for (const auto& [file, path] : pictures) {
            fixture.AddMedia(std::string("../pictures/") + file, path, kPicturesTopic, date);
            date += 1;
        }
        // A song with the same word is no picture.
        fixture.AddMedia("tone.ogg", "Music/holiday.ogg", 0, 45402.0);
        fixture.index->Commit();
    }
    std::vector<std::string> Titles() {
        std::vector<std::string> titles;
        for (const std::string& entry : Shown()) {
            if (entry.rfind("[", 0) != 0) {
                titles.push_back(entry);
            }
        }
        std::sort(titles.begin(), titles.end());
        return titles;
    }
    // Runs the event loop until the extractor's thread reported (it ends by itself).
    void WaitForThumbnail() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (frame->ThumbnailExtractor().Running() &&
               std::chrono::steady_clock::now() < deadline) {
            gui::ProcessEvents();
            std::this_thread::yield();
        }
        ASSERT_FALSE(frame->ThumbnailExtractor().Running());
    }
    std::vector<std::string> Ready() {
        std::vector<std::string> ready;
        toolkit::TCustomViewGroupedObjectList& list = frame->ResultFrm().List();
        for (std::int32_t i = 0; i < list.GetCount(); ++i) {
            auto* item =
                list.IsGroup(i) ? nullptr : dynamic_cast<TPictureViewItem*>(list.GetItem(i));
            if (item != nullptr && item->ThumbnailReady()) {
                ready.push_back(item->PictureName());
            }
        }
        return ready;
    }
};

TEST_F(PicturesIndexTest, ThePicturesAreFoundWithTheirDimensionsAndDates) {
    AddPictures();
    MakeFrame();
    // A new user sees the thumbnails.
    EXPECT_EQ(frame->LayoutType(), TLayoutType::ltDetailed);
    SearchNow("holiday");
    EXPECT_EQ(frame->ResultCount(), 9);
    TPictureViewItem* beach = Find("holiday beach.jpg");
    ASSERT_NE(beach, nullptr);
    TItemPropertyList props;
    beach->GetProperties(props);
    EXPECT_EQ(props.front().first, "Type");
    EXPECT_EQ(Property(props, "Type"), "pictures");
    EXPECT_EQ(Property(props, "PictureName"), "holiday beach.jpg");
    EXPECT_EQ(Property(props, "Folder"), fixture.PathOf("Pictures/trip"));
    EXPECT_EQ(Property(props, "PictureFormat"), "640x480");
    EXPECT_EQ(Property(props, "DateTaken"), "8/14/2021");
    EXPECT_EQ(Property(props, "PictureSize"), beach->PictureSize());
    EXPECT_EQ(Property(props, "PictureType"), beach->PictureType());
    EXPECT_FALSE(Property(props, "DateModified").empty());
    std::string details;
    beach->GetDetails1(details);
    EXPECT_EQ(details, fixture.PathOf("Pictures/trip"));
    beach->GetDetails2(details);
    EXPECT_EQ(details, beach->PictureSize());
    // The turned picture keeps the size its file states; a damaged one has none.
    ASSERT_NE(Find("holiday turned.jpg"), nullptr);
    EXPECT_EQ(Find("holiday turned.jpg")->PictureFormat(), "300x200");
    EXPECT_EQ(Find("holiday turned.jpg")->DateTaken(), "3/2/2019");
    ASSERT_NE(Find("holiday broken.jpg"), nullptr);
    EXPECT_EQ(Find("holiday broken.jpg")->PictureFormat(), "");
    std::string query;
    frame->BuildIndexQuery(query);
    EXPECT_NE(query.find("@Topic=\"1\""), std::string::npos) << query;
}

TEST_F(PicturesIndexTest, TheSizeCriterionCountsEitherSide) {
    AddPictures();
    MakeFrame();
    SearchNow("holiday");
    struct TRow {
        std::int32_t entry;
        std::vector<std::string> titles;
    };
    // The JPEG, GIF, PNG and BMP readers give dimensions (the icon has none); a picture whose
    // dimensions are stored as 0 (the damaged one) counts as small.
    const TRow rows[] = {
        // 50 x 800 is small and large; 120 x 90 is small and medium.
        {kSmallPictures,
         {"holiday broken.jpg", "holiday small.jpg", "holiday square.bmp", "holiday tall.gif",
          "holiday tower.png"}},
        {kMediumPictures,
         {"holiday beach.jpg", "holiday flags.gif", "holiday small.jpg", "holiday square.bmp",
          "holiday turned.jpg"}},
        {kLargePictures, {"holiday beach.jpg", "holiday tall.gif", "holiday tower.png"}},
    };
    for (const TRow& row : rows) {
        frame->SetSizeIndex(row.entry);
        EXPECT_FALSE(frame->SearchControlsAreEmpty());
        Settle();
        EXPECT_EQ(Titles(), row.titles) << row.entry;
    }
    frame->ResetSearchControls();
    EXPECT_EQ(frame->SizeIndex(), kAnySize);
}

TEST_F(PicturesIndexTest, ArrangementsAreFolderAndDateOnly) {
    AddPictures();
    MakeFrame();
    for (const std::int32_t code : {9, 10, 18, -3}) {
        EXPECT_EQ(frame->SetArrangeBy(code), kArrangeByFolder) << code;
    }
    SearchNow("holiday");
    ASSERT_FALSE(Shown().empty());
    EXPECT_EQ(Shown()[0].rfind("[Folder: ", 0), 0u) << Shown()[0];
    frame->ChangeArrangeBy(kArrangeByDate);
    // The beach and the copy of its first bytes (broken.jpg), whose EXIF description says
    // "Beach at noon" too: a group of each day.
    SearchNow("beach");
    ASSERT_EQ(Shown().size(), 4u);
    EXPECT_EQ(Shown()[0].rfind("[Date: ", 0), 0u) << Shown()[0];
    // The local date-time in ten-thousandths of a day, split into the low and high 32 bits.
    TPictureViewItem* beach = Find("holiday beach.jpg");
    ASSERT_NE(beach, nullptr);
    const std::int64_t key = static_cast<std::int64_t>(beach->GetSortedFieldInt2()) * 4294967296LL +
                             static_cast<std::uint32_t>(beach->GetSortedFieldInt());
    EXPECT_EQ(key, std::llround(Zem::UTCToLocalDateTime(45400.0) * 10000));
}

// Whether the list shows a pixel of the colour (the icon's red is exact: its file is lossless).
bool ListShows(TPicturesSearchFrm& frame, gui::TColor color) {
    gui::TBitmap list;
    frame.ResultFrm().CustomView().PaintTo(list);
    const auto rgb = static_cast<std::uint32_t>((color & 0xFF) << 16 | (color & 0xFF00) |
                                                ((color >> 16) & 0xFF));
    for (const std::uint32_t p : list.Pixels()) {
        if ((p & 0xFFFFFFu) == rgb) {
            return true;
        }
    }
    return false;
}

TEST_F(PicturesIndexTest, ThumbnailsAreMadeForTheRowsOnScreenOneAtATime) {
    AddPictures();
    MakeFrame();
    SearchNow("holiday");
    // Until its thumbnail is made, a row shows the loading picture.
    constexpr gui::TColor kIconRed = 0x2020C0;
    EXPECT_FALSE(ListShows(*frame, kIconRed));
    // The ticks of the search's settling asked for the first row's thumbnail.
    ASSERT_TRUE(frame->ThumbnailExtractor().Running());
    const std::string first = frame->ThumbnailUrl();
    WaitForThumbnail();
    ASSERT_EQ(Ready().size(), 1u);
    EXPECT_EQ(first.substr(first.rfind('/') + 1), Ready()[0]);
    // The next rows follow 50 ms apart until every row on screen has its thumbnail.
    for (int i = 0; i < 10 && frame->PictureRefreshTimer().Interval() == kThumbnailNext; ++i) {
        environment.Advance(kThumbnailNext);
        WaitForThumbnail();
    }
    EXPECT_EQ(frame->PictureRefreshTimer().Interval(), kThumbnailPause);
    EXPECT_GE(Ready().size(), 3u);
    // The row of the icon draws its thumbnail from the cache.
    const std::vector<std::string> ready = Ready();
    ASSERT_NE(std::find(ready.begin(), ready.end(), "holiday badge.ico"), ready.end());
    EXPECT_TRUE(ListShows(*frame, kIconRed));
    gui::TBitmap cached;
    EXPECT_TRUE(toolkit::ReadCachedThumbnail(first, cached));
    // A damaged picture is marked done too (its row keeps the loading picture) and not cached.
    SavePicture("pictures-thumbnails.png");

    // In the background, or in the list layout, nothing is asked.
    environment.inFront = false;
    SearchNow("holiday");
    environment.Advance(5000);
    EXPECT_FALSE(frame->ThumbnailExtractor().Running());
    environment.inFront = true;
    frame->SetLayoutType(TLayoutType::ltStandard);
    environment.Advance(5000);
    EXPECT_FALSE(frame->ThumbnailExtractor().Running());
}

// A tick remembered its entry even when Start refused (another extraction was running), so that
// extraction's report marked the wrong row ready and the remembered picture never got its own.
TEST_F(PicturesIndexTest, ATickThatCannotStartRemembersNothing) {
    AddPictures();
    MakeFrame();
    environment.inFront = false;
    SearchNow("holiday");
    environment.inFront = true;
    // Someone else's extraction runs when the tick comes.
    ASSERT_TRUE(frame->ThumbnailExtractor().Start(fixture.PathOf("Pictures/trip/holiday beach.jpg"),
                                                  100, 75));
    environment.Advance(1000);
    EXPECT_EQ(frame->ThumbnailIndex(), -1);
    EXPECT_EQ(frame->ThumbnailUrl(), "");
    WaitForThumbnail();
    EXPECT_TRUE(Ready().empty());
    // The next tick asks for the first row itself, and its report marks exactly that row.
    environment.Advance(kThumbnailPause);
    ASSERT_TRUE(frame->ThumbnailExtractor().Running());
    const std::string url = frame->ThumbnailUrl();
    WaitForThumbnail();
    ASSERT_EQ(Ready().size(), 1u);
    EXPECT_EQ(url.substr(url.rfind('/') + 1), Ready()[0]);
}

TEST_F(PicturesIndexTest, ThePreviewShowsThePictureWithNextAndPrevious) {
    AddPictures();
    MakeFrame();
    SearchNow("holiday");
    std::int32_t row = -1;
    ASSERT_NE(Find("holiday beach.jpg", &row), nullptr);
    Select(row);
    auto* preview = dynamic_cast<TPicturePreviewFrm*>(frame->CurrentPreview());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->PreviewDelay(), 500);
    EXPECT_TRUE(preview->ToolbarVisible());
    EXPECT_TRUE(preview->ImageVisible());
    EXPECT_EQ(preview->LoadedPicture().Width(), 640);
    // Fitted into the panel above the toolbar, never enlarged, centred.
    preview->SetPanelSize(320, 272);
    EXPECT_EQ(preview->ImageRect(), gui::Bounds(0, 0, 320, 240));
    preview->SetPanelSize(1000, 800);
    EXPECT_EQ(preview->ImageRect(), gui::Bounds(180, 144, 640, 480));
    // The sand is at the bottom of the scaled picture.
    preview->SetPanelSize(320, 272);
    const gui::TColor sand = preview->ShownImage().PixelColor(10, 230);
    const gui::TColor sky = preview->ShownImage().PixelColor(10, 10);
    EXPECT_NEAR(sand & 0xFF, 0xE8, 8);
    EXPECT_NEAR((sand >> 16) & 0xFF, 0x80, 8);
    EXPECT_NEAR((sky >> 16) & 0xFF, 0xD0, 8);
    // Next and previous step through the pictures.
    TViewItem* before = frame->GetSelectedItem();
    preview->NextActionExecute();
    environment.Advance(1000);
    EXPECT_NE(frame->GetSelectedItem(), before);
    preview->PreviousActionExecute();
    environment.Advance(1000);
    EXPECT_EQ(frame->GetSelectedItem(), before);
    SavePicture("pictures-tab.png");

    // The details of the picture.
    auto* details = dynamic_cast<TPictureDetailsFrm*>(frame->CurrentDetails());
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->DimensionsEdt().text, "640x480");
    EXPECT_EQ(details->SizeEdt().text, Find("holiday beach.jpg")->PictureSize());
    EXPECT_EQ(details->ModifiedEdt().text, Find("holiday beach.jpg")->DateModified());
    // The description and the camera the index holds (exiftool wrote them), and the date taken;
    // the frame is high enough for their line.
    const std::string description = details->DescriptionEdt().text;
    for (const char* part : {"Beach at noon", "Fixture Optics", "FX"}) {
        EXPECT_NE(description.find(part), std::string::npos) << description;
    }
    EXPECT_EQ(details->TakenEdt().text, "8/14/2021");
    EXPECT_GE(details->Height(), TPictureDetailsFrm::kPictureFrameHeight);
}

TEST_F(PicturesIndexTest, EachKindOfPictureHasItsPreviewOrItsStatus) {
    AddPictures();
    MakeFrame();
    SearchNow("holiday");
    struct TRow {
        const char* title;
        bool shown;
        std::int32_t width, height;
        const char* caption;
    };
    const TRow rows[] = {
        // Upright as its orientation says.
        {"holiday turned.jpg", true, 200, 300, ""},
        {"holiday tower.png", true, 50, 800, ""},
        // The first of the two frames.
        {"holiday flags.gif", true, 200, 150, ""},
        {"holiday square.bmp", true, 120, 90, ""},
        {"holiday badge.ico", true, 32, 32, ""},
        {"holiday broken.jpg", false, 0, 0,
         "The preview cannot be loaded: the file's format is damaged or unknown."},
    };
    for (const TRow& r : rows) {
        std::int32_t row = -1;
        ASSERT_NE(Find(r.title, &row), nullptr) << r.title;
        Select(row);
        auto* preview = dynamic_cast<TPicturePreviewFrm*>(frame->CurrentPreview());
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->ImageVisible(), r.shown) << r.title;
        EXPECT_EQ(preview->LoadedPicture().Width(), r.width) << r.title;
        EXPECT_EQ(preview->LoadedPicture().Height(), r.height) << r.title;
        EXPECT_EQ(preview->Caption(), r.caption) << r.title;
    }
    std::int32_t row = -1;
    ASSERT_NE(Find("holiday flags.gif", &row), nullptr);
    Select(row);
    auto* preview = dynamic_cast<TPicturePreviewFrm*>(frame->CurrentPreview());
    EXPECT_EQ(preview->LoadedPicture().PixelColor(5, 5), 0x00D0F0);
    ASSERT_NE(Find("holiday badge.ico", &row), nullptr);
    Select(row);
    EXPECT_EQ(preview->LoadedPicture().PixelColor(5, 5), 0x2020C0);

    // A picture deleted after indexing: the not-found text, and the details say "n/a" where
    // nothing is known.
    ASSERT_NE(Find("holiday broken.jpg", &row), nullptr);
    std::filesystem::remove(fixture.PathOf("Pictures/other/holiday broken.jpg"));
    Select(row);
    EXPECT_EQ(preview->Caption(), "The preview cannot be loaded: the file was not found.");
    auto* details = dynamic_cast<TPictureDetailsFrm*>(frame->CurrentDetails());
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->DimensionsEdt().text, "n/a");
}

TEST_F(PicturesIndexTest, ALargeJpegIsDecodedAtAQuarter) {
    fixture.AddMedia("../pictures/poster.jpg", "Pictures/poster.jpg", kPicturesTopic, 45400.0);
    fixture.index->Commit();
    MakeFrame();
    SearchNow("poster");
    std::int32_t row = -1;
    ASSERT_NE(Find("poster.jpg", &row), nullptr);
    auto* item = Find("poster.jpg");
    EXPECT_EQ(item->PictureFormat(), "4000x3000");
    Select(row);
    auto* preview = dynamic_cast<TPicturePreviewFrm*>(frame->CurrentPreview());
    ASSERT_NE(preview, nullptr);
    preview->SetWorkArea(1024, 768);
    frame->SelectionChanged();
    Select(row);
    EXPECT_EQ(preview->LastJpegDivisor(), 4);
    EXPECT_EQ(preview->LoadedPicture().Width(), 1000);
    EXPECT_EQ(preview->LoadedPicture().Height(), 750);
}

}  // namespace
}  // namespace search::pictures
