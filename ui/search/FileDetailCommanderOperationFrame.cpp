#include "FileDetailCommanderOperationFrame.h"

#include <algorithm>
#include <utility>

#include "ContextualCommanderOperation.h"
#include "images/ShellIcons.h"
#include "viewbase/Drawing.h"

namespace search {

namespace {

constexpr std::int32_t kSeparatorHeight = 12;

// A rectangle with its right and bottom edges counted as inside.
bool ContainsWithEdges(const gui::TRect& r, gui::TPoint p) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

}  // namespace

TFileDetailCommanderOperationFrm::TFileDetailCommanderOperationFrm(TSearchEnvironment& environment)
    : buildTimer_(environment.CreateTimer()),
      hoverTimer_(environment.CreateTimer()),
      measure_(1, 1) {
    buildTimer_->SetEnabled(false);
    buildTimer_->SetInterval(kBuildDelay);
    buildTimer_->onTimer = [this] { BuildOperations(); };
    hoverTimer_->SetEnabled(false);
    hoverTimer_->SetInterval(kHoverInterval);
    hoverTimer_->onTimer = [this] { HoverCheck(); };
}

TFileDetailCommanderOperationFrm::~TFileDetailCommanderOperationFrm() {
    buildTimer_->SetEnabled(false);
    hoverTimer_->SetEnabled(false);
}

void TFileDetailCommanderOperationFrm::SetItem(std::shared_ptr<TViewItem> item) {
    buildTimer_->SetEnabled(false);
    ClearLinks();
    item_ = std::move(item);
    buildTimer_->SetEnabled(true);
}

void TFileDetailCommanderOperationFrm::Clear() {
    buildTimer_->SetEnabled(false);
    item_.reset();
    ClearLinks();
}

void TFileDetailCommanderOperationFrm::ClearLinks() {
    hoverTimer_->SetEnabled(false);
    pressed_ = -1;
    separators_.clear();
    links_.clear();
    Invalidate();
}

void TFileDetailCommanderOperationFrm::AddOperation(std::int32_t actionId, std::int32_t imageIndex,
                                                    const std::string& caption) {
    auto link = std::make_unique<TCommanderOperation>(actionId);
    link->visible_ = false;
    link->hoverVisible_ = false;
    link->icon_ = gui::Bounds(2, 2, kIconSize, kIconSize);
    toolkit::LoadApplicationIcon(link->iconPicture_, imageIndex, kIconSize, kIconSize);

    gui::TCanvas& canvas = measure_.Canvas();
    canvas.font = font;
    link->caption_ = caption;
    const std::int32_t labelWidth = canvas.TextWidth(caption);
    const std::int32_t labelHeight =
        canvas.TextHeight(caption.empty() ? std::string("Ag") : caption);
    const std::int32_t labelTop = 2 + (link->icon_.Height() - labelHeight) / 2;
    const std::int32_t labelLeft = link->icon_.left + link->icon_.Width() + 3;
    link->label_ = gui::Bounds(labelLeft, labelTop, labelWidth, labelHeight);

    const std::int32_t panelHeight = link->icon_.Height() + 4;
    const std::int32_t panelWidth = labelLeft + labelWidth + 2;
    const std::int32_t panelTop = std::max(0, (height_ - panelHeight) / 2 - 2);
    link->panel_ = gui::Bounds(0, panelTop, panelWidth, panelHeight);
    DrawHoverImage(*link);
    link->tag_ = static_cast<std::int32_t>(links_.size());
    links_.push_back(std::move(link));
}

void TFileDetailCommanderOperationFrm::DrawHoverImage(TCommanderOperation& link) {
    gui::TBitmap& image = link.hoverImage_;
    image.SetSize(link.panel_.Width(), link.panel_.Height());
    gui::TCanvas& canvas = image.Canvas();
    const gui::TRect whole = gui::Bounds(0, 0, image.Width(), image.Height());
    canvas.pen.color = BorderColor;
    canvas.pen.style = gui::TPenStyle::psSolid;
    if (HoverEndColor == gui::clNone || HoverColor == gui::clNone) {
        if (HoverColor == gui::clNone) {
            // No colour to fill with: the frame alone.
            canvas.brush.style = gui::TBrushStyle::bsClear;
        } else {
            canvas.brush.SetColor(HoverColor);
        }
        canvas.Rectangle(whole);
    } else {
        toolkit::GradientFillRect(canvas, whole, HoverColor,
                                  toolkit::TGradientDirection::gdVertical, HoverEndColor);
        canvas.brush.style = gui::TBrushStyle::bsClear;
        canvas.Rectangle(whole);
    }
}

void TFileDetailCommanderOperationFrm::AddSeparator(std::int32_t x,
                                                    const TCommanderOperation& link) {
    const std::int32_t top = link.panel_.top + (link.panel_.Height() - kSeparatorHeight) / 2;
    separators_.push_back(gui::Bounds(x + 5, top, 1, kSeparatorHeight));
}

void TFileDetailCommanderOperationFrm::BuildOperations() {
    buildTimer_->SetEnabled(false);
    if (item_) {
        TContextualCommanderOperationList actions;
        item_->GetActions(actions);
        for (std::int32_t i = 0; i < actions.Count(); ++i) {
            const TContextualCommanderOperation& action = actions.Get(i);
            AddOperation(action.ActionId, action.ImageIndex, action.Caption);
        }
    }
    visible_ = false;
    std::int32_t x = 0;
    std::int32_t shown = 0;
    // The item stays alive while its commander is asked.
    const std::shared_ptr<TViewItem> item = item_;
    for (auto& link : links_) {
        if (item && item->CanExecuteAction(link->actionId_)) {
            if (shown > 0) {
                AddSeparator(x, *link);
                x += 10;
            }
            link->panel_ =
                gui::Bounds(x, link->panel_.top, link->panel_.Width(), link->panel_.Height());
            x += link->panel_.Width();
            link->visible_ = true;
            ++shown;
        } else {
            link->visible_ = false;
        }
    }
    visible_ = true;
    Invalidate();
}

std::int32_t TFileDetailCommanderOperationFrm::LinkAt(gui::TPoint p) const {
    for (const auto& link : links_) {
        if (link->visible_ && link->panel_.Contains(p)) {
            return link->tag_;
        }
    }
    return -1;
}

std::int32_t TFileDetailCommanderOperationFrm::ClickableAt(gui::TPoint p) const {
    const std::int32_t tag = LinkAt(p);
    if (tag < 0) {
        return -1;
    }
    const TCommanderOperation& link = *links_[static_cast<std::size_t>(tag)];
    const gui::TPoint inPanel{p.x - link.panel_.left, p.y - link.panel_.top};
    if (link.hoverVisible_ || link.icon_.Contains(inPanel) || link.label_.Contains(inPanel)) {
        return tag;
    }
    return -1;
}

void TFileDetailCommanderOperationFrm::OperationMouseMove(std::int32_t tag) {
    if (tag < 0 || tag >= LinkCount()) {
        return;
    }
    const std::int32_t actionId = links_[static_cast<std::size_t>(tag)]->actionId_;
    bool changed = false;
    for (auto& link : links_) {
        const bool show = link->actionId_ == actionId;
        changed = changed || show != link->hoverVisible_;
        link->hoverVisible_ = show;
    }
    hoverTimer_->SetEnabled(false);
    hoverTimer_->SetEnabled(true);
    if (changed) {
        Invalidate();
    }
}

void TFileDetailCommanderOperationFrm::HoverCheck() {
    const gui::TPoint p = cursorPos ? cursorPos() : gui::TPoint{-1, -1};
    bool changed = false;
    bool inside = false;
    for (auto& link : links_) {
        const bool contains = ContainsWithEdges(link->panel_, p);
        if (!contains && link->hoverVisible_) {
            link->hoverVisible_ = false;
            changed = true;
        }
        inside = inside || (contains && link->visible_);
    }
    hoverTimer_->SetEnabled(false);
    if (inside) {
        hoverTimer_->SetEnabled(true);
    }
    if (changed) {
        Invalidate();
    }
}

void TFileDetailCommanderOperationFrm::OperationClick(std::int32_t tag) {
    if (tag < 0 || tag >= LinkCount() || !item_) {
        return;
    }
    const std::int32_t actionId = links_[static_cast<std::size_t>(tag)]->actionId_;
    // The action may select another result, which rebuilds the strip: the item is held here.
    const std::shared_ptr<TViewItem> item = item_;
    TActionResult result;
    item->RunAction(actionId, result);
}

void TFileDetailCommanderOperationFrm::SetBounds(std::int32_t left, std::int32_t top,
                                                 std::int32_t width, std::int32_t height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Invalidate();
}

void TFileDetailCommanderOperationFrm::Invalidate() {
    if (onInvalidate) {
        onInvalidate(gui::Bounds(0, 0, width_, height_));
    }
}

void TFileDetailCommanderOperationFrm::Paint(gui::TCanvas& canvas, const gui::TRect& update) {
    if (onPaintBackground) {
        onPaintBackground(canvas, update);
    } else {
        canvas.brush.SetColor(color);
        canvas.FillRect(gui::Bounds(0, 0, width_, height_));
    }
    if (!visible_) {
        return;
    }
    canvas.pen.color = BorderColor;
    canvas.pen.style = gui::TPenStyle::psSolid;
    canvas.brush.style = gui::TBrushStyle::bsClear;
    for (const gui::TRect& separator : separators_) {
        canvas.MoveTo(separator.left, separator.top);
        canvas.LineTo(separator.left, separator.bottom);
    }
    for (const auto& link : links_) {
        if (!link->visible_) {
            continue;
        }
        const gui::TRect& panel = link->panel_;
        if (link->hoverVisible_) {
            canvas.Draw(panel.left, panel.top, link->hoverImage_);
        }
        if (!link->iconPicture_.Empty()) {
            toolkit::DrawIconInRect(canvas, gui::OffsetRect(link->icon_, panel.left, panel.top),
                                    link->iconPicture_);
        }
        canvas.font = font;
        canvas.font.color = CaptionColor;
        canvas.brush.style = gui::TBrushStyle::bsClear;
        gui::TRect label = gui::OffsetRect(link->label_, panel.left, panel.top);
        canvas.DrawText(label, link->caption_,
                        gui::DT_LEFT | gui::DT_SINGLELINE | gui::DT_NOPREFIX);
    }
}

void TFileDetailCommanderOperationFrm::MouseMove(gui::TShiftState, std::int32_t x, std::int32_t y) {
    const std::int32_t tag = LinkAt(gui::TPoint{x, y});
    if (tag >= 0) {
        OperationMouseMove(tag);
    }
}

void TFileDetailCommanderOperationFrm::MouseDown(gui::TMouseButton button, gui::TShiftState,
                                                 std::int32_t x, std::int32_t y) {
    pressed_ = button == gui::TMouseButton::mbLeft ? ClickableAt(gui::TPoint{x, y}) : -1;
}

void TFileDetailCommanderOperationFrm::MouseUp(gui::TMouseButton button, gui::TShiftState,
                                               std::int32_t x, std::int32_t y) {
    const std::int32_t pressed = pressed_;
    pressed_ = -1;
    if (button == gui::TMouseButton::mbLeft && pressed >= 0 &&
        ClickableAt(gui::TPoint{x, y}) == pressed) {
        OperationClick(pressed);
    }
}

}  // namespace search
