#include "ToolbarFrame.h"

#include <algorithm>
#include <utility>

#include "viewbase/Drawing.h"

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
    char32_t ch = lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        ch = (ch << 6) | (static_cast<unsigned char>(text[offset + i]) & 0x3F);
    }
    return ch;
}

}  // namespace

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

TToolbarActionButton::TToolbarActionButton(TToolbarFrm* owner) : owner_(owner) {
    hoverTimer_.SetInterval(kHoverInterval);
    hoverTimer_.onTimer = [this] { HoverTimerTick(); };
}

TToolbarActionButton::~TToolbarActionButton() {
    *alive_ = false;
}

void TToolbarActionButton::SetCaption(const std::string& caption) {
    caption_ = caption;
    UpdateWidth();
}

void TToolbarActionButton::SetKind(TToolbarButtonKind kind) {
    kind_ = kind;
    cursor_ = kind == TToolbarButtonKind::tbkSeparator ? TToolbarCursor::crDefault
                                                       : TToolbarCursor::crHandPoint;
    UpdateWidth();
}

void TToolbarActionButton::SetImageList(const TToolbarImageList* images) {
    imageList_ = images;
    UpdateWidth();
}

void TToolbarActionButton::SetImageWidth(std::int32_t width) {
    imageWidth_ = width;
    UpdateWidth();
}

void TToolbarActionButton::SetImageHeight(std::int32_t height) {
    imageHeight_ = height;
    UpdateWidth();
}

void TToolbarActionButton::SetDropDownMenu(const std::vector<gui::TPopupEntry>* menu) {
    dropDownMenu_ = menu;
    UpdateWidth();
}

void TToolbarActionButton::SetMargin(std::int32_t margin) {
    margin_ = margin;
    UpdateWidth();
}

void TToolbarActionButton::SetBaseColor(TColor color) {
    baseColor_ = color;
    Repaint();
}

void TToolbarActionButton::SetDown(bool down) {
    down_ = down;
    Repaint();
}

void TToolbarActionButton::SetIndex(std::int32_t& field, std::int32_t index) {
    const bool before = ShowsImage();
    field = index;
    if (before && ShowsImage()) {
        if (owner_) {
            owner_->InvalidateButton(*this);
        }
    } else {
        UpdateWidth();
    }
}

void TToolbarActionButton::UpdateWidth() {
    std::int32_t width = 2 * margin_;
    if (kind_ != TToolbarButtonKind::tbkSeparator) {
        if (!caption_.empty() && owner_) {
            width += owner_->MeasureText(font, StripAccelerator(caption_));
        }
        if (ShowsImage()) {
            width += imageWidth_;
            if (!caption_.empty()) {
                width += margin_;
            }
        }
        if (dropDownMenu_) {
            width += kDropDownWidth;
        }
    }
    const bool changed = width != width_;
    width_ = width;
    if (changed && owner_) {
        owner_->UpdateContainerWidth();
    }
    Repaint();
}

void TToolbarActionButton::Repaint() {
    if (owner_) {
        owner_->InvalidateButton(*this);
    }
}

void TToolbarActionButton::SetHot(bool hot) {
    if (hot_ != hot) {
        hot_ = hot;
        Repaint();
    }
}

std::int32_t TToolbarActionButton::CurrentImageIndex() const {
    std::int32_t index = hot_ ? hotImageIndex_ : (down_ ? downImageIndex_ : imageIndex_);
    return index < 0 ? imageIndex_ : index;
}

bool TToolbarActionButton::ShowsImage() const {
    const std::int32_t index = CurrentImageIndex();
    return imageList_ && index >= 0 && index < imageList_->Count() && imageWidth_ > 0 &&
           imageHeight_ > 0;
}

TRect TToolbarActionButton::ContentRect() const {
    TRect r{margin_, margin_, width_ - margin_, height_ - margin_};
    return down_ ? gui::OffsetRect(r, 1, 1) : r;
}

TRect TToolbarActionButton::ImageRect() const {
    TRect r = ContentRect();
    r.right = r.left + imageWidth_;
    return r;
}

TRect TToolbarActionButton::CaptionRect() const {
    TRect r = ContentRect();
    if (ShowsImage()) {
        r.left += margin_ + imageWidth_;
    }
    if (dropDownMenu_) {
        r.right -= kDropDownWidth;
    }
    return r;
}

TRect TToolbarActionButton::ArrowRect() const {
    TRect r = ContentRect();
    r.left = r.right - 5;
    return r;
}

void TToolbarActionButton::GetStateColors(TColor& top, TColor& bottom, TColor& frame) const {
    using toolkit::BlendColors;
    const TColor g = GradientColor();
    const TColor window = toolkit::ColorToRGB(gui::clWindow);
    top = bottom = frame = gui::clNone;
    if (!hot_ && !down_) {
        return;
    }
    const TColor t = toolkit::GetContrastColor(toolkit::ColorToRGB(gui::clWindowText), window);
    if (hot_ && !down_) {
        top = BlendColors(window, g, 75);
        bottom = BlendColors(window, g, 50);
    } else if (!hot_) {
        top = BlendColors(window, g, 50);
    } else {
        top = BlendColors(BlendColors(window, g, 50), BlendColors(window, g, 75), 20);
        bottom = BlendColors(gui::clWhite, BlendColors(window, g, 50), 20);
    }
    // The frame is drawn in the text colour of the background it surrounds.
    TColor background = bottom != gui::clNone ? BlendColors(top, bottom, 50) : top;
    frame = BlendColors(g, toolkit::GetContrastColor(t, background), 50);
}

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
    } else if (baseColor_ != gui::clNone) {
        background = toolkit::ColorToRGB(baseColor_);
    }
    return background == gui::clNone ? t : toolkit::GetContrastColor(t, background);
}

void TToolbarActionButton::PaintAt(gui::TCanvas& canvas, std::int32_t x, std::int32_t y) {
    const TColor text = GetTextColor();
    const TRect content = gui::OffsetRect(ContentRect(), x, y);
    if (kind_ == TToolbarButtonKind::tbkSeparator) {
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
    const TRect client = gui::Bounds(x, y, width_, height_);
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
    canvas.font.color = text;
    canvas.brush.style = gui::TBrushStyle::bsClear;
    TRect captionRect = gui::OffsetRect(CaptionRect(), x, y);
    const std::string stripped = StripAccelerator(caption_);
    if (!stripped.empty()) {
        canvas.DrawText(captionRect, stripped,
                        gui::DT_LEFT | gui::DT_VCENTER | gui::DT_SINGLELINE | gui::DT_NOPREFIX);
        const std::size_t offset = AcceleratorOffset(caption_);
        if (offset != std::string::npos && offset < stripped.size()) {
            const std::int32_t textHeight = canvas.TextHeight(stripped);
            const std::int32_t left =
                captionRect.left + canvas.TextWidth(stripped.substr(0, offset));
            const std::int32_t right =
                left + canvas.TextWidth(stripped.substr(offset, CharLength(stripped, offset)));
            const std::int32_t base = captionRect.top + (captionRect.Height() + textHeight) / 2 - 1;
            canvas.pen.color = text;
            canvas.MoveTo(left, base);
            canvas.LineTo(right, base);
        }
    }
    const TRect arrow = gui::OffsetRect(ArrowRect(), x, y);
    if (dropDownMenu_ && arrow.Height() >= 3) {
        const std::int32_t ax = arrow.left;
        const std::int32_t ay = arrow.top + (arrow.Height() - 2) / 2;
        canvas.pen.color = text;
        canvas.brush.SetColor(text);
        canvas.Polygon({{ax, ay}, {ax + 4, ay}, {ax + 2, ay + 2}});
    }
    if (ShowsImage()) {
        const TRect image = gui::OffsetRect(ImageRect(), x, y);
        imageList_->Draw(canvas, image.left, image.top + (image.Height() - imageHeight_) / 2,
                         CurrentImageIndex());
    }
}

void TToolbarActionButton::MouseMove(gui::TShiftState, std::int32_t x, std::int32_t y) {
    if (!hot_ && kind_ != TToolbarButtonKind::tbkSeparator &&
        gui::Bounds(0, 0, width_, height_).Contains({x, y})) {
        SetHot(true);
        hoverTimer_.SetEnabled(false);
        hoverTimer_.SetEnabled(true);
    }
}

void TToolbarActionButton::HoverTimerTick() {
    gui::TPoint p = owner_ ? owner_->CursorInClient() : gui::TPoint{-1, -1};
    if (!BoundsRect().Contains(p)) {
        hoverTimer_.SetEnabled(false);
        SetHot(false);
    }
}

void TToolbarActionButton::MouseDown(gui::TMouseButton button, gui::TShiftState, std::int32_t,
                                     std::int32_t) {
    if (button == gui::TMouseButton::mbLeft && kind_ != TToolbarButtonKind::tbkSeparator) {
        SetDown(!down_);
    }
}

void TToolbarActionButton::MouseUp(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                                   std::int32_t y) {
    if (button == gui::TMouseButton::mbLeft && kind_ == TToolbarButtonKind::tbkPush) {
        SetDown(!down_);
    }
    if (onMouseUp) {
        onMouseUp(*this, button, shift, x, y);
    }
}

void TToolbarActionButton::Click() {
    // The owner may remove this button from its own click.
    const std::shared_ptr<bool> alive = alive_;
    if (onClick) {
        onClick(*this);
    }
    if (!*alive || !dropDownMenu_) {
        return;
    }
    const gui::TPoint corner{left_, top_ + height_};
    const std::int32_t command =
        gui::TrackPopupMenu(*dropDownMenu_, owner_ ? owner_->ToScreen(corner) : corner);
    if (*alive && command != 0 && onMenuCommand) {
        onMenuCommand(*this, command);
    }
}

bool TToolbarActionButton::DialogChar(char32_t ch) {
    char32_t accelerator = 0;
    StripAccelerator(caption_, &accelerator);
    if (kind_ == TToolbarButtonKind::tbkSeparator || accelerator == 0 ||
        FoldCase(accelerator) != FoldCase(ch)) {
        return false;
    }
    if (kind_ == TToolbarButtonKind::tbkToggle) {
        SetDown(!down_);
    } else {
        Click();
    }
    return true;
}

// ---- the strip

TToolbarFrm::TToolbarFrm(std::string name) : name_(std::move(name)), measure_(1, 1) {}

TToolbarFrm::~TToolbarFrm() {
    visual_.clear();
    pressed_ = nullptr;
    // The buttons go first, before what they call back into.
    auto buttons = std::move(buttons_);
    for (auto& button : buttons) {
        button->owner_ = nullptr;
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

std::int32_t TToolbarFrm::Append(std::unique_ptr<TToolbarActionButton> button) {
    ConfigureButton(*button);
    TToolbarActionButton* raw = button.get();
    // Aligned left in the container: a button placed at the far left goes before the others.
    if (rightAligned_) {
        visual_.insert(visual_.begin(), raw);
    } else {
        visual_.push_back(raw);
    }
    buttons_.push_back(std::move(button));
    UpdateContainerWidth();
    return ButtonCount() - 1;
}

void TToolbarFrm::ConfigureButton(TToolbarActionButton& button) {
    button.top_ = 0;
    button.height_ = height_;
    button.imageIndex_ = -1;
    button.hotImageIndex_ = -1;
    button.downImageIndex_ = -1;
    button.baseColor_ = baseColor_;
    button.imageList_ = imageList;
    button.imageWidth_ = imageWidth;
    button.imageHeight_ = imageHeight;
    button.margin_ = margin;
    button.UpdateWidth();
}

void TToolbarFrm::RemoveButton(std::int32_t index) {
    if (index < 0 || index >= ButtonCount()) {
        return;
    }
    TToolbarActionButton* button = buttons_[static_cast<std::size_t>(index)].get();
    visual_.erase(std::remove(visual_.begin(), visual_.end(), button), visual_.end());
    if (pressed_ == button) {
        pressed_ = nullptr;
    }
    const TRect old = button->BoundsRect();
    buttons_.erase(buttons_.begin() + index);
    UpdateContainerWidth();
    if (onInvalidate) {
        onInvalidate(old);
    }
}

TToolbarActionButton* TToolbarFrm::GetButton(std::int32_t index) const {
    return index >= 0 && index < ButtonCount() ? buttons_[static_cast<std::size_t>(index)].get()
                                               : nullptr;
}

std::int32_t TToolbarFrm::GetTotalWidth() const {
    std::int32_t total = 2 * borderWidth;
    for (const auto& button : buttons_) {
        total += button->Width();
    }
    return total;
}

void TToolbarFrm::SetBaseColor(TColor color) {
    baseColor_ = color;
    for (const auto& button : buttons_) {
        button->SetBaseColor(color);
    }
}

void TToolbarFrm::SetRightAligned(bool rightAligned) {
    if (rightAligned_ != rightAligned) {
        rightAligned_ = rightAligned;
        Layout();
    }
}

void TToolbarFrm::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width,
                            std::int32_t height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    UpdateContainerWidth();
}

void TToolbarFrm::UpdateContainerWidth() {
    containerWidth_ = 0;
    for (const auto& button : buttons_) {
        containerWidth_ += button->Width();
    }
    Layout();
}

TRect TToolbarFrm::ContainerRect() const {
    const std::int32_t left = rightAligned_ ? width_ - borderWidth - containerWidth_ : borderWidth;
    return TRect{left, borderWidth, left + containerWidth_, height_ - borderWidth};
}

void TToolbarFrm::Layout() {
    const TRect container = ContainerRect();
    std::int32_t x = container.left;
    for (TToolbarActionButton* button : visual_) {
        button->left_ = x;
        button->top_ = container.top;
        button->height_ = container.Height();
        x += button->Width();
    }
    if (onInvalidate) {
        onInvalidate(gui::Bounds(0, 0, width_, height_));
    }
}

TToolbarActionButton* TToolbarFrm::ButtonAt(gui::TPoint p) const {
    for (TToolbarActionButton* button : visual_) {
        if (button->BoundsRect().Contains(p)) {
            return button;
        }
    }
    return nullptr;
}

std::int32_t TToolbarFrm::MeasureText(const gui::TFont& font, const std::string& text) {
    if (text.empty()) {
        return 0;
    }
    gui::TCanvas& canvas = measure_.Canvas();
    canvas.font = font;
    return canvas.TextWidth(text);
}

void TToolbarFrm::InvalidateButton(const TToolbarActionButton& button) {
    if (onInvalidate) {
        onInvalidate(button.BoundsRect());
    }
}

gui::TPoint TToolbarFrm::CursorInClient() const {
    return cursorPos ? cursorPos() : gui::TPoint{-1, -1};
}

void TToolbarFrm::Paint(gui::TCanvas& canvas, const TRect& update) {
    const TRect client = gui::Bounds(0, 0, width_, height_);
    if (onPaintBackground) {
        onPaintBackground(canvas, client);
    } else {
        canvas.brush.SetColor(color);
        canvas.FillRect(client);
    }
    for (TToolbarActionButton* button : visual_) {
        const TRect r = button->BoundsRect();
        if (r.left < update.right && r.right > update.left && r.top < update.bottom &&
            r.bottom > update.top) {
            button->PaintAt(canvas, r.left, r.top);
        }
    }
}

void TToolbarFrm::MouseMove(gui::TShiftState shift, std::int32_t x, std::int32_t y) {
    if (TToolbarActionButton* button = ButtonAt({x, y})) {
        button->MouseMove(shift, x - button->left_, y - button->top_);
    }
}

void TToolbarFrm::MouseDown(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                            std::int32_t y) {
    TToolbarActionButton* target = ButtonAt({x, y});
    if (target) {
        pressed_ = target;
        target->MouseDown(button, shift, x - target->left_, y - target->top_);
    }
}

void TToolbarFrm::MouseUp(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                          std::int32_t y) {
    // The button pressed captures the mouse until the release.
    TToolbarActionButton* target = pressed_;
    pressed_ = nullptr;
    if (!target) {
        return;
    }
    const bool inside = target->BoundsRect().Contains({x, y});
    const std::shared_ptr<bool> alive = target->alive_;
    target->MouseUp(button, shift, x - target->left_, y - target->top_);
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
    const std::vector<TToolbarActionButton*> buttons = visual_;
    for (TToolbarActionButton* button : buttons) {
        if (std::find(visual_.begin(), visual_.end(), button) != visual_.end() &&
            button->DialogChar(ch)) {
            return true;
        }
    }
    return false;
}

}  // namespace search
