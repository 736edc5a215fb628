// Draws what the shell services of the toolkit give (file icons, thumbnails, highlighted terms,
// check box pictures, the caption panel and a label) into one picture kept as an artifact of
// the build.
#include <gtest/gtest.h>

#include <filesystem>

#include "RendererTestSupport.h"
#include "platform/Locale.h"
#include "toolkit/controls/CheckboxTree.h"
#include "toolkit/images/Labels.h"
#include "toolkit/images/ShellIcons.h"
#include "toolkit/images/Thumbnails.h"
#include "toolkit/render/HighlightedCellText.h"

namespace toolkit {
namespace {

TEST(ShellPictureTest, IconsThumbnailsHighlightsAndPanels) {
    testing::RequireHeadless();
    platform::SetAnsiCodePageOverride(1252);
    gui::TBitmap picture(560, 330);
    gui::TCanvas& canvas = picture.Canvas();
    canvas.brush.color = gui::clWhite;
    canvas.FillRect(gui::Bounds(0, 0, 560, 330));

    // File icons, large and small, with their type names.
    const char* const files[] = {"notes.txt", "report.pdf",  "photo.png", "letter.doc",
                                 "song.mp3",  "archive.zip", "data.xyz"};
    std::int32_t x = 10;
    for (const char* file : files) {
        gui::TIcon large;
        GetFileIcon(file, large, true);
        gui::TIcon small;
        GetFileIcon(file, small, false);
        EXPECT_FALSE(large.Empty()) << file;
        canvas.Draw(x, 10, large);
        canvas.Draw(x + 40, 26, small);
        std::string name;
        std::string ext;
        IsOwnIconFile(file, ext);
        GetFileTypeName(ext, name);
        canvas.font.size = 7;
        canvas.TextOut(x, 46, name.substr(0, 12));
        x += 78;
    }

    // Thumbnails at 100 x 75, centred on the window colour.
    x = 10;
    for (const char* file : {"landscape.jpg", "portrait.png", "icon32.ico", "damaged.jpg"}) {
        TGetImageBitmapThread thread(UI_TOOLKIT_TESTDATA "/thumbnails/" + std::string(file), 100,
                                     75, gui::clWindow);
        thread.Execute();
        thread.Finish();
        EXPECT_EQ(thread.Bitmap().Width(), 100);
        EXPECT_EQ(thread.Extracted(), std::string(file) != "damaged.jpg") << file;
        canvas.brush.color = gui::clGray;
        canvas.FrameRect(gui::Bounds(x - 1, 69, 102, 77));
        canvas.Draw(x, 70, thread.Bitmap());
        x += 120;
    }

    // A result cell with its search terms highlighted.
    TGraphicalRenderer renderer("Quarterly report: the port of Caf\xC3\xA9 reports ports (report)");
    renderer.SetBounds(gui::Bounds(10, 160, 540, 20));
    const std::vector<gui::TColor> colors = {gui::RGB(255, 255, 160), gui::RGB(160, 255, 255),
                                             gui::RGB(255, 180, 255)};
    EXPECT_EQ(DrawHighlightedCellText(renderer, nullptr,
                                      {{"report", false}, {"port", false}, {"caf\xE9", false}},
                                      colors, IndexEngine::MakeIndexWordsScanner, true, false),
              6);  // report x3 (one inside brackets), port and ports, café
    renderer.Draw(canvas);

    // The check box and radio button pictures.
    TButtonImageList& images = TButtonImageList::Instance();
    for (std::int32_t n = 0; n < images.Count(); ++n) {
        gui::TBitmap state;
        const std::vector<std::uint32_t>& pixels = images.Picture(n);
        state.SetPixels(16, 16, pixels.data());
        canvas.Draw(10 + 24 * n, 195, state);
    }

    // A caption panel and a disabled label.
    TZemPanel2004 panel;
    panel.SetBounds(0, 0, 300, 80);
    panel.SetIconWidth(16);
    panel.SetIconHeight(16);
    gui::TIcon icon;
    GetFileIcon("notes.txt", icon, false);
    panel.SetIcon(icon);
    panel.SetCaption("Index profile");
    gui::TBitmap panelPicture;
    panel.Control().PaintTo(panelPicture);
    canvas.Draw(10, 225, panelPicture);
    TZemLabel label;
    label.color = gui::clWhite;
    label.SetCaption("&Disabled label");
    label.SetEnabled(false);
    gui::TBitmap labelPicture;
    label.Control().PaintTo(labelPicture);
    canvas.Draw(330, 230, labelPicture);

    const std::filesystem::path folder = UI_TOOLKIT_ARTIFACT_DIR;
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(picture.SaveToPng((folder / "toolkit-shell.png").string()));
    platform::SetAnsiCodePageOverride(std::nullopt);
}

}  // namespace
}  // namespace toolkit
