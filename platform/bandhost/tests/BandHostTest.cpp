/*
 * Checks the size arithmetic of the band controls, then drives the Qt windows behind the band
 * interfaces with simulated input and compares what they report and paint. The fixture starts Qt
 * on the offscreen platform, so no display is needed. Input tests hang recording handlers on a
 * window's event fields, find the inner widget by its object name, send keys or clicks with QTest
 * and compare the log and the text. Picture tests load files below VREL_TESTDATA_DIR and set a
 * window made with pictures against one made without.
 */
#include "platform/BandHost.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "platform/BandControls.h"

namespace platform::band {
namespace {

// A list needs its widest item plus 17 for the scroll bar plus 6. For 300 that is 323, wider than
// the control's 137, so it is returned unless the bound cuts it to 200. For 114 it is exactly 137,
// and since only a wider list counts, the result is 0, which leaves the width alone.
TEST(BandControlsTest, DroppedListWidthTable) {
    struct Row {
        std::int32_t widest, control, maxWidth, expected;
    };
    const Row rows[] = {
        {300, 137, 200, 200},         // bounded
        {300, 137, 0, 300 + 17 + 6},  // no bound
        {100, 137, 0, 0},             // fits the control: unchanged
        {300, 137, 400, 323},         // a bound wider than needed changes nothing
        {114, 137, 0, 0},             // exactly the control's width: unchanged
    };
    for (const Row& row : rows) {
        EXPECT_EQ(DroppedListWidth(row.widest, row.control, row.maxWidth, 17), row.expected)
            << row.widest;
    }
}

// The room is 237 - 17 = 220. A picture 100 wide has 120 to spare, half of it is 60, and less the
// edge of 2 it starts at 58. A picture exactly 220 wide would come out at -2 by the same sum, so
// equality already counts as not narrower and gives 0.
TEST(BandControlsTest, PictureIsCentredLeftOfTheScrollBarOrAtTheLeftEdge) {
    EXPECT_EQ(BackgroundPictureLeft(100, 237, 17, 2), (220 - 100) / 2 - 2);
    EXPECT_EQ(BackgroundPictureLeft(300, 237, 17, 2), 0);
    EXPECT_EQ(BackgroundPictureLeft(220, 237, 17, 2), 0);
}

class BandWindowTest : public ::testing::Test {
protected:
    // The platform variable has to be set before the application object exists, because Qt reads
    // it while that object is constructed. The last argument replaces a value already in the
    // environment. Without an application no widget can be made, hence the assertion here, once
    // for the whole suite.
    static void SetUpTestSuite() {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ASSERT_TRUE(EnsureBandApplication());
    }
};

// The search box hands keys to the band first: a consumed key changes no text, a typed one
// that the band lets through does, and setting the text from code raises no change.
TEST_F(BandWindowTest, SearchBoxHandsKeysToTheBandFirst) {
    std::unique_ptr<ISearchBandView> view =
        CreateSearchBandWindow("Band", std::string(), "Options");
    std::vector<std::string> events;
    view->OnKeyDown = [&](std::uint32_t& key, std::uint32_t shift) {
        events.push_back("down " + std::to_string(key) + " " + std::to_string(shift));
        // Setting key to 0 is how the band consumes it. A line edit left to itself would delete a
        // whole word on Ctrl+Backspace, so the text staying "ab" further down shows that the key
        // never got through.
        if (key == kVkBack && (shift & kCtrlKey) != 0) {
            key = 0;
        }
    };
    view->OnKeyPress = [&](char& key) {
        events.push_back(std::string("press ") + key);
        // Dropped at the second stage: the key-down event for x has already been reported, but the
        // character must not reach the text.
        if (key == 'x') {
            key = 0;
        }
    };
    int changes = 0;
    view->OnTextChanged = [&] { ++changes; };
    ShowBandWindow(*view);
    // The interface has no Qt base, so the cast goes across to the QWidget side of the object that
    // implements both. The child is found by its object name, which has to stay "QueryEdit" for
    // the test to find it.
    auto* box =
        dynamic_cast<QWidget*>(view.get())->findChild<QLineEdit*>(QStringLiteral("QueryEdit"));
    ASSERT_NE(box, nullptr);
    QTest::keyClicks(box, "ab");
    QTest::keyClick(box, Qt::Key_X);
    EXPECT_EQ(view->Text(), "ab");
    // One change each for a and b; the dropped x raised none.
    EXPECT_EQ(changes, 2);
    // Qt would normally spend Tab on moving the focus. That the last event is the key-down also
    // shows that no character event follows it.
    QTest::keyClick(box, Qt::Key_Tab);  // Tab reaches the band too
    EXPECT_EQ(events.back(), "down 9 0");
    QTest::keyClick(box, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(view->Text(), "ab");
    // The count stays at the 2 reached by typing, which is what lets a band write to the box
    // without setting off its own change handler.
    view->SetText("code");
    EXPECT_EQ(changes, 2);
    view->SetCaretPosition(2);
    EXPECT_EQ(view->CaretPosition(), 2);
    EXPECT_FALSE(view->HasSelection());
    // Guards the two index accesses below.
    ASSERT_GE(events.size(), 3u);
    // Letters arrive as the code of the capital, 65 for a, with the shift bits telling the case;
    // the character event carries the letter as typed.
    EXPECT_EQ(events[0], "down 65 0");
    EXPECT_EQ(events[1], "press a");
}

// The strip's window keeps named properties for others to find; an unset one reads 0.
TEST_F(BandWindowTest, WindowPropertiesAreKeptAndRemoved) {
    std::unique_ptr<ISearchBandView> view =
        CreateSearchBandWindow("Band", std::string(), "Options");
    EXPECT_EQ(view->WindowProperty("DeskbandIsBranded"), 0);
    view->SetWindowProperty("DeskbandIsBranded", 1);
    view->SetWindowProperty("Talvoren_BrandedDeskband", 1);
    EXPECT_EQ(view->WindowProperty("DeskbandIsBranded"), 1);
    EXPECT_EQ(view->WindowProperty("Talvoren_BrandedDeskband"), 1);
    // Names are matched whole: a shared ending with a property that is set does not count.
    EXPECT_EQ(view->WindowProperty("Other_BrandedDeskband"), 0);
    // Removing one property must leave the other in place.
    view->RemoveWindowProperty("DeskbandIsBranded");
    EXPECT_EQ(view->WindowProperty("DeskbandIsBranded"), 0);
    EXPECT_EQ(view->WindowProperty("Talvoren_BrandedDeskband"), 1);
}

// Mouse positions are resolved to cell indexes through the bounds given to SetCells, and keys
// split into those reported by code and those reported as characters. The log is compared as a
// whole, so an extra event fails the test as surely as a missing one.
TEST_F(BandWindowTest, PopupCellsTakeClicksAndKeys) {
    std::unique_ptr<ICategoryPopupView> popup = CreateCategoryPopupWindow(std::string());
    std::vector<TPopupCell> cells(2);
    cells[0].caption = "Web";
    // The two cells share the edge at x = 60. The clicks below stay clear of it: x = 70 falls in
    // cell 1, x = 20 in cell 0.
    cells[0].bounds = {10, 80, 60, 128};
    cells[1].caption = "Files";
    cells[1].bounds = {60, 80, 110, 128};
    popup->SetCells(cells, 120, 150);
    std::vector<std::string> events;
    popup->OnCellClick = [&](std::int32_t cell) {
        events.push_back("click " + std::to_string(cell));
    };
    popup->OnCellDblClick = [&](std::int32_t cell) {
        events.push_back("double " + std::to_string(cell));
    };
    popup->OnKeyDown = [&](std::uint32_t& key) {
        events.push_back("key " + std::to_string(key));
        if (key == kVkRight) {
            key = 0;
        }
    };
    popup->OnKeyPress = [&](char& key) { events.push_back(std::string("char ") + key); };
    popup->Show();
    // Coordinates off the screen are taken as they are, not pulled back into the work area.
    popup->Move(-500, -500);
    EXPECT_TRUE(popup->Visible());
    EXPECT_EQ(popup->Left(), -500);
    auto* widget = dynamic_cast<QWidget*>(popup.get());
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(70, 90));
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(20, 90));
    QTest::keyClick(widget, Qt::Key_Right);
    // The character ( has code 40, the same number as kVkDown. It has to come through as a
    // character only, or the band would take it for the Down key.
    QTest::keyClick(widget, Qt::Key_ParenLeft, Qt::ShiftModifier);
    // (The test library's double click is one double-click event, without a press before it.)
    const std::vector<std::string> expected = {"click 1", "double 0", "key 39", "char ("};
    EXPECT_EQ(events, expected);
}

// Reads in binary so that picture bytes arrive unchanged. A file that cannot be opened gives an
// empty string, which callers assert against, since an empty picture means "none" to the windows.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The popup shows the brand's pictures: its top logo (a bitmap) and, under the selected
// category, its selection picture in place of the plain highlight.
TEST_F(BandWindowTest, ThePopupShowsTheBrandsLogoAndSelectionPicture) {
    const std::string logo = FileBytes(std::string(VREL_TESTDATA_DIR) + "/branding/logo.bmp");
    const std::string selection =
        FileBytes(std::string(VREL_TESTDATA_DIR) + "/thumbnails/icon32.ico");
    ASSERT_FALSE(logo.empty());
    ASSERT_FALSE(selection.empty());
    // Renders a popup with one selected cell into an image without showing it. Both calls use the
    // same cell and size, so differences come from the pictures alone.
    const auto shown = [](const std::string& logoBytes, const std::string& selectionBytes) {
        std::unique_ptr<ICategoryPopupView> popup =
            CreateCategoryPopupWindow(logoBytes, selectionBytes);
        std::vector<TPopupCell> cells(1);
        cells[0].caption = "Web";
        cells[0].bounds = {10, 80, 60, 128};
        cells[0].selected = true;
        popup->SetCells(cells, 120, 150);
        return dynamic_cast<QWidget*>(popup.get())->grab().toImage();
    };
    const QImage plain = shown(std::string(), std::string());
    const QImage branded = shown(logo, selection);
    const QImage picture = QImage::fromData(reinterpret_cast<const uchar*>(logo.data()),
                                            static_cast<int>(logo.size()));
    ASSERT_FALSE(picture.isNull());
    // The logo's first pixel at the popup's logo place.
    EXPECT_EQ(branded.pixelColor(10, 10).rgb(), picture.pixelColor(0, 0).rgb());
    // The selection picture (32 by 32, centred in the cell) changes what the cell shows there.
    bool differs = false;
    // The cell spans x 10 to 60, so a picture 32 wide starts at 10 + (50 - 32) / 2 = 19 and ends
    // before 51. One differing pixel is enough and stops both loops.
    for (int y = 80; y < 112 && !differs; ++y) {
        for (int x = 19; x < 51 && !differs; ++x) {
            differs = branded.pixelColor(x, y) != plain.pixelColor(x, y);
        }
    }
    EXPECT_TRUE(differs);
}

// Whether two pictures differ anywhere within the rectangle.
bool Differs(const QImage& a, const QImage& b, const QRect& area) {
    // The right and bottom of a QRect are inclusive (left + width - 1), hence <= in both loops.
    // The area should lie inside both pictures.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (a.pixelColor(x, y) != b.pixelColor(x, y)) {
                return true;
            }
        }
    }
    return false;
}

QImage Grab(QWidget* widget) {
    // Keeps the size but marks it as set explicitly; otherwise Qt may adjust a hidden window's
    // size when it is grabbed, and pixel positions would no longer match between two grabs.
    widget->resize(widget->size());
    return widget->grab().toImage();
}

// The pictures handed to the windows are what they show: the band's search button its icon,
// the popup's close button its icon, the toolbar's main button its logo and the desktop
// search button the computer icon.
TEST_F(BandWindowTest, TheWindowsShowTheirButtonsPictures) {
    const std::string icon = FileBytes(std::string(VREL_TESTDATA_DIR) + "/thumbnails/icon32.ico");
    const std::string logo = FileBytes(std::string(VREL_TESTDATA_DIR) + "/branding/logo.bmp");
    ASSERT_FALSE(icon.empty());
    ASSERT_FALSE(logo.empty());

    std::unique_ptr<ISearchBandView> plainBand = CreateSearchBandWindow("Band", "", "Options");
    std::unique_ptr<ISearchBandView> band = CreateSearchBandWindow("Band", "", "Options", icon);
    auto* plainButton = dynamic_cast<QWidget*>(plainBand.get())
                            ->findChild<QToolButton*>(QStringLiteral("SearchBtn"));
    auto* button =
        dynamic_cast<QWidget*>(band.get())->findChild<QToolButton*>(QStringLiteral("SearchBtn"));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(plainButton, nullptr);
    EXPECT_TRUE(plainButton->icon().isNull());
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);

    std::unique_ptr<ICategoryPopupView> plainPopup = CreateCategoryPopupWindow("", "", "");
    std::unique_ptr<ICategoryPopupView> popup = CreateCategoryPopupWindow("", "", icon);
    const QImage plainShown = Grab(dynamic_cast<QWidget*>(plainPopup.get()));
    const QImage shown = Grab(dynamic_cast<QWidget*>(popup.get()));
    // The close button's square, 16 by 16: columns width - 26 to width - 11, rows 6 to 21. The
    // second check, from row 40 down, shows that the icon changes nothing in the area below.
    const QRect close(plainShown.width() - 26, 6, 16, 16);
    EXPECT_TRUE(Differs(plainShown, shown, close));
    EXPECT_FALSE(Differs(plainShown, shown, QRect(0, 40, plainShown.width(), 100)));

    std::unique_ptr<IBrowserToolbarView> plainToolbar = CreateBrowserToolbarWindow("Toolbar");
    std::unique_ptr<IBrowserToolbarView> toolbar =
        CreateBrowserToolbarWindow("Toolbar", logo, icon);
    auto* main =
        dynamic_cast<QWidget*>(toolbar.get())->findChild<QToolButton*>(QStringLiteral("MainBtn"));
    auto* desktop = dynamic_cast<QWidget*>(toolbar.get())
                        ->findChild<QToolButton*>(QStringLiteral("DesktopSearchBtn"));
    auto* plainMain = dynamic_cast<QWidget*>(plainToolbar.get())
                          ->findChild<QToolButton*>(QStringLiteral("MainBtn"));
    ASSERT_NE(main, nullptr);
    ASSERT_NE(desktop, nullptr);
    ASSERT_NE(plainMain, nullptr);
    EXPECT_TRUE(plainMain->icon().isNull());
    EXPECT_FALSE(main->icon().isNull());
    const QImage picture = QImage::fromData(reinterpret_cast<const uchar*>(logo.data()),
                                            static_cast<int>(logo.size()));
    // The icon size equals the logo's own size, so the logo is not scaled down to a default icon
    // size.
    EXPECT_EQ(main->iconSize(), picture.size());
    EXPECT_FALSE(desktop->icon().isNull());
    // Unlike the band's search button, this one keeps its caption next to the icon.
    EXPECT_EQ(desktop->text(), QStringLiteral("Desktop Search"));
}

}  // namespace
}  // namespace platform::band

namespace platform::band {
namespace {

// Enter reaches the handler as the character '\r' together with the Shift state, so a band can
// tell the two kinds of Enter apart. The handler consumes both, and the text stays as typed.
TEST_F(BandWindowTest, ToolbarBoxHandsEnterToTheBand) {
    std::unique_ptr<IBrowserToolbarView> view = CreateBrowserToolbarWindow("Toolbar");
    std::vector<std::string> keys;
    view->OnKeyPress = [&](char& key, bool shift) {
        // Enter is logged as R to keep the expected list readable.
        keys.push_back(std::string(1, key == '\r' ? 'R' : key) + (shift ? "+shift" : ""));
        if (key == '\r') {
            key = 0;
        }
    };
    ShowBandWindow(*view);
    auto* box =
        dynamic_cast<QWidget*>(view.get())->findChild<QComboBox*>(QStringLiteral("QueryEdit"));
    ASSERT_NE(box, nullptr);
    QTest::keyClicks(box, "ab");
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(view->Text(), "ab");
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "R", "R+shift"}));
    // Fills the keyword buttons and then clears them with an empty list, which has to run through
    // on a shown window.
    view->SetKeywordButtons({"one", "two"});
    view->SetKeywordButtons({});
}

}  // namespace
}  // namespace platform::band
