#include "gui/PopupMenu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include <utility>

namespace gui {
namespace {

TPopupTracker& Tracker() {
    static TPopupTracker tracker;
    return tracker;
}

QClipboard* Clipboard() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return nullptr;
    }
    return QGuiApplication::clipboard();
}

}  // namespace

void SetPopupTrackerForTesting(TPopupTracker tracker) {
    Tracker() = std::move(tracker);
}

std::int32_t TrackPopupMenu(const std::vector<TPopupEntry>& entries, TPoint screenPoint) {
    if (Tracker()) {
        return Tracker()(entries, screenPoint);
    }
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return 0;
    }
    QMenu menu;
    for (const TPopupEntry& entry : entries) {
        if (entry.separator) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromUtf8(entry.caption.c_str()));
        action->setEnabled(entry.enabled);
        action->setData(entry.command);
    }
    QAction* chosen = menu.exec(QPoint(screenPoint.x, screenPoint.y));
    return chosen == nullptr ? 0 : chosen->data().toInt();
}

bool SetClipboardText(const std::string& text) {
    QClipboard* clipboard = Clipboard();
    if (clipboard == nullptr) {
        return false;
    }
    clipboard->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    return true;
}

bool SetClipboardFiles(const std::vector<std::string>& paths) {
    QClipboard* clipboard = Clipboard();
    if (clipboard == nullptr) {
        return false;
    }
    QList<QUrl> urls;
    QString text;
    for (const std::string& path : paths) {
        const QString name = QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
        urls.append(QUrl::fromLocalFile(name));
        if (!text.isEmpty()) {
            text += QLatin1Char('\n');
        }
        text += name;
    }
    auto* data = new QMimeData;
    data->setUrls(urls);
    data->setText(text);
    clipboard->setMimeData(data);
    return true;
}

std::string GetClipboardData(const std::string& mimeType) {
    QClipboard* clipboard = Clipboard();
    if (clipboard == nullptr) {
        return std::string();
    }
    const QMimeData* data = clipboard->mimeData();
    if (data == nullptr) {
        return std::string();
    }
    const QByteArray bytes = data->data(QString::fromUtf8(mimeType.c_str()));
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace gui
