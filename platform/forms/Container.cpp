/*
 * Gives panels, group boxes and forms one interface for bevel, caption, colour and inner size. The
 * wrapped widget may be a frame, a group box or something else, so the bevel and caption methods
 * ask its Qt class at run time and pick the matching call.
 */
#include "FormsInternal.h"

namespace platform::forms {

using namespace internal;

TContainer::TContainer(void* widget) : TControl(widget) {}

TContainer::TContainer(TContainer* parent, bool groupBox)
    : TControl(groupBox ? static_cast<QWidget*>(new QGroupBox(ParentWidget(parent)))
                        : new QFrame(ParentWidget(parent))) {}

void TContainer::SetBevel(bool bevel) {
    // Group boxes and forms are no frames: they keep their own look.
    if (auto* frame = qobject_cast<QFrame*>(W(m_widget)); frame != nullptr) {
        frame->setFrameStyle(bevel ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
    }
}

bool TContainer::Bevel() const {
    // False as well for a widget that is no frame, as SetBevel left it alone.
    const auto* frame = qobject_cast<QFrame*>(W(m_widget));
    return frame != nullptr && frame->frameShape() != QFrame::NoFrame;
}

void TContainer::SetCaption(const std::string& caption) {
    if (auto* box = qobject_cast<QGroupBox*>(W(m_widget))) {
        box->setTitle(Q(caption));
    } else {
        // A plain panel keeps this title without drawing it, so Caption() can still return it.
        W(m_widget)->setWindowTitle(Q(caption));
    }
}

std::string TContainer::Caption() const {
    if (auto* box = qobject_cast<QGroupBox*>(W(m_widget))) {
        return U(box->title());
    }
    return U(W(m_widget)->windowTitle());
}

std::int32_t TContainer::ClientWidth() const {
    return W(m_widget)->contentsRect().width();
}
std::int32_t TContainer::ClientHeight() const {
    return W(m_widget)->contentsRect().height();
}

void TContainer::SetColor(std::uint32_t color) {
    QPalette palette = W(m_widget)->palette();
    if (color == 0xFFFFFFFF) {
        W(m_widget)->setAutoFillBackground(false);
        return;
    }
    palette.setColor(QPalette::Window, ColorOf(color));
    W(m_widget)->setPalette(palette);
    // Without this a child widget would not paint the new colour behind its contents.
    W(m_widget)->setAutoFillBackground(true);
}

}  // namespace platform::forms
