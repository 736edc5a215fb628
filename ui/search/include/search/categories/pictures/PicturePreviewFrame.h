// The preview of a picture result: the picture read on the UI thread (JPEG at a reduced scale
// where that still covers three quarters of the work area, BMP, GIF's first frame, an icon on
// the panel's colour, any other type through its thumbnail), scaled to fit the preview area,
// never enlarged, centred, with next and previous buttons under it; the file's menu on a right
// click and opening on a double click. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gui/Control.h"
#include "search/PreviewFrame.h"
#include "search/PreviewNavigation.h"
#include "search/SysContextMenu.h"
#include "search/ToolbarFrame.h"
#include "toolkit/graphics/LayerBitmap.h"

namespace search::pictures {

// Statuses of a picture preview.
enum : TPreviewStatus {
    kPictureShown = 0,
    kNotAPicture = 1,
    kNoThumbnail = 2,
    kNoPreviewForFormat = 3,
    kPictureFileNotFound = 4,
    kBadPictureFormat = 5,
};

// The decoder's scale of a JPEG of the size for the work area (1, 2, 4 or 8: the divisor).
std::int32_t JpegScaleDivisor(std::int32_t pictureWidth, std::int32_t pictureHeight,
                              std::int32_t workWidth, std::int32_t workHeight);
// The size a picture is shown at in a panel: fitted with its aspect kept, never enlarged.
gui::TRect FitPicture(std::int32_t width, std::int32_t height, std::int32_t panelWidth,
                      std::int32_t panelHeight);

class TPicturePreviewFrm : public TPreviewFrm,
                           public IPreviewNavigation,
                           public gui::TControlHandler {
public:
    static constexpr std::int32_t kToolbarHeight = 22;
    // Pictures larger than this on a side are read scaled down to it (the preview never shows
    // more than fits the screen).
    static constexpr std::int32_t kMaxPreviewSide = 4096;

    TPicturePreviewFrm(TSearchEnvironment& environment, TPreviewThread& thread);
    ~TPicturePreviewFrm() override;

    // TPreviewFrm.
    void SetItem(std::shared_ptr<TViewItem> item) override;
    TPreviewStatus StartPreview(const std::shared_ptr<TViewItem>& item) override;
    void ShowPreviewStatus(const std::shared_ptr<TViewItem>& item, TPreviewStatus status) override;
    void ClearPreview() override;
    bool ShowsKeywordToolbar() override { return false; }
    IPreviewNavigation* PreviewNavigation() override { return this; }
    bool PaintPreview(gui::TCanvas& canvas, const gui::TRect& rect) override;

    // IPreviewNavigation.
    const THandler& GetNextHandler() const override { return m_nextHandler; }
    const THandler& GetPreviousHandler() const override { return m_previousHandler; }
    void SetNextHandler(THandler handler) override;
    void SetPreviousHandler(THandler handler) override;
    void NextActionExecute();
    void PreviousActionExecute();

    // The preview panel's size (its resize).
    void SetPanelSize(std::int32_t width, std::int32_t height);
    std::int32_t PanelWidth() const { return m_panelWidth; }
    std::int32_t PanelHeight() const { return m_panelHeight; }
    // The work area the JPEG scale is chosen for (the desktop's at creation).
    void SetWorkArea(std::int32_t width, std::int32_t height);

    // What the panel shows.
    const std::string& Caption() const { return m_caption; }
    bool ImageVisible() const { return m_imageVisible; }
    bool ImagePanelVisible() const { return m_imagePanelVisible; }
    bool ToolbarVisible() const { return m_toolbarVisible; }
    // The image's place in the image panel (its size the shown size).
    const gui::TRect& ImageRect() const { return m_imageRect; }
    gui::TRect ImagePanelRect() const {
        return gui::Bounds(0, 0, m_panelWidth, m_imagePanelHeight);
    }
    gui::TRect ToolbarRect() const;
    // The picture as loaded (before scaling) and as shown.
    const toolkit::TLayerBitmap& LoadedPicture() const { return m_loaded; }
    const toolkit::TLayerBitmap& ShownImage() const { return m_image; }
    // The divisor the last JPEG was decoded with.
    std::int32_t LastJpegDivisor() const { return m_lastJpegDivisor; }
    TToolbarFrm& Toolbar() { return m_toolbar; }

    void ImageDblClick();
    void ImageContextPopup(gui::TPoint clientPoint);

    // The frame's window (made on first use) and painting it.
    gui::TWinControl& Control();
    void Paint(gui::TCanvas& canvas, const gui::TRect& update) override;
    void MouseDown(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                   std::int32_t y) override;
    void MouseUp(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                 std::int32_t y) override;
    void MouseMove(gui::TShiftState shift, std::int32_t x, std::int32_t y) override;
    void DblClick(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                  std::int32_t y) override;
    void Resized() override;

private:
    TPreviewStatus LoadJpeg(const std::string& path);
    TPreviewStatus LoadBitmap(const std::string& path);
    TPreviewStatus LoadGif(const std::string& path);
    TPreviewStatus LoadIcon(const std::string& path);
    TPreviewStatus LoadShellThumbnail(const std::string& path);
    void FitImage();
    void RenderScaledImage();
    void LayoutToolbar();
    void LayoutImagePanel();
    void SetToolbarVisible(bool visible);
    void Repaint();
    bool ImageHit(std::int32_t x, std::int32_t y) const;
    std::string ItemFile() const;

    class TIcons;
    std::unique_ptr<TIcons> m_icons;
    TToolbarFrm m_toolbar{"PictureToolbar"};
    THandler m_nextHandler;
    THandler m_previousHandler;
    std::unique_ptr<gui::TWinControl> m_control;
    TSysContextMenu m_contextMenu;
    toolkit::TLayerBitmap m_loaded;
    toolkit::TLayerBitmap m_image;
    gui::TRect m_imageRect;
    std::string m_caption;
    bool m_imageVisible = false;
    bool m_imagePanelVisible = true;
    bool m_toolbarVisible = false;
    std::int32_t m_panelWidth = 0;
    std::int32_t m_panelHeight = 0;
    std::int32_t m_imagePanelHeight = 0;
    std::int32_t m_toolbarLeft = 0;
    std::int32_t m_toolbarTop = 0;
    std::int32_t m_workWidth = 1024;
    std::int32_t m_workHeight = 768;
    std::int32_t m_lastJpegDivisor = 0;
    gui::TColor m_panelColor = gui::clWindow;
};

}  // namespace search::pictures
