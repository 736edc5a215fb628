/*
 * Shows a strip of clickable actions for the selected search result. Setting an item empties the
 * strip and starts a delay timer, whose tick asks the item for its actions, measures them and lays
 * out the executable ones from left to right. Mouse moves light a link, and a second timer polls
 * the cursor to put the light out again. A click needs press and release on the same link and runs
 * the action on the item. Links are addressed by their index, so clearing the strip also forgets a
 * pending press.
 */
#include "search/FileDetailCommanderOperationFrame.h"

#include <algorithm>
#include <utility>

#include "search/ContextualCommanderOperation.h"
#include "toolkit/images/ShellIcons.h"
#include "toolkit/viewbase/Drawing.h"

namespace search {

namespace {

constexpr std::int32_t kSeparatorHeight = 12;

// A rectangle with its right and bottom edges counted as inside.
bool ContainsWithEdges(const gui::TRect& r, gui::TPoint p) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

}  // namespace

TFileDetailCommanderOperationFrm::TFileDetailCommanderOperationFrm(TSearchEnvironment& environment)
    : m_buildTimer(environment.CreateTimer()),
      m_hoverTimer(environment.CreateTimer()),
      m_measure(1, 1) {
    // Both timers stay off until there is work: SetItem starts the build timer, and a mouse move
    // over a link starts the hover timer.
    m_buildTimer->SetEnabled(false);
    m_buildTimer->SetInterval(kBuildDelay);
    m_buildTimer->onTimer = [this] { BuildOperations(); };
    m_hoverTimer->SetEnabled(false);
    m_hoverTimer->SetInterval(kHoverInterval);
    m_hoverTimer->onTimer = [this] { HoverCheck(); };
}

TFileDetailCommanderOperationFrm::~TFileDetailCommanderOperationFrm() {
    // The callbacks hold a plain pointer to this frame, so the timers are stopped before its
    // members go.
    m_buildTimer->SetEnabled(false);
    m_hoverTimer->SetEnabled(false);
}

void TFileDetailCommanderOperationFrm::SetItem(std::shared_ptr<TViewItem> item) {
    // Switching the timer off and on starts the delay anew, so when results are selected in quick
    // succession the strip is built just for the last one.
    m_buildTimer->SetEnabled(false);
    ClearLinks();
    m_item = std::move(item);
    m_buildTimer->SetEnabled(true);
}

void TFileDetailCommanderOperationFrm::Clear() {
    m_buildTimer->SetEnabled(false);
    m_item.reset();
    ClearLinks();
}

void TFileDetailCommanderOperationFrm::ClearLinks() {
    m_hoverTimer->SetEnabled(false);
    // The pressed value is an index into m_links. Kept past this point, it could make a release
    // click a link of the next item.
    m_pressed = -1;
    m_separators.clear();
    m_links.clear();
    Invalidate();
}

// Measures one link and appends it hidden at x = 0; BuildOperations later moves it into place.
// Icon and label rectangles are relative to the panel, the panel to the strip. For example, a
// 16-pixel icon and a 40 by 13 caption give a label at (21, 3) and a panel 63 wide and 20 high; in
// a strip 30 high the panel's top is 3.
void TFileDetailCommanderOperationFrm::AddOperation(std::int32_t actionId, std::int32_t imageIndex,
                                                    const std::string& caption) {
    auto link = std::make_unique<TCommanderOperation>(actionId);
    link->m_visible = false;
    link->m_hoverVisible = false;
    link->m_icon = gui::Bounds(2, 2, kIconSize, kIconSize);
    toolkit::LoadApplicationIcon(link->m_iconPicture, imageIndex, kIconSize, kIconSize);

    // The bitmap is a single pixel: it is there to measure text with the strip's font, outside of
    // painting.
    gui::TCanvas& canvas = m_measure.Canvas();
    canvas.font = font;
    link->m_caption = caption;
    const std::int32_t labelWidth = canvas.TextWidth(caption);
    const std::int32_t labelHeight =
        canvas.TextHeight(caption.empty() ? std::string("Ag") : caption);
    const std::int32_t labelTop = 2 + (link->m_icon.Height() - labelHeight) / 2;
    const std::int32_t labelLeft = link->m_icon.left + link->m_icon.Width() + 3;
    link->m_label = gui::Bounds(labelLeft, labelTop, labelWidth, labelHeight);

    const std::int32_t panelHeight = link->m_icon.Height() + 4;
    const std::int32_t panelWidth = labelLeft + labelWidth + 2;
    // A strip too low for the panel would give a negative top, so the top stops at 0.
    const std::int32_t panelTop = std::max(0, (m_height - panelHeight) / 2 - 2);
    link->m_panel = gui::Bounds(0, panelTop, panelWidth, panelHeight);
    DrawHoverImage(*link);
    // The tag is the link's index in m_links, and the mouse methods use it to look the link up.
    // Removing or reordering single links would break that.
    link->m_tag = static_cast<std::int32_t>(m_links.size());
    m_links.push_back(std::move(link));
}

// Draws the highlight once, so painting just copies it. Without HoverColor there is a frame alone,
// without HoverEndColor a flat fill with a frame, and with both a vertical gradient with a frame.
void TFileDetailCommanderOperationFrm::DrawHoverImage(TCommanderOperation& link) {
    gui::TBitmap& image = link.m_hoverImage;
    image.SetSize(link.m_panel.Width(), link.m_panel.Height());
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
        // A filled brush would make Rectangle paint over the gradient just drawn.
        canvas.brush.style = gui::TBrushStyle::bsClear;
        canvas.Rectangle(whole);
    }
}

// Takes the vertical position from the link's panel, which must be measured already. With x = 63
// and a panel 20 high at top 3, the line stands at x = 68 from 7 to 19.
void TFileDetailCommanderOperationFrm::AddSeparator(std::int32_t x,
                                                    const TCommanderOperation& link) {
    const std::int32_t top = link.m_panel.top + (link.m_panel.Height() - kSeparatorHeight) / 2;
    m_separators.push_back(gui::Bounds(x + 5, top, 1, kSeparatorHeight));
}

// Appends to m_links and relies on SetItem having emptied the lists. It stops its own timer first,
// so one SetItem leads to one build.
void TFileDetailCommanderOperationFrm::BuildOperations() {
    m_buildTimer->SetEnabled(false);
    if (m_item) {
        TContextualCommanderOperationList actions;
        m_item->GetActions(actions);
        for (std::int32_t i = 0; i < actions.Count(); ++i) {
            const TContextualCommanderOperation& action = actions.Get(i);
            AddOperation(action.ActionId, action.ImageIndex, action.Caption);
        }
    }
    // Painting shows the background alone until the links have their final places.
    m_visible = false;
    std::int32_t x = 0;
    std::int32_t shown = 0;
    // The item stays alive while its commander is asked.
    const std::shared_ptr<TViewItem> item = m_item;
    for (auto& link : m_links) {
        if (item && item->CanExecuteAction(link->m_actionId)) {
            // Separators stand between shown links only. With panels of 63 and 50 and a hidden
            // link between them, the panels go to x = 0 and x = 73, and the 10-pixel gap holds one
            // line.
            if (shown > 0) {
                AddSeparator(x, *link);
                x += 10;
            }
            link->m_panel =
                gui::Bounds(x, link->m_panel.top, link->m_panel.Width(), link->m_panel.Height());
            x += link->m_panel.Width();
            link->m_visible = true;
            ++shown;
        } else {
            // A link that can't be executed keeps its slot in m_links, so the tags of the others
            // stay valid, but takes no room.
            link->m_visible = false;
        }
    }
    m_visible = true;
    Invalidate();
}

// Gives the tag of the shown link whose panel holds the point, or -1, for instance in the gap
// around a separator.
std::int32_t TFileDetailCommanderOperationFrm::LinkAt(gui::TPoint p) const {
    for (const auto& link : m_links) {
        if (link->m_visible && link->m_panel.Contains(p)) {
            return link->m_tag;
        }
    }
    return -1;
}

std::int32_t TFileDetailCommanderOperationFrm::ClickableAt(gui::TPoint p) const {
    const std::int32_t tag = LinkAt(p);
    if (tag < 0) {
        return -1;
    }
    const TCommanderOperation& link = *m_links[static_cast<std::size_t>(tag)];
    // Icon and label rectangles start from the panel's corner, so the point is shifted to match
    // them.
    const gui::TPoint inPanel{p.x - link.m_panel.left, p.y - link.m_panel.top};
    // A lit panel can be clicked anywhere, an unlit one just on its icon or caption, not on the
    // padding around them.
    if (link.m_hoverVisible || link.m_icon.Contains(inPanel) || link.m_label.Contains(inPanel)) {
        return tag;
    }
    return -1;
}

void TFileDetailCommanderOperationFrm::OperationMouseMove(std::int32_t tag) {
    if (tag < 0 || tag >= LinkCount()) {
        return;
    }
    const std::int32_t actionId = m_links[static_cast<std::size_t>(tag)]->m_actionId;
    bool changed = false;
    for (auto& link : m_links) {
        // Matched by action id, not by tag, so links that share an id light up together while the
        // others go dark.
        const bool show = link->m_actionId == actionId;
        changed = changed || show != link->m_hoverVisible;
        link->m_hoverVisible = show;
    }
    // Each move over a link restarts the interval, so the check waits until the mouse has rested
    // or left.
    m_hoverTimer->SetEnabled(false);
    m_hoverTimer->SetEnabled(true);
    if (changed) {
        Invalidate();
    }
}

// Puts out the highlight of panels the cursor has left, as MouseMove does nothing for a point
// outside the links. The timer is started again only while the cursor is on a shown panel, so it
// doesn't keep running once the mouse is gone.
void TFileDetailCommanderOperationFrm::HoverCheck() {
    // The point is compared with panels directly, so cursorPos must answer in the strip's own
    // coordinates. Without it, (-1, -1) lies outside every panel and the highlight ends at the
    // first check.
    const gui::TPoint p = cursorPos ? cursorPos() : gui::TPoint{-1, -1};
    bool changed = false;
    bool inside = false;
    for (auto& link : m_links) {
        const bool contains = ContainsWithEdges(link->m_panel, p);
        if (!contains && link->m_hoverVisible) {
            link->m_hoverVisible = false;
            changed = true;
        }
        inside = inside || (contains && link->m_visible);
    }
    m_hoverTimer->SetEnabled(false);
    if (inside) {
        m_hoverTimer->SetEnabled(true);
    }
    if (changed) {
        Invalidate();
    }
}

void TFileDetailCommanderOperationFrm::OperationClick(std::int32_t tag) {
    if (tag < 0 || tag >= LinkCount() || !m_item) {
        return;
    }
    // Copied out of the link before the action runs, since a rebuild of the strip frees the links.
    const std::int32_t actionId = m_links[static_cast<std::size_t>(tag)]->m_actionId;
    // The action may select another result, which rebuilds the strip: the item is held here.
    const std::shared_ptr<TViewItem> item = m_item;
    TActionResult result;
    item->RunAction(actionId, result);
}

void TFileDetailCommanderOperationFrm::SetBounds(std::int32_t left, std::int32_t top,
                                                 std::int32_t width, std::int32_t height) {
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    Invalidate();
}

void TFileDetailCommanderOperationFrm::Invalidate() {
    if (onInvalidate) {
        onInvalidate(gui::Bounds(0, 0, m_width, m_height));
    }
}

void TFileDetailCommanderOperationFrm::Paint(gui::TCanvas& canvas, const gui::TRect& update) {
    // A background handler replaces the plain fill altogether, which lets the owner's background
    // show behind the links.
    if (onPaintBackground) {
        onPaintBackground(canvas, update);
    } else {
        canvas.brush.SetColor(color);
        canvas.FillRect(gui::Bounds(0, 0, m_width, m_height));
    }
    if (!m_visible) {
        return;
    }
    canvas.pen.color = BorderColor;
    canvas.pen.style = gui::TPenStyle::psSolid;
    canvas.brush.style = gui::TBrushStyle::bsClear;
    for (const gui::TRect& separator : m_separators) {
        canvas.MoveTo(separator.left, separator.top);
        canvas.LineTo(separator.left, separator.bottom);
    }
    for (const auto& link : m_links) {
        if (!link->m_visible) {
            continue;
        }
        const gui::TRect& panel = link->m_panel;
        if (link->m_hoverVisible) {
            canvas.Draw(panel.left, panel.top, link->m_hoverImage);
        }
        if (!link->m_iconPicture.Empty()) {
            toolkit::DrawIconInRect(canvas, gui::OffsetRect(link->m_icon, panel.left, panel.top),
                                    link->m_iconPicture);
        }
        // The canvas gets a copy of the font, so setting the caption colour leaves the strip's own
        // font alone.
        canvas.font = font;
        canvas.font.color = CaptionColor;
        // Set again for each link, so that the caption is drawn without a filled box over the
        // highlight, whatever the icon drawing did to the brush.
        canvas.brush.style = gui::TBrushStyle::bsClear;
        gui::TRect label = gui::OffsetRect(link->m_label, panel.left, panel.top);
        canvas.DrawText(label, link->m_caption,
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
    // Any other button sets -1 and so also cancels a left press still waiting for its release.
    m_pressed = button == gui::TMouseButton::mbLeft ? ClickableAt(gui::TPoint{x, y}) : -1;
}

void TFileDetailCommanderOperationFrm::MouseUp(gui::TMouseButton button, gui::TShiftState,
                                               std::int32_t x, std::int32_t y) {
    const std::int32_t pressed = m_pressed;
    // Reset before the click is handled, because the action may rebuild the strip. A press on link
    // 1 released over link 2 runs nothing.
    m_pressed = -1;
    if (button == gui::TMouseButton::mbLeft && pressed >= 0 &&
        ClickableAt(gui::TPoint{x, y}) == pressed) {
        OperationClick(pressed);
    }
}

}  // namespace search
