/*
 * Runs modal forms on top of a Qt dialog and places them on the screen. ShowModal resets the
 * dialog's state, calls onShow, places the window and then either hands control to the installed
 * driver or enters the dialog's own loop. EndModal stores the result that ShowModal returns;
 * RequestClose asks onCloseQuery before it gets there. mrNone means undecided and does not leave
 * ShowModal: it becomes mrCancel.
 */
#include "FormsInternal.h"

namespace platform::forms {

using namespace internal;

TForm::TForm() : TContainer(static_cast<void*>(static_cast<QWidget*>(new Dialog(this)))) {
    W(m_widget)->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                Qt::WindowSystemMenuHint);
}

TForm::~TForm() = default;

void TForm::SetClientSize(std::int32_t width, std::int32_t height) {
    W(m_widget)->setFixedSize(width, height);
}

std::int32_t TForm::ShowModal() {
    Dialog* dialog = D(m_widget);
    // A form can be shown again, so the result and the closing mark of the last run are wiped
    // first.
    dialog->result_ = mrNone;
    dialog->closing_ = false;
    dialog->modal_ = true;
    // A driver, or a form that closes itself, can end the form unseen, so both go on.
    if (!g_driver && !closesItself && gui::DisplayUnseen()) {
        // Nobody would ever close it: the form is not shown and takes its Cancel.
        std::fprintf(stderr, "Not shown on a display nobody sees (cancelled): %s\n",
                     W(m_widget)->windowTitle().toUtf8().constData());
        dialog->modal_ = false;
        return mrCancel;
    }
    // The form sizes itself before it shows, so that it is placed at its final size.
    if (onShow) {
        onShow();
    }
    if (dialog->closing_) {
        // Ended while it made itself ready.
        dialog->modal_ = false;
        return dialog->result_ == mrNone ? mrCancel : dialog->result_;
    }
    dialog->Place();
    if (g_driver) {
        dialog->setModal(true);
        dialog->show();
        // Show and paint events are handled before the driver looks at the form.
        QApplication::processEvents();
        g_driver(*this);
        if (dialog->result_ == mrNone) {
            dialog->result_ = mrCancel;
        }
        // EndModal does not hide the dialog under a driver, so that is done here.
        dialog->hide();
    } else {
        dialog->exec();
        if (dialog->result_ == mrNone) {
            dialog->result_ = mrCancel;
        }
    }
    dialog->modal_ = false;
    return dialog->result_;
}

void TForm::SetPosition(TPosition position) {
    D(m_widget)->position_ = position;
}

void TForm::SetOwnerWindow(void* nativeWidget) {
    D(m_widget)->ownerWindow_ = W(nativeWidget);
}

void TForm::FrameRect(std::int32_t& left, std::int32_t& top, std::int32_t& width,
                      std::int32_t& height) const {
    const QRect frame = W(m_widget)->frameGeometry();
    left = frame.left();
    top = frame.top();
    width = frame.width();
    height = frame.height();
}

std::int32_t TForm::MaxClientHeight() const {
    const Dialog* dialog = D(m_widget);
    const QMargins frame = dialog->FrameMargins();
    QWidget* owner = dialog->ownerWindow_.data();
    // The frame counts against the work area: 600 high with a title bar of 30 leaves 570.
    return WorkAreaOf(owner != nullptr ? owner : QApplication::activeWindow()).height() -
           frame.top() - frame.bottom();
}

void TForm::SetStayOnTop(bool onTop) {
    // Qt hides a shown window when its flags change, so this belongs before ShowModal.
    W(m_widget)->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
}

bool TForm::IsModal() const {
    return D(m_widget)->modal_;
}

void TForm::EndModal(std::int32_t result) {
    Dialog* dialog = D(m_widget);
    dialog->result_ = result;
    dialog->closing_ = true;
    if (!g_driver) {
        dialog->done(result);
    }
}

std::int32_t TForm::ModalResult() const {
    return D(m_widget)->result_;
}
void TForm::SetModalResult(std::int32_t result) {
    // Taking the result back does not close the form.
    if (result == mrNone) {
        D(m_widget)->result_ = mrNone;
        return;
    }
    EndModal(result);
}

void TForm::RequestClose() {
    Dialog* dialog = D(m_widget);
    if (onCloseQuery && !onCloseQuery()) {
        return;
    }
    // A result set earlier is kept; else closing counts as Cancel.
    EndModal(dialog->result_ == mrNone ? mrCancel : dialog->result_);
}

void TForm::PressKey(std::int32_t key, bool ctrl, bool shift) {
    if (onKey && onKey(key, ctrl, shift)) {
        return;
    }
    if (key == 27) {
        RequestClose();
    }
}

bool TForm::SaveImage(const std::string& path) {
    // Waiting changes are applied before the picture is taken.
    QApplication::processEvents();
    return W(m_widget)->grab().save(Q(path), "PNG");
}

void SetModalDriver(std::function<void(TForm&)> driver) {
    g_driver = std::move(driver);
}

void WorkArea(void* nativeWidget, std::int32_t& left, std::int32_t& top, std::int32_t& width,
              std::int32_t& height) {
    const QRect area = WorkAreaOf(nativeWidget != nullptr ? W(nativeWidget) : nullptr);
    left = area.left();
    top = area.top();
    width = area.width();
    height = area.height();
}

void SetWorkAreaForTests(std::int32_t left, std::int32_t top, std::int32_t width,
                         std::int32_t height) {
    g_testWorkArea = width > 0 && height > 0 ? QRect(left, top, width, height) : QRect();
}

void PlaceNativeWidget(void* nativeWidget, TContainer* parent, std::int32_t left, std::int32_t top,
                       std::int32_t width, std::int32_t height) {
    QWidget* widget = W(nativeWidget);
    widget->setParent(ParentWidget(parent));
    widget->setGeometry(left, top, width, height);
    // Qt hides a widget that gets a new parent, so it is shown again.
    widget->show();
}

}  // namespace platform::forms
