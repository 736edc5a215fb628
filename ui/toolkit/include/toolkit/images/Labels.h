// Small pieces of the program's look: TZemLabel, a label that can cut its text with an ellipsis,
// place it vertically and report the mouse entering and leaving; and TZemPanel2004, a caption
// panel with an icon, a bold caption and a tinted header band, used at the top of dialogs.
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "gui/Bitmap.h"
#include "gui/Control.h"
#include "toolkit/graphics/Ellipsis.h"

namespace toolkit {

enum class TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };
enum class TTextLayout : std::uint8_t { tlTop, tlCenter, tlBottom };
enum class TLabelVerticalAlignment : std::uint8_t { vaTop, vaCenter, vaBottom };

// DrawText flags the label adds to those of the canvas.
constexpr std::uint32_t kDT_EXPANDTABS = 0x40;
constexpr std::uint32_t kDT_PATH_ELLIPSIS = 0x4000;

// The text with its accelerator marks taken out ("&&" stands for one "&").
std::string StripAccelerator(const std::string& text);
// The accelerator character of a caption (lower-cased ASCII), 0 without one.
char32_t AcceleratorOf(const std::string& caption);
// The path cut in its middle with "..." so that it fits the width; the last part is kept.
std::string PathEllipsis(gui::TCanvas& canvas, const std::string& path, std::int32_t width);

class TZemLabel : public gui::TControlHandler {
public:
    TZemLabel();
    TZemLabel(const TZemLabel&) = delete;
    TZemLabel& operator=(const TZemLabel&) = delete;
    ~TZemLabel() override;

    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& caption);
    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }
    void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
    bool AutoSize() const { return m_autoSize; }
    // On: Ellipsis becomes elNone and the label takes the size of its text.
    void SetAutoSize(bool value);
    TEllipsis Ellipsis() const { return m_ellipsis; }
    void SetEllipsis(TEllipsis value);
    void SetWordWrap(bool value);
    bool WordWrap() const { return m_wordWrap; }
    void SetEnabled(bool value);
    bool Enabled() const { return m_enabled; }
    void SetFont(const gui::TFont& font);

    TAlignment alignment = TAlignment::taLeftJustify;
    bool showAccelChar = true;
    bool transparent = false;
    TTextLayout layout = TTextLayout::tlTop;
    TLabelVerticalAlignment verticalAlignment = TLabelVerticalAlignment::vaTop;
    gui::TColor color = gui::clBtnFace;
    gui::TFont font;
    // Takes the focus on the caption's accelerator (not owned; the owner clears it when it goes).
    gui::TWinControl* focusControl = nullptr;
    std::function<void(TZemLabel&)> onMouseEnter;
    std::function<void(TZemLabel&)> onMouseLeave;

    virtual std::string GetLabelText() const { return m_caption; }
    // Draws the text in the rectangle, or measures it (DT_CALCRECT, rect set to the extent).
    virtual void DoDrawText(gui::TCanvas& canvas, gui::TRect& rect, std::uint32_t flags);
    bool CanAutoSize(std::int32_t& newWidth, std::int32_t& newHeight);
    // A character typed with Alt in the dialog: true when it was this label's accelerator.
    bool DialogChar(char32_t key);

    void Paint(gui::TCanvas& canvas, const gui::TRect& update) override;
    void MouseMove(gui::TShiftState, std::int32_t, std::int32_t) override;
    void MouseLeave() override;
    gui::TWinControl& Control() { return m_control; }

private:
    void AdjustSize();

    gui::TWinControl m_control;
    std::string m_caption;
    std::int32_t m_left = 0, m_top = 0, m_width = 65, m_height = 17;
    bool m_autoSize = true;
    bool m_wordWrap = true;
    bool m_enabled = true;
    bool m_mouseInside = false;
    TEllipsis m_ellipsis = TEllipsis::elNone;
};

class TZemPanel2004 : public gui::TControlHandler {
public:
    TZemPanel2004();
    TZemPanel2004(const TZemPanel2004&) = delete;
    TZemPanel2004& operator=(const TZemPanel2004&) = delete;
    ~TZemPanel2004() override;

    void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }
    void SetCaption(const std::string& caption);
    const std::string& Caption() const { return m_caption; }
    // A copy of the icon.
    void SetIcon(const gui::TIcon& icon);
    void SetIconWidth(std::int32_t value);
    void SetIconHeight(std::int32_t value);
    std::int32_t IconWidth() const { return m_iconWidth; }
    std::int32_t IconHeight() const { return m_iconHeight; }
    // The area for the child controls.
    gui::TRect AdjustClientRect() const;
    gui::TColor HeaderColor1() const { return m_header1; }
    gui::TColor HeaderColor2() const { return m_header2; }

    gui::TFont font;
    bool drawBottomFrame = true;
    gui::TColor color = gui::clWindow;

    void Paint(gui::TCanvas& canvas, const gui::TRect& update) override;
    // The window colour, the header band and the frame lines (steps 1 to 3 of the painting).
    void PaintBackground(gui::TCanvas& canvas);
    void Resized() override;
    gui::TWinControl& Control() { return m_control; }

private:
    gui::TWinControl m_control;
    std::string m_caption;
    gui::TIcon m_icon;
    std::int32_t m_iconWidth = 32;
    std::int32_t m_iconHeight = 32;
    std::int32_t m_width = 185;
    std::int32_t m_height = 41;
    gui::TColor m_header1;
    gui::TColor m_header2;
};

}  // namespace toolkit
