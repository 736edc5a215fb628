/*
 * Shows the error report window and the progress window as modal Qt dialogs driven by the
 * callbacks in their specs. The report window gathers the user's choices, has the spec build the
 * text from them, and sends it until that succeeds or the user gives up; a header widget may be
 * borrowed from another layer for as long as the window lives. Without a display the report goes
 * to stderr and the progress window is skipped. A driver set by a test replaces the modal run with
 * one call that receives the laid-out window.
 */
#include "platform/ErrorReportDialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

#include "ShellQt.h"

namespace platform::shell {

namespace {

// The function-local static is built on first use, so a driver can be set at any point of
// start-up. An empty function means the normal modal run.
std::function<void(const TErrorReportDialogView&)>& Driver() {
    static std::function<void(const TErrorReportDialogView&)> driver;
    return driver;
}

// The header of another layer, given back without a parent when the window closes.
class THeaderLoan {
public:
    // A null header makes an empty loan, and the destructor then does nothing. The height is held
    // to at least one pixel.
    THeaderLoan(QWidget* header, QDialog& dialog, QVBoxLayout& layout, int height)
        : m_header(header), m_layout(layout) {
        if (header != nullptr) {
            header->setParent(&dialog);
            header->setFixedHeight(std::max(1, height));
            layout.insertWidget(0, header);
            header->show();
        }
    }
    THeaderLoan(const THeaderLoan&) = delete;
    THeaderLoan& operator=(const THeaderLoan&) = delete;
    ~THeaderLoan() {
        // The QPointer turns null if the owner deletes the header while the dialog is open, so a
        // dead widget is not touched here.
        if (!m_header.isNull()) {
            m_layout.removeWidget(m_header);
            m_header->hide();
            // Once detached, the header is no longer among the children that the dialog's
            // destructor deletes.
            m_header->setParent(nullptr);
        }
    }
    QWidget* Header() const { return m_header.data(); }

private:
    QPointer<QWidget> m_header;
    QVBoxLayout& m_layout;
};

}  // namespace

void SetErrorReportDialogDriverForTesting(
    std::function<void(const TErrorReportDialogView&)> driver) {
    Driver() = std::move(driver);
}

bool ShowErrorReportDialog(const TErrorReportDialogSpec& spec) {
    // A driver counts as a display, so a test builds the real window even offscreen. Otherwise
    // only the e-mail address is filled in, the other choices keep their defaults, and false says
    // that nothing was sent.
    if (!DialogsShown() && !Driver()) {
        TErrorReportChoices choices;
        choices.email = spec.email;
        if (spec.buildReport) {
            const std::string text = spec.buildReport(choices);
            std::fwrite(text.data(), 1, text.size(), stderr);
        }
        return false;
    }
    QDialog dialog;
    dialog.setWindowTitle(Text(spec.caption));
    // The header spans the window; the rest keeps the usual margins.
    auto* outer = new QVBoxLayout(&dialog);
    // Read before the outer margins are set to zero: the inner layout takes over the style's usual
    // values.
    const QMargins margins = outer->contentsMargins();
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(margins);
    outer->addLayout(layout);
    auto* heading = new QLabel(Text(spec.heading), &dialog);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    auto* message = new QLabel(Text(spec.message), &dialog);
    message->setWordWrap(true);
    layout->addWidget(message);
    auto* details = new QPlainTextEdit(&dialog);
    layout->addWidget(details);
    auto* systemBox = new QCheckBox(QStringLiteral("Include system information"), &dialog);
    systemBox->setChecked(true);
    layout->addWidget(systemBox);
    auto* stackBox = new QCheckBox(QStringLiteral("Include the error details"), &dialog);
    stackBox->setChecked(true);
    stackBox->setVisible(!spec.problemReport);
    layout->addWidget(stackBox);
    auto* contactBox =
        new QCheckBox(QStringLiteral("You may contact me at this address:"), &dialog);
    auto* emailEdit = new QLineEdit(Text(spec.email), &dialog);
    contactBox->setChecked(!spec.email.empty());
    // The toggled signal comes only on a change, so the first state of the field is set by hand.
    emailEdit->setEnabled(contactBox->isChecked());
    QObject::connect(contactBox, &QCheckBox::toggled, emailEdit, &QLineEdit::setEnabled);
    layout->addWidget(contactBox);
    layout->addWidget(emailEdit);
    auto* links = new QHBoxLayout();
    auto* privacy = new QPushButton(QStringLiteral("Privacy policy"), &dialog);
    auto* view = new QPushButton(QStringLiteral("View the report"), &dialog);
    privacy->setFlat(true);
    view->setFlat(true);
    links->addWidget(privacy);
    links->addWidget(view);
    links->addStretch();
    layout->addLayout(links);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* sendButton =
        buttons->addButton(QStringLiteral("Send"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Don't send"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    details->setFocus();

    // Reads the widgets anew at each call, so the report viewed is built from the same state that
    // Send would use at that moment.
    const auto choices = [&] {
        TErrorReportChoices c;
        c.description = Utf8(details->toPlainText());
        // With the box unticked the address is dropped even if the field holds text, and the check
        // for a valid address is then skipped too.
        c.email = contactBox->isChecked() ? Utf8(emailEdit->text().trimmed()) : std::string();
        c.systemInformation = systemBox->isChecked();
        // A hidden box stays ticked, so visibility is tested as well: a problem report never asks
        // for error details. This holds only while the dialog is on screen, as it is when a button
        // is clicked.
        c.errorDetails = stackBox->isVisible() && stackBox->isChecked();
        return c;
    };
    QObject::connect(privacy, &QPushButton::clicked, &dialog, [&] {
        if (spec.openUrl) {
            spec.openUrl(spec.privacyAddress);
        }
    });
    QObject::connect(view, &QPushButton::clicked, &dialog, [&] {
        QDialog report(&dialog);
        report.setWindowTitle(Text(spec.caption));
        auto* reportLayout = new QVBoxLayout(&report);
        auto* memo = new QPlainTextEdit(&report);
        memo->setReadOnly(true);
        memo->setPlainText(Text(spec.buildReport ? spec.buildReport(choices()) : std::string()));
        reportLayout->addWidget(memo);
        auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, &report);
        QObject::connect(ok, &QDialogButtonBox::accepted, &report, &QDialog::accept);
        reportLayout->addWidget(ok);
        report.resize(560, 420);
        report.exec();
    });
    bool sent = false;
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Tied to the button's click and not to the accepted signal of the box, so a refused input can
    // return and leave the dialog open with its text.
    QObject::connect(sendButton, &QPushButton::clicked, &dialog, [&] {
        const TErrorReportChoices c = choices();
        // Only a problem report must have a description; blanks and line breaks alone count as
        // empty.
        if (spec.problemReport && details->toPlainText().trimmed().isEmpty()) {
            QMessageBox::warning(
                &dialog, Text(spec.caption),
                QStringLiteral("An empty report cannot be sent: please describe the problem."));
            return;
        }
        if (!c.email.empty() && spec.validEmail && !spec.validEmail(c.email)) {
            QMessageBox::critical(&dialog, Text(spec.caption),
                                  QStringLiteral("Please enter a valid e-mail address."));
            return;
        }
        // An unticked box leaves the stored address as it was.
        if (contactBox->isChecked() && spec.storeEmail) {
            spec.storeEmail(c.email);
        }
        // Built once, before the loop: each retry sends the same text.
        const std::string text = spec.buildReport ? spec.buildReport(c) : std::string();
        for (;;) {
            // A missing send callback counts as a failed attempt and leads to the same question.
            if (spec.send && spec.send(text)) {
                QMessageBox::information(&dialog, Text(spec.caption),
                                         QStringLiteral("Thank you: the report was sent."));
                // The function returns this flag and not the dialog's own result code.
                sent = true;
                dialog.accept();
                return;
            }
            if (QMessageBox::question(&dialog, Text(spec.caption),
                                      QStringLiteral("The report could not be sent. Try again?")) !=
                QMessageBox::Yes) {
                dialog.reject();
                return;
            }
        }
    });
    heading->setVisible(spec.header == nullptr);
    // Declared after the dialog, so it is destroyed first: the header is handed back before the
    // dialog deletes its children. The heading above gives way when a header is there.
    const THeaderLoan loan(static_cast<QWidget*>(spec.header), dialog, *outer, spec.headerHeight);
    dialog.resize(520, 460);
    if (const auto driver = Driver()) {
        dialog.show();
        // The layout is worked out at once, since no event loop runs here to do it before the
        // positions are read.
        outer->activate();
        TErrorReportDialogView view;
        view.window = &dialog;
        view.windowWidth = dialog.width();
        view.heading = Utf8(heading->text());
        view.headingShown = heading->isVisible();
        if (QWidget* header = loan.Header()) {
            view.header = header;
            view.headerShown = header->isVisible();
            view.headerLeft = header->x();
            view.headerTop = header->y();
            view.headerWidth = header->width();
            view.headerHeight = header->height();
        }
        view.messageTop = message->y();
        driver(view);
        dialog.hide();
        // The driver has returned by now; a driven run reports false.
        return false;
    }
    dialog.exec();
    return sent;
}

// True means that the dialog was run, not that the work finished; false means that no callback was
// called and the caller has had no progress window.
bool RunProgressDialog(const TProgressDialogSpec& spec) {
    if (!DialogsShown()) {
        return false;
    }
    QDialog dialog;
    dialog.setWindowTitle(Text(spec.caption));
    // With only the title hint the window gets no close button, which leaves Cancel as the visible
    // way to stop.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(Text(spec.label), &dialog));
    auto* bar = new QProgressBar(&dialog);
    bar->setRange(0, 100);
    layout->addWidget(bar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, [&] {
        // Cancel passes the wish on and does not close the dialog; the timer closes it once done
        // reports true. Without a cancellable callback, cancelling is always allowed.
        if (!spec.cancellable || spec.cancellable()) {
            if (spec.cancel) {
                spec.cancel();
            }
        }
    });
    // The work is polled every 50 ms from the dialog's own event loop, so the callbacks run on the
    // UI thread.
    QTimer timer;
    timer.setInterval(50);
    QObject::connect(&timer, &QTimer::timeout, &dialog, [&] {
        // The bar never moves back.
        if (spec.percent && spec.percent() > bar->value()) {
            bar->setValue(spec.percent());
        }
        // Asked at each tick, because the work may enter or leave a stage that cannot be
        // cancelled.
        buttons->setEnabled(!spec.cancellable || spec.cancellable());
        if (spec.done && spec.done()) {
            dialog.accept();
        }
    });
    timer.start();
    dialog.resize(420, 120);
    dialog.exec();
    return true;
}

}  // namespace platform::shell
