/*
 * Builds a Qt menu from the entries, runs it until the user chooses or closes it, and returns the
 * command stored with the chosen action. A tracker set by a test takes precedence and gets the
 * entries without any Qt object being made.
 */
#include "gui/PopupMenu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <utility>

namespace gui {
namespace {

TPopupTracker& Tracker() {
    static TPopupTracker tracker;
    return tracker;
}

}  // namespace

void SetPopupTrackerForTesting(TPopupTracker tracker) {
    Tracker() = std::move(tracker);
}

std::int32_t TrackPopupMenu(const std::vector<TPopupEntry>& entries, TPoint screenPoint) {
    if (Tracker()) {
        return Tracker()(entries, screenPoint);
    }
    // A plain QCoreApplication is not enough, since QMenu is a widget.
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
        if (entry.checked) {
            // Must come before setChecked, which has no effect on an action that is not checkable.
            action->setCheckable(true);
            action->setChecked(true);
        }
        action->setData(entry.command);
    }
    QAction* chosen = menu.exec(QPoint(screenPoint.x, screenPoint.y));
    return chosen == nullptr ? 0 : chosen->data().toInt();
}

}  // namespace gui
