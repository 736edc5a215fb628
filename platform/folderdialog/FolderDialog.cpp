/*
 * Shows a modal folder chooser built on Qt's own QFileDialog and reports its events through the
 * public callbacks. Execute creates the dialog on its stack, publishes pointers to it and its
 * extra widgets in Impl, connects the signals and blocks in exec until the user is done. The
 * setters store their value and also touch a widget while its pointer is set; several getters
 * prefer the live widget and fall back to the stored value. The pointers are cleared before
 * Execute returns, so calls made outside it work on stored state alone.
 */
#include "platform/FolderDialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace platform {
namespace {

// A function-local static, built on first use; the reference lets the setter replace the hook in
// place.
std::function<void(FolderDialog&)>& TestHook() {
    static std::function<void(FolderDialog&)> hook;
    return hook;
}

}  // namespace

// State that outlives a run, plus raw pointers into the running dialog. The pointers are null
// outside Execute, and the dialog owns the widgets they point to.
struct FolderDialog::Impl {
    FolderDialogOptions options;
    QFileDialog* dialog = nullptr;
    QLabel* status = nullptr;
    QAbstractButton* custom = nullptr;
    bool okEnabled = true;
    std::string status_text;
    // The check box state kept for after the dialog is gone. Accepting updates it; cancelling
    // leaves the previous value.
    bool checked = false;

    // Looks the button up in the dialog's button box, Open first and then Ok; null when there is
    // no box or neither button. It dereferences dialog, so the caller must check that one is open.
    QPushButton* OkButton() const {
        auto* box = dialog->findChild<QDialogButtonBox*>();
        return box != nullptr ? box->button(QDialogButtonBox::Open) != nullptr
                                    ? box->button(QDialogButtonBox::Open)
                                    : box->button(QDialogButtonBox::Ok)
                              : nullptr;
    }
};

FolderDialog::FolderDialog(FolderDialogOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    // Lets CustomButtonChecked answer before the first Execute.
    impl_->checked = impl_->options.customButtonChecked;
}

// Defined here because destroying the unique_ptr needs the complete Impl.
FolderDialog::~FolderDialog() = default;

// Writes to folder only on acceptance; after a cancel the caller's string is unchanged. This
// object must outlive the call, as the connected lambdas capture it.
bool FolderDialog::Execute(std::string& folder) {
    QFileDialog dialog(static_cast<QWidget*>(impl_->options.owner),
                       QString::fromUtf8(impl_->options.title.c_str()));
    // The native dialog would offer no Qt layout or button box, and the code below extends the one
    // and OkButton searches the other.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setFileMode(QFileDialog::Directory);
    impl_->dialog = &dialog;
    const QString start = QString::fromUtf8(impl_->options.startFolder.c_str());
    // The start folder wins over the root; with neither given, Qt picks the folder.
    if (!start.isEmpty()) {
        dialog.setDirectory(start);
    } else if (!impl_->options.rootFolder.empty()) {
        dialog.setDirectory(QString::fromUtf8(impl_->options.rootFolder.c_str()));
    }
    // The cast gives null if the dialog's layout is not a grid; the extra widgets are then still
    // created, but not placed in it.
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    impl_->status = new QLabel(&dialog);
    if (grid != nullptr) {
        grid->addWidget(impl_->status, grid->rowCount(), 0, 1, grid->columnCount());
    }
    if (impl_->options.customButton) {
        if (impl_->options.customButtonIsCheckBox) {
            auto* box = new QCheckBox(QString::fromUtf8(impl_->options.customButtonCaption.c_str()),
                                      &dialog);
            box->setChecked(impl_->options.customButtonChecked);
            impl_->custom = box;
        } else {
            impl_->custom = new QPushButton(
                QString::fromUtf8(impl_->options.customButtonCaption.c_str()), &dialog);
        }
        impl_->custom->setFixedSize(impl_->options.customButtonWidth, 23);
        impl_->custom->setEnabled(impl_->options.customButtonEnabled);
        if (grid != nullptr) {
            // rowCount now includes the status line, so the button lands in a new row below it.
            grid->addWidget(impl_->custom, grid->rowCount(), 0);
        }
        QObject::connect(impl_->custom, &QAbstractButton::clicked, [this] {
            if (onCustomButtonClick) {
                onCustomButtonClick(*this);
            }
        });
    }
    const QString root = QString::fromUtf8(impl_->options.rootFolder.c_str());
    // The slash added to both sides makes the match stop at a whole folder name. With root "/a/b",
    // entering "/a/b" or "/a/b/c" passes, while "/a/bc" becomes "/a/bc/", does not start with
    // "/a/b/" and is sent back.
    QObject::connect(&dialog, &QFileDialog::directoryEntered, [&dialog, root](const QString& dir) {
        // Above the root the dialog goes back to it.
        if (!root.isEmpty() && !(dir + QLatin1Char('/')).startsWith(root + QLatin1Char('/'))) {
            dialog.setDirectory(root);
        }
    });
    QObject::connect(&dialog, &QFileDialog::currentChanged, [this](const QString& path) {
        if (onSelectionChanged) {
            onSelectionChanged(*this, path.toStdString());
        }
    });
    QObject::connect(&dialog, &QDialog::accepted, [this] {
        // Read while the box still exists, and before onAccept, so that the callback and later
        // callers see the same state.
        if (impl_->custom != nullptr && impl_->options.customButtonIsCheckBox) {
            impl_->checked = impl_->custom->isChecked();
        }
        if (onAccept) {
            onAccept(*this);
        }
    });
    // A zero timer fires once exec runs its event loop, so onInitialized and then the test hook
    // find the dialog open. The dialog is the timer's context, so nothing fires after it is
    // destroyed.
    QTimer::singleShot(0, &dialog, [this] {
        if (onInitialized) {
            onInitialized(*this);
        }
        // Works on a copy, so a hook that installs another one does not destroy itself while
        // running.
        if (std::function<void(FolderDialog&)> hook = TestHook()) {
            hook(*this);
        }
    });
    // An accepted dialog without a selection counts as cancelled.
    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (accepted) {
        folder = dialog.selectedFiles().first().toStdString();
    }
    // The dialog is destroyed on return, so the pointers must go first.
    impl_->dialog = nullptr;
    impl_->status = nullptr;
    impl_->custom = nullptr;
    return accepted;
}

void FolderDialog::SetStatusText(const std::string& text) {
    impl_->status_text = text;
    if (impl_->status != nullptr) {
        impl_->status->setText(QString::fromUtf8(text.c_str()));
    }
}

std::string FolderDialog::StatusText() const {
    return impl_->status_text;
}

// The button is looked up on each call, because Impl holds no pointer to it.
void FolderDialog::SetOkEnabled(bool enabled) {
    impl_->okEnabled = enabled;
    if (impl_->dialog != nullptr) {
        if (QPushButton* ok = impl_->OkButton()) {
            ok->setEnabled(enabled);
        }
    }
}

bool FolderDialog::OkEnabled() const {
    return impl_->okEnabled;
}

void FolderDialog::SetCustomButtonEnabled(bool enabled) {
    impl_->options.customButtonEnabled = enabled;
    if (impl_->custom != nullptr) {
        impl_->custom->setEnabled(enabled);
    }
}

void FolderDialog::SetCustomButtonCaption(const std::string& caption) {
    impl_->options.customButtonCaption = caption;
    if (impl_->custom != nullptr) {
        impl_->custom->setText(QString::fromUtf8(caption.c_str()));
    }
}

bool FolderDialog::CustomButtonEnabled() const {
    return impl_->custom != nullptr ? impl_->custom->isEnabled()
                                    : impl_->options.customButtonEnabled;
}

// A live check box answers for itself. For a push button, or with no dialog open, the remembered
// value is returned.
bool FolderDialog::CustomButtonChecked() const {
    return impl_->custom != nullptr && impl_->options.customButtonIsCheckBox
               ? impl_->custom->isChecked()
               : impl_->checked;
}

std::int32_t FolderDialog::CustomButtonWidth() const {
    return impl_->custom != nullptr ? impl_->custom->width() : impl_->options.customButtonWidth;
}

void* FolderDialog::NativeDialog() const {
    return impl_->dialog;
}

// Enters the folder and also selects it, so that a following accept returns this folder.
void FolderDialog::SelectForTesting(const std::string& folder) {
    if (impl_->dialog != nullptr) {
        impl_->dialog->setDirectory(QString::fromUtf8(folder.c_str()));
        impl_->dialog->selectFile(QString::fromUtf8(folder.c_str()));
        // As the view reports a selection once its folder model has loaded.
        if (onSelectionChanged) {
            onSelectionChanged(*this, folder);
        }
    }
}

void FolderDialog::ClickCustomButtonForTesting() {
    if (impl_->custom != nullptr) {
        impl_->custom->click();
    }
}

void FolderDialog::AcceptForTesting() {
    if (impl_->dialog != nullptr) {
        // QFileDialog makes accept protected, while QDialog has it public. The call is virtual, so
        // the file dialog's own version still runs.
        static_cast<QDialog*>(impl_->dialog)->accept();
    }
}

void FolderDialog::RejectForTesting() {
    if (impl_->dialog != nullptr) {
        impl_->dialog->reject();
    }
}

// The hook stays for later dialogs until it is replaced; an empty function removes it.
void SetFolderDialogTestHook(std::function<void(FolderDialog&)> hook) {
    TestHook() = std::move(hook);
}

}  // namespace platform
