/*
 * Presents a search frame through one control: toolbars, action strip and details are painted and
 * fed input from here, while the result list and the preview are hosted as native child widgets. A
 * mouse event is matched to a part by the rectangles the frame reports at that moment, shifted
 * into the part's coordinates and passed to its handler. m_captured pins a part from press to
 * release, m_hover remembers which part is owed a MouseLeave, and m_keyPart decides whether keys
 * reach the details. Callbacks set on the frame's parts lead back here, so the frame has to
 * outlive this object.
 */
#include "search/ResultSearchFrameControl.h"

#include "search/ResultSearchFrame.h"
#include "toolkit/render/DropSource.h"

namespace search {

TResultSearchFrameControl::TResultSearchFrameControl(TBaseResultSearchFrm& frame)
    : m_frame(frame), m_control(this) {
    // Parts report rectangles in their own coordinates. The part's place is looked up when the
    // callback runs, not when it is set, so a later layout change needs no rewiring.
    const auto toControl = [this](TPart part, gui::TRect r) {
        const gui::TRect at = PartRect(part);
        m_control.InvalidateRect(gui::OffsetRect(r, at.left, at.top));
    };
    const auto cursorIn = [this](TPart part) {
        const gui::TRect at = PartRect(part);
        const gui::TPoint p = m_control.CursorPos();
        return gui::TPoint{p.x - at.left, p.y - at.top};
    };
    TFileDetailCommanderOperationFrm& strip = m_frame.FileDetailCommanderOperationFrm();
    // The helper lambdas are captured by copy, as these callbacks outlast the constructor's
    // locals.
    strip.onInvalidate = [toControl](const gui::TRect& r) { toControl(TPart::strip, r); };
    strip.cursorPos = [cursorIn] { return cursorIn(TPart::strip); };
    for (TPart part : {TPart::arrangeBy, TPart::previewTools}) {
        TToolbarFrm& tools =
            part == TPart::arrangeBy ? m_frame.ArrangeByTools() : m_frame.PreviewTools();
        tools.onInvalidate = [toControl, part](const gui::TRect& r) { toControl(part, r); };
        tools.cursorPos = [cursorIn, part] { return cursorIn(part); };
        tools.clientToScreen = [this, part](gui::TPoint p) {
            const gui::TRect at = PartRect(part);
            return m_control.ClientToScreen(gui::TPoint{p.x + at.left, p.y + at.top});
        };
    }
    m_control.HostChild(m_frame.ResultFrm().CustomView().Control().NativeWidget(),
                        m_frame.ResultListRect());
}

// The handlers capture this, so they are cleared before the control they reach is gone.
TResultSearchFrameControl::~TResultSearchFrameControl() {
    if (TCustomFileDetailsFrm* details = m_frame.CurrentDetails()) {
        details->onInvalidate = nullptr;
        details->waitForDragStart = nullptr;
        details->clientToScreen = nullptr;
    }
    TFileDetailCommanderOperationFrm& strip = m_frame.FileDetailCommanderOperationFrm();
    strip.onInvalidate = nullptr;
    strip.cursorPos = nullptr;
    for (TToolbarFrm* tools : {&m_frame.ArrangeByTools(), &m_frame.PreviewTools()}) {
        tools->onInvalidate = nullptr;
        tools->cursorPos = nullptr;
        tools->clientToScreen = nullptr;
    }
}

void TResultSearchFrameControl::HostPreview(void* nativeWidget) {
    // The former preview widget is hidden, not destroyed. HostsChild comes first because the
    // widget may already have been freed, and then m_preview is a dangling pointer that may be
    // compared but not used.
    if (m_preview != nullptr && m_preview != nativeWidget && m_control.HostsChild(m_preview)) {
        gui::SetNativeWidgetVisible(m_preview, false);
    }
    m_preview = nativeWidget;
    if (m_preview != nullptr) {
        m_control.HostChild(m_preview, m_frame.PreviewFrameRect());
    }
    Changed();
}

// Brings the native widgets back in line with the frame's layout and repaints the rest. The frame
// calls this through PresentationChanged after a layout or content change.
void TResultSearchFrameControl::Changed() {
    const gui::TRect list = m_frame.ResultListRect();
    gui::PlaceNativeWidget(m_frame.ResultFrm().CustomView().Control().NativeWidget(), list);
    // A preview's layer may have freed its widget since (the frame's previews go with it).
    if (m_preview != nullptr && !m_control.HostsChild(m_preview)) {
        m_preview = nullptr;
    }
    if (m_preview != nullptr) {
        const gui::TRect place = m_frame.PreviewFrameRect();
        gui::PlaceNativeWidget(m_preview, place);
        // An empty place counts as hidden: details that fill the pane leave the preview no height.
        gui::SetNativeWidgetVisible(m_preview, m_frame.PreviewVisible() &&
                                                   m_frame.CurrentPreview() != nullptr &&
                                                   !place.IsEmpty());
    }
    m_control.Invalidate();
}

void TResultSearchFrameControl::Paint(gui::TCanvas& canvas, const gui::TRect&) {
    // The views are left out because the list and the preview are native widgets here, which show
    // themselves.
    m_frame.PaintFrame(canvas, false);
}

void TResultSearchFrameControl::Resized() {
    // The frame has to take the new size first, since Changed places the widgets by rectangles
    // computed from it.
    m_frame.SetClientSize(m_control.ClientWidth(), m_control.ClientHeight());
    Changed();
}

// An empty rectangle stands for a part that is not shown.
gui::TRect TResultSearchFrameControl::PartRect(TPart part) const {
    switch (part) {
        case TPart::strip:
            return m_frame.ActionStripRect();
        case TPart::arrangeBy:
            return m_frame.ArrangeToolsRect();
        case TPart::previewTools:
            return m_frame.PreviewToolsRect();
        case TPart::details: {
            const TCustomFileDetailsFrm* details = m_frame.CurrentDetails();
            const gui::TRect place = m_frame.DetailsPanelRect();
            if (details == nullptr || !m_frame.DetailsPanelVisible() || place.IsEmpty()) {
                return gui::TRect{};
            }
            // The origin is the panel's, but the size is that of the details themselves: the panel
            // is 2 pixels higher, and that margin belongs to no part.
            return gui::Bounds(place.left, place.top, details->Width(), details->Height());
        }
        case TPart::none:
            break;
    }
    return gui::TRect{};
}

gui::TControlHandler* TResultSearchFrameControl::Handler(TPart part) const {
    switch (part) {
        case TPart::strip:
            return &m_frame.FileDetailCommanderOperationFrm();
        case TPart::arrangeBy:
            return &m_frame.ArrangeByTools();
        case TPart::previewTools:
            return &m_frame.PreviewTools();
        case TPart::details:
            // Details that are not on show get no events, even while they are the captured part.
            return PartRect(TPart::details).IsEmpty() ? nullptr : m_frame.CurrentDetails();
        case TPart::none:
            break;
    }
    return nullptr;
}

TResultSearchFrameControl::TPart TResultSearchFrameControl::PartAt(gui::TPoint p) const {
    // The toolbars stand in the headers; the strip lies over the band under the result box's.
    for (TPart part : {TPart::arrangeBy, TPart::previewTools, TPart::strip, TPart::details}) {
        if (PartRect(part).Contains(p)) {
            return part;
        }
    }
    return TPart::none;
}

void TResultSearchFrameControl::Leave(TPart part) {
    // The strip's highlight and the buttons' hot look go with their own hover checks.
    if (gui::TControlHandler* handler = Handler(part)) {
        handler->MouseLeave();
    }
}

void TResultSearchFrameControl::MouseMove(gui::TShiftState shift, std::int32_t x, std::int32_t y) {
    // A captured part keeps receiving moves outside its rectangle, so its coordinates can be
    // negative: with the part at left 300, x = 290 arrives as -10.
    const TPart part = m_captured != TPart::none ? m_captured : PartAt(gui::TPoint{x, y});
    if (part != m_hover) {
        const TPart left = m_hover;
        // m_hover is updated before the old part is told, so a nested mouse event finds the
        // current state.
        m_hover = part;
        Leave(left);
    }
    if (gui::TControlHandler* handler = Handler(part)) {
        const gui::TRect at = PartRect(part);
        handler->MouseMove(shift, x - at.left, y - at.top);
    }
    m_control.SetHint(HintAt(gui::TPoint{x, y}));
}

std::string TResultSearchFrameControl::HintAt(gui::TPoint p) const {
    for (TPart part : {TPart::arrangeBy, TPart::previewTools}) {
        const gui::TRect at = PartRect(part);
        if (!at.Contains(p)) {
            continue;
        }
        TToolbarFrm& tools =
            part == TPart::arrangeBy ? m_frame.ArrangeByTools() : m_frame.PreviewTools();
        const TToolbarActionButton* button =
            tools.ButtonAt(gui::TPoint{p.x - at.left, p.y - at.top});
        // A toolbar hit ends the search even without a button there; the empty text then clears
        // the former hint.
        return button != nullptr && button->showHint ? button->hint : std::string();
    }
    // The preview's caption, cut short with an ellipsis, tells its whole text.
    return m_frame.PreviewCaptionRect().Contains(p) ? m_frame.PreviewCaptionHint() : std::string();
}

// Run before a press or double click is passed on, because the current details frame changes with
// the selection. The callbacks shift by the panel's place at the time they run.
void TResultSearchFrameControl::ConnectDetails() {
    TCustomFileDetailsFrm* details = m_frame.CurrentDetails();
    if (details == nullptr) {
        return;
    }
    details->onInvalidate = [this](const gui::TRect& r) {
        const gui::TRect at = PartRect(TPart::details);
        m_control.InvalidateRect(gui::OffsetRect(r, at.left, at.top));
    };
    details->waitForDragStart = [this](gui::TPoint p) {
        const gui::TRect at = PartRect(TPart::details);
        return toolkit::WaitForDragStart(m_control.NativeWidget(), p.x + at.left, p.y + at.top);
    };
    details->clientToScreen = [this](gui::TPoint p) {
        const gui::TRect at = PartRect(TPart::details);
        return m_control.ClientToScreen(gui::TPoint{p.x + at.left, p.y + at.top});
    };
}

void TResultSearchFrameControl::MouseDown(gui::TMouseButton button, gui::TShiftState shift,
                                          std::int32_t x, std::int32_t y) {
    m_captured = PartAt(gui::TPoint{x, y});
    // Unlike m_captured, this outlives the release: keys go to the details until a press lands
    // elsewhere, which also covers a press on no part.
    m_keyPart = m_captured;
    if (m_captured == TPart::details) {
        m_control.SetFocus();
        ConnectDetails();
    }
    if (gui::TControlHandler* handler = Handler(m_captured)) {
        const gui::TRect at = PartRect(m_captured);
        handler->MouseDown(button, shift, x - at.left, y - at.top);
    }
}

void TResultSearchFrameControl::MouseUp(gui::TMouseButton button, gui::TShiftState shift,
                                        std::int32_t x, std::int32_t y) {
    const TPart part = m_captured != TPart::none ? m_captured : PartAt(gui::TPoint{x, y});
    // The capture ends before the handler runs, so whatever the handler starts is not still bound
    // to this part.
    m_captured = TPart::none;
    if (gui::TControlHandler* handler = Handler(part)) {
        const gui::TRect at = PartRect(part);
        handler->MouseUp(button, shift, x - at.left, y - at.top);
    }
}

void TResultSearchFrameControl::DblClick(gui::TMouseButton button, gui::TShiftState shift,
                                         std::int32_t x, std::int32_t y) {
    const TPart part = PartAt(gui::TPoint{x, y});
    // Double clicks on the toolbars and the strip are dropped.
    if (part != TPart::details) {
        return;
    }
    if (gui::TControlHandler* handler = Handler(part)) {
        ConnectDetails();
        const gui::TRect at = PartRect(part);
        handler->DblClick(button, shift, x - at.left, y - at.top);
    }
}

// The key is passed on by reference, so a change the details make to it reaches the caller.
void TResultSearchFrameControl::KeyPress(char32_t& key) {
    if (m_keyPart != TPart::details) {
        return;
    }
    if (gui::TControlHandler* handler = Handler(TPart::details)) {
        handler->KeyPress(key);
    }
}

void TResultSearchFrameControl::MouseLeave() {
    const TPart left = m_hover;
    // Forgetting the part here keeps a second leave from reaching it.
    m_hover = TPart::none;
    Leave(left);
}

}  // namespace search
