// The toolbar strip that the search frames lay over their result box and preview pane: a
// see-through row of flat, owner-drawn buttons (push, toggle and separator) with hover and
// pressed looks, drop-down menus and "&" accelerators. The strip is a control of the toolkit: its
// host hands it paint, mouse and dialog-character events in the strip's client coordinates and
// says where the cursor is. UI thread only.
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
#include "gui/PopupMenu.h"

namespace search {

enum class TToolbarButtonKind : std::uint8_t { tbkPush, tbkToggle, tbkSeparator };
enum class TToolbarCursor : std::uint8_t { crDefault, crHandPoint };

// The pictures a strip's buttons show, by index.
class TToolbarImageList {
public:
    virtual ~TToolbarImageList() = default;
    virtual std::int32_t Count() const = 0;
    // Draws picture index with its top-left at (x, y), transparent.
    virtual void Draw(gui::TCanvas& canvas, std::int32_t x, std::int32_t y,
                      std::int32_t index) const = 0;
};

// The caption without its accelerator marks ("&&" stays one "&") and the accelerator, 0 for none.
std::string StripAccelerator(const std::string& caption, char32_t* accelerator = nullptr);

class TToolbarFrm;

class TToolbarActionButton {
public:
    static constexpr std::int32_t kHoverInterval = 55;
    static constexpr std::int32_t kDropDownWidth = 10;

    explicit TToolbarActionButton(TToolbarFrm* owner);
    TToolbarActionButton(const TToolbarActionButton&) = delete;
    TToolbarActionButton& operator=(const TToolbarActionButton&) = delete;
    ~TToolbarActionButton();

    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& caption);
    TToolbarButtonKind Kind() const { return m_kind; }
    void SetKind(TToolbarButtonKind kind);
    TToolbarCursor Cursor() const { return m_cursor; }

    const TToolbarImageList* ImageList() const { return m_imageList; }
    void SetImageList(const TToolbarImageList* images);
    std::int32_t ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(std::int32_t index) { SetIndex(m_imageIndex, index); }
    std::int32_t HotImageIndex() const { return m_hotImageIndex; }
    void SetHotImageIndex(std::int32_t index) { SetIndex(m_hotImageIndex, index); }
    std::int32_t DownImageIndex() const { return m_downImageIndex; }
    void SetDownImageIndex(std::int32_t index) { SetIndex(m_downImageIndex, index); }
    std::int32_t ImageWidth() const { return m_imageWidth; }
    void SetImageWidth(std::int32_t width);
    std::int32_t ImageHeight() const { return m_imageHeight; }
    void SetImageHeight(std::int32_t height);

    // The entries of the drop-down menu (not owned; null: none).
    const std::vector<gui::TPopupEntry>* DropDownMenu() const { return m_dropDownMenu; }
    void SetDropDownMenu(const std::vector<gui::TPopupEntry>* menu);
    std::int32_t Margin() const { return m_margin; }
    void SetMargin(std::int32_t margin);
    gui::TColor BaseColor() const { return m_baseColor; }
    void SetBaseColor(gui::TColor color);

    bool Hot() const { return m_hot; }
    bool Down() const { return m_down; }
    void SetDown(bool down);
    bool HoverTimerActive() const { return m_hoverTimer.Enabled(); }

    // Bounds in the strip's client coordinates.
    gui::TRect BoundsRect() const { return gui::Bounds(m_left, m_top, m_width, m_height); }
    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }

    gui::TFont font;
    std::string hint;
    bool showHint = false;
    void* data = nullptr;
    std::function<void(TToolbarActionButton&)> onClick;
    std::function<void(TToolbarActionButton&, gui::TMouseButton, gui::TShiftState, std::int32_t,
                       std::int32_t)>
        onMouseUp;
    // The command chosen in the drop-down menu (not called when the menu closed without one).
    std::function<void(TToolbarActionButton&, std::int32_t)> onMenuCommand;

    // Events in the button's own client coordinates.
    void MouseMove(gui::TShiftState shift, std::int32_t x, std::int32_t y);
    void MouseDown(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                   std::int32_t y);
    void MouseUp(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x, std::int32_t y);
    // The usual click, then the drop-down menu at the bottom-left corner.
    void Click();
    // A dialog character: true when it is the caption's accelerator (and then acted on).
    bool DialogChar(char32_t ch);
    // What the hover timer does every 55 ms: the hot look goes once the cursor is outside.
    void HoverTimerTick();

    // Paints the button with its client rectangle at (x, y) of the canvas, over what is there.
    void PaintAt(gui::TCanvas& canvas, std::int32_t x, std::int32_t y);

    // Areas in client coordinates.
    gui::TRect ContentRect() const;
    gui::TRect ImageRect() const;
    gui::TRect CaptionRect() const;
    gui::TRect ArrowRect() const;
    bool ShowsImage() const;
    std::int32_t CurrentImageIndex() const;
    gui::TColor GetTextColor() const;
    // The background colours of the current state (clNone: none).
    void GetStateColors(gui::TColor& top, gui::TColor& bottom, gui::TColor& frame) const;

private:
    friend class TToolbarFrm;
    void SetIndex(std::int32_t& field, std::int32_t index);
    void UpdateWidth();
    void Repaint();
    void SetHot(bool hot);

    TToolbarFrm* m_owner;
    std::string m_caption;
    TToolbarButtonKind m_kind = TToolbarButtonKind::tbkPush;
    TToolbarCursor m_cursor = TToolbarCursor::crHandPoint;
    const TToolbarImageList* m_imageList = nullptr;
    std::int32_t m_imageIndex = -1;
    std::int32_t m_hotImageIndex = -1;
    std::int32_t m_downImageIndex = -1;
    std::int32_t m_imageWidth = 0;
    std::int32_t m_imageHeight = 0;
    const std::vector<gui::TPopupEntry>* m_dropDownMenu = nullptr;
    std::int32_t m_margin = 3;
    gui::TColor m_baseColor = gui::clWindow;
    bool m_hot = false;
    bool m_down = false;
    std::int32_t m_left = 0;
    std::int32_t m_top = 0;
    std::int32_t m_width = 0;
    std::int32_t m_height = 22;
    gui::TTimer m_hoverTimer;
    // False once the button is freed (a click may remove its own button).
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

class TToolbarFrm : public gui::TControlHandler {
public:
    explicit TToolbarFrm(std::string name);
    TToolbarFrm(const TToolbarFrm&) = delete;
    TToolbarFrm& operator=(const TToolbarFrm&) = delete;
    ~TToolbarFrm() override;

    const std::string& Name() const { return m_name; }
    std::int32_t AddButton(const std::string& caption);
    std::int32_t AddSeparator();
    void RemoveButton(std::int32_t index);
    TToolbarActionButton* GetButton(std::int32_t index) const;
    std::int32_t ButtonCount() const { return static_cast<std::int32_t>(m_buttons.size()); }
    std::int32_t GetTotalWidth() const;
    void SetBaseColor(gui::TColor color);
    gui::TColor BaseColor() const { return m_baseColor; }
    void SetRightAligned(bool rightAligned);
    bool RightAligned() const { return m_rightAligned; }

    const TToolbarImageList* imageList = nullptr;
    std::int32_t imageWidth = 0;
    std::int32_t imageHeight = 0;
    std::int32_t margin = 3;
    std::int32_t borderWidth = 0;
    gui::TColor color = gui::clWindow;
    // Paints what lies under the strip (the strip is see-through); unset: the strip's colour.
    std::function<void(gui::TCanvas&, const gui::TRect&)> onPaintBackground;
    // Where the cursor is, in the strip's client coordinates (the hover timer asks).
    std::function<gui::TPoint()> cursorPos;
    // Asked to repaint a rectangle of the strip.
    std::function<void(const gui::TRect&)> onInvalidate;

    void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }
    // The container's rectangle in client coordinates.
    gui::TRect ContainerRect() const;
    // The button under a client point, null for none.
    TToolbarActionButton* ButtonAt(gui::TPoint p) const;
    // The strip's client point as a screen point (the host says; unset: the same point).
    std::function<gui::TPoint(gui::TPoint)> clientToScreen;

    // Control events, in client coordinates.
    void Paint(gui::TCanvas& canvas, const gui::TRect& update) override;
    void MouseMove(gui::TShiftState shift, std::int32_t x, std::int32_t y) override;
    void MouseDown(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                   std::int32_t y) override;
    void MouseUp(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x, std::int32_t y);
    // A click on the button at the point (press and release over it do the same).
    void ClickAt(std::int32_t x, std::int32_t y);
    bool DialogChar(char32_t ch);
    void Resized() override { Layout(); }

    // For the buttons.
    void UpdateContainerWidth();
    std::int32_t MeasureText(const gui::TFont& font, const std::string& text);
    void InvalidateButton(const TToolbarActionButton& button);
    gui::TPoint CursorInClient() const;
    gui::TPoint ToScreen(gui::TPoint p) const { return clientToScreen ? clientToScreen(p) : p; }

private:
    std::int32_t Append(std::unique_ptr<TToolbarActionButton> button);
    void ConfigureButton(TToolbarActionButton& button);
    void Layout();

    std::string m_name;
    std::vector<std::unique_ptr<TToolbarActionButton>> m_buttons;
    // The buttons from left to right.
    std::vector<TToolbarActionButton*> m_visual;
    gui::TColor m_baseColor = gui::clWindow;
    bool m_rightAligned = false;
    std::int32_t m_left = 0;
    std::int32_t m_top = 0;
    std::int32_t m_width = 183;
    std::int32_t m_height = 22;
    std::int32_t m_containerWidth = 0;
    gui::TBitmap m_measure;
    TToolbarActionButton* m_pressed = nullptr;
};

}  // namespace search
