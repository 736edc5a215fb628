// The notification-area icon of the shell and its watch for the desktop's host. UI thread only.
#include "platform/ShellWindow.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <map>

#include "ShellQt.h"
#include "gui/Screen.h"
#include "platform/MainLoop.h"

namespace platform::shell {

// ---- The notification-area icon ---------------------------------------------------------------

// The desktop's notification-area host on the session bus (a status-notifier watcher).
constexpr char kTrayWatcher[] = "org.kde.StatusNotifierWatcher";

// Whether the icon must wait for a host that is not there yet: Qt chooses how an icon is shown
// once, when the first one is made, and never looks for a host that comes later; so on a
// session bus without a host the icon is made only when the host's name appears.
bool TrayWaitsForHost() {
    if (!ApplicationExists() || Offscreen()) {
        return false;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() != nullptr &&
           !bus.interface()->isServiceRegistered(QString::fromLatin1(kTrayWatcher)).value();
}

bool g_trayWaiting = false;

class TTrayIcon::Impl {
public:
    explicit Impl(TTrayEvents& events) : m_events(events) {
        SetState(TTrayState::kIdle);
        if (!TrayWaitsForHost()) {
            Create();
            return;
        }
        g_trayWaiting = true;
        m_hostWatch = std::make_unique<QDBusServiceWatcher>(
            QString::fromLatin1(kTrayWatcher), QDBusConnection::sessionBus(),
            QDBusServiceWatcher::WatchForRegistration);
        QObject::connect(m_hostWatch.get(), &QDBusServiceWatcher::serviceRegistered,
                         [this](const QString&) {
                             if (m_icon == nullptr) {
                                 g_trayWaiting = false;
                                 Create();
                             }
                         });
    }
    ~Impl() {
        delete m_icon;
        if (m_hostWatch) {
            g_trayWaiting = false;
        }
    }

    // The icon itself, with what was asked of it so far.
    void Create() {
        m_icon = new QSystemTrayIcon();
        m_icon->setContextMenu(&m_menu);
        QObject::connect(
            m_icon, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger) {
                    m_events.TrayActivated();
                }
            });
        m_icon->setIcon(m_shown);
        m_icon->setToolTip(m_tip);
        m_icon->setVisible(m_wanted);
    }

    void SetTip(const QString& tip) {
        m_tip = tip;
        if (m_icon != nullptr) {
            m_icon->setToolTip(tip);
        }
    }
    void SetVisible(bool visible) {
        m_wanted = visible;
        if (m_icon != nullptr) {
            m_icon->setVisible(visible);
        }
    }

    void SetState(TTrayState state) {
        m_state = state;
        auto given = m_given.find(state);
        m_shown = given != m_given.end() ? QIcon(given->second) : QIcon(OwnMark(state));
        if (m_icon != nullptr) {
            m_icon->setIcon(m_shown);
        }
    }

    // The program's mark: a magnifying glass over the notification area's background, its lens
    // filled with the state's colour.
    static QPixmap OwnMark(TTrayState state) {
        static const std::map<TTrayState, QColor> colours = {
            {TTrayState::kRunning, QColor(0x2E, 0x8B, 0x57)},
            {TTrayState::kIdle, QColor(0x46, 0x82, 0xB4)},
            {TTrayState::kPaused, QColor(0xB0, 0x80, 0x20)}};
        QPixmap pixmap(32, 32);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(19.5, 19.5), QPointF(28.5, 28.5));
        painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 3));
        painter.setBrush(colours.at(state));
        painter.drawEllipse(QPointF(12.5, 12.5), 9.5, 9.5);
        painter.setPen(QPen(QColor(255, 255, 255, 200), 2, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawArc(QRectF(7, 7, 11, 11), 100 * 16, 70 * 16);
        painter.end();
        return pixmap;
    }

    TTrayState m_state = TTrayState::kIdle;
    std::map<TTrayState, QPixmap> m_given;

    TTrayEvents& m_events;
    QSystemTrayIcon* m_icon = nullptr;  // null while it waits for a host
    QIcon m_shown;
    QString m_tip;
    QMenu m_menu;
    std::map<std::int32_t, QAction*> m_actions;
    bool m_wanted = false;
    std::unique_ptr<QDBusServiceWatcher> m_hostWatch;
};

bool TTrayIcon::HostAvailable() {
    // Asked of Qt while no host is there, the answer would fix how icons show for good.
    return ApplicationExists() && !g_trayWaiting && !TrayWaitsForHost() &&
           QSystemTrayIcon::isSystemTrayAvailable();
}

TTrayIcon::TTrayIcon(TTrayEvents& events) : m_impl(std::make_unique<Impl>(events)) {}

TTrayIcon::~TTrayIcon() = default;

void TTrayIcon::AddMenuItem(std::int32_t id, const std::string& caption, bool checkable) {
    QAction* action = m_impl->m_menu.addAction(Text(caption));
    action->setCheckable(checkable);
    TTrayEvents* events = &m_impl->m_events;
    QObject::connect(action, &QAction::triggered, [events, id] { events->TrayCommand(id); });
    m_impl->m_actions[id] = action;
}

void TTrayIcon::SetMenuItemChecked(std::int32_t id, bool checked) {
    auto at = m_impl->m_actions.find(id);
    if (at != m_impl->m_actions.end()) {
        at->second->setChecked(checked);
    }
}

void TTrayIcon::SetTip(const std::string& tip) {
    m_impl->SetTip(Text(tip).left(127));
}

bool TTrayIcon::IsMenuItemChecked(std::int32_t id) const {
    auto at = m_impl->m_actions.find(id);
    return at != m_impl->m_actions.end() && at->second->isChecked();
}

std::string TTrayIcon::Tip() const {
    return Utf8(m_impl->m_tip);
}

void TTrayIcon::SetState(TTrayState state) {
    m_impl->SetState(state);
}

void TTrayIcon::SetStateIcon(TTrayState state, const TPicture& icon) {
    const QPixmap pixmap = PixmapOf(icon);
    if (pixmap.isNull()) {
        m_impl->m_given.erase(state);
    } else {
        m_impl->m_given[state] = pixmap;
    }
    if (state == m_impl->m_state) {
        m_impl->SetState(state);
    }
}

TPicture TTrayIcon::ShownIcon() const {
    TPicture picture;
    const QImage image =
        m_impl->m_shown.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) {
        return picture;
    }
    picture.width = image.width();
    picture.height = image.height();
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        picture.pixels.insert(picture.pixels.end(), line, line + image.width());
    }
    return picture;
}

void TTrayIcon::SetVisible(bool visible) {
    m_impl->SetVisible(visible);
}

bool TTrayIcon::IsVisible() const {
    return m_impl->m_wanted && HostAvailable();
}

bool TTrayIcon::IsWanted() const {
    return m_impl->m_wanted;
}

}  // namespace platform::shell
