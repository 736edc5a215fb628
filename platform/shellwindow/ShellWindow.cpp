// The shell's main window: categories with their screens and criteria, the toolbar and its
// buttons, the status bar, keys and menus. UI thread only.
#include "platform/ShellWindow.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string_view>

#include "ShellQt.h"
#include "gui/Screen.h"
#include "platform/MainLoop.h"

namespace platform::shell {

namespace {

// Lays its items out left to right and starts a new line where the next one would not fit: the
// criteria of a tab wrap in a narrow window instead of hiding behind a scroll bar.
class TFlowLayout : public QLayout {
public:
    // Arrange uses the whole rectangle it is given and leaves no room for margins, so the margins
    // are set to zero here.
    explicit TFlowLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
    // A layout owns its items but not the widgets in them, which belong to their parent widget.
    // takeAt(0) gives null once the list is empty, and that ends the loop.
    ~TFlowLayout() override {
        while (QLayoutItem* item = takeAt(0)) {
            delete item;
        }
    }
    void addItem(QLayoutItem* item) override { m_items.append(item); }
    int count() const override { return static_cast<int>(m_items.size()); }
    // QList's value() answers null for an index outside the list. Qt walks a layout by counting up
    // until it gets null, so this must not assert.
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    // Hands the item over to the caller, who must delete it. The range test is needed because
    // QList's own takeAt does not accept an index outside the list, while a layout must answer
    // null there.
    QLayoutItem* takeAt(int index) override {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // Measures with the same pass that setGeometry places with, so the height promised for a width
    // is the height the lines then take.
    int heightForWidth(int width) const override { return Arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        Arrange(rect, true);
    }
    // The preferred size is the smallest one, so the layout never asks for the width of all its
    // items side by side.
    QSize sizeHint() const override { return minimumSize(); }
    // As wide as the widest item and as high as the highest: in the narrowest case each item has a
    // line to itself. The height for the real width comes from heightForWidth.
    QSize minimumSize() const override {
        QSize size;
        for (const QLayoutItem* item : m_items) {
            size = size.expandedTo(item->minimumSize());
        }
        return size;
    }

private:
    // The height the items take in the rectangle's width; places them when asked to.
    int Arrange(const QRect& rect, bool place) const {
        // A negative spacing means that Qt has no single value to give; 6 pixels are used then.
        const int gap = spacing() >= 0 ? spacing() : 6;
        int x = rect.x();
        int y = rect.y();
        int lineHeight = 0;
        for (QLayoutItem* item : m_items) {
            // Items whose widget is hidden take no room and leave no gap.
            if (item->isEmpty()) {
                continue;
            }
            const QSize hint = item->sizeHint();
            // The first item of a line stays even when it is too wide, or an empty line would come
            // before it. QRect's right() is the last pixel inside, hence the + 1. With a width of
            // 300, a gap of 6 and items 120 wide, the items start at 0 and 132; the third would
            // start at 264 and end at 384, so it goes to the next line.
            if (x > rect.x() && x + hint.width() > rect.right() + 1) {
                x = rect.x();
                y += lineHeight + gap;
                lineHeight = 0;
            }
            if (place) {
                item->setGeometry(QRect(QPoint(x, y), hint));
            }
            // Neighbours on a line stand two gaps apart, lines only one.
            x += hint.width() + 2 * gap;
            lineHeight = std::max(lineHeight, hint.height());
        }
        // The last line is not yet added to y, so its height is added here. The rectangle's own
        // top is taken off, which leaves a pure height; without items it is 0.
        return y + lineHeight - rect.y();
    }

    QList<QLayoutItem*> m_items;
};

}  // namespace

namespace {

// The toolbar's pictures are drawn at this size.
constexpr int kToolbarIconSize = 24;

// The logo: its picture at its own size (a tool button would be scaled to the toolbar's icon
// size), clickable.
class TLogoLabel : public QLabel {
public:
    explicit TLogoLabel(QWidget* parent) : QLabel(parent) { setCursor(Qt::PointingHandCursor); }
    // May be empty: both the mouse handler and TShellMainWindow::ClickLogo test it before the
    // call.
    std::function<void()> clicked;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The label that got the press also gets the release, wherever the mouse is by then. The
        // position test lets the user take a press back by moving off the logo before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
            clicked) {
            clicked();
        }
        QLabel::mouseReleaseEvent(event);
    }
};

// The source of handles for windows and for the query lines of categories alike, so no two of them
// share a number. It starts well above 0, which SearchControlHandle answers when there is no
// category. It has no lock, as it is used on the UI thread.
std::int32_t g_nextHandle = 0x10000;

}  // namespace

// ---- The main window --------------------------------------------------------------------------

class TShellMainWindow::Impl : public QMainWindow {
public:
    // The central stack holds two pages: the tabs with the categories, and one page for a view of
    // another layer. ActivateCategory and ShowHostedView switch between them. Child widgets are
    // owned by their Qt parents, so the plain pointers kept here need no delete.
    explicit Impl(TMainWindowEvents& events) : m_events(events), m_handle(g_nextHandle++) {
        m_pagesStack = new QStackedWidget(this);
        m_tabs = new QTabWidget(m_pagesStack);
        // The toolbar's category buttons switch the pages.
        m_tabs->tabBar()->hide();
        m_tabs->setDocumentMode(true);
        m_hostedPage = new QWidget(m_pagesStack);
        m_hostedLayout = new QVBoxLayout(m_hostedPage);
        m_hostedLayout->setContentsMargins(0, 0, 0, 0);
        m_pagesStack->addWidget(m_tabs);
        m_pagesStack->addWidget(m_hostedPage);
        setCentralWidget(m_pagesStack);
        // The place in m_panels is the panel number that SetStatusText and SetStatusImage take, 0
        // to 3. Panel 1 alone has a stretch factor and gets the spare width.
        for (int i = 0; i < 4; ++i) {
            auto* label = new QLabel(this);
            statusBar()->addWidget(label, i == 1 ? 1 : 0);
            m_panels.push_back(label);
        }
        m_toolbar = addToolBar(QString());
        m_toolbar->setMovable(false);
        m_toolbar->setIconSize(QSize(kToolbarIconSize, kToolbarIconSize));
        // The empty widget takes all spare width and so pushes the logo to the far end. Its action
        // also marks the place before which the menu buttons, and without them the category
        // buttons, are inserted.
        auto* spacer = new QWidget(m_toolbar);
        spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        m_spacerAction = m_toolbar->addWidget(spacer);
        m_logo = new TLogoLabel(m_toolbar);
        m_logo->setContentsMargins(4, 0, 4, 0);
        m_logo->clicked = [this] { m_events.LogoClicked(); };
        m_logoAction = m_toolbar->addWidget(m_logo);
        // A widget in a toolbar is shown and hidden through its action; the toolbar's layout
        // decides over the widget's own visibility.
        m_logoAction->setVisible(false);
        // Stays hidden until SetToolbarButton or SetCategoryButtons has put a button in it and
        // calls ShowToolbar.
        m_toolbar->hide();
        resize(900, 600);
        // Tells every change of the current tab, whether by the user or by code. AddCategory and
        // ActivateCategory therefore block the tab widget's signals while they change it.
        QObject::connect(m_tabs, &QTabWidget::currentChanged,
                         [this](int index) { m_events.CategoryChanged(index); });
        // F1 reaches the window from whichever of its controls has the focus.
        qApp->installEventFilter(this);
    }

    // Answering true stops the key there; false lets it go on to its receiver. Ctrl+F5 is tested
    // before OfferShortcut, which would otherwise offer it as an ordinary function key.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Every key of the application passes here, also those of the browser engine's own
        // objects: only F1 and Ctrl+F5 are looked at further.
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // The receiver may be an object that is no widget, such as the native window, so
            // isWidgetType must come before the cast. The window test leaves the keys of dialogs
            // and other windows alone.
            if (key->key() == Qt::Key_F5 && key->modifiers() == Qt::ControlModifier &&
                watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this) {
                m_events.RefreshRequested();
                return true;
            }
            if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier &&
                watched->isWidgetType()) {
                auto* widget = static_cast<QWidget*>(watched);
                if (widget->window() == this) {
                    // A focused category button gives its own help context; any other control of
                    // the window gives 0.
                    m_events.HelpRequested(ButtonContextOf(widget));
                    return true;
                }
            }
            if (OfferShortcut(watched, *key)) {
                return true;
            }
        }
        return QMainWindow::eventFilter(watched, event);
    }

    // Tells one key press from the next. The address alone is not enough, since a later event may
    // lie at the same place in memory, so the key, its modifiers and its time are compared too.
    // The pointer is only compared and never followed: the event is gone soon after.
    struct TOfferedKey {
        const QKeyEvent* event = nullptr;
        int key = 0;
        unsigned modifiers = 0;
        quint64 timestamp = 0;
        bool operator==(const TOfferedKey&) const = default;
    };
    TOfferedKey m_offeredKey;

    // A shortcut key for the shown category, unless it is a text field's own editing key.
    // The receiver is looked at only for a shortcut key: other keys (Tab among them) also reach
    // objects of the browser engine that are being taken down.
    bool OfferShortcut(QObject* watched, const QKeyEvent& key) {
        // A key held down counts once, so that a shortcut does not run again and again; F5 alone
        // may repeat.
        if (key.isAutoRepeat() && key.key() != Qt::Key_F5) {
            return false;
        }
        // A key no control takes goes on to each parent in turn: it is offered once.
        const TOfferedKey offered{&key, key.key(), key.modifiers().toInt(), key.timestamp()};
        if (offered == m_offeredKey) {
            return false;
        }
        // Recorded before the tests below, so that a refusal holds too: Ctrl+C left to a text
        // field must not be offered when the same event goes on to the field's parent, which is no
        // text field.
        m_offeredKey = offered;
        const Qt::KeyboardModifiers modifiers = key.modifiers();
        const bool ctrl = (modifiers & Qt::ControlModifier) != 0;
        const bool alt = (modifiers & Qt::AltModifier) != 0;
        const bool shift = (modifiers & Qt::ShiftModifier) != 0;
        // The code told to the events is a virtual-key number: letters and digits have their
        // character code, F2 to F12 are 0x71 to 0x7B and Delete is 0x2E. F5, for example, is 0x71
        // + 3 = 0x74. Any other key leaves 0, which means no shortcut; F1 is among them, as
        // eventFilter takes it for help.
        std::uint16_t code = 0;
        const int k = key.key();
        if (k >= Qt::Key_A && k <= Qt::Key_Z) {
            code = static_cast<std::uint16_t>('A' + (k - Qt::Key_A));
        } else if (k >= Qt::Key_0 && k <= Qt::Key_9) {
            code = static_cast<std::uint16_t>('0' + (k - Qt::Key_0));
        } else if (k >= Qt::Key_F2 && k <= Qt::Key_F12) {
            code = static_cast<std::uint16_t>(0x71 + (k - Qt::Key_F2));
        } else if (k == Qt::Key_Delete) {
            code = 0x2E;
        }
        // Function keys and Delete count without a modifier, while a letter or digit needs Ctrl or
        // Alt, or else it is plain typing.
        const bool functionKey = code >= 0x71 && code <= 0x7B;
        // Ctrl with Alt is AltGr on many keyboards: a character, not a shortcut.
        if (code == 0 || (ctrl && alt) || (!ctrl && !alt && !functionKey && code != 0x2E)) {
            return false;
        }
        if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this) {
            return false;
        }
        auto* widget = static_cast<QWidget*>(watched);
        // Spin boxes include the date fields, which derive from the same base. The browser
        // engine's widget is known by a part of its class name, which needs none of the engine's
        // headers.
        const bool textField =
            qobject_cast<QLineEdit*>(widget) != nullptr ||
            qobject_cast<QAbstractSpinBox*>(widget) != nullptr ||
            qobject_cast<QPlainTextEdit*>(widget) != nullptr ||
            qobject_cast<QTextEdit*>(widget) != nullptr ||
            std::string_view(widget->metaObject()->className()).find("RenderWidget") !=
                std::string_view::npos;
        // Delete and Ctrl with A, C, V, X, Y or Z stay with the field, with Shift or without.
        // Ctrl+F or Alt+C still goes to the category. The codes of the function keys read as
        // characters from small q to the opening brace, so they cannot match the capitals in the
        // list.
        if (textField && (code == 0x2E || (ctrl && !alt &&
                                           std::string_view("ACVXYZ").find(static_cast<char>(
                                               code)) != std::string_view::npos))) {
            return false;
        }
        // The receiver's answer decides whether the key stops here; if it does not take the key,
        // the focused control gets it as usual.
        return m_events.ShortcutPressed(code, shift, ctrl, alt);
    }

    ~Impl() override {
        // The hosted views belong to their layers, which delete them: give them back first.
        for (QPointer<QWidget>& hosted : m_hosted) {
            if (!hosted.isNull()) {
                hosted->hide();
                hosted->setParent(nullptr);
            }
        }
        // The controls that SetCategoryScreen took over from other layers go back the same way.
        // This has to happen here in the destructor body, because the base class deletes every
        // widget that is still a child. A control its layer has deleted already reads as null and
        // is skipped.
        for (TPage& page : m_pages) {
            for (QPointer<QWidget>& control : page.controls) {
                if (!control.isNull()) {
                    control->hide();
                    control->setParent(nullptr);
                }
            }
        }
    }

    // The window never closes on its own: the request is refused and passed on, and the receiver
    // decides whether to hide the window, end the program or do nothing.
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        m_events.CloseRequested();
    }

    // Keeps the last state the user saw. While the window is minimized or hidden the value is left
    // alone, so Show can bring back a maximized window as maximized.
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange && isVisible() && !isMinimized()) {
            m_maximized = (windowState() & Qt::WindowMaximized) != 0;
        }
        QMainWindow::changeEvent(event);
    }

    // One criterion as shown. The widgets belong to the criteria row, so an entry must not outlive
    // the row. Pointers are null for the parts a criterion does not have. When its control comes
    // from another layer, box is null too, and ShowFields, which reads box, must not be called.
    struct TCriterionBox {
        QLabel* label = nullptr;
        QComboBox* box = nullptr;
        std::function<void(std::int32_t, const std::string&)> changed;
        // The text told last (an editable box tells each new text once, an emptied one too).
        std::string told;
        // Both are made together or not at all, so the code tests the first one for the pair.
        QDateEdit* dates[2] = {nullptr, nullptr};
        // Set exactly when the criterion has a number part; the number itself is then either in
        // number or in numberField.
        QComboBox* mode = nullptr;
        QSpinBox* number = nullptr;
        // The number field of another layer, and the arrows that step it.
        QWidget* numberField = nullptr;
        QWidget* arrows = nullptr;
        TCriterion spec;
        // The extra fields that the current choice shows.
        void ShowFields() {
            const int choice = box->currentIndex();
            // dateFieldsFor answers how many date fields the choice needs: 0 hides both, 1 shows
            // the first and 2 shows both.
            const int count = spec.dateFieldsFor ? spec.dateFieldsFor(choice) : 0;
            for (int i = 0; i < 2; ++i) {
                if (dates[i] != nullptr) {
                    dates[i]->setVisible(i < count);
                }
            }
            if (mode != nullptr) {
                mode->setVisible(choice == spec.numberChoice);
            }
            // The three differ in type, so the first is cast to let the list have one type. In
            // practice either the spin box is set, or the other layer's field with its arrows.
            for (QWidget* field : {static_cast<QWidget*>(number), numberField, arrows}) {
                if (field != nullptr) {
                    field->setVisible(choice == spec.numberChoice);
                }
            }
        }
        void DatesEdited(int which) {
            if (dates[0] == nullptr) {
                return;
            }
            // Two fields keep the range ordered: the other one follows the one edited.
            if (!dates[1]->isHidden() && dates[0]->date() > dates[1]->date()) {
                // Without the blocks setDate would come back into this method and the same range
                // would be told twice. If the range is 1 to 10 May and the first field is set to
                // 20 May, the second moves to 20 May as well; if the second is set before the
                // first, the first moves back to it.
                const QSignalBlocker block0(dates[0]);
                const QSignalBlocker block1(dates[1]);
                if (which == 0) {
                    dates[1]->setDate(dates[0]->date());
                } else {
                    dates[0]->setDate(dates[1]->date());
                }
            }
            // Both dates are told each time, also when the choice shows only one field; the
            // receiver knows from the choice what counts.
            if (spec.datesChanged) {
                spec.datesChanged(DaysOf(dates[0]->date()), DaysOf(dates[1]->date()));
            }
        }
        // Tells the mode and the number together. When the number is in another layer's field, its
        // value is not read here and -1 stands in its place.
        void NumberEdited() {
            if (mode != nullptr && spec.numberChanged) {
                spec.numberChanged(mode->currentIndex(), number != nullptr ? number->value() : -1);
            }
        }
        // Dates cross this interface as days since 30 December 1899, the day count of OLE dates: 1
        // January 1900 is 2 and 1 January 2000 is 36526.
        static double DaysOf(const QDate& date) {
            return static_cast<double>(QDate(1899, 12, 30).daysTo(date));
        }
        // The fraction is the time of day and is dropped, so 36526.75 still gives 1 January 2000.
        // Rounding down rather than towards zero puts -0.5 on 29 December 1899.
        static QDate DateOf(double days) {
            return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(days)));
        }
    };

    // One category. Its place in m_pages is also its tab's index and the index that callers use;
    // the two stay equal because AddCategory appends to both and nothing removes from either.
    struct TPage {
        QWidget* page = nullptr;
        QVBoxLayout* layout = nullptr;
        QLineEdit* query = nullptr;
        QListWidget* results = nullptr;
        std::int32_t handle = 0;
        // Null until SetCategoryScreen first runs, which is what HasCategoryScreen asks. From then
        // on it is a QSplitter, and the code casts it to one without a test.
        QWidget* screen = nullptr;
        // The criteria, each with its caption and fields in a group of its own, in lines that
        // wrap where the window is too narrow for them all.
        QWidget* criteriaRow = nullptr;
        // Belongs to another layer and may be deleted there at any time; the pointer then reads as
        // null.
        QPointer<QWidget> preview;
        std::vector<TCriterionBox> criteria;
        // The criteria's own controls, given back before the row goes.
        std::vector<QPointer<QWidget>> controls;
    };

    // A toolbar button with its menu. The items are kept as they were given, while the current
    // check marks are in the menu's actions; ToolbarMenu joins the two.
    struct TButton {
        QToolButton* button;
        QMenu* menu;
        std::vector<TMenuItem> items;
        QAction* action = nullptr;
    };

    // A category button with its place in the toolbar. The separator before it is null unless the
    // spec asked for one, and the spec is kept for its visibility and help context.
    struct TCategoryTool {
        QToolButton* button = nullptr;
        QAction* action = nullptr;
        QAction* separator = nullptr;
        TCategoryButton spec;
    };

    std::int32_t ButtonContextOf(const QWidget* widget) const {
        for (const TCategoryTool& tool : m_categoryTools) {
            if (tool.button == widget) {
                return tool.spec.helpContext;
            }
        }
        return 0;
    }

    // Where the category buttons go: before the first menu button, else before the spacer.
    QAction* CategoryAnchor() const {
        return m_firstMenuAction != nullptr ? m_firstMenuAction : m_spacerAction;
    }

    // Takes the buttons and their separators off the toolbar and deletes them at once. Each leaves
    // the toolbar before it is deleted, and m_categoryEnd is set back to null so that a second
    // call finds nothing to do.
    void ClearCategoryButtons() {
        for (TCategoryTool& tool : m_categoryTools) {
            if (tool.separator != nullptr) {
                m_toolbar->removeAction(tool.separator);
                delete tool.separator;
            }
            m_toolbar->removeAction(tool.action);
            delete tool.button;
        }
        m_categoryTools.clear();
        if (m_categoryEnd != nullptr) {
            m_toolbar->removeAction(m_categoryEnd);
            delete m_categoryEnd;
            m_categoryEnd = nullptr;
        }
    }

    void ShowToolbar() { m_toolbar->show(); }

    // Puts another layer's widget into the window and notes it for the destructor, which gives it
    // back. setParent hides a widget, so it has to be shown again. Entries of widgets deleted
    // since are dropped on the way.
    void Host(QWidget* widget, QWidget* parent) {
        widget->setParent(parent);
        widget->show();
        // A category screen set again hosts its result view again: it is given back once.
        std::erase_if(m_hosted, [widget](const QPointer<QWidget>& hosted) {
            return hosted.isNull() || hosted.data() == widget;
        });
        m_hosted.emplace_back(widget);
    }

    // A reference that is used from signal handlers for as long as the window lives, so the
    // receiver has to outlive the window.
    TMainWindowEvents& m_events;
    QStackedWidget* m_pagesStack;
    QTabWidget* m_tabs;
    QWidget* m_hostedPage;
    QVBoxLayout* m_hostedLayout;
    // Kept even while the categories are in front, so whether it is on screen depends on the
    // stack's current page too; see HostedView.
    QPointer<QWidget> m_hostedView;
    QToolBar* m_toolbar;
    QAction* m_spacerAction = nullptr;
    // The menu button made first, which is also the leftmost one. Category buttons are inserted
    // before it and so stand to its left.
    QAction* m_firstMenuAction = nullptr;
    // The separator between the category buttons and the menu buttons; null while one of the
    // groups was missing when the category buttons were set.
    QAction* m_categoryEnd = nullptr;
    QAction* m_logoAction = nullptr;
    TLogoLabel* m_logo = nullptr;
    std::vector<TCategoryTool> m_categoryTools;
    bool m_captionsShown = true;
    std::vector<QLabel*> m_panels;
    std::vector<TPage> m_pages;
    std::map<std::int32_t, TButton> m_buttons;
    // One map for the menus of all buttons, so an item's id has to be unique across them: with the
    // same id in two menus the later one takes the entry.
    std::map<std::int32_t, QAction*> m_menuActions;
    std::vector<QPointer<QWidget>> m_hosted;
    // The state to come back to, not the state right now: it outlasts hiding and minimizing, where
    // Qt's own flags may differ.
    bool m_maximized = false;
    std::int32_t m_handle;
    // Filled on demand: a panel gets its image label with its first SetStatusImage and keeps it
    // afterwards, hidden when there is no image.
    std::map<std::int32_t, QLabel*> m_panelImages;
    std::uint32_t m_backgroundColor = 0xFFFFFFFF;
    std::uint32_t m_toolbarColor = 0xFFFFFFFF;
};

TShellMainWindow::TShellMainWindow(TMainWindowEvents& events)
    : m_impl(std::make_unique<Impl>(events)) {}

// Defined here, where Impl is complete: the unique_ptr must see the whole type to delete it.
TShellMainWindow::~TShellMainWindow() = default;

// Makes a page with the query line above a plain result list. SetCategoryScreen may later put
// criteria between the two and replace the list.
std::int32_t TShellMainWindow::AddCategory(const std::string& caption) {
    auto* page = new QWidget(m_impl->m_tabs);
    auto* layout = new QVBoxLayout(page);
    auto* query = new QLineEdit(page);
    auto* results = new QListWidget(page);
    layout->addWidget(query);
    layout->addWidget(results);
    const std::int32_t index = static_cast<std::int32_t>(m_impl->m_pages.size());
    Impl::TPage entry;
    entry.page = page;
    entry.layout = layout;
    entry.query = query;
    entry.results = results;
    entry.handle = g_nextHandle++;
    m_impl->m_pages.push_back(std::move(entry));
    // The handlers keep the index and not a reference to the entry, since m_pages moves its
    // entries when it grows.
    QObject::connect(query, &QLineEdit::returnPressed, [this, index, query] {
        m_impl->m_events.SearchRequested(index, Utf8(query->text()));
    });
    // textEdited comes from typing only, so SetQuery changes the text without telling QueryTyped.
    QObject::connect(query, &QLineEdit::textEdited, [this, index](const QString& text) {
        m_impl->m_events.QueryTyped(index, Utf8(text));
    });
    // The first tab added becomes the current one at once, which would tell a category change that
    // nobody asked for.
    const QSignalBlocker block(m_impl->m_tabs);
    m_impl->m_tabs->addTab(page, Text(caption));
    return index;
}

std::int32_t TShellMainWindow::CategoryCount() const {
    return static_cast<std::int32_t>(m_impl->m_pages.size());
}

// Also brings the categories back in front of a hosted view. The receiver is not told, as the
// change comes from the program; an index out of range does nothing.
void TShellMainWindow::ActivateCategory(std::int32_t index) {
    if (index >= 0 && index < CategoryCount()) {
        const QSignalBlocker block(m_impl->m_tabs);
        m_impl->m_tabs->setCurrentIndex(index);
        m_impl->m_pagesStack->setCurrentWidget(m_impl->m_tabs);
    }
}

// Answers the current tab even while a hosted view covers it, and -1 when there are no categories.
std::int32_t TShellMainWindow::ActiveCategory() const {
    return m_impl->m_tabs->currentIndex();
}

void TShellMainWindow::SetQuery(std::int32_t index, const std::string& text) {
    if (index >= 0 && index < CategoryCount()) {
        m_impl->m_pages[static_cast<std::size_t>(index)].query->setText(Text(text));
    }
}

std::string TShellMainWindow::Query(std::int32_t index) const {
    if (index < 0 || index >= CategoryCount()) {
        return std::string();
    }
    return Utf8(m_impl->m_pages[static_cast<std::size_t>(index)].query->text());
}

// Replaces the whole list. The list goes on holding the lines after SetCategoryScreen has hidden
// it, so Results still answers them.
void TShellMainWindow::SetResults(std::int32_t index, const std::vector<std::string>& lines) {
    if (index < 0 || index >= CategoryCount()) {
        return;
    }
    QListWidget* list = m_impl->m_pages[static_cast<std::size_t>(index)].results;
    list->clear();
    for (const std::string& line : lines) {
        list->addItem(Text(line));
    }
}

std::vector<std::string> TShellMainWindow::Results(std::int32_t index) const {
    std::vector<std::string> lines;
    if (index < 0 || index >= CategoryCount()) {
        return lines;
    }
    QListWidget* list = m_impl->m_pages[static_cast<std::size_t>(index)].results;
    for (int i = 0; i < list->count(); ++i) {
        lines.push_back(Utf8(list->item(i)->text()));
    }
    return lines;
}

void TShellMainWindow::SetStatusText(std::int32_t panel, const std::string& text) {
    if (panel >= 0 && panel < static_cast<std::int32_t>(m_impl->m_panels.size())) {
        m_impl->m_panels[static_cast<std::size_t>(panel)]->setText(Text(text));
    }
}

std::string TShellMainWindow::StatusText(std::int32_t panel) const {
    if (panel < 0 || panel >= static_cast<std::int32_t>(m_impl->m_panels.size())) {
        return std::string();
    }
    return Utf8(m_impl->m_panels[static_cast<std::size_t>(panel)]->text());
}

void TShellMainWindow::SetTitle(const std::string& title) {
    m_impl->setWindowTitle(Text(title));
}

std::string TShellMainWindow::Title() const {
    return Utf8(m_impl->windowTitle());
}

// The cast to QWidget comes first on purpose: the receiver turns the untyped pointer back into a
// QWidget, and with several base classes that is right only if the same type went in.
void* TShellMainWindow::NativeWidget() const {
    return static_cast<QWidget*>(m_impl.get());
}

namespace {

// Red is in the lowest byte, then green, then blue, and the top byte is ignored: 0x00FF8000 gives
// red 0, green 128 and blue 255.
QColor WindowsColor(std::uint32_t color) {
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

// A child widget does not fill its background by itself, so the palette colour would not show
// without the last call.
void PaintBackground(QWidget* widget, std::uint32_t color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, WindowsColor(color));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

}  // namespace

// The value is kept as given, top byte included, because BackgroundColor answers it unchanged.
void TShellMainWindow::SetBackgroundColor(std::uint32_t color) {
    m_impl->m_backgroundColor = color;
    PaintBackground(m_impl.get(), color);
    PaintBackground(m_impl->m_tabs, color);
}

void TShellMainWindow::SetToolbarColor(std::uint32_t color) {
    m_impl->m_toolbarColor = color;
    PaintBackground(m_impl->m_toolbar, color);
}

std::uint32_t TShellMainWindow::BackgroundColor() const {
    return m_impl->m_backgroundColor;
}

std::uint32_t TShellMainWindow::ToolbarColor() const {
    return m_impl->m_toolbarColor;
}

// Sets, replaces or removes the picture of a panel. The pixels are rows from the top, width values
// each, and there must be exactly width times height of them.
void TShellMainWindow::SetStatusImage(std::int32_t panel, std::int32_t width, std::int32_t height,
                                      const std::vector<std::uint32_t>& argb) {
    if (panel < 0 || panel >= static_cast<std::int32_t>(m_impl->m_panels.size())) {
        return;
    }
    auto at = m_impl->m_panelImages.find(panel);
    if (at == m_impl->m_panelImages.end()) {
        auto* label = new QLabel(m_impl.get());
        // Before the panel's text: the panels come in order, each after the images before it.
        int position = panel;
        // Each image before this panel moves it one place on. If only panel 0 has an image, panel
        // 2 gets position 2 + 1 = 3, after the image of panel 0 and the texts of panels 0 and 1,
        // and so right before its own text.
        for (const auto& [other, image] : m_impl->m_panelImages) {
            position += other < panel ? 1 : 0;
        }
        m_impl->statusBar()->insertWidget(position, label);
        at = m_impl->m_panelImages.emplace(panel, label).first;
    }
    // An empty or mismatched picture removes the image but keeps its label for the next one. The
    // signs are tested first, since a negative size would turn into a huge number in the cast; the
    // product is taken in size_t so that it does not overflow an int.
    if (width <= 0 || height <= 0 ||
        argb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        at->second->clear();
        at->second->hide();
        return;
    }
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y,
                           argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(x)]);
        }
    }
    at->second->setPixmap(QPixmap::fromImage(image));
    at->second->show();
}

bool TShellMainWindow::HasStatusImage(std::int32_t panel) const {
    auto at = m_impl->m_panelImages.find(panel);
    // isHidden asks for the label's own state, so the answer holds even while the whole window is
    // not on screen; isVisible would be false then.
    return at != m_impl->m_panelImages.end() && !at->second->isHidden() &&
           !at->second->pixmap().isNull();
}

// Builds the criteria row anew each time, but makes the splitter only once, so a preview set
// earlier stays in it. Signal handlers made here find their criterion again by its numbers on each
// call, because the entries move while the list grows.
void TShellMainWindow::SetCategoryScreen(std::int32_t index, const TCategoryScreen& screen) {
    if (index < 0 || index >= CategoryCount()) {
        return;
    }
    Impl::TPage& page = m_impl->m_pages[static_cast<std::size_t>(index)];
    // The controls of other layers are taken out before the row is deleted, or Qt would delete
    // them as its children.
    for (QPointer<QWidget>& control : page.controls) {
        if (!control.isNull()) {
            control->hide();
            control->setParent(nullptr);
        }
    }
    page.controls.clear();
    // Deletes all widgets made for the old criteria together with their connections. The entries
    // hold plain pointers to them and are cleared right after. On the first call the row is null,
    // for which delete does nothing.
    delete page.criteriaRow;
    page.criteria.clear();
    page.criteriaRow = new QWidget(page.page);
    auto* flow = new TFlowLayout(page.criteriaRow);
    for (const TCriterion& criterion : screen.criteria) {
        auto* group = new QWidget(page.criteriaRow);
        auto* row = new QHBoxLayout(group);
        row->setContentsMargins(0, 0, 0, 0);
        flow->addWidget(group);
        auto* label = new QLabel(Text(criterion.caption), group);
        row->addWidget(label);
        if (criterion.control != nullptr) {
            auto* control = static_cast<QWidget*>(criterion.control);
            // The control arrives with a size of its own. Making that its minimum keeps the row's
            // layout from squeezing it to a smaller size hint.
            control->setParent(group);
            control->setMinimumSize(control->size());
            control->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            label->setBuddy(control);
            row->addWidget(control);
            control->show();
            page.controls.emplace_back(control);
            // The entry has a label and a spec but no box, which keeps the numbering of criteria
            // equal to that of the screen. Methods that need a box or fields test for null.
            page.criteria.emplace_back();
            page.criteria.back().label = label;
            page.criteria.back().spec = criterion;
            continue;
        }
        auto* box = new QComboBox(group);
        box->setEditable(criterion.editable);
        if (criterion.editable) {
            box->setMinimumContentsLength(24);
        }
        for (const std::string& choice : criterion.choices) {
            box->addItem(Text(choice));
        }
        // Order matters: choosing an item also replaces the text of an editable box, so the given
        // text is set afterwards.
        box->setCurrentIndex(criterion.selected);
        if (criterion.editable && !criterion.text.empty()) {
            box->setEditText(Text(criterion.text));
        }
        const std::string shownText = Utf8(box->currentText());
        const std::size_t number = page.criteria.size();
        page.criteria.emplace_back();
        // Good for this pass of the loop only: the next emplace_back may move the entries. For
        // this reason the handlers capture the number and not this reference.
        Impl::TCriterionBox& added = page.criteria.back();
        added.label = label;
        added.box = box;
        added.changed = criterion.changed;
        // The starting text counts as told, so it is not reported as a change of the user's.
        added.told = shownText;
        added.spec = criterion;
        // activated comes when the user picks an item, also the same one again, but not from
        // setCurrentIndex; ChooseCriterion emits it itself. The fields are switched first, so the
        // receiver already finds the right ones shown.
        QObject::connect(box, QOverload<int>::of(&QComboBox::activated),
                         [this, index, number](int choice) {
                             Impl::TPage& at = m_impl->m_pages[static_cast<std::size_t>(index)];
                             Impl::TCriterionBox& criterionBox = at.criteria[number];
                             criterionBox.ShowFields();
                             criterionBox.told = Utf8(criterionBox.box->itemText(choice));
                             if (criterionBox.changed) {
                                 criterionBox.changed(choice, criterionBox.told);
                             }
                         });
        row->addWidget(box);
        // Looks the entry up at the moment of the signal. It has to be copied into the handlers,
        // as it is a local of this pass.
        const auto at = [this, index, number]() -> Impl::TCriterionBox& {
            return m_impl->m_pages[static_cast<std::size_t>(index)].criteria[number];
        };
        if (criterion.dateFieldsFor) {
            for (int i = 0; i < 2; ++i) {
                auto* field = new QDateEdit(Impl::TCriterionBox::DateOf(criterion.dates[i]), group);
                field->setCalendarPopup(true);
                field->setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
                // Set before the connection below, so that a date moved into the range is not told
                // as an edit. A start value of 0, which is 30 December 1899, becomes 1 January
                // 1900 here.
                field->setDateRange(QDate(1900, 1, 1), QDate(9999, 12, 12));
                added.dates[i] = field;
                row->addWidget(field);
                QObject::connect(field, &QDateEdit::dateChanged,
                                 [at, i](const QDate&) { at().DatesEdited(i); });
            }
        }
        // A negative numberChoice means that the criterion has no number part; otherwise it is the
        // choice for which the mode and the number show.
        if (criterion.numberChoice >= 0) {
            added.mode = new QComboBox(group);
            for (const std::string& mode : criterion.numberModes) {
                added.mode->addItem(Text(mode));
            }
            added.mode->setCurrentIndex(criterion.numberMode);
            row->addWidget(added.mode);
            QObject::connect(added.mode, QOverload<int>::of(&QComboBox::activated),
                             [at](int) { at().NumberEdited(); });
            if (criterion.numberControl != nullptr) {
                auto* field = static_cast<QWidget*>(criterion.numberControl);
                field->setParent(group);
                field->setMinimumSize(field->size());
                field->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
                row->addWidget(field);
                field->show();
                // Noted with the other borrowed controls, so that it is given back before the row
                // goes.
                page.controls.emplace_back(field);
                added.numberField = field;
                // The arrows of an up-down control beside the field.
                added.arrows = new QWidget(group);
                auto* stack = new QVBoxLayout(added.arrows);
                stack->setContentsMargins(0, 0, 0, 0);
                stack->setSpacing(0);
                // The upper arrow comes first. Each click is passed on as one step, and the
                // field's owner changes the number. The arrows repeat while held down.
                for (const int steps : {1, -1}) {
                    auto* arrow = new QToolButton(added.arrows);
                    arrow->setArrowType(steps > 0 ? Qt::UpArrow : Qt::DownArrow);
                    // The pair is as high as the field, less one pixel when the height is odd: 21
                    // gives 10 and 10.
                    arrow->setFixedSize(16, field->height() / 2);
                    arrow->setAutoRepeat(true);
                    // StepCriterionNumber finds the arrows by these names.
                    arrow->setObjectName(steps > 0 ? "up" : "down");
                    stack->addWidget(arrow);
                    QObject::connect(arrow, &QToolButton::clicked, [at, steps] {
                        if (at().spec.numberStepped) {
                            at().spec.numberStepped(steps);
                        }
                    });
                }
                row->addWidget(added.arrows);
            } else {
                added.number = new QSpinBox(group);
                // The range goes in before the value, because a spin box cuts its value to the
                // range it has, at first 0 to 99: a value of 500 would become 99. The signal is
                // connected last, so the starting value is not told.
                added.number->setRange(criterion.numberMinimum, criterion.numberMaximum);
                added.number->setSingleStep(criterion.numberStep);
                added.number->setValue(criterion.number);
                row->addWidget(added.number);
                QObject::connect(added.number, QOverload<int>::of(&QSpinBox::valueChanged),
                                 [at](int) { at().NumberEdited(); });
            }
        }
        // Waits until all fields exist, then hides those that the selected choice does not need.
        added.ShowFields();
        if (criterion.editable) {
            QObject::connect(box, &QComboBox::editTextChanged,
                             [this, index, number](const QString& text) {
                                 Impl::TPage& at = m_impl->m_pages[static_cast<std::size_t>(index)];
                                 Impl::TCriterionBox& criterionBox = at.criteria[number];
                                 // A text that equals the one told last, such as the starting
                                 // text, is not told again.
                                 if (Utf8(text) == criterionBox.told) {
                                     return;
                                 }
                                 criterionBox.told = Utf8(text);
                                 if (criterionBox.changed) {
                                     // -1 says that the text was typed and is no item of the list,
                                     // while activated tells the item's index.
                                     criterionBox.changed(-1, criterionBox.told);
                                 }
                             });
        }
    }
    // As wide as the page allows (never widening the window) and as high as its lines.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    page.criteriaRow->setSizePolicy(policy);
    // Place 1 is right below the query line, above the result list or the splitter that has
    // replaced it.
    page.layout->insertWidget(1, page.criteriaRow);
    // On the first screen the splitter takes the place of the plain result list. The list is
    // hidden and not deleted, since SetResults and Results go on using it.
    if (page.screen == nullptr) {
        auto* splitter = new QSplitter(Qt::Horizontal, page.page);
        page.screen = splitter;
        // The layout hands back the result list's item, which is ours to free.
        delete page.layout->replaceWidget(page.results, splitter);
        page.layout->setStretchFactor(splitter, 1);
        page.results->hide();
    }
    // The result view stands first, to the left of any preview. A screen without one leaves the
    // splitter's contents as they are.
    if (screen.resultView != nullptr) {
        auto* splitter = static_cast<QSplitter*>(page.screen);
        auto* hosted = static_cast<QWidget*>(screen.resultView);
        m_impl->Host(hosted, splitter);
        splitter->insertWidget(0, hosted);
    }
}

// Shows another layer's view beside the results; null hides the present one. It does nothing for a
// category without a screen, as the splitter is made there.
void TShellMainWindow::SetCategoryPreview(std::int32_t index, void* preview) {
    if (!HasCategoryScreen(index)) {
        return;
    }
    Impl::TPage& page = m_impl->m_pages[static_cast<std::size_t>(index)];
    if (page.preview == preview) {
        return;
    }
    // The old preview is only hidden and remains a child of its pane, so setting it again later
    // just shows it.
    if (!page.preview.isNull()) {
        page.preview->hide();
    }
    page.preview = static_cast<QWidget*>(preview);
    if (page.preview.isNull()) {
        return;
    }
    auto* splitter = static_cast<QSplitter*>(page.screen);
    // A preview that the category's own screen hosts in its pane stays there.
    if (!splitter->isAncestorOf(page.preview)) {
        m_impl->Host(page.preview, splitter);
        splitter->addWidget(page.preview);
    }
    // Needed for a preview that was already in the splitter and had been hidden by an earlier
    // change.
    page.preview->show();
    // A preview that draws itself states no size of its own and would get no room: the result
    // view keeps three fifths and the preview takes the rest.
    QList<int> sizes = splitter->sizes();
    const int at = splitter->indexOf(page.preview);
    int total = 0;
    for (const int size : sizes) {
        total += size;
    }
    // Acts only when the preview is a direct part of the splitter, not the first one, and has no
    // width at all; widths the user has set are kept. Sizes of 500 and 0 become 300 and 200.
    // Before the first layout the total may be 0, and there is nothing to share out.
    if (at > 0 && at < sizes.size() && sizes[at] == 0 && total > 0) {
        for (int& size : sizes) {
            size = 0;
        }
        sizes[0] = total * 3 / 5;
        sizes[at] = total - sizes[0];
        splitter->setSizes(sizes);
    }
}

void* TShellMainWindow::CategoryPreview(std::int32_t index) const {
    if (index < 0 || index >= CategoryCount()) {
        return nullptr;
    }
    const QPointer<QWidget>& preview = m_impl->m_pages[static_cast<std::size_t>(index)].preview;
    // A preview that is hidden or was deleted by its layer counts as none.
    return preview.isNull() || preview->isHidden() ? nullptr : preview.data();
}

bool TShellMainWindow::HasCategoryScreen(std::int32_t index) const {
    return index >= 0 && index < CategoryCount() &&
           m_impl->m_pages[static_cast<std::size_t>(index)].screen != nullptr;
}

std::vector<std::pair<std::string, std::string>> TShellMainWindow::Criteria(
    std::int32_t index) const {
    std::vector<std::pair<std::string, std::string>> shown;
    if (index < 0 || index >= CategoryCount()) {
        return shown;
    }
    const Impl::TPage& page = m_impl->m_pages[static_cast<std::size_t>(index)];
    if (page.criteriaRow == nullptr) {
        return shown;
    }
    for (const Impl::TCriterionBox& criterion : page.criteria) {
        // A combo box answers its current text, typed or chosen. Another layer's control is asked
        // through controlText, and without that the text is empty.
        const std::string text = criterion.box != nullptr     ? Utf8(criterion.box->currentText())
                                 : criterion.spec.controlText ? criterion.spec.controlText()
                                                              : std::string();
        shown.emplace_back(Utf8(criterion.label->text()), text);
    }
    return shown;
}

void TShellMainWindow::ChooseCriterion(std::int32_t index, std::int32_t criterion,
                                       std::int32_t choice) {
    if (index < 0 || index >= CategoryCount()) {
        return;
    }
    Impl::TPage& page = m_impl->m_pages[static_cast<std::size_t>(index)];
    if (criterion < 0 || criterion >= static_cast<std::int32_t>(page.criteria.size())) {
        return;
    }
    QComboBox* box = page.criteria[static_cast<std::size_t>(criterion)].box;
    if (box == nullptr || choice < 0 || choice >= box->count()) {
        return;
    }
    // setCurrentIndex alone does not emit activated, so the signal is sent by hand to run the same
    // handler as a choice by the user.
    box->setCurrentIndex(choice);
    Q_EMIT box->activated(choice);
}

namespace {

// Finds a criterion or answers null for any index out of range, so callers test one pointer. As a
// template it need not name the window's nested types, and the result follows the constness of the
// pages. The pointer holds only until the criteria are set again.
template <typename Page>
auto CriterionAt(Page& pages, std::int32_t count, std::int32_t index, std::int32_t criterion)
    -> decltype(&pages[0].criteria[0]) {
    if (index < 0 || index >= count) {
        return nullptr;
    }
    auto& page = pages[static_cast<std::size_t>(index)];
    if (criterion < 0 || criterion >= static_cast<std::int32_t>(page.criteria.size())) {
        return nullptr;
    }
    return &page.criteria[static_cast<std::size_t>(criterion)];
}

}  // namespace

std::int32_t TShellMainWindow::CriterionDateFieldsShown(std::int32_t index,
                                                        std::int32_t criterion) const {
    const auto* box = CriterionAt(m_impl->m_pages, CategoryCount(), index, criterion);
    std::int32_t shown = 0;
    for (int i = 0; box != nullptr && i < 2; ++i) {
        // isHidden tells what ShowFields decided for the field, whether or not the category or the
        // window is on screen.
        shown += box->dates[i] != nullptr && !box->dates[i]->isHidden() ? 1 : 0;
    }
    return shown;
}

bool TShellMainWindow::CriterionNumberShown(std::int32_t index, std::int32_t criterion) const {
    const auto* box = CriterionAt(m_impl->m_pages, CategoryCount(), index, criterion);
    if (box == nullptr) {
        return false;
    }
    const QWidget* field = box->number != nullptr ? box->number : box->numberField;
    return field != nullptr && !field->isHidden();
}

void TShellMainWindow::EnterCriterionDates(std::int32_t index, std::int32_t criterion, double from,
                                           double to) {
    auto* box = CriterionAt(m_impl->m_pages, CategoryCount(), index, criterion);
    if (box == nullptr || box->dates[0] == nullptr) {
        return;
    }
    // Each setDate runs DatesEdited like an edit by the user, so the receiver may hear of the
    // range twice. From 1 to 10 May, entering 20 and 25 May first gives 20 to 20 May, as the
    // second field follows when it is shown, and then 20 to 25 May.
    box->dates[0]->setDate(Impl::TCriterionBox::DateOf(from));
    box->dates[1]->setDate(Impl::TCriterionBox::DateOf(to));
}

void TShellMainWindow::EnterCriterionNumber(std::int32_t index, std::int32_t criterion,
                                            std::int32_t mode, std::int32_t value) {
    auto* box = CriterionAt(m_impl->m_pages, CategoryCount(), index, criterion);
    if (box == nullptr || box->mode == nullptr) {
        return;
    }
    // A mode that is out of range or already current is passed over, but the number below is still
    // entered.
    if (mode >= 0 && mode < box->mode->count() && mode != box->mode->currentIndex()) {
        box->mode->setCurrentIndex(mode);
        Q_EMIT box->mode->activated(mode);
    }
    if (box->number != nullptr) {
        box->number->setValue(value);
        return;
    }
    // The other layer's field takes the number as typed over its text.
    auto* edit = qobject_cast<QLineEdit*>(box->numberField);
    // The field may be a text line itself or a compound control with one inside; without either,
    // the number goes nowhere.
    if (edit == nullptr && box->numberField != nullptr) {
        edit = box->numberField->findChild<QLineEdit*>();
    }
    if (edit != nullptr) {
        edit->setText(QString::number(value));
    }
}

void TShellMainWindow::StepCriterionNumber(std::int32_t index, std::int32_t criterion,
                                           std::int32_t steps) {
    auto* box = CriterionAt(m_impl->m_pages, CategoryCount(), index, criterion);
    if (box == nullptr || box->arrows == nullptr) {
        return;
    }
    auto* arrow = box->arrows->findChild<QToolButton*>(steps > 0 ? "up" : "down");
    // The sign picks the arrow and the amount gives the number of clicks: -3 clicks the lower
    // arrow three times, and 0 clicks none.
    for (std::int32_t i = 0; arrow != nullptr && i < std::abs(steps); ++i) {
        arrow->click();
    }
}

std::pair<double, double> TShellMainWindow::CriterionDates(std::int32_t index,
                                                           std::int32_t criterion) const {
    const auto* box = CriterionAt(m_impl->m_pages, CategoryCount(), index, criterion);
    if (box == nullptr || box->dates[0] == nullptr) {
        // The answer for a criterion without date fields.
        return {0, 0};
    }
    return {Impl::TCriterionBox::DaysOf(box->dates[0]->date()),
            Impl::TCriterionBox::DaysOf(box->dates[1]->date())};
}

void TShellMainWindow::TypeQuery(std::int32_t index, const std::string& text) {
    if (index < 0 || index >= CategoryCount()) {
        return;
    }
    QLineEdit* query = m_impl->m_pages[static_cast<std::size_t>(index)].query;
    query->setText(Text(text));
    // setText does not count as typing, so textEdited is sent by hand; QueryTyped then gets the
    // text as the line holds it.
    Q_EMIT query->textEdited(query->text());
}

void TShellMainWindow::PressEnter(std::int32_t index) {
    if (index >= 0 && index < CategoryCount()) {
        Q_EMIT m_impl->m_pages[static_cast<std::size_t>(index)].query->returnPressed();
    }
}

// Makes the button on its first call and on later calls renames it and fills its menu anew. The
// button's icon and visibility are left alone.
void TShellMainWindow::SetToolbarButton(std::int32_t button, const std::string& caption,
                                        const std::vector<TMenuItem>& menu) {
    auto at = m_impl->m_buttons.find(button);
    if (at == m_impl->m_buttons.end()) {
        auto* tool = new QToolButton(m_impl->m_toolbar);
        // The menu opens on the press itself; the button has no command of its own.
        tool->setPopupMode(QToolButton::InstantPopup);
        tool->setToolButtonStyle(Qt::ToolButtonTextOnly);
        auto* popup = new QMenu(tool);
        tool->setMenu(popup);
        // Each new button goes right before the spacer, so the buttons stand in the order in which
        // they were first set.
        QAction* action = m_impl->m_toolbar->insertWidget(m_impl->m_spacerAction, tool);
        if (m_impl->m_firstMenuAction == nullptr) {
            m_impl->m_firstMenuAction = action;
        }
        m_impl->ShowToolbar();
        at = m_impl->m_buttons.emplace(button, Impl::TButton{tool, popup, {}, action}).first;
    }
    Impl::TButton& entry = at->second;
    entry.button->setText(Text(caption));
    // The old ids leave the map before the menu is cleared, because clearing deletes the actions
    // that the map points to.
    for (const TMenuItem& old : entry.items) {
        m_impl->m_menuActions.erase(old.id);
    }
    entry.menu->clear();
    entry.items = menu;
    for (const TMenuItem& item : menu) {
        // An id of 0 marks a separator. It gets no entry in m_menuActions and so can be neither
        // checked nor triggered.
        if (item.id == 0) {
            entry.menu->addSeparator()->setVisible(item.visible);
            continue;
        }
        QAction* action = entry.menu->addAction(Text(item.caption));
        action->setCheckable(item.checkable);
        action->setChecked(item.checked);
        action->setVisible(item.visible);
        action->setEnabled(item.enabled);
        const std::int32_t id = item.id;
        QObject::connect(action, &QAction::triggered,
                         [this, id] { m_impl->m_events.MenuCommand(id); });
        m_impl->m_menuActions[id] = action;
    }
}

std::vector<TMenuItem> TShellMainWindow::ToolbarMenu(std::int32_t button) const {
    auto at = m_impl->m_buttons.find(button);
    if (at == m_impl->m_buttons.end()) {
        return {};
    }
    // A copy of the items as they were set, with the check marks read from the actions: Qt turns a
    // checkable item's mark over when the user picks it, which the stored items do not see.
    std::vector<TMenuItem> items = at->second.items;
    for (TMenuItem& item : items) {
        auto action = m_impl->m_menuActions.find(item.id);
        if (item.id != 0 && action != m_impl->m_menuActions.end()) {
            item.checked = action->second->isChecked();
        }
    }
    return items;
}

void TShellMainWindow::SetToolbarButtonIcon(std::int32_t button, const TPicture& icon) {
    auto at = m_impl->m_buttons.find(button);
    if (at == m_impl->m_buttons.end()) {
        return;
    }
    QToolButton* tool = at->second.button;
    const QPixmap pixmap = PixmapOf(icon);
    tool->setIcon(pixmap.isNull() ? QIcon() : QIcon(pixmap));
    // Without a picture the caption shows whatever SetToolbarCaptionsShown said, so the button is
    // never blank for lack of an icon.
    if (pixmap.isNull()) {
        tool->setToolButtonStyle(Qt::ToolButtonTextOnly);
    } else {
        tool->setToolButtonStyle(m_impl->m_captionsShown ? Qt::ToolButtonTextBesideIcon
                                                         : Qt::ToolButtonIconOnly);
    }
}

void TShellMainWindow::SetToolbarButtonVisible(std::int32_t button, bool visible) {
    auto at = m_impl->m_buttons.find(button);
    if (at != m_impl->m_buttons.end()) {
        at->second.action->setVisible(visible);
    }
}

void TShellMainWindow::SetToolbarCaptionsShown(bool shown) {
    // Kept for icons that come later. Buttons without an icon are passed over, as hiding their
    // caption would leave nothing on them.
    m_impl->m_captionsShown = shown;
    for (auto& [number, entry] : m_impl->m_buttons) {
        if (!entry.button->icon().isNull()) {
            entry.button->setToolButtonStyle(shown ? Qt::ToolButtonTextBesideIcon
                                                   : Qt::ToolButtonIconOnly);
        }
    }
}

bool TShellMainWindow::ToolbarButtonShown(std::int32_t button, bool& captionShown,
                                          bool& hasIcon) const {
    auto at = m_impl->m_buttons.find(button);
    if (at == m_impl->m_buttons.end()) {
        captionShown = hasIcon = false;
        return false;
    }
    const QToolButton* tool = at->second.button;
    hasIcon = !tool->icon().isNull();
    captionShown = tool->toolButtonStyle() != Qt::ToolButtonIconOnly;
    return at->second.action->isVisible();
}

// Replaces all category buttons. The index told to CategoryButtonClicked is the place in this
// list, hidden buttons counted too.
void TShellMainWindow::SetCategoryButtons(const std::vector<TCategoryButton>& buttons,
                                          bool showCaptions) {
    Impl& impl = *m_impl;
    impl.ClearCategoryButtons();
    // Taken once: inserting each button before the same action keeps them in the order of the
    // list.
    QAction* anchor = impl.CategoryAnchor();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        Impl::TCategoryTool tool;
        tool.spec = buttons[i];
        if (buttons[i].separatorBefore) {
            tool.separator = impl.m_toolbar->insertSeparator(anchor);
        }
        tool.button = new QToolButton(impl.m_toolbar);
        tool.button->setCheckable(buttons[i].checkable);
        tool.button->setAutoRaise(true);
        tool.button->setToolTip(Text(buttons[i].hint));
        const QPixmap pixmap = PixmapOf(buttons[i].icon);
        if (!pixmap.isNull()) {
            tool.button->setIcon(QIcon(pixmap));
        }
        if (showCaptions) {
            tool.button->setText(Text(buttons[i].caption));
            tool.button->setToolButtonStyle(pixmap.isNull() ? Qt::ToolButtonTextOnly
                                                            : Qt::ToolButtonTextUnderIcon);
        } else {
            tool.button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
        tool.action = impl.m_toolbar->insertWidget(anchor, tool.button);
        tool.action->setVisible(buttons[i].visible);
        const auto index = static_cast<std::int32_t>(i);
        QObject::connect(tool.button, &QToolButton::clicked, [this, index] {
            Impl& at = *m_impl;
            // Checked buttons go down only when the window presses them.
            QToolButton* clicked = at.m_categoryTools[static_cast<std::size_t>(index)].button;
            // Qt has already turned the check mark over when clicked arrives; turning it over
            // again undoes that. The state then changes through SetCategoryButtonDown alone.
            if (clicked->isCheckable()) {
                clicked->setChecked(!clicked->isChecked());
            }
            at.m_events.CategoryButtonClicked(index);
        });
        impl.m_categoryTools.push_back(std::move(tool));
    }
    // Only needed where menu buttons follow. The anchor is then the first of them, so the
    // separator lands between the two groups.
    if (!buttons.empty() && impl.m_firstMenuAction != nullptr) {
        impl.m_categoryEnd = impl.m_toolbar->insertSeparator(anchor);
    }
    if (!buttons.empty()) {
        impl.ShowToolbar();
    }
    // A separator shows only when a visible button stands before it.
    bool seenVisible = false;
    // If A is hidden and B and C are visible, each with a separator, the one before B is hidden,
    // since nothing visible precedes it, and the one before C shows.
    for (Impl::TCategoryTool& tool : impl.m_categoryTools) {
        if (tool.separator != nullptr) {
            tool.separator->setVisible(seenVisible && tool.spec.visible);
        }
        seenVisible = seenVisible || tool.spec.visible;
    }
}

// Answers what the user sees, not what was asked for: the text is empty when only icons show, and
// a separator hidden by SetCategoryButtons is not reported.
std::vector<TShownCategoryButton> TShellMainWindow::CategoryButtons() const {
    std::vector<TShownCategoryButton> shown;
    for (const Impl::TCategoryTool& tool : m_impl->m_categoryTools) {
        TShownCategoryButton button;
        button.text = tool.button->toolButtonStyle() == Qt::ToolButtonIconOnly
                          ? std::string()
                          : Utf8(tool.button->text());
        button.hint = Utf8(tool.button->toolTip());
        button.hasIcon = !tool.button->icon().isNull();
        button.checkable = tool.button->isCheckable();
        button.visible = tool.action->isVisible();
        button.down = tool.button->isChecked();
        button.separatorBefore = tool.separator != nullptr && tool.separator->isVisible();
        button.helpContext = tool.spec.helpContext;
        shown.push_back(std::move(button));
    }
    return shown;
}

// Presses one button and lifts the other checkable ones. An index that matches none, such as -1,
// lifts them all. setChecked does not emit clicked, so no event goes out.
void TShellMainWindow::SetCategoryButtonDown(std::int32_t index) {
    for (std::size_t i = 0; i < m_impl->m_categoryTools.size(); ++i) {
        QToolButton* button = m_impl->m_categoryTools[i].button;
        if (button->isCheckable()) {
            button->setChecked(static_cast<std::int32_t>(i) == index);
        }
    }
}

bool TShellMainWindow::ClickCategoryButton(std::int32_t index) {
    if (index < 0 || index >= static_cast<std::int32_t>(m_impl->m_categoryTools.size())) {
        return false;
    }
    const Impl::TCategoryTool& tool = m_impl->m_categoryTools[static_cast<std::size_t>(index)];
    // A hidden button cannot be clicked by the user, so it is refused here too.
    if (!tool.action->isVisible()) {
        return false;
    }
    tool.button->click();
    return true;
}

void TShellMainWindow::PressHelpKey(std::int32_t categoryButton) {
    // The key goes to the focused control, or to the window when nothing has the focus, or to the
    // given category button. It is sent through the application, so it meets eventFilter just like
    // a key from the keyboard.
    QWidget* target = m_impl->focusWidget() != nullptr ? m_impl->focusWidget() : m_impl.get();
    if (categoryButton >= 0 &&
        categoryButton < static_cast<std::int32_t>(m_impl->m_categoryTools.size())) {
        target = m_impl->m_categoryTools[static_cast<std::size_t>(categoryButton)].button;
    }
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
}

void TShellMainWindow::PressRefreshKey() {
    QWidget* target = m_impl->focusWidget() != nullptr ? m_impl->focusWidget() : m_impl.get();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::ControlModifier);
    QCoreApplication::sendEvent(target, &press);
}

// Sends a key to the query line of a category, focused or not. The mapping is the reverse of the
// one in OfferShortcut, with F1 (0x70) added; a code that is not known goes out as an unknown key
// without text.
void TShellMainWindow::PressQueryKey(std::int32_t index, std::uint16_t virtualKey, bool shift,
                                     bool ctrl, bool alt) {
    if (index < 0 || index >= CategoryCount()) {
        return;
    }
    int key = Qt::Key_unknown;
    QString text;
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        key = Qt::Key_A + (virtualKey - 'A');
        // The letter codes are those of the capitals: 0x46 with Shift types F, and without it 0x46
        // - 0x41 + 0x61 = 0x66, a small f.
        text = QChar(shift ? virtualKey : virtualKey - 'A' + 'a');
    } else if (virtualKey >= '0' && virtualKey <= '9') {
        key = Qt::Key_0 + (virtualKey - '0');
        text = QChar(virtualKey);
    } else if (virtualKey >= 0x70 && virtualKey <= 0x7B) {
        key = Qt::Key_F1 + (virtualKey - 0x70);
    } else if (virtualKey == 0x2E) {
        key = Qt::Key_Delete;
    }
    Qt::KeyboardModifiers modifiers;
    modifiers.setFlag(Qt::ShiftModifier, shift);
    modifiers.setFlag(Qt::ControlModifier, ctrl);
    modifiers.setFlag(Qt::AltModifier, alt);
    // With Ctrl or Alt the event carries no text, or the line would take the letter of a shortcut
    // as typing.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, ctrl || alt ? QString() : text);
    QCoreApplication::sendEvent(m_impl->m_pages[static_cast<std::size_t>(index)].query, &press);
}

void TShellMainWindow::SetLogo(const TPicture& logo) {
    const QPixmap pixmap = PixmapOf(logo);
    m_impl->m_logo->setPixmap(pixmap);
    // An empty picture hides the logo through its toolbar action, which is also what HasLogo asks.
    m_impl->m_logoAction->setVisible(!pixmap.isNull());
}

bool TShellMainWindow::HasLogo() const {
    return m_impl->m_logoAction->isVisible();
}

bool TShellMainWindow::ClickLogo() {
    if (!HasLogo() || !m_impl->m_logo->clicked) {
        return false;
    }
    m_impl->m_logo->clicked();
    return true;
}

// Puts another layer's view in front of the categories; null brings the categories back. A
// replaced view is only hidden, and it stays in the window until its layer deletes it or the
// window goes.
void TShellMainWindow::ShowHostedView(void* view) {
    Impl& impl = *m_impl;
    if (impl.m_hostedView != view && !impl.m_hostedView.isNull()) {
        impl.m_hostedView->hide();
    }
    impl.m_hostedView = static_cast<QWidget*>(view);
    if (impl.m_hostedView.isNull()) {
        impl.m_pagesStack->setCurrentWidget(impl.m_tabs);
        return;
    }
    // Hosted only when it is not in the page yet, so that showing the same view again does not add
    // it to the layout twice.
    if (impl.m_hostedView->parentWidget() != impl.m_hostedPage) {
        impl.Host(impl.m_hostedView, impl.m_hostedPage);
        impl.m_hostedLayout->addWidget(impl.m_hostedView);
    }
    impl.m_hostedView->show();
    impl.m_pagesStack->setCurrentWidget(impl.m_hostedPage);
}

void* TShellMainWindow::HostedView() const {
    const Impl& impl = *m_impl;
    // After ActivateCategory the view is still remembered but no longer in front, and then it does
    // not count.
    if (impl.m_hostedView.isNull() || impl.m_pagesStack->currentWidget() != impl.m_hostedPage) {
        return nullptr;
    }
    return impl.m_hostedView.data();
}

void TShellMainWindow::SetMenuItemChecked(std::int32_t id, bool checked) {
    auto at = m_impl->m_menuActions.find(id);
    if (at != m_impl->m_menuActions.end()) {
        // Changes the mark without a command: MenuCommand hangs on triggered, which setChecked
        // does not emit.
        at->second->setChecked(checked);
    }
}

bool TShellMainWindow::TriggerMenuItem(std::int32_t id) {
    auto at = m_impl->m_menuActions.find(id);
    // An item the user could not pick, hidden or disabled, is refused. trigger() otherwise does
    // what a pick does: it turns over a checkable mark and then tells MenuCommand.
    if (at == m_impl->m_menuActions.end() || !at->second->isVisible() || !at->second->isEnabled()) {
        return false;
    }
    at->second->trigger();
    return true;
}

TWindowPlacement TShellMainWindow::Placement() const {
    // For a maximized or minimized window the bounds are those it returns to, so a saved placement
    // never holds the size of the full screen as the normal one.
    const QRect bounds = m_impl->isMaximized() || m_impl->isMinimized() ? m_impl->normalGeometry()
                                                                        : m_impl->geometry();
    TWindowPlacement placement;
    placement.left = bounds.left();
    placement.top = bounds.top();
    placement.width = bounds.width();
    placement.height = bounds.height();
    // 0 is normal, 1 minimized and 2 maximized. Minimized is tested first, so it wins for a window
    // that was maximized before.
    placement.state = m_impl->isMinimized() ? 1 : m_impl->m_maximized ? 2 : 0;
    return placement;
}

// A width or height that is not positive leaves the bounds alone. State 1 is taken as normal, so
// the window does not come up minimized. A hidden window stays hidden; the state is remembered
// until Show.
void TShellMainWindow::SetPlacement(const TWindowPlacement& placement) {
    if (placement.width > 0 && placement.height > 0) {
        m_impl->setGeometry(placement.left, placement.top, placement.width, placement.height);
    }
    m_impl->m_maximized = placement.state == 2;
    if (m_impl->isVisible()) {
        if (m_impl->m_maximized) {
            m_impl->showMaximized();
        } else {
            m_impl->showNormal();
        }
    }
}

// Restores the remembered state also from minimized, then brings the window to the front and asks
// for the focus.
void TShellMainWindow::Show() {
    if (m_impl->m_maximized) {
        m_impl->showMaximized();
    } else {
        m_impl->showNormal();
    }
    m_impl->raise();
    m_impl->activateWindow();
}

void TShellMainWindow::Hide() {
    m_impl->hide();
}

void TShellMainWindow::Minimize() {
    m_impl->showMinimized();
}

void TShellMainWindow::Raise() {
    m_impl->raise();
    m_impl->activateWindow();
}

bool TShellMainWindow::IsShown() const {
    // A minimized window counts as shown, since Qt calls it visible; IsMinimized tells the two
    // apart.
    return m_impl->isVisible();
}

bool TShellMainWindow::IsMinimized() const {
    return m_impl->isMinimized();
}

std::int32_t TShellMainWindow::Handle() const {
    return m_impl->m_handle;
}

std::int32_t TShellMainWindow::SearchControlHandle() const {
    // Follows the current tab, also while a hosted view covers it. The handle is the number drawn
    // in AddCategory, not one of the window system.
    const std::int32_t index = ActiveCategory();
    if (index < 0 || index >= CategoryCount()) {
        return 0;
    }
    return m_impl->m_pages[static_cast<std::size_t>(index)].handle;
}

bool TShellMainWindow::SaveImage(const std::string& path) {
    // Draws the window and its child widgets into a picture, which needs no window on the screen.
    // The answer is false when the file cannot be written.
    return m_impl->grab().save(Text(path), "PNG");
}

}  // namespace platform::shell
