/*
 * Runs a modal save dialog on Qt's own QFileDialog and returns the chosen path. RunSaveFileDialog
 * turns the options into dialog settings, with FilterText building each filter entry, then blocks
 * in exec. The one state kept between calls is the test hook, which a zero timer calls once the
 * dialog's event loop runs.
 */
#include "platform/SaveFileDialog.h"

#include <QFileDialog>
#include <QStringList>
#include <QTimer>

namespace platform {
namespace {

std::function<void(void*)>& TestHook() {
    static std::function<void(void*)> hook;
    return hook;
}

// "Caption (*.txt *.text)" as the dialog's filter list reads it.
QString FilterText(const std::pair<std::string, std::string>& filter) {
    // "*.txt;*.text" becomes "*.txt *.text". Empty pieces, as from a trailing ";", are dropped,
    // and if nothing is left the filter matches every file.
    QStringList patterns = QString::fromUtf8(filter.second.c_str()).split(QLatin1Char(';'));
    patterns.removeAll(QString());
    if (patterns.isEmpty()) {
        patterns << QStringLiteral("*");
    }
    return QString::fromUtf8(filter.first.c_str()) + QStringLiteral(" (") +
           patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

}  // namespace

void SetSaveFileDialogTestHook(std::function<void(void*)> hook) {
    TestHook() = std::move(hook);
}

// path is written only when the result is true.
bool RunSaveFileDialog(const SaveFileDialogOptions& options, std::string& path) {
    QFileDialog dialog(static_cast<QWidget*>(options.owner),
                       QString::fromUtf8(options.title.c_str()));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // Qt's option is the negative one, hence the inversion.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.overwritePrompt);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const auto& filter : options.filters) {
        filters << FilterText(filter);
    }
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.front());
    }
    if (!options.startFolder.empty()) {
        dialog.setDirectory(QString::fromUtf8(options.startFolder.c_str()));
    }
    // Comes after the folder is set, because a bare name is taken relative to the dialog's current
    // folder.
    if (!options.fileName.empty()) {
        dialog.selectFile(QString::fromUtf8(options.fileName.c_str()));
    }
    if (TestHook()) {
        QTimer::singleShot(0, &dialog, [&dialog] {
            // Tested again, since the hook may have been cleared between starting the timer and
            // its firing.
            if (TestHook()) {
                TestHook()(&dialog);
            }
        });
    }
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    const QStringList chosen = dialog.selectedFiles();
    // Acceptance without a usable name is treated as a cancel.
    if (chosen.isEmpty() || chosen.front().isEmpty()) {
        return false;
    }
    path = chosen.front().toStdString();
    return true;
}

}  // namespace platform
