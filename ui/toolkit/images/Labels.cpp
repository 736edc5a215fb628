/*
 * Draws and sizes a text label and a panel with a coloured header. The label's setters store their
 * value and, where the text extent may change, run AdjustSize, which asks CanAutoSize for a size
 * and hands the stored bounds to m_control. Measuring and painting both go through DoDrawText, so
 * the size comes from the same text and font that Paint draws; DT_CALCRECT tells the two apart. An
 * '&' in a caption marks the accelerator: StripAccelerator removes it for drawing, and DialogChar
 * finds the key through AcceleratorOf. The panel keeps its own copy of the size and paints its
 * background before the icon and caption.
 */
#include "toolkit/images/Labels.h"

#include <algorithm>

#include "toolkit/viewbase/Drawing.h"

namespace toolkit {
namespace {

// The canvas on which texts are measured when nothing is being painted.
gui::TCanvas& MeasureCanvas() {
    // Built on first use and shared by every label, so the canvas still carries the font of the
    // last measurement. DoDrawText sets the font before it measures, which keeps one label's font
    // out of another's size.
    static gui::TBitmap bitmap(1, 1);
    return bitmap.Canvas();
}

}  // namespace

// A doubled '&' stands for one literal '&' and a single one vanishes, even at the end of the text:
// "Save && E&xit" becomes "Save & Exit".
std::string StripAccelerator(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                out.push_back('&');
                ++i;
            }
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

// Pairs of '&' are skipped as literals, so "Save && &Exit" gives 'e'. Capitals A to Z come back in
// lower case, the form DialogChar compares with. The result is 0 when no mark is followed by a
// character, and also when the marked character starts with a byte above 127.
char32_t AcceleratorOf(const std::string& caption) {
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') {
            continue;
        }
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        const auto c = static_cast<unsigned char>(caption[i + 1]);
        return c < 128 ? static_cast<char32_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) : 0;
    }
    return 0;
}

// Splits at the last slash and shortens only the part before it: "/data/music/a.txt" may become
// "/data/mu.../a.txt". The last component is kept whole, so a very small width can still be
// exceeded. The width is measured with the font now on the canvas, which the caller must set
// first.
std::string PathEllipsis(gui::TCanvas& canvas, const std::string& path, std::int32_t width) {
    if (canvas.TextWidth(path) <= width) {
        return path;
    }
    const std::size_t slash = path.rfind('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash);
    std::string head = slash == std::string::npos ? std::string() : path.substr(0, slash);
    // Whole characters are taken off the head until the text fits.
    while (!head.empty() && canvas.TextWidth(head + "..." + last) > width) {
        head.pop_back();
        while (!head.empty() && (static_cast<unsigned char>(head.back()) & 0xC0) == 0x80) {
            head.pop_back();
        }
    }
    return head + "..." + last;
}

TZemLabel::TZemLabel() : m_control(this) {
    m_control.SetBounds(m_left, m_top, m_width, m_height);
}

TZemLabel::~TZemLabel() = default;

void TZemLabel::SetCaption(const std::string& caption) {
    m_caption = caption;
    AdjustSize();
    m_control.Invalidate();
}

void TZemLabel::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width,
                          std::int32_t height) {
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    AdjustSize();
}

void TZemLabel::SetAutoSize(bool value) {
    m_autoSize = value;
    // An auto-sized label follows its text, so the ellipsis is given up here; switching auto-size
    // off again does not bring the old setting back.
    if (m_autoSize) {
        m_ellipsis = TEllipsis::elNone;
    }
    AdjustSize();
}

void TZemLabel::SetEllipsis(TEllipsis value) {
    if (value != m_ellipsis) {
        m_ellipsis = value;
        m_control.Invalidate();
    }
}

void TZemLabel::SetWordWrap(bool value) {
    if (value != m_wordWrap) {
        m_wordWrap = value;
        AdjustSize();
        m_control.Invalidate();
    }
}

void TZemLabel::SetEnabled(bool value) {
    if (value != m_enabled) {
        m_enabled = value;
        m_control.Invalidate();
    }
}

void TZemLabel::SetFont(const gui::TFont& value) {
    font = value;
    AdjustSize();
    m_control.Invalidate();
}

// Without auto-size the stored bounds pass to the control unchanged. With it, the size is replaced
// first, so the width and height given to SetBounds last only until this runs.
void TZemLabel::AdjustSize() {
    if (m_autoSize) {
        std::int32_t w = m_width;
        std::int32_t h = m_height;
        if (CanAutoSize(w, h)) {
            m_width = w;
            m_height = h;
        }
    }
    m_control.SetBounds(m_left, m_top, m_width, m_height);
}

void TZemLabel::DoDrawText(gui::TCanvas& canvas, gui::TRect& rect, std::uint32_t flags) {
    std::string text = GetLabelText();
    const bool measuring = (flags & gui::DT_CALCRECT) != 0;
    // Measured as a blank so that an empty caption still gets the height of a line. A lone '&'
    // would be stripped to nothing and is treated alike.
    if (measuring && (text.empty() || (showAccelChar && text == "&"))) {
        text += " ";
    }
    if (showAccelChar) {
        text = StripAccelerator(text);
    }
    canvas.font = font;
    if ((flags & kDT_PATH_ELLIPSIS) != 0 && !measuring) {
        text = PathEllipsis(canvas, text, rect.Width());
    }
    // The canvas knows neither of these.
    flags &= ~(kDT_PATH_ELLIPSIS | kDT_EXPANDTABS | gui::DT_NOPREFIX);
    if (!measuring) {
        gui::TRect measured = rect;
        // The text is measured on a copy so that rect keeps its height for the subtraction. With a
        // height of 40 and text 16 high, free is 24: centred text moves down 12, bottom text 24.
        if (verticalAlignment != TLabelVerticalAlignment::vaTop) {
            canvas.DrawText(measured, text, flags | gui::DT_CALCRECT);
            const std::int32_t free = rect.Height() - measured.Height();
            rect = gui::OffsetRect(
                rect, 0, verticalAlignment == TLabelVerticalAlignment::vaCenter ? free / 2 : free);
        }
    }
    if (measuring) {
        canvas.DrawText(rect, text, flags);
        return;
    }
    canvas.brush.style = gui::TBrushStyle::bsClear;
    if (m_enabled) {
        canvas.DrawText(rect, text, flags);
        return;
    }
    // A disabled label is drawn twice: the highlight one pixel right and down, then the shadow
    // colour over it. The order matters, as the second text must lie on top to look engraved.
    gui::TRect shifted = gui::OffsetRect(rect, 1, 1);
    canvas.font.color = gui::clBtnHighlight;
    canvas.DrawText(shifted, text, flags);
    canvas.font.color = gui::clBtnShadow;
    canvas.DrawText(rect, text, flags);
}

void TZemLabel::Paint(gui::TCanvas& canvas, const gui::TRect&) {
    gui::TRect rect{0, 0, m_width, m_height};
    if (!transparent) {
        canvas.brush.color = color;
        canvas.brush.style = gui::TBrushStyle::bsSolid;
        canvas.FillRect(rect);
    }
    std::uint32_t flags = kDT_EXPANDTABS;
    if (m_wordWrap) {
        flags |= gui::DT_WORDBREAK;
    }
    flags |= alignment == TAlignment::taRightJustify ? gui::DT_RIGHT
             : alignment == TAlignment::taCenter     ? gui::DT_CENTER
                                                     : gui::DT_LEFT;
    if (!m_autoSize) {
        flags |= m_ellipsis == TEllipsis::elEnd    ? gui::DT_END_ELLIPSIS
                 : m_ellipsis == TEllipsis::elPath ? kDT_PATH_ELLIPSIS
                                                   : 0;
    }
    // The copy is needed because measuring changes the rectangle it is given. When the text is
    // taller than the label, free is negative and a bottom layout moves the text up, past the top
    // edge.
    if (layout != TTextLayout::tlTop) {
        gui::TRect measured = rect;
        DoDrawText(canvas, measured, flags | gui::DT_CALCRECT);
        const std::int32_t free = m_height - measured.bottom;
        rect = gui::OffsetRect(rect, 0, layout == TTextLayout::tlCenter ? free / 2 : free);
    }
    DoDrawText(canvas, rect, flags);
}

bool TZemLabel::CanAutoSize(std::int32_t& newWidth, std::int32_t& newHeight) {
    // With word wrap the width is fixed and only the height is computed. Otherwise the rectangle
    // starts 1048576 wide, so that the width does not limit the text, and both sizes are taken
    // from the result.
    gui::TRect rect{0, 0, m_wordWrap ? newWidth : 1 << 20, 0};
    std::uint32_t flags = gui::DT_CALCRECT | kDT_EXPANDTABS;
    if (m_wordWrap) {
        flags |= gui::DT_WORDBREAK;
    }
    DoDrawText(MeasureCanvas(), rect, flags);
    newHeight = rect.Height();
    if (!m_wordWrap) {
        newWidth = rect.Width();
    }
    return true;
}

bool TZemLabel::DialogChar(char32_t key) {
    if (focusControl == nullptr || !m_enabled || !showAccelChar) {
        return false;
    }
    // The test for 0 keeps a caption without an accelerator from matching a key of 0. Only A to Z
    // are folded, as in AcceleratorOf.
    const char32_t accelerator = AcceleratorOf(m_caption);
    const char32_t lower = key >= U'A' && key <= U'Z' ? key - U'A' + U'a' : key;
    if (accelerator == 0 || lower != accelerator) {
        return false;
    }
    focusControl->SetFocus();
    return true;
}

void TZemLabel::MouseMove(gui::TShiftState, std::int32_t, std::int32_t) {
    // The flag makes onMouseEnter fire once per stay, however many moves follow. It is set before
    // the handler runs, and MouseLeave clears it in the same way.
    if (!m_mouseInside) {
        m_mouseInside = true;
        if (onMouseEnter) {
            onMouseEnter(*this);
        }
    }
}

void TZemLabel::MouseLeave() {
    if (m_mouseInside) {
        m_mouseInside = false;
        if (onMouseLeave) {
            onMouseLeave(*this);
        }
    }
}

TZemPanel2004::TZemPanel2004() : m_control(this) {
    font.name = "Arial";
    font.size = 10;
    font.style = gui::fsBold;
    font.color = gui::clWindowText;
    // The second header colour is blended from the first, so m_header1 has to be set before it.
    m_header1 = BlendColors(BlendColors(gui::clBtnFace, gui::clBtnShadow, 67), gui::clWindow, 80);
    m_header2 = BlendColors(gui::clWindow, m_header1, 67);
    m_control.SetBounds(0, 0, m_width, m_height);
}

TZemPanel2004::~TZemPanel2004() = default;

void TZemPanel2004::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width,
                              std::int32_t height) {
    m_width = width;
    m_height = height;
    m_control.SetBounds(left, top, width, height);
    m_control.Invalidate();
}

void TZemPanel2004::SetCaption(const std::string& caption) {
    m_caption = caption;
    m_control.Invalidate();
}

void TZemPanel2004::SetIcon(const gui::TIcon& icon) {
    m_icon.Assign(icon);
    m_control.Invalidate();
}

void TZemPanel2004::SetIconWidth(std::int32_t value) {
    if (value != m_iconWidth) {
        m_iconWidth = value;
        m_control.Invalidate();
    }
}

void TZemPanel2004::SetIconHeight(std::int32_t value) {
    if (value != m_iconHeight) {
        m_iconHeight = value;
        m_control.Invalidate();
    }
}

gui::TRect TZemPanel2004::AdjustClientRect() const {
    // The left edge equals the x at which Paint writes the caption, and the top of 33 leaves the
    // header band and its line at y 27 uncovered.
    return gui::TRect{m_iconWidth + 10, 33, m_width - 5, m_height - 6};
}

void TZemPanel2004::PaintBackground(gui::TCanvas& canvas) {
    canvas.brush.color = gui::clWindow;
    canvas.brush.style = gui::TBrushStyle::bsSolid;
    canvas.pen.color = gui::clWindow;
    canvas.pen.width = 1;
    canvas.FillRect(gui::TRect{0, 0, m_width, m_height});
    // The header band: 20 % in the first colour, a gradient, from 80 % on the second colour.
    const std::int32_t first = static_cast<std::int32_t>((20LL * m_width + 50) / 100);
    // Adding 50 rounds to the nearest pixel, and the 64-bit product cannot overflow. A width of
    // 203 gives 41 and 162, so the gradient runs from x 41 to 162.
    const std::int32_t second = static_cast<std::int32_t>((80LL * m_width + 50) / 100);
    canvas.brush.color = m_header1;
    canvas.FillRect(gui::TRect{0, 0, first, 27});
    GradientFillRect(canvas, gui::TRect{first, 0, second, 27}, m_header1,
                     TGradientDirection::gdHorizontal, m_header2);
    canvas.brush.color = m_header2;
    canvas.FillRect(gui::TRect{second, 0, m_width, 27});
    const gui::TColor line = BlendColors(m_header1, gui::clBtnShadow, 30);
    // Drawn after the band, because the line at y 0 lies on it; the one at y 27 is just below its
    // last row.
    for (const std::int32_t y : {0, 27}) {
        GradientFillRect(canvas, gui::TRect{0, y, m_width, y + 1}, line,
                         TGradientDirection::gdHorizontal, m_header1);
    }
    if (drawBottomFrame) {
        GradientFillRect(canvas, gui::TRect{0, m_height - 1, m_width, m_height}, line,
                         TGradientDirection::gdHorizontal, m_header1);
    }
}

void TZemPanel2004::Paint(gui::TCanvas& canvas, const gui::TRect&) {
    PaintBackground(canvas);
    DrawIconInRect(canvas,
                   gui::Bounds(std::max(5, (27 - m_iconHeight) / 2), 5, m_iconWidth, m_iconHeight),
                   m_icon);
    const gui::TFont saved = canvas.font;
    // The font has to be set before TextHeight, whose result centres the caption in the 27 pixel
    // band: a height of 15 gives a top of 6.
    canvas.font = font;
    canvas.brush.style = gui::TBrushStyle::bsClear;
    const std::int32_t textHeight = canvas.TextHeight(m_caption);
    canvas.TextOut(m_iconWidth + 10, (27 - textHeight) / 2, m_caption);
    canvas.font = saved;
}

void TZemPanel2004::Resized() {
    m_width = m_control.ClientWidth();
    m_height = m_control.ClientHeight();
    m_control.Invalidate();
}

}  // namespace toolkit
