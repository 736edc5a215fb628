#include "integration/OwnPictures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "appconfig/ToolbarConfig.h"
#include "configtest/ConfigTestFolder.h"
#include "integration/CategoryUpdater.h"
#include "integration/DeskBand.h"
#include "integration/ToolbarCategories.h"
#include "platform/Image.h"

namespace Integration {
namespace {

class OwnPicturesTest : public App::testing::ConfigTest {
protected:
    void TearDown() override {
        FreeToolbarConfig();
        ConfigTest::TearDown();
    }
    // The picture's size, (0, 0) when the bytes are no picture.
    static std::pair<int, int> SizeOf(const std::string& bytes) {
        platform::Image image;
        if (!image.LoadData(bytes)) {
            return {0, 0};
        }
        return {image.Width(), image.Height()};
    }
};

// With no branding folder file, every picture of the bands is the library's own: the search
// button, the web icon, the close button, the computer, the selection, the three logos.
TEST_F(OwnPicturesTest, EveryPictureOfTheBandsShowsWithoutABrandingFile) {
    struct Case {
        const char* what;
        std::string bytes;
        std::pair<int, int> size;
    };
    const Case cases[] = {
        {"search button", LoadBrandedBytes("SEARCHBUTTONDESKBAR", ".ico", "ICON"), {16, 16}},
        {"web icon", LoadOwnPicture("RC_DATA", "THEWEBICON"), {16, 16}},
        {"default engine", LoadCategoryIcon(""), {16, 16}},
        {"close button", LoadOwnPicture("RC_DATA", "CLOSE_BUTTON"), {16, 16}},
        {"computer", LoadOwnPicture("RC_DATA", "MYCOMPUTER_ICON"), {16, 16}},
        {"selection", LoadBrandedBytes("DESKBARSELECTEDBACKGROUND", ".ico", "ICON"), {32, 32}},
        {"search box logo", LoadBandPicture("DESKBAND_EDIT_LOGO"), {100, 13}},
        {"popup logo", LoadBandPicture("DESKBAND_POPUP_TOPLOGO"), {191, 31}},
        {"toolbar logo", LoadBandPicture("TOOLBARLOGO"), {82, 16}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SizeOf(c.bytes), c.size) << c.what;
    }
    EXPECT_EQ(LoadOwnPicture("RC_DATA", "NO_SUCH_PICTURE"), "");
}

// The built-in web categories and every desktop category carry an icon of their own.
TEST_F(OwnPicturesTest, EveryCategoryHasAnIcon) {
    TTalvorenToolbarCategories::SetResetForTesting([] { ResetCategoriesFromUpdateInfo(false); });
    TTalvorenToolbarCategories list;
    list.Load();
    TTalvorenToolbarCategories::SetResetForTesting(nullptr);
    ASSERT_EQ(list.StandardList().size(), 4u);
    ASSERT_EQ(list.DesktopList().size(), 8u);
    std::vector<std::string> icons;
    for (const TCategoryList* categories : {&list.StandardList(), &list.DesktopList()}) {
        for (const TCategoryPtr& category : *categories) {
            EXPECT_EQ(SizeOf(category->Icon()), std::make_pair(16, 16)) << category->CatName();
            icons.push_back(category->Icon());
        }
    }
    // Each desktop category has a picture of its own.
    std::sort(icons.begin() + 4, icons.end());
    EXPECT_EQ(std::unique(icons.begin() + 4, icons.end()), icons.end());
}

// A branding folder's file of the name still replaces the library's picture.
TEST_F(OwnPicturesTest, ABrandsFileReplacesTheLibrarysPicture) {
    std::ifstream in(std::string(VREL_BRANDING_TESTDATA) + "/logo.bmp", std::ios::binary);
    const std::string logo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(logo.empty());
    const std::string own = LoadBandPicture("DESKBAND_EDIT_LOGO");
    WriteBrandingFile("DESKBAND_EDIT_LOGO.bmp", logo);
    EXPECT_EQ(LoadBandPicture("DESKBAND_EDIT_LOGO"), logo);
    EXPECT_NE(own, logo);
    const std::string web = LoadOwnPicture("RC_DATA", "THEWEBICON");
    WriteBrandingFile("THEWEBICON.ico", web + "brand");
    EXPECT_EQ(LoadCategoryIcon("THEWEBICON"), web + "brand");
}

}  // namespace
}  // namespace Integration
