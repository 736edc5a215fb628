#include "PicturePreviewFrame.h"

#include <algorithm>
#include <cmath>

#include "PicturesSearchFrame.h"
#include "graphics/BitmapTools.h"
#include "graphics/ZemBitmap.h"
#include "gui/Bitmap.h"
#include "gui/Screen.h"
#include "images/ShellIcons.h"
#include "images/Thumbnails.h"
#include "platform/PictureThumbnail.h"
#include "render/FormPlacement.h"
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
    if (pixels.Empty()) {
        return false;
    }
    toolkit::TZemBitmap picture(pixels.width, pixels.height, toolkit::TPixelFormat::pf32bit);
    for (std::int32_t y = 0; y < pixels.height; ++y) {
        std::uint8_t* row = picture.ScanLine(y);
        for (std::int32_t x = 0; x < pixels.width; ++x) {
            const std::uint32_t p = pixels.argb[static_cast<std::size_t>(y) * pixels.width + x];
            row[4 * x] = p & 0xFF;
            row[4 * x + 1] = (p >> 8) & 0xFF;
            row[4 * x + 2] = (p >> 16) & 0xFF;
            row[4 * x + 3] = (p >> 24) & 0xFF;
        }
    }
    out = toolkit::TLayerBitmap(pixels.width, pixels.height, toolkit::TPixelFormat::pf24bit);
    out.Fill(background);
    picture.DrawOnBitmap(out, 0, 0);
    return true;
}

}  // namespace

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
    if (rw > 0.5 || rh > 0.5) {
        return 1;
    }
    return 2;
}

gui::TRect FitPicture(std::int32_t width, std::int32_t height, std::int32_t panelWidth,
                      std::int32_t panelHeight) {
    if (width <= 0 || height <= 0) {
        return gui::TRect();
    }
    const double r1 = static_cast<double>(height) / width;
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
        toolkit::LoadApplicationIcon(icons_[0], kNextIcon, 16, 16);
        toolkit::LoadApplicationIcon(icons_[1], kPreviousIcon, 16, 16);
    }
    std::int32_t Count() const override { return 2; }
    void Draw(gui::TCanvas& canvas, std::int32_t x, std::int32_t y,
              std::int32_t index) const override {
        if (index >= 0 && index < 2 && !icons_[index].Empty()) {
            canvas.Draw(x, y, icons_[index]);
        }
    }

private:
    gui::TIcon icons_[2];
};

TPicturePreviewFrm::TPicturePreviewFrm(TSearchEnvironment& environment, TPreviewThread& thread)
    : TPreviewFrm(environment, thread), icons_(std::make_unique<TIcons>()) {
    SetPreviewDelay(500);
    toolbar_.imageList = icons_.get();
    toolbar_.imageWidth = 16;
    toolbar_.imageHeight = 16;
    toolbar_.color = panelColor_;
    toolbar_.onInvalidate = [this](const gui::TRect&) { Repaint(); };
    const char* const hints[] = {"Next picture", "Previous picture"};
    for (std::int32_t i = 0; i < 2; ++i) {
        TToolbarActionButton* button = toolbar_.GetButton(toolbar_.AddButton(std::string()));
        button->SetImageList(icons_.get());
        button->SetImageWidth(16);
        button->SetImageHeight(16);
        button->SetImageIndex(i);
        button->hint = hints[i];
        button->showHint = true;
        button->onClick = [this, i](TToolbarActionButton&) {
            if (i == 0) {
                NextActionExecute();
            } else {
                PreviousActionExecute();
            }
        };
    }
    toolbar_.SetBounds(0, 0, toolbar_.GetTotalWidth(), kToolbarHeight);
    gui::TRect work;
    toolkit::GetDesktopWorkArea(work);
    if (!work.IsEmpty()) {
        workWidth_ = work.Width();
        workHeight_ = work.Height();
    }
    LayoutToolbar();
}

TPicturePreviewFrm::~TPicturePreviewFrm() = default;

void TPicturePreviewFrm::SetWorkArea(std::int32_t width, std::int32_t height) {
    workWidth_ = width;
    workHeight_ = height;
}

void TPicturePreviewFrm::SetItem(std::shared_ptr<TViewItem> item) {
    TPreviewFrm::SetItem(std::move(item));
    caption_ = kLoadingText;
    Repaint();
}

std::string TPicturePreviewFrm::ItemFile() const {
    auto* picture = dynamic_cast<TPictureViewItem*>(Item().get());
    return picture != nullptr ? picture->URL() : std::string();
}

TPreviewStatus TPicturePreviewFrm::StartPreview(const std::shared_ptr<TViewItem>& item) {
    imagePanelVisible_ = false;
    SetToolbarVisible(static_cast<bool>(nextHandler_) || static_cast<bool>(previousHandler_));
    LayoutToolbar();
    caption_.clear();
    TPreviewStatus status = kNotAPicture;
    if (auto* picture = dynamic_cast<TPictureViewItem*>(item.get())) {
        const std::string path = picture->URL();
        if (files::CheckFileExists(path) != 0) {
            status = kPictureFileNotFound;
        } else {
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
    if (status != kPictureShown) {
        loaded_ = toolkit::TLayerBitmap();
    }
    image_ = toolkit::TLayerBitmap();
    imageRect_ = gui::TRect();
    caption_.clear();
    FitImage();
    imageVisible_ = status == kPictureShown;
    imagePanelVisible_ = true;
    Environment().ShowPreviewControl(Control().NativeWidget());
    Repaint();
    return status;
}

TPreviewStatus TPicturePreviewFrm::LoadJpeg(const std::string& path) {
    std::int32_t width = 0;
    std::int32_t height = 0;
    if (!platform::ReadPictureSize(path, width, height)) {
        return kBadPictureFormat;
    }
    if (height <= 1) {
        return LoadShellThumbnail(path);
    }
    lastJpegDivisor_ = JpegScaleDivisor(width, height, workWidth_, workHeight_);
    // The longer side reduced by the divisor, whichever way the picture's orientation turns it.
    const std::int32_t longer = std::max(width, height);
    const std::int32_t side =
        std::min(kMaxPreviewSide, std::max(1, (longer + lastJpegDivisor_ - 1) / lastJpegDivisor_));
    platform::PicturePixels pixels;
    if (!platform::ReadPictureThumbnail(path, side, side, pixels) ||
        !FlattenOnto(pixels, panelColor_, loaded_)) {
        return kBadPictureFormat;
    }
    return kPictureShown;
}

TPreviewStatus TPicturePreviewFrm::LoadBitmap(const std::string& path) {
    platform::PicturePixels pixels;
    if (!platform::ReadPictureThumbnail(path, kMaxPreviewSide, kMaxPreviewSide, pixels) ||
        !FlattenOnto(pixels, panelColor_, loaded_)) {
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
    gui::TBitmap thumbnail(std::min(kMaxPreviewSide, std::max(1, gui::ScreenWidth())),
                           std::min(kMaxPreviewSide, std::max(1, gui::ScreenHeight())));
    if (!toolkit::GetShellThumbnail(path, thumbnail) || thumbnail.Empty()) {
        return kNoThumbnail;
    }
    toolkit::TZemBitmap picture;
    picture.LoadFromBitmap(thumbnail);
    loaded_ =
        toolkit::TLayerBitmap(picture.Width(), picture.Height(), toolkit::TPixelFormat::pf24bit);
    loaded_.Fill(panelColor_);
    picture.DrawOnBitmap(loaded_, 0, 0);
    return kPictureShown;
}

void TPicturePreviewFrm::FitImage() {
    if (loaded_.Width() > 0 && loaded_.Height() > 0) {
        const gui::TRect fitted =
            FitPicture(loaded_.Width(), loaded_.Height(), panelWidth_, imagePanelHeight_);
        if ((fitted.Width() != image_.Width() || fitted.Height() != image_.Height()) &&
            fitted.Width() > 0 && fitted.Height() > 0) {
            image_.SetSize(fitted.Width(), fitted.Height());
            RenderScaledImage();
        }
        imageRect_ =
            gui::Bounds((panelWidth_ - image_.Width()) / 2,
                        (imagePanelHeight_ - image_.Height()) / 2, image_.Width(), image_.Height());
    }
    Repaint();
}

void TPicturePreviewFrm::RenderScaledImage() {
    // Resampled once per size of the image, not at every repaint.
    toolkit::TLayerBitmap copy = loaded_;
    toolkit::ResizeBitmap(copy, image_, image_.Width(), image_.Height(), 0);
    Repaint();
}

gui::TRect TPicturePreviewFrm::ToolbarRect() const {
    return gui::Bounds(toolbarLeft_, toolbarTop_, toolbar_.Width(), toolbar_.Height());
}

void TPicturePreviewFrm::LayoutToolbar() {
    toolbarLeft_ = (panelWidth_ - toolbar_.Width()) / 2;
    toolbarTop_ = panelHeight_ - toolbar_.Height();
    toolbar_.SetBounds(toolbarLeft_, toolbarTop_, toolbar_.Width(), toolbar_.Height());
    LayoutImagePanel();
}

void TPicturePreviewFrm::LayoutImagePanel() {
    imagePanelHeight_ = std::max(
        0, toolbarVisible_ ? panelHeight_ - toolbar_.Height() - kToolbarGap : panelHeight_);
    FitImage();
}

void TPicturePreviewFrm::SetPanelSize(std::int32_t width, std::int32_t height) {
    if (width == panelWidth_ && height == panelHeight_) {
        return;
    }
    panelWidth_ = std::max(0, width);
    panelHeight_ = std::max(0, height);
    LayoutToolbar();
}

void TPicturePreviewFrm::SetToolbarVisible(bool visible) {
    if (visible == toolbarVisible_) {
        return;
    }
    toolbarVisible_ = visible;
    LayoutToolbar();
}

void TPicturePreviewFrm::ShowPreviewStatus(const std::shared_ptr<TViewItem>&,
                                           TPreviewStatus status) {
    loaded_ = toolkit::TLayerBitmap();
    image_ = toolkit::TLayerBitmap();
    imageVisible_ = false;
    switch (status) {
        case kNotAPicture:
        case kNoThumbnail:
            caption_ = kNoPreviewText;
            break;
        case kNoPreviewForFormat:
            caption_ = kNoPreviewForFormatText;
            break;
        case kPictureFileNotFound:
            caption_ = kFileNotFoundText;
            break;
        case kBadPictureFormat:
            caption_ = kBadFormatText;
            break;
        default:
            caption_.clear();
            break;
    }
    Repaint();
}

void TPicturePreviewFrm::ClearPreview() {
    TPreviewFrm::ClearPreview();
    loaded_ = toolkit::TLayerBitmap();
    image_ = toolkit::TLayerBitmap();
    imageVisible_ = false;
    caption_.clear();
    SetToolbarVisible(false);
    Environment().ShowPreviewControl(nullptr);
    Repaint();
}

void TPicturePreviewFrm::SetNextHandler(THandler handler) {
    nextHandler_ = std::move(handler);
    SetToolbarVisible(static_cast<bool>(nextHandler_) || static_cast<bool>(previousHandler_));
}

void TPicturePreviewFrm::SetPreviousHandler(THandler handler) {
    previousHandler_ = std::move(handler);
    SetToolbarVisible(static_cast<bool>(nextHandler_) || static_cast<bool>(previousHandler_));
}

void TPicturePreviewFrm::NextActionExecute() {
    if (nextHandler_) {
        nextHandler_(*this, TPictureViewItem::StaticClass());
    }
}

void TPicturePreviewFrm::PreviousActionExecute() {
    if (previousHandler_) {
        previousHandler_(*this, TPictureViewItem::StaticClass());
    }
}

void TPicturePreviewFrm::ImageDblClick() {
    const std::shared_ptr<TViewItem> item = Item();
    if (item && item->CanExecuteAction(kActionOpen)) {
        TActionResult result;
        item->RunAction(kActionOpen, result);
    }
}

void TPicturePreviewFrm::ImageContextPopup(gui::TPoint clientPoint) {
    const std::string file = ItemFile();
    if (file.empty() || files::CheckFileExists(file) != 0) {
        return;
    }
    const gui::TPoint screen = control_ ? control_->ClientToScreen(clientPoint) : clientPoint;
    contextMenu_.Show(file, screen);
}

// ---- the window ----

gui::TWinControl& TPicturePreviewFrm::Control() {
    if (!control_) {
        control_ = std::make_unique<gui::TWinControl>(this);
    }
    return *control_;
}

void TPicturePreviewFrm::Repaint() {
    if (control_) {
        control_->Invalidate();
    }
}

void TPicturePreviewFrm::Resized() {
    if (control_) {
        SetPanelSize(control_->ClientWidth(), control_->ClientHeight());
    }
}

void TPicturePreviewFrm::Paint(gui::TCanvas& canvas, const gui::TRect&) {
    canvas.brush.color = panelColor_;
    canvas.FillRect(gui::Bounds(0, 0, panelWidth_, panelHeight_));
    if (imagePanelVisible_) {
        if (imageVisible_ && !image_.Empty()) {
            gui::TBitmap shown;
            image_.SaveToBitmap(shown);
            canvas.Draw(imageRect_.left, imageRect_.top, shown);
        }
        if (!caption_.empty()) {
            gui::TRect rect = ImagePanelRect();
            canvas.font.color = gui::clWindowText;
            canvas.DrawText(rect, caption_, gui::DT_CENTER | gui::DT_VCENTER | gui::DT_SINGLELINE);
        }
    }
    if (toolbarVisible_ && toolbar_.Width() > 0) {
        gui::TBitmap strip(toolbar_.Width(), toolbar_.Height());
        strip.Canvas().brush.color = panelColor_;
        strip.Canvas().FillRect(gui::Bounds(0, 0, toolbar_.Width(), toolbar_.Height()));
        toolbar_.Paint(strip.Canvas(), gui::Bounds(0, 0, toolbar_.Width(), toolbar_.Height()));
        const gui::TRect place = ToolbarRect();
        canvas.Draw(place.left, place.top, strip);
    }
}

bool TPicturePreviewFrm::PaintPreview(gui::TCanvas& canvas, const gui::TRect& rect) {
    SetPanelSize(rect.Width(), rect.Height());
    gui::TBitmap picture(rect.Width(), rect.Height());
    Paint(picture.Canvas(), gui::Bounds(0, 0, rect.Width(), rect.Height()));
    canvas.Draw(rect.left, rect.top, picture);
    return true;
}

bool TPicturePreviewFrm::ImageHit(std::int32_t x, std::int32_t y) const {
    return imageVisible_ && imageRect_.Contains(gui::TPoint{x, y});
}

void TPicturePreviewFrm::MouseDown(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                                   std::int32_t y) {
    const gui::TRect place = ToolbarRect();
    if (toolbarVisible_ && place.Contains(gui::TPoint{x, y})) {
        toolbar_.MouseDown(button, shift, x - place.left, y - place.top);
        return;
    }
    if (button == gui::TMouseButton::mbRight && ImageHit(x, y)) {
        ImageContextPopup(gui::TPoint{x, y});
    }
}

void TPicturePreviewFrm::MouseUp(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                                 std::int32_t y) {
    const gui::TRect place = ToolbarRect();
    if (toolbarVisible_) {
        toolbar_.MouseUp(button, shift, x - place.left, y - place.top);
    }
}

void TPicturePreviewFrm::MouseMove(gui::TShiftState shift, std::int32_t x, std::int32_t y) {
    const gui::TRect place = ToolbarRect();
    if (toolbarVisible_) {
        toolbar_.MouseMove(shift, x - place.left, y - place.top);
    }
}

void TPicturePreviewFrm::DblClick(gui::TMouseButton button, gui::TShiftState, std::int32_t x,
                                  std::int32_t y) {
    if (button == gui::TMouseButton::mbLeft && ImageHit(x, y)) {
        ImageDblClick();
    }
}

}  // namespace search::pictures
