/*
 * Draws and runs a strip of flat buttons for a host that passes in mouse, key and paint calls and
 * receives onInvalidate rectangles. The strip owns the buttons in m_buttons, in order of adding,
 * and keeps raw pointers in m_visual, in left-to-right order, for layout, hit tests and painting.
 * Changes that can alter a button's width go through UpdateWidth, UpdateContainerWidth and Layout,
 * which places the buttons. Callbacks may delete buttons, so code that touches a button after its
 * callback checks the shared m_alive flag first.
 */
#include "search/ToolbarFrame.h"

#include <algorithm>
#include <utility>

#include "toolkit/viewbase/Drawing.h"

namespace search {

using gui::TColor;
using gui::TRect;

namespace {

// The gradient caption colour as the strip blends it (the desktop's palette gives it as it is).
TColor ResolveGradientCaptionColor(TColor color) {
    return color;
}

TColor GradientColor() {
    return ResolveGradientCaptionColor(gui::clGradientActiveCaption);
}

// Folds ASCII letters only; accelerators outside that range must match exactly.
char32_t FoldCase(char32_t ch) {
    return ch >= U'A' && ch <= U'Z' ? ch - U'A' + U'a' : ch;
}

// The byte offset of the accelerator's character in the stripped caption, npos for none.
std::size_t AcceleratorOffset(const std::string& caption) {
    std::string stripped;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) {
            if (caption[i + 1] != '&') {
                return stripped.size();
            }
            ++i;
        }
        stripped += caption[i];
    }
    return std::string::npos;
}

// The length in bytes of the UTF-8 character that starts at offset.
std::size_t CharLength(const std::string& text, std::size_t offset) {
    std::size_t end = offset + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        ++end;
    }
    return end - offset;
}

char32_t DecodeAt(const std::string& text, std::size_t offset) {
    const auto lead = static_cast<unsigned char>(text[offset]);
    const std::size_t length = CharLength(text, offset);
    if (length == 1) {
        return lead;
    }
    // Keeps the payload bits of the lead byte, then appends six bits for each continuation byte.
    // For C3 A9 the length is 2, the mask is 0x1F, the lead leaves 3, and 3 << 6 | 0x29 is 0xE9.
    char32_t ch = lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        ch = (ch << 6) | (static_cast<unsigned char>(text[offset + i]) & 0x3F);
    }
    return ch;
}

}  // namespace

// Removes single ampersands and turns "&&" into a literal one: "Save &as" gives "Save as" with
// accelerator "a", while "R&&D" gives "R&D" with none. Only the first marked character becomes the
// accelerator, 0 stands for none, and an ampersand at the very end stays in the text. The
// accelerator pointer may be null.
std::string StripAccelerator(const std::string& caption, char32_t* accelerator) {
    std::string stripped;
    char32_t found = 0;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i;
            if (caption[i] != '&' && found == 0) {
                found = DecodeAt(caption, i);
            }
        }
        stripped += caption[i];
    }
    if (accelerator) {
        *accelerator = found;
    }
    return stripped;
}

// ---- the button

TToolbarActionButton::TToolbarActionButton(TToolbarFrm* owner) : m_owner(owner) {
    m_hoverTimer.SetInterval(kHoverInterval);
    m_hoverTimer.onTimer = [this] { HoverTimerTick(); };
}

// Click and the strip's MouseUp hold copies of this flag across callbacks and learn from it that
// the button has gone.
TToolbarActionButton::~TToolbarActionButton() {
    *m_alive = false;
}

void TToolbarActionButton::SetCaption(const std::string& caption) {
    m_caption = caption;
    UpdateWidth();
}

void TToolbarActionButton::SetKind(TToolbarButtonKind kind) {
    m_kind = kind;
    m_cursor = kind == TToolbarButtonKind::tbkSeparator ? TToolbarCursor::crDefault
                                                        : TToolbarCursor::crHandPoint;
    UpdateWidth();
}

// Only the pointer is kept, so the image list must outlive its use by this button.
void TToolbarActionButton::SetImageList(const TToolbarImageList* images) {
    m_imageList = images;
    UpdateWidth();
}

void TToolbarActionButton::SetImageWidth(std::int32_t width) {
    m_imageWidth = width;
    UpdateWidth();
}

void TToolbarActionButton::SetImageHeight(std::int32_t height) {
    m_imageHeight = height;
    UpdateWidth();
}

// The menu is not copied either: it is read when the button is clicked, so it must still exist
// then. Null removes the arrow and the width reserved for it.
void TToolbarActionButton::SetDropDownMenu(const std::vector<gui::TPopupEntry>* menu) {
    m_dropDownMenu = menu;
    UpdateWidth();
}

void TToolbarActionButton::SetMargin(std::int32_t margin) {
    m_margin = margin;
    UpdateWidth();
}

void TToolbarActionButton::SetBaseColor(TColor color) {
    m_baseColor = color;
    Repaint();
}

void TToolbarActionButton::SetDown(bool down) {
    m_down = down;
    Repaint();
}

// Sets one of the image index members, passed as field. If an image shows both before and after,
// the width cannot change and a repaint is enough; if an image appears or disappears, the width is
// computed again. The state before must be read ahead of the assignment.
void TToolbarActionButton::SetIndex(std::int32_t& field, std::int32_t index) {
    const bool before = ShowsImage();
    field = index;
    if (before && ShowsImage()) {
        if (m_owner) {
            m_owner->InvalidateButton(*this);
        }
    } else {
        UpdateWidth();
    }
}

// Adds up the parts that CaptionRect and ImageRect later divide, so these must change together.
// With a margin of 3, a caption 40 wide and an image 16 wide, the width is 6 + 40 + 16 + 3 = 65,
// plus kDropDownWidth if there is a menu. A separator takes just its two margins.
void TToolbarActionButton::UpdateWidth() {
    std::int32_t width = 2 * m_margin;
    if (m_kind != TToolbarButtonKind::tbkSeparator) {
        if (!m_caption.empty() && m_owner) {
            width += m_owner->MeasureText(font, StripAccelerator(m_caption));
        }
        if (ShowsImage()) {
            width += m_imageWidth;
            if (!m_caption.empty()) {
                width += m_margin;
            }
        }
        if (m_dropDownMenu) {
            width += kDropDownWidth;
        }
    }
    // The strip is laid out again only on a real change, but the repaint is needed in either case,
    // since a new caption may happen to be as wide as the old one.
    const bool changed = width != m_width;
    m_width = width;
    if (changed && m_owner) {
        m_owner->UpdateContainerWidth();
    }
    Repaint();
}

void TToolbarActionButton::Repaint() {
    if (m_owner) {
        m_owner->InvalidateButton(*this);
    }
}

void TToolbarActionButton::SetHot(bool hot) {
    if (m_hot != hot) {
        m_hot = hot;
        Repaint();
    }
}

// Hot wins over down, and a state without its own image (a negative index) falls back to the
// normal one. The result is still negative if the normal index is, which ShowsImage treats as no
// image.
std::int32_t TToolbarActionButton::CurrentImageIndex() const {
    std::int32_t index = m_hot ? m_hotImageIndex : (m_down ? m_downImageIndex : m_imageIndex);
    return index < 0 ? m_imageIndex : index;
}

bool TToolbarActionButton::ShowsImage() const {
    const std::int32_t index = CurrentImageIndex();
    return m_imageList && index >= 0 && index < m_imageList->Count() && m_imageWidth > 0 &&
           m_imageHeight > 0;
}

// While the button is down, its content moves by one pixel right and down. Image, caption and
// arrow rectangles all derive from this one and so move together.
TRect TToolbarActionButton::ContentRect() const {
    TRect r{m_margin, m_margin, m_width - m_margin, m_height - m_margin};
    return m_down ? gui::OffsetRect(r, 1, 1) : r;
}

TRect TToolbarActionButton::ImageRect() const {
    TRect r = ContentRect();
    r.right = r.left + m_imageWidth;
    return r;
}

TRect TToolbarActionButton::CaptionRect() const {
    TRect r = ContentRect();
    if (ShowsImage()) {
        r.left += m_margin + m_imageWidth;
    }
    if (m_dropDownMenu) {
        r.right -= kDropDownWidth;
    }
    return r;
}

TRect TToolbarActionButton::ArrowRect() const {
    TRect r = ContentRect();
    r.left = r.right - 5;
    return r;
}

// The pattern of clNone in the results tells the callers what to paint: top and bottom both set
// mean a gradient, top alone means a solid fill, and neither means the button is idle and has no
// background or frame. Down without hot gives the solid fill; the two hot states give gradients.
void TToolbarActionButton::GetStateColors(TColor& top, TColor& bottom, TColor& frame) const {
    using toolkit::BlendColors;
    const TColor g = GradientColor();
    const TColor window = toolkit::ColorToRGB(gui::clWindow);
    top = bottom = frame = gui::clNone;
    if (!m_hot && !m_down) {
        return;
    }
    const TColor t = toolkit::GetContrastColor(toolkit::ColorToRGB(gui::clWindowText), window);
    if (m_hot && !m_down) {
        top = BlendColors(window, g, 75);
        bottom = BlendColors(window, g, 50);
    } else if (!m_hot) {
        top = BlendColors(window, g, 50);
    } else {
        top = BlendColors(BlendColors(window, g, 50), BlendColors(window, g, 75), 20);
        bottom = BlendColors(gui::clWhite, BlendColors(window, g, 50), 20);
    }
    // The frame is drawn in the text colour of the background it surrounds.
    TColor background = bottom != gui::clNone ? BlendColors(top, bottom, 50) : top;
    frame = BlendColors(g, toolkit::GetContrastColor(t, background), 50);
}

// Picks the colour to contrast with: the middle of the gradient, the solid fill, or the base
// colour for an idle button. If none is set, the window text colour as adjusted to the window
// background is used.
TColor TToolbarActionButton::GetTextColor() const {
    TColor top;
    TColor bottom;
    TColor frame;
    GetStateColors(top, bottom, frame);
    const TColor t = toolkit::GetContrastColor(toolkit::ColorToRGB(gui::clWindowText),
                                               toolkit::ColorToRGB(gui::clWindow));
    TColor background = gui::clNone;
    if (top != gui::clNone && bottom != gui::clNone) {
        background = toolkit::BlendColors(top, bottom, 50);
    } else if (top != gui::clNone) {
        background = top;
    } else if (m_baseColor != gui::clNone) {
        background = toolkit::ColorToRGB(m_baseColor);
    }
    return background == gui::clNone ? t : toolkit::GetContrastColor(t, background);
}

// Paints at the given position in the canvas rather than at m_left and m_top. The background and
// frame must come first, because caption, arrow and image are drawn over them.
void TToolbarActionButton::PaintAt(gui::TCanvas& canvas, std::int32_t x, std::int32_t y) {
    const TColor text = GetTextColor();
    const TRect content = gui::OffsetRect(ContentRect(), x, y);
    if (m_kind == TToolbarButtonKind::tbkSeparator) {
        const std::int32_t middle = (content.left + content.right) / 2;
        canvas.pen.color = toolkit::BlendColors(GradientColor(), text, 50);
        canvas.MoveTo(middle, content.top + 1);
        canvas.LineTo(middle, content.bottom - 1);
        return;
    }
    TColor top;
    TColor bottom;
    TColor frame;
    GetStateColors(top, bottom, frame);
    const TRect client = gui::Bounds(x, y, m_width, m_height);
    if (top != gui::clNone && bottom != gui::clNone) {
        toolkit::GradientFillRect(canvas, client, top, toolkit::TGradientDirection::gdVertical,
                                  bottom);
    } else if (top != gui::clNone) {
        canvas.brush.SetColor(top);
        canvas.FillRect(client);
    }
    if (frame != gui::clNone) {
        canvas.brush.SetColor(frame);
        canvas.FrameRect(client);
    }

    canvas.font = font;
    // Must follow the font assignment, which would otherwise replace the colour. The clear brush
    // below keeps the text from painting a box over the gradient.
    canvas.font.color = text;
    canvas.brush.style = gui::TBrushStyle::bsClear;
    TRect captionRect = gui::OffsetRect(CaptionRect(), x, y);
    const std::string stripped = StripAccelerator(m_caption);
    if (!stripped.empty()) {
        // The text is already stripped, so DT_NOPREFIX keeps a remaining ampersand literal. The
        // accelerator's underline is therefore drawn by hand below.
        canvas.DrawText(captionRect, stripped,
                        gui::DT_LEFT | gui::DT_VCENTER | gui::DT_SINGLELINE | gui::DT_NOPREFIX);
        const std::size_t offset = AcceleratorOffset(m_caption);
        if (offset != std::string::npos && offset < stripped.size()) {
            const std::int32_t textHeight = canvas.TextHeight(stripped);
            const std::int32_t left =
                captionRect.left + canvas.TextWidth(stripped.substr(0, offset));
            const std::int32_t right =
                left + canvas.TextWidth(stripped.substr(offset, CharLength(stripped, offset)));
            // The last pixel row of the vertically centred text: in a rectangle 20 high with text
            // 14 high, the text covers rows 3 to 16 and (20 + 14) / 2 - 1 is 16.
            const std::int32_t base = captionRect.top + (captionRect.Height() + textHeight) / 2 - 1;
            canvas.pen.color = text;
            canvas.MoveTo(left, base);
            canvas.LineTo(right, base);
        }
    }
    const TRect arrow = gui::OffsetRect(ArrowRect(), x, y);
    if (m_dropDownMenu && arrow.Height() >= 3) {
        const std::int32_t ax = arrow.left;
        // Centres a triangle five pixels wide and three high, pointing down; a content area lower
        // than three pixels gets no arrow.
        const std::int32_t ay = arrow.top + (arrow.Height() - 2) / 2;
        canvas.pen.color = text;
        canvas.brush.SetColor(text);
        canvas.Polygon({{ax, ay}, {ax + 4, ay}, {ax + 2, ay + 2}});
    }
    if (ShowsImage()) {
        const TRect image = gui::OffsetRect(ImageRect(), x, y);
        m_imageList->Draw(canvas, image.left, image.top + (image.Height() - m_imageHeight) / 2,
                          CurrentImageIndex());
    }
}

// Coordinates are relative to the button. Entering it makes it hot and starts the hover timer
// afresh; leaving is not reported here, so HoverTimerTick polls for it.
void TToolbarActionButton::MouseMove(gui::TShiftState, std::int32_t x, std::int32_t y) {
    if (!m_hot && m_kind != TToolbarButtonKind::tbkSeparator &&
        gui::Bounds(0, 0, m_width, m_height).Contains({x, y})) {
        SetHot(true);
        m_hoverTimer.SetEnabled(false);
        m_hoverTimer.SetEnabled(true);
    }
}

// Compares in strip coordinates, which both the cursor position and BoundsRect use. The timer runs
// until the cursor is found outside the button, then stops itself and clears the hot state.
void TToolbarActionButton::HoverTimerTick() {
    gui::TPoint p = m_owner ? m_owner->CursorInClient() : gui::TPoint{-1, -1};
    if (!BoundsRect().Contains(p)) {
        m_hoverTimer.SetEnabled(false);
        SetHot(false);
    }
}

// A press flips the down state of push and toggle buttons alike. MouseUp flips a push button back,
// whether or not the release is inside it, while a toggle keeps its new state.
void TToolbarActionButton::MouseDown(gui::TMouseButton button, gui::TShiftState, std::int32_t,
                                     std::int32_t) {
    if (button == gui::TMouseButton::mbLeft && m_kind != TToolbarButtonKind::tbkSeparator) {
        SetDown(!m_down);
    }
}

void TToolbarActionButton::MouseUp(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                                   std::int32_t y) {
    if (button == gui::TMouseButton::mbLeft && m_kind == TToolbarButtonKind::tbkPush) {
        SetDown(!m_down);
    }
    // The last step on purpose: the handler may remove the button, so no member may be touched
    // after it.
    if (onMouseUp) {
        onMouseUp(*this, button, shift, x, y);
    }
}

void TToolbarActionButton::Click() {
    // The owner may remove this button from its own click.
    const std::shared_ptr<bool> alive = m_alive;
    if (onClick) {
        onClick(*this);
    }
    // The flag has to be tested before m_dropDownMenu, which is a member of a button that onClick
    // may have deleted.
    if (!*alive || !m_dropDownMenu) {
        return;
    }
    const gui::TPoint corner{m_left, m_top + m_height};
    const std::int32_t command =
        gui::TrackPopupMenu(*m_dropDownMenu, m_owner ? m_owner->ToScreen(corner) : corner);
    // The button may also go while the menu is open, hence the second test. Command 0 means that
    // nothing was chosen.
    if (*alive && command != 0 && onMenuCommand) {
        onMenuCommand(*this, command);
    }
}

// Returns true if the key belongs to this button, so that the strip stops searching. A toggle
// changes its down state here, while a push button goes through Click.
bool TToolbarActionButton::DialogChar(char32_t ch) {
    char32_t accelerator = 0;
    StripAccelerator(m_caption, &accelerator);
    if (m_kind == TToolbarButtonKind::tbkSeparator || accelerator == 0 ||
        FoldCase(accelerator) != FoldCase(ch)) {
        return false;
    }
    if (m_kind == TToolbarButtonKind::tbkToggle) {
        SetDown(!m_down);
    } else {
        Click();
    }
    return true;
}

// ---- the strip

TToolbarFrm::TToolbarFrm(std::string name) : m_name(std::move(name)), m_measure(1, 1) {}

TToolbarFrm::~TToolbarFrm() {
    m_visual.clear();
    m_pressed = nullptr;
    // The buttons go first, before what they call back into.
    auto buttons = std::move(m_buttons);
    // The buttons lose their owner so that nothing they do while being destroyed reaches the
    // strip. The local vector is destroyed at the end of this body, when the strip's members still
    // exist.
    for (auto& button : buttons) {
        button->m_owner = nullptr;
    }
}

std::int32_t TToolbarFrm::AddButton(const std::string& caption) {
    auto button = std::make_unique<TToolbarActionButton>(this);
    button->SetCaption(caption);
    return Append(std::move(button));
}

std::int32_t TToolbarFrm::AddSeparator() {
    auto button = std::make_unique<TToolbarActionButton>(this);
    button->SetKind(TToolbarButtonKind::tbkSeparator);
    return Append(std::move(button));
}

// The returned index refers to the order of adding, not to the place on screen. Adding A, B and C
// to a right-aligned strip shows C, B, A, yet GetButton(0) is still A. The order in m_visual is
// settled here; a later SetRightAligned moves the group without reordering it.
std::int32_t TToolbarFrm::Append(std::unique_ptr<TToolbarActionButton> button) {
    ConfigureButton(*button);
    TToolbarActionButton* raw = button.get();
    // Aligned left in the container: a button placed at the far left goes before the others.
    if (m_rightAligned) {
        m_visual.insert(m_visual.begin(), raw);
    } else {
        m_visual.push_back(raw);
    }
    m_buttons.push_back(std::move(button));
    // Needed although ConfigureButton has already updated the width: at that time the button was
    // not yet in m_buttons and so was left out of the sum.
    UpdateContainerWidth();
    return ButtonCount() - 1;
}

// Gives the button the strip's settings as they are at this moment. The members are written
// directly so that the width is computed once at the end instead of after each setter. Index -1
// means no image until the caller sets one.
void TToolbarFrm::ConfigureButton(TToolbarActionButton& button) {
    button.m_top = 0;
    button.m_height = m_height;
    button.m_imageIndex = -1;
    button.m_hotImageIndex = -1;
    button.m_downImageIndex = -1;
    button.m_baseColor = m_baseColor;
    button.m_imageList = imageList;
    button.m_imageWidth = imageWidth;
    button.m_imageHeight = imageHeight;
    button.m_margin = margin;
    button.UpdateWidth();
}

// An index out of range is ignored. The indices of the buttons added after the removed one drop by
// one.
void TToolbarFrm::RemoveButton(std::int32_t index) {
    if (index < 0 || index >= ButtonCount()) {
        return;
    }
    TToolbarActionButton* button = m_buttons[static_cast<std::size_t>(index)].get();
    // m_visual and m_pressed hold raw pointers, so both must let go of the button before the erase
    // below destroys it. Its rectangle is also read beforehand.
    m_visual.erase(std::remove(m_visual.begin(), m_visual.end(), button), m_visual.end());
    if (m_pressed == button) {
        m_pressed = nullptr;
    }
    const TRect old = button->BoundsRect();
    m_buttons.erase(m_buttons.begin() + index);
    UpdateContainerWidth();
    if (onInvalidate) {
        onInvalidate(old);
    }
}

TToolbarActionButton* TToolbarFrm::GetButton(std::int32_t index) const {
    return index >= 0 && index < ButtonCount() ? m_buttons[static_cast<std::size_t>(index)].get()
                                               : nullptr;
}

std::int32_t TToolbarFrm::GetTotalWidth() const {
    std::int32_t total = 2 * borderWidth;
    for (const auto& button : m_buttons) {
        total += button->Width();
    }
    return total;
}

void TToolbarFrm::SetBaseColor(TColor color) {
    m_baseColor = color;
    for (const auto& button : m_buttons) {
        button->SetBaseColor(color);
    }
}

void TToolbarFrm::SetRightAligned(bool rightAligned) {
    if (m_rightAligned != rightAligned) {
        m_rightAligned = rightAligned;
        Layout();
    }
}

void TToolbarFrm::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width,
                            std::int32_t height) {
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    UpdateContainerWidth();
}

// Sums the widths anew, then lays out. Layout does not change any width, so this cannot loop back
// through UpdateWidth.
void TToolbarFrm::UpdateContainerWidth() {
    m_containerWidth = 0;
    for (const auto& button : m_buttons) {
        m_containerWidth += button->Width();
    }
    Layout();
}

// With a strip width of 200, a border of 2 and buttons 30 and 40 wide, right alignment gives a
// container from 128 to 198. If the buttons need more room than there is, the left edge becomes
// negative and the leftmost buttons are cut off.
TRect TToolbarFrm::ContainerRect() const {
    const std::int32_t left =
        m_rightAligned ? m_width - borderWidth - m_containerWidth : borderWidth;
    return TRect{left, borderWidth, left + m_containerWidth, m_height - borderWidth};
}

void TToolbarFrm::Layout() {
    const TRect container = ContainerRect();
    std::int32_t x = container.left;
    for (TToolbarActionButton* button : m_visual) {
        button->m_left = x;
        button->m_top = container.top;
        button->m_height = container.Height();
        x += button->Width();
    }
    if (onInvalidate) {
        // The whole strip is repainted, because buttons may have moved and their old places must
        // be cleared too.
        onInvalidate(gui::Bounds(0, 0, m_width, m_height));
    }
}

TToolbarActionButton* TToolbarFrm::ButtonAt(gui::TPoint p) const {
    for (TToolbarActionButton* button : m_visual) {
        if (button->BoundsRect().Contains(p)) {
            return button;
        }
    }
    return nullptr;
}

// Measures on the strip's own small bitmap, so widths are available outside painting.
std::int32_t TToolbarFrm::MeasureText(const gui::TFont& font, const std::string& text) {
    if (text.empty()) {
        return 0;
    }
    gui::TCanvas& canvas = m_measure.Canvas();
    canvas.font = font;
    return canvas.TextWidth(text);
}

void TToolbarFrm::InvalidateButton(const TToolbarActionButton& button) {
    if (onInvalidate) {
        onInvalidate(button.BoundsRect());
    }
}

// Without a cursorPos callback the cursor counts as lying at (-1, -1).
gui::TPoint TToolbarFrm::CursorInClient() const {
    return cursorPos ? cursorPos() : gui::TPoint{-1, -1};
}

void TToolbarFrm::Paint(gui::TCanvas& canvas, const TRect& update) {
    const TRect client = gui::Bounds(0, 0, m_width, m_height);
    if (onPaintBackground) {
        onPaintBackground(canvas, client);
    } else {
        canvas.brush.SetColor(color);
        canvas.FillRect(client);
    }
    for (TToolbarActionButton* button : m_visual) {
        const TRect r = button->BoundsRect();
        // Paints only buttons that overlap the update rectangle; merely touching an edge does not
        // count.
        if (r.left < update.right && r.right > update.left && r.top < update.bottom &&
            r.bottom > update.top) {
            button->PaintAt(canvas, r.left, r.top);
        }
    }
}

void TToolbarFrm::MouseMove(gui::TShiftState shift, std::int32_t x, std::int32_t y) {
    if (TToolbarActionButton* button = ButtonAt({x, y})) {
        button->MouseMove(shift, x - button->m_left, y - button->m_top);
    }
}

void TToolbarFrm::MouseDown(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                            std::int32_t y) {
    TToolbarActionButton* target = ButtonAt({x, y});
    if (target) {
        m_pressed = target;
        target->MouseDown(button, shift, x - target->m_left, y - target->m_top);
    }
}

void TToolbarFrm::MouseUp(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                          std::int32_t y) {
    // The button pressed captures the mouse until the release.
    TToolbarActionButton* target = m_pressed;
    m_pressed = nullptr;
    if (!target) {
        return;
    }
    // Taken before the button's handler runs, since that may move or delete the button. A release
    // outside still ends the press but does not click.
    const bool inside = target->BoundsRect().Contains({x, y});
    const std::shared_ptr<bool> alive = target->m_alive;
    target->MouseUp(button, shift, x - target->m_left, y - target->m_top);
    if (*alive && inside && button == gui::TMouseButton::mbLeft) {
        target->Click();
    }
}

void TToolbarFrm::ClickAt(std::int32_t x, std::int32_t y) {
    if (TToolbarActionButton* button = ButtonAt({x, y})) {
        button->Click();
    }
}

bool TToolbarFrm::DialogChar(char32_t ch) {
    // A copy: an accelerator's click may rebuild the buttons.
    const std::vector<TToolbarActionButton*> buttons = m_visual;
    // Buttons are tried from left to right, and the first one with a matching accelerator takes
    // the key. The search in m_visual comes before the call because a pointer in the copy may
    // belong to a button already deleted.
    for (TToolbarActionButton* button : buttons) {
        if (std::find(m_visual.begin(), m_visual.end(), button) != m_visual.end() &&
            button->DialogChar(ch)) {
            return true;
        }
    }
    return false;
}

}  // namespace search
