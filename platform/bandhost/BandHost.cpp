#include "platform/BandHost.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVariant>
#include <QWidget>

#include "platform/BandControls.h"

namespace platform::band {
namespace {

QString Q(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

std::string S(const QString& text) {
    return text.toUtf8().toStdString();
}

TRect FromQ(const QRect& r) {
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// A caption as shown: "&" marks the shortcut letter and is not drawn, "&&" is one "&".
QString DisplayCaption(const std::string& caption) {
    QString shown;
    const QString text = Q(caption);
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
        }
        shown += text.at(i);
    }
    return shown;
}

// The picture of the bytes in the format given, or in any format the readers know (null).
QPixmap PixmapFrom(const std::string& bytes, const char* format) {
    QPixmap pixmap;
    if (!bytes.empty()) {
        pixmap.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                            static_cast<uint>(bytes.size()), format);
    }
    return pixmap;
}

// Qt's key as the original platform's key code (letters and digits as their character).
std::uint32_t VirtualKey(const QKeyEvent& event) {
    switch (event.key()) {
        case Qt::Key_Backspace:
            return kVkBack;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return kVkTab;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return kVkReturn;
        case Qt::Key_Escape:
            return kVkEscape;
        case Qt::Key_PageUp:
            return kVkPrior;
        case Qt::Key_PageDown:
            return kVkNext;
        case Qt::Key_End:
            return kVkEnd;
        case Qt::Key_Home:
            return kVkHome;
        case Qt::Key_Left:
            return kVkLeft;
        case Qt::Key_Up:
            return kVkUp;
        case Qt::Key_Right:
            return kVkRight;
        case Qt::Key_Down:
            return kVkDown;
        case Qt::Key_Delete:
            return kVkDelete;
        default:
            break;
    }
    if ((event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z) ||
        (event.key() >= Qt::Key_0 && event.key() <= Qt::Key_9)) {
        return static_cast<std::uint32_t>(event.key());
    }
    return 0;
}

std::uint32_t ShiftBits(Qt::KeyboardModifiers modifiers) {
    std::uint32_t shift = 0;
    if (modifiers & Qt::ShiftModifier) {
        shift |= kShiftKey;
    }
    if (modifiers & Qt::AltModifier) {
        shift |= kAltKey;
    }
    if (modifiers & Qt::ControlModifier) {
        shift |= kCtrlKey;
    }
    return shift;
}

// The character a key types, as the bands' handlers see it (Ctrl+Backspace types 127).
char TypedCharacter(const QKeyEvent& event) {
    if (event.key() == Qt::Key_Backspace) {
        return (event.modifiers() & Qt::ControlModifier) ? '\x7f' : '\b';
    }
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) {
        return '\r';
    }
    if (event.key() == Qt::Key_Escape) {
        return '\x1b';
    }
    if (event.key() == Qt::Key_Tab) {
        return '\t';
    }
    const QString text = event.text();
    if (text.size() == 1 && text.at(0).unicode() >= 0x20 && text.at(0).unicode() < 0x7f) {
        return static_cast<char>(text.at(0).unicode());
    }
    return 0;
}

class TSearchBox;

// The search strip's window.
class TSearchBandWindow : public QWidget, public ISearchBandView {
public:
    TSearchBandWindow(const std::string& title, const std::string& logo,
                      const std::string& optionsCaption, const std::string& searchButtonIcon);

    std::string Text() const override;
    void SetText(const std::string& text) override;
    std::int32_t CaretPosition() const override;
    void SetCaretPosition(std::int32_t position) override;
    bool HasSelection() const override;
    void SetLogoVisible(bool visible) override;
    bool LogoVisible() const override { return m_logoVisible; }
    void FocusSearchBox() override;
    bool SearchBoxHasFocus() const override;
    void BringToFront() override {
        raise();
        activateWindow();
    }
    TRect ScreenRect() const override { return FromQ(frameGeometry()); }
    TScreenInfo Screen() const override {
        TScreenInfo info;
        const QScreen* screen =
            this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
        info.hasMonitor = screen != nullptr;
        if (screen != nullptr) {
            info.workArea = FromQ(screen->availableGeometry());
            info.virtualDesktop = FromQ(screen->virtualGeometry());
        }
        return info;
    }
    void SetSearchBoxWidth(std::int32_t width) override;
    std::int32_t SearchBoxWidth() const override;
    std::int32_t StripWidth() const override { return width(); }
    std::int32_t SearchButtonWidth() const override { return m_button->sizeHint().width(); }
    void SetPopupTimerRunning(bool running) override {
        if (running) {
            m_timer.start();
        } else {
            m_timer.stop();
        }
    }
    bool PopupTimerRunning() const override { return m_timer.isActive(); }
    void SetWindowProperty(const std::string& name, std::int32_t value) override {
        setProperty(name.c_str(), QVariant(value));
    }
    void RemoveWindowProperty(const std::string& name) override {
        setProperty(name.c_str(), QVariant());
    }
    std::int32_t WindowProperty(const std::string& name) const override {
        const QVariant value = property(name.c_str());
        return value.isValid() ? value.toInt() : 0;
    }

    const QPixmap& Logo() const { return m_logo; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        QMenu menu(this);
        QAction* options = menu.addAction(m_optionsCaption);
        if (menu.exec(event->globalPos()) == options && OnOptions) {
            OnOptions();
        }
    }
    void closeEvent(QCloseEvent* event) override {
        QWidget::closeEvent(event);
        if (OnClosed) {
            OnClosed();
        }
    }

private:
    TSearchBox* m_box;
    QToolButton* m_button;
    QTimer m_timer;
    QPixmap m_logo;
    QString m_optionsCaption;
    bool m_logoVisible = true;
};

// The search box: a line edit that shows the band's logo while it is empty and hands keys to
// the band's handlers first.
class TSearchBox : public QLineEdit {
public:
    explicit TSearchBox(TSearchBandWindow& owner) : QLineEdit(&owner), m_owner(owner) {}

protected:
    // Tab reaches the band's handlers too (a widget's Tab normally only moves the focus).
    bool event(QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && m_owner.OnKeyDown) {
                std::uint32_t code = kVkTab;
                m_owner.OnKeyDown(code, ShiftBits(key->modifiers()));
                if (code == 0) {
                    return true;
                }
            }
        }
        return QLineEdit::event(event);
    }
    void keyPressEvent(QKeyEvent* event) override {
        std::uint32_t key = VirtualKey(*event);
        if (key != 0 && m_owner.OnKeyDown) {
            m_owner.OnKeyDown(key, ShiftBits(event->modifiers()));
            if (key == 0) {
                event->accept();
                return;
            }
        }
        char typed = TypedCharacter(*event);
        if (typed != 0 && typed != '\b' && m_owner.OnKeyPress) {
            m_owner.OnKeyPress(typed);
            if (typed == 0) {
                event->accept();
                return;
            }
        }
        QLineEdit::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override {
        QLineEdit::focusInEvent(event);
        if (m_owner.OnSearchBoxEnter) {
            m_owner.OnSearchBoxEnter();
        }
    }
    void paintEvent(QPaintEvent* event) override {
        QLineEdit::paintEvent(event);
        if (text().isEmpty() && m_owner.LogoVisible() && !m_owner.Logo().isNull()) {
            QPainter painter(this);
            const QPixmap& logo = m_owner.Logo();
            const int left = BackgroundPictureLeft(logo.width(), width(), 0, 0);
            painter.drawPixmap(left, (height() - logo.height()) / 2, logo);
        }
    }

private:
    TSearchBandWindow& m_owner;
};

TSearchBandWindow::TSearchBandWindow(const std::string& title, const std::string& logo,
                                     const std::string& optionsCaption,
                                     const std::string& searchButtonIcon)
    : m_box(nullptr),
      m_button(nullptr),
      m_logo(PixmapFrom(logo, nullptr)),
      m_optionsCaption(Q(optionsCaption)) {
    setWindowTitle(Q(title));
    setObjectName(QStringLiteral("SearchBand"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 0, 1, 0);
    layout->setSpacing(0);
    m_box = new TSearchBox(*this);
    m_box->setObjectName(QStringLiteral("QueryEdit"));
    m_box->setMaxLength(1024);
    m_box->setMinimumWidth(50);
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("SearchBtn"));
    m_button->setText(QStringLiteral("Search"));
    m_button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (const QPixmap icon = PixmapFrom(searchButtonIcon, "ICO"); !icon.isNull()) {
        // The button's picture in place of its caption, 16 by 16.
        m_button->setIcon(QIcon(icon));
        m_button->setIconSize(QSize(16, 16));
        m_button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        m_button->setToolTip(m_button->text());
    }
    m_button->setAutoRaise(true);
    layout->addWidget(m_box, 1);
    layout->addWidget(m_button);
    resize(339, 31);
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
        if (OnPopupTimer) {
            OnPopupTimer();
        }
    });
    QObject::connect(m_box, &QLineEdit::textEdited, this, [this] {
        if (OnTextChanged) {
            OnTextChanged();
        }
    });
    QObject::connect(m_button, &QToolButton::clicked, this, [this] {
        if (OnSearchClick) {
            OnSearchClick();
        }
    });
}

std::string TSearchBandWindow::Text() const {
    return S(m_box->text());
}

void TSearchBandWindow::SetText(const std::string& text) {
    m_box->setText(Q(text));
}

std::int32_t TSearchBandWindow::CaretPosition() const {
    return m_box->cursorPosition();
}

void TSearchBandWindow::SetCaretPosition(std::int32_t position) {
    m_box->deselect();
    m_box->setCursorPosition(position);
}

bool TSearchBandWindow::HasSelection() const {
    return m_box->hasSelectedText();
}

void TSearchBandWindow::SetLogoVisible(bool visible) {
    m_logoVisible = visible;
    m_box->update();
}

void TSearchBandWindow::FocusSearchBox() {
    m_box->setFocus(Qt::OtherFocusReason);
}

bool TSearchBandWindow::SearchBoxHasFocus() const {
    return isActiveWindow() && m_box->hasFocus();
}

void TSearchBandWindow::SetSearchBoxWidth(std::int32_t width) {
    m_box->setFixedWidth(width);
}

std::int32_t TSearchBandWindow::SearchBoxWidth() const {
    return m_box->width();
}

// The category popup's window: headings and cells painted by the window; the keyboard focus
// on a cell is the window's focus with that cell's caption framed.
class TCategoryPopupWindow : public QWidget, public ICategoryPopupView {
public:
    TCategoryPopupWindow(const std::string& logo, const std::string& selectedBackground,
                         const std::string& closeButton)
        : m_logo(PixmapFrom(logo, nullptr)),
          m_selectedBackground(PixmapFrom(selectedBackground, "ICO")),
          m_closeButton(PixmapFrom(closeButton, "ICO")) {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setAttribute(Qt::WA_QuitOnClose, false);
        setFocusPolicy(Qt::StrongFocus);
        setObjectName(QStringLiteral("CategorySelection"));
        resize(258, 248);
    }

    void SetHeadings(const std::string& web, const std::string& desktop, std::int32_t webTop,
                     std::int32_t desktopTop) override {
        m_webHeading = Q(web);
        m_desktopHeading = Q(desktop);
        m_webTop = webTop;
        m_desktopTop = desktopTop;
        update();
    }
    void SetCells(const std::vector<TPopupCell>& cells, std::int32_t width,
                  std::int32_t height) override {
        m_cells = cells;
        m_icons.clear();
        for (const TPopupCell& cell : m_cells) {
            QPixmap icon = PixmapFrom(cell.icon, "ICO");
            m_icons.push_back(
                icon.isNull() ? icon
                              : icon.scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
        m_focused = -1;
        resize(std::max(width, 120), std::max(height, 80));
        update();
    }
    void SetSelected(std::int32_t cell, bool selected) override {
        if (cell >= 0 && static_cast<std::size_t>(cell) < m_cells.size()) {
            m_cells[static_cast<std::size_t>(cell)].selected = selected;
            update();
        }
    }
    void FocusCell(std::int32_t cell) override {
        m_focused = cell;
        activateWindow();
        setFocus(Qt::OtherFocusReason);
        update();
    }
    bool CellHasFocus() const override { return m_focused >= 0 && isActiveWindow() && hasFocus(); }
    std::int32_t Left() const override { return x(); }
    std::int32_t Width() const override { return width(); }
    std::int32_t Height() const override { return height(); }
    void Move(std::int32_t x, std::int32_t y) override { move(x, y); }
    bool Visible() const override { return isVisible(); }
    void Show() override {
        show();
        activateWindow();
    }
    void RaiseWithoutActivating() override { raise(); }
    std::int32_t BoldTextWidth(const std::string& text) const override {
        QFont bold = font();
        bold.setBold(true);
        return QFontMetrics(bold).horizontalAdvance(DisplayCaption(text));
    }
    std::int32_t PixelsPerInch() const override { return logicalDpiX() > 0 ? 96 : 96; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QPalette& palette = this->palette();
        painter.fillRect(rect(), palette.color(QPalette::Window));
        painter.setPen(palette.color(QPalette::Mid));
        painter.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 6, 6);
        if (!m_logo.isNull()) {
            painter.drawPixmap(10, 10, m_logo);
        }
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        painter.setPen(palette.color(QPalette::WindowText));
        painter.drawText(QRect(10, m_webTop, width() - 20, 21), Qt::AlignVCenter, m_webHeading);
        painter.drawText(QRect(10, m_desktopTop, width() - 20, 21), Qt::AlignVCenter,
                         m_desktopHeading);
        if (!m_closeButton.isNull()) {
            painter.drawPixmap(QRect(width() - 26, 6, 16, 16), m_closeButton);
        } else {
            painter.drawText(QRect(width() - 26, 6, 16, 16), Qt::AlignCenter, QStringLiteral("x"));
        }
        for (std::size_t i = 0; i < m_cells.size(); ++i) {
            const TPopupCell& cell = m_cells[i];
            const QRect box(cell.bounds.left, cell.bounds.top, cell.bounds.Width(),
                            cell.bounds.Height());
            if (cell.selected && !m_selectedBackground.isNull()) {
                // The brand's selection picture, 32 by 32, centred above the caption.
                painter.drawPixmap(box.left() + (box.width() - 32) / 2, box.top(), 32, 32,
                                   m_selectedBackground);
            } else if (cell.selected) {
                painter.fillRect(box.adjusted(2, 0, -2, 0),
                                 palette.color(QPalette::Highlight).lighter(170));
            }
            if (!m_icons[i].isNull()) {
                painter.drawPixmap(box.left() + (box.width() - 24) / 2, box.top() + 4, m_icons[i]);
            }
            QFont captionFont = font();
            captionFont.setBold(cell.selected);
            captionFont.setUnderline(static_cast<std::int32_t>(i) == m_focused && hasFocus());
            painter.setFont(captionFont);
            painter.setPen(palette.color(QPalette::WindowText));
            painter.drawText(QRect(box.left(), box.top() + 33, box.width(), box.height() - 33),
                             Qt::AlignHCenter | Qt::AlignTop, DisplayCaption(cell.caption));
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        const QPoint at = event->position().toPoint();
        if (QRect(width() - 26, 6, 16, 16).contains(at)) {
            if (OnCloseClick) {
                OnCloseClick();
            }
            return;
        }
        const std::int32_t cell = CellAt(at);
        if (cell >= 0 && OnCellClick) {
            OnCellClick(cell);
        }
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        const std::int32_t cell = CellAt(event->position().toPoint());
        if (cell >= 0 && OnCellDblClick) {
            OnCellDblClick(cell);
        }
    }
    void keyPressEvent(QKeyEvent* event) override {
        std::uint32_t key = VirtualKey(*event);
        if (key != 0 && OnKeyDown) {
            OnKeyDown(key);
            if (key == 0) {
                event->accept();
                return;
            }
        }
        char typed = TypedCharacter(*event);
        if (typed != 0 && OnKeyPress) {
            OnKeyPress(typed);
        }
        event->accept();
    }
    bool focusNextPrevChild(bool) override { return false; }

private:
    std::int32_t CellAt(const QPoint& at) const {
        for (std::size_t i = 0; i < m_cells.size(); ++i) {
            const TRect& r = m_cells[i].bounds;
            if (at.x() >= r.left && at.x() < r.right && at.y() >= r.top && at.y() < r.bottom) {
                return static_cast<std::int32_t>(i);
            }
        }
        return -1;
    }

    QPixmap m_logo;
    QPixmap m_selectedBackground;
    QPixmap m_closeButton;
    QString m_webHeading;
    QString m_desktopHeading;
    std::int32_t m_webTop = 50;
    std::int32_t m_desktopTop = 120;
    std::vector<TPopupCell> m_cells;
    std::vector<QPixmap> m_icons;
    std::int32_t m_focused = -1;
};

// The browser toolbar's window.
class TBrowserToolbarWindow : public QWidget, public IBrowserToolbarView {
public:
    TBrowserToolbarWindow(const std::string& title, const std::string& logo,
                          const std::string& computerIcon) {
        setWindowTitle(Q(title));
        setObjectName(QStringLiteral("BrowserToolbar"));
        m_layout = new QHBoxLayout(this);
        m_layout->setContentsMargins(2, 1, 2, 1);
        m_layout->setSpacing(2);
        auto* main = new QToolButton(this);
        main->setText(Q(title));
        main->setPopupMode(QToolButton::MenuButtonPopup);
        auto* mainMenu = new QMenu(main);
        Connect(mainMenu->addAction(QStringLiteral("Options")), [this] { Raise(OnOptions); });
        mainMenu->addSeparator();
        Connect(mainMenu->addAction(QStringLiteral("Clear search history")),
                [this] { Raise(OnClearHistory); });
        mainMenu->addSeparator();
        Connect(mainMenu->addAction(QStringLiteral("Help")), [this] { Raise(OnHelp); });
        Connect(mainMenu->addAction(QStringLiteral("About")), [this] { Raise(OnAbout); });
        main->setMenu(mainMenu);
        if (const QPixmap picture = PixmapFrom(logo, nullptr); !picture.isNull()) {
            // The logo in place of the caption.
            main->setIcon(QIcon(picture));
            main->setIconSize(picture.size());
            main->setToolButtonStyle(Qt::ToolButtonIconOnly);
            main->setToolTip(main->text());
        }
        main->setObjectName(QStringLiteral("MainBtn"));
        QObject::connect(main, &QToolButton::clicked, main, &QToolButton::showMenu);
        m_box = new QComboBox(this);
        m_box->setObjectName(QStringLiteral("QueryEdit"));
        m_box->setEditable(true);
        m_box->setInsertPolicy(QComboBox::NoInsert);
        m_box->setCompleter(nullptr);
        m_box->setFixedWidth(145);
        m_box->lineEdit()->setMaxLength(1024);
        // The combo box takes the keys of its edit first and hands them on itself.
        m_box->installEventFilter(this);
        QObject::connect(m_box->lineEdit(), &QLineEdit::textEdited, this,
                         [this] { Raise(OnTextChanged); });
        m_web = new QToolButton(this);
        m_web->setObjectName(QStringLiteral("SearchBtn"));
        m_web->setText(QStringLiteral("Search the Web"));
        m_web->setPopupMode(QToolButton::MenuButtonPopup);
        m_web->setMenu(new QMenu(m_web));
        QObject::connect(m_web, &QToolButton::clicked, this, [this] { Raise(OnSearchClick); });
        m_desktop = new QToolButton(this);
        m_desktop->setObjectName(QStringLiteral("DesktopSearchBtn"));
        m_desktop->setText(QStringLiteral("Desktop Search"));
        if (const QPixmap icon = PixmapFrom(computerIcon, "ICO"); !icon.isNull()) {
            m_desktop->setIcon(QIcon(icon));
            m_desktop->setIconSize(QSize(16, 16));
            m_desktop->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
        m_desktop->setPopupMode(QToolButton::MenuButtonPopup);
        m_desktop->setMenu(new QMenu(m_desktop));
        QObject::connect(m_desktop->menu(), &QMenu::aboutToShow, this,
                         [this] { Raise(OnDesktopMenuPopup); });
        QObject::connect(m_desktop, &QToolButton::clicked, this,
                         [this] { Raise(OnDesktopSearchClick); });
        m_layout->addWidget(main);
        m_layout->addWidget(m_box);
        m_layout->addWidget(m_web);
        m_layout->addWidget(m_desktop);
        m_layout->addStretch(1);
        m_keywordTimer.setInterval(1000);
        m_keywordTimer.setSingleShot(true);
        QObject::connect(&m_keywordTimer, &QTimer::timeout, this,
                         [this] { Raise(OnKeywordTimer); });
        resize(640, 30);
    }

    std::string Text() const override { return S(m_box->currentText()); }
    void SetText(const std::string& text) override { m_box->setEditText(Q(text)); }
    void SetHistory(const std::vector<std::string>& items) override {
        const QString text = m_box->currentText();
        m_box->clear();
        for (const std::string& item : items) {
            m_box->addItem(Q(item));
        }
        m_box->setEditText(text);
    }
    void SetWebMenu(const std::vector<TMenuEntry>& items) override {
        FillMenu(*m_web->menu(), items, OnWebMenuItem, m_web);
    }
    void SetDesktopMenu(const std::vector<TMenuEntry>& items) override {
        FillMenu(*m_desktop->menu(), items, OnDesktopMenuItem, nullptr);
    }
    void SetDesktopButtonCaption(const std::string& caption) override {
        m_desktop->setText(Q(caption));
    }
    void SetKeywordButtons(const std::vector<std::string>& words) override {
        for (QWidget* widget : m_keywordWidgets) {
            delete widget;
        }
        m_keywordWidgets.clear();
        if (words.empty()) {
            return;
        }
        auto* separator = new QWidget(this);
        separator->setFixedWidth(8);
        m_layout->insertWidget(m_layout->count() - 1, separator);
        m_keywordWidgets.push_back(separator);
        for (std::size_t i = 0; i < words.size(); ++i) {
            auto* button = new QToolButton(this);
            button->setText(Q(words[i]));
            button->setAutoRaise(true);
            const auto index = static_cast<std::int32_t>(i);
            QObject::connect(button, &QToolButton::clicked, this, [this, index] {
                if (OnKeywordClick) {
                    OnKeywordClick(index);
                }
            });
            m_layout->insertWidget(m_layout->count() - 1, button);
            m_keywordWidgets.push_back(button);
        }
    }
    void SetKeywordTimerRunning(bool running) override {
        if (!running) {
            m_keywordTimer.stop();
        } else if (!m_keywordTimer.isActive()) {
            m_keywordTimer.start();
        }
    }
    bool ShiftHeld() const override {
        return QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
    }
    void BringToFront() override {
        raise();
        activateWindow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_box && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            char typed = TypedCharacter(*key);
            if (typed != 0 && OnKeyPress) {
                OnKeyPress(typed, (key->modifiers() & Qt::ShiftModifier) != 0);
                if (typed == 0) {
                    return true;
                }
            }
        }
        return QWidget::eventFilter(watched, event);
    }
    void closeEvent(QCloseEvent* event) override {
        QWidget::closeEvent(event);
        Raise(OnClosed);
    }

private:
    static void Raise(const std::function<void()>& event) {
        if (event) {
            event();
        }
    }
    template <typename F>
    void Connect(QAction* action, F&& f) {
        QObject::connect(action, &QAction::triggered, this, std::forward<F>(f));
    }
    void FillMenu(QMenu& menu, const std::vector<TMenuEntry>& items,
                  std::function<void(std::int32_t)>& event, QToolButton* iconButton) {
        menu.clear();
        for (std::size_t i = 0; i < items.size(); ++i) {
            QAction* action =
                menu.addAction(QIcon(PixmapFrom(items[i].icon, "ICO")), Q(items[i].caption));
            if (items[i].isDefault) {
                QFont bold = action->font();
                bold.setBold(true);
                action->setFont(bold);
            }
            const auto index = static_cast<std::int32_t>(i);
            QObject::connect(action, &QAction::triggered, this, [&event, index] {
                if (event) {
                    event(index);
                }
            });
        }
        if (iconButton != nullptr && !items.empty()) {
            iconButton->setIcon(QIcon(PixmapFrom(items.front().icon, "ICO")));
            iconButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
    }

    QHBoxLayout* m_layout;
    QComboBox* m_box;
    QToolButton* m_web;
    QToolButton* m_desktop;
    QTimer m_keywordTimer;
    std::vector<QWidget*> m_keywordWidgets;
};

int g_argc = 1;
char g_name[] = "TalvorenDesktopSearchBand";
char* g_argv[] = {g_name, nullptr};

}  // namespace

std::unique_ptr<ISearchBandView> CreateSearchBandWindow(const std::string& title,
                                                        const std::string& logo,
                                                        const std::string& optionsCaption,
                                                        const std::string& searchButtonIcon) {
    return std::make_unique<TSearchBandWindow>(title, logo, optionsCaption, searchButtonIcon);
}

std::unique_ptr<ICategoryPopupView> CreateCategoryPopupWindow(const std::string& logo,
                                                              const std::string& selectedBackground,
                                                              const std::string& closeButton) {
    return std::make_unique<TCategoryPopupWindow>(logo, selectedBackground, closeButton);
}

std::unique_ptr<IBrowserToolbarView> CreateBrowserToolbarWindow(const std::string& title,
                                                                const std::string& logo,
                                                                const std::string& computerIcon) {
    return std::make_unique<TBrowserToolbarWindow>(title, logo, computerIcon);
}

void ShowBandWindow(ISearchBandView& view) {
    auto& window = static_cast<TSearchBandWindow&>(view);
    window.show();
    window.activateWindow();
}

void ShowBandWindow(IBrowserToolbarView& view) {
    static_cast<TBrowserToolbarWindow&>(view).show();
}

bool EnsureBandApplication() {
    if (QApplication::instance() != nullptr) {
        return true;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        return false;
    }
    new QApplication(g_argc, g_argv);
    return true;
}

void RunBandEventLoop() {
    if (QApplication::instance() == nullptr) {
        return;
    }
    QApplication::exec();
}

void QuitBandEventLoop() {
    if (QApplication::instance() != nullptr) {
        QApplication::quit();
    }
}

bool SaveBandWindowPicture(const std::string& path) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return false;
    }
    const QRect desktop = screen->virtualGeometry();
    QImage image(desktop.size(), QImage::Format_ARGB32);
    image.fill(QColor(0x40, 0x60, 0x80));
    QPainter painter(&image);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && desktop.intersects(widget->geometry())) {
            widget->render(&painter, widget->geometry().topLeft() - desktop.topLeft());
        }
    }
    painter.end();
    return image.save(Q(path), "PNG");
}

}  // namespace platform::band
