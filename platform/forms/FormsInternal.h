// What the form classes' sources share: the widgets behind them (a label that reports clicks,
// the dialog of a form), the conversions between our types and Qt's, and the state that tests
// set (the modal and colour dialog drivers, the work area).
#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "gui/Screen.h"

#include "platform/Forms.h"

namespace platform::forms::internal {

// Inline variables give all sources that include this header one shared instance; an empty
// function means no driver is installed.
inline std::function<void(TForm&)> g_driver;
inline std::function<bool(std::uint32_t&, std::vector<std::uint32_t>&)> g_colorDriver;

// The cast is unchecked, so the pointer must really refer to a widget. Callers cast on from here
// to the class that their constructor created.
inline QWidget* W(void* widget) {
    return static_cast<QWidget*>(widget);
}

// The length is passed along, so text with a zero byte inside is not cut short.
inline QString Q(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string U(const QString& text) {
    return text.toUtf8().toStdString();
}

// Red sits in the low byte and blue in the third: 0x00FF8000 gives red 0, green 128, blue 255. The
// top byte is ignored and the result is opaque.
inline QColor ColorOf(std::uint32_t color) {
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

// Gives the Qt parent for a new control; a null parent yields a widget without one.
inline QWidget* ParentWidget(TContainer* parent) {
    if (parent == nullptr) {
        return nullptr;
    }
    // A scroll box's children live in the area that scrolls.
    if (auto* area = qobject_cast<QScrollArea*>(W(parent->NativeWidget())); area != nullptr) {
        return area->widget();
    }
    return W(parent->NativeWidget());
}

// Empty means unset, in which case WorkAreaOf asks the real screen.
inline QRect g_testWorkArea;

// Tries the test area, the widget's screen, then the primary screen; the fixed 800 by 600 keeps
// placement working where there is no screen at all.
inline QRect WorkAreaOf(const QWidget* widget) {
    if (!g_testWorkArea.isEmpty()) {
        return g_testWorkArea;
    }
    QScreen* screen = widget != nullptr ? widget->screen() : nullptr;
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 800, 600);
}

// A label that reports clicks and the pointer's coming and going.
class ClickLabel : public QLabel {
public:
    explicit ClickLabel(QWidget* parent) : QLabel(parent) {}
    std::function<void()> clicked;
    std::function<void(bool)> hovered;
    // The text before shortening. QLabel holds only what is shown, so each new shortening has to
    // start from this copy or lost characters would never return.
    QString fullText;
    Qt::TextElideMode elide = Qt::ElideNone;

    void SetFullText(const QString& text) {
        fullText = text;
        Elide();
    }
    void Elide() {
        setText(elide == Qt::ElideNone ? fullText
                                       : fontMetrics().elidedText(fullText, elide, width()));
    }

protected:
    // The shortened text depends on the width, so it is worked out again here; unshortened text
    // does not and is left alone.
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        if (elide != Qt::ElideNone) {
            Elide();
        }
    }
    // Counts as a click only if the left button is released inside the label, so dragging off it
    // cancels. The callback comes last, after which no member is touched.
    void mouseReleaseEvent(QMouseEvent* event) override {
        QLabel::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
            clicked) {
            clicked();
        }
    }
    void enterEvent(QEnterEvent* event) override {
        QLabel::enterEvent(event);
        if (hovered) {
            hovered(true);
        }
    }
    void leaveEvent(QEvent* event) override {
        QLabel::leaveEvent(event);
        if (hovered) {
            hovered(false);
        }
    }
};

// The window behind a form. Keys, closing and rejection are passed to the owning form first, so
// its handlers can swallow a key or refuse to close.
class Dialog : public QDialog {
public:
    explicit Dialog(TForm* owner) : owner_(owner) {}
    TForm* owner_;
    // Stays mrNone until an answer is given; closeEvent turns a missing answer into mrCancel.
    std::int32_t result_ = mrNone;
    bool modal_ = false;
    // While set, closeEvent does not ask onCloseQuery.
    bool closing_ = false;
    TForm::TPosition position_ = TForm::TPosition::kOwnerCenter;
    // A QPointer turns null when the window is destroyed, so Place never uses a dead owner.
    QPointer<QWidget> ownerWindow_;

    // The frame around the client area: known once shown, else the title bar's height.
    QMargins FrameMargins() const {
        QMargins frame(0, 0, 0, 0);
        if (windowHandle() != nullptr) {
            frame = windowHandle()->frameMargins();
        }
        // A window manager tells its frame only once the window is up.
        if (frame.isNull() && QGuiApplication::platformName() != "offscreen") {
            frame.setTop(style()->pixelMetric(QStyle::PM_TitleBarHeight));
        }
        return frame;
    }
    // Centred on the owner (or the screen) at the size the form has now, inside the work area.
    void Place() {
        // The native window must exist before FrameMargins can ask its handle for the frame.
        if (!testAttribute(Qt::WA_WState_Created)) {
            create();
        }
        QWidget* owner = ownerWindow_.data();
        // Without an explicit owner the active window stands in, except when that is this dialog,
        // which cannot be centred on itself.
        if (owner == nullptr && position_ == TForm::TPosition::kOwnerCenter) {
            owner = QApplication::activeWindow();
            if (owner == this) {
                owner = nullptr;
            }
        }
        if (owner != nullptr) {
            owner = owner->window();
        }
        const QMargins frame = FrameMargins();
        // For a top-level window, move() places the frame's corner, not the client area's, so the
        // sums use the outer size.
        const QSize outer(width() + frame.left() + frame.right(),
                          height() + frame.top() + frame.bottom());
        const QRect area = WorkAreaOf(owner != nullptr ? owner : this);
        const QRect around = owner != nullptr && position_ == TForm::TPosition::kOwnerCenter
                                 ? owner->frameGeometry()
                                 : area;
        // With an owner frame at 100,100 of 800 by 600 and an outer size of 400 by 300, this gives
        // x = 300 and y = 250.
        int x = around.left() + (around.width() - outer.width()) / 2;
        int y = around.top() + (around.height() - outer.height()) / 2;
        // The outer max wins when the dialog is larger than the area: 1000 wide in 800 from 0, min
        // gives at most -200 and max brings it back to 0. The left and top edges, with the title
        // bar, stay reachable.
        x = std::max(area.left(), std::min(x, area.left() + area.width() - outer.width()));
        y = std::max(area.top(), std::min(y, area.top() + area.height() - outer.height()));
        move(x, y);
    }

protected:
    // Gives onKey 27, 9 and 13 for Escape, Tab and Enter, and Qt's own code for other keys. Both
    // Tab directions arrive as 9, so the handler tells them apart by shift. A true result ends the
    // handling.
    void keyPressEvent(QKeyEvent* event) override {
        int key = event->key();
        if (key == Qt::Key_Escape) {
            key = 27;
        } else if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            key = 9;
        } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            key = 13;
        }
        const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
        const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
        if (owner_->onKey && owner_->onKey(key, ctrl, shift)) {
            return;
        }
        if (key == 27) {
            owner_->RequestClose();
            return;
        }
        QDialog::keyPressEvent(event);
    }
    // The query can veto the close, and then result_ is left as it was. It runs before the result
    // is filled in for that reason.
    void closeEvent(QCloseEvent* event) override {
        if (!closing_ && owner_->onCloseQuery && !owner_->onCloseQuery()) {
            event->ignore();
            return;
        }
        if (result_ == mrNone) {
            result_ = mrCancel;
        }
        QDialog::closeEvent(event);
    }
    // QDialog would hide itself here; going through the form keeps one route for closing.
    void reject() override { owner_->RequestClose(); }
};

// Valid only for a widget that was created as a Dialog, since nothing checks the type.
inline Dialog* D(void* widget) {
    return static_cast<Dialog*>(W(widget));
}

}  // namespace platform::forms::internal
