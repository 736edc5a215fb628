#include "toolkit/images/WinProcHandler.h"

namespace toolkit {
namespace {

gui::TCanvas* CanvasOf(const TMessage& message) {
    return reinterpret_cast<gui::TCanvas*>(static_cast<std::intptr_t>(message.wParam));
}

}  // namespace

TZemWinProcHandler::~TZemWinProcHandler() {
    SetControl(nullptr);
}

void TZemWinProcHandler::SetControl(TMessageTarget* control) {
    if (m_control != nullptr) {
        m_subclasser.Unhook(*m_control);
        m_control = nullptr;
    }
    if (control == nullptr) {
        return;
    }
    m_control = control;
    m_subclasser.Hook(
        *m_control,
        [this](void*, TMessageTarget&, TMessage& message, int phase) {
            return Handle(message, phase);
        },
        nullptr);
}

int TZemWinProcHandler::Handle(TMessage& message, int phase) {
    if (phase == 1) {
        AfterWndProc(message, false);
        return 0;
    }
    if (message.msg == WM_NCDESTROY) {
        SetControl(nullptr);
        return 0;
    }
    bool handled = false;
    BeforeWndProc(message, handled);
    if (handled) {
        AfterWndProc(message, true);
        return 1;
    }
    // The control's own handling, then this handler again.
    return 2;
}

void TZemWinProcHandler::BeforeWndProc(TMessage& message, bool& handled) {
    if (onBeforeMessage) {
        onBeforeMessage(*this, message, handled);
    }
}

void TZemWinProcHandler::AfterWndProc(TMessage& message, bool handled) {
    if (onAfterMessage) {
        onAfterMessage(*this, message, handled);
    }
}

void TZemDrawingWinProcHandler::BeforeWndProc(TMessage& message, bool& handled) {
    if (message.msg == WM_PAINT) {
        BeforePaint(message, handled);
    } else if (message.msg == WM_ERASEBKGND) {
        BeforeEraseBackground(message, handled);
    }
    if (!handled) {
        TZemWinProcHandler::BeforeWndProc(message, handled);
    }
}

void TZemDrawingWinProcHandler::AfterWndProc(TMessage& message, bool handled) {
    TZemWinProcHandler::AfterWndProc(message, handled);
    if (message.msg == WM_PAINT) {
        AfterPaint(message, handled);
    } else if (message.msg == WM_ERASEBKGND) {
        AfterEraseBackground(message, handled);
    }
}

void TZemDrawingWinProcHandler::BeforePaint(TMessage& message, bool& handled) {
    if (onBeforePaint) {
        onBeforePaint(*this, message, handled);
    }
}

void TZemDrawingWinProcHandler::AfterPaint(TMessage& message, bool handled) {
    if (onAfterPaint) {
        onAfterPaint(*this, message, handled);
    }
}

void TZemDrawingWinProcHandler::BeforeEraseBackground(TMessage& message, bool& handled) {
    if (onBeforeEraseBackground) {
        onBeforeEraseBackground(*this, message, handled);
    }
}

void TZemDrawingWinProcHandler::AfterEraseBackground(TMessage& message, bool handled) {
    if (onAfterEraseBackground) {
        onAfterEraseBackground(*this, message, handled);
    }
}

void TZemTransparentDrawingWinProcHandler::BeforePaint(TMessage& message, bool& handled) {
    handled = true;
    if (gui::TCanvas* canvas = CanvasOf(message)) {
        if (paintParentBackground) {
            paintParentBackground(*canvas);
        }
        if (paintGraphicChildren) {
            paintGraphicChildren(*canvas);
        }
    }
    message.result = 1;
}

void TZemTransparentDrawingWinProcHandler::BeforeEraseBackground(TMessage& message, bool& handled) {
    handled = true;
    if (gui::TCanvas* canvas = CanvasOf(message); canvas != nullptr && paintParentBackground) {
        paintParentBackground(*canvas);
    }
    message.result = 1;
}

}  // namespace toolkit
