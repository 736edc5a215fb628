/*
 * Builds a small toolkit of forms and controls on Qt widgets, with callbacks in place of signals.
 * A control object creates its Qt widget on the widget of its parent container, owns it, and
 * connects its signals to std::function members such as onClick, which may be empty. Methods that
 * act for the user, such as Click, Choose and DoubleClick, lead to the same callbacks as real
 * input, so code can drive a form. Forms run through ShowModal, where a driver kept in a file-wide
 * variable can take the user's place. It all needs a running QApplication and its thread.
 */
#include "platform/Forms.h"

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

namespace platform::forms {

namespace {

// When set, ShowModal calls this instead of waiting in the dialog's loop, and EndModal leaves the
// hiding to ShowModal.
std::function<void(TForm&)> g_driver;
// When set, ChooseColor asks this instead of opening Qt's dialog.
std::function<bool(std::uint32_t&, std::vector<std::uint32_t>&)> g_colorDriver;

// The pointer is cast back without a check, so what goes into m_widget must be a QWidget's own
// address, not that of another base class such as QPaintDevice.
QWidget* W(void* widget) {
    return static_cast<QWidget*>(widget);
}

// The length is passed on, so a zero byte inside the text does not cut it short. Bytes that are no
// valid UTF-8 become replacement characters, and such text does not come back unchanged through U.
QString Q(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string U(const QString& text) {
    return text.toUtf8().toStdString();
}

// Takes red from the lowest byte, then green, then blue: 0x0080FF gives red 255, green 128, blue
// 0. The top byte is ignored, so callers that give 0xFFFFFFFF a meaning of its own test for it
// first.
QColor ColorOf(std::uint32_t color) {
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

// Finds the widget that a new child must be put on. No parent gives null, which makes the child a
// window of its own.
QWidget* ParentWidget(TContainer* parent) {
    if (parent == nullptr) {
        return nullptr;
    }
    // A scroll box's children live in the area that scrolls.
    if (auto* area = qobject_cast<QScrollArea*>(W(parent->NativeWidget())); area != nullptr) {
        return area->widget();
    }
    return W(parent->NativeWidget());
}

// An empty rectangle means that no test area is set.
QRect g_testWorkArea;

// Picks the area in this order: the test area, the screen of the widget, the primary screen, and
// 800 by 600 at the origin when Qt knows no screen. The available geometry leaves out space the
// desktop reserves, such as a task bar.
QRect WorkAreaOf(const QWidget* widget) {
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
    // The text as it was set. text() may hold a shortened form, so it cannot serve as the source
    // for the next shortening.
    QString fullText;
    Qt::TextElideMode elide = Qt::ElideNone;

    void SetFullText(const QString& text) {
        fullText = text;
        Elide();
    }
    // Fits the text to the present width. It starts from fullText each time, so a label that grows
    // gets its letters back. A label filled by setText alone has an empty fullText and must not
    // come here.
    void Elide() {
        setText(elide == Qt::ElideNone ? fullText
                                       : fontMetrics().elidedText(fullText, elide, width()));
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        // The check matters for the wrapped caption of a check box, whose fullText stays empty: a
        // resize would wipe it.
        if (elide != Qt::ElideNone) {
            Elide();
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        QLabel::mouseReleaseEvent(event);
        // A press that is dragged off the label before the release does not count as a click, as
        // with a button.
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

// The window of a TForm. It holds the state of the modal run and sends keys and closing requests
// back to the form that created it.
class Dialog : public QDialog {
public:
    explicit Dialog(TForm* owner) : owner_(owner) {}
    TForm* owner_;
    std::int32_t result_ = mrNone;
    // True from the start of ShowModal until just before it returns; IsModal reads it.
    bool modal_ = false;
    bool closing_ = false;
    TForm::TPosition position_ = TForm::TPosition::kOwnerCenter;
    // A guarded pointer: when the owner is destroyed it reads as null, and the dialog is placed as
    // if none had been set.
    QPointer<QWidget> ownerWindow_;

    // The frame around the client area: known once shown, else the title bar's height.
    QMargins FrameMargins() const {
        QMargins frame(0, 0, 0, 0);
        // There is no window handle before the native window is made, so an early call, as
        // MaxClientHeight may make, ends with the estimate below.
        if (windowHandle() != nullptr) {
            frame = windowHandle()->frameMargins();
        }
        // A window manager tells its frame only once the window is up.
        if (frame.isNull() && QGuiApplication::platformName() != "offscreen") {
            // Only the top is estimated; the sides and the bottom stay 0. The offscreen platform
            // draws no frame, so nothing is added there.
            frame.setTop(style()->pixelMetric(QStyle::PM_TitleBarHeight));
        }
        return frame;
    }
    // Centred on the owner (or the screen) at the size the form has now, inside the work area.
    void Place() {
        // Makes the native window now, so that FrameMargins has a handle to ask.
        if (!testAttribute(Qt::WA_WState_Created)) {
            create();
        }
        QWidget* owner = ownerWindow_.data();
        // Without a set owner the active window serves, unless that is this dialog, which cannot
        // be centred on itself.
        if (owner == nullptr && position_ == TForm::TPosition::kOwnerCenter) {
            owner = QApplication::activeWindow();
            if (owner == this) {
                owner = nullptr;
            }
        }
        if (owner != nullptr) {
            // The owner may be a control inside a window; the window around it is what counts.
            owner = owner->window();
        }
        const QMargins frame = FrameMargins();
        // move() places the frame and not the client area, so the frame is added to the size.
        const QSize outer(width() + frame.left() + frame.right(),
                          height() + frame.top() + frame.bottom());
        const QRect area = WorkAreaOf(owner != nullptr ? owner : this);
        // With kOwnerCenter the owner's frame is the thing to centre on; otherwise the work area
        // is, though it is still taken from the owner's screen.
        const QRect around = owner != nullptr && position_ == TForm::TPosition::kOwnerCenter
                                 ? owner->frameGeometry()
                                 : area;
        // A frame of 300 by 200 in an area of 800 by 600 at the origin lands at 250, 200.
        int x = around.left() + (around.width() - outer.width()) / 2;
        int y = around.top() + (around.height() - outer.height()) / 2;
        // The inner min pulls the right edge into the area and the outer max then holds the left
        // one, so a form wider than the area still shows its left side. The next line does the
        // same for bottom and top.
        x = std::max(area.left(), std::min(x, area.left() + area.width() - outer.width()));
        y = std::max(area.top(), std::min(y, area.top() + area.height() - outer.height()));
        move(x, y);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Keys are reported as 27, 9 and 13 for Escape, Tab and Enter. Shift+Tab comes from Qt as
        // Key_Backtab and is told apart by the shift argument. Other keys keep Qt's code, where A
        // is 65.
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
        // The form sees the key first; true means that it is used up, and then even Escape does
        // not close.
        if (owner_->onKey && owner_->onKey(key, ctrl, shift)) {
            return;
        }
        if (key == 27) {
            owner_->RequestClose();
            return;
        }
        QDialog::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        // A form that EndModal is already closing is not asked again. A refusal ignores the event
        // and the window stays open.
        if (!closing_ && owner_->onCloseQuery && !owner_->onCloseQuery()) {
            event->ignore();
            return;
        }
        if (result_ == mrNone) {
            result_ = mrCancel;
        }
        QDialog::closeEvent(event);
    }
    // QDialog's own ways to dismiss a dialog arrive here, so they cannot pass by onCloseQuery.
    void reject() override { owner_->RequestClose(); }
};

// Valid only for the widget of a TForm; no check is made.
Dialog* D(void* widget) {
    return static_cast<Dialog*>(W(widget));
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TControl::TControl(void* widget) : m_widget(widget) {}

// Deleting the widget also takes it out of its parent and deletes the widgets inside it. Its
// signal connections end with it, and with them the lambdas that hold this object's address.
// Because of those lambdas a control must stay where it was created.
TControl::~TControl() {
    // A window still owned by a parent that lives goes with this object.
    delete W(m_widget);
}

void TControl::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width,
                         std::int32_t height) {
    W(m_widget)->setGeometry(left, top, width, height);
    // A hidden label hears of its new width only when shown: its ellipsis follows now.
    if (auto* label = dynamic_cast<ClickLabel*>(W(m_widget));
        label != nullptr && label->elide != Qt::ElideNone) {
        // Found by dynamic_cast, because ClickLabel has no Q_OBJECT macro and qobject_cast needs
        // one.
        label->Elide();
    }
}
std::int32_t TControl::Left() const {
    return W(m_widget)->x();
}
std::int32_t TControl::Top() const {
    return W(m_widget)->y();
}
std::int32_t TControl::Width() const {
    return W(m_widget)->width();
}
std::int32_t TControl::Height() const {
    return W(m_widget)->height();
}
void TControl::SetVisible(bool visible) {
    W(m_widget)->setVisible(visible);
}
bool TControl::Visible() const {
    // isHidden is the control's own flag. isVisible would be false for everything on a form that
    // is not on the screen yet.
    return !W(m_widget)->isHidden();
}
void TControl::SetEnabled(bool enabled) {
    W(m_widget)->setEnabled(enabled);
}
bool TControl::Enabled() const {
    // Qt also answers false when a container around the control is disabled, so the methods that
    // check this respect the container too.
    return W(m_widget)->isEnabled();
}
void TControl::SetHint(const std::string& hint) {
    W(m_widget)->setToolTip(Q(hint));
}
std::string TControl::Hint() const {
    return U(W(m_widget)->toolTip());
}
void TControl::SetFocus() {
    W(m_widget)->setFocus();
}
void TControl::SetParent(TContainer* parent) {
    // Noted before setParent, which hides the widget; without the last step a visible control
    // would vanish after the move.
    const bool hidden = W(m_widget)->isHidden();
    W(m_widget)->setParent(ParentWidget(parent));
    W(m_widget)->setVisible(!hidden);
}
void TControl::BringToFront() {
    W(m_widget)->raise();
}

// ---------------------------------------------------------------------------------------------

TContainer::TContainer(void* widget) : TControl(widget) {}

TContainer::TContainer(TContainer* parent, bool groupBox)
    : TControl(groupBox ? static_cast<QWidget*>(new QGroupBox(ParentWidget(parent)))
                        : new QFrame(ParentWidget(parent))) {}

void TContainer::SetBevel(bool bevel) {
    // Group boxes and forms are no frames: they keep their own look.
    if (auto* frame = qobject_cast<QFrame*>(W(m_widget)); frame != nullptr) {
        // StyledPanel leaves the drawing of the border to the desktop's style.
        frame->setFrameStyle(bevel ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
    }
}

bool TContainer::Bevel() const {
    const auto* frame = qobject_cast<QFrame*>(W(m_widget));
    // A scroll box is a frame as well, so it can answer true.
    return frame != nullptr && frame->frameShape() != QFrame::NoFrame;
}

void TContainer::SetCaption(const std::string& caption) {
    if (auto* box = qobject_cast<QGroupBox*>(W(m_widget))) {
        box->setTitle(Q(caption));
    } else {
        // Forms show this in the title bar; a panel only stores it for Caption().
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
    // Measured inside the contents margins, so it can be less than Width().
    return W(m_widget)->contentsRect().width();
}
std::int32_t TContainer::ClientHeight() const {
    return W(m_widget)->contentsRect().height();
}

void TContainer::SetColor(std::uint32_t color) {
    QPalette palette = W(m_widget)->palette();
    if (color == 0xFFFFFFFF) {
        // 0xFFFFFFFF means no colour of its own: the fill is switched off and the palette is left
        // alone.
        W(m_widget)->setAutoFillBackground(false);
        return;
    }
    palette.setColor(QPalette::Window, ColorOf(color));
    W(m_widget)->setPalette(palette);
    // Qt fills a child widget's background only when asked, so the palette alone would not paint
    // the container.
    W(m_widget)->setAutoFillBackground(true);
}

namespace {

// The reverse of ColorOf: blue 255 alone gives 0xFF0000.
std::uint32_t RgbOf(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

// The colour swatch's window.
class Swatch : public QWidget {
public:
    explicit Swatch(QWidget* parent) : QWidget(parent) {
        // StrongFocus lets the swatch take the focus by Tab as well as by click, which the space
        // key needs.
        setFocusPolicy(Qt::StrongFocus);
        resize(16, 16);
    }
    std::uint32_t color = 0xFFFFFF;
    // 0xFFFFFFFF: the desktop's window-frame colour.
    std::uint32_t lineColor = 0xFFFFFFFF;
    std::function<void()> activated;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QColor frame =
            lineColor == 0xFFFFFFFF ? palette().color(QPalette::WindowText) : ColorOf(lineColor);
        painter.setPen(frame);
        painter.setBrush(ColorOf(color));
        // drawRect covers one pixel more than the width and height given, so without the -1 the
        // right and bottom lines would fall outside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        if (hasFocus()) {
            QPen dotted(Qt::black, 1, Qt::DotLine);
            painter.setPen(dotted);
            painter.setBrush(Qt::NoBrush);
            // On a 16 by 16 swatch this covers pixels 2 to 13 both ways, which leaves two pixels
            // free on every side.
            painter.drawRect(rect().adjusted(2, 2, -3, -3));
        }
    }
    void focusInEvent(QFocusEvent* event) override {
        QWidget::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QWidget::focusOutEvent(event);
        update();
    }
    void mousePressEvent(QMouseEvent* event) override {
        QWidget::mousePressEvent(event);
        if (event->button() == Qt::LeftButton && activated) {
            setFocus();
            activated();
        }
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Space && activated) {
            activated();
            // Returning here keeps the used key from the base class, which would let it go on to
            // the parent widget.
            return;
        }
        QWidget::keyPressEvent(event);
    }
};

}  // namespace

TColorSample::TColorSample(TContainer* parent) : TControl(new Swatch(ParentWidget(parent))) {
    // The lambda looks at onActivate at the time of the click, so it may be set or changed after
    // construction.
    static_cast<Swatch*>(W(m_widget))->activated = [this] {
        if (onActivate) {
            onActivate();
        }
    };
}
void TColorSample::SetColor(std::uint32_t color) {
    // The top byte is dropped, so Color() returns 24 bits: 0xFF0080FF is kept as 0x0080FF.
    static_cast<Swatch*>(W(m_widget))->color = color & 0xFFFFFF;
    W(m_widget)->update();
}
std::uint32_t TColorSample::Color() const {
    return static_cast<Swatch*>(W(m_widget))->color;
}
void TColorSample::SetLineColor(std::uint32_t color) {
    // No mask here, since 0xFFFFFFFF must survive as the mark for the desktop's colour.
    static_cast<Swatch*>(W(m_widget))->lineColor = color;
    W(m_widget)->update();
}
std::uint32_t TColorSample::LineColor() const {
    return static_cast<Swatch*>(W(m_widget))->lineColor;
}
bool TColorSample::Focused() const {
    return W(m_widget)->hasFocus();
}
void TColorSample::Click() {
    if (!Enabled()) {
        return;
    }
    const QPointF inside(W(m_widget)->width() / 2.0, W(m_widget)->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, inside, W(m_widget)->mapToGlobal(inside),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once, so a set onActivate has run when this returns.
    QCoreApplication::sendEvent(W(m_widget), &press);
}
void TColorSample::PressSpace() {
    if (!Enabled()) {
        return;
    }
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // The key goes to the swatch itself, whether or not it has the focus.
    QCoreApplication::sendEvent(W(m_widget), &key);
}

// True means that color holds the choice; false leaves it alone. customColors is read as the
// starting set and written back, with at most 16 entries.
bool ChooseColor(std::uint32_t& color, std::vector<std::uint32_t>& customColors) {
    if (customColors.size() > 16) {
        customColors.resize(16);
    }
    if (g_colorDriver) {
        std::uint32_t chosen = color;
        std::vector<std::uint32_t> custom = customColors;
        // Copies are passed, so whatever a refusing driver wrote is thrown away.
        if (!g_colorDriver(chosen, custom)) {
            return false;
        }
        color = chosen & 0xFFFFFF;
        custom.resize(std::min<std::size_t>(custom.size(), 16));
        customColors = custom;
        return true;
    }
    // Qt keeps the custom colours for the whole program, so every slot is written; slots without a
    // colour from the caller become white and not what an earlier call left.
    for (int i = 0; i < QColorDialog::customCount(); ++i) {
        QColorDialog::setCustomColor(i, static_cast<std::size_t>(i) < customColors.size()
                                            ? ColorOf(customColors[static_cast<std::size_t>(i)])
                                            : QColor(Qt::white));
    }
    const QColor chosen = QColorDialog::getColor(ColorOf(color), QApplication::activeWindow());
    // Read back before the check for a cancel, so custom colours made in the dialog are kept even
    // if no colour was chosen.
    customColors.clear();
    for (int i = 0; i < QColorDialog::customCount() && i < 16; ++i) {
        customColors.push_back(RgbOf(QColorDialog::customColor(i)));
    }
    // getColor returns an invalid colour when the user cancels.
    if (!chosen.isValid()) {
        return false;
    }
    color = RgbOf(chosen);
    return true;
}

void SetColorDialogDriver(
    std::function<bool(std::uint32_t& color, std::vector<std::uint32_t>& customColors)> driver) {
    g_colorDriver = std::move(driver);
}

// ---------------------------------------------------------------------------------------------

TLabel::TLabel(TContainer* parent, const std::string& text)
    : TControl(new ClickLabel(ParentWidget(parent))) {
    auto* label = static_cast<ClickLabel*>(W(m_widget));
    label->SetFullText(Q(text));
    // Keeps Qt from reading markup in the text, so angle brackets show as typed.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->clicked = [this] {
        if (onClick) {
            onClick();
        }
    };
    label->hovered = [this](bool inside) {
        if (onHover) {
            onHover(inside);
        }
    };
}

void TLabel::SetText(const std::string& text) {
    static_cast<ClickLabel*>(W(m_widget))->SetFullText(Q(text));
}
std::string TLabel::Text() const {
    // The whole text, even while the label shows a shortened one; ShownText gives what is on the
    // screen.
    return U(static_cast<ClickLabel*>(W(m_widget))->fullText);
}
void TLabel::SetEllipsis(TEllipsis ellipsis) {
    auto* label = static_cast<ClickLabel*>(W(m_widget));
    // kPath cuts the middle, so the start of a path and the file name at its end both stay
    // readable.
    label->elide = ellipsis == TEllipsis::kEnd    ? Qt::ElideRight
                   : ellipsis == TEllipsis::kPath ? Qt::ElideMiddle
                                                  : Qt::ElideNone;
    // Applied at once, because no resize follows to do it. Turning the ellipsis off brings the
    // whole text back.
    label->Elide();
}
std::string TLabel::ShownText() const {
    return U(static_cast<QLabel*>(W(m_widget))->text());
}
void TLabel::SetWordWrap(bool wrap) {
    static_cast<QLabel*>(W(m_widget))->setWordWrap(wrap);
}
void TLabel::SetBold(bool bold) {
    // One property is changed in a copy of the font, so bold and underline can be combined.
    QFont font = W(m_widget)->font();
    font.setBold(bold);
    W(m_widget)->setFont(font);
}
void TLabel::SetUnderline(bool underline) {
    QFont font = W(m_widget)->font();
    font.setUnderline(underline);
    W(m_widget)->setFont(font);
}
void TLabel::SetTextColor(std::uint32_t color) {
    // The disabled colour stays the desktop's grey: a disabled link does not look clickable.
    QPalette palette = W(m_widget)->palette();
    // 0xFFFFFFFF is turned into the colour the application uses now and not stored as a mark, so
    // TextColor() then returns that colour.
    const QColor text =
        color == 0xFFFFFFFF ? QApplication::palette().color(QPalette::WindowText) : ColorOf(color);
    palette.setColor(QPalette::Active, QPalette::WindowText, text);
    // Qt draws with the Inactive group when the window loses the focus; with the same colour in
    // both, the label does not change then.
    palette.setColor(QPalette::Inactive, QPalette::WindowText, text);
    palette.setColor(QPalette::Disabled, QPalette::WindowText,
                     QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
    W(m_widget)->setPalette(palette);
}
std::uint32_t TLabel::DrawnTextColor() const {
    // Follows the state of the label: for a disabled one it is the desktop's grey, whatever
    // SetTextColor was given. TextColor() returns the set colour in both cases.
    const QColor c = W(m_widget)->palette().color(
        W(m_widget)->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}
std::uint32_t TLabel::TextColor() const {
    const QColor c = W(m_widget)->palette().color(QPalette::Active, QPalette::WindowText);
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}
void TLabel::SetHandCursor(bool hand) {
    W(m_widget)->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}
std::int32_t TLabel::TextHeight() const {
    auto* label = static_cast<QLabel*>(W(m_widget));
    // With word wrap the height depends on the width, so the bounds must be set before asking.
    return label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
}
void TLabel::Click() {
    if (Enabled() && onClick) {
        onClick();
    }
}

// ---------------------------------------------------------------------------------------------

TCheckBox::TCheckBox(TContainer* parent, const std::string& caption, bool radio)
    : TControl(radio ? static_cast<QWidget*>(new QRadioButton(Q(caption), ParentWidget(parent)))
                     : new QCheckBox(Q(caption), ParentWidget(parent))) {
    // clicked does not come from setChecked, so SetChecked runs no onClick.
    QObject::connect(static_cast<QAbstractButton*>(W(m_widget)), &QAbstractButton::clicked, [this] {
        if (onClick) {
            onClick();
        }
    });
}

void TCheckBox::SetCaption(const std::string& caption) {
    if (m_label != nullptr) {
        static_cast<QLabel*>(m_label)->setText(Q(caption));
        return;
    }
    static_cast<QAbstractButton*>(W(m_widget))->setText(Q(caption));
}
std::string TCheckBox::Caption() const {
    if (m_label != nullptr) {
        return U(static_cast<QLabel*>(m_label)->text());
    }
    return U(static_cast<QAbstractButton*>(W(m_widget))->text());
}
void TCheckBox::SetChecked(bool checked) {
    auto* button = static_cast<QAbstractButton*>(W(m_widget));
    if (!checked && qobject_cast<QRadioButton*>(button) != nullptr) {
        // A radio button is cleared only with its group's exclusion held.
        button->setAutoExclusive(false);
        button->setChecked(false);
        // Put back at once, so the next choice in the group again clears the others.
        button->setAutoExclusive(true);
        return;
    }
    button->setChecked(checked);
}
bool TCheckBox::Checked() const {
    return static_cast<QAbstractButton*>(W(m_widget))->isChecked();
}
void TCheckBox::SetWordWrap(bool wrap) {
    auto* button = static_cast<QAbstractButton*>(W(m_widget));
    // Already in the wanted state. Without this a second call with true would make another label
    // and take the emptied button text as the caption.
    if (wrap == (m_label != nullptr)) {
        return;
    }
    if (wrap) {
        // A child of the button, so Qt deletes it with the button.
        auto* label = new ClickLabel(button);
        label->setText(button->text());
        label->setWordWrap(true);
        // max keeps the width from going negative: a button 15 wide gives 0. The size is read now,
        // so SetBounds comes before SetWordWrap.
        label->setGeometry(20, 0, std::max(0, button->width() - 20), button->height());
        // The label lies over the button and receives the clicks there, so it must work the button
        // itself.
        label->clicked = [this] { Click(); };
        // Emptied after the label has taken the text, or the caption would be drawn twice.
        button->setText(QString());
        m_label = label;
    } else {
        // Read from the label before it is deleted, so a caption changed while wrapping is kept.
        button->setText(static_cast<QLabel*>(m_label)->text());
        delete static_cast<QLabel*>(m_label);
        m_label = nullptr;
    }
}
void TCheckBox::Click() {
    if (!Enabled()) {
        return;
    }
    auto* button = static_cast<QAbstractButton*>(W(m_widget));
    if (qobject_cast<QRadioButton*>(button) != nullptr) {
        // A click on a radio button can only set it; the group clears the others.
        button->setChecked(true);
    } else {
        button->setChecked(!button->isChecked());
    }
    if (onClick) {
        onClick();
    }
}

// ---------------------------------------------------------------------------------------------

TButton::TButton(TContainer* parent, const std::string& caption)
    : TControl(new QPushButton(Q(caption), ParentWidget(parent))) {
    // Otherwise Enter would press this button whenever it has the focus in a dialog. This leaves
    // the choice to SetDefault.
    static_cast<QPushButton*>(W(m_widget))->setAutoDefault(false);
    QObject::connect(static_cast<QPushButton*>(W(m_widget)), &QPushButton::clicked, [this] {
        if (onClick) {
            onClick();
        }
    });
}
void TButton::SetCaption(const std::string& caption) {
    static_cast<QPushButton*>(W(m_widget))->setText(Q(caption));
}
std::string TButton::Caption() const {
    return U(static_cast<QPushButton*>(W(m_widget))->text());
}
void TButton::SetDefault(bool isDefault) {
    static_cast<QPushButton*>(W(m_widget))->setDefault(isDefault);
}
void TButton::Click() {
    // A user cannot click a hidden or disabled button, so neither can code.
    if (Enabled() && Visible() && onClick) {
        onClick();
    }
}

// ---------------------------------------------------------------------------------------------

TEdit::TEdit(TContainer* parent) : TControl(new QLineEdit(ParentWidget(parent))) {
    // textEdited reports typing but not setText, so SetText does not call onChange twice.
    QObject::connect(static_cast<QLineEdit*>(W(m_widget)), &QLineEdit::textEdited, [this] {
        if (onChange) {
            onChange();
        }
    });
}
void TEdit::SetText(const std::string& text) {
    static_cast<QLineEdit*>(W(m_widget))->setText(Q(text));
    // Called also when the text is unchanged. A handler that calls SetText on the same field
    // without a condition would call itself without end.
    if (onChange) {
        onChange();
    }
}
std::string TEdit::Text() const {
    return U(static_cast<QLineEdit*>(W(m_widget))->text());
}
void TEdit::SetReadOnly(bool readOnly) {
    static_cast<QLineEdit*>(W(m_widget))->setReadOnly(readOnly);
}
void TEdit::Type(const std::string& text) {
    if (Enabled()) {
        SetText(text);
    }
}

// ---------------------------------------------------------------------------------------------

namespace {
QTreeWidget* Tree(void* widget) {
    return static_cast<QTreeWidget*>(W(widget));
}
}  // namespace

TListView::TListView(TContainer* parent) : TControl(new QTreeWidget(ParentWidget(parent))) {
    QTreeWidget* tree = Tree(m_widget);
    tree->setRootIsDecorated(false);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets Qt measure one row for all, which keeps long lists quick.
    tree->setUniformRowHeights(true);
    // Off until SetColumnsClickable; Qt sends sectionClicked only for clickable headers.
    tree->header()->setSectionsClickable(false);
    QObject::connect(tree->header(), &QHeaderView::sectionClicked,
                     [this](int column) { ClickColumn(column); });
    // This also comes from SetSelected when it changes the selection, not just from the user.
    QObject::connect(tree, &QTreeWidget::itemSelectionChanged, [this] {
        if (onSelect) {
            onSelect();
        }
    });
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, [this] {
        if (onDoubleClick) {
            onDoubleClick();
        }
    });
}
void TListView::SetColumns(const std::vector<std::pair<std::string, std::int32_t>>& columns) {
    QTreeWidget* tree = Tree(m_widget);
    QStringList labels;
    for (const auto& [caption, width] : columns) {
        labels << Q(caption);
    }
    // The count comes first: widths can be given only to columns that exist.
    tree->setColumnCount(static_cast<int>(columns.size()));
    tree->setHeaderLabels(labels);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        tree->setColumnWidth(static_cast<int>(i), columns[i].second);
    }
}
void TListView::SetColumnsClickable(bool clickable) {
    Tree(m_widget)->header()->setSectionsClickable(clickable);
}
void TListView::ClickColumn(std::int32_t column) {
    // Header clicks end here too. A direct call works even while the headers are not clickable.
    if (onColumnClick) {
        onColumnClick(column);
    }
}
void TListView::SetColumnWidth(std::int32_t column, std::int32_t width) {
    Tree(m_widget)->setColumnWidth(column, width);
}
std::int32_t TListView::ColumnWidth(std::int32_t column) const {
    return Tree(m_widget)->columnWidth(column);
}
std::int32_t TListView::ColumnSpace() const {
    const QTreeWidget* tree = Tree(m_widget);
    // Takes off the frame on both sides and room for a vertical scroll bar, shown or not, so
    // columns of this total fit either way: 300 wide, frame 1, bar 16 gives 282.
    return tree->width() - 2 * tree->frameWidth() -
           tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree);
}
void TListView::Clear() {
    Tree(m_widget)->clear();
}
std::int32_t TListView::AddRow(const std::vector<std::string>& cells) {
    InsertRow(RowCount(), cells);
    return RowCount() - 1;
}
void TListView::InsertRow(std::int32_t index, const std::vector<std::string>& cells) {
    auto* item = new QTreeWidgetItem();
    // The empty item goes in first, because SetRow finds it by its index. The tree owns it from
    // here.
    Tree(m_widget)->insertTopLevelItem(index, item);
    SetRow(index, cells);
}
void TListView::SetRow(std::int32_t index, const std::vector<std::string>& cells) {
    QTreeWidgetItem* item = Tree(m_widget)->topLevelItem(index);
    if (item == nullptr) {
        return;
    }
    // Fewer cells than columns leave the remaining cells as they were: one cell given to a row of
    // three changes the first only.
    for (std::size_t i = 0; i < cells.size(); ++i) {
        item->setText(static_cast<int>(i), Q(cells[i]));
    }
}
void TListView::DeleteRow(std::int32_t index) {
    // takeTopLevelItem hands the item over to the caller, who must delete it. Without a row at the
    // index it returns null, and deleting null does nothing.
    delete Tree(m_widget)->takeTopLevelItem(index);
}
std::int32_t TListView::RowCount() const {
    return Tree(m_widget)->topLevelItemCount();
}
std::vector<std::string> TListView::Row(std::int32_t index) const {
    std::vector<std::string> cells;
    QTreeWidgetItem* item = Tree(m_widget)->topLevelItem(index);
    if (item != nullptr) {
        // One entry per column, empty ones included; a missing row gives an empty list.
        for (int i = 0; i < Tree(m_widget)->columnCount(); ++i) {
            cells.push_back(U(item->text(i)));
        }
    }
    return cells;
}
void TListView::SetCheckBoxes(bool shown) {
    // Works on the rows present now; rows added later get a box through SetRowChecked or another
    // call.
    for (int i = 0; i < RowCount(); ++i) {
        QTreeWidgetItem* item = Tree(m_widget)->topLevelItem(i);
        if (shown) {
            // Writing the state is what makes the box appear. A row without one reads as
            // unchecked, and a checked row stays checked.
            item->setCheckState(0, item->checkState(0));
        } else {
            // An invalid value removes the check state and with it the box; Qt::Unchecked would
            // still draw an empty one.
            item->setData(0, Qt::CheckStateRole, QVariant());
        }
    }
}
void TListView::SetRowChecked(std::int32_t index, bool checked) {
    if (QTreeWidgetItem* item = Tree(m_widget)->topLevelItem(index)) {
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
}
bool TListView::RowChecked(std::int32_t index) const {
    QTreeWidgetItem* item = Tree(m_widget)->topLevelItem(index);
    return item != nullptr && item->checkState(0) == Qt::Checked;
}
void TListView::SetSelected(std::int32_t index) {
    QTreeWidget* tree = Tree(m_widget);
    // A negative index or one past the end clears the selection.
    QTreeWidgetItem* item = index < 0 ? nullptr : tree->topLevelItem(index);
    if (item == nullptr) {
        tree->clearSelection();
        tree->setCurrentItem(nullptr);
        return;
    }
    tree->setCurrentItem(item);
    item->setSelected(true);
    tree->scrollToItem(item);
}
std::int32_t TListView::Selected() const {
    const QList<QTreeWidgetItem*> items = Tree(m_widget)->selectedItems();
    // Only one row can be selected, so the first is the one; -1 stands for none.
    return items.isEmpty() ? -1 : Tree(m_widget)->indexOfTopLevelItem(items.first());
}
void TListView::DoubleClick(std::int32_t index) {
    // Selected first, so that the handler finds the row through Selected().
    SetSelected(index);
    if (Enabled() && onDoubleClick) {
        onDoubleClick();
    }
}

// ---------------------------------------------------------------------------------------------

TComboBox::TComboBox(TContainer* parent) : TControl(new QComboBox(ParentWidget(parent))) {
    // activated comes from the user only; SetIndex therefore stays silent, and Choose calls
    // onChange itself.
    QObject::connect(static_cast<QComboBox*>(W(m_widget)), qOverload<int>(&QComboBox::activated),
                     [this] {
                         if (onChange) {
                             onChange();
                         }
                     });
}
void TComboBox::SetItems(const std::vector<std::string>& items) {
    auto* box = static_cast<QComboBox*>(W(m_widget));
    // Clearing loses the selection. Qt selects the first item added to an empty box, so the index
    // is 0 afterwards, or -1 for an empty list.
    box->clear();
    for (const std::string& item : items) {
        box->addItem(Q(item));
    }
}
std::int32_t TComboBox::Count() const {
    return static_cast<QComboBox*>(W(m_widget))->count();
}
void TComboBox::SetIndex(std::int32_t index) {
    static_cast<QComboBox*>(W(m_widget))->setCurrentIndex(index);
}
std::int32_t TComboBox::Index() const {
    return static_cast<QComboBox*>(W(m_widget))->currentIndex();
}
std::string TComboBox::Text() const {
    return U(static_cast<QComboBox*>(W(m_widget))->currentText());
}
void TComboBox::Choose(std::int32_t index) {
    if (Enabled()) {
        SetIndex(index);
        if (onChange) {
            onChange();
        }
    }
}

// ---------------------------------------------------------------------------------------------

namespace {

// Tabs laid out in rows that fit the bar's width, drawn by the style as tabs.
class TabRows : public QWidget {
public:
    explicit TabRows(QWidget* parent) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QStringList captions;
    // -1 while there are no tabs; AddTab then sets 0.
    int current = -1;
    std::function<void(int)> clicked;

    QStyleOptionTab OptionOf(int index) const {
        QStyleOptionTab option;
        option.initFrom(this);
        option.shape = QTabBar::RoundedNorth;
        option.text = captions[index];
        // initFrom copies the focus and hover state of the whole widget, which would mark every
        // tab at once.
        option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
        if (index == current) {
            option.state |= QStyle::State_Selected;
        }
        return option;
    }
    int RowHeight() const {
        if (captions.isEmpty()) {
            return 0;
        }
        // Tab 0 stands for all, since the height comes from the font and the style and not from
        // the caption.
        return TabSize(0).height();
    }
    int TabWidth(int index) const { return TabSize(index).width(); }
    // As a tab bar measures its tabs: the text with the style's spaces around it.
    QSize TabSize(int index) const {
        QStyleOptionTab option = OptionOf(index);
        const int hSpace = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, this);
        const int vSpace = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, this);
        const QFontMetrics metrics = fontMetrics();
        // TextShowMnemonic leaves the ampersand that marks a shortcut letter out of the width.
        const QSize contents(metrics.size(Qt::TextShowMnemonic, captions[index]).width() + hSpace,
                             metrics.height() + vSpace);
        return style()->sizeFromContents(QStyle::CT_TabBarTab, &option, contents, this);
    }
    // Each tab's row (0: the top one) and its place: the rows fill the width from the left,
    // and the row holding the selected tab comes last, next to the page.
    std::vector<QRect> Layout(int* rowCount = nullptr) const {
        // Works in three passes: break the tabs into rows, find each row's place from top to
        // bottom, and with more than one row share out the spare width. It is computed anew for
        // each paint, click and query, so it follows the width without stored state.
        std::vector<QRect> rects(static_cast<std::size_t>(captions.size()));
        std::vector<int> row(rects.size());
        const int available = std::max(1, width());
        int rows = captions.isEmpty() ? 0 : 1;
        int x = 0;
        for (int i = 0; i < captions.size(); ++i) {
            // A tab wider than the bar is cut to the bar's width and so gets a row of its own.
            const int w = std::min(TabWidth(i), available);
            // x > 0 keeps the first tab of a row from wrapping, which would leave an empty row.
            // Widths 40, 50 and 30 on a bar of 100: 40 and 50 fit, 90 + 30 does not, so the third
            // starts row 1.
            if (x > 0 && x + w > available) {
                ++rows;
                x = 0;
            }
            rects[static_cast<std::size_t>(i)] = QRect(x, 0, w, 0);
            row[static_cast<std::size_t>(i)] = rows - 1;
            x += w;
        }
        // Without a valid selection the last row counts as selected, which leaves the order of the
        // rows as it is.
        const int selectedRow = current >= 0 && current < captions.size()
                                    ? row[static_cast<std::size_t>(current)]
                                    : rows - 1;
        const int height = RowHeight();
        // With 3 rows and the selection in row 0, row 1 goes to place 0, row 2 to 1 and row 0 to
        // 2. Adding 2 * rows keeps the number positive before the remainder is taken.
        for (std::size_t i = 0; i < rects.size(); ++i) {
            // The rows turn round so that the selected one is the last.
            const int shown = (row[i] - selectedRow - 1 + 2 * rows) % std::max(1, rows);
            // setTop keeps the bottom edge and so changes the height; setHeight must come after
            // it.
            rects[i].setTop(shown * height);
            rects[i].setHeight(height);
        }
        // The tabs of a row but the last one share out the width that is left.
        for (int r = 0; r < rows && rows > 1; ++r) {
            std::vector<std::size_t> members;
            int used = 0;
            for (std::size_t i = 0; i < rects.size(); ++i) {
                if (row[i] == r) {
                    members.push_back(i);
                    used += rects[i].width();
                }
            }
            const int spare = available - used;
            int shift = 0;
            for (std::size_t k = 0; k < members.size(); ++k) {
                QRect& rect = rects[members[k]];
                // The difference of two rounded shares makes the parts add up to spare exactly: 10
                // over 3 tabs gives 3, 3 and 4, where a plain 10 / 3 would leave a pixel over.
                const int extra =
                    spare * static_cast<int>(k + 1) / static_cast<int>(members.size()) -
                    spare * static_cast<int>(k) / static_cast<int>(members.size());
                // A tab moves by what the tabs before it in the row have gained, so no gaps or
                // overlaps arise.
                rect.moveLeft(rect.left() + shift);
                rect.setWidth(rect.width() + extra);
                shift += extra;
            }
        }
        if (rowCount != nullptr) {
            *rowCount = rows;
        }
        return rects;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const std::vector<QRect> rects = Layout();
        for (int i = 0; i < captions.size(); ++i) {
            if (i == current) {
                continue;
            }
            QStyleOptionTab option = OptionOf(i);
            option.rect = rects[static_cast<std::size_t>(i)];
            style()->drawControl(QStyle::CE_TabBarTab, &option, &painter, this);
        }
        // The selected tab last, over its neighbours.
        if (current >= 0 && current < captions.size()) {
            QStyleOptionTab option = OptionOf(current);
            option.rect = rects[static_cast<std::size_t>(current)];
            style()->drawControl(QStyle::CE_TabBarTab, &option, &painter, this);
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        // The same layout as the paint uses, so a click meets the tab that is drawn there.
        const std::vector<QRect> rects = Layout();
        for (std::size_t i = 0; i < rects.size(); ++i) {
            if (rects[i].contains(event->position().toPoint()) && clicked) {
                clicked(static_cast<int>(i));
                return;
            }
        }
        QWidget::mousePressEvent(event);
    }
};

TabRows* Tabs(void* widget) {
    return static_cast<TabRows*>(W(widget));
}

}  // namespace

TTabBar::TTabBar(TContainer* parent) : TControl(new TabRows(ParentWidget(parent))) {
    Tabs(m_widget)->clicked = [this](int index) { Choose(index); };
}
std::int32_t TTabBar::AddTab(const std::string& caption) {
    TabRows* tabs = Tabs(m_widget);
    tabs->captions.push_back(Q(caption));
    // The first tab becomes the selected one without a call of onChange.
    if (tabs->current < 0) {
        tabs->current = 0;
    }
    tabs->update();
    return static_cast<std::int32_t>(tabs->captions.size()) - 1;
}
std::int32_t TTabBar::Count() const {
    return static_cast<std::int32_t>(Tabs(m_widget)->captions.size());
}
std::string TTabBar::Caption(std::int32_t index) const {
    const TabRows* tabs = Tabs(m_widget);
    return index >= 0 && index < tabs->captions.size() ? U(tabs->captions[index]) : std::string();
}
void TTabBar::SetIndex(std::int32_t index) {
    TabRows* tabs = Tabs(m_widget);
    // An index without a tab is ignored and the selection stays.
    if (index >= 0 && index < tabs->captions.size()) {
        tabs->current = index;
        tabs->update();
    }
}
std::int32_t TTabBar::Index() const {
    return Tabs(m_widget)->current;
}
// Calls onChange even if the index is already the selected one. The rows may change places, since
// the row of the selected tab moves to the bottom.
void TTabBar::Choose(std::int32_t index) {
    SetIndex(index);
    if (onChange) {
        onChange();
    }
}
std::int32_t TTabBar::TabHeight() const {
    // Depends on the width through the number of rows, so set the width first: 2 rows of 24 give
    // 48.
    return RowCount() * Tabs(m_widget)->RowHeight();
}
std::int32_t TTabBar::RowCount() const {
    int rows = 0;
    Tabs(m_widget)->Layout(&rows);
    return rows;
}
void TTabBar::TabRect(std::int32_t index, std::int32_t& left, std::int32_t& top,
                      std::int32_t& width, std::int32_t& height) const {
    const std::vector<QRect> rects = Tabs(m_widget)->Layout();
    // An unknown index gives a rectangle of zeros.
    const QRect rect = index >= 0 && static_cast<std::size_t>(index) < rects.size()
                           ? rects[static_cast<std::size_t>(index)]
                           : QRect();
    left = rect.left();
    top = rect.top();
    width = rect.width();
    height = rect.height();
}

TScrollBox::TScrollBox(TContainer* parent)
    : TContainer(static_cast<void*>(new QScrollArea(ParentWidget(parent)))) {
    auto* area = static_cast<QScrollArea*>(W(m_widget));
    area->setFrameShape(QFrame::NoFrame);
    // The content keeps the size from SetContentSize and scrolls when that is larger than the box.
    area->setWidgetResizable(false);
    // Made here, because ParentWidget puts the children on this inner widget. The area owns it.
    area->setWidget(new QWidget());
}
void TScrollBox::SetContentSize(std::int32_t width, std::int32_t height) {
    static_cast<QScrollArea*>(W(m_widget))->widget()->resize(width, height);
}
std::int32_t TScrollBox::ScrollBarWidth() {
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

// ---------------------------------------------------------------------------------------------

TProgressBar::TProgressBar(TContainer* parent) : TControl(new QProgressBar(ParentWidget(parent))) {
    static_cast<QProgressBar*>(W(m_widget))->setRange(0, 100);
}
void TProgressBar::SetMaximum(std::int32_t maximum) {
    // A maximum of 0 makes both ends of the range equal, which Qt shows as a busy bar without a
    // value.
    static_cast<QProgressBar*>(W(m_widget))->setMaximum(maximum);
}
void TProgressBar::SetPosition(std::int32_t position) {
    // Qt ignores a value outside the range, so the maximum must be raised first: with 100, a
    // position of 250 changes nothing.
    static_cast<QProgressBar*>(W(m_widget))->setValue(position);
}
std::int32_t TProgressBar::Position() const {
    return static_cast<QProgressBar*>(W(m_widget))->value();
}

TTimeEdit::TTimeEdit(TContainer* parent) : TControl(new QTimeEdit(ParentWidget(parent))) {
    static_cast<QTimeEdit*>(W(m_widget))->setDisplayFormat("HH:mm");
    // timeChanged also comes from SetTime when the time differs, so onChange runs for code as well
    // as for the user.
    QObject::connect(static_cast<QTimeEdit*>(W(m_widget)), &QTimeEdit::timeChanged, [this] {
        if (onChange) {
            onChange();
        }
    });
}
void TTimeEdit::SetTime(std::int32_t hour, std::int32_t minute) {
    // An invalid time, such as hour 24, is ignored by Qt.
    static_cast<QTimeEdit*>(W(m_widget))->setTime(QTime(hour, minute));
}
std::int32_t TTimeEdit::Hour() const {
    return static_cast<QTimeEdit*>(W(m_widget))->time().hour();
}
std::int32_t TTimeEdit::Minute() const {
    return static_cast<QTimeEdit*>(W(m_widget))->time().minute();
}

TImage::TImage(TContainer* parent) : TControl(new QLabel(ParentWidget(parent))) {}
void TImage::SetPicture(std::int32_t width, std::int32_t height,
                        const std::vector<std::uint32_t>& argb) {
    auto* label = static_cast<QLabel*>(W(m_widget));
    // The multiplication is done in size_t, so large sizes do not overflow an int. A list that is
    // too short clears the picture instead of being read past its end.
    if (width <= 0 || height <= 0 || argb.size() < static_cast<std::size_t>(width) * height) {
        label->setPixmap(QPixmap());
        return;
    }
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        // Each entry is 0xAARRGGBB, as the format asks, with the rows one after another: row 1 of
        // a picture 4 wide starts at entry 4.
        std::copy_n(argb.data() + static_cast<std::size_t>(y) * width, width,
                    reinterpret_cast<std::uint32_t*>(image.scanLine(y)));
    }
    // Scaled to the label's present size with the proportions kept, so the bounds must be set
    // first: 100 by 50 in a label of 32 by 32 becomes 32 by 16.
    label->setPixmap(QPixmap::fromImage(
        image.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}
bool TImage::HasPicture() const {
    // An icon from SetStandardIcon counts as a picture too.
    return !static_cast<QLabel*>(W(m_widget))->pixmap().isNull();
}
void TImage::SetStandardIcon(TStandardIcon icon) {
    auto* label = static_cast<QLabel*>(W(m_widget));
    QStyle::StandardPixmap which = QStyle::SP_MessageBoxInformation;
    switch (icon) {
        case TStandardIcon::kNone:
            label->setPixmap(QPixmap());
            return;
        case TStandardIcon::kWarning:
            which = QStyle::SP_MessageBoxWarning;
            break;
        case TStandardIcon::kError:
            which = QStyle::SP_MessageBoxCritical;
            break;
        case TStandardIcon::kInformation:
            which = QStyle::SP_MessageBoxInformation;
            break;
        case TStandardIcon::kQuestion:
            which = QStyle::SP_MessageBoxQuestion;
            break;
    }
    // Made for the label's present size, so this too comes after SetBounds.
    label->setPixmap(label->style()->standardIcon(which, nullptr, label).pixmap(label->size()));
}

// ---------------------------------------------------------------------------------------------

TForm::TForm() : TContainer(static_cast<void*>(static_cast<QWidget*>(new Dialog(this)))) {
    // These flags replace the default set, so minimize and maximize buttons, which are not named,
    // are not asked for.
    W(m_widget)->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                Qt::WindowSystemMenuHint);
}

TForm::~TForm() = default;

void TForm::SetClientSize(std::int32_t width, std::int32_t height) {
    // A fixed size also keeps the user from resizing. The frame is not included.
    W(m_widget)->setFixedSize(width, height);
}

std::int32_t TForm::ShowModal() {
    Dialog* dialog = D(m_widget);
    // What the last run left must go, or its closing_ would end this one at the check after
    // onShow.
    dialog->result_ = mrNone;
    dialog->closing_ = false;
    dialog->modal_ = true;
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
        // No loop is entered on this path: the form is shown, its first events are handled, and
        // the driver runs to its end before ShowModal goes on.
        dialog->setModal(true);
        dialog->show();
        QApplication::processEvents();
        g_driver(*this);
        if (dialog->result_ == mrNone) {
            dialog->result_ = mrCancel;
        }
        dialog->hide();
    } else {
        // Blocks until the dialog is closed, usually by the done() call in EndModal.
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
    // An estimate of the frame is enough, so onShow can use this to size the form before Place
    // runs.
    return WorkAreaOf(owner != nullptr ? owner : QApplication::activeWindow()).height() -
           frame.top() - frame.bottom();
}

void TForm::SetStayOnTop(bool onTop) {
    W(m_widget)->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
}

bool TForm::IsModal() const {
    return D(m_widget)->modal_;
}

void TForm::EndModal(std::int32_t result) {
    Dialog* dialog = D(m_widget);
    dialog->result_ = result;
    dialog->closing_ = true;
    // A driver goes on working with the form after its end, so the window is left to ShowModal;
    // without one, done() ends exec().
    if (!g_driver) {
        dialog->done(result);
    }
}

std::int32_t TForm::ModalResult() const {
    return D(m_widget)->result_;
}
void TForm::SetModalResult(std::int32_t result) {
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
    EndModal(dialog->result_ == mrNone ? mrCancel : dialog->result_);
}

void TForm::PressKey(std::int32_t key, bool ctrl, bool shift) {
    if (onKey && onKey(key, ctrl, shift)) {
        return;
    }
    // Other keys only reach onKey; no Qt event is sent, so the control with the focus sees
    // nothing.
    if (key == 27) {
        RequestClose();
    }
}

bool TForm::SaveImage(const std::string& path) {
    QApplication::processEvents();
    // grab() draws the widget itself, without the window's frame. False means that the picture
    // could not be saved.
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
    // A width or height of 0 or less stores an empty rectangle, and WorkAreaOf goes back to the
    // real screen.
    g_testWorkArea = width > 0 && height > 0 ? QRect(left, top, width, height) : QRect();
}

void PlaceNativeWidget(void* nativeWidget, TContainer* parent, std::int32_t left, std::int32_t top,
                       std::int32_t width, std::int32_t height) {
    QWidget* widget = W(nativeWidget);
    // From here the container's widget owns the native one and deletes it with itself.
    widget->setParent(ParentWidget(parent));
    widget->setGeometry(left, top, width, height);
    widget->show();
}

// Makes a repeating timer that is not running yet. The QTimer has no parent, so the destructor
// must delete it.
TTimer::TTimer(std::int32_t intervalMs) : m_timer(new QTimer()) {
    auto* timer = static_cast<QTimer*>(m_timer);
    timer->setInterval(intervalMs);
    QObject::connect(timer, &QTimer::timeout, [this] { Fire(); });
}

TTimer::~TTimer() {
    delete static_cast<QTimer*>(m_timer);
}

void TTimer::SetEnabled(bool enabled) {
    auto* timer = static_cast<QTimer*>(m_timer);
    if (enabled) {
        // start() on a running timer begins the interval anew.
        timer->start();
    } else {
        timer->stop();
    }
}

bool TTimer::Enabled() const {
    return static_cast<QTimer*>(m_timer)->isActive();
}

void TTimer::Fire() {
    // Does not look at Enabled(), so a direct call works while the timer is stopped.
    if (onTimer) {
        onTimer();
    }
}

TBusyCursor::TBusyCursor() {
    // Qt stacks these cursors, so each object must undo exactly one; the wait cursor stays until
    // the outermost object is gone.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}
TBusyCursor::~TBusyCursor() {
    QApplication::restoreOverrideCursor();
}

void ProcessEvents() {
    // Handlers run inside this call, so state that a caller read before it may have changed
    // afterwards.
    QApplication::processEvents();
}

void WaitForEvents() {
    // With nothing pending this sleeps until an event comes, so a loop around it does not spin.
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool DisplayAvailable() {
    return gui::BoxesSeen();
}

}  // namespace platform::forms
