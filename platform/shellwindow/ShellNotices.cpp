#include "platform/ShellNotices.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QGuiApplication>
#include <QMessageBox>
#include <QObject>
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

TMessageHook g_messageHook;

}  // namespace

void SetMessageHookForTesting(TMessageHook hook) {
    g_messageHook = std::move(hook);
}

std::int32_t ShowMessageWithCheckBox(const std::string& caption, const std::string& text,
                                     TBoxKind kind, const std::string& checkCaption, bool& checked) {
    if (g_messageHook) {
        TMessageRequest request{caption, text, kind, checkCaption, checked, std::string(), TPicture()};
        const std::int32_t answer = g_messageHook(request);
        checked = request.checked;
        return answer;
    }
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
    if (!checkCaption.empty()) {
        check = new QCheckBox(Text(checkCaption), &box);
        check->setChecked(checked);
        box.setCheckBox(check);
    }
    const int result = box.exec();
    if (check != nullptr) {
        checked = check->isChecked();
    }
    return result == QMessageBox::Ok || result == QMessageBox::Retry || result == QMessageBox::Yes ? 1 : 0;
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
        icon->setPixmap(dialog.style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
        icon->setAlignment(Qt::AlignTop);
        row->addWidget(icon);
    }
    auto* text = new QLabel(Text(request.text), &dialog);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    layout->addLayout(row);
    const QPixmap picture = PixmapOf(request.picture);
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
    if (box != nullptr) {
        request.checked = box->isChecked();
    }
}

}  // namespace

TMinimizedToTrayFrm::TMinimizedToTrayFrm(std::string caption, std::string text, TPicture picture) {
    m_request.caption = std::move(caption);
    m_request.text = std::move(text);
    m_request.checkCaption = "Do not show this message again";
    m_request.form = "TMinimizedToTrayFrm";
    m_request.picture = std::move(picture);
}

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

TDeskbandActivationForm::TDeskbandActivationForm(std::string caption, std::string text, TPicture picture) {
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
    if (!DialogsShown()) {
        std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
        return;
    }
    ShowNotice(request, false);
}

bool IsApplicationActive() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr &&
           QGuiApplication::applicationState() == Qt::ApplicationActive;
}

class TActivationWatch::Impl : public QObject {};

TActivationWatch::TActivationWatch(std::function<void(bool)> changed) : m_impl(std::make_unique<Impl>()) {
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
        if (QCoreApplication::instance() == nullptr) {
            return;
        }
        m_fd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (m_fd < 0) {
            return;
        }
        if (!Arm()) {
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier, &QSocketNotifier::activated, [this] { Readable(); });
    }
    ~Impl() {
        delete m_notifier;
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }

    // A timer far in the future that the kernel cancels when the clock is set.
    bool Arm() {
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        itimerspec spec {};
        spec.it_value.tv_sec = now.tv_sec + static_cast<time_t>(100) * 365 * 86400;
        return ::timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) == 0;
    }

    void Readable() {
        std::uint64_t expirations = 0;
        const ssize_t read = ::read(m_fd, &expirations, sizeof(expirations));
        const bool changed = read < 0 && errno == ECANCELED;
        if (read < 0 && !changed) {
            return;  // nothing to read yet
        }
        // Cancelled by a clock change (or, a century on, expired): armed again.
        Arm();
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
