/*
 * Shows message boxes and notices, and watches for changes of application focus and of the system
 * clock. Each message takes the same path: a test hook, if set, answers first; without a display a
 * fallback result is returned; otherwise a modal Qt dialog runs and its outcome is turned into the
 * caller's codes. The hook receives a request it may change, which is how a tick in the
 * do-not-show box comes back. The two watches tie a callback to an object's lifetime and stay
 * silent when there is no application.
 */
#include "platform/ShellNotices.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QObject>
#include <QScreen>
#include <QSocketNotifier>
#include <QStyle>
#include <QVBoxLayout>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "ShellQt.h"

namespace platform::shell {

namespace {

// Empty outside tests. It is asked before the display check, so it works without an application.
TMessageHook g_messageHook;

}  // namespace

void SetMessageHookForTesting(TMessageHook hook) {
    g_messageHook = std::move(hook);
}

namespace {

// One row ties a caller's button flag to the Qt button and to the result returned for it. The
// table is read both ways: flags to buttons before the dialog, the pressed button to a result
// after it. Qt has no plain All button, so Apply stands for it.
struct DialogButton {
    std::uint32_t bit;
    QMessageBox::StandardButton button;
    std::int32_t result;
};
// In the order the buttons stand in the dialog.
constexpr DialogButton kDialogButtons[] = {
    {kDlgYes, QMessageBox::Yes, kResultYes},
    {kDlgNo, QMessageBox::No, kResultNo},
    {kDlgOK, QMessageBox::Ok, kResultOk},
    {kDlgCancel, QMessageBox::Cancel, kResultCancel},
    {kDlgAbort, QMessageBox::Abort, kResultAbort},
    {kDlgRetry, QMessageBox::Retry, kResultRetry},
    {kDlgIgnore, QMessageBox::Ignore, kResultIgnore},
    {kDlgAll, QMessageBox::Apply, kResultAll},
    {kDlgNoToAll, QMessageBox::NoToAll, kResultNoToAll},
    {kDlgYesToAll, QMessageBox::YesToAll, kResultYesToAll},
    {kDlgHelp, QMessageBox::Help, kResultNone},
};

std::string DialogCaption(TDialogType type) {
    switch (type) {
        case TDialogType::kWarning:
            return "Warning";
        case TDialogType::kError:
            return "Error";
        case TDialogType::kInformation:
            return "Information";
        case TDialogType::kConfirmation:
            return "Confirm";
        case TDialogType::kCustom:
            break;
    }
    // A custom dialog has no caption of its own and takes the application's name.
    return QCoreApplication::applicationName().toStdString();
}

// The answer when nobody can be asked: Cancel if offered, else No, else OK. For example, Yes with
// No gives kResultNo, and Yes, No and Cancel give kResultCancel.
std::int32_t CautiousResult(std::uint32_t buttons) {
    for (const std::uint32_t bit : {kDlgCancel, kDlgNo, kDlgOK}) {
        if ((buttons & bit) != 0) {
            for (const DialogButton& b : kDialogButtons) {
                if (b.bit == bit) {
                    return b.result;
                }
            }
        }
    }
    // None of the three was offered, so the first table row that matches decides: Abort, Retry and
    // Ignore give kResultAbort. Flags outside the table end in kResultNone.
    for (const DialogButton& b : kDialogButtons) {
        if ((buttons & b.bit) != 0) {
            return b.result;
        }
    }
    return kResultNone;
}

}  // namespace

// Each coordinate is settled on its own: zero or more is used as it stands, a negative one centres
// that axis. A dialog 400 wide on a screen starting at 0 and 1920 wide gets x = (1920 - 400) / 2 =
// 760.
void MessageDialogPosition(std::int32_t left, std::int32_t top, std::int32_t width,
                           std::int32_t height, std::int32_t screenLeft, std::int32_t screenTop,
                           std::int32_t screenWidth, std::int32_t screenHeight, std::int32_t& x,
                           std::int32_t& y) {
    x = left >= 0 ? left : screenLeft + (screenWidth - width) / 2;
    y = top >= 0 ? top : screenTop + (screenHeight - height) / 2;
}

// Note the order of the last two arguments: top comes before left, while MessageDialogPosition
// takes left first.
std::int32_t ShowMessageDialogAt(const std::string& text, TDialogType type, std::uint32_t buttons,
                                 void* parent, std::int32_t helpContext, std::int32_t top,
                                 std::int32_t left) {
    // With no flags the box would have no button asked for, so OK is put in before the hook, the
    // fallback or the dialog sees the set.
    if (buttons == 0) {
        buttons = kDlgOK;
    }
    TMessageRequest request;
    request.caption = DialogCaption(type);
    request.text = text;
    // The request has fewer kinds than there are dialog types: warnings and custom dialogs reach
    // the hook as information.
    request.kind = type == TDialogType::kError          ? TBoxKind::kError
                   : type == TDialogType::kConfirmation ? TBoxKind::kQuestion
                                                        : TBoxKind::kInformation;
    request.buttons = buttons;
    request.helpContext = helpContext;
    if (g_messageHook) {
        // The raw arguments are passed on: a negative value here still means centred.
        request.x = left;
        request.y = top;
        return g_messageHook(request);
    }
    if (!DialogsShown()) {
        std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), text.c_str());
        return CautiousResult(buttons);
    }
    QMessageBox box(static_cast<QWidget*>(parent));
    box.setWindowTitle(Text(request.caption));
    box.setText(Text(text));
    switch (type) {
        case TDialogType::kWarning:
            box.setIcon(QMessageBox::Warning);
            break;
        case TDialogType::kError:
            box.setIcon(QMessageBox::Critical);
            break;
        case TDialogType::kInformation:
            box.setIcon(QMessageBox::Information);
            break;
        case TDialogType::kConfirmation:
            box.setIcon(QMessageBox::Question);
            break;
        case TDialogType::kCustom:
            break;
    }
    // Flags that are not in the table add no button.
    QMessageBox::StandardButtons standard;
    for (const DialogButton& b : kDialogButtons) {
        if ((buttons & b.bit) != 0) {
            standard |= b.button;
        }
    }
    box.setStandardButtons(standard);
    // The box is not shown yet, so its size must be settled here for the centring below to use
    // real numbers.
    box.adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // The available area leaves out space reserved by panels and docks, so its left and top
        // need not be 0.
        const QRect area = screen->availableGeometry();
        std::int32_t x = 0;
        std::int32_t y = 0;
        MessageDialogPosition(left, top, box.width(), box.height(), area.left(), area.top(),
                              area.width(), area.height(), x, y);
        box.move(x, y);
    }
    const int chosen = box.exec();
    // A box run with standard buttons returns the value of the button pressed, which is looked up
    // among those asked for. Anything else falls through to Cancel, even if no Cancel button was
    // offered.
    for (const DialogButton& b : kDialogButtons) {
        if (chosen == b.button && (buttons & b.bit) != 0) {
            return b.result;
        }
    }
    return kResultCancel;
}

std::int32_t ShowMessageDialog(const std::string& text, TDialogType type, std::uint32_t buttons,
                               void* parent, std::int32_t helpContext) {
    // Both coordinates negative: centred on the primary screen.
    return ShowMessageDialogAt(text, type, buttons, parent, helpContext, -1, -1);
}

std::int32_t ShowMessageWithCheckBox(const std::string& caption, const std::string& text,
                                     TBoxKind kind, const std::string& checkCaption,
                                     bool& checked) {
    if (g_messageHook) {
        // The fields are filled by position, so this list must follow the order in which
        // TMessageRequest declares them.
        TMessageRequest request{
            caption, text, kind, checkCaption, checked, std::string(), TPicture(), 0, 0, 0, 0};
        const std::int32_t answer = g_messageHook(request);
        // The hook changes the request, not the caller's variable, so the tick is copied back.
        checked = request.checked;
        return answer;
    }
    // The check state stays as the caller passed it, and the answer is 0 where the user had a
    // choice.
    if (!DialogsShown()) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return kind == TBoxKind::kRetryCancel || kind == TBoxKind::kQuestion ? 0 : 1;
    }
    QMessageBox box;
    box.setWindowTitle(Text(caption));
    box.setText(Text(text));
    switch (kind) {
        case TBoxKind::kError:
            box.setIcon(QMessageBox::Critical);
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case TBoxKind::kRetryCancel:
            box.setIcon(QMessageBox::Critical);
            box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
            break;
        case TBoxKind::kInformation:
            box.setIcon(QMessageBox::Information);
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case TBoxKind::kQuestion:
            box.setIcon(QMessageBox::Question);
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
    }
    QCheckBox* check = nullptr;
    // Without a caption there is no check box, and checked keeps its value.
    if (!checkCaption.empty()) {
        check = new QCheckBox(Text(checkCaption), &box);
        check->setChecked(checked);
        box.setCheckBox(check);
    }
    const int result = box.exec();
    // The tick is taken over whichever button was pressed, Cancel or No included.
    if (check != nullptr) {
        checked = check->isChecked();
    }
    return result == QMessageBox::Ok || result == QMessageBox::Retry || result == QMessageBox::Yes
               ? 1
               : 0;
}

namespace {

// A notice: the information icon (when asked) beside the text, the picture under them, the
// do-not-show-again box when it has a caption, and OK.
void ShowNotice(TMessageRequest& request, bool withIcon) {
    QDialog dialog;
    dialog.setWindowTitle(Text(request.caption));
    auto* layout = new QVBoxLayout(&dialog);
    auto* row = new QHBoxLayout();
    if (withIcon) {
        auto* icon = new QLabel(&dialog);
        icon->setPixmap(
            dialog.style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
        icon->setAlignment(Qt::AlignTop);
        row->addWidget(icon);
    }
    auto* text = new QLabel(Text(request.text), &dialog);
    text->setWordWrap(true);
    // The stretch gives spare width to the text; the icon keeps its own size.
    row->addWidget(text, 1);
    layout->addLayout(row);
    const QPixmap picture = PixmapOf(request.picture);
    // An empty picture, or one with too few pixels, comes back as a null pixmap and leaves no gap
    // in the layout.
    if (!picture.isNull()) {
        auto* image = new QLabel(&dialog);
        image->setPixmap(picture);
        image->setAlignment(Qt::AlignCenter);
        layout->addWidget(image);
    }
    QCheckBox* box = nullptr;
    if (!request.checkCaption.empty()) {
        box = new QCheckBox(Text(request.checkCaption), &dialog);
        box->setChecked(request.checked);
        layout->addWidget(box);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog.exec();
    // Read after the dialog has closed, however it was closed, and written into the request for
    // the caller.
    if (box != nullptr) {
        request.checked = box->isChecked();
    }
}

}  // namespace

// Fills a template request once; Ask works on copies of it, so the notice can be shown again.
TMinimizedToTrayFrm::TMinimizedToTrayFrm(std::string caption, std::string text, TPicture picture) {
    m_request.caption = std::move(caption);
    m_request.text = std::move(text);
    m_request.checkCaption = "Do not show this message again";
    m_request.form = "TMinimizedToTrayFrm";
    m_request.picture = std::move(picture);
}

// Takes the stored do-not-show choice and returns the new one. When no dialog can be shown, the
// choice comes back unchanged.
bool TMinimizedToTrayFrm::Ask(bool dontShowAgain) {
    TMessageRequest request = m_request;
    request.checked = dontShowAgain;
    if (g_messageHook) {
        g_messageHook(request);
        return request.checked;
    }
    if (!DialogsShown()) {
        return dontShowAgain;
    }
    ShowNotice(request, true);
    return request.checked;
}

// No check caption is set, so ShowNotice makes no do-not-show box for this form.
TDeskbandActivationForm::TDeskbandActivationForm(std::string caption, std::string text,
                                                 TPicture picture) {
    m_request.caption = std::move(caption);
    m_request.text = std::move(text);
    m_request.form = "TDeskbandActivationForm";
    m_request.picture = std::move(picture);
}

void TDeskbandActivationForm::ShowModal() {
    TMessageRequest request = m_request;
    if (g_messageHook) {
        g_messageHook(request);
        return;
    }
    // The text still reaches stderr here, while the tray notice is skipped without output.
    if (!DialogsShown()) {
        std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
        return;
    }
    ShowNotice(request, false);
}

// The application state belongs to a GUI application, so a missing or plain core application
// simply counts as inactive.
bool IsApplicationActive() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr &&
           QGuiApplication::applicationState() == Qt::ApplicationActive;
}

// Holds nothing: it is the context object of the connection. Qt drops the connection when it is
// destroyed, so the callback stops with the watch.
class TActivationWatch::Impl : public QObject {};

TActivationWatch::TActivationWatch(std::function<void(bool)> changed)
    : m_impl(std::make_unique<Impl>()) {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr) {
        return;
    }
    QObject::connect(app, &QGuiApplication::applicationStateChanged, m_impl.get(),
                     [changed = std::move(changed)](Qt::ApplicationState state) {
                         changed(state == Qt::ApplicationActive);
                     });
}

TActivationWatch::~TActivationWatch() = default;

class TSystemTimeWatch::Impl {
public:
    explicit Impl(std::function<void()> changed) : m_changed(std::move(changed)) {
        // The notifier works through the event loop of an application; without one the descriptor
        // stays at -1 and Watching gives false.
        if (QCoreApplication::instance() == nullptr) {
            return;
        }
        m_fd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (m_fd < 0) {
            return;
        }
        if (!Arm()) {
            ::close(m_fd);
            // Back to -1, so the destructor does not close the descriptor a second time and
            // Watching tells the truth.
            m_fd = -1;
            return;
        }
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier, &QSocketNotifier::activated, [this] { Readable(); });
    }
    ~Impl() {
        // The notifier goes first: it must not go on watching a closed descriptor.
        delete m_notifier;
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }

    // A timer far in the future that the kernel cancels when the clock is set.
    bool Arm() {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        itimerspec spec{};
        // The cast comes first on purpose: 100 * 365 * 86400 is 3153600000, more than a 32-bit int
        // can hold.
        spec.it_value.tv_sec = now.tv_sec + static_cast<time_t>(100) * 365 * 86400;
        // Cancelling on a clock change works only for an absolute timer on the real-time clock, so
        // both flags and the clock chosen at creation belong together.
        return ::timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec,
                                 nullptr) == 0;
    }

    void Readable() {
        std::uint64_t expirations = 0;
        const ssize_t read = ::read(m_fd, &expirations, sizeof(expirations));
        // A read from the cancelled timer fails with ECANCELED, and that is the notice of a clock
        // change. A successful read means that the timer expired.
        const bool changed = read < 0 && errno == ECANCELED;
        if (read < 0 && !changed) {
            return;  // nothing to read yet
        }
        // Cancelled by a clock change (or, a century on, expired): armed again.
        Arm();
        // The timer is armed before the callback runs, so a further change made meanwhile is not
        // missed. A plain expiry is not reported.
        if (changed && m_changed) {
            m_changed();
        }
    }

    std::function<void()> m_changed;
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
};

TSystemTimeWatch::TSystemTimeWatch(std::function<void()> changed)
    : m_impl(std::make_unique<Impl>(std::move(changed))) {}

TSystemTimeWatch::~TSystemTimeWatch() = default;

bool TSystemTimeWatch::Watching() const {
    return m_impl->m_fd >= 0;
}

}  // namespace platform::shell
