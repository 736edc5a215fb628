/*
 * Draws a small colour swatch that can be clicked or activated with the space bar, and asks the
 * user for a colour. The Swatch widget paints itself from its two colours and reports activation
 * through a callback, which TColorSample passes on to onActivate. ChooseColor is separate from the
 * swatch: it asks the installed driver if there is one, else Qt's colour dialog. The numbers it
 * returns have red in the lowest byte, then green, then blue.
 */
#include "FormsInternal.h"

namespace platform::forms {

using namespace internal;

namespace {

// Packs red into bits 0 to 7, green into 8 to 15 and blue into 16 to 23: red 255, green 128, blue
// 0 gives 0x0080FF.
std::uint32_t RgbOf(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

// The colour swatch's window.
class Swatch : public QWidget {
public:
    explicit Swatch(QWidget* parent) : QWidget(parent) {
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
        // A one-pixel pen draws one pixel beyond the rectangle's width and height, so a 16 by 16
        // swatch needs 15 by 15.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        if (hasFocus()) {
            QPen dotted(Qt::black, 1, Qt::DotLine);
            painter.setPen(dotted);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(rect().adjusted(2, 2, -3, -3));
        }
    }
    void focusInEvent(QFocusEvent* event) override {
        QWidget::focusInEvent(event);
        // The dotted inner line follows the focus, so a change needs a repaint.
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
        // Space without a callback goes on to QWidget like other keys.
        if (event->key() == Qt::Key_Space && activated) {
            activated();
            return;
        }
        QWidget::keyPressEvent(event);
    }
};

}  // namespace

TColorSample::TColorSample(TContainer* parent) : TControl(new Swatch(ParentWidget(parent))) {
    static_cast<Swatch*>(W(m_widget))->activated = [this] {
        if (onActivate) {
            onActivate();
        }
    };
}
void TColorSample::SetColor(std::uint32_t color) {
    static_cast<Swatch*>(W(m_widget))->color = color & 0xFFFFFF;
    W(m_widget)->update();
}
std::uint32_t TColorSample::Color() const {
    return static_cast<Swatch*>(W(m_widget))->color;
}
void TColorSample::SetLineColor(std::uint32_t color) {
    // Kept whole, because masking it as SetColor does would turn 0xFFFFFFFF, the desktop's colour,
    // into plain white.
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
    // The event goes through the same handler as a real press and returns when that is done.
    QCoreApplication::sendEvent(W(m_widget), &press);
}
void TColorSample::PressSpace() {
    if (!Enabled()) {
        return;
    }
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(W(m_widget), &key);
}

bool ChooseColor(std::uint32_t& color, std::vector<std::uint32_t>& customColors) {
    if (customColors.size() > 16) {
        customColors.resize(16);
    }
    if (g_colorDriver) {
        // The driver works on copies, so a refusal leaves the caller's colour as it was.
        std::uint32_t chosen = color;
        std::vector<std::uint32_t> custom = customColors;
        if (!g_colorDriver(chosen, custom)) {
            return false;
        }
        color = chosen & 0xFFFFFF;
        custom.resize(std::min<std::size_t>(custom.size(), 16));
        customColors = custom;
        return true;
    }
    for (int i = 0; i < QColorDialog::customCount(); ++i) {
        QColorDialog::setCustomColor(i, static_cast<std::size_t>(i) < customColors.size()
                                            ? ColorOf(customColors[static_cast<std::size_t>(i)])
                                            : QColor(Qt::white));
    }
    const QColor chosen = QColorDialog::getColor(ColorOf(color), QApplication::activeWindow());
    // The custom colours are handed back even after a cancel; only the chosen colour stays
    // unchanged then.
    customColors.clear();
    for (int i = 0; i < QColorDialog::customCount() && i < 16; ++i) {
        customColors.push_back(RgbOf(QColorDialog::customColor(i)));
    }
    if (!chosen.isValid()) {
        return false;
    }
    color = RgbOf(chosen);
    return true;
}

void SetColorDialogDriver(
    std::function<bool(std::uint32_t& color, std::vector<std::uint32_t>& customColors)> driver) {
    // An empty function brings back Qt's dialog.
    g_colorDriver = std::move(driver);
}

}  // namespace platform::forms
