// The action strip over a result list: one link (icon and caption) per action that the selected
// result's commander can carry out now, separated by thin lines, highlighted while the mouse is
// over them; a click lets the commander carry the action out. The strip is built 200 ms after the
// last selection change, so that rows passed over quickly build nothing. Painted by the toolkit on
// the strip's own canvas; its host hands it mouse events and says where the cursor is.
// UI thread only (its timers are window timers of the search environment).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/Bitmap.h"
#include "gui/Canvas.h"
#include "gui/Colors.h"
#include "gui/Control.h"
#include "search/BaseViewItem.h"
#include "search/SearchEnvironment.h"

namespace search {

// One link of the strip. Rectangles are in the strip's client coordinates, those of the icon and
// the caption in the panel's.
class TCommanderOperation {
public:
    explicit TCommanderOperation(std::int32_t actionId) : m_actionId(actionId) {}
    std::int32_t ActionId() const { return m_actionId; }
    // The link's index in the strip's list, as its parts carry it.
    std::int32_t Tag() const { return m_tag; }
    const gui::TRect& PanelRect() const { return m_panel; }
    bool Visible() const { return m_visible; }
    bool HoverVisible() const { return m_hoverVisible; }
    const std::string& Caption() const { return m_caption; }
    const gui::TRect& IconRect() const { return m_icon; }
    const gui::TRect& CaptionRect() const { return m_label; }
    const gui::TIcon& Icon() const { return m_iconPicture; }
    const gui::TBitmap& HoverImage() const { return m_hoverImage; }

private:
    friend class TFileDetailCommanderOperationFrm;
    std::int32_t m_actionId;
    std::int32_t m_tag = 0;
    gui::TRect m_panel;
    bool m_visible = false;
    bool m_hoverVisible = false;
    std::string m_caption;
    gui::TRect m_icon;
    gui::TRect m_label;
    gui::TIcon m_iconPicture;
    gui::TBitmap m_hoverImage;
};

class TFileDetailCommanderOperationFrm : public gui::TControlHandler {
public:
    static constexpr std::int32_t kBuildDelay = 200;
    static constexpr std::int32_t kHoverInterval = 50;
    static constexpr std::int32_t kIconSize = 16;

    explicit TFileDetailCommanderOperationFrm(TSearchEnvironment& environment);
    TFileDetailCommanderOperationFrm(const TFileDetailCommanderOperationFrm&) = delete;
    TFileDetailCommanderOperationFrm& operator=(const TFileDetailCommanderOperationFrm&) = delete;
    ~TFileDetailCommanderOperationFrm() override;

    // Clears the strip and builds it for the item once the build delay has run out. The strip
    // keeps the item alive while it shows its actions.
    void SetItem(std::shared_ptr<TViewItem> item);
    // Forgets the item and frees every link and separator.
    void Clear();
    TViewItem* Item() const { return m_item.get(); }

    // The steps of the strip (public for the search frame and tests).
    void BuildOperations();
    void AddOperation(std::int32_t actionId, std::int32_t imageIndex, const std::string& caption);
    void AddSeparator(std::int32_t x, const TCommanderOperation& link);
    void OperationMouseMove(std::int32_t tag);
    void OperationClick(std::int32_t tag);
    void HoverCheck();

    gui::TColor CaptionColor = gui::clWindowText;
    gui::TColor HoverColor = gui::clWindow;
    gui::TColor HoverEndColor = gui::clNone;
    gui::TColor BorderColor = gui::clBlack;
    gui::TColor color = gui::clWindow;
    gui::TFont font;

    // Paints what lies under the strip (the links are see-through); unset: the strip's colour.
    std::function<void(gui::TCanvas&, const gui::TRect&)> onPaintBackground;
    // Where the cursor is, in the strip's client coordinates (the hover check asks).
    std::function<gui::TPoint()> cursorPos;
    // Asked to repaint a rectangle of the strip.
    std::function<void(const gui::TRect&)> onInvalidate;

    void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
    gui::TRect BoundsRect() const { return gui::Bounds(m_left, m_top, m_width, m_height); }
    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }
    bool Visible() const { return m_visible; }

    std::int32_t LinkCount() const { return static_cast<std::int32_t>(m_links.size()); }
    const TCommanderOperation& Link(std::int32_t index) const {
        return *m_links.at(static_cast<std::size_t>(index));
    }
    // The separator lines, left to right.
    const std::vector<gui::TRect>& Separators() const { return m_separators; }
    // The link whose panel holds the client point (visible links only); -1 for none.
    std::int32_t LinkAt(gui::TPoint p) const;
    ISearchTimer& BuildTimer() { return *m_buildTimer; }
    ISearchTimer& HoverTimer() { return *m_hoverTimer; }

    // Control events, in client coordinates: moving over a link highlights it, a press and
    // release over the same link clicks it.
    void Paint(gui::TCanvas& canvas, const gui::TRect& update) override;
    void MouseMove(gui::TShiftState shift, std::int32_t x, std::int32_t y) override;
    void MouseDown(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                   std::int32_t y) override;
    void MouseUp(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x, std::int32_t y);

private:
    void ClearLinks();
    void DrawHoverImage(TCommanderOperation& link);
    // The tag of the link part under a point of a visible link (the hover image, once shown,
    // covers the whole panel); -1 for none.
    std::int32_t ClickableAt(gui::TPoint p) const;
    void Invalidate();

    std::shared_ptr<TViewItem> m_item;
    std::vector<std::unique_ptr<TCommanderOperation>> m_links;
    std::vector<gui::TRect> m_separators;
    std::unique_ptr<ISearchTimer> m_buildTimer;
    std::unique_ptr<ISearchTimer> m_hoverTimer;
    std::int32_t m_left = 0;
    std::int32_t m_top = 0;
    std::int32_t m_width = 185;
    std::int32_t m_height = 24;
    bool m_visible = true;
    std::int32_t m_pressed = -1;
    gui::TBitmap m_measure;
};

}  // namespace search
