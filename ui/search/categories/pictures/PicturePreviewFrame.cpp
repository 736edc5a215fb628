/*
 * Previews one picture file: its pixels are loaded once, scaled to the space above a small toolbar
 * and painted from the stored result. StartPreview picks a loader by the file's extension, and the
 * loader leaves its pixels, already blended with the panel colour, in m_loaded. FitImage derives
 * m_image and m_imageRect from them, and Paint only draws what is stored there. A change of panel
 * size or toolbar visibility runs LayoutToolbar, LayoutImagePanel and FitImage in that order, so
 * the scaled picture follows the layout. ShowPreviewStatus turns a failed status into a caption,
 * and ClearPreview empties the pane.
 */
#include "search/categories/pictures/PicturePreviewFrame.h"

#include <algorithm>
#include <cmath>

#include "gui/Bitmap.h"
#include "gui/Screen.h"
#include "platform/PictureThumbnail.h"
#include "search/categories/pictures/PicturesSearchFrame.h"
#include "toolkit/graphics/BitmapTools.h"
#include "toolkit/graphics/ZemBitmap.h"
#include "toolkit/images/ShellIcons.h"
#include "toolkit/images/Thumbnails.h"
#include "toolkit/render/FormPlacement.h"
#include "vcl/StringCompare.h"

namespace search::pictures {
namespace {

constexpr std::int32_t kNextIcon = 17;
constexpr std::int32_t kPreviousIcon = 16;
constexpr std::int32_t kToolbarGap = 10;
const char kLoadingText[] = "Loading preview...";
const char kNoPreviewText[] = "No preview available.";
const char kNoPreviewForFormatText[] = "No preview is available for this file format.";
const char kFileNotFoundText[] = "The preview cannot be loaded: the file was not found.";
const char kBadFormatText[] =
    "The preview cannot be loaded: the file's format is damaged or unknown.";

// The picture's pixels drawn over the colour (pictures with alpha show on the panel).
bool FlattenOnto(const platform::PicturePixels& pixels, gui::TColor background,
                 toolkit::TLayerBitmap& out) {
    // Without pixels the function fails and leaves out as it was; the loaders report that as
    // kBadPictureFormat.
    if (pixels.Empty()) {
        return false;
    }
    toolkit::TZemBitmap picture(pixels.width, pixels.height, toolkit::TPixelFormat::pf32bit);
    for (std::int32_t y = 0; y < pixels.height; ++y) {
        std::uint8_t* row = picture.ScanLine(y);
        for (std::int32_t x = 0; x < pixels.width; ++x) {
            const std::uint32_t p = pixels.argb[static_cast<std::size_t>(y) * pixels.width + x];
            // The row takes blue, green, red and alpha in that order, while the 32-bit value has
            // alpha in its top byte: 0x80FF4020 is stored as 20, 40, FF, 80.
            row[4 * x] = p & 0xFF;
            row[4 * x + 1] = (p >> 8) & 0xFF;
            row[4 * x + 2] = (p >> 16) & 0xFF;
            row[4 * x + 3] = (p >> 24) & 0xFF;
        }
    }
    // The result has no alpha of its own, so the background must be filled before the picture is
    // drawn over it.
    out = toolkit::TLayerBitmap(pixels.width, pixels.height, toolkit::TPixelFormat::pf24bit);
    out.Fill(background);
    picture.DrawOnBitmap(out, 0, 0);
    return true;
}

}  // namespace

// Picks how far a JPEG can be reduced before display. Both ratios are taken at three quarters, so
// a reduced picture still covers at least 75% of the work area's width and height. For a 1920x1080
// work area, 6000x4000 gives 0.24 and 0.2025, hence 4; 3000x2000 gives 0.48 and 0.405, hence 2.
std::int32_t JpegScaleDivisor(std::int32_t pictureWidth, std::int32_t pictureHeight,
                              std::int32_t workWidth, std::int32_t workHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0) {
        return 1;
    }
    const double rw = static_cast<double>(workWidth) / pictureWidth * 0.75;
    const double rh = static_cast<double>(workHeight) / pictureHeight * 0.75;
    if (rw <= 0.125 && rh <= 0.125) {
        return 8;
    }
    if (rw <= 0.25 && rh <= 0.25) {
        return 4;
    }
    // One side above a half is enough to keep the full size, whereas each reduction needs both
    // sides within its limit.
    if (rw > 0.5 || rh > 0.5) {
        return 1;
    }
    return 2;
}

// Compares the two height-to-width ratios to find the side that meets the panel first, cuts that
// side to the panel and lets the other follow in proportion. Both are capped at the picture's own
// size, so a small picture is centred but not enlarged. An 800x600 picture in a 400x400 panel has
// 0.75 against 1, so it becomes 400x300 at (0, 50).
gui::TRect FitPicture(std::int32_t width, std::int32_t height, std::int32_t panelWidth,
                      std::int32_t panelHeight) {
    if (width <= 0 || height <= 0) {
        return gui::TRect();
    }
    const double r1 = static_cast<double>(height) / width;
    // A panel without width would divide by zero here.
    const double r2 = panelWidth == 0 ? 0 : static_cast<double>(panelHeight) / panelWidth;
    std::int32_t w = 0;
    std::int32_t h = 0;
    if (r1 > r2) {
        h = std::min(panelHeight, height);
        w = std::min(static_cast<std::int32_t>(
                         std::lround(static_cast<double>(width) * panelHeight / height)),
                     width);
    } else {
        w = std::min(panelWidth, width);
        h = std::min(static_cast<std::int32_t>(
                         std::lround(static_cast<double>(height) * panelWidth / width)),
                     height);
    }
    return gui::Bounds((panelWidth - w) / 2, (panelHeight - h) / 2, w, h);
}

// The two pictures of the toolbar's buttons.
class TPicturePreviewFrm::TIcons : public TToolbarImageList {
public:
    TIcons() {
        toolkit::LoadApplicationIcon(m_icons[0], kNextIcon, 16, 16);
        toolkit::LoadApplicationIcon(m_icons[1], kPreviousIcon, 16, 16);
    }
    std::int32_t Count() const override { return 2; }
    void Draw(gui::TCanvas& canvas, std::int32_t x, std::int32_t y,
              std::int32_t index) const override {
        // A wrong index or an icon that did not load leaves the button without a picture.
        if (index >= 0 && index < 2 && !m_icons[index].Empty()) {
            canvas.Draw(x, y, m_icons[index]);
        }
    }

private:
    gui::TIcon m_icons[2];
};

TPicturePreviewFrm::TPicturePreviewFrm(TSearchEnvironment& environment, TPreviewThread& thread)
    : TPreviewFrm(environment, thread), m_icons(std::make_unique<TIcons>()) {
    SetPreviewDelay(500);
    // The toolbar and its buttons get a bare pointer; this frame owns the list and must keep it as
    // long as they use it.
    m_toolbar.imageList = m_icons.get();
    m_toolbar.imageWidth = 16;
    m_toolbar.imageHeight = 16;
    m_toolbar.color = m_panelColor;
    // Paint draws the toolbar as part of the pane, so a request from the toolbar to be redrawn
    // repaints the whole pane.
    m_toolbar.onInvalidate = [this](const gui::TRect&) { Repaint(); };
    // The back arrow (previous) on the left, the forward arrow (next) on its right, as the
    // arrows point.
    const char* const hints[] = {"Next picture", "Previous picture"};
    // The number i selects the icon, the hint and the action alike, with 0 for next and 1 for
    // previous, so the entries of TIcons and hints must keep the same order.
    for (const std::int32_t i : {1, 0}) {
        TToolbarActionButton* button = m_toolbar.GetButton(m_toolbar.AddButton(std::string()));
        button->SetImageList(m_icons.get());
        button->SetImageWidth(16);
        button->SetImageHeight(16);
        button->SetImageIndex(i);
        button->hint = hints[i];
        button->showHint = true;
        // The number is captured by value, since the click comes long after the loop has ended.
        button->onClick = [this, i](TToolbarActionButton&) {
            if (i == 0) {
                NextActionExecute();
            } else {
                PreviousActionExecute();
            }
        };
    }
    // The total width is known only once both buttons are in, and LayoutToolbar needs it for
    // centring.
    m_toolbar.SetBounds(0, 0, m_toolbar.GetTotalWidth(), kToolbarHeight);
    gui::TRect work;
    toolkit::GetDesktopWorkArea(work);
    // An empty work area is not taken over, so the sizes the members already have stay in use.
    if (!work.IsEmpty()) {
        m_workWidth = work.Width();
        m_workHeight = work.Height();
    }
    LayoutToolbar();
}

TPicturePreviewFrm::~TPicturePreviewFrm() = default;

// Takes effect with the next JPEG, when LoadJpeg chooses its divisor; a picture already loaded is
// not read again.
void TPicturePreviewFrm::SetWorkArea(std::int32_t width, std::int32_t height) {
    m_workWidth = width;
    m_workHeight = height;
}

void TPicturePreviewFrm::SetItem(std::shared_ptr<TViewItem> item) {
    TPreviewFrm::SetItem(std::move(item));
    // This text stays until StartPreview, ShowPreviewStatus or ClearPreview replaces or clears it,
    // and Paint draws it only while the image panel is visible.
    m_caption = kLoadingText;
    Repaint();
}

std::string TPicturePreviewFrm::ItemFile() const {
    // A cast of a null pointer gives null, so a missing item and an item of another kind both end
    // in an empty path, which ImageContextPopup takes as nothing to show.
    auto* picture = dynamic_cast<TPictureViewItem*>(Item().get());
    return picture != nullptr ? picture->URL() : std::string();
}

// Loads the item's file and returns how that went. A failure leaves the image hidden and the
// caption empty; the text for it is set by ShowPreviewStatus.
TPreviewStatus TPicturePreviewFrm::StartPreview(const std::shared_ptr<TViewItem>& item) {
    m_imagePanelVisible = false;
    SetToolbarVisible(static_cast<bool>(m_nextHandler) || static_cast<bool>(m_previousHandler));
    LayoutToolbar();
    m_caption.clear();
    TPreviewStatus status = kNotAPicture;
    if (auto* picture = dynamic_cast<TPictureViewItem*>(item.get())) {
        const std::string path = picture->URL();
        // CheckFileExists answers 0 for a file that is there.
        if (files::CheckFileExists(path) != 0) {
            status = kPictureFileNotFound;
        } else {
            // Lower case makes PHOTO.JPG and photo.jpg take the same branch; the names below are
            // compared without the dot.
            const std::string ext =
                vcl::AsciiLowerCase(files::ExtensionOf(files::FileNameOf(path)));
            if (ext == "jpeg" || ext == "jpe" || ext == "jpg") {
                status = LoadJpeg(path);
            } else if (ext == "bmp") {
                status = LoadBitmap(path);
            } else if (ext == "gif") {
                status = LoadGif(path);
            } else if (ext == "ico") {
                status = LoadIcon(path);
            } else {
                status = LoadShellThumbnail(path);
            }
        }
    }
    // The loaders write m_loaded only on success, so after a failure it still holds the picture of
    // the item before.
    if (status != kPictureShown) {
        m_loaded = toolkit::TLayerBitmap();
    }
    // Emptying m_image forces a new rendering. FitImage resamples only when the size changes, so a
    // new picture with the same fitted size would otherwise show the old pixels.
    m_image = toolkit::TLayerBitmap();
    m_imageRect = gui::TRect();
    m_caption.clear();
    FitImage();
    m_imageVisible = status == kPictureShown;
    m_imagePanelVisible = true;
    Environment().ShowPreviewControl(Control().NativeWidget());
    Repaint();
    return status;
}

TPreviewStatus TPicturePreviewFrm::LoadJpeg(const std::string& path) {
    std::int32_t width = 0;
    std::int32_t height = 0;
    // The size is read on its own first, because the divisor must be known before the pixels are
    // requested.
    if (!platform::ReadPictureSize(path, width, height)) {
        return kBadPictureFormat;
    }
    if (height <= 1) {
        return LoadShellThumbnail(path);
    }
    m_lastJpegDivisor = JpegScaleDivisor(width, height, m_workWidth, m_workHeight);
    // The longer side reduced by the divisor, whichever way the picture's orientation turns it.
    const std::int32_t longer = std::max(width, height);
    // The division rounds up, so a longer side of 4001 with divisor 2 asks for 2001. The result is
    // at least 1 and at most kMaxPreviewSide.
    const std::int32_t side = std::min(
        kMaxPreviewSide, std::max(1, (longer + m_lastJpegDivisor - 1) / m_lastJpegDivisor));
    platform::PicturePixels pixels;
    // The second step runs only if the first succeeded, so m_loaded changes only when the file was
    // read and had pixels.
    if (!platform::ReadPictureThumbnail(path, side, side, pixels) ||
        !FlattenOnto(pixels, m_panelColor, m_loaded)) {
        return kBadPictureFormat;
    }
    return kPictureShown;
}

// Serves BMP, GIF and icon files alike. No divisor is worked out here: only kMaxPreviewSide limits
// the pixels, and FitImage does the rest.
TPreviewStatus TPicturePreviewFrm::LoadBitmap(const std::string& path) {
    platform::PicturePixels pixels;
    if (!platform::ReadPictureThumbnail(path, kMaxPreviewSide, kMaxPreviewSide, pixels) ||
        !FlattenOnto(pixels, m_panelColor, m_loaded)) {
        return kBadPictureFormat;
    }
    return kPictureShown;
}

TPreviewStatus TPicturePreviewFrm::LoadGif(const std::string& path) {
    // The first frame only: the preview does not animate.
    return LoadBitmap(path);
}

TPreviewStatus TPicturePreviewFrm::LoadIcon(const std::string& path) {
    // At the icon's own size, on the panel's colour.
    return LoadBitmap(path);
}

TPreviewStatus TPicturePreviewFrm::LoadShellThumbnail(const std::string& path) {
    // Each side is held between 1 and kMaxPreviewSide, so a screen size reported as 0 still gives
    // a usable bitmap.
    gui::TBitmap thumbnail(std::min(kMaxPreviewSide, std::max(1, gui::ScreenWidth())),
                           std::min(kMaxPreviewSide, std::max(1, gui::ScreenHeight())));
    if (!toolkit::GetShellThumbnail(path, thumbnail) || thumbnail.Empty()) {
        return kNoThumbnail;
    }
    toolkit::TZemBitmap picture;
    picture.LoadFromBitmap(thumbnail);
    m_loaded =
        toolkit::TLayerBitmap(picture.Width(), picture.Height(), toolkit::TPixelFormat::pf24bit);
    // As in FlattenOnto, the panel colour goes in first so that transparent parts show it.
    m_loaded.Fill(m_panelColor);
    picture.DrawOnBitmap(m_loaded, 0, 0);
    return kPictureShown;
}

// Brings m_image and m_imageRect into line with m_loaded and the panel. With nothing loaded it
// only repaints and leaves the old rectangle, so a caller that drops the picture must also reset
// the rectangle or clear m_imageVisible.
void TPicturePreviewFrm::FitImage() {
    if (m_loaded.Width() > 0 && m_loaded.Height() > 0) {
        const gui::TRect fitted =
            FitPicture(m_loaded.Width(), m_loaded.Height(), m_panelWidth, m_imagePanelHeight);
        // A 100x100 picture in a panel growing from 300 to 400 keeps its size and is only moved. A
        // side that rounds to 0, such as the height of a 10000x10 picture in a panel 100 wide, is
        // not rendered.
        if ((fitted.Width() != m_image.Width() || fitted.Height() != m_image.Height()) &&
            fitted.Width() > 0 && fitted.Height() > 0) {
            m_image.SetSize(fitted.Width(), fitted.Height());
            RenderScaledImage();
        }
        // Uses the size of m_image and not of fitted, since the two differ when the rendering was
        // skipped for a zero side.
        m_imageRect = gui::Bounds((m_panelWidth - m_image.Width()) / 2,
                                  (m_imagePanelHeight - m_image.Height()) / 2, m_image.Width(),
                                  m_image.Height());
    }
    Repaint();
}

void TPicturePreviewFrm::RenderScaledImage() {
    // Resampled once per size of the image, not at every repaint.
    toolkit::TLayerBitmap copy = m_loaded;
    // The target must already have its new size, which FitImage sets. The source is a copy, so
    // m_loaded keeps its full resolution and each later size starts from the same pixels.
    toolkit::ResizeBitmap(copy, m_image, m_image.Width(), m_image.Height(), 0);
    Repaint();
}

// Painting and the mouse methods share this rectangle; the latter subtract its corner to get the
// toolbar's own coordinates.
gui::TRect TPicturePreviewFrm::ToolbarRect() const {
    return gui::Bounds(m_toolbarLeft, m_toolbarTop, m_toolbar.Width(), m_toolbar.Height());
}

void TPicturePreviewFrm::LayoutToolbar() {
    // A toolbar 60 wide starts at 170 in a panel of 400. In a panel of 40 it starts at -10, so
    // both ends are cut alike.
    m_toolbarLeft = (m_panelWidth - m_toolbar.Width()) / 2;
    m_toolbarTop = m_panelHeight - m_toolbar.Height();
    m_toolbar.SetBounds(m_toolbarLeft, m_toolbarTop, m_toolbar.Width(), m_toolbar.Height());
    LayoutImagePanel();
}

void TPicturePreviewFrm::LayoutImagePanel() {
    // With a panel 300 high and a toolbar of, say, 24, the gap of 10 leaves 266 for the picture;
    // without the toolbar it gets all 300. A panel too low for both gives 0, not a negative
    // height.
    m_imagePanelHeight = std::max(
        0, m_toolbarVisible ? m_panelHeight - m_toolbar.Height() - kToolbarGap : m_panelHeight);
    FitImage();
}

void TPicturePreviewFrm::SetPanelSize(std::int32_t width, std::int32_t height) {
    // PaintPreview calls this at every drawing, so an unchanged size must return before any layout
    // or repaint request.
    if (width == m_panelWidth && height == m_panelHeight) {
        return;
    }
    m_panelWidth = std::max(0, width);
    m_panelHeight = std::max(0, height);
    LayoutToolbar();
}

void TPicturePreviewFrm::SetToolbarVisible(bool visible) {
    if (visible == m_toolbarVisible) {
        return;
    }
    m_toolbarVisible = visible;
    // The toolbar takes height from the picture, so showing or hiding it may rescale the image.
    LayoutToolbar();
}

void TPicturePreviewFrm::ShowPreviewStatus(const std::shared_ptr<TViewItem>&,
                                           TPreviewStatus status) {
    // The pictures are dropped before the status is looked at, whatever it is. A status not listed
    // below leaves an empty panel.
    m_loaded = toolkit::TLayerBitmap();
    m_image = toolkit::TLayerBitmap();
    m_imageVisible = false;
    switch (status) {
        case kNotAPicture:
        case kNoThumbnail:
            m_caption = kNoPreviewText;
            break;
        case kNoPreviewForFormat:
            m_caption = kNoPreviewForFormatText;
            break;
        case kPictureFileNotFound:
            m_caption = kFileNotFoundText;
            break;
        case kBadPictureFormat:
            m_caption = kBadFormatText;
            break;
        default:
            m_caption.clear();
            break;
    }
    Repaint();
}

void TPicturePreviewFrm::ClearPreview() {
    TPreviewFrm::ClearPreview();
    m_loaded = toolkit::TLayerBitmap();
    m_image = toolkit::TLayerBitmap();
    m_imageVisible = false;
    m_caption.clear();
    // The handlers are kept, so the next StartPreview brings the toolbar back.
    SetToolbarVisible(false);
    Environment().ShowPreviewControl(nullptr);
    Repaint();
}

void TPicturePreviewFrm::SetNextHandler(THandler handler) {
    m_nextHandler = std::move(handler);
    // One handler is enough to show the toolbar with both buttons; the button without a handler
    // then does nothing.
    SetToolbarVisible(static_cast<bool>(m_nextHandler) || static_cast<bool>(m_previousHandler));
}

void TPicturePreviewFrm::SetPreviousHandler(THandler handler) {
    m_previousHandler = std::move(handler);
    SetToolbarVisible(static_cast<bool>(m_nextHandler) || static_cast<bool>(m_previousHandler));
}

void TPicturePreviewFrm::NextActionExecute() {
    // Calling an empty std::function throws, and this button can be clicked while only the other
    // direction has a handler.
    if (m_nextHandler) {
        m_nextHandler(*this, TPictureViewItem::StaticClass());
    }
}

void TPicturePreviewFrm::PreviousActionExecute() {
    if (m_previousHandler) {
        m_previousHandler(*this, TPictureViewItem::StaticClass());
    }
}

void TPicturePreviewFrm::ImageDblClick() {
    // The local pointer keeps the item alive while the action runs, even if the frame moves on to
    // another item meanwhile.
    const std::shared_ptr<TViewItem> item = Item();
    if (item && item->CanExecuteAction(kActionOpen)) {
        TActionResult result;
        item->RunAction(kActionOpen, result);
    }
}

void TPicturePreviewFrm::ImageContextPopup(gui::TPoint clientPoint) {
    const std::string file = ItemFile();
    // The file is checked again at the click, as it may have been deleted or moved since the
    // preview was loaded.
    if (file.empty() || files::CheckFileExists(file) != 0) {
        return;
    }
    const gui::TPoint screen = m_control ? m_control->ClientToScreen(clientPoint) : clientPoint;
    m_contextMenu.Show(file, screen);
}

// ---- the window ----

gui::TWinControl& TPicturePreviewFrm::Control() {
    // The window is created on first demand. Until then Repaint and Resized do nothing, and
    // PaintPreview supplies the panel size.
    if (!m_control) {
        m_control = std::make_unique<gui::TWinControl>(this);
    }
    return *m_control;
}

void TPicturePreviewFrm::Repaint() {
    if (m_control) {
        m_control->Invalidate();
    }
}

void TPicturePreviewFrm::Resized() {
    if (m_control) {
        SetPanelSize(m_control->ClientWidth(), m_control->ClientHeight());
    }
}

void TPicturePreviewFrm::Paint(gui::TCanvas& canvas, const gui::TRect&) {
    canvas.brush.color = m_panelColor;
    canvas.FillRect(gui::Bounds(0, 0, m_panelWidth, m_panelHeight));
    if (m_imagePanelVisible) {
        if (m_imageVisible && !m_image.Empty()) {
            gui::TBitmap shown;
            m_image.SaveToBitmap(shown);
            canvas.Draw(m_imageRect.left, m_imageRect.top, shown);
        }
        if (!m_caption.empty()) {
            gui::TRect rect = ImagePanelRect();
            canvas.font.color = gui::clWindowText;
            canvas.DrawText(rect, m_caption, gui::DT_CENTER | gui::DT_VCENTER | gui::DT_SINGLELINE);
        }
    }
    if (m_toolbarVisible && m_toolbar.Width() > 0) {
        // The toolbar paints from its own origin at (0, 0), so it gets a separate bitmap that is
        // then copied to its place in the pane.
        gui::TBitmap strip(m_toolbar.Width(), m_toolbar.Height());
        strip.Canvas().brush.color = m_panelColor;
        strip.Canvas().FillRect(gui::Bounds(0, 0, m_toolbar.Width(), m_toolbar.Height()));
        m_toolbar.Paint(strip.Canvas(), gui::Bounds(0, 0, m_toolbar.Width(), m_toolbar.Height()));
        const gui::TRect place = ToolbarRect();
        canvas.Draw(place.left, place.top, strip);
    }
}

bool TPicturePreviewFrm::PaintPreview(gui::TCanvas& canvas, const gui::TRect& rect) {
    // Draws the pane without needing its window. The size taken from the rectangle stays in force
    // afterwards, and the bitmap lets Paint work from (0, 0) whatever the rectangle's corner is.
    SetPanelSize(rect.Width(), rect.Height());
    gui::TBitmap picture(rect.Width(), rect.Height());
    Paint(picture.Canvas(), gui::Bounds(0, 0, rect.Width(), rect.Height()));
    canvas.Draw(rect.left, rect.top, picture);
    return true;
}

bool TPicturePreviewFrm::ImageHit(std::int32_t x, std::int32_t y) const {
    // The flag matters as much as the rectangle, because ShowPreviewStatus and ClearPreview leave
    // the old rectangle in place.
    return m_imageVisible && m_imageRect.Contains(gui::TPoint{x, y});
}

void TPicturePreviewFrm::MouseDown(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                                   std::int32_t y) {
    const gui::TRect place = ToolbarRect();
    // A press on the toolbar ends here and does not reach a picture that lies beneath it.
    if (m_toolbarVisible && place.Contains(gui::TPoint{x, y})) {
        m_toolbar.MouseDown(button, shift, x - place.left, y - place.top);
        return;
    }
    if (button == gui::TMouseButton::mbRight && ImageHit(x, y)) {
        ImageContextPopup(gui::TPoint{x, y});
    }
}

void TPicturePreviewFrm::MouseUp(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                                 std::int32_t y) {
    const gui::TRect place = ToolbarRect();
    // Passed on from anywhere in the pane, unlike a press, so the toolbar also learns of a release
    // after the pointer has left it. The coordinates may then be negative.
    if (m_toolbarVisible) {
        m_toolbar.MouseUp(button, shift, x - place.left, y - place.top);
    }
}

void TPicturePreviewFrm::MouseMove(gui::TShiftState shift, std::int32_t x, std::int32_t y) {
    const gui::TRect place = ToolbarRect();
    // Moves outside the toolbar are passed on too, so it can tell that the pointer has left a
    // button.
    if (m_toolbarVisible) {
        m_toolbar.MouseMove(shift, x - place.left, y - place.top);
    }
}

void TPicturePreviewFrm::DblClick(gui::TMouseButton button, gui::TShiftState, std::int32_t x,
                                  std::int32_t y) {
    if (button == gui::TMouseButton::mbLeft && ImageHit(x, y)) {
        ImageDblClick();
    }
}

}  // namespace search::pictures
