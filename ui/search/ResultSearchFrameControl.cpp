#include "ResultSearchFrameControl.h"

#include "ResultSearchFrame.h"

namespace search {

TResultSearchFrameControl::TResultSearchFrameControl(TBaseResultSearchFrm& frame)
    : frame_(frame), control_(this) {
    const auto toControl = [this](TPart part, gui::TRect r) {
        const gui::TRect at = PartRect(part);
        control_.InvalidateRect(gui::OffsetRect(r, at.left, at.top));
    };
    const auto cursorIn = [this](TPart part) {
        const gui::TRect at = PartRect(part);
        const gui::TPoint p = control_.CursorPos();
        return gui::TPoint{p.x - at.left, p.y - at.top};
    };
    TFileDetailCommanderOperationFrm& strip = frame_.FileDetailCommanderOperationFrm();
    strip.onInvalidate = [toControl](const gui::TRect& r) { toControl(TPart::strip, r); };
    strip.cursorPos = [cursorIn] { return cursorIn(TPart::strip); };
    for (TPart part : {TPart::arrangeBy, TPart::previewTools}) {
        TToolbarFrm& tools =
            part == TPart::arrangeBy ? frame_.ArrangeByTools() : frame_.PreviewTools();
        tools.onInvalidate = [toControl, part](const gui::TRect& r) { toControl(part, r); };
        tools.cursorPos = [cursorIn, part] { return cursorIn(part); };
        tools.clientToScreen = [this, part](gui::TPoint p) {
            const gui::TRect at = PartRect(part);
            return control_.ClientToScreen(gui::TPoint{p.x + at.left, p.y + at.top});
        };
    }
    control_.HostChild(frame_.ResultFrm().CustomView().Control().NativeWidget(),
                       frame_.ResultListRect());
}

TResultSearchFrameControl::~TResultSearchFrameControl() {
    TFileDetailCommanderOperationFrm& strip = frame_.FileDetailCommanderOperationFrm();
    strip.onInvalidate = nullptr;
    strip.cursorPos = nullptr;
    for (TToolbarFrm* tools : {&frame_.ArrangeByTools(), &frame_.PreviewTools()}) {
        tools->onInvalidate = nullptr;
        tools->cursorPos = nullptr;
        tools->clientToScreen = nullptr;
    }
}

void TResultSearchFrameControl::HostPreview(void* nativeWidget) {
    if (preview_ != nullptr && preview_ != nativeWidget && control_.HostsChild(preview_)) {
        gui::SetNativeWidgetVisible(preview_, false);
    }
    preview_ = nativeWidget;
    if (preview_ != nullptr) {
        control_.HostChild(preview_, frame_.PreviewFrameRect());
    }
    Changed();
}

void TResultSearchFrameControl::Changed() {
    const gui::TRect list = frame_.ResultListRect();
    gui::PlaceNativeWidget(frame_.ResultFrm().CustomView().Control().NativeWidget(), list);
    // A preview's layer may have freed its widget since (the frame's previews go with it).
    if (preview_ != nullptr && !control_.HostsChild(preview_)) {
        preview_ = nullptr;
    }
    if (preview_ != nullptr) {
        const gui::TRect place = frame_.PreviewFrameRect();
        gui::PlaceNativeWidget(preview_, place);
        gui::SetNativeWidgetVisible(preview_, frame_.PreviewVisible() &&
                                                  frame_.CurrentPreview() != nullptr &&
                                                  !place.IsEmpty());
    }
    control_.Invalidate();
}

void TResultSearchFrameControl::Paint(gui::TCanvas& canvas, const gui::TRect&) {
    frame_.PaintFrame(canvas, false);
}

void TResultSearchFrameControl::Resized() {
    frame_.SetClientSize(control_.ClientWidth(), control_.ClientHeight());
    Changed();
}

gui::TRect TResultSearchFrameControl::PartRect(TPart part) const {
    switch (part) {
        case TPart::strip:
            return frame_.ActionStripRect();
        case TPart::arrangeBy:
            return frame_.ArrangeToolsRect();
        case TPart::previewTools:
            return frame_.PreviewToolsRect();
        case TPart::none:
            break;
    }
    return gui::TRect{};
}

gui::TControlHandler* TResultSearchFrameControl::Handler(TPart part) const {
    switch (part) {
        case TPart::strip:
            return &frame_.FileDetailCommanderOperationFrm();
        case TPart::arrangeBy:
            return &frame_.ArrangeByTools();
        case TPart::previewTools:
            return &frame_.PreviewTools();
        case TPart::none:
            break;
    }
    return nullptr;
}

TResultSearchFrameControl::TPart TResultSearchFrameControl::PartAt(gui::TPoint p) const {
    // The toolbars stand in the headers; the strip lies over the band under the result box's.
    for (TPart part : {TPart::arrangeBy, TPart::previewTools, TPart::strip}) {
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
    const TPart part = captured_ != TPart::none ? captured_ : PartAt(gui::TPoint{x, y});
    if (part != hover_) {
        const TPart left = hover_;
        hover_ = part;
        Leave(left);
    }
    if (gui::TControlHandler* handler = Handler(part)) {
        const gui::TRect at = PartRect(part);
        handler->MouseMove(shift, x - at.left, y - at.top);
    }
    control_.SetHint(HintAt(gui::TPoint{x, y}));
}

std::string TResultSearchFrameControl::HintAt(gui::TPoint p) const {
    for (TPart part : {TPart::arrangeBy, TPart::previewTools}) {
        const gui::TRect at = PartRect(part);
        if (!at.Contains(p)) {
            continue;
        }
        TToolbarFrm& tools =
            part == TPart::arrangeBy ? frame_.ArrangeByTools() : frame_.PreviewTools();
        const TToolbarActionButton* button =
            tools.ButtonAt(gui::TPoint{p.x - at.left, p.y - at.top});
        return button != nullptr && button->showHint ? button->hint : std::string();
    }
    // The preview's caption, cut short with an ellipsis, tells its whole text.
    return frame_.PreviewCaptionRect().Contains(p) ? frame_.PreviewCaptionHint() : std::string();
}

void TResultSearchFrameControl::MouseDown(gui::TMouseButton button, gui::TShiftState shift,
                                          std::int32_t x, std::int32_t y) {
    captured_ = PartAt(gui::TPoint{x, y});
    if (gui::TControlHandler* handler = Handler(captured_)) {
        const gui::TRect at = PartRect(captured_);
        handler->MouseDown(button, shift, x - at.left, y - at.top);
    }
}

void TResultSearchFrameControl::MouseUp(gui::TMouseButton button, gui::TShiftState shift,
                                        std::int32_t x, std::int32_t y) {
    const TPart part = captured_ != TPart::none ? captured_ : PartAt(gui::TPoint{x, y});
    captured_ = TPart::none;
    if (gui::TControlHandler* handler = Handler(part)) {
        const gui::TRect at = PartRect(part);
        handler->MouseUp(button, shift, x - at.left, y - at.top);
    }
}

void TResultSearchFrameControl::MouseLeave() {
    const TPart left = hover_;
    hover_ = TPart::none;
    Leave(left);
}

}  // namespace search
