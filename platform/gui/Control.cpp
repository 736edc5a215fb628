/*
 * Connects Qt widgets to the program's control handlers and adds tip windows, timers and calls
 * into the UI thread. HostWidget receives Qt events, translates their coordinates, buttons and
 * keys and passes them to a TControlHandler; TWinControl owns that widget and drives it the other
 * way, for size, scroll bars, focus and repainting. Painting goes through a temporary TCanvas
 * around the widget's painter, or through a bitmap's canvas in PaintTo. Widgets cross the
 * interface as void pointers, which must point to a QWidget. The functions for testing send real
 * Qt events, so they run the same handlers as a user's input.
 */
#include "gui/Control.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "CanvasImpl.h"
#include "gui/Bitmap.h"

namespace gui {
namespace {

TShiftState ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    TShiftState shift = 0;
    if ((modifiers & Qt::ShiftModifier) != 0) {
        shift |= ssShift;
    }
    if ((modifiers & Qt::AltModifier) != 0) {
        shift |= ssAlt;
    }
    if ((modifiers & Qt::ControlModifier) != 0) {
        shift |= ssCtrl;
    }
    if ((buttons & Qt::LeftButton) != 0) {
        shift |= ssLeft;
    }
    if ((buttons & Qt::RightButton) != 0) {
        shift |= ssRight;
    }
    if ((buttons & Qt::MiddleButton) != 0) {
        shift |= ssMiddle;
    }
    return shift;
}

// Reverses the keyboard half of ShiftOf. Button bits in shift are ignored, since Qt carries
// buttons separately.
Qt::KeyboardModifiers ModifiersOf(TShiftState shift) {
    Qt::KeyboardModifiers modifiers;
    if ((shift & ssShift) != 0) {
        modifiers |= Qt::ShiftModifier;
    }
    if ((shift & ssAlt) != 0) {
        modifiers |= Qt::AltModifier;
    }
    if ((shift & ssCtrl) != 0) {
        modifiers |= Qt::ControlModifier;
    }
    return modifiers;
}

struct TKeyPair {
    int qt;
    std::uint16_t virtualKey;
};

// Searched in both directions, and the first match wins. Both Return and Enter become VK_RETURN,
// but VK_RETURN goes back to Key_Return because that pair stands first; keep that order.
constexpr TKeyPair kKeys[] = {
    {Qt::Key_Return, VK_RETURN},   {Qt::Key_Enter, VK_RETURN},   {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},       {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},     {Qt::Key_PageUp, VK_PRIOR},   {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},         {Qt::Key_Home, VK_HOME},      {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},           {Qt::Key_Right, VK_RIGHT},    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Plus, VK_ADD},        {Qt::Key_Minus, VK_SUBTRACT}, {Qt::Key_F4, VK_F4},
    {Qt::Key_Backspace, VK_BACK},
};

int QtKeyOf(std::uint16_t virtualKey) {
    for (const TKeyPair& pair : kKeys) {
        if (pair.virtualKey == virtualKey) {
            return pair.qt;
        }
    }
    // Letters need no table entry, because Qt's key codes for A to Z equal their character codes,
    // as the virtual keys do.
    return virtualKey >= 'A' && virtualKey <= 'Z' ? static_cast<int>(virtualKey)
                                                  : static_cast<int>(Qt::Key_unknown);
}

std::uint16_t VirtualKeyOf(int key) {
    for (const TKeyPair& pair : kKeys) {
        if (pair.qt == key) {
            return pair.virtualKey;
        }
    }
    // A result of 0 means the key has no virtual key here. keyPressEvent then skips KeyDown and
    // delivers only the text, as happens with digits.
    return static_cast<std::uint16_t>(key >= 'A' && key <= 'Z' ? key : 0);
}

// The widget behind a TWinControl. It does not own the handler, and Detach clears the pointer, so
// the event methods test it before use. Both arrays use index 0 for the vertical bar and 1 for the
// horizontal one.
class HostWidget : public QWidget {
public:
    explicit HostWidget(TControlHandler* handler) : handler_(handler) {
        // Without tracking, Qt reports mouse moves only while a button is held.
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        // Qt does not clear the background before painting, so the handler's Paint has to cover
        // the whole rectangle it is given.
        setAttribute(Qt::WA_OpaquePaintEvent);
        for (int i = 0; i < 2; ++i) {
            const bool vertical = i == 0;
            bars_[i] = new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal, this);
            // A click on a bar must not take the keyboard focus away from the control.
            bars_[i]->setFocusPolicy(Qt::NoFocus);
            bars_[i]->hide();
            QObject::connect(bars_[i], &QScrollBar::valueChanged, [this, vertical](int value) {
                if (handler_ != nullptr) {
                    handler_->Scrolled(vertical, value);
                }
            });
        }
    }
    QScrollBar* Bar(bool vertical) const { return bars_[vertical ? 0 : 1]; }
    // Reads the stored choice and not isVisible, which is false for both bars as long as the host
    // itself is not on screen.
    bool BarShown(bool vertical) const { return shown_[vertical ? 0 : 1]; }
    int ClientWidth() const {
        return std::max(0, width() - (shown_[0] ? Bar(true)->sizeHint().width() : 0));
    }
    int ClientHeight() const {
        return std::max(0, height() - (shown_[1] ? Bar(false)->sizeHint().height() : 0));
    }
    // Sets range, steps and position, and shows the bar only if the content exceeds the page. With
    // max 1000 and page 300 the range is 0 to 700, the page step 300 and the single step 15. A
    // page of 0 or less hides the bar.
    void SetBar(bool vertical, int max, int page, int pos) {
        QScrollBar* bar = Bar(vertical);
        const bool show = max > page && page > 0;
        {
            // Signals are blocked so that a position set by the program does not return to the
            // handler as Scrolled.
            const QSignalBlocker block(bar);
            bar->setRange(0, show ? max - page : 0);
            bar->setPageStep(std::max(1, page));
            bar->setSingleStep(std::max(1, page / 20));
            // The range must be set first, because setValue limits the position to the range in
            // force.
            bar->setValue(pos);
        }
        // Showing or hiding a bar changes the client size without a call to Resized, so a caller
        // has to read ClientWidth and ClientHeight again afterwards.
        if (show != BarShown(vertical)) {
            shown_[vertical ? 0 : 1] = show;
            bar->setVisible(show);
            PlaceBars();
        }
    }
    // Puts the bars along the right and bottom edges, each giving way to the other when that one
    // is shown. In a 400 by 300 widget with both shown and 16 thick, the vertical bar is 284 high
    // and the horizontal one 384 wide, which leaves the corner free. Hidden bars are placed as
    // well.
    void PlaceBars() {
        const int v = Bar(true)->sizeHint().width();
        const int h = Bar(false)->sizeHint().height();
        Bar(true)->setGeometry(width() - v, 0, v, height() - (shown_[1] ? h : 0));
        Bar(false)->setGeometry(0, height() - h, width() - (shown_[0] ? v : 0), h);
    }
    ~HostWidget() override {
        // The handler hears of the destruction only while attached. TWinControl detaches before it
        // deletes the widget, so its own deletion is silent.
        if (handler_ != nullptr) {
            handler_->Destroying();
        }
    }
    void Detach() { handler_ = nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (handler_ == nullptr) {
            return;
        }
        // The painter is declared before the canvas that points to it, so the canvas is destroyed
        // first.
        QPainter painter(this);
        TCanvas canvas(std::make_unique<TCanvas::Impl>(&painter));
        const QRect r = event->rect();
        // QRect's right() and bottom() are one less than the edges TRect expects, so these are
        // computed from width and height.
        handler_->Paint(canvas,
                        TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (handler_ != nullptr) {
            const QPoint p = event->position().toPoint();
            handler_->MouseMove(ShiftOf(event->modifiers(), event->buttons()), p.x(), p.y());
        }
    }
    static TMouseButton ButtonOf(const QMouseEvent* event) {
        return event->button() == Qt::RightButton    ? TMouseButton::mbRight
               : event->button() == Qt::MiddleButton ? TMouseButton::mbMiddle
                                                     : TMouseButton::mbLeft;
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (handler_ != nullptr) {
            const QPoint p = event->position().toPoint();
            handler_->MouseDown(ButtonOf(event), ShiftOf(event->modifiers(), event->buttons()),
                                p.x(), p.y());
        }
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (handler_ != nullptr) {
            const QPoint p = event->position().toPoint();
            const TShiftState shift = ShiftOf(event->modifiers(), event->buttons());
            // Qt sends a double click in place of the second press, so MouseDown is called here
            // too; the handler thus sees a press for both clicks, followed by DblClick.
            handler_->MouseDown(ButtonOf(event), shift, p.x(), p.y());
            if (handler_ != nullptr) {
                handler_->DblClick(ButtonOf(event), shift, p.x(), p.y());
            }
        }
    }
    // On release Qt no longer counts the released button as held, so its flag is missing from the
    // shift state; the button argument tells which one it was.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (handler_ != nullptr) {
            const QPoint p = event->position().toPoint();
            handler_->MouseUp(ButtonOf(event), ShiftOf(event->modifiers(), event->buttons()), p.x(),
                              p.y());
        }
    }
    void wheelEvent(QWheelEvent* event) override {
        if (handler_ != nullptr) {
            // Passes on the vertical turn only, in Qt's unit of an eighth of a degree, where a
            // usual wheel notch is 120.
            handler_->MouseWheel(event->angleDelta().y(),
                                 ShiftOf(event->modifiers(), event->buttons()));
        }
    }
    void leaveEvent(QEvent*) override {
        if (handler_ != nullptr) {
            handler_->MouseLeave();
        }
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (handler_ == nullptr) {
            return;
        }
        // One press can lead to two kinds of calls: A without Shift gives KeyDown with 'A' and
        // then KeyPress with 'a', while an arrow key has no text and gives KeyDown alone. The base
        // class is not called, so the event stays accepted and does not go on to the parent.
        std::uint16_t key = VirtualKeyOf(event->key());
        if (key != 0) {
            handler_->KeyDown(key, ShiftOf(event->modifiers(), Qt::NoButton));
        }
        const std::u32string text = event->text().toStdU32String();
        for (char32_t ch : text) {
            char32_t c = ch;
            handler_->KeyPress(c);
        }
    }
    void focusInEvent(QFocusEvent* event) override {
        QWidget::focusInEvent(event);
        if (handler_ != nullptr) {
            handler_->FocusChanged(true);
        }
    }
    void focusOutEvent(QFocusEvent* event) override {
        QWidget::focusOutEvent(event);
        if (handler_ != nullptr) {
            handler_->FocusChanged(false);
        }
    }
    void resizeEvent(QResizeEvent*) override {
        // The bars are moved before the handler is told, so it finds the layout finished.
        PlaceBars();
        if (handler_ != nullptr) {
            handler_->Resized();
        }
    }

private:
    TControlHandler* handler_;
    QScrollBar* bars_[2] = {nullptr, nullptr};
    bool shown_[2] = {false, false};
};

}  // namespace

class TWinControl::Impl {
public:
    explicit Impl(TControlHandler* handler) : handler_(handler), widget(new HostWidget(handler)) {}
    ~Impl() {
        // Done first, so that neither giving back the children nor the deletion below calls the
        // handler, which may itself be going away.
        widget->Detach();
        // Hosted widgets belong to their own layers: they are given back, not freed with ours.
        for (const QPointer<QWidget>& child : hosted) {
            // A child may have been destroyed, which makes its QPointer null, or moved to another
            // parent since. Only those still inside this widget are released; deleting the widget
            // would otherwise delete them too.
            if (!child.isNull() && child->parentWidget() == widget) {
                child->hide();
                child->setParent(nullptr);
            }
        }
        delete widget;
    }
    TControlHandler* handler_;
    HostWidget* widget;
    std::vector<QPointer<QWidget>> hosted;
};

TWinControl::TWinControl(TControlHandler* handler) : impl_(std::make_unique<Impl>(handler)) {}
TWinControl::~TWinControl() = default;

void TWinControl::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width,
                            std::int32_t height) {
    impl_->widget->setGeometry(left, top, width, height);
}

std::int32_t TWinControl::ClientWidth() const {
    return impl_->widget->ClientWidth();
}

std::int32_t TWinControl::ClientHeight() const {
    return impl_->widget->ClientHeight();
}

void TWinControl::SetScrollBar(bool vertical, std::int32_t max, std::int32_t page,
                               std::int32_t pos) {
    impl_->widget->SetBar(vertical, max, page, pos);
}

bool TWinControl::ScrollBarShown(bool vertical) const {
    return impl_->widget->BarShown(vertical);
}

void TWinControl::Invalidate() {
    impl_->widget->update();
}

void TWinControl::InvalidateRect(const TRect& rect) {
    impl_->widget->update(QRect(rect.left, rect.top, rect.Width(), rect.Height()));
}

bool TWinControl::Focused() const {
    return impl_->widget->hasFocus();
}

void TWinControl::SetFocus() {
    impl_->widget->setFocus();
}

void TWinControl::Show() {
    impl_->widget->show();
}

// Calls the handler directly and at once, without a Qt paint event, so it does not depend on the
// control being shown. Only the client area is painted, without scroll bars or hosted widgets.
void TWinControl::PaintTo(TBitmap& bitmap) {
    bitmap.SetSize(ClientWidth(), ClientHeight());
    TCanvas& canvas = bitmap.Canvas();
    impl_->handler_->Paint(canvas, TRect{0, 0, ClientWidth(), ClientHeight()});
    // Ends the painter, so the drawing is complete in the image before the caller uses it.
    canvas.impl().End();
}

TPoint TWinControl::ScreenToClient(TPoint p) const {
    const QPoint q = impl_->widget->mapFromGlobal(QPoint(p.x, p.y));
    return TPoint{q.x(), q.y()};
}

TPoint TWinControl::ClientToScreen(TPoint p) const {
    const QPoint q = impl_->widget->mapToGlobal(QPoint(p.x, p.y));
    return TPoint{q.x(), q.y()};
}

// The result is in client coordinates and is negative or beyond the client size when the pointer
// is outside.
TPoint TWinControl::CursorPos() const {
    const QPoint q = impl_->widget->mapFromGlobal(QCursor::pos());
    return TPoint{q.x(), q.y()};
}

void* TWinControl::NativeWidget() const {
    return impl_->widget;
}

// Takes a widget in, or just moves and shows it if it is already a child. The control does not
// become its owner: its destructor gives the widget back. Null and the control's own widget are
// ignored.
void TWinControl::HostChild(void* nativeWidget, const TRect& bounds) {
    auto* child = static_cast<QWidget*>(nativeWidget);
    if (child == nullptr || child == impl_->widget) {
        return;
    }
    if (child->parentWidget() != impl_->widget) {
        child->setParent(impl_->widget);
        // Removes an earlier entry for the same child, so that it is listed once, and clears out
        // entries whose widgets no longer exist.
        std::erase_if(impl_->hosted, [child](const QPointer<QWidget>& hosted) {
            return hosted.isNull() || hosted.data() == child;
        });
        impl_->hosted.emplace_back(child);
    }
    PlaceNativeWidget(child, bounds);
    // Needed after a change of parent, because setParent hides the widget.
    child->show();
}

// Being listed is not enough, since a child may have moved to another parent without being removed
// from the list. The argument is compared only by address and never read through.
bool TWinControl::HostsChild(const void* nativeWidget) const {
    return nativeWidget != nullptr &&
           std::any_of(impl_->hosted.begin(), impl_->hosted.end(),
                       [this, nativeWidget](const QPointer<QWidget>& child) {
                           return !child.isNull() && child.data() == nativeWidget &&
                                  child->parentWidget() == impl_->widget;
                       });
}

void TWinControl::SetHint(const std::string& hint) {
    const QString text = QString::fromStdString(hint);
    // Setting a tool tip makes Qt send a change event even for equal text, so an unchanged hint is
    // skipped.
    if (impl_->widget->toolTip() != text) {
        impl_->widget->setToolTip(text);
    }
}

std::string TWinControl::Hint() const {
    return impl_->widget->toolTip().toStdString();
}

void PlaceNativeWidget(void* nativeWidget, const TRect& bounds) {
    if (auto* widget = static_cast<QWidget*>(nativeWidget)) {
        // Bounds with right below left, or bottom below top, give a size of 0 and not a negative
        // one.
        const QRect rect(bounds.left, bounds.top, std::max(0, bounds.Width()),
                         std::max(0, bounds.Height()));
        if (widget->geometry() != rect) {
            widget->setGeometry(rect);
        }
    }
}

void SetNativeWidgetVisible(void* nativeWidget, bool visible) {
    if (auto* widget = static_cast<QWidget*>(nativeWidget)) {
        widget->setVisible(visible);
    }
}

void SendMouseForTesting(TWinControl& control, TSyntheticMouse kind, TMouseButton button,
                         TPoint point, TShiftState shift) {
    auto* widget = static_cast<QWidget*>(control.NativeWidget());
    const Qt::MouseButton qtButton = button == TMouseButton::mbRight    ? Qt::RightButton
                                     : button == TMouseButton::mbMiddle ? Qt::MiddleButton
                                                                        : Qt::LeftButton;
    const QEvent::Type type = kind == TSyntheticMouse::move      ? QEvent::MouseMove
                              : kind == TSyntheticMouse::press   ? QEvent::MouseButtonPress
                              : kind == TSyntheticMouse::release ? QEvent::MouseButtonRelease
                                                                 : QEvent::MouseButtonDblClick;
    // Follows Qt's rules for real events: a move names no changed button, and the pressed button
    // counts as held on a press or double click but not on a release. A synthetic move is
    // therefore a plain hover with no button down.
    const Qt::MouseButton changed = kind == TSyntheticMouse::move ? Qt::NoButton : qtButton;
    const Qt::MouseButtons held =
        kind == TSyntheticMouse::press || kind == TSyntheticMouse::doubleClick
            ? Qt::MouseButtons(qtButton)
            : Qt::MouseButtons(Qt::NoButton);
    const QPointF local(point.x, point.y);
    QMouseEvent event(type, local, widget->mapToGlobal(local), changed, held, ModifiersOf(shift));
    // sendEvent delivers at once, so the handler has already run when this returns.
    QCoreApplication::sendEvent(widget, &event);
}

void DragScrollBarForTesting(TWinControl& control, bool vertical, std::int32_t pos) {
    // Signals are not blocked here, unlike in SetBar, so a changed position reaches the handler as
    // Scrolled, as a user's drag does.
    static_cast<HostWidget*>(control.NativeWidget())->Bar(vertical)->setValue(pos);
}

void GrabForTesting(const TWinControl& control, TBitmap& bitmap) {
    auto* widget = static_cast<QWidget*>(control.NativeWidget());
    // The image is replaced directly, so the steps the bitmap's own methods take are repeated
    // here: end the painter first and drop the keyed copy afterwards. The grab covers the whole
    // widget, with bars and children, unlike PaintTo.
    bitmap.impl().EndPainting();
    bitmap.impl().image =
        widget->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    bitmap.impl().keyed = QImage();
}

// Climbs from the inner widget towards the outer one and fails at the first hidden widget on the
// way. isHidden looks at each widget's own state, and the outer widget is not tested, so this
// works even if the window is not on screen. An inner widget outside the outer one gives false.
bool ShowsWidgetForTesting(const void* outerWidget, const void* nativeWidget) {
    const auto* root = static_cast<const QWidget*>(outerWidget);
    for (auto* widget = static_cast<const QWidget*>(nativeWidget); widget != nullptr;
         widget = widget->parentWidget()) {
        if (widget == root) {
            return true;
        }
        if (widget->isHidden()) {
            return false;
        }
    }
    return false;
}

TRect WidgetRectForTesting(const void* outerWidget, const void* nativeWidget) {
    const auto* root = static_cast<const QWidget*>(outerWidget);
    const auto* widget = static_cast<const QWidget*>(nativeWidget);
    // mapTo requires a real ancestor. A widget is not its own ancestor, so passing the same one
    // twice gives an empty rectangle as well.
    if (root == nullptr || widget == nullptr || !root->isAncestorOf(widget)) {
        return TRect{};
    }
    const QPoint at = widget->mapTo(root, QPoint(0, 0));
    return TRect{at.x(), at.y(), at.x() + widget->width(), at.y() + widget->height()};
}

void SendKeyForTesting(TWinControl& control, std::uint16_t virtualKey, char32_t text,
                       TShiftState shift) {
    auto* widget = static_cast<QWidget*>(control.NativeWidget());
    // A text of 0 stands for a key that types nothing, so the handler gets KeyDown without
    // KeyPress.
    const QString typed = text != 0 ? QString::fromUcs4(&text, 1) : QString();
    QKeyEvent press(QEvent::KeyPress, QtKeyOf(virtualKey), ModifiersOf(shift), typed);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, QtKeyOf(virtualKey), ModifiersOf(shift), typed);
    QCoreApplication::sendEvent(widget, &release);
}

namespace {

class TipWidget : public QWidget {
public:
    // Keeps a reference to the click function and not a copy, so one assigned to the tip window
    // after construction is still called. The window has no parent and is shown without being
    // activated, which leaves the focus where it was.
    TipWidget(TTipWindow::TPaintHandler paint, std::function<void(TPoint)>& click)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint),
          paint_(std::move(paint)),
          click_(click) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (click_) {
            const QPoint p = event->position().toPoint();
            click_(TPoint{p.x(), p.y()});
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        TCanvas canvas(std::make_unique<TCanvas::Impl>(&painter));
        // The whole area is painted each time, whichever part Qt asked for, because the opaque
        // attribute keeps Qt from clearing anything.
        paint_(canvas, TRect{0, 0, width(), height()});
    }

private:
    TTipWindow::TPaintHandler paint_;
    std::function<void(TPoint)>& click_;
};

}  // namespace

class TTipWindow::Impl {
public:
    Impl(TPaintHandler paint, std::function<void(TPoint)>& click)
        : widget(std::move(paint), click) {}
    TipWidget widget;
};

TTipWindow::TTipWindow(TPaintHandler paint)
    : impl_(std::make_unique<Impl>(std::move(paint), onClick)) {}

void TTipWindow::ClickForTesting(TPoint point) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(point.x, point.y),
                      impl_->widget.mapToGlobal(QPointF(point.x, point.y)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&impl_->widget, &press);
}
TTipWindow::~TTipWindow() = default;

void TTipWindow::ShowAt(const TRect& screenRect) {
    // An empty rectangle still gives a window of one by one pixel.
    impl_->widget.setGeometry(screenRect.left, screenRect.top, std::max(1, screenRect.Width()),
                              std::max(1, screenRect.Height()));
    impl_->widget.show();
    // If the tip is already visible at the same place, show and setGeometry cause no repaint, so
    // new content would not appear without this.
    impl_->widget.update();
}

void TTipWindow::Hide() {
    impl_->widget.hide();
}

bool TTipWindow::Visible() const {
    return impl_->widget.isVisible();
}

void TTipWindow::Repaint() {
    impl_->widget.update();
}

struct TTimer::Impl {
    QTimer timer;
};

TTimer::TTimer() : impl_(std::make_unique<Impl>()) {
    // onTimer is looked up at each tick, so it may be set, replaced or cleared while the timer
    // runs. The connection ends with the QTimer, which the Impl owns.
    QObject::connect(&impl_->timer, &QTimer::timeout, [this] {
        if (onTimer) {
            onTimer();
        }
    });
}

TTimer::~TTimer() = default;

void TTimer::SetInterval(std::int32_t ms) {
    impl_->timer.setInterval(ms);
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled) {
        // The timer repeats until stopped. Starting one that is already running begins its
        // interval anew.
        impl_->timer.start();
    } else {
        impl_->timer.stop();
    }
}

bool TTimer::Enabled() const {
    return impl_->timer.isActive();
}

// Queues fn even when called on the UI thread, so it runs later from the event loop, after the
// caller has gone on; it must not refer to the caller's locals. Without an application object
// there is no loop, and fn runs at once on the calling thread.
void PostToUiThread(std::function<void()> fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

// Returns only after fn has finished, so fn may use the caller's locals. The caller must not hold
// a lock that the UI thread could be waiting for, or both would wait forever.
void SendToUiThread(std::function<void()> fn) {
    QCoreApplication* app = QCoreApplication::instance();
    // On the UI thread itself a blocking queued call would wait for a loop that cannot proceed, so
    // fn is called directly.
    if (app == nullptr || QThread::currentThread() == app->thread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(fn), Qt::BlockingQueuedConnection);
}

}  // namespace gui
