/*
 * Shows a widget supplied by the caller in a frameless topmost window that takes no focus, and
 * reports resizes and presses outside it through callbacks. TPopupWindow forwards to its Impl,
 * which holds the window, the owner widget and an event filter on the application. ShowAt installs
 * that filter and Hide removes it, so presses are watched only in between. A press outside merely
 * calls onCancel; hiding the popup is left to the handler. The last two functions send synthetic
 * events through the same filter.
 */
#include "gui/PopupWindow.h"

#include <QApplication>
#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSizeGrip>
#include <QWidget>

#include <algorithm>

#include "gui/Colors.h"

namespace gui {
namespace {

// Red sits in the lowest byte and blue in the third: 0x0000FF becomes QColor(255, 0, 0). System
// colors are resolved first, because the masks need real channel values.
QColor QtColorOf(TColor color) {
    const TColor rgb = ResolveSystemColor(color);
    return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>((rgb >> 16) & 0xFF));
}

// The walk starts at the object itself, so a widget counts as inside itself. A null object or a
// null ancestor gives false.
bool IsInside(const QObject* object, const QWidget* ancestor) {
    for (const QObject* at = object; at != nullptr; at = at->parent()) {
        if (at == ancestor) {
            return true;
        }
    }
    return false;
}

// The window: a one-pixel outline, the content, and the grip strip below it.
class PopupWidget : public QWidget {
public:
    PopupWidget()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
        layout_ = new QVBoxLayout(this);
        // The one-pixel margin keeps the children off the outline that paintEvent draws; without
        // it they would cover the frame.
        layout_->setContentsMargins(1, 1, 1, 1);
        layout_->setSpacing(0);
        strip_ = new QWidget(this);
        strip_->setAutoFillBackground(true);
        QPalette palette = strip_->palette();
        palette.setColor(QPalette::Window, QtColorOf(clBtnFace));
        strip_->setPalette(palette);
        auto* stripLayout = new QHBoxLayout(strip_);
        stripLayout->setContentsMargins(0, 1, 0, 0);
        stripLayout->addStretch(1);
        grip_ = new QSizeGrip(strip_);
        stripLayout->addWidget(grip_, 0, Qt::AlignBottom | Qt::AlignRight);
        // Hidden explicitly, so that showing the popup does not bring the strip up with it.
        // SetSizeGrip turns it on.
        strip_->hide();
        layout_->addWidget(strip_);
    }
    // The previous content is hidden and detached, never deleted, so its lifetime stays with
    // whoever supplied it. Null just empties the window.
    void SetContent(QWidget* content) {
        if (!content_.isNull()) {
            layout_->removeWidget(content_);
            content_->hide();
            content_->setParent(nullptr);
        }
        content_ = content;
        if (content != nullptr) {
            content->setParent(this);
            content->setFocusPolicy(Qt::NoFocus);
            // Index 0 keeps the content above the strip, and stretch 1 gives it the spare height.
            layout_->insertWidget(0, content, 1);
            content->show();
        }
    }
    // Must run before this widget is destroyed, since a QWidget deletes its remaining children and
    // would take the caller's content along.
    void Release() { SetContent(nullptr); }
    // Becomes null by itself if the content is destroyed elsewhere, so SetContent does not touch a
    // dead widget.
    QPointer<QWidget> content_;
    QWidget* strip_ = nullptr;
    QSizeGrip* grip_ = nullptr;
    std::function<void(int, int)> resized;
    // True while the program itself sets the geometry. resizeEvent then stays quiet, so a
    // placement is not reported as a resize by the user.
    bool placing = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QtColorOf(clBtnShadow));
        // A one-pixel pen draws the right and bottom edges at x + width and y + height, hence the
        // minus one: a window 200 wide gets its outline in columns 0 and 199.
        painter.drawRect(0, 0, width() - 1, height() - 1);
        if (strip_->isVisible()) {
            const int y = strip_->geometry().top();
            painter.drawLine(1, y, width() - 2, y);
        }
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (!placing && isVisible() && resized) {
            resized(width(), height());
        }
    }

private:
    QVBoxLayout* layout_ = nullptr;
};

// Watches every press of the program while a popup is shown.
class PressWatch : public QObject {
public:
    explicit PressWatch(TPopupWindow::Impl& popup) : popup_(popup) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TPopupWindow::Impl& popup_;
};

}  // namespace

class TPopupWindow::Impl {
public:
    // The watch only stores the reference here; it receives no events until Start installs it.
    explicit Impl(TPopupWindow& outer) : outer_(outer), watch(*this) {}
    // The filter comes off first, then the content is detached, both while the members are still
    // alive.
    ~Impl() {
        Stop();
        widget.Release();
    }
    void Start() {
        if (!watching_) {
            qApp->installEventFilter(&watch);
            watching_ = true;
        }
    }
    void Stop() {
        if (watching_) {
            qApp->removeEventFilter(&watch);
            watching_ = false;
        }
    }
    void Cancel() {
        if (outer_.onCancel) {
            outer_.onCancel();
        }
    }
    // The owner counts as inside, so pressing the control that opened the popup does not cancel
    // it. An owner that has been destroyed reads as null and is skipped.
    bool Inside(const QObject* object) const {
        return IsInside(object, &widget) || (!owner.isNull() && IsInside(object, owner.data()));
    }

    TPopupWindow& outer_;
    PopupWidget widget;
    QPointer<QWidget> owner;
    PressWatch watch;
    bool watching_ = false;
};

namespace {

// Defined after Impl because it needs the complete type. It returns false in every case, so the
// press that cancels the popup still reaches its target.
bool PressWatch::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::ApplicationDeactivate) {
        // Switching to another program sends no press here, so losing activation cancels as well.
        popup_.Cancel();
    } else if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
                type == QEvent::NonClientAreaMouseButtonPress) &&
               watched->isWidgetType() && !popup_.Inside(watched)) {
        // Only widgets are tested: Qt also delivers a press to the QWindow behind a widget, and
        // that object is not in the widget's parent chain, so a press within the popup would look
        // like one outside.
        popup_.Cancel();
    }
    return false;
}

}  // namespace

TPopupWindow::TPopupWindow() : impl_(std::make_unique<Impl>(*this)) {
    // onResized is read at the time of the call, so a handler may be set or replaced after
    // construction.
    impl_->widget.resized = [this](int width, int height) {
        if (onResized) {
            onResized(width, height);
        }
    };
}

TPopupWindow::~TPopupWindow() = default;

void TPopupWindow::SetContent(void* nativeWidget) {
    impl_->widget.SetContent(static_cast<QWidget*>(nativeWidget));
}

void TPopupWindow::SetOwner(void* nativeWidget) {
    impl_->owner = static_cast<QWidget*>(nativeWidget);
}

void TPopupWindow::SetSizeGrip(bool shown) {
    impl_->widget.strip_->setVisible(shown);
    // The extra pixel matches the top margin of the strip's layout: a grip 13 high needs a strip
    // of 14.
    impl_->widget.strip_->setFixedHeight(shown ? impl_->widget.grip_->sizeHint().height() + 1 : 0);
}

bool TPopupWindow::HasSizeGrip() const {
    // isHidden reports the strip's own setting. isVisible would also be false whenever the popup
    // itself is not on screen.
    return !impl_->widget.strip_->isHidden();
}

void TPopupWindow::SetMinimumSize(std::int32_t width, std::int32_t height) {
    impl_->widget.setMinimumSize(width, height);
}

void TPopupWindow::ShowAt(const TRect& screenRect) {
    PopupWidget& widget = impl_->widget;
    widget.placing = true;
    // An empty rectangle still gives a window of at least 1 by 1.
    widget.setGeometry(screenRect.left, screenRect.top, std::max(1, screenRect.Width()),
                       std::max(1, screenRect.Height()));
    widget.show();
    widget.raise();
    // The content takes its place now, so that points map into it at once.
    widget.layout()->activate();
    widget.placing = false;
    impl_->Start();
}

void TPopupWindow::Hide() {
    impl_->Stop();
    impl_->widget.hide();
}

bool TPopupWindow::Visible() const {
    return impl_->widget.isVisible();
}

TRect TPopupWindow::ScreenBounds() const {
    const QRect r = impl_->widget.geometry();
    return Bounds(r.x(), r.y(), r.width(), r.height());
}

void* TPopupWindow::NativeWidget() const {
    return &impl_->widget;
}

void TPopupWindow::ResizeForTesting(std::int32_t width, std::int32_t height) {
    PopupWidget& widget = impl_->widget;
    const QSize before = widget.size();
    widget.resize(width, height);
    // A shown window of the window system may take the new size later: the grip's drag ends
    // with the size the user sees.
    if (widget.size() == before || widget.size() != QSize(width, height)) {
        widget.placing = true;
        widget.setFixedSize(std::max(width, widget.minimumWidth()),
                            std::max(height, widget.minimumHeight()));
        widget.setMinimumSize(0, 0);
        widget.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        widget.placing = false;
    }
    if (onResized) {
        onResized(widget.width(), widget.height());
    }
}

void PressScreenForTesting(TPoint screenPoint) {
    const QPoint global(screenPoint.x, screenPoint.y);
    QWidget* target = nullptr;
    // Windows above the others first, as the screen shows them.
    for (int pass = 0; pass < 2 && target == nullptr; ++pass) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            const bool onTop = (top->windowFlags() & Qt::WindowStaysOnTopHint) != 0;
            // The first pass accepts only topmost windows and the second only the others, so a
            // popup lying over a main window gets the press at a shared point.
            if (top->isVisible() && onTop == (pass == 0) && top->geometry().contains(global)) {
                QWidget* child = top->childAt(top->mapFromGlobal(global));
                // childAt returns null where no child lies, and the window itself is then the
                // target.
                target = child != nullptr ? child : top;
                break;
            }
        }
    }
    if (target == nullptr) {
        return;
    }
    const QPointF local = target->mapFromGlobal(QPointF(global));
    // The buttons argument is the state after the event: left held for the press, none for the
    // release.
    QMouseEvent press(QEvent::MouseButtonPress, local, QPointF(global), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once and passes the application's filters, so PressWatch has run by
    // the time it returns.
    QCoreApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, QPointF(global), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

void DeactivateApplicationForTesting() {
    QEvent event(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(qApp, &event);
}

}  // namespace gui
