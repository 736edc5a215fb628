// The index status window of the shell. UI thread only.
#include "platform/ShellWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <deque>

#include "ShellQt.h"
#include "gui/Screen.h"
#include "platform/MainLoop.h"

namespace platform::shell {

// ---- The index status window ------------------------------------------------------------------

namespace {

// The window's head: the status text and the buttons, or a header of another layer laid under
// the buttons across the whole head.
class THeaderArea : public QWidget {
public:
    explicit THeaderArea(QWidget* parent) : QWidget(parent) {}
    // Turns null by itself if the other layer deletes the header first, so each use tests it.
    QPointer<QWidget> header;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // The header is not in a layout, so it has to be resized by hand to keep filling the head.
        if (!header.isNull()) {
            header->setGeometry(rect());
        }
    }
};

}  // namespace

class TStatusWindow::Impl : public QWidget {
public:
    explicit Impl(TStatusWindow& owner) : m_owner(owner) {
        setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
        auto* layout = new QVBoxLayout(this);
        m_layout = layout;
        m_headerArea = new THeaderArea(this);
        auto* header = new QHBoxLayout(m_headerArea);
        m_headerRow = header;
        m_status = new QLabel(this);
        m_status->setWordWrap(true);
        // Status text is shown literally: markup characters in it are not read as formatting.
        m_status->setTextFormat(Qt::PlainText);
        QFont bold = m_status->font();
        bold.setBold(true);
        m_status->setFont(bold);
        header->addWidget(m_status, 1);
        auto* buttons = new QVBoxLayout();
        m_hide = new QPushButton("Hide", this);
        m_details = new QPushButton(this);
        buttons->addWidget(m_hide);
        buttons->addWidget(m_details);
        buttons->addStretch(1);
        header->addLayout(buttons);
        layout->addWidget(m_headerArea);
        m_panel = new QWidget(this);
        auto* panel = new QVBoxLayout(m_panel);
        panel->setContentsMargins(0, 0, 0, 0);
        m_log = new QPlainTextEdit(m_panel);
        m_log->setReadOnly(true);
        m_log->setLineWrapMode(QPlainTextEdit::NoWrap);
        // The view drops its oldest lines at the same limit that AppendLine keeps for m_lines.
        m_log->setMaximumBlockCount(static_cast<int>(kMaxLines));
        m_counts = new QLabel(m_panel);
        panel->addWidget(m_log, 1);
        panel->addWidget(m_counts);
        layout->addWidget(m_panel, 1);
        QObject::connect(m_hide, &QPushButton::clicked, [this] { AskHide(); });
        // Asks whether the panel would be visible inside this window. Plain visibility is false
        // while the whole window is hidden, and the toggle would then go wrong.
        QObject::connect(m_details, &QPushButton::clicked,
                         [this] { SetDetails(!m_panel->isVisibleTo(this)); });
        // Comes last because it uses the panel and the button made above. Folding does not call
        // the owner's onDetailsShown, so nothing reaches the owner while it is still being built.
        SetDetails(false);
    }
    // Folded, the height is fixed at 130; unfolded, it is at least 404 and free to grow. The
    // button's caption names the next action.
    void SetDetails(bool shown) {
        m_panel->setVisible(shown);
        m_details->setText(shown ? "<< Details" : "Details >>");
        if (shown) {
            setMinimumHeight(404);
            // The limit of 130 from the folded state must go before the resize, or it would hold
            // the height down.
            setMaximumHeight(QWIDGETSIZE_MAX);
            // Only enlarges: a folded window 700 wide and 130 high becomes 700 by 404.
            resize(std::max(width(), 485), std::max(height(), 404));
            if (m_owner.onDetailsShown) {
                m_owner.onDetailsShown();
            }
        } else {
            setMinimumHeight(130);
            setMaximumHeight(130);
        }
        setMinimumWidth(485);
    }
    // With onHide set, the owner decides what happens, hiding included; otherwise the window hides
    // itself.
    void AskHide() {
        if (m_owner.onHide) {
            m_owner.onHide();
        } else {
            hide();
        }
    }
    void closeEvent(QCloseEvent* event) override {
        // The close is refused, so the title bar's close button acts just like Hide and the window
        // can be shown again.
        event->ignore();
        AskHide();
    }

    ~Impl() override {
        // The header belongs to its layer, which deletes it: give it back first.
        if (!m_headerArea->header.isNull()) {
            m_headerArea->header->hide();
            m_headerArea->header->setParent(nullptr);
        }
    }
    // Lays the header under the buttons in the head area and takes the status label out of view.
    // The layer keeps ownership; the destructor detaches the header.
    void PlaceHeader(QWidget* widget, int height) {
        m_headerArea->header = widget;
        widget->setParent(m_headerArea);
        widget->setGeometry(m_headerArea->rect());
        widget->lower();
        // Changing the parent hides a widget, so it has to be shown again.
        widget->show();
        // The label is hidden, not removed: SetStatusText still fills it and StatusText still
        // reads it.
        m_status->hide();
        m_headerArea->setFixedHeight(height);
        m_headerRow->setContentsMargins(0, 5, 5, 0);
        // The stretch takes the place of the hidden label and pushes the buttons to the right
        // edge.
        m_headerRow->insertStretch(0, 1);
        const QMargins margins = m_layout->contentsMargins();
        // Without side and top margins the header reaches the window's edges; the bottom margin
        // stays for the details.
        m_layout->setContentsMargins(0, 0, 0, margins.bottom());
        // Folded (no details), the window is taller than its head: the head stays at the top.
        m_layout->setAlignment(m_headerArea, Qt::AlignTop);
        m_hide->raise();
        m_details->raise();
        // Settles the geometry now, so sizes are right even before the window is first shown.
        m_layout->activate();
    }

    TStatusWindow& m_owner;
    QVBoxLayout* m_layout = nullptr;
    THeaderArea* m_headerArea = nullptr;
    QHBoxLayout* m_headerRow = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_hide = nullptr;
    QPushButton* m_details = nullptr;
    QWidget* m_panel = nullptr;
    QPlainTextEdit* m_log = nullptr;
    QLabel* m_counts = nullptr;
    // The lines as they were given, kept beside the log view so that Lines need not read them back
    // from the widget.
    std::deque<std::string> m_lines;
};

TStatusWindow::TStatusWindow() : m_impl(std::make_unique<Impl>(*this)) {}

TStatusWindow::~TStatusWindow() = default;

void TStatusWindow::SetTitle(const std::string& title) {
    m_impl->setWindowTitle(Text(title));
}

void TStatusWindow::SetHeader(void* nativeWidget, std::int32_t height) {
    // A null header leaves the text head in place.
    if (nativeWidget != nullptr) {
        m_impl->PlaceHeader(static_cast<QWidget*>(nativeWidget), height);
    }
}

void* TStatusWindow::NativeWidget() const {
    // The cast to QWidget* must come before the pointer becomes void*: whoever receives it can
    // then cast back to QWidget* and get the right address.
    return static_cast<QWidget*>(m_impl.get());
}

void TStatusWindow::SetStatusText(const std::string& text) {
    m_impl->m_status->setText(Text(text));
}

std::string TStatusWindow::StatusText() const {
    return Utf8(m_impl->m_status->text());
}

void TStatusWindow::AppendLine(const std::string& line) {
    // Makes room before adding, so the list never exceeds kMaxLines. This has to stay in step with
    // the view's own limit.
    if (m_impl->m_lines.size() >= kMaxLines) {
        m_impl->m_lines.pop_front();
    }
    m_impl->m_lines.push_back(line);
    m_impl->m_log->appendPlainText(Text(line));
}

void TStatusWindow::ClearLines() {
    m_impl->m_lines.clear();
    m_impl->m_log->clear();
}

std::vector<std::string> TStatusWindow::Lines() const {
    return std::vector<std::string>(m_impl->m_lines.begin(), m_impl->m_lines.end());
}

void TStatusWindow::SetCounts(const std::string& text, const std::string& hint) {
    m_impl->m_counts->setText(Text(text));
    m_impl->m_counts->setToolTip(Text(hint));
}

std::string TStatusWindow::CountsText() const {
    return Utf8(m_impl->m_counts->text());
}

void TStatusWindow::SetDetailsShown(bool shown) {
    m_impl->SetDetails(shown);
}

bool TStatusWindow::DetailsShown() const {
    // Reports the panel's own state, so it is right even while the window is hidden.
    return m_impl->m_panel->isVisibleTo(m_impl.get());
}

void TStatusWindow::Show() {
    m_impl->show();
    // A window that is already open is brought to the front.
    m_impl->raise();
}

// Hides directly, without asking onHide, so an owner can call it from that callback without a
// loop.
void TStatusWindow::Hide() {
    m_impl->hide();
}

bool TStatusWindow::IsShown() const {
    return m_impl->isVisible();
}

// Goes through the real button, so the path is the user's own: onHide if set, otherwise hiding. A
// disabled button would not react.
void TStatusWindow::ClickHide() {
    m_impl->m_hide->click();
}

void TStatusWindow::ClickDetails() {
    m_impl->m_details->click();
}

}  // namespace platform::shell
