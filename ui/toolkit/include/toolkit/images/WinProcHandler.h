// Window-procedure handlers: take over a control's message handling to watch or replace its
// messages. The drawing handler adds events around painting and erasing; the transparent one
// makes the control show its parent's background and its graphic children and never paint
// itself. A handler hooks at most one control; destroying it, hooking another or the control's
// WM_NCDESTROY unhooks it.
// UI thread only.
#pragma once

#include <functional>

#include "gui/Canvas.h"
#include "toolkit/viewbase/Subclasser.h"

namespace toolkit {

// Painting messages: wParam holds the gui::TCanvas* to paint on.
constexpr std::uint32_t WM_PAINT = 0x000F;
constexpr std::uint32_t WM_ERASEBKGND = 0x0014;
constexpr std::uint32_t WM_NCDESTROY = 0x0082;

class TZemWinProcHandler {
public:
    using TBeforeEvent = std::function<void(TZemWinProcHandler&, TMessage&, bool& handled)>;
    using TAfterEvent = std::function<void(TZemWinProcHandler&, TMessage&, bool handled)>;

    TZemWinProcHandler() = default;
    TZemWinProcHandler(const TZemWinProcHandler&) = delete;
    TZemWinProcHandler& operator=(const TZemWinProcHandler&) = delete;
    virtual ~TZemWinProcHandler();

    // Unhooks the control hooked so far, then hooks this one (nullptr: none).
    void SetControl(TMessageTarget* control);
    TMessageTarget* Control() const { return m_control; }

    TBeforeEvent onBeforeMessage;
    TAfterEvent onAfterMessage;

protected:
    virtual void BeforeWndProc(TMessage& message, bool& handled);
    virtual void AfterWndProc(TMessage& message, bool handled);

private:
    int Handle(TMessage& message, int phase);

    TSubclasser m_subclasser;
    TMessageTarget* m_control = nullptr;
};

class TZemDrawingWinProcHandler : public TZemWinProcHandler {
public:
    TBeforeEvent onBeforePaint;
    TAfterEvent onAfterPaint;
    TBeforeEvent onBeforeEraseBackground;
    TAfterEvent onAfterEraseBackground;

protected:
    void BeforeWndProc(TMessage& message, bool& handled) override;
    void AfterWndProc(TMessage& message, bool handled) override;
    virtual void BeforePaint(TMessage& message, bool& handled);
    virtual void AfterPaint(TMessage& message, bool handled);
    virtual void BeforeEraseBackground(TMessage& message, bool& handled);
    virtual void AfterEraseBackground(TMessage& message, bool handled);
};

class TZemTransparentDrawingWinProcHandler : public TZemDrawingWinProcHandler {
public:
    // The parent's background at the control's place, and the control's graphic children.
    std::function<void(gui::TCanvas&)> paintParentBackground;
    std::function<void(gui::TCanvas&)> paintGraphicChildren;

protected:
    void BeforePaint(TMessage& message, bool& handled) override;
    void BeforeEraseBackground(TMessage& message, bool& handled) override;
};

}  // namespace toolkit
