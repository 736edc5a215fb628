// The window control of a result search frame: it paints the frame's result box and preview pane
// (captions, band, action strip, toolbars, details and bevel) as the frame lays them out, hosts
// the result list and the preview's own widget as child controls where the layout puts them, and
// hands the mouse to the action strip, the two toolbars (their hints shown as the control's
// tip) and the details under it, and the keys to the details after they were pressed. UI thread
// only.
#pragma once

#include <cstdint>
#include <string>

#include "gui/Control.h"

namespace search {

class TBaseResultSearchFrm;

class TResultSearchFrameControl : public gui::TControlHandler {
public:
    explicit TResultSearchFrameControl(TBaseResultSearchFrm& frame);
    TResultSearchFrameControl(const TResultSearchFrameControl&) = delete;
    TResultSearchFrameControl& operator=(const TResultSearchFrameControl&) = delete;
    ~TResultSearchFrameControl() override;

    gui::TWinControl& Control() { return m_control; }
    // The preview's own widget shown in the preview's place (null: none shows there).
    void HostPreview(void* nativeWidget);
    void* HostedPreview() const { return m_preview; }
    // The frame's layout or picture changed: the hosted widgets follow and the control repaints.
    void Changed();

    void Paint(gui::TCanvas& canvas, const gui::TRect& update) override;
    void MouseMove(gui::TShiftState shift, std::int32_t x, std::int32_t y) override;
    void MouseDown(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                   std::int32_t y) override;
    void MouseUp(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                 std::int32_t y) override;
    void DblClick(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                  std::int32_t y) override;
    void KeyPress(char32_t& key) override;
    void MouseLeave() override;
    void Resized() override;

private:
    // The parts of the frame that take the mouse.
    enum class TPart : std::uint8_t { none, strip, arrangeBy, previewTools, details };
    TPart PartAt(gui::TPoint p) const;
    gui::TRect PartRect(TPart part) const;
    gui::TControlHandler* Handler(TPart part) const;
    void Leave(TPart part);
    // The shown details frame gets what it asks of the window (repaints, drags, the screen).
    void ConnectDetails();
    // The hint of what lies under a point: a toolbar button's, the preview caption's whole text.
    std::string HintAt(gui::TPoint p) const;

    TBaseResultSearchFrm& m_frame;
    gui::TWinControl m_control;
    void* m_preview = nullptr;
    TPart m_hover = TPart::none;
    TPart m_captured = TPart::none;
    // The part pressed last: the keys go to it.
    TPart m_keyPart = TPart::none;
};

}  // namespace search
